#pragma once
// The channel plans and the TV system of an emulated meter: plan slots (32 on
// the two-piece meters, 16 on the one-piece ones, some of them empty), the
// additional plans (the tuning of every point) on the models that measure
// digital channels, and one TV system. It answers the plan reads (0x03, 0x04,
// 0x17), the plan writes (0x05, 0x06, 0x1F, 0x20), the plan deletion (0x16
// of kind 1) and, on the models that keep a TV system of their own, the TV
// system commands (0x19, 0x1A, 0x1B), so a later read returns what was
// written. A memory of a set size refuses an announcement that does not fit.
//
// It is also the plan memory the scan commands measure from: the channel
// levels and the channel scan of plan p measure the points of plan p, and of
// plan 0 or an empty slot the channels of the TV system (on a meter without
// a TV system of its own the image stands for its built-in one, "B/G").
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

// A TV system as the meter keeps it: a 64-byte header (channel count, audio
// carrier offset, parameters, name at byte 47) and 8 bytes a channel
// (vision carrier and width in 1/8 MHz, a spare byte, four name characters).
struct TvSystemImage {
    QByteArray header = QByteArray(64, '\0');   // byte 0 the channel count as the meter holds it
    std::vector<QByteArray> channels;           // 8 bytes each
    bool operator==(const TvSystemImage&) const = default;
};

// One channel of a TV system, unpacked.
struct TvChannel {
    int visionIndex = 0;    // FreqIndex (1/8 MHz) of the vision carrier
    uint8_t width = 64;     // 1/8 MHz
    QByteArray name;        // at most 4 bytes
    bool operator==(const TvChannel&) const = default;
};

// The image of a system of that name (at most 16 bytes), audio carrier
// offset (1/8 MHz above the vision carrier) and channels; the parameters in
// between are a recognisable pattern the program passes on unchanged.
TvSystemImage makeTvSystem(const QByteArray& name, uint8_t audioShift, const std::vector<TvChannel>& channels);
// The channels of an image.
std::vector<TvChannel> tvChannelsOf(const TvSystemImage& system);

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

    // The points the channel levels and the channel scan of a plan byte
    // measure: the points of that plan, or the TV system's channels (vision
    // carriers, analogue) for plan 0, an empty slot or no plan.
    std::vector<MeasuringPoint> measuringPoints(int planByte) const;
    // The points of a plan or of a TV system.
    static std::vector<MeasuringPoint> pointsOf(const Plan& plan);
    static std::vector<MeasuringPoint> pointsOf(const TvSystemImage& system);

    // The model's plans: every slot but each fourth one holds a plan of
    // 8 to 47 points on every other channel the emulator's cable carries
    // (ScanResponder::defaultChannels()), each plan a channel or two
    // further up; its digital channels are digital points, at the centre of
    // their band, with their tuning where the model keeps it.
    static std::map<int, Plan> defaultPlans(uint8_t type);
    // "B/G" as the meters leave the factory: E2..E12, S1..S41 and 21..69,
    // 101 channels, 7 MHz wide below 300 MHz and 8 MHz above, audio carrier
    // 5.5 MHz above the vision carrier.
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
