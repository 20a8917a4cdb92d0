// The spectrum diagram report: the marker classifier, which markers print
// (the window and the level axis, the edges of the spectrum), the channel
// strip's geometry, the marker list split between the two pages, the curve of
// a Data Logger page in dBm, black and white, and the template choice.
#include "ReportTestSupport.h"

#include "reports/FreqDiagram.h"
#include "platform/report/ReportPaint.h"
#include "reports/FreqDiagramReport.h"

#include <QSet>

namespace {

using namespace FreqDiagram;
using reporttest::ItemsNamed;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Levels are in tenths of a dB and the axis in whole dB. The classifier compares a point with its
// left and right neighbours, then uses the room above it, or its height above the bottom for a
// valley, to pick a series. The flag also matters: Series7 with false is a flat spot, with true a
// slope with room above.
TEST(FreqDiagram, MarkerClassifier)
{
    // A 0 .. 120 dB window: room above a peak below 116 dB, above a slope
    // below 113 dB; a valley is low at 14 dB and very low below 5 dB.
    const LevelAxis axis{0, 120};
    // The window height in dB goes in as an argument of its own and equals the axis maximum minus
    // its minimum in each call here.
    const int h = 120;
    struct Case {
        const char* what;
        int centre, left, right;
        MarkerPlace place;
    };
    // Pairs of rows stand on both sides of a limit, so moving a limit by a tenth fails one of
    // them: 1159 and 1160 for the room above a peak, 140 and 141 for a low valley, 49 and 50 for a
    // very low one.
    const Case cases[] = {
        {"flat", 500, 490, 510, {MarkerSeries::Series7, false}},
        {"flat within 35 tenths each side", 500, 465, 535, {MarkerSeries::Series7, false}},
        {"peak with room above", 700, 600, 600, {MarkerSeries::Series3, true}},
        {"peak with one flat side", 700, 700, 600, {MarkerSeries::Series3, true}},
        {"peak just below the room limit", 1159, 1000, 1000, {MarkerSeries::Series3, true}},
        {"peak near the top", 1160, 1000, 1000, {MarkerSeries::Series8, false}},
        {"rising slope with room", 600, 500, 700, {MarkerSeries::Series7, true}},
        {"falling slope with room", 600, 700, 500, {MarkerSeries::Series7, true}},
        {"slope near the top", 1135, 1000, 1200, {MarkerSeries::Series4, false}},
        {"valley", 500, 700, 700, {MarkerSeries::Series4, false}},
        {"valley on the low limit", 140, 300, 300, {MarkerSeries::Series8, false}},
        {"valley above the low limit", 141, 300, 300, {MarkerSeries::Series4, false}},
        {"low valley", 100, 300, 300, {MarkerSeries::Series8, false}},
        {"very low valley", 49, 300, 300, {MarkerSeries::Series9, false}},
        {"on the very low limit", 50, 300, 300, {MarkerSeries::Series8, false}},
    };
    // The centre is passed twice, as the point to compare with its neighbours and as the level to
    // hold against the axis.
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyMarker(c.centre, c.left, c.right, c.centre, axis, h), c.place) << c.what;

    // A 10 dB window: steps are steeper and the room limits lie at the edges.
    EXPECT_EQ(ClassifyMarker(555, 550, 550, 555, {50, 60}, 10), (MarkerPlace{MarkerSeries::Series3, true}));
    // Flatness is judged against the window height. A step of 0.2 dB is 2 percent of 10 dB and
    // counts as flat, while 0.3 dB is 3 percent and does not; in the 120 dB window 3.5 dB, about
    // 2.9 percent, is still flat.
    EXPECT_EQ(ClassifyMarker(555, 553, 553, 555, {50, 60}, 10), (MarkerPlace{MarkerSeries::Series7, false}));
    // 15 steps of the scaled slope are no longer flat.
    EXPECT_EQ(ClassifyMarker(555, 552, 552, 555, {50, 60}, 10), (MarkerPlace{MarkerSeries::Series3, true}));
    // A window without height divides by 1 dB.
    EXPECT_EQ(ClassifyMarker(555, 550, 550, 555, {55, 55}, 0), (MarkerPlace{MarkerSeries::Series8, false}));
}

