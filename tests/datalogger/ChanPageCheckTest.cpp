/*
 * Runs the channel check criteria over small hand-made pages and compares the marks, records and
 * counters they leave in the table. A test calls show() first, which builds the page, fills the
 * table and derives the check context from the same unit and separator. It then calls check(),
 * which marks cells and writes bad channels, and marks() and records() turn the outcome into plain
 * vectors. The table lives in the fixture, so what one check leaves is what the next one starts
 * from. The second fixture puts a host of recording callbacks around the same table and drives the
 * full run behind the error report action.
 */
#include "datalogger/ChanPageCheck.h"
#include "datalogger/LoggerPages.h"
#include "datalogger/LoggerTestSupport.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace loggertest;

// A record as the tests compare it: criterion, trimmed frequency, value in tenths.
struct Rec {
    int criterion;
    QString freq;
    // Whole tenths keep the comparison exact: -38 stands for -3.8, which a double cannot hold
    // exactly.
    int tenths;
    bool operator==(const Rec&) const = default;
};
// Lets a failed comparison of record lists print readable values; GoogleTest would otherwise dump
// the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << r.criterion << ", " << r.freq.toStdString() << ", " << r.tenths << "}";
}

// Holds one page, the table built from it and the context its checks run with. The three belong
// together: a check reads cells in the unit and separator that the context describes, so show()
// replaces them as a set.
class ChanPageCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message texts are compared with English literals further down, and the language is
        // global state, so it is put back before the test body runs.
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }

    // Shows a page as the window does: the table, then the template list.
    void show(const std::vector<Point>& points, const TCheckTemplate& tmpl, int unit = 0, QChar separator = u'.')
    {
        // The table is built from the addresses of this page and its plans, so they are kept in a
        // member and not in a local that would be gone when check() runs.
        pp = makePage(points, tmpl);
        TChanTableContext tc;
        tc.LevelUnit = unit;
        tc.DecimalSeparator = separator;
        BuildChanTable(table, &pp.page, &pp.plans, tc);
        // A fresh context keeps limits that an earlier case wrote into TemplateValues from
        // reaching this one.
        context = TCheckContext();
        // The offset ties the shown levels to dBµV: in unit 1 a shown 0.0 is 60 dBµV, in unit 2 a
        // shown -3.8 is 105 dBµV.
        context.LevelOffset = Logger::LoggerLevelOffsetFor(unit);
        context.DecimalSeparator = separator;
        // Has to follow the reset of the context, because it fills the TemplateValues from which
        // the step and L/Nmin criteria take their limits.
        ShowTemplate(tmpl, unit, separator, context.TemplateValues);
    }
    // Gives one entry per row in table order: 0 for an unmarked row, else the constant of the
    // column whose cell is marked.
    std::vector<int> marks() const
    {
        std::vector<int> out;
        for (const TChanTableRow& r : table.Rows)
            out.push_back(r.OverlayIndex);
        return out;
    }
    // Keeps the order in which the checks wrote the records, so a comparison with the result tests
    // that order too.
    std::vector<Rec> records() const
    {
        std::vector<Rec> out;
        for (const TBadChannel& b : table.Records.BadChannels)
            out.push_back({b.Criterion, b.Freq, b.ValueTenths});
        return out;
    }
    void check(int criterion) { CheckChanTable(table, criterion, context); }

    PageAndPlans pp;
    TChanPageTable table;
    TCheckContext context;
};

// A mark is the number of the column that failed, so the expected lists are written with the
// column constants.
constexpr int L = ctcLevel;
constexpr int VA = ctcVA;
constexpr int CN = ctcCN;

