/*
 * Exercises CalibrModel with plain values, with no meter or window behind it. The reading tests
 * play the device thread: NextRequest names the table to ask for, DataBlock adds values to the
 * curve of the table it is given, JobDone moves on to the next table, and Tables shows what was
 * gathered. The other tests cover the viewing range, typed into two boxes or dragged with two
 * pointers, and the level axis. Range frequencies are FreqIndex steps of 1/8 MHz, so 5 to 900 MHz
 * is 40 to 7200, while the curves count in whole MHz.
 */
#include "tools/CalibrModel.h"

#include "displays/ChannelTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The blocks the meter sends for one table: 5, 45 ... 885 MHz, 40 values
// each, and the last one of 16 values (885 .. 900).
struct Block {
    int start;
    std::vector<std::uint8_t> data;
};

// Builds one table's complete reading: 22 blocks of 40 values and one of 16, together the 896
// points, one per MHz, that the tests expect in a finished curve.
std::vector<Block> tableBlocks(int table)
{
    std::vector<Block> blocks;
    for (int pos = 5; pos < 900;) {
        // 901 rather than 900 because 900 MHz itself has a value: at 885 this gives min(16, 40) =
        // 16, and pos then becomes 901, which ends the loop.
        const int count = std::min(901 - pos, 40);
        Block b{pos, {}};
        // The values are a sawtooth from -25 to 24, raised by the table number, so the three
        // curves differ. At 5 MHz table 0 gets 5 - 25 = -20, sent as the two's complement byte
        // 0xEC.
        for (int i = 0; i < count; ++i)
            b.data.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(((pos + i) % 50) - 25 + table)));
        blocks.push_back(b);
        pos += count;
    }
    return blocks;
}

// Runs one complete table through the model as the device thread does:
// a request before every pass, one block per pass, the end after the last.
void readTable(CalibrModel& m, int table)
{
    for (const Block& b : tableBlocks(table)) {
        const CalibrNextRequest r = m.NextRequest();
        // A failed ASSERT leaves only this helper, not the calling test: the remaining blocks and
        // JobDone are skipped, and the test goes on with a half-read table.
        ASSERT_EQ(r.code, Calibr::kRequestTable0 + table);
        m.DataBlock(b.start, b.data.data(), static_cast<int>(b.data.size()), table);
    }
    // The code must be that of the table just read, 16 to 18. After it the next request asks for
    // the following table, or for nothing after the last one.
    m.JobDone(Calibr::kRequestTable0 + table);
}

// A channel reaches from its carrier to its carrier plus Bandwidth in the range tests, so channel
// 23 covers 3898 to 3962.
ChannelTable channels()
{
    // Three 8-MHz channels: carriers 471.25, 479.25, 487.25 MHz; a 7-MHz one.
    std::vector<TFreqAndChann> e(4);
    // Carriers in 1/8 MHz: 471.25 x 8 = 3770, and 1794 is 224.25 MHz. Likewise the Bandwidth of 64
    // below is 8 MHz and 56 is 7 MHz.
    const int carriers[] = {3770, 3834, 3898, 1794};
    const char* names[] = {"21", "22", "23", "S5"};
    for (int i = 0; i < 4; ++i) {
        e[i].FreqIndex = carriers[i];
        e[i].Bandwidth = i == 3 ? 56 : 64;
        e[i].Name = QString::fromLatin1(names[i]);
    }
    ChannelTable t;
    t.SetEntries(e, QStringLiteral("Test"));
    return t;
}

} // namespace

