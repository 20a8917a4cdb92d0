// The Data Logger check error report: its summary rows (criterion, limit,
// count and the plural word), its failure rows (one per failure, a pair of
// lines for the two-channel criteria), the title, and the laid-out report of
// a page checked by the Data Logger's own check.
#include "ReportTestSupport.h"

#include "datalogger/ChanPageCheck.h"
#include "datalogger/LoggerPages.h"
#include "datalogger/LoggerTestSupport.h"
#include "reports/NBErorReport.h"

#include <gtest/gtest.h>

namespace {

using loggertest::A;
using loggertest::D;
using loggertest::makeTemplate;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// A page shown and checked as the Data Logger window does it.
struct CheckedPage {
    // The page and its plans are kept beside the table built from them, so a test can pass the
    // same page to SetPage.
    loggertest::PageAndPlans pp;
    TChanPageTable table;
    TCheckContext context;

    // The order matters: the table is built from the page first, the context then gets the offset
    // and limit texts for the same unit, and only then does the check run. It leaves its failures
    // in table.Records, where the report and the tests read them.
    CheckedPage(const std::vector<loggertest::Point>& points, const TCheckTemplate& tmpl, int unit)
    {
        pp = loggertest::makePage(points, tmpl);
        TChanTableContext tc;
        tc.LevelUnit = unit;
        BuildChanTable(table, &pp.page, &pp.plans, tc);
        // Must belong to the unit the table was built with, or levels and limits would be compared
        // on different scales.
        context.LevelOffset = Logger::LoggerLevelOffsetFor(unit);
        ShowTemplate(tmpl, unit, u'.', context.TemplateValues);
        CheckAllCriteria(table, context);
    }
    TLoggerReportView view() const
    {
        // The view points at this object's own table, so it must not be used after the CheckedPage
        // is gone.
        TLoggerReportView v;
        v.Table = &table;
        v.TemplateValues = context.TemplateValues;
        return v;
    }
};

TEST(NBErorReport, CountsAndTheirPluralWords)
{
    // Each criterion gets its index plus one as its record count. Criteria 5 to 9 write two
    // records for one failure, so their count is halved and rounded down: 6 and 7 records give 3,
    // 10 give 5.
    TCheckRecords records;
    for (int c = 0; c < CheckCriterionCount; ++c)
        records.CheckResults[std::size_t(c)] = c + 1;
    // Two-channel criteria count pairs.
    const int expected[] = {1, 2, 3, 4, 5, 3, 3, 4, 4, 5, 11, 12};
    for (int c = 0; c < CheckCriterionCount; ++c)
        EXPECT_EQ(ErrorCount(records, c), expected[c]) << c;
    // An index outside 0 to 11 counts as no errors and must not reach into the array.
    EXPECT_EQ(ErrorCount(records, -1), 0);
    EXPECT_EQ(ErrorCount(records, 12), 0);

    struct Case {
        int count;
        const char* en;
        const char* ru;
    };
    const Case words[] = {{0, "errors", "ошибок"}, {1, "error", "ошибка"},   {2, "errors", "ошибки"},
                          {3, "errors", "ошибки"}, {4, "errors", "ошибки"},  {5, "errors", "ошибок"},
                          {11, "errors", "ошибок"}, {21, "errors", "ошибок"}};
    for (const char* language : {"en", "ru"}) {
        LanguageScope scope(QString::fromLatin1(language));
        for (const Case& c : words)
            EXPECT_EQ(ErrorCountWord(c.count), QString::fromUtf8(*language == 'e' ? c.en : c.ru))
                << language << " " << c.count;
    }
    // Without a language the keys themselves.
    LanguageScope none;
    // Three keys serve every language: one for 1, one for 2 to 4 and one for the rest. English
    // gives the last two the same word, Russian needs all three.
    EXPECT_EQ(ErrorCountWord(1), "NEror1");
    EXPECT_EQ(ErrorCountWord(3), "NEror2");
    EXPECT_EQ(ErrorCountWord(5), "NErors");
}

TEST(NBErorReport, LimitsOfEveryCriterionInEachUnit)
{
    LanguageScope english(QStringLiteral("en"));
    // Limits are given in dBµV or dB. Only criteria 0, 1 and 10 are levels and move with the unit,
    // for example 85 to 85 - 60 = 25 dBmV or 85 - 108.8 = -23.8 dBm. The others are differences,
    // which no offset changes.
    const TCheckTemplate tmpl = makeTemplate({{ccVMin, 60}, {ccVMax, 85}, {ccVAMin, 10}, {ccVAMax, 20}, {ccCNMin, -3},
                                              {ccDeltaL1000, 15}, {ccDeltaL600, 12}, {ccDeltaL300, 8},
                                              {ccDeltaL100, 6}, {ccDeltaNext, 4}, {ccLdigMax, 80}, {ccLNMin, 27}});
    struct Case {
        int unit;
        std::array<const char*, CheckCriterionCount> limits;
    };
    const Case cases[] = {
        {0, {"60 dBµV", "85 dBµV", "10 dB", "20 dB", "-3 dB", "15 dB", "12 dB", "8 dB", "6 dB", "4 dB", "80 dBµV",
             "27 dB"}},
        {1, {"0 dBmV", "25 dBmV", "10 dB", "20 dB", "-3 dB", "15 dB", "12 dB", "8 dB", "6 dB", "4 dB", "20 dBmV",
             "27 dB"}},
        {2, {"-48.8 dBm", "-23.8 dBm", "10 dB", "20 dB", "-3 dB", "15 dB", "12 dB", "8 dB", "6 dB", "4 dB",
             "-28.8 dBm", "27 dB"}},
    };
    for (const Case& c : cases) {
        std::array<QString, CheckCriterionCount> values;
        ShowTemplate(tmpl, c.unit, u'.', values);
        // The second argument is the unit to keep when the number is unknown; an empty one will do
        // here because 0 to 2 are all known.
        const TErrorUnit unit = ErrorUnitFor(c.unit, {});
        for (int i = 0; i < CheckCriterionCount; ++i)
            EXPECT_EQ(ErrorLimitText(tmpl, values, i, unit, u'.'), QString::fromUtf8(c.limits[std::size_t(i)]))
                << "unit " << c.unit << ", criterion " << i;
    }
    // The list's texts for 9 to 11, by the criterion's own row.
    std::array<QString, CheckCriterionCount> values;
    // Words instead of numbers prove where the text comes from: criteria 9 to 11 repeat the given
    // text and add the unit. Entry 0 stays empty, yet its limit is still "-48,8 dBm", so that one
    // is worked out from the template.
    values[9] = "nine", values[10] = "ten", values[11] = "eleven";
    const TErrorUnit dBm = ErrorUnitFor(2, {});
    EXPECT_EQ(ErrorLimitText(tmpl, values, 9, dBm, u'.'), "nine dB");
    EXPECT_EQ(ErrorLimitText(tmpl, values, 10, dBm, u'.'), "ten dBm");
    EXPECT_EQ(ErrorLimitText(tmpl, values, 11, dBm, u'.'), "eleven dB");
    EXPECT_EQ(ErrorLimitText(tmpl, values, 0, dBm, u','), "-48,8 dBm");
    // Another unit keeps the one before.
    EXPECT_EQ(ErrorUnitFor(7, dBm).Text, "dBm");
    // Offsets are kept in tenths of a dB: 60 dBµV is 600, and 600 - 1088 = -488, shown as -48.8
    // dBm.
    EXPECT_EQ(ErrorUnitFor(7, dBm).OffsetTenths, 1088);
}

TEST(NBErorReport, TypesAndValueHeadings)
{
    LanguageScope english(QStringLiteral("en"));
    // The printed number is the criterion's index plus one, so index 11 reads "12.".
    EXPECT_EQ(ErrorTypeText(0), "1. Level below the minimum");
    EXPECT_EQ(ErrorTypeText(11), "12. Digital channel carrier/noise ratio below the minimum");
    const TErrorUnit dBmV = ErrorUnitFor(1, {});
    // Criteria 5 to 9 test a difference but list the two levels behind it, so their heading names
    // the level and its unit. The ratios stay in dB whatever the unit.
    const char* headings[CheckCriterionCount] = {
        "Signal level,dBmV", "Signal level,dBmV", "Video/audio ratio, dB", "Video/audio ratio, dB",
        "Signal/noise ratio, dB", "Signal level,dBmV", "Signal level,dBmV", "Signal level,dBmV",
        "Signal level,dBmV", "Signal level,dBmV", "Signal level,dBmV", "Signal/noise ratio, dB"};
    for (int i = 0; i < CheckCriterionCount; ++i)
        EXPECT_EQ(ErrorValueHeading(i, dBmV), QString::fromLatin1(headings[i])) << i;
}

TEST(NBErorReport, FailureRowsOneForEachFailureAndPairsAsTwoLines)
{
    LanguageScope english(QStringLiteral("en"));
    // Two rows below Vmin, in dBm; a spread over 300 MHz between 100 and
    // 200 MHz; a step to the next channel.
    loggertest::Point low = A(100, 50);
    low.name = "First";
    // Levels 50 and 52 fall below the limit of 60. The limits of 25, 22 and 20 lie above the
    // spreads they meet, 70 - 50 = 20 dB over the page and 66 - 50 = 16 dB within 100 MHz, so
    // those three criteria stay quiet.
    const CheckedPage checked({low, A(108, 66), A(200, 52), A(474, 70)},
                              makeTemplate({{ccVMin, 60}, {ccVMax, 90}, {ccDeltaL300, 5}, {ccDeltaNext, 3},
                                            {ccDeltaL1000, 25}, {ccDeltaL600, 22}, {ccDeltaL100, 20}}),
                              2);
    const TCheckRecords& records = checked.table.Records;
    const TErrorUnit dBm = ErrorUnitFor(2, {});
    ASSERT_EQ(ErrorCount(records, ccVMin), 2);
    ASSERT_EQ(ErrorCount(records, ccDeltaL300), 1);

    auto first = ErrorDetail(records, ccVMin, 0, dBm, u'.');
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Num, "1");
    EXPECT_EQ(first->Name, "First");
    EXPECT_EQ(first->Freq, "100.000");
    // 50 - 108.8 = -58.8 dBm; the second failure is 52 - 108.8 = -56.8, there with a comma.
    EXPECT_EQ(first->Value, "-58.8");
    auto second = ErrorDetail(records, ccVMin, 1, dBm, u',');
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Num, "2");
    EXPECT_EQ(second->Value, "-56,8");
    // Asking past the last failure returns an empty result, not a blank row.
    EXPECT_FALSE(ErrorDetail(records, ccVMin, 2, dBm, u'.'));

    // The pair: the highest and the lowest level, in the unit shown.
    auto pair = ErrorDetail(records, ccDeltaL300, 0, dBm, u'.');
    ASSERT_TRUE(pair);
    // Every column of a pair has two lines, and the number's second line is a blank, so the
    // columns stay level with each other.
    EXPECT_EQ(pair->Num, "1\n ");
    // The higher level comes first whatever its frequency: 108 MHz at 66 dBµV, then 100 MHz at 50.
    // The name column starts with an empty line because the 108 MHz point has no name.
    EXPECT_EQ(pair->Freq, "108.000\n100.000");
    EXPECT_EQ(pair->Name, "\nFirst");
    EXPECT_EQ(pair->Value, "-42.8\n-58.8");
    EXPECT_FALSE(ErrorDetail(records, ccDeltaL300, 1, dBm, u'.'));
    EXPECT_EQ(ErrorDetailRows(records, ccDeltaL300), 1);
    // Steps 100 -> 108 and 108 -> 200 (more than 16 MHz apart: not compared).
    auto step = ErrorDetail(records, ccDeltaNext, 0, dBm, u'.');
    ASSERT_TRUE(step);
    // Here the pair runs in order of frequency, unlike the spread above, although 108 MHz has the
    // higher level.
    EXPECT_EQ(step->Freq, "100.000\n108.000");
    EXPECT_EQ(ErrorCountWord(ErrorCount(records, ccDeltaNext)), "error");
}

