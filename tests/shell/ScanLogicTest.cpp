// The scan cycle without a window: the tables of standing requests, the
// request queue, the level window, and the conversions with their index
// checks.
#include "shell/ScanLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace ScanLogic;

// One row of the scan table: in this mode, once the standing request is done, next is the code
// that follows. A next of 0 ends a single scan.
struct NextCase {
    int mode;
    int standing;
    bool continuous;
    int next;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NextCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const NextCase& c, std::ostream* os)
{
    *os << "mode " << c.mode << ", standing " << c.standing << (c.continuous ? ", continuous" : ", single");
}

class NextStanding : public ::testing::TestWithParam<NextCase> {};

TEST_P(NextStanding, FollowsTheScanModeTable)
{
    const NextCase c = GetParam();
    EXPECT_EQ(NextStandingRequest(c.mode, c.standing, c.continuous), c.next);
}

// Continuous scans go round: mode 0 runs 15, 7, 14 and back to 15, mode 1 alternates 15 and 7,
// mode 2 alternates 14 and 7. A code outside the round enters it, as 38 does in mode 0 (to 15) and
// 15 in mode 2 (to 14). A single scan runs out instead: mode 0 goes from 14 to 15 and then to 0,
// modes 1 and 2 end after their one request.
INSTANTIATE_TEST_SUITE_P(Table, NextStanding,
                         ::testing::Values(NextCase{0, 15, true, 7}, NextCase{0, 7, true, 14}, NextCase{0, 14, true, 15},
                                           NextCase{0, 38, true, 15}, NextCase{1, 15, true, 7},
                                           NextCase{1, 7, true, 15}, NextCase{1, 14, true, 15},
                                           NextCase{2, 14, true, 7}, NextCase{2, 7, true, 14},
                                           NextCase{2, 15, true, 14}, NextCase{0, 14, false, 15},
                                           NextCase{0, 15, false, 0}, NextCase{1, 15, false, 0},
                                           NextCase{2, 14, false, 0}));

// Only mode 0 depends on the continuous flag. After marker levels each mode resumes with the
// request that starts its single scan.
TEST(FirstStanding, SingleAndContinuousStartDifferently)
{
    EXPECT_EQ(FirstStandingRequest(0, false), drSpectrum);
    EXPECT_EQ(FirstStandingRequest(1, false), drChannelLevels);
    EXPECT_EQ(FirstStandingRequest(2, false), drSpectrum);
    EXPECT_EQ(FirstStandingRequest(0, true), drChannelLevels);
    EXPECT_EQ(FirstStandingRequest(1, true), drChannelLevels);
    EXPECT_EQ(FirstStandingRequest(2, true), drSpectrum);
    EXPECT_EQ(StandingAfterMarkerLevels(0), drSpectrum);
    EXPECT_EQ(StandingAfterMarkerLevels(1), drChannelLevels);
    EXPECT_EQ(StandingAfterMarkerLevels(2), drSpectrum);
}

// The requests of a list that the device thread performs, in order.
std::vector<int> Performed(std::vector<int> codes)
{
    // The order of the remaining codes is kept, so the expected lists below can name a model's
    // full sequence and still hold when the set of performed requests changes.
    std::erase_if(codes, [](int code) { return !TRQDeviceInterface::Performs(code); });
    return codes;
}

TEST(RequestQueue, IdentificationQueuesTheModelsReadsThatTheThreadPerforms)
{
    EXPECT_EQ(IdentificationQueue(120), Performed({9, 30, 32, 25, 15}));
    EXPECT_EQ(IdentificationQueue(144), Performed({9, 30, 25, 15}));
    EXPECT_EQ(IdentificationQueue(24), Performed({9, 25, 15}));
    // A request the thread would only answer with "not supported" is never
    // queued, for any type.
    for (int type = 0; type < 256; ++type) {
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int code : IdentificationQueue(uint8_t(type)))
            EXPECT_TRUE(TRQDeviceInterface::Performs(code)) << type << ' ' << code;
    }
    // The comparisons above would also pass if the filter dropped 15 on both sides; this one shows
    // that 15 really is queued, as the last code.
    EXPECT_EQ(IdentificationQueue(24).back(), 15);
}

