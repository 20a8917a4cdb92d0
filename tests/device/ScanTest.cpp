// The scan requests called directly over the emulator: the scan range, the
// spectrum sweep block by block, marker levels, channel levels and the
// channel scan, with the answers that must be refused.
#include "DeviceTestSupport.h"
#include "RqPlans.h"
#include "RqScan.h"

#include "device/DeviceErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using devtest::DeviceFixture;

int wordAt(const QByteArray& b, int offset)
{
    return uint8_t(b.at(offset)) | (uint8_t(b.at(offset + 1)) << 8);
}

// ---------------------------------------------------------------- range

struct RangeCase {
    float lower;
    float upper;
    int from;
    int to;
};

class ScanRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ScanRange, BordersBecomeWholeMHzBelowAndEighthsAbove)
{
    const RangeCase c = GetParam();
    TRQDeviceInterface device;
    device.SetScanRange(c.lower, c.upper);
    EXPECT_EQ(device.FScanFrom, c.from);
    EXPECT_EQ(device.FScanTo, c.to);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Table, ScanRange,
                         ::testing::Values(RangeCase{5, 900, 40, 7200}, RangeCase{47.3f, 48.1f, 376, 385},
                                           RangeCase{2, 950, 40, 7200}, RangeCase{kNaN, 10, 40, 80},
                                           RangeCase{48, 48.125f, 384, 385}));

TEST(ScanRangeRefused, EmptyOrMeaninglessRangeThrowsAndChangesNothing)
{
    TRQDeviceInterface device;
    device.SetScanRange(47.3f, 48.1f);
    for (auto [lower, upper] : {std::pair{3.0f, 4.0f}, std::pair{20.0f, 20.0f}, std::pair{30.0f, 10.0f},
                                std::pair{10.0f, kNaN}, std::pair{950.0f, 960.0f}}) {
        try {
            device.SetScanRange(lower, upper);
            ADD_FAILURE() << lower << ".." << upper << " was taken";
        } catch (const EDeviceError& e) {
            EXPECT_EQ(e.text(), "Incorrect borders of scanning");
        }
        EXPECT_EQ(device.FScanFrom, 376);
        EXPECT_EQ(device.FScanTo, 385);
    }
}

TEST(ScanRangeCursor, RestartsOnlyWhenTheNewRangeLeavesItOutside)
{
    TRQDeviceInterface device;
    device.SetScanPos(1000);
    device.SetScanRange(100, 200);  // 800 .. 1600 holds 1000
    EXPECT_EQ(device.FScanPos, 1000);
    device.SetScanRange(150, 200);
    EXPECT_EQ(device.FScanPos, 1200);
    EXPECT_EQ(device.FScanNext, 1200);
    device.SetScanPos(5);
    EXPECT_EQ(device.FScanPos, 1200);
}

// ---------------------------------------------------------------- sweep

class Sweep : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        scan = std::make_unique<emu::ScanResponder>(emulator);
        device->OnDataBlock = [this](int start, const uint8_t* data, int count, int atten) {
            Block b{start, count, atten, {}};
            for (int i = 0; i < count; ++i)
                b.levels.push_back(data[2 * i] | (data[2 * i + 1] << 8));
            blocks.push_back(b);
        };
        device->OnJobDone = [this](int) { ++done; };
    }

    // Runs blocks until the sweep is complete (at most limit blocks).
    void SweepOnce(int limit = 100)
    {
        const int before = done;
        for (int i = 0; i < limit && done == before; ++i)
            ASSERT_TRUE(device->ReadSpectrum());
        ASSERT_EQ(done, before + 1);
    }

    // First and end MHz of every spectrum frame sent.
    std::vector<std::pair<int, int>> FramesMHz() const
    {
        std::vector<std::pair<int, int>> out;
        for (const emu::ReceivedFrame& f : emulator.frames()) {
            if (f.command == dcSpectrum)
                out.emplace_back(wordAt(f.params, 1), wordAt(f.params, 3));
        }
        return out;
    }

    struct Block {
        int start;
        int count;
        int atten;
        std::vector<int> levels;
    };
    std::unique_ptr<emu::ScanResponder> scan;
    std::vector<Block> blocks;
    int done = 0;
};

