// The main window against the emulator: a freshly identified meter is asked
// for all its plans (and its TV system and additional plans) before the
// channel levels, the diagram takes its columns from the meter's current
// plan, and a cable pulled in the middle of the plan read makes the next
// identification read every plan again.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/ChannelTable.h"
#include "common/TestSupport.h"
#include "platform/GlobalTexts.h"
#include "platform/ThreadBase.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QLabel>

#include <memory>
#include <numeric>

namespace {

class MainWindowPlans : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
    }
    void TearDown() override
    {
        w.reset();
        shelltest::WorkFolderTest::TearDown();
    }
    void Open(uint8_t type)
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const auto& f : emulator.frames())
            out.push_back(f.command);
        return out;
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
};

TEST_F(MainWindowPlans, IdentifiedMeterIsAskedForAllItsPlansBeforeTheChannelLevels)
{
    Open(120);
    ASSERT_TRUE(waitUntil([&] { return scan->asked().levelRequests >= 1; }));
    std::vector<uint8_t> expected{0x0F, 0x10};
    expected.insert(expected.end(), 32, 0x04);
    expected.push_back(0x19);
    expected.insert(expected.end(), 32, 0x17);
    expected.push_back(0x11);
    expected.push_back(0x02);
    const std::vector<uint8_t> got = Commands();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + std::ptrdiff_t(expected.size())), expected);

    // The window holds the meter's plans and scans with its current plan:
    // the diagram's columns are that plan's points.
    ASSERT_TRUE(waitUntil([&] { return ChanalsDisplay->PlanNameLabel->text() == "Frequency plan: 'PLAN 1'"; }));
    const TFreqPlanMap plans = w->FDevice->PlansCopy();
    EXPECT_EQ(plans.size(), profile->plans().plans().size());
    EXPECT_EQ(w->FDevice->FCurrentPlan, 1);
    EXPECT_EQ(ChanalsDisplay->FColumnCount(), int(profile->plans().plan(1)->points.size()));
    // The channel table is the meter's own TV system.
    EXPECT_EQ(FreqAndChannTable().FChanCount(), int(profile->plans().tvSystem().channels.size()));
    // The scan asks for the levels of that plan.
    EXPECT_EQ(scan->asked().lastPlanByte, 1);
}

TEST_F(MainWindowPlans, CablePulledDuringThePlanReadAndEveryPlanIsReadAgain)
{
    Open(145);
    ASSERT_TRUE(waitUntil([&] { return Count(0x04) >= 5; }));
    emulator.hangUp();
    ASSERT_TRUE(waitUntil([&] { return !LinkAlive.load(); }));
    // The meter comes back with a plan renamed.
    emu::Plan renamed = *profile->plans().plan(1);
    renamed.name = "BACK AGAIN";
    profile->plans().setPlan(1, renamed);
    const std::size_t mark = emulator.frames().size();
    const int levels = scan->asked().levelRequests;
    ASSERT_TRUE(emulator.reopen());
    // Identified in full again; then the main window waits for the user.
    ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }));
    EXPECT_EQ(w->FStandingRequest, 0);
    EXPECT_EQ(scan->asked().levelRequests, levels);
    std::vector<int> asked;
    const auto frames = emulator.frames();
    for (std::size_t i = mark; i < frames.size(); ++i) {
        if (frames[i].command == 0x04)
            asked.push_back(uint8_t(frames[i].params.at(0)));
    }
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(asked, all);
    ASSERT_TRUE(waitUntil([&] { return ChanalsDisplay->PlanNameLabel->text() == "Frequency plan: 'BACK AGAIN'"; }));
    EXPECT_EQ(w->FDevice->PlansCopy().size(), profile->plans().plans().size());
}

// A picture of the window scanning with the meter's current plan, in both
// languages, into the folder TARVEL_SCREENSHOT_DIR names.
TEST_F(MainWindowPlans, PictureOfTheDiagramOfTheMetersPlan)
{
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    for (const char* lang : {"ru", "en"}) {
        LoadLanguage(testsupport::binDir() + "/Locale", lang);
        TranslateGlobalTexts();
        Open(136);
        ASSERT_TRUE(waitUntil([&] { return scan->asked().levelRequests >= 2; }));
        w->resize(1231, 650);
        PumpedWait([] { return false; }, 200);
        EXPECT_TRUE(w->grab().save(dir + QStringLiteral("/plans-%1.png").arg(lang)));
        w.reset();
        scan.reset();
        profile.reset();
    }
}

} // namespace
