// The plan manager's edits: adding, editing and removing plans and points,
// copying and pasting channels, and the transfer with the meter.
#include "plans/FreqPlans.h"

#include "displays/ChannelTable.h"
#include "plans/AddFForm.h"
#include "plans/InBoxQ.h"
#include "plans/PastChan.h"
#include "plans/PlanChannels.h"
#include "plans/PlanRebuild.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

// ---------------------------------------------------------------- plans

bool TFreqPlanEditor::runQuery(TInQueryFrm& dialog)
{
    // The window's services are handed over before either way of running the dialog, so a runner
    // set in RunQuery meets the same dialog as the modal loop does.
    dialog.Notify = m_services.Notify;
    dialog.Beep = m_services.Beep;
    dialog.PaintBackground = m_services.PaintBackground;
    if (m_services.RunQuery)
        return m_services.RunQuery(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// Adds a plan in two steps: the model gets a list row with no points, then the point action
// supplies the first one. If the rows are still empty afterwards, the list row is taken back, so
// giving up the first point also gives up the plan.
void TFreqPlanEditor::ActionPlanAddExecute()
{
    // The model remembers one edited plan at a time, and AddPlan makes the new plan that one. An
    // edit still pending would lose its mark if it were not applied first.
    m_model.ApplyPendingEdits();
    SyncFromModel();
    TInQueryFrm dialog(this, -1, m_model.ListCaptions(), m_model.Limit());
    bool added = false;
    // Busy and Closed are asked after the dialog because its event loop lets other work run: a
    // transfer may have begun, or the manager may have closed, while it was open.
    if (runQuery(dialog) && dialog.ComboBox1->currentIndex() >= 0 && !m_model.Busy() && !m_model.Closed()) {
        bool ok = false;
        const int number = dialog.ComboBox1->currentText().toInt(&ok);
        // Text that is no number leaves ok false. With a limit of 16, "0" and "17" are refused,
        // and so is a number already in the list; the refusal is silent and leaves the model as it
        // was.
        if (ok && number >= 1 && number <= m_model.Limit() && m_model.RowOfPlan(number) < 0) {
            m_model.AddPlan(number, dialog.Edit1->text());
            SyncFromModel();
            // Asks the point action for a first point without its dialog. The action clears the
            // flag when it uses it; clearing it again below covers the case where the action
            // returns before reaching it.
            FAddWithoutDialog = true;
            ActionFreqAdd->Execute();
            FAddWithoutDialog = false;
            // A plan that got no point is no plan.
            if (m_model.Rows().empty())
                m_model.DropNewPlan(number);
            else
                added = true;
        }
    }
    m_model.ChangeControl(added);
    m_model.ApplyPendingEdits();
    SyncFromModel();
}

void TFreqPlanEditor::ActionPlanEditExecute()
{
    if (m_model.SelectedPlans().empty())
        return;
    // The number is copied because the selection it comes from can change while edits are applied
    // and the dialog runs.
    const int number = m_model.SelectedPlans().front();
    // A pending edit of another plan is applied before this one begins.
    m_model.ApplyPendingEdits();
    TInQueryFrm dialog(this, number, m_model.ListCaptions(), m_model.Limit());
    dialog.setWindowTitle(TranslateText("Channel plan parameters"));
    dialog.ComboBox1->setEnabled(false);
    dialog.Edit1->setText(planName(number));
    // RenamePlan changes the list row and marks the plan as edited. The name reaches the plan
    // itself at the next ApplyPendingEdits, for example before a save or a write.
    if (runQuery(dialog) && !m_model.Busy() && !m_model.Closed())
        m_model.RenamePlan(number, dialog.Edit1->text());
    SyncFromModel();
}

void TFreqPlanEditor::ActionPlanRemoveExecute()
{
    if (m_model.SelectedPlans().empty())
        return;
    // With a meter the removal is asked for; plans of files only are not.
    if (!m_model.Offline()) {
        const QString text = TranslateText("TFreqPlanEditor::MSG1");
        const bool ok = m_services.AskOkCancel
                            ? m_services.AskOkCancel(this, text, ApplicationTitle)
                            : QMessageBox::question(this, ApplicationTitle, text, QMessageBox::Ok | QMessageBox::Cancel) ==
                                  QMessageBox::Ok;
        if (!ok)
            return;
    }
    const std::vector<int> removed = m_model.RemoveSelectedPlans();
    SyncFromModel();
    // The listeners are told after the lists have been synced, and by the numbers the model
    // reports as removed. A busy or closed model reports none.
    if (FOnPlanRemoved)
        for (int n : removed)
            FOnPlanRemoved(n);
}

// ---------------------------------------------------------------- points

bool TFreqPlanEditor::runPointDialog(TAddFreqForm& dialog)
{
    if (m_services.RunPointDialog)
        return m_services.RunPointDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

// A point comes either ready made, for a new plan, or from the dialog. Both ways end in AddPoint,
// which finds the place by frequency, so the selected row is a pattern for the dialog and not the
// place of insertion.
void TFreqPlanEditor::ActionFreqAddExecute()
{
    if (!m_model.PointActionsAllowed())
        return;
    // The flag is dropped before anything else is tried, so it serves one call: even when no first
    // point can be proposed, the next ordinary add opens the dialog.
    if (FAddWithoutDialog) {
        FAddWithoutDialog = false;
        // A new plan's first point, as the point dialog prepares it; with no
        // channel to propose, the dialog asks for it.
        if (const std::optional<TPlanViewRow> row =
                PlanChannels::FirstPointRow(FreqAndChannTable(), m_model.Rows(), m_model.DecimalSeparator())) {
            m_model.AddPoint(*row);
            SyncFromModel();
            return;
        }
    }
    // The shown plan is remembered so that the answer can be dropped if another plan is on show
    // when the dialog ends; AddPoint works on whatever plan is shown at that moment.
    const int shown = m_model.ShownPlan();
    const std::vector<int>& selected = m_model.SelectedRows();
    const int rowIndex = selected.empty() ? -1 : selected.front();
    TAddFreqForm dialog(this, &m_model.Rows(), FreqAndChannTable(), m_model.DecimalSeparator(), m_services);
    dialog.TypeComboBox->setCurrentIndex(0);
    dialog.FillPointChannelList(rowIndex, false);
    dialog.PrepareAdd(rowIndex >= 0 ? &m_model.Rows()[std::size_t(rowIndex)] : nullptr);
    EditedPointFreq = 0;
    if (!runPointDialog(dialog) || m_model.Busy() || m_model.Closed() || m_model.ShownPlan() != shown)
        return;
    TPlanViewRow row;
    row.Cells = AddFreq::FillPlanRow(dialog.Values(), FreqAndChannTable(), m_model.DecimalSeparator());
    m_model.AddPoint(std::move(row));
    SyncFromModel();
}

void TFreqPlanEditor::ActionEditFreqExecute()
{
    if (!m_model.PointActionsAllowed() || m_model.SelectedRows().empty())
        return;
    const int shown = m_model.ShownPlan();
    const int rowIndex = m_model.SelectedRows().front();
    // A copy, not a reference: the model's rows may be rebuilt while the dialog is open, and the
    // row is needed again afterwards.
    const TPlanViewRow edited = m_model.Rows()[std::size_t(rowIndex)];
    TAddFreqForm dialog(this, &m_model.Rows(), FreqAndChannTable(), m_model.DecimalSeparator(), m_services);
    dialog.PrepareEdit(edited, rowIndex);
    // EditedPointFreq holds the point's frequency just while the dialog runs. Zero stands for no
    // edited point, and is also the value when the cell does not parse as a number.
    EditedPointFreq = PlanRebuild::ParseNumber(edited.Cells[PlanView::colFreq], m_model.DecimalSeparator()).value_or(0);
    const bool ok = runPointDialog(dialog);
    EditedPointFreq = 0;
    // The index was taken before the dialog, so it is checked against the present row count as
    // well as the plan: index 4 is no longer good if four rows are left.
    if (!ok || m_model.Busy() || m_model.Closed() || m_model.ShownPlan() != shown ||
        rowIndex >= int(m_model.Rows().size()))
        return;
    TPlanViewRow row = edited;
    // FillPlanRow replaces the whole set of cells, so the name and the channel number must be put
    // in after it; set earlier, they would be overwritten.
    row.Cells = AddFreq::FillPlanRow(dialog.Values(), FreqAndChannTable(), m_model.DecimalSeparator());
    row.Cells[PlanView::colName] = dialog.NaimenEdit->text();
    row.Cells[PlanView::colNo] = dialog.ChanCombo->currentText();
    m_model.ReplacePoint(rowIndex, row);
    SyncFromModel();
}

void TFreqPlanEditor::ActionFreqRemoveExecute()
{
    if (!m_model.PointActionsAllowed() || m_model.SelectedRows().empty())
        return;
    // The answer is the text of a refusal, empty when there is nothing to tell. The lists are
    // synced before the message is shown.
    const QString refusal = m_model.RemoveSelectedPoints();
    SyncFromModel();
    if (!refusal.isEmpty())
        notify(refusal);
}

void TFreqPlanEditor::ActionCopyChannelsExecute()
{
    if (m_model.CopyRows(ChannalBuffer) == PlanPaste::CopyResult::TooMany)
        notify(TranslateText("Not more than 112 rows can be copied at once."));
    // Copying leaves the model as it is, so the lists need no sync; the actions are updated
    // because the buffer's content decides whether pasting is possible.
    UpdateActions();
}

void TFreqPlanEditor::ActionPasteChannelExecute()
{
    if (ChannalBuffer.Count() <= 0 || !m_model.PointActionsAllowed())
        return;
    // The room is checked before the first question about replacing, so the user is not asked
    // about channels that cannot be placed.
    if (!m_model.PasteFits(ChannalBuffer)) {
        notify(QStringLiteral("Not enough space for insertion of channels."));
        return;
    }
    // Called back from within the paste with a copied channel and the row it meets. The result of
    // exec is not used, because the dialog keeps the choice itself and gives it through Answer.
    const PlanPaste::AskReplace ask = [this](const PlanView::Cells& copied, const TPlanViewRow& existing) {
        TReplaceChan dialog(this, copied, existing, m_services.PaintBackground);
        if (m_services.RunReplace)
            return m_services.RunReplace(dialog);
        dialog.exec();
        return dialog.Answer();
    };
    m_model.PasteRows(ChannalBuffer, ask);
    SyncFromModel();
}

// The present selection decides which list is meant. With row 2 of five points selected, rows 0 to
// 4 become selected; with no point selected, every plan in the list does, unless a transfer is
// running.
void TFreqPlanEditor::ActionSelectAllExecute()
{
    if (!m_model.SelectedRows().empty() && m_model.PointActionsAllowed()) {
        std::vector<int> all(m_model.Rows().size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        m_model.SelectRows(all);
    } else if (!m_model.Busy()) {
        std::vector<int> all;
        for (const TPlanListRow& r : m_model.ListRows())
            all.push_back(r.Number);
        m_model.SelectPlans(all);
    }
    SyncFromModel();
}

// ---------------------------------------------------------------- transfer

void TFreqPlanEditor::ActionRefreshExecute()
{
    // The model refuses a refresh it cannot start, so no check is needed here, and the sync is
    // right in both cases.
    m_model.StartRefresh();
    SyncFromModel();
}

void TFreqPlanEditor::ToolButton15Click()
{
    m_model.StartWrite();
    SyncFromModel();
}

void TFreqPlanEditor::ToolButton16Click()
{
    // The model puts back the plans it saved and fills the list anew, which the sync then shows.
    m_model.Cancel();
    SyncFromModel();
}