struct SweepCase {
    const char* name;
    float lower;
    float upper;
    int cursor;     // -1: leave it
    std::vector<std::pair<int, int>> framesMHz;
    std::vector<std::pair<int, int>> blocks;  // start, count
};

class SweepTable : public Sweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTable, BlocksOfTheWorkedExamples)
{
    const SweepCase& c = GetParam();
    device->SetScanRange(c.lower, c.upper);
    if (c.cursor >= 0)
        device->SetScanPos(c.cursor);
    SweepOnce();
    EXPECT_EQ(FramesMHz(), c.framesMHz);
    ASSERT_EQ(blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].start, c.blocks[i].first) << i;
        EXPECT_EQ(blocks[i].count, c.blocks[i].second) << i;
        for (int k = 0; k < blocks[i].count; ++k)
            ASSERT_EQ(blocks[i].levels[std::size_t(k)], scan->spectrumAt(blocks[i].start + k, 0)) << i << " " << k;
    }
    EXPECT_EQ(device->FScanPos, device->FScanFrom);
    EXPECT_EQ(device->FRequest.Code, 0);  // the sweep leaves the code alone (it was 0 here)
}

INSTANTIATE_TEST_SUITE_P(
    Table, SweepTable,
    ::testing::Values(
        SweepCase{"TenPoints", 47.3f, 48.1f, -1, {{47, 49}}, {{376, 10}}},
        SweepCase{"ExactlyOneBlockAndASinglePoint", 5, 21, -1, {{5, 21}, {21, 22}}, {{40, 128}, {168, 1}}},
        SweepCase{"CursorOffAWholeMHz", 5, 25, 45, {{5, 21}, {21, 25}}, {{40, 128}, {168, 28}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Sweep, FullRangeIsFiftySixBlocksOfEveryPoint)
{
    SweepOnce();
    const auto frames = FramesMHz();
    ASSERT_EQ(frames.size(), 56u);
    EXPECT_EQ(frames.front(), std::make_pair(5, 21));
    EXPECT_EQ(frames.back(), std::make_pair(885, 901));
    ASSERT_EQ(blocks.size(), 56u);
    int points = 0;
    for (std::size_t i = 0; i < 55; ++i) {
        EXPECT_EQ(blocks[i].start, 40 + 128 * int(i));
        EXPECT_EQ(blocks[i].count, 128);
        points += blocks[i].count;
    }
    EXPECT_EQ(blocks[55].start, 7080);
    EXPECT_EQ(blocks[55].count, 121);
    points += blocks[55].count;
    EXPECT_EQ(points, 7161);
    // The first status of the sweep.
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(), "Scanning 5.0-21.0 MHz");
    // The next sweep starts again from the first block.
    ASSERT_TRUE(device->ReadSpectrum());
    EXPECT_EQ(blocks.back().start, 40);
}

TEST_F(Sweep, FirstBlockReportsProgressZeroAndTheAttenuatorGoesIntoTheFrame)
{
    device->FRequest.Atten = 40;
    int progress = -1;
    device->OnStatusChanged = [&](TDeviceStatus* s) { progress = s->Progress; };
    ASSERT_TRUE(device->ReadSpectrum());
    EXPECT_EQ(progress, 0);
    const auto frames = emulator.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].raw.toHex(' '), "55 01 07 00 01 02 05 00 15 00 15");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].atten, 40);
    EXPECT_EQ(device->FDataAtten, 40);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ(blocks[0].levels[std::size_t(k)], scan->spectrumAt(40 + k, 2));
    // Progress of the second block: 128 of 7160.
    ASSERT_TRUE(device->ReadSpectrum());
    EXPECT_EQ(progress, 128 * 100 / 7160);
}