// Criteria that look at one row at a time, with limits exactly on the edge,
// in each level unit.
TEST_F(ChanPageCheckTest, RowCriteria)
{
    struct Case {
        const char* what;
        int criterion;
        int limit;
        std::vector<Point> points;
        std::vector<int> marks;
        std::vector<int> values; // recorded values in tenths, in row order
    };
    // With Vmin at 60 the row at 60 passes and the one at 59 is marked and recorded as 590. A
    // level of 0 means no measurement and takes a row out of the level criteria. V/A, C/N and L/N
    // are still judged there: the row at 130 MHz fails C/N with a value of 0, which is recorded as
    // 0.
    const Case cases[] = {
        {"Vmin: equal passes, below fails, digital and unmeasured rows are not examined", ccVMin, 60,
         {A(100, 60), A(110, 59), D(120, 10), A(130, 0)}, {0, L, 0, 0}, {590}},
        {"Vmax", ccVMax, 80, {A(100, 80), A(110, 81), D(120, 90), A(130, 0)}, {0, L, 0, 0}, {810}},
        {"V/Amin, rows without a level are examined too", ccVAMin, 10,
         {A(100, 60, 45, 10), A(110, 60, 45, 9), D(120, 60), A(130, 0, 0, 5)}, {0, VA, 0, VA}, {90, 50}},
        {"V/Amax", ccVAMax, 20, {A(100, 60, 45, 20), A(110, 60, 45, 21), A(120, 60, 45, -3)}, {0, VA, 0}, {210}},
        {"C/N", ccCNMin, 40, {A(100, 60, 40), A(110, 60, 39), D(120, 60, 10), A(130, 0, 0)}, {0, CN, 0, CN},
         {390, 0}},
        {"Ldig_max", ccLdigMax, 75, {D(100, 75), D(110, 76), A(120, 90), D(130, 0)}, {0, L, 0, 0}, {760}},
        {"L/Nmin, digital rows only, rows without a level too", ccLNMin, 30,
         {D(100, 60, 30), D(110, 60, 29), A(120, 60, 10), D(130, 0, 5)}, {0, CN, 0, CN}, {290, 50}},
    };
    for (const Case& c : cases) {
        // Units 0, 1 and 2 are dBµV, dBmV and dBm, and one set of expectations holds for all
        // three. In unit 1 a level of 59 dBµV is shown as -1, yet its record must still read 590.
        for (int unit = 0; unit <= 2; ++unit) {
            SCOPED_TRACE(::testing::Message() << c.what << ", unit " << unit);
            show(c.points, makeTemplate({{c.criterion, c.limit}}), unit);
            check(c.criterion);
            EXPECT_EQ(marks(), c.marks);
            std::vector<int> values;
            for (const TBadChannel& b : table.Records.BadChannels) {
                values.push_back(b.ValueTenths);
                EXPECT_EQ(b.Criterion, c.criterion);
                // The two fields are one number in two forms, such as 590 and 59.0.
                EXPECT_DOUBLE_EQ(b.Value, b.ValueTenths / 10.0);
            }
            EXPECT_EQ(values, c.values) << "levels are recorded in dBµV whatever the unit";
            // The counter is indexed by the criterion and must agree with the number of records
            // that the criterion wrote.
            EXPECT_EQ(table.Records.CheckResults[std::size_t(c.criterion)], int(c.values.size()));
        }
    }
}

// A record takes its texts from the table cells. The channel cell is overwritten after the page is
// shown, and the record must carry the new text.
TEST_F(ChanPageCheckTest, RecordsCarryTheRowTexts)
{
    Point p = A(474.25, 50);
    p.name = "Mux 1";
    show({p}, makeTemplate({{ccVMin, 60}}));
    // SubItems is indexed by the column constant less one. The blanks around 21 have to be gone in
    // the record.
    table.Rows[0].SubItems[ctcChannel - 1] = QStringLiteral(" 21 ");
    check(ccVMin);
    // Stops the test when there is no record, since the next line refers to the first one.
    ASSERT_EQ(table.Records.BadChannelCount(), 1);
    const TBadChannel& b = table.Records.BadChannels[0];
    EXPECT_EQ(b.Channel, QStringLiteral("21"));
    EXPECT_EQ(b.Name, QStringLiteral("Mux 1"));
    EXPECT_EQ(b.Freq, QStringLiteral("474.250"));
    EXPECT_EQ(b.Value, 50.0);
    // The lookup ignores blanks around the text it is given, and it needs frequency and criterion
    // to match together.
    EXPECT_TRUE(IsBadChannelListed(table.Records, QStringLiteral("474.250"), ccVMin));
    EXPECT_TRUE(IsBadChannelListed(table.Records, QStringLiteral("474.250 "), ccVMin));
    EXPECT_FALSE(IsBadChannelListed(table.Records, QStringLiteral("474.250"), ccVMax));
    EXPECT_FALSE(IsBadChannelListed(table.Records, QStringLiteral("474.000"), ccVMin));
}

