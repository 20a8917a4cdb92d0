// What the page saves, the find dialog and the new-page dialog decide
// without a window: the writer of each mask, the file names of a save of
// several pages (names that would lead out of the folder included), the
// store mode's exit code, the find dialog's step search with its wrap, and
// the numbers, plans, name rule, new page and checks of the page dialogs.
#include "datalogger/FindSearch.h"
#include "datalogger/NewChanPage.h"
#include "datalogger/PageSave.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>

// Google Test finds this overload by argument-dependent lookup, so it stands in the global
// namespace, where QString lives. A failed comparison then prints the text in quotes, as UTF-8,
// instead of as a container of single characters.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using PageSave::TWriter;

TEST(PageSave, EachMaskChoosesItsWriter)
{
    // The writer expected of one mask for a channel page and for a spectrum page. None means that
    // this kind of page has no writer for the mask.
    struct Case {
        const char* mask;
        TWriter chan;
        TWriter spec;
    };
    // Both kinds of page share .txt and .csv; .nbc belongs to channel pages alone, .nbf and .bmp
    // to spectrum pages alone. "*.CSV" holds the choice to ignoring case, and an unknown, empty or
    // catch-all mask must give None, not a default writer.
    const Case cases[] = {
        {"*.txt", TWriter::ChanText, TWriter::SpecText}, {"*.csv", TWriter::ChanCsv, TWriter::SpecCsv},
        {"*.nbc", TWriter::ChanNbc, TWriter::None},      {"*.nbf", TWriter::None, TWriter::SpecNbf},
        {"*.bmp", TWriter::None, TWriter::SpecBmp},      {"*.CSV", TWriter::ChanCsv, TWriter::SpecCsv},
        {"*.xls", TWriter::None, TWriter::None},         {"", TWriter::None, TWriter::None},
        {"*.*", TWriter::None, TWriter::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(PageSave::ChanWriterFor(c.mask), c.chan);
        EXPECT_EQ(PageSave::SpecWriterFor(c.mask), c.spec);
    }
}

TEST(PageSave, FileNamesOfASaveOfSeveralPagesStayInTheFolder)
{
    struct Case {
        const char* caption;
        const char* name;
        const char* mask;
        bool withNumber;
        const char* file;
    };
    // Caption and name are trimmed before they are joined with '-'. For "../../etc/x" the
    // separators give ".._.._etc_x", then the leading dot is replaced too, which gives
    // "_._.._etc_x"; the dots further in stay. An empty name becomes "_", so that the file has
    // more than its extension.
    const Case cases[] = {
        {"3", "A", "*.csv", true, "/out/3-A.csv"},
        {" 12 ", " Roof  ", "*.txt", true, "/out/12-Roof.txt"},
        {"7", "B", "*.nbc", false, "/out/B.nbc"},
        // Path separators and reserved characters (a pasted name, a page
        // name from the meter or a file) become '_'.
        {"1", "../../etc/x", "*.csv", false, "/out/_._.._etc_x.csv"},
        {"2", "a/b\\c:d*e?f\"g<h>i|j", "*.csv", true, "/out/2-a_b_c_d_e_f_g_h_i_j.csv"},
        {"4", "tab\there", "*.csv", true, "/out/4-tab_here.csv"},
        {"5", "", "*.csv", false, "/out/_.csv"},
        {"6", ".hidden", "*.csv", false, "/out/_hidden.csv"},
        {"8", "Зал", "*.csv", true, "/out/8-Зал.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file =
            PageSave::PageFileName("/out", QString::fromUtf8(c.caption), QString::fromUtf8(c.name), c.mask, c.withNumber);
        EXPECT_EQ(file, QString::fromUtf8(c.file));
        // cleanPath works on the text alone, so no file has to exist. If a separator or a ".."
        // step were left in the name, the parent would come out as something other than "/out".
        EXPECT_EQ(QDir::cleanPath(file + "/.."), "/out");
    }
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(PageSave::PageFileName("/out/", "3", "A", "*.csv", true), "/out/3-A.csv");
}

TEST(PageSave, StoreExitCodeIsZeroOnlyWhenEveryListedPageWasSaved)
{
    // Builds a report from its counts; the failure texts are all "f", as the cases differ only in
    // how many there are.
    const auto report = [](int selected, int saved, int failures, bool stopped = false) {
        PageSave::TSaveReport r;
        r.Selected = selected;
        r.Saved = saved;
        for (int i = 0; i < failures; ++i)
            r.Failures << "f";
        r.Stopped = stopped;
        return r;
    };
    struct Case {
        const char* what;
        bool listRead;
        int listed;
        PageSave::TSaveReport save;
        int code;
    };
    // "No pages" and "list never came" have the same zero counts, so only listRead tells success
    // from failure there. In "fewer selected than listed" both selected pages were saved without a
    // failure, yet 2 of 3 listed is still code 2: comparing Saved with Selected would not be
    // enough.
    const Case cases[] = {
        {"all saved", true, 3, report(3, 3, 0), 0},
        {"no pages", true, 0, report(0, 0, 0), 0},
        {"list never came", false, 0, report(0, 0, 0), 2},
        {"one write failed", true, 3, report(3, 2, 1), 2},
        {"contact lost after two", true, 3, report(3, 2, 1, true), 2},
        {"fewer selected than listed", true, 3, report(2, 2, 0), 2},
        {"the folder cannot be made", true, 3, report(3, 0, 1, true), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PageSave::StoreExitCode(c.listRead, c.listed, c.save), c.code);
    }
}

TEST(FindSearch, CellsMatchByCaseAndWholeCellRules)
{
    struct Case {
        const char* cell;
        const char* sample;
        bool whole;
        bool matchCase;
        bool match;
    };
    // With whole set, the cell must equal the sample: "xaBy" fails although it contains it, and
    // "ab " fails by its trailing space. Without it, the sample may stand anywhere in the cell.
    const Case cases[] = {
        {"AB", "ab", false, false, true},   {"xaBy", "ab", false, false, true}, {"ab", "ab", false, false, true},
        {"AB", "ab", true, false, true},    {"xaBy", "ab", true, false, false}, {"AB", "ab", false, true, false},
        {"xaby", "ab", false, true, true},  {"ab ", "ab", true, true, false},
        // Only a .. z change case: Cyrillic letters are compared as they are.
        {"ЗАЛ", "зал", false, false, false}, {"зал 2", "зал", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cell) + " / " + c.sample);
        EXPECT_EQ(FindSearch::CellMatches(QString::fromUtf8(c.cell), QString::fromUtf8(c.sample), c.whole, c.matchCase),
                  c.match);
    }
}

TEST(FindSearch, StepsVisitTheMatchesInTurnAndStartAgainAfterTheEnd)
{
    // Ten rows; the third, sixth and ninth match.
    QStringList rows;
    // The loop counts from 1 but Found is an index from 0, so the matching rows are 2, 5 and 8.
    for (int i = 1; i <= 10; ++i)
        rows << (i % 3 == 0 ? QString("match %1").arg(i) : QString("row %1").arg(i));
    int position = 0;
    std::vector<int> found;
    for (int click = 0; click < 5; ++click) {
        // Each step must get the Position the step before returned. The clicks find 2, 5 and 8;
        // the fourth still has the last row to search, finds nothing and gives -1, and the fifth
        // starts from the top and finds 2 again.
        const FindSearch::TStep s = FindSearch::Step(rows, position, "MATCH", false, false);
        found.push_back(s.Found);
        position = s.Position;
    }
    EXPECT_EQ(found, (std::vector<int>{2, 5, 8, -1, 2}));

    // The last row matches: the click after its selection starts at the
    // first row at once.
    const QStringList lastMatches{"a", "b", "x"};
    FindSearch::TStep s = FindSearch::Step(lastMatches, 0, "x", true, true);
    EXPECT_EQ(s.Found, 2);
    // Position is the row after the match, here 3, equal to the number of rows. With no row left
    // to search, the next step wraps at once and reports no -1 in between.
    EXPECT_EQ(s.Position, 3);
    s = FindSearch::Step(lastMatches, s.Position, "x", true, true);
    EXPECT_EQ(s.Found, 2);

    // A position past the rows (rows have gone since) or below 0 starts at
    // the first row; no rows: nothing found.
    EXPECT_EQ(FindSearch::Step(lastMatches, 99, "a", true, true).Found, 0);
    EXPECT_EQ(FindSearch::Step(lastMatches, -5, "a", true, true).Found, 0);
    const FindSearch::TStep none = FindSearch::Step({}, 3, "a", false, false);
    EXPECT_EQ(none.Found, -1);
    // The old position 3 is dropped, not carried over to rows listed later.
    EXPECT_EQ(none.Position, 0);
}

TEST(NewChanPage, FreeNumbersLeaveOutTheListedPages)
{
    // 112 numbers less the two taken leave 110. They are in numeric order: sorted as text, the
    // last would be "99", not "112".
    const QStringList free = NewChanPage::FreeNumbers(112, {"1", "3"});
    ASSERT_EQ(free.size(), 110);
    EXPECT_EQ(free.front(), "2");
    EXPECT_EQ(free.at(1), "4");
    EXPECT_EQ(free.back(), "112");
    // The upper end is the argument, not a fixed 112.
    EXPECT_EQ(NewChanPage::FreeNumbers(130, {}).back(), "130");
    EXPECT_TRUE(NewChanPage::FreeNumbers(2, {"1", "2"}).isEmpty());
}

TEST(NewChanPage, PlansWithoutANameAreNotOffered)
{
    // Plan 2 has no name and drops out, so the second entry is plan 5. An entry's place in the
    // list is therefore not its plan number; Number has to be used. The shown name is trimmed.
    TFreqPlanMap plans;
    plans[1].setNameText("  Cable ");
    plans[2].setNameText("");
    plans[5].setNameText("Air");
    const std::vector<NewChanPage::TPlanEntry> e = NewChanPage::PlanEntries(plans);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Text, "(1) Cable");
    EXPECT_EQ(e[0].Number, 1);
    EXPECT_EQ(e[1].Text, "(5) Air");
    EXPECT_EQ(e[1].Number, 5);
}

