/*
 * Turns logger pages into the byte images exchanged with the instrument and back, one byte at a
 * time, so struct padding and host byte order play no part. A channel header is built from its own
 * fields with the check template nested at its offset, and the points are appended behind it for a
 * write. Limits are edited in decoded units, while the template holds the raw 4-bit fields, so
 * Limit and SetLimit apply the offsets in opposite directions. The write and read routines take
 * bare pointers, and the caller must supply a buffer of the full image size, except where a read
 * takes a count.
 */
#include "device/LoggerPageRecord.h"

#include "device/DeviceFloat.h"
#include "device/RecordNames.h"
#include "platform/AnsiCodec.h"

using RecordNames::BytesUpToZero;
using RecordNames::EncodeInto;

namespace {

// The two casts keep the bit pattern: -1 travels as 255 and comes back as -1.
std::uint8_t u8(std::int8_t v) { return static_cast<std::uint8_t>(v); }
std::int8_t s8(std::uint8_t v) { return static_cast<std::int8_t>(v); }

// Where each 4-bit field lives: byte of the template and half.
struct NibblePlace {
    std::size_t byte;
    bool high;
};
// The row order must match the field arrays in both writeTo and readFrom of the template, since
// all three are walked with the same index.
constexpr std::array<NibblePlace, 7> kNibblePlaces = {{
    {5, false}, // DeltaL1000
    {5, true},  // DeltaL600
    {6, false}, // DeltaL300
    {6, true},  // DeltaL100
    {7, false}, // DeltaNext
    {7, true},  // LdigMax
    {8, false}, // LNMin
}};

// Returns a pointer into t, or null for a criterion that is not a whole byte; SetLimit uses that
// null to pick the 4-bit branch.
std::int8_t* wholeField(TCheckTemplate& t, int criterion)
{
    switch (criterion) {
    case ccVMin: return &t.VMin;
    case ccVMax: return &t.VMax;
    case ccVAMin: return &t.VAMin;
    case ccVAMax: return &t.VAMax;
    case ccCNMin: return &t.CNMin;
    default: return nullptr;
    }
}

std::uint8_t* nibbleField(TCheckTemplate& t, int criterion)
{
    switch (criterion) {
    case ccDeltaL1000: return &t.DeltaL1000;
    case ccDeltaL600: return &t.DeltaL600;
    case ccDeltaL300: return &t.DeltaL300;
    case ccDeltaL100: return &t.DeltaL100;
    case ccDeltaNext: return &t.DeltaNext;
    case ccLdigMax: return &t.LdigMax;
    case ccLNMin: return &t.LNMin;
    default: return nullptr;
    }
}

bool validCriterion(int criterion) { return criterion >= 0 && criterion < CheckCriterionCount; }

// Valid for criteria 5..11 only, as the index is not checked: ccLdigMax (10) takes entry 5, which
// is 70.
int offsetOf(int criterion) { return TemplateOffsets[static_cast<std::size_t>(criterion - FirstNibbleCriterion)]; }

} // namespace

// ---------------------------------------------------------------- template

void TCheckTemplate::writeTo(std::uint8_t* out) const
{
    out[0] = u8(VMin);
    out[1] = u8(VMax);
    out[2] = u8(VAMin);
    out[3] = u8(VAMax);
    out[4] = u8(CNMin);
    // WithNibble keeps the other half of a byte, so these bytes must start at zero or old buffer
    // contents would survive until overwritten.
    out[5] = out[6] = out[7] = out[8] = 0;
    const std::array<std::uint8_t, 7> fields = {DeltaL1000, DeltaL600, DeltaL300, DeltaL100,
                                                DeltaNext,  LdigMax,   LNMin};
    // Two fields share a byte: DeltaL1000 = 3 and DeltaL600 = 4 make byte 5 equal to 0x43.
    for (std::size_t i = 0; i < fields.size(); ++i)
        out[kNibblePlaces[i].byte] = WithNibble(out[kNibblePlaces[i].byte], kNibblePlaces[i].high, fields[i]);
    // LNMin already sits in the low half of this byte; the spare bits go back as read, so a page
    // that is read and written again keeps them.
    out[8] = WithNibble(out[8], true, SpareNibble);
    out[9] = Spare;
}

