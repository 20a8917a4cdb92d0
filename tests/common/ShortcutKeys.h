#pragma once
// Real key presses through the shortcut map for the commands of a window:
// every command with a shortcut is shown disabled (a state from an update long
// ago) while its update rule enables it now; its key, pressed where the user
// is when the shortcut acts, must run that command once and no other.
#include "platform/ActionList.h"
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace testsupport {

// Presses and lets go of a key combination as the display brings it: to the
// window, whose focused control gets it first, and leaves the keyboard free.
inline void ClickKeys(QWidget* window, QKeyCombination key)
{
    QWindow* handle = window->window()->windowHandle();
    QTest::keyClick(handle, key.key(), key.keyboardModifiers());
    ReleaseModifiers();
}

// Where a shortcut of the action acts: for a window-wide one the window's
// focused control; for one bound to a part of the window the first control
// inside that part that takes the focus (or the part itself); for one bound
// to a single control that control. Null when that part is not shown.
inline QWidget* ShortcutPlace(TAction* action, QWidget* window)
{
    const Qt::ShortcutContext context = action->shortcutContext();
    if (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut) {
        QWidget* f = window->focusWidget();
        return f && f->isVisible() ? f : window;
    }
    for (QObject* o : action->associatedObjects()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->window() != window || !w->isVisible())
            continue;
        if (qobject_cast<QAbstractButton*>(w) || w->inherits("QToolBar"))
            continue; // the buttons that show it are not its place
        if (context == Qt::WidgetShortcut)
            return w;
        if (QWidget* f = w->focusWidget(); f && f->isVisible() && w->isAncestorOf(f))
            return f;
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (c->isVisible() && c->focusPolicy() != Qt::NoFocus && !qobject_cast<QAbstractButton*>(c))
                return c;
        }
        return w;
    }
    return nullptr;
}

// Checks every command of the window that carries a shortcut, has work to do
// and whose place is shown; gives back the commands checked, each as "name
// key", sorted. place chooses where the key is pressed (default:
// ShortcutPlace).
inline QStringList ExpectShortcutsRunTheirCommands(QWidget* window,
                                                   const std::function<QWidget*(TAction*)>& place = {})
{
    QStringList checked;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) {
        ADD_FAILURE() << "the window does not become active";
        return checked;
    }
    const QList<TAction*> all = window->findChildren<TAction*>();
    // No command's own work runs: each records that its key reached it.
    std::map<TAction*, std::function<void(TAction*)>> executes;
    std::vector<TAction*> ran;
    for (TAction* a : all) {
        executes[a] = a->OnExecute;
        a->OnExecute = [&ran](TAction* self) { ran.push_back(self); };
    }
    for (TAction* a : all) {
        if (a->shortcuts().isEmpty() || !a->isVisible() || !executes[a])
            continue;
        QWidget* where = place ? place(a) : ShortcutPlace(a, window);
        if (!where)
            continue;
        for (const QKeySequence& key : a->shortcuts()) {
            const QString what = a->objectName() + u' ' + key.toString();
            SCOPED_TRACE(what.toStdString());
            where->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            const auto update = a->OnUpdate;
            int updates = 0;
            a->OnUpdate = [&](TAction* self) {
                ++updates;
                if (update)
                    update(self);
                self->setEnabled(true);
            };
            a->setEnabled(false);
            ran.clear();
            ClickKeys(window, key[0]);
            a->OnUpdate = update;
            a->Update();
            EXPECT_GE(updates, 1) << "the key did not ask the update rule";
            EXPECT_EQ(ran, std::vector<TAction*>{a}) << ran.size() << " commands ran";
            EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
            checked << what;
        }
    }
    for (TAction* a : all)
        a->OnExecute = executes[a];
    checked.sort();
    return checked;
}

} // namespace testsupport
