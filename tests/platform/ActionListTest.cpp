#include "platform/ActionList.h"

#include "common/ShortcutKeys.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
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

// The idle pass follows the events that woke the event loop, at most once
// an interval: a loop with nothing to do sleeps and is not woken for it, and
// a change that an event brings shows in the buttons after that event.
TEST_F(Actions, IdlePassFollowsTheEventsAndLeavesASleepingLoopAlone)
{
    auto* button = new QToolButton(&window);
    button->setDefaultAction(scan);
    window.show();
    list.setIdleInterval(100);
    const auto runLoop = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The pass after the window was shown.
    runLoop(300);
    ASSERT_GE(updates, 1);
    // Nothing happens for 600 ms: a timer of its own would run the pass about
    // six times.
    const int before = updates;
    runLoop(600);
    EXPECT_LE(updates - before, 2) << "only after the wake-ups that start and end the loop";
    // An event enables the command: the next pass shows it.
    QTimer::singleShot(20, &window, [this] { ready = true; });
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (scan->isEnabled())
            loop.quit();
    });
    check.start(10);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(scan->isEnabled());
}

// A program left alone is still woken now and then: the device thread asks
// for its request about every 100 ms. Each of those wake-ups runs the pass
// when it is nearly due, instead of waking the loop once more a moment
// later for the pass alone: one wake-up a tick, not two.
TEST_F(Actions, IdlePassRidesOnWakeUpsThatComeAboutOnceAnInterval)
{
    auto* button = new QToolButton(&window);
    button->setDefaultAction(scan);
    window.show();
    list.setIdleInterval(100);
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    int wakes = 0, ticks = 0;
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    const auto counter = QObject::connect(d, &QAbstractEventDispatcher::awake, [&] { ++wakes; });
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (++ticks == 20)
            loop.quit();
    });
    const int before = updates;
    tick.start(95);
    loop.exec();
    QObject::disconnect(counter);
    EXPECT_LE(wakes, ticks * 3 / 2) << ticks << " ticks";
    EXPECT_GE(updates - before, ticks / 2);
}

namespace {

// A window shown and active, with the idle updates running as on a display,
// and an action that no button shows: its shortcut alone names it.
struct Keys : Actions {
    QLineEdit* edit = nullptr;

    void SetUp() override
    {
        Actions::SetUp();
        list.setIdleInterval(100);
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        scan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        window.addAction(scan);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // The keyboard is left as it was found: no key held.
        EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
    }
    // The key as the display brings it: to the window, whose focused
    // control gets it first (where: the control that must have the focus).
    void press(QWidget* where, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        EXPECT_EQ(QApplication::focusWidget(), where == &window ? edit : where);
        testsupport::ClickKeys(&window, QKeyCombination(mods, key));
    }
};

} // namespace

TEST_F(Keys, AShortcutRunsTheUpdateBeforeItDecides)
{
    // Disabled by an update long ago; now the rule enables it.
    scan->setEnabled(false);
    ready = true;
    press(&window, Qt::Key_F);
    EXPECT_EQ(executes, 1);
    EXPECT_TRUE(scan->isEnabled());
    // The other way: shown enabled, the rule now says no.
    ready = false;
    scan->setEnabled(true);
    press(&window, Qt::Key_F);
    EXPECT_EQ(executes, 1);
    EXPECT_FALSE(scan->isEnabled());
    // From a control inside the window as well.
    ready = true;
    scan->setEnabled(false);
    edit->setFocus();
    press(edit, Qt::Key_F);
    EXPECT_EQ(executes, 2);
}

TEST_F(Keys, OnlyTheActionsOfThatKeyAndWindowAreUpdated)
{
    // The same key in another window, and another key in this one.
    QWidget other;
    TActionList otherList{&other};
    TAction* elsewhere = otherList.add("ActionFind", "Find");
    elsewhere->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    other.addAction(elsewhere);
    int elsewhereUpdates = 0;
    elsewhere->OnUpdate = [&](TAction*) { ++elsewhereUpdates; };
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    window.addAction(stop);
    int stopUpdates = 0;
    stop->OnUpdate = [&](TAction*) { ++stopUpdates; };
    ready = true;
    scan->setEnabled(false);
    press(&window, Qt::Key_F);
    EXPECT_EQ(executes, 1);
    EXPECT_EQ(elsewhereUpdates, 0);
    EXPECT_EQ(stopUpdates, 0);
    // Ctrl+Shift+F is another key.
    const int before = updates;
    press(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(updates, before);
    EXPECT_EQ(executes, 1);
}

TEST_F(Keys, AKeyTheFocusedControlTakesIsNotAShortcut)
{
    // An edit field takes Delete for itself.
    scan->setShortcut(QKeySequence(Qt::Key_Delete));
    ready = true;
    edit->setText("abc");
    edit->setFocus();
    edit->setCursorPosition(0);
    press(edit, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(executes, 0);
    EXPECT_EQ(edit->text(), "bc");
}

TEST_F(Keys, AMenuOpenedWithoutWatchUpdatesItsActions)
{
    QMenu menu(&window);
    menu.addAction(scan);
    scan->setEnabled(false);
    ready = true;
    menu.popup(window.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(scan->isEnabled());
    EXPECT_EQ(updates, 1);
    menu.hide();
}
