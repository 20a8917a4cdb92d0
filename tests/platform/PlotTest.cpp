/*
 * Tests a chart in three layers: plain functions that map values, choose steps and clip lines;
 * Plot, which holds axes, series and legend and turns a rectangle into a PlotLayout; and
 * TPlotWidget, which feeds mouse and wheel events to it. The drawing tests render a chart and then
 * call layout with the same rectangle, because that is how they learn at which pixels to look.
 * Both calls must therefore see the same size and unchanged settings. Fonts are fixed so that
 * label sizes do not follow the system's choice.
 */
#include "platform/plot/Plot.h"
#include "platform/plot/PlotWidget.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plot;

namespace {

// Sized in pixels, not points, so label extents do not depend on the screen's resolution.
QFont testFont(int px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    return f;
}

// Folder for pictures a person looks at: TARVEL_SCREENSHOT_DIR, else a
// temporary folder.
QString pictureFolder(QTemporaryDir& tmp)
{
    // Without the variable the result lies inside tmp, which deletes its folder when it is
    // destroyed, so tmp must live until the picture is saved.
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    return folder;
}

// A chart with fixed fonts: x 0..100, y -10..10.
Plot testPlot()
{
    Plot p;
    p.bottomAxis.setRange(0, 100);
    p.leftAxis.setRange(-10, 10);
    p.bottomAxis.labelFont = p.leftAxis.labelFont = testFont(11);
    p.bottomAxis.titleFont = p.leftAxis.titleFont = testFont(12);
    p.legend.font = testFont(11);
    return p;
}

int countColour(const QImage& img, const QRect& area, const QColor& c)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

// Pixels of antialiased cyan text on black: mostly green and blue, no red.
int countCyanish(const QImage& img, const QRect& area)
{
    // Blended edges keep some of the text's colour, so ranges are used in place of an exact match.
    // Red below 40 keeps out white text, the yellow frame and the grey grid.
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() < 40 && c.green() > 120 && c.blue() > 120;
        }
    return n;
}

} // namespace

TEST(PlotAxis, MapsValuesToPixelsAndBack)
{
    struct Case {
        double min, max, p0, p1, value, pixel;
    } const cases[] = {
        {5, 900, 50, 749, 5, 50},        // the ends land on the first and last pixel
        {5, 900, 50, 749, 900, 749},
        {5, 900, 50, 749, 452.5, 399.5},
        {-12, 12, 400, 20, -12, 400},    // vertical: values grow upwards
        {-12, 12, 400, 20, 12, 20},
        {-12, 12, 400, 20, 0, 210},
        {-12, 12, 400, 20, 13, 4.1666666666666856}, // outside the range: beyond the edge
    };
    for (const Case& c : cases) {
        // The map is linear from min..max to p0..p1, and p0 may be the larger end. 452.5 is
        // halfway from 5 to 900 and lands halfway from 50 to 749, at 399.5. For 13 on -12..12 the
        // share is 25/24, so 400 - 380 * 25/24 gives 4.17, above the top: values are not clamped.
        const AxisMap m{c.min, c.max, c.p0, c.p1};
        EXPECT_NEAR(m.toPixel(c.value), c.pixel, 1e-9) << c.value;
        EXPECT_NEAR(m.toValue(c.pixel), c.value, 1e-9) << c.pixel;
    }
    // Degenerate maps never divide by zero.
    EXPECT_EQ(AxisMap({3, 3, 10, 20}).toPixel(5), 10);
    // With no value range a pixel cannot be turned back into a value, so min is returned; with no
    // pixel range likewise, which gives 0 in the next check.
    EXPECT_EQ(AxisMap({3, 3, 10, 20}).toValue(15), 3);
    EXPECT_EQ(AxisMap({0, 1, 10, 10}).toValue(15), 0);
}