TEST(NewChanPage, NamesRefuseFileNameCharactersTypedOrPasted)
{
    for (QChar c : QString("\"*/:<>?\\|\t"))
        EXPECT_TRUE(NewChanPage::NameCharRefused(c)) << int(c.unicode());
    for (QChar c : QString("aZ09 -_.Ж"))
        EXPECT_FALSE(NewChanPage::NameCharRefused(c)) << int(c.unicode());
    // Refused characters are dropped here, while PageFileName replaces them with '_'. Dots are
    // allowed, so "....Hall 2" keeps its four leading ones.
    EXPECT_EQ(NewChanPage::CleanName("..\\..\\Hall: 2"), "....Hall 2");
    // A name is cut to 16 characters, here after "p".
    EXPECT_EQ(NewChanPage::CleanName("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnop");
}

TEST(NewChanPage, ANewPageHasThePlansPointsAndTheStandardTemplate)
{
    TNotebookFreqPlan010 plan;
    plan.Points.resize(40);
    const TNotebookChan09 dated =
        NewChanPage::MakePage(plan, 3, "NewPage", QDateTime(QDate(2026, 12, 26), QTime(17, 45)));
    EXPECT_EQ(dated.PointCount, 40);
    // MakePage takes the plan's number counted from 1, and the page stores it counted from 0: plan
    // 3 gives 2.
    EXPECT_EQ(dated.PlanIndex, 2);
    EXPECT_EQ(dated.CheckState, 0);
    EXPECT_EQ(dated.nameText(), "NewPage");
    EXPECT_EQ(dated.Points.size(), 40u);
    for (const TNotebookChan09Point& p : dated.Points)
        EXPECT_TRUE(p.Level == 0 && p.CN == 0 && p.VA == 0);
    // The year is kept as an offset from 2000, so 2026 is stored as 26.
    EXPECT_EQ((std::vector<int>{dated.Minute, dated.Hour, dated.Day, dated.Month, dated.Year}),
              (std::vector<int>{45, 17, 26, 12, 26}));
    // A limit's place in this array is the criterion number given to Limit(), so the order matters
    // as much as the values.
    const int limits[] = {60, 80, 10, 20, 43, 15, 12, 10, 7, 3, 70, 31};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(dated.Template.Limit(c), limits[c]) << "criterion " << c;
    // The RQ-32 models keep no date.
    const TNotebookChan09 undated = NewChanPage::MakePage(plan, 1, "P", std::nullopt);
    EXPECT_EQ((std::vector<int>{undated.Minute, undated.Hour, undated.Day, undated.Month, undated.Year}),
              (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(NewChanPage, DialogChecksInTheirOrder)
{
    using NewChanPage::TField;
    struct Case {
        const char* name;
        bool number;
        bool plan;
        TField field;
    };
    // The first check that fails decides: with everything absent the field is Name, then Number,
    // then Plan. A name of spaces counts as empty.
    const Case newPage[] = {
        {"  ", false, false, TField::Name}, {"A", false, false, TField::Number},
        {"A", true, false, TField::Plan},   {"A", true, true, TField::None},
    };
    for (const Case& c : newPage)
        EXPECT_EQ(NewChanPage::CheckNewPage(c.name, c.number, c.plan).Field, c.field) << c.name;
    EXPECT_EQ(NewChanPage::CheckNewPage("", true, true).Message, "Name is not specified, please specify!");

    struct Props {
        bool number;
        const char* name;
        bool atten;
        int start, end;
        TField field;
        const char* message;
    };
    // Here the number is checked before the name, the other way round from the new page. The first
    // row fails every check and must report Number; each later row mends the field reported before
    // it. A range of 110 to 110 is refused, so the end must lie above the start. A passing check
    // has an empty message.
    const Props props[] = {
        {false, "", false, 900, 5, TField::Number, "The number is not indicated! Inject him, please!"},
        {true, " ", false, 900, 5, TField::Name, "The name is not indicated! Inject him, please!"},
        {true, "FM", false, 90, 110, TField::Attenuator, "The attenuator is not selected! Select him, please!"},
        {true, "FM", true, 110, 110, TField::Frequency, "Check Frequency!"},
        {true, "FM", true, 90, 110, TField::None, ""},
    };
    for (const Props& p : props) {
        SCOPED_TRACE(p.message);
        const NewChanPage::TCheck c = NewChanPage::CheckSpecPageProps(p.number, p.name, p.atten, p.start, p.end);
        EXPECT_EQ(c.Field, p.field);
        EXPECT_EQ(c.Message, p.message);
    }
}