// A spectrum of 20 dBuV with a peak of 70 dBuV at 471.25 MHz.
Source source()
{
    Source s;
    // One point for each 1/8 MHz step, both ends included, so frequency index k lies at k - 40.
    // The levels are tenths of a dB: 200 is 20 dB.
    s.spectrum.assign(kFreqIndexMax - kFreqIndexMin + 1, 200);
    s.spectrum[3770 - 40] = 700;
    // The neighbours lie 10 dB below the peak, steep enough on both sides for the classifier to
    // see a peak.
    s.spectrum[3769 - 40] = 600;
    s.spectrum[3771 - 40] = 600;
    // The window runs from 462.5 to 487.5 MHz, and the axis limits below are tenths of a dB as
    // well, 0 to 120 dB.
    s.freqMin = 3700;
    s.freqMax = 3900;
    s.levelMin = 0;
    s.levelMax = 1200;
    return s;
}

TEST(FreqDiagram, MarkersInsideTheWindowAndTheAxisInListOrder)
{
    Source s = source();
    s.attenuation = 20;
    s.levelMax = 1000;
    // Each pair is the marker's number and its frequency index. 3699 and 3901 lie one step outside
    // the window and drop out; 3700 and 3900 lie on its ends and stay, so both ends belong to it.
    s.markers = {{1, 3770}, {2, 3699}, {3, 3700}, {4, 3900}, {5, 3901}, {6, 3800}};
    s.spectrum[3800 - 40] = 900; // 90 + 20 dB: above the axis top of 100 dB
    const std::vector<PlacedMarker> placed = PlaceMarkers(s);
    // ASSERT stops the test here on a wrong count, before the elements are indexed.
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].number, 1);
    EXPECT_EQ(placed[0].level, 900); // 70 dB behind 20 dB of attenuation
    // The neighbours read 600 + 200 = 800 against 900, and 90 dB leaves enough room under the 100
    // dB top for a label above the peak.
    EXPECT_EQ(placed[0].place, (MarkerPlace{MarkerSeries::Series3, true}));
    EXPECT_EQ(placed[1].number, 3);
    EXPECT_EQ(placed[2].number, 4);

    // Markers on the spectrum's first and last points read no neighbour
    // beyond it.
    Source edges = source();
    edges.freqMin = 40;
    edges.freqMax = 7200;
    // Each end stands 30 dB above its only real neighbour, which is still at 200.
    edges.spectrum.front() = 500;
    edges.spectrum.back() = 500;
    edges.markers = {{1, 40}, {2, 7200}};
    const std::vector<PlacedMarker> atEdges = PlaceMarkers(edges);
    ASSERT_EQ(atEdges.size(), 2u);
    // An index beyond the spectrum reads the nearest end point, so the missing neighbour equals
    // the marker's own level and that side counts as flat.
    EXPECT_EQ(LevelAt(edges, 39), 500);
    EXPECT_EQ(LevelAt(edges, 7201), 500);
    // One flat side, one steep side: a peak.
    EXPECT_EQ(atEdges[0].place.series, MarkerSeries::Series3);
    EXPECT_EQ(atEdges[1].place.series, MarkerSeries::Series3);
}

// Unit 0 is dBµV; unit 1 lies 60 dB lower in number and unit 2 108.8 dB lower. The axis limits of
// the source stay in dBµV whatever the unit, and AxisOf converts them: for unit 2, 0 and 120 dB
// become -108.8 and 11.2, cut toward zero to -108 and 11.
TEST(FreqDiagram, LevelsAndAxisOfEachUnit)
{
    struct Case {
        int unit;
        bool stored;
        int stored0;
        int attenuation;
        int level;
        LevelAxis axis;
    };
    // The attenuator is in whole dB and the levels in tenths, so 20 dB adds 200: 355 becomes 555.
    // In unit 2 a stored -733 with 40 dB gives -333.
    const Case cases[] = {
        // The main display holds the unit without the attenuator.
        {0, false, 355, 0, 355, {0, 120}},
        {0, false, 355, 20, 555, {0, 120}},
        {1, false, 355 - 600, 0, -245, {-60, 60}},
        {2, false, 355 - 1088, 40, -733 + 400, {-108, 11}},
        // A Data Logger page holds dBuV with its attenuator.
        {2, true, 355, 0, 355 - 1088, {-108, 11}},
        {1, true, 355, 0, -245, {-60, 60}},
    };
    // A fresh source for each row keeps the unit and attenuation of one row out of the next.
    for (const Case& c : cases) {
        Source s = source();
        s.levelUnit = c.unit;
        s.storedDbuV = c.stored;
        s.attenuation = c.attenuation;
        s.spectrum[3800 - 40] = c.stored0;
        EXPECT_EQ(LevelAt(s, 3800), c.level) << c.unit << " " << c.stored;
        EXPECT_EQ(AxisOf(s).min, c.axis.min) << c.unit;
        EXPECT_EQ(AxisOf(s).max, c.axis.max) << c.unit;
    }
}

