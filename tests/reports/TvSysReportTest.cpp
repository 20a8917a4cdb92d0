// The TV system report: its field texts and the laid-out report of the
// emulator's TV system.
#include "ReportTestSupport.h"

#include "platform/report/ReportPaint.h"
#include "reports/TvSysReport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using reporttest::ItemsNamed;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Takes freq and band in eighths of a MHz: 3770 is 471.25 MHz and 64 is 8 MHz. The casts keep 16
// bits of freq and 8 bits of band, so a carrier above 65535 or a band above 255 would wrap without
// notice.
TSysChannel channel(int freq, int band, const char* name)
{
    TSysChannel c;
    c.Freq = uint16_t(freq);
    c.Band = uint8_t(band);
    c.setNameText(QString::fromLatin1(name));
    return c;
}

// Comparing doubles exactly works because eighths of this size have an exact binary form. The
// negative cases rule out unsigned or truncating division: -9 has to give -1.125, not -1. 65535 is
// the largest carrier that the 16-bit Freq can hold.
TEST(TvSysReport, EighthsToMHz)
{
    struct Case {
        int eighths;
        double mhz;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0.125}, Case{7, 0.875}, Case{8, 1}, Case{3770, 471.25},
                          Case{7200, 900}, Case{65535, 8191.875}, Case{-1, -0.125}, Case{-9, -1.125}})
        EXPECT_EQ(EighthsToMHz(c.eighths), c.mhz) << c.eighths;
}

TEST(TvSysReport, FieldTexts)
{
    TTvSysInfo sys;
    sys.AudioShift = 52; // 6.5 MHz
    struct Case {
        TSysChannel channel;
        const char* field;
        QChar separator;
        const char* text;
    };
    const TSysChannel ch21 = channel(3770, 64, "21");
    // The band starts 1.25 MHz below the vision carrier and ends one channel width above its
    // start: 471.25 - 1.25 = 470, then 470 + 64 / 8 = 478. In the same way 389 / 8 - 1.25 =
    // 47.375, and for LOW 1 - 1.25 = -0.25. Outer spaces of the name are dropped, and an unknown
    // field gives an empty text.
    const Case cases[] = {
        {ch21, "FREQ", u'.', "471.250"},
        {ch21, "FBAND", u'.', "470.000 - 478.000"},
        {ch21, "WIDTH", u'.', "8.000"},
        {ch21, "SHIFT", u'.', "6.500"},
        {ch21, "COMMENT", u'.', "21"},
        {ch21, "FBAND", u',', "470,000 - 478,000"},
        {ch21, "SHIFT", u',', "6,500"},
        // A carrier of an odd eighth, a 7 MHz band.
        {channel(389, 56, "E2"), "FBAND", u'.', "47.375 - 54.375"},
        // A band starting below 0 MHz keeps its sign.
        {channel(8, 8, "LOW"), "FBAND", u'.', "-0.250 - 0.750"},
        // All four name characters, no terminator, nothing after them.
        {channel(3770, 64, "ABCD"), "COMMENT", u'.', "ABCD"},
        {channel(3770, 64, " 5 "), "COMMENT", u'.', "5"},
        {ch21, "OTHER", u'.', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVSysFieldValue(sys, c.channel, c.field, c.separator), QString::fromLatin1(c.text))
            << c.field << " " << c.text;
}

// The value is an invalid variant, not an empty text, whenever the cursor has no channel under it:
// before SetSystem, and after one step past the single channel. SetSystem leaves the cursor on the
// first channel, so the value can be read straight away.
TEST(TvSysReport, ValuesOfAnEmptyOrEndedCursor)
{
    TTVSysReport family;
    EXPECT_FALSE(family.TVSysReportGetValue("FREQ").isValid());
    TTvSysInfo sys;
    sys.Channels = {channel(3770, 64, "21")};
    family.SetSystem(&sys);
    EXPECT_EQ(family.TVSysDataset.count, 1);
    EXPECT_EQ(family.TVSysReportGetValue("FREQ").toString(), "471.250");
    family.TVSysDatasetNext();
    EXPECT_FALSE(family.TVSysReportGetValue("FREQ").isValid());
}

// A family with the context a report window would give it.
class TvSysLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        family.FContext.subHeading = QStringLiteral("Head end 3, hall B");
        family.FContext.deviceModel = QStringLiteral("RQ311");
        family.FContext.serialNumbers = QStringLiteral("1234/5678");
        // A fixed clock makes the page footer comparable as a whole text; this one prints as
        // 05.03.24 14:07:09.
        family.FContext.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        family.FContext.fontFamily = QStringLiteral("DejaVu Sans");
        family.FContext.decimalSeparator = u'.';
    }
    // Sets the system again on each call, before the layout runs, so a test may change sys or
    // FContext and lay out the same family once more.
    rpt::PreparedReport prepare(const TTvSysInfo& sys)
    {
        family.SetSystem(&sys);
        return rpt::Prepare(family.TVSysReport);
    }
    TTVSysReport family;
};

