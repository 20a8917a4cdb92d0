#pragma once
// The pages of the instrument's Data Logger as the program holds them.
//
// A channel page is the measured values of every point of one channel plan at
// one moment, with a check template of twelve limits and the instrument's own
// check result; a spectrum page is a stored spectrum over a frequency range.
// The device thread fills these records when it reads pages and writes channel
// pages back from them; the Data Logger window, the page files, the exports
// and the reports read them.
//
// The byte images below are the one definition of the parts that travel to
// and from the instrument:
//   channel page header   35 bytes  (TNotebookChan09::writeHeader/readHeader)
//   check template        10 bytes  (header bytes 8..17, TCheckTemplate)
//   channel point          3 bytes  (TNotebookChan09Point)
//   digital point value    3 bytes  (TNotebookChanAddPoint)
//   spectrum page header  27 bytes  (TNotebookSpectrum09::writeHeader/readHeader)
// Every multi-byte value is little-endian; every field is read and written
// byte by byte.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// ---------------------------------------------------------------- template

// The twelve check criteria, in template order. The same index selects the
// row of the template list, the failure counter of the check and
// TBadChannel::Criterion.
enum TCheckCriterion : int {
    ccVMin = 0,       // lowest analogue level, dBµV
    ccVMax = 1,       // highest analogue level, dBµV
    ccVAMin = 2,      // lowest video/audio ratio, dB
    ccVAMax = 3,      // highest video/audio ratio, dB
    ccCNMin = 4,      // lowest carrier/noise ratio of analogue points, dB
    ccDeltaL1000 = 5, // level spread 40..1000 MHz, dB
    ccDeltaL600 = 6,  // level spread 40..600 MHz, dB
    ccDeltaL300 = 7,  // level spread 40..300 MHz, dB
    ccDeltaL100 = 8,  // level spread inside any 100 MHz window, dB
    ccDeltaNext = 9,  // level step to the next channel, dB
    ccLdigMax = 10,   // highest digital level, dBµV
    ccLNMin = 11,     // lowest level/noise ratio of digital points, dB
};
inline constexpr int CheckCriterionCount = 12;
// The first criterion held in a 4-bit field; criteria below it are whole bytes.
inline constexpr int FirstNibbleCriterion = ccDeltaL1000;

// The offsets of the seven 4-bit limits (criterion 5 first): a field holds the
// limit minus its offset, so each limit spans offset .. offset + 15.
inline constexpr std::array<std::int8_t, 7> TemplateOffsets = {10, 7, 5, 5, 2, 70, 26};

// The nibble codec: the low (bits 0..3) or high (bits 4..7) half of a byte,
// and a byte with one half replaced (the other half kept; the value is cut to
// 4 bits).
constexpr std::uint8_t NibbleOf(std::uint8_t byte, bool high)
{
    return static_cast<std::uint8_t>(high ? (byte >> 4) : (byte & 0x0F));
}
constexpr std::uint8_t WithNibble(std::uint8_t byte, bool high, std::uint8_t nibble)
{
    const std::uint8_t n = static_cast<std::uint8_t>(nibble & 0x0F);
    return static_cast<std::uint8_t>(high ? ((byte & 0x0F) | (n << 4)) : ((byte & 0xF0) | n));
}

// The check template of a channel page: header bytes 8..17.
//   byte 0..4  VMin, VMax, VAMin, VAMax, CNMin   signed bytes
//   byte 5     DeltaL1000 (bits 0..3), DeltaL600 (bits 4..7)
//   byte 6     DeltaL300 (bits 0..3), DeltaL100 (bits 4..7)
//   byte 7     DeltaNext (bits 0..3), LdigMax (bits 4..7)
//   byte 8     LNMin (bits 0..3), bits 4..7 carry nothing
//   byte 9     carries nothing
// The 4-bit members hold the field as stored (0..15), without the offset;
// Limit() gives the decoded limit. The unused bits are kept as read.
struct TCheckTemplate {
    static constexpr std::size_t kSize = 10;
    static constexpr std::size_t kWholeBytes = 5;
    static constexpr std::size_t kNibbleBytes = 4;
    static constexpr std::size_t kSpareBytes = 1;

    std::int8_t VMin = 0;
    std::int8_t VMax = 0;
    std::int8_t VAMin = 0;
    std::int8_t VAMax = 0;
    std::int8_t CNMin = 0;
    std::uint8_t DeltaL1000 = 0;
    std::uint8_t DeltaL600 = 0;
    std::uint8_t DeltaL300 = 0;
    std::uint8_t DeltaL100 = 0;
    std::uint8_t DeltaNext = 0;
    std::uint8_t LdigMax = 0;
    std::uint8_t LNMin = 0;
    std::uint8_t SpareNibble = 0; // bits 4..7 of byte 8, kept as read
    std::uint8_t Spare = 0;       // byte 9, kept as read

    void writeTo(std::uint8_t* out) const;
    static TCheckTemplate readFrom(const std::uint8_t* in);

