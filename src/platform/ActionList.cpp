#include "platform/ActionList.h"

#include <QAbstractButton>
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
    connect(&m_idle, &QTimer::timeout, this, &TActionList::runIdleUpdates);
    m_idle.start(100);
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
    if (ms <= 0)
        m_idle.stop();
    else
        m_idle.start(ms);
}