TEST_F(Sweep, SpectrumCommandIsNotPaced)
{
    device->FNextSendTime = device->Now() + 60000;
    ASSERT_TRUE(device->ReadSpectrum());
    ASSERT_TRUE(device->ReadSpectrum());
    EXPECT_EQ(blocks.size(), 2u);
}

TEST_F(Sweep, FailedBlockIsAskedAgainAndDeliversNothing)
{
    device->SetScanRange(5, 50);
    ASSERT_TRUE(device->ReadSpectrum());
    const int pos = device->FScanPos;
    for (emu::FaultKind kind : {emu::FaultKind::BadCheck, emu::FaultKind::ZeroLength}) {
        emulator.setFault(dcSpectrum, {kind});
        EXPECT_FALSE(device->ReadSpectrum());
        EXPECT_EQ(device->FScanPos, pos);
        EXPECT_EQ(blocks.size(), 1u);
    }
    ASSERT_TRUE(device->ReadSpectrum());
    EXPECT_EQ(blocks.back().start, pos);
    EXPECT_EQ(device->FFailCount, 0);
}

TEST_F(Sweep, AnswerShorterThanTheBlockIsADeviceErrorAndNothingIsRead)
{
    // One MHz where sixteen were asked: a well-formed answer that cannot
    // hold the block.
    emulator.setHandler(dcSpectrum, [](const emu::Request&) { return devtest::answerWith(QByteArray(16, '\x10')); });
    EXPECT_FALSE(device->ReadSpectrum());
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(statuses.last(), "Device error");
    EXPECT_EQ(device->FScanPos, 40);
}

TEST_F(Sweep, CursorBeyondANarrowedRangeStartsTheSweepOver)
{
    device->SetScanRange(5, 900);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(device->ReadSpectrum());
    // The range changes to one below the cursor between two blocks: the
    // next block is the first of the new range, never an empty one.
    device->SetScanRange(5, 30);
    ASSERT_TRUE(device->ReadSpectrum());
    EXPECT_EQ(blocks.back().start, 40);
    EXPECT_EQ(blocks.back().count, 128);
}

// ---------------------------------------------------------------- markers

class Markers : public Sweep {
protected:
    void SetUp() override
    {
        Sweep::SetUp();
        device->OnMarkerLevelRead = [this](int marker, const uint8_t* data, int position, int zero) {
            read.push_back({marker, position, data[2 * position] | (data[2 * position + 1] << 8), zero});
        };
    }
    struct Read {
        int marker, position, level, zero;
    };
    std::vector<Read> read;
};

