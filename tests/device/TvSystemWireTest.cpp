// The TV system on the wire (requests 30 and 31) against the emulator: a
// read gives the meter's system, a write that the meter accepted reads back
// equal, and a short, oversized or corrupted answer is a counted failure that
// leaves the copy as it was.
#include "PlanWireSupport.h"

#include <gtest/gtest.h>

namespace {

using devtest::PlanWireFixture;

// What the program should hold of an emulated TV system.
TTvSysInfo expectedTv(const emu::TvSystemImage& tv)
{
    // The channels are taken from the image's own list and not from the count in header byte 0, so
    // the two may differ.
    TTvSysInfo sys;
    sys.readHeader(reinterpret_cast<const uint8_t*>(tv.header.constData()));
    for (const QByteArray& c : tv.channels)
        sys.Channels.push_back(TSysChannel::readFrom(reinterpret_cast<const uint8_t*>(c.constData())));
    return sys;
}

// Read and Write set the request code and call the device directly, with no thread, and each
// reports success in its own way.
class TvSystemWire : public PlanWireFixture {
protected:
    void SetUp() override
    {
        PlanWireFixture::SetUp();
        Use(145);
    }
    // A good read sets the failure count to 0 and a failed one raises it, so the count tells the
    // outcome.
    bool Read()
    {
        device->FRequest.Code = drReadTvSystem;
        const int fails = device->FFailCount;
        device->ReadTvSystem();
        return device->FFailCount == 0 || device->FFailCount < fails;
    }
    // Success is judged by the job being reported done exactly once, because the request code
    // stays the same after a write.
    bool Write()
    {
        device->FRequest.Code = drWriteTvSystem;
        const int before = jobs;
        device->WriteTvSystem();
        return jobs == before + 1;
    }
};

TEST_F(TvSystemWire, ReadGivesTheMetersSystemAndEndsTheRequest)
{
    // The position and the item get different numbers so that the log lines below show which of
    // the two each one prints.
    device->FTablePos = 4;
    device->FRequest.Item = 9;
    int codeAtData = -1;
    // The code is noted inside the handler, to show that the request is already idle when the data
    // is handed on and not just after the call.
    device->OnDeviceDataRead = [&](int) { codeAtData = device->FRequest.Code; };
    ASSERT_TRUE(Read());
    EXPECT_EQ(device->TvSystemCopy(), expectedTv(plans->tvSystem()));
    EXPECT_EQ(device->TvSystemCopy().Channels.size(), 101u);
    EXPECT_EQ(device->TvSystemCopy().nameText(), "B/G");
    EXPECT_EQ(codeAtData, drIdle);
    EXPECT_EQ(device->FRequest.Code, drIdle);
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(statuses, QStringList({"Reading of TV system", "Reading of TV system is complete"}));
    // The request and header lines carry the table position, the data the item.
    ASSERT_EQ(host.lines.size(), 3);
    // The check byte follows from the frame: 01 ^ 02 ^ 19 = 1A.
    EXPECT_EQ(host.lines[0], "Reading of TV system4): 55 01 02 00 19 1A ");
    EXPECT_TRUE(host.lines[1].startsWith("Header of the answer (4): "));
    EXPECT_TRUE(host.lines[2].startsWith("Data of the answer (9): "));
    // A read starts the pause after its answer.
    EXPECT_GT(device->FNextSendTime, 0u);
}

TEST_F(TvSystemWire, WrittenSystemReadsBackEqualWithItsCountFromTheChannels)
{
    ASSERT_TRUE(Read());
    TTvSysInfo sys = device->TvSystemCopy();
    // Leaves 40 channels, few enough to differ from the count in the header and enough for a
    // length that needs both its bytes.
    sys.Channels.erase(sys.Channels.begin() + 40, sys.Channels.end());
    sys.Channels[3].setNameText("X3");
    sys.Channels[3].Freq = 1234;
    sys.setNameText("EDITED SYSTEM");
    sys.AudioShift = 44;
    // Header byte 0 still says 60: the count sent is that of the channels.
    device->SetTvSystem(sys);
    std::vector<int> progress;
    device->OnStatusChanged = [&](TDeviceStatus* s) {
        progress.push_back(s->Progress);
        statuses << s->Text;
    };
    statuses.clear();
    emulator.clearRecords();
    // Kept for comparison: unlike a read, a write leaves the time of the next sending alone.
    const uint64_t pause = device->FNextSendTime;
    ASSERT_TRUE(Write());
    EXPECT_EQ(device->FRequest.Code, drWriteTvSystem);
    EXPECT_EQ(device->FNextSendTime, pause);
    EXPECT_EQ(progress, (std::vector<int>{0, 30, 50, 90, 100}));
    EXPECT_EQ(statuses.first(), "Inquiring for TV system recording...");
    EXPECT_EQ(statuses.last(), "Writing of TV system header is complete");
    const auto data = FramesOf(dcWriteTvSystemData);
    ASSERT_EQ(data.size(), 1u);
    // The 70 bytes beside the channels are four up to the length, the command, the 64-byte header
    // and the check. The length field leaves out the first four: 320 + 66 = 386, or 0x0182.
    EXPECT_EQ(data[0].raw.size(), 8 * 40 + 70);
    EXPECT_EQ(uint8_t(data[0].raw.at(2)) | (uint8_t(data[0].raw.at(3)) << 8), 8 * 40 + 66);
    EXPECT_EQ(uint8_t(plans->tvSystem().header.at(0)), 40);
    // The announcement goes first and the system follows once the meter has accepted it.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x1A, 0x1B}));

    // The meter returns the count that was sent, so the expected system needs 40 here as well.
    sys.ChanCount = 40;
    // Empties the copy, so that the equality below can come from the read alone.
    device->SetTvSystem({});
    ASSERT_TRUE(Read());
    EXPECT_EQ(device->TvSystemCopy(), sys);
}

TEST_F(TvSystemWire, EmptySystemIsSeventyBytesAndReadsBackEmpty)
{
    TTvSysInfo sys;
    sys.setNameText("NONE");
    device->SetTvSystem(sys);
    ASSERT_TRUE(Write());
    const auto data = FramesOf(dcWriteTvSystemData);
    ASSERT_EQ(data.size(), 1u);
    // With no channels just the fixed part remains: 4 + 1 + 64 + 1.
    EXPECT_EQ(data[0].raw.size(), 70);
    EXPECT_EQ(uint8_t(data[0].raw.at(2)), 66);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(device->TvSystemCopy().Channels.empty());
    EXPECT_EQ(device->TvSystemCopy().nameText(), "NONE");
}

TEST_F(TvSystemWire, RefusedWriteIsACountedFailureAndSendsNoSystem)
{
    // 0x1A is the announcement, so the refusal comes before any part of the system is sent.
    plans->setRefusal(0x1A, true);
    const emu::TvSystemImage before = plans->tvSystem();
    EXPECT_FALSE(Write());
    EXPECT_EQ(device->FStatus.Text, "Cannot to write TV system");
    EXPECT_EQ(device->FFailCount, 1);
    // The request is not turned idle by the failure.
    EXPECT_EQ(device->FRequest.Code, drWriteTvSystem);
    EXPECT_TRUE(FramesOf(dcWriteTvSystemData).empty());
    EXPECT_EQ(plans->tvSystem(), before);
}

TEST_F(TvSystemWire, ReadSizesTheChannelsByTheAnswer)
{
    TTvSysInfo big;
    // Ten channels in the copy against three in the answer: any left over from before would break
    // the equality.
    big.Channels.resize(10);
    for (auto& c : big.Channels)
        c.Freq = 999;
    device->SetTvSystem(big);
    emu::TvSystemImage three = plans->tvSystem();
    three.channels.resize(3);
    // The count has to follow the list, because an answer whose count exceeds its channels is
    // refused.
    three.header[0] = 3;
    plans->setTvSystem(three);
    ASSERT_TRUE(Read());
    EXPECT_EQ(device->TvSystemCopy(), expectedTv(three));
}

struct TvFaultCase {
    const char* name;
    uint8_t command;
    emu::Fault fault;
    // When set, it replaces the meter's answer while the frame around it stays good, so the
    // content itself is what gets refused.
    std::optional<QByteArray> payload;   // a read answer of its own
    const char* text;
};

void PrintTo(const TvFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class TvSystemFault : public TvSystemWire, public ::testing::WithParamInterface<TvFaultCase> {};

// Count and channels are given separately so that they can contradict each other. A channel takes
// 8 bytes.
QByteArray tvPayload(int count, int channels)
{
    QByteArray b(64, '\0');
    b[0] = char(count);
    b.append(QByteArray(8 * channels, '\x11'));
    return b;
}

TEST_P(TvSystemFault, IsACountedFailureThatKeepsTheCopy)
{
    const TvFaultCase& c = GetParam();
    host.visible = false;
    // This good read also leaves the failure count at 0, which the count of 1 below relies on.
    ASSERT_TRUE(Read());
    const TTvSysInfo before = device->TvSystemCopy();
    const emu::TvSystemImage meterBefore = plans->tvSystem();
    // What a write would send differs from what the meter holds.
    TTvSysInfo changed = before;
    changed.Channels.resize(5);
    // The copy now differs from the meter's system, so a failed read that still stored something
    // would be noticed.
    device->SetTvSystem(changed);
    if (c.payload)
        plans->setRawTvPayload(*c.payload);
    emulator.setFault(c.command, c.fault);
    // The announcement and the data are two commands of the same write request.
    const int code = c.command == dcReadTvSystem ? drReadTvSystem : drWriteTvSystem;
    device->FRequest.Code = code;
    const int jobsBefore = jobs;
    if (code == drReadTvSystem)
        device->ReadTvSystem();
    else
        device->WriteTvSystem();
    EXPECT_EQ(device->FStatus.Text, c.text);
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_EQ(device->FRequest.Code, code);
    EXPECT_EQ(jobs, jobsBefore);
    EXPECT_EQ(device->TvSystemCopy(), changed);
    // Checked for the announcement alone: when the answer to the data is damaged, the meter may
    // already have taken the new system.
    if (code == drWriteTvSystem && c.command == dcWriteTvSystemRequest) {
        EXPECT_EQ(plans->tvSystem(), meterBefore);
    }
}

// Used by the cases where the payload is wrong and the transfer is not.
const emu::Fault kNone{};
const emu::Fault kShort{emu::FaultKind::ShortHeader, 3};
const emu::Fault kZero{emu::FaultKind::ZeroLength};
const emu::Fault kCut{emu::FaultKind::CutData, 9};
const emu::Fault kBad{emu::FaultKind::BadCheck};
const emu::Fault kHuge{emu::FaultKind::OversizedLength, 0, 0, 0xFFFF};

// 65 is one short of the 66 bytes for header, status and check. Twelve announced channels with ten
// present are refused, and so is a count of 113, one above the 112 a system holds.
INSTANTIATE_TEST_SUITE_P(
    Table, TvSystemFault,
    ::testing::Values(
        TvFaultCase{"ReadShortHeader", dcReadTvSystem, kShort, {}, "Loss of contact"},
        TvFaultCase{"ReadZeroLength", dcReadTvSystem, kZero, {}, "Loss of contact"},
        TvFaultCase{"ReadCutData", dcReadTvSystem, kCut, {}, "Loss of contact"},
        TvFaultCase{"ReadBadCheck", dcReadTvSystem, kBad, {}, "Bad CRC"},
        TvFaultCase{"ReadOversized", dcReadTvSystem, kHuge, {}, "Device error"},
        TvFaultCase{"ReadLengthTooSmallForAHeader", dcReadTvSystem, {emu::FaultKind::OversizedLength, 0, 0, 65}, {},
                    "Device error"},
        TvFaultCase{"ReadFewerChannelsThanItsCount", dcReadTvSystem, kNone, tvPayload(12, 10), "Device error"},
        TvFaultCase{"ReadMoreChannelsThanASystemHolds", dcReadTvSystem, kNone, tvPayload(113, 0), "Device error"},
        TvFaultCase{"AnnouncementBadCheck", dcWriteTvSystemRequest, kBad, {}, "Bad CRC"},
        TvFaultCase{"AnnouncementZeroLength", dcWriteTvSystemRequest, kZero, {}, "Loss of contact"},
        TvFaultCase{"AnnouncementOversized", dcWriteTvSystemRequest, kHuge, {}, "Device error"},
        TvFaultCase{"DataAnswerCut", dcWriteTvSystemData, {emu::FaultKind::CutData, 1}, {}, "Loss of contact"},
        TvFaultCase{"DataAnswerBadCheck", dcWriteTvSystemData, kBad, {}, "Bad CRC"},
        TvFaultCase{"DataAnswerOversized", dcWriteTvSystemData, kHuge, {}, "Device error"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TvSystemWire, NoMoreChannelsAreSentThanASystemHolds)
{
    TTvSysInfo sys;
    // 130 channels are cut to 112 on sending, and the count in the header is cut with them, so the
    // meter gets a system that agrees with itself.
    sys.Channels.resize(130);
    sys.ChanCount = 130;
    device->SetTvSystem(sys);
    ASSERT_TRUE(Write());
    EXPECT_EQ(plans->tvSystem().channels.size(), 112u);
    EXPECT_EQ(uint8_t(plans->tvSystem().header.at(0)), 112);
}

} // namespace
