// The spectrum level table and the marker list: their field texts, the rows
// of a frequency window, the three newspaper columns of a whole sweep, and
// the marker rows in the order of the markers window.
#include "ReportTestSupport.h"

#include "reports/SpectrumTableReport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using reporttest::ItemsNamed;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Checks the spectrum level table and the marker list, first as single field values and then as
// laid-out pages. Frequencies are counted in steps of 1/8 MHz from 40, which is 5 MHz, to 7200,
// which is 900 MHz, and the level of frequency f is stored at index f - 40 in tenths of a unit.
// The ramp made here climbs from 100 to 799 and starts over, so neighbouring rows differ and a
// table shifted by one row is noticed.
std::unique_ptr<TSpectrumLevels> rampLevels()
{
    auto levels = std::make_unique<TSpectrumLevels>();
    for (int i = 0; i < Spectrum::kPoints; ++i)
        (*levels)[std::size_t(i)] = 100 + i % 700;
    return levels;
}

TEST(FreqTableReport, FieldTexts)
{
    auto levels = std::make_unique<TSpectrumLevels>();
    (*levels)[0] = 123;           // 5 MHz
    (*levels)[3770 - 40] = -17;   // a level below 0 in dBmV
    (*levels)[7200 - 40] = 1200;  // 900 MHz
    struct Case {
        int freq;
        int atten;
        const char* field;
        QChar separator;
        const char* text;
    };
    // Frequency 3770 is 3770 / 8 = 471.250 MHz. Its stored level of -17 is -1.7, and an
    // attenuation of 20 adds 200 tenths, so 183 is printed as 18.3. The separator applies to both
    // fields. 39 and 7201 lie one step outside the range at either end.
    const Case cases[] = {
        {40, 0, "FREQ", u'.', "5.000"},
        {40, 0, "LEVEL", u'.', "12.3"},
        {40, 20, "LEVEL", u'.', "32.3"},
        {40, 40, "LEVEL", u',', "52,3"},
        {3770, 0, "FREQ", u',', "471,250"},
        {3770, 0, "LEVEL", u'.', "-1.7"},
        {3770, 20, "LEVEL", u'.', "18.3"},
        {7200, 0, "LEVEL", u'.', "120.0"},
        {7200, 0, "FREQ", u'.', "900.000"},
        // Outside the levels the display holds: no level.
        {39, 0, "LEVEL", u'.', ""},
        {7201, 0, "LEVEL", u'.', ""},
        {3770, 0, "OTHER", u'.', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreqTableFieldValue(*levels, c.freq, c.atten, QString::fromLatin1(c.field), c.separator),
                  QString::fromLatin1(c.text))
            << c.freq << " " << c.field << " " << c.atten;
}

class FreqTableLayout : public ::testing::Test {
protected:
    void SetUp() override { family.FContext = reporttest::TestContext(); }
    rpt::PreparedReport prepare(int from, int to, int atten)
    {
        // The family is given a bare pointer, so the levels have to live as long as it does. They
        // are declared before it and are therefore destroyed after it.
        family.SetSpectrum(levels.get(), from, to, atten);
        return rpt::Prepare(family.FreqTableReport);
    }
    std::unique_ptr<TSpectrumLevels> levels = rampLevels();
    TFreqTableReport family;
};

TEST_F(FreqTableLayout, WindowOf470To478MHzHas65Rows)
{
    LanguageScope english(QStringLiteral("en"));
    // Both ends belong to the window, so 3760 to 3824 gives 3824 - 3760 + 1 = 65 rows.
    const rpt::PreparedReport r = prepare(3760, 3824, 20);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{"Levels in the frequency range:\n 470.000-478.000 MHz"});
    EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{"TV System: 'B/G'"});
    const QStringList freqs = TextsNamed(r, "Memo7");
    const QStringList values = TextsNamed(r, "Memo4");
    ASSERT_EQ(freqs.size(), 65);
    ASSERT_EQ(values.size(), 65);
    EXPECT_EQ(freqs.first(), "470.000");
    EXPECT_EQ(freqs[1], "470.125");
    EXPECT_EQ(freqs.last(), "478.000");
    // Each level is the stored one plus the attenuation.
    for (int i = 0; i < 65; ++i) {
        // The first row reads index 3720, where the ramp holds 100 + 220 = 320; with 200 tenths of
        // attenuation that prints as 52.0.
        const int stored = (*levels)[std::size_t(3760 + i - 40)];
        ASSERT_EQ(values[i], QString::number((stored + 200) / 10.0, 'f', 1)) << i;
    }
    EXPECT_EQ(TextsNamed(r, "Memo3").first(), "Frequency, MHz");
    EXPECT_EQ(TextsNamed(r, "Memo6").first(), "Level, dBµV");
}

