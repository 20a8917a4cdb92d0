/*
 * Checks the geometry of the spectrum graph as plain numbers, without a window or real fonts. A
 * prepared input and fixed text sizes go into ComputeGraphLayout, which returns lists of lines,
 * ticks, labels and channel bands whose pixels the tests compare. The curve and marker tests use a
 * SpectrumModel and a frame instead. Frequencies are indexes in eighths of a MHz and levels are
 * tenths of a dB, while positions count from the window's corner and so include the margins.
 */
#include "displays/ChannelTable.h"
#include "displays/GraphLayout.h"

#include "platform/TextFormat.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Fixed metrics: 7 px per character, 14 px high.
TextMetrics fixedMetrics()
{
    return {[](const QString& s) { return 7 * static_cast<int>(s.size()); },
            [](const QString&) { return 14; }};
}

// A window whose plot is 700 px wide and 400 px high.
GraphLayoutInput input700(int freqMin, int freqMax)
{
    GraphLayoutInput in;
    // The margins are 48 px left, 29 right, 18 top and 40 bottom, so the plot starts at x 48, y 18
    // and its lower edge is at y 418.
    in.frame.W = 700 + 48 + 29;
    in.frame.H = 400 + 18 + 40;
    in.freqMin = freqMin;
    in.freqMax = freqMax;
    in.unitText = QStringLiteral("dBuV");
    in.mhzText = QStringLiteral("MHz");
    return in;
}

// MHz of a grid x (inverse of the layout's mapping), rounded to 0.001 MHz.
double mhzAt(const GraphLayoutInput& in, int x)
{
    // The divisor 699 comes from the last of the 700 pixels standing for freqMax, which leaves 699
    // gaps.
    const double fmin = in.freqMin / 8.0, span = (in.freqMax - in.freqMin) / 8.0;
    return std::round((fmin + (x - 48) * span / 699.0) * 1000) / 1000;
}

TEST(GraphGrid, StepAndCoarsening)
{
    EXPECT_DOUBLE_EQ(FreqGridStep(895), 1.0);
    EXPECT_DOUBLE_EQ(FreqGridStep(6), 0.01);
    EXPECT_DOUBLE_EQ(FreqGridStep(10), 0.1);
    // The argument is the number of pixels per grid step: 700 px over 895 steps of 1 MHz give
    // 0.78, and 700 px over 600 steps of 0.01 MHz give 1.16. The tighter the steps, the larger the
    // factor.
    EXPECT_EQ(GridCoarsening(0.78), 10);
    EXPECT_EQ(GridCoarsening(1.16), 5);
    EXPECT_EQ(GridCoarsening(6), 1);
    EXPECT_EQ(GridCoarsening(2.6), 2);
    EXPECT_EQ(GridCoarsening(0.2), 20);
}

TEST(GraphGrid, WholeBandOn700Px)
{
    const GraphLayoutInput in = input700(40, 7200);
    const FreqGrid g = MakeFreqGrid(40, 7200, 700);
    EXPECT_DOUBLE_EQ(g.step, 1.0);
    EXPECT_EQ(g.k, 10);
    const GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
    ASSERT_TRUE(lay.valid);
    // Grid lines every 50 MHz: 50, 100, ... 900.
    ASSERT_EQ(lay.vGrid.size(), 18u);
    // One pixel is worth 895 / 699 = 1.28 MHz, so rounding to a pixel stays within the tolerance
    // of 1 MHz.
    for (std::size_t i = 0; i < lay.vGrid.size(); ++i)
        EXPECT_NEAR(mhzAt(in, lay.vGrid[i].x), 50.0 * (i + 1), 1.0);
    // Labels every 100 MHz; "900.000" would reach past the plot and is left out.
    ASSERT_GE(lay.freqLabels.size(), 8u);
    EXPECT_EQ(lay.freqLabels.front().text, QStringLiteral("100.000"));
    EXPECT_EQ(lay.freqLabels[7].text, QStringLiteral("800.000"));
    // Ticks: 5 px at labels, 4 px every 50 MHz, 3 px every 10 MHz.
    int five = 0, four = 0, three = 0;
    for (const VLine& t : lay.freqTicks) {
        // Both ends of a tick belong to it, hence the + 1.
        const int len = t.y2 - t.y1 + 1;
        five += len == 5;
        four += len == 4;
        three += len == 3;
    }
    // The nine long ticks stand at 100 to 900 MHz, so the one at 900 keeps its length although its
    // label is left out. Ticks every 10 MHz make 90 in all, and 18 of them are the longer ones.
    EXPECT_EQ(five, 9);
    EXPECT_EQ(four, 9);
    EXPECT_EQ(three, 90 - 18);
}