TEST(RequestQueue, IdentificationSequenceEndsInTheStandingRequest)
{
    std::vector<int> queue{9, 30, 32, 25, 15};
    TDeviceRequestBlock block;
    int items = 0;
    std::vector<int> handed;
    const DeviceCounts counts{32, 112};
    for (int i = 0; i < 5; ++i) {
        // Code 0 marks the block as free, as if the request had been carried out. With any other
        // code left in it, HandOutRequest would leave the queue waiting.
        block.Code = 0;
        HandOutRequest(block, queue, 15, counts, items);
        handed.push_back(block.Code);
    }
    // The last queued code gives way to the standing request at once.
    EXPECT_EQ(handed, (std::vector<int>{9, 30, 32, 25, 15}));
    EXPECT_TRUE(queue.empty());
}

TEST(RequestQueue, MultiItemReadsStartAtItemOneWithTheirCounts)
{
    const DeviceCounts counts{16, 130};
    for (auto [code, wanted] : {std::pair{9, 16}, std::pair{8, 16}, std::pair{32, 16}, std::pair{10, 130},
                                std::pair{12, 110}, std::pair{13, 110}}) {
        // The second code keeps the queue longer than one. A lone code would be replaced by the
        // standing request, and the code under test would never reach the block.
        std::vector<int> queue{code, 25};
        TDeviceRequestBlock block;
        // A stale item number, to show that a new read is set back to item 1.
        block.Item = 77;
        int items = 0;
        EXPECT_FALSE(HandOutRequest(block, queue, 0, counts, items));
        EXPECT_EQ(block.Code, code);
        EXPECT_EQ(block.Item, 1);
        // Codes 9, 8 and 32 take the first device count and code 10 the second. Codes 12 and 13
        // get 110 although the second count is 130.
        EXPECT_EQ(items, wanted);
    }
    // A running read keeps its code while codes wait.
    std::vector<int> queue{25, 15};
    TDeviceRequestBlock block;
    block.Code = 9;
    int items = 0;
    EXPECT_FALSE(HandOutRequest(block, queue, 14, counts, items));
    EXPECT_EQ(block.Code, 9);
    EXPECT_EQ(queue.size(), 2u);
    // A queue of exactly one code: replaced by the standing request at once.
    queue = {25};
    block.Code = 0;
    // The result is true here because the standing request took over; the calls above that handed
    // out a queued code or left a running read alone gave false. Code 25 itself is never handed
    // out.
    EXPECT_TRUE(HandOutRequest(block, queue, 14, counts, items));
    EXPECT_EQ(block.Code, 14);
}

TEST(LevelWindow, BroughtIntoTheScaleAfterAnAttenuatorChange)
{
    // Each row gives the window before and after. The scale runs from 0 to 1200: 150 to 1250 moves
    // down with its width of 1100 kept, while the narrow windows at either end come out 100 wide.
    // A window already inside, 170 to 990, stays as it is and is not rounded.
    for (auto [min, max, wmin, wmax] : {std::tuple{150, 1250, 100, 1200}, std::tuple{1280, 1400, 1100, 1200},
                                        std::tuple{170, 990, 170, 990}, std::tuple{-40, 50, 0, 100}}) {
        const LevelWindow w = LevelWindowForAttenuation(min, max);
        EXPECT_EQ(w.min, wmin) << min;
        EXPECT_EQ(w.max, wmax) << max;
    }
}

// Six little-endian bytes of a record.
void put(std::vector<uint8_t>& b, uint16_t l, uint16_t n, uint16_t a)
{
    // The record order is carrier level, noise, audio, each with its low byte first: 700 is 0x02BC
    // and is stored as BC 02.
    for (uint16_t v : {l, n, a}) {
        b.push_back(uint8_t(v & 0xFF));
        b.push_back(uint8_t(v >> 8));
    }
}

