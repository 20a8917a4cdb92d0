/*
 * Holds the state behind the calibration chart: three curves, the request code that steps 16, 17,
 * 18 and then 0, a frequency range in eighths of a MHz, and the level limits. NextRequest is
 * called before a pass, DataBlock during it and JobDone at its end. Refresh and StopReading mark
 * the pass in flight as stale, so its blocks and its end are ignored until NextRequest lifts the
 * mark. Range texts are parsed, clamped and checked before they are stored, while the pointer
 * rules are pure functions of the geometry passed in.
 */
#include "tools/CalibrModel.h"

#include "displays/ChannelTable.h"
#include "displays/FreqSelScale.h"

#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace Calibr {

int RoundToStep(int value, int step)
{
    if (step <= 0)
        return value;
    // The C++ remainder takes the sign of the value, so a negative one is lifted into 0 .. step -
    // 1. With step 8, -3 gives 5 and rounds to 0.
    int r = value % step;
    if (r < 0)
        r += step;
    if (r == 0)
        return value;
    // The strict comparison sends ties upward: with step 8, 43 goes to 40 but 44 to 48.
    return r < step - r ? value - r : value + step - r;
}

} // namespace Calibr

using namespace Calibr;

void CalibrTables::clear()
{
    for (CalibrCurve& c : curves)
        c.clear();
}

CalibrModel::CalibrModel() : m_caption(TranslateText("Calibrating characteristic")) {}

// --- Reading ---------------------------------------------------------------

CalibrNextRequest CalibrModel::NextRequest()
{
    // The device thread asks before every pass, so whatever the previous
    // pass delivered has arrived by now.
    m_staleJob = false;
    CalibrNextRequest r;
    r.code = m_requestCode;
    r.unhook = m_requestCode == 0;
    // The restart is handed out once, and only together with a live request; a second call
    // continues the table without moving back.
    r.restartTable = m_restartTable && m_requestCode != 0;
    if (r.restartTable)
        m_restartTable = false;
    return r;
}

bool CalibrModel::DataBlock(int start, const std::uint8_t* data, int count, int table)
{
    if (m_staleJob || table < 0 || table >= kTableCount || !data || count <= 0)
        return false;
    // Points are appended, not placed by frequency, so a table read again needs its curve emptied
    // first, as Refresh does.
    CalibrCurve& curve = m_tables.curves[static_cast<std::size_t>(table)];
    curve.reserve(kPointsPerTable);
    for (int i = 0; i < count; ++i) {
        // The byte is signed: 0xF6 is -10 tenths, stored as -100, which is -1.00 dB.
        const int tenths = static_cast<std::int8_t>(data[i]);
        curve.push_back(CalibrPoint{double(start + i), tenths * 10});
    }
    return true;
}

void CalibrModel::JobDone(int deviceCode)
{
    // The end of a stale job must not advance the sequence; after a Refresh it would step from 16
    // to 17 and table 0 would be skipped.
    if (m_staleJob)
        return;
    // The next step follows from the code the device ran, not from the stored one. Any code but 16
    // or 17 ends the reading.
    if (deviceCode == kRequestTable0) {
        m_requestCode = kRequestTable1;
    } else if (deviceCode == kRequestTable1) {
        m_requestCode = kRequestTable2;
    } else {
        m_caption = TranslateText("Calibrating characteristic");
        m_requestCode = 0;
    }
}

void CalibrModel::Refresh()
{
    m_tables.clear();
    m_requestCode = kRequestTable0;
    m_restartTable = true;
    m_staleJob = true;
}

void CalibrModel::StopReading()
{
    if (m_requestCode == 0)
        return;
    // With code 0 the next NextRequest tells the window to unhook the request slot.
    m_requestCode = 0;
    m_restartTable = false;
    m_staleJob = true;
}

void CalibrModel::SetTables(CalibrTables tables, const QString& caption)
{
    m_tables = std::move(tables);
    m_caption = caption;
}

// --- Frequency range -------------------------------------------------------