// A spread criterion takes the highest and the lowest analogue level inside a band that excludes
// both its ends, and fails when their difference exceeds the limit. The highest row is recorded
// first, then the lowest. For example, 71 at 500 MHz against 60 at 41 MHz is 11, above the limit
// of 10, so 710 and 600 are written.
TEST_F(ChanPageCheckTest, LevelSpreadCriteria)
{
    struct Case {
        const char* what;
        int criterion;
        int limit;
        // These criteria record levels in the unit shown, unlike the row criteria: 66 dBµV in unit
        // 1 is recorded as 60 tenths.
        int unit;
        std::vector<Point> points;
        std::vector<int> marks;
        std::vector<Rec> records;
    };
    // In dBm the levels 105 and 115 dBµV are shown as -3.8 and 6.2. Their difference is 10.0, so a
    // limit of 9 fails and a limit of 10 passes. Losing the sign of the first value would give 2.4
    // and let both pass.
    const Case cases[] = {
        {"spread equal to the limit passes; 40 MHz, the upper limit and digital rows are out", ccDeltaL1000, 10, 0,
         {A(40, 40), A(41, 60), A(500, 70), A(999.875, 65), A(1000, 99), D(600, 99)}, {0, 0, 0, 0, 0, 0}, {}},
        {"spread above the limit marks the highest and the lowest row", ccDeltaL1000, 10, 0,
         {A(40, 40), A(41, 60), A(500, 71), A(999.875, 65), A(1000, 99)}, {0, L, L, 0, 0},
         {{5, "500.000", 710}, {5, "41.000", 600}}},
        {"600 MHz", ccDeltaL600, 7, 0, {A(100, 60), A(599.875, 68), A(600, 99)}, {L, L, 0},
         {{6, "599.875", 680}, {6, "100.000", 600}}},
        {"300 MHz, unmeasured rows are out, the first row wins a tie", ccDeltaL300, 5, 0,
         {A(100, 60), A(200, 60), A(250, 0), A(299, 66), A(299.5, 66)}, {L, 0, 0, L, 0},
         {{7, "299.000", 660}, {7, "100.000", 600}}},
        {"dBmV: values recorded as shown", ccDeltaL300, 5, 1, {A(100, 60), A(200, 66)}, {L, L},
         {{7, "200.000", 60}, {7, "100.000", 0}}},
        {"dBm: a spread across 0 dBm is the spread in dBµV", ccDeltaL300, 9, 2, {A(100, 105), A(200, 115)},
         {L, L}, {{7, "200.000", 62}, {7, "100.000", -38}}},
        {"dBm: the same spread passes a limit of 10", ccDeltaL300, 10, 2, {A(100, 105), A(200, 115)}, {0, 0}, {}},
        {"no candidate passes", ccDeltaL300, 5, 0, {D(100, 60), A(300, 99), A(20, 30)}, {0, 0, 0}, {}},
        {"two rows at one frequency are recorded as the pair they are", ccDeltaL600, 7, 0,
         {A(100, 60), A(100, 70)}, {L, L}, {{6, "100.000", 700}, {6, "100.000", 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.points, makeTemplate({{c.criterion, c.limit}}), c.unit);
        check(c.criterion);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(records(), c.records);
        EXPECT_EQ(table.Records.CheckResults[std::size_t(c.criterion)], int(c.records.size()));
    }

    // Running the criterion again does not write the same rows twice.
    show({A(100, 60), A(200, 70)}, makeTemplate({{ccDeltaL300, 5}}));
    // The spread of 10 dB against a limit of 5 writes two records. The second run must find them
    // already there, although records otherwise pile up from run to run.
    check(ccDeltaL300);
    check(ccDeltaL300);
    EXPECT_EQ(table.Records.BadChannelCount(), 2);
    EXPECT_EQ(marks(), (std::vector<int>{L, L}));
}

// A window opens at an analogue row and runs down the table, in row order, until an analogue row
// lies more than 100 MHz above the start. The highest and lowest level inside it are compared as
// in the wider bands.
TEST_F(ChanPageCheckTest, SpreadInsideEveryHundredMegahertz)
{
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::vector<int> marks;
        std::vector<Rec> records;
    };
    // In the overlapping case the window from 100 MHz holds 60, 70 and 62 and records 150 with
    // 100. The window from 150 MHz holds 70 and 62, a spread of 8, and records 150 with 200. The
    // row at 150 MHz thus appears twice, because a repeat is judged by the pair and not by the
    // row.
    const Case cases[] = {
        {"a window with one analogue row has no spread", {A(100, 60), A(300, 90)}, {0, 0}, {}},
        {"overlapping windows record their own pairs",
         {A(100, 60), A(150, 70), A(200, 62), A(300.125, 99)},
         {L, L, L, 0},
         {{8, "150.000", 700}, {8, "100.000", 600}, {8, "150.000", 700}, {8, "200.000", 620}}},
        {"a pair found again by the next window is written once", {A(100, 65), A(120, 60), A(150, 70)}, {0, L, L},
         {{8, "150.000", 700}, {8, "120.000", 600}}},
        {"digital rows neither end a window nor count", {A(100, 60), D(300, 99), A(180, 70)}, {L, 0, L},
         {{8, "180.000", 700}, {8, "100.000", 600}}},
        {"the first analogue row beyond the end closes the window", {A(100, 60), A(250, 61), A(150, 75)},
         {0, L, L}, {{8, "150.000", 750}, {8, "250.000", 610}}},
        {"a row exactly 100 MHz above the start lies inside the window", {A(474, 60), A(574, 70)}, {L, L},
         {{8, "574.000", 700}, {8, "474.000", 600}}},
        {"spread equal to the limit passes; unmeasured rows do not count", {A(100, 60), A(150, 65), A(160, 0)},
         {0, 0, 0}, {}},
        {"only digital rows", {D(100, 40), D(150, 90)}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.points, makeTemplate({{ccDeltaL100, 5}}));
        check(ccDeltaL100);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(records(), c.records);
        EXPECT_EQ(table.Records.CheckResults[ccDeltaL100], int(c.records.size()));
    }

    // A frequency text that does not convert ends no window and, as a start,
    // gives a window that the next analogue row closes.
    show({A(100, 60), A(150, 75), A(170, 62)}, makeTemplate({{ccDeltaL100, 5}}));
    // The text is changed after the table is built, since the criterion reads the frequencies from
    // the cells.
    table.Rows[1].SubItems[ctcFrequency - 1] = QStringLiteral("bad");
    check(ccDeltaL100);
    // If the row at 170 MHz did not close the window opened at the bad row, 75 against 62 would
    // add a second pair.
    EXPECT_EQ(records(), (std::vector<Rec>{{8, "bad", 750}, {8, "100.000", 600}}));
    EXPECT_EQ(marks(), (std::vector<int>{L, L, 0}));
}

// Compares each row with the one below it when they lie less than 16 MHz apart, and records a
// failing pair in row order. Repeats are kept here: in the case 60, 70, 60 the middle row belongs
// to two failing steps and is written for both.
TEST_F(ChanPageCheckTest, StepToTheNextChannel)
{
    struct Case {
        const char* what;
        int unit;
        std::vector<Point> points;
        std::vector<int> marks;
        std::vector<Rec> records;
    };
    // In dBm the levels 105 and 108 dBµV are shown as -3.8 and -0.8, and that step must count as
    // exactly 3.0 to pass the limit. With 109 the second row shows 0.2 and the step of 4.0 fails.
    const Case cases[] = {
        {"a step above the limit marks both rows", 0, {A(100, 60), A(115.875, 64)}, {L, L},
         {{9, "100.000", 600}, {9, "115.875", 640}}},
        {"rows 16 MHz apart are not compared", 0, {A(100, 60), A(116, 70)}, {0, 0}, {}},
        {"a step equal to the limit passes", 0, {A(100, 60), A(108, 63)}, {0, 0}, {}},
        {"dBm: a step equal to the limit passes", 2, {A(100, 105), A(108, 108)}, {0, 0}, {}},
        {"dBm: a step above it fails, values as shown", 2, {A(100, 105), A(108, 109)}, {L, L},
         {{9, "100.000", -38}, {9, "108.000", 2}}},
        {"a row between two failing steps is recorded twice", 0, {A(100, 60), A(108, 70), A(116, 60)}, {L, L, L},
         {{9, "100.000", 600}, {9, "108.000", 700}, {9, "108.000", 700}, {9, "116.000", 600}}},
        {"analogue and digital rows alike", 0, {D(100, 60), A(108, 70)}, {L, L},
         {{9, "100.000", 600}, {9, "108.000", 700}}},
        {"a row without a level breaks the chain", 0, {A(100, 60), A(108, 0), A(116, 70)}, {0, 0, 0}, {}},
        {"a table of one row", 0, {A(100, 60)}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.points, makeTemplate({{ccDeltaNext, 3}}), c.unit);
        // A missing limit text lets this criterion pass, so without this line the cases that
        // expect no marks could succeed for the wrong reason.
        ASSERT_EQ(context.TemplateValues[ccDeltaNext], QStringLiteral("3"));
        check(ccDeltaNext);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_EQ(records(), c.records);
    }
}

TEST_F(ChanPageCheckTest, LimitsTakenFromTheTemplateList)
{
    // Criteria 9 and 11 read the template list's texts, not the page.
    show({D(100, 60, 29), D(108, 70, 31)}, makeTemplate({{ccDeltaNext, 17}, {ccLNMin, 30}}));
    // The step of 10 dB is below the page's limit of 17 and above the 5 written here, so marks
    // appear only if the text is used.
    context.TemplateValues[ccDeltaNext] = QStringLiteral("5");
    check(ccDeltaNext);
    EXPECT_EQ(marks(), (std::vector<int>{L, L}));
    // The page's limit of 30 would fail just the row with 29; the text 32 fails the row with 31 as
    // well.
    context.TemplateValues[ccLNMin] = QStringLiteral("32");
    check(ccLNMin);
    EXPECT_EQ(marks(), (std::vector<int>{CN, CN}));

    // A text that is no limit lets its criterion pass and disturbs no other.
    table.Records.Clear();
    // Neither of the two texts is a whole number. The records were emptied first, so a count of 0
    // below shows that these runs wrote nothing; the marks of the earlier L/Nmin run have to go as
    // well.
    context.TemplateValues[ccDeltaNext] = QStringLiteral("x");
    context.TemplateValues[ccLNMin] = QStringLiteral("3.5");
    check(ccDeltaNext);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
    check(ccLNMin);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
    EXPECT_EQ(table.Records.BadChannelCount(), 0);
    check(ccLdigMax);
    EXPECT_EQ(table.Records.BadChannelCount(), 0);
}

// A run replaces the marks of the run before it, while the records add up: one each for Vmin,
// V/Amin and Vmax and two for the spread of 40 dB make five.
TEST_F(ChanPageCheckTest, MarksBelongToTheLastCriterionRun)
{
    show({A(100, 50, 45, 5), A(110, 90, 45, 30)}, makeTemplate({{ccVMin, 60}, {ccVMax, 80}, {ccVAMin, 10}}));
    check(ccVMin);
    EXPECT_EQ(marks(), (std::vector<int>{L, 0}));
    check(ccVAMin);
    EXPECT_EQ(marks(), (std::vector<int>{VA, 0}));
    check(ccDeltaL1000);
    EXPECT_EQ(marks(), (std::vector<int>{L, L}));
    check(ccVMax);
    EXPECT_EQ(marks(), (std::vector<int>{0, L}));
    EXPECT_EQ(table.Records.BadChannelCount(), 5) << "records are appended";

    // -1 clears the marks and leaves records and counters.
    check(-1);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0}));
    EXPECT_EQ(table.Records.BadChannelCount(), 5);
    EXPECT_EQ(table.Records.CheckResults[ccVMax], 1);

    // A criterion chosen in the template list shows its marks and leaves no records.
    CheckSelectedCriterion(table, ccVMin, context);
    EXPECT_EQ(marks(), (std::vector<int>{L, 0}));
    EXPECT_EQ(table.Records.BadChannelCount(), 0);
    // The counters are emptied along with the records, so they cannot disagree after a selection.
    EXPECT_EQ(table.Records.CheckResults, (std::array<int, CheckCriterionCount>{}));

    // Without a shown page nothing happens.
    TChanPageTable none;
    // The copied rows carry the marks L and 0. A run of Vmax would turn them into 0 and L, so the
    // mark left on the first row shows that the check returned before it touched the rows.
    none.Rows = table.Rows;
    CheckChanTable(none, ccVMax, context);
    EXPECT_EQ(none.Rows[0].OverlayIndex, L);
    EXPECT_EQ(none.Records.BadChannelCount(), 0);
}

