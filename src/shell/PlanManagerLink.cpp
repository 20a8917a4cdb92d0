#include "shell/PlanManagerLink.h"

#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "reports/ReportTexts.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "shell/dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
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
    dlg->FileListBox1->setSelectionMode(r.multi ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
    if (dlg->ShowModal() != 1)
        return std::nullopt;
    TFreqPlanFileChoice c;
    c.mask = dlg->FFilterMask;
    if (r.multi && dlg->SelectedFiles().size() > 1)
        c.files = dlg->SelectedFiles();
    else
        c.files << dlg->FFileName;
    if (options && !c.files.isEmpty())
        options->FLastFileDir = QFileInfo(c.files.front()).absolutePath() + u'/';
    return c;
}

// Ends a loop when the window it watches is hidden or goes.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* watched, QEventLoop& loop) : QObject(watched), m_loop(loop) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }
    ~HideWatcher() override { m_loop.quit(); }

private:
    QEventLoop& m_loop;
};

// The plan window as the "Channel plans" command sees it.
class PlanManagerWindow : public TPlanManagerWindow {
public:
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
    TFreqPlanEditor m_window;
};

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
    s.ShowError = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowErrorMessage)
            TForm1::ShowErrorMessage(owner, text);
    };
    s.Notify = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowInfoMessage)
            TForm1::ShowInfoMessage(owner, text);
    };
    s.AskOkCancel = [](QWidget* owner, const QString& text, const QString& caption) {
        return ask(owner, text, caption, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    };
    s.AskYesNo = [](QWidget* owner, const QString& text, const QString& caption) {
        return ask(owner, text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    };
    s.Beep = [] { QApplication::beep(); };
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
    TRepForm* reports = RepForm;
    if (!reports) {
        if (TForm1::ShowInfoMessage)
            TForm1::ShowInfoMessage(owner, TranslateText("Reports are not available yet."));
        return;
    }
    // Shown from a modal window, the report window must be modal itself to
    // take any input; it is so only for this report.
    if (reports->isVisible())
        reports->close();
    reports->setWindowModality(Qt::ApplicationModal);
    reports->BlackWhite->setVisible(false);
    reports->CheckBox1->setVisible(false);
    reports->Detail->setVisible(false);
    reports->FReportKind = rkFreqPlan;
    QPointer<TRepForm> guard(reports);
    reports->ShowFreqPlan(&plan, number);
    if (reports->isVisible()) {
        QEventLoop loop;
        auto* watcher = new HideWatcher(reports, loop);
        loop.exec();
        if (TRepForm* still = guard.data())
            still->removeEventFilter(watcher);
        if (guard)
            delete watcher;
    }
    if (TRepForm* still = guard.data()) {
        // The plan printed is the window's; the report goes with it.
        if (still->isVisible())
            still->close();
        still->setWindowModality(Qt::NonModal);
    }
}

std::unique_ptr<TPlanManagerWindow> MakePlanManagerWindow(const TBorrowContext& context)
{
    return std::make_unique<PlanManagerWindow>(context);
}
