/*
 * Copies checked answer bytes into fixed records and hands out bounded views of the samples among
 * them. The two FromAnswer methods reject a short answer before writing anything, while Store
 * takes what fits and remembers the length, which later limits the pair counts. The last functions
 * unpack a tuning word and pack a frequency.
 */
#include "device/DigitalRecords.h"

#include <algorithm>
#include <cmath>

bool TDigitalStatus::FromAnswer(const uint8_t* data, std::size_t length)
{
    if (length < kAnswerLength)
        return false;
    for (std::size_t i = 0; i < kAnswerBytes; ++i)
        bytes[i] = data[1 + i];
    // These copies repeat bytes 8 and 7 of the record in swapped order, so d9 lands before d8.
    bytes[kSyncCopy] = data[9];
    bytes[kGainCopy] = data[8];
    return true;
}

bool TDigitalData::FromAnswer(const uint8_t* data, std::size_t length)
{
    if (length < kAnswerLength)
        return false;
    for (std::size_t i = 0; i < kSize; ++i)
        bytes[i] = data[1 + i];
    return true;
}

void TQuadratures::Store(const uint8_t* data, std::size_t dataLength)
{
    // The stored length is the clipped one, so the pair counts can't reach past the area.
    const std::size_t n = std::min(dataLength, kSize);
    bytes.fill(0);
    std::copy(data, data + n, bytes.begin());
    length = n;
}

TSamplePairs TQuadratures::QamSamples(int max) const
{
    TSamplePairs s;
    s.first = bytes.data() + kQamFirstPair;
    const std::size_t end = payloadEnd();
    // An odd last byte makes no pair: length 103 gives end 102 and 50 pairs.
    const int held = end > kQamFirstPair ? int((end - kQamFirstPair) / 2) : 0;
    s.count = std::clamp(std::min(held, max), 0, held);
    return s;
}

int TQuadratures::CofdmCount1() const
{
    return std::clamp(int(int8_t(bytes[kCofdmCount1])), 0, kMaxCofdmCount);
}

int TQuadratures::CofdmCount2() const
{
    return std::clamp(int(int8_t(bytes[kCofdmCount2])), 0, kMaxCofdmCount);
}

TSamplePairs TQuadratures::CofdmSamples() const
{
    TSamplePairs s;
    s.first = bytes.data() + kCofdmFirstPair;
    const std::size_t end = payloadEnd();
    const int held = end > kCofdmFirstPair ? int((end - kCofdmFirstPair) / 2) : 0;
    s.count = std::min(CofdmCount1() + CofdmCount2(), held);
    return s;
}

TDigitalTuning DigitalTuningFromWord(uint32_t word)
{
    TDigitalTuning t;
    t.Modulation = uint8_t(word & 0xFF);
    t.Params = uint16_t((word >> 8) & 0xFFFF);
    return t;
}

uint16_t PackDigitalFrequency(double mhz)
{
    // Written negated so that NaN also gives 0.
    if (!(mhz > 0))
        return 0;
    if (mhz >= 1024)
        mhz = 1023.875;
    const double whole = std::trunc(mhz);
    const int eighths = std::clamp(int(std::trunc((mhz - whole) * 8.0)), 0, 7);
    return uint16_t((int(whole) & 0x3FF) | (eighths << 10));
}
