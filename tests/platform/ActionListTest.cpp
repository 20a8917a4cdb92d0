#include "platform/ActionList.h"

#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Actions : ::testing::Test {
    QWidget window;
    TActionList list{&window};
    TAction* scan = list.add("ActionScan", "Scan");
    TAction* stop = list.add("ActionStop", "Stop");
    bool ready = false;
    int updates = 0;
    int executes = 0;

    void SetUp() override
    {
        list.setIdleInterval(0);
        scan->OnUpdate = [this](TAction* a) {
            ++updates;
            a->setEnabled(ready);
        };
        scan->OnExecute = [this](TAction*) { ++executes; };
    }
};

} // namespace

TEST_F(Actions, ExecutionByCodeRunsOnlyWhenTheUpdateEnables)
{
    scan->setEnabled(true); // stale state: the update decides
    EXPECT_FALSE(scan->Execute());
    EXPECT_EQ(executes, 0);
    EXPECT_EQ(updates, 1);
    ready = true;
    scan->setEnabled(false); // stale the other way
    EXPECT_TRUE(scan->Execute());
    EXPECT_EQ(executes, 1);
    // An action without update handler runs while enabled.
    int stops = 0;
    stop->OnExecute = [&](TAction*) { ++stops; };
    stop->setEnabled(false);
    EXPECT_FALSE(stop->Execute());
    stop->setEnabled(true);
    stop->trigger();
    EXPECT_EQ(stops, 1);
}

TEST_F(Actions, IdleUpdatesOnlyActionsOfVisibleButtons)
{
    auto* button = new QToolButton(&window);
    button->setDefaultAction(scan);
    list.runIdleUpdates();
    EXPECT_EQ(updates, 0) << "the window is not shown yet";
    window.show();
    list.runIdleUpdates();
    EXPECT_EQ(updates, 1);
    button->hide();
    list.runIdleUpdates();
    EXPECT_EQ(updates, 1);
}

TEST_F(Actions, OpeningAMenuUpdatesItsActions)
{
    QMenu menu;
    menu.addAction(scan);
    QMenu* sub = menu.addMenu("More");
    sub->addAction(stop);
    int stopUpdates = 0;
    stop->OnUpdate = [&](TAction*) { ++stopUpdates; };
    list.watchMenu(&menu);
    emit menu.aboutToShow();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(stopUpdates, 0);
    emit sub->aboutToShow();
    EXPECT_EQ(stopUpdates, 1);
}

TEST_F(Actions, ClickOnACheckableActionLeavesTheStateToTheHandler)
{
    ready = true;
    scan->setCheckable(true);
    scan->setEnabled(true);
    scan->OnExecute = [](TAction* a) { a->setChecked(true); };
    scan->trigger();
    EXPECT_TRUE(scan->isChecked());
    scan->trigger(); // the handler keeps it down
    EXPECT_TRUE(scan->isChecked());
    ready = false;
    scan->setChecked(false);
    scan->trigger(); // disabled by its update: no toggle either
    EXPECT_FALSE(scan->isChecked());
}
