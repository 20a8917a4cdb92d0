#pragma once
// The TV system an emulated meter keeps, answered to the TV system read
// (0x19): a 64-byte header (channel count, audio carrier offset, parameters,
// name) and 8 bytes per channel (frequency and width in 1/8 MHz, a spare
// byte, four name characters). The bytes are laid out here on their own, not
// with the program's records.
#include "RqEmulator.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

struct TvChannel {
    int visionIndex = 0;  // FreqIndex (1/8 MHz) of the vision carrier
    uint8_t width = 64;   // 1/8 MHz
    QByteArray name;      // at most 4 bytes
};

struct TvSystem {
    QByteArray name;          // at most 16 bytes
    uint8_t audioShift = 44;  // 1/8 MHz above the vision carrier
    std::vector<TvChannel> channels;
};

class TvSystemResponder {
public:
    explicit TvSystemResponder(RqEmulator& emulator, TvSystem system = defaultSystem());

    void setSystem(TvSystem system);
    TvSystem system() const;

    // The data of the 0x19 answer after its status byte.
    static QByteArray Bytes(const TvSystem& system);
    // "B/G" as the meters leave the factory: E2..E12, S1..S41 and 21..69,
    // 101 channels, 7 MHz wide below 300 MHz and 8 MHz above, audio 5.5 MHz.
    static TvSystem defaultSystem();

private:
    struct State {
        mutable std::mutex mutex;
        TvSystem system;
    };
    RqEmulator& m_emulator;
    std::shared_ptr<State> m_state;
};

} // namespace emu