TEST(GraphGrid, SixMegahertzWindow)
{
    // 470 .. 476 MHz: step 0.01 MHz, k = 5.
    const GraphLayoutInput in = input700(3760, 3808);
    const FreqGrid g = MakeFreqGrid(3760, 3808, 700);
    EXPECT_DOUBLE_EQ(g.step, 0.01);
    EXPECT_EQ(g.k, 5);
    const GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
    ASSERT_FALSE(lay.vGrid.empty());
    // Ticks come every 5 * 0.01 = 0.05 MHz and lines at every fifth of them, so the first line is
    // 0.25 MHz in; the window's edge at 470 gets none.
    EXPECT_NEAR(mhzAt(in, lay.vGrid.front().x), 470.25, 0.01);
    EXPECT_NEAR(mhzAt(in, lay.vGrid[1].x) - mhzAt(in, lay.vGrid[0].x), 0.25, 0.01);
    bool has474_5 = false;
    for (const TextItem& t : lay.freqLabels)
        has474_5 = has474_5 || t.text == QStringLiteral("474.500");
    EXPECT_TRUE(has474_5);
}

TEST(GraphGrid, LevelLinesTicksAndLabels)
{
    GraphLayoutInput in = input700(40, 7200);
    in.gridDivs = 12;
    const GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
    ASSERT_EQ(lay.hGrid.size(), 12u);
    EXPECT_EQ(lay.hGrid.back().y, 18 + 400); // on the plot's bottom edge
    EXPECT_EQ(lay.levelTicks.size(), 12u * 6u);
    ASSERT_EQ(lay.levelLabels.size(), 12u);
    // Each of the 12 rows is labelled at its lower line, so the top edge of the plot has no label
    // and the list starts at 110.
    EXPECT_EQ(lay.levelLabels.front().text, QStringLiteral("110"));
    EXPECT_EQ(lay.levelLabels.back().text, QStringLiteral("0"));
    // The bottom label's rectangle ends on its line (truncated: 417.99998).
    EXPECT_EQ(lay.levelLabels.back().rect.bottom() + 1, 417);
    // Right edge of the labels 6 px left of the plot.
    EXPECT_EQ(lay.levelLabels.front().rect.right() + 1, 48 - 6);
    // The unit stands directly above the plot, one text height of 14 px over its top edge.
    EXPECT_EQ(lay.unitCaption.rect.top(), 18 - 14);
}

// The level of a label text in tenths ("-8.8" -> -88).
int tenthsOf(const QString& text)
{
    // Rounding keeps the comparison exact where a product such as 8.8 * 10 may miss the whole
    // number slightly. The text must use a point as its decimal separator.
    return static_cast<int>(std::lround(text.toDouble() * 10));
}

