/*
 * Compares the two exports of the channel diagram, a tab-separated text and a semicolon table,
 * with the exact expected output. The fixture fills one context and three columns before each
 * test, and both builders take that same pair. Tests then change single fields, such as the unit
 * or the plan name, and look at the part of the output that depends on them. The language table is
 * shared by the whole process, so the fixture empties it first and the test that loads languages
 * empties it again.
 */
#include "common/TestSupport.h"
#include "displays/DiagramExport.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

namespace {

class DiagramExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no language table the titles come out as their keys, such as
        // TChanalsDisplay.MSG1_1, which the expected texts rely on.
        ResetGlobalTexts();
        SetLanguageTable(QString(), nullptr);
        ctx.title = QStringLiteral("Tarvel");
        ctx.now = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1));
        ctx.deviceType = QStringLiteral("RQ311");
        ctx.serial = QString(); // no serial number read
        // The blanks around the plan and system names must be trimmed: " Main " is expected as
        // 'Main'.
        ctx.planName = QStringLiteral(" Main ");
        ctx.tvSystem = QStringLiteral(" D/K ");
        ctx.levelUnit = 0;
        // An analogue column with both ratios, a digital one with a stored V/A
        // and an unmeasured C/N.
        columns = {
            {1005, QStringLiteral("S8"), QStringLiteral("P1"), false, -125, 123, 123},
            {3794, QStringLiteral("21"), QStringLiteral("P2"), true, 635, 300, 0xFFFF},
            {3858, QString(), QString(), false, 0, 0xFFFF, 0},
        };
    }
    DiagramExportContext ctx;
    // Frequencies count in eighths of a MHz, so 1005 prints as 125.625; levels and ratios count in
    // tenths. A ratio of 0xFFFF prints as a dash, but 0 is a value and prints as 0.0.
    std::vector<DiagramExportColumn> columns;
};

} // namespace

TEST_F(DiagramExportTest, TextTable)
{
    // The digital column holds a V/A of 300, yet its cell must show a dash and not 30.0.
    const QString expected = QStringLiteral(
        "Tarvel\r\n"
        "Data of the channel diagram from 07.03.2024 09:05:01\r\n"
        "Device: RQ311 ErrorSerial\r\n"
        "\r\n"
        "Frequency plan: 'Main'\r\n"
        "TV System: 'D/K'\r\n"
        "\r\n"
        "TChanalsDisplay.MSG1_1\r\n"
        "                       \t                    TChanalsDisplay.MSG1_2mkv\r\n"
        "  1\t  S8\t     P1\t 125.625   A\t-12.5\t     12.3\t        12.3\r\n"
        "  2\t  21\t     P2\t 474.250   D\t 63.5\t        -\t           -\r\n"
        "  3\t    \t       \t 482.250   A\t  0.0\t        -\t         0.0\r\n");
    const QByteArray bytes = DiagramExport::BuildText(columns, ctx);
    EXPECT_EQ(bytes, AnsiCodec::encodeUtf16LeBom(expected));
    // Checks the byte order mark on its own, because the expected bytes above come from the codec
    // as well.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
}

TEST_F(DiagramExportTest, SemicolonTable)
{
    const QByteArray expected(
        "Tarvel\r\n"
        "Data of the channel diagram from 07.03.2024 09:05:01\r\n"
        "Device: RQ311 ErrorSerial\r\n"
        "\r\n"
        "Frequency plan: 'Main'\n\r TV System: 'D/K'\r\n"
        "\r\n"
        "TChanalsDisplay::MSG2_1\r\n"
        "TChanalsDisplay::MSG2_2mkv\r\n"
        "       1;          S8;          P1; 125.625;       A;   -12.5;    12.3;    12.3\r\n"
        "       2;          21;          P2; 474.250;       D;    63.5;       -;       -\r\n"
        "       3;            ;            ; 482.250;       A;     0.0;       -;     0.0\r\n");
    EXPECT_EQ(DiagramExport::BuildCsv(columns, ctx), expected);
}

TEST_F(DiagramExportTest, UnitLinesAndTheMicroSign)
{
    columns.clear();
    ctx.levelUnit = 1;
    QString text = AnsiCodec::decodeFile(DiagramExport::BuildText(columns, ctx));
    EXPECT_TRUE(text.endsWith(QStringLiteral("TChanalsDisplay.MSG1_1\r\n\t") + QString(43, u' ')
                              + QStringLiteral("TChanalsDisplay.MSG1_2mv\r\n")));
    ctx.levelUnit = 7; // no unit: no title lines
    text = AnsiCodec::decodeFile(DiagramExport::BuildText(columns, ctx));
    EXPECT_TRUE(text.endsWith(QStringLiteral("TV System: 'D/K'\r\n\r\n")));

    // The unit line holds the code page's own byte for "µ".
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("en"));
    ctx.levelUnit = 0;
    // The escape \xB5 ends before the V, since V is no hex digit.
    EXPECT_TRUE(DiagramExport::BuildCsv(columns, ctx).endsWith(";;;MHz;;dB\xB5V;dB;dB;\r\n"));
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("ru"));
    EXPECT_TRUE(DiagramExport::BuildCsv(columns, ctx).contains(
        AnsiCodec::encode(QStringLiteral("Прибор: RQ311 Нет серийного номера\r\n"))));
    SetLanguageTable(QString(), nullptr);
}

TEST_F(DiagramExportTest, HeaderAloneWithoutColumnsAndPlan)
{
    columns.clear();
    // A plan name without a value drops its whole line, so the TV system follows the blank line.
    ctx.planName.reset();
    ctx.serial = QStringLiteral("0042");
    ctx.decimalSeparator = u',';
    const QByteArray csv = DiagramExport::BuildCsv(columns, ctx);
    EXPECT_TRUE(csv.endsWith("Device: RQ311 0042\r\n\r\nTV System: 'D/K'\r\n\r\n"
                             "TChanalsDisplay::MSG2_1\r\nTChanalsDisplay::MSG2_2mkv\r\n"));
    EXPECT_FALSE(csv.contains("plan"));
    // The formatters are called directly because a table without columns shows no decimal
    // separator. Numbers are padded to five characters, the dash is not.
    DiagramExportColumn c{1005, {}, {}, false, -125, 0xFFFF, 123};
    EXPECT_EQ(DiagramExport::LevelText(c, u','), QStringLiteral("-12,5"));
    EXPECT_EQ(DiagramExport::CNText(c, u','), QStringLiteral(" 12,3"));
    EXPECT_EQ(DiagramExport::VAText(c, u','), QStringLiteral("-"));
}

