/*
 * Checks the model behind the level diagram, from pixel arithmetic up to stored data. The mapping
 * and height tests need just a ChanlsFrame, while the Columns tests fill a ChanlsModel from a
 * small channel table or a plan and read back list lines, readout texts, export rows and mouse
 * hits. The data tests format and parse single rows first, then pass a full model through SaveData
 * and LoadData over an in-memory ini file, which they also damage on purpose. Levels are tenths of
 * a dB in the unit given to the call, and frequencies count eighths of a MHz, so 3770 is 471.250
 * MHz.
 */
#include "common/TestSupport.h"
#include "device/FreqPlanRecord.h"
#include "displays/ChanlsModel.h"
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame whose plot is 7160 px wide: one FreqIndex step per pixel.
ChanlsFrame wideFrame()
{
    ChanlsFrame f;
    // FreqIndex runs from 40 to 7200, which is 7160 steps. Index 3770 therefore lands 3730 px
    // right of f.L, and the hit test can treat a distance in pixels as a distance in steps.
    f.W = 7160 + f.L + f.R;
    f.H = 200; // plot height 152
    return f;
}

// The entries for 21 and 22 are 64 steps apart, as much as the bandwidth of 21. S1 comes last
// although its frequency is the lowest, so a test can tell table order from frequency order.
ChannelTable smallTable()
{
    std::vector<TFreqAndChann> e(3);
    e[0].FreqIndex = 3770;
    e[0].Bandwidth = 64;
    e[0].AudioOffset = 62;
    e[0].Name = QStringLiteral("21");
    e[1].FreqIndex = 3834;
    e[1].Bandwidth = 64;
    e[1].Name = QStringLiteral("22");
    e[2].FreqIndex = 800;
    e[2].Bandwidth = 56;
    e[2].Name = QStringLiteral("S1");
    ChannelTable t;
    t.SetEntries(e, QStringLiteral("Test"));
    return t;
}

// The horizontal mapping from pixels is held inside 40 .. 7200, while the two level mappings run
// on past the ends of the axis. Callers that need a level within 0 .. 1200 have to limit it
// themselves.
TEST(ChanlsMapping, EdgesAndRounding)
{
    ChanlsFrame f;
    f.W = 1000;
    f.H = 200;
    EXPECT_EQ(ChanlsMap::XToFreqIndex(f, f.L), 40);
    EXPECT_EQ(ChanlsMap::XToFreqIndex(f, f.W - f.R), 7200);
    // x 0 lies left of the plot and x 5000 right of it. They give the nearest end of the range
    // instead of an extrapolated index.
    EXPECT_EQ(ChanlsMap::XToFreqIndex(f, 0), 40);
    EXPECT_EQ(ChanlsMap::XToFreqIndex(f, 5000), 7200);
    // The pointer mapping puts the tip (8 px in) on the frequency.
    EXPECT_EQ(ChanlsMap::FreqIndexToX(f, 40, 8), f.L - 8);
    EXPECT_EQ(ChanlsMap::FreqIndexToX(f, 7200, 8), f.W - f.R - 8);
    // Bars use a plot one pixel narrower.
    EXPECT_EQ(ChanlsMap::ColumnX(f, 7200), f.W - f.R - 1);

    // With H 200 the plot is 152 px high, from y 18 down to y 170. A step of 100 (10 dB) thus
    // takes 152 * 100 / 1200 = 12.67 px.
    EXPECT_EQ(ChanlsMap::LevelToY(f, 1200), 18);
    EXPECT_EQ(ChanlsMap::LevelToY(f, 0), 170);
    EXPECT_EQ(ChanlsMap::LevelToY(f, 1300), 6);     // 18 - 12.67 truncated
    EXPECT_EQ(ChanlsMap::LevelToY(f, 3000), -209);  // -210 moves one toward zero
    EXPECT_EQ(ChanlsMap::YToLevel(f, 18), 1200);
    EXPECT_EQ(ChanlsMap::YToLevel(f, 170), 0);
    // y 400 is 230 px below the zero line at 170, and 230 * 1200 / 152 = 1815.8, which is cut to
    // 1815 before the step toward zero.
    EXPECT_EQ(ChanlsMap::YToLevel(f, 400), -1814);  // -1815 moves one toward zero
}

