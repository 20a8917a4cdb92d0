/*
 * Checks the way from a plan to the rows of its view and back. FillPlanView sorts the points and
 * turns them into rows of texts, each with a copy of its point as Source; PointFromRow and
 * RebuildPlanFromView turn such rows back into points and a plan. A row typed in has no Source, so
 * its fields come from the texts alone, while a row with one also keeps what the texts cannot
 * tell. Expected values are mostly raw record fields, so a single wrong bit makes a test fail.
 */
#include "plans/PlanRebuild.h"
#include "plans/PlanRows.h"

#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace PlanView;
using plantest::Point;

// A typed-in row: the cells from "Name" on, "No." empty.
TPlanViewRow TypedRow(std::initializer_list<const char*> cells)
{
    TPlanViewRow r;
    // Cells a test leaves out stay "-", the text for no value, so a short list is enough for an
    // analogue point.
    r.Cells.fill(QStringLiteral("-"));
    r.Cells[colNo].clear();
    // The texts must come in column order from colName on, and no more of them than there are
    // columns left: the index is not checked.
    int i = colName;
    for (const char* c : cells)
        r.Cells[static_cast<std::size_t>(i++)] = QString::fromUtf8(c);
    return r;
}

// Rebuilds one point with no plan around it, so that neither the sorting nor the row limit of
// RebuildPlanFromView can affect the result.
TNotebookFreqPlan010Point Rebuilt(const TPlanViewRow& row, QChar sep = u'.')
{
    return PlanRebuild::PointFromRow(row, sep);
}

