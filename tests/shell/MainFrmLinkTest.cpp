// The main window's road to the instrument as the field tries it, against
// the emulator on a pseudo-terminal: a meter that goes silent with the port
// open and answers again (it is identified again by itself), Stop during the
// serial-number read, the window
// closed during a channel scan, an answer cut short, an old module that is
// unplugged and plugged in again, and a stop that must not wait for a sleep.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/ChannelTable.h"
#include "displays/GraphScreen.h"
#include "platform/ThreadBase.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>

namespace {

class MainWindowLink : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        savedWarning = TForm1::ShowWarningMessage;
        TForm1::ShowWarningMessage = [this](QWidget*, const QString&) { ++warnings; };
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowWarningMessage = savedWarning;
        EXPECT_EQ(emulator.badFrames(), 0);
        shelltest::WorkFolderTest::TearDown();
    }
    // The window on the emulator, identified, its identification sequence
    // handed out, and the emulator measuring the channels the window shows.
    void Open(int scanMode, const Timing& timing = emu::FastTiming(2000))
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=%2\r\n")
                     .arg(emulator.stablePath())
                     .arg(scanMode));
        TForm1::Parts parts;
        parts.makeDevice = [timing] { return new TRQDeviceInterface(timing); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }
    void StopAndWaitIdle()
    {
        ASSERT_TRUE(waitUntil(shelltest::StopPressed(*w)));
        ASSERT_EQ(w->FStandingRequest, 0);
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0 && w->MsgPan->text() == " Stop"; }));
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    // The module data answered once (the identification), then not while
    // `silent` is set.
    void SilenceLaterModuleReads()
    {
        const emu::DeviceProfile p = emu::profileFor(24);
        emulator.setHandler(0x0F, [this, p](const emu::Request&) -> std::optional<emu::Answer> {
            if (++moduleReads > 1 && silent)
                return std::nullopt;
            emu::Answer a;
            a.payload = p.module;
            return a;
        });
    }
    // Every command the window sends goes unanswered; the port stays open.
    void GoSilent()
    {
        for (uint8_t c : {0x01, 0x02, 0x0F, 0x10, 0x11, 0x2F})
            emulator.setFault(c, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    std::function<void(QWidget*, const QString&)> savedWarning;
    int warnings = 0;
    std::atomic<int> moduleReads{0};
    std::atomic<bool> silent{true};
};

TEST_F(MainWindowLink, SilentMeterStopsTheScanAndIsIdentifiedAgainWhenItAnswers)
{
    // Each unanswered request costs the read constant.
    Open(2, emu::FastTiming(1000));
    StopAndWaitIdle();
    emulator.clearRecords();
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return Count(0x01) >= 5; }));

    GoSilent();
    // The loss of contact empties the model panel and stops every scan.
    ASSERT_TRUE(waitUntil([&] { return w->TypePanel->text().isEmpty() && w->FStandingRequest == 0; }));
    EXPECT_FALSE(w->SpeedButton1->isChecked());
    EXPECT_FALSE(w->MeterIdentified());
    // The port is still open: the link asks for the identification again
    // by itself, and the status line says why nothing is measured.
    EXPECT_TRUE(w->FDevice->IsConnected());
    const int asked = Count(0x0F);
    ASSERT_TRUE(waitUntil([&] { return Count(0x0F) >= asked + 2; }));
    EXPECT_EQ(w->MsgPan->text(), " Loss of contact");
    EXPECT_EQ(Count(0x10), 0);

    // The meter answers again: identified in full, serial numbers and all,
    // and then it waits for the user.
    emulator.clearFaults();
    ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }));
    EXPECT_EQ(w->TypePanel->text(), "RQ311");
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0 && w->MsgPan->text() == " Stop"; }));
    EXPECT_EQ(w->FStandingRequest, 0);
    emulator.clearRecords();
    const unsigned taken = w->FDevice->RequestsTaken();
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() >= taken + 5; }));
    EXPECT_TRUE(emulator.frames().empty());
    // One press scans.
    w->FGraphDisplay->FData.FSpectrum.fill(-1);
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return Count(0x01) >= 57; }));
    StopAndWaitIdle();
    for (int k = 40; k <= 7200; ++k)
        ASSERT_EQ(w->FGraphDisplay->FData.FSpectrum[std::size_t(k - 40)], scan->spectrumAt(k, 0)) << k;
    // Stop is offered again while a request runs.
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() != 0; }));
    EXPECT_TRUE(w->ActionStop->Update());
}