// A width of 1 is a separate case from 0: bars use a plot one pixel narrower, so their width
// becomes 0 there, while the pointer mapping still has one pixel to divide by.
TEST(ChanlsMapping, EmptyAndOnePixelPlotsDoNotDivideByZero)
{
    for (int pw : {-5, 0, 1}) {
        ChanlsFrame f;
        f.W = f.L + f.R + pw;
        // For the negative width the plot height is set to 0, so the vertical mappings meet an
        // empty plot as well.
        f.H = f.T + f.B + (pw < 0 ? 0 : pw);
        const int x = ChanlsMap::XToFreqIndex(f, f.L + 3);
        EXPECT_GE(x, 40);
        EXPECT_LE(x, 7200);
        // With no room to spread the columns, any frequency falls on the plot's left edge. The
        // level calls that follow have no expected value; they just have to return.
        EXPECT_EQ(ChanlsMap::ColumnX(f, 3000), f.L);
        (void)ChanlsMap::YToLevel(f, 50);
        (void)ChanlsMap::LevelToY(f, 600);
        (void)ChanlsMap::BarY(f, 600);
    }
}

TEST(ChanlsHeight, SnapsToWholeRows)
{
    ChanlsFrame f;
    f.W = 800;
    // The plot height is what gets rounded: 125 / 12 = 10.4 gives 10 rows, and the returned window
    // height has the two margins added again.
    const HeightSnap s = ChanlsModel::SnapHeight(f, 125 + f.T + f.B);
    EXPECT_EQ(s.snap, 10);
    EXPECT_EQ(s.height - f.T - f.B, 122); // 10 rows of 12 px and 2
    // 246 px is exactly 20.5 rows, and the half goes up to 21. The result is 21 * 12 + 2 = 254 px
    // of plot.
    EXPECT_EQ(ChanlsModel::SnapHeight(f, 12 * 20 + 6 + f.T + f.B).height, 12 * 21 + f.T + f.B + 2);
    // Below the smallest height the window keeps at least 166 px.
    EXPECT_GE(ChanlsModel::SnapHeight(f, 40).height, Chanls::kMinHeight);
}

// Gives each test a fresh model next to the three-entry table. The model does not keep the table:
// it is passed in again for calls that look up channels, such as SetPlan and ExportColumns.
class Columns : public ::testing::Test {
protected:
    void SetUp() override { table = smallTable(); }
    ChannelTable table;
    ChanlsModel m;
};

TEST_F(Columns, FromTheChannelTable)
{
    // A leftover from an earlier plan. Filling from the table has to wipe it, or the readout would
    // show a plan point that is no longer in force.
    m.FColumns[0].PlanName = QStringLiteral("old");
    EXPECT_EQ(m.SetPlan(nullptr, table, 1), 0);
    ASSERT_EQ(m.FColumnCount, 3);
    EXPECT_EQ(m.FColumns[1].Name, QStringLiteral("22"));
    EXPECT_EQ(m.FColumns[1].ChanIndex, 1);
    EXPECT_EQ(m.FColumns[0].AudioOffset, 62);
    EXPECT_TRUE(m.FColumns[0].PlanName.isEmpty()); // whole entry copied
    // This walks the whole column array, not just the three in use, so the unused columns must be
    // reset too. The axis bottom is 0 in dBuV and 600 tenths lower in dBmV.
    for (const TFreqAndChann& c : m.FColumns) {
        EXPECT_EQ(c.Level, -600); // axis bottom in dBmV
        EXPECT_EQ(c.VARatio, 0xFFFF);
        EXPECT_EQ(c.CNRatio, 0xFFFF);
    }
    const QStringList lines = m.ChannelLines(u'.');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral(" 471.250 MHz  Channel 21"));
    // The third line is the lowest frequency: the list follows the table's order and is not
    // sorted.
    EXPECT_EQ(lines[2], QStringLiteral(" 100.000 MHz  Channel S1"));
}

