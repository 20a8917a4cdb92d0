#include "platform/ActionList.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace {

// Every action alive, for the key and menu hooks (all on the user-interface
// thread). Never freed: an action may outlive the statics at the end of the run.
std::vector<TAction*>& liveActions()
{
    static auto* all = new std::vector<TAction*>;
    return *all;
}

// Menus that watchMenu serves already.
constexpr const char* kWatched = "tarvelWatchedMenu";

void updateMenuActions(const QMenu* menu)
{
    std::vector<QPointer<TAction>> items;
    for (QAction* a : menu->actions())
        if (auto* t = qobject_cast<TAction*>(a))
            items.emplace_back(t);
    for (const auto& t : items)
        if (t)
            t->Update();
}

// Sees every event before its receiver does. A key press reaches the
// shortcuts only after a ShortcutOverride event has travelled from the focus
// widget up to its top-level window without being taken; when it arrives
// there, the shortcut map has not yet looked at the key, so the actions it
// may trigger are updated now. A menu that opens updates its actions too.
class UpdateHook : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w->isWindow() && !e->isAccepted()) {
                const auto* k = static_cast<QKeyEvent*>(e);
                const Qt::KeyboardModifiers mods =
                    k->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
                if (k->key() != 0 && k->key() != Qt::Key_unknown)
                    TAction::UpdateForKey(w, QKeyCombination(mods, Qt::Key(k->key())));
            }
        } else if (e->type() == QEvent::Show) {
            if (auto* m = qobject_cast<QMenu*>(o); m && !m->property(kWatched).toBool())
                updateMenuActions(m);
        }
        return false;
    }
};

void installHook()
{
    static QPointer<UpdateHook> hook;
    if (hook || !QCoreApplication::instance())
        return;
    hook = new UpdateHook(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hook);
}

} // namespace

TAction::TAction(const QString& text, QObject* parent) : QAction(text, parent)
{
    connect(this, &QAction::triggered, this, &TAction::onTriggered);
    liveActions().push_back(this);
    installHook();
}

TAction::~TAction()
{
    auto& all = liveActions();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool TAction::Update()
{
    if (OnUpdate)
        OnUpdate(this);
    return isEnabled();
}

bool TAction::Execute()
{
    if (m_executing)
        return false;
    if (!Update())
        return false;
    if (!OnExecute)
        return false;
    m_executing = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_executing};
    OnExecute(this);
    return true;
}

void TAction::onTriggered(bool checked)
{
    // Qt toggles a checkable action before it reports the click; the handlers
    // decide the checked state themselves, so the toggle is taken back.
    if (isCheckable() && !m_autoCheck) {
        const QSignalBlocker block(this);
        setChecked(!checked);
    }
    Execute();
}

bool TAction::shownByVisibleButton() const
{
    for (QObject* o : associatedObjects()) {
        // Most of what holds an action is a menu that is closed: the cheap
        // look at its visibility comes before the look at its class.
        if (!o->isWidgetType() || !static_cast<QWidget*>(o)->isVisible())
            continue;
        if (qobject_cast<QAbstractButton*>(o))
            return true;
    }
    return false;
}

bool TAction::hasShortcut(QKeyCombination key) const
{
    const QList<QKeySequence> keys = shortcuts();
    return std::any_of(keys.begin(), keys.end(),
                       [key](const QKeySequence& s) { return s.count() == 1 && s[0] == key; });
}

bool TAction::reachableFrom(const QWidget* window) const
{
    if (shortcutContext() == Qt::ApplicationShortcut)
        return true;
    for (QObject* o : associatedObjects()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A menu is a window of its own; its shortcuts act in the window it
        // belongs to.
        if (auto* m = qobject_cast<QMenu*>(w))
            w = m->parentWidget();
        if (w && w->window() == window)
            return true;
    }
    return false;
}

void TAction::UpdateForKey(const QWidget* window, QKeyCombination key)
{
    std::vector<QPointer<TAction>> hit;
    for (TAction* a : liveActions())
        if (a->hasShortcut(key) && a->reachableFrom(window))
            hit.emplace_back(a);
    for (const auto& a : hit)
        if (a)
            a->Update();
}

TActionList::TActionList(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        idlePass();
        // The loop reports this wake-up as handled next: it is the pass's own.
        m_ownWake = true;
    });
    // Idle is what follows the events of a wake-up of the event loop: the
    // pass rides on those wake-ups and wakes no sleeping loop of its own,
    // except once after the last of a burst.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
        connect(d, &QAbstractEventDispatcher::awake, this, &TActionList::loopAwake);
    m_idle.start(m_interval);
}

void TActionList::loopAwake()
{
    // Emitted once the loop has handled the events of a wake-up.
    if (m_ownWake) {
        m_ownWake = false;
        return;
    }
    if (m_interval <= 0)
        return;
    const qint64 since = m_lastPass < 0 ? m_interval : m_clock.elapsed() - m_lastPass;
    // A wake-up in the last quarter of the interval runs the pass now: the
    // loop is not woken again a moment later for the pass alone (wake-ups
    // that come about once an interval, as an idle device thread's, would
    // otherwise cost two each).
    if (since >= m_interval - m_interval / 4)
        idlePass();
    else if (!m_idle.isActive())
        m_idle.start(int(m_interval - since));
}

void TActionList::idlePass()
{
    m_idle.stop();
    m_lastPass = m_clock.elapsed();
    runIdleUpdates();
}

TAction* TActionList::add(const QString& objectName, const QString& text)
{
    auto* a = new TAction(text, parent() ? parent() : this);
    a->setObjectName(objectName);
    add(a);
    return a;
}

void TActionList::add(TAction* action)
{
    m_actions.emplace_back(action);
}

TAction* TActionList::find(const QString& objectName) const
{
    for (const auto& a : m_actions)
        if (a && a->objectName() == objectName)
            return a;
    return nullptr;
}

void TActionList::watchMenu(QMenu* menu)
{
    if (!menu)
        return;
    menu->setProperty(kWatched, true);
    connect(menu, &QMenu::aboutToShow, this, [menu] { updateMenuActions(menu); });
    for (QAction* a : menu->actions())
        if (a->menu())
            watchMenu(a->menu());
}

void TActionList::watchMenuBar(QMenuBar* bar)
{
    if (!bar)
        return;
    for (QAction* a : bar->actions())
        if (a->menu())
            watchMenu(a->menu());
}

void TActionList::runIdleUpdates()
{
    for (const auto& a : m_actions)
        if (a && a->shownByVisibleButton())
            a->Update();
}

void TActionList::setIdleInterval(int ms)
{
    m_interval = ms;
    if (ms <= 0)
        m_idle.stop();
    else
        m_idle.start(ms);
}