TEST(PlotAxis, CandidateStepsFollowTheIncrement)
{
    struct Case {
        double min, max, increment;
        std::vector<double> first;
    } const cases[] = {
        {-12, 12, 0.5, {0.5, 1, 2, 5, 10}},  // a nice increment continues through nice numbers
        {-12, 12, 1, {1, 2, 5, 10, 20}},
        {0, 10, 0.3, {0.3, 0.6, 1.5, 3, 6}}, // another through its multiples
        {5, 900, 0, {1, 2, 5, 10, 20}},       // automatic: from a thousandth of the range
        {0, 0.01, 0, {0.00001, 0.00002, 0.00005}},
    };
    for (const Case& c : cases) {
        // An increment of 0.3 is tried at 1, 2, 5, 10 and 20 times its size, while 0.5 goes on to
        // 1, 2 and 5. With increment 0 the range decides: 895 / 1000 is 0.895, and the first nice
        // number from there up is 1.
        const std::vector<double> got = CandidateSteps(c.min, c.max, c.increment);
        ASSERT_GE(got.size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR(got[i], c.first[i], c.first[i] * 1e-9) << c.increment << " #" << i;
    }
    EXPECT_TRUE(CandidateSteps(1, 1, 0.5).empty());
    EXPECT_TRUE(CandidateSteps(2, 1, 0.5).empty());
    EXPECT_TRUE(CandidateSteps(0, std::numeric_limits<double>::infinity(), 0).empty());
}

TEST(PlotAxis, StepKeepsLabelsApart)
{
    struct Case {
        double min, max, increment, pixels, extent, step;
    } const cases[] = {
        {-12, 12, 0.5, 350, 15, 2},   // 0.5: 7.3 px, 1: 14.6 px, 2: 29 px
        {-6, 6, 0.5, 350, 15, 1},     // 1: 29 px
        {-3, 3, 0.5, 350, 15, 0.5},   // 0.5: 29 px
        {-12, 12, 0.5, 2000, 15, 0.5},
        {5, 900, 0, 700, 25, 50},     // 20: 15.6 px, 50: 39 px
        {5, 900, 0, 1046, 25, 50},    // 20: 23 px
        {5, 900, 0, 1400, 25, 20},    // 20: 31 px
        {0, 10, 0, 0, 10, 0},         // no room at all
        {3, 3, 0.5, 300, 10, 0},      // empty range
    };
    for (const Case& c : cases) {
        // The step chosen is the first candidate whose distance in pixels leaves room for a label.
        // On 350 px for -12..12 a unit takes 350 / 24 = 14.6 px, less than the label's 15, so 2 is
        // taken at 29 px. Zero means that there is no room or no range, and TickValues turns a
        // zero step into no ticks.
        const double got = ChooseStep(c.min, c.max, c.increment, c.pixels, 4,
                                      [&](double) { return c.extent; });
        EXPECT_NEAR(got, c.step, 1e-12) << c.min << ".." << c.max << " on " << c.pixels;
    }
    // Labels that grow with the step (more decimals for a finer step) are
    // measured for each step.
    const double got = ChooseStep(0, 1, 0, 100, 4, [](double step) { return step < 0.1 ? 40.0 : 10.0; });
    EXPECT_NEAR(got, 0.2, 1e-12);
}

TEST(PlotAxis, TicksAreMultiplesOfTheStep)
{
    struct Case {
        double min, max, step;
        std::vector<double> ticks;
    } const cases[] = {
        {-12, 12, 4, {-12, -8, -4, 0, 4, 8, 12}},
        {-10.5, 13.5, 2, {-10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12}},
        {0, 0.3, 0.1, {0, 0.1, 0.2, 0.3}}, // 0.3 / 0.1 is 2.9999999999999996
        {5, 20, 10, {10, 20}},
        {-0.5, 0.5, 1, {0}},
        {1, 1.5, 1, {1}},
        {1.2, 1.8, 1, {}},
        {0, 10, 0, {}},
        {10, 0, 1, {}},
    };
    for (const Case& c : cases) {
        // Ticks run from the first multiple at or above min to the last at or below max: -10.5 / 2
        // is -5.25, so the first is -5 * 2 = -10. The quotient at the upper end needs a tolerance,
        // or 0.3 would be lost from 0..0.3 by rounding down to 2.
        const std::vector<double> got = TickValues(c.min, c.max, c.step);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.min << ".." << c.max;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], 1e-12);
    }
    // No negative zero reaches a label.
    EXPECT_FALSE(std::signbit(TickValues(-1, 1, 0.5)[2]));
    // Far too many ticks: none rather than a frozen window.
    EXPECT_TRUE(TickValues(0, 1e9, 1).empty());

    // Four minor ticks split a step of 5 into parts of 1. The major tick at 5 is left out so that
    // it is not drawn twice, and 1 to 4 show that minors also fill the stretch before the first
    // major.
    const std::vector<double> minors = MinorTickValues(1, 9, 5, 4);
    const std::vector<double> expected{1, 2, 3, 4, 6, 7, 8, 9};
    ASSERT_EQ(minors.size(), expected.size());
    for (std::size_t i = 0; i < minors.size(); ++i)
        EXPECT_NEAR(minors[i], expected[i], 1e-12);
    EXPECT_TRUE(MinorTickValues(0, 10, 5, 0).empty());
}

