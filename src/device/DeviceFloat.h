#pragma once
// The instrument sends some measured values (the bit error ratio of digital
// measurements and of Data Logger pages) as two bytes of a single-precision
// number: the exponent field (bits 23 to 30) and the top eight bits of the
// fraction (bits 15 to 22). The sign is always 0, the lower fraction bits 0.
#include <cstdint>

// The number the two bytes stand for. Exponent 255 gives an infinity (fraction
// 0) or not-a-number (fraction not 0), as the bit pattern does.
float DecodeDeviceFloat(std::uint8_t exponent, std::uint8_t fraction);

// The two bytes of a non-negative number, the lower fraction bits dropped (the
// sign bit is cleared first). DecodeDeviceFloat(EncodeDeviceFloat(x)) gives x
// for every value that the two bytes can hold.
struct TDeviceFloatBytes {
    std::uint8_t Exponent = 0;
    std::uint8_t Fraction = 0;
};
TDeviceFloatBytes EncodeDeviceFloat(float value);
