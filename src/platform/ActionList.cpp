#include "platform/ActionList.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QMenu>
#include <QMenuBar>

TAction::TAction(const QString& text, QObject* parent) : QAction(text, parent)
{
    connect(this, &QAction::triggered, this, &TAction::onTriggered);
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
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && b->isVisible())
            return true;
    }
    return false;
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
    if (since >= m_interval)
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
    connect(menu, &QMenu::aboutToShow, this, [menu] {
        for (QAction* a : menu->actions())
            if (auto* t = qobject_cast<TAction*>(a))
                t->Update();
    });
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