TEST_F(MainWindowLink, StopDuringTheSerialNumberReadIsNotUndone)
{
    SilenceLaterModuleReads();
    // The program starts scanning continuously: after the first step the
    // serial numbers are read, and their module data does not come.
    Open(0);
    ASSERT_TRUE(waitUntil([&] { return w->SerialRefreshRunning() && moduleReads >= 2; }));
    w->ActionStop->Execute();
    emulator.clearRecords();
    silent = false;
    ASSERT_TRUE(waitUntil([&] { return !w->SerialRefreshRunning(); }));
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0 && w->MsgPan->text() == " Stop"; }));
    EXPECT_EQ(w->FStandingRequest, 0);
    // No scan step followed the Stop.
    const unsigned taken = w->FDevice->RequestsTaken();
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() >= taken + 5; }));
    EXPECT_EQ(Count(0x01) + Count(0x02), 0);
    EXPECT_EQ(w->FStandingRequest, 0);
}

TEST_F(MainWindowLink, SerialNumberReadGivesTheBandAndTheScanBack)
{
    SilenceLaterModuleReads();
    Open(0);
    ASSERT_TRUE(waitUntil([&] { return w->SerialRefreshRunning() && moduleReads >= 2; }));
    // Range boxes edited but not applied yet.
    {
        const QSignalBlocker l(w->LeftFreqChanger);
        const QSignalBlocker r(w->RightFreqChanger);
        w->LeftFreqChanger->setEditText("100");
        w->RightFreqChanger->setEditText("200");
    }
    silent = false;
    ASSERT_TRUE(waitUntil([&] { return !w->SerialN->text().isEmpty(); }));
    EXPECT_FALSE(w->SerialRefreshRunning());
    EXPECT_TRUE(w->SerialN->text().startsWith("Serial number: "));
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, 800);
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMax, 1600);
    // The continuous scan goes on.
    emulator.clearRecords();
    ASSERT_TRUE(waitUntil([&] { return Count(0x02) >= 1 && Count(0x01) >= 1; }));
}

TEST_F(MainWindowLink, ScanStartedDuringTheSerialNumberReadTakesTheInstrumentOver)
{
    SilenceLaterModuleReads();
    Open(0);
    ASSERT_TRUE(waitUntil([&] { return w->SerialRefreshRunning() && moduleReads >= 2; }));
    // A single scan: the spectrum, the channel levels, then idle.
    ASSERT_TRUE(w->ActionScan->Execute());
    EXPECT_FALSE(w->SerialRefreshRunning());
    silent = false;
    emulator.clearRecords();
    ASSERT_TRUE(waitUntil([&] { return Count(0x02) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
    EXPECT_GE(Count(0x01), 56);
}

TEST_F(MainWindowLink, ClosingDuringAChannelScanEndsItsWait)
{
    Open(1);
    StopAndWaitIdle();
    auto channels = scan->channels();
    for (auto& c : channels)
        c.noiseMissing = true;
    scan->setChannels(channels);
    ASSERT_TRUE(w->ActionScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
    ASSERT_TRUE(w->FDevice->FLevelsMissing);
    // Every column answers slowly; the window closes once two have been
    // asked for.
    emulator.setFault(0x2F, {emu::FaultKind::PauseMidAnswer, 4, 300, 0xFFFF, -1});
    emulator.clearRecords();
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Count(0x2F) >= 2) {
            closer.stop();
            w->close();
        }
    });
    closer.start(5);
    w->StartChannelScan();
    EXPECT_FALSE(w->FChannelScanBusy);
    EXPECT_LT(Count(0x2F), ChanalsDisplay->FColumnCount());
    EXPECT_TRUE(w->FDevice->StopWanted() || w->FDevice->Finished());
    // Closing does not start the scan again.
    EXPECT_FALSE(w->SpeedButton1->isChecked());
}

TEST_F(MainWindowLink, StopEndsTheWaitForTheRestOfACutAnswer)
{
    // A line that may be quiet for a minute: only the Stop ends the wait.
    Open(2, emu::FastTiming(60000));
    StopAndWaitIdle();
    emulator.setFault(0x01, {emu::FaultKind::CutData, 10, 0, 0xFFFF, -1});
    emulator.clearRecords();
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return Count(0x01) >= 1; }, emu::kEventDeadlineMs)) << w->MsgPan->text().toStdString();
    w->ActionStop->Execute();
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0 && w->MsgPan->text() == " Stop"; },
                          emu::kEventDeadlineMs));
}

