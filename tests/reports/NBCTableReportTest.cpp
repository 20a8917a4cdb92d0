// The Data Logger page table report: the text of each field of a page row,
// the title by the page's origin and date, the rows a page and its plan give,
// the choice of template and the display formats of its cells.
#include "ReportTestSupport.h"

#include "datalogger/LoggerTestSupport.h"
#include "reports/NBCTableReport.h"

#include <gtest/gtest.h>

namespace {

using loggertest::A;
using loggertest::D;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Builds a plan point whose frequency is packed as a whole number of eighths of a MHz together
// with the digital flag: 474.25 MHz gives int(474.25 * 8) = 3794. The cast truncates, so test
// frequencies should be multiples of 0.125 MHz.
TNotebookFreqPlan010Point planPoint(double mhz, bool digital, const char* name)
{
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(int(mhz * 8), digital);
    p.setNameText(QString::fromLatin1(name));
    return p;
}

// Calls NBCTableFieldValue directly, without a report, so the expected texts still carry the
// padding that the laid-out cells may drop.
TEST(NBCTableReport, FieldTexts)
{
    LanguageScope english(QStringLiteral("en"));
    const ChannelTable channels = loggertest::sampleChannels();
    const TNotebookFreqPlan010Point analogue = planPoint(474.25, false, " Mux ");
    const TNotebookFreqPlan010Point digital = planPoint(482.0, true, "DVB");
    // The three numbers are level, C/N and V/A, in that order, as the LEVEL, CN and VA rows below
    // show.
    const TNotebookChan09Point level60{60, 45, 12};
    const TNotebookChan09Point levelMinus5{-5, -3, 7};
    // The V/A of 99 must never appear: the VA row of a digital point expects dashes whatever is
    // stored.
    const TNotebookChan09Point digitalLevel{55, 30, 99};
    // The first number is the MER, the other two hold the BER. A MER of 0 or 255 turns both fields
    // into "no lock", so the next two points keep the same BER bytes and change the MER alone.
    const TNotebookChanAddPoint locked{36, 0x6F, 0x92};
    const TNotebookChanAddPoint mer0{0, 0x6F, 0x92};
    const TNotebookChanAddPoint mer255{255, 0x6F, 0x92};
    struct Case {
        const char* what;
        // A reference, though one row passes a temporary planPoint. Brace initialisation of an
        // aggregate extends that temporary's life to that of the array; giving Case a constructor
        // would leave the reference dangling.
        const TNotebookFreqPlan010Point& p;
        TNotebookChan09Point q;
        TNotebookChanAddPoint r;
        const char* field;
        int unit;
        bool withChannels;
        QChar separator;
        const char* text;
    };
    // The level is stored in dBµV and shifted for display: 60 - 60 = 0 dBmV and 60 - 108.8 = -48.8
    // dBm. LEVEL, VA and CN fill five characters and FREQ eight, while TYP, MER and BER are not
    // padded.
    const Case cases[] = {
        {"name, right-aligned in 8", analogue, level60, locked, "NAME", 0, true, u'.', "     Mux"},
        {"channel, right-aligned in 4", analogue, level60, locked, "CHAN", 0, true, u'.', "  21"},
        {"outside every channel", planPoint(100, false, "X"), level60, locked, "CHAN", 0, true, u'.', "    "},
        {"without a channel display the name", analogue, level60, locked, "CHAN", 0, false, u'.', "     Mux"},
        {"frequency", analogue, level60, locked, "FREQ", 0, true, u'.', " 474.250"},
        {"frequency, comma", analogue, level60, locked, "FREQ", 0, true, u',', " 474,250"},
        {"60 dBµV", analogue, level60, locked, "LEVEL", 0, true, u'.', "   60"},
        {"60 dBµV in dBmV", analogue, level60, locked, "LEVEL", 1, true, u'.', "    0"},
        {"60 dBµV in dBm", analogue, level60, locked, "LEVEL", 2, true, u'.', "-48.8"},
        {"dBm, comma", analogue, level60, locked, "LEVEL", 2, true, u',', "-48,8"},
        {"a signed level byte", analogue, levelMinus5, locked, "LEVEL", 0, true, u'.', "   -5"},
        {"another unit leaves it empty", analogue, level60, locked, "LEVEL", 3, true, u'.', ""},
        {"V/A", analogue, level60, locked, "VA", 0, true, u'.', "   12"},
        {"V/A of a digital point", digital, digitalLevel, locked, "VA", 0, true, u'.', "   --"},
        {"C/N, signed", analogue, levelMinus5, locked, "CN", 0, true, u'.', "   -3"},
        {"C/N of a digital point", digital, digitalLevel, locked, "CN", 0, true, u'.', "   30"},
        {"analogue", analogue, level60, locked, "TYP", 0, true, u'.', "A"},
        {"digital", digital, digitalLevel, locked, "TYP", 0, true, u'.', "D"},
        {"MER of an analogue point", analogue, level60, locked, "MER", 0, true, u'.', "-"},
        {"MER", digital, digitalLevel, locked, "MER", 0, true, u'.', "36.0"},
        {"MER, comma", digital, digitalLevel, locked, "MER", 0, true, u',', "36,0"},
        {"MER 0", digital, digitalLevel, mer0, "MER", 0, true, u'.', "no lock"},
        {"MER 255", digital, digitalLevel, mer255, "MER", 0, true, u'.', "no lock"},
        {"BER of an analogue point", analogue, level60, locked, "BER", 0, true, u'.', "-"},
        {"BER", digital, digitalLevel, locked, "BER", 0, true, u'.', "2.4E-05"},
        {"BER, comma", digital, digitalLevel, locked, "BER", 0, true, u',', "2,4E-05"},
        {"BER without lock", digital, digitalLevel, mer0, "BER", 0, true, u'.', "no lock"},
        {"BER, MER 255", digital, digitalLevel, mer255, "BER", 0, true, u'.', "no lock"},
        {"BER 0", digital, digitalLevel, {36, 0, 0}, "BER", 0, true, u'.', "0.0E+00"},
        {"another field", analogue, level60, locked, "OTHER", 0, true, u'.', ""},
    };
    for (const Case& c : cases) {
        TNBCFieldContext context;
        // A null table is a valid context: CHAN then falls back to the point's name, padded to
        // eight characters instead of four.
        context.Channels = c.withChannels ? &channels : nullptr;
        context.LevelUnit = c.unit;
        context.DecimalSeparator = c.separator;
        EXPECT_EQ(NBCTableFieldValue(c.p, c.q, c.r, QString::fromLatin1(c.field), context), QString::fromUtf8(c.text))
            << c.what;
    }
}

TEST(NBCTableReport, TitleByOriginAndDate)
{
    LanguageScope english(QStringLiteral("en"));
    TNotebookChan09 dated;
    dated.Minute = 7, dated.Hour = 14, dated.Day = 5, dated.Month = 3, dated.Year = 24;
    // Copied from the dated page so that only the year differs, which shows that the year alone
    // marks a page as having no date.
    TNotebookChan09 undated = dated;
    undated.Year = NoDateYear;
    TNotebookChan09 odd = dated;
    odd.Day = 0xFF; // read as a signed byte
    const QString caption = QStringLiteral("3 'Mux'");
    struct Case {
        const char* what;
        const TNotebookChan09& page;
        bool fromFile;
        const char* model;
        QString title;
    };
    // Two conditions decide the title. A page read from a meter of the RQ-32 family gets the
    // caption alone; otherwise a blank follows the caption, and the date line comes after it only
    // if the year is not NoDateYear. The day 0xFF reads as -1 and prints as "-01", the sign
    // standing before two digits.
    const Case cases[] = {
        {"an RQ-31 page", dated, false, "RQ311", caption + " \nfrom 05.03.24 14:07"},
        {"an RQ-32 page from the meter: the caption alone", dated, false, "RQ32C", caption},
        {"the same for RQ32A", dated, false, "RQ32A", caption},
        {"and RQ32T", dated, false, "RQ32T", caption},
        {"an RQ-32 page from a file has its date", dated, true, "RQ32C", caption + " \nfrom 05.03.24 14:07"},
        {"a page without date: a blank, no date line", undated, false, "RQ311", caption + " "},
        {"a file page without date", undated, true, "RQ32C", caption + " "},
        {"date bytes are signed", odd, true, "", caption + " \nfrom -01.03.24 14:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NBCTableTitle(caption, c.page, c.fromFile, QString::fromLatin1(c.model)), c.title) << c.what;
}

class NBCTableLayout : public ::testing::Test {
protected:
    // The context has to be in place before a test calls SetPage, which fills the report from it.
    void SetUp() override { family.FContext = reporttest::TestContext(); }
    // A page table of the Data Logger window for a page.
    static TChanPageTable tableOf(TNotebookChan09 page, const TFreqPlanMap& plans)
    {
        // The page is taken by value because BuildChanTable gets a pointer to it; whatever is done
        // through that pointer stays in this copy and cannot disturb the caller's page.
        TChanPageTable table;
        BuildChanTable(table, &page, &plans, TChanTableContext());
        return table;
    }
    // Owns both templates. SetPage returns a pointer to one of them, so the pointer is good only
    // as long as this fixture.
    TNBCTableReport family;
};

TEST_F(NBCTableLayout, ShortDigitalValuesArePaddedInTheReportsCopyOnly)
{
    LanguageScope english(QStringLiteral("en"));
    loggertest::PageAndPlans pp = loggertest::makePage({A(474.25, 60), D(482, 55), D(490, 50)});
    pp.page.AddPoints.resize(1); // the digital value of the first point only
    // Without a date the title stays on one line, which Memo50 below expects with its trailing
    // blank.
    pp.page.Year = NoDateYear;
    // Taken after the edits above and before SetPage, so the later comparison sees only what the
    // report does.
    const TNotebookChan09 before = pp.page;
    const TChanPageTable table = tableOf(pp.page, pp.plans);
    TLoggerReportView view;
    view.PageCaption = QStringLiteral("3 'Mux'");
    // The view holds just a pointer, so the table must outlive its use by the report.
    view.Table = &table;
    rpt::Report* shown = family.SetPage(pp.page, pp.plans.at(1), false, view, nullptr);
    EXPECT_EQ(shown, &family.NBCTableReport);
    EXPECT_EQ(pp.page, before) << "the page held by the caller is not changed";
    // One stored value is padded to three, one for each point, and the added ones equal
    // NoMeasurement. Both digital rows therefore read "no lock", while the analogue first row
    // shows "-".
    EXPECT_EQ(family.FLoggerPage.AddPoints.size(), 3u);
    EXPECT_EQ(family.FLoggerPage.AddPoints[2], TNotebookChanAddPoint::NoMeasurement);
    const rpt::PreparedReport r = rpt::Prepare(family.NBCTableReport);
    EXPECT_EQ(TextsNamed(r, "Memo100"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(TextsNamed(r, "Memo140"), QStringList({"A", "D", "D"}));
    // "%g" shows a MER of 0.0 dB steps as a whole number.
    EXPECT_EQ(TextsNamed(r, "Memo8"), QStringList({"-", "no lock", "no lock"}));
    EXPECT_EQ(TextsNamed(r, "Memo9"), QStringList({"-", "no lock", "no lock"}));
    // The cell's display format turns the number into "12" without padding, but dashes are no
    // number and keep their five characters.
    EXPECT_EQ(TextsNamed(r, "Memo160"), QStringList({"12", "   --", "   --"}));
    EXPECT_EQ(TextsNamed(r, "Memo130").first(), "474.250");
    EXPECT_EQ(TextsNamed(r, "Memo150"), QStringList({"60", "55", "50"}));
    EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{"TV System: 'B/G'"});
    EXPECT_EQ(TextsNamed(r, "Memo50"), QStringList{"3 'Mux' "});
    EXPECT_EQ(TextsNamed(r, "Memo3"), QStringList{"Head end 3, hall B"});
    EXPECT_EQ(TextsNamed(r, "Memo10"), QStringList{"C/N, dB"});
    EXPECT_EQ(TextsNamed(r, "Memo24"), QStringList{"BER"});
    EXPECT_EQ(TextsNamed(r, "Memo21"), QStringList{"MER, dB"});
}

TEST_F(NBCTableLayout, RowsAreThePointsBothThePageAndThePlanHold)
{
    LanguageScope english(QStringLiteral("en"));
    struct Case {
        int pagePoints;
        int planPoints;
        int rows;
    };
    // The row count is the smaller of the two lengths: 4 and 2 give 2, 2 and 4 give 2, 0 and 3
    // give none. One family shows all four pages in turn, so rows left from the page before would
    // show up too.
    for (const Case& c : {Case{4, 2, 2}, Case{2, 4, 2}, Case{3, 3, 3}, Case{0, 3, 0}}) {
        loggertest::PageAndPlans pp = loggertest::makePage({A(100, 60), A(200, 61), A(300, 62), A(400, 63)});
        pp.page.Points.resize(std::size_t(c.pagePoints));
        pp.plans[1].Points.resize(std::size_t(c.planPoints));
        // An empty view carries no window table, so the short template NBCTableReport2 is the one
        // laid out below.
        family.SetPage(pp.page, pp.plans.at(1), false, {}, nullptr);
        EXPECT_EQ(family.NBCTableReportDataSet.count, c.rows);
        const rpt::PreparedReport r = rpt::Prepare(family.NBCTableReport2);
        EXPECT_EQ(TextsNamed(r, "Memo150").size(), c.rows) << c.pagePoints << "/" << c.planPoints;
        // Past the rows nothing is read.
        family.NBCTableReportDataSet.recNo = c.rows;
        // Records count from 0, so recNo equal to the row count is one past the last. The getter
        // must answer null there instead of indexing the points.
        EXPECT_TRUE(family.NBCTableReportGetValue("LEVEL").isNull());
    }
}

TEST_F(NBCTableLayout, WithoutTheWindowsTableTheShortTemplate)
{
    LanguageScope russian(QStringLiteral("ru"));
    loggertest::PageAndPlans pp = loggertest::makePage({A(474.25, 60, 45, 12), D(482, 55)});
    const TChanPageTable empty;
    TLoggerReportView view;
    view.PageCaption = QStringLiteral("3 'Mux'");
    // A null pointer and a table without rows must lead to the same template. The cast is needed
    // because a braced list in a range-for wants one type for its elements, and a bare nullptr has
    // another.
    for (const TChanPageTable* table : {static_cast<const TChanPageTable*>(nullptr), &empty}) {
        view.Table = table;
        rpt::Report* shown = family.SetPage(pp.page, pp.plans.at(1), true, view, nullptr);
        // An assertion that stops the test, since the pointer is dereferenced next.
        ASSERT_EQ(shown, &family.NBCTableReport2);
        const rpt::PreparedReport r = rpt::Prepare(*shown);
        // An empty list means the short template has no such object: it shows neither the TV
        // system nor the MER column.
        EXPECT_TRUE(TextsNamed(r, "TVS").isEmpty());
        EXPECT_TRUE(TextsNamed(r, "Memo8").isEmpty());
        EXPECT_TRUE(TextsNamed(r, "Memo21").isEmpty());
        // "%2.1f" on the level and the ratios.
        EXPECT_EQ(TextsNamed(r, "Memo150"), QStringList({"60.0", "55.0"}));
        EXPECT_EQ(TextsNamed(r, "Memo160"), QStringList({"12.0", "   --"}));
        EXPECT_EQ(TextsNamed(r, "Memo170"), QStringList({"45.0", "30.0"}));
        // These are Cyrillic letters from the Russian texts; a Latin A typed here looks the same
        // but would not compare equal.
        EXPECT_EQ(TextsNamed(r, "Memo140"), QStringList({"А", "Ц"}));
        EXPECT_EQ(TextsNamed(r, "Memo10"), QStringList{"Н/Ш, дБ"});
        EXPECT_EQ(TextsNamed(r, "Memo6"), QStringList{"Уровень, дБмкВ"});
    }
}

} // namespace
