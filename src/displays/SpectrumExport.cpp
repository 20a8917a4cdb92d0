/*
 * Turns a SpectrumModel and a SpectrumExportContext into the finished bytes of three file formats,
 * and puts such bytes on disk. BuildText and BuildCsv share header() and take their levels through
 * RowLevel, which brings live and stored data to the unit in use; BuildTabText writes its own
 * fixed header and the levels as the model holds them. The builders walk from FFreqMin to FFreqMax
 * with both ends included, one row per 1/8 MHz. They touch no file; WriteWholeFile does that and
 * knows nothing of the format.
 */
#include "displays/SpectrumExport.h"
#include "displays/DisplayTexts.h"

#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <QSaveFile>

namespace SpectrumExport {

namespace {

const QString kCrLf = QStringLiteral("\r\n");


// A FreqIndex counts eighths of a MHz, so three decimals hold it exactly: 401 gives 50.125.
QString mhz(int freqIndex, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), freqIndex / 8.0, sep);
}

// The header lines shared by the text and the CSV table. `attSeparator` goes
// between "Attenuation, dB" and its value.
QString header(const SpectrumModel& m, const SpectrumExportContext& c, const QDateTime& line2,
               const QString& attSeparator, const QString& columns, const QString& units)
{
    const QChar sep = c.decimalSeparator;
    const QString range = TextFormat::FormatFloat(QStringLiteral("0.000 "), m.FFreqMin / 8.0, sep)
                          + TxtMHz.text();
    const QString rangeTo = TextFormat::FormatFloat(QStringLiteral("0.000 "), m.FFreqMax / 8.0, sep)
                            + TxtMHz.text();
    QString h;
    h += c.title + kCrLf;
    h += TranslateText("Data of the spectrum diagram from") + u' '
         + FormatDateTime(line2, c.timeSeparator) + kCrLf;
    h += TranslateText("Device:") + u' ' + c.info.deviceType + u' ' + c.info.serial + kCrLf;
    h += kCrLf;
    // The logger variant adds the page title and an empty line, so its table starts two lines
    // lower than the main one.
    if (c.loggerVariant)
        h += c.info.pageTitle + kCrLf + kCrLf;
    h += TranslateText("Frequency range from") + u' ' + range + u' ' + TranslateText("to") + u' '
         + rangeTo + kCrLf;
    h += kCrLf;
    h += TranslateText("Attenuation, dB") + attSeparator + QString::number(c.attenuation) + kCrLf;
    h += TxtTvSystemPrefix.text() + c.info.tvSystem.trimmed() + u'\'' + kCrLf;
    h += kCrLf;
    h += columns + kCrLf;
    h += units + kCrLf;
    return h;
}

} // namespace

// Stored page in unit 1: 1000 - 600 = 400, shown as 40.0. Live level 400 at 20 dB: 400 + 10 * 20 =
// 600, because the attenuation is in whole dB and the levels are in tenths. A stored page already
// contains its attenuator, so adding it here as well would count it twice.
int RowLevel(const SpectrumModel& m, int freqIndex, const SpectrumExportContext& c)
{
    const int p = m.LevelAt(freqIndex);
    if (m.FStoredDbuV)
        return p - Spectrum::UnitOffset(c.levelUnit);
    return p + 10 * c.attenuation;
}

QString FormatDateTime(const QDateTime& t, QChar timeSeparator)
{
    if (!t.isValid())
        return {};
    // The separator is joined on outside the patterns, so it is taken literally even if it is a
    // letter that QDateTime would read as a format code. MM is the month, mm the minutes.
    return t.toString(QStringLiteral("dd.MM.yyyy hh")) + timeSeparator
           + t.toString(QStringLiteral("mm")) + timeSeparator + t.toString(QStringLiteral("ss"));
}

