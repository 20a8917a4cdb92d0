/*
 * Joins the channel plan window to the rest of the program. PlanManagerServices fills a table of
 * callbacks through which that window reaches the file dialog, translation, background painting,
 * message boxes, the main form's labels and the report. MakePlanManagerWindow hands out the window
 * behind the TPlanManagerWindow interface, whose calls are forwarded to the editor held inside.
 * The options pointer is kept by the file callback, so the options must outlive the services.
 */
#include "shell/PlanManagerLink.h"

#include "platform/ProgramState.h"
#include "reports/ReportTexts.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "shell/WindowLinks.h"
#include "shell/dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTreeWidget>

#include <memory>

namespace {

std::optional<TFreqPlanFileChoice> chooseFile(TOptionsData* options, QWidget* owner, const TFreqPlanFileRequest& r)
{
    // Holds a dialog made for this call when the shared MyDialog does not exist. It is declared
    // before the restore guard, so the guard, destroyed first, still finds the dialog alive.
    std::unique_ptr<TMyDialog> own;
    TMyDialog* dlg = MyDialog;
    if (!dlg) {
        own = std::make_unique<TMyDialog>(owner);
        dlg = own.get();
    }
    dlg->FDirectory = options ? options->FLastFileDir : QString();
    dlg->FTitle = r.title;
    dlg->FSaveMode = r.save;
    dlg->FFilter = r.filter;
    dlg->FFileName = r.fileName;
    // The file list takes several files for a load, one otherwise; the name
    // box is left empty afterwards.
    struct Restore {
        TMyDialog* d;
        ~Restore()
        {
            d->FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
            d->Edit1->clear();
        }
    } restore{dlg};
    // Set only once the guard exists, so that every way out, cancelling included, puts the shared
    // dialog back to single selection.
    dlg->FileListBox1->setSelectionMode(r.multi ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
    // Any result but 1 counts as no choice and leaves the remembered folder alone.
    if (dlg->ShowModal() != 1)
        return std::nullopt;
    TFreqPlanFileChoice c;
    c.mask = dlg->FFilterMask;
    // The list is used only for two or more files; a single choice comes from FFileName even when
    // several were allowed.
    if (r.multi && dlg->SelectedFiles().size() > 1)
        c.files = dlg->SelectedFiles();
    else
        c.files << dlg->FFileName;
    // The next call opens in the folder of the first file, kept with a closing slash:
    // "/data/plans/a" leaves "/data/plans/". Only the field in memory changes here.
    if (options && !c.files.isEmpty())
        options->FLastFileDir = QFileInfo(c.files.front()).absolutePath() + u'/';
    return c;
}

// The plan window as the "Channel plans" command sees it.
class PlanManagerWindow : public TPlanManagerWindow {
public:
    // An owner that is not a TForm1 makes the cast give null; the window then still works, with
    // empty device type and serial texts.
    explicit PlanManagerWindow(const TBorrowContext& c)
        : m_window(c.owner, c.device, PlanManagerServices(c.options, qobject_cast<TForm1*>(c.owner)))
    {
    }
    int Exec() override { return m_window.exec(); }
    void OnPlanRequest(TDeviceRequestBlock* block) override { m_window.OnPlanRequest(block); }
    void EndDeviceJob(int item) override { m_window.EndDeviceJob(item); }
    void OnStatus(TDeviceStatus* status) override { m_window.OnStatus(status); }
    void SetPlanViewColumnWidth(int column, int width) override { m_window.PlanView->setColumnWidth(column, width); }
    QString PlanDir() const override { return m_window.FPlanDir; }
    void SetPlanDir(const QString& dir) override { m_window.FPlanDir = dir; }
    int Tag() const override { return m_window.Tag(); }
    bool PlansNeedReading() const override { return m_window.PlansNeedReading(); }

private:
    // Held by value, so the editor and its state last exactly as long as this wrapper, and can be
    // read after Exec returns.
    TFreqPlanEditor m_window;
};

// Only the button given as yes returns true; Cancel, No or closing the box all count as a refusal.
bool ask(QWidget* owner, const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton yes)
{
    return QMessageBox::question(owner, caption, text, buttons) == yes;
}

} // namespace

TFreqPlanServices PlanManagerServices(TOptionsData* options, TForm1* form)
{
    TFreqPlanServices s;
    s.ChooseFile = [options](QWidget* owner, const TFreqPlanFileRequest& r) { return chooseFile(options, owner, r); };
    s.TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    s.PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    s.ShowError = ShowMainError;
    s.Notify = ShowMainInfo;
    s.AskOkCancel = [](QWidget* owner, const QString& text, const QString& caption) {
        return ask(owner, text, caption, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    };
    s.AskYesNo = [](QWidget* owner, const QString& text, const QString& caption) {
        return ask(owner, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    };
    s.Beep = [] { QApplication::beep(); };
    // Guarded pointers, copied into the callbacks below: once a label is deleted they turn null,
    // so reading gives an empty text and setting does nothing.
    const QPointer<QLabel> type(form ? form->TypePanel : nullptr);
    const QPointer<QLabel> serial(form ? form->SerialN : nullptr);
    s.DeviceType = [type]() { return type.isNull() ? QString() : type.data()->text(); };
    s.SerialNumber = [serial]() { return serial.isNull() ? QString() : serial.data()->text(); };
    s.SetSerialNumber = [serial](const QString& text) {
        if (QLabel* l = serial.data())
            l->setText(text);
    };
    s.ShowFreqPlan = [](QWidget* owner, const TNotebookFreqPlan010& plan, int number) {
        ShowFreqPlanReport(owner, plan, number);
    };
    return s;
}

void ShowFreqPlanReport(QWidget* owner, const TNotebookFreqPlan010& plan, int number)
{
    // The callback borrows plan and number by reference or copy without owning the plan, so it has
    // to run before this call returns.
    ShowReportModally(owner, rkFreqPlan, [&plan, number](TRepForm& reports) { reports.ShowFreqPlan(&plan, number); });
}

std::unique_ptr<TPlanManagerWindow> MakePlanManagerWindow(const TBorrowContext& context)
{
    // The context's options and owner are passed on as plain pointers; no ownership of them is
    // taken here.
    return std::make_unique<PlanManagerWindow>(context);
}
