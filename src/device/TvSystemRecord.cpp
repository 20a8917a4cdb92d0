/*
 * Converts channel records and the TV system header to and from their fixed byte images one field
 * at a time, so struct padding and host byte order play no part. Callers of the pointer-based
 * methods must supply 8 bytes for a channel and 64 for a header. The header image leaves out the
 * channel records, which are converted one by one.
 */
#include "device/TvSystemRecord.h"

#include "device/RecordNames.h"
#include "platform/AnsiCodec.h"

#include <algorithm>
#include <cstring>

using RecordNames::BytesUpToZero;
using RecordNames::EncodeInto;

void TSysChannel::writeTo(std::uint8_t* out) const
{
    out[0] = static_cast<std::uint8_t>(Freq & 0xFF);
    out[1] = static_cast<std::uint8_t>(Freq >> 8);
    out[2] = Band;
    out[3] = Reserved;
    for (std::size_t i = 0; i < kNameSize; ++i)
        out[4 + i] = Name[i];
}

TSysChannel TSysChannel::readFrom(const std::uint8_t* in)
{
    TSysChannel c;
    // Low byte first: the bytes 0x32, 0x00 give 50, a carrier of 6.25 MHz.
    c.Freq = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
    c.Band = in[2];
    c.Reserved = in[3];
    for (std::size_t i = 0; i < kNameSize; ++i)
        c.Name[i] = in[4 + i];
    return c;
}

QString TSysChannel::nameText() const
{
    return AnsiCodec::decode(BytesUpToZero(Name.data(), kNameSize));
}

void TSysChannel::setNameText(const QString& text)
{
    EncodeInto(Name, text, kNameSize);
}

bool CompareSysChannels(const TSysChannel& a, const TSysChannel& b)
{
    // Strictly less, as the standard sorts require; channels on the same frequency count as
    // equivalent.
    return a.Freq < b.Freq;
}

void TTvSysInfo::writeHeader(std::uint8_t* out) const
{
    out[0] = ChanCount;
    out[1] = AudioShift;
    for (std::size_t i = 0; i < kParamsSize; ++i)
        out[2 + i] = Params[i];
    for (std::size_t i = 0; i < kNameSize; ++i)
        out[2 + kParamsSize + i] = Name[i];
}

void TTvSysInfo::readHeader(const std::uint8_t* in)
{
    ChanCount = in[0];
    AudioShift = in[1];
    for (std::size_t i = 0; i < kParamsSize; ++i)
        Params[i] = in[2 + i];
    for (std::size_t i = 0; i < kNameSize; ++i)
        Name[i] = in[2 + kParamsSize + i];
}

QByteArray TTvSysInfo::headerBytes() const
{
    QByteArray out(static_cast<qsizetype>(kHeaderSize), '\0');
    writeHeader(reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

QString TTvSysInfo::nameText() const
{
    return AnsiCodec::decode(BytesUpToZero(Name.data(), kNameSize));
}

void TTvSysInfo::setNameText(const QString& text)
{
    // One less than the 17-byte field, which leaves room for the terminating zero.
    EncodeInto(Name, text, kNameMaxChars);
}
