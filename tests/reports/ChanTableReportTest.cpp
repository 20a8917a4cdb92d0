// The channel table report: the text of each field of a column, and the
// laid-out table of a diagram's columns.
#include "ReportTestSupport.h"

#include "datalogger/LoggerTestSupport.h"
#include "reports/ChanTableReport.h"

#include <gtest/gtest.h>

namespace {

using reporttest::ItemsNamed;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Takes plain ints and narrows them to the field types. The level is signed and keeps -125, while
// the two ratios are unsigned, so 0xFFFF stays 65535 and doesn't become -1.
TFreqAndChann column(int freq, int level, int va, int cn, bool digital = false, const char* planName = "")
{
    TFreqAndChann c;
    c.FreqIndex = freq;
    c.Level = std::int16_t(level);
    c.VARatio = std::uint16_t(va);
    c.CNRatio = std::uint16_t(cn);
    c.IsDigital = digital ? 1 : 0;
    c.PlanName = QString::fromUtf8(planName);
    return c;
}

TEST(ChanTableReport, FieldTexts)
{
    LanguageScope english(QStringLiteral("en"));
    const ChannelTable channels = loggertest::sampleChannels();
    struct Case {
        const char* what;
        TFreqAndChann c;
        const char* field;
        // When false, the table is passed as a null pointer, which is allowed and leaves the
        // channel field empty.
        bool withChannels;
        // The decimal separator is passed in, so the expected texts don't depend on the locale of
        // the machine.
        QChar separator;
        const char* text;
    };
    const TFreqAndChann ch21 = column(3770, 705, 123, 456, false, "  Mux 1 ");
    // Frequencies are eighths of a MHz with three decimals: 1234 / 8 = 154.250. Levels and ratios
    // are tenths. The ratio 0xFFFF means not measured and prints as "-", while 0xFFFE is still a
    // number, 65534 / 10 = 6553.4. A digital column hides its V/A even when one is stored, but
    // shows its C/N. An unknown field name gives an empty text.
    const Case cases[] = {
        {"channel of the carrier", ch21, "CHAN", true, u'.', "21"},
        {"no channel display", ch21, "CHAN", false, u'.', ""},
        {"outside every channel", column(100, 1, 1, 1), "CHAN", true, u'.', ""},
        {"plan point name trimmed", ch21, "NAME", true, u'.', "Mux 1"},
        {"frequency index 1234", column(1234, 0, 0, 0), "FREQ", true, u'.', "154.250"},
        {"frequency, comma", column(1234, 0, 0, 0), "FREQ", true, u',', "154,250"},
        {"level", ch21, "LEVEL", true, u'.', "70.5"},
        {"a dBmV level below 0", column(3770, -125, 0, 0), "LEVEL", true, u'.', "-12.5"},
        {"level, comma", column(3770, -125, 0, 0), "LEVEL", true, u',', "-12,5"},
        {"V/A", ch21, "VA", true, u'.', "12.3"},
        {"V/A not measured", column(3770, 1, 0xFFFF, 1), "VA", true, u'.', "-"},
        {"a digital column has no V/A", column(3770, 1, 123, 456, true), "VA", true, u'.', "-"},
        {"V/A unsigned", column(3770, 1, 0xFFFE, 1), "VA", true, u'.', "6553.4"},
        {"C/N", ch21, "CN", true, u'.', "45.6"},
        {"C/N of a digital column is printed", column(3770, 1, 123, 456, true), "CN", true, u'.', "45.6"},
        {"C/N not measured", column(3770, 1, 1, 0xFFFF), "CN", true, u'.', "-"},
        {"analogue", ch21, "TYP", true, u'.', "A"},
        {"digital", column(3770, 1, 1, 1, true), "TYP", true, u'.', "D"},
        {"another field", ch21, "OTHER", true, u'.', ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChanTableFieldValue(c.c, QString::fromLatin1(c.field), c.withChannels ? &channels : nullptr,
                                      c.separator),
                  QString::fromLatin1(c.text))
            << c.what;
    }
}

class ChanTableLayout : public ::testing::Test {
protected:
    void SetUp() override { family.FContext = reporttest::TestContext(); }
    rpt::PreparedReport prepare(std::vector<TFreqAndChann> columns, const ChannelTable* table)
    {
        // The columns are moved in, but the table goes in as a pointer. The tests pass either null
        // or the fixture's own member, which lives as long as the test.
        family.SetColumns(std::move(columns), table);
        return rpt::Prepare(family.MChanTableReport);
    }
    TChanTableReport family;
    ChannelTable channels = loggertest::sampleChannels();
};

TEST_F(ChanTableLayout, OneRowPerColumnOnPagesWithTheirHeadings)
{
    LanguageScope english(QStringLiteral("en"));
    std::vector<TFreqAndChann> columns;
    // Enough rows to need a second page. The frequencies rise by 56 / 8 = 7 MHz from 50 MHz, the
    // levels by 0.1 a row so that neighbouring rows differ, and each fifth row is digital, the
    // first at index 4.
    for (int i = 0; i < 113; ++i)
        columns.push_back(column(400 + 56 * i, 600 + i, 100, 400, i % 5 == 4));
    // The blanks around the name have to be gone in the title line.
    family.FContext.planName = QStringLiteral(" Head end ");
    // The unit changes the heading to dBmV but not the numbers: row index 3 still prints 603 as
    // 60.3.
    family.FContext.levelUnit = 1;
    const rpt::PreparedReport r = prepare(columns, &channels);
    // The exact page count is left open, and the checks below take it from the report instead.
    ASSERT_GE(r.pageCount(), 2);
    EXPECT_EQ(TextsNamed(r, "Memo5"), QStringList{"Table of channel levels"});
    EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{"TV System: 'B/G'\nChannel plan: 'Head end'"});
    EXPECT_EQ(TextsNamed(r, "Memo21"), QStringList{"Head end 3, hall B"});
    // The column headings come once a page, while the titles checked above come once in the whole
    // report.
    EXPECT_EQ(TextsNamed(r, "Memo7"), QStringList(r.pageCount(), QStringLiteral("Level, dBmV")));
    EXPECT_EQ(TextsNamed(r, "Memo8"), QStringList(r.pageCount(), QStringLiteral("Video/audio ratio, dB")));
    EXPECT_EQ(TextsNamed(r, "Memo19").size(), r.pageCount());
    EXPECT_EQ(TextsNamed(r, "Memo20").last(), QStringLiteral("Page %1").arg(r.pageCount()));
    // Every column once, in order, numbered from 1.
    const QStringList numbers = TextsNamed(r, "Memo10");
    // Stops here on a wrong count, because the loop indexes all 113 entries.
    ASSERT_EQ(numbers.size(), 113);
    for (int i = 0; i < 113; ++i)
        ASSERT_EQ(numbers[i], QString::number(i + 1));
    // The first row's index 400 is 400 / 8 = 50 MHz. Index 4 below is the first digital row, which
    // is why its V/A is a dash although 100 was stored.
    EXPECT_EQ(TextsNamed(r, "Memo13").first(), "50.000");
    EXPECT_EQ(TextsNamed(r, "Memo15")[3], "60.3");
    EXPECT_EQ(TextsNamed(r, "Memo16")[4], "-");
    EXPECT_EQ(TextsNamed(r, "Memo14")[4], "D");
    // The rows stay above the page footer.
    for (const rpt::LaidPage& p : r.pages) {
        // The footer's top is taken from the page being checked, and the cells of that page are
        // compared with it.
        const double footer = ItemsNamed(p, "Memo19")[0]->object.rect.top();
        for (const rpt::LaidItem* i : ItemsNamed(p, "Memo17"))
            EXPECT_LT(i->object.rect.bottom(), footer);
    }
}

