#include "displays/ChanlsLayout.h"

#include "platform/TextFormat.h"

#include <gtest/gtest.h>

namespace {

// Scale font: 7 px per character, 14 px high. Names: 6 px per character along
// the run, 10 px across it.
TextMetrics scaleMetrics()
{
    return {[](const QString& s) { return 7 * static_cast<int>(s.size()); },
            [](const QString&) { return 14; }};
}
TextMetrics nameMetrics()
{
    return {[](const QString& s) { return 6 * static_cast<int>(s.size()); },
            [](const QString&) { return 10; }};
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        in.frame.W = 7160 + in.frame.L + in.frame.R; // ~1 px per FreqIndex step
        in.frame.H = 170;                             // plot 122
        in.model = &m;
        in.unitText = QStringLiteral("dBuV");
        in.mhzText = QStringLiteral("MHz");
    }
    void column(int i, int f, int level, const char* name, bool digital = false)
    {
        TFreqAndChann& c = m.FColumns[static_cast<std::size_t>(i)];
        c.FreqIndex = f;
        c.Level = static_cast<std::int16_t>(level);
        c.Name = QString::fromLatin1(name);
        c.IsDigital = digital ? 1 : 0;
        m.FColumnCount = std::max(m.FColumnCount, i + 1);
    }
    ChanlsLayout layout() { return ComputeChanlsLayout(in, scaleMetrics(), nameMetrics()); }
    QStringList names(const ChanlsLayout& l)
    {
        QStringList out;
        for (const ChanlsName& n : l.names)
            out << n.text;
        return out;
    }
    ChanlsModel m;
    ChanlsLayoutInput in;
};

TEST(ChanlsRules, StepThresholdScaleAndNames)
{
    EXPECT_EQ(ChanlsDivisionStep(14, 122), 3); // a label every 30 dB
    EXPECT_EQ(ChanlsDivisionStep(14, 80), 6);
    EXPECT_EQ(ChanlsDivisionStep(14, 40), 12);
    EXPECT_EQ(ChanlsDivisionStep(14, 10), 12);
    EXPECT_EQ(ChanlsDivisionStep(14, 0), 0);
    EXPECT_EQ(ChanlsDivisionStep(14, 2000), 1);

    ChanlsModel m;
    EXPECT_EQ(ChanlsNameThreshold(m, 0, 0), 400);
    EXPECT_EQ(ChanlsNameThreshold(m, 20, 1), -100); // -10 dBmV
    EXPECT_EQ(ChanlsNameThreshold(m, 40, 2), 700 - 1088);
    EXPECT_EQ(ChanlsNameThreshold(m, 10, 0), 1300);
    m.FColumnCount = 2;
    m.FColumns[0].Level = 250;
    m.FColumns[1].Level = -40;
    m.FColumns[2].Level = -900; // not a column in use
    EXPECT_EQ(ChanlsNameThreshold(m, 10, 0), -40);

    EXPECT_EQ(ChanlsMajorStep(7 * 3 * 34, 21), 50);
    EXPECT_EQ(ChanlsMajorStep(7 * 3 * 18, 21), 100);
    EXPECT_EQ(ChanlsMajorStep(7 * 3 * 10, 21), 200);
    EXPECT_EQ(ChanlsMajorStep(7 * 3 * 6, 21), 400);
    EXPECT_EQ(ChanlsMajorStep(7 * 3 * 6 - 1, 21), 0);

    EXPECT_EQ(ChanlsBarName(QStringLiteral("Channel 21")), QStringLiteral("21"));
    EXPECT_EQ(ChanlsBarName(QStringLiteral("S23")), QStringLiteral("S23"));
}