TEST(PlotAxis, LabelFormats)
{
    struct Case {
        const char* format;
        double value;
        char16_t separator;
        const char* text;
    } const cases[] = {
        {"#,##0.###", 437.28461, u'.', "437.285"},
        {"#,##0.###", -3.5, u',', "-3,5"},
        {"#,##0.###", 1234.5, u'.', "1,234.5"},
        {"#,##0.###", 0, u'.', "0"},
        {"#,##0.###", -0.0001, u'.', "0"},
        {"0.0", 2, u',', "2,0"},
        {"0", 899.5, u'.', "900"},
    };
    for (const Case& c : cases) {
        Axis a;
        // In these patterns # is a digit shown when needed and 0 one that is shown even when it is
        // zero, so 2 with 0.0 gives 2,0. The pattern is written with a point whatever separator is
        // asked for. -0.0001 rounds to zero and must not print as -0.
        a.labelFormat = QString::fromLatin1(c.format);
        EXPECT_EQ(a.labelText(c.value, QChar(c.separator)), QString::fromLatin1(c.text)) << c.format;
    }
}

TEST(PlotAxis, ScrollingWithinLimits)
{
    struct Case {
        const char* name;
        double min, max, delta;
        bool clamped; // scrollClamped rather than scrollWithin
        bool moved;
        double newMin, newMax;
    } const cases[] = {
        {"inside", -12, 12, 0.5, false, true, -11.5, 12.5},
        {"reaches the limit", -12, 12, 1, false, true, -11, 13},
        {"passes the limit", -12, 12, 1.5, false, false, -12, 12},
        {"down to the limit", -12, 12, -1, false, true, -13, 11},
        {"clamped at the top", -12, 12, 1.5, true, true, -11, 13},
        {"clamped at the bottom", -12, 12, -4, true, true, -13, 11},
        {"clamped, already there", -11, 13, 0.5, true, false, -11, 13},
        {"clamped, beyond, would move back", -10.5, 13.5, 0.5, true, false, -10.5, 13.5},
        {"wider than the limits", -20, 20, 1, true, false, -20, 20},
        {"no movement", -12, 12, 0, false, false, -12, 12},
    };
    for (const Case& c : cases) {
        Axis a;
        a.setRange(c.min, c.max);
        // scrollWithin moves by the full delta or not at all; scrollClamped shortens the delta to
        // the room left. Up by 1.5 from -12..12 with limits -13..13, the first refuses and the
        // second moves by 1. At -10.5..13.5 the room upwards is 13 - 13.5 = -0.5, so clamping
        // would turn the direction round; nothing moves then. Both keep the width of the range and
        // return whether it changed.
        const bool moved = c.clamped ? a.scrollClamped(c.delta, -13, 13) : a.scrollWithin(c.delta, -13, 13);
        EXPECT_EQ(moved, c.moved) << c.name;
        EXPECT_DOUBLE_EQ(a.min, c.newMin) << c.name;
        EXPECT_DOUBLE_EQ(a.max, c.newMax) << c.name;
    }
}