TEST_F(TvSysLayout, EmulatorSystemOnThreePages)
{
    LanguageScope english(QStringLiteral("en"));
    const TTvSysInfo sys = reporttest::ReadEmulatorTvSystem();
    // The page and row counts below hold only for this table, so a changed emulator table ends the
    // test here.
    ASSERT_EQ(sys.Channels.size(), 101u);
    ASSERT_EQ(sys.nameText(), "B/G");
    const rpt::PreparedReport r = prepare(sys);
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{"TV system: 'B/G'"});
    EXPECT_EQ(TextsNamed(r, "Memo5"), QStringList{"Head end 3, hall B"});
    // The headings on every page, the page footer on every page.
    EXPECT_EQ(TextsNamed(r, "Memo2"), QStringList(3, QStringLiteral("Vision carrier, MHz")));
    EXPECT_EQ(TextsNamed(r, "Memo15"), QStringList({"Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(TextsNamed(r, "Memo12"),
              QStringList(3, QStringLiteral("Tarvel    Device: RQ311 1234/5678   05.03.24 14:07:09")));
    // One row per channel, in order, each field of its own channel.
    const QStringList names = TextsNamed(r, "Memo120");
    // first() and last() need a list that is not empty, so a wrong row count stops the test before
    // they are called.
    ASSERT_EQ(names.size(), 101);
    EXPECT_EQ(names.first(), "E2");
    EXPECT_EQ(names.last(), "69");
    const QStringList freqs = TextsNamed(r, "Memo1");
    EXPECT_EQ(freqs.first(), "48.250");
    EXPECT_EQ(freqs.last(), "855.250");
    const QStringList bands = TextsNamed(r, "Memo140");
    // First row: 48.25 - 1.25 = 47 and a width of 7 gives 54. Last row: 855.25 - 1.25 = 854 and a
    // width of 8 gives 862.
    EXPECT_EQ(bands.first(), "47.000 - 54.000");
    EXPECT_EQ(bands.last(), "854.000 - 862.000");
    EXPECT_EQ(TextsNamed(r, "Memo16").first(), "7.000");
    EXPECT_EQ(TextsNamed(r, "Memo16").last(), "8.000");
    EXPECT_EQ(TextsNamed(r, "Memo17"), QStringList(101, QStringLiteral("5.500")));
    // Rows stay above the page footer; the next page's rows follow on.
    int rows = 0;
    // The counter is not reset between pages: row numbers must run from 0 to 100 through the whole
    // report, so a row lost or repeated at a page break fails here.
    for (const rpt::LaidPage& p : r.pages) {
        const auto footer = ItemsNamed(p, "Memo18");
        ASSERT_EQ(footer.size(), 1u);
        for (const rpt::LaidItem* i : ItemsNamed(p, "Memo120")) {
            EXPECT_EQ(i->row, rows++);
            // The small tolerance lets a row end exactly on the footer's top edge despite
            // floating-point rounding.
            EXPECT_LE(i->object.rect.bottom(), footer[0]->object.rect.top() + 1e-9);
        }
    }
    EXPECT_EQ(rows, 101);
}

TEST_F(TvSysLayout, RussianTexts)
{
    LanguageScope russian(QStringLiteral("ru"));
    TTvSysInfo sys = reporttest::ReadEmulatorTvSystem();
    // Three rows fit on one page, so each heading and footer text is expected just once.
    sys.Channels.resize(3);
    family.FContext.subHeading.clear();
    const rpt::PreparedReport r = prepare(sys);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{"ТВ система: 'B/G'"});
    EXPECT_EQ(TextsNamed(r, "Memo7"), QStringList{"Канал"});
    EXPECT_EQ(TextsNamed(r, "Memo11"), QStringList{"Ширина канала, МГц"});
    EXPECT_EQ(TextsNamed(r, "Memo15"), QStringList{"Страница 1"});
    EXPECT_EQ(TextsNamed(r, "Memo12"),
              QStringList{"Tarvel    Прибор: RQ311 1234/5678   05.03.24 14:07:09"});
    // Every text the report prints is in the report font.
    for (const rpt::LaidItem& i : r.pages[0].items) {
        if (i.object.kind == rpt::ObjectKind::Text) {
            EXPECT_EQ(i.object.font.family(), "DejaVu Sans") << i.object.name.toStdString();
        }
    }
}

