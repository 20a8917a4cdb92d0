#pragma once
// The digital measurements of an emulated meter. After a start (0x1C) the
// demodulator climbs its synchronisation steps, one per status poll (0x21),
// and reports lock and signal after the last; then the error figures (0x1D)
// give a MER, two bit error ratios, an error count and a noise margin, and
// the sample reads give the constellation of the modulation in force: 0x1E
// on the QAM models, 0x26 on the COFDM models. The answers are laid out here
// byte by byte on their own:
//   0x1C  d1 verdict (0 started, 1 tuning error)
//   0x21  d1 flags (bit 0 lock, bit 1 signal), d2 offset, d3 modulation,
//         d4-5 symbol rate or COFDM word, d6-7 0, d8 gain code,
//         d9 sync (low nibble reached, high nibble in all), d10 0
//   0x1D  d1 0, d2-3 MER, d4 BER fraction byte, d5 its exponent byte,
//         d6-7 the second BER, d8-9 errors, d10-11 noise margin
//   0x1E  d0 the command code, d1 0, then the asked number of pairs (I, Q)
//   0x26  d0 the command code, d1 0, d2 and d3 two counts, then their pairs
// A test can make the sample answers carry another number of pairs than
// asked or counted (setSamplePairs).
#include "RqEmulator.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace emu {

class DigitalResponder {
public:
    // cofdm: the meter is a COFDM model (the automatic modulation is then
    // COFDM QAM64, else QAM64).
    DigitalResponder(RqEmulator& emulator, bool cofdm);

    // Status polls after a start until lock (the synchronisation steps).
    void setLockAfter(int polls);
    // The verdict of the next starts (0 started).
    void setStartVerdict(uint8_t verdict);
    // The two counts of a COFDM sample answer (sent as signed bytes).
    void setCofdmCounts(int count1, int count2);
    // The pairs every sample answer carries, whatever the request asked
    // for (0x1E) or the counts say (0x26): more or fewer than the program
    // reads. Nothing goes back to what they say.
    void setSamplePairs(std::optional<int> pairs);

    // The constellation point k of a modulation code (1..8), as the sample
    // answers send it: the ideal point of symbol k, where the diagram's grid
    // puts it, plus a little noise.
    static std::pair<int8_t, int8_t> samplePoint(int modulation, int k);
    // The bytes the error figures answer carries for a ratio: the exponent
    // and the top eight fraction bits of its single-precision value.
    static std::pair<uint8_t, uint8_t> ratioBytes(float ratio);

    static constexpr uint16_t kMer = 345;          // 34.5 dB
    static constexpr int16_t kNoiseMargin = 85;    // 8.5 dB
    static constexpr uint16_t kErrorsPerRead = 7;
    static constexpr float kBer = 2.5e-5f;
    static constexpr float kBer2 = 1.2e-3f;
    static constexpr uint8_t kGainCode = 1;
    static constexpr uint16_t kSymbolRate = 6900;
    static constexpr uint16_t kCofdmWord = 0x4405;

    struct State {
        int starts = 0;
        QByteArray lastStart;       // parameters of the last start
        bool started = false;
        int polls = 0;              // status polls since the start
        uint8_t modulation = 0;     // in force
        uint16_t params = 0;
        int sampleReads = 0;
        int samplesSent = 0;        // samples sent so far (the next one's index)
    };
    State state() const;

private:
    struct Shared {
        mutable std::mutex mutex;
        bool cofdm = false;
        int lockAfter = 3;
        uint8_t verdict = 0;
        int count1 = 120;
        int count2 = 120;
        std::optional<int> pairs;
        State state;
    };
    std::shared_ptr<Shared> m_shared;
};

} // namespace emu
