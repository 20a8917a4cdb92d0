// Copy and paste of point rows without a window: the buffer's limit, the
// paste's limit, the frequency order (also after a replaced row), the four
// answers of the replace question and closing it, rows without a channel or
// without a frequency.
#include "PlanManagerSupport.h"

#include "plans/PlanPaste.h"

using namespace pmtest;
using A = PlanPaste::ReplaceAnswer;

namespace {

// Cells not given hold a dash, and an empty name falls back to the number. Index is left unset, so
// any caption seen later was written by the paste.
TPlanViewRow Row(const QString& no, const QString& freq, const QString& name = QString())
{
    TPlanViewRow r;
    r.Cells.fill(QStringLiteral("-"));
    r.Cells[PlanView::colNo] = no;
    r.Cells[PlanView::colName] = name.isEmpty() ? no : name;
    r.Cells[PlanView::colFreq] = freq;
    r.Cells[PlanView::colType] = QStringLiteral("A");
    return r;
}

// The tag is appended to each name, so that rows with the same number can be told apart: "22-old"
// is in the plan, "22-new" was copied.
TPlanViewRows Rows(std::initializer_list<std::pair<const char*, const char*>> rows, const char* tag = "")
{
    TPlanViewRows out;
    for (const auto& [no, freq] : rows)
        out.push_back(Row(QString::fromLatin1(no), QString::fromLatin1(freq), QString::fromLatin1(no) + QString::fromLatin1(tag)));
    return out;
}

// Copies all the rows given. It needs at least one and at most 112, because CopyPlanRows answers
// something other than Copied outside that range.
TChannalBuffer Buffer(const TPlanViewRows& rows)
{
    TChannalBuffer b;
    std::vector<int> all(rows.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    EXPECT_EQ(PlanPaste::CopyPlanRows(b, rows, all), PlanPaste::CopyResult::Copied);
    return b;
}

// "No. Name" of each row, and whether the captions run 1 .. n.
QStringList Listing(const TPlanViewRows& rows)
{
    QStringList out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // PastePlanRows has to renumber even when it adds nothing: the test rows start without
        // captions, and the cases where every copied row is skipped or refused are checked here as
        // well.
        EXPECT_EQ(rows[i].Index, QString::number(i + 1));
        out << rows[i].Cells[PlanView::colNo] + u' ' + rows[i].Cells[PlanView::colName];
    }
    return out;
}

} // namespace

TEST(PlanPaste, CopyTakesTheSelectedRowsInListOrderAndRefusesMoreThanTheBufferHolds)
{
    const TPlanViewRows rows = Rows({{"21", "471.250"}, {"22", "479.250"}, {"23", "487.250"}});
    TChannalBuffer b;
    // Items holds the copied rows without gaps, so row 2 of the list becomes item 1.
    EXPECT_EQ(PlanPaste::CopyPlanRows(b, rows, {0, 2}), PlanPaste::CopyResult::Copied);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Items[1].Text[PlanView::colNo], "23");
    // Nothing selected: the buffer as it was.
    EXPECT_EQ(PlanPaste::CopyPlanRows(b, rows, {}), PlanPaste::CopyResult::Nothing);
    EXPECT_EQ(b.Count(), 2);
    // A plan read from a file may show more rows than a plan holds.
    TPlanViewRows many;
    // 113 rows are one more than the buffer takes. The refused copy must leave the two earlier
    // items alone rather than keep the first 112.
    for (int i = 0; i < 113; ++i)
        many.push_back(Row(QString::number(i), QString::number(100 + i) + ".000"));
    std::vector<int> all(113);
    for (int i = 0; i < 113; ++i)
        all[std::size_t(i)] = i;
    EXPECT_EQ(PlanPaste::CopyPlanRows(b, many, all), PlanPaste::CopyResult::TooMany);
    EXPECT_EQ(b.Count(), 2);
    // Dropping one index brings the selection to exactly 112, which is still accepted and replaces
    // the old content.
    all.pop_back();
    EXPECT_EQ(PlanPaste::CopyPlanRows(b, many, all), PlanPaste::CopyResult::Copied);
    EXPECT_EQ(b.Count(), 112);
}

TEST(PlanPaste, APasteFitsWhileThePlanHoldsAtMost112Points)
{
    struct Case {
        int rows;
        int copied;
        bool fits;
    } cases[] = {{100, 12, true}, {100, 11, true}, {100, 13, false}, {111, 1, true}, {112, 1, false}, {0, 112, true}};
    // What counts is the sum: 100 + 12 is 112 and fits, 100 + 13 is 113 and does not. The entries
    // are blank because only their number matters.
    for (const Case& c : cases) {
        TChannalBuffer b;
        b.Items.resize(std::size_t(c.copied));
        EXPECT_EQ(PlanPaste::PasteFits(b, c.rows), c.fits) << c.rows << " + " << c.copied;
    }
}