TEST_F(Columns, FromAPlan)
{
    // Set before the plan is applied to show that a plan point overwrites single fields, unlike
    // the table, whose entries replace the column as a whole.
    m.FColumns[1].ScanIndex = 9;
    TNotebookFreqPlan010 plan;
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(3770, false);
    p.NoiseShift = 0x84;
    p.Band = 64;
    p.setNameText(QStringLiteral("P1"));
    plan.Points.push_back(p);
    p.Freq = 0x8A58; // digital, 600.250 MHz: in no channel
    p.Band = 60;
    p.setNameText(QStringLiteral("Mux"));
    plan.Points.push_back(p);
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(789, false);
    p.setNameText({});
    plan.Points.push_back(p);
    plan.PointCount = 3;

    // The return value is the number of points that found no column. Three points fit, so it is 0.
    EXPECT_EQ(m.SetPlan(&plan, table, 0), 0);
    ASSERT_EQ(m.FColumnCount, 3);
    EXPECT_EQ(m.FColumns[0].Name, QStringLiteral("21"));
    // The channel comes from the band the point's frequency falls in, here entry 0, while the
    // point's own name goes to PlanName and its NoiseShift to AudioOffset.
    EXPECT_EQ(m.FColumns[0].ChanIndex, 0);
    EXPECT_EQ(m.FColumns[0].AudioOffset, 0x84);
    EXPECT_EQ(m.FColumns[0].PlanName, QStringLiteral("P1"));
    // 600.250 MHz * 8 = 4802. The packed word also carries the digital mark, which is split off
    // into IsDigital.
    EXPECT_EQ(m.FColumns[1].FreqIndex, 4802);
    EXPECT_EQ(m.FColumns[1].IsDigital, 1);
    EXPECT_EQ(m.FColumns[1].Bandwidth, 60);
    // -1 marks a column outside all channels of the table. Its name stays empty, so the list shows
    // the frequency alone.
    EXPECT_EQ(m.FColumns[1].ChanIndex, -1);
    EXPECT_TRUE(m.FColumns[1].Name.isEmpty());
    EXPECT_EQ(m.FColumns[1].ScanIndex, 9); // fields a point does not set stay
    EXPECT_EQ(m.FColumns[1].Level, 0);
    EXPECT_EQ(m.ChannelLine(1, u'.'), QStringLiteral(" 600.250 MHz  ")); // ends in two blanks
    EXPECT_EQ(m.ChannelLine(2, u'.'), QStringLiteral("   98.625 MHz  "));  // "  " + "%11s  %s"
    EXPECT_EQ(m.ChannelLine(0, u','), QStringLiteral(" 471,250 MHz  Channel 21"));
    EXPECT_EQ(m.ColumnPlanName(0), QStringLiteral("P1"));
    EXPECT_TRUE(m.ColumnPlanName(-1).isEmpty());
    // Index 3 still lies inside the array but past the columns in use. The limit is FColumnCount,
    // not the array size.
    EXPECT_TRUE(m.ColumnPlanName(3).isEmpty());
    EXPECT_TRUE(m.ChannelLine(3, u'.').isEmpty());

    // The table exports get the channel of the band and the plan point.
    m.FColumns[0].Level = 655;
    // VARatio is in tenths and unsigned, with 0xFFFF for no measurement. The export hands the raw
    // number on without formatting it.
    m.FColumns[0].VARatio = 120;
    const std::vector<DiagramExportColumn> ex = m.ExportColumns(table);
    ASSERT_EQ(ex.size(), 3u);
    EXPECT_EQ(ex[0].channel, QStringLiteral("21"));
    EXPECT_EQ(ex[0].planPoint, QStringLiteral("P1"));
    EXPECT_EQ(ex[0].level, 655);
    EXPECT_EQ(ex[0].vaRatio, 120);
    EXPECT_TRUE(ex[1].channel.isEmpty());
    EXPECT_TRUE(ex[1].digital);

    // More points than columns: 113 are shown.
    plan.Points.assign(130, plan.Points[0]);
    // PointCount is still 3 here, so the columns are counted from the size of Points. 113 are
    // filled and the other 17 are reported back.
    EXPECT_EQ(m.SetPlan(&plan, table, 0), 130 - 113);
    EXPECT_EQ(m.FColumnCount, 113);
}