namespace {

// A box's edge: a channel's carrier (its upper edge for the upper box) or a
// number of MHz.
std::optional<int> parseEdge(const QString& text, bool upper, const ChannelTable& channels, QChar sep)
{
    // Channel names are tried first, so a name that also reads as a number counts as the channel.
    for (int i = 0; i < channels.FChanCount(); ++i) {
        if (text == channels.ChannelDisplayName(i)) {
            const TFreqAndChann& c = channels.Entry(i);
            return upper ? c.FreqIndex + c.Bandwidth : c.FreqIndex;
        }
    }
    const std::optional<double> mhz = TextFormat::UnitTextToFloat(text, sep);
    if (!mhz || !std::isfinite(*mhz))
        return std::nullopt;
    // Far outside the band it is clamped anyway; keep the conversion defined.
    const double v = std::clamp(*mhz * 8 + 0.5, -1e6, 1e6);
    // The 0.5 added before the cast rounds to the nearest eighth: 100.1 MHz gives 801.3 and so
    // 801.
    return static_cast<int>(v);
}

} // namespace

QString CalibrModel::FormatMHz(int freqIndex, QChar separator)
{
    return TextFormat::FormatFloat(TranslateText("0.000 MHz"), freqIndex / 8.0, separator);
}

CalibrRangeResult CalibrModel::ApplyRange(const QString& leftText, const QString& rightText, bool fromChannels,
                                          const ChannelTable& channels, QChar separator)
{
    CalibrRangeResult r;
    const std::optional<int> a0 = parseEdge(leftText, false, channels, separator);
    if (!a0) {
        r.status = CalibrRangeResult::Status::LeftNotNumber;
        return r;
    }
    const std::optional<int> b0 = parseEdge(rightText, true, channels, separator);
    if (!b0) {
        r.status = CalibrRangeResult::Status::RightNotNumber;
        return r;
    }
    // The two clamps differ by one step, leaving room for the other edge. Entering 0 and 2000 MHz
    // yields 40 and 7200, the whole band.
    const int a = std::clamp(*a0, kFreqIndexMin, kFreqIndexMax - 1);
    const int b = std::clamp(*b0, kFreqIndexMin + 1, kFreqIndexMax);
    r.from = a;
    r.to = b;
    // Equal edges count as upside down. From 800, an upper edge of 920 (15 MHz) is accepted and
    // 919 is too narrow; a refusal leaves the stored range as it was.
    if (b < a + kMinRangeWidth) {
        r.status = b <= a ? CalibrRangeResult::Status::UpsideDown : CalibrRangeResult::Status::TooNarrow;
        r.message = TranslateText("Are set incorrect border of area of viewing:") + u'\n'
                    + (b <= a ? TranslateText("The bottom border cannot be more top!")
                              : TranslateText("Increase width of a frequency range!"));
        return r;
    }
    SetRange(a, b);
    if (fromChannels) {
        const int left = channels.ChannelByFrequency(a);
        r.leftText = left >= 0 ? channels.ChannelDisplayName(left) : FormatMHz(a, separator);
        // The upper box names a channel only when the lower edge is one: the
        // channel as wide as that one, ending at the upper edge.
        int right = -1;
        if (left >= 0)
            right = channels.ChannelByFrequency(b - channels.Entry(left).Bandwidth);
        r.rightText = right >= 0 ? channels.ChannelDisplayName(right) : FormatMHz(b, separator);
    }
    return r;
}

void CalibrModel::SetRange(int from, int to)
{
    m_freqFrom = from;
    m_freqTo = to;
}

CalibrKey CalibrModel::FilterKey(const QString& text, QChar key, bool enter, bool backspace, QChar separator)
{
    CalibrKey k;
    k.key = key;
    if (enter) {
        k.apply = true;
        return k;
    }
    if (backspace || (key >= u'0' && key <= u'9'))
        return k;
    // Point and comma both become the given separator, but only while the text has none; a second
    // one is refused.
    if ((key == u'.' || key == u',') && !text.contains(separator)) {
        k.key = separator;
        return k;
    }
    k.accept = false;
    k.key = QChar(7);
    return k;
}

// --- Range pointers --------------------------------------------------------

