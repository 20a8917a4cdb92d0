/*
 * Answers the requests that read, write and delete an emulated meter's channel plans, additional
 * plans and TV system, and supplies the points it measures. The constructor loads defaults and
 * registers one handler per command on the emulator; the handlers and the public setters and
 * getters share one State behind a mutex. A write takes two steps: an announcement that is
 * accepted or refused, then the data, which is stored when its announcement was accepted. An
 * additional plan can be announced once its plan is stored. Size words that break the block rule
 * are reported to the emulator as violations, and write steps are logged for writes().
 */
#include "RqPlans.h"
#include "RqScan.h"

#include <algorithm>
#include <set>

namespace emu {

namespace {

constexpr int kUnit = 125;
// About a million bytes, far above the default plans, which take at most 750 bytes each. Refusals
// for lack of space therefore come into play mainly after setMemory lowers the limit.
constexpr int kAmpleMemory = 1 << 20;

uint8_t at(const QByteArray& b, qsizetype i)
{
    // Going through uint8_t keeps bytes from 0x80 up positive where char is signed; otherwise the
    // shifts and ORs that build words would smear sign bits. The index must lie inside the array,
    // so callers check the length first.
    return uint8_t(b.at(i));
}

void appendWord(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

int roundUp(int bytes)
{
    // Integer division drops the remainder, so adding 124 first rounds up: 0 stays 0, 1 and 125
    // give 125, and 126 gives 250.
    return (bytes + kUnit - 1) / kUnit * kUnit;
}

Answer verdict(bool refused)
{
    Answer a;
    a.payload.append(char(refused ? 1 : 0));
    return a;
}

// A zero-terminated name from pos; nothing when the zero byte is missing.
std::optional<QByteArray> nameAt(const QByteArray& b, qsizetype& pos)
{
    // On success pos moves past the zero byte, ready for the next field; on failure it stays put.
    // A pos at the very end of the data finds no zero byte and yields nothing.
    const qsizetype zero = b.indexOf('\0', pos);
    if (zero < 0)
        return std::nullopt;
    QByteArray name = b.mid(pos, zero - pos);
    pos = zero + 1;
    return name;
}

} // namespace

// The handlers hold this through a shared pointer, so it lives as long as any of them does. The
// mutex is not recursive: the member functions here take no lock and expect the caller to hold it,
// and a locked handler must not call the responder's public locking methods.
struct PlanResponder::State {
    mutable std::mutex mutex;
    uint8_t type = 24;
    std::map<int, Plan> plans;
    std::map<int, int> sizes;           // size word each stored plan takes
    TvSystemImage tv;
    int memory = kAmpleMemory;
    std::set<uint8_t> refused;
    std::map<int, QByteArray> rawPlans;
    std::optional<QByteArray> rawTv;
    std::optional<int> announcedPlan;   // accepted 0x05, waiting for its 0x06
    std::map<int, int> announcedSizes;  // size word of each plan's last 0x05
    std::optional<int> announcedExtra;  // accepted 0x1F, waiting for its 0x20
    bool tvAnnounced = false;
    Handler otherDelete;
    std::vector<PlanWrite> writes;