TEST(CalibrReading, ThreeTablesInTurnThenIdle)
{
    CalibrModel m;
    EXPECT_EQ(m.RequestCode(), 16);
    // Asking does not advance the reading: readTable asks again below and still gets code 16.
    EXPECT_FALSE(m.NextRequest().restartTable); // the opener set the position
    for (int t = 0; t < 3; ++t)
        readTable(m, t);
    EXPECT_EQ(m.RequestCode(), 0);
    EXPECT_EQ(m.Caption(), QStringLiteral("Calibrating characteristic"));
    const CalibrNextRequest idle = m.NextRequest();
    EXPECT_EQ(idle.code, 0);
    EXPECT_TRUE(idle.unhook);
    for (int t = 0; t < 3; ++t) {
        const CalibrCurve& c = m.Tables().curves[static_cast<std::size_t>(t)];
        ASSERT_EQ(c.size(), 896u) << t;
        EXPECT_EQ(c.front().mhz, 5);
        EXPECT_EQ(c.back().mhz, 900);
        // The blocks must join without a gap or an overlap, for example 44 MHz from the first
        // block and 45 from the second.
        for (std::size_t i = 1; i < c.size(); ++i)
            ASSERT_EQ(c[i].mhz, c[i - 1].mhz + 1);
        // Tenths become hundredths, hence the factor 10: the three curves start at -200, -190 and
        // -180.
        EXPECT_EQ(c.front().centiDb, (5 % 50 - 25 + t) * 10);
    }
}

TEST(CalibrReading, BlockBytesAreSignedTenths)
{
    // 0xF6 is 246 - 256 = -10 tenths, stored as -100; 0x80 is -128, stored as -1280.
    struct Case {
        std::uint8_t byte;
        int centiDb;
    } const cases[] = {{0xF6, -100}, {0x7F, 1270}, {0x80, -1280}, {0x00, 0}, {0x01, 10}, {0xFF, -10}};
    for (const Case& c : cases) {
        CalibrModel m;
        // This block is taken although nothing was requested and a new model starts with table 0:
        // the table argument alone picks the curve.
        EXPECT_TRUE(m.DataBlock(100, &c.byte, 1, 1));
        ASSERT_EQ(m.Tables().curves[1].size(), 1u);
        EXPECT_EQ(m.Tables().curves[1][0], (CalibrPoint{100, c.centiDb})) << int(c.byte);
    }
    // Blocks without a curve of their own, or without data, are ignored.
    CalibrModel m;
    const std::uint8_t b[2] = {1, 2};
    EXPECT_FALSE(m.DataBlock(5, b, 2, 3));
    EXPECT_FALSE(m.DataBlock(5, b, 2, -1));
    EXPECT_FALSE(m.DataBlock(5, b, 0, 0));
    EXPECT_FALSE(m.DataBlock(5, b, -4, 0));
    EXPECT_FALSE(m.DataBlock(5, nullptr, 2, 0));
    EXPECT_EQ(m.Tables(), CalibrTables{});
}

TEST(CalibrReading, ReadingAgainReplacesTheCurves)
{
    CalibrModel m;
    for (int t = 0; t < 3; ++t)
        readTable(m, t);
    // Refresh empties all three curves at once and goes back to table 0, here from the idle state
    // where the code was 0.
    m.Refresh();
    EXPECT_EQ(m.Tables(), CalibrTables{});
    EXPECT_EQ(m.RequestCode(), 16);
    // The next request starts the table over at 5 MHz, once.
    const CalibrNextRequest r = m.NextRequest();
    EXPECT_EQ(r.code, 16);
    EXPECT_TRUE(r.restartTable);
    EXPECT_FALSE(r.unhook);
    // A flag that stayed set would ask for 5 MHz again before every pass.
    EXPECT_FALSE(m.NextRequest().restartTable);
    for (int t = 0; t < 3; ++t)
        readTable(m, t);
    for (const CalibrCurve& c : m.Tables().curves)
        EXPECT_EQ(c.size(), 896u);
}