    // The limit of a criterion 0..11: the signed byte for 0..4, the field
    // plus its offset for 5..11 (dB, dBµV for VMin, VMax and LdigMax).
    int Limit(int criterion) const;
    // The values a criterion's limit can take: -128..127 for the whole
    // bytes, offset..offset+15 for the 4-bit fields.
    static int LimitMin(int criterion);
    static int LimitMax(int criterion);
    // Stores a limit (the field gets value minus offset). A value outside
    // LimitMin..LimitMax, or a criterion outside 0..11, is refused: the
    // template stays as it was and the result is false.
    bool SetLimit(int criterion, int value);

    bool operator==(const TCheckTemplate&) const = default;
};
static_assert(TCheckTemplate::kWholeBytes * sizeof(std::int8_t) + TCheckTemplate::kNibbleBytes
                  + TCheckTemplate::kSpareBytes
                  == TCheckTemplate::kSize,
              "check template is 10 bytes");

// ---------------------------------------------------------------- channel page

// The measured values of one plan point, 3 bytes: Level, CN, VA (signed).
struct TNotebookChan09Point {
    static constexpr std::size_t kSize = 3;

    std::int8_t Level = 0; // whole dBµV; 0 = not measured
    std::int8_t CN = 0;    // level over noise, dB
    std::int8_t VA = 0;    // video-to-audio ratio, dB (analogue points)

    void writeTo(std::uint8_t* out) const;
    static TNotebookChan09Point readFrom(const std::uint8_t* in);
    bool IsMeasured() const { return Level != 0; }

    bool operator==(const TNotebookChan09Point&) const = default;
};
static_assert(3 * sizeof(std::int8_t) == TNotebookChan09Point::kSize, "channel point is 3 bytes");

// The digital measurement of one plan point, 3 bytes: MER, BerExp, BerMant.
struct TNotebookChanAddPoint {
    static constexpr std::size_t kSize = 3;
    // A point without digital measurement: MER 255 (no lock), BER bytes 0.
    static const TNotebookChanAddPoint NoMeasurement;

    std::uint8_t MER = 0;     // whole dB; 0 and 255 = no lock
    std::uint8_t BerExp = 0;  // bits 23..30 of the BER as a single-precision number
    std::uint8_t BerMant = 0; // bits 15..22 of it

    void writeTo(std::uint8_t* out) const;
    static TNotebookChanAddPoint readFrom(const std::uint8_t* in);

    // The demodulator locked: MER is neither 0 nor 255.
    bool HasLock() const { return MER != 0 && MER != 255; }
    // BerExp = BerMant = 255 marks a missing BER value (the number is NaN).
    bool HasBer() const { return !(BerExp == 255 && BerMant == 255); }
    // The BER: sign 0, exponent BerExp, fraction BerMant and 15 zero bits.
    float Ber() const;

    bool operator==(const TNotebookChanAddPoint&) const = default;
};
static_assert(3 * sizeof(std::uint8_t) == TNotebookChanAddPoint::kSize, "digital point value is 3 bytes");
inline constexpr TNotebookChanAddPoint TNotebookChanAddPoint::NoMeasurement{255, 0, 0};

using TNotebookChan09PointSet = std::vector<TNotebookChan09Point>;
using TNotebookChanAddPointSet = std::vector<TNotebookChanAddPoint>;

// The year byte of a page without date.
inline constexpr std::uint8_t NoDateYear = 0x91;

// A channel page. Header bytes 0..34 travel verbatim to and from the
// instrument:
//   0 PointCount  1 PlanIndex  2 CheckState  3 Minute  4 Hour  5 Day  6 Month
//   7 Year (minus 2000; NoDateYear = no date)  8..17 Template  18..34 Name
// A default page has a zero header and no points.
struct TNotebookChan09 {
    static constexpr std::size_t kWireHeaderSize = 35;
    static constexpr std::size_t kDateOffset = 3;
    static constexpr std::size_t kDateSize = 5;
    static constexpr std::size_t kTemplateOffset = 8;
    static constexpr std::size_t kNameOffset = 18;
    static constexpr std::size_t kNameSize = 17;
    static constexpr std::uint8_t CheckPassed = 1;
    static constexpr std::uint8_t CheckFailed = 2;

    // Points stored in the page: a page read delivers this many Points; 0
    // marks a free page. The page's number is its map key, not this byte.
    std::uint8_t PointCount = 0;
    // Zero-based plan index: the page's plan is plan number PlanIndex + 1
    // (see PlanKey()).
    std::uint8_t PlanIndex = 0;
    // The instrument's check result: CheckPassed, CheckFailed, else none.
    std::uint8_t CheckState = 0;
    std::uint8_t Minute = 0;
    std::uint8_t Hour = 0;
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t Year = 0;
    TCheckTemplate Template;
    // ANSI, zero-padded; a name of 17 characters has no terminating zero.
    std::array<std::uint8_t, kNameSize> Name{};
    // One element per point of the page's plan, in plan order.
    TNotebookChan09PointSet Points;
    // The digital measurement of each point, in the same order.
    TNotebookChanAddPointSet AddPoints;