TEST_F(ChanTableLayout, WithoutAPlanTheTvSystemLineIsOneLineAndNamesEmpty)
{
    LanguageScope english(QStringLiteral("en"));
    const rpt::PreparedReport r = prepare({column(3770, 700, 100, 400)}, &channels);
    EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{"TV System: 'B/G'"});
    EXPECT_EQ(TextsNamed(r, "Memo12"), QStringList{""});
    EXPECT_EQ(TextsNamed(r, "Memo11"), QStringList{"21"});
}

TEST_F(ChanTableLayout, NoColumnsGiveTheHeadingsAlone)
{
    LanguageScope russian(QStringLiteral("ru"));
    // Without columns there are no rows, so no channel has to be looked up and the null table
    // suffices. One page with headings and page number is still made.
    const rpt::PreparedReport r = prepare({}, nullptr);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(TextsNamed(r, "Memo1"), QStringList{"№ п/п"});
    EXPECT_EQ(TextsNamed(r, "Memo7"), QStringList{"Уровень, дБмкВ"});
    EXPECT_TRUE(TextsNamed(r, "Memo10").isEmpty());
    EXPECT_EQ(TextsNamed(r, "Memo20"), QStringList{"Страница 1"});
}

} // namespace

// The user tells the columns apart by their headings, in either language: the
// row number and the channel's number read differently.
TEST_F(ChanTableLayout, EveryColumnHasAHeadingOfItsOwn)
{
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        LanguageScope language(QString::fromLatin1(lang));
        // One row is supplied so that the headings are checked on a table with content.
        const rpt::PreparedReport r = prepare({column(3770, 700, 100, 400)}, &channels);
        QStringList headings;
        // A heading that is missing enters the list as an empty string through value(0), so it
        // fails the check for emptiness below instead of ending the test in a bad index.
        for (const char* name : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo6", "Memo7", "Memo8", "Memo9"})
            headings << TextsNamed(r, QString::fromLatin1(name)).value(0);
        for (int i = 0; i < headings.size(); ++i) {
            EXPECT_FALSE(headings[i].isEmpty()) << i;
            // The count includes the heading itself, so 1 means that no other column has the same
            // text.
            EXPECT_EQ(headings.count(headings[i]), 1) << headings[i].toStdString();
        }
        if (QLatin1String(lang) == "en") {
            // The first two entries are the row number and the channel number, the pair most
            // easily given the same heading.
            EXPECT_EQ(headings.mid(0, 2), QStringList({"#", "No."}));
        }
    }
}
