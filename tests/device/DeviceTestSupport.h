#pragma once
// Shared pieces of the device-link tests: short time-outs, a recording
// stand-in for the main window, and a device object connected to the
// emulator over a real pseudo-terminal.
#include "RqEmulator.h"
#include "device/RQDeviceInterface.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace devtest {

// Short pauses; time-outs long enough for a loaded machine (tests that expect
// no answer cost one read constant each, so most faults used are quick ones).
inline Timing fastTiming()
{
    Timing t;
    t.pacingMs = 5;
    t.failurePauseMs = 1;
    t.lossPauseMs = 1;
    t.readIntervalMs = 100;
    t.readMultiplierMs = 2;
    t.readConstantMs = 1000;
    t.writeMultiplierMs = 2;
    t.writeConstantMs = 200;
    t.idleSleepMs = 1;
    t.portRetryMs = 1;
    t.channelHeaderPauseMs = 1;
    t.channelDonePauseMs = 1;
    t.tableEndPauseMs = 1;
    t.consoleIntervalMs = 20;
    t.consoleConstantMs = 60;
    t.consoleDrainMs = 3000;
    t.pageDataPauseMsPer1000Bytes = 10;
    return t;
}

class FakeHost : public TDeviceHost {
public:
    bool TrafficListVisible() const override { return visible; }
    void AppendTrafficLine(const QString& line) override { lines << line; }
    void ClearSerialLabel() override { ++serialLabelEmptied; }
    void ClearModelPanel() override { ++modelPanelCleared; }
    void ShowTvSystemsAction() override { ++tvActionShown; }
    void ResetDeviceLink() override {}
    void DisableDeviceActions() override {}
    void StorePortFailed() override {}

    bool visible = true;
    QStringList lines;
    int modelPanelCleared = 0;
    int tvActionShown = 0;
    int serialLabelEmptied = 0;
};

inline std::optional<emu::Answer> answerWith(QByteArray payload, uint8_t first = 0, uint8_t status = 0)
{
    emu::Answer a;
    a.first = first;
    a.status = status;
    a.payload = std::move(payload);
    return a;
}

// An emulator, a device object with its port open on it, and the host. A
// frame the program gets wrong fails its exchange at once (and the test at
// its end), so a faulty frame never makes a test retry until the runner's
// time-out.
class DeviceFixture : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(emulator.badFrames(), 0) << "the program sent a malformed frame"; }
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        device = std::make_unique<TRQDeviceInterface>(fastTiming());
        // The meter expects the pause the program is given.
        emulator.setPacing(device->FTiming.pacingMs);
        device->SetHost(&host);
        device->OnStatusChanged = [this](TDeviceStatus* s) { statuses << s->Text; };
        device->OnConnectionLost = [this](int) { ++lost; };
        device->OnNeedRequest = [this](TDeviceRequestBlock*) { ++needRequest; };
        device->CreateComm();
        device->FComm->SetPortName(emulator.portPath());
        device->FComm->Connect();
        // Device state: plan 3, TV system 1, audio 2.
        emulator.setHandler(dcDeviceState, [](const emu::Request&) {
            return answerWith(QByteArray("\x03\x01\x02", 3));
        });
    }

    // One exchange of the device state request.
    bool deviceState()
    {
        TExchange ex;
        ex.Command = dcDeviceState;
        ex.RequestTitle = "Device state (";
        return device->Exchange(ex);
    }

    emu::RqEmulator emulator;
    FakeHost host;
    std::unique_ptr<TRQDeviceInterface> device;
    QStringList statuses;
    int lost = 0;
    int needRequest = 0;
};

} // namespace devtest
