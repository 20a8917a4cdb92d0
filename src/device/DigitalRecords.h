#pragma once
// What the digital measurement commands leave for the measurement windows:
// the demodulator status (0x21), the error figures (0x1D), the start verdict
// (0x1C) and the constellation samples (0x1E, 0x26). The records keep the
// instrument's bytes as they came; the accessors name the fields the windows
// use. Each record is filled from a checked answer only, and only when the
// answer is long enough for it.
//
// The sample answers, byte by byte (d0 is the answer's status byte, the last
// data byte its check byte; the sample area holds the data part from d0):
//
//   0x1E (QAM):   d0 status, d1 not used, then the pairs (I, Q) from d2
//   0x26 (COFDM): d0 status, d1 not used, d2 and d3 two sample counts (signed
//                 bytes), then the pairs (I, Q) from d4
//
// So in both answers the pairs lie at even offsets of the area and the first
// pair or two are the answer's head. The QAM samples therefore start at byte
// 2 of the area, not at byte 0: a window that took 50 pairs from byte 0 would
// show the head as a sample (its status byte, the command code 30, is what
// the constellation's "first byte 30" rule used to drop) and lose the last
// sample. The windows take the samples through QamSamples() and
// CofdmSamples(), which also bound them by the bytes received.
#include "device/FreqPlanRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Demodulator status: answer data bytes 1..10 of 0x21, then data byte 9
// again (byte 10) and data byte 8 again (byte 11).
struct TDigitalStatus {
    static constexpr std::size_t kSize = 12;
    static constexpr std::size_t kAnswerLength = 12;   // status, 10 bytes, check
    static constexpr std::size_t kFlags = 0;           // bit 0 locked, bit 1 signal
    static constexpr std::size_t kOffset = 1;          // signed tuning offset
    static constexpr std::size_t kModulation = 2;      // TDigitalTuning code found, 0 none
    static constexpr std::size_t kParams = 3;          // 2 bytes LE: kBaud or COFDM word
    static constexpr std::size_t kSyncCopy = 10;       // copy of byte 8 (answer d9)
    static constexpr std::size_t kGainCopy = 11;       // copy of byte 7 (answer d8)
    static constexpr std::size_t kAnswerBytes = 10;    // copied from d1 on
    static_assert(kAnswerBytes + 2 == kSize, "status record is the answer plus two copies");

    std::array<uint8_t, kSize> bytes{};

    uint8_t& operator[](std::size_t i) { return bytes[i]; }
    uint8_t operator[](std::size_t i) const { return bytes[i]; }
    // Fills the record from a checked data part of 0x21; false (nothing
    // changed) when it is too short.
    bool FromAnswer(const uint8_t* data, std::size_t length);

    bool Locked() const { return bytes[kFlags] & 0x01; }
    bool SignalPresent() const { return bytes[kFlags] & 0x02; }
    // Both flags: the instrument measures.
    bool Measuring() const { return Locked() && SignalPresent(); }
    int8_t FrequencyOffset() const { return int8_t(bytes[kOffset]); }
    uint8_t Modulation() const { return bytes[kModulation]; }
    uint16_t Params() const { return uint16_t(bytes[kParams] | (bytes[kParams + 1] << 8)); }
    // Synchronisation steps reached (low nibble) and in all (high nibble).
    int SyncReached() const { return bytes[kSyncCopy] & 0x0F; }
    int SyncSteps() const { return bytes[kSyncCopy] >> 4; }
    uint8_t GainCode() const { return bytes[kGainCopy]; }
};

// Error figures: answer data bytes 1..11 of 0x1D.
struct TDigitalData {
    static constexpr std::size_t kSize = 11;
    static constexpr std::size_t kAnswerLength = 13;   // status, 11 bytes, check
    static constexpr std::size_t kMer = 1;             // 2 bytes LE, 0.1 dB; 0 not measured
    static constexpr std::size_t kBerMantissa = 3;     // with kBerExponent
    static constexpr std::size_t kBerExponent = 4;
    static constexpr std::size_t kBer2Mantissa = 5;    // with kBer2Exponent
    static constexpr std::size_t kBer2Exponent = 6;
    static constexpr std::size_t kErrors = 7;          // 2 bytes LE
    static constexpr std::size_t kNoiseMargin = 9;     // 2 bytes LE, signed, 0.1 dB
    static_assert(kNoiseMargin + 2 == kSize, "data record is eleven bytes");

    std::array<uint8_t, kSize> bytes{};

    uint8_t& operator[](std::size_t i) { return bytes[i]; }
    uint8_t operator[](std::size_t i) const { return bytes[i]; }
    bool FromAnswer(const uint8_t* data, std::size_t length);

    uint16_t Mer() const { return word(kMer); }
    uint16_t Errors() const { return word(kErrors); }
    int16_t NoiseMargin() const { return int16_t(word(kNoiseMargin)); }

private:
    uint16_t word(std::size_t i) const { return uint16_t(bytes[i] | (bytes[i + 1] << 8)); }
};

// A run of sample pairs inside the sample area.
struct TSamplePairs {
    const uint8_t* first = nullptr;   // I of the first pair, then Q, then the next pair
    int count = 0;
    int8_t I(int k) const { return int8_t(first[2 * k]); }
    int8_t Q(int k) const { return int8_t(first[2 * k + 1]); }
};

// The last sample answer.
struct TQuadratures {
    static constexpr std::size_t kSize = 1029;
    // The COFDM answer's area that is cleared before each answer.
    static constexpr std::size_t kCofdmArea = 512;
    static constexpr std::size_t kQamFirstPair = 2;
    static constexpr std::size_t kCofdmCount1 = 2;     // d2, signed
    static constexpr std::size_t kCofdmCount2 = 3;     // d3, signed
    static constexpr std::size_t kCofdmFirstPair = 4;
    // The most samples one COFDM count stands for.
    static constexpr int kMaxCofdmCount = 127;

    std::array<uint8_t, kSize> bytes{};
    // L of the stored answer (its data part, check byte included); 0 none.
    std::size_t length = 0;

    uint8_t& operator[](std::size_t i) { return bytes[i]; }
    uint8_t operator[](std::size_t i) const { return bytes[i]; }
    // Replaces the area by a checked data part (L <= kSize), the rest zero.
    void Store(const uint8_t* data, std::size_t dataLength);
    // The QAM pairs: as many whole pairs as the answer holds after its
    // head, at most max.
    TSamplePairs QamSamples(int max = 50) const;
    // The COFDM pairs: the two counts, each taken as 0..127, bounded by the
    // pairs the answer holds.
    TSamplePairs CofdmSamples() const;
    // The two COFDM counts as the windows add them (each 0..127).
    int CofdmCount1() const;
    int CofdmCount2() const;

    // Bytes of the data part before its check byte.
    std::size_t payloadEnd() const { return length > 0 ? length - 1 : 0; }
};

// The tuning as the windows hand it over: one 32-bit value with the
// modulation code in bits 0..7 and the parameter word in bits 8..23.
TDigitalTuning DigitalTuningFromWord(uint32_t word);

// A frequency in MHz as the instrument's packed frequency: whole MHz in bits
// 0..9, eighths in bits 10..14, both truncated; the digital flag clear.
uint16_t PackDigitalFrequency(double mhz);
