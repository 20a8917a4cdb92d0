// The emulated meter is one meter, as the program sees it through its serial
// code: the channel levels and the channel scan of a plan measure the points
// of that plan as the program reads it from the meter (or the channels of the
// TV system), and every level agrees with the spectrum the meter sends at
// that point's frequency.
#include "PlanWireSupport.h"
#include "RqScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using devtest::PlanWireFixture;

constexpr int kPlateauBelow = 60;   // a digital channel's power above its plateau
constexpr int kSoundOffset = 44;    // 5.5 MHz

class EmulatedMeter : public PlanWireFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        PlanWireFixture::SetUp();
        Use(uint8_t(GetParam()));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        device->OnChannelLevelsRead = [this](const uint8_t* data, int count) {
            levels.clear();
            for (int i = 0; i < count; ++i)
                levels.push_back(TChannelLevels::FromBytes(data + TChannelLevels::kSize * std::size_t(i)));
            device->FLevelsMissing = false;
        };
        device->OnChannelScanned = [this](uint8_t, TChannelLevels l) { scanned = l; };
        device->OnDataBlock = [this](int start, const uint8_t* data, int count, int) {
            for (int i = 0; i < count; ++i)
                spectrum[std::size_t(start + i)] = data[2 * i] | (data[2 * i + 1] << 8);
        };
    }

    // The whole spectrum as the meter sends it behind the first attenuator step.
    void Sweep()
    {
        std::fill(spectrum.begin(), spectrum.end(), -1);
        device->SetScanRange(5, 900);
        device->FRequest.Atten = 0;
        const int before = jobs;
        for (int i = 0; i < 100 && jobs == before; ++i)
            ASSERT_TRUE(device->ReadSpectrum());
        ASSERT_EQ(jobs, before + 1);
    }
    // The channel levels of a plan number (-1: none) behind an attenuator.
    std::vector<TChannelLevels> Levels(int plan, int atten = 0)
    {
        levels.clear();
        device->FCurrentPlan = plan;
        device->FRequest.Code = drChannelLevels;
        device->FRequest.Atten = int8_t(atten);
        EXPECT_TRUE(device->ReadChannelLevels()) << plan;
        return levels;
    }
    // One channel scan of a point.
    TChannelLevels Scan(int plan, int index)
    {
        scanned = {};
        device->FCurrentPlan = plan;
        device->FRequest.Code = drChannelScan;
        device->FRequest.ColumnCount = 113;
        device->FRequest.ChannelScanBusy = false;
        device->FRequest.Atten = 0;
        device->ScanChannels(uint8_t(index));
        return scanned;
    }
    // The frequencies the program holds for a plan number: the points of the
    // plan it read, or the channels of the TV system.
    std::vector<int> PointsOf(int plan, const TFreqPlanMap& plans, const std::vector<int>& tv) const
    {
        const auto it = plans.find(uint8_t(plan));
        if (plan < 0 || it == plans.end())
            return tv;
        std::vector<int> out;
        for (const TNotebookFreqPlan010Point& p : it->second.Points)
            out.push_back(p.FreqIndex());
        return out;
    }
    // The TV system's channels: read from the meter where it keeps one of
    // its own, else the meter's built-in one.
    std::vector<int> TvChannels()
    {
        std::vector<int> out;
        if (emu::PlanResponder::hasTvSystem(uint8_t(GetParam()))) {
            device->FRequest.Code = drReadTvSystem;
            device->ReadTvSystem();
            EXPECT_EQ(device->FRequest.Code, drIdle);
            for (const TSysChannel& c : device->TvSystemCopy().Channels)
                out.push_back(c.Freq);
        } else {
            for (const emu::TvChannel& c : emu::tvChannelsOf(plans->tvSystem()))
                out.push_back(c.visionIndex);
        }
        return out;
    }

    std::unique_ptr<emu::ScanResponder> scan;
    std::vector<TChannelLevels> levels;
    TChannelLevels scanned;
    std::vector<int> spectrum = std::vector<int>(7208, -1);
};

