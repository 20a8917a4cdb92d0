// The plan manager's file actions: loading plan files into free plan
// numbers, saving one plan as a plan file or CSV text, or several as files
// named after their numbers and names; and printing a plan.
#include "plans/FreqPlans.h"

#include "displays/ChannelTable.h"
#include "plans/FreqPlanFile.h"
#include "plans/PlanCsv.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

namespace {

QString planFileFilter()
{
    return TranslateText("Channel plan file (*.fpf)|*.fpf");
}

// The absolute folder without the file name: "/plans/a.fpf" gives "/plans". A relative name is
// completed from the current directory.
QString folderOf(const QString& fileName)
{
    return QFileInfo(fileName).absolutePath();
}

} // namespace

// Each chosen file passes through Import, ApplyPendingEdits and SyncFromModel before the next is
// read. A file that fails is reported and the loop goes on, so one bad file does not hold back the
// others.
void TFreqPlanEditor::ActionLoadPlanExecute()
{
    // Import makes the loaded plan the edited one, which would displace the mark of an edit still
    // pending.
    m_model.ApplyPendingEdits();
    SyncFromModel();
    TFreqPlanFileRequest request;
    request.title = TranslateText("Open");
    request.filter = planFileFilter();
    request.save = false;
    request.multi = true;
    const std::optional<TFreqPlanFileChoice> choice = chooseFile(request);
    bool imported = false;
    // The chooser may stay open for a long time, so the state of the model is asked after it, not
    // before.
    if (choice && !choice->files.isEmpty() && !m_model.Busy() && !m_model.Closed()) {
        setBusyCursor(true);
        const int files = int(choice->files.size());
        const int limit = m_model.Limit();
        // All or nothing: with 14 plans listed, a limit of 16 and 3 files chosen, 17 exceeds 16
        // and no file is loaded, not even the two that would fit.
        if (files + int(m_model.ListRows().size()) > limit) {
            notify(TranslateText("No memory") + u' ' + QString::number(limit));
        } else {
            const bool several = files > 1;
            for (int k = 1; k <= files; ++k) {
                const QString& file = choice->files[k - 1];
                if (several) {
                    // Whole percent by integer division: three files show 33, 66 and 100.
                    CGauge1->setValue(k * 100 / files);
                    MsgPan->setText(TxtRead.text() + u' ' + TxtFiles.text() + u' ' + QFileInfo(file).fileName());
                    // The loop does not return to the event loop between files, so the label is
                    // painted at once; otherwise the text could stay unseen until the end.
                    MsgPan->repaint();
                }
                const FreqPlanFile::ImportResult r = m_model.Import(file);
                if (r.ok) {
                    imported = true;
                    // The folder is remembered from files that loaded; a failed one leaves it
                    // alone, and the last success wins.
                    FPlanDir = folderOf(file);
                } else {
                    showError(r.error);
                }
                // Applied inside the loop, while the imported plan is still the shown and edited
                // one, so that each plan enters the changed list before the next Import takes over
                // the mark.
                m_model.ApplyPendingEdits();
                SyncFromModel();
            }
            if (several) {
                CGauge1->setValue(0);
                MsgPan->clear();
            }
        }
        setBusyCursor(false);
    }
    // One loaded file is enough to count as an edit. If none was loaded, the changed list alone
    // decides whether there is something to transfer.
    m_model.ChangeControl(imported);
    SyncFromModel();
}

TPlanViewRows TFreqPlanEditor::rowsOfPlan(int number)
{
    // The shown plan's rows are the point list itself; another plan's are
    // made from a copy of it, so that the point list stays with its plan.
    if (number == m_model.ShownPlan())
        return m_model.Rows();
    TNotebookFreqPlan010 copy = m_model.Plans()[std::uint8_t(number)];
    const ChannelTable& table = FreqAndChannTable();
    return FillPlanView(copy, [&table](int f) { return table.ChannelShortName(table.ChannelAtFreq(f)); },
                      m_model.DecimalSeparator());
}

