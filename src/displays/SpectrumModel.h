#pragma once
// The spectrum graph's data without a window: the 7161 levels from 5 to
// 900 MHz in 1/8 MHz steps, the frequency and level windows, the division
// table of the level grid, the pixel mapping and the stored-page loader.
#include "platform/ProgramState.h"

#include <QDateTime>

#include <array>
#include <optional>
#include <cstdint>

namespace Spectrum {

constexpr int kFreqIndexMin = 40;     // 5 MHz
constexpr int kFreqIndexMax = 7200;   // 900 MHz
constexpr int kPoints = kFreqIndexMax - kFreqIndexMin + 1; // 7161
constexpr int kBlockSize = 128;       // points per block the instrument sends
// A level of a measurement file (0.1 dBuV, without the attenuator) comes from
// the instrument's 16-bit level word, read signed or unsigned; anything else
// is a damaged file.
constexpr int kFileLevelMin = -32768;
constexpr int kFileLevelMax = 65535;

// Offset of a level unit on the dBuV scale in 0.1 dB: 0 dBuV, 600 dBmV, 1088 dBm.
// Another unit value gives 0.
int UnitOffset(int levelUnit);
// 0 dBuV expressed in a unit: 0, -600, -1088 (0 for another value).
int UnitFloor(int levelUnit);

// Level grid divisions for a level span; 0 when the span is not in the table.
int GridDivisionsForSpan(int span);

} // namespace Spectrum

// Margins of the plot inside the window, pixels.
struct GraphMargins {
    int L = 48; // level scale
    int R = 29;
    int T = 18;
    int B = 40; // sweep bar, frequency scale, channel-name strip
};

class SpectrumModel {
public:
    SpectrumModel();

    // Levels of FreqIndex 40 + i, 0.1 dB. The live copy holds them in the unit
    // in use without the attenuator; a stored page holds 0.1 dBuV with it.
    std::array<std::int32_t, Spectrum::kPoints> FSpectrum{};

    int FFreqMin = Spectrum::kFreqIndexMin;
    int FFreqMax = Spectrum::kFreqIndexMax;
    int FLevelMin = ::LevelScaleMin;
    int FLevelMax = ::LevelScaleMax;
    int FLevelSpan = ::LevelScaleMax - ::LevelScaleMin;
    int FGridDivs = 12;
    // Time stamp of the stored page shown; null for live data.
    QDateTime FWhen;
    // The array holds a stored page in 0.1 dBuV with the attenuator included
    // (drawn without unit offset and attenuation) rather than live data.
    bool FStoredDbuV = false;
    // Set while the array holds the spectrum of a measurement file: the
    // attenuation in dB it was measured with. Unset: the instrument's sweeps,
    // drawn with the attenuation the device reports for its data.
    std::optional<int> FFileAtten;

    // Clamps a frequency window to 40 .. 7200; false when it is then empty.
    static bool ClampFreqWindow(int& from, int& to);
    // Stores a window already clamped and checked (from < to).
    void StoreFreqWindow(int from, int to);

    // Sets the level window; the divisions follow the table or stay as they were.
    void SetLevelWindow(int min, int max);

    // Every point := the floor of the unit (live data again).
    void ClearSpectrum(int levelUnit);
    // A block of the instrument's sweep was stored: the array holds live data.
    void MarkLive();

    // Shows a stored page: clears to 0 dBuV, writes count levels (0.1 dBuV,
    // + 200 per attenuator step) from startMHz on, cut to the array, and
    // repeats the last written point once after it. Returns the FreqIndex
    // range to repaint.
    struct Range {
        int from;
        int to;
    };
    Range LoadStoredSpectrum(const std::uint16_t* levels, int startMHz, int count, int attIndex,
                             const QDateTime& when);

    // Level at a FreqIndex, or the floor value 0 outside 40 .. 7200.
    int LevelAt(int freqIndex) const;

    // Pixel mapping for a window of the given client width.
    int PlotWidth(int clientWidth, const GraphMargins& m) const { return clientWidth - m.L - m.R; }
    int FreqIndexToX(int f, int clientWidth, const GraphMargins& m) const;
    int XToFreqIndex(int x, int clientWidth, const GraphMargins& m) const;
    // x of the sweep bar's end for the next block after scanNext, inside the plot.
    int SweepX(int scanNext, int clientWidth, const GraphMargins& m) const;
};