    // The 35 header bytes as they stand.
    void writeHeader(std::uint8_t* out) const;
    QByteArray headerBytes() const;
    // Takes the first count (at most 35) header bytes from in; the fields
    // behind them keep their values. Points are not touched.
    void readHeader(const std::uint8_t* in, std::size_t count = kWireHeaderSize);
    // The page image that a write sends: the 35 header bytes, then 3 bytes
    // per point (the digital values are not part of it).
    QByteArray wireImage() const;

    // The name up to the first zero byte or all 17 bytes, decoded.
    QString nameText() const;
    // Encodes text into the name: at most 17 bytes, the rest zero.
    void setNameText(const QString& text);

    // The key of the page's plan in a plan map: plan number PlanIndex + 1 as
    // an 8-bit value, so PlanIndex 255 (-1 as a signed byte) is plan 0, and a
    // page opened from a file under key k (PlanIndex k - 1) finds its plan
    // under k.
    std::uint8_t PlanKey() const { return static_cast<std::uint8_t>(PlanIndex + 1); }
    // Brings AddPoints to the length of Points: appends NoMeasurement or
    // drops the surplus.
    void FitAddPoints();

    bool operator==(const TNotebookChan09&) const = default;
};
static_assert(3 * sizeof(std::uint8_t) + TNotebookChan09::kDateSize + TCheckTemplate::kSize
                  + TNotebookChan09::kNameSize
                  == TNotebookChan09::kWireHeaderSize,
              "channel page header is 35 bytes");
static_assert(TNotebookChan09::kNameOffset == TNotebookChan09::kTemplateOffset + TCheckTemplate::kSize,
              "the name follows the template");

// ---------------------------------------------------------------- spectrum page

// The levels of a spectrum page.
using TNotebookSpectrum09PointSet = std::vector<std::uint16_t>;

// A spectrum page. The 27 header bytes travel verbatim from the instrument:
//   0..1 FMin  2..3 FMax (whole MHz)  4 Minute  5 Hour  6 Day  7 Month
//   8 Year (minus 2000)  9 Atten (0, 1, 2 = 0, 20, 40 dB)  10..26 Name
// A default page has a zero header and no levels.
struct TNotebookSpectrum09 {
    static constexpr std::size_t kWireHeaderSize = 27;
    static constexpr std::size_t kDateOffset = 4;
    static constexpr std::size_t kDateSize = 5;
    static constexpr std::size_t kNameOffset = 10;
    static constexpr std::size_t kNameSize = 17;
    // Instrument spectrum pages are numbered 1 .. kMaxPages.
    static constexpr int kMaxPages = 110;

    std::uint16_t FMin = 0; // lower frequency, whole MHz
    std::uint16_t FMax = 0; // upper frequency, whole MHz
    std::uint8_t Minute = 0;
    std::uint8_t Hour = 0;
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t Year = 0;
    std::uint8_t Atten = 0;
    std::array<std::uint8_t, kNameSize> Name{};
    // One level per 1/8 MHz, the first at frequency index FMin * 8, in 0.1 dB
    // as measured behind the attenuator.
    TNotebookSpectrum09PointSet Levels;

    void writeHeader(std::uint8_t* out) const;
    void readHeader(const std::uint8_t* in);
    QByteArray headerBytes() const;

    QString nameText() const;
    void setNameText(const QString& text);

    // A header whose FMin equals FMax belongs to a free page.
    bool IsFree() const { return FMin == FMax; }
    // Level i as the display shows it, in 0.1 dB: the stored value plus
    // 20 dB per attenuator step.
    int DisplayLevel(std::size_t i) const { return int(Levels[i]) + int(Atten) * 200; }

    bool operator==(const TNotebookSpectrum09&) const = default;
};
static_assert(2 * sizeof(std::uint16_t) + TNotebookSpectrum09::kDateSize + sizeof(std::uint8_t)
                  + TNotebookSpectrum09::kNameSize
                  == TNotebookSpectrum09::kWireHeaderSize,
              "spectrum page header is 27 bytes");

// Pages opened from files: the page and the file it came from.
struct TNotebookChan09Ext : TNotebookChan09 {
    QString FileName;
    bool operator==(const TNotebookChan09Ext&) const = default;
};
struct TNotebookSpectrum09Ext : TNotebookSpectrum09 {
    QString FileName;
    bool operator==(const TNotebookSpectrum09Ext&) const = default;
};

// ---------------------------------------------------------------- maps
// Ordered by key; values are copies, so assigning a map copies every page.

// Instrument channel pages by page number 1 .. MaxLoggerPages.
using TChanPageMap = std::map<std::uint8_t, TNotebookChan09>;
// Instrument spectrum pages by page number 1 .. 110.
using TSpecPageMap = std::map<std::int8_t, TNotebookSpectrum09>;
// Pages opened from files by file key 1 .. 255.
using TFileChanPageMap = std::map<int, TNotebookChan09Ext>;
using TFileSpecPageMap = std::map<int, TNotebookSpectrum09Ext>;
