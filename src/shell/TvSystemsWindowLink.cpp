#include "shell/TvSystemsWindowLink.h"

#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

std::function<bool(QWidget* owner, const QString& text)> TvSystemQuestion = [](QWidget* owner, const QString& text) {
    return QMessageBox::question(owner, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
};

namespace {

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

} // namespace

void ShowTvSystemReport(QWidget* owner, const TTvSysInfo& system)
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
    reports->FReportKind = rkTVSys;
    QPointer<TRepForm> guard(reports);
    reports->ShowTVSys(&system);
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
        // The record printed is the caller's; the window is closed with it.
        if (still->isVisible())
            still->close();
        still->setWindowModality(Qt::NonModal);
    }
}

TTvWindowServices TvSystemWindowServices(TForm1* form, TOptionsData* options)
{
    TTvWindowServices s;
    s.ChooseFile = [options](QWidget* owner, const TTvFileRequest& r) -> std::optional<QString> {
        if (!TForm1::ChooseFile)
            return std::nullopt;
        TForm1::FileRequest request;
        request.title = r.title;
        request.filter = r.filter;
        request.fileName = r.fileName;
        request.directory = options ? options->FLastFileDir : QString();
        request.save = r.save;
        const std::optional<TForm1::FileChoice> c = TForm1::ChooseFile(owner, request);
        if (!c || c->fileName.isEmpty())
            return std::nullopt;
        if (options)
            options->FLastFileDir = QFileInfo(c->fileName).absolutePath() + u'/';
        return c->fileName;
    };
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
    s.Ask = [](QWidget* owner, const QString& text) { return TvSystemQuestion && TvSystemQuestion(owner, text); };
    QPointer<TForm1> main(form);
    s.ShowPlanName = [main] {
        if (main)
            main->ShowPlanName();
    };
    s.ShowReport = [](QWidget* owner, const TTvSysInfo& system) { ShowTvSystemReport(owner, system); };
    return s;
}
