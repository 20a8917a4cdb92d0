// The scan requests run by the device thread's own loop over the emulator,
// with the stand-in owner: continuous sweeps, a loss of contact in the middle
// of a sweep and the recovery, and a channel scan over every column.
#include "FakeOwner.h"
#include "common/TestSupport.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqPlans.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

Timing loopTiming()
{
    return emu::FastTiming(2000);
}

class ScanThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(loopTiming());
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
    }
    void TearDown() override
    {
        EXPECT_EQ(emulator.badFrames(), 0) << "the program sent a malformed frame";
        EXPECT_TRUE(owner->Shutdown());
        EXPECT_FALSE(owner->offUiThread);
        owner.reset();
        device.reset();
    }
    int Done() const
    {
        int n = 0;
        for (const QString& e : owner->events)
            n += e.startsWith(QLatin1String("done:")) ? 1 : 0;
        return n;
    }
    // The owner holds, for every index of the range, what the emulator sends.
    void ExpectSpectrum(int from, int to, int attIndex)
    {
        for (int k = from; k <= to; ++k)
            ASSERT_EQ(owner->spectrum[std::size_t(k)], scan->spectrumAt(k, attIndex)) << k;
    }
    bool StartIdentified()
    {
        owner->Start();
        return owner->WaitUntil([&] { return owner->identified >= 1 && owner->count("data") >= 1; });
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

TEST_F(ScanThread, StandingSpectrumSweepsAgainAndAgainWithTheOwnersAttenuator)
{
    ASSERT_TRUE(StartIdentified());
    owner->attenuation = 20;
    const int done = Done();
    owner->SetStandingRequest(drSpectrum);
    ASSERT_TRUE(owner->WaitUntil([&] { return Done() >= done + 2; }, emu::kEventDeadlineMs));
    ExpectSpectrum(40, 7200, 1);
    EXPECT_EQ(owner->blocks.front().atten, 20);
    // The sweep leaves the code in force.
    EXPECT_EQ(device->FRequest.Code.load(), drSpectrum);
}

TEST_F(ScanThread, LossOfContactInTheMiddleOfASweepAndRecovery)
{
    owner->standingOnReset = drSpectrum;
    ASSERT_TRUE(StartIdentified());
    owner->SetStandingRequest(drSpectrum);
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->blocks.size() >= 10; }));
    const int resets = owner->resets;
    emulator.hangUp();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->resets > resets; }));
    std::fill(owner->spectrum.begin(), owner->spectrum.end(), -1);
    const int data = owner->count("data");
    ASSERT_TRUE(emulator.reopen());
    // Identification again with its plan reads, up to the device state.
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 2 && owner->count("data") > data; }));
    // Then (after the device state's completion) the sweep goes on to its
    // end and a whole new one follows.
    const int done = Done();
    ASSERT_TRUE(owner->WaitUntil([&] { return Done() >= done + 3; }, emu::kEventDeadlineMs));
    ExpectSpectrum(40, 7200, 0);
}

TEST_F(ScanThread, ChannelLevelsWithMissingNoiseThenTheChannelScanOfEveryColumn)
{
    // No plan is chosen: the meter measures its TV system, twelve channels
    // of the factory one here, each with its channel on the cable.
    std::vector<emu::TvChannel> tv = emu::tvChannelsOf(emu::PlanResponder::defaultTvSystem());
    tv.resize(12);
    profile->plans().setTvSystem(emu::makeTvSystem("TWELVE", emu::kSoundOffset, tv));
    auto channels = scan->channels();
    channels[5].noiseMissing = true;
    scan->setChannels(channels);
    owner->standingOnReset = drChannelLevels;
    ASSERT_TRUE(StartIdentified());
    // The identification sequence ends with channel levels: all twelve come,
    // and without a flagged column nothing is scanned.
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->count("levels:12") >= 1; }));
    ASSERT_EQ(owner->channelLevels.size(), 12u);
    const auto sent = scan->planLevels(0xFF, false);
    ASSERT_EQ(sent.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(owner->channelLevels[i].Level, channels[i].level) << i;
        EXPECT_EQ(owner->channelLevels[i].NoiseLevel, sent[i][1]) << i;
        EXPECT_EQ(owner->channelLevels[i].AudioLevel, sent[i][2]) << i;
    }
    EXPECT_EQ(owner->channelLevels[5].NoiseLevel, TChannelLevels::kNotMeasured);
    EXPECT_TRUE(owner->scanned.empty());

    // The owner hands the scan over with a request: its start column, its
    // column count and its flag are set inside the request handler, so the
    // thread never reads them while the test writes them.
    owner->WaitRequestTaken(emu::kEventDeadlineMs);
    owner->StartChannelScan(12);
    // The scan ends with a completion after its last column.
    ASSERT_TRUE(owner->WaitUntil([&] {
        const qsizetype last = owner->events.indexOf("scanned:11");
        if (last < 0)
            return false;
        for (qsizetype i = last; i < owner->events.size(); ++i) {
            if (owner->events[i].startsWith(QLatin1String("done:")))
                return true;
        }
        return false;
    }));
    ASSERT_EQ(owner->scanned.size(), 12u);
    const auto scannedSent = scan->planLevels(0xFF, true);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(owner->scanned[i].first, i);
        EXPECT_EQ(owner->scanned[i].second.Level & 0x7FFF, channels[i].level);
        // The scan measures the noise the level answer left open.
        EXPECT_EQ(owner->scanned[i].second.NoiseLevel, scannedSent[i][1]);
        EXPECT_NE(owner->scanned[i].second.NoiseLevel, TChannelLevels::kNotMeasured);
    }
    EXPECT_FALSE(owner->channelScanBusy);
    EXPECT_TRUE(owner->WaitUntil([&] { return owner->statuses.endsWith("Stop"); }));
}

TEST_F(ScanThread, MarkerLevelsComeFromTheListTheOwnerHandsOver)
{
    ASSERT_TRUE(StartIdentified());
    owner->markers = std::vector<int>{398, 1000, 7200};
    owner->SetStandingRequest(drMarkerLevels);
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->markerLevels.size() >= 6; }));
    owner->SetStandingRequest(drIdle);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& m = owner->markerLevels[i];
        const int f = (*owner->markers)[i];
        EXPECT_EQ(m.marker, int(i));
        EXPECT_EQ(m.position, f % 8);
        EXPECT_EQ(m.levels[std::size_t(m.position)], scan->spectrumAt(f, 0));
    }
}

} // namespace