// Without channels the column headings (Memo7) go as well as the rows, yet one page is still laid
// out and keeps its footer. The title takes the system name without its outer spaces.
TEST_F(TvSysLayout, SystemWithoutChannelsPrintsTitleAndSubHeadingOnly)
{
    LanguageScope english(QStringLiteral("en"));
    TTvSysInfo sys;
    sys.setNameText(QStringLiteral("  Empty  "));
    const rpt::PreparedReport r = prepare(sys);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{"TV system: 'Empty'"});
    EXPECT_EQ(TextsNamed(r, "Memo5").size(), 1);
    EXPECT_TRUE(TextsNamed(r, "Memo7").isEmpty());
    EXPECT_TRUE(TextsNamed(r, "Memo120").isEmpty());
    EXPECT_EQ(TextsNamed(r, "Memo15"), QStringList{"Page 1"});
}

TEST_F(TvSysLayout, LongSubHeadingPushesTheTableDown)
{
    LanguageScope english(QStringLiteral("en"));
    TTvSysInfo sys;
    sys.Channels = {channel(3770, 64, "21")};
    family.FContext.subHeading.clear();
    // The prepared report is a temporary that lives only to the end of this statement, so the
    // position is taken out as a plain number instead of keeping the item pointer.
    const double plain = ItemsNamed(prepare(sys).pages[0], "Memo7")[0]->object.rect.top();
    family.FContext.subHeading = QStringLiteral("Line one\nLine two\nLine three");
    const double three = ItemsNamed(prepare(sys).pages[0], "Memo7")[0]->object.rect.top();
    EXPECT_GT(three, plain);
}

// The report of the emulator's TV system as a PDF file, in both languages;
// TARVEL_REPORT_OUT names a folder that keeps the files for a look.
TEST_F(TvSysLayout, EmulatorSystemAsPdf)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QString folder = qEnvironmentVariable("TARVEL_REPORT_OUT");
    if (folder.isEmpty())
        folder = tmp.path();
    const TTvSysInfo sys = reporttest::ReadEmulatorTvSystem();
    for (const char* language : {"ru", "en"}) {
        // Ends with each pass, so one language is given back before the next is set.
        LanguageScope scope(QString::fromLatin1(language));
        const rpt::PreparedReport r = prepare(sys);
        const QString file = folder + QStringLiteral("/tvsystem-") + language + QStringLiteral(".pdf");
        // An empty result means the file was written; any other text fails the assertion and is
        // shown by it.
        ASSERT_EQ(rpt::WritePdf(r, file, {QStringLiteral("TV system"), QStringLiteral("Tarvel"), QString(), QString()}),
                  QString());
        const QByteArray pdf = testsupport::readFile(file);
        ASSERT_TRUE(pdf.startsWith("%PDF-")) << language;
        // The character after "/Page" is part of each pattern so that the page tree's "/Type
        // /Pages" is not counted as a page.
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3) << language;
    }
}

} // namespace
