#pragma once
// What the Data Logger's page files and exports share: the texts of the main
// window they print, the page's name, date and check result lines, the head
// and template lines of the text exports, the writing of a complete file and
// the reading of one, the lines of a file as the readers see them, the date of
// a header line read back by position, and the readers' messages.
#include "datalogger/ChanPageTable.h"
#include "device/LoggerPageRecord.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace PageFiles {

// What the exports print of the main window, and how the shown page came.
struct TPageFileContext {
    QString Title;      // the application title
    QString DeviceType; // the device type panel
    QString Serial;     // the serial number panel
    QString TvSystem;   // the TV system panel
    // The item index of the level unit selector: 0 dBµV, 1 dBmV, 2 dBm; -1
    // when it shows none.
    int LevelUnit = 0;
    // The separator the channel table was built with (the system's).
    QChar DecimalSeparator = u'.';
    // The page was read from an instrument of series RQ-32, whose channel
    // pages keep no date. A page opened from a file never is: its own year
    // byte tells whether it has a date.
    bool Series32Page = false;
    // The type texts the table was built with; empty: TxtA and TxtD.
    QString TypeAnalogue;
};

// The channel page the window shows, as the exports read it.
struct TShownChanPage {
    const TNotebookChan09* Page = nullptr;            // the shown page
    const std::vector<TChanTableRow>* Rows = nullptr; // its channel table
    // The value texts of the template list (ShowTemplate): the exports print
    // the level limits as the list shows them.
    std::array<QString, CheckCriterionCount> TemplateValues;
};

// Reports a reader's steps: a status text and a percentage.
using TProgress = std::function<void(const QString& status, int percent)>;

// ---------------------------------------------------------------- writing

// "dd.mm.yyyy hh:nn:ss".
QString FormatPageDate(const QDateTime& when);

// The date a channel page's header line shows: nothing for a page without
// date (year byte 0x91, or a page of an RQ-32 instrument); false with the
// translated reason when the date bytes form no date.
bool ChanPageDateText(const TNotebookChan09& page, bool series32Page, std::optional<QString>& text,
                      QString* error);

// The check result text of a check state byte: translated "Erors+" (1),
// "Erors-" (2) or "Not check".
QString CheckStateText(std::uint8_t checkState);

// Lines 2 to 5 of the text and CSV exports, without line ends:
//   "Page of Data Logger '<name>' " [+ "from <date>" when the page has one]
//   "Device: <type> <serial>"
//   "Result of check <result>"
//   "TV System: '<name>'."
// False with the translated reason when the page's date bytes form no date.
bool ChanPageHeaderLines(const TNotebookChan09& page, const TPageFileContext& context, QStringList& lines,
                         QString* error);

// Appends the start of the text and CSV exports, every line ended by CR LF:
// the application title, the lines above, an empty line, "=== Data table ==="
// and an empty line. False with the reason as for the lines above.
bool AppendExportHead(const TNotebookChan09& page, const TPageFileContext& context, QString& text,
                      QString* error);
// The check template's marker line of the text and CSV exports with an empty
// line before and after it, each ended by CR LF.
QString ExportTemplateMarker();
// The template limits both exports write as plain numbers, in their order,
// with their captions (translated as they are written): the video/audio
// ratios, C/N and the four level spreads.
struct TPlainLimitLine {
    int Criterion;
    const char* Caption;
};
inline constexpr TPlainLimitLine PlainLimitLines[] = {
    {ccVAMin, "V/Amin, dB"},
    {ccVAMax, "V/Amax, dB"},
    {ccCNMin, "C/N, dB"},
    {ccDeltaL1000, "dL (40-1000 MHz), dB"},
    {ccDeltaL600, "dL (40-600 MHz), dB"},
    {ccDeltaL300, "dL (40-300 MHz), dB"},
    {ccDeltaL100, "dL (40-100 MHz), dB"},
};

// Checks what every channel page export needs: a page and a table with rows.
bool CheckShownPage(const TShownChanPage& shown, QString* error);

