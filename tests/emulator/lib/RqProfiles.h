#pragma once
// What an emulated meter says about itself: one profile per device type with
// its module block (0x0F), base or identity block (0x10, the type in header
// byte 1) and device state (0x11). The bytes are written out here by hand,
// not made with the program's own packing, so that a mistake there shows.
// A meter also holds its channel plans and TV system: the responder of a
// profile answers those commands too, with the plans of its model.
#include "RqEmulator.h"
#include "RqPlans.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

struct DeviceProfile {
    uint8_t type = 24;
    QByteArray module;      // 5 bytes: code, modification, serial[3]
    QByteArray base;        // 10 bytes (two-piece) or 23 bytes (one-piece)
    QByteArray state;       // 3 bytes: plan, TV system, audio carrier
    // What the program should make of the type.
    const char* model = "";
    int maxPlanCount = 0;
    int loggerPages = 0;
    // The Data Logger: spectrum pages (two-piece meters) and digital values
    // in channel pages (the models that measure digital channels).
    bool spectrumPages = false;
    bool digitalPageValues = false;
};

// The six device types: 24, 120, 136 (two-piece), 144, 145, 146 (one-piece).
std::vector<uint8_t> deviceTypes();
DeviceProfile profileFor(uint8_t type);
// The unsupported old channel module: a type-24 meter with module code 90.
DeviceProfile oldModuleProfile();

// Answers 0x0F, 0x10 and 0x11 from a profile that can be changed while the
// emulator runs, and the plan and TV system commands from the plans of the
// profile's model (a new profile brings its model's plans).
class ProfileResponder {
public:
    ProfileResponder(RqEmulator& emulator, const DeviceProfile& profile);
    void setProfile(const DeviceProfile& profile);
    DeviceProfile profile() const;
    PlanResponder& plans() { return *m_plans; }

private:
    struct State {
        mutable std::mutex mutex;
        DeviceProfile profile;
    };
    RqEmulator& m_emulator;
    std::shared_ptr<State> m_state;
    std::unique_ptr<PlanResponder> m_plans;
};

} // namespace emu
