#include "platform/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with a tab control whose first page holds a caption over a tool
// button in a panel of a splitter, as in the Data Logger window.
struct Pages : ::testing::Test {
    QWidget window;
    TPageControl* tabs = new TPageControl(&window);
    QWidget* page = new QWidget;
    QLabel* caption = new QLabel(QStringLiteral("Page 1: 'Hall'"), page);
    QAction* action = new QAction(QStringLiteral("Write"), page);
    QToolButton* button = new QToolButton(page);

    void SetUp() override
    {
        // As in the Data Logger window: the caption and the button in a
        // panel of a splitter.
        auto* outer = new QVBoxLayout(page);
        auto* splitter = new QSplitter(page);
        outer->addWidget(splitter);
        auto* panel = new QWidget(splitter);
        auto* l = new QVBoxLayout(panel);
        caption->setParent(panel);
        l->addWidget(caption);
        button->setParent(panel);
        button->setDefaultAction(action);
        l->addWidget(button);
        l->addStretch();
        splitter->addWidget(panel);
        splitter->addWidget(new QWidget(splitter));
        tabs->addTab(page, QStringLiteral("Channels"));
        tabs->addTab(new QWidget, QStringLiteral("Spectrums"));
        (new QVBoxLayout(&window))->addWidget(tabs);
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
};

} // namespace

// What the layout is made of still lays it out: a longer tab text widens the
// tab bar, a page that needs more room makes the control need it too.
TEST_F(Pages, AChangeOfTheTabsOrOfWhatAPageNeedsIsLaidOut)
{
    const int barWidth = tabs->tabBar()->width();
    tabs->setTabText(1, QStringLiteral("Spectrums of the Data Logger"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(tabs->tabBar()->width(), barWidth);
    // The window's layout keeps what its parts need until they tell it.
    const int needed = window.minimumSizeHint().height();
    page->setMinimumHeight(500);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(window.minimumSizeHint().height(), needed);
}