// The mask of the chooser, not the ending of the file name, picks the format. A plan file is
// written from the plan itself; the rows serve the CSV text, which shows the plan as the list
// does.
bool TFreqPlanEditor::saveOnePlan(const QString& fileName, const QString& mask, int number, const TPlanViewRows& rows)
{
    const TNotebookFreqPlan010& plan = m_model.Plans()[std::uint8_t(number)];
    QString error;
    bool ok = true;
    if (mask == TranslateText("*.fpf")) {
        ok = FreqPlanFile::SavePlanFpf(fileName, plan, m_services.DeviceType ? m_services.DeviceType() : QString(),
                                       &error);
    } else if (mask == TranslateText("*.csv")) {
        PlanCsvContext context;
        context.title = ApplicationTitle;
        context.deviceType = m_services.DeviceType ? m_services.DeviceType() : QString();
        context.serial = m_services.SerialNumber ? m_services.SerialNumber() : QString();
        // An empty serial number label shows "ErrorSerial" from now on.
        if (context.serial.isEmpty() && m_services.SetSerialNumber)
            m_services.SetSerialNumber(PlanCsv::SerialText(context.serial));
        ok = SavePlanCsv(fileName, plan, rows, context, &error);
    }
    if (!ok)
        showError(error);
    return ok;
}

void TFreqPlanEditor::ActionSavePlanExecute()
{
    // A copy of the selection, since applying edits, syncing and the dialogs all happen before the
    // loop has finished with it.
    const std::vector<int> selected = m_model.SelectedPlans();
    if (selected.empty())
        return;
    // What is saved is what the lists show: a pending edit (a new name) is
    // applied first.
    m_model.ApplyPendingEdits();
    SyncFromModel();
    TFreqPlanFileRequest request;
    request.title = TranslateText("Save");
    request.filter = planFileFilter();
    request.save = true;
    request.fileName = selected.size() > 1 ? TranslateText("Plan names") : planName(selected.front()).trimmed();
    const std::optional<TFreqPlanFileChoice> choice = chooseFile(request);
    if (!choice || choice->files.isEmpty() || m_model.Busy() || m_model.Closed())
        return;
    // Stays set through the whole save, including the questions about replacing files, and is
    // cleared before the closing sync.
    FSavingPlans = true;
    setBusyCursor(true);
    const QString fileName = choice->files.front();
    if (selected.size() == 1) {
        FPlanDir = folderOf(fileName);
        const int number = selected.front();
        saveOnePlan(fileName, choice->mask, number, rowsOfPlan(number));
    } else {
        // With several plans just the folder of the chosen name is used; each file's own name is
        // made from its plan's number, name and mask.
        const QString folder = folderOf(fileName);
        const int total = int(selected.size());
        for (int k = 1; k <= total; ++k) {
            const int number = selected[std::size_t(k - 1)];
            // Four plans show 25, 50, 75 and 100; a plan that is then skipped still counts.
            CGauge1->setValue(k * 100 / total);
            MsgPan->setText(TxtSave.text() + u' ' + TxtPlann.text() + u' ' + QString::number(number));
            MsgPan->repaint();
            const QString name =
                FreqPlanFile::MultiSaveFileName(folder, QString::number(number), planName(number), choice->mask);
            // These names are made after the chooser has closed, so an existing file has to be
            // asked about here, one by one.
            if (QFileInfo::exists(name)) {
                const QString text = TranslateText("The file") + u' ' + name + u' ' + TranslateText("already exists!") +
                                     u'\n' + TranslateText("Are you sure you want to replace the existing file?");
                const QString caption = TranslateText("The file already exists!");
                const bool replace =
                    m_services.AskYesNo ? m_services.AskYesNo(this, text, caption)
                                        : QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) ==
                                              QMessageBox::Yes;
                // Declining skips this plan alone; the rest are still saved, and the gauge and
                // flags are reset after the loop.
                if (!replace)
                    continue;
            }
            saveOnePlan(name, choice->mask, number, rowsOfPlan(number));
        }
        CGauge1->setValue(0);
        MsgPan->clear();
    }
    FSavingPlans = false;
    setBusyCursor(false);
    SyncFromModel();
}

// With several plans selected, the first is the one shown. The plan is looked up without creating
// an entry, so a number with no plan ends here quietly.
void TFreqPlanEditor::ActionShowReportExecute()
{
    if (m_model.SelectedPlans().empty())
        return;
    const int number = m_model.SelectedPlans().front();
    const TNotebookFreqPlan010* plan = FindPlan(m_model.Plans(), number);
    if (!plan)
        return;
    if (m_services.ShowFreqPlan)
        m_services.ShowFreqPlan(this, *plan, number);
}
