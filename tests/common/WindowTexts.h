#pragma once
// The texts a window shows, as the user reads them: its title, labels, group
// boxes, buttons, check boxes, tabs, list and table headings, the items of
// its drop-down lists, the commands of its menus, pop-up menus and tool bars,
// and the tool tips set on them. A text shown in a
// translated window either is a translation or has none in the language
// file: a text the file translates to something else was never looked up.
#include "platform/Language.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

namespace testsupport {

// Calls see(where, text) for every text of the window that the user sees.
inline void ForEachShownText(QWidget* window, const std::function<void(const QString&, const QString&)>& see)
{
    const auto name = [](const QObject* o) {
        const QString n = o->objectName();
        return n.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : n;
    };
    const auto tip = [&](QWidget* w) {
        if (!w->toolTip().isEmpty())
            see(name(w) + QStringLiteral(" tool tip"), w->toolTip());
    };
    see(QStringLiteral("title"), window->windowTitle());
    std::function<void(QAction*, const QString&)> action = [&](QAction* a, const QString& where) {
        if (a->isSeparator() || !a->isVisible())
            return;
        const QString text = a->text();
        see(where + u' ' + name(a), text);
        if (!a->toolTip().isEmpty() && a->toolTip() != QString(text).remove(u'&'))
            see(where + u' ' + name(a) + QStringLiteral(" tool tip"), a->toolTip());
        if (QMenu* m = a->menu())
            for (QAction* sub : m->actions())
                action(sub, where + u'/' + name(m));
    };
    const auto header = [&](QWidget* w, QAbstractItemModel* model) {
        for (int c = 0; model && c < model->columnCount(); ++c)
            see(name(w) + QStringLiteral(" heading %1").arg(c), model->headerData(c, Qt::Horizontal).toString());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!Qt::mightBeRichText(l->text()))
                see(name(w), l->text());
            tip(w);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            see(name(w), b->text());
            tip(w);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            see(name(w), g->title());
            tip(w);
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    see(name(w) + QStringLiteral(" tab %1").arg(i), t->tabText(i));
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            if (!tree->isHeaderHidden())
                header(w, tree->model());
            tip(w);
        } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
            if (table->horizontalHeader()->isVisible())
                header(w, table->model());
            tip(w);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                action(a, name(bar));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                see(name(w) + QStringLiteral(" item %1").arg(i), combo->itemText(i));
            tip(w);
        } else {
            tip(w);
        }
        // The commands shown by the control: tool bar buttons, pop-up menus.
        for (QAction* a : w->actions())
            action(a, name(w));
    }
    // The pop-up menus of the window, as they show when they open.
    for (QMenu* m : window->findChildren<QMenu*>()) {
        if (m->parentWidget() && m->parentWidget()->window() == window && !m->menuAction()->isVisible())
            continue;
        for (QAction* a : m->actions())
            action(a, name(m));
    }
}

// The texts of the window that the current language file translates to
// something else, each as "where: 'text' -> 'translation'".
inline QStringList UntranslatedTexts(QWidget* window)
{
    QStringList found;
    ForEachShownText(window, [&](const QString& where, const QString& text) {
        const QString shown = text.trimmed();
        if (shown.isEmpty())
            return;
        const QString translated = TranslateText(shown);
        if (translated != shown)
            found << where + QStringLiteral(": '") + shown + QStringLiteral("' -> '") + translated + u'\'';
    });
    found.removeDuplicates();
    return found;
}

// The headings that two columns of one list of the window share, each as
// "list: 'heading'": the user could not tell those columns apart.
inline QStringList RepeatedHeadings(QWidget* window)
{
    QStringList found;
    const auto check = [&](QWidget* w, QAbstractItemModel* model, const QHeaderView* header) {
        QStringList seen;
        for (int c = 0; model && c < model->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString h = model->headerData(c, Qt::Horizontal).toString().trimmed();
            if (h.isEmpty())
                continue;
            if (seen.contains(h))
                found << w->objectName() + QStringLiteral(": '") + h + u'\'';
            seen << h;
        }
    };
    for (QTreeWidget* t : window->findChildren<QTreeWidget*>())
        if (t->isVisibleTo(window) && !t->isHeaderHidden())
            check(t, t->model(), t->header());
    for (QTableWidget* t : window->findChildren<QTableWidget*>())
        if (t->isVisibleTo(window) && t->horizontalHeader()->isVisible())
            check(t, t->model(), t->horizontalHeader());
    return found;
}

} // namespace testsupport