TEST(PlotSeries, SegmentsClippedToTheRectangle)
{
    const QRectF r(QPointF(10, 10), QPointF(110, 60));
    struct Case {
        const char* name;
        QLineF in;
        std::optional<QLineF> out;
    } const cases[] = {
        {"inside", QLineF(20, 20, 100, 50), QLineF(20, 20, 100, 50)},
        {"crosses the top", QLineF(20, 30, 20, -70), QLineF(20, 30, 20, 10)},
        {"through both sides", QLineF(0, 35, 120, 35), QLineF(10, 35, 110, 35)},
        {"diagonal out of a corner", QLineF(100, 50, 120, 70), QLineF(100, 50, 110, 60)},
        {"on the edge", QLineF(10, 10, 110, 10), QLineF(10, 10, 110, 10)},
        {"outside", QLineF(0, 0, 5, 100), std::nullopt},
        {"above", QLineF(0, 0, 200, 5), std::nullopt},
        {"not a number", QLineF(20, std::nan(""), 30, 30), std::nullopt},
        {"a point inside", QLineF(30, 30, 30, 30), QLineF(30, 30, 30, 30)},
    };
    for (const Case& c : cases) {
        // The diagonal case meets the right and bottom edges in the same point, 110,60, so
        // rounding must not lose it. A NaN coordinate compares false with any edge, so a test
        // written the wrong way round would let it through.
        const std::optional<QLineF> got = ClipSegment(c.in, r);
        ASSERT_EQ(got.has_value(), c.out.has_value()) << c.name;
        if (!got)
            continue;
        EXPECT_NEAR(got->x1(), c.out->x1(), 1e-9) << c.name;
        EXPECT_NEAR(got->y1(), c.out->y1(), 1e-9) << c.name;
        EXPECT_NEAR(got->x2(), c.out->x2(), 1e-9) << c.name;
        EXPECT_NEAR(got->y2(), c.out->y2(), 1e-9) << c.name;
    }

    // A spike above the top splits the line into two runs that end on the edge.
    const std::vector<QPointF> pts{{10, 50}, {40, 50}, {50, -100}, {60, 50}, {110, 50}};
    // The line leaves at y = 10 between 40,50 and 50,-100, after 40 of 150 units, so x is 40 + 10
    // * 40 / 150 = 42.67. It comes back at about 57.33. Each run thus has two given points and one
    // cut point, and nothing is joined along the edge.
    const std::vector<QPolygonF> runs = ClipPolyline(pts, r);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 3);
    EXPECT_EQ(runs[0].front(), QPointF(10, 50));
    EXPECT_NEAR(runs[0].back().y(), 10, 1e-9);
    EXPECT_EQ(runs[1].size(), 3);
    EXPECT_NEAR(runs[1].front().y(), 10, 1e-9);
    EXPECT_EQ(runs[1].back(), QPointF(110, 50));
    EXPECT_TRUE(ClipPolyline({{20, 20}}, r).empty());
    EXPECT_TRUE(ClipPolyline({{0, 0}, {5, 5}, {0, 9}}, r).empty());
}

TEST(PlotSeries, CalloutsAboveAndBelow)
{
    const QRectF bounds(0, 0, 400, 300);
    const QSizeF text(30, 12);
    struct Case {
        const char* name;
        int length, distance;
        bool arrowHead;
        QPointF anchor;
        QRectF box;
        QLineF arrow; // null: none
    } const cases[] = {
        {"above", 25, 5, false, {200, 150}, QRectF(183, 111, 34, 14), QLineF(200, 145, 200, 125)},
        {"below", -35, -5, false, {200, 150}, QRectF(183, 185, 34, 14), QLineF(200, 155, 200, 185)},
        {"short, no distance", 5, 0, true, {200, 150}, QRectF(183, 131, 34, 14), QLineF(200, 150, 200, 145)},
        {"at the left edge", 25, 5, false, {5, 150}, QRectF(0, 111, 34, 14), QLineF(5, 145, 5, 125)},
        {"over the top", 25, 5, false, {200, 20}, QRectF(183, 0, 34, 14), QLineF(200, 15, 200, 14)},
        {"arrow inside the distance", 4, 5, false, {200, 150}, QRectF(183, 132, 34, 14), QLineF()},
    };
    for (const Case& c : cases) {
        Marks m;
        m.visible = true;
        m.length = c.length;
        m.distance = c.distance;
        m.arrowHead = c.arrowHead;
        // With distance 5 and length 25 the arrow runs from y 145 to 125, the box stands on its
        // end, and 30 by 12 of text plus padding gives 34 by 14, centred from 200 - 17 = 183.
        // Negative numbers mirror this downwards. The box is then pushed inside bounds: at 5,150
        // it would start at -12 and is moved to 0, while the arrow keeps its x. At 200,20 the box
        // is held at the top and the arrow is cut to its lower edge, 14.
        const CalloutGeometry g = PlaceCallout(m, c.anchor, text, bounds);
        EXPECT_EQ(g.box, c.box) << c.name;
        EXPECT_EQ(g.arrow, c.arrow) << c.name;
        EXPECT_EQ(g.head.isEmpty(), !c.arrowHead) << c.name;
    }
}

