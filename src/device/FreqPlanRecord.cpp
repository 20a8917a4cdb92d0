/*
 * Converts channel plans between their structs and the byte images, and finds plans by number.
 * Each writeTo or writeHeader has a reader using the same offsets, so the two must change
 * together; multi-byte values are assembled low byte first, whatever the host's byte order. The
 * buffers come from the caller and are not checked for size. A header carries no points, so these
 * are converted one at a time through the point's own methods.
 */
#include "device/FreqPlanRecord.h"

#include "device/RecordNames.h"
#include "platform/AnsiCodec.h"

#include <algorithm>
#include <utility>

using RecordNames::BytesUpToZero;
using RecordNames::EncodeInto;

void TDigitalTuning::writeTo(std::uint8_t* out) const
{
    out[0] = Modulation;
    out[1] = static_cast<std::uint8_t>(Params & 0xFF);
    out[2] = static_cast<std::uint8_t>(Params >> 8);
}

TDigitalTuning TDigitalTuning::readFrom(const std::uint8_t* in)
{
    TDigitalTuning t;
    t.Modulation = in[0];
    t.Params = static_cast<std::uint16_t>(in[1] | (in[2] << 8));
    return t;
}

void TNotebookFreqPlan010Point::writeTo(std::uint8_t* out) const
{
    out[0] = static_cast<std::uint8_t>(Freq & 0xFF);
    out[1] = static_cast<std::uint8_t>(Freq >> 8);
    out[2] = NoiseShift;
    out[3] = Band;
    for (std::size_t i = 0; i < kNameSize; ++i)
        out[4 + i] = Name[i];
    Tuning.writeTo(out + 4 + kNameSize);
}

TNotebookFreqPlan010Point TNotebookFreqPlan010Point::readFrom(const std::uint8_t* in)
{
    TNotebookFreqPlan010Point p;
    p.Freq = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
    p.NoiseShift = in[2];
    p.Band = in[3];
    for (std::size_t i = 0; i < kNameSize; ++i)
        p.Name[i] = in[4 + i];
    p.Tuning = TDigitalTuning::readFrom(in + 4 + kNameSize);
    return p;
}

// Splits the index into whole MHz and eighths and holds each part separately. Index 3794 gives 474
// and 2, so 2 * 1024 + 474 = 2522, or 35290 with the digital bit. A negative index packs as 0 MHz.
std::uint16_t TNotebookFreqPlan010Point::PackFreqIndex(int freqIndex, bool digital)
{
    const int whole = std::clamp(freqIndex / 8, 0, 1023);
    const int eighths = std::clamp(freqIndex - (freqIndex / 8) * 8, 0, 7);
    return static_cast<std::uint16_t>(eighths * 1024 + whole + (digital ? kDigitalBit : 0));
}

QString TNotebookFreqPlan010Point::nameText() const
{
    return AnsiCodec::decode(BytesUpToZero(Name.data(), kNameSize));
}

// The limit is one less than the array size, which leaves room for the terminating zero.
void TNotebookFreqPlan010Point::setNameText(const QString& text)
{
    EncodeInto(Name, text, kNameMaxChars);
}

void TNotebookFreqPlan010::writeHeader(std::uint8_t* out) const
{
    out[0] = PointCount;
    for (std::size_t i = 0; i < kNameSize; ++i)
        out[1 + i] = Name[i];
    for (std::size_t i = 0; i < kSpareSize; ++i)
        out[1 + kNameSize + i] = Spare[i];
}

// Points stays as it was, even when the new PointCount differs from its size; the caller has to
// bring the two into line.
void TNotebookFreqPlan010::readHeader(const std::uint8_t* in)
{
    PointCount = in[0];
    for (std::size_t i = 0; i < kNameSize; ++i)
        Name[i] = in[1 + i];
    for (std::size_t i = 0; i < kSpareSize; ++i)
        Spare[i] = in[1 + kNameSize + i];
}

QByteArray TNotebookFreqPlan010::headerBytes() const
{
    // The array gets its full 24 bytes first, because writeHeader writes through the raw pointer
    // and can't grow it.
    QByteArray out(static_cast<qsizetype>(kHeaderSize), '\0');
    writeHeader(reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

QString TNotebookFreqPlan010::nameText() const
{
    return AnsiCodec::decode(BytesUpToZero(Name.data(), kNameSize));
}

void TNotebookFreqPlan010::setNameText(const QString& text)
{
    EncodeInto(Name, text, kNameMaxChars);
}

bool ComparePlanPoints(const TNotebookFreqPlan010Point& a, const TNotebookFreqPlan010Point& b)
{
    return a.FreqIndex() < b.FreqIndex();
}

void SortPlanPoints(TNotebookFreqPlan010& plan)
{
    std::sort(plan.Points.begin(), plan.Points.end(), ComparePlanPoints);
}

const TNotebookFreqPlan010* FindPlan(const TFreqPlanMap& plans, int number)
{
    // The range is tested before the narrowing cast; otherwise 257 would wrap to 1 and find the
    // wrong plan.
    if (number < 1 || number > 255)
        return nullptr;
    const auto it = plans.find(static_cast<std::uint8_t>(number));
    return it == plans.end() ? nullptr : &it->second;
}

TNotebookFreqPlan010* FindPlan(TFreqPlanMap& plans, int number)
{
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is valid because the map came in as non-const.
    return const_cast<TNotebookFreqPlan010*>(FindPlan(std::as_const(plans), number));
}

bool IsListedPlan(const TFreqPlanMap& plans, int number)
{
    const TNotebookFreqPlan010* p = FindPlan(plans, number);
    return p && p->PointCount != 0;
}