TEST_F(ChanPageCheckTest, DigitalOnlyPagesFailNoAnalogueCriterion)
{
    show({D(100, 20, 5), D(150, 99, 5), D(160, 40, 5)},
         makeTemplate({{ccVMin, 60}, {ccVMax, 70}, {ccVAMin, 10}, {ccCNMin, 40}}));
    // Relies on the criteria being numbered without gaps from Vmin at 0 to the 100 MHz spread at
    // 8. The levels 20 and 99 would break Vmin and Vmax if digital rows were examined.
    for (int c = 0; c <= ccDeltaL100; ++c) {
        check(c);
        EXPECT_EQ(table.Records.BadChannelCount(), 0) << c;
    }
}

// The error report action: the full check, then the report or the message.
class ErrorReportTest : public ChanPageCheckTest {
protected:
    void SetUp() override
    {
        // The override hides the base version, so it is called by name; the message compared below
        // depends on the language it sets.
        ChanPageCheckTest::SetUp();
        host.ChannelsTabActive = true;
        host.DevicePages = &devicePages;
        host.DevicePlans = &devicePlans;
        host.FilePages = &filePages;
        host.FilePlans = &filePlans;
        host.SetBusyCursor = [this](bool busy) { cursor.push_back(busy); };
        host.ShowMessage = [this](const QString& text) { messages << text; };
        host.ShowErrorReport = [this](TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile,
                                      const TCheckRecords& records) {
            // Keeps addresses instead of copies, so a test can tell which map entry was handed
            // over. The maps are fixture members and outlast the list.
            reports.push_back({&page, key, &plans, fromFile, records.BadChannelCount()});
        };
    }
    struct Report {
        const TNotebookChan09* page;
        int key;
        const TFreqPlanMap* plans;
        bool fromFile;
        int count;
    };
    TChanPageMap devicePages;
    TFreqPlanMap devicePlans;
    TFileChanPageMap filePages;
    TFreqPlanMap filePlans;
    TErrorReportHost host;
    std::vector<bool> cursor;
    QStringList messages;
    std::vector<Report> reports;
};