TEST(GraphGrid, LevelLabelsOnLowPlotsKeepAnEvenStep)
{
    // Rows lower than the 14-px labels show every m-th label counted from
    // the bottom one, never "0, 20, 30": the same step between all of them.
    struct Case {
        int plotHeight;
        int unit;
        int step; // rows between two labels
    };
    // A row of 192 / 12 = 16 px could hold a 14 px label, yet the step is already 2, so labels
    // need more room than their bare height.
    for (const Case& c : {Case{400, 0, 1}, Case{192, 0, 2}, Case{150, 0, 2}, Case{100, 0, 3},
                          Case{100, 2, 3}, Case{40, 0, 7}}) {
        SCOPED_TRACE(c.plotHeight);
        GraphLayoutInput in = input700(40, 7200);
        in.frame.H = c.plotHeight + 18 + 40;
        in.levelUnit = c.unit;
        const GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
        ASSERT_FALSE(lay.levelLabels.empty());
        EXPECT_EQ(lay.levelLabels.back().text, c.unit == 0 ? QStringLiteral("0") : QStringLiteral("-108.8"));
        // Labels are counted from the bottom row 0 up to row 11: a step of 3 keeps rows 0, 3, 6
        // and 9, which is 11 / 3 + 1 = 4, and a step of 7 keeps two.
        EXPECT_EQ(static_cast<int>(lay.levelLabels.size()), 11 / c.step + 1);
        for (std::size_t i = 1; i < lay.levelLabels.size(); ++i) {
            EXPECT_GE(lay.levelLabels[i].rect.top(), lay.levelLabels[i - 1].rect.bottom() + 1)
                << lay.levelLabels[i].text.toStdString();
            // The list runs from top to bottom, so the earlier label is the higher one; a row is
            // worth 10 dB, or 100 tenths.
            EXPECT_EQ(tenthsOf(lay.levelLabels[i - 1].text) - tenthsOf(lay.levelLabels[i].text), 100 * c.step);
        }
        // Below the unit caption, inside the window frame.
        EXPECT_GT(lay.levelLabels.front().rect.top(), lay.unitCaption.rect.bottom());
        for (const TextItem& t : lay.levelLabels)
            EXPECT_GE(t.rect.left(), DisplayFrame::kClear);
    }
}

TEST(GraphGrid, LevelLabelsTakeTheirOwnMetricsAndStayClearOfTheFrame)
{
    // "-125.0" at 7 px a character would start left of the frame's clearance:
    // the rectangle starts there and the window chooses a font that fits.
    GraphLayoutInput in = input700(40, 7200);
    in.levelUnit = 2;
    GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
    EXPECT_EQ(lay.levelLabels.front().rect.left(), DisplayFrame::kClear);
    EXPECT_EQ(lay.levelLabels.front().rect.right() + 1, 48 - 6);
    const TextMetrics narrow{[](const QString& s) { return 5 * static_cast<int>(s.size()); },
                             [](const QString&) { return 10; }};
    // The input holds a pointer, so the metrics object must outlive the layout call. Level labels
    // use it, while the other texts keep the metrics passed as an argument.
    in.labelMetrics = &narrow;
    lay = ComputeGraphLayout(in, fixedMetrics());
    // The first label is just "1.2", but its rectangle is 30 px wide, six characters of 5 px: the
    // labels share the width of the widest text.
    EXPECT_EQ(lay.levelLabels.front().rect.left(), 48 - 6 - 30);
    EXPECT_EQ(lay.levelLabels.back().rect.height(), 10);
    EXPECT_TRUE(lay.levelLabels.front().labelFont);
    EXPECT_EQ(LevelLabelRoom(GraphMargins{}), 48 - 6 - DisplayFrame::kClear);
}

TEST(GraphGrid, LevelLabelsInDbm)
{
    GraphLayoutInput in = input700(40, 7200);
    in.levelUnit = 2;
    const GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
    ASSERT_EQ(lay.levelLabels.size(), 12u);
    // In this unit the labels are 108.8 lower than in unit 0: 110 becomes 1.2, 100 becomes -8.8
    // and 0 becomes -108.8.
    EXPECT_EQ(lay.levelLabels[0].text, QStringLiteral("1.2"));
    EXPECT_EQ(lay.levelLabels[1].text, QStringLiteral("-8.8"));
    EXPECT_EQ(lay.levelLabels[11].text, QStringLiteral("-108.8"));
    in.levelUnit = 1;
    in.decimalSeparator = u',';
    in.levelMin = 5;
    in.levelMax = 1205;
    const GraphLayout mv = ComputeGraphLayout(in, fixedMetrics());
    // The window now ends at 120.5, so the first line below it is 110.5, and unit 1 lies 60 lower:
    // 50.5, written with the chosen comma.
    EXPECT_EQ(mv.levelLabels[0].text, QStringLiteral("50,5"));
}

