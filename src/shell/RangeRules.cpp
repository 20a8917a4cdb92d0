/*
 * Stateless calculations that turn box texts, key presses, wheel steps and pointer drags into
 * frequency edges and level windows. Frequencies are counted in 1/8 MHz and levels in 0.1 dB.
 * Level units are converted by way of unit 0: the old unit's offset is added and the new one's
 * subtracted. The pointer rules read a PointerFrame filled by the caller and choose their limit by
 * the direction of the move.
 */
#include "shell/RangeRules.h"

#include <algorithm>
#include <cmath>

namespace RangeRules {

namespace {

// Tenths of a dB that bring a level of this unit onto the dBuV axis; an unknown unit counts as
// dBuV.
int unitOffset(int unit)
{
    switch (unit) {
    case 1: return 600;
    case 2: return 1088;
    default: return 0;
    }
}

// Rounds y to the nearest multiple of snap (a remainder above half rounds up).
int snapTo(int y, int snap)
{
    if (snap <= 0)
        return y;
    const int q = y / snap;
    const int r = y - q * snap;
    return q * snap + (r > snap / 2 ? snap : 0);
}

} // namespace

// Copies sign, digits and one separator into a plain number and stops at the first other
// character, so "47.125.3" gives 47.125. A sign or separator without a digit gives nothing.
std::optional<double> LeadingNumber(const QString& text, QChar separator)
{
    const QString t = text.trimmed();
    QString number;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        number += t[i++];
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            number += c;
            digits = true;
        } else if (c == separator && !point) {
            number += u'.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

int MHzToFreqIndex(double mhz)
{
    // 47.2 MHz gives 377.6 + 0.5, cut to 378. The clamp comes before the cast because converting a
    // double outside the range of int is undefined.
    const double v = std::trunc(mhz * 8 + 0.5);
    return int(std::clamp(v, -1e6, 1e6));
}

Band CheckBand(int from, int to)
{
    Band b;
    b.from = std::clamp(from, kFreqMin, kFreqMax - 1);
    b.to = std::clamp(to, kFreqMin + 1, kFreqMax);
    // The check uses the clamped edges: 100 to 147 is too narrow, 100 to 100 already counts as
    // upside down, and 7300 to 7300 becomes 7199 to 7200, too narrow.
    if (b.to < b.from + kMinWidth)
        b.check = b.to > b.from ? Band::Check::TooNarrow : Band::Check::UpsideDown;
    return b;
}

int ZoomStart(int carrier, int bandwidth)
{
    // The centre lies a quarter of the bandwidth above the carrier: carrier 378 with bandwidth 64
    // gives centre 394 and start 330.
    const int centre = int(std::trunc(carrier + (bandwidth / 2) * 0.5));
    int start = centre - kZoomWidth / 2;
    if (start < kFreqMin)
        start = kFreqMin;
    if (start + kZoomWidth > kFreqMax)
        start = kFreqMax - kZoomWidth;
    return start;
}

LevelWindow ZoomLevels(int level, bool digital, int levelUnit, int attenuationDb)
{
    // The level on the diagram's dBuV axis, where the window lives.
    int l = level - (digital ? 80 : 0) + unitOffset(levelUnit);
    const int weak = levelUnit == 0 ? 400 : 500;
    // A weak level is treated as 400, which fixes the window's top at 600. Otherwise the top is
    // the 10-dB step below the level plus 20 dB: 655 gives 800.
    if (l <= weak)
        l = 400;
    LevelWindow w;
    w.min = attenuationDb * 10 + 100;
    w.max = (l / 100) * 100 + 200;
    return w;
}

int ConvertLevel(int value, int fromUnit, int toUnit)
{
    return value + unitOffset(fromUnit) - unitOffset(toUnit);
}

qint16 ConvertColumnLevel(qint16 value, int fromUnit, int toUnit)
{
    // The cast through quint16 makes a result outside 16 bits wrap, not saturate: -32768 from unit
    // 0 to unit 1 is -33368 and is stored as 32168.
    return static_cast<qint16>(static_cast<quint16>(value + unitOffset(fromUnit) - unitOffset(toUnit)));
}

QString ConvertLevelText(const QString& text, int fromUnit, int toUnit, QChar separator)
{
    const std::optional<double> v = LeadingNumber(text, separator);
    if (!v)
        return text;
    // Works in whole tenths: "52.3" from unit 0 to unit 1 is 523 - 600 = -77, written "-7.7". The
    // sign is written separately because -5 / 10 is 0 and would lose it.
    const long tenths = std::lround(*v * 10) + unitOffset(fromUnit) - unitOffset(toUnit);
    const long whole = std::labs(tenths) / 10;
    const long frac = std::labs(tenths) % 10;
    return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + separator +
           QString::number(frac);
}

KeyDecision FilterKey(const QString& text, QChar key, bool enter, bool backspace, QChar separator)
{
    KeyDecision d;
    d.key = key;
    const bool point = key == u'.' || key == u',';
    // Without a separator the text is held to three digits; typing the separator later raises the
    // limit to leave room for it and three decimals, so "47" gets 6.
    if (!text.contains(separator) && !point)
        d.maxLength = 3;
    if (enter) {
        d.apply = !text.isEmpty();
        d.accept = d.apply;
        return d;
    }
    if (backspace || (key >= u'0' && key <= u'9'))
        return d;
    if (point) {
        if (text.contains(separator)) {
            d.accept = false;
        } else {
            d.key = separator;
            d.maxLength = int(text.size()) + 4;
        }
        return d;
    }
    d.accept = false;
    return d;
}

int WheelEdge(bool lowerBox, int delta, int freqMin, int freqMax)
{
    const int step = delta > 0 ? -2 : 2;
    if (lowerBox) {
        int v = freqMin + step;
        // The edges stay at least 120 (15 MHz) apart: with freqMin 500 and freqMax 621, a step
        // down the wheel wants 502 and gets 501.
        if (v + 120 >= freqMax)
            v = freqMax - 120;
        return v;
    }
    int v = freqMax + step;
    if (v - 120 <= freqMin)
        v = freqMin + 120;
    return v;
}

int RoundToStep(int value, int step)
{
    if (step <= 0)
        return value;
    const int half = step / 2;
    int r = value % step;
    if (r < 0)
        r += step; // distance above the multiple below
    // With step 1 half is 0, so without this exit a multiple would fail r < half and move up a
    // whole step.
    if (r == 0)
        return value; // already a multiple (also with step 1)
    return r < half ? value - r : value + step - r;
}

int RoundLevelTo10dB(int level)
{
    int r = level % 100;
    // Makes the remainder count from the multiple below for negative levels too: -130 has 70 and
    // rounds to -100.
    if (r < 0)
        r += 100;
    if (r > 50)
        return level + 100 - r;
    return level - r;
}

int ConstrainLeftFreq(const PointerFrame& f, int oldLeft, int newLeft, bool shift)
{
    const int gap = f.rightLeft - f.leftLeft;
    if (newLeft < oldLeft)
        return std::max(newLeft, f.marginLeft - f.hotX);
    // The pair moves with its gap kept, so the right pointer's hot spot meets the margin first. At
    // width 800 its Left ends at 763, and with a gap of 100 this one ends at 663.
    if (shift)
        return std::min(newLeft + gap, f.clientWidth - f.marginRight - f.hotX) - gap;
    return std::min(newLeft, f.rightLeft - f.freqWidth);
}

int ConstrainRightFreq(const PointerFrame& f, int oldLeft, int newLeft, bool shift)
{
    const int gap = f.rightLeft - f.leftLeft;
    if (newLeft > oldLeft)
        return std::min(newLeft, f.clientWidth - f.marginRight - f.hotX);
    if (shift)
        return std::max(newLeft - gap, f.marginLeft - f.hotX) + gap;
    return std::max(newLeft, f.leftLeft + f.freqWidth);
}

std::optional<int> ConstrainUpperLevel(const PointerFrame& f, int oldY, int newY, int snap)
{
    // Works on the hot spot's height inside the plot area: with snap 10, oldY 50 and newY 67
    // become 32 and 49, which snaps to 50 and returns Top 60.
    const int y = newY - f.marginTop;
    const int y0 = oldY - f.marginTop;
    const int d = y - y0;
    if (d > 0 && f.minTop - f.maxTop - d < snap)
        return std::nullopt;
    int s = snapTo(y, snap);
    if (d < 0)
        s = std::max(s, 0);
    if (d > 0)
        s = std::min(s, f.minTop + f.hotY - f.marginTop - snap);
    if (s == y0)
        return std::nullopt;
    return s + f.marginTop - f.hotY;
}

std::optional<int> ConstrainLowerLevel(const PointerFrame& f, int oldY, int newY, int snap)
{
    const int y = newY - f.marginTop;
    const int y0 = oldY - f.marginTop;
    const int d = y - y0;
    // Only an upward move can close in on the upper pointer; it is refused when less than one snap
    // would remain between them.
    if (d < 0 && f.minTop - f.maxTop + d < snap)
        return std::nullopt;
    int s = snapTo(y, snap);
    if (d < 0)
        s = std::max(s, f.maxTop + f.levelHeight + snap - f.marginBottom);
    if (d > 0)
        s = std::min(s, f.clientHeight - f.marginTop - f.marginBottom - 1);
    if (s == y0)
        return std::nullopt;
    return s + f.marginTop - f.hotY + 1;
}

} // namespace RangeRules
