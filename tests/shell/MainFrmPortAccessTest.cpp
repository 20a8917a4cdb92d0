// The main window on a port that another program holds: the status line
// says so and the user gets the message once, in the interface language;
// when the other program lets go, the meter is identified.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/SerialPort.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QLabel>
#include <QStringList>

#include <memory>

namespace {

// Stands in for the user at the warning box: the static ShowWarningMessage hook is swapped for one
// that collects the texts in warnings. The hook captures this fixture, so TearDown puts the saved
// one back, after the window that calls it is gone.
class MainWindowPort : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        // LinkAlive outlives a single test, so a value left by an earlier one must not reach this
        // window.
        LinkAlive = false;
        savedWarning = TForm1::ShowWarningMessage;
        TForm1::ShowWarningMessage = [this](QWidget*, const QString& text) { warnings << text; };
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        LoadLanguage(testsupport::binDir() + "/Locale", "ru");
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowWarningMessage = savedWarning;
        shelltest::WorkFolderTest::TearDown();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<TForm1> w;
    std::function<void(QWidget*, const QString&)> savedWarning;
    QStringList warnings;
};

} // namespace

TEST_F(MainWindowPort, PortHeldByAnotherProgramIsToldOnceAndTakenWhenFree)
{
    // The test plays the other program. It opens the port before the window exists, so the
    // window's first attempt already finds it taken.
    serial::SerialPort other;
    ASSERT_TRUE(other.open(emulator.portPath())) << other.lastError();
    writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(emulator.portPath()));
    TForm1::Parts parts;
    parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(400)); };
    w = std::make_unique<TForm1>(nullptr, parts);
    w->show();
    const QString status = emulator.portPath() + QString::fromUtf8(": порт занят другой программой");
    ASSERT_TRUE(PumpedWait([&] { return w->MsgPan->text().contains(status); }, emu::kEventDeadlineMs))
        << w->MsgPan->text().toStdString();
    // Also guards the front() calls below, which need a non-empty list.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.front().contains(QString::fromUtf8("занят другой программой"))) << warnings.front().toStdString();
    EXPECT_TRUE(warnings.front().contains(emulator.portPath())) << warnings.front().toStdString();

    // From here the window gets no command: it has to find the freed port by itself.
    other.close();
    ASSERT_TRUE(PumpedWait([&] { return !w->TypePanel->text().isEmpty(); },
                           emu::kEventDeadlineMs)) << w->MsgPan->text().toStdString();
    // Attempts made while the port was still held must not have added a second message.
    EXPECT_EQ(warnings.size(), 1);
}