TEST_F(ErrorReportTest, FullRunRecordsEveryCriterionInOrder)
{
    const TCheckTemplate tmpl = makeTemplate(
        {{ccVMin, 60}, {ccVMax, 80}, {ccVAMin, 10}, {ccVAMax, 20}, {ccCNMin, 40}, {ccDeltaL1000, 25},
         {ccDeltaL600, 22}, {ccDeltaL300, 20}, {ccDeltaL100, 20}, {ccDeltaNext, 17}, {ccLdigMax, 75}, {ccLNMin, 30}});
    show({A(100, 55, 39, 9), A(300.5, 85, 45, 21), D(500, 76, 29), D(700, 60, 35)}, tmpl);
    // The check reads the table, while the selected key decides which page goes to the report, so
    // the shown page is also stored under that key.
    devicePages[7] = pp.page;
    host.SelectedDevicePage = QStringLiteral("7");
    table.Rows[0].OverlayIndex = ctcVA; // an old mark
    // Without emptying the records first, the run would end with 12 of them instead of 11.
    table.Records.BadChannels.push_back({}); // an old record

    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::ReportShown);
    // The two analogue levels, 55 and 85, differ by 30, which exceeds 25 and 22. The 300 MHz band
    // holds just the row at 100 MHz, no two analogue rows share a 100 MHz window, and no
    // neighbours are closer than 16 MHz, so those three criteria write nothing.
    const std::vector<Rec> expected = {
        {ccVMin, "100.000", 550},  {ccVMax, "300.500", 850}, {ccVAMin, "100.000", 90},
        {ccVAMax, "300.500", 210}, {ccCNMin, "100.000", 390}, {ccDeltaL1000, "300.500", 850},
        {ccDeltaL1000, "100.000", 550}, {ccDeltaL600, "300.500", 850}, {ccDeltaL600, "100.000", 550},
        {ccLdigMax, "500.000", 760}, {ccLNMin, "500.000", 290},
    };
    EXPECT_EQ(records(), expected);
    const std::array<int, CheckCriterionCount> counts = {1, 1, 1, 1, 1, 2, 2, 0, 0, 0, 1, 1};
    EXPECT_EQ(table.Records.CheckResults, counts);
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, CN, 0})) << "the marks of L/Nmin stay";
    ASSERT_EQ(reports.size(), 1u);
    // The address must be that of the map's own entry, not of a copy.
    EXPECT_EQ(reports[0].page, &devicePages[7]);
    EXPECT_EQ(reports[0].key, 7);
    EXPECT_EQ(reports[0].plans, &devicePlans);
    EXPECT_FALSE(reports[0].fromFile);
    EXPECT_EQ(reports[0].count, 11);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
}

