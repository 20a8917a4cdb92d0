// The plan manager's lists as its model has them: the plans, the points of
// the plan shown, the selections and the controls, and the bookkeeping of
// the plan edited.
#include "plans/FreqPlans.h"

#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// ---------------------------------------------------------------- the model shown

void TFreqPlanEditor::SyncFromModel()
{
    // Filling the widgets sets this flag, so a call arriving in the middle of a fill returns
    // instead of starting a second one. The three syncs below compare revision counters and do
    // little when nothing moved; UpdateActions() has no such gate and runs on each pass.
    if (m_syncing)
        return;
    syncList();
    syncView();
    syncControls();
    UpdateActions();
}

void TFreqPlanEditor::syncList()
{
    // Unchanged rows keep their items, and with them the scroll position; only the selection may
    // still have to be brought in.
    if (m_listSeen == m_model.ListRevision()) {
        syncPlanSelection();
        return;
    }
    m_listSeen = m_model.ListRevision();
    m_syncing = true;
    {
        // Clearing and refilling would otherwise raise selection signals for a half-built list,
        // which planSelectionChanged() would take for the user's choice.
        const QSignalBlocker block(PlanListView);
        PlanListView->clear();
        for (const TPlanListRow& r : m_model.ListRows()) {
            auto* item = new QTreeWidgetItem(PlanListView);
            item->setText(0, QString::number(r.Number));
            item->setText(1, r.Name);
            item->setText(2, QString::number(r.Points));
            // The selection code reads the plan number from this role, not from the text of column
            // 0.
            item->setData(0, Qt::UserRole, r.Number);
        }
    }
    NumPlans->setText(QString::number(m_model.ListRows().size()));
    m_syncing = false;
    // The new items are all unselected, so the selection must be set again even if its revision
    // did not move. The value ~0u differs from the model's counter, which starts at 0, and so
    // forces the comparison in syncPlanSelection() to fail.
    m_planSelSeen = ~0u;
    syncPlanSelection();
}

void TFreqPlanEditor::syncPlanSelection()
{
    if (m_planSelSeen == m_model.PlanSelectionRevision())
        return;
    m_planSelSeen = m_model.PlanSelectionRevision();
    // The flag is a plain bool, not a depth count: it is cleared at the end here, so a caller such
    // as syncList() has to finish its own guarded part first.
    m_syncing = true;
    const QSignalBlocker block(PlanListView);
    const auto& sel = m_model.SelectedPlans();
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < PlanListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PlanListView->topLevelItem(i);
        // Matched by plan number, not by place: with plans 1, 4 and 9 listed and {4, 9} selected,
        // rows 1 and 2 are switched on and row 1 becomes the current one.
        const bool on = std::find(sel.begin(), sel.end(), item->data(0, Qt::UserRole).toInt()) != sel.end();
        item->setSelected(on);
        if (on && !current)
            current = item;
    }
    if (current) {
        // NoUpdate moves only the current item. The default would select this row alone and break
        // up a selection of several plans.
        PlanListView->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        PlanListView->scrollToItem(current);
    }
    m_syncing = false;
}

void TFreqPlanEditor::syncView()
{
    if (m_viewSeen == m_model.ViewRevision()) {
        syncRowSelection();
        return;
    }
    m_viewSeen = m_model.ViewRevision();
    m_syncing = true;
    {
        const QSignalBlocker block(PlanView);
        // Painting is held back while the rows are replaced, and the items go in with one call, so
        // a long plan is not redrawn row by row.
        PlanView->setUpdatesEnabled(false);
        PlanView->clear();
        QList<QTreeWidgetItem*> items;
        const TPlanViewRows& rows = m_model.Rows();
        items.reserve(qsizetype(rows.size()));
        for (const TPlanViewRow& r : rows) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, r.Index);
            // Column 0 holds the row's Index, so cell c lands in column c + 1. Before "::" the
            // name PlanView is looked up only among scopes, so it does not mean the widget member
            // here.
            for (int c = 0; c < PlanView::kCellCount; ++c)
                item->setText(c + 1, r.Cells[std::size_t(c)]);
            items << item;
        }
        PlanView->addTopLevelItems(items);
        PlanView->setUpdatesEnabled(true);
    }
    NumFreqs->setText(QString::number(m_model.Rows().size()));
    const int shown = m_model.ShownPlan();
    // The caption needs a shown plan that also has a list row; otherwise it is emptied.
    Panel6->setText(shown != 0 && m_model.RowOfPlan(shown) >= 0
                        ? u' ' + TxtChannelPlan.text() + QStringLiteral(" '") + planName(shown).trimmed() + u'\''
                        : QString());
    m_syncing = false;
    // As in syncList(), fresh items carry no selection, so it is forced anew.
    m_rowSelSeen = ~0u;
    syncRowSelection();
}