// Writes bytes as a complete new file that replaces an existing one only when
// everything was written; a failure leaves the old file as it was. False with
// the translated reason: "It was not possible to open a file!" when the file
// cannot be created, "It was not possible to write down the data" when the
// bytes cannot be written.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error);

// ---------------------------------------------------------------- reading

// The lines of a text: CR LF, CR and LF each end a line; a line end at the
// very end adds no empty line.
QStringList SplitLines(const QString& text);
// The same lines as views into the text.
std::vector<QStringView> LineViews(QStringView text);
// The same, with the line ends found by next(ch, from): the position of the
// next ch ('\r' or '\n') at or after from, or the text's size when none.
template <class Next>
std::vector<QStringView> LineViewsBy(QStringView text, Next next)
{
    std::vector<QStringView> lines;
    const qsizetype n = text.size();
    // About one line for every 32 characters, without asking for much at once.
    lines.reserve(std::size_t(std::min<qsizetype>(n / 32 + 8, 1024)));
    // The next CR and the next LF, each looked for again only once the lines
    // have passed it.
    qsizetype cr = -1;
    qsizetype lf = -1;
    qsizetype start = 0;
    while (start < n) {
        if (cr < start)
            cr = next('\r', start);
        if (lf < start)
            lf = next('\n', start);
        const qsizetype end = std::min(cr, lf);
        if (end == n) {
            lines.push_back(text.sliced(start));
            break;
        }
        lines.push_back(text.sliced(start, end - start));
        start = end == cr && lf == cr + 1 ? lf + 1 : end + 1;
    }
    return lines;
}

// A decimal integer as the readers take one: blanks around it, an optional
// sign, digits; nothing else.
std::optional<int> ReadInteger(QStringView text);

// The date of a header line, read by position from the text after " from ":
// characters 1-2 the day (unreadable: 1), 4-5 the month (1), 7-10 the year
// (2000), 12-13 the hour (0), 15-16 the minute (0); the rest is ignored.
struct TReadDate {
    int Day = 1;
    int Month = 1;
    int Year = 2000;
    int Hour = 0;
    int Minute = 0;
};
TReadDate ReadDateByPosition(QStringView text);
// Whether a date read so names a moment: a month of 1 .. 12, a day that the
// month has in the year the page shows (2000 plus the year byte read signed),
// an hour of 0 .. 23 and a minute of 0 .. 59. A page whose year byte is the
// no-date mark has no date to check.
bool ReadDateValid(const TReadDate& date, std::uint8_t yearByte);

// The longest line a page file reader takes: a channel page's lines and a
// spectrum page's header lines are written in well under 200 characters (the
// longest hold the program's title and translated texts).
constexpr qsizetype kMaxLineChars = 1024;
// The largest channel page file read: 6 header lines, 112 rows and 16
// template lines of at most kMaxLineChars characters, and room for more
// template lines, which the reader passes over.
constexpr qint64 kMaxChanPageBytes = qint64(256) * 1024;

// The page name of a file: its name without folder and extension.
QString FileBaseName(const QString& fileName);

// The bytes of a page file; false with the whole message to show (the path
// and the reason) when it cannot be opened or read, or holds more than
// maxBytes (" Bad format!": no page file is that large).
bool ReadPageFile(const QString& fileName, QByteArray& bytes, QString& message, qint64 maxBytes);

// The readers' texts, translated.
QString BadFormatText();     // " Bad format!"
QString NoFreeKeyText();     // all 255 keys of pages from files are in use
// "It was not possible to open the file:", the path, "Reason:" and the
// reason, on lines of their own.
QString OpenFailureMessage(const QString& fileName, const QString& reason);
// Page "<name>" it is already open!
QString AlreadyOpenMessage(const QString& name);

// What opening a page file came to.
struct TPageFileLoad {
    enum Outcome {
        Failed,      // nothing was added; Message is the failure message
        Opened,      // the page was added under Key
        AlreadyOpen, // a page of that file name is open under Key; Message says so
    };
    Outcome Result = Failed;
    int Key = 0;
    QString Message;
    bool ok() const { return Result != Failed; }
};

} // namespace PageFiles
