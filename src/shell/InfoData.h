#pragma once
// What the device information window shows, without the window: a copy of
// the instrument's identity as the device thread holds it, the texts of the
// window's fields decoded from it, the request cycle the window drives while
// it is open, and the arrangement of its groups for the connected device.
#include "device/DeviceIdentity.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

class TRQDeviceInterface;

// A copy of the identity members of the device thread. Taken on the
// user-interface thread inside one of the thread's calls (while it waits) or
// while it idles, so that nothing the thread writes is read while it writes.
struct TDeviceIdentity {
    uint8_t deviceType = 1;
    TModuleInfo module;
    TBaseInfo31 base31;
    TBaseInfo32 base32;
    int8_t devicePlan = 0;
    uint8_t deviceTvSystem = 0;
    uint8_t deviceState3 = 255;   // 255: no device state
    bool unsupported = false;
    // The name of the plan devicePlan in the thread's plan map; nothing when
    // the map holds no such plan.
    std::optional<QString> planName;
    // The thread's copy of the instrument's TV system: its name and its
    // audio-carrier offset (1/8 MHz).
    QString tvSystemName;
    uint8_t audioShift = 0;

    static TDeviceIdentity Of(TRQDeviceInterface& device);
};

// The texts of the window's read-only fields.
struct TInfoFields {
    QString Edit4 = QStringLiteral("TZ-31");   // type of the base module or device
    QString BaseMod, BaseSer, BaseSoft;
    QString ChType, ChMod, ChSerial;
    QString FPlan, TVSys, AudioEd;
};

namespace DeviceInfo {

// A number as two decimal digits at least ("05", "144", "-5").
QString TwoDigits(int value);

// The channel module group and the type of a one-piece instrument, from the
// module block. Module codes the program does not know change nothing.
void ShowModuleData(TInfoFields& f, const TDeviceIdentity& id);
// The base module group (the device group of a one-piece instrument).
void ShowBaseModule(TInfoFields& f, const TDeviceIdentity& id);
// The settings group: plan, TV system, audio carrier. The decimal separator
// is the one of the user's texts.
void ShowDeviceSettings(TInfoFields& f, const TDeviceIdentity& id, QChar decimalSeparator);
// The serial numbers of both modules from an identification just read: the
// base module's (or the device's) and the channel module's.
void RefreshSerialNumbers(TInfoFields& f, const TDeviceIdentity& id);

// Where the groups stand for a device (client coordinates of the window).
struct TInfoLayout {
    bool baseVisible = true;      // GroupBox1
    bool moduleVisible = true;    // GroupBox3
    bool settingsVisible = true;  // GroupBox2
    int baseTop = 8;
    int moduleTop = 137;
    int settingsTop = 240;
    int clientHeight = 344;
    // The caption of the first group, untranslated ("Base module" or "Device").
    const char* baseCaption = "Base module";
};
TInfoLayout ArrangeForDevice(uint8_t deviceType, bool unsupported);

// The requests the window hands out while it is open: module data (23),
// base module data (24), device state (25), then idle. A two-piece
// instrument fills the channel module's type and is asked once; a one-piece
// instrument never does and is asked round and round.
class TInfoCycle {
public:
    // What the next pass is handed; clearSlot: the window takes its request
    // handler out of the thread's slot (it has asked everything).
    struct Handout {
        int code = 0;
        bool clearSlot = false;
    };
    Handout Next(bool moduleTypeShown);
    // Which group a completed request refreshes.
    enum class Refresh { Module, Base, Settings };
    // The thread's request code at the completion (25 has cleared it to 0).
    Refresh Done(int code, bool unsupported);
    int Pending() const { return m_pending; }

private:
    int m_pending = 23;
};

} // namespace DeviceInfo