TEST_F(ErrorReportTest, WhichPageIsReported)
{
    show({A(100, 50)}, makeTemplate({{ccVMin, 60}, {ccVMax, 80}, {ccVAMax, 20}}));
    devicePages[3] = pp.page;
    // The same page is stored in both maps under different keys, so address and key reveal which
    // list was used.
    filePages[12] = TNotebookChan09Ext{pp.page, QStringLiteral("a.nbc")};

    host.SelectedFilePage = QStringLiteral("12");
    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::ReportShown);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].page, &filePages[12]);
    EXPECT_EQ(reports[0].plans, &filePlans);
    EXPECT_TRUE(reports[0].fromFile);

    // The instrument list comes first; a page it does not hold is not reported.
    reports.clear();
    // Page 12 is still selected in the file list, yet the outcome is NoPage: a selection in the
    // instrument list is not replaced by the other one when its key is missing.
    host.SelectedDevicePage = QStringLiteral("4");
    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::NoPage);
    EXPECT_TRUE(reports.empty());
    host.SelectedDevicePage = QStringLiteral("not a number");
    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::NoPage);
    host.SelectedDevicePage.reset();
    host.SelectedFilePage.reset();
    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::NoPage);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(marks(), (std::vector<int>{0})) << "L/Nmin ran last";
    // Four runs went before, and each found the level 50 below 60. A count of 1 shows that a run
    // starts from empty records.
    EXPECT_EQ(table.Records.BadChannelCount(), 1) << "the run's records stay";
}

