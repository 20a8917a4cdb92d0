// The device information window opened from the main window against the
// emulator: it shows what the meter says of itself (its serial numbers and
// module data), a one-piece meter is asked round and round while the window
// is open, a two-piece one once; the window survives the meter going silent;
// and the main window scans again once it is closed. Pictures of both
// series in both languages are written when $TARVEL_SCREENSHOT_DIR names a
// folder.
#include "shell/InfoMod.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "shell/MainFrm.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class DeviceInformation : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        savedWarning = TForm1::ShowWarningMessage;
        TForm1::ShowWarningMessage = [](QWidget*, const QString&) {};
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowWarningMessage = savedWarning;
        EXPECT_EQ(InfoForm, nullptr);
        EXPECT_EQ(emulator.badFrames(), 0);
        SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
        TranslateGlobalTexts();
        shelltest::WorkFolderTest::TearDown();
    }
    void Open(uint8_t type, const Timing& timing = emu::FastTiming(2000))
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=0\r\n").arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [timing] { return new TRQDeviceInterface(timing); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionShowDevInfo->isEnabled(); }));
        ASSERT_TRUE(waitUntil([&] { return !w->SerialN->text().isEmpty(); }));
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    bool Scanning()
    {
        emulator.clearRecords();
        return waitUntil([&] { return Count(0x01) + Count(0x02) >= 2; });
    }
    // Opens the window with the command and runs script once it is shown;
    // the window is closed when the script ends, however it ends.
    void WithWindow(const std::function<void(TInfoForm&)>& script)
    {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!InfoForm || !InfoForm->isVisible() || ran)
                return;
            poll.stop();
            ran = true;
            TInfoForm& form = *InfoForm;
            struct Closer {
                TInfoForm& f;
                ~Closer() { f.accept(); }
            } closer{form};
            script(form);
        });
        poll.start(5);
        ASSERT_TRUE(w->ActionShowDevInfo->Execute());
        EXPECT_TRUE(ran);
    }
    QString PlanName(int number) const
    {
        const auto plans = profile->plans().plans();
        const auto it = plans.find(number);
        return it == plans.end() ? QString() : AnsiCodec::decode(it->second.name);
    }
    void Shoot(TInfoForm& form, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            EXPECT_TRUE(form.grab().save(QDir(dir).filePath(name)));
        }
    }
    void UseLanguage(const char* lang)
    {
        LoadLanguage(testsupport::binDir() + "/Locale", QString::fromLatin1(lang));
        TranslateGlobalTexts();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    std::function<void(QWidget*, const QString&)> savedWarning;
};

TEST_F(DeviceInformation, TwoPieceMeterShowsBothModulesAndIsAskedOnce)
{
    Open(24);
    const int standing = w->FStandingRequest;
    ASSERT_NE(standing, 0);
    emulator.clearRecords();
    WithWindow([&](TInfoForm& f) {
        // The cycle ends: the window takes its request handler out.
        ASSERT_TRUE(waitUntil([&] { return !w->FDevice->OnNeedRequest && f.FPendingRequest() == 0; }));
        EXPECT_EQ(f.Edit4->text(), "TZ-31");
        EXPECT_EQ(f.BaseMod->text(), "02.05.01");
        EXPECT_EQ(f.BaseSer->text(), "123456");
        EXPECT_EQ(f.BaseSoft->text(), "01.02.03.04");
        EXPECT_EQ(f.ChType->text(), "DW-311");
        EXPECT_EQ(f.ChMod->text(), "02.08.03");
        EXPECT_EQ(f.ChSerial->text(), "0A1BC2");
        // The meter's state: plan 2, B/G, audio carrier 6.5 MHz.
        EXPECT_EQ(f.FPlan->text(), PlanName(2));
        EXPECT_EQ(f.TVSys->text(), "B/G");
        EXPECT_EQ(f.AudioEd->text(), QString("6") + TextFormat::SystemDecimalSeparator() + "5 MHz");
        EXPECT_TRUE(f.GroupBox3->isVisibleTo(&f));
        EXPECT_EQ(f.GroupBox1->title(), "Base module ");
        EXPECT_EQ(f.GroupBox2->y(), f.GroupBox3->geometry().bottom() + 7);
        // Asked in turn: module data, base module data, device state.
        const auto frames = emulator.frames();
        std::vector<int> asked;
        for (const auto& fr : frames)
            if (fr.command >= 0x0F && fr.command <= 0x11)
                asked.push_back(fr.command);
        EXPECT_EQ(asked, (std::vector<int>{0x0F, 0x0F, 0x10, 0x11}));
    });
    EXPECT_EQ(w->FStandingRequest, standing);
    EXPECT_TRUE(Scanning());
}

TEST_F(DeviceInformation, OnePieceMeterIsAskedForAsLongAsTheWindowIsOpen)
{
    Open(145);
    WithWindow([&](TInfoForm& f) {
        ASSERT_TRUE(waitUntil([&] { return f.BaseSer->text() == "12345678" && !f.TVSys->text().isEmpty(); }));
        EXPECT_EQ(f.Edit4->text(), "RQ32C");
        EXPECT_EQ(f.BaseMod->text(), "09.03.01");
        EXPECT_EQ(f.BaseSoft->text(), "02.00.03.02");
        EXPECT_TRUE(f.ChType->text().isEmpty());
        EXPECT_FALSE(f.GroupBox3->isVisibleTo(&f));
        EXPECT_EQ(f.GroupBox1->title(), "Device ");
        // The settings group moves up into the module group's place.
        EXPECT_LT(f.GroupBox2->y(), 240);
        const emu::TvSystemImage tv = profile->plans().tvSystem();
        EXPECT_EQ(f.TVSys->text(), AnsiCodec::decode(QByteArray(tv.header.mid(47, 17).constData())).trimmed());
        EXPECT_EQ(f.AudioEd->text(), TextFormat::FormatFloat("0.0", uint8_t(tv.header[1]) / 8.0,
                                                             TextFormat::SystemDecimalSeparator()) +
                                         " MHz");
        EXPECT_EQ(f.FPlan->text(), PlanName(1));
        // Round and round.
        emulator.clearRecords();
        ASSERT_TRUE(waitUntil([&] { return Count(0x11) >= 2 && Count(0x0F) >= 2; }));
        EXPECT_TRUE(w->FDevice->OnNeedRequest);
    });
    EXPECT_TRUE(Scanning());
}

