/*
 * Puts a serial number into a firmware image and runs an external tool that builds an image file.
 * Stamping loads the whole file, lets the marker found at the offset decide how long the serial
 * must be, and writes the bytes back. Building lets the tool write under a fresh name, parses the
 * outcome and only then renames it over the target. Both set ok at their last step only; every
 * earlier return carries a message instead, and the previous target file is left in place.
 */
#include "tools/SerialImage.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ShellUtil.h"
#include "tools/BootImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

// The functions below take offset and path as arguments and read neither of these two globals, so
// a changed value counts only where a caller passes it on.
int SerialOffset = kDefaultSerialOffset;
QString TechSourceFile;

namespace {

const QByteArray kSixMarker("\xED\xEE\xEC\xE5\xF0\x3A", 6); // "номер:"
const QByteArray kEightMarker("----", 4);

// Texts the technician sees as they stand, in any interface language.
const QString kWrongLength = QStringLiteral("Неверная длина серийного номера.");
const QString kWrongFormat = QStringLiteral("Неправильный формат файла.");

} // namespace

SerialMarker SerialMarkerOf(const QByteArray& firstBytes)
{
    if (firstBytes.size() >= kSixMarker.size() && firstBytes.left(kSixMarker.size()) == kSixMarker)
        return SerialMarker::SixDigits;
    // Six bytes are required although this marker has four, so a field cut short by the end of the
    // file is Unknown for both kinds.
    if (firstBytes.size() >= 6 && firstBytes.left(kEightMarker.size()) == kEightMarker)
        return SerialMarker::EightDigits;
    return SerialMarker::Unknown;
}

QByteArray ReadSerialField(const QString& path, int offset)
{
    QFile f(path);
    if (offset < 0 || !f.open(QIODevice::ReadOnly) || !f.seek(offset))
        return {};
    // A read near or past the end yields fewer than six bytes; it becomes an empty array, which
    // SerialMarkerOf classes as Unknown.
    const QByteArray b = f.read(6);
    return b.size() == 6 ? b : QByteArray();
}

// The width is a minimum: "000999" gives "001000", but "999999" gives the seven characters
// "1000000", which StampSerialNumber refuses for its length. Text that is no number counts as 0
// and gives "000001".
QString IncrementSerial(const QString& serial)
{
    const qulonglong n = serial.toULongLong() + 1;
    const int width = serial.size() == 8 ? 8 : 6;
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

SerialStampResult StampSerialNumber(const QString& path, int offset, const QString& serial)
{
    SerialStampResult result;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        result.message = path + QStringLiteral(": ") + in.errorString();
        return result;
    }
    QByteArray bytes = in.readAll();
    in.close();
    // Widened to 64 bits so that a huge offset cannot overflow the sum. This covers the six marker
    // bytes only; the full stamp is checked once its length is known.
    if (offset < 0 || qint64(offset) + 6 > bytes.size()) {
        result.message = kWrongFormat;
        return result;
    }
    QByteArray stamp;
    switch (SerialMarkerOf(bytes.mid(offset, 6))) {
    case SerialMarker::SixDigits:
        if (serial.size() != 6) {
            result.message = kWrongLength;
            return result;
        }
        stamp = kSixMarker + serial.toLatin1();
        break;
    case SerialMarker::EightDigits:
        if (serial.size() != 8) {
            result.message = kWrongLength;
            return result;
        }
        stamp = kEightMarker + serial.toLatin1();
        break;
    case SerialMarker::Unknown:
        result.message = kWrongFormat;
        return result;
    }
    // Either stamp is 12 bytes, 6 + 6 or 4 + 8, so offset 100 needs a file of at least 112 bytes.
    // Without this check replace() would lengthen the image.
    if (qint64(offset) + stamp.size() > bytes.size()) {
        result.message = kWrongFormat;
        return result;
    }
    bytes.replace(offset, stamp.size(), stamp);
    // Unbuffered, so that a write cut short is seen and the old file stays.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(bytes) != bytes.size()
        || !out.commit()) {
        result.message = path + QStringLiteral(": ") + out.errorString();
        out.cancelWriting();
        return result;
    }
    result.ok = true;
    return result;
}

QString ImageToolSourceFile(const QString& programFolder)
{
    const QDir folder(programFolder);
    const MemIniFile settings(folder.filePath(kImageToolSettings), MemIniFile::Encoding::Ansi,
                              MemIniFile::Flavour::PrivateProfile);
    const QString value = settings.readString(QStringLiteral("Files"), QStringLiteral("SourceFile"), QString()).trimmed();
    if (value.isEmpty())
        return folder.filePath(kDefaultTechSource);
    // A relative path is resolved against the program folder, not the current directory of the
    // process.
    return QDir::isAbsolutePath(value) ? value : folder.filePath(value);
}

QStringList ImageToolArguments(const QString& imagePath)
{
    return {QStringLiteral("-a"), imagePath, QStringLiteral("BOOT_FILE"), QStringLiteral("9")};
}

ImageToolResult BuildImageWithTool(const QString& toolPath, const QString& imagePath,
                                   const std::function<void()>& betweenSteps)
{
    ImageToolResult result;
    const QFileInfo target(imagePath);
    if (!ShellUtil::forceDirectories(target.absolutePath())) {
        result.message = TranslateText("The folder of the image cannot be made:") + u' ' + target.absolutePath();
        return result;
    }
    if (!QFileInfo(toolPath).isFile()) {
        result.message = TranslateText("The image tool is missing:") + u' ' + toolPath;
        return result;
    }
    // The tool writes a file of its own; a stale image can never pass for
    // the new one, and the old image stays until the new one is good.
    QTemporaryFile fresh(target.absolutePath() + QStringLiteral("/XXXXXX-") + target.fileName());
    if (!fresh.open()) {
        result.message = TranslateText("The image cannot be written:") + u' ' + fresh.errorString();
        return result;
    }
    const QString freshPath = fresh.fileName();
    fresh.close();
    // Only the unique name is kept. With the placeholder gone, a file found there after the run
    // must have been written since.
    QFile::remove(freshPath);

    const ShellUtil::ProcessResult run =
        ShellUtil::runAndWait(toolPath, ImageToolArguments(freshPath), -1, betweenSteps, 1000);
    if (!run.started) {
        result.message = TranslateText("The image tool could not be started:") + u' ' + toolPath + u' ' + run.errorText;
        return result;
    }
    if (run.crashed || run.exitCode != 0) {
        result.message = TranslateText("The image tool failed, exit status:") + u' '
                         + (run.crashed ? QStringLiteral("-") : QString::number(run.exitCode));
        return result;
    }
    if (!QFileInfo(freshPath).isFile()) {
        result.message = TranslateText("The image tool wrote no image.");
        return result;
    }
    try {
        // Called only for its exceptions; the parsed image is discarded.
        ReadBootImage(freshPath);
    } catch (const std::exception& e) {
        result.message = TranslateText("The image tool wrote a damaged image.") + u' ' + QString::fromStdString(e.what());
        return result;
    }
    // QFile::rename refuses an existing target, whereas the POSIX rename replaces it in one step.
    if (std::rename(QFile::encodeName(freshPath).constData(), QFile::encodeName(imagePath).constData()) != 0) {
        result.message = TranslateText("The image cannot be written:") + u' ' + imagePath + QStringLiteral(": ")
                         + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    result.ok = true;
    return result;
}
