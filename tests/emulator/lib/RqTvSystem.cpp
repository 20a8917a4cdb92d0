/*
 * Keeps one TV system and lays it out as the bytes of the answer to request 0x19. The constructor
 * registers a handler that encodes the state at each request, so a system set later shows in the
 * next answer. A mutex guards the state shared by handler and accessors.
 */
#include "RqTvSystem.h"

namespace emu {

namespace {

constexpr uint8_t kReadTvSystem = 0x19;

int eighths(double mhz)
{
    // Adding 0.5 rounds to the nearest eighth for positive values: 48.25 MHz gives 386.
    return int(mhz * 8 + 0.5);
}

} // namespace

TvSystemResponder::TvSystemResponder(RqEmulator& emulator, TvSystem system)
    : m_emulator(emulator), m_state(std::make_shared<State>())
{
    m_state->system = std::move(system);
    // Held weakly: once the responder is gone the lock fails and the request gets no answer.
    std::weak_ptr<State> weak = m_state;
    m_emulator.setHandler(kReadTvSystem, [weak](const Request&) -> std::optional<Answer> {
        const auto state = weak.lock();
        if (!state)
            return std::nullopt;
        std::lock_guard lock(state->mutex);
        Answer a;
        a.payload = Bytes(state->system);
        return a;
    });
}

void TvSystemResponder::setSystem(TvSystem system)
{
    std::lock_guard lock(m_state->mutex);
    m_state->system = std::move(system);
}

TvSystem TvSystemResponder::system() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->system;
}

QByteArray TvSystemResponder::Bytes(const TvSystem& system)
{
    QByteArray header(64, '\0');
    header[0] = char(uint8_t(system.channels.size()));
    header[1] = char(system.audioShift);
    // Parameters of the instrument: a recognisable pattern, passed on unchanged.
    for (int i = 2; i < 47; ++i)
        header[i] = char(i);
    // The name takes bytes 47 to 62 at most; a shorter one keeps the zero padding.
    const QByteArray name = system.name.left(16);
    for (int i = 0; i < name.size(); ++i)
        header[47 + i] = name[i];
    QByteArray out = header;
    for (const TvChannel& c : system.channels) {
        QByteArray rec(8, '\0');
        // Low byte first: 855.25 MHz is 6842 = 0x1ABA, sent as BA 1A.
        rec[0] = char(c.visionIndex & 0xFF);
        rec[1] = char((c.visionIndex >> 8) & 0xFF);
        rec[2] = char(c.width);
        rec[3] = 0;
        const QByteArray n = c.name.left(4);
        for (int i = 0; i < n.size(); ++i)
            rec[4 + i] = n[i];
        out += rec;
    }
    return out;
}

TvSystem TvSystemResponder::defaultSystem()
{
    TvSystem s;
    s.name = "B/G";
    s.audioShift = 44;
    // The carrier advances with n: E2 is 48.25, E3 55.25, E4 62.25 MHz.
    const auto add = [&s](const char* prefix, int first, int last, double carrier, double step, uint8_t width) {
        for (int n = first; n <= last; ++n, carrier += step)
            s.channels.push_back({eighths(carrier), width, QByteArray(prefix) + QByteArray::number(n)});
    };
    add("E", 2, 4, 48.25, 7, 56);
    add("S", 1, 10, 105.25, 7, 56);
    add("E", 5, 12, 175.25, 7, 56);
    add("S", 11, 20, 231.25, 7, 56);
    add("S", 21, 41, 303.25, 8, 64);
    add("", 21, 69, 471.25, 8, 64);
    return s;
}

} // namespace emu
