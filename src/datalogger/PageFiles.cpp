/*
 * Turns channel pages into the text of an export and reads page files back with strict limits on
 * size, numbers and dates. On the way out, the date is settled first, the header lines are built
 * on it, and AppendExportHead joins them to the title and the table heading; an invalid date stops
 * that chain before any output is touched. On the way in, ReadPageFile delivers the bytes, while
 * the line, integer and date helpers work on decoded text. Functions that can fail return false
 * and leave a translated message for the user.
 */
#include "datalogger/PageFiles.h"

#include "datalogger/LoggerPages.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdint>
#include <limits>

namespace PageFiles {

// ---------------------------------------------------------------- writing

QString FormatPageDate(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A page without a date is a success with text left empty; false means that the page claims a date
// which does not form a valid one. Callers therefore have to test the result and the optional
// separately.
bool ChanPageDateText(const TNotebookChan09& page, bool series32Page, std::optional<QString>& text,
                      QString* error)
{
    text.reset();
    if (!Logger::ChanPageHasDate(page, series32Page))
        return true;
    const std::optional<QDateTime> when = Logger::PageDateTime(page);
    if (!when) {
        if (error)
            *error = TranslateText("The date of the page is not valid");
        return false;
    }
    text = FormatPageDate(*when);
    return true;
}

QString CheckStateText(std::uint8_t checkState)
{
    switch (checkState) {
    case TNotebookChan09::CheckPassed: return TranslateText("Erors+");
    case TNotebookChan09::CheckFailed: return TranslateText("Erors-");
    default: return TranslateText("Not check");
    }
}

bool ChanPageHeaderLines(const TNotebookChan09& page, const TPageFileContext& c, QStringList& lines,
                         QString* error)
{
    std::optional<QString> date;
    // This runs before lines is cleared, so a failure leaves the caller's list as it was.
    if (!ChanPageDateText(page, c.Series32Page, date, error))
        return false;
    QString title = TxtLoggerPage.text() + QStringLiteral(" '") + page.nameText().trimmed() + QStringLiteral("' ");
    if (date)
        title += TranslateText("from") + u' ' + *date;
    lines.clear();
    lines << title;
    // The key is looked up trimmed; without a translation the blank before
    // the device type goes with it.
    lines << TranslateText("Device: ") + c.DeviceType + u' ' + c.Serial;
    lines << TranslateText("Result of check") + u' ' + CheckStateText(page.CheckState);
    lines << TxtTvSystemPrefix.text() + c.TvSystem + QStringLiteral("'.");
    return true;
}

bool AppendExportHead(const TNotebookChan09& page, const TPageFileContext& c, QString& text, QString* error)
{
    // The header is collected in a local list first, so text gains nothing when the date is
    // refused.
    QStringList header;
    if (!ChanPageHeaderLines(page, c, header, error))
        return false;
    const QString crLf = QStringLiteral("\r\n");
    text += c.Title + crLf;
    for (const QString& line : header)
        text += line + crLf;
    text += crLf;
    text += QStringLiteral("=== ") + TranslateText("Data table") + QStringLiteral(" ===") + crLf + crLf;
    return true;
}

QString ExportTemplateMarker()
{
    const QString crLf = QStringLiteral("\r\n");
    return crLf + QStringLiteral("=== ") + TranslateText("Check template") + QStringLiteral(" ===") + crLf + crLf;
}

bool CheckShownPage(const TShownChanPage& shown, QString* error)
{
    if (!shown.Page) {
        if (error)
            *error = TranslateText("TNBTableVF::Build: Bad params!");
        return false;
    }
    if (!shown.Rows || shown.Rows->empty()) {
        if (error)
            *error = TranslateText("The channel table of the page has no rows");
        return false;
    }
    return true;
}

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing file with its old contents.
    QSaveFile file(fileName);
    // Unbuffered, so that a write cut short (a full disk) shows in its count
    // instead of being committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = TranslateText("It was not possible to open a file!");
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        if (error)
            *error = TranslateText("It was not possible to write down the data");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- reading

std::vector<QStringView> LineViews(QStringView text)
{
    // The search reports the end of the text instead of -1 when a character is missing, so a last
    // line without a line break needs no special case. The views point into text, which must
    // outlive them.
    return LineViewsBy(text, [text](char ch, qsizetype from) {
        const qsizetype at = text.indexOf(QChar(ch), from);
        return at < 0 ? text.size() : at;
    });
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    for (QStringView line : LineViews(text))
        lines << line.toString();
    return lines;
}

std::optional<int> ReadInteger(QStringView text)
{
    const QStringView t = Logger::TrimSpaces(text);
    const char16_t* p = t.utf16();
    // A view need not end in a zero, so the loop is bounded by this pointer and not by a
    // terminator.
    const char16_t* const end = p + t.size();
    bool negative = false;
    if (p != end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }
    if (p == end)
        return std::nullopt;
    std::int64_t v = 0;
    for (; p != end; ++p) {
        const char16_t ch = *p;
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        v = v * 10 + (ch - u'0');
        // The bound is one above the largest int, so that 2147483648 survives for a minus sign to
        // turn into the smallest int. Testing after each digit also keeps a long run of digits
        // from overflowing the 64-bit value.
        if (v > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    // Without a minus sign 2147483648 gets this far and is refused here.
    if (v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

TReadDate ReadDateByPosition(QStringView text)
{
    // The offsets follow the layout of FormatPageDate, "dd.MM.yyyy hh:mm:ss". A field that is
    // missing or not a number takes its fallback, so "05.03.2021" alone reads as 00:00 on that
    // day. The separators are not examined and the seconds are not read.
    const auto field = [&text](qsizetype from, qsizetype count, int fallback) {
        return ReadInteger(text.mid(from, count)).value_or(fallback);
    };
    TReadDate d;
    d.Day = field(0, 2, 1);
    d.Month = field(3, 2, 1);
    d.Year = field(6, 4, 2000);
    d.Hour = field(11, 2, 0);
    d.Minute = field(14, 2, 0);
    return d;
}

bool ReadDateValid(const TReadDate& d, std::uint8_t yearByte)
{
    // This year byte marks a page without a date, so the other fields do not matter.
    if (yearByte == NoDateYear)
        return true;
    if (d.Month < 1 || d.Month > 12 || d.Hour < 0 || d.Hour > 23 || d.Minute < 0 || d.Minute > 59)
        return false;
    // The year comes from the signed byte, not from d.Year: 24 means 2024, where 29 February is
    // accepted, and a negative value lies before 2000. The month has to be checked before this, as
    // daysInMonth needs a valid one.
    const int year = 2000 + int(static_cast<std::int8_t>(yearByte));
    return d.Day >= 1 && d.Day <= QDate(year, d.Month, 1).daysInMonth();
}

QString FileBaseName(const QString& fileName)
{
    return QFileInfo(fileName).completeBaseName();
}

bool ReadPageFile(const QString& fileName, QByteArray& bytes, QString& message, qint64 maxBytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        message = OpenFailureMessage(fileName, file.errorString());
        return false;
    }
    // One byte more than the largest file tells a larger one, which is not
    // read whole. The read asks for the size the file tells and one byte
    // more, so that no buffer of the largest size is taken for a small file;
    // when that byte comes too (a file grown since, or a device that tells no
    // size), the rest is read up to the largest size.
    const qint64 size = file.size();
    // With a limit of 1000 and a reported size of 200, 201 bytes are requested. If all 201 arrive,
    // the second read asks for 800 more, and a total of 1001 proves the file too large.
    const qint64 first = size < 0 ? maxBytes + 1 : std::min(size, maxBytes) + 1;
    bytes = file.read(first);
    if (file.error() == QFileDevice::NoError && bytes.size() == first && first <= maxBytes)
        bytes += file.read(maxBytes + 1 - first);
    if (file.error() != QFileDevice::NoError) {
        message = OpenFailureMessage(fileName, file.errorString());
        return false;
    }
    if (bytes.size() > maxBytes) {
        // The cut-off contents are dropped so that the caller cannot take them for a whole file.
        bytes.clear();
        message = OpenFailureMessage(fileName, BadFormatText());
        return false;
    }
    return true;
}

QString BadFormatText()
{
    return TranslateText(" Bad format!");
}

QString NoFreeKeyText()
{
    return TranslateText("All 255 places for pages from files are in use");
}

QString OpenFailureMessage(const QString& fileName, const QString& reason)
{
    return TranslateText("It was not possible to open the file:") + u'\n' + QDir::toNativeSeparators(fileName)
           + QStringLiteral("\n\n") + TranslateText("Reason:") + u'\n' + reason;
}

QString AlreadyOpenMessage(const QString& name)
{
    return TranslateText("Page \"") + name + TranslateText("\" it is already open!");
}

} // namespace PageFiles