TEST(PlotLayout, PlotAreaLegendAndMapping)
{
    Plot p = testPlot();
    p.addSeries(Series::line(QStringLiteral("0 dB"), Qt::red));
    p.addSeries(Series::line(QStringLiteral("20 dB"), Qt::green));
    p.addSeries(Series::line(QStringLiteral("hidden"), Qt::blue)).showInLegend = false;
    const QRectF bounds(0, 0, 600, 400);
    const PlotLayout l = p.layout(bounds);
    EXPECT_TRUE(bounds.contains(QRectF(l.plot)));
    EXPECT_GT(l.plot.width(), 450);
    EXPECT_GT(l.plot.height(), 280);
    ASSERT_EQ(l.legendItems.size(), 2u);
    EXPECT_LT(l.legend.bottom(), l.plot.top());
    EXPECT_NEAR(l.legend.center().x(), 300, 1.0); // centred
    // The range ends lie on the plot's first and last pixels.
    EXPECT_EQ(l.toPixel(0, 10), QPointF(l.plot.left(), l.plot.top()));
    EXPECT_EQ(l.toPixel(100, -10), QPointF(l.plot.right(), l.plot.bottom()));
    const QPointF v = l.toValue(l.toPixel(37.5, -2.25));
    EXPECT_NEAR(v.x(), 37.5, 1e-9);
    EXPECT_NEAR(v.y(), -2.25, 1e-9);
    EXPECT_TRUE(l.inside(QPointF(l.plot.left(), l.plot.top())));
    EXPECT_FALSE(l.inside(QPointF(l.plot.left() - 1, l.plot.top())));
    EXPECT_FALSE(l.inside(QPointF(l.plot.right() + 1, l.plot.bottom())));

    // Without a legend and with titles the plot still fits; a title needs room.
    p.legend.visible = false;
    p.leftAxis.title = QStringLiteral("Level, dB");
    p.bottomAxis.title = QStringLiteral("Frequency, MHz");
    const PlotLayout t = p.layout(bounds);
    EXPECT_TRUE(t.legend.isEmpty());
    EXPECT_LT(t.plot.top(), l.plot.top());
    EXPECT_GT(t.plot.left(), l.plot.left());
    EXPECT_LT(t.plot.bottom(), l.plot.bottom());
    // A tiny rectangle gives a tiny but valid plot.
    const PlotLayout tiny = p.layout(QRectF(0, 0, 10, 10));
    EXPECT_GE(tiny.plot.width(), 2);
    EXPECT_GE(tiny.plot.height(), 2);
}

TEST(PlotLayout, PanFollowsTheMouseWhereAllowed)
{
    Plot p = testPlot();
    const PlotLayout l = p.layout(QRectF(0, 0, 600, 400));
    // The ends of the range lie on the first and last pixel, so height pixels make height - 1
    // steps.
    const double perPixelY = 20.0 / (l.plot.height() - 1);
    // Dragging down by ten pixels moves the level range up: the curve follows the mouse.
    const AllowScrollFn levelOnly = [](const Axis&, bool horizontal, double lo, double hi) {
        return !horizontal && lo >= -13 && hi <= 13;
    };
    // Permission is asked for each axis on its own: the 40 pixels sideways are refused without
    // holding back the 10 pixels down.
    EXPECT_TRUE(p.pan(l, QPointF(300, 200), QPointF(340, 210), levelOnly));
    EXPECT_DOUBLE_EQ(p.bottomAxis.min, 0);
    EXPECT_NEAR(p.leftAxis.min, -10 + 10 * perPixelY, 1e-9);
    EXPECT_NEAR(p.leftAxis.max, 10 + 10 * perPixelY, 1e-9);
    // A move that would leave the limits is refused as a whole.
    const double before = p.leftAxis.min;
    // 4 / perPixelY pixels stand for 4 units. The top is already above 10, so it would pass 13;
    // the axis then stays put rather than going as far as it can.
    EXPECT_FALSE(p.pan(l, QPointF(300, 200), QPointF(300, 200 + 4 / perPixelY), levelOnly));
    EXPECT_DOUBLE_EQ(p.leftAxis.min, before);
    // Without a permission both axes move.
    EXPECT_TRUE(p.pan(l, QPointF(300, 200), QPointF(290, 200), {}));
    EXPECT_GT(p.bottomAxis.min, 0);
}

