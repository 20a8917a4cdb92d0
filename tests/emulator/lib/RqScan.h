#pragma once
// The scan commands of an emulated meter: a synthetic spectrum (0x01), the
// channel levels (0x02) and the channel scan (0x2F), all made from one list
// of channels so that the three answers agree. The spectrum is a noise floor
// with a peak at every vision carrier (and its sound carrier) or a plateau
// for a digital channel; the attenuator lowers the carriers by 20 dB a step
// but not the floor, as a real input attenuator does. Channel levels are the
// carriers' own levels, the attenuator compensated by the meter.
//
// The answers are laid out here byte by byte on their own, not with the
// program's records.
#include "RqEmulator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

struct ScanChannel {
    int visionIndex = 0;        // FreqIndex (1/8 MHz) of the vision carrier or centre
    uint16_t level = 700;       // carrier level, 0.1 dBµV
    bool digital = false;       // no sound carrier: audio level not measured
    bool noiseMissing = false;  // the level answer leaves the noise unmeasured
};

// Sound carrier of an analogue channel: 6.5 MHz above the vision carrier,
// 12 dB below it.
constexpr int kSoundOffset = 52;
constexpr int kSoundBelow = 120;
// Half width of a digital channel's plateau.
constexpr int kDigitalHalfWidth = 28;
constexpr uint16_t kNotMeasured = 0xFFFF;

class ScanResponder {
public:
    ScanResponder(RqEmulator& emulator, std::vector<ScanChannel> channels = defaultChannels());

    void setChannels(std::vector<ScanChannel> channels);
    std::vector<ScanChannel> channels() const;

    // 60 channels from 49.75 MHz in steps of 8 MHz with varying levels and
    // every fifth one digital.
    static std::vector<ScanChannel> defaultChannels();

    // The noise floor at a FreqIndex, 0.1 dBµV (a fixed ripple about 13 dBµV).
    static uint16_t floorAt(int freqIndex);
    // The spectrum level the meter sends for a FreqIndex behind attenuator
    // step attIndex (0, 1, 2).
    static uint16_t spectrumAt(const std::vector<ScanChannel>& channels, int freqIndex, int attIndex);
    uint16_t spectrumAt(int freqIndex, int attIndex) const;
    // Carrier, noise and audio level of a channel as the level answer gives
    // them (missing noise as 0xFFFF when the channel says so) or as the
    // channel scan gives them (noise always measured).
    static std::array<uint16_t, 3> levelsOf(const ScanChannel& channel, bool scan);

    // The channel levels answer holds at most 99 channels.
    static constexpr int kMaxAnswerChannels = 99;

    // What the program asked.
    struct Asked {
        int spectrumRequests = 0;
        int levelRequests = 0;
        int scanRequests = 0;
        int lastAttIndex = -1;
        int lastPlanByte = -1;
        int lastScanChannel = -1;
    };
    Asked asked() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<ScanChannel> channels;
        Asked asked;
    };
    RqEmulator& m_emulator;
    std::shared_ptr<State> m_state;
};

} // namespace emu