TEST_F(Markers, WithoutAListNothingIsSentOrFired)
{
    device->FRequest.Markers.reset();
    EXPECT_TRUE(device->ReadMarkerLevels());
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(Markers, EmptyListSendsNothingAndReportsDone)
{
    device->FRequest.Markers = std::vector<int>{};
    int progress = -1;
    device->OnStatusChanged = [&](TDeviceStatus* s) {
        statuses << s->Text;
        progress = s->Progress;
    };
    EXPECT_TRUE(device->ReadMarkerLevels());
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_EQ(statuses, QStringList({"Scanning on markers", "Scanning of a marker is successfully completed"}));
    EXPECT_EQ(progress, 100);
}

TEST_F(Markers, EachMarkerReadsItsWholeMHzAndThePositionInIt)
{
    device->FRequest.Markers = std::vector<int>{123, 4000};
    device->FRequest.Atten = 20;
    EXPECT_TRUE(device->ReadMarkerLevels());
    EXPECT_EQ(FramesMHz(), (std::vector<std::pair<int, int>>{{15, 16}, {500, 501}}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].marker, 0);
    EXPECT_EQ(read[0].position, 3);
    EXPECT_EQ(read[0].level, scan->spectrumAt(123, 1));
    EXPECT_EQ(read[1].marker, 1);
    EXPECT_EQ(read[1].position, 0);
    EXPECT_EQ(read[1].level, scan->spectrumAt(4000, 1));
    EXPECT_EQ(read[1].zero, 0);
    EXPECT_EQ(device->FBlockTag, 1);
    EXPECT_EQ(statuses.last(), "Scanning of a marker is successfully completed");
}

TEST_F(Markers, FailureStopsAtTheFailingMarker)
{
    device->FRequest.Markers = std::vector<int>{123, 4000};
    emulator.setFault(dcSpectrum, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(device->ReadMarkerLevels());
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(FramesMHz().size(), 1u);
    EXPECT_EQ(statuses.last(), "Bad CRC");
}

// ---------------------------------------------------------------- channel levels

class ChannelLevels : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        plans = std::make_unique<emu::PlanResponder>(emulator, 24);
        scan = std::make_unique<emu::ScanResponder>(emulator);
        device->OnChannelLevelsRead = [this](const uint8_t* data, int count) {
            levels.clear();
            for (int i = 0; i < count; ++i)
                levels.push_back(TChannelLevels::FromBytes(data + 6 * i));
            device->FLevelsMissing = missing;
        };
        device->OnChannelScanned = [this](uint8_t channel, TChannelLevels l) { scanned.emplace_back(channel, l); };
        device->OnJobDone = [this](int) { ++done; };
        device->OnStatusChanged = [this](TDeviceStatus* s) {
            statuses << s->Text;
            progress.push_back(s->Progress);
        };
        device->FRequest.Code = drChannelLevels;
    }
    std::unique_ptr<emu::PlanResponder> plans;
    std::unique_ptr<emu::ScanResponder> scan;
    std::vector<TChannelLevels> levels;
    std::vector<std::pair<uint8_t, TChannelLevels>> scanned;
    std::vector<int> progress;
    bool missing = false;
    int done = 0;
};

TEST_F(ChannelLevels, AllChannelsInOneAnswerIncludingTheNotMeasured)
{
    // Without a plan the meter measures the channels of its TV system: five
    // here, each with a channel on the cable.
    std::vector<emu::TvChannel> tv;
    std::vector<emu::ScanChannel> channels;
    for (int i = 0; i < 5; ++i) {
        tv.push_back({3770 + 64 * i, 64, QByteArray::number(21 + i)});
        channels.push_back({3770 + 64 * i, uint16_t(610 + 17 * i), false, false});
    }
    plans->setTvSystem(emu::makeTvSystem("FIVE", emu::kSoundOffset, tv));
    channels[2].noiseMissing = true;   // noise not measured
    channels[4].digital = true;        // no sound carrier
    scan->setChannels(channels);
    device->FCurrentPlan = -1;
    device->FRequest.Atten = 20;
    ASSERT_TRUE(device->ReadChannelLevels());
    const auto frames = emulator.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].raw.toHex(' '), "55 01 05 00 02 01 ff 01 f9");
    const auto sent = scan->planLevels(0xFF, false);
    ASSERT_EQ(sent.size(), 5u);
    ASSERT_EQ(levels.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(levels[i].Level, sent[i][0]) << i;
        EXPECT_EQ(levels[i].NoiseLevel, sent[i][1]) << i;
        EXPECT_EQ(levels[i].AudioLevel, sent[i][2]) << i;
        // The level of the channel on the cable, the attenuator compensated.
        EXPECT_EQ(levels[i].Level, channels[i].level) << i;
    }
    EXPECT_EQ(levels[1].AudioLevel, channels[1].level - emu::kSoundBelow);
    EXPECT_EQ(levels[2].NoiseLevel, TChannelLevels::kNotMeasured);
    EXPECT_EQ(levels[4].AudioLevel, TChannelLevels::kNotMeasured);
    EXPECT_EQ(device->FRequest.Code, 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(device->FChannelAtten, 20);
    EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80, 0, 100}));
    EXPECT_EQ(statuses.first(), "Scanning of carriers...");
    EXPECT_EQ(statuses.last(), "Scanning OK");
    EXPECT_TRUE(scanned.empty());
}

