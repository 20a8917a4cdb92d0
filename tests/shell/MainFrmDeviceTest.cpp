// The whole main window with its device thread against the instrument
// emulator on a pseudo-terminal.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "common/TestSupport.h"
#include "platform/ThreadBase.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QLabel>
#include <QListWidget>

#include <chrono>
#include <memory>
#include <thread>

namespace {

Timing shortTiming(int readConstantMs = 400)
{
    return emu::FastTiming(readConstantMs);
}

// A read that the meter leaves unanswered lasts this long; a window that
// closes "at once" closes within kPromptCloseMs, a small part of it (a
// loaded sanitizer build needs seconds to write the settings and end the
// thread), and a window that waits for the thread's read or deadlocks with
// it never does.
constexpr int kLongReadMs = 60000;
constexpr int kPromptCloseMs = 20000;

class MainWindowDevice : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
    }
    void useProfile(uint8_t type)
    {
        responder = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
    }
    std::unique_ptr<TForm1> makeWindow(const Timing& timing, bool debug = true)
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\nDebug=%2\r\n").arg(emulator.portPath()).arg(debug ? 1 : 0));
        TForm1::Parts parts;
        parts.makeDevice = [timing] { return new TRQDeviceInterface(timing); };
        return std::make_unique<TForm1>(nullptr, parts);
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> responder;
};

TEST_F(MainWindowDevice, IdentifiesTheInstrumentAndClosesWithItsSettingsWritten)
{
    useProfile(145);
    auto w = makeWindow(shortTiming());
    ASSERT_NE(w->FDevice, nullptr);
    w->show();
    ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
    EXPECT_EQ(w->TypePanel->text(), "RQ32C");
    EXPECT_TRUE(LinkAlive.load());
    // The status bar paints its panels at its own pace: the port's panel
    // shows the port by its next paint.
    EXPECT_TRUE(waitUntil([&] { return w->ComNamePan->text() == emulator.portPath(); }))
        << w->ComNamePan->text().toStdString();
    EXPECT_EQ(MaxPlanCount.load(), 16);
    EXPECT_EQ(MaxLoggerPages, 130);
    EXPECT_TRUE(w->ActionTVSystems->isVisible());
    EXPECT_TRUE(w->ActionDigitalMeasure->isVisible());
    // The traffic lines reach the list.
    EXPECT_GE(w->ListBox2->count(), 4);
    // The first request asked for identification on the configured port.
    const auto frames = emulator.frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().command, 0x0F);
    EXPECT_EQ(emulator.lineSettings().stopBits, 1);

    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(w->close());
    w.reset();
    EXPECT_LT(t.elapsed(), kPromptCloseMs);
    const MemIniFile ini = fileOnDisk();
    EXPECT_EQ(ini.readString("Settings", "PortName", ""), emulator.portPath());
    EXPECT_GT(ini.readInteger("Settings", "Width", 0), 0);
    EXPECT_TRUE(QFile::exists(WorkFolder + "debuglog.txt"));
}

TEST_F(MainWindowDevice, ModelTableOfEachType)
{
    for (uint8_t type : emu::deviceTypes()) {
        const emu::DeviceProfile p = emu::profileFor(type);
        useProfile(type);
        auto w = makeWindow(shortTiming(), false);
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); })) << int(type);
        EXPECT_EQ(w->TypePanel->text(), QString::fromLatin1(p.model)) << int(type);
        EXPECT_EQ(MaxPlanCount.load(), p.maxPlanCount) << int(type);
        EXPECT_EQ(MaxLoggerPages, p.loggerPages) << int(type);
        // The traffic list is hidden, so no lines are made.
        EXPECT_EQ(w->ListBox2->count(), 0);
        w.reset();
        responder.reset();
    }
}

// A silent instrument: the thread sits in a long read when the window goes.
TEST_F(MainWindowDevice, ClosesAtOnceDuringALongRead)
{
    useProfile(24);
    emulator.setFault(0x0F, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    auto w = makeWindow(shortTiming(kLongReadMs));
    w->show();
    ASSERT_TRUE(waitUntil([&] { return !emulator.frames().empty(); }));
    // Mostly the thread sits in its read by then; a close that comes just
    // before must not let the read start either.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(w->close());
    w.reset();
    EXPECT_LT(t.elapsed(), kPromptCloseMs);
}

// The thread waits in a synchronous call that the user-interface thread has
// not served yet when the window goes.
TEST_F(MainWindowDevice, ClosesAtOnceWhileTheThreadWaitsInACall)
{
    useProfile(24);
    auto w = makeWindow(shortTiming());
    // No events are processed: the thread's first call into the window waits.
    ASSERT_TRUE(testsupport::WaitForUnservedCall());
    ASSERT_TRUE(w->FDevice->Started());
    QElapsedTimer t;
    t.start();
    w->close();
    w.reset();
    EXPECT_LT(t.elapsed(), kPromptCloseMs);
    EXPECT_EQ(Form1, nullptr);
}

// A window that borrowed the link has paused the thread (a report, the
// firmware loader): the window still goes at once.
TEST_F(MainWindowDevice, ClosesWhileTheThreadIsPaused)
{
    useProfile(24);
    auto w = makeWindow(shortTiming());
    ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
    ASSERT_TRUE(w->FDevice->RequestPause(true, emu::kEventDeadlineMs));
    ASSERT_TRUE(w->FDevice->Parked());
    QElapsedTimer t;
    t.start();
    w.reset();
    EXPECT_LT(t.elapsed(), kPromptCloseMs);
}

TEST_F(MainWindowDevice, UnavailablePortIsShownAndTheEditorsStayUsable)
{
    writeIni("[Settings]\r\nPortName=/nonexistent/ttyRQ\r\n");
    TForm1::Parts parts;
    parts.makeDevice = [] { return new TRQDeviceInterface(shortTiming()); };
    auto w = std::make_unique<TForm1>(nullptr, parts);
    w->show();
    ASSERT_TRUE(waitUntil([&] { return w->MsgPan->text().contains("/nonexistent/ttyRQ"); }));
    EXPECT_TRUE(w->TypePanel->text().isEmpty());
    emit w->findChild<QMenu*>("N12")->aboutToShow();
    EXPECT_FALSE(LinkAlive.load());
    EXPECT_TRUE(w->ActionChangePlans->isEnabled());
    EXPECT_FALSE(w->ActionScan->isEnabled());
    EXPECT_FALSE(w->ActionShowCalibr->isEnabled());
}

} // namespace