CalibrPointerMove CalibrModel::TrackLeft(const CalibrPointerFrame& f, int oldLeft, int newLeft, bool shift)
{
    // The distance between the pointers, which a Shift drag keeps.
    const int d = f.rightLeft - f.leftLeft;
    // Moving left is bound by the margin alone. Moving right with Shift, the limit applies to the
    // right pointer and is converted back by d: with width 400, default margins and d = 100, the
    // right one stops at 371 and the left at 271. Without Shift the left pointer stops where it
    // touches the right one.
    int x = newLeft;
    if (x < oldLeft)
        x = std::max(x, f.marginLeft - f.leftHotX);
    else if (shift)
        x = std::min(f.clientWidth - f.marginRight - f.rightHotX - 1, x + d) - d;
    else
        x = std::min(x, f.rightLeft - f.leftWidth);
    CalibrPointerMove m;
    m.newLeft = x;
    m.changed = x != oldLeft;
    if (m.changed && shift)
        m.otherLeft = x + d;
    return m;
}

CalibrPointerMove CalibrModel::TrackRight(const CalibrPointerFrame& f, int oldLeft, int newLeft, bool shift)
{
    const int d = f.rightLeft - f.leftLeft;
    // The mirror of TrackLeft: a Shift drag to the left is limited by the left pointer's margin,
    // then shifted back by d.
    int x = newLeft;
    if (x > oldLeft)
        x = std::min(x, f.clientWidth - f.marginRight - f.rightHotX - 1);
    else if (shift)
        x = std::max(f.marginLeft - f.leftHotX, x - d) + d;
    else
        x = std::max(x, f.leftLeft + f.leftWidth);
    CalibrPointerMove m;
    m.newLeft = x;
    m.changed = x != oldLeft;
    if (m.changed && shift)
        m.otherLeft = x - d;
    return m;
}

int CalibrModel::PointerFreq(int left, int hotX, int clientWidth)
{
    // Eight index steps make one MHz, so the tip snaps to whole MHz: 803 becomes 800, which is 100
    // MHz.
    return RoundToStep(FreqSel::XToFreqIndex(left + hotX, clientWidth), 8);
}

QString CalibrModel::PointerText(int freqIndex)
{
    return TextFormat::FormatFloat(QStringLiteral("0"), freqIndex / 8.0, u'.');
}

void CalibrModel::DropPointers(int leftFreq, int rightFreq)
{
    SetRange(leftFreq, rightFreq);
}

// --- Level axis ------------------------------------------------------------

bool CalibrModel::SetLevelSpan(const QString& itemText)
{
    const QString t = itemText.trimmed();
    if (t != u"12" && t != u"6" && t != u"3")
        return false;
    const double span = t.toDouble();
    m_levelMin = -span;
    m_levelMax = span;
    return true;
}

void CalibrModel::SetLevelRange(double min, double max)
{
    m_levelMin = min;
    m_levelMax = max;
}

bool CalibrModel::Wheel(bool forward)
{
    const double inc = kLevelIncrement;
    // Both limits move together, keeping the span. The test is strict, so from +-12 the top
    // reaches 13.5 and the next step, to 14, is refused.
    if (forward) {
        if (!(m_levelMax + inc < kWheelLimit))
            return false;
        m_levelMin += inc;
        m_levelMax += inc;
    } else {
        if (!(m_levelMin - inc > -kWheelLimit))
            return false;
        m_levelMin -= inc;
        m_levelMax -= inc;
    }
    return true;
}

bool CalibrModel::AxisClick(bool lowerHalf)
{
    const double inc = kLevelIncrement;
    // The last step is shortened to land on the limit: a top of 12.75 moves by 0.25 to 13. A top
    // the wheel took to 13.5 is pulled back by 0.5.
    double delta;
    if (lowerHalf)
        delta = m_levelMin - inc > -kPanLimit ? -inc : -kPanLimit - m_levelMin;
    else
        delta = m_levelMax + inc < kPanLimit ? inc : kPanLimit - m_levelMax;
    if (delta == 0)
        return false;
    m_levelMin += delta;
    m_levelMax += delta;
    return true;
}

bool CalibrModel::AllowScroll(bool horizontal, double newMin, double newMax)
{
    // The frequency axis (5 .. 900 MHz) can never lie within the limits.
    (void)horizontal;
    return newMin >= -kPanLimit && newMax <= kPanLimit;
}
