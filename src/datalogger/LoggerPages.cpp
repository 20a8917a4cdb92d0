/*
 * Turns the raw bytes of Data Logger pages into dates, keys, levels and number texts, and reads
 * decimal texts back into exact integers. The functions keep no state, so they can be called in
 * any order. Both page overloads of PageDateTime hand their five bytes to the same reader, and
 * both key searches run one template over an ordered map. Levels and parsed numbers are handled as
 * integers; only the BER text starts from a floating-point value, which is rounded from its
 * printed digits.
 */
#include "datalogger/LoggerPages.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Logger {

// ---------------------------------------------------------------- dates

std::optional<QDateTime> PageDateTime(std::uint8_t minute, std::uint8_t hour, std::uint8_t day,
                                      std::uint8_t month, std::uint8_t year)
{
    const auto s = [](std::uint8_t b) { return int(static_cast<std::int8_t>(b)); };
    const QDate date(2000 + s(year), s(month), s(day));
    // Bytes of 0x80 and above are negative here, so a month byte of 0xFF becomes -1 and fails, as
    // does 31 April. Only the year may be negative: 0x91 is -111, which gives 1889.
    if (!date.isValid())
        return std::nullopt;
    const int h = s(hour);
    const int m = s(minute);
    // Checked by hand because QDateTime takes midnight for an invalid QTime, which would turn a
    // bad hour into a plausible date.
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return std::nullopt;
    return QDateTime(date, QTime(h, m, 0, 0), Qt::UTC);
}

std::optional<QDateTime> PageDateTime(const TNotebookChan09& page)
{
    return PageDateTime(page.Minute, page.Hour, page.Day, page.Month, page.Year);
}

std::optional<QDateTime> PageDateTime(const TNotebookSpectrum09& page)
{
    return PageDateTime(page.Minute, page.Hour, page.Day, page.Month, page.Year);
}

bool ChanPageHasDate(const TNotebookChan09& page, bool fromSeries32Device)
{
    return page.Year != NoDateYear && !fromSeries32Device;
}

bool SpecPageHasDate(const TNotebookSpectrum09& page)
{
    return page.Year != NoDateYear;
}

// ---------------------------------------------------------------- keys

namespace {

template <class Map>
int nextFreeKey(const Map& pages)
{
    // With keys 1, 2 and 4 in use the walk stops at 4 and yields 3; an empty map yields 1.
    int key = FirstFileKey;
    // The map is ordered: walk its keys from the first valid one and stop at
    // the first gap.
    for (auto it = pages.lower_bound(FirstFileKey); it != pages.end() && key <= LastFileKey; ++it) {
        if (it->first != key)
            break;
        ++key;
    }
    return key <= LastFileKey ? key : NoFreeFileKey;
}

} // namespace

int NextFreeChanKey(const TFileChanPageMap& pages)
{
    return nextFreeKey(pages);
}

int NextFreeSpecKey(const TFileSpecPageMap& pages)
{
    return nextFreeKey(pages);
}

std::uint8_t PlanIndexForFileKey(int key)
{
    // Keys 1 .. 255 give 0 .. 254; NoFreeFileKey would give 255, an index that no valid file key
    // has.
    return static_cast<std::uint8_t>(key - 1);
}

const TNotebookFreqPlan010* FindPagePlan(const TNotebookChan09& page, const TFreqPlanMap& plans)
{
    const auto it = plans.find(page.PlanKey());
    return it == plans.end() ? nullptr : &it->second;
}

std::optional<int> PageKeyFromCaption(const QString& caption)
{
    bool ok = false;
    const int key = caption.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return key;
}

// ---------------------------------------------------------------- levels

int LoggerLevelOffsetFor(int levelUnit)
{
    switch (levelUnit) {
    case 1: return -600;
    case 2: return -1088;
    default: return 0;
    }
}

int LevelTenthsInUnit(int dBuV, int levelUnit)
{
    // 70 dBµV in dBm is 700 - 1088 = -388 tenths, shown as -38.8.
    return dBuV * 10 + LoggerLevelOffsetFor(levelUnit);
}