TEST(PlotRender, LinesPointsAndCalloutsWhereTheyBelong)
{
    Plot p = testPlot();
    p.backgroundColor = Qt::white;
    p.legend.visible = false;
    p.bottomAxis.gridVisible = p.leftAxis.gridVisible = false;
    Series flat = Series::line(QStringLiteral("flat"), QColor(255, 0, 0));
    flat.add(0, 0);
    flat.add(100, 0);
    Series spike = Series::line(QStringLiteral("spike"), QColor(0, 0, 255));
    spike.add(40, -5);
    spike.add(50, 50); // far above the range: clipped at the plot's top
    spike.add(60, -5);
    Series marks = Series::pointSeries(QStringLiteral("marks"), QColor(0, 160, 0), Shape::DownTriangle);
    marks.symbol.outline = QPen(QColor(0, 160, 0));
    marks.marks.visible = true;
    marks.marks.length = 25;
    marks.marks.distance = 5;
    marks.marks.arrowPen = QPen(Qt::black, 0, Qt::DotLine);
    marks.marks.font = testFont(11);
    marks.add(20, 5, QColor(0, 160, 0), QStringLiteral("1"));
    marks.add(80, -5, QColor(0, 160, 0), QStringLiteral("2"));
    marks.points.back().shape = Shape::Triangle;
    marks.marks.length = 25;
    p.addSeries(flat);
    p.addSeries(spike);
    p.addSeries(marks);

    const QImage img = p.toImage(QSize(500, 300));
    const PlotLayout l = p.layout(QRectF(0, 0, 500, 300));
    const int y0 = static_cast<int>(std::lround(l.y.toPixel(0)));
    // The flat line covers its row across the plot (axis lines aside).
    EXPECT_GE(countColour(img, QRect(l.plot.left() + 1, y0, l.plot.width() - 2, 1), QColor(255, 0, 0)),
              l.plot.width() - 40);
    // The spike reaches the top row but nothing blue is drawn above the plot.
    EXPECT_GT(countColour(img, QRect(l.plot.left(), l.plot.top(), l.plot.width(), 2), QColor(0, 0, 255)), 0);
    EXPECT_EQ(countColour(img, QRect(0, 0, 500, l.plot.top()), QColor(0, 0, 255)), 0);
    // The down triangle's widest row is above its point, its tip below it.
    const QPointF m1 = l.toPixel(20, 5);
    const int cx = static_cast<int>(std::lround(m1.x())), cy = static_cast<int>(std::lround(m1.y()));
    // Three probes around the point tell the shapes apart: two pixels up and to the left is
    // filled, two straight down is filled, but two down and to the left is already outside the
    // narrowing side. A square would fill that corner.
    EXPECT_EQ(img.pixelColor(cx - 2, cy - 2), QColor(0, 160, 0));
    EXPECT_EQ(img.pixelColor(cx, cy + 2), QColor(0, 160, 0));
    EXPECT_NE(img.pixelColor(cx - 2, cy + 2), QColor(0, 160, 0));
    // Its dotted arrow runs up from 5 px above the point to the label box.
    int dark = 0;
    // These 19 rows lie within the arrow, which runs from cy - 5 to cy - 25. A solid line would
    // darken all of them, so at most 15 proves gaps and at least 5 proves that it is there.
    for (int y = cy - 24; y <= cy - 6; ++y)
        dark += img.pixelColor(cx, y).lightness() < 100;
    EXPECT_GE(dark, 5);
    EXPECT_LE(dark, 15); // dotted, not solid

    QTemporaryDir tmp;
    EXPECT_TRUE(img.save(pictureFolder(tmp) + QStringLiteral("/plot-lines-points.png")));
}