    // Leaving out exceptSlot lets a plan be rewritten in place: its old size is given back before
    // the new one is tested against the memory.
    int used(int exceptSlot) const
    {
        int n = 0;
        for (const auto& [slot, size] : sizes)
            n += slot == exceptSlot ? 0 : size;
        return n;
    }
    // Slots count from 1. Plans stored beyond the range of the current type stay in the map, but
    // requests see them as empty.
    bool validSlot(int slot) const { return slot >= 1 && slot <= slotsOf(type); }
    std::vector<MeasuringPoint> pointsOf(int planByte) const
    {
        const auto it = plans.find(planByte);
        // An unknown slot, one out of range and a plan without points all fall back to the TV
        // system's channels, so measuring has points to work on as long as the TV system has
        // channels. This holds on type 24 too, although that type does not answer the TV system
        // requests.
        if (it != plans.end() && validSlot(planByte) && !it->second.points.empty())
            return PlanResponder::pointsOf(it->second);
        return PlanResponder::pointsOf(tv);
    }
};

int PlanResponder::slotsOf(uint8_t type)
{
    return type >= 144 && type <= 146 ? 16 : 32;
}

bool PlanResponder::hasExtraPlans(uint8_t type)
{
    return type == 120 || type == 136 || type == 145 || type == 146;
}

bool PlanResponder::hasTvSystem(uint8_t type)
{
    return type != 24;
}

// Builds the body of a 0x04 answer, which has the same layout as a 0x06 block after its slot byte;
// sizeWordOf relies on that match. The count is one byte, so a plan can have at most 255 points.
// Names are cut to 16 bytes and closed by a zero, so the length varies with them.
QByteArray PlanResponder::planPayload(const std::optional<Plan>& plan)
{
    QByteArray p;
    if (!plan) {
        p.append('\0');     // no points
        p.append('\0');     // no name
        return p;
    }
    p.append(char(plan->points.size()));
    p.append(plan->name.left(16));
    p.append('\0');
    for (const PlanPoint& pt : plan->points) {
        appendWord(p, pt.freq);
        p.append(char(pt.noise));
        p.append(char(pt.band));
        p.append(pt.name.left(16));
        p.append('\0');
    }
    return p;
}

int PlanResponder::sizeWordOf(const Plan& plan, uint8_t type)
{
    // Traced for default slot 1, with 15 points: count, "PLAN 1" and its zero take 8 bytes, each
    // point takes 4 plus "S10" and a zero, so the body is 128 bytes and rounds up to 250.
    const int body = int(planPayload(plan).size());
    int size = roundUp(body);
    // The additional plan takes one count byte and three bytes a point, rounded on its own: 15
    // points make 46 bytes, so 125 more and 375 in all. Types 145 and 146 have additional plans as
    // well, but their size word leaves them out. The 0x06 handler applies the same rule and must
    // be changed together with this one.
    if (type == 120 || type == 136)
        size += roundUp(3 * int(plan.points.size()) + 1);
    return size & 0xFFFF;
}

std::map<int, Plan> PlanResponder::defaultPlans(uint8_t type)
{
    const bool digitalTuning = hasExtraPlans(type);
    const bool cofdm = type == 136 || type == 146;
    // The channels on the cable and the TV system's bands they sit in.
    const std::vector<ScanChannel> cable = ScanResponder::defaultChannels();
    const std::vector<TvChannel> bands = tvChannelsOf(defaultTvSystem());
    std::map<int, Plan> out;
    for (int slot = 1; slot <= slotsOf(type); ++slot) {
        // Every fourth slot stays empty, so the defaults also cover reading an empty slot: 24
        // plans on 32 slots, 12 on 16.
        if (slot % 4 == 0)
            continue;
        Plan plan;
        plan.name = slot == 3 ? QByteArray("\xCA\xE0\xE1\xE5\xEB\xFC 3") // "Кабель 3" in the 8-bit code page
                              : QByteArray("PLAN ") + QByteArray::number(slot);
        // Gives 8 to 47 points, depending on the slot: slot 1 has 15, slot 17 has 47.
        const int count = 8 + (slot * 7) % 40;
        for (int i = 0; i < count; ++i) {
            // Takes every second channel from a start that shifts with the slot: slot 1 uses
            // entries 1, 3 to 29, slot 17 uses 2, 4 to 94. Both lists are read at the same index,
            // so they must run in the same order and reach at least entry 94; the default TV
            // system has 101 channels.
            const std::size_t k = std::size_t(slot % 3 + 2 * i);
            const ScanChannel& c = cable.at(k);
            PlanPoint pt;
            // Whole MHz and eighths packed.
            pt.freq = uint16_t((c.visionIndex / 8) | ((c.visionIndex % 8) << 10) | (c.digital ? 0x8000 : 0));
            pt.noise = uint8_t(i % 2 ? 0x84 : 0x04);
            pt.band = uint8_t(c.digital ? bands.at(k).width : 0);
            pt.name = QByteArray("S") + QByteArray::number(10 + i);
            // Analogue points, and points on types without additional plans, keep the modulation
            // and parameter values a new PlanPoint starts with.
            if (c.digital && digitalTuning) {
                pt.modulation = uint8_t(cofdm ? 8 : 3);
                pt.params = uint16_t(cofdm ? 0x4000 + i : 6875);
            }
            plan.points.push_back(pt);
        }
        out[slot] = plan;
    }
    return out;
}

// Lays out the header by position: byte 0 the channel count, byte 1 the audio shift, bytes 2 to 46
// a fixed pattern, and the name from byte 47. The name is cut to 16 bytes, so it ends at byte 62
// at the latest and leaves the last of the 64 bytes untouched.
TvSystemImage makeTvSystem(const QByteArray& name, uint8_t audioShift, const std::vector<TvChannel>& channels)
{
    TvSystemImage tv;
    tv.header[0] = char(uint8_t(channels.size()));
    tv.header[1] = char(audioShift);
    for (int i = 2; i < 47; ++i)
        tv.header[i] = char(i * 3);             // parameters kept as they are
    const QByteArray n = name.left(16);
    for (qsizetype i = 0; i < n.size(); ++i)
        tv.header[47 + i] = n.at(i);
    for (const TvChannel& ch : channels) {
        QByteArray c;
        appendWord(c, ch.visionIndex);
        c.append(char(ch.width));
        c.append(char(0));
        const QByteArray chName = ch.name.left(4);
        c.append(chName);
        // Padding keeps the record at 8 bytes, the unit in which 0x1B splits its data. A
        // four-letter name fills the field and has no terminating zero.
        c.append(QByteArray(4 - chName.size(), '\0'));
        tv.channels.push_back(c);
    }
    return tv;
}

// Reads the records makeTvSystem writes, or those received by 0x1B. The number of records decides,
// not the count byte in the header.
std::vector<TvChannel> tvChannelsOf(const TvSystemImage& system)
{
    std::vector<TvChannel> out;
    for (const QByteArray& c : system.channels) {
        // A record too short for its fixed fields is skipped, because reading its bytes by index
        // would run past the end.
        if (c.size() < 8)
            continue;
        TvChannel ch;
        ch.visionIndex = at(c, 0) | (at(c, 1) << 8);
        ch.width = at(c, 2);
        ch.name = c.mid(4, 4);
        const qsizetype zero = ch.name.indexOf('\0');
        // A name that fills all four bytes has no zero and is kept whole.
        if (zero >= 0)
            ch.name.truncate(zero);
        out.push_back(ch);
    }
    return out;
}

TvSystemImage PlanResponder::defaultTvSystem()
{
    std::vector<TvChannel> channels;
    // Carriers in 1/8 MHz from a quarter MHz: 48.25 MHz is 386.
    const auto add = [&channels](const char* prefix, int first, int last, int carrier, int step, uint8_t width) {
        // The carrier moves on with the number: E2 to E4 come out at 386, 442 and 498, which is
        // 48.25, 55.25 and 62.25 MHz. The order of the add calls fixes the list order that
        // defaultPlans indexes.
        for (int n = first; n <= last; ++n, carrier += step)
            channels.push_back({carrier, width, QByteArray(prefix) + QByteArray::number(n)});
    };
    add("E", 2, 4, 386, 56, 56);        // 48.25 MHz, 7 MHz apart
    add("S", 1, 10, 842, 56, 56);       // 105.25 MHz
    add("E", 5, 12, 1402, 56, 56);      // 175.25 MHz
    add("S", 11, 20, 1850, 56, 56);     // 231.25 MHz
    add("S", 21, 41, 2426, 64, 64);     // 303.25 MHz, 8 MHz apart
    add("", 21, 69, 3770, 64, 64);      // 471.25 MHz
    return makeTvSystem("B/G", 44, channels);
}

std::vector<MeasuringPoint> PlanResponder::pointsOf(const Plan& plan)
{
    std::vector<MeasuringPoint> out;
    for (const PlanPoint& pt : plan.points)
        out.push_back({(pt.freq & 0x3FF) * 8 + ((pt.freq & 0x7FFF) >> 10), (pt.freq & 0x8000) != 0});
    return out;
}

std::vector<MeasuringPoint> PlanResponder::pointsOf(const TvSystemImage& system)
{
    std::vector<MeasuringPoint> out;
    for (const TvChannel& ch : tvChannelsOf(system))
        out.push_back({ch.visionIndex, false});
    return out;
}

std::vector<MeasuringPoint> PlanResponder::measuringPoints(int planByte) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->pointsOf(planByte);
}

PlanResponder::PlanResponder(RqEmulator& emulator, uint8_t deviceType)
    : m_emulator(emulator)
    , m_state(std::make_shared<State>())
{
    // Fills the state before any handler is registered, so the first request already finds plans,
    // sizes and a TV system.
    setDeviceType(deviceType, true);
    // The handlers capture the shared state rather than this, so they do not depend on the
    // responder object still existing.
    const std::shared_ptr<State> state = m_state;
    m_emulator.setMeasuringPoints([state](int planByte) {
        std::lock_guard lock(state->mutex);
        return state->pointsOf(planByte);
    });
    // A request without parameters maps to -1, which is not a valid slot and so reads as an empty
    // one.
    const auto slotOf = [](const Request& r) { return r.params.isEmpty() ? -1 : int(at(r.params, 0)); };

    // 0x03: the header of a plan: count and the name padded to 17 bytes.
    m_emulator.setHandler(0x03, [state, slotOf](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        const auto it = state->plans.find(slotOf(r));
        Answer a;
        if (it == state->plans.end() || !state->validSlot(it->first)) {
            // The same 18 bytes as for a stored plan, one count and 17 name bytes, so an empty
            // slot does not change the length of the answer.
            a.payload = QByteArray(18, '\0');
        } else {
            a.payload.append(char(it->second.points.size()));
            QByteArray name = it->second.name.left(16);
            name.append(QByteArray(17 - name.size(), '\0'));
            a.payload.append(name);
        }
        return a;
    });

    // 0x04: the whole plan.
    m_emulator.setHandler(0x04, [state, slotOf](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        const int slot = slotOf(r);
        Answer a;
        // A raw payload wins over the stored plan and is looked up before the slot is checked, so
        // it also works for empty or out-of-range slots.
        if (const auto raw = state->rawPlans.find(slot); raw != state->rawPlans.end()) {
            a.payload = raw->second;
            return a;
        }
        const auto it = state->plans.find(slot);
        a.payload = planPayload(it == state->plans.end() || !state->validSlot(slot) ? std::nullopt
                                                                                     : std::optional(it->second));
        return a;
    });

    // 0x17: the additional plan: a byte, then modulation and parameter word
    // of every point; nothing for an empty slot.
    m_emulator.setHandler(0x17, [state, slotOf](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        if (!hasExtraPlans(state->type))
            return std::nullopt;
        const auto it = state->plans.find(slotOf(r));
        Answer a;
        if (it != state->plans.end() && state->validSlot(it->first)) {
            // The count leads, then three bytes a point: three points make 10 bytes. An empty slot
            // leaves the payload without even the count.
            a.payload.append(char(it->second.points.size()));
            for (const PlanPoint& pt : it->second.points) {
                a.payload.append(char(pt.modulation));
                appendWord(a.payload, pt.params);
            }
        }
        return a;
    });

    // 0x05 and 0x1F: plan number and size word; verdict 1 when it does not fit.
    // The size word of 0x1F must be the one its plan was announced with.
    RqEmulator* meter = &m_emulator;
    const auto announcement = [state, meter](uint8_t command) {
        return [state, meter, command](const Request& r) -> std::optional<Answer> {
            std::lock_guard lock(state->mutex);
            if (command == 0x1F && !hasExtraPlans(state->type))
                return std::nullopt;
            if (r.params.size() < 3)
                return std::nullopt;
            const int slot = at(r.params, 0);
            const int size = at(r.params, 1) | (at(r.params, 2) << 8);
            if (command == 0x05) {
                // Remembered even when the announcement is refused, as the size checks of 0x1F and
                // 0x06 compare with the latest 0x05 for the slot.
                state->announcedSizes[slot] = size;
            } else if (const auto a = state->announcedSizes.find(slot);
                       a != state->announcedSizes.end() && a->second != size) {
                // A violation is only reported; the verdict does not depend on it. The mutex is
                // held during the call, so addViolation must not lead back into this responder.
                meter->addViolation(QStringLiteral("the additional plan %1 was announced with the size word %2, "
                                                   "its plan with %3")
                                        .arg(slot)
                                        .arg(size)
                                        .arg(a->second));
            }
            bool refused = state->refused.count(command) > 0 || !state->validSlot(slot);
            if (command == 0x05) {
                // With a memory of 500 and slots 1 and 2 taking 250 each, announcing 250 for slot
                // 1 fits (250 + 250), while 375 is refused (250 + 375). Exactly full is accepted.
                refused = refused || state->used(slot) + size > state->memory;
                // There is one pending plan at a time: a new announcement replaces the earlier
                // one, and a refused one cancels it.
                state->announcedPlan = refused ? std::nullopt : std::optional(slot);
                if (!refused)
                    state->sizes[slot] = size;
            } else {
                // The additional plan needs a stored plan to attach to, so its 0x1F must follow
                // the plan's 0x06. It is not tested against the memory and reserves nothing
                // itself.
                refused = refused || !state->plans.count(slot);
                state->announcedExtra = refused ? std::nullopt : std::optional(slot);
            }
            state->writes.push_back({command, slot, size, refused});
            return verdict(refused);
        };
    };
    m_emulator.setHandler(0x05, announcement(0x05));
    m_emulator.setHandler(0x1F, announcement(0x1F));

    // 0x06: plan number, count, name, points. The short answer is sent
    // whatever came; a block that was not announced or does not parse
    // changes nothing.
    // The announcement's size word must be the body rounded up to 125 bytes,
    // with the additional plan's share (3 bytes a point and the count) on
    // the types that add it.
    m_emulator.setHandler(0x06, [state, meter](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        Answer a;
        a.payload.append('\0');
        if (r.params.size() < 2)
            return a;
        const int slot = at(r.params, 0);
        const bool announced = state->announcedPlan == slot;
        // One announcement covers one block: it is used up even when the block names another slot,
        // so a repeated 0x06 needs a new 0x05. Blocks under two bytes return earlier and leave it
        // pending.
        state->announcedPlan.reset();
        state->writes.push_back({0x06, slot, 0, !announced});
        if (!announced)
            return a;
        const int count = at(r.params, 1);
        // The slot byte is not part of the body; what remains matches planPayload, so both sides
        // round the same number of bytes.
        const int body = int(r.params.size()) - 1;
        int expected = roundUp(body);
        if (state->type == 120 || state->type == 136)
            expected += roundUp(3 * count + 1);
        expected &= 0xFFFF;
        if (const int announcedSize = state->announcedSizes[slot]; announcedSize != expected) {
            meter->addViolation(QStringLiteral("plan %1 was announced with the size word %2; its body of %3 bytes "
                                               "and %4 points on type %5 needs %6")
                                    .arg(slot)
                                    .arg(announcedSize)
                                    .arg(body)
                                    .arg(count)
                                    .arg(state->type)
                                    .arg(expected));
        }
        qsizetype pos = 2;
        const auto name = nameAt(r.params, pos);
        if (!name)
            return a;
        Plan plan;
        plan.name = *name;
        for (int i = 0; i < count; ++i) {
            // Makes sure the four fixed bytes of the point are there before they are read; nameAt
            // then checks for the name's end.
            if (pos + 4 > r.params.size())
                return a;
            PlanPoint pt;
            pt.freq = uint16_t(at(r.params, pos) | (at(r.params, pos + 1) << 8));
            pt.noise = at(r.params, pos + 2);
            pt.band = at(r.params, pos + 3);
            pos += 4;
            const auto pointName = nameAt(r.params, pos);
            if (!pointName)
                return a;
            pt.name = *pointName;
            plan.points.push_back(pt);
        }
        // Left-over bytes mean the count and the points disagree, so the whole block is dropped.
        // The plan is built apart and stored only after this test, so a bad block cannot leave
        // half a plan.
        if (pos != r.params.size())
            return a;
        // Replaces the whole plan, including the modulation and parameter values of its points;
        // these start afresh until a 0x20 sets them.
        state->plans[slot] = plan;
        return a;
    });

    // 0x20: plan number, point count, three bytes a point.
    m_emulator.setHandler(0x20, [state](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        if (!hasExtraPlans(state->type))
            return std::nullopt;
        Answer a;
        a.payload.append('\0');
        if (r.params.size() < 2)
            return a;
        const int slot = at(r.params, 0);
        const bool announced = state->announcedExtra == slot;
        state->announcedExtra.reset();
        state->writes.push_back({0x20, slot, 0, !announced});
        const int n = at(r.params, 1);
        const auto it = state->plans.find(slot);
        // The length must match the count exactly: 15 points need 2 + 45 = 47 bytes.
        if (!announced || it == state->plans.end() || r.params.size() != 2 + 3 * n)
            return a;
        // Stops at the shorter of the two counts: surplus entries are ignored, and points without
        // an entry keep their values.
        for (int i = 0; i < n && i < int(it->second.points.size()); ++i) {
            PlanPoint& pt = it->second.points[std::size_t(i)];
            pt.modulation = at(r.params, 2 + 3 * i);
            pt.params = uint16_t(at(r.params, 3 + 3 * i) | (at(r.params, 4 + 3 * i) << 8));
        }
        return a;
    });

    // 0x16: kind and number; kind 1 deletes a plan.
    m_emulator.setHandler(0x16, [state](const Request& r) -> std::optional<Answer> {
        Handler other;
        {
            std::lock_guard lock(state->mutex);
            if (r.params.size() < 2)
                return std::nullopt;
            const int kind = at(r.params, 0);
            const int number = at(r.params, 1);
            if (kind == 1) {
                const bool refused = state->refused.count(0x16) > 0 || !state->validSlot(number);
                state->writes.push_back({0x16, number, 0, refused});
                // Deleting an empty slot succeeds as well. Erasing the size gives the plan's
                // memory back to later announcements.
                if (!refused) {
                    state->plans.erase(number);
                    state->sizes.erase(number);
                }
                return verdict(refused);
            }
            other = state->otherDelete;
        }
        // Called after the lock is released, on a copy of the handler, so it may use this
        // responder without a deadlock. With no handler set, the other kinds are answered as
        // deleted.
        return other ? other(r) : std::optional(verdict(false));
    });

    // 0x19: the 64-byte header and 8 bytes a channel.
    m_emulator.setHandler(0x19, [state](const Request&) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        if (!hasTvSystem(state->type))
            return std::nullopt;
        Answer a;
        // Checked after the type, so unlike a raw plan payload this one does not get past the test
        // for types without a TV system.
        if (state->rawTv) {
            a.payload = *state->rawTv;
            return a;
        }
        a.payload = state->tv.header;
        for (const QByteArray& c : state->tv.channels)
            a.payload.append(c);
        return a;
    });