TEST_F(Layout, GridLabelsAndScale)
{
    const ChanlsLayout l = layout();
    ASSERT_TRUE(l.valid);
    EXPECT_EQ(l.divisionStep, 3);
    ASSERT_EQ(l.levelLabels.size(), 5u);
    EXPECT_EQ(l.levelLabels[0].text, QStringLiteral("120"));
    // k = 0 hangs below its line, a row under the unit caption (4 .. 17).
    EXPECT_EQ(l.levelLabels[0].rect.top(), 19);
    EXPECT_EQ(l.levelLabels[4].text, QStringLiteral("0"));
    EXPECT_EQ(l.levelLabels[4].rect.top(), 18 + 121 - 14);      // the last sits on it
    EXPECT_EQ(l.levelLabels[1].rect.right(), in.frame.L - 11);  // 1 px left of the pointers
    EXPECT_EQ(l.gridY.front(), 18);
    EXPECT_EQ(l.gridY.back(), 18 + 121);
    EXPECT_TRUE(l.bars.empty()); // an empty list still draws plot, grid and scales
    EXPECT_TRUE(l.freqScale);
    EXPECT_EQ(l.majorStepMHz, 50);
    EXPECT_EQ(l.freqLabels.front().text, QStringLiteral("50"));
    EXPECT_EQ(l.freqLabels.back().text, QStringLiteral("850")); // none from 870 on

    in.levelUnit = 2;
    const ChanlsLayout dbm = layout();
    EXPECT_EQ(dbm.levelLabels[0].text, QStringLiteral("11.2"));
    EXPECT_EQ(dbm.levelLabels[1].text, QStringLiteral("-18.8"));
    in.levelUnit = 1;
    EXPECT_EQ(layout().levelLabels[0].text, QStringLiteral("60"));
}

TEST_F(Layout, LevelTextsStayClearOfTheLevelPointers)
{
    // The pointers can stand at any level, so no label and not the unit may
    // reach into their columns; a text wider than the room starts at the edge.
    const int pointerLeft = in.frame.L - in.pointerWidth;
    for (const char* unit : {"dBuV", "dBmkV"}) {
        in.unitText = QString::fromLatin1(unit);
        const ChanlsLayout l = layout();
        for (const TextItem& t : l.levelLabels)
            EXPECT_LT(t.rect.right(), pointerLeft) << t.text.toStdString();
        EXPECT_GE(l.unitCaption.rect.left(), DisplayFrame::kClear); // inside the window frame
        if (l.unitCaption.rect.left() > DisplayFrame::kClear) {
            EXPECT_LT(l.unitCaption.rect.right(), pointerLeft) << unit;
        }
        EXPECT_GE(l.unitCaption.rect.top(), 0);
    }
    in.levelUnit = 2; // "-108.8" is wider than the margin left of the pointers
    for (const TextItem& t : layout().levelLabels)
        EXPECT_GE(t.rect.left(), DisplayFrame::kClear) << t.text.toStdString();
    // The window measures the labels in a font that fits the room.
    EXPECT_EQ(ChanlsWidestLevelLabel(2, u'.'), QStringLiteral("-108.8"));
    EXPECT_EQ(ChanlsWidestLevelLabel(0, u'.'), QStringLiteral("120"));
    EXPECT_EQ(ChanlsLevelLabelRoom(in.frame, in.pointerWidth), 48 - 9 - 1 - DisplayFrame::kClear);
    const TextMetrics narrow{[](const QString& s) { return 5 * static_cast<int>(s.size()); },
                             [](const QString&) { return 11; }};
    in.labelMetrics = &narrow;
    const ChanlsLayout fitted = layout();
    for (const TextItem& t : fitted.levelLabels) {
        EXPECT_LE(t.rect.right(), pointerLeft - 2) << t.text.toStdString();
        EXPECT_EQ(t.rect.height(), 11);
        EXPECT_TRUE(t.labelFont);
    }
}

TEST_F(Layout, NarrowAndEmptyPlots)
{
    in.frame.W = in.frame.L + in.frame.R + 6 * 21 - 1;
    const ChanlsLayout narrow = layout();
    EXPECT_TRUE(narrow.valid);
    EXPECT_FALSE(narrow.freqScale); // neither scale nor frame
    in.frame.W = in.frame.L + in.frame.R;
    column(0, 3770, 700, "21");
    in.flagColumn = 0;
    const ChanlsLayout empty = layout();
    EXPECT_FALSE(empty.valid);
    EXPECT_TRUE(empty.bars.empty());
}

TEST_F(Layout, BarsAreLimitedToThePlot)
{
    column(0, 1000, -50, "a");  // below the axis: zero height on the bottom row
    column(1, 2000, 1500, "b"); // above 120 dBuV: up to the top row
    column(2, 3000, 600, "c", true);
    const ChanlsLayout l = layout();
    const int yb = 18 + 122 - 1;
    ASSERT_EQ(l.bars.size(), 3u);
    EXPECT_EQ(l.bars[0].top, yb);
    EXPECT_EQ(l.bars[1].top, 18);
    EXPECT_EQ(l.bars[2].top, yb - TextFormat::MulDiv(121, 600, 1200));
    EXPECT_TRUE(l.bars[2].digital);
    EXPECT_EQ(l.baselineRight, l.bars[2].x + 1);
}