TEST_F(ChannelLevels, NinetyNineChannelsAreTheMostAndLongerAnswersAreRefused)
{
    // The factory TV system has 101 channels: the answer holds the first 99.
    ASSERT_EQ(plans->tvSystem().channels.size(), 101u);
    ASSERT_TRUE(device->ReadChannelLevels());
    EXPECT_EQ(levels.size(), 99u);
    const auto sent = scan->planLevels(0xFF, false);
    ASSERT_EQ(sent.size(), 99u);
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(levels[i].Level, sent[i][0]) << i;

    levels.clear();
    device->FRequest.Code = drChannelLevels;
    emulator.setFault(dcChannelLevels, {emu::FaultKind::OversizedLength, 0, 0, 602});
    EXPECT_FALSE(device->ReadChannelLevels());
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(statuses.last(), "Device error");
    EXPECT_EQ(device->FRequest.Code, drChannelLevels);
    EXPECT_EQ(host.serialLabelEmptied, 1);
}

TEST_F(ChannelLevels, AnswerThatIsNoWholeNumberOfChannelsIsRefused)
{
    for (int extra : {1, 5}) {
        emulator.setHandler(dcChannelLevels, [extra](const emu::Request&) {
            return devtest::answerWith(QByteArray(12 + extra, '\x20'));
        });
        EXPECT_FALSE(device->ReadChannelLevels()) << extra;
        EXPECT_TRUE(levels.empty());
        EXPECT_EQ(statuses.last(), "Device error");
    }
    EXPECT_EQ(done, 0);
    EXPECT_EQ(host.serialLabelEmptied, 2);
}

TEST_F(ChannelLevels, EveryFailureAfterTheWriteEmptiesTheSerialLabel)
{
    for (emu::FaultKind kind : {emu::FaultKind::ShortHeader, emu::FaultKind::ZeroLength, emu::FaultKind::CutData,
                                emu::FaultKind::BadCheck}) {
        emulator.setFault(dcChannelLevels, {kind, 2});
        EXPECT_FALSE(device->ReadChannelLevels());
    }
    // Four failures, the third of which is also a loss of contact.
    EXPECT_EQ(host.serialLabelEmptied, 5);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(device->FRequest.Code, drChannelLevels);
}

TEST_F(ChannelLevels, MissingLevelsAreFollowedByOneScanOfTheFlaggedColumn)
{
    missing = true;
    device->FRequest.FlagColumn = 3;
    device->FRequest.ColumnCount = 60;
    device->FCurrentPlan = 2;
    ASSERT_TRUE(device->ReadChannelLevels());
    const auto frames = emulator.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].command, dcChannelScan);
    EXPECT_EQ(frames[1].raw.toHex(' '), "55 01 05 00 2f 00 02 03 2a");
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].first, 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(device->FRequest.Code, 0);
    EXPECT_EQ(statuses.last(), "Scanning OK");
}

TEST_F(ChannelLevels, MissingLevelsWithoutAValidFlagColumnScanNothing)
{
    missing = true;
    for (auto [flag, columns] : {std::pair{-1, 60}, std::pair{60, 60}, std::pair{0, 0}}) {
        device->FRequest.Code = drChannelLevels;
        device->FRequest.FlagColumn = flag;
        device->FRequest.ColumnCount = columns;
        ASSERT_TRUE(device->ReadChannelLevels());
    }
    EXPECT_TRUE(scanned.empty());
    EXPECT_EQ(done, 3);
}

// ---------------------------------------------------------------- channel scan

