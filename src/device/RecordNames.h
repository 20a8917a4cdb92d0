#pragma once
// Names inside instrument records: fixed byte fields in the 8-bit code page,
// ended by a zero byte when shorter than the field.
#include "platform/AnsiCodec.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace RecordNames {

// The bytes of a field up to its first zero (or all of it).
inline QByteArray BytesUpToZero(const std::uint8_t* p, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && p[n] != 0)
        ++n;
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}

// Writes a text into a field: at most maxBytes bytes, the rest zero.
template <std::size_t N>
void EncodeInto(std::array<std::uint8_t, N>& dest, const QString& text, std::size_t maxBytes)
{
    dest.fill(0);
    const QByteArray bytes = AnsiCodec::encode(text);
    const std::size_t n = std::min({maxBytes, N, static_cast<std::size_t>(bytes.size())});
    for (std::size_t i = 0; i < n; ++i)
        dest[i] = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(i)]);
}

} // namespace RecordNames