// The worked examples, for rows typed in (no source point).
TEST(PlanRebuild, TypedRowsFollowTheTable)
{
    // Freq holds whole MHz in the low bits, eighths of a MHz from bit 10 and the digital flag in
    // 0x8000: 123.375 is 123 + 3 * 1024 = 3195. Noise and band count eighths too, the noise with
    // 0x80 as its sign: -1.250 is 10 eighths, so 0x80 + 10 = 138, and a band of 8.000 is 64.
    struct Case {
        const char* what;
        TPlanViewRow row;
        std::uint16_t freq;
        std::uint8_t noise;
        std::uint8_t band;
        // A modulation text that is not in the list gives 0, and its symbol rate is dropped with
        // it: "QAM 512" with 6900 leaves both fields 0.
        std::uint8_t modulation;
        // The plain symbol rate for QAM, packed fields for COFDM. 17933 is 1 (8k) + 3 * 4 (guard
        // 1/4) + 4 * 128 (LP) + 1 * 1024 (HP 2/3) + 2 * 8192 (width 8).
        std::uint16_t params;
    };
    //                 Name      Freq       Type  dF noise   Band     Modulation     SR      Spectrum Width Carr. Guard  Hier.  HP     LP
    const Case cases[] = {
        {"analogue", TypedRow({"R5", "123.375", "A", "+6.000", "-"}), 3195, 48, 0, 0, 0},
        {"digital", TypedRow({"D1", "650.000", "D", "-1.250", "8.000"}), 650 | 0x8000, 138, 64, 0, 0},
        {"QAM 64", TypedRow({"Q", "306.000", "D", "+0.000", "8.000", "QAM 64", "6875"}), 306 | 0x8000, 0, 64, 3,
         6875},
        {"COFDM-QAM64, LP \"-\" is 4",
         TypedRow({"T", "474.000", "D", "+0.000", "8.000", "COFDM-QAM64", "-", "norm", "8", "8k", "1/4", "-", "2/3",
                   "-"}),
         474 | 0x8000, 0, 64, 8, 17933},
        {"COFDM texts not listed", TypedRow({"T", "474.000", "D", "", "8.000", "COFDM-QPSK", "-", "inv", "-", "-",
                                            "?", "?", "?", "?"}),
         474 | 0x8000, 0, 64, 6, static_cast<std::uint16_t>(2 | (3 << 2) | (3 << 4) | (1 << 6) | (4 << 7) | (4 << 10)
                                                            | (2 << 13))},
        {"frequency not a number", TypedRow({"X", "abc", "A", "+0.000", "-"}), 85 | (2 << 10), 0, 0, 0, 0},
        {"other texts not numbers", TypedRow({"X", "100.000", "D", "x", "y", "QAM 16", "z"}), 100 | 0x8000, 0, 0, 1, 0},
        {"empty noise", TypedRow({"X", "100.000", "A", "", "-"}), 100, 0, 0, 0, 0},
        {"unknown modulation", TypedRow({"X", "100.000", "D", "+0.000", "8.000", "QAM 512", "6900"}), 100 | 0x8000, 0,
         64, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TNotebookFreqPlan010Point p = Rebuilt(c.row);
        // A frequency that cannot be read becomes 85.25 MHz, stored as 85 with 2 eighths, while
        // unreadable noise, band and symbol rate become 0.
        EXPECT_EQ(p.Freq, c.freq);
        EXPECT_EQ(p.NoiseShift, c.noise);
        EXPECT_EQ(p.Band, c.band);
        EXPECT_EQ(p.Tuning.Modulation, c.modulation);
        EXPECT_EQ(p.Tuning.Params, c.params);
    }
}

TEST(PlanRebuild, TypedNamesAndPlanNameAreCut)
{
    TNotebookFreqPlan010 plan;
    // Values other than zero, so that a rebuild which reset the whole record would be noticed.
    plan.Spare = {1, 2, 3, 4, 5, 6};
    TPlanViewRows rows = {TypedRow({"ABCDEFGHIJ", "100.000", "A", "+0.000", "-"})};
    ASSERT_TRUE(RebuildPlanFromView(plan, QStringLiteral("0123456789ABCDEFGH"), rows, u'.'));
    EXPECT_EQ(plan.nameText(), QStringLiteral("0123456789ABCDEF"));
    // The name is cut to 16 characters, and the place after them must hold the closing zero.
    EXPECT_EQ(plan.Name[16], 0);
    // The stored count has to agree with the length of Points, as the record keeps both.
    EXPECT_EQ(plan.PointCount, 1);
    ASSERT_EQ(plan.Points.size(), 1u);
    EXPECT_EQ(plan.Points[0].nameText(), QStringLiteral("ABCDEF"));
    // A typed name is cut to 6 characters. A point with a Source may keep 10, as the edits below
    // show.
    EXPECT_EQ(plan.Points[0].Name[6], 0);
    EXPECT_EQ(plan.Spare, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6})); // carried, not touched

    // An empty view leaves a plan without points.
    ASSERT_TRUE(RebuildPlanFromView(plan, QStringLiteral("Empty"), {}, u'.'));
    EXPECT_EQ(plan.PointCount, 0);
    EXPECT_TRUE(plan.Points.empty());
}

TEST(PlanRebuild, MoreThan112RowsAreRefused)
{
    // Starts from a filled plan, so that a refusal coming after some fields were already written
    // would show in the comparison.
    TNotebookFreqPlan010 plan = plantest::RichPlan();
    const TNotebookFreqPlan010 before = plan;
    // One row above the limit. The rows are all alike, which also shows below that equal
    // frequencies are no reason to refuse.
    const TPlanViewRows rows(113, TypedRow({"X", "100.000", "A", "+0.000", "-"}));
    QString error;
    EXPECT_FALSE(RebuildPlanFromView(plan, QStringLiteral("Big"), rows, u'.', &error));
    EXPECT_TRUE(error.contains(QStringLiteral("112"))) << error.toStdString();
    EXPECT_EQ(plan, before);
    ASSERT_TRUE(RebuildPlanFromView(plan, QStringLiteral("Full"), TPlanViewRows(112, rows[0]), u'.'));
    EXPECT_EQ(plan.PointCount, 112);
}