// ChannelInfo builds the texts from the column alone; unit and decimal sign are arguments, so no
// global state has to be set up here.
TEST_F(Columns, ReadoutTexts)
{
    m.SetPlan(nullptr, table, 0);
    TFreqAndChann& c = m.FColumns[0];
    c.PlanName = QStringLiteral("P1");
    c.Level = 725;
    ChannelInfoTexts t = m.ChannelInfo(0, 0, u'.');
    EXPECT_EQ(t.Label1, QStringLiteral("'P1' "));
    EXPECT_EQ(t.Label3, QStringLiteral("Channel 21"));
    EXPECT_EQ(t.Label4, QStringLiteral(" [A] "));
    EXPECT_EQ(t.Label5, QStringLiteral("F=471.250 MHz "));
    EXPECT_EQ(t.Label6, QString::fromUtf8("L=72.5 dBµV"));
    // 0xFFFF from SetPlan means no value and is shown as a dash without a unit.
    EXPECT_EQ(t.Label7, QStringLiteral("V/A= -")); // the translation look-up trims
    EXPECT_EQ(t.Label8, QStringLiteral("C/N= -"));
    c.VARatio = 452;
    // One below the mark for no value, so it has to be shown as a number, 6553.4 dB. A signed
    // 16-bit reading would make it -0.2.
    c.CNRatio = 65534; // unsigned: not a negative number
    c.Level = -200;
    t = m.ChannelInfo(0, 1, u',');
    // The unit argument picks the caption and does not convert: a stored -200 is shown as -20,0 in
    // the unit named.
    EXPECT_EQ(t.Label6, QStringLiteral("L=-20,0 dBmV"));
    EXPECT_EQ(t.Label7, QStringLiteral("V/A=45,2 dB"));
    EXPECT_EQ(t.Label8, QStringLiteral("C/N=6553,4 dB"));
    c.IsDigital = 1;
    t = m.ChannelInfo(0, 2, u'.');
    EXPECT_TRUE(t.Label7.isEmpty()); // whatever V/A holds
    EXPECT_EQ(t.Label4, QStringLiteral(" [D] "));
    EXPECT_EQ(m.ChannelTypeLetter(0), QStringLiteral("D"));
    // The three kinds of bad index: negative, the first one past the columns in use, and the first
    // one past the array.
    for (int bad : {-1, 3, 113}) {
        t = m.ChannelInfo(bad, 0, u'.');
        EXPECT_TRUE(t.Label3.isEmpty() && t.Label5.isEmpty() && t.Label6.isEmpty() && t.Label8.isEmpty());
        EXPECT_TRUE(m.ChannelTypeLetter(bad).isEmpty());
    }
}

// A hit needs a column within 10 FreqIndex steps and a y between its bar top and the plot bottom.
// Several columns can qualify, which is why the result holds a first and a last one.
TEST_F(Columns, HitTest)
{
    const ChanlsFrame f = wideFrame();
    m.FColumnCount = 2;
    m.FColumns[0].FreqIndex = 3770;
    m.FColumns[0].Level = 600; // top at y 94
    m.FColumns[1].FreqIndex = 3778;
    m.FColumns[1].Level = 600;
    // Pixel column of the first bar. The second stands 8 px to its right, so x0 + 4 is 4 steps
    // from either one, while x0 - 10 is 18 steps from the second and reaches the first alone.
    const int x0 = f.L + 3770 - 40;
    struct Case {
        int x, y, first, last;
    } cases[] = {
        {x0 - 11, 120, -1, -1}, // 11 steps beside
        {x0 - 10, 120, 0, 0},   // 10 steps beside
        {x0 - 10, 94, 0, 0},    // on the bar's top pixel
        {x0 - 10, 93, -1, -1},  // above the bar
        {x0 + 4, 120, 0, 1},    // both bars: the first for the cursor, the last selected
        {x0, 200 - 30, -1, -1}, // below the plot
    };
    for (const Case& c : cases) {
        const ChanlsModel::Hit h = m.HitTest(f, c.x, c.y, 0);
        EXPECT_EQ(h.first, c.first) << c.x << "," << c.y;
        EXPECT_EQ(h.last, c.last) << c.x << "," << c.y;
    }
    // A level in dBmV is placed with its offset: -200 dBmV is 40 dBuV.
    m.FColumns[0].Level = -200;
    EXPECT_EQ(m.HitTest(f, x0 - 10, ChanlsMap::LevelToY(f, 400), 1).last, 0);
    // One pixel above the bar top must miss. If the 600 offset for dBmV were left out, the bar
    // would sit below the axis and the hit one line up would fail instead.
    EXPECT_EQ(m.HitTest(f, x0 - 10, ChanlsMap::LevelToY(f, 400) - 1, 1).last, -1);
}