// The scale is W - 1 pixels over the window's width, and a block of these 8 MHz channels starts 10
// steps, 1.25 MHz, below the table frequency. Channel 21 at 3770 so starts at 3760, and its 64
// steps at 5 pixels each make 320 pixels.
TEST(FreqDiagram, StripGeometry)
{
    // E2 lies outside all the windows below, so the index of a block in this table differs from
    // its place in the result. That tells apart the two ways of numbering blocks.
    const std::vector<StripChannel> table = {
        {389, 56, "E2"}, {3770, 64, "21"}, {3834, 64, "22"}, {3898, 64, "23"}, {4218, 64, ""}};
    struct Block {
        // x1 and x2 are cut to the strip, while width is that of the whole channel: the block from
        // 640 to 701 still has 320. The odd flag follows the table index, so a channel keeps its
        // colour when the window moves.
        int channel, x1, x2, width;
        bool odd, named;
        const char* name;
    };
    struct Case {
        const char* what;
        int freqMin, freqMax, W, minName;
        std::vector<Block> blocks;
    };
    // In the narrow strip 100 pixels cover 120 steps, so 64 steps give 53.3, cut to 53. That is
    // under the minimum of 60 and the name is left off, though the block still carries it. An
    // empty name becomes three question marks. A window or a strip of no width gives no blocks.
    const Case cases[] = {
        // 470 .. 487.5 MHz over 701 pixels: 40 pixels a MHz.
        {"whole channels", 3760, 3900, 701, 23,
         {{1, 0, 320, 320, true, true, "21"}, {2, 320, 640, 320, false, true, "22"},
          {3, 640, 701, 320, true, true, "23"}}},
        // 472 .. 487 MHz over 601 pixels: the first channel starts left of the strip.
        {"cut at both ends", 3776, 3896, 601, 23,
         {{1, 0, 240, 320, true, true, "21"}, {2, 240, 560, 320, false, true, "22"},
          {3, 560, 601, 320, true, true, "23"}}},
        {"too narrow for names", 3776, 3896, 101, 60,
         {{1, 0, 40, 53, true, false, "21"}, {2, 40, 93, 53, false, false, "22"},
          {3, 93, 101, 53, true, false, "23"}}},
        {"a channel without a name", 4200, 4300, 101, 5, {{4, 8, 72, 64, false, true, "???"}}},
        {"a window without channels", 1000, 1100, 101, 5, {}},
        {"a window of no width", 3770, 3770, 101, 5, {}},
        {"a strip of no width", 3760, 3900, 0, 5, {}},
    };
    for (const Case& c : cases) {
        const std::vector<StripBlock> got = LayOutStrip(table, c.freqMin, c.freqMax, c.W, c.minName);
        // The sizes have to agree before the loop indexes both lists.
        ASSERT_EQ(got.size(), c.blocks.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const Block& b = c.blocks[i];
            EXPECT_EQ(got[i].channel, b.channel) << c.what << " " << i;
            EXPECT_EQ(got[i].x1, b.x1) << c.what << " " << i;
            EXPECT_EQ(got[i].x2, b.x2) << c.what << " " << i;
            EXPECT_EQ(got[i].widthPx, b.width) << c.what << " " << i;
            EXPECT_EQ(got[i].odd, b.odd) << c.what << " " << i;
            EXPECT_EQ(got[i].named, b.named) << c.what << " " << i;
            EXPECT_EQ(got[i].name, QString::fromLatin1(b.name)) << c.what << " " << i;
        }
    }
    // The second argument selects black and white. Odd channels get the darker colour in both
    // palettes.
    EXPECT_EQ(StripColor(true, false), QColor(0, 0, 128));
    EXPECT_EQ(StripColor(false, false), QColor(128, 128, 128));
    EXPECT_EQ(StripColor(true, true), QColor(68, 68, 68));
    EXPECT_EQ(StripColor(false, true), QColor(187, 187, 187));
}