TEST(PlanRebuild, DecimalSeparatorOfTheSystem)
{
    // The same numbers as in the table above, written with a comma: 7,125 is 57 eighths.
    const TNotebookFreqPlan010Point p =
        Rebuilt(TypedRow({"R", "123,375", "D", "-1,250", "7,125", "QAM 64", "6875"}), u',');
    EXPECT_EQ(p.Freq, 3195 | 0x8000);
    EXPECT_EQ(p.NoiseShift, 138);
    EXPECT_EQ(p.Band, 57);
    // A '.' is no separator there: the frequency is not a number.
    EXPECT_EQ(Rebuilt(TypedRow({"R", "123.375", "A", "+0,000", "-"}), u',').Freq, 85 | (2 << 10));
    // Spaces around a number are ignored, but the text must be a number to its end and have a
    // finite value. 1e999 is too large for a double and "nan" is no usable value, so both are
    // refused.
    EXPECT_EQ(PlanRebuild::ParseNumber(QStringLiteral(" -0,5 "), u','), -0.5);
    EXPECT_FALSE(PlanRebuild::ParseNumber(QStringLiteral("12abc"), u'.'));
    EXPECT_FALSE(PlanRebuild::ParseNumber(QStringLiteral("nan"), u'.'));
    EXPECT_FALSE(PlanRebuild::ParseNumber(QStringLiteral("1e999"), u'.'));
}

// Showing a plan and applying it again gives the same plan, byte for byte,
// also for what its texts cannot tell (in both languages' texts).
TEST(PlanRebuild, ShownPlanComesBackUnchanged)
{
    for (const char* lang : {"", "ru"}) {
        SCOPED_TRACE(lang);
        // Lives for one pass of the loop; its destructor takes the language back out before the
        // next pass or test.
        std::optional<plantest::ShippedLanguage> language;
        if (*lang)
            language.emplace(lang);
        for (const QChar sep : {QChar(u'.'), QChar(u',')}) {
            TNotebookFreqPlan010 plan = plantest::RichPlan();
            // An analogue point with a modulation code and parameters that its cells do not show.
            // They can come back only through the Source of the row.
            plan.Points.push_back(Point(500 * 8, false, QStringLiteral("0123456789"), 0, 0, 200, 0xFFFF));
            plan.PointCount = static_cast<std::uint8_t>(plan.Points.size());
            // The new point at 500 MHz stands behind the one at 858 MHz. Sorting comes before the
            // copy, because FillPlanView sorts the plan as well and the order would differ from
            // "before".
            SortPlanPoints(plan);
            const TNotebookFreqPlan010 before = plan;
            const TPlanViewRows rows = FillPlanView(plan, [](int) { return QStringLiteral(" 21 "); }, sep);
            ASSERT_EQ(rows.size(), plan.Points.size());
            EXPECT_EQ(rows.front().Index, QStringLiteral("1"));
            // The channel text was given as " 21 ", so the cell holds it trimmed.
            EXPECT_EQ(rows.front().Cells[colNo], QStringLiteral("21"));
            TNotebookFreqPlan010 rebuilt = plan;
            ASSERT_TRUE(RebuildPlanFromView(rebuilt, plan.nameText(), rows, sep));
            EXPECT_EQ(rebuilt, before);
        }
    }
}