// ---- data sections --------------------------------------------------------------

struct ProgressLog {
    QStringList texts;
    std::vector<int> percents;
    // The returned callback points back to this log, so the log has to outlive the SaveData or
    // LoadData call it is passed to.
    ChanlsModel::Progress fn()
    {
        return [this](const QString& t, int p) {
            texts << t;
            percents.push_back(p);
        };
    }
};

// A row holds ten items in a fixed order: name, frequency, channel index, bandwidth, audio offset,
// spare, digital mark, level and the two ratios. The level is stored in dBuV, so the offset of the
// unit is added on writing and taken off on reading.
TEST(ChanlsData, RowFormat)
{
    TFreqAndChann c;
    c.Name = QStringLiteral("21");
    c.FreqIndex = 3770;
    c.ChanIndex = -1;
    c.Bandwidth = 64;
    // The byte is written as a signed number, 160 - 256 = -96, and reading must turn it back into
    // 160.
    c.AudioOffset = 160; // 20 MHz is written as -96
    c.IsDigital = 1;
    c.Level = -200;
    c.VARatio = 0xFFFF;
    c.CNRatio = 305;
    // -200 in dBmV becomes -200 + 600 = 400 in the file. The ratios are written unsigned, so the
    // mark for no value is 65535 and not -1.
    EXPECT_EQ(FormatChannelRow(c, 600), QStringLiteral("\"Channel 21\",3770,-1,64,-96,0,1,400,65535,305"));
    TFreqAndChann back;
    ASSERT_TRUE(ParseChannelRow(FormatChannelRow(c, 600), 600, back));
    EXPECT_EQ(back.AudioOffset, 160);
    EXPECT_EQ(back.Level, -200);
    EXPECT_EQ(back.Name, QStringLiteral("21"));
    ASSERT_TRUE(ParseChannelRow(FormatChannelRow(c, 600), 0, back));
    EXPECT_EQ(back.Level, 400); // read in dBuV; the file's unit is selected later

    // Quotes are doubled, an empty name stays empty.
    c.Name = QStringLiteral("A \"B\", C");
    // The inner quotes keep the comma of the name from ending the item.
    EXPECT_EQ(FormatChannelRow(c, 0).left(22), QStringLiteral("\"Channel A \"\"B\"\", C\",3"));
    ASSERT_TRUE(ParseChannelRow(FormatChannelRow(c, 0), 0, back));
    EXPECT_EQ(back.Name, c.Name);
    c.Name.clear();
    EXPECT_TRUE(FormatChannelRow(c, 0).startsWith(QStringLiteral("\"\",3770,")));
    ASSERT_TRUE(ParseChannelRow(FormatChannelRow(c, 0), 0, back));
    EXPECT_TRUE(back.Name.isEmpty());

    // Letters read as 0; other than ten items fail; a blank outside quotes separates.
    ASSERT_TRUE(ParseChannelRow(QStringLiteral("\"7\",abc,1,2,3,4,5,6,7,8"), 0, back));
    EXPECT_EQ(back.FreqIndex, 0);
    EXPECT_EQ(back.Name, QStringLiteral("7"));
    // The item holds 5, but the mark is reduced to 0 or 1 on reading.
    EXPECT_EQ(back.IsDigital, 1);
    EXPECT_FALSE(ParseChannelRow(QStringLiteral("0,0,0"), 0, back));
    EXPECT_FALSE(ParseChannelRow(QStringLiteral("\"7\",1,1,2,3,4,5,6,7,8,9"), 0, back));
    EXPECT_TRUE(ParseChannelRow(QStringLiteral("\"7\",1,1,2,3,4,5,6,7 8"), 0, back));
    EXPECT_EQ(back.CNRatio, 8);
}