QByteArray BuildText(const SpectrumModel& m, const SpectrumExportContext& c)
{
    const QChar sep = c.decimalSeparator;
    // A logger export carries the time of the stored page, a main export the time of the export.
    QString text = header(m, c, c.loggerVariant ? m.FWhen : c.now, QStringLiteral("\t\t"),
                          TranslateText("Frequency     Level"),
                          QStringLiteral("   ") + TxtMHz.text() + QString(19, u' ')
                              + LevelUnitText(c.levelUnit));
    // A usual row takes 17 characters (7, two tabs, 5 and the three at the end), so 20 per row
    // spares the string from growing again and again over up to 7161 rows.
    text.reserve(text.size() + (m.FFreqMax - m.FFreqMin + 1) * 20);
    for (int f = m.FFreqMin; f <= m.FFreqMax; ++f)
        text += TextFormat::PadLeft(mhz(f, sep), 7) + QStringLiteral("\t\t")
                + TextFormat::PadLeft(
                    TextFormat::FormatTenths(QStringLiteral("0.0"), RowLevel(m, f, c), sep), 5)
                + QStringLiteral(" \r\n");
    return AnsiCodec::encodeUtf16LeBom(text);
}

QByteArray BuildCsv(const SpectrumModel& m, const SpectrumExportContext& c)
{
    const QChar sep = c.decimalSeparator;
    static const char* const unitKeys[] = {"FLExcel_mkv", "FLExcel_mv", "FLExcel_m"};
    // A unit outside 0 .. 2 gives an empty unit line instead of an index past the end of unitKeys.
    const QString units =
        c.levelUnit >= 0 && c.levelUnit <= 2 ? TranslateText(unitKeys[c.levelUnit]) : QString();
    // The unit line holds "µ" itself; the code page has its own byte for it.
    QString text = header(m, c, c.now, QStringLiteral(";"), TranslateText("FLExcel"), units);
    for (int f = m.FFreqMin; f <= m.FFreqMax; ++f) {
        const QString freq = mhz(f, sep);
        const QString level = TextFormat::FormatTenths(QStringLiteral("0.0"), RowLevel(m, f, c), sep);
        // The logger's rows hold the bare numbers; the main rows pad both fields to 7 characters.
        if (c.loggerVariant)
            text += freq + u';' + level + QStringLiteral(";\r\n");
        else
            text += TextFormat::PadLeft(freq, 7) + u';' + TextFormat::PadLeft(level, 7)
                    + QStringLiteral(";\r\n");
    }
    return AnsiCodec::encode(text);
}

QByteArray BuildTabText(const SpectrumModel& m, const SpectrumExportContext& c)
{
    // Always ',' here, whatever the system uses: the Data Logger reads these
    // files back.
    const QChar sep = u',';
    QString text;
    text += c.title + kCrLf;
    text += QStringLiteral("Data of the spectrum diagram from ")
            + FormatDateTime(m.FWhen, c.timeSeparator) + kCrLf;
    text += kCrLf;
    text += QStringLiteral("Frequency range from ")
            + TextFormat::FormatFloat(QStringLiteral("0.000 MHz"), m.FFreqMin / 8.0, sep)
            + QStringLiteral(" to ")
            + TextFormat::FormatFloat(QStringLiteral("0.000 MHz"), m.FFreqMax / 8.0, sep) + kCrLf;
    text += QStringLiteral("Frequency,MHz\tLevel, dBµV") + kCrLf;
    // Levels bypass RowLevel, so neither unit offset nor attenuation is applied: a held 605 is
    // written as 60,50.
    for (int f = m.FFreqMin; f <= m.FFreqMax; ++f)
        text += mhz(f, sep) + QStringLiteral("\t\t")
                + TextFormat::FormatTenths(QStringLiteral("0.00"), m.LevelAt(f), sep) + kCrLf;
    return AnsiCodec::encode(text);
}

QString WriteWholeFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // Unbuffered, so that a write cut short (a full disk) shows in its count;
    // a buffered file would commit the cut file without a word.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return TranslateText("It was not possible to open a file!");
    // The order matters: after a short write the || skips commit(), so the incomplete data never
    // takes the place of the old file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // QSaveFile writes to a temporary file until commit(), so giving up here leaves an
        // existing file as it was.
        file.cancelWriting();
        return TranslateText("It was not possible to write down the data");
    }
    return {};
}

} // namespace SpectrumExport