TEST(PlotRender, AxesTicksLegendOnDarkBackground)
{
    // The look of the calibration chart: black background, coloured scale.
    Plot p = testPlot();
    p.backgroundColor = Qt::black;
    p.framePen = QPen(QColor(255, 255, 0));
    for (Axis* a : {&p.bottomAxis, &p.leftAxis}) {
        a->axisPen = a->tickPen = a->minorTickPen = QPen(QColor(255, 255, 0));
        a->gridPen = QPen(QColor(128, 128, 128), 0, Qt::DotLine);
        a->labelColor = QColor(0, 255, 255);
    }
    p.bottomAxis.setRange(5, 900);
    p.leftAxis.setRange(-12, 12);
    p.leftAxis.increment = 0.5;
    p.legend.textColor = Qt::white;
    for (int i = 0; i < 3; ++i) {
        const QColor c = i == 0 ? Qt::red : i == 1 ? Qt::green : Qt::blue;
        Series s = Series::line(QString::number(i * 20) + QStringLiteral(" dB"), c);
        for (int f = 5; f <= 900; ++f)
            s.add(f, 3 * std::sin(f / 60.0 + i) - 4 * i + 4);
        p.addSeries(s);
    }
    const QImage img = p.toImage(QSize(700, 420));
    const PlotLayout l = p.layout(QRectF(0, 0, 700, 420));
    EXPECT_DOUBLE_EQ(l.xStep, 50);
    EXPECT_DOUBLE_EQ(l.yStep, 2);
    // Labels (cyan) left of the plot and below it, none inside.
    EXPECT_GT(countCyanish(img, QRect(0, l.plot.top() - 8, l.plot.left(), l.plot.height() + 16)), 100);
    EXPECT_GT(countCyanish(img, QRect(l.plot.left() - 10, l.plot.bottom() + 1, l.plot.width() + 20, 30)), 100);
    // Inset by one pixel to leave the frame out. The curves are pure red, green and blue, each
    // failing a channel that the cyan test asks for.
    EXPECT_EQ(countCyanish(img, l.plot.adjusted(1, 1, -1, -1)), 0);
    // The frame is yellow on all four sides.
    for (const QPoint pt : {QPoint(l.plot.left(), l.plot.center().y()), QPoint(l.plot.right(), l.plot.center().y()),
                            QPoint(l.plot.center().x(), l.plot.top()), QPoint(l.plot.center().x(), l.plot.bottom())})
        EXPECT_EQ(img.pixelColor(pt), QColor(255, 255, 0)) << pt.x() << "," << pt.y();
    // The legend shows the three samples in their colours.
    ASSERT_EQ(l.legendItems.size(), 3u);
    for (const LegendItem& item : l.legendItems) {
        // item.series is an index into p.series, not a position in the legend; the two differ once
        // a series is left out of the legend.
        const QColor c = p.series[static_cast<std::size_t>(item.series)].color;
        EXPECT_GT(countColour(img, item.sample.toAlignedRect(), c), 10);
    }
    QTemporaryDir tmp;
    EXPECT_TRUE(img.save(pictureFolder(tmp) + QStringLiteral("/plot-dark-axes.png")));
}