    // 0x1A: ready to receive the TV system?
    m_emulator.setHandler(0x1A, [state](const Request&) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        if (!hasTvSystem(state->type))
            return std::nullopt;
        const bool refused = state->refused.count(0x1A) > 0;
        // A refusal also cancels an earlier accepted announcement.
        state->tvAnnounced = !refused;
        state->writes.push_back({0x1A, 0, 0, refused});
        return verdict(refused);
    });

    // 0x1B: the header and the channels; stored when it was announced and
    // its channels are whole records.
    m_emulator.setHandler(0x1B, [state](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(state->mutex);
        if (!hasTvSystem(state->type))
            return std::nullopt;
        const bool announced = state->tvAnnounced;
        state->tvAnnounced = false;
        // A bare 64-byte header passes and stores a system without channels. The count byte in the
        // header is not compared with the number of records; the default system makes 64 + 101 * 8
        // = 872 bytes.
        const bool whole = r.params.size() >= 64 && (r.params.size() - 64) % 8 == 0;
        state->writes.push_back({0x1B, 0, 0, !announced || !whole});
        if (announced && whole) {
            TvSystemImage tv;
            tv.header = r.params.left(64);
            for (qsizetype p = 64; p < r.params.size(); p += 8)
                tv.channels.push_back(r.params.mid(p, 8));
            state->tv = tv;
        }
        Answer a;
        a.payload.append('\0');
        return a;
    });
}

