/*
 * Builds the set of callbacks through which the TV system windows reach the shell, forwarding to
 * the shared window helpers, the painting and translation code and the main form. The set is
 * returned by value; only the plan caption needs form and only the file dialog needs options.
 */
#include "shell/TvSystemsWindowLink.h"

#include "platform/ProgramState.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "shell/WindowLinks.h"

#include <QMessageBox>
#include <QPointer>

std::function<bool(QWidget* owner, const QString& text)> TvSystemQuestion = [](QWidget* owner, const QString& text) {
    return QMessageBox::question(owner, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
};

void ShowTvSystemReport(QWidget* owner, const TTvSysInfo& system)
{
    ShowReportModally(owner, rkTVSys, [&system](TRepForm& reports) { reports.ShowTVSys(&system); });
}

TTvWindowServices TvSystemWindowServices(TForm1* form, TOptionsData* options)
{
    TTvWindowServices s;
    // options is captured as a plain pointer, so it must outlive this callback and its copies.
    s.ChooseFile = [options](QWidget* owner, const TTvFileRequest& r) -> std::optional<QString> {
        const std::optional<TForm1::FileChoice> c =
            ChooseFileInLastFolder(options, owner, r.title, r.filter, r.fileName, r.save);
        // A cancelled dialog and a choice with an empty name both reach the caller as nullopt.
        if (!c || c->fileName.isEmpty())
            return std::nullopt;
        return c->fileName;
    };
    s.TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    s.PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    s.ShowError = ShowMainError;
    s.Notify = ShowMainInfo;
    // An emptied TvSystemQuestion counts as the answer No.
    s.Ask = [](QWidget* owner, const QString& text) { return TvSystemQuestion && TvSystemQuestion(owner, text); };
    // If the main form is destroyed first, the QPointer turns null and the callback does nothing.
    QPointer<TForm1> main(form);
    s.ShowPlanName = [main] {
        if (main)
            main->ShowPlanName();
    };
    s.ShowReport = [](QWidget* owner, const TTvSysInfo& system) { ShowTvSystemReport(owner, system); };
    return s;
}
