/*
 * Holds the levels and windows of the spectrum graph and maps between frequency and pixels.
 * Element i of FSpectrum belongs to FreqIndex 40 + i; LevelAt hides that shift from readers.
 * FStoredDbuV tells how the numbers are to be read, so whatever fills the array must set it too:
 * LoadStoredSpectrum turns it on, MarkLive and ClearSpectrum turn it off. A new frequency window
 * goes through ClampFreqWindow first and to StoreFreqWindow only if that returned true, as the
 * pixel mapping relies on from < to.
 */
#include "displays/SpectrumModel.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace Spectrum {

int UnitOffset(int levelUnit)
{
    switch (levelUnit) {
    case 1: return 600;
    case 2: return 1088;
    default: return 0;
    }
}

int UnitFloor(int levelUnit)
{
    return -UnitOffset(levelUnit);
}

// The table gives grid steps of 10, 20, 50 or 100 tenths, that is 1, 2, 5 or 10 dB: 300 / 6 = 50,
// 1200 / 12 = 100.
int GridDivisionsForSpan(int span)
{
    switch (span) {
    case 100: case 200: case 500: case 1000: return 10;
    case 300: case 600: return 6;
    case 400: case 800: return 8;
    case 700: return 7;
    case 900: return 9;
    case 1100: return 11;
    case 1200: return 12;
    case 1300: return 13;
    default: return 0;
    }
}

} // namespace Spectrum

SpectrumModel::SpectrumModel()
{
    FSpectrum.fill(0);
    SetLevelWindow(::LevelScaleMin, ::LevelScaleMax);
}

// Both arguments are changed even when the answer is false: 7300 and 7400 both become 7200.
bool SpectrumModel::ClampFreqWindow(int& from, int& to)
{
    from = std::clamp(from, Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax);
    to = std::clamp(to, Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax);
    return from < to;
}

void SpectrumModel::StoreFreqWindow(int from, int to)
{
    FFreqMin = from;
    FFreqMax = to;
}

void SpectrumModel::SetLevelWindow(int min, int max)
{
    FLevelMax = max;
    FLevelMin = min;
    FLevelSpan = max - min;
    if (const int divs = Spectrum::GridDivisionsForSpan(FLevelSpan); divs > 0)
        FGridDivs = divs;
}

void SpectrumModel::ClearSpectrum(int levelUnit)
{
    FSpectrum.fill(Spectrum::UnitFloor(levelUnit));
    MarkLive();
}

void SpectrumModel::MarkLive()
{
    FStoredDbuV = false;
    FFileAtten.reset();
}

SpectrumModel::Range SpectrumModel::LoadStoredSpectrum(const std::uint16_t* levels, int startMHz,
                                                       int count, int attIndex,
                                                       const QDateTime& when)
{
    FWhen = when;
    FSpectrum.fill(0);
    FStoredDbuV = true;
    FFileAtten.reset();
    // Without levels the page is still shown as stored, only empty.
    if (count < 0 || !levels)
        count = 0;
    // Point number of the first level: 5 MHz gives 5 * 8 - 40 = 0, a lower start a negative number
    // whose points are skipped below. 64 bits keep a wild startMHz from overflowing.
    const long long first = static_cast<long long>(startMHz) * 8 - Spectrum::kFreqIndexMin;
    bool written = false;
    for (int i = 0; i < count; ++i) {
        const long long idx = first + i;
        if (idx < 0)
            continue;
        if (idx >= Spectrum::kPoints)
            break;
        // Each attenuator step is 20 dB: a level of 500 at attIndex 2 is held as 900.
        FSpectrum[static_cast<std::size_t>(idx)] = levels[i] + 200 * attIndex;
        written = true;
    }
    const long long after = first + count;
    // written guarantees that after - 1 is a point just filled; without it the index could be
    // negative. A start of 5 MHz with 8 levels fills points 0 .. 7 and copies 7 to 8.
    if (written && after < Spectrum::kPoints)
        FSpectrum[static_cast<std::size_t>(after)] = FSpectrum[static_cast<std::size_t>(after - 1)];
    // Kept within int, but not cut to the array. The same 8 levels give 40 .. 48, where 48 is the
    // repeated point.
    const long long from = std::clamp<long long>(static_cast<long long>(startMHz) * 8, 0, 1 << 20);
    const long long to = std::clamp<long long>(from + count, 0, 1 << 20);
    return {static_cast<int>(from), static_cast<int>(to)};
}

int SpectrumModel::LevelAt(int freqIndex) const
{
    if (freqIndex < Spectrum::kFreqIndexMin || freqIndex > Spectrum::kFreqIndexMax)
        return 0;
    return FSpectrum[static_cast<std::size_t>(freqIndex - Spectrum::kFreqIndexMin)];
}

int SpectrumModel::FreqIndexToX(int f, int clientWidth, const GraphMargins& m) const
{
    // Distance from the first to the last plot pixel. At width 500 with the default margins it is
    // 422, so FFreqMin lands on x = 48 and FFreqMax on 470. The lower limit of 1 keeps a tiny
    // window from giving a zero or negative scale.
    const int p1 = std::max(1, PlotWidth(clientWidth, m) - 1);
    return TextFormat::MulDiv(f - FFreqMin, p1, std::max(1, FFreqMax - FFreqMin)) + m.L;
}

int SpectrumModel::XToFreqIndex(int x, int clientWidth, const GraphMargins& m) const
{
    const int p1 = std::max(1, PlotWidth(clientWidth, m) - 1);
    // Adding 0.5 before floor rounds to the nearest index, also left of the plot, where a plain
    // cast would round toward zero. The result is not limited to the window.
    return static_cast<int>(std::floor(static_cast<double>(x - m.L) * (FFreqMax - FFreqMin) / p1
                                       + FFreqMin + 0.5));
}

int SpectrumModel::SweepX(int scanNext, int clientWidth, const GraphMargins& m) const
{
    const int x = FreqIndexToX(scanNext + Spectrum::kBlockSize, clientWidth, m);
    // The inner max keeps the upper bound from falling below the lower one in a narrow window,
    // which std::clamp does not allow.
    return std::clamp(x, m.L, std::max(m.L, clientWidth - m.R));
}