TEST(CalibrReading, RefreshDuringATableDropsTheOldTable)
{
    CalibrModel m;
    readTable(m, 0);
    // Table 1 half read, then "Read from device" while a block is on its way.
    const std::vector<Block> blocks = tableBlocks(1);
    for (int i = 0; i < 10; ++i) {
        m.NextRequest();
        m.DataBlock(blocks[i].start, blocks[i].data.data(), int(blocks[i].data.size()), 1);
    }
    // This request opens the pass that is under way when Refresh comes; its block is number 10,
    // which starts at 405 MHz.
    m.NextRequest();
    m.Refresh();
    // The block and the end of that pass belong to the old reading.
    EXPECT_FALSE(m.DataBlock(blocks[10].start, blocks[10].data.data(), int(blocks[10].data.size()), 1));
    // Counting this as the end of a table would move the request past table 0 before any of its
    // new values had come.
    m.JobDone(17);
    EXPECT_EQ(m.RequestCode(), 16);
    EXPECT_EQ(m.Tables(), CalibrTables{});
    // The new reading starts at table 0, 5 MHz.
    EXPECT_TRUE(m.NextRequest().restartTable);
    for (int t = 0; t < 3; ++t)
        readTable(m, t);
    // An old block left in curve 1 would show here as extra points or as a first point at 405 MHz.
    for (const CalibrCurve& c : m.Tables().curves) {
        ASSERT_EQ(c.size(), 896u);
        EXPECT_EQ(c.front().mhz, 5);
    }
}

