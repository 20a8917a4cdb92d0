/*
 * Checks how a stored page of measured channels becomes the text rows of the channel table. Most
 * tests make a page and its plans with makePage, change them, run BuildChanTable and compare
 * cells, row counts and marks; ShowTemplate and the caption functions are tested without a page.
 * The build takes the unit, the decimal separator and the channel list from the fixture's context,
 * so a test sets these before it calls build.
 */
#include "datalogger/ChanPageTable.h"
#include "datalogger/LoggerTestSupport.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace loggertest;

class ChanPageTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
        channels = sampleChannels();
        context.Channels = &channels;
    }
    // Takes the page by non-const reference because the build may resize the page's AddPoints.
    TChanPageTable build(PageAndPlans& pp)
    {
        TChanPageTable table;
        BuildChanTable(table, &pp.page, &pp.plans, context);
        return table;
    }
    static QStringList subItems(const TChanTableRow& row)
    {
        QStringList out;
        for (const QString& s : row.SubItems)
            out << s;
        return out;
    }

    ChannelTable channels;
    TChanTableContext context;
};

TEST_F(ChanPageTableTest, RowTextsInEachUnit)
{
    struct Case {
        Point point;
        int unit;
        QChar separator;
        QStringList cells; // sub-items 0..8
    };
    // The unit shifts the level: 70 stays 70 in unit 0, becomes 70 - 60 = 10 in unit 1 and 70 -
    // 108.8 = -38.8 in unit 2. The dash for a level of 0 is decided before the shift, so a stored
    // 60 shows 0 in unit 1 and not a dash. A first digital value of 0 or 255 turns both MER and
    // BER into "no lock", while 255 in the other two spoils only BER, which reads NAN.
    const Case cases[] = {
        {A(474, 70), 0, u'.', {"21", "", "474.000", "A", " 70", " 12", "45", "-", "-"}},
        {A(474, 70), 1, u'.', {"21", "", "474.000", "A", " 10", " 12", "45", "-", "-"}},
        {A(474, 70), 2, u'.', {"21", "", "474.000", "A", "-38.8", " 12", "45", "-", "-"}},
        {A(474, 77), 2, u',', {"21", "", "474,000", "A", "-31,8", " 12", "45", "-", "-"}},
        {A(474, 0), 0, u'.', {"21", "", "474.000", "A", "  -", " 12", "45", "-", "-"}},
        {A(474, 0), 2, u'.', {"21", "", "474.000", "A", "  -", " 12", "45", "-", "-"}},
        {A(474, 5, 3, -4), 0, u'.', {"21", "", "474.000", "A", "  5", " -4", " 3", "-", "-"}},
        {A(320, 109), 2, u'.', {"S23", "", "320.000", "A", "0.2", " 12", "45", "-", "-"}},
        {A(100.125, -20), 0, u'.', {"", "", "100.125", "A", "-20", " 12", "45", "-", "-"}},
        {D(474.25, 70), 0, u'.', {"21", "", "474.250", "D", " 70", "  -", "30", "36", "2.4E-05"}},
        {D(474.25, 70), 2, u',', {"21", "", "474,250", "D", "-38,8", "  -", "30", "36", "2,4E-05"}},
        {D(480, 60, 30, {0, 0x7F, 0}), 0, u'.', {"22", "", "480.000", "D", " 60", "  -", "30", "no lock", "no lock"}},
        {D(480, 60, 30, {255, 0x7F, 0}), 0, u'.', {"22", "", "480.000", "D", " 60", "  -", "30", "no lock", "no lock"}},
        {D(480, 60, 30, {40, 0x7F, 0}), 1, u'.', {"22", "", "480.000", "D", "  0", "  -", "30", "40", "1.0E+00"}},
        {D(480, 60, 30, {40, 255, 255}), 0, u'.', {"22", "", "480.000", "D", " 60", "  -", "30", "40", "NAN"}},
        {D(1023.875, 60), 0, u'.', {"", "", "1023.875", "D", " 60", "  -", "30", "36", "2.4E-05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.mhz << " MHz, unit " << c.unit);
        PageAndPlans pp = makePage({c.point});
        context.LevelUnit = c.unit;
        context.DecimalSeparator = c.separator;
        const TChanPageTable table = build(pp);
        ASSERT_EQ(table.Rows.size(), 1u);
        EXPECT_EQ(table.Rows[0].Caption, QStringLiteral("1"));
        EXPECT_EQ(subItems(table.Rows[0]), c.cells);
        EXPECT_EQ(table.Rows[0].OverlayIndex, 0);
    }
}

// One 16-bit word of the plan gives both frequency and type. In these cases the low ten bits are
// whole MHz, bits 10 to 12 add eighths and the top bit makes the type D: 0x09DA is 474 plus 2
// eighths, so 474.250, and 0x1C05 is 5 plus 7 eighths, so 5.875.
TEST_F(ChanPageTableTest, FrequencyWordsAndNames)
{
    struct Case {
        std::uint16_t word;
        const char* frequency;
        const char* type;
    };
    for (const Case c : {Case{0x01DA, "474.000", "A"}, Case{0x81DA, "474.000", "D"}, Case{0x09DA, "474.250", "A"},
                         Case{0x0028, " 40.000", "A"}, Case{0x1C05, "  5.875", "A"}}) {
        PageAndPlans pp = makePage({A(474, 70)});
        // The word is changed in the plan and not in the page, so a matching cell shows that the
        // plan supplies it.
        pp.plans[1].Points[0].Freq = c.word;
        pp.plans[1].Points[0].setNameText(QStringLiteral("Кабель-1"));
        const TChanPageTable table = build(pp);
        ASSERT_EQ(table.Rows.size(), 1u);
        EXPECT_EQ(table.Rows[0].Cell(ctcFrequency), QString::fromLatin1(c.frequency)) << c.word;
        EXPECT_EQ(table.Rows[0].Cell(ctcType), QString::fromLatin1(c.type)) << c.word;
        EXPECT_EQ(table.Rows[0].Cell(ctcName), QStringLiteral("Кабель-1"));
    }

    // Translated type texts come from the program-wide texts.
    auto ru = std::make_shared<MemIniFile>();
    ru->setText(QStringLiteral("[ru]\r\nA=А\r\nD=Ц\r\nno lock=нет захвата\r\n"));
    SetLanguageTable(QStringLiteral("ru"), ru);
    // The language table must be set before this call, and the page built after it, as the cells
    // hold finished text.
    TranslateGlobalTexts();
    PageAndPlans pp = makePage({A(474, 70), D(482, 60, 30, TNotebookChanAddPoint::NoMeasurement)});
    const TChanPageTable table = build(pp);
    EXPECT_EQ(table.Rows[0].Cell(ctcType), QStringLiteral("А"));
    EXPECT_EQ(table.Rows[1].Cell(ctcType), QStringLiteral("Ц"));
    EXPECT_EQ(table.Rows[1].Cell(ctcMER), QStringLiteral("нет захвата"));
    // The fixture has no TearDown, so the Russian texts are removed here to keep them out of other
    // suites.
    SetLanguageTable(QString(), nullptr);
    ResetGlobalTexts();
}

// Plan and page limit the rows: 3 points against 2 give 2 rows. Digital values do not shorten the
// table but are padded or cut to fit.
TEST_F(ChanPageTableTest, RowCountIsTheShortestOfPlanPageAndDigitalValues)
{
    // A plan with more points than the page.
    PageAndPlans longPlan = makePage({A(100, 70), A(200, 71), A(300, 72)});
    longPlan.page.Points.resize(2);
    EXPECT_EQ(build(longPlan).Rows.size(), 2u);

    // A page with more points than the plan.
    PageAndPlans longPage = makePage({A(100, 70), A(200, 71), A(300, 72)});
    longPage.plans[1].Points.resize(1);
    EXPECT_EQ(build(longPage).Rows.size(), 1u);

    // Missing digital values are made up as "no measurement" in the page
    // itself, so its digital rows read "no lock"; a surplus is dropped.
    PageAndPlans missing = makePage({D(474, 60), D(482, 61), A(490, 62)});
    // The build fills in the last two values, even for the analogue third point, whose MER cell
    // stays a dash.
    missing.page.AddPoints.resize(1);
    const TChanPageTable t = build(missing);
    ASSERT_EQ(t.Rows.size(), 3u);
    EXPECT_EQ(t.Rows[0].Cell(ctcMER), QStringLiteral("36"));
    EXPECT_EQ(t.Rows[1].Cell(ctcMER), QStringLiteral("no lock"));
    EXPECT_EQ(t.Rows[1].Cell(ctcBER), QStringLiteral("no lock"));
    EXPECT_EQ(t.Rows[2].Cell(ctcMER), QStringLiteral("-"));
    EXPECT_EQ(missing.page.AddPoints.size(), 3u);
    EXPECT_EQ(missing.page.AddPoints[2], TNotebookChanAddPoint::NoMeasurement);
    missing.page.AddPoints.resize(7);
    build(missing);
    EXPECT_EQ(missing.page.AddPoints.size(), 3u);

    // Without MER and BER both cells hold "-".
    context.ShowMerBer = false;
    PageAndPlans digital = makePage({D(474, 60)});
    const TChanPageTable noMer = build(digital);
    EXPECT_EQ(noMer.Rows[0].Cell(ctcMER), QStringLiteral("-"));
    EXPECT_EQ(noMer.Rows[0].Cell(ctcBER), QStringLiteral("-"));
    EXPECT_EQ(noMer.Rows[0].Cell(ctcFiller), QString());
}

TEST_F(ChanPageTableTest, MissingPageOrPlan)
{
    PageAndPlans pp = makePage({A(474, 70), A(482, 71)});
    TChanPageTable table = build(pp);
    ASSERT_EQ(table.Rows.size(), 2u);
    table.Rows[0].OverlayIndex = ctcLevel;
    table.Records.BadChannels.push_back({});
    table.Records.CheckResults[3] = 1;

    // No plan under the page's plan number: an empty table, the page shown.
    pp.page.PlanIndex = 4;
    // An unknown plan is no error. HasPage tells this empty table from the one left by a missing
    // page, which throws.
    BuildChanTable(table, &pp.page, &pp.plans, context);
    EXPECT_TRUE(table.Rows.empty());
    EXPECT_TRUE(table.HasPage);
    EXPECT_EQ(table.Records.BadChannelCount(), 0);
    EXPECT_EQ(table.Records.CheckResults[3], 0);

    // Plan index 255 is plan 0.
    pp.page.PlanIndex = 255;
    pp.plans[0] = pp.plans[1];
    BuildChanTable(table, &pp.page, &pp.plans, context);
    EXPECT_EQ(table.Rows.size(), 2u);

    // No page or no plan map: the translated error, nothing shown.
    for (int which = 0; which < 2; ++which) {
        // Fills the table before each failing call; otherwise the second pass would start empty
        // and prove nothing about clearing.
        BuildChanTable(table, &pp.page, &pp.plans, context);
        try {
            BuildChanTable(table, which == 0 ? nullptr : &pp.page, which == 0 ? &pp.plans : nullptr, context);
            ADD_FAILURE() << "no error";
        } catch (const TChanTableError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("TNBTableVF::Build: Bad params!"));
        }
        EXPECT_TRUE(table.Rows.empty());
        EXPECT_FALSE(table.HasPage);
    }

    // A new build starts without the marks of the previous page.
    BuildChanTable(table, &pp.page, &pp.plans, context);
    table.Rows[1].OverlayIndex = ctcCN;
    BuildChanTable(table, &pp.page, &pp.plans, context);
    EXPECT_EQ(table.Rows[1].OverlayIndex, 0);
    ClearChanTable(table);
    EXPECT_TRUE(table.Rows.empty());
}

TEST_F(ChanPageTableTest, TemplateValuesInEachUnit)
{
    // The first and fifth bytes are read as signed: 0xC4 is 196 - 256 = -60 and 0x81 is 129 - 256
    // = -127. Values 5 to 11 are a half-byte plus a base, low half first: 0x2F gives 15 + 5 = 20
    // and 2 + 5 = 7.
    std::array<std::uint8_t, 10> bytes = {0xC4, 80, 10, 20, 0x81, 0x55, 0x2F, 0xF0, 0xA3, 0};
    const TCheckTemplate t = TCheckTemplate::readFrom(bytes.data());
    struct Case {
        int unit;
        QChar separator;
        QStringList values;
    };
    // Values 0, 1 and 10 are levels and follow the unit: 85 becomes 85 - 60 = 25 or 85 - 108.8 =
    // -23.8. The others stay the same.
    const Case cases[] = {
        {0, u'.', {"-60", "80", "10", "20", "-127", "15", "12", "20", "7", "2", "85", "29"}},
        {1, u'.', {"-120", "20", "10", "20", "-127", "15", "12", "20", "7", "2", "25", "29"}},
        {2, u',', {"-168,8", "-28,8", "10", "20", "-127", "15", "12", "20", "7", "2", "-23,8", "29"}},
    };
    for (const Case& c : cases) {
        std::array<QString, CheckCriterionCount> values;
        ShowTemplate(t, c.unit, c.separator, values);
        QStringList got(values.begin(), values.end());
        EXPECT_EQ(got, c.values) << "unit " << c.unit;
    }

    // The all-zero template.
    std::array<QString, CheckCriterionCount> values;
    // Zero bytes leave the bare bases 10, 7, 5, 5, 2, 70 and 26, with 70 shown as 70 - 108.8 =
    // -38.8.
    ShowTemplate(TCheckTemplate(), 2, u'.', values);
    EXPECT_EQ(QStringList(values.begin(), values.end()),
              (QStringList{"-108.8", "-108.8", "0", "0", "0", "10", "7", "5", "5", "2", "-38.8", "26"}));

    // Without a unit the level rows keep their texts.
    values.fill(QStringLiteral("old"));
    // Values that do not depend on the unit are still written, so the array can hold new and
    // earlier texts side by side after such a call.
    ShowTemplate(t, -1, u'.', values);
    EXPECT_EQ(values[0], QStringLiteral("old"));
    EXPECT_EQ(values[1], QStringLiteral("old"));
    EXPECT_EQ(values[10], QStringLiteral("old"));
    EXPECT_EQ(values[2], QStringLiteral("10"));
    EXPECT_EQ(values[11], QStringLiteral("29"));
}

// The unit number picks the level caption as it picks the shift: 0 is dBµV, 1 is dBmV and 2 is
// dBm.
TEST_F(ChanPageTableTest, Captions)
{
    const QStringList columns = ChanTableColumnCaptions(1);
    ASSERT_EQ(columns.size(), ChanTableColumnCount);
    EXPECT_EQ(columns[ctcNum], TxtNum.text());
    EXPECT_EQ(columns[ctcLevel], TxtLevelDBmV.text());
    EXPECT_EQ(columns[ctcMER], QStringLiteral("MER, dB"));
    EXPECT_EQ(columns[ctcBER], QStringLiteral("BER"));
    EXPECT_TRUE(columns[ctcFiller].isEmpty());
    EXPECT_EQ(ChanTableColumnCaptions(2)[ctcLevel], TxtLevelDBm.text());

    const QStringList params = TemplateParameterCaptions(2);
    ASSERT_EQ(params.size(), CheckCriterionCount);
    EXPECT_EQ(params[0], QStringLiteral("Vmin, dBm"));
    EXPECT_EQ(params[10], QStringLiteral("Ldig_max, dBm"));
    EXPECT_EQ(params[9], QStringLiteral("dL (next Ch), dB"));
    EXPECT_EQ(TemplateParameterCaptions(0)[1], QStringLiteral("Vmax, dBµV"));
}

} // namespace