TEST_F(DeviceInformation, SilentMeterWhileTheWindowIsOpen)
{
    Open(145, emu::FastTiming(1000));
    WithWindow([&](TInfoForm& f) {
        ASSERT_TRUE(waitUntil([&] { return f.BaseSer->text() == "12345678"; }));
        for (uint8_t c : {0x01, 0x02, 0x0F, 0x10, 0x11, 0x2F})
            emulator.setFault(c, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
        // The loss goes to the main window, which stops scanning; the window
        // keeps what it showed and stays at the user's hand.
        ASSERT_TRUE(waitUntil([&] { return !w->SpeedButton1->isChecked(); }));
        EXPECT_EQ(f.BaseSer->text(), "12345678");
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(InfoForm, nullptr);
    // The meter answers again: identified by itself, and one press scans.
    emulator.clearFaults();
    ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }));
    EXPECT_EQ(w->FStandingRequest, 0);
    ASSERT_TRUE(w->ActionRepScan->Execute());
    EXPECT_TRUE(Scanning());
}

// The adapter pulled out and plugged in again while the window is open:
// nothing of the main window's link is rebuilt under the window, which goes
// on asking the meter; once it is closed the meter is identified and the
// main window waits for the user.
TEST_F(DeviceInformation, CablePulledAndPluggedInAgainWhileTheWindowIsOpen)
{
    Open(145);
    WithWindow([&](TInfoForm& f) {
        ASSERT_TRUE(waitUntil([&] { return f.BaseSer->text() == "12345678"; }));
        emulator.hangUp();
        ASSERT_TRUE(waitUntil([&] { return !w->FDevice->IsConnected() && !w->SpeedButton1->isChecked(); }));
        emulator.clearRecords();
        ASSERT_TRUE(emulator.reopen());
        // The window's own cycle of module data, identification and state.
        ASSERT_TRUE(waitUntil([&] { return Count(0x11) >= 2 && Count(0x0F) >= 2; }));
        EXPECT_TRUE(w->TypePanel->text().isEmpty());
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(InfoForm, nullptr);
    ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }));
    EXPECT_EQ(w->FStandingRequest, 0);
    EXPECT_FALSE(w->SpeedButton1->isChecked());
    ASSERT_TRUE(w->ActionRepScan->Execute());
    EXPECT_TRUE(Scanning());
}

TEST_F(DeviceInformation, ClosedWhileARequestRunsGivesTheInstrumentBack)
{
    Open(24);
    // The module data comes slowly: the window closes in the middle.
    emulator.setFault(0x0F, {emu::FaultKind::PauseMidAnswer, 3, 200, 0xFFFF, 1});
    emulator.clearRecords();
    WithWindow([&](TInfoForm&) { ASSERT_TRUE(waitUntil([&] { return Count(0x0F) >= 1; })); });
    EXPECT_NE(w->FStandingRequest, 0);
    EXPECT_TRUE(Scanning());
}

TEST_F(DeviceInformation, PicturesOfBothSeriesInBothLanguages)
{
    if (qEnvironmentVariable("TARVEL_SCREENSHOT_DIR").isEmpty())
        GTEST_SKIP();
    for (uint8_t type : {24, 145}) {
        for (const char* lang : {"ru", "en"}) {
            SCOPED_TRACE(lang);
            UseLanguage(lang);
            Open(type);
            WithWindow([&](TInfoForm& f) {
                ASSERT_TRUE(waitUntil([&] { return f.BaseSer->text().size() >= 6 && !f.AudioEd->text().isEmpty(); }));
                PumpedWait([] { return false; }, 50);
                Shoot(f, QString("info-%1-%2.png").arg(type).arg(lang));
            });
            w.reset();
            profile.reset();
            scan.reset();
        }
    }
}

// Without a meter's answers the window shows what it is given and arranges
// itself for an old module: only the module group.
TEST_F(DeviceInformation, OldModuleLeavesOnlyTheModuleGroup)
{
    TRQDeviceInterface device;
    device.FModuleInfo[0] = 90;
    device.FUnsupported = true;
    TInfoForm f(nullptr, &device);
    f.ArrangeForDevice();
    EXPECT_EQ(f.ChType->text(), "DW-311");
    EXPECT_FALSE(f.GroupBox1->isVisibleTo(&f));
    EXPECT_FALSE(f.GroupBox2->isVisibleTo(&f));
    EXPECT_TRUE(f.GroupBox3->isVisibleTo(&f));
    EXPECT_EQ(f.GroupBox3->y(), 8);
    // Asked once for the module data, then nothing.
    TDeviceRequestBlock block;
    f.OnNextRequest(&block);
    EXPECT_EQ(block.Code.load(), 23);
    device.FRequest.Code = 23;
    f.OnRequestDone(0);
    device.OnNeedRequest = [&](TDeviceRequestBlock* b) { f.OnNextRequest(b); };
    f.OnNextRequest(&block);
    EXPECT_EQ(block.Code.load(), 0);
    EXPECT_FALSE(device.OnNeedRequest);
}

} // namespace
