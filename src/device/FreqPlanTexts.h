#pragma once
// The texts of a plan point's fields and their way back: the modulation code,
// the COFDM bit fields of the parameter word, the sign-magnitude noise shift,
// the bandwidth and the frequency. The plan view, the plan rebuild, the plan
// files, the digital measurement windows and the plan report all use these, so
// a point reads the same everywhere. The modulation and COFDM texts are fixed
// and not translated; "A", "D", "inv" and "norm" are the program-wide texts.
#include "device/PackedFreq.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace PlanTexts {

// Modulation codes (TNotebookFreqPlan010Point.Tuning.Modulation).
enum TModulation : int {
    modNone = 0, // every analogue point; on a digital one the meter chooses
    modQam16 = 1,
    modQam32 = 2,
    modQam64 = 3,
    modQam128 = 4,
    modQam256 = 5,
    modCofdmQpsk = 6,
    modCofdmQam16 = 7,
    modCofdmQam64 = 8,
};
constexpr bool IsQam(int code) { return code >= modQam16 && code <= modQam256; }
constexpr bool IsCofdm(int code) { return code >= modCofdmQpsk && code <= modCofdmQam64; }

// "-" for 0 and for 9 .. 255, else "QAM 16" .. "COFDM-QAM64".
QString ModulationText(int code);
// The code of one of the texts above other than "-"; nothing for any other text.
std::optional<int> ModulationFromText(const QString& text);

// The COFDM fields of a parameter word:
//   bits 0-1 carriers, 2-3 guard interval, 4-5 hierarchy, 6 spectrum
//   inversion, 7-9 LP code rate, 10-12 HP code rate, 13-14 channel width;
//   bit 15 unused.
struct TCofdmFields {
    int Carriers = 0;  // 0 "2k", 1 "8k", 2 "4k", 3 "-"
    int Guard = 0;     // 0 "1/32", 1 "1/16", 2 "1/8", 3 "1/4"
    int Hierarchy = 0; // 0 "-", 1 "alpha=1", 2 "alpha=2", 3 "alpha=4"
    bool Inverted = false;
    int LpRate = 0;    // 0 "1/2" .. 4 "7/8", 5..7 "-"
    int HpRate = 0;
    int Width = 0;     // 0 "6", 1 "7", 2 "8", 3 "-"
    int Unused = 0;    // bit 15, carried as found

    static TCofdmFields FromParams(std::uint16_t params);
    // Each field is masked to its width.
    std::uint16_t ToParams() const;
    bool operator==(const TCofdmFields&) const = default;
};

QString CarriersText(int value);
QString GuardText(int value);
QString HierarchyText(int value);
QString SpectrumText(bool inverted); // the program-wide "inv" / "norm"
QString CodeRateText(int value);
QString WidthText(int value);
// The LP code rate means something only for COFDM-QAM16 and -QAM64 with a
// hierarchy; elsewhere it shows "-".
constexpr bool LpRateApplies(int modulation, int hierarchy)
{
    return (modulation == modCofdmQam16 || modulation == modCofdmQam64) && hierarchy != 0;
}
// The LP text of a point: CodeRateText(LpRate) where it applies, else "-".
QString LpRateText(int modulation, const TCofdmFields& f);

// The value a text names, or nothing when it names none ("-" included where
// "-" is no value of the field).
std::optional<int> CarriersFromText(const QString& text);  // "2k" "8k" "4k"
std::optional<int> GuardFromText(const QString& text);     // "1/32" "1/16" "1/8" "1/4"
std::optional<int> HierarchyFromText(const QString& text); // "-" "alpha=1" "alpha=2" "alpha=4"
std::optional<int> CodeRateFromText(const QString& text);  // "1/2" "2/3" "3/4" "5/6" "7/8"
std::optional<int> WidthFromText(const QString& text);     // "6" "7" "8"
std::optional<bool> SpectrumFromText(const QString& text); // "inv" / "norm" (translated)

// Noise shift byte: bit 7 negative, bits 0-6 the magnitude in 1/8 MHz.
// "-0.000" / "+0.000" with the given separator (0x80 shows "-0.000").
QString NoiseShiftText(std::uint8_t shift, QChar decimalSeparator);
// x MHz: trunc(x * 8) for x >= 0, trunc(-x * 8) with bit 7 for x < 0; the
// magnitude is held to 127 (15.875 MHz), the most the byte carries.
std::uint8_t NoiseShiftFromMHz(double mhz);
// The shift in 1/8 MHz as a signed number (0x84 is -4).
constexpr int NoiseShiftEighths(std::uint8_t shift)
{
    return (shift & 0x80) ? -(shift & 0x7F) : (shift & 0x7F);
}

// Bandwidth in 1/8 MHz: "0.000"; back by trunc(MHz * 8), held to 0..255.
QString BandText(std::uint8_t band, QChar decimalSeparator);
std::uint8_t BandFromMHz(double mhz);

// The frequency of a packed word, "0.000" MHz (the digital flag ignored).
QString FreqText(TPackedFreq freq, QChar decimalSeparator);
// The packed word of a frequency in MHz, both steps truncated: whole MHz in
// bits 0-9 and eighths in bits 10-14, bit 15 for a digital point. The whole
// MHz are held to 0..1023, so they never spill into the eighths.
TPackedFreq PackPointFreq(double mhz, bool digital);
// The program-wide "D" for a digital point, "A" for an analogue one.
QString TypeText(TPackedFreq freq);

} // namespace PlanTexts