// The longest row the writer makes from a channel table reads back: a name of
// a whole table line of quotes (each written doubled) behind the channel
// word, every number at its widest. A longer row is refused unsplit, and a
// NUL in a row holds nothing.
TEST(ChanlsData, RowsLongerThanTheWritersAreRefused)
{
    TFreqAndChann c;
    c.Name = QString(ChannelTable::kMaxLineChars, u'"');
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type. It is the longest int in text, 11 characters.
    c.FreqIndex = -2147483647 - 1;
    c.ChanIndex = -2147483647 - 1;
    // 0x80 is written as -128, the widest text a signed byte can have.
    c.Bandwidth = c.AudioOffset = c.Spare = 0x80;
    c.IsDigital = 1;
    c.Level = -32768;
    c.VARatio = c.CNRatio = 65535;
    const QString row = FormatChannelRow(c, 0);
    // Keeps the limit at three times the longest row or more, so raising the length of a table
    // line cannot push the writer's own rows over it unnoticed.
    EXPECT_LE(row.size(), kMaxChannelRowChars / 3);
    TFreqAndChann back;
    ASSERT_TRUE(ParseChannelRow(row, 0, back));
    EXPECT_EQ(back.Name, c.Name);
    EXPECT_EQ(back.Level, -32768);
    // The ten items in front are valid and just blanks follow, so the length alone is the reason
    // for the refusal.
    EXPECT_FALSE(ParseChannelRow(QStringLiteral("\"7\",1,1,2,3,4,5,6,7,8") + QString(kMaxChannelRowChars, u' '),
                                 0, back));
    testsupport::RunBounded([&] {
        EXPECT_TRUE(ParseChannelRow(QStringLiteral("\"7\",1,1,2,3,4") + QChar(0) + QStringLiteral(",5,6,7,8"), 0, back));
    });
    // Spare is the sixth item, the one directly before the NUL, so the NUL neither changed the 4
    // nor shifted the items.
    EXPECT_EQ(back.Spare, 4);
}

// Fills all 113 columns with values chosen to meet the awkward cases of the format, so one round
// trip covers them together. Tests change the saved file or the target model, and src stays the
// reference to compare with.
class DataSections : public ::testing::Test {
protected:
    void SetUp() override
    {
        src.FColumnCount = Chanls::kMaxColumns;
        for (int i = 0; i < Chanls::kMaxColumns; ++i) {
            TFreqAndChann& c = src.FColumns[static_cast<std::size_t>(i)];
            // Every tenth name contains quotes that must be doubled, and every tenth is empty and
            // must come back without the channel word.
            c.Name = i % 10 == 3 ? QStringLiteral("Q\"%1\"").arg(i) : (i % 10 == 4 ? QString() : QString::number(i));
            c.FreqIndex = 400 + 50 * i;
            c.ChanIndex = i % 7 == 0 ? -1 : i;
            c.Bandwidth = static_cast<std::uint8_t>(56 + i);
            // Runs from 100 to 212 and so crosses 127, where the written number turns negative.
            c.AudioOffset = static_cast<std::uint8_t>(100 + i);
            c.IsDigital = i % 2;
            // Runs from -300 to 708, so both signs occur before the unit's offset is added.
            c.Level = static_cast<std::int16_t>(-300 + 9 * i);
            c.VARatio = i % 3 == 0 ? 0xFFFF : static_cast<std::uint16_t>(300 + i);
            c.CNRatio = static_cast<std::uint16_t>(400 + i);
            c.PlanName = QStringLiteral("plan%1").arg(i);
        }
        src.FFreqMin = 800;
        src.FFreqMax = 5000;
    }
    ChanlsModel src;
    MemIniFile file;
};

