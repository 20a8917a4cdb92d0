#include "RqScan.h"

#include <algorithm>
#include <cstdlib>

namespace emu {

namespace {

void appendWord(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

int wordAt(const QByteArray& b, int offset)
{
    return uint8_t(b.at(offset)) | (uint8_t(b.at(offset + 1)) << 8);
}

} // namespace

ScanResponder::ScanResponder(RqEmulator& emulator, std::vector<ScanChannel> channels)
    : m_emulator(emulator)
    , m_state(std::make_shared<State>())
{
    m_state->channels = std::move(channels);
    const std::shared_ptr<State> state = m_state;

    // 0x01: att, first MHz, end MHz (exclusive) -> one level per 1/8 MHz.
    m_emulator.setHandler(0x01, [state](const Request& r) -> std::optional<Answer> {
        if (r.params.size() < 5)
            return std::nullopt;
        const int att = uint8_t(r.params.at(0));
        const int first = wordAt(r.params, 1);
        const int end = wordAt(r.params, 3);
        std::vector<ScanChannel> current;
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.spectrumRequests;
            state->asked.lastAttIndex = att;
            current = state->channels;
        }
        if (end <= first || end - first > 64)
            return std::nullopt;
        Answer a;
        for (int k = first * 8; k < end * 8; ++k)
            appendWord(a.payload, spectrumAt(current, k, att));
        return a;
    });

    // 0x02: att, plan, 1 -> six bytes a channel.
    m_emulator.setHandler(0x02, [state](const Request& r) -> std::optional<Answer> {
        if (r.params.size() < 3)
            return std::nullopt;
        std::vector<ScanChannel> current;
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.levelRequests;
            state->asked.lastAttIndex = uint8_t(r.params.at(0));
            state->asked.lastPlanByte = uint8_t(r.params.at(1));
            current = state->channels;
        }
        Answer a;
        const int n = std::min<int>(int(current.size()), kMaxAnswerChannels);
        for (int i = 0; i < n; ++i) {
            for (uint16_t v : levelsOf(current[std::size_t(i)], false))
                appendWord(a.payload, v);
        }
        return a;
    });

    // 0x2F: att, plan, channel -> two bytes, then the record with the flag
    // in bit 15 of the carrier level.
    m_emulator.setHandler(0x2F, [state](const Request& r) -> std::optional<Answer> {
        if (r.params.size() < 3)
            return std::nullopt;
        const int channel = uint8_t(r.params.at(2));
        std::array<uint16_t, 3> v{kNotMeasured, kNotMeasured, kNotMeasured};
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.scanRequests;
            state->asked.lastAttIndex = uint8_t(r.params.at(0));
            state->asked.lastPlanByte = uint8_t(r.params.at(1));
            state->asked.lastScanChannel = channel;
            if (channel < int(state->channels.size()))
                v = levelsOf(state->channels[std::size_t(channel)], true);
        }
        Answer a;
        a.payload.append(char(0x01));
        a.payload.append(char(channel));
        appendWord(a.payload, v[0] == kNotMeasured ? v[0] : uint16_t(v[0] | 0x8000));
        appendWord(a.payload, v[1]);
        appendWord(a.payload, v[2]);
        return a;
    });
}

void ScanResponder::setChannels(std::vector<ScanChannel> channels)
{
    std::lock_guard lock(m_state->mutex);
    m_state->channels = std::move(channels);
}

std::vector<ScanChannel> ScanResponder::channels() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->channels;
}

ScanResponder::Asked ScanResponder::asked() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->asked;
}

std::vector<ScanChannel> ScanResponder::defaultChannels()
{
    std::vector<ScanChannel> out;
    for (int i = 0; i < 60; ++i) {
        ScanChannel c;
        c.visionIndex = 398 + 64 * i;   // 49.75 MHz + 8 MHz * i
        c.level = uint16_t(600 + (i * 37) % 200);
        c.digital = i % 5 == 4;
        out.push_back(c);
    }
    return out;
}

uint16_t ScanResponder::floorAt(int freqIndex)
{
    return uint16_t(120 + (freqIndex * 37) % 23);
}

uint16_t ScanResponder::spectrumAt(const std::vector<ScanChannel>& channels, int freqIndex, int attIndex)
{
    int level = floorAt(freqIndex);
    const int shift = 200 * std::clamp(attIndex, 0, 2);
    for (const ScanChannel& c : channels) {
        int peak = 0;
        if (c.digital) {
            if (std::abs(freqIndex - c.visionIndex) <= kDigitalHalfWidth)
                peak = c.level - 60;
        } else {
            const int dv = std::abs(freqIndex - c.visionIndex);
            const int ds = std::abs(freqIndex - (c.visionIndex + kSoundOffset));
            if (dv <= 3)
                peak = c.level - 40 * dv;
            else if (ds <= 2)
                peak = c.level - kSoundBelow - 40 * ds;
        }
        level = std::max(level, peak - shift);
    }
    return uint16_t(std::clamp(level, 0, 1023));
}

uint16_t ScanResponder::spectrumAt(int freqIndex, int attIndex) const
{
    return spectrumAt(channels(), freqIndex, attIndex);
}

std::array<uint16_t, 3> ScanResponder::levelsOf(const ScanChannel& c, bool scan)
{
    const uint16_t noise = (c.noiseMissing && !scan) ? kNotMeasured : floorAt(c.visionIndex);
    const uint16_t audio = c.digital ? kNotMeasured : uint16_t(c.level - kSoundBelow);
    return {c.level, noise, audio};
}

} // namespace emu
