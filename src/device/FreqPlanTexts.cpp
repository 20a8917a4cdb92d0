/*
 * Translates the fields of a plan point to display texts and back. The fixed texts sit in tables
 * indexed by the field value: textOf reads them forwards and valueOf searches them backwards, so
 * the order of the entries is the encoding itself. Numeric fields go through truncHeld, which
 * truncates and limits a double before it becomes an integer. Parsing reports an unknown text as
 * an empty optional, whereas numbers out of range are silently held to the nearest limit.
 */
#include "device/FreqPlanTexts.h"

#include "platform/GlobalTexts.h"
#include "platform/TextFormat.h"

#include <array>
#include <cmath>

namespace PlanTexts {

namespace {

const std::array<const char*, 9> kModulation = {
    "-", "QAM 16", "QAM 32", "QAM 64", "QAM 128", "QAM 256", "COFDM-QPSK", "COFDM-QAM16", "COFDM-QAM64",
};
const std::array<const char*, 4> kCarriers = {"2k", "8k", "4k", "-"};
const std::array<const char*, 4> kGuard = {"1/32", "1/16", "1/8", "1/4"};
const std::array<const char*, 4> kHierarchy = {"-", "alpha=1", "alpha=2", "alpha=4"};
// The trailing "-" entries fill the table up to the 8 values a 3-bit field can hold;
// CodeRateFromText searches the first five only.
const std::array<const char*, 8> kCodeRate = {"1/2", "2/3", "3/4", "5/6", "7/8", "-", "-", "-"};
const std::array<const char*, 4> kWidth = {"6", "7", "8", "-"};

template <std::size_t N>
QString textOf(const std::array<const char*, N>& table, int value)
{
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return QStringLiteral("-");
    return QString::fromLatin1(table[static_cast<std::size_t>(value)]);
}

// The value whose text this is, among the first `valid` entries.
template <std::size_t N>
std::optional<int> valueOf(const std::array<const char*, N>& table, std::size_t valid, const QString& text)
{
    // The valid count keeps filler entries from matching. Hierarchy passes all 4, since its "-" is
    // the real value 0.
    for (std::size_t i = 0; i < valid && i < N; ++i)
        if (text == QLatin1String(table[i]))
            return static_cast<int>(i);
    return std::nullopt;
}

// trunc(x) held to lo..hi; the cast of a double that no int can hold would
// be undefined.
int truncHeld(double x, int lo, int hi)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught here.
    if (std::isnan(x))
        return lo;
    const double t = std::trunc(x);
    if (t <= lo)
        return lo;
    if (t >= hi)
        return hi;
    return static_cast<int>(t);
}

} // namespace

QString ModulationText(int code)
{
    return textOf(kModulation, code);
}

std::optional<int> ModulationFromText(const QString& text)
{
    const std::optional<int> v = valueOf(kModulation, kModulation.size(), text);
    // The search includes "-" at index 0, which is turned into no result here so that it isn't
    // taken for a chosen modulation.
    if (v && *v == modNone)
        return std::nullopt;
    return v;
}

// Takes the word apart from the low bits up. For example 0x480D gives Carriers 1 (8k), Guard 3
// (1/4), HpRate 2 (3/4) and Width 2 (8), the rest 0. Bit 15 is kept, so ToParams restores the same
// word.
TCofdmFields TCofdmFields::FromParams(std::uint16_t p)
{
    TCofdmFields f;
    f.Carriers = p & 0x3;
    f.Guard = (p >> 2) & 0x3;
    f.Hierarchy = (p >> 4) & 0x3;
    f.Inverted = ((p >> 6) & 0x1) != 0;
    f.LpRate = (p >> 7) & 0x7;
    f.HpRate = (p >> 10) & 0x7;
    f.Width = (p >> 13) & 0x3;
    f.Unused = (p >> 15) & 0x1;
    return f;
}

std::uint16_t TCofdmFields::ToParams() const
{
    // The masks stop an oversized field from spilling into its neighbour: Carriers 5 is stored as
    // 1.
    return static_cast<std::uint16_t>((Carriers & 0x3) | ((Guard & 0x3) << 2) | ((Hierarchy & 0x3) << 4)
                                      | ((Inverted ? 1 : 0) << 6) | ((LpRate & 0x7) << 7)
                                      | ((HpRate & 0x7) << 10) | ((Width & 0x3) << 13)
                                      | ((Unused & 0x1) << 15));
}

QString CarriersText(int value) { return textOf(kCarriers, value); }
QString GuardText(int value) { return textOf(kGuard, value); }
QString HierarchyText(int value) { return textOf(kHierarchy, value); }
QString SpectrumText(bool inverted) { return inverted ? TxtInv.text() : TxtNorm.text(); }
QString CodeRateText(int value) { return textOf(kCodeRate, value); }
QString WidthText(int value) { return textOf(kWidth, value); }

QString LpRateText(int modulation, const TCofdmFields& f)
{
    return LpRateApplies(modulation, f.Hierarchy) ? CodeRateText(f.LpRate) : QStringLiteral("-");
}

std::optional<int> CarriersFromText(const QString& text) { return valueOf(kCarriers, 3, text); }
std::optional<int> GuardFromText(const QString& text) { return valueOf(kGuard, 4, text); }
std::optional<int> HierarchyFromText(const QString& text) { return valueOf(kHierarchy, 4, text); }
std::optional<int> CodeRateFromText(const QString& text) { return valueOf(kCodeRate, 5, text); }
std::optional<int> WidthFromText(const QString& text) { return valueOf(kWidth, 3, text); }

std::optional<bool> SpectrumFromText(const QString& text)
{
    if (text == TxtInv.text())
        return true;
    if (text == TxtNorm.text())
        return false;
    return std::nullopt;
}

QString NoiseShiftText(std::uint8_t shift, QChar sep)
{
    // The magnitude carries no sign; the minus comes from the format chosen below, which is how
    // 0x80 keeps its sign.
    const double mhz = (shift & 0x7F) * 0.125;
    return TextFormat::FormatFloat((shift & 0x80) ? QStringLiteral("-0.000") : QStringLiteral("+0.000"), mhz,
                                   sep);
}

std::uint8_t NoiseShiftFromMHz(double mhz)
{
    if (mhz < 0)
        return static_cast<std::uint8_t>(0x80 | truncHeld(-mhz * 8, 0, 127));
    return static_cast<std::uint8_t>(truncHeld(mhz * 8, 0, 127));
}

QString BandText(std::uint8_t band, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), band * 0.125, sep);
}

std::uint8_t BandFromMHz(double mhz)
{
    return static_cast<std::uint8_t>(truncHeld(mhz * 8, 0, 255));
}

QString FreqText(TPackedFreq freq, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), PackedFreq::MHz(freq), sep);
}

TPackedFreq PackPointFreq(double mhz, bool digital)
{
    const int whole = truncHeld(mhz, 0, PackedFreq::kMaxWholeMHz);
    // The remainder is taken from the held whole part, so 1030.5 leaves 7.5 * 8 = 60, held to 7,
    // and packs as 1023.875 MHz. A negative input ends as 0 in both parts.
    const int eighths = truncHeld((mhz - whole) * 8, 0, 7);
    return PackedFreq::Pack(whole, eighths, digital);
}

QString TypeText(TPackedFreq freq)
{
    return PackedFreq::IsDigital(freq) ? TxtD.text() : TxtA.text();
}

} // namespace PlanTexts
