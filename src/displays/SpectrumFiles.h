#pragma once
// The spectrum graph's sections of the measurement file and of the marker
// file, without a window:
//   [Spectrogram]       "Spectrogram from", "Spectrogram to": the frequency window;
//   [Spectrogram.Data]  keys "40", "56", ... "7192": the levels of 16 points
//                       each (9 in the last run), every level followed by a
//                       comma, in 0.1 dBuV without the attenuator;
//   [Labels]            "Num" and "1" .. "Num": marker frequencies, FreqIndex.
// Readers fill temporaries; the caller replaces what it shows only when the
// whole read succeeded.
#include "displays/SpectrumModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class MemIniFile;

namespace SpectrumFiles {

// Progress of a file operation: the text to show and the percent.
using Progress = std::function<void(const QString& text, int percent)>;

inline const QString kSpectrogram = QStringLiteral("Spectrogram");
inline const QString kSpectrogramData = QStringLiteral("Spectrogram.Data");
inline const QString kLabels = QStringLiteral("Labels");
constexpr int kRunLength = 16;
// The longest run of levels the reader takes: many times the writer's longest
// (16 numbers of up to 11 characters, each with its comma: 192 characters).
constexpr int kMaxRunChars = 1024;
constexpr int kMaxMarkers = 35;

using Levels = std::array<std::int32_t, Spectrum::kPoints>;

// A translated progress text whose "0" stands for the percent, as the
// program's number patterns have it ("Save spectrum data 0%" -> "... 42%").
QString ProgressText(const QString& pattern, int percent);

// Replaces [Spectrogram] and [Spectrogram.Data]. levels are in the unit in
// use; unitOffset (0, 600, 1088) brings them to 0.1 dBuV.
void WriteSpectrum(MemIniFile& ini, const Levels& levels, int freqMin, int freqMax,
                   int unitOffset, const Progress& progress = {});
// Replaces [Labels] with the markers inside 40 .. 7200, keys "1", "2", ...
// without gaps. Returns how many were written.
int WriteLabels(MemIniFile& ini, const std::vector<int>& freqIndexes,
                const Progress& progress = {});

struct SpectrumRead {
    Levels levels{};        // in the unit in use
    int freqFrom = Spectrum::kFreqIndexMin;
    int freqTo = Spectrum::kFreqIndexMax;
};
// Reads [Spectrogram.Data] over `start` (a run whose key is missing keeps
// start's points) and checks [Spectrogram]; the levels lose unitOffset and
// get nothing for the attenuator (they are stored without it). False, with
// a reason in *error, when the window is not 40 <= from < to <= 7200, a run
// is longer than kMaxRunChars or a level lies outside Spectrum::kFileLevelMin
// .. kFileLevelMax.
bool ReadSpectrum(const MemIniFile& ini, int unitOffset, SpectrumRead& out, const Levels& start,
                  QString* error = nullptr, const Progress& progress = {});
// The attenuation in dB the file's spectrum was measured at: the key
// "Attenuation" of its [Common] section, 0 when missing or not 0, 20 or 40.
int FileAttenuation(const MemIniFile& ini);

// A marker read back: its number is its key.
struct LabelEntry {
    int number = 0;
    int freqIndex = 0;
    bool operator==(const LabelEntry&) const = default;
};
// The markers of [Labels]: keys "1" .. "Num" whose value is inside 40 .. 7200,
// at most 35. A missing section or Num gives none.
std::vector<LabelEntry> ReadLabels(const MemIniFile& ini, const Progress& progress = {});

} // namespace SpectrumFiles
