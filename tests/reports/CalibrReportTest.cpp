// The calibration characteristic report: the curves copied into a chart of
// the report's own with their pens in colour and in black and white, the
// level range of the calibration chart, the legend lines, the title with the
// date, and a chart without points.
#include "ReportTestSupport.h"

#include "reports/CalibrReport.h"

#include <QLocale>

namespace {

using reporttest::ItemsNamed;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Table 0 looks the same in both modes. Without colour the other two are told apart by different
// means: table 1 by a lighter grey, table 2 by a dash-dot line in black.
TEST(CalibrReport, PensOfTheCurves)
{
    struct Case {
        int table;
        bool bw;
        QColor colour;
        Qt::PenStyle style;
    };
    for (const Case& c : {Case{0, false, Qt::black, Qt::SolidLine}, Case{1, false, QColor(255, 0, 0), Qt::SolidLine},
                          Case{2, false, QColor(0, 128, 0), Qt::SolidLine}, Case{0, true, Qt::black, Qt::SolidLine},
                          Case{1, true, QColor(170, 170, 170), Qt::SolidLine},
                          Case{2, true, Qt::black, Qt::DashDotLine}}) {
        const QPen p = CalibrCurvePen(c.table, c.bw);
        EXPECT_EQ(p.color(), c.colour) << c.table << " " << c.bw;
        EXPECT_EQ(p.style(), c.style) << c.table << " " << c.bw;
        EXPECT_EQ(p.width(), 1);
    }
}

// Three curves over 100 .. 200 MHz and a level axis of -3 .. 3 dB, as the
// calibration window shows them.
plot::Plot calibrationChart()
{
    plot::Plot p;
    p.leftAxis.setRange(-3, 3);
    // The window's range of 150 .. 160 is narrower than the curves on purpose. A report that
    // copied this axis would then differ from one that works its range out from the points.
    p.bottomAxis.setRange(150, 160);
    for (int t = 0; t < 3; ++t) {
        // Yellow is none of the report's pen colours, so a pen taken over from the source chart
        // would fail the colour checks.
        plot::Series s = plot::Series::line(QString::number(t), Qt::yellow);
        // Both ends are included, which gives 101 points a curve. Point 50 is 150 MHz, where the
        // second term is 0 and the level is 0.1 * t, so the three curves differ there.
        for (int mhz = 100; mhz <= 200; ++mhz)
            s.add(mhz, 0.1 * t + 0.01 * (mhz - 150));
        p.addSeries(s);
    }
    return p;
}

class CalibrReportLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        family.FContext.subHeading = QStringLiteral("Service 7");
        family.FContext.deviceModel = QStringLiteral("RQ311");
        family.FContext.serialNumbers = QStringLiteral("1234/5678");
        family.FContext.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        family.FContext.fontFamily = QStringLiteral("DejaVu Sans");
        // The mode is a callback on the fixture's flag, not a value. A test can change bw after
        // SetChart and the next Prepare follows it.
        family.FBlackWhite = [this] { return bw; };
    }
    TCalibrReport family;
    bool bw = false;
};

TEST_F(CalibrReportLayout, CurvesAndLevelRangeOfTheCalibrationChart)
{
    const plot::Plot source = calibrationChart();
    family.SetChart(source);
    const plot::Plot& c = family.Chart2;
    ASSERT_EQ(c.series.size(), 3u);
    for (std::size_t t = 0; t < 3; ++t) {
        // This must stop the test on a wrong size, because index 50 is read next.
        ASSERT_EQ(c.series[t].points.size(), 101u);
        EXPECT_DOUBLE_EQ(c.series[t].points[50].y, source.series[t].points[50].y);
        EXPECT_TRUE(c.series[t].active);
        EXPECT_FALSE(c.legend.visible);
        EXPECT_EQ(c.series[t].pen.color(), CalibrCurvePen(int(t), false).color());
    }
    // The series carry the report's own names, not the "0", "1" and "2" of the source. The numbers
    // don't rise with the table: table 1 is Series6 and table 2 is Series5.
    EXPECT_EQ(c.series[0].title, "Series2");
    EXPECT_EQ(c.series[1].title, "Series6");
    EXPECT_EQ(c.series[2].title, "Series5");
    EXPECT_EQ(c.leftAxis.min, -3);
    EXPECT_EQ(c.leftAxis.max, 3);
    // The frequency axis spans the curves, whatever the window showed.
    EXPECT_EQ(c.bottomAxis.min, 100);
    EXPECT_EQ(c.bottomAxis.max, 200);

    // Nothing of the calibration chart is shared: a second report starts afresh.
    family.SetChart(plot::Plot());
    // The series outlive the loss of their points, so index 0 stays valid. With nothing to span,
    // the frequency axis falls back to 5 .. 900 instead of keeping the 100 .. 200 of the previous
    // chart.
    EXPECT_TRUE(family.Chart2.series[0].points.empty());
    EXPECT_EQ(family.Chart2.bottomAxis.min, 5);
    EXPECT_EQ(family.Chart2.bottomAxis.max, 900);
}