void TFreqPlanEditor::syncRowSelection()
{
    if (m_rowSelSeen == m_model.RowSelectionRevision())
        return;
    m_rowSelSeen = m_model.RowSelectionRevision();
    m_syncing = true;
    const QSignalBlocker block(PlanView);
    const auto& sel = m_model.SelectedRows();
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < PlanView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PlanView->topLevelItem(i);
        // Point rows are matched by position, which works because syncView() adds the items in the
        // model's row order.
        const bool on = std::find(sel.begin(), sel.end(), i) != sel.end();
        item->setSelected(on);
        if (on && !current)
            current = item;
    }
    if (current) {
        PlanView->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        PlanView->scrollToItem(current);
    }
    m_syncing = false;
}

void TFreqPlanEditor::syncControls()
{
    // A change of the busy state, the offline state or the transfer flags reaches the widgets only
    // if the model's control revision grows with it.
    if (m_controlsSeen == m_model.ControlRevision())
        return;
    m_controlsSeen = m_model.ControlRevision();
    const bool busy = m_model.Busy();
    for (QWidget* w : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(ToolBar2),
                       static_cast<QWidget*>(PlanListView), static_cast<QWidget*>(PlanView)})
        w->setEnabled(!busy);
    setBusyCursor(busy);
    const bool live = !m_model.Offline();
    const TPlanTransferState& t = m_model.Transfer();
    // A running job switches these off without touching the model's flags: Apply true and busy
    // true gives false here, and the buttons return with the sync after the job.
    const bool apply = live && t.Apply && !busy;
    const bool cancel = live && t.Cancel && !busy;
    ToolButton15->setEnabled(apply);
    MenuItem5->setEnabled(apply);
    ActionApply1->setEnabled(apply);
    ToolButton16->setEnabled(cancel);
    MenuItem6->setEnabled(cancel);
    ActionCancel1->setEnabled(cancel);
    ActionCancel->setEnabled(cancel);
}

void TFreqPlanEditor::UpdateActions()
{
    for (const auto& a : ActionList1->actions())
        if (a)
            a->Update();
}

QString TFreqPlanEditor::planName(int number) const
{
    const int i = m_model.RowOfPlan(number);
    return i < 0 ? QString() : m_model.ListRows()[std::size_t(i)].Name;
}

void TFreqPlanEditor::planSelectionChanged()
{
    // Selections set by the sync itself must not go back to the model as the user's.
    if (m_syncing)
        return;
    std::vector<int> numbers;
    for (QTreeWidgetItem* item : PlanListView->selectedItems())
        numbers.push_back(item->data(0, Qt::UserRole).toInt());
    m_model.SelectPlans(numbers);
    // The list shows the user's selection already: only what followed from
    // it (another plan shown) is brought in, and the list's items are never
    // rebuilt from inside its own signal.
    m_planSelSeen = m_model.PlanSelectionRevision();
    SyncFromModel();
}

void TFreqPlanEditor::pointSelectionChanged()
{
    if (m_syncing)
        return;
    std::vector<int> rows;
    for (QTreeWidgetItem* item : PlanView->selectedItems())
        rows.push_back(PlanView->indexOfTopLevelItem(item));
    m_model.SelectRows(rows);
    // Marking the revision as seen keeps the next sync from setting the selection again and
    // scrolling the list under the user.
    m_rowSelSeen = m_model.RowSelectionRevision();
    UpdateActions();
}

void TFreqPlanEditor::selectPlanRow(int index)
{
    if (index < 0 || index >= int(m_model.ListRows().size()))
        return;
    // Turns a place in the list into a plan number: index 2 with plans 1, 4 and 9 selects plan 9.
    // The seen revision is left alone, so the sync moves the widget's selection too.
    m_model.SelectPlans({m_model.ListRows()[std::size_t(index)].Number});
    SyncFromModel();
}

void TFreqPlanEditor::selectPointRow(int index)
{
    m_model.SelectRows({index});
    SyncFromModel();
}

void TFreqPlanEditor::setBusyCursor(bool busy)
{
    // Assigned, not stacked: one state of the window.
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// ---------------------------------------------------------------- bookkeeping

void TFreqPlanEditor::FillPlanList()
{
    m_model.FillPlanList();
    SyncFromModel();
}

void TFreqPlanEditor::PlanListViewChange(int number)
{
    m_model.ShowPlan(number);
    // False because showing a plan is no edit: the transfer controls then depend only on whether
    // plans are listed as changed.
    m_model.ChangeControl(false);
    SyncFromModel();
}

void TFreqPlanEditor::SetEditedPlan(int number)
{
    // No sync is needed, since nothing drawn by these lists reads the edited plan's number.
    m_model.SetEditedPlan(number);
}

void TFreqPlanEditor::ApplyPendingEdits()
{
    m_model.ApplyPendingEdits();
    SyncFromModel();
}

void TFreqPlanEditor::ActionApplyExecute()
{
    // Runs the apply routine without asking whether an edit is pending, unlike
    // ApplyPendingEdits(). It works on the manager's own plans; writing to the meter is started by
    // the model's StartWrite().
    m_model.Apply();
    SyncFromModel();
}

void TFreqPlanEditor::RenumberRows()
{
    // The model keeps the rows numbered 1 .. n after every change.
    SyncFromModel();
}
