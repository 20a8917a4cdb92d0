#pragma once
// Commands with the update rule of the original framework: an action's update
// handler decides its enabled (and checked) state, and it runs
//  - on idle, for the actions that a visible tool button shows,
//  - when a menu that holds the action opens (every menu of the program, not
//    only those handed to watchMenu),
//  - before every execution, also one that code starts, and before a key
//    press reaches the shortcuts: the actions whose shortcut is that key and
//    can act in the window that has the key are updated first, so that a
//    shortcut fires exactly when its action is enabled now, whatever shows
//    the action;
// an execution then runs the execute handler only when the action is enabled.
#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QWidget;

class TAction : public QAction {
    Q_OBJECT
public:
    explicit TAction(const QString& text = QString(), QObject* parent = nullptr);
    ~TAction() override;

    std::function<void(TAction*)> OnUpdate;
    std::function<void(TAction*)> OnExecute;

    // Runs the update handler (when there is one); returns the enabled state.
    bool Update();
    // Update, then the execute handler when enabled. True when it ran.
    bool Execute();

    // Whether a click toggles the checked state by itself (the framework's
    // AutoCheck). Off by default: handlers set the state.
    void setAutoCheck(bool on) { m_autoCheck = on; }
    bool autoCheck() const { return m_autoCheck; }

    // True while a visible tool button shows this action.
    bool shownByVisibleButton() const;
    // True when one of its shortcuts is the single key combination.
    bool hasShortcut(QKeyCombination key) const;
    // True when its shortcut can act in the top-level window: it is
    // application-wide, or a widget of that window holds the action.
    bool reachableFrom(const QWidget* window) const;

    // Runs the update handlers of the actions that a key press in a window
    // may trigger (what the program does before the shortcuts see a key).
    static void UpdateForKey(const QWidget* window, QKeyCombination key);

private:
    void onTriggered(bool checked);
    bool m_autoCheck = false;
    bool m_executing = false;
};

class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* parent = nullptr);

    TAction* add(const QString& objectName, const QString& text);
    void add(TAction* action);
    const std::vector<QPointer<TAction>>& actions() const { return m_actions; }
    TAction* find(const QString& objectName) const;

    // Runs the update handlers of the actions in the menu (and its sub-menus)
    // every time it opens.
    void watchMenu(QMenu* menu);
    void watchMenuBar(QMenuBar* bar);

    // One idle pass: the update handlers of the actions shown by visible tool
    // buttons. The list runs it once the events that woke the event loop are
    // handled, about once an interval (a wake-up in the interval's last
    // quarter runs it), and once more after the last of a burst; an event
    // loop that sleeps is not woken for it. Tests call it directly.
    void runIdleUpdates();
    // The time between two idle passes in milliseconds (0: none); a pass
    // comes no sooner than three quarters of it after the one before.
    void setIdleInterval(int ms);

private:
    // The event loop has handled the events of a wake-up: a pass follows,
    // at once when it is due, else when it becomes due.
    void loopAwake();
    void idlePass();

    std::vector<QPointer<TAction>> m_actions;
    QTimer m_idle;
    QElapsedTimer m_clock;
    int m_interval = 100;
    qint64 m_lastPass = -1;
    // The next wake-up the loop reports is the one of the pass's timer.
    bool m_ownWake = false;
};