TEST_F(FreqTableLayout, WholeSweepFlowsDownThreeColumnsWithTheirHeadings)
{
    LanguageScope russian(QStringLiteral("ru"));
    family.FContext.levelUnit = 2;
    family.FContext.decimalSeparator = u',';
    const rpt::PreparedReport r = prepare(40, 7200, 0);
    ASSERT_GT(r.pageCount(), 30);
    // Runs on through the whole report and is not set back for a new page, so a row lost or
    // repeated at a page break is caught.
    int row = 0;
    for (const rpt::LaidPage& p : r.pages) {
        // A heading at the top of each column, the level heading in the
        // unit in use; every page but the last has all three columns.
        const auto headings = ItemsNamed(p, "Memo6");
        // The last page is recognised by its address, so the loop has to go over the pages by
        // reference.
        if (&p != &r.pages.back()) {
            ASSERT_EQ(headings.size(), 3u);
        }
        ASSERT_GE(headings.size(), 1u);
        EXPECT_EQ(headings[0]->object.text, "Уровень, дБм");
        int columns = 0;
        // Starts to the left of any column, so the first row of each page opens a column. A change
        // of the left edge then means the next column, which must lie further right.
        double columnX = -1;
        double lastY = -1;
        for (const rpt::LaidItem* i : ItemsNamed(p, "Memo7")) {
            // Rows run down a column, then on at the top of the next.
            ASSERT_EQ(i->row, row++);
            if (i->object.rect.left() != columnX) {
                EXPECT_GT(i->object.rect.left(), columnX);
                columnX = i->object.rect.left();
                ++columns;
            } else {
                EXPECT_GT(i->object.rect.top(), lastY);
            }
            lastY = i->object.rect.top();
        }
        // A heading is printed only for a column that has rows, which matters on the last page,
        // where the rows may end early.
        EXPECT_EQ(int(headings.size()), columns);
    }
    // 7200 - 40 + 1 steps, both ends included.
    EXPECT_EQ(row, 7161);
    const QStringList freqs = TextsNamed(r, "Memo7");
    EXPECT_EQ(freqs.first(), "5,000");
    EXPECT_EQ(freqs.last(), "900,000");
    EXPECT_EQ(TextsNamed(r, "Memo9").last(), QStringLiteral("Страница %1").arg(r.pageCount()));
}

TEST_F(FreqTableLayout, AnEmptyWindowPrintsNoRows)
{
    LanguageScope english(QStringLiteral("en"));
    // The end lies one step before the start, so the row count is 0. The page itself is still
    // produced.
    const rpt::PreparedReport r = prepare(500, 499, 0);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_TRUE(TextsNamed(r, "Memo7").isEmpty());
    // Without levels the count is 0 even though the range alone would give 7161 rows, and asking
    // for a field returns an invalid value instead of reading through the null pointer.
    family.SetSpectrum(nullptr, 40, 7200, 0);
    EXPECT_EQ(family.FreqTableReportDS.count, 0);
    EXPECT_FALSE(family.FreqTableReportGetValue("LEVEL").isValid());
}

TEST(LabelsReport, MarkerRowsAsTheWindowShowsThem)
{
    LanguageScope english(QStringLiteral("en"));
    TLabelsReport family;
    family.FContext = reporttest::TestContext();
    std::vector<TMarkerRow> rows;
    // The marker numbers run down from 35 to 1 while the frequencies run up from 100.125, so a
    // report that sorted its rows by number would fail the comparison below.
    for (int i = 0; i < 35; ++i)
        rows.push_back({QString::number(35 - i), QStringLiteral("%1.125").arg(100 + i), QStringLiteral("%1.5").arg(i)});
    family.SetMarkers(rows);
    const rpt::PreparedReport r = rpt::Prepare(family.LabelsReport);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{"Frequency markers"});
    EXPECT_EQ(TextsNamed(r, "Memo5"), QStringList{"Head end 3, hall B"});
    EXPECT_EQ(TextsNamed(r, "Memo7").first(), "Num.");
    EXPECT_EQ(TextsNamed(r, "Memo2").first(), "Level, dBµV");
    const QStringList n = TextsNamed(r, "Memo3");
    const QStringList f = TextsNamed(r, "Memo4");
    const QStringList l = TextsNamed(r, "Memo6");
    ASSERT_EQ(n.size(), 35);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(n[i], rows[std::size_t(i)].N);
        EXPECT_EQ(f[i], rows[std::size_t(i)].Freq);
        EXPECT_EQ(l[i], rows[std::size_t(i)].Level);
    }
    EXPECT_EQ(TextsNamed(r, "Memo12"), QStringList{"Tarvel    Device: RQ311 1234/5678   05.03.24 14:07:09"});
    // No markers: the headings alone.
    family.SetMarkers({});
    // The same family is prepared again after its rows were replaced, so rows left over from the
    // first report would show here.
    const rpt::PreparedReport empty = rpt::Prepare(family.LabelsReport);
    EXPECT_EQ(TextsNamed(empty, "Memo1"), QStringList{"Frequency, MHz"});
    EXPECT_TRUE(TextsNamed(empty, "Memo3").isEmpty());
}

} // namespace