TEST(ChannelLevels, UnitsRatiosAndNotMeasured)
{
    std::array<TFreqAndChann, 113> cols{};
    std::vector<uint8_t> b;
    put(b, 700, 150, 580);      // both ratios
    put(b, 700, 150, 0xFFFF);   // V/A not measured, C/N computed
    put(b, 100, 150, 90);       // carrier below noise: C/N 0
    // Unit 1 takes 600 off the level, so 700 becomes 100. The ratios come from the raw readings
    // and do not depend on the unit: 700 - 580 = 120 for V/A and 700 - 150 = 550 for C/N.
    const bool missing = ApplyChannelLevels(cols.data(), 3, -1, b.data(), 3, 1, true);
    EXPECT_EQ(cols[0].Level, 100);
    EXPECT_EQ(cols[0].VARatio, 120);
    EXPECT_EQ(cols[0].CNRatio, 550);
    EXPECT_EQ(cols[1].VARatio, 0xFFFF);
    EXPECT_EQ(cols[1].CNRatio, 550);
    EXPECT_EQ(cols[2].CNRatio, 0);
    EXPECT_EQ(cols[2].VARatio, 10);
    EXPECT_EQ(cols[2].ScanIndex, 2);
    EXPECT_FALSE(missing);   // the noise state of the last channel
    // The second one alone: audio missing, noise valid -> ends false.
    std::vector<uint8_t> one(b.begin() + 6, b.begin() + 12);
    // Bytes 6 to 11 are the second record. Missing audio does not count in the result; missing
    // noise, as in the next record, makes it true.
    EXPECT_FALSE(ApplyChannelLevels(cols.data(), 3, -1, one.data(), 1, 0, false));
    std::vector<uint8_t> noNoise;
    put(noNoise, 700, 0xFFFF, 580);
    EXPECT_TRUE(ApplyChannelLevels(cols.data(), 3, -1, noNoise.data(), 1, 0, false));
}

// The third argument names the flagged column, and -1 flags none. If both noise and audio of that
// column read 0xFFFF, even its valid carrier level of 800 is not stored.
TEST(ChannelLevels, FlaggedColumnWithNothingMeasuredKeepsItsValues)
{
    std::array<TFreqAndChann, 113> cols{};
    cols[1].Level = 555;
    cols[1].CNRatio = 44;
    std::vector<uint8_t> b;
    put(b, 700, 150, 580);
    put(b, 800, 0xFFFF, 0xFFFF);
    ApplyChannelLevels(cols.data(), 2, 1, b.data(), 2, 0, false);
    EXPECT_EQ(cols[1].Level, 555);
    EXPECT_EQ(cols[1].CNRatio, 44);
    // Not the flagged column: written.
    ApplyChannelLevels(cols.data(), 2, 0, b.data(), 2, 0, false);
    EXPECT_EQ(cols[1].Level, 800);
}

TEST(ChannelLevels, MoreRecordsThanColumnsWriteOnlyTheColumns)
{
    // The array is larger than the ten columns in use, so a write past them would show up as a
    // changed value in column 10.
    std::array<TFreqAndChann, 113> cols{};
    std::vector<uint8_t> b;
    for (int i = 0; i < 99; ++i)
        put(b, uint16_t(600 + i), 150, 500);
    ApplyChannelLevels(cols.data(), 10, -1, b.data(), 99, 0, false);
    EXPECT_EQ(cols[9].Level, 609);
    EXPECT_EQ(cols[10].Level, 0);
}

TEST(ChannelScanItem, MasksTheFlagAndRefusesChannelsOutsideTheColumns)
{
    std::array<TFreqAndChann, 113> cols{};
    // The top bit of the level word is a flag and is removed before the conversion. Unit 2 takes
    // off 1088, so 700 becomes -388, and an audio reading of 0xFFFF is passed on as not measured.
    EXPECT_TRUE(ApplyChannelScanItem(cols.data(), 5, 4, TChannelLevels{uint16_t(0x8000 | 700), 150, 0xFFFF}, 2));
    EXPECT_EQ(cols[4].Level, 700 - 1088);
    EXPECT_EQ(cols[4].CNRatio, 550);
    EXPECT_EQ(cols[4].VARatio, 0xFFFF);
    // Channels count from 0, so with five columns 4 is the last valid one.
    EXPECT_FALSE(ApplyChannelScanItem(cols.data(), 5, 5, TChannelLevels{700, 150, 0}, 0));
    EXPECT_FALSE(ApplyChannelScanItem(cols.data(), 5, 255, TChannelLevels{700, 150, 0}, 0));
    EXPECT_EQ(cols[5].Level, 0);
}