TCheckTemplate TCheckTemplate::readFrom(const std::uint8_t* in)
{
    TCheckTemplate t;
    t.VMin = s8(in[0]);
    t.VMax = s8(in[1]);
    t.VAMin = s8(in[2]);
    t.VAMax = s8(in[3]);
    t.CNMin = s8(in[4]);
    std::array<std::uint8_t*, 7> fields = {&t.DeltaL1000, &t.DeltaL600, &t.DeltaL300, &t.DeltaL100,
                                           &t.DeltaNext,  &t.LdigMax,   &t.LNMin};
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i] = NibbleOf(in[kNibblePlaces[i].byte], kNibblePlaces[i].high);
    t.SpareNibble = NibbleOf(in[8], true);
    t.Spare = in[9];
    return t;
}

// An unknown criterion gives 0, which a caller cannot tell from a real limit of 0.
int TCheckTemplate::Limit(int criterion) const
{
    switch (criterion) {
    case ccVMin: return VMin;
    case ccVMax: return VMax;
    case ccVAMin: return VAMin;
    case ccVAMax: return VAMax;
    case ccCNMin: return CNMin;
    case ccDeltaL1000: return DeltaL1000 + offsetOf(criterion);
    case ccDeltaL600: return DeltaL600 + offsetOf(criterion);
    case ccDeltaL300: return DeltaL300 + offsetOf(criterion);
    case ccDeltaL100: return DeltaL100 + offsetOf(criterion);
    case ccDeltaNext: return DeltaNext + offsetOf(criterion);
    case ccLdigMax: return LdigMax + offsetOf(criterion);
    case ccLNMin: return LNMin + offsetOf(criterion);
    default: return 0;
    }
}

int TCheckTemplate::LimitMin(int criterion)
{
    if (!validCriterion(criterion))
        return 0;
    return criterion < FirstNibbleCriterion ? -128 : offsetOf(criterion);
}

int TCheckTemplate::LimitMax(int criterion)
{
    if (!validCriterion(criterion))
        return 0;
    return criterion < FirstNibbleCriterion ? 127 : offsetOf(criterion) + 15;
}

// The range check comes first because the steps below rely on it: it keeps value minus offset
// within 0..15 and guarantees that nibbleField finds a member. For ccLdigMax the range is 70..85,
// so 80 is stored as 10 and 86 is refused.
bool TCheckTemplate::SetLimit(int criterion, int value)
{
    if (!validCriterion(criterion) || value < LimitMin(criterion) || value > LimitMax(criterion))
        return false;
    if (std::int8_t* whole = wholeField(*this, criterion))
        *whole = static_cast<std::int8_t>(value);
    else
        *nibbleField(*this, criterion) = static_cast<std::uint8_t>(value - offsetOf(criterion));
    return true;
}

// ---------------------------------------------------------------- points

void TNotebookChan09Point::writeTo(std::uint8_t* out) const
{
    out[0] = u8(Level);
    out[1] = u8(CN);
    out[2] = u8(VA);
}

TNotebookChan09Point TNotebookChan09Point::readFrom(const std::uint8_t* in)
{
    TNotebookChan09Point p;
    p.Level = s8(in[0]);
    p.CN = s8(in[1]);
    p.VA = s8(in[2]);
    return p;
}

void TNotebookChanAddPoint::writeTo(std::uint8_t* out) const
{
    out[0] = MER;
    out[1] = BerExp;
    out[2] = BerMant;
}

TNotebookChanAddPoint TNotebookChanAddPoint::readFrom(const std::uint8_t* in)
{
    TNotebookChanAddPoint p;
    p.MER = in[0];
    p.BerExp = in[1];
    p.BerMant = in[2];
    return p;
}

// Decodes whatever bytes are there without asking HasLock or HasBer. NoMeasurement has BER bytes 0
// and so passes HasBer; check HasLock as well before using the number.
float TNotebookChanAddPoint::Ber() const
{
    return DecodeDeviceFloat(BerExp, BerMant);
}

// ---------------------------------------------------------------- channel page

void TNotebookChan09::writeHeader(std::uint8_t* out) const
{
    out[0] = PointCount;
    out[1] = PlanIndex;
    out[2] = CheckState;
    out[3] = Minute;
    out[4] = Hour;
    out[5] = Day;
    out[6] = Month;
    out[7] = Year;
    Template.writeTo(out + kTemplateOffset);
    for (std::size_t i = 0; i < kNameSize; ++i)
        out[kNameOffset + i] = Name[i];
}

