/*
 * Builds a canned profile for a device type and serves it through handlers registered in the
 * emulator. The constructor creates the plan responder, stores the profile and then registers the
 * three identity commands. Each handler reads the stored profile under a mutex when a request
 * arrives, so setProfile takes effect from the next request without registering anything again.
 */
#include "RqProfiles.h"

namespace emu {

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(uint8_t(v)));
    return b;
}

// Base block of a two-piece meter: modification 02.05.01, serial 12 34 56,
// software 01.02.03.04.
QByteArray base31()
{
    return bytes({0x02, 0x05, 0x01, 0x12, 0x34, 0x56, 0x01, 0x02, 0x03, 0x04});
}

// Identity block of a one-piece meter: series 9, modification 3, an unused
// byte, the serial 12345678 packed (C3 56 2E), software 2.0.3.2, the serial
// text with its terminating zero padded to 13 bytes.
QByteArray base32()
{
    QByteArray b = bytes({0x09, 0x03, 0x00, 0xC3, 0x56, 0x2E, 0x02, 0x00, 0x03, 0x02});
    // Ten bytes, eight digits and five zeros make the 23 bytes of this block.
    b.append("12345678", 8);
    b.append(QByteArray(5, '\0'));
    return b;
}

} // namespace

std::vector<uint8_t> deviceTypes()
{
    return {24, 120, 136, 144, 145, 146};
}

DeviceProfile profileFor(uint8_t type)
{
    DeviceProfile p;
    p.type = type;
    p.state = bytes({0x01, 0x00, 0x00});
    switch (type) {
    case 24:
        p.module = bytes({0x01, 0x03, 0x0A, 0x1B, 0xC2});
        p.base = base31();
        p.state = bytes({0x02, 0x01, 0x03});
        p.model = "RQ311";
        p.maxPlanCount = 32;
        p.loggerPages = 112;
        break;
    case 120:
        p.module = bytes({0x07, 0x04, 0x0A, 0x1B, 0xC3});
        p.base = base31();
        p.model = "RQ317";
        p.maxPlanCount = 32;
        p.loggerPages = 112;
        break;
    case 136:
        p.module = bytes({0x08, 0x05, 0x0A, 0x1B, 0xC4});
        p.base = base31();
        p.model = "RQ318";
        p.maxPlanCount = 32;
        p.loggerPages = 112;
        break;
    case 144:
    case 145:
    case 146:
        // 0x90 is 144, so the first byte equals the type itself: 146 gives 0x92.
        p.module = bytes({0x90 + (type - 144), 0x01, 0x00, 0x12, 0x34});
        p.base = base32();
        p.model = type == 144 ? "RQ32A" : type == 145 ? "RQ32C" : "RQ32T";
        p.maxPlanCount = 16;
        p.loggerPages = 130;
        break;
    // An unlisted type still gets blocks of valid length, but an empty model name, no plans and no
    // logger pages.
    default:
        p.module = bytes({0x01, 0x00, 0x00, 0x00, 0x00});
        p.base = base31();
        break;
    }
    p.spectrumPages = type == 24 || type == 120 || type == 136;
    p.digitalPageValues = type == 120 || type == 136 || type == 145 || type == 146;
    return p;
}

DeviceProfile oldModuleProfile()
{
    DeviceProfile p = profileFor(24);
    // Only the module code changes; the type stays 24, so the 0x10 answer still reports 24.
    p.module[0] = char(90);
    return p;
}

ProfileResponder::ProfileResponder(RqEmulator& emulator, const DeviceProfile& profile)
    : m_emulator(emulator)
    , m_state(std::make_shared<State>())
    , m_plans(std::make_unique<PlanResponder>(emulator, profile.type))
{
    setProfile(profile);
    // One factory serves three commands: the member pointer picks the block to send, and typed
    // adds the profile's type to the answer. The handlers share ownership of the state, so it
    // stays alive as long as they do.
    const auto answer = [state = m_state](QByteArray DeviceProfile::*field, bool typed) {
        return [state, field, typed](const Request&) {
            std::lock_guard lock(state->mutex);
            Answer a;
            a.payload = state->profile.*field;
            if (typed)
                a.type = state->profile.type;
            return std::optional<Answer>(a);
        };
    };
    m_emulator.setHandler(0x0F, answer(&DeviceProfile::module, false));
    m_emulator.setHandler(0x10, answer(&DeviceProfile::base, true));
    m_emulator.setHandler(0x11, answer(&DeviceProfile::state, false));
}

void ProfileResponder::setProfile(const DeviceProfile& profile)
{
    {
        // The lock ends with this block, before the emulator and the plan responder are called.
        std::lock_guard lock(m_state->mutex);
        m_state->profile = profile;
    }
    m_emulator.setDeviceType(profile.type);
    // A profile of the same type keeps the current plans, including any a test has changed.
    if (m_plans->deviceType() != profile.type)
        m_plans->setDeviceType(profile.type);
}

DeviceProfile ProfileResponder::profile() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->profile;
}

} // namespace emu
