/*
 * Computes the answers to three scan commands from a single list of cable channels. The
 * constructor registers the handlers; they share the list and the request counters with the object
 * through one mutex-guarded state. The two plan-based commands turn the plan byte into points and
 * pass each point through measure, which looks for a channel and falls back to the spectrum.
 * planLevels takes the same path without touching the counters, so a test can work out the
 * expected levels without sending a request.
 */
#include "RqScan.h"

#include "RqPlans.h"

#include <algorithm>
#include <cstdlib>

namespace emu {

namespace {

// Low byte first: 0x1234 goes out as 34 12.
void appendWord(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

// The bytes are made unsigned first, or one above 0x7F would spoil the sum. The caller checks that
// offset + 1 lies inside the array.
int wordAt(const QByteArray& b, int offset)
{
    return uint8_t(b.at(offset)) | (uint8_t(b.at(offset + 1)) << 8);
}

// What a plan byte measures: the plan memory's points, or the factory TV
// system's channels when the emulator has no plan memory.
std::vector<MeasuringPoint> pointsFor(const RqEmulator& emulator, int planByte)
{
    if (const MeasuringPoints points = emulator.measuringPoints())
        return points(planByte);
    // Built once, on first use, and the same for every plan byte.
    static const std::vector<MeasuringPoint> factory = PlanResponder::pointsOf(PlanResponder::defaultTvSystem());
    return factory;
}

} // namespace

ScanResponder::ScanResponder(RqEmulator& emulator, std::vector<ScanChannel> channels)
    : m_emulator(emulator)
    , m_state(std::make_shared<State>())
{
    m_state->channels = std::move(channels);
    const std::shared_ptr<State> state = m_state;
    // The handlers live in the emulator, so they may use it.
    RqEmulator* const meter = &m_emulator;

    // 0x01: att, first MHz, end MHz (exclusive) -> one level per 1/8 MHz.
    m_emulator.setHandler(0x01, [state](const Request& r) -> std::optional<Answer> {
        // A request that is too short gets no answer and is not counted.
        if (r.params.size() < 5)
            return std::nullopt;
        const int att = uint8_t(r.params.at(0));
        const int first = wordAt(r.params, 1);
        const int end = wordAt(r.params, 3);
        // The list is copied under the lock, so the levels can be computed without holding it and
        // setChannels cannot change them halfway.
        std::vector<ScanChannel> current;
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.spectrumRequests;
            state->asked.lastAttIndex = att;
            current = state->channels;
        }
        // An empty, reversed or over-wide range is refused, though already counted. The widest
        // one, 64 MHz, gives 512 levels or 1024 bytes.
        if (end <= first || end - first > 64)
            return std::nullopt;
        Answer a;
        // MHz become eighths: 100 to 101 covers indexes 800 to 807, eight levels.
        for (int k = first * 8; k < end * 8; ++k)
            appendWord(a.payload, spectrumAt(current, k, att));
        return a;
    });

    // 0x02: att, plan, 1 -> six bytes a point of the plan.
    m_emulator.setHandler(0x02, [state, meter](const Request& r) -> std::optional<Answer> {
        if (r.params.size() < 3)
            return std::nullopt;
        const int plan = uint8_t(r.params.at(1));
        // The points are fetched before the lock is taken, so the mutex is not held while the
        // emulator's function runs.
        const std::vector<MeasuringPoint> points = pointsFor(*meter, plan);
        std::vector<ScanChannel> current;
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.levelRequests;
            state->asked.lastAttIndex = uint8_t(r.params.at(0));
            state->asked.lastPlanByte = plan;
            current = state->channels;
        }
        Answer a;
        // Points past the limit are dropped; 99 points of three words make 594 bytes.
        const std::size_t n = std::min<std::size_t>(points.size(), kMaxAnswerChannels);
        for (std::size_t i = 0; i < n; ++i) {
            for (uint16_t v : measure(current, points[i], false))
                appendWord(a.payload, v);
        }
        return a;
    });

