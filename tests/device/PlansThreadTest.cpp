// The plan requests run by the device thread's own loop with the stand-in
// owner: a freshly identified meter is asked for all its plans before the
// channel levels, a cable pulled in the middle of the plan read ends the job
// and the next identification reads the plans again, and a stop in the
// middle of a plan write ends the thread with the unwritten plans listed.
#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "PlanRecords.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/ChangedPlans.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

class PlansThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        ChangedPlans.Clear();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(145));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(2000));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
    }
    void TearDown() override
    {
        EXPECT_TRUE(owner->Shutdown());
        EXPECT_FALSE(owner->offUiThread);
        owner.reset();
        device.reset();
        ChangedPlans.Clear();
    }
    std::vector<uint8_t> Commands(std::size_t from = 0) const
    {
        std::vector<uint8_t> out;
        const auto frames = emulator.frames();
        for (std::size_t i = from; i < frames.size(); ++i)
            out.push_back(frames[i].command);
        return out;
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    // The device state, the last read of the identification sequence, has
    // been read.
    bool StateRead() const { return owner->statuses.contains("Reading of device data is complete"); }
    // The plans the program should hold of the emulator's.
    TFreqPlanMap Expected() const
    {
        return emu::ProgramPlansOf(profile->plans().plans());
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

TEST_F(PlansThread, FreshlyIdentifiedMeterIsAskedForAllItsPlansBeforeTheChannelLevels)
{
    owner->standingOnReset = drChannelLevels;
    owner->Start();
    // No plan is chosen: the levels of the TV system's channels, as many as
    // the answer holds.
    const QString levels = QStringLiteral("levels:%1").arg(scan->planLevels(0xFF, false).size());
    ASSERT_EQ(levels, "levels:99");
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->count(levels) >= 1; }));
    owner->SetStandingRequest(drIdle);
    std::vector<uint8_t> expected{0x0F, 0x10};
    expected.insert(expected.end(), 16, 0x04);
    expected.push_back(0x19);
    expected.insert(expected.end(), 16, 0x17);
    expected.push_back(0x11);
    expected.push_back(0x02);
    const std::vector<uint8_t> got = Commands();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + std::ptrdiff_t(expected.size())), expected);
    // All of them whole, with their tuning, and the meter's TV system.
    EXPECT_EQ(device->PlansCopy(), Expected());
    EXPECT_EQ(device->TvSystemCopy().Channels.size(), 101u);
    EXPECT_EQ(device->TvSystemCopy().nameText(), "B/G");
}

TEST_F(PlansThread, CablePulledInTheMiddleOfThePlanReadAndTheNextIdentificationReadsThemAgain)
{
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return Count(0x04) >= 6; }));
    const int resets = owner->resets;
    emulator.hangUp();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->resets > resets; }));
    // The meter changed while it was away.
    emu::Plan renamed = *profile->plans().plan(1);
    renamed.name = "AGAIN";
    profile->plans().setPlan(1, renamed);
    profile->plans().setPlan(2, std::nullopt);
    const std::size_t mark = emulator.frames().size();
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 2 && StateRead(); }));
    // The second identification reads every plan from the first slot on.
    std::vector<int> askedSlots;
    const auto frames = emulator.frames();
    for (std::size_t i = mark; i < frames.size(); ++i) {
        if (frames[i].command == 0x04)
            askedSlots.push_back(uint8_t(frames[i].params.at(0)));
    }
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(askedSlots, all);
    EXPECT_EQ(device->PlansCopy(), Expected());
    EXPECT_EQ(device->PlansCopy().at(1).nameText(), "AGAIN");
    EXPECT_FALSE(device->PlansCopy().count(2));
}

TEST_F(PlansThread, StopInTheMiddleOfAPlanWriteEndsTheThreadWithTheRestListed)
{
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && StateRead(); }));
    owner->WaitRequestTaken(emu::kEventDeadlineMs);
    // The window edits five plans (the thread idles meanwhile).
    TFreqPlanMap map = device->PlansCopy();
    for (int n : {1, 2, 3, 5, 6}) {
        map[uint8_t(n)].setNameText(QStringLiteral("EDIT %1").arg(n));
        ChangedPlans.Add(n);
    }
    device->SetPlans(map);
    owner->onStatus = [&](TDeviceStatus* s) {
        if (s->Text == "Writing of the plan 3...")
            device->RequestStop();
    };
    owner->SetStandingRequest(drWritePlan);
    ASSERT_TRUE(owner->WaitUntil([&] { return device->Finished(); }));
    EXPECT_EQ(ChangedPlans.Count, 3);
    EXPECT_EQ(ChangedPlans.Numbers[0], 3);
    EXPECT_EQ(profile->plans().plan(2)->name, "EDIT 2");
    EXPECT_NE(profile->plans().plan(3)->name, "EDIT 3");
    EXPECT_FALSE(WriteOverflow);
}

} // namespace