// A changed text changes its field and nothing else of the point.
TEST(PlanRebuild, EditedCellsChangeOnlyTheirFields)
{
    using namespace PlanTexts;
    // Every COFDM field is set, including the last one, which has no column, so that an edit
    // losing bits of the word is noticed.
    const TNotebookFreqPlan010Point cofdm = Point(474 * 8, true, QStringLiteral("T2"), 0x84, 64, modCofdmQam64,
                                                  TCofdmFields{1, 2, 1, true, 3, 2, 2, 1}.ToParams());
    const TNotebookFreqPlan010Point qam = Point(306 * 8, true, QStringLiteral("0123456789"), 48, 64, modQam64, 6900);
    // The bandwidth byte 0x5A is shown as "-" for an analogue point, yet must survive an edit of
    // another cell.
    const TNotebookFreqPlan010Point analog = Point(49 * 8 + 6, false, QStringLiteral("R1"), 0x30, 0x5A);

    struct Edit {
        const char* what;
        TNotebookFreqPlan010Point source;
        std::vector<std::pair<Column, const char*>> cells;
        // Makes the same change directly on the record, so a difference in any other field fails
        // the comparison.
        std::function<void(TNotebookFreqPlan010Point&)> expect; // applied to the source
    };
    // Traced values: 307.500 is 307 with 4 eighths, and noise -2.000 is 16 eighths with the sign
    // bit, so 0x90.
    const std::vector<Edit> edits = {
        {"name", qam, {{colName, "New"}}, [](auto& p) { p.setNameText(QStringLiteral("New")); }},
        {"long name of a known point keeps 10", qam, {{colName, "ABCDEFGHIJKL"}},
         [](auto& p) { p.setNameText(QStringLiteral("ABCDEFGHIJ")); }},
        {"frequency keeps the flag", qam, {{colFreq, "307.500"}},
         [](auto& p) { p.Freq = PackedFreq::Pack(307, 4, true); }},
        {"type only", qam, {{colType, "A"}}, [](auto& p) { p.Freq &= 0x7FFF; }},
        {"noise", analog, {{colNoise, "-2.000"}}, [](auto& p) { p.NoiseShift = 0x90; }},
        {"QAM 64 to QAM 256 keeps the rate", qam, {{colModulation, "QAM 256"}},
         [](auto& p) { p.Tuning.Modulation = modQam256; }},
        {"symbol rate", qam, {{colSymbolRate, "6875"}}, [](auto& p) { p.Tuning.Params = 6875; }},
        {"modulation set to none clears the settings", qam, {{colModulation, "-"}, {colSymbolRate, "-"}},
         [](auto& p) { p.Tuning = {}; }},
        {"hierarchy off: LP \"-\" keeps its bits", cofdm, {{colHierarchy, "-"}, {colLpRate, "-"}},
         [](auto& p) {
             // Unpacking, changing one field and packing again leaves the other bits as they were;
             // the LP field stays 3 although its cell now reads "-".
             TCofdmFields f = TCofdmFields::FromParams(p.Tuning.Params);
             f.Hierarchy = 0;
             p.Tuning.Params = f.ToParams();
         }},
        {"LP code rate alone", cofdm, {{colLpRate, "1/2"}},
         [](auto& p) {
             TCofdmFields f = TCofdmFields::FromParams(p.Tuning.Params);
             f.LpRate = 0;
             p.Tuning.Params = f.ToParams();
         }},
        {"HP and guard", cofdm, {{colHpRate, "5/6"}, {colGuard, "1/32"}},
         [](auto& p) {
             TCofdmFields f = TCofdmFields::FromParams(p.Tuning.Params);
             // 3 stands for "5/6" in the code rates, and 0 for "1/32" in the guard intervals.
             f.HpRate = 3;
             f.Guard = 0;
             p.Tuning.Params = f.ToParams();
         }},
        {"QAM turned COFDM takes its texts, LP \"-\" gives 0", qam,
         {{colModulation, "COFDM-QAM16"}, {colSymbolRate, "-"}, {colSpectrum, "norm"}, {colWidth, "8"},
          {colCarriers, "8k"}, {colGuard, "1/4"}, {colHierarchy, "-"}, {colHpRate, "2/3"}, {colLpRate, "-"}},
         [](auto& p) {
             p.Tuning.Modulation = modCofdmQam16;
             // The old word was a symbol rate and gives nothing to keep. LP "-" becomes 0 here,
             // whereas a typed row without a Source gets 4.
             p.Tuning.Params = TCofdmFields{1, 3, 0, false, 0, 1, 2, 0}.ToParams();
         }},
        {"analogue turned digital", analog,
         {{colType, "D"}, {colBand, "8.000"}, {colModulation, "QAM 128"}, {colSymbolRate, "6952"}},
         [](auto& p) {
             p.Freq |= 0x8000;
             p.Band = 64;
             p.Tuning = {modQam128, 6952};
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        TPlanViewRow row;
        row.Cells = PointCells(e.source, QString(), u'.');
        // Without the Source the row would count as typed in, and its hidden bits would be lost.
        row.Source = e.source;
        for (const auto& [col, text] : e.cells)
            row.Cells[static_cast<std::size_t>(col)] = QString::fromUtf8(text);
        TNotebookFreqPlan010Point expected = e.source;
        e.expect(expected);
        EXPECT_EQ(Rebuilt(row), expected);
    }
}

TEST(PlanRows, CellsOfEachKindOfPoint)
{
    using namespace PlanTexts;
    // Covers what the cells hide: the bandwidth of an analogue point, parameters under modulation
    // "-" or the unlisted code 9, and the LP rate, which shows for COFDM-QAM64 with a hierarchy
    // but not for COFDM-QPSK.
    struct Case {
        const char* what;
        TNotebookFreqPlan010Point point;
        std::vector<const char*> cells; // from "Name" on
    };
    const Case cases[] = {
        {"analogue shows no bandwidth", Point(49 * 8 + 6, false, QStringLiteral(" R1 "), 0x30, 0x5A),
         {"R1", "49.750", "A", "+6.000", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"digital without modulation", Point(322 * 8, true, QStringLiteral("Auto"), 0x88, 57, modNone, 0x1234),
         {"Auto", "322.000", "D", "-1.000", "7.125", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"code 9", Point(330 * 8, true, QStringLiteral("C9"), 0, 64, 9, 777),
         {"C9", "330.000", "D", "+0.000", "8.000", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
        {"QAM", Point(306 * 8, true, QStringLiteral("21"), 48, 64, modQam64, 6875),
         {"21", "306.000", "D", "+6.000", "8.000", "QAM 64", "6875", "-", "-", "-", "-", "-", "-", "-"}},
        {"COFDM-QPSK with a hierarchy shows no LP",
         Point(474 * 8, true, QStringLiteral("T"), 0, 64, modCofdmQpsk, TCofdmFields{2, 1, 2, true, 1, 3, 1, 0}.ToParams()),
         {"T", "474.000", "D", "+0.000", "8.000", "COFDM-QPSK", "-", "inv", "7", "4k", "1/16", "alpha=2", "5/6", "-"}},
        {"COFDM-QAM64 with a hierarchy shows LP",
         Point(474 * 8, true, QStringLiteral("T"), 0, 64, modCofdmQam64, TCofdmFields{0, 0, 3, false, 1, 0, 0, 0}.ToParams()),
         {"T", "474.000", "D", "+0.000", "8.000", "COFDM-QAM64", "-", "norm", "6", "2k", "1/32", "alpha=4", "1/2", "2/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Cells cells = PointCells(c.point, QString(), u'.');
        EXPECT_TRUE(cells[colNo].isEmpty());
        // Compares as many cells as the case lists, so a shorter list would leave the last columns
        // unchecked.
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(cells[colName + i], QString::fromUtf8(c.cells[i])) << "cell " << colName + i;
    }
}

TEST(PlanRows, ShowingAPlanSortsItsPoints)
{
    TNotebookFreqPlan010 plan;
    // 100, 50 and 75 MHz, given in eighths and out of order on purpose.
    plan.Points = {Point(800, true, QStringLiteral("c")), Point(400, false, QStringLiteral("a")),
                   Point(600, false, QStringLiteral("b"))};
    const TPlanViewRows rows = FillPlanView(plan, {}, u'.');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(plan.Points[0].nameText(), QStringLiteral("a")); // sorted in the plan too
    EXPECT_EQ(rows[2].Index, QStringLiteral("3"));
    EXPECT_EQ(rows[2].Cells[colName], QStringLiteral("c"));
    // Rows and points match by position after the sort, so the copy in a row must be taken from
    // the sorted plan.
    EXPECT_EQ(rows[2].Source, plan.Points[2]);
}

} // namespace
