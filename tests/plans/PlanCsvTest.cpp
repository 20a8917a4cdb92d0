/*
 * Checks the CSV export down to its bytes. FillPlanView turns a plan's points into list rows, and
 * PlanCsv::Build takes the caption lines from the plan and the context but the point lines from
 * those rows. The decimal separator is therefore settled when the rows are filled, before the
 * export starts. SavePlanCsv has to leave in the file exactly what Build returns for the same
 * input.
 */
#include "plans/PlanCsv.h"

#include "PlanTestSupport.h"
#include "platform/AnsiCodec.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using plantest::Point;

// An empty serial number is valid input: the device line then carries a text saying there is none.
PlanCsvContext Context(const QString& serial = QStringLiteral("12345"))
{
    return {QStringLiteral("Tarvel"), QStringLiteral("RQ311"), serial};
}

TEST(PlanCsv, HeaderAndRowsAsTheListShowsThem)
{
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral(" Cable "));
    plan.Points = {Point(49 * 8 + 6, false, QStringLiteral("R1"), 0x30),
                   Point(306 * 8, true, QStringLiteral("21"), 48, 64, 3, 6900)};
    // The function supplies the number column from the frequency index. 49 * 8 + 6 = 398 is below
    // 400 and gets "1"; 306 * 8 = 2448 gets an empty text, written as twelve blanks.
    TPlanViewRows rows = FillPlanView(plan, [](int f) { return f < 400 ? QStringLiteral("1") : QString(); }, u'.');
    // A change in the list that is not in the plan yet is what the CSV shows.
    rows[1].Cells[PlanView::colName] = QStringLiteral("Edited name!");
    const QByteArray csv = PlanCsv::Build(plan, rows, Context());
    // The blanks around the plan's name are trimmed in the caption, and "Edited name!" fills its
    // twelve-character column exactly.
    const QByteArray expected = "Tarvel\r\n"
                                "Channel plan: Cable\r\n"
                                "Device: RQ311 12345\r\n"
                                "\r\n"
                                "FreqPlanCSV\r\n"
                                "   1,           1,          R1,  49.750,    A,  +6.000,       -,       -,       -\r\n"
                                "   2,            ,Edited name!, 306.000,    D,  +6.000,   8.000,  QAM 64,    6900\r\n";
    EXPECT_EQ(csv, expected);
}

TEST(PlanCsv, CommasAndQuotesKeepTheColumnsApart)
{
    TPlanViewRow row;
    row.Index = QStringLiteral("7");
    row.Cells.fill(QStringLiteral("-"));
    row.Cells[PlanView::colNo] = QString();
    row.Cells[PlanView::colName] = QStringLiteral("a\"b, c");
    row.Cells[PlanView::colFreq] = QStringLiteral("49,750"); // a decimal comma
    // Padding comes after quoting: the name grows to nine characters with its doubled quote and
    // outer quotes, then gets three blanks to reach twelve.
    EXPECT_EQ(PlanCsv::RowLine(row), QStringLiteral("   7,            ,   \"a\"\"b, c\",\"49,750\",    -,       -,       -,"
                                                    "       -,       -\r\n"));
    // A text longer than its width is written whole.
    row.Cells[PlanView::colName] = QStringLiteral("0123456789ABCDE");
    EXPECT_TRUE(PlanCsv::RowLine(row).contains(QStringLiteral(",0123456789ABCDE,")));
}

TEST(PlanCsv, RussianTextsInWindows1251)
{
    // The language has to be in place before the rows are filled, since the type letter in them is
    // translated too.
    plantest::ShippedLanguage ru("ru");
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral("Кабель"));
    plan.Points = {Point(306 * 8, true, QStringLiteral("Первый"), 48, 64, 3, 6900)};
    const TPlanViewRows rows = FillPlanView(plan, {}, u',');
    const QByteArray csv = PlanCsv::Build(plan, rows, Context(QString()));
    const QString text = AnsiCodec::decode(csv);
    // Encoding the decoded text must give the same bytes back, which shows that the comparisons
    // below lose nothing in the decoding.
    EXPECT_EQ(AnsiCodec::encode(text), csv);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[1], QStringLiteral("Частотный план: Кабель"));
    EXPECT_EQ(lines[2], QStringLiteral("Прибор: RQ311 Нет серийного номера"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Индекс,"))) << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("   1,            ,      Первый,\"306,000\",    Ц,\"+6,000\", \"8,000\",  QAM 64,    6900"));
}

TEST(PlanCsv, SaveReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("plan.csv");
    // The old content is long so that, after a shorter text is written without cutting the file,
    // leftover x characters would fail the comparison.
    ASSERT_TRUE(testsupport::writeFile(p, QByteArray(5000, 'x')));
    TNotebookFreqPlan010 plan = plantest::RichPlan();
    const TPlanViewRows rows = FillPlanView(plan, {}, u'.');
    QString error;
    ASSERT_TRUE(SavePlanCsv(p, plan, rows, Context(), &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(p), PlanCsv::Build(plan, rows, Context()));
    // The folder does not exist, so opening fails and the reason comes back through the error
    // argument.
    EXPECT_FALSE(SavePlanCsv(dir.filePath("no/folder/plan.csv"), plan, rows, Context(), &error));
    EXPECT_EQ(error, QStringLiteral("It was not possible to open a file!"));
}

} // namespace
