#pragma once
// A channel plan of the instrument: a 24-byte header (point count, plan name,
// six unused bytes) followed by 18-byte frequency points. The byte images
// below are the one definition of both layouts, as they travel to and from the
// instrument; the device thread, the plan manager and the channel diagram all
// hold plans in these records.
#include "device/PackedFreq.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The demodulation settings of a digital point (the point's last three bytes).
struct TDigitalTuning {
    static constexpr std::size_t kSize = 3;

    std::uint8_t Modulation = 0; // 0 none/automatic, 1..5 QAM 16..256, 6..8 COFDM
    std::uint16_t Params = 0;    // QAM: symbol rate in kBaud; COFDM: bit fields

    void writeTo(std::uint8_t* out) const;
    static TDigitalTuning readFrom(const std::uint8_t* in);
    bool operator==(const TDigitalTuning&) const = default;
};
static_assert(sizeof(std::uint8_t) + sizeof(std::uint16_t) == TDigitalTuning::kSize,
              "digital tuning is 3 bytes");

// One frequency point of a plan.
struct TNotebookFreqPlan010Point {
    static constexpr std::size_t kSize = 18;
    static constexpr std::size_t kNameSize = 11;
    static constexpr std::size_t kNameMaxChars = 10;
    static constexpr std::uint16_t kDigitalBit = 0x8000;

    // Packed frequency: bits 0-9 whole MHz, bits 10-14 eighths, bit 15 digital.
    std::uint16_t Freq = 0;
    // Noise measurement offset, sign and magnitude: bit 7 negative, bits 0-6 in 1/8 MHz.
    std::uint8_t NoiseShift = 0;
    std::uint8_t Band = 0;       // bandwidth, 1/8 MHz
    std::array<std::uint8_t, kNameSize> Name{}; // ANSI, zero-terminated
    TDigitalTuning Tuning;

    // Byte image: Freq (LE), NoiseShift, Band, Name[11], Modulation, Params (LE).
    void writeTo(std::uint8_t* out) const;
    static TNotebookFreqPlan010Point readFrom(const std::uint8_t* in);

    bool IsDigital() const { return PackedFreq::IsDigital(Freq); }
    // The frequency in 1/8 MHz (the digital flag takes no part).
    int FreqIndex() const { return PackedFreq::FreqIndex(Freq); }
    // The frequency in MHz (the digital flag takes no part).
    double MHz() const { return PackedFreq::MHz(Freq); }
    // Packs a FreqIndex (whole MHz 0..1023 and eighths) keeping the digital flag given.
    static std::uint16_t PackFreqIndex(int freqIndex, bool digital);

    // The name up to the first zero byte, decoded.
    QString nameText() const;
    // Encodes text into the name: at most 10 bytes and a terminating zero.
    void setNameText(const QString& text);

    bool operator==(const TNotebookFreqPlan010Point&) const = default;
};
static_assert(sizeof(std::uint16_t) + 2 * sizeof(std::uint8_t) + TNotebookFreqPlan010Point::kNameSize
                  + TDigitalTuning::kSize
                  == TNotebookFreqPlan010Point::kSize,
              "plan point is 18 bytes");

using TNotebookFreqPlan010PointSet = std::vector<TNotebookFreqPlan010Point>;

// One channel plan; a PointCount of 0 counts as no plan.
struct TNotebookFreqPlan010 {
    static constexpr std::size_t kHeaderSize = 24;
    static constexpr std::size_t kNameSize = 17;
    static constexpr std::size_t kNameMaxChars = 16;
    static constexpr std::size_t kSpareSize = 6;
    static constexpr int kMaxPoints = 112;

    std::uint8_t PointCount = 0;
    std::array<std::uint8_t, kNameSize> Name{};   // ANSI, zero-terminated
    std::array<std::uint8_t, kSpareSize> Spare{}; // carry nothing, kept as they are
    TNotebookFreqPlan010PointSet Points;

    void writeHeader(std::uint8_t* out) const;
    void readHeader(const std::uint8_t* in);
    QByteArray headerBytes() const;

    QString nameText() const;
    void setNameText(const QString& text);

    bool operator==(const TNotebookFreqPlan010&) const = default;
};
static_assert(sizeof(std::uint8_t) + TNotebookFreqPlan010::kNameSize + TNotebookFreqPlan010::kSpareSize
                  == TNotebookFreqPlan010::kHeaderSize,
              "plan header is 24 bytes");

// Ascending frequency, the digital flag ignored.
bool ComparePlanPoints(const TNotebookFreqPlan010Point& a, const TNotebookFreqPlan010Point& b);
// Sorts a plan's points in place by ComparePlanPoints (not stable: an analogue
// and a digital point at one frequency may come in either order).
void SortPlanPoints(TNotebookFreqPlan010& plan);

// Plans by plan number (1..255), ascending. A plan whose PointCount is 0
// counts as absent: removing a plan only sets its count to 0, the entry
// stays. operator[] inserts a missing plan as an empty one (all header bytes
// zero, no points); copying a map copies every plan with its points.
using TFreqPlanMap = std::map<std::uint8_t, TNotebookFreqPlan010>;

// The plan of that number, or nullptr (plan numbers outside 1..255 have none).
const TNotebookFreqPlan010* FindPlan(const TFreqPlanMap& plans, int number);
TNotebookFreqPlan010* FindPlan(TFreqPlanMap& plans, int number);
// Whether a plan is listed by the windows: it is in the map with a
// PointCount other than 0.
bool IsListedPlan(const TFreqPlanMap& plans, int number);

// The plan slots of the connected meter are MaxPlanCount (DeviceGlobals.h):
// 32 for series RQ-31, 16 for series RQ-32, set at identification. Without a
// link the plan windows work with this many numbers.
inline constexpr int kOfflinePlanSlots = 255;
