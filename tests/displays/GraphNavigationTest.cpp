/*
 * Checks the arithmetic behind the graph's mouse zones without opening a window: a point and the
 * graph's size give a zone, and the zone picks a cursor number and a step of the visible window.
 * The tests feed plain numbers through tables of cases, many of which sit on the first or last
 * pixel of a band or on a limit of a range. The readout line and the shortening of menu texts are
 * compared by value in the same way.
 */
#include "displays/GraphNavigation.h"
#include "platform/GlobalTexts.h"

#include <gtest/gtest.h>

using GraphNav::Zone;

namespace {

// A 1000 x 460 graph: margins 48/29/18/40, s = 27.
constexpr int W = 1000, H = 460;

// One point with the zone a press there steps and the zone whose cursor is shown there. The two
// differ on single pixel rows at the edges of the level bands: at y = 45 a press does nothing, yet
// the cursor is still the one of TopUp.
struct HitCase {
    int x, y;
    Zone press;
    Zone cursor;
};

} // namespace

TEST(GraphNavigation, ZoneSizeFollowsThePlotHeight)
{
    // 460 less the margins of 18 and 40 leaves a plot height of 402, which gives the s = 27 that
    // the hit cases below are worked out with.
    EXPECT_EQ(GraphNav::ZoneSize(H), 27);
    EXPECT_EQ(GraphNav::ZoneSize(18 + 40 + 12), 23); // Q = 12: 6 + 17
}

// T = 18 and s = 27 place the top bands: TopUp takes presses from T + 18 = 36 to T + s - 1 = 44,
// TopDown from T + s + 1 = 46 to T + 2s - 18 = 54. The bottom bands mirror this from H - B = 420,
// so 402 is the last row of BottomDown and 384 the first of BottomUp.
TEST(GraphNavigation, HitTestOfTheEightZones)
{
    // Level bands: x 103 .. 916; top up y 36 .. 44, top down 46 .. 54,
    // bottom up 366 .. 392 - s ... (H - B = 420).
    const HitCase cases[] = {
        {500, 36, Zone::TopUp, Zone::TopUp},
        {500, 44, Zone::TopUp, Zone::TopUp},
        {500, 35, Zone::None, Zone::TopUp},      // T + 17: only the cursor band is closed
        {500, 45, Zone::None, Zone::TopUp},      // T + s belongs to no press zone
        {500, 46, Zone::TopDown, Zone::TopDown},
        {500, 54, Zone::TopDown, Zone::TopDown},
        {500, 55, Zone::None, Zone::TopDown},    // T + 2s - 17
        {500, 394, Zone::BottomDown, Zone::BottomDown},
        {500, 402, Zone::BottomDown, Zone::BottomDown},
        {500, 403, Zone::None, Zone::None},      // H - B - 17
        {500, 393, Zone::None, Zone::BottomDown},
        {500, 384, Zone::BottomUp, Zone::BottomUp},
        {500, 392, Zone::BottomUp, Zone::BottomUp},
        {500, 383, Zone::None, Zone::BottomUp},
        {102, 40, Zone::StartUp, Zone::StartUp}, // x = L + 2s: the start band below it
        {103, 40, Zone::TopUp, Zone::TopUp},
        {916, 40, Zone::TopUp, Zone::TopUp},
        {917, 40, Zone::EndDown, Zone::EndDown}, // W - R - 2s: the end band below it
        {130, 40, Zone::TopUp, Zone::TopUp},
        {130, 200, Zone::None, Zone::None},
        // Frequency bands, y 2 .. 402: start 66 .. 91 and 93 .. 118.
        {66, 200, Zone::StartDown, Zone::StartDown},
        {91, 200, Zone::StartDown, Zone::StartDown},
        {92, 200, Zone::None, Zone::None},
        {93, 200, Zone::StartUp, Zone::StartUp},
        {118, 200, Zone::StartUp, Zone::StartUp},
        {119, 200, Zone::None, Zone::None},
        {65, 200, Zone::None, Zone::None},
        {66, 1, Zone::None, Zone::None},         // y = T - 17
        {66, 2, Zone::StartDown, Zone::StartDown},
        {66, 403, Zone::None, Zone::None},
        // End bands are 24 px: W - 99 .. W - 76 and W - 72 .. W - 49.
        {W - 99, 200, Zone::EndDown, Zone::EndDown},
        {W - 76, 200, Zone::EndDown, Zone::EndDown},
        {W - 75, 200, Zone::None, Zone::None},
        {W - 100, 200, Zone::None, Zone::None},
        {W - 72, 200, Zone::EndUp, Zone::EndUp},
        {W - 49, 200, Zone::EndUp, Zone::EndUp},
        {W - 48, 200, Zone::None, Zone::None},
        // A level band wins over a frequency band where both hold.
        {110, 40, Zone::TopUp, Zone::TopUp},
        {500, 200, Zone::None, Zone::None},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        EXPECT_EQ(GraphNav::PressZone(c.x, c.y, W, H), c.press);
        EXPECT_EQ(GraphNav::CursorZone(c.x, c.y, W, H), c.cursor);
    }
}

TEST(GraphNavigation, CursorOfEachZone)
{
    // The number depends on the direction, not on the edge that moves: both level zones that go up
    // give 6, and StartDown and EndDown both give 8.
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::TopUp), 6);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::BottomUp), 6);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::TopDown), 7);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::BottomDown), 7);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::StartDown), 8);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::EndDown), 8);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::StartUp), 9);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::EndUp), 9);
    EXPECT_EQ(GraphNav::ZoneCursor(Zone::None), 0);
}

