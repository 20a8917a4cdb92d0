/*
 * Shows a checked channel table in a real tree widget and reads pixels back to see which cells are
 * red. showPage runs the whole chain: build the table, check one criterion, then set up and fill
 * the widget. The steps pass their results on through the table, so their order is fixed. The last
 * test compares captions in two languages and can save pictures.
 */
#include "common/TestSupport.h"
#include "datalogger/ChanPageCheck.h"
#include "datalogger/ChanTableView.h"
#include "datalogger/LoggerPages.h"
#include "datalogger/LoggerTestSupport.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace loggertest;

class ChanTableViewTest : public ::testing::Test {
protected:
    // Needed because Pictures leaves its last language loaded, and the language is shared by the
    // whole program.
    void TearDown() override
    {
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }
    // A page with a failing Vmin on rows 2 and 5, shown and checked.
    void showPage(int unit)
    {
        Point named = A(471.25, 55, 44, 11);
        named.name = "Кабель";
        pp = makePage({A(49.75, 68, 47, 12), named, D(474, 62, 31, {36, 0x6F, 0x92}), A(479.25, 70, 46, 13),
                       D(482, 0, 0), A(487.25, 52, 41, 10), D(490, 64, 28, {0, 0, 0})},
                      makeTemplate({{ccVMin, 60}, {ccVMax, 80}}));
        channels = sampleChannels();
        TChanTableContext tc;
        tc.Channels = &channels;
        tc.LevelUnit = unit;
        tc.DecimalSeparator = u'.';
        BuildChanTable(table, &pp.page, &pp.plans, tc);
        TCheckContext cc;
        cc.LevelOffset = Logger::LoggerLevelOffsetFor(unit);
        cc.DecimalSeparator = tc.DecimalSeparator;
        // Needs the template that the build put into the table, and must precede the check, which
        // gets the limit texts through cc. With Vmin at 60, the levels 55 and 52 fail, at row
        // indexes 1 and 5.
        ShowTemplate(table.Template, unit, cc.DecimalSeparator, cc.TemplateValues);
        CheckSelectedCriterion(table, ccVMin, cc);

        view.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        SetUpChanTableWidget(&view, unit);
        FillChanTableWidget(&view, table.Rows);
        view.resize(760, 200);
        view.show();
    }
    QColor cellColour(int row, int column)
    {
        // The pixel lies just inside the cell's left edge, to hit background rather than text. The
        // row must be in the visible part of the view, since only the viewport is grabbed.
        const QRect r = view.visualRect(view.model()->index(row, column));
        const QImage image = view.viewport()->grab().toImage();
        return image.pixelColor(r.left() + 2, r.center().y());
    }

    PageAndPlans pp;
    ChannelTable channels;
    TChanPageTable table;
    QTreeWidget view;
};

TEST_F(ChanTableViewTest, FailedCellIsRedUnlessTheRowIsSelected)
{
    showPage(0);
    ASSERT_EQ(view.topLevelItemCount(), 7);
    EXPECT_EQ(view.topLevelItem(1)->data(ctcNum, ChanTableMarkRole).toInt(), ctcLevel);
    EXPECT_EQ(view.topLevelItem(1)->text(ctcLevel), QStringLiteral(" 55"));
    EXPECT_EQ(view.topLevelItem(5)->text(ctcChannel), QString());
    EXPECT_EQ(view.columnCount(), ChanTableColumnCount);

    EXPECT_EQ(cellColour(1, ctcLevel), QColor(Qt::red));
    EXPECT_EQ(cellColour(5, ctcLevel), QColor(Qt::red));
    EXPECT_NE(cellColour(1, ctcVA), QColor(Qt::red));
    EXPECT_NE(cellColour(0, ctcLevel), QColor(Qt::red));

    view.topLevelItem(1)->setSelected(true);
    EXPECT_NE(cellColour(1, ctcLevel), QColor(Qt::red)) << "a selected row shows no red cell";
    EXPECT_EQ(cellColour(5, ctcLevel), QColor(Qt::red));

    // A later check moves the marks.
    for (TChanTableRow& row : table.Rows)
        row.OverlayIndex = 0;
    table.Rows[0].OverlayIndex = ctcCN;
    // Hands the changed marks to the existing items without filling the widget again; a mark of 0
    // removes the red.
    ShowChanTableMarks(&view, table.Rows);
    EXPECT_EQ(cellColour(0, ctcCN), QColor(Qt::red));
    EXPECT_NE(cellColour(5, ctcLevel), QColor(Qt::red));
}

TEST_F(ChanTableViewTest, Pictures)
{
    // Without this variable the captions are still checked, but no picture is saved.
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    for (const char* lang : {"en", "ru"}) {
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(lang));
        TranslateGlobalTexts();
        for (int unit : {0, 2}) {
            showPage(unit);
            // Row index 3 passes the check with level 70, so selecting it hides no red cell in the
            // pictures.
            view.topLevelItem(3)->setSelected(true);
            const QStringList captions = ChanTableColumnCaptions(unit);
            for (int c = 0; c < ChanTableColumnCount; ++c)
                EXPECT_EQ(view.headerItem()->text(c), captions[c]);
            if (!dir.isEmpty())
                view.grab().save(QDir(dir).filePath(QStringLiteral("ChanTable-%1-%2.png").arg(lang).arg(unit)));
        }
    }
}

} // namespace