QString LevelText(int dBuV, int levelUnit, QChar decimalSeparator)
{
    return TextFormat::FormatTenths(QString(), LevelTenthsInUnit(dBuV, levelUnit), decimalSeparator);
}

// ---------------------------------------------------------------- digital values

QString NoLockText()
{
    return TxtNoLock.text();
}

QString MerText(const TNotebookChanAddPoint& point)
{
    if (!point.HasLock())
        return NoLockText();
    return QString::number(point.MER);
}

QString BerText(const TNotebookChanAddPoint& point, QChar decimalSeparator)
{
    if (!point.HasLock())
        return NoLockText();
    return FormatBer(point.Ber(), decimalSeparator);
}

QString FormatBer(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    int mantissa = 0; // tenths of the leading digit: 10 .. 99
    int exponent = 0;
    if (magnitude != 0.0) {
        // Fifteen significant digits, then one decimal rounded half away
        // from zero, as the program's other number formats do.
        char buf[40];
        // The digits are then read by position: the leading digit at 0, the decimals from 2 on,
        // the exponent's sign at 17. Position 1 is skipped, so a locale's decimal comma does no
        // harm.
        std::snprintf(buf, sizeof buf, "%.14e", magnitude); // d.dddddddddddddde±XX
        exponent = std::atoi(buf + 17);
        mantissa = (buf[0] - '0') * 10 + (buf[2] - '0');
        // 0.0000236 prints as 2.36...e-05: the mantissa is 23, the next digit 6 makes it 24, and
        // the text is "2.4E-05".
        if (buf[3] >= '5')
            ++mantissa;
        // Rounding can carry into a new digit: 9.96 gives 99, then 100, which becomes 10 with the
        // exponent one higher, "1.0E+01".
        if (mantissa >= 100) {
            mantissa /= 10;
            ++exponent;
        }
    }
    QString text;
    if (negative && mantissa != 0)
        text += u'-';
    text += QString::number(mantissa / 10) + decimalSeparator + QString::number(mantissa % 10);
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    text += QString::number(std::abs(exponent)).rightJustified(2, u'0');
    return text;
}

// ---------------------------------------------------------------- numbers

std::optional<std::int64_t> ParseFixed(QStringView text, QChar decimalSeparator, int decimals)
{
    const QStringView t = TrimSpaces(text);
    const char16_t* p = t.utf16();
    const char16_t* const end = p + t.size();
    // The value of the digit at at, or a number above 9 for any other
    // character and for the end.
    const auto digitAt = [&end](const char16_t* at) { return at != end ? unsigned(*at) - u'0' : 10u; };
    bool negative = false;
    if (p != end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }
    // A value that passed this limit can still be multiplied by 10 and take one more digit without
    // overflow, so testing after each step is enough.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 100;
    std::int64_t value = 0;
    const char16_t* const intStart = p;
    for (unsigned d; (d = digitAt(p)) <= 9; ++p) {
        value = value * 10 + d;
        if (value > kLimit)
            return std::nullopt;
    }
    const bool intDigits = p != intStart;
    int fracDigits = 0;
    bool roundUp = false;
    if (p != end && *p == decimalSeparator.unicode()) {
        ++p;
        for (unsigned d; (d = digitAt(p)) <= 9; ++p, ++fracDigits) {
            const int digit = int(d);
            // Only the first digit beyond the wanted decimals decides the rounding; the later ones
            // must merely be digits.
            if (fracDigits < decimals)
                value = value * 10 + digit;
            else if (fracDigits == decimals)
                roundUp = digit >= 5;
            if (value > kLimit)
                return std::nullopt;
        }
    }
    // Refuses anything left over, a lone sign and a lone separator, while "5." and ".5" are
    // numbers.
    if (p != end || (!intDigits && fracDigits == 0))
        return std::nullopt;
    for (int k = fracDigits; k < decimals; ++k) {
        value *= 10;
        if (value > kLimit)
            return std::nullopt;
    }
    if (roundUp)
        ++value;
    // The sign comes last, so rounding goes away from zero: "-38.85" with 1 decimal gives 388,
    // then 389, then -389.
    return negative ? -value : value;
}

} // namespace Logger
