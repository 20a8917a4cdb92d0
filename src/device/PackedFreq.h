#pragma once
// The packed frequency of channel plan points and of the digital measuring
// commands: one 16-bit word, little-endian wherever it is stored.
//
//   bits 0-9    whole MHz, 0 .. 1023
//   bits 10-14  eighths of a MHz (0 .. 7 in every word this program makes)
//   bit 15      digital channel ("D"); clear for an analogue one ("A")
//
// The digital flag never takes part in a frequency. Every conversion from MHz
// truncates toward zero, in both steps: 88.3 MHz packs as 88 MHz and 2 eighths.
// The device link, the plan files and the plan view all pack and unpack here.
#include <cstdint>

using TPackedFreq = std::uint16_t;

namespace PackedFreq {

inline constexpr TPackedFreq kDigitalFlag = 0x8000;
inline constexpr int kWholeMask = 0x3FF;
inline constexpr int kEighthsShift = 10;
inline constexpr int kMaxWholeMHz = 1023;

// Whole MHz (bits 0-9).
constexpr int WholeMHz(TPackedFreq f) { return f & kWholeMask; }
// Eighths of a MHz (bits 10-14, 0 .. 31 as stored).
constexpr int Eighths(TPackedFreq f) { return (f & 0x7FFF) >> kEighthsShift; }
constexpr bool IsDigital(TPackedFreq f) { return (f & kDigitalFlag) != 0; }
// The frequency in 1/8 MHz steps.
constexpr int FreqIndex(TPackedFreq f) { return WholeMHz(f) * 8 + Eighths(f); }
// The frequency in MHz (exact: a whole number of eighths).
constexpr double MHz(TPackedFreq f) { return WholeMHz(f) + Eighths(f) * 0.125; }

// Whole MHz and eighths put together, with the digital flag as given. The
// fields are taken as they are (whole & 0x3FF, eighths & 0x1F), so nothing
// spills into a neighbour.
constexpr TPackedFreq Pack(int wholeMHz, int eighths, bool digital)
{
    return static_cast<TPackedFreq>(((eighths & 0x1F) << kEighthsShift) | (wholeMHz & kWholeMask)
                                    | (digital ? kDigitalFlag : 0));
}

} // namespace PackedFreq

// MHz into the packed form: whole = MHz truncated toward zero, eighths =
// (MHz - whole) * 8 truncated toward zero, result = whole + eighths * 1024.
// The digital flag is never set. Nothing is clamped: the caller stores the
// low 16 bits (5.0 gives 5, 474.125 gives 1498, 474.99 gives 7642). A value
// outside what an int holds (or not a number) gives 0.
int PackFrequency(float mhz);