TEST_F(CalibrReportLayout, TextsLegendAndPensInBothModes)
{
    LanguageScope english(QStringLiteral("en"));
    family.SetChart(calibrationChart());
    // The chart is set once, before the loop. The second pass therefore shows that preparing the
    // report again is enough to change the pens already in Chart2.
    for (bool blackWhite : {false, true}) {
        SCOPED_TRACE(blackWhite);
        bw = blackWhite;
        const rpt::PreparedReport r = rpt::Prepare(family.CalibrFreqDiagrammReport);
        ASSERT_EQ(r.pageCount(), 1);
        const QLocale locale;
        // The title's date follows the default locale, so the expected text is built through
        // QLocale too. The footer in Memo8 has a fixed form, 05.03.24, and is compared literally.
        const QString date = locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat);
        const QStringList title = TextsNamed(r, "RoundRect1");
        ASSERT_EQ(title.size(), 1);
        EXPECT_TRUE(title[0].startsWith("Calibration characteristic from " + date + ' ')) << title[0].toStdString();
        // The layout of the time depends on the locale, so the check looks just for the minutes of
        // 14:07:09, which a 12-hour clock shows as well.
        EXPECT_TRUE(title[0].contains("07")) << title[0].toStdString();
        EXPECT_EQ(TextsNamed(r, "Memo1"), QStringList{"Service 7"});
        EXPECT_EQ(TextsNamed(r, "Memo2"), QStringList{"0 dB"});
        EXPECT_EQ(TextsNamed(r, "Memo3"), QStringList{"20 dB"});
        EXPECT_EQ(TextsNamed(r, "Memo4"), QStringList{"40 dB"});
        EXPECT_EQ(TextsNamed(r, "Memo8"), QStringList{"Tarvel    Device: RQ311 1234/5678   05.03.24 14:07:09"});
        EXPECT_EQ(TextsNamed(r, "Memo9"), QStringList{"Page 1"});
        // The legend lines have the pens of their curves.
        for (int t = 0; t < 3; ++t) {
            // The index is the table number: Line2 stands for table 0, Line3 for table 1 and Line4
            // for table 2.
            const char* names[] = {"Line2", "Line3", "Line4"};
            const rpt::Object& line = ItemsNamed(r.pages[0], names[t])[0]->object;
            const QPen pen = CalibrCurvePen(t, blackWhite);
            EXPECT_EQ(line.frame.color, pen.color()) << t;
            EXPECT_EQ(line.frame.style, pen.style()) << t;
            EXPECT_EQ(family.Chart2.series[std::size_t(t)].pen.color(), pen.color()) << t;
            EXPECT_EQ(family.Chart2.series[std::size_t(t)].pen.style(), pen.style()) << t;
        }
        const rpt::Object& picture = ItemsNamed(r.pages[0], "Picture1")[0]->object;
        // The picture is dereferenced next, so a missing one has to end the test here.
        ASSERT_TRUE(picture.picture);
        EXPECT_EQ(picture.picture->boundingRect(), QRect(0, 0, 1046, 507));
        EXPECT_EQ(family.Chart2.leftAxis.title, "Level, dB");
    }
}

TEST_F(CalibrReportLayout, AChartWithoutPointsPrintsTitleLegendAndAnEmptyChart)
{
    LanguageScope russian(QStringLiteral("ru"));
    family.SetChart(plot::Plot());
    const rpt::PreparedReport r = rpt::Prepare(family.CalibrFreqDiagrammReport);
    ASSERT_EQ(r.pageCount(), 1);
    // value(0) yields an empty string when the title is missing, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(TextsNamed(r, "RoundRect1").value(0).startsWith("Калибровочная характеристика от "));
    EXPECT_EQ(TextsNamed(r, "Memo3"), QStringList{"20 дБ"});
    EXPECT_EQ(ItemsNamed(r.pages[0], "Line4").size(), 1u);
    // Having no points doesn't suppress the picture: an empty chart is still drawn, with its axis
    // title translated.
    EXPECT_TRUE(ItemsNamed(r.pages[0], "Picture1")[0]->object.picture);
    EXPECT_EQ(family.Chart2.leftAxis.title, "Уровень, дБ");
}

} // namespace