TEST_F(MainWindowLink, OldModuleIsReportedOnceUntilItIsPluggedInAgain)
{
    profile->setProfile(emu::oldModuleProfile());
    writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(emulator.stablePath()));
    TForm1::Parts parts;
    parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(400)); };
    w = std::make_unique<TForm1>(nullptr, parts);
    w->show();
    ASSERT_TRUE(waitUntil([&] { return warnings >= 1 && Count(0x0F) >= 5; }));
    EXPECT_EQ(warnings, 1);
    // Unplugged: every attempt to open the port fails.
    emulator.hangUp();
    ASSERT_TRUE(waitUntil([&] { return w->MsgPan->text().contains("port is unavailable"); }));
    EXPECT_EQ(warnings, 1);
    // The user can still leave: Exit is enabled and closes the window.
    EXPECT_TRUE(w->ActionExit->Update());
    // Plugged in again: the meter is reported once more.
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(waitUntil([&] { return warnings >= 2; }));
    const int reads = Count(0x0F);
    ASSERT_TRUE(waitUntil([&] { return Count(0x0F) >= reads + 5; }));
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(w->ActionExit->Execute());
}

TEST_F(MainWindowLink, ClosingWakesAThreadThatSleepsBetweenPasses)
{
    Timing t = emu::FastTiming(2000);
    t.idleSleepMs = 60000;
    writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(emulator.stablePath()));
    TForm1::Parts parts;
    std::atomic<bool> sleeping{false};
    parts.makeDevice = [t, &sleeping] {
        auto* d = new TRQDeviceInterface(t);
        // The thread's own sleep: it ends when the stop event is signalled.
        d->FSleep = [d, &sleeping](int ms) {
            sleeping = ms == 60000;
            d->WakeEvent()->wait(ms);
            sleeping = false;
        };
        return d;
    };
    w = std::make_unique<TForm1>(nullptr, parts);
    w->show();
    // The thread has opened the port and sleeps for a minute.
    ASSERT_TRUE(waitUntil([&] { return sleeping.load(); }));
    w->close();
    EXPECT_TRUE(waitUntil([&] { return w->FDevice->Finished(); }, emu::kEventDeadlineMs));
}

// ---------------------------------------------------------------- without an instrument

struct LevelsHandlerCase {
    const char* name;
    void (*deliver)(TForm1& w);
};

void PrintTo(const LevelsHandlerCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileCommandsAfterLevels : public shelltest::WorkFolderTest,
                                public ::testing::WithParamInterface<LevelsHandlerCase> {};

TEST_P(FileCommandsAfterLevels, AreEnabled)
{
    TForm1::Parts parts;
    parts.deviceThread = false;
    TForm1 w(nullptr, parts);
    for (TAction* a : {w.ActionOpenFile, w.ActionSaveAs, w.ActionShowOptions})
        a->setEnabled(false);
    GetParam().deliver(w);
    for (TAction* a : {w.ActionOpenFile, w.ActionSaveAs, w.ActionShowOptions})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, FileCommandsAfterLevels,
    ::testing::Values(LevelsHandlerCase{"ChannelLevels",
                                        [](TForm1& w) {
                                            const uint8_t levels[6] = {0xBC, 0x02, 0x90, 0x01, 0x58, 0x02};
                                            w.OnChannelLevels(levels, 1);
                                        }},
                      LevelsHandlerCase{"ChannelScanItem",
                                        [](TForm1& w) { w.OnChannelScanItem(0, TChannelLevels{700, 400, 600}); }}),
    [](const ::testing::TestParamInfo<LevelsHandlerCase>& i) { return std::string(i.param.name); });

} // namespace