TEST(FreqDiagram, MarkerListLines)
{
    LanguageScope english(QStringLiteral("en"));
    const QStringList header = MarkerListHeader(0);
    ASSERT_EQ(header.size(), 2);
    // The word is padded with spaces to centre it over the columns, hence the trim.
    EXPECT_EQ(header[0].trimmed(), "MARKERS");
    EXPECT_EQ(header[1], "  #   F, MHz  L, dBµV");
    struct Case {
        int number, freqIndex, level, unit;
        QChar sep;
        const char* line;
    };
    // Frequency is the index divided by 8 and level is tenths: 3770 gives 471.250 and 753 gives
    // 75.3. The separator applies to both columns. The level column is one character narrower in
    // unit 2, so that line has 20 characters and the other two have 21.
    for (const Case& c : {Case{7, 3770, 753, 0, u'.', "  7  471.250     75.3"},
                          Case{12, 40, -358, 2, u',', " 12    5,000   -35,8"},
                          Case{999, 7200, 5, 1, u'.', "999  900.000      0.5"}}) {
        PlacedMarker m;
        m.number = c.number;
        m.freqIndex = c.freqIndex;
        m.level = c.level;
        EXPECT_EQ(MarkerListLine(m, c.unit, c.sep), QString::fromUtf8(c.line)) << c.number;
        // Heading and lines of one width, so that they line up when centred.
        const QStringList list = MarkerList({m}, 0, 1, c.unit, c.sep);
        // Two heading lines and one marker.
        ASSERT_EQ(list.size(), 3);
        EXPECT_EQ(list[0].size(), list[2].size());
        EXPECT_EQ(list[1].size(), list[2].size());
    }
}

// GoogleTest builds a new fixture object for each test, so a test can change the input and the
// family without affecting the next one.
class FreqDiagramLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        family.FContext.subHeading = QStringLiteral("Head end 3");
        family.FContext.tvSystemName = QStringLiteral("B/G");
        family.FContext.deviceModel = QStringLiteral("RQ318");
        family.FContext.serialNumbers = QStringLiteral("1234/5678");
        // A fixed time instead of the clock, so that the layout does not vary from run to run.
        family.FContext.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        family.FContext.fontFamily = QStringLiteral("DejaVu Sans");
        input.source = source();
        input.channels = {{3770, 64, "21"}, {3834, 64, "22"}};
    }
    // The template is chosen from the input, so SetInput has to come before Template. A change to
    // input reaches the report only through another call of prepare, and the family's chart,
    // markers and strip are read after it.
    rpt::PreparedReport prepare()
    {
        family.SetInput(input);
        return rpt::Prepare(*family.Template());
    }
    // n markers at 471.25 MHz and on, one every 1/8 MHz.
    void markers(int n, int from = 3770)
    {
        // The list is replaced, not extended, and numbered from 1.
        input.source.markers.clear();
        for (int i = 0; i < n; ++i)
            input.source.markers.push_back({i + 1, from + i});
    }
    // Drops the two heading lines of the list. A missing text splits into a single empty line and
    // so gives no rows.
    static QStringList rowsOf(const QString& text) { return text.split(u'\n').mid(2); }

    TFreqDiagramReport family;
    TFreqDiagramInput input;
};