TEST(NBErorReport, PairsStayPairsWhenARecordOfTheOtherCriteriaLiesBetween)
{
    // Records written out of pair order by hand: the report pairs the
    // records of the criterion itself, never a record of another one.
    TCheckRecords records;
    // Sets the level both in tenths and as a plain number so that the two agree, as in 700 and
    // 70.0.
    const auto bad = [](const char* freq, int tenths, int criterion) {
        TBadChannel b;
        b.Freq = QString::fromLatin1(freq);
        b.ValueTenths = tenths;
        b.Value = tenths / 10.0;
        b.Criterion = criterion;
        return b;
    };
    records.BadChannels = {bad("100.000", 700, ccDeltaL600), bad("474.000", 500, ccVMin),
                           bad("200.000", 600, ccDeltaL600), bad("300.000", 650, ccDeltaL600)};
    // CheckResults counts records, not pairs: 3 records make 3 / 2 = 1 failure, and the third has
    // no partner.
    records.CheckResults[ccDeltaL600] = 3;
    const TErrorUnit dBuV = ErrorUnitFor(0, {});
    auto pair = ErrorDetail(records, ccDeltaL600, 0, dBuV, u'.');
    ASSERT_TRUE(pair);
    // The 474 MHz record of ccVMin lies between the two and is passed over; pairing neighbours in
    // the list would have joined 100 with 474.
    EXPECT_EQ(pair->Freq, "100.000\n200.000");
    EXPECT_EQ(pair->Value, "70\n60");
    // An odd record left over makes no row of its own.
    EXPECT_FALSE(ErrorDetail(records, ccDeltaL600, 1, dBuV, u'.'));
    EXPECT_EQ(ErrorDetailRows(records, ccDeltaL600), 1);
    EXPECT_EQ(ErrorCount(records, ccDeltaL600), 1);
}

