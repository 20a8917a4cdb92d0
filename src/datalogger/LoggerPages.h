#pragma once
// Conversions that every user of a Data Logger page applies the same way:
// page dates, the keys of pages opened from files and of their plans, levels
// in the chosen unit, MER and BER texts, and the exact reading of the numbers
// that the channel table shows.
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace Logger {

// ---------------------------------------------------------------- dates

// The date of five page date bytes, each read as a signed byte: year 2000 +
// year byte, then month, day, hour, minute, second 0. Year byte 0x91
// (NoDateYear) reads as 1889. A combination that is no valid date or time
// gives nothing (the lists show "???" for it). The result carries no time
// zone (UTC), so no local clock change can make a stored time invalid.
std::optional<QDateTime> PageDateTime(std::uint8_t minute, std::uint8_t hour, std::uint8_t day,
                                      std::uint8_t month, std::uint8_t year);
std::optional<QDateTime> PageDateTime(const TNotebookChan09& page);
std::optional<QDateTime> PageDateTime(const TNotebookSpectrum09& page);

// Whether a page's date is shown and written at all. A year byte of 0x91
// always means no date; the channel pages of an instrument of series RQ-32
// never carry one (fromSeries32Device: the page was read from such an
// instrument, not opened from a file).
bool ChanPageHasDate(const TNotebookChan09& page, bool fromSeries32Device);
bool SpecPageHasDate(const TNotebookSpectrum09& page);

// ---------------------------------------------------------------- keys

// Pages opened from files are kept under keys 1 .. 255.
inline constexpr int FirstFileKey = 1;
inline constexpr int LastFileKey = 255;
// What the key search yields when all 255 keys are in use: no valid key.
inline constexpr int NoFreeFileKey = 256;

// The smallest key 1 .. 255 that the map does not use; NoFreeFileKey when
// all are used.
int NextFreeChanKey(const TFileChanPageMap& pages);
int NextFreeSpecKey(const TFileSpecPageMap& pages);

// The plan index a channel page opened from a file gets, so that its plan is
// found under its own key: PlanIndex = key - 1 (TNotebookChan09::PlanKey()).
std::uint8_t PlanIndexForFileKey(int key);
// The page's plan in a plan map (under TNotebookChan09::PlanKey()), or null.
const TNotebookFreqPlan010* FindPagePlan(const TNotebookChan09& page, const TFreqPlanMap& plans);

// The key a page list row stands for: its caption as a decimal number;
// nothing when the caption is no number.
std::optional<int> PageKeyFromCaption(const QString& caption);

// ---------------------------------------------------------------- levels

// Level units of the main window: 0 dBµV, 1 dBmV, 2 dBm.
// The shift of a unit against dBµV in 0.1 dB: 0, -600, -1088; 0 for any
// other value.
int LoggerLevelOffsetFor(int levelUnit);
// A whole-dBµV value in a unit, in 0.1 dB.
int LevelTenthsInUnit(int dBuV, int levelUnit);
// A whole-dBµV value as the page lists, table and files show it in a unit:
// "70" dBµV, "10" dBmV, "-38.8" dBm (the shortest text, never a binary
// fraction), with the given decimal separator.
QString LevelText(int dBuV, int levelUnit, QChar decimalSeparator);

// ---------------------------------------------------------------- digital values

// The translated "no lock".
QString NoLockText();
// MER of a digital point: "no lock" without lock, else the whole dB.
QString MerText(const TNotebookChanAddPoint& point);
// BER of a digital point: "no lock" without lock, "NAN" for a missing BER
// value, else the number formatted "0.0E+00" ("1.0E+00", "2.4E-05").
QString BerText(const TNotebookChanAddPoint& point, QChar decimalSeparator);
// A non-negative number in the form "0.0E+00": one digit, one decimal
// rounded half away from zero, "E", the exponent's sign and at least two
// digits. NaN gives "NAN", infinities "INF" and "-INF".
QString FormatBer(double value, QChar decimalSeparator);

// ---------------------------------------------------------------- numbers

// The text without the blanks (QChar::isSpace) at its ends, as
// QStringView::trimmed, written out for the readers' many short fields.
inline QStringView TrimSpaces(QStringView text)
{
    const QChar* first = text.begin();
    const QChar* last = text.end();
    while (first != last && first->isSpace())
        ++first;
    while (first != last && (last - 1)->isSpace())
        --last;
    return QStringView(first, last);
}

// A decimal text read exactly as a count of 10^-decimals units: blanks
// around it, an optional sign, digits, and optionally the decimal separator
// with more digits (further digits round half away from zero). "-38.8" with
// 1 decimal gives -388, " 474.250" with 3 gives 474250. Nothing when the text
// is no such number.
std::optional<std::int64_t> ParseFixed(QStringView text, QChar decimalSeparator, int decimals);

} // namespace Logger