QByteArray TNotebookChan09::headerBytes() const
{
    QByteArray out(static_cast<qsizetype>(kWireHeaderSize), '\0');
    writeHeader(reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

void TNotebookChan09::readHeader(const std::uint8_t* in, std::size_t count)
{
    std::array<std::uint8_t, kWireHeaderSize> bytes{};
    // Starting from the present header lets a short read overlay only its own bytes: with count 8
    // the template and name are rebuilt from their current values. A 4-bit member above 15 would
    // be cut on the way.
    writeHeader(bytes.data());
    for (std::size_t i = 0; i < count && i < kWireHeaderSize; ++i)
        bytes[i] = in[i];
    PointCount = bytes[0];
    PlanIndex = bytes[1];
    CheckState = bytes[2];
    Minute = bytes[3];
    Hour = bytes[4];
    Day = bytes[5];
    Month = bytes[6];
    Year = bytes[7];
    Template = TCheckTemplate::readFrom(bytes.data() + kTemplateOffset);
    for (std::size_t i = 0; i < kNameSize; ++i)
        Name[i] = bytes[kNameOffset + i];
}

// The length follows Points.size(), not PointCount, so the two must agree before a page is sent.
// Twenty points give 35 + 60 = 95 bytes.
QByteArray TNotebookChan09::wireImage() const
{
    QByteArray out = headerBytes();
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(Points.size() * TNotebookChan09Point::kSize));
    // The pointer is taken after the resize, which may move the buffer.
    auto* p = reinterpret_cast<std::uint8_t*>(out.data()) + start;
    for (const TNotebookChan09Point& point : Points) {
        point.writeTo(p);
        p += TNotebookChan09Point::kSize;
    }
    return out;
}

QString TNotebookChan09::nameText() const
{
    return AnsiCodec::decode(BytesUpToZero(Name.data(), kNameSize));
}

void TNotebookChan09::setNameText(const QString& text)
{
    EncodeInto(Name, text, kNameSize);
}

// With 10 points and 7 digital values, three NoMeasurement entries are added; with 12 values the
// last two are dropped. Existing entries keep their positions.
void TNotebookChan09::FitAddPoints()
{
    AddPoints.resize(Points.size(), TNotebookChanAddPoint::NoMeasurement);
}

// ---------------------------------------------------------------- spectrum page

void TNotebookSpectrum09::writeHeader(std::uint8_t* out) const
{
    // Low byte first: 862 MHz is 0x035E and goes out as 5E, 03.
    out[0] = static_cast<std::uint8_t>(FMin & 0xFF);
    out[1] = static_cast<std::uint8_t>(FMin >> 8);
    out[2] = static_cast<std::uint8_t>(FMax & 0xFF);
    out[3] = static_cast<std::uint8_t>(FMax >> 8);
    out[4] = Minute;
    out[5] = Hour;
    out[6] = Day;
    out[7] = Month;
    out[8] = Year;
    out[9] = Atten;
    for (std::size_t i = 0; i < kNameSize; ++i)
        out[kNameOffset + i] = Name[i];
}

// Needs all 27 bytes, unlike the channel header, which accepts a partial read. Levels stay as they
// were.
void TNotebookSpectrum09::readHeader(const std::uint8_t* in)
{
    // The bytes widen to int before the shift, so the high byte is not lost.
    FMin = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
    FMax = static_cast<std::uint16_t>(in[2] | (in[3] << 8));
    Minute = in[4];
    Hour = in[5];
    Day = in[6];
    Month = in[7];
    Year = in[8];
    Atten = in[9];
    for (std::size_t i = 0; i < kNameSize; ++i)
        Name[i] = in[kNameOffset + i];
}

// Holds the header alone; the levels are not part of this image.
QByteArray TNotebookSpectrum09::headerBytes() const
{
    QByteArray out(static_cast<qsizetype>(kWireHeaderSize), '\0');
    writeHeader(reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

QString TNotebookSpectrum09::nameText() const
{
    return AnsiCodec::decode(BytesUpToZero(Name.data(), kNameSize));
}

void TNotebookSpectrum09::setNameText(const QString& text)
{
    EncodeInto(Name, text, kNameSize);
}
