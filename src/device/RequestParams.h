#pragma once
// The parameter bytes of a request frame: single bytes, and words low byte
// first, as every request that carries a number wider than a byte sends it.
#include <QByteArray>

#include <cstdint>
#include <initializer_list>

namespace RequestParams {

// One byte for each value (its low byte).
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}

// The low 16 bits of value, low byte first.
inline void appendWord(QByteArray& b, int value)
{
    b.append(char(uint8_t(value & 0xFF)));
    b.append(char(uint8_t((value >> 8) & 0xFF)));
}

} // namespace RequestParams