TEST(GraphNavigation, StepsOfEachZone)
{
    using W4 = GraphNav::Window;
    struct Case {
        const char* what;
        Zone zone;
        bool repeat;
        W4 before, after;
        bool levelChanged;
    };
    // Frequencies count in 1/8 MHz, levels in tenths of a dB. A press moves a level by 100 and a
    // frequency by 5, a repeat moves a frequency by 30. A step past the scale ends on its limit,
    // as 1150 does at 1200. StartUp on 40 .. 88 would leave 43 steps, under the least span of 48,
    // so fmin stays at 40.
    const Case cases[] = {
        {"top up", Zone::TopUp, false, {40, 7200, 0, 1000}, {40, 7200, 0, 1100}, true},
        {"top up at the scale's top", Zone::TopUp, false, {40, 7200, 0, 1200}, {40, 7200, 0, 1200}, false},
        {"top up near the top", Zone::TopUp, true, {40, 7200, 0, 1150}, {40, 7200, 0, 1200}, true},
        {"top down", Zone::TopDown, false, {40, 7200, 0, 1200}, {40, 7200, 0, 1100}, true},
        {"top down onto the bottom", Zone::TopDown, false, {40, 7200, 0, 100}, {40, 7200, 0, 100}, false},
        {"bottom down", Zone::BottomDown, false, {40, 7200, 300, 1200}, {40, 7200, 200, 1200}, true},
        {"bottom down at 0", Zone::BottomDown, false, {40, 7200, 0, 1200}, {40, 7200, 0, 1200}, false},
        {"bottom up", Zone::BottomUp, false, {40, 7200, 0, 1200}, {40, 7200, 100, 1200}, true},
        {"bottom up onto the top", Zone::BottomUp, false, {40, 7200, 1100, 1200}, {40, 7200, 1100, 1200}, false},
        {"start down press", Zone::StartDown, false, {400, 7200, 0, 1200}, {395, 7200, 0, 1200}, false},
        {"start down repeat", Zone::StartDown, true, {400, 7200, 0, 1200}, {370, 7200, 0, 1200}, false},
        {"start down at 40", Zone::StartDown, false, {40, 7200, 0, 1200}, {40, 7200, 0, 1200}, false},
        {"start up press", Zone::StartUp, false, {400, 7200, 0, 1200}, {405, 7200, 0, 1200}, false},
        {"start up repeat", Zone::StartUp, true, {400, 7200, 0, 1200}, {430, 7200, 0, 1200}, false},
        {"start up keeps 48 steps", Zone::StartUp, false, {40, 88, 0, 1200}, {40, 88, 0, 1200}, false},
        {"end down keeps 48 steps", Zone::EndDown, false, {40, 88, 0, 1200}, {40, 88, 0, 1200}, false},
        {"end down repeat", Zone::EndDown, true, {40, 7200, 0, 1200}, {40, 7170, 0, 1200}, false},
        {"end up clamped", Zone::EndUp, false, {7160, 7200, 0, 1200}, {7160, 7200, 0, 1200}, false},
        {"end up", Zone::EndUp, false, {400, 1000, 0, 1200}, {400, 1005, 0, 1200}, false},
        {"no zone", Zone::None, true, {400, 1000, 0, 1200}, {400, 1000, 0, 1200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W4 w = c.before;
        const GraphNav::StepResult r = GraphNav::ApplyZone(c.zone, c.repeat, w);
        EXPECT_EQ(w, c.after) << w.fmin << ".." << w.fmax << " / " << w.lmin << ".." << w.lmax;
        EXPECT_EQ(r.levelChanged, c.levelChanged);
        // The expected flag comes from the two windows, so a press at a limit, as StartDown at 40,
        // must report no frequency change.
        EXPECT_EQ(r.freqChanged, c.before.fmin != c.after.fmin || c.before.fmax != c.after.fmax);
    }
}

TEST(GraphNavigation, ReadoutText)
{
    ResetGlobalTexts();
    // 3794 / 8 = 474.250 MHz and 635 tenths = 63.5; the third argument picks the unit, the last
    // one the decimal separator.
    EXPECT_EQ(GraphNav::ReadoutText(3794, 635, 0, u'.'), QStringLiteral("F=474.250 MHz    L=63.5 dBµV"));
    EXPECT_EQ(GraphNav::ReadoutText(40, -318, 1, u','), QStringLiteral("F=5,000 MHz    L=-31,8 dBmV"));
    EXPECT_EQ(GraphNav::ReadoutText(7200, 0, 2, u'.'), QStringLiteral("F=900.000 MHz    L=0.0 dBm"));
    EXPECT_TRUE(GraphNav::ReadoutText(400, 0, 3, u'.').isEmpty());
}

TEST(GraphNavigation, MenuItemTextStopsAtTheBracket)
{
    // The cut is right at the bracket, so the blank in front of it stays; a text without a bracket
    // comes back whole.
    EXPECT_EQ(GraphNav::MenuItemText(QStringLiteral("Chart (Ctrl+G)")), QStringLiteral("Chart "));
    EXPECT_EQ(GraphNav::MenuItemText(QStringLiteral("Table")), QStringLiteral("Table"));
}