class ChannelScan : public ChannelLevels {
protected:
    void SetUp() override
    {
        ChannelLevels::SetUp();
        device->FRequest.Code = drChannelScan;
        device->FRequest.ColumnCount = 10;
        device->FRequest.ChannelScanBusy = true;
        device->FScanChannel = 0;
        // The owner's handler ends its wait at the last column.
        device->OnChannelScanned = [this](uint8_t channel, TChannelLevels l) {
            scanned.emplace_back(channel, l);
            if (channel == device->FRequest.ColumnCount - 1)
                device->FRequest.ChannelScanBusy = false;
        };
    }
    // Steps of request 38 as the loop runs them, until the code is 0.
    void Run(int limit = 200)
    {
        for (int i = 0; i < limit && device->FRequest.Code == drChannelScan; ++i)
            device->ScanChannels(device->FScanChannel);
    }
};

TEST_F(ChannelScan, WalksEveryColumnWithProgressAndEndsAfterTheLast)
{
    Run();
    ASSERT_EQ(scanned.size(), 10u);
    // The TV system's channels, one channel on the cable for each.
    const auto channels = scan->channels();
    const auto sent = scan->planLevels(0xFF, true);
    ASSERT_GE(sent.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(scanned[i].first, i);
        // The flag in bit 15 of the carrier comes through; the receiver masks it.
        EXPECT_EQ(scanned[i].second.Level, sent[i][0] | 0x8000);
        EXPECT_EQ(scanned[i].second.Level, channels[i].level | 0x8000);
        EXPECT_EQ(scanned[i].second.NoiseLevel, sent[i][1]);
        EXPECT_EQ(scanned[i].second.AudioLevel, sent[i][2]);
    }
    // Each step first shows its text with the progress as it stands.
    progress.erase(std::unique(progress.begin(), progress.end()), progress.end());
    EXPECT_EQ(progress, (std::vector<int>{0, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(device->FRequest.Code, 0);
    EXPECT_EQ(statuses.first(), "Wait... Scan channels");
}

TEST_F(ChannelScan, NoHeaderIsACountedFailureThatEndsTheScan)
{
    device->FFailCount = 0;
    emulator.setFault(dcChannelScan, {emu::FaultKind::ShortHeader, 2});
    device->ScanChannels(0);
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_TRUE(statuses.contains("Loss of contact 47"));
    EXPECT_EQ(device->FRequest.Code, 0);
    EXPECT_FALSE(device->FRequest.ChannelScanBusy);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(scanned.empty());
}

TEST_F(ChannelScan, OtherFailuresKeepTheChannelForTheNextPass)
{
    for (emu::FaultKind kind : {emu::FaultKind::BadCheck, emu::FaultKind::CutData, emu::FaultKind::ZeroLength}) {
        emulator.setFault(dcChannelScan, {kind, 4});
        device->ScanChannels(device->FScanChannel);
        EXPECT_EQ(device->FRequest.Code, drChannelScan);
        EXPECT_EQ(device->FScanChannel, 0);
    }
    EXPECT_EQ(statuses.count("Loss of contact 47"), 2);
    EXPECT_TRUE(statuses.contains("Bad CRC"));
    EXPECT_EQ(done, 0);
}

TEST_F(ChannelScan, AnswerOfAnotherLengthIsRefused)
{
    emulator.setFault(dcChannelScan, {emu::FaultKind::OversizedLength, 0, 0, 12});
    device->ScanChannels(0);
    EXPECT_TRUE(scanned.empty());
    EXPECT_EQ(statuses.last(), "Device error");
}

TEST_F(ChannelScan, GoodAnswerResetsTheFailureCount)
{
    device->FFailCount = 2;
    device->ScanChannels(0);
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(scanned.size(), 1u);
}

TEST_F(ChannelScan, NoColumnsOrAChannelBeyondThemEndsWithoutSending)
{
    for (auto [columns, channel] : {std::pair{0, 0}, std::pair{10, 255}}) {
        device->FRequest.Code = drChannelScan;
        device->FRequest.ColumnCount = columns;
        device->ScanChannels(uint8_t(channel));
        EXPECT_EQ(device->FRequest.Code, 0);
    }
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_EQ(done, 2);
}

} // namespace