TEST(SpectrumChunk, AttenuationAndUnitAndTheArraysBounds)
{
    // One value for each frequency index from 40 to 7200, which makes 7161; index f is stored at f
    // - 40, so a chunk starting at 100 begins at s[60].
    std::array<std::int32_t, 7161> s{};
    std::vector<uint8_t> d;
    for (int i = 0; i < 10; ++i) {
        d.push_back(uint8_t(800 & 0xFF));
        d.push_back(uint8_t(800 >> 8));
    }
    Range r = ApplySpectrumChunk(s, 100, d.data(), 10, 20, 2);
    // Attenuation 20 takes off 200, since levels are in tenths, and unit 2 another 1088: 800
    // becomes -488.
    EXPECT_EQ(s[60], 800 - 200 - 1088);
    EXPECT_EQ(r.from, 100);
    EXPECT_EQ(r.to, 109);
    // A block that lies partly outside 40 .. 7200 writes only what is inside.
    s.fill(0);
    r = ApplySpectrumChunk(s, 7195, d.data(), 10, 0, 0);
    EXPECT_EQ(r.from, 7195);
    EXPECT_EQ(r.to, 7200);
    EXPECT_EQ(s[7160], 800);
    // The ten values cover 32 to 41; the first eight lie below 40 and are skipped.
    r = ApplySpectrumChunk(s, 32, d.data(), 10, 0, 0);
    EXPECT_EQ(r.from, 40);
    EXPECT_EQ(r.to, 41);
    EXPECT_EQ(s[0], 800);
    r = ApplySpectrumChunk(s, 9000, d.data(), 10, 0, 0);
    // A chunk wholly outside gives an empty range, from above to. Both ends are inclusive, so
    // equal ends would still mean one value.
    EXPECT_GT(r.from, r.to);
}

TEST(SerialLabel, BothModulesForTwoPieceInstrumentsAndTheTextForOnePiece)
{
    TModuleInfo m;
    // The module's serial is bytes 2 to 4 written in hex; the base's is bytes 3 to 5 and stands
    // before the slash.
    m.bytes = {1, 2, 0x12, 0x34, 0x56};
    TBaseInfo31 b31;
    b31.bytes = {1, 2, 3, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0};
    TBaseInfo32 b32;
    EXPECT_EQ(SerialLabelText(24, m, b31, b32), "Serial number: ABCDEF/123456");
    // An identity block whose serial check fails shows the module's serial.
    EXPECT_EQ(SerialLabelText(144, m, b31, b32), "Serial number: 123456");
}

struct SerialLabelCase {
    uint8_t type;
    const char* label;
};

// The cast prints the type as a number; a uint8_t would go to the stream as a character.
void PrintTo(const SerialLabelCase& c, std::ostream* os)
{
    *os << "type " << int(c.type);
}

class SerialLabelOfType : public ::testing::TestWithParam<SerialLabelCase> {};

TEST_P(SerialLabelOfType, ShowsTheSerialsOfItsSeries)
{
    TModuleInfo m;
    m.bytes = {0x91, 2, 0x12, 0x34, 0x56};
    TBaseInfo31 b31;
    b31.bytes = {1, 2, 3, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0};
    // An identity block whose serial text 12345678 passes its check.
    TBaseInfo32 b32;
    b32.bytes.fill(0);
    b32.bytes[TBaseInfo32::kSeries] = 9;
    b32.bytes[TBaseInfo32::kPackedSerial] = 0xC3;
    b32.bytes[TBaseInfo32::kPackedSerial + 1] = 0x56;
    b32.bytes[TBaseInfo32::kPackedSerial + 2] = 0x2E;
    const char text[] = "12345678";
    // Eight characters are copied, without the terminating zero of the literal.
    for (std::size_t i = 0; i < 8; ++i)
        b32.bytes[TBaseInfo32::kSerialText + i] = uint8_t(text[i]);
    // Stops here if the block is not valid. Otherwise type 144 would fall back to the module's
    // serial and the label comparison would fail for a reason that is hard to see.
    ASSERT_TRUE(b32.SerialValid());
    EXPECT_EQ(SerialLabelText(GetParam().type, m, b31, b32), GetParam().label);
}

// Types 144 to 146 show the serial text of the identity block alone. 147 lies just past them and
// checks the upper end of that group.
INSTANTIATE_TEST_SUITE_P(Types, SerialLabelOfType,
                         ::testing::Values(SerialLabelCase{24, "Serial number: ABCDEF/123456"},
                                           SerialLabelCase{120, "Serial number: ABCDEF/123456"},
                                           SerialLabelCase{136, "Serial number: ABCDEF/123456"},
                                           SerialLabelCase{144, "Serial number: 12345678"},
                                           SerialLabelCase{145, "Serial number: 12345678"},
                                           SerialLabelCase{146, "Serial number: 12345678"},
                                           // Unknown codes are taken as two-piece instruments.
                                           SerialLabelCase{147, "Serial number: ABCDEF/123456"},
                                           SerialLabelCase{1, "Serial number: ABCDEF/123456"}),
                         [](const ::testing::TestParamInfo<SerialLabelCase>& i) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the type code is used and not the label.
                             return "Type" + std::to_string(int(i.param.type));
                         });

} // namespace