TEST_F(Layout, NameThresholdAndNeighbours)
{
    column(0, 1000, 399, "under"); // 0.1 dB under the threshold
    column(1, 2000, 400, "on");
    column(2, 3000, 700, "low");   // 5 px left of a higher carrier
    column(3, 3005, 800, "high");
    column(4, 4000, 700, "same1"); // equal heights 5 px apart
    column(5, 4005, 700, "same2");
    column(6, 5000, 1200, "top");  // bar top on the plot's top row
    const ChanlsLayout l = layout();
    EXPECT_EQ(l.dots.size(), 6u); // every column from the threshold on
    EXPECT_EQ(names(l), QStringList({"on", "high", "same1"}));
    const ChanlsName& on = l.names[0];
    const int x = ChanlsMap::ColumnX(in.frame, 2000);
    const int e = ChanlsMap::BarY(in.frame, 400);
    EXPECT_EQ(on.origin, QPoint(x - 5, e - 2));
    EXPECT_EQ(on.rect, QRect(QPoint(x - 6, e - 12 - 2), QPoint(x + 5, e - 3)));

    // The flag's column is named above the flag.
    in.flagColumn = 1;
    const ChanlsLayout flagged = layout();
    EXPECT_EQ(flagged.names[0].origin.y(), e - 4 - 8);
    EXPECT_TRUE(flagged.flagVisible);
    EXPECT_EQ(flagged.flagPos, QPoint(x - 4, ChanlsMap::LevelToY(in.frame, 400) - 8 - 2));

    // Attenuation 20 dB in dBmV: from -10 dBmV on.
    in.atten = 20;
    in.levelUnit = 1;
    m.FColumnCount = 0;
    column(0, 1000, -101, "a");
    column(1, 3000, -100, "b");
    EXPECT_EQ(names(layout()), QStringList({"b"}));
}

TEST_F(Layout, NamesKeepClearOfEachOtherAndOfThePlotTop)
{
    // The level whose bar top lies `rows` below that of `level`.
    auto levelBelow = [&](int level, int rows) {
        const int want = ChanlsMap::BarY(in.frame, level) + rows;
        int v = level;
        while (ChanlsMap::BarY(in.frame, v) < want)
            --v;
        return v;
    };
    const int yTop = 18;
    struct Case {
        const char* what;
        int secondFreq;   // the first column stands at 2000
        int secondRows;   // its bar top this many rows below the first one's
        QStringList named;
    };
    // Names 3 characters long run 18 px up from 2 px over the bar top.
    const Case cases[] = {
        {"end to end over the next column", 2008, 18, {"S28"}},
        {"a row between them", 2008, 19, {"S28"}},
        {"the gap kept", 2008, 21, {"S28", "S29"}},
        {"side by side", 2030, 0, {"S28", "S29"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.FColumnCount = 0;
        column(0, 2000, 800, "Channel S28");
        column(1, c.secondFreq, levelBelow(800, c.secondRows), "Channel S29");
        EXPECT_EQ(names(layout()), c.named);
    }
    // A name that would reach over the plot's top line is left out; its dot stays.
    m.FColumnCount = 0;
    const int e = yTop + 12;
    int level = 1200;
    while (ChanlsMap::BarY(in.frame, level) < e)
        --level;
    column(0, 2000, level, "S30");
    const ChanlsLayout high = layout();
    EXPECT_TRUE(high.names.empty());
    EXPECT_EQ(high.dots.size(), 1u);
    column(0, 2000, levelBelow(level, 10), "S30");
    ASSERT_EQ(layout().names.size(), 1u);
    EXPECT_GT(layout().names[0].rect.top(), yTop);
}

TEST_F(Layout, FlagOutsideTheColumnsIsHidden)
{
    column(0, 1000, 500, "a");
    for (int bad : {-1, 1, 113}) {
        in.flagColumn = bad;
        EXPECT_FALSE(layout().flagVisible) << bad;
    }
}

} // namespace
