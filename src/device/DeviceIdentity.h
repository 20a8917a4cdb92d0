#pragma once
// What the instrument says about itself: the module block (command 0x0F),
// the base block of the two-piece instruments and the identity block of the
// one-piece instruments (command 0x10), and the serial-number rules of the
// one-piece instruments. The blocks keep the instrument's bytes unchanged;
// the accessors name the fields.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// Fixed-size byte block copied from answer data bytes 1..N.
template <std::size_t N>
struct TIdentityBlock {
    static constexpr std::size_t kSize = N;
    std::array<uint8_t, N> bytes{};

    uint8_t& operator[](std::size_t i) { return bytes[i]; }
    uint8_t operator[](std::size_t i) const { return bytes[i]; }
    // Copies data bytes 1..N of an answer's data part; false (and nothing
    // copied) when the data part is too short to hold them and its check byte.
    bool FromAnswer(const uint8_t* data, std::size_t length)
    {
        if (length < N + 2)
            return false;
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = data[1 + i];
        return true;
    }
};

// Module block: module code, modification, serial number of the channel
// module (three bytes shown as hexadecimal digits).
struct TModuleInfo : TIdentityBlock<5> {
    static constexpr std::size_t kCode = 0;
    static constexpr std::size_t kModification = 1;
    static constexpr std::size_t kSerial = 2;   // 3 bytes
    // The module code as the instrument means it (a signed byte): 1, 7, 8
    // channel modules, 90 the unsupported old module, -112..-110 (0x90..0x92)
    // the one-piece instruments.
    int8_t Code() const { return int8_t(bytes[kCode]); }
};
static_assert(TModuleInfo::kSerial + 3 == TModuleInfo::kSize, "module block is five bytes");

// Base block of the two-piece instruments: modification (three numbers),
// serial number (three bytes), software version (four bytes).
struct TBaseInfo31 : TIdentityBlock<10> {
    static constexpr std::size_t kModification = 0;   // 3 bytes
    static constexpr std::size_t kSerial = 3;         // 3 bytes
    static constexpr std::size_t kSoftware = 6;       // 4 bytes
};
static_assert(TBaseInfo31::kSoftware + 4 == TBaseInfo31::kSize, "base block is ten bytes");

// Identity block of the one-piece instruments.
struct TBaseInfo32 : TIdentityBlock<23> {
    static constexpr std::size_t kSeries = 0;         // 9; 0 = no block received
    static constexpr std::size_t kModification = 1;
    static constexpr std::size_t kUnused = 2;
    static constexpr std::size_t kPackedSerial = 3;   // 3 bytes
    static constexpr std::size_t kSoftware = 6;       // 4 bytes
    static constexpr std::size_t kSerialText = 10;    // 13 bytes, zero-terminated
    static constexpr std::size_t kSerialTextSize = 13;
    // The serial text up to its terminating zero (at most 13 characters).
    QString SerialText() const;
    // True when the serial text is eight digits that pack to the three
    // packed serial bytes.
    bool SerialValid() const;
};
static_assert(TBaseInfo32::kSerialText + TBaseInfo32::kSerialTextSize == TBaseInfo32::kSize,
              "identity block is 23 bytes");

using TSerialBytes = std::array<uint8_t, 3>;

// True when the first eight characters are all digits (a shorter text fails
// at its end).
bool IsDigitSerial(const QString& text);
// Packs an eight-digit serial number d0..d7 into three bytes: byte 0 =
// (10*d0 + d1)*16 + d2, byte 1 = 16*d3 + N/256, byte 2 = N mod 256, where
// N is the number d4..d7, each taken modulo 256. The text must pass
// IsDigitSerial.
TSerialBytes PackSerialNumber(const QString& text);
bool SameSerialBytes(const TSerialBytes& a, const TSerialBytes& b);

// Two upper-case hexadecimal digits per byte, no separators ("0A1BC2").
QString HexDigits(const uint8_t* data, std::size_t count);