TEST(GraphGrid, NothingForAnEmptyWindowOrATinyPlot)
{
    EXPECT_FALSE(ComputeGraphLayout(input700(500, 500), fixedMetrics()).valid);
    GraphLayoutInput in = input700(40, 7200);
    // The margins plus one leave a plot a single pixel wide, which is refused just like the empty
    // frequency window above.
    in.frame.W = 48 + 29 + 1;
    EXPECT_FALSE(ComputeGraphLayout(in, fixedMetrics()).valid);
}

TEST(GraphCurve, LevelsAreClampedIntoThePlot)
{
    SpectrumModel m;
    m.StoreFreqWindow(40, 7200);
    m.SetLevelWindow(0, 1200);
    m.FSpectrum[0] = 0;      // exactly the bottom
    m.FSpectrum[1] = -500;   // below
    m.FSpectrum[2] = 5000;   // above
    m.FSpectrum[3] = 600;    // the middle
    GraphFrame fr;
    // This width gives about one pixel per frequency index, so the point number can be read off as
    // an x offset.
    fr.W = 7160 + 48 + 29;
    fr.H = 458;
    std::vector<QPoint> pts;
    CurvePoints(m, fr, 0, 0, 7160, pts);
    ASSERT_EQ(pts.size(), 7161u);
    // The plot has 400 rows, and its lowest level is drawn on the last one, 18 + 399 = 417. Levels
    // outside the window stop at the first or last row.
    EXPECT_EQ(pts[0].y(), 18 + 399);
    EXPECT_EQ(pts[1].y(), 18 + 399);
    EXPECT_EQ(pts[2].y(), 18);
    EXPECT_EQ(pts[3].y(), 18 + 399 - 200); // MulDiv(399, 600, 1200) = 199.5 -> 200
    EXPECT_EQ(pts.front().x(), 48);
    EXPECT_EQ(pts.back().x(), 48 + 7160); // P, not P - 1: on the right frame line
    // On 700 px the last point still lies on the right frame line.
    fr.W = 777;
    CurvePoints(m, fr, 0, 0, 7160, pts);
    EXPECT_EQ(pts.front(), QPoint(48, 18 + 399));
    EXPECT_EQ(pts.back().x(), 48 + 700);
    // The offsets move a level up.
    CurvePoints(m, fr, 600, 0, 0, pts);
    // An offset of 600 on a stored 0 gives the same height as the stored 600 above. Reading pts[0]
    // relies on the call replacing the earlier points, not adding to them.
    EXPECT_EQ(pts[0].y(), 18 + 399 - 200);
}

TEST(GraphCurve, RangeForColumnsCoversTheDirtyStrip)
{
    SpectrumModel m;
    GraphFrame fr;
    fr.W = 1920;
    fr.H = 1080;
    int a = 0, b = 0;
    CurveRangeForColumns(m, fr, 500, 540, a, b);
    std::vector<QPoint> pts;
    CurvePoints(m, fr, 0, a, b, pts);
    ASSERT_GE(pts.size(), 2u);
    // The range reaches past the strip on both sides, so the line segments that enter and leave it
    // are drawn as well.
    EXPECT_LT(pts.front().x(), 500);
    EXPECT_GT(pts.back().x(), 540);
    // The plot is 1920 - 77 = 1843 px wide for 7160 steps, about 3.9 points per pixel, so 41
    // columns need some 160 points and not the whole curve.
    EXPECT_LT(pts.size(), 200u);
    // Columns outside the window are cut to the first and last point, so the range can index the
    // spectrum directly.
    CurveRangeForColumns(m, fr, -100, 5000, a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 7160);
}

class ChannelStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<TFreqAndChann> e(4);
        // Carriers 471.25, 479.25, 487.25 (8 MHz), and a 20 MHz band at 611.25.
        for (int i = 0; i < 3; ++i) {
            // 3770 / 8 is 471.25 MHz, and a step of 64 equals the bandwidth, so the three bands
            // adjoin without a gap.
            e[static_cast<std::size_t>(i)].FreqIndex = 3770 + 64 * i;
            e[static_cast<std::size_t>(i)].Bandwidth = 64;
            e[static_cast<std::size_t>(i)].Name = QString::number(21 + i);
        }
        e[3].FreqIndex = 4890;
        e[3].Bandwidth = 160;
        e[3].Name = QStringLiteral("W1");
        table.SetEntries(e, QStringLiteral("Test"));
    }
    GraphLayout layoutFor(int freqMin, int freqMax)
    {
        GraphLayoutInput in = input700(freqMin, freqMax);
        in.chanNamesOn = true;
        // The layout reads the fixture's table through a pointer, so the table has to exist during
        // the call.
        in.table = &table;
        return ComputeGraphLayout(in, fixedMetrics());
    }
    ChannelTable table;
};

TEST_F(ChannelStrip, BandsInTheWindowAlternateColours)
{
    const GraphLayout lay = layoutFor(3700, 5200);
    ASSERT_EQ(lay.strip.size(), 4u);
    EXPECT_FALSE(lay.strip[0].odd);
    EXPECT_TRUE(lay.strip[1].odd);
    // The strip lies below the frequency labels: plot edge 418, plus a text height of 14, plus 6,
    // gives 438.
    EXPECT_EQ(lay.strip[0].rect.top(), 458 - 40 + 14 + 6);
    EXPECT_EQ(lay.strip[0].rect.height(), 16);
    EXPECT_EQ(lay.strip[0].rect.right() + 1, lay.strip[1].rect.left());
    // 8 MHz on 1500 steps over 699 px is about 30 px: wider than "S000" + 2 = 30? No.
    EXPECT_TRUE(lay.strip[0].name.text.isEmpty());
    EXPECT_EQ(lay.strip[3].name.text, QStringLiteral("W1")); // 20 MHz: about 75 px
}

TEST_F(ChannelStrip, StraddlingBandStartsAtThePlotAndTheStripEndsAtTheWindow)
{
    const GraphLayout lay = layoutFor(3800, 3900); // from inside channel 21 into 23
    ASSERT_EQ(lay.strip.size(), 3u);
    // The first band begins left of the window and is cut at the plot's edge. At about 7 px per
    // index step, the rest still has room for its name.
    EXPECT_EQ(lay.strip[0].rect.left(), 48);
    EXPECT_EQ(lay.strip[0].name.text, QStringLiteral("21"));
    const GraphLayout none = layoutFor(40, 3700);
    // The window ends below the lowest channel, so no band is left to show.
    EXPECT_TRUE(none.strip.empty());
}

TEST_F(ChannelStrip, OffWithoutTheFlag)
{
    GraphLayoutInput in = input700(3700, 5200);
    // The table alone brings no strip; chanNamesOn, left at its default here, must be set too.
    in.table = &table;
    EXPECT_TRUE(ComputeGraphLayout(in, fixedMetrics()).strip.empty());
}

class MarkerPass : public ::testing::Test {
protected:
    MarkerPlacement place(int level, int freq = 3770)
    {
        // The spectrum starts at frequency index 40, so index 3770 is stored in element 3730.
        m.FSpectrum[static_cast<std::size_t>(freq - 40)] = level;
        MarkerPlaceInput in;
        in.freqIndex = freq;
        in.number = 3;
        in.row = 1;
        // This value is handed back as flagTop when the marker lies outside the plot, and no real
        // placement in these tests gives -1.
        in.currentTop = -1;
        in.unitText = QStringLiteral("dBuV");
        in.mhzText = QStringLiteral("MHz");
        return PlaceMarker(m, fr, in, fixedMetrics());
    }
    void SetUp() override
    {
        fr.W = 777;
        fr.H = 458;
        m.SetLevelWindow(0, 1300); // edge = 13000 - 1000 = 12000 (0.01 dB)
    }
    SpectrumModel m;
    GraphFrame fr;
};

