// The texts every report family puts into the memos all templates share.
#include "ReportTestSupport.h"

#include "reports/ReportTexts.h"

#include <gtest/gtest.h>

namespace {

using reporttest::LanguageScope;

// Checks the texts put into memos by name, the TV system line, the level headings and the choice
// of font against fixed strings, without laying out a page. The context built here feeds the first
// two tests; its two-line sub-heading and the spaces around its plan name are there to show what
// is kept and what is trimmed. Language and font are program-wide, so each test sets what it
// depends on and puts it back.
TReportContext context()
{
    TReportContext c;
    c.subHeading = QStringLiteral("Line 1\r\nLine 2");
    c.tvSystemName = QStringLiteral("B/G");
    c.planName = QStringLiteral("  Main plan ");
    c.deviceModel = QStringLiteral("RQ32C");
    c.serialNumbers = QStringLiteral("12345");
    c.now = QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58));
    c.fontFamily = QStringLiteral("DejaVu Sans");
    return c;
}

TEST(ReportTexts, CommonMemosByName)
{
    for (const char* language : {"en", "ru"}) {
        LanguageScope scope(QString::fromLatin1(language));
        const bool ru = QLatin1String(language) == QLatin1String("ru");
        const TCommonMemos memos{{"Memo1", "Memo21"}, {"Memo8"}, {"Memo9"}, true, true};
        struct Case {
            const char* name;
            bool filled;
            QString text;
        };
        // Memo5 is in none of the lists, so the call returns false and leaves both text and font
        // alone. The page memo keeps its [PAGE#] mark, because the number is known only when pages
        // are laid out.
        const Case cases[] = {
            {"Memo1", true, "Line 1\r\nLine 2"},
            {"Memo21", true, "Line 1\r\nLine 2"},
            {"Memo8", true, ru ? "Tarvel    Прибор: RQ32C 12345   31.12.09 23:59:58"
                               : "Tarvel    Device: RQ32C 12345   31.12.09 23:59:58"},
            {"Memo9", true, ru ? "Страница [PAGE#]" : "Page [PAGE#]"},
            {"TVS", true, ru ? "ТВ система: 'B/G'\nЧастотный план: 'Main plan'" : "TV System: 'B/G'\nChannel plan: 'Main plan'"},
            {"Memo5", false, "design"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            rpt::Object o;
            o.name = QString::fromLatin1(c.name);
            o.text = QStringLiteral("design");
            o.font = QFont(QStringLiteral("Tahoma"));
            EXPECT_EQ(ApplyCommonMemo(o, memos, context()), c.filled);
            EXPECT_EQ(o.text, c.text);
            EXPECT_EQ(o.font.family(), c.filled ? "DejaVu Sans" : "Tahoma");
        }
    }
}

TEST(ReportTexts, TvSystemLineAndLevelHeadings)
{
    LanguageScope scope(QStringLiteral("en"));
    TReportContext c = context();
    EXPECT_EQ(ReportTvsText(c, false), "TV System: 'B/G'");
    // A plan name of spaces alone counts as none, so the line stays short even when the plan is
    // asked for.
    c.planName = QStringLiteral("   ");
    EXPECT_EQ(ReportTvsText(c, true), "TV System: 'B/G'");
    EXPECT_EQ(ReportLevelHeading(0), "Level, dBµV");
    EXPECT_EQ(ReportLevelHeading(1), "Level, dBmV");
    EXPECT_EQ(ReportLevelHeading(2), "Level, dBm");
    // A unit outside 0 to 2 falls back to the heading of unit 0.
    EXPECT_EQ(ReportLevelHeading(7), "Level, dBµV");
}

TEST(ReportTexts, FontFallsBackToAnInstalledFamily)
{
    const QString saved = UIFontName;
    UIFontName = QStringLiteral("DejaVu Sans");
    EXPECT_EQ(ReportFontFamily(), "DejaVu Sans");
    UIFontName = QStringLiteral("No Such Font Family");
    EXPECT_NE(ReportFontFamily(), "No Such Font Family");
    EXPECT_FALSE(ReportFontFamily().isEmpty());
    UIFontName = saved;
}

} // namespace
