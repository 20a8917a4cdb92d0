/*
 * Moves a float's exponent and upper fraction bits to and from two bytes by shifting its bit
 * pattern, without arithmetic on the value.
 */
#include "device/DeviceFloat.h"

#include <bit>

static_assert(sizeof(float) == sizeof(std::uint32_t), "single precision is 32 bits");

float DecodeDeviceFloat(std::uint8_t exponent, std::uint8_t fraction)
{
    // Exponent 127 with fraction 0x40 gives 0x3FA00000, which is 1.25.
    const std::uint32_t bits = (std::uint32_t(exponent) << 23) | (std::uint32_t(fraction) << 15);
    return std::bit_cast<float>(bits);
}

TDeviceFloatBytes EncodeDeviceFloat(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7FFFFFFFu;
    TDeviceFloatBytes b;
    b.Exponent = static_cast<std::uint8_t>((bits >> 23) & 0xFF);
    b.Fraction = static_cast<std::uint8_t>((bits >> 15) & 0xFF);
    return b;
}