void PlanResponder::setDeviceType(uint8_t type, bool loadDefaults)
{
    std::lock_guard lock(m_state->mutex);
    m_state->type = type;
    // Without defaults, plans and their sizes stay as they were worked out for the former type.
    // Going from 32 to 16 slots hides slots 17 to 32 from requests, yet they still count as used
    // memory.
    if (!loadDefaults)
        return;
    m_state->plans = defaultPlans(type);
    m_state->sizes.clear();
    for (const auto& [slot, plan] : m_state->plans)
        m_state->sizes[slot] = sizeWordOf(plan, type);
    m_state->tv = defaultTvSystem();
}

uint8_t PlanResponder::deviceType() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->type;
}

int PlanResponder::slotCount() const
{
    return slotsOf(deviceType());
}

void PlanResponder::setPlan(int slot, std::optional<Plan> plan)
{
    std::lock_guard lock(m_state->mutex);
    if (plan) {
        // The size must be worked out before the plan is moved from. No memory or slot check
        // applies here, so a test can set up states that a write would be refused.
        m_state->sizes[slot] = sizeWordOf(*plan, m_state->type);
        m_state->plans[slot] = std::move(*plan);
    } else {
        m_state->plans.erase(slot);
        m_state->sizes.erase(slot);
    }
}

