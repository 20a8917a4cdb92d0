/*
 * Puts the texts of windows, actions and menus into the current language and can switch it while
 * the program runs. TranslateForm and TranslateObjectTree walk the object tree through
 * translateChildren, which hands each action or widget to the code for its type. Texts pass
 * through tr or a source list, which keep the first text seen as a dynamic property of the object,
 * so a second switch does not translate a translation. ChangeLanguage loads the new language first
 * and then runs TranslateForm over the top-level windows.
 */
#include "shell/Transl.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QAbstractSpinBox>
#include <QTreeWidget>

namespace {

// The English source of a text is kept in a dynamic property the first time
// the text is translated, so every later translation starts from English.
QString source(QObject* o, const char* prop, const QString& shown)
{
    // Once kept, the source wins over the text on show: a caption that code sets after the first
    // translation is replaced by the kept one at the next.
    const QVariant v = o->property(prop);
    if (v.isValid())
        return v.toString();
    o->setProperty(prop, shown);
    return shown;
}

QStringList sourceList(QObject* o, const char* prop, const QStringList& shown)
{
    // The list is kept whole and matched by index. Callers stop at the shorter of list and widget,
    // so items added later stay as they are.
    const QVariant v = o->property(prop);
    if (v.isValid())
        return v.toStringList();
    o->setProperty(prop, shown);
    return shown;
}

QString tr(QObject* o, const char* prop, const QString& shown)
{
    const QString src = source(o, prop, shown);
    // An empty source stays empty and is not looked up.
    return src.isEmpty() ? src : TranslateText(src);
}

void translateHint(QWidget* w)
{
    // A widget without a hint gets no property, so a hint set later can still become the source.
    if (!w->toolTip().isEmpty() || w->property("tarvelSrcHint").isValid())
        w->setToolTip(tr(w, "tarvelSrcHint", w->toolTip()));
}

void translateAction(QAction* a)
{
    if (a->isSeparator())
        return;
    // Set before the tool tip is compared below: an action without a tip of its own reports one
    // made from its text.
    a->setText(tr(a, "tarvelSrcText", a->text()));
    // The hint shows as the tool tip and in the status line.
    if (a->property("tarvelSrcHint").isValid() || a->toolTip() != a->text().remove(u'&')) {
        const QString hint = tr(a, "tarvelSrcHint", a->toolTip());
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
}

void translateHeader(QObject* holder, QHeaderView* header, QAbstractItemModel* model, Qt::Orientation o)
{
    if (!header || !model)
        return;
    const int n = o == Qt::Horizontal ? model->columnCount() : model->rowCount();
    QStringList shown;
    for (int i = 0; i < n; ++i)
        shown << model->headerData(i, o, Qt::DisplayRole).toString();
    // Kept on the widget under a name for each orientation, so column and row captions do not
    // overwrite each other.
    const QStringList src = sourceList(holder, o == Qt::Horizontal ? "tarvelSrcHHeader" : "tarvelSrcVHeader", shown);
    for (int i = 0; i < n && i < src.size(); ++i)
        if (!src[i].isEmpty())
            model->setHeaderData(i, o, TranslateText(src[i]), Qt::DisplayRole);
}

// Picks the first matching type and handles only the widget's own texts; translateChildren goes on
// to what lies inside. A type with no branch here is left unchanged.
void translateWidget(QWidget* w)
{
    if (auto* radio = qobject_cast<QAbstractButton*>(w)) {
        // Buttons, tool buttons, check boxes and the items of a radio group.
        // A tool button that shows an action takes its texts from the action.
        if (auto* tb = qobject_cast<QToolButton*>(w); tb && tb->defaultAction())
            return;
        radio->setText(tr(w, "tarvelSrcText", radio->text()));
        translateHint(w);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        // An empty label is not recorded, so a text it gets later can become its source. Once
        // recorded, the source is put back even if the label was emptied since.
        if (!label->text().isEmpty() || label->property("tarvelSrcText").isValid())
            label->setText(tr(w, "tarvelSrcText", label->text()));
        translateHint(w);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (qobject_cast<QComboBox*>(w->parent()) || qobject_cast<QAbstractSpinBox*>(w->parent()))
            return; // the edit field of a combo or spin box is not a text of its own
        edit->setText(tr(w, "tarvelSrcText", edit->text()));
        translateHint(w);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Remembered so that a box that is not editable has the same item selected after its items
        // are renamed.
        const int current = combo->currentIndex();
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        const QStringList src = sourceList(w, "tarvelSrcItems", shown);
        for (int i = 0; i < combo->count() && i < src.size(); ++i)
            combo->setItemText(i, TranslateText(src[i]));
        if (combo->isEditable())
            combo->setEditText(tr(w, "tarvelSrcText", combo->currentText()));
        else
            combo->setCurrentIndex(current);
        translateHint(w);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // A radio group keeps its caption; its items are its buttons.
        if (!group->property("tarvelRadioGroup").toBool())
            group->setTitle(tr(w, "tarvelSrcText", group->title()));
        // The two kinds of group differ: a marked radio group gets only its hint translated, any
        // other group box only its title.
        if (group->property("tarvelRadioGroup").toBool())
            translateHint(w);
    } else if (qobject_cast<QProgressBar*>(w)) {
        translateHint(w); // a gauge: its hint only
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            shown << tabs->tabText(i);
        const QStringList src = sourceList(w, "tarvelSrcTabs", shown);
        for (int i = 0; i < tabs->count() && i < src.size(); ++i)
            tabs->setTabText(i, TranslateText(src[i]));
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        const QStringList src = sourceList(w, "tarvelSrcItems", shown);
        for (int i = 0; i < list->count() && i < src.size(); ++i)
            list->item(i)->setText(TranslateText(src[i]));
        translateHint(w);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
        // A list view: each column's caption.
        translateHeader(w, tree->header(), tree->model(), Qt::Horizontal);
    } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
        // The property marks a table whose rows are looked up as whole lines. Other tables get
        // their column captions translated and their cells left alone.
        if (table->property("tarvelValueList").toBool()) {
            // A value list editor: each "name=value" line as one text.
            QStringList shown;
            for (int r = 0; r < table->rowCount(); ++r) {
                const QTableWidgetItem* k = table->item(r, 0);
                const QTableWidgetItem* v = table->item(r, 1);
                // A missing cell counts as empty, so every row gives a line and the list index
                // stays equal to the row number.
                shown << (k ? k->text() : QString()) + u'=' + (v ? v->text() : QString());
            }
            const QStringList src = sourceList(w, "tarvelSrcLines", shown);
            for (int r = 0; r < table->rowCount() && r < src.size(); ++r) {
                const QString t = TranslateText(src[r]);
                // Only the part before the first equals sign goes back, into the key cell: a line
                // translated to "Pegel=5" sets "Pegel" and leaves the value cell as it was.
                // Without an equals sign the whole text becomes the key.
                const qsizetype eq = t.indexOf(u'=');
                if (QTableWidgetItem* k = table->item(r, 0))
                    k->setText(eq < 0 ? t : t.left(eq));
            }
            translateHint(w);
        } else {
            // Header sections, each on its own.
            translateHeader(w, table->horizontalHeader(), table->model(), Qt::Horizontal);
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
        // Works on plain text, so any formatting in the edit is lost.
        text->setPlainText(tr(w, "tarvelSrcText", text->toPlainText()));
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
        bar->setWindowTitle(tr(w, "tarvelSrcText", bar->windowTitle()));
        translateHint(w);
    }
}

void translateChildren(QObject* parent)
{
    // Walks the live child list, so nothing called from here may add or remove children of this
    // parent.
    for (QObject* child : parent->children()) {
        // Skips the object together with everything below it.
        if (child->property("tarvelNoTranslate").toBool())
            continue;
        // Menus are tested before widgets because a menu is normally a window of its own, and the
        // window test below would pass it over.
        if (auto* a = qobject_cast<QAction*>(child)) {
            translateAction(a);
        } else if (auto* menu = qobject_cast<QMenu*>(child)) {
            menu->setTitle(tr(menu, "tarvelSrcText", menu->title()));
        } else if (auto* w = qobject_cast<QWidget*>(child)) {
            if (w->isWindow() && !qobject_cast<QMenu*>(w))
                continue; // another window translates itself
            translateWidget(w);
        }
        // Reached for objects without a text too, such as tab pages, since texts may lie deeper.
        translateChildren(child);
    }
}

} // namespace

void TranslateObjectTree(QObject* root)
{
    if (!root)
        return;
    // A root that is a window gets only its children translated here; its title is the work of
    // TranslateForm.
    if (auto* a = qobject_cast<QAction*>(root))
        translateAction(a);
    else if (auto* w = qobject_cast<QWidget*>(root); w && !w->isWindow())
        translateWidget(w);
    translateChildren(root);
}

void TranslateForm(QWidget* form)
{
    if (!form)
        return;
    // The title has its own property, apart from the one for captions, so the two sources cannot
    // mix.
    form->setWindowTitle(tr(form, "tarvelSrcTitle", form->windowTitle()));
    ApplicationTitle = TranslateText(ApplicationTitleSource);
    translateChildren(form);
}

void ChangeLanguage(const QString& name)
{
    // Loaded before the windows are visited, as their new texts are looked up in it.
    LoadLanguage(ProgramDataFolder() + QStringLiteral("Locale"), name);
    LoadQtTranslations(name);
    QWidget* options = nullptr;
    // Hidden windows are in this list too, so they are already translated when next shown. Menus
    // are skipped because they are handled as children of their owners.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(w))
            continue;
        // Held back so that this window changes after the others.
        if (w->objectName() == QLatin1String("OptionsForm")) {
            options = w;
            continue;
        }
        TranslateForm(w);
        // Draws each window in the new language before the next one is translated, so the change
        // shows step by step.
        w->repaint();
        QApplication::processEvents();
    }
    if (options)
        TranslateForm(options);
    TranslateGlobalTexts();
}