TEST(NBErorReport, TitleByOriginAndDate)
{
    LanguageScope english(QStringLiteral("en"));
    TNotebookChan09 page;
    // The blanks around the name are there to be trimmed: the title shows 'Hall B'.
    page.setNameText(QStringLiteral(" Hall B "));
    page.Minute = 7, page.Hour = 14, page.Day = 5, page.Month = 3, page.Year = 24;
    TNotebookChan09 undated = page;
    undated.Year = NoDateYear;
    struct Case {
        const TNotebookChan09& page;
        bool fromFile;
        const char* model;
        const char* title;
    };
    // The date rule is that of the page table's title, but without a date nothing follows the
    // closing quote, not even a blank.
    const Case cases[] = {
        {page, false, "RQ311", "Error report of page 4, 'Hall B' \nfrom 05.03.24 14:07"},
        {page, false, "RQ32C", "Error report of page 4, 'Hall B'"},
        {page, true, "RQ32C", "Error report of page 4, 'Hall B' \nfrom 05.03.24 14:07"},
        {undated, false, "RQ311", "Error report of page 4, 'Hall B'"},
        {undated, true, "RQ32T", "Error report of page 4, 'Hall B'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorReportTitle(4, c.page, c.fromFile, QString::fromLatin1(c.model)), QString::fromUtf8(c.title))
            << c.model << " " << c.fromFile;
}

class NBErorLayout : public ::testing::Test {
protected:
    void SetUp() override { family.FContext = reporttest::TestContext(); }
    // Holds the template with failure rows and the one without; SetPage returns a pointer to the
    // one it chose.
    TNBErorReport family;
};

TEST_F(NBErorLayout, SummaryOfEveryCriterionAndTheFailuresUnderTheFailedOnes)
{
    LanguageScope english(QStringLiteral("en"));
    for (const bool digital : {false, true}) {
        SCOPED_TRACE(digital ? "with a digital point" : "analogue points only");
        std::vector<loggertest::Point> points = {A(100, 50), A(108, 66), A(200, 52)};
        if (digital)
            points.push_back(D(474, 95, 30));
        // The digital point's level of 95 breaks Ldig_max of 80, while its C/N of 30 meets the
        // limit of 27, so it adds exactly one failure.
        const CheckedPage checked(points,
                                  makeTemplate({{ccVMin, 60}, {ccVMax, 90}, {ccVAMax, 30}, {ccDeltaL300, 5},
                                                {ccDeltaNext, 3},
                                                {ccDeltaL1000, 25}, {ccDeltaL600, 22}, {ccDeltaL100, 20},
                                                {ccLdigMax, 80}, {ccLNMin, 27}}),
                                  0);
        rpt::Report* shown = family.SetPage(checked.pp.page, checked.pp.plans.at(1), 4, false, checked.view(), true);
        ASSERT_EQ(shown, &family.NBErorReport);
        const rpt::PreparedReport r = rpt::Prepare(*shown);
        const QStringList types = TextsNamed(r, "Memo2");
        // The last two criteria concern digital channels and are listed only when the page has a
        // digital point.
        ASSERT_EQ(types.size(), digital ? 12 : 10);
        EXPECT_EQ(types[0], "1. Level below the minimum");
        EXPECT_EQ(TextsNamed(r, "Memo3")[0], "60 dBµV");
        const QStringList counts = TextsNamed(r, "Memo6");
        const QStringList words = TextsNamed(r, "NErors");
        EXPECT_EQ(counts[0], "2");
        EXPECT_EQ(words[0], "errors");
        // The rows follow the criteria, so index 7 is ccDeltaL300. Its two records count as one
        // error, and the word is singular.
        EXPECT_EQ(counts[7], "1");
        EXPECT_EQ(words[7], "error");
        // Stays 0 with the digital point too: 95 is above Vmax of 90, but that limit is not
        // applied to digital channels.
        EXPECT_EQ(counts[1], "0");
        // Failure rows under criteria 1, 8 and 10 only (and 11 with the
        // digital point above Ldig_max), each under its value heading.
        const QStringList headings = TextsNamed(r, "ValueP");
        QStringList expected = {"Signal level,dBµV", "Signal level,dBµV", "Signal level,dBµV"};
        if (digital)
            expected << "Signal level,dBµV";
        EXPECT_EQ(headings, expected);
        // Numbering starts again at 1 under each criterion: two single rows, then one pair for the
        // spread and one for the step.
        QStringList numbers = {"1", "2", "1\n ", "1\n "};
        if (digital)
            numbers << "1";
        EXPECT_EQ(TextsNamed(r, "Num"), numbers);
        EXPECT_EQ(TextsNamed(r, "Value").first(), "50");
        // The page has an empty name and a date of zeros. Year 0 is not NoDateYear, so the date
        // line is printed.
        EXPECT_EQ(TextsNamed(r, "Memo1"), QStringList{"Error report of page 4, '' \nfrom 00.00.00 00:00"});
        // A failure pair is one row, two lines high.
        const rpt::LaidItem* single = reporttest::ItemsNamed(r.pages[0], "Value")[0];
        const rpt::LaidItem* pairRow = reporttest::ItemsNamed(r.pages[0], "Value")[2];
        // Two lines against one; the factor of 1.5 leaves room for margins and font metrics while
        // still ruling out a single line.
        EXPECT_GT(pairRow->object.rect.height(), single->object.rect.height() * 1.5);
    }
}

TEST_F(NBErorLayout, FailuresOverTwoPagesKeepTheirHeadings)
{
    LanguageScope english(QStringLiteral("en"));
    // Eighty analogue points from 50 to 50 + 8 * 79 = 682 MHz, all at 40 dBµV: each fails Vmin of
    // 60, and equal levels give no spread or step failures.
    std::vector<loggertest::Point> points;
    for (int i = 0; i < 80; ++i)
        points.push_back(A(50 + 8 * i, 40));
    const CheckedPage checked(points, makeTemplate({{ccVMin, 60}, {ccVMax, 90}, {ccVAMax, 30}}), 0);
    rpt::Report* shown = family.SetPage(checked.pp.page, checked.pp.plans.at(1), 4, false, checked.view(), true);
    const rpt::PreparedReport r = rpt::Prepare(*shown);
    ASSERT_GE(r.pageCount(), 2);
    // Exactly 80 over all pages, so the page break neither drops nor repeats a row.
    EXPECT_EQ(TextsNamed(r, "Num").size(), 80);
    for (const rpt::LaidPage& p : r.pages) {
        const auto rows = reporttest::ItemsNamed(p, "Num");
        const auto headings = reporttest::ItemsNamed(p, "NumP");
        // A page holding only summary rows needs no heading; any page with failure rows must have
        // one above its first row.
        if (rows.empty())
            continue;
        ASSERT_FALSE(headings.empty());
        EXPECT_LT(headings[0]->object.rect.top(), rows[0]->object.rect.top());
    }
}

TEST_F(NBErorLayout, WithoutDetailTheSummaryAlone)
{
    LanguageScope russian(QStringLiteral("ru"));
    // Set before SetPage and equal to the unit the page was checked in, so the limit of 60 dBµV
    // appears as 60 - 108.8 = -48.8 dBm.
    family.FContext.levelUnit = 2;
    // The 50 dBµV point fails Vmin, so the missing failure rows below come from the detail flag
    // and not from a page without errors.
    const CheckedPage checked({A(100, 50), A(108, 66)}, makeTemplate({{ccVMin, 60}, {ccVMax, 90}}), 2);
    rpt::Report* shown = family.SetPage(checked.pp.page, checked.pp.plans.at(1), 4, true, checked.view(), false);
    ASSERT_EQ(shown, &family.NBErorReportND);
    const rpt::PreparedReport r = rpt::Prepare(*shown);
    EXPECT_EQ(TextsNamed(r, "Memo2").size(), 10);
    EXPECT_EQ(TextsNamed(r, "Memo4"), QStringList(10, QStringLiteral("Количество ошибок")));
    EXPECT_EQ(TextsNamed(r, "Memo3")[0], "-48.8 дБм");
    EXPECT_TRUE(TextsNamed(r, "Num").isEmpty());
    EXPECT_TRUE(TextsNamed(r, "NErors").isEmpty());
}

} // namespace
