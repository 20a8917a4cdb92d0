#pragma once
// The channel plans and the TV system of an emulated meter: plan slots (32 on
// the two-piece meters, 16 on the one-piece ones, some of them empty), the
// additional plans (the tuning of every point) on the models that measure
// digital channels, and one TV system on the models that keep their own. It
// answers the plan reads (0x03, 0x04, 0x17), the plan writes (0x05, 0x06,
// 0x1F, 0x20), the plan deletion (0x16 of kind 1) and the TV system commands
// (0x19, 0x1A, 0x1B), so a later read returns what was written. A memory of
// a set size refuses an announcement that does not fit.
//
// The bytes are laid out here on their own, not with the program's records,
// so that a mistake on one side is not mirrored on the other.
#include "RqEmulator.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace emu {

struct PlanPoint {
    uint16_t freq = 0;      // packed: whole MHz, eighths << 10, 0x8000 digital
    uint8_t noise = 0;      // noise offset, sign and magnitude in 1/8 MHz
    uint8_t band = 0;       // bandwidth, 1/8 MHz
    QByteArray name;        // without its zero byte
    uint8_t modulation = 0; // tuning, kept by the additional plan
    uint16_t params = 0;
    bool operator==(const PlanPoint&) const = default;
};

struct Plan {
    QByteArray name;        // without its zero byte, at most 16 bytes
    std::vector<PlanPoint> points;
    bool operator==(const Plan&) const = default;
};

struct TvSystemImage {
    QByteArray header = QByteArray(64, '\0');   // byte 0 the channel count as the meter holds it
    std::vector<QByteArray> channels;           // 8 bytes each
    bool operator==(const TvSystemImage&) const = default;
};

// One write or deletion the meter was asked for.
struct PlanWrite {
    uint8_t command = 0;    // 0x05, 0x06, 0x1F, 0x20, 0x16 (kind 1), 0x1A, 0x1B
    int number = 0;         // plan number (0 for the TV system)
    int sizeWord = 0;       // of an announcement
    bool refused = false;
};

class PlanResponder {
public:
    // The plans and the TV system of that model.
    PlanResponder(RqEmulator& emulator, uint8_t deviceType);

    // Another model: its slot count and what it answers. loadDefaults also
    // puts that model's plans and TV system in.
    void setDeviceType(uint8_t type, bool loadDefaults = true);
    uint8_t deviceType() const;
    int slotCount() const;

    void setPlan(int slot, std::optional<Plan> plan);
    std::optional<Plan> plan(int slot) const;
    std::map<int, Plan> plans() const;
    void clearPlans();
    void setTvSystem(const TvSystemImage& system);
    TvSystemImage tvSystem() const;

    // Bytes of plan memory (the size words of the stored plans count); an
    // announcement that does not fit is refused. Ample by default.
    void setMemory(int bytes);
    int memoryUsed() const;
    // Refuses every announcement of this command (0x05, 0x1F, 0x1A) or
    // deletion (0x16), as a meter that has no room or cannot do it.
    void setRefusal(uint8_t command, bool on);
    // Answers the plan read (0x04) of a slot with this payload instead.
    void setRawPlanPayload(int slot, std::optional<QByteArray> payload);
    // Answers the TV system read (0x19) with this payload instead.
    void setRawTvPayload(std::optional<QByteArray> payload);
    // Deletions of other kinds (Data Logger pages) go to this handler; by
    // default they are done.
    void setOtherDeleteHandler(Handler handler);

    std::vector<PlanWrite> writes() const;
    void clearWrites();

    // The model's plans: every slot but each fourth one holds a plan of
    // 8 to 47 points, a third of them digital with their tuning where the
    // model keeps it.
    static std::map<int, Plan> defaultPlans(uint8_t type);
    // 60 channels 8 MHz apart from 49.75 MHz, 6.5 MHz audio offset.
    static TvSystemImage defaultTvSystem();
    // Plan slots, additional plans, TV system of a model.
    static int slotsOf(uint8_t type);
    static bool hasExtraPlans(uint8_t type);
    static bool hasTvSystem(uint8_t type);
    // The payload of the 0x04 answer for a plan (count, name, points).
    static QByteArray planPayload(const std::optional<Plan>& plan);
    // The size word the meter expects for a plan: its body rounded up to
    // 125 bytes, plus the additional plan's share on types 120 and 136.
    static int sizeWordOf(const Plan& plan, uint8_t type);

private:
    struct State;
    RqEmulator& m_emulator;
    std::shared_ptr<State> m_state;
};

} // namespace emu
