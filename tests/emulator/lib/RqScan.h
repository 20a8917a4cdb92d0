#pragma once
// The scan commands of an emulated meter: a synthetic spectrum (0x01), the
// channel levels (0x02) and the channel scan (0x2F). All three measure one
// signal, the list of channels on the cable the meter is connected to, so
// that their answers agree as a real meter's do.
//
// The spectrum is a noise floor with a peak at every vision carrier (and its
// sound carrier 5.5 MHz above, 12 dB lower) and a plateau for a digital
// channel, 6 dB below the channel's power; the attenuator lowers the
// carriers by 20 dB a step but not the floor, as a real input attenuator
// does.
//
// The channel levels and the channel scan of plan p measure the points the
// meter's plan memory gives for p (PlanResponder::measuringPoints: the plan's
// points, or the TV system's channels); without a plan memory the factory TV
// system's channels. A point finds the channel on the cable whose peak or
// plateau holds its frequency and gives that channel's level (the attenuator
// compensated by the meter), the noise floor at its frequency and, for an
// analogue point on an analogue carrier, the sound carrier's level. A point
// that finds nothing gives the spectrum's level at its frequency, the floor
// as its noise and no audio level.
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

// One channel on the cable.
struct ScanChannel {
    int visionIndex = 0;        // FreqIndex (1/8 MHz) of the vision carrier or centre
    uint16_t level = 700;       // carrier level or digital channel power, 0.1 dBµV
    bool digital = false;       // no sound carrier: audio level not measured
    bool noiseMissing = false;  // the level answer leaves the noise unmeasured
};

// Sound carrier of an analogue channel: 5.5 MHz above the vision carrier
// (the audio offset of the factory TV system), 12 dB below it.
constexpr int kSoundOffset = 44;
constexpr int kSoundBelow = 120;
// Half width of an analogue carrier's peak, and of a digital channel's
// plateau, which lies 6 dB below the channel's power.
constexpr int kVisionHalfWidth = 3;
constexpr int kDigitalHalfWidth = 28;
constexpr int kPlateauBelow = 60;
constexpr uint16_t kNotMeasured = 0xFFFF;

using ChannelLevels = std::array<uint16_t, 3>;  // carrier, noise, audio

class ScanResponder {
public:
    explicit ScanResponder(RqEmulator& emulator, std::vector<ScanChannel> channels = defaultChannels());

    // The channels on the cable.
    void setChannels(std::vector<ScanChannel> channels);
    std::vector<ScanChannel> channels() const;

    // A channel on every channel of the factory TV system
    // (PlanResponder::defaultTvSystem()) at levels from 60 to 80 dBµV: every
    // fifth one digital and centred in its band, the others analogue on
    // their vision carrier.
    static std::vector<ScanChannel> defaultChannels();

    // The noise floor at a FreqIndex, 0.1 dBµV (a fixed ripple about 13 dBµV).
    static uint16_t floorAt(int freqIndex);
    // The spectrum level the meter sends for a FreqIndex behind attenuator
    // step attIndex (0, 1, 2).
    static uint16_t spectrumAt(const std::vector<ScanChannel>& channels, int freqIndex, int attIndex);
    uint16_t spectrumAt(int freqIndex, int attIndex) const;
    // The channel a point at that FreqIndex finds (the strongest one whose
    // peak or plateau holds it); nullptr when it finds none.
    static const ScanChannel* channelAt(const std::vector<ScanChannel>& channels, int freqIndex);
    // Carrier, noise and audio level of a point as the level answer gives
    // them (noise as 0xFFFF where the channel found says so) or as the
    // channel scan gives them (noise always measured).
    static ChannelLevels measure(const std::vector<ScanChannel>& channels, const MeasuringPoint& point, bool scan);

    // The points a plan byte measures, and what the meter answers for them:
    // the level answer (its first 99 points, scan false), or the channel
    // scan of each point by its index (scan true).
    std::vector<MeasuringPoint> pointsOf(int planByte) const;
    std::vector<ChannelLevels> planLevels(int planByte, bool scan) const;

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
