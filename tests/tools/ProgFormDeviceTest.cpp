// The loader opened the way the main window's command opens it: modally,
// with the device thread (scanning an instrument emulator) paused with its
// port closed. A meter that goes silent in the middle, Stop, the window
// closed; afterwards the device thread opens its port again and scans.
#include "LoaderTestSupport.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/RQDeviceInterface.h"

#include <QApplication>
#include <QTimer>

namespace {

using namespace loadertest;

class LoaderWithDevice : public LoaderWindow {
protected:
    void SetUp() override
    {
        LoaderWindow::SetUp();
        ASSERT_TRUE(instrument.ok()) << instrument.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(instrument, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(instrument);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(2000));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = instrument.portPath();
        owner->standingOnReset = drSpectrum;
    }
    void TearDown() override
    {
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
        LoaderWindow::TearDown();
    }
    // Runs script once the loader window is shown (modally, so from inside
    // its own event loop).
    static void whenLoaderOpen(QTimer& timer, const std::function<void(TFormProgFrm*)>& script)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&timer, script] {
            TFormProgFrm* f = openLoader();
            if (!f)
                return;
            timer.stop();
            script(f);
        });
        timer.start();
    }
    static TFormProgFrm* openLoader()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormProgFrm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    bool instrumentPortFree() const
    {
        serial::SerialPort p;
        return p.open(instrument.portPath());
    }

    emu::RqEmulator instrument;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

TEST_F(LoaderWithDevice, SilentMeterStopAndTheDeviceScansAgain)
{
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->blocks.size() >= 2; }));
    boot.setFaults(emu::BootFaults{5, -1});

    bool scriptRan = false;
    std::size_t framesWhileOpen = 0;
    QTimer timer;
    whenLoaderOpen(timer, [&](TFormProgFrm* f) {
        // Whatever happens below, the modal window closes in the end.
        struct CloseAtEnd {
            TFormProgFrm* form;
            ~CloseAtEnd()
            {
                if (form->RunActive())
                    form->ActionStop->Execute();
                form->close();
            }
        } closer{f};
        EXPECT_TRUE(device->Parked());
        EXPECT_FALSE(device->IsConnected());
        EXPECT_TRUE(instrumentPortFree()) << "the device thread has closed its port";
        framesWhileOpen = instrument.frames().size();

        f->BitBtn1->click();
        ASSERT_TRUE(waitFor([] { return promptVisible(); }));
        boot.powerOn();
        ASSERT_TRUE(waitFor([&] { return boot.silent() && f->ProgressBar1->value() == 5; }));
        EXPECT_TRUE(f->RunActive()) << "the run waits for the meter";
        f->BitBtn1->click();
        EXPECT_EQ(messages, QStringList{kNotComplete});
        EXPECT_EQ(instrument.frames().size(), framesWhileOpen) << "the device thread stayed parked";
        scriptRan = true;
    });
    TFirmwareLoaderServices s = services();
    s.mainPortName = boot.portPath();
    RunFirmwareLoader(nullptr, device.get(), std::move(s));
    ASSERT_TRUE(scriptRan);
    EXPECT_TRUE(bootPortFree()) << "the loader's port is closed when it returns";

    // The device thread goes on: it opens its port and scans again.
    const std::size_t blocks = owner->blocks.size();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 2 && owner->blocks.size() > blocks + 2; }));
    EXPECT_GT(instrument.frames().size(), framesWhileOpen);
}

TEST_F(LoaderWithDevice, WithoutADeviceThread)
{
    QTimer timer;
    whenLoaderOpen(timer, [](TFormProgFrm* f) { f->close(); });
    EXPECT_EQ(RunFirmwareLoader(nullptr, nullptr, services()), int(QDialog::Rejected));
}

} // namespace