TEST_F(DataSections, RoundTripOf113Rows)
{
    ProgressLog save;
    src.SaveData(file, 1, save.fn());
    EXPECT_EQ(file.readInteger(QStringLiteral("Cnannels"), QStringLiteral("Num"), -1), 113);
    EXPECT_EQ(file.readInteger(QStringLiteral("Cnannels"), QStringLiteral("Cnannels from"), -1), 800);
    EXPECT_EQ(save.texts.first(), QStringLiteral("Save channels data 0%"));
    EXPECT_EQ(save.texts.last(), QStringLiteral("Save channels data 100%"));
    // One report per row and one more, 113 + 1.
    EXPECT_EQ(save.percents.size(), 114u);

    ChanlsModel dst;
    // LoadData takes the count from the file's "Num"; neither this 3 nor the 10 passed below
    // limits it.
    dst.FColumnCount = 3; // the count in force before loading does not limit the file
    dst.FColumns[5].PlanName = QStringLiteral("kept");
    ProgressLog load;
    ASSERT_TRUE(dst.LoadData(file, 1, 10, load.fn()));
    EXPECT_TRUE(dst.FFromFile);
    EXPECT_EQ(dst.FColumnCount, 113);
    EXPECT_EQ(dst.FFreqMin, 800);
    EXPECT_EQ(dst.FFreqMax, 5000);
    EXPECT_EQ(load.texts.first(), QStringLiteral("Loading channels data 0%"));
    // The last report has an empty text, which clears the message, so the 100% stands one before
    // it.
    EXPECT_EQ(load.texts[load.texts.size() - 2], QStringLiteral("Loading channels data 100%"));
    EXPECT_TRUE(load.texts.last().isEmpty());
    for (int i = 0; i < 113; ++i) {
        const TFreqAndChann& a = src.FColumns[static_cast<std::size_t>(i)];
        const TFreqAndChann& b = dst.FColumns[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.Name, a.Name) << i;
        EXPECT_EQ(b.FreqIndex, a.FreqIndex);
        EXPECT_EQ(b.ChanIndex, a.ChanIndex);
        EXPECT_EQ(b.Bandwidth, a.Bandwidth);
        EXPECT_EQ(b.AudioOffset, a.AudioOffset);
        EXPECT_EQ(b.IsDigital, a.IsDigital);
        EXPECT_EQ(b.Level, a.Level);
        EXPECT_EQ(b.VARatio, a.VARatio);
        EXPECT_EQ(b.CNRatio, a.CNRatio);
    }
    EXPECT_EQ(dst.FColumns[5].PlanName, QStringLiteral("kept")); // not in the file
}

TEST_F(DataSections, EmptyDiagramAndDefaults)
{
    src.FColumnCount = 0;
    // An empty callback is allowed; saving then runs without reports.
    src.SaveData(file, 0, {});
    EXPECT_EQ(file.readInteger(QStringLiteral("Cnannels"), QStringLiteral("Num"), -1), 0);
    EXPECT_TRUE(file.keys(QStringLiteral("Cnannels.Data")).isEmpty());
    ChanlsModel dst;
    dst.FColumnCount = 4;
    ASSERT_TRUE(dst.LoadData(file, 0, 10, {}));
    EXPECT_EQ(dst.FColumnCount, 0);
    EXPECT_EQ(dst.FFreqMin, 800);

    // Without "Num" as many rows as the channel table has; without a window 5 .. 900 MHz.
    MemIniFile f2;
    f2.writeString(QStringLiteral("Cnannels.Data"), QStringLiteral("0"), QStringLiteral("\"a\",100,0,0,0,0,0,0,0,0"));
    f2.writeString(QStringLiteral("Cnannels.Data"), QStringLiteral("1"), QStringLiteral("\"b\",200,0,0,0,0,0,0,0,0"));
    // The third argument is the row count to use when "Num" is missing.
    ASSERT_TRUE(dst.LoadData(f2, 0, 2, {}));
    EXPECT_EQ(dst.FColumnCount, 2);
    EXPECT_EQ(dst.FColumns[1].FreqIndex, 200);
    // The target still held 800 from the load before, so a missing window is replaced by the full
    // range and not left as it was.
    EXPECT_EQ(dst.FFreqMin, 40);
    EXPECT_EQ(dst.FFreqMax, 7200);
}