TEST_F(FreqDiagramLayout, TemplateByMarkersInTheWindow)
{
    LanguageScope english(QStringLiteral("en"));
    // No marker: the wide chart without a list.
    rpt::PreparedReport r = prepare();
    EXPECT_EQ(r.name, "FreqDiagrammReportNL");
    ASSERT_EQ(r.pageCount(), 1);
    // Memo2 carries the marker list and has to be absent altogether, not just empty.
    EXPECT_TRUE(ItemsNamed(r.pages[0], "Memo2").empty());
    EXPECT_EQ(ItemsNamed(r.pages[0], "Picture1")[0]->object.picture->boundingRect(),
              QRect(0, 0, kWideChartWidth, kWideChartHeight));
    // The range is the window's ends divided by 8: 3700 gives 462.500 and 3900 gives 487.500.
    EXPECT_EQ(TextsNamed(r, "RoundRect1"),
              QStringList{"Spectrum of the radio signal in the frequency range:  462.500-487.500 MHz"});
    EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{"TV System: 'B/G'"});
    EXPECT_EQ(TextsNamed(r, "Memo1"), QStringList{"Head end 3"});
    EXPECT_EQ(family.FreqDiagrammReportGetValue("START").toString(), "462.500MHz");
    // A marker outside the window changes nothing.
    input.source.markers = {{1, 100}};
    // Index 100 is 12.5 MHz, far below the window: the choice depends on the markers that print,
    // not on those in the input.
    EXPECT_EQ(prepare().name, "FreqDiagrammReportNL");
    // One inside: the chart with the list.
    input.source.markers = {{1, 100}, {5, 3770}};
    r = prepare();
    EXPECT_EQ(r.name, "FreqDiagrammReport");
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(ItemsNamed(r.pages[0], "Picture1")[0]->object.picture->boundingRect(),
              QRect(0, 0, kChartWidth, kChartHeight));
    // The marker keeps its own number 5 although it is the only row.
    EXPECT_EQ(rowsOf(TextsNamed(r, "Memo2").value(0)), QStringList{"  5  471.250     70.0"});
    // The strip lies under the plot area of the chart.
    const rpt::Object& strip = ItemsNamed(r.pages[0], "Picture2")[0]->object;
    // These references point into r, so they are taken after its last assignment.
    const rpt::Object& chart = ItemsNamed(r.pages[0], "Picture1")[0]->object;
    // Page positions are in millimetres and the plot area in design pixels relative to the chart,
    // so the strip's offset is converted first. The tolerance covers rounding in that conversion.
    EXPECT_NEAR(rpt::MmToDesignPx(strip.rect.left() - chart.rect.left()), family.ChartLayout.plot.left(), 1e-6);
    EXPECT_NEAR(rpt::MmToDesignPx(strip.rect.width()), family.ChartLayout.plot.width(), 1e-6);
    EXPECT_GE(strip.rect.top(), chart.rect.bottom());
}

TEST_F(FreqDiagramLayout, ListSplitAfterThirtySixMarkers)
{
    LanguageScope english(QStringLiteral("en"));
    struct Case {
        int markers;
        int outside; // of them before the window
        int pages;
        int firstRows;
        int secondRows;
    };
    // The first page takes 36 rows and the second the rest: 100 markers give 36 and 64. Of the 38
    // markers with two outside the window only 36 count, so one page is enough.
    for (const Case& c : {Case{36, 0, 1, 36, 0}, Case{37, 0, 2, 36, 1}, Case{40, 0, 2, 36, 4}, Case{38, 2, 1, 36, 0},
                          Case{100, 0, 2, 36, 64}}) {
        SCOPED_TRACE(c.markers);
        markers(c.markers, 3770 - c.outside * 100);
        // Indices 3000 and on lie below the window's start at 3700.
        for (int i = 0; i < c.outside; ++i)
            input.source.markers[std::size_t(i)].freqIndex = 3000 + i;
        // The highest index reached is 3710 + 99 = 3809, so all of these stay inside the window.
        for (std::size_t i = std::size_t(c.outside); i < input.source.markers.size(); ++i)
            input.source.markers[i].freqIndex = 3710 + int(i);
        const rpt::PreparedReport r = prepare();
        ASSERT_EQ(r.pageCount(), c.pages);
        // The first page has its list as one text with the heading in it, the second page one
        // Memo3 for each marker.
        const QStringList first = rowsOf(TextsNamed(r, "Memo2").value(0));
        const QStringList second = TextsNamed(r, "Memo3");
        EXPECT_EQ(first.size(), c.firstRows);
        EXPECT_EQ(second.size(), c.secondRows);
        EXPECT_EQ(family.MarkersListed, c.firstRows);
        // Every marker in the window once, in list order, none lost.
        QStringList numbers;
        // The first word of a row is the marker's number.
        for (const QString& row : first + second)
            numbers << row.trimmed().section(u' ', 0, 0);
        QStringList expected;
        for (int i = c.outside; i < c.markers; ++i)
            expected << QString::number(i + 1);
        EXPECT_EQ(numbers, expected);
        if (c.pages == 2) {
            EXPECT_FALSE(r.pages[1].landscape());
            // The rows with two pages have no marker outside the window, so the 37th marker
            // printed is also number 37.
            EXPECT_EQ(second.first().trimmed().section(u' ', 0, 0), "37");
            // The heading above every column of the second page.
            EXPECT_GE(ItemsNamed(r.pages[1], "Memo6").size(), 1u);
            EXPECT_EQ(TextsNamed(r, "Memo5").last(), "Page 2");
            // The PDF is only for looking at and is written on request; the marker count in its
            // name keeps the three files apart.
            const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
            if (!out.isEmpty()) {
                EXPECT_EQ(rpt::WritePdf(r, out + "/spectrum-diagram-" + QString::number(c.markers) + "-markers.pdf"),
                          QString());
            }
        }
    }
}