    // 0x2F: att, plan, channel -> two bytes, then the record with the flag
    // in bit 15 of the carrier level.
    m_emulator.setHandler(0x2F, [state, meter](const Request& r) -> std::optional<Answer> {
        if (r.params.size() < 3)
            return std::nullopt;
        const int plan = uint8_t(r.params.at(1));
        const int channel = uint8_t(r.params.at(2));
        const std::vector<MeasuringPoint> points = pointsFor(*meter, plan);
        // These values stand when the channel number lies past the last point: the request is
        // still answered, with all three levels unmeasured.
        ChannelLevels v{kNotMeasured, kNotMeasured, kNotMeasured};
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.scanRequests;
            state->asked.lastAttIndex = uint8_t(r.params.at(0));
            state->asked.lastPlanByte = plan;
            state->asked.lastScanChannel = channel;
            if (channel < int(points.size()))
                v = measure(state->channels, points[std::size_t(channel)], true);
        }
        Answer a;
        a.payload.append(char(0x01));
        a.payload.append(char(channel));
        // A level of 700 (0x02BC) is sent as 0x82BC, while an unmeasured one stays 0xFFFF.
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
    const std::vector<TvChannel> tv = tvChannelsOf(PlanResponder::defaultTvSystem());
    for (std::size_t k = 0; k < tv.size(); ++k) {
        ScanChannel c;
        // Indexes 4, 9, 14 and so on are digital.
        c.digital = k % 5 == 4;
        // A digital channel fills its band, which starts 1.25 MHz below
        // the vision carrier.
        c.visionIndex = c.digital ? tv[k].visionIndex - 10 + tv[k].width / 2 : tv[k].visionIndex;
        // The level steps by 37 and wraps at 200, so neighbours differ: index 5 gives 785, index 6
        // gives 622. It stays within 600 to 799.
        c.level = uint16_t(600 + (int(k) * 37) % 200);
        out.push_back(c);
    }
    return out;
}

uint16_t ScanResponder::floorAt(int freqIndex)
{
    // Depends on the index alone, so repeated reads agree; from index 0 up it lies between 120 and
    // 142.
    return uint16_t(120 + (freqIndex * 37) % 23);
}

uint16_t ScanResponder::spectrumAt(const std::vector<ScanChannel>& channels, int freqIndex, int attIndex)
{
    int level = floorAt(freqIndex);
    // Steps outside 0 to 2 count as the nearest one.
    const int shift = 200 * std::clamp(attIndex, 0, 2);
    for (const ScanChannel& c : channels) {
        // A peak of 0 means the channel does not reach this index, and the floor then wins the
        // comparison below.
        int peak = 0;
        if (c.digital) {
            if (std::abs(freqIndex - c.visionIndex) <= kDigitalHalfWidth)
                peak = c.level - kPlateauBelow;
        } else {
            const int dv = std::abs(freqIndex - c.visionIndex);
            const int ds = std::abs(freqIndex - (c.visionIndex + kSoundOffset));
            // At level 700 the vision peak falls from 700 to 580 three eighths away, and the sound
            // peak from 580 to 500 two eighths away. The 44 eighths between the carriers keep the
            // two ranges apart.
            if (dv <= kVisionHalfWidth)
                peak = c.level - 40 * dv;
            else if (ds <= 2)
                peak = c.level - kSoundBelow - 40 * ds;
        }
        // Overlapping channels do not add up; the strongest contribution counts. The shift applies
        // to the peak alone, so the floor is not attenuated.
        level = std::max(level, peak - shift);
    }
    return uint16_t(std::clamp(level, 0, 1023));
}

uint16_t ScanResponder::spectrumAt(int freqIndex, int attIndex) const
{
    return spectrumAt(channels(), freqIndex, attIndex);
}

const ScanChannel* ScanResponder::channelAt(const std::vector<ScanChannel>& channels, int freqIndex)
{
    const ScanChannel* found = nullptr;
    for (const ScanChannel& c : channels) {
        const int reach = c.digital ? kDigitalHalfWidth : kVisionHalfWidth;
        // Full channel levels are compared, not the levels at this index, and on a tie the earlier
        // channel stays. The result points into the caller's list and is valid only while that
        // list is unchanged.
        if (std::abs(freqIndex - c.visionIndex) <= reach && (!found || c.level > found->level))
            found = &c;
    }
    return found;
}

ChannelLevels ScanResponder::measure(const std::vector<ScanChannel>& channels, const MeasuringPoint& point, bool scan)
{
    const ScanChannel* c = channelAt(channels, point.freqIndex);
    // A point on a sound carrier lands here too, since channelAt looks only around visionIndex: at
    // level 700 it reads 580 from the spectrum.
    if (!c)
        return {spectrumAt(channels, point.freqIndex, 0), floorAt(point.freqIndex), kNotMeasured};
    const uint16_t noise = (c->noiseMissing && !scan) ? kNotMeasured : floorAt(point.freqIndex);
    // Either side being digital is enough to leave the audio unmeasured.
    const uint16_t audio = (c->digital || point.digital) ? kNotMeasured : uint16_t(c->level - kSoundBelow);
    return {c->level, noise, audio};
}

std::vector<MeasuringPoint> ScanResponder::pointsOf(int planByte) const
{
    return pointsFor(m_emulator, planByte);
}

std::vector<ChannelLevels> ScanResponder::planLevels(int planByte, bool scan) const
{
    std::vector<MeasuringPoint> points = pointsOf(planByte);
    // Only the level answer is cut; the channel scan asks for one point at a time and has no such
    // limit.
    if (!scan && points.size() > std::size_t(kMaxAnswerChannels))
        points.resize(kMaxAnswerChannels);
    // One copy serves the whole loop, so all points are measured against the same cable.
    const std::vector<ScanChannel> current = channels();
    std::vector<ChannelLevels> out;
    for (const MeasuringPoint& p : points)
        out.push_back(measure(current, p, scan));
    return out;
}

} // namespace emu
