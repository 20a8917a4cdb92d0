/*
 * Installs handlers on the emulator that play a demodulator: a start sets the modulation and
 * parameters, status polls count up to lock, and the error figures and samples are computed from
 * that state. The handlers run on the emulator's thread while a test changes settings or reads the
 * state, so both sides go through one mutex. The handlers own the shared block jointly with the
 * responder and stay valid after it is gone. The samples are a pure function of modulation and
 * index, so a test can work out what was sent.
 */
#include "RqDigital.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace emu {

namespace {

// The low byte goes first: 345 (0x0159) is sent as 59 01.
void appendWord(QByteArray& b, int v)
{
    b.append(char(uint8_t(v & 0xFF)));
    b.append(char(uint8_t((v >> 8) & 0xFF)));
}

// Points per side of the square the modulation's points lie in: QAM 16, 32,
// 64, 128, 256 (the cross forms leave their corners out) and COFDM QPSK,
// QAM16, QAM64.
int sideOf(int modulation)
{
    switch (modulation) {
    case 1: return 4;
    case 2: return 6;
    case 3: return 8;
    case 4: return 12;
    case 5: return 16;
    case 6: return 2;
    case 7: return 4;
    case 8: return 8;
    default: return 0;
    }
}

// Where level j (0 .. side - 1) of a modulation lies, in sample steps from
// the centre. QAM points lie at the centres of the diagram's cells (128
// steps across: 4 cells for QAM 16, 8 for QAM 32 and 64, 16 for QAM 128 and
// 256); COFDM points on its grid lines (+-60 for QPSK, +-27 and +-81 for
// QAM16, +-13 .. +-91 for QAM64).
int levelOf(int modulation, int side, int j)
{
    // Gives odd numbers placed evenly about zero: for side 8, j = 0 .. 7 becomes -7, -5 .. 5, 7,
    // which the factor 8 spreads over -56 .. 56.
    const int odd = 2 * j - (side - 1);
    switch (modulation) {
    case 1: return odd * 16;
    case 2:
    case 3: return odd * 8;
    case 4:
    case 5: return odd * 4;
    case 6: return odd * 60;
    case 7: return odd * 27;
    case 8: return odd * 13;
    default: return 0;
    }
}

bool cornerOfCross(int side, int x, int y)
{
    // Width of the corner squares left out: 6 x 6 less 4 x 1 gives 32 points, 12 x 12 less 4 x 4
    // gives 128. Other sides have none.
    const int c = side == 6 ? 1 : side == 12 ? 2 : 0;
    const auto edge = [side, c](int v) { return v < c || v >= side - c; };
    return c > 0 && edge(x) && edge(y);
}

} // namespace