TEST_F(ErrorReportTest, NoErrorsAndOtherTabs)
{
    // The levels 60 and 62 sit exactly on Vmin and Vmax, which passes.
    show({A(100, 60), A(108, 62)}, makeTemplate({{ccVMin, 60}, {ccVMax, 62}, {ccVAMax, 20}, {ccLNMin, 26}}));
    devicePages[1] = pp.page;
    host.SelectedDevicePage = QStringLiteral("1");
    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::NoErrors);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Page does not contain errors")});
    EXPECT_TRUE(reports.empty());

    cursor.clear();
    // On another tab the action returns before it touches the cursor, and the message count stays
    // at the 1 of the run above.
    host.ChannelsTabActive = false;
    EXPECT_EQ(ActionShowERExecute(table, context, host), TErrorReportOutcome::Inactive);
    EXPECT_TRUE(cursor.empty());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ErrorReportTest, CursorComesBackWhenTheReportFails)
{
    show({A(100, 50)}, makeTemplate({{ccVMin, 60}}));
    devicePages[2] = pp.page;
    host.SelectedDevicePage = QStringLiteral("2");
    host.ShowErrorReport = [](TNotebookChan09&, int, const TFreqPlanMap&, bool, const TCheckRecords&) {
        throw std::runtime_error("report failed");
    };
    // The exception has to reach the caller, and the cursor must be given back on the way out: one
    // true, then one false.
    EXPECT_THROW(ActionShowERExecute(table, context, host), std::runtime_error);
    EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
}

} // namespace