// LoadData works on the rows as a whole: if one fails, the columns and their count stay. The
// frequency window, FFromFile and the progress text do change on a failure.
TEST_F(DataSections, AFailureChangesNoColumn)
{
    src.SaveData(file, 0, {});
    ChanlsModel dst;
    dst.FColumnCount = 2;
    dst.FColumns[0].Name = QStringLiteral("before");
    dst.FFreqMin = 1000;
    dst.FFreqMax = 2000;
    struct Case {
        const char* what;
        std::function<void(MemIniFile&)> damage;
    } cases[] = {
        {"missing row", [](MemIniFile& f) { f.deleteKey(QStringLiteral("Cnannels.Data"), QStringLiteral("57")); }},
        {"short row", [](MemIniFile& f) { f.writeString(QStringLiteral("Cnannels.Data"), QStringLiteral("3"), QStringLiteral("\"x\",1,2")); }},
        {"equal bounds", [](MemIniFile& f) {
             // Each bound is inside the range taken alone; the window is refused because it is
             // empty.
             f.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Cnannels from"), 7200);
             f.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Cnannels to"), 7200);
         }},
        {"bound below 5 MHz", [](MemIniFile& f) { f.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Cnannels from"), 39); }},
        {"negative count", [](MemIniFile& f) { f.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Num"), -1); }},
    };
    for (const Case& c : cases) {
        MemIniFile damaged;
        // Each case starts from a new copy of the intact text, so it fails through its own damage
        // and not through the one before.
        damaged.setText(file.text());
        c.damage(damaged);
        // Cleared for each case, because the mark is expected to be set by the attempt to load,
        // even one that fails.
        dst.FFromFile = false;
        ProgressLog log;
        EXPECT_FALSE(dst.LoadData(damaged, 0, 10, log.fn())) << c.what;
        EXPECT_TRUE(dst.FFromFile);
        EXPECT_EQ(dst.FColumnCount, 2) << c.what;
        EXPECT_EQ(dst.FColumns[0].Name, QStringLiteral("before")) << c.what;
        // The window goes back to the full range, not to the 1000 .. 2000 set above.
        EXPECT_EQ(dst.FFreqMin, 40);
        EXPECT_EQ(dst.FFreqMax, 7200);
        EXPECT_EQ(log.texts.last(), QStringLiteral("Error of loading from a file!")) << c.what;
    }
    // The window 40 .. 7200 itself is accepted.
    file.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Cnannels from"), 40);
    file.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Cnannels to"), 7200);
    EXPECT_TRUE(dst.LoadData(file, 0, 10, {}));
}

TEST_F(DataSections, MoreRowsThanColumnsAreCut)
{
    src.SaveData(file, 0, {});
    // The file has rows 0 to 112 only. Loading succeeds, so the count is cut to 113 before rows
    // are fetched; otherwise row 113 would count as missing.
    file.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Num"), 150);
    ChanlsModel dst;
    ASSERT_TRUE(dst.LoadData(file, 0, 10, {}));
    EXPECT_EQ(dst.FColumnCount, 113);
}

TEST(ChanlsSettings, ChecksAndRoundTrip)
{
    MemIniFile ini;
    ChanlsSettings s = ChanlsModel::ReadSettings(ini);
    EXPECT_EQ(s.FminIndex, 40);
    EXPECT_EQ(s.FmaxIndex, 7200);
    EXPECT_EQ(s.Umin, 0);
    EXPECT_EQ(s.Umax, 1200);
    EXPECT_EQ(s.HSize, Chanls::kMinHeight); // 100 cannot be taken: the smallest height

    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("FminIndex"), 100);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("FmaxIndex"), 50);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("Umin"), 0);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("Umax"), 1300);
    ini.writeInteger(QStringLiteral("CHDSettings"), QStringLiteral("HSize"), 90000);
    s = ChanlsModel::ReadSettings(ini);
    EXPECT_EQ(s.FminIndex, 40);
    // Both bounds fall back together: 100 and 50 are in range taken alone, but their order is
    // wrong.
    EXPECT_EQ(s.FmaxIndex, 7200);
    EXPECT_EQ(s.Umax, 1200);
    EXPECT_LE(s.HSize, 2000);

    const ChanlsSettings w{800, 4000, 200, 900, 250};
    ChanlsModel::WriteSettings(ini, w);
    EXPECT_EQ(ini.keys(QStringLiteral("CHDSettings")),
              QStringList({"FminIndex", "FmaxIndex", "Umin", "Umax", "HSize"}));
    s = ChanlsModel::ReadSettings(ini);
    EXPECT_EQ(s.FminIndex, 800);
    EXPECT_EQ(s.FmaxIndex, 4000);
    EXPECT_EQ(s.Umin, 200);
    EXPECT_EQ(s.Umax, 900);
    // 250 is not a height of whole rows, 250 - 48 - 2 = 200 not being a multiple of 12. Reading
    // the settings checks the limits and leaves the snapping to the display.
    EXPECT_EQ(s.HSize, 250);
}

} // namespace