TEST_F(MarkerPass, FlagPlacementByLevel)
{
    const MarkerPlacement onCurve = place(600);
    EXPECT_TRUE(onCurve.inside);
    EXPECT_TRUE(onCurve.inverseColour);
    EXPECT_EQ(onCurve.flagLeft, m.FreqIndexToX(3770, fr.W, fr.m) - 4);
    // Counts from the top of the plot without its margin: MulDiv gives 184, so yc is 215 and the
    // flag starts at 223, ten pixels above the curve point at 18 + 215 = 233.
    const int yc = 399 - TextFormat::MulDiv(399, 600, 1300);
    EXPECT_EQ(onCurve.flagTop, yc + 8);
    EXPECT_EQ(onCurve.hint, QStringLiteral("<2> F=471.250 MHz\n         L=60.0 dBuV"));

    // Above the edge of 1200 the flag sits 8 px lower and loses its inverse colour: 399 - 384 + 16
    // = 31.
    EXPECT_EQ(place(1250).flagTop, 399 - TextFormat::MulDiv(399, 1250, 1300) + 8 + 8);
    EXPECT_FALSE(place(1250).inverseColour);
    // The formula would give 0 + 16 = 16 here, but the flag is held at the plot's top edge, 18.
    EXPECT_EQ(place(1300).flagTop, 18);
    EXPECT_EQ(place(0).flagTop, 458 - 40 - 3);
    // Exactly on the edge of the top thirteenth: parked under the plot.
    EXPECT_EQ(place(1200).flagTop, 458 - 40 - 3);
}

TEST_F(MarkerPass, OutsideThePlotKeepsTheFlag)
{
    // The new window starts above index 3770, so the marker falls outside although its level is
    // still stored.
    m.StoreFreqWindow(4000, 5000);
    const MarkerPlacement p = place(600, 3770);
    EXPECT_FALSE(p.inside);
    EXPECT_EQ(p.flagTop, -1);
}

} // namespace

TEST(GraphGrid, FrequencyLabelsKeepADigitApartOnAnEvenScale)
{
    // Widths where the grid puts a label every 50 MHz but the label texts
    // are wider than the gap: every second one (100, 200 ...) is shown.
    struct Case {
        int plot;
        int freqMin, freqMax;
        double stepMHz; // between two shown labels
    };
    // A label such as "100.000" is 49 px wide and needs 7 px of space, 56 in all. On a 500 px plot
    // 100 MHz take only 55.8 px, so the step becomes 200; on 700 px they take 78 and the step
    // stays 100.
    for (const Case& c : {Case{500, 40, 7200, 200}, Case{700, 40, 7200, 100}, Case{920, 40, 7200, 100},
                          Case{1000, 40, 7200, 100}, Case{1400, 40, 7200, 50}, Case{300, 40, 7200, 200},
                          Case{700, 3760, 3808, 0.5}}) {
        SCOPED_TRACE(c.plot);
        GraphLayoutInput in = input700(c.freqMin, c.freqMax);
        in.frame.W = c.plot + 48 + 29;
        const GraphLayout lay = ComputeGraphLayout(in, fixedMetrics());
        ASSERT_GE(lay.freqLabels.size(), 2u);
        for (std::size_t i = 1; i < lay.freqLabels.size(); ++i) {
            EXPECT_GE(lay.freqLabels[i].rect.left(), lay.freqLabels[i - 1].rect.right() + 1 + 7);
            EXPECT_NEAR(lay.freqLabels[i].text.toDouble() - lay.freqLabels[i - 1].text.toDouble(), c.stepMHz, 1e-9);
        }
        EXPECT_GE(lay.freqLabels.front().rect.left(), DisplayFrame::kClear);
        // The last label also keeps a character's width from the MHz caption, so a label too close
        // to it has to be dropped.
        EXPECT_LE(lay.freqLabels.back().rect.right() + 1 + 7, lay.mhzCaption.rect.left());
        EXPECT_LE(lay.mhzCaption.rect.right() + 1, in.frame.W - DisplayFrame::kClear);
    }
}