TEST_F(FreqDiagramLayout, ClassifiedMarkersDrawnInTheirSeries)
{
    LanguageScope english(QStringLiteral("en"));
    input.source.levelMax = 720; // the peak of 70 dB lies 2 dB under the top
    input.source.spectrum[3800 - 40] = 800; // above the axis: neither drawn nor listed
    input.source.markers = {{1, 3770}, {2, 3800}, {3, 3850}};
    const rpt::PreparedReport r = prepare();
    ASSERT_EQ(family.FMarkers.size(), 2u);
    const plot::Plot& chart = family.Chart2;
    // SeriesIndex turns the classifier's series into a position in the chart. With 2 dB of room
    // the peak moves from Series3 to Series8.
    const plot::Series& below = chart.series[std::size_t(SeriesIndex(MarkerSeries::Series8))];
    ASSERT_EQ(below.points.size(), 1u);
    EXPECT_EQ(below.points[0].label, "1");
    EXPECT_EQ(below.points[0].color, QColor(128, 0, 0));
    EXPECT_LT(below.marks.length, 0); // its label below the point
    const plot::Series& flat = chart.series[std::size_t(SeriesIndex(MarkerSeries::Series7))];
    ASSERT_EQ(flat.points.size(), 1u);
    // The label is the marker's number, not its position among those drawn, which would be 2.
    EXPECT_EQ(flat.points[0].label, "3");
    EXPECT_EQ(rowsOf(TextsNamed(r, "Memo2").value(0)).size(), 2);
    EXPECT_EQ(chart.leftAxis.max, 72);
    EXPECT_EQ(chart.leftAxis.title, "Level, dBµV");
}

TEST_F(FreqDiagramLayout, BlackAndWhite)
{
    input.blackWhite = true;
    markers(3);
    // The returned pages are not needed; the call fills the chart and the strip blocks read below.
    prepare();
    // Series 0 is left out of the marker colours; the curve is checked by its pen further down.
    for (std::size_t i = 1; i < family.Chart2.series.size(); ++i) {
        for (const plot::PlotPoint& p : family.Chart2.series[i].points)
            EXPECT_EQ(p.color, QColor(170, 170, 170)) << i;
    }
    EXPECT_EQ(family.Chart2.series[kCurveSeries].pen.color(), QColor(Qt::black));
    ASSERT_GE(family.StripBlocks.size(), 2u);
    // The first channel has table index 0 and is even, so it gets the light grey, and the second
    // gets the dark one.
    EXPECT_EQ(StripColor(family.StripBlocks[0].odd, true), QColor(187, 187, 187));
    EXPECT_EQ(StripColor(family.StripBlocks[1].odd, true), QColor(68, 68, 68));
}

TEST_F(FreqDiagramLayout, DataLoggerPageInDbm)
{
    LanguageScope russian(QStringLiteral("ru"));
    input.source.levelUnit = 2;
    input.source.storedDbuV = true;
    input.logger = true;
    input.loggerCaption = QStringLiteral("Страница 3 'UHF 21'");
    const rpt::PreparedReport r = prepare();
    EXPECT_EQ(r.name, "FreqDiagrammReportNL");
    const plot::Series& curve = family.Chart2.series[kCurveSeries];
    // Both ends of the window count: 3900 - 3700 + 1 points, one for each 1/8 MHz.
    ASSERT_EQ(curve.points.size(), 201u);
    for (std::size_t i = 0; i < curve.points.size(); ++i) {
        const int k = 3700 + int(i);
        EXPECT_DOUBLE_EQ(curve.points[i].x, k / 8.0);
        // The page stores tenths of dBµV and the chart shows dBm: 200 becomes -88.8 and the peak
        // of 700 becomes -38.8.
        EXPECT_DOUBLE_EQ(curve.points[i].y, (input.source.spectrum[std::size_t(k - 40)] - 1088) / 10.0) << k;
    }
    EXPECT_EQ(family.Chart2.leftAxis.title, "Уровень, дБм");
    // The page caption takes a line of its own above the usual title.
    EXPECT_EQ(TextsNamed(r, "RoundRect1"),
              QStringList{"Страница 3 'UHF 21'\nСпектр радиосигнала в диапазоне частот:  462.500-487.500 МГц. "});
}

} // namespace