// The borders are rounded to steps and clamped, the left to 40..7199 and the right to 41..7200,
// before they are compared. So "-5" and "0" become 40 and 41, which is too narrow but not upside
// down. The least width is 120 steps, or 15 MHz: 114.9 gives 919 - 800 = 119 and is refused, 115
// gives 120 and passes.
TEST(CalibrRange, BoxesChecked)
{
    using S = CalibrRangeResult::Status;
    const ChannelTable t = channels();
    struct Case {
        const char* left;
        const char* right;
        S status;
        int from, to;
        const char* message;
    } const cases[] = {
        {"100", "114.9", S::TooNarrow, 800, 919,
         "Are set incorrect border of area of viewing:\nIncrease width of a frequency range!"},
        {"100", "115", S::Ok, 800, 920, ""},
        {"200", "100", S::UpsideDown, 1600, 800,
         "Are set incorrect border of area of viewing:\nThe bottom border cannot be more top!"},
        {"100", "100", S::UpsideDown, 800, 800,
         "Are set incorrect border of area of viewing:\nThe bottom border cannot be more top!"},
        {"1", "2000", S::Ok, 40, 7200, ""},           // clamped to the band
        {"-5", "0", S::TooNarrow, 40, 41,
         "Are set incorrect border of area of viewing:\nIncrease width of a frequency range!"},
        {"900", "950", S::TooNarrow, 7199, 7200,
         "Are set incorrect border of area of viewing:\nIncrease width of a frequency range!"},
        {"99999999999999999999", "999999999999999999999", S::TooNarrow, 7199, 7200,
         "Are set incorrect border of area of viewing:\nIncrease width of a frequency range!"},
        {"5.000 MHz", "900.000 MHz", S::Ok, 40, 7200, ""},
        {"47.07", "100", S::Ok, 377, 800, ""},        // 376.56 + 0.5 -> 377
        {"Channel 21", "Channel 23", S::Ok, 3770, 3962, ""},
        {"abc", "900", S::LeftNotNumber, 0, 0, ""},
        {"", "900", S::LeftNotNumber, 0, 0, ""},
        {"5", "MHz", S::RightNotNumber, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CalibrModel m;
        const CalibrRangeResult r =
            m.ApplyRange(QString::fromLatin1(c.left), QString::fromLatin1(c.right), false, t, u'.');
        EXPECT_EQ(r.status, c.status) << c.left << " " << c.right;
        // The zeros and empty messages of these cases are only fillers, so the one thing checked
        // is that the lower border has not moved.
        if (r.status == S::LeftNotNumber || r.status == S::RightNotNumber) {
            EXPECT_EQ(m.FreqFrom(), 40);
            continue;
        }
        EXPECT_EQ(r.from, c.from) << c.left;
        EXPECT_EQ(r.to, c.to) << c.right;
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.left << " " << c.right;
        // A refused range changes nothing.
        EXPECT_EQ(m.FreqFrom(), r.ok() ? c.from : 40);
        EXPECT_EQ(m.FreqTo(), r.ok() ? c.to : 7200);
        // With false as the third argument no box text comes back, even for an accepted range.
        EXPECT_FALSE(r.leftText.has_value());
    }
}

// The upper box looks for the carrier one channel width below the edge: 495.25 MHz is 3962, less
// 64 is 3898, channel 23. An upper edge of 3898 is named channel 22, although channel 23 begins
// there. One channel alone, 64 steps, would be under the least width, so the channel ranges span
// at least two.
TEST(CalibrRange, BoxTextsAfterApplying)
{
    const ChannelTable t = channels();
    struct Case {
        const char* left;
        const char* right;
        QChar sep;
        const char* leftText;
        const char* rightText;
    } const cases[] = {
        // Channels: the upper box names the channel of the same width that ends there.
        {"Channel 21", "Channel 22", u'.', "Channel 21", "Channel 22"},
        {"471.25", "495.25", u'.', "Channel 21", "Channel 23"},
        // The lower edge is no channel: the upper box shows its frequency.
        {"470", "Channel 23", u'.', "470.000 MHz", "495.250 MHz"},
        {"100,5", "200", u',', "100,500 MHz", "200,000 MHz"},
        // The lower edge is a channel, the upper one no channel's end.
        {"Channel 21", "600", u'.', "Channel 21", "600.000 MHz"},
        // A 7-MHz channel: the channel 7 MHz below the upper edge.
        {"Channel S5", "500", u'.', "Channel S5", "500.000 MHz"},
    };
    for (const Case& c : cases) {
        CalibrModel m;
        const CalibrRangeResult r =
            m.ApplyRange(QString::fromLatin1(c.left), QString::fromLatin1(c.right), true, t, c.sep);
        ASSERT_TRUE(r.ok()) << c.left;
        // A missing text becomes an empty string and fails the comparison, where reading an empty
        // optional directly would be undefined.
        EXPECT_EQ(r.leftText.value_or(QString()), QString::fromLatin1(c.leftText)) << c.left;
        EXPECT_EQ(r.rightText.value_or(QString()), QString::fromLatin1(c.rightText)) << c.right;
    }
    EXPECT_EQ(CalibrModel::FormatMHz(40, u','), QStringLiteral("5,000 MHz"));
    EXPECT_EQ(CalibrModel::FormatMHz(7200, u'.'), QStringLiteral("900.000 MHz"));
}

// FilterKey judges one key press against the text already in the box and may replace the key: a
// point or a comma turns into the system's separator. A refused key comes back as 7, and Enter is
// the case that asks for the range to be applied.
TEST(CalibrRange, KeysOfTheBoxes)
{
    struct Case {
        const char* text;
        char16_t key;
        bool enter, backspace;
        QChar sep;
        bool accept;
        char16_t out;
        bool apply;
    } const cases[] = {
        {"12", u'5', false, false, u'.', true, u'5', false},
        {"12", u'.', false, false, u'.', true, u'.', false},
        {"12", u',', false, false, u'.', true, u'.', false},  // both become the system's
        {"12", u'.', false, false, u',', true, u',', false},
        {"1.2", u'.', false, false, u'.', false, 7, false}, // a second separator
        {"1,2", u',', false, false, u',', false, 7, false},
        {"1,2", u'.', false, false, u'.', true, u'.', false}, // the system's is '.', the text holds ','
        {"12", u'a', false, false, u'.', false, 7, false},
        {"12", u' ', false, false, u'.', false, 7, false},
        {"12", u'-', false, false, u'.', false, 7, false},
        {"12", 8, false, true, u'.', true, 8, false},
        {"12", 13, true, false, u'.', true, 13, true},
    };
    for (const Case& c : cases) {
        const CalibrKey k = CalibrModel::FilterKey(QString::fromLatin1(c.text), QChar(c.key), c.enter,
                                                   c.backspace, c.sep);
        EXPECT_EQ(k.accept, c.accept) << c.text << " " << char(c.key);
        EXPECT_EQ(k.key, QChar(c.out)) << c.text << " " << char(c.key);
        EXPECT_EQ(k.apply, c.apply) << c.text;
    }
}

TEST(CalibrPointers, DraggingKeepsThePointersApartAndInside)
{
    // Client 600 px: the tips run from 20 to 579; pointers 17 px wide, tip at 8.
    CalibrPointerFrame f;
    // Positions are left edges, 8 px before the tip, so they run from 20 - 8 = 12 to 579 - 8 =
    // 571. Without Shift a pointer also stops 17 px from the other: 300 - 17 = 283 and 100 + 17 =
    // 117.
    f.clientWidth = 600;
    f.leftLeft = 100;
    f.rightLeft = 300;
    // The pointer goes from its old edge towards the wanted one, and newLeft is where the limits
    // let it stop. The other pointer gets a position only when Shift takes it along: dragging the
    // left one to 500 would put the right at 700, so they stop at 371 and 571.
    struct Case {
        const char* name;
        bool left, shift;
        int from, to;
        bool changed;
        int newLeft;
        std::optional<int> other;
    } const cases[] = {
        {"left moves right", true, false, 100, 150, true, 150, std::nullopt},
        {"left stops at the right one", true, false, 100, 400, true, 283, std::nullopt},
        {"left stops at the margin", true, false, 100, 0, true, 12, std::nullopt},
        {"left already at the margin", true, false, 12, 5, false, 12, std::nullopt},
        {"both move right", true, true, 100, 150, true, 150, 350},
        {"both stop at the right edge", true, true, 100, 500, true, 371, 571},
        {"both move left", true, true, 100, 50, true, 50, 250},
        {"both stop at the left margin (left dragged)", true, true, 100, -50, true, 12, 212},
        {"right moves left", false, false, 300, 250, true, 250, std::nullopt},
        {"right stops at the left one", false, false, 300, 50, true, 117, std::nullopt},
        {"right stops at the edge", false, false, 300, 700, true, 571, std::nullopt},
        {"both move left (right dragged)", false, true, 300, 250, true, 250, 50},
        {"both stop at the left margin", false, true, 300, 100, true, 212, 12},
        {"both move right (right dragged)", false, true, 300, 320, true, 320, 120},
        {"no movement", false, true, 300, 300, false, 300, std::nullopt},
    };
    for (const Case& c : cases) {
        const CalibrPointerMove m = c.left ? CalibrModel::TrackLeft(f, c.from, c.to, c.shift)
                                           : CalibrModel::TrackRight(f, c.from, c.to, c.shift);
        // Changed compares the limited result with the old edge: from 12 towards 5 ends at 12
        // again, so nothing moved.
        EXPECT_EQ(m.changed, c.changed) << c.name;
        EXPECT_EQ(m.newLeft, c.newLeft) << c.name;
        EXPECT_EQ(m.otherLeft, c.other) << c.name;
        // With Shift the distance stays.
        if (m.otherLeft) {
            EXPECT_EQ(std::abs(*m.otherLeft - m.newLeft), 200) << c.name;
        }
    }
}

TEST(CalibrPointers, TipsGiveWholeMegahertz)
{
    struct Case {
        int value, step, rounded;
    } const rounding[] = {{0, 8, 0}, {3, 8, 0}, {4, 8, 8}, {5, 8, 8}, {12, 8, 16},
                          {-3, 8, 0}, {-4, 8, 0}, {-5, 8, -8}, {7, 1, 7}, {9, 0, 9}};
    // Halves go up, also below zero: 4 becomes 8, but -4 becomes 0. A step of 0 gives the value
    // back and must not divide.
    for (const Case& c : rounding)
        EXPECT_EQ(Calibr::RoundToStep(c.value, c.step), c.rounded) << c.value << "/" << c.step;
    // Client 600: the scale spans 559 px for 7160 FreqIndex steps.
    struct Tip {
        int left, freq;
        const char* text;
    } const tips[] = {{12, 40, "5"}, {571, 7200, "900"}, {292, 3624, "453"}, {13, 56, "7"}};
    // Edge 13 puts the tip one pixel into the scale: 40 + 7160 / 559 = 52.8, rounded to a multiple
    // of 8 gives 56, or 7 MHz. One pixel is about 1.6 MHz, so 6 MHz is passed over here.
    for (const Tip& t : tips) {
        EXPECT_EQ(CalibrModel::PointerFreq(t.left, 8, 600), t.freq) << t.left;
        EXPECT_EQ(CalibrModel::PointerText(t.freq), QString::fromLatin1(t.text));
    }
    CalibrModel m;
    m.DropPointers(800, 1600);
    EXPECT_EQ(m.FreqFrom(), 800);
    EXPECT_EQ(m.FreqTo(), 1600);
}

TEST(CalibrLevelAxis, SpanWheelClicksAndPanning)
{
    struct Span {
        const char* text;
        bool ok;
        double max;
    } const spans[] = {{"12", true, 12}, {"6", true, 6}, {"3", true, 3}, {"4", false, 12}, {"", false, 12}};
    // A refused text leaves the starting range of -12 to 12.
    for (const Span& s : spans) {
        CalibrModel m;
        EXPECT_EQ(m.SetLevelSpan(QString::fromLatin1(s.text)), s.ok) << s.text;
        EXPECT_EQ(m.LevelMax(), s.max);
        EXPECT_EQ(m.LevelMin(), -s.max);
    }

    // The wheel: three steps forward raise the maximum to 13.5, a fourth
    // would reach 14 and changes nothing.
    CalibrModel m;
    // Each wheel step shifts both ends by 0.5, so the width of 24 stays.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.Wheel(true));
    EXPECT_EQ(m.LevelMax(), 13.5);
    EXPECT_EQ(m.LevelMin(), -10.5);
    EXPECT_FALSE(m.Wheel(true));
    EXPECT_EQ(m.LevelMax(), 13.5);
    // Six steps back take the minimum from -10.5 to -13.5; a seventh would reach -14.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(m.Wheel(false));
    EXPECT_EQ(m.LevelMin(), -13.5);
    EXPECT_FALSE(m.Wheel(false));

    // Clicks over the axis: by the increment while it stays inside +-13, then exactly to the limit.
    struct Click {
        double min, max;
        bool lower;
        bool moved;
        double newMin, newMax;
    } const clicks[] = {
        {-12, 12, true, true, -12.5, 11.5},
        {-12.5, 11.5, true, true, -13, 11},   // -13 is not above -13: to the limit
        {-13, 11, true, false, -13, 11},
        {-12, 12, false, true, -11.5, 12.5},
        {-11.5, 12.5, false, true, -11, 13},
        {-11, 13, false, false, -11, 13},
        {-10.5, 13.5, false, true, -11, 13},  // above the limit after the wheel: back to it
        {-3, 3, false, true, -2.5, 3.5},
        {-12.2, 11.8, true, true, -12.7, 11.3},
        {-12.7, 11.3, true, true, -13, 11},
    };
    // The last step to the limit may be shorter and moves both ends alike: from -12.7 to -13 is
    // 0.3, so 11.3 becomes 11. A click from 13.5 on the upper side therefore moves the range down.
    for (const Click& c : clicks) {
        CalibrModel k;
        k.SetLevelRange(c.min, c.max);
        EXPECT_EQ(k.AxisClick(c.lower), c.moved) << c.min << ".." << c.max;
        // Values such as -12.7 have no exact binary form, hence the tolerance; the halves of the
        // wheel test are exact.
        EXPECT_NEAR(k.LevelMin(), c.newMin, 1e-9) << c.min << ".." << c.max;
        EXPECT_NEAR(k.LevelMax(), c.newMax, 1e-9) << c.min << ".." << c.max;
    }

    // Right-drag panning stays within +-13; the frequency axis never pans.
    struct Pan {
        bool horizontal;
        double min, max;
        bool allowed;
    } const pans[] = {{false, -13, 11, true}, {false, -11, 13, true}, {false, -13.1, 10.9, false},
                      {false, -10.9, 13.1, false}, {true, 5, 900, false}, {true, 5, 20, false},
                      {false, -3, 3, true}};
    // The limit itself is still allowed: -13 passes and -13.1 does not.
    for (const Pan& p : pans)
        EXPECT_EQ(CalibrModel::AllowScroll(p.horizontal, p.min, p.max), p.allowed) << p.min << ".." << p.max;
}