TEST(PlanPaste, RowsGoWhereTheirFrequencyBelongsAndConflictsAreAskedFor)
{
    const TPlanViewRows plan = Rows({{"S5", "224.250"}, {"22", "479.250"}, {"24", "495.250"}}, "-old");
    // Two rows conflict when their channel numbers are equal, whatever their frequencies. S5
    // copied at 480.000 thus meets S5 at 224.250, and after Replace it moves between 479.250 and
    // 495.250 instead of keeping the old row's place. With an "all" answer, later conflicts are
    // settled without a question: three for SkipAll, two for ReplaceAll, one question each.
    struct Case {
        const char* what;
        TPlanViewRows copied;
        std::vector<A> answers;
        QStringList expected;
        int asked;
    } cases[] = {
        {"no conflict: each at its frequency", Rows({{"21", "471.250"}, {"26", "511.250"}, {"S4", "100.000"}}, "-new"), {},
         {"S4 S4-new", "S5 S5-old", "21 21-new", "22 22-old", "24 24-old", "26 26-new"}, 0},
        {"replace keeps the order", Rows({{"22", "479.250"}, {"23", "487.250"}}, "-new"), {A::Replace},
         {"S5 S5-old", "22 22-new", "23 23-new", "24 24-old"}, 1},
        {"a replacing row at another frequency", Rows({{"S5", "480.000"}}, "-new"), {A::Replace},
         {"22 22-old", "S5 S5-new", "24 24-old"}, 1},
        {"skip", Rows({{"22", "479.250"}, {"23", "487.250"}}, "-new"), {A::Skip},
         {"S5 S5-old", "22 22-old", "23 23-new", "24 24-old"}, 1},
        {"skip all asks once", Rows({{"22", "479.250"}, {"24", "495.250"}, {"S5", "224.250"}}, "-new"), {A::SkipAll},
         {"S5 S5-old", "22 22-old", "24 24-old"}, 1},
        {"replace all asks once", Rows({{"24", "495.250"}, {"22", "479.250"}}, "-new"), {A::ReplaceAll},
         {"S5 S5-old", "22 22-new", "24 24-new"}, 1},
        {"no channel: not into rows", Rows({{"", "300.000"}}, "x"), {}, {"S5 S5-old", "22 22-old", "24 24-old"}, 0},
        {"no frequency: refused", TPlanViewRows{Row("25", "abc")}, {}, {"S5 S5-old", "22 22-old", "24 24-old"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChannalBuffer b = Buffer(c.copied);
        // Each case pastes into its own copy of the plan, so no result carries over into the next.
        TPlanViewRows rows = plan;
        std::deque<A> answers(c.answers.begin(), c.answers.end());
        int asked = 0;
        const PlanPaste::AskReplace ask = [&](const PlanView::Cells& copied, const TPlanViewRow& existing) {
            ++asked;
            EXPECT_EQ(copied[PlanView::colNo], existing.Cells[PlanView::colNo]);
            // The row asked about must come from the plan as it was, not from one pasted a moment
            // before.
            EXPECT_TRUE(existing.Cells[PlanView::colName].endsWith("-old"));
            // A question beyond the scripted answers gets Skip, and the count of questions then
            // fails the case.
            const A a = answers.empty() ? A::Skip : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        };
        PlanPaste::PastePlanRows(b, rows, ask, u'.');
        EXPECT_EQ(Listing(rows), c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(PlanPaste, TheAllAnswersHoldForOnePasteOnly)
{
    const TPlanViewRows plan = Rows({{"22", "479.250"}}, "-old");
    TChannalBuffer b = Buffer(Rows({{"22", "479.250"}}, "-new"));
    TPlanViewRows rows = plan;
    int asked = 0;
    PlanPaste::PastePlanRows(b, rows, [&](const PlanView::Cells&, const TPlanViewRow&) { ++asked; return A::SkipAll; }, u'.');
    // The flag is still set in the buffer after the paste, so the next paste has to clear it
    // before it starts. If it did not, the second call would ask nothing and the old row would
    // stay.
    EXPECT_TRUE(b.SkipAll);
    PlanPaste::PastePlanRows(b, rows, [&](const PlanView::Cells&, const TPlanViewRow&) { ++asked; return A::Replace; }, u'.');
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Listing(rows), QStringList{"22 22-new"});
}

TEST(PlanPaste, ARowWithoutAChannelGoesIntoAnEmptyPlan)
{
    TChannalBuffer b = Buffer(TPlanViewRows{Row("", "950.000", "FREE")});
    TPlanViewRows rows;
    // No replace question is supplied, since an empty plan has no row to conflict with. The same
    // kind of row is dropped when the plan already has rows, as the "no channel" case above shows.
    PlanPaste::PastePlanRows(b, rows, {}, u'.');
    // The leading blank is the separator after an empty number.
    EXPECT_EQ(Listing(rows), QStringList{" FREE"});
}
