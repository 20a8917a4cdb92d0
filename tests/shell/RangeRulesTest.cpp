#include "shell/RangeRules.h"

#include <gtest/gtest.h>

using namespace RangeRules;

TEST(RangeRules, BoxTextsAreReadByTheirLeadingNumber)
{
    struct Case {
        const char* text;
        QChar sep;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"47.125 MHz", u'.', 47.125},
        {"47,125 MHz", u',', 47.125},
        {"47,125 МГц", u'.', 47.0}, // another separator ends the number
        {"  100", u'.', 100.0},
        {"200MHz", u'.', 200.0},
        {"-3.5", u'.', -3.5},
        {"MHz", u'.', std::nullopt},
        {"", u'.', std::nullopt},
        {".", u'.', std::nullopt},
        {"Channel 21", u'.', std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = LeadingNumber(QString::fromUtf8(c.text), c.sep);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
    // 47.06 x 8 + 0.5 = 376.98: 376 steps; halves go up.
    EXPECT_EQ(MHzToFreqIndex(47.06), 376);
    EXPECT_EQ(MHzToFreqIndex(47.0625), 377);
    EXPECT_EQ(MHzToFreqIndex(100), 800);
}

TEST(RangeRules, WindowIsClampedAndNeedsSixMHz)
{
    struct Case {
        int from, to;
        int wantFrom, wantTo;
        Band::Check check;
    };
    const Case cases[] = {
        {8, 7600, 40, 7200, Band::Check::Ok},             // 1 .. 950 MHz
        {800, 824, 800, 824, Band::Check::TooNarrow},     // 100 .. 103 MHz
        {4000, 3200, 4000, 3200, Band::Check::UpsideDown}, // 500 .. 400 MHz
        {800, 800, 800, 800, Band::Check::UpsideDown},
        {800, 848, 800, 848, Band::Check::Ok},            // exactly 48 steps
        {800, 847, 800, 847, Band::Check::TooNarrow},
        {7300, 7300, 7199, 7200, Band::Check::TooNarrow},
        {0, 0, 40, 41, Band::Check::TooNarrow},
    };
    for (const Case& c : cases) {
        const Band b = CheckBand(c.from, c.to);
        EXPECT_EQ(b.from, c.wantFrom) << c.from << ' ' << c.to;
        EXPECT_EQ(b.to, c.wantTo) << c.from << ' ' << c.to;
        EXPECT_EQ(b.check, c.check) << c.from << ' ' << c.to;
    }
}

TEST(RangeRules, ZoomIsSixteenMHzAroundTheChannelInsideTheRange)
{
    // Carrier 49.75 MHz (398), 8 MHz wide: centre 398 + 32 * 0.5 = 414.
    EXPECT_EQ(ZoomStart(398, 64), 350);
    EXPECT_EQ(ZoomStart(50, 64), 40);      // not below 5 MHz
    EXPECT_EQ(ZoomStart(7150, 64), 7072);  // not above 900 MHz
    EXPECT_EQ(ZoomStart(1000, 63), 1000 - 64 + 15); // 31 div 2 ... (63 div 2) * 0.5 = 15.5 -> 1015

    // The level window on the dBuV axis: low end from the attenuator, the
    // high end two 10-dB rows above the level; weak levels use 40 dB.
    struct Case {
        int level;
        bool digital;
        int unit;
        int att;
        int min, max;
    };
    const Case cases[] = {
        {655, false, 0, 0, 100, 800},
        {655, true, 0, 20, 300, 700},   // digital: 8 dB less
        {400, false, 0, 0, 100, 600},   // weak: 40 dB
        {55, false, 1, 0, 100, 800},    // 5.5 dBmV = 65.5 dBuV
        {-433, false, 2, 40, 500, 800}, // -43.3 dBm = 65.5 dBuV
        {-588, false, 2, 0, 100, 600},  // weak in dBm
    };
    for (const Case& c : cases) {
        const LevelWindow w = ZoomLevels(c.level, c.digital, c.unit, c.att);
        EXPECT_EQ(w.min, c.min) << c.level << ' ' << c.unit;
        EXPECT_EQ(w.max, c.max) << c.level << ' ' << c.unit;
    }
}

TEST(RangeRules, LevelsConvertBetweenUnits)
{
    struct Case {
        int value, from, to, want;
    };
    const Case cases[] = {
        {523, 0, 2, -565}, {523, 0, 1, -77}, {-565, 2, 0, 523}, {-77, 1, 2, -565}, {100, 1, 1, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertLevel(c.value, c.from, c.to), c.want) << c.value << ' ' << c.from << ' ' << c.to;
    // A column level stays 16-bit.
    EXPECT_EQ(ConvertColumnLevel(qint16(-32000), 0, 2), qint16(qint16(-32000 - 1088 + 65536)));
    // Marker texts.
    EXPECT_EQ(ConvertLevelText("52.3", 0, 2, u'.'), "-56.5");
    EXPECT_EQ(ConvertLevelText("52,3", 0, 1, u','), "-7,7");
    EXPECT_EQ(ConvertLevelText("0.0", 2, 0, u'.'), "108.8");
    EXPECT_EQ(ConvertLevelText("-", 0, 2, u'.'), "-");
}

TEST(RangeRules, KeyFilterAllowsThreeDigitsThenTheSeparatorAndThreeDecimals)
{
    // Digits into an empty box: the length limit becomes 3.
    KeyDecision d = FilterKey("", u'1', false, false, u',');
    EXPECT_TRUE(d.accept);
    ASSERT_TRUE(d.maxLength);
    EXPECT_EQ(*d.maxLength, 3);
    // "." becomes the system's separator and allows three decimals.
    d = FilterKey("123", u'.', false, false, u',');
    EXPECT_TRUE(d.accept);
    EXPECT_EQ(d.key, u',');
    EXPECT_EQ(*d.maxLength, 7);
    // A second separator is refused.
    EXPECT_FALSE(FilterKey("123,4", u',', false, false, u',').accept);
    EXPECT_FALSE(FilterKey("123,4", u'.', false, false, u',').accept);
    // Letters and blanks are refused; Backspace passes.
    EXPECT_FALSE(FilterKey("12", u'a', false, false, u'.').accept);
    EXPECT_FALSE(FilterKey("12", u' ', false, false, u'.').accept);
    EXPECT_TRUE(FilterKey("12", QChar(), false, true, u'.').accept);
    // Enter applies a non-empty text and is refused on an empty one.
    d = FilterKey("12", QChar(), true, false, u'.');
    EXPECT_TRUE(d.accept);
    EXPECT_TRUE(d.apply);
    d = FilterKey("", QChar(), true, false, u'.');
    EXPECT_FALSE(d.accept);
    EXPECT_FALSE(d.apply);
}

TEST(RangeRules, WheelStepsAQuarterMHzAndKeepsFifteenMHz)
{
    EXPECT_EQ(WheelEdge(true, 120, 800, 1600), 798);
    EXPECT_EQ(WheelEdge(true, -120, 800, 1600), 802);
    EXPECT_EQ(WheelEdge(true, -120, 800, 921), 801); // 120 steps below the upper edge
    EXPECT_EQ(WheelEdge(false, 120, 800, 1600), 1598);
    EXPECT_EQ(WheelEdge(false, 120, 800, 921), 920);
    EXPECT_EQ(WheelEdge(false, 0, 800, 1600), 1602);
}

TEST(RangeRules, RoundToStepIsTheNearestMultipleForEverySign)
{
    struct Case {
        int value, step, want;
    };
    const Case cases[] = {
        {12, 8, 16}, {11, 8, 8}, {4, 8, 8}, {3, 8, 0}, {0, 8, 0}, {16, 8, 16},
        {-4, 8, 0},  {-5, 8, -8}, {-3, 8, 0}, {-12, 8, -8}, {-13, 8, -16}, {-16, 8, -16},
        {7, 1, 7},   {7, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToStep(c.value, c.step), c.want) << c.value << " step " << c.step;
    // Level pointers: a remainder of exactly 50 rounds down.
    EXPECT_EQ(RoundLevelTo10dB(550), 500);
    EXPECT_EQ(RoundLevelTo10dB(551), 600);
    EXPECT_EQ(RoundLevelTo10dB(500), 500);
    EXPECT_EQ(RoundLevelTo10dB(0), 0);
}

TEST(RangeRules, FrequencyPointersStayInThePlotAndApart)
{
    PointerFrame f;
    f.clientWidth = 800;
    f.leftLeft = 100;
    f.rightLeft = 300;
    // Left pointer dragged beyond the right one: it stops touching it.
    EXPECT_EQ(ConstrainLeftFreq(f, 100, 500, false), 300 - 17);
    // Left of the plot: the tip stays on its left edge.
    EXPECT_EQ(ConstrainLeftFreq(f, 100, 0, false), 48 - 8);
    // With Shift the pair moves until the right tip reaches the plot's right edge.
    EXPECT_EQ(ConstrainLeftFreq(f, 100, 150, true), 150);
    EXPECT_EQ(ConstrainLeftFreq(f, 100, 700, true), 800 - 29 - 8 - 200);
    // The right pointer mirrors it.
    EXPECT_EQ(ConstrainRightFreq(f, 300, 50, false), 100 + 17);
    EXPECT_EQ(ConstrainRightFreq(f, 300, 900, false), 800 - 29 - 8);
    EXPECT_EQ(ConstrainRightFreq(f, 300, 100, true), 48 - 8 + 200);
}

TEST(RangeRules, LevelPointersSnapAndKeepOneStepApart)
{
    PointerFrame f;
    f.clientHeight = 300;
    f.maxTop = 18 - 8;   // tip on the plot's top
    f.minTop = 18 + 200 - 8;
    const int snap = 20;
    // Dragged down onto the lower pointer, pixel by pixel as the mouse
    // reports it: it stops one step above it, on the grid all the way.
    PointerFrame drag = f;
    for (int mouse = 18; mouse < 18 + 260; ++mouse) {
        const int oldY = drag.maxTop + 8 + 1;
        if (const auto top = ConstrainUpperLevel(drag, oldY, mouse + 1, snap))
            drag.maxTop = *top;
        EXPECT_EQ((drag.maxTop + 8 - 18) % snap, 0) << mouse;
    }
    EXPECT_EQ(drag.maxTop + 8 - 18, 200 - snap);
    // A move smaller than half a step stays where it was.
    EXPECT_FALSE(ConstrainUpperLevel(f, 18, 18 + 5, snap));
    // Up above the plot: the tip stays on its top.
    PointerFrame g = f;
    g.maxTop = 18 + 60 - 8;
    const auto up = ConstrainUpperLevel(g, 18 + 60, 0, snap);
    ASSERT_TRUE(up);
    EXPECT_EQ(*up, 18 - 8);
    // The lower pointer cannot go below the plot.
    const auto down = ConstrainLowerLevel(f, 18 + 200, 1000, snap);
    ASSERT_TRUE(down);
    EXPECT_LE(*down + 8 - 1 - 18, 300 - 18 - 30 - 1);
    // A snap of zero (before the first resize) does not divide by zero.
    EXPECT_NO_FATAL_FAILURE((void)ConstrainUpperLevel(f, 18, 40, 0));
}