TEST_P(EmulatedMeter, LevelsOfEveryPlanAreThoseOfItsPointsInTheSpectrum)
{
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    const TFreqPlanMap plans = device->PlansCopy();
    ASSERT_FALSE(plans.empty());
    const std::vector<int> tv = TvChannels();
    ASSERT_EQ(tv.size(), 101u);
    // The noise floor: the spectrum of the cable without its channels.
    const std::vector<emu::ScanChannel> cable = scan->channels();
    scan->setChannels({});
    Sweep();
    const std::vector<int> floor = spectrum;
    scan->setChannels(cable);
    Sweep();

    std::vector<int> numbers{-1, 0, 4, 200};   // no plan, plan 0, an empty slot, no such slot
    for (const auto& [number, plan] : plans)
        numbers.push_back(number);
    for (int number : numbers) {
        SCOPED_TRACE(number);
        const std::vector<int> points = PointsOf(number, plans, tv);
        const std::vector<TChannelLevels> got = Levels(number);
        // The answer holds at most 99 points.
        ASSERT_EQ(got.size(), std::min<std::size_t>(points.size(), 99));
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const int f = points[i];
            const TChannelLevels& l = got[i];
            if (l.AudioLevel != TChannelLevels::kNotMeasured) {
                // An analogue carrier at its peak, its sound carrier 5.5 MHz up.
                EXPECT_EQ(spectrum[std::size_t(f)], l.Level);
                EXPECT_EQ(spectrum[std::size_t(f + kSoundOffset)], l.AudioLevel);
            } else {
                // A digital channel's plateau.
                EXPECT_EQ(spectrum[std::size_t(f)], l.Level - kPlateauBelow);
            }
            EXPECT_EQ(l.NoiseLevel, floor[std::size_t(f)]);
            EXPECT_GT(l.Level, l.NoiseLevel);
        }
        // The attenuator is compensated.
        const std::vector<TChannelLevels> behind = Levels(number, 40);
        ASSERT_EQ(behind.size(), got.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(behind[i].Level, got[i].Level) << i;
    }
}

TEST_P(EmulatedMeter, ChannelScanMeasuresWhatTheLevelsLeaveOpenAndThePointsBeyondThem)
{
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    const TFreqPlanMap plans = device->PlansCopy();
    auto cable = scan->channels();
    for (emu::ScanChannel& c : cable)
        c.noiseMissing = true;
    scan->setChannels(cable);
    for (int number : {int(plans.begin()->first), -1}) {
        SCOPED_TRACE(number);
        const std::vector<TChannelLevels> got = Levels(number);
        ASSERT_FALSE(got.empty());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].NoiseLevel, TChannelLevels::kNotMeasured) << i;
            const TChannelLevels one = Scan(number, int(i));
            EXPECT_EQ(one.Level, got[i].Level | 0x8000) << i;
            EXPECT_EQ(one.AudioLevel, got[i].AudioLevel) << i;
            EXPECT_NE(one.NoiseLevel, TChannelLevels::kNotMeasured) << i;
            EXPECT_LT(one.NoiseLevel, got[i].Level) << i;
        }
    }
    // The TV system's channels past the 99 of the level answer are measured
    // one by one; past the last there is nothing.
    Sweep();
    const std::vector<int> tv = TvChannels();
    const TChannelLevels last = Scan(-1, 100);
    ASSERT_EQ(tv.size(), 101u);
    EXPECT_EQ(spectrum[std::size_t(tv[100])], last.Level & 0x7FFF);
    EXPECT_EQ(Scan(-1, 101).Level, TChannelLevels::kNotMeasured);
}

TEST_P(EmulatedMeter, PointWhereTheCableCarriesNothingReadsTheFloor)
{
    // A plan with a point on the first channel and one in the gap between
    // 68 and 104 MHz, where the cable carries nothing.
    emu::Plan plan;
    plan.name = "GAP";
    for (int f : {386, 800}) {
        emu::PlanPoint p;
        p.freq = uint16_t((f / 8) | ((f % 8) << 10));
        p.name = "P";
        plan.points.push_back(p);
    }
    plans->setPlan(5, plan);
    Sweep();
    const std::vector<TChannelLevels> got = Levels(5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Level, spectrum[386]);
    EXPECT_NE(got[0].AudioLevel, TChannelLevels::kNotMeasured);
    EXPECT_EQ(got[1].Level, spectrum[800]);
    EXPECT_EQ(got[1].NoiseLevel, spectrum[800]);
    EXPECT_EQ(got[1].AudioLevel, TChannelLevels::kNotMeasured);
}

INSTANTIATE_TEST_SUITE_P(Models, EmulatedMeter, ::testing::Values(24, 120, 145),
                         [](const ::testing::TestParamInfo<int>& i) { return "Type" + std::to_string(i.param); });

} // namespace