std::optional<Plan> PlanResponder::plan(int slot) const
{
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->plans.find(slot);
    // Returns what is stored even when the slot is out of range for the current type, where a
    // request would get an empty plan.
    return it == m_state->plans.end() ? std::nullopt : std::optional(it->second);
}

std::map<int, Plan> PlanResponder::plans() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->plans;
}

void PlanResponder::clearPlans()
{
    std::lock_guard lock(m_state->mutex);
    // The TV system stays, so measuring falls back to its channels afterwards.
    m_state->plans.clear();
    m_state->sizes.clear();
}

void PlanResponder::setTvSystem(const TvSystemImage& system)
{
    std::lock_guard lock(m_state->mutex);
    m_state->tv = system;
}

TvSystemImage PlanResponder::tvSystem() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->tv;
}

void PlanResponder::setMemory(int bytes)
{
    std::lock_guard lock(m_state->mutex);
    // Affects later announcements only; plans already stored stay even when they exceed the new
    // limit.
    m_state->memory = bytes;
}

int PlanResponder::memoryUsed() const
{
    std::lock_guard lock(m_state->mutex);
    // No valid slot is -1, so nothing is left out of the sum.
    return m_state->used(-1);
}

void PlanResponder::setRefusal(uint8_t command, bool on)
{
    std::lock_guard lock(m_state->mutex);
    if (on)
        m_state->refused.insert(command);
    else
        m_state->refused.erase(command);
}

void PlanResponder::setRawPlanPayload(int slot, std::optional<QByteArray> payload)
{
    std::lock_guard lock(m_state->mutex);
    if (payload)
        m_state->rawPlans[slot] = *payload;
    else
        m_state->rawPlans.erase(slot);
}

void PlanResponder::setRawTvPayload(std::optional<QByteArray> payload)
{
    std::lock_guard lock(m_state->mutex);
    m_state->rawTv = std::move(payload);
}

void PlanResponder::setOtherDeleteHandler(Handler handler)
{
    std::lock_guard lock(m_state->mutex);
    m_state->otherDelete = std::move(handler);
}

std::vector<PlanWrite> PlanResponder::writes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->writes;
}

void PlanResponder::clearWrites()
{
    std::lock_guard lock(m_state->mutex);
    m_state->writes.clear();
}

} // namespace emu