TEST(PlotWidget, RightDragPansAndEventsReachTheOwner)
{
    TPlotWidget w;
    w.resize(600, 400);
    w.chart() = testPlot();
    w.panButton = Qt::RightButton;
    int asked = 0;
    w.AllowScroll = [&](const Axis&, bool horizontal, double, double) {
        ++asked;
        return !horizontal;
    };
    int downs = 0, ups = 0, moves = 0, scrolled = 0;
    w.OnScrolled = [&] { ++scrolled; };
    w.OnMouseDown = [&](QMouseEvent*) { ++downs; };
    w.OnMouseUp = [&](QMouseEvent*) { ++ups; };
    w.OnMouseMove = [&](QMouseEvent*) { ++moves; };
    int wheel = 0;
    w.OnWheel = [&](QWheelEvent* e) {
        wheel += e->angleDelta().y();
        return true;
    };
    const QPointF a(300, 200), b(320, 230);
    // Events are built by hand and sendEvent delivers them at once, so the counters can be checked
    // without running an event loop. In the move below the button argument is NoButton, since
    // nothing changes then; the held button comes in the argument after it.
    QMouseEvent press(QEvent::MouseButtonPress, a, w.mapToGlobal(a), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent move(QEvent::MouseMove, b, w.mapToGlobal(b), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, b, w.mapToGlobal(b), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
    // Two questions from one move: one for each axis, whatever the answer.
    EXPECT_EQ(asked, 2);
    EXPECT_DOUBLE_EQ(w.chart().bottomAxis.min, 0);
    EXPECT_GT(w.chart().leftAxis.min, -10);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(scrolled, 1);
    // A move without the button held does not pan.
    const double lmin = w.chart().leftAxis.min;
    QMouseEvent hover(QEvent::MouseMove, a, w.mapToGlobal(a), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &hover);
    EXPECT_DOUBLE_EQ(w.chart().leftAxis.min, lmin);
    QWheelEvent we(a, w.mapToGlobal(a), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &we);
    EXPECT_EQ(wheel, 120);
    // The widget's picture is the chart with what is drawn after it.
    w.AfterDraw = [](QPainter& p, const QRect& r) { p.fillRect(QRect(r.topLeft(), QSize(5, 5)), Qt::magenta); };
    // Both ways of painting, picture() and the widget's own paint through grab(), must run
    // AfterDraw last, or the chart would cover the square.
    const QImage pic = w.picture();
    EXPECT_EQ(pic.size(), QSize(600, 400));
    EXPECT_EQ(pic.pixelColor(2, 2), QColor(Qt::magenta));
    EXPECT_EQ(w.grab().toImage().pixelColor(2, 2), QColor(Qt::magenta));
}

TEST(PlotRender, ReportDiagramThroughAPictureWithMarkersAboveAndBelow)
{
    // A white report chart as a recorded picture: a spectrum-like curve,
    // markers on peaks (label above, dotted arrow) and in valleys (below).
    Plot p = testPlot();
    p.margin = 12;
    p.legend.visible = false;
    p.bottomAxis.setRange(470, 520);
    p.leftAxis.setRange(20, 100);
    p.bottomAxis.gridPen = p.leftAxis.gridPen = QPen(QColor(192, 192, 192));
    p.bottomAxis.minorTickCount = 4;
    p.bottomAxis.labelFont = testFont(13);
    p.bottomAxis.title = QStringLiteral("Frequency, MHz");
    p.leftAxis.title = QStringLiteral("Level, dBµV");
    Series curve = Series::line(QString(), Qt::black);
    curve.showInLegend = false;
    for (int i = 0; i <= 400; ++i) {
        // 400 steps of 1/8 cover 470 to 520. The two humps are centred at 479.25 and 495.25, with
        // heights near 45 + 30 = 75 and 45 + 25 = 70, where the peak markers are put; the sine
        // adds up to 3 either way.
        const double f = 470 + i / 8.0;
        curve.add(f, 45 + 30 * std::exp(-std::pow((f - 479.25) / 0.8, 2)) + 25 * std::exp(-std::pow((f - 495.25) / 3, 2))
                         + 3 * std::sin(f * 7));
    }
    // The sign carries the side: length and distance are both positive for a label above the point
    // and both negative for one below.
    const auto markerSeries = [](int length, int distance, Shape shape) {
        Series s = Series::pointSeries(QString(), QColor(255, 0, 0), shape);
        s.symbol.outline = QPen(QColor(128, 0, 0));
        s.symbol.fill = QColor(255, 0, 0);
        s.marks.visible = true;
        s.marks.length = length;
        s.marks.distance = distance;
        s.marks.arrowPen = QPen(Qt::black, 0, Qt::DotLine);
        s.marks.font = testFont(11);
        return s;
    };
    Series peaks = markerSeries(25, 5, Shape::DownTriangle);
    peaks.add(479.25, 75, QColor(255, 0, 0), QStringLiteral("1"));
    peaks.add(495.25, 70, QColor(128, 0, 0), QStringLiteral("2"));
    Series valleys = markerSeries(-35, -5, Shape::Triangle);
    valleys.add(487, 42, QColor(128, 0, 0), QStringLiteral("3"));
    Series near = markerSeries(5, 0, Shape::Triangle);
    near.marks.arrowHead = true;
    near.marks.padding = QMargins(5, 1, 25, 1);
    near.add(510, 24, QColor(128, 0, 0), QStringLiteral("4"));
    p.addSeries(curve);
    p.addSeries(peaks);
    p.addSeries(valleys);
    p.addSeries(near);

    QPicture picture;
    {
        // The painter must end before the picture is played, since the recording is complete only
        // then; the braces see to that. The block below likewise ends the second painter before
        // img is read.
        QPainter rec(&picture);
        p.render(rec, QRectF(0, 0, 882, 507));
    }
    QImage img(882, 507, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before the picture is played over it.
    img.fill(Qt::white);
    {
        QPainter play(&img);
        play.drawPicture(0, 0, picture);
    }
    const PlotLayout l = p.layout(QRectF(0, 0, 882, 507));
    // Marker 1: a down triangle on the peak and its dotted arrow above it.
    const QPoint m1 = l.toPixel(479.25, 75).toPoint();
    EXPECT_EQ(img.pixelColor(m1.x(), m1.y() - 1), QColor(255, 0, 0));
    int arrow = 0;
    for (int y = m1.y() - 24; y <= m1.y() - 6; ++y)
        arrow += img.pixelColor(m1.x(), y).lightness() < 100;
    EXPECT_GE(arrow, 4);
    // Marker 3: its label lies below the point.
    const QPoint m3 = l.toPixel(487, 42).toPoint();
    int dotsBelow = 0;
    // Length -35 and distance -5 put the arrow from 5 to 35 pixels under the point, so rows 6 to
    // 34 lie inside it.
    for (int y = m3.y() + 6; y <= m3.y() + 34; ++y)
        dotsBelow += img.pixelColor(m3.x(), y).lightness() < 100;
    EXPECT_GE(dotsBelow, 4);
    QTemporaryDir tmp;
    EXPECT_TRUE(img.save(pictureFolder(tmp) + QStringLiteral("/plot-report-markers.png")));
}