DigitalResponder::DigitalResponder(RqEmulator& emulator, bool cofdm)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->cofdm = cofdm;
    const auto shared = m_shared;
    emulator.setHandler(0x1C, [shared](const Request& r) -> std::optional<Answer> {
        std::lock_guard lock(shared->mutex);
        State& s = shared->state;
        ++s.starts;
        s.lastStart = r.params;
        Answer a;
        a.payload.append(char(shared->verdict));
        // A start counts as good with ten parameter bytes, the first being 4. A malformed one is
        // refused with verdict 1 even when the test set verdict 0, and it leaves the demodulator
        // stopped.
        if (shared->verdict != 0 || r.params.size() != 10 || uint8_t(r.params.at(0)) != 0x04) {
            s.started = false;
            if (shared->verdict == 0)
                a.payload[0] = char(1);
            return a;
        }
        s.started = true;
        s.polls = 0;
        const uint8_t mod = uint8_t(r.params.at(3));
        const uint16_t params = uint16_t(uint8_t(r.params.at(4)) | (uint8_t(r.params.at(5)) << 8));
        // Zero in the request stands for automatic; the choice made here is what the later status
        // answers report and what the samples are drawn from.
        s.modulation = mod != 0 ? mod : (shared->cofdm ? 8 : 3);
        s.params = params != 0 ? params : (shared->cofdm ? kCofdmWord : kSymbolRate);
        return a;
    });
    emulator.setHandler(0x21, [shared](const Request&) -> std::optional<Answer> {
        std::lock_guard lock(shared->mutex);
        State& s = shared->state;
        // The step count travels in four bits, so it is held to 1 .. 15. With 3 steps the sync
        // byte reads 0x31, 0x32, 0x33 over three polls, and the third already reports lock.
        const int steps = std::clamp(shared->lockAfter, 1, 15);
        if (s.started && s.polls < steps)
            ++s.polls;
        const bool locked = s.started && s.polls >= steps;
        Answer a;
        QByteArray& p = a.payload;
        p.append(char(locked ? 0x03 : (s.started ? 0x02 : 0x00)));
        p.append(char(locked ? (shared->cofdm ? 0 : 1) : 0));
        p.append(char(locked ? s.modulation : 0));
        appendWord(p, locked ? s.params : 0);
        p.append(char(0));
        p.append(char(0));
        p.append(char(kGainCode));
        p.append(char(uint8_t((steps << 4) | (s.started ? s.polls : 0))));
        p.append(char(0));
        return a;
    });
    emulator.setHandler(0x1D, [shared](const Request&) -> std::optional<Answer> {
        std::lock_guard lock(shared->mutex);
        const State& s = shared->state;
        const bool locked = s.started && s.polls >= std::clamp(shared->lockAfter, 1, 15);
        Answer a;
        QByteArray& p = a.payload;
        p.append(char(0));
        appendWord(p, locked ? kMer : 0);
        // ratioBytes gives the exponent first, but the answer carries the fraction byte before the
        // exponent, hence the swapped order below.
        const auto [e1, m1] = ratioBytes(locked ? kBer : 0.0f);
        const auto [e2, m2] = ratioBytes(locked ? kBer2 : 0.0f);
        p.append(char(m1));
        p.append(char(e1));
        p.append(char(m2));
        p.append(char(e2));
        appendWord(p, locked ? kErrorsPerRead : 0);
        appendWord(p, locked ? kNoiseMargin : 0);
        return a;
    });
    emulator.setHandler(0x1E, [shared](const Request& r) -> std::optional<Answer> {
        if (r.params.size() != 1)
            return std::nullopt;
        std::lock_guard lock(shared->mutex);
        State& s = shared->state;
        ++s.sampleReads;
        Answer a;
        a.status = 0x1E;
        a.payload.append(char(0));
        const int n = shared->pairs.value_or(uint8_t(r.params.at(0)));
        for (int k = 0; k < n; ++k) {
            // The index runs on across reads and starts, so successive answers continue the
            // sequence instead of repeating its beginning.
            const auto [i, q] = samplePoint(s.modulation, s.samplesSent++);
            a.payload.append(char(i));
            a.payload.append(char(q));
        }
        return a;
    });
    emulator.setHandler(0x26, [shared](const Request&) -> std::optional<Answer> {
        std::lock_guard lock(shared->mutex);
        State& s = shared->state;
        ++s.sampleReads;
        Answer a;
        a.status = 0x26;
        a.payload.append(char(0));
        a.payload.append(char(int8_t(shared->count1)));
        a.payload.append(char(int8_t(shared->count2)));
        // The counts go out as signed bytes, and a negative one adds no pairs: counts of -1 and
        // 120 are followed by 120 pairs.
        const int n = shared->pairs.value_or(std::max(0, shared->count1) + std::max(0, shared->count2));
        for (int k = 0; k < n; ++k) {
            const auto [i, q] = samplePoint(s.modulation, s.samplesSent++);
            a.payload.append(char(i));
            a.payload.append(char(q));
        }
        return a;
    });
}

void DigitalResponder::setLockAfter(int polls)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->lockAfter = polls;
}

void DigitalResponder::setStartVerdict(uint8_t verdict)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->verdict = verdict;
}

void DigitalResponder::setCofdmCounts(int count1, int count2)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->count1 = count1;
    m_shared->count2 = count2;
}

void DigitalResponder::setSamplePairs(std::optional<int> pairs)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->pairs = pairs ? std::optional(std::clamp(*pairs, 0, 510)) : std::nullopt;
}

DigitalResponder::State DigitalResponder::state() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->state;
}

std::pair<int8_t, int8_t> DigitalResponder::samplePoint(int modulation, int k)
{
    const int side = sideOf(modulation);
    // No known modulation, as before the first good start: the samples sit at the centre, and the
    // division by side below is avoided.
    if (side == 0)
        return {0, 0};
    // Symbols in a fixed order that visits every point; the cross forms skip
    // their corners.
    int symbol = k;
    int x = 0;
    int y = 0;
    for (;;) {
        const int cell = symbol % (side * side);
        x = cell % side;
        y = cell / side;
        if (!cornerOfCross(side, x, y))
            break;
        // Moves on to the next cell that is not a corner. For QAM 32, k = 0 is a corner and lands
        // on cell 1, the same as k = 1, so points after a corner come up more often.
        ++symbol;
    }
    // Noise around the point, the same for the same k: -2..2 each way, the
    // point itself most often (weights 1, 3, 8, 3, 1), so that the diagram
    // shows all its density colours.
    static constexpr int kSpread[16] = {-2, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2};
    uint32_t h = uint32_t(k) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const int i = levelOf(modulation, side, x) + kSpread[h & 15];
    const int q = levelOf(modulation, side, y) + kSpread[(h >> 4) & 15];
    // The outermost level is 91 and the noise adds at most 2, so the sum of 93 fits a signed byte.
    return {int8_t(i), int8_t(q)};
}

std::pair<uint8_t, uint8_t> DigitalResponder::ratioBytes(float ratio)
{
    // Takes bits 30-23 and 22-15 and drops the sign: 1.0 is 0x3F800000 and gives exponent 127,
    // fraction 0.
    const uint32_t bits = std::bit_cast<uint32_t>(ratio);
    return {uint8_t((bits >> 23) & 0xFF), uint8_t((bits >> 15) & 0xFF)};
}

} // namespace emu
