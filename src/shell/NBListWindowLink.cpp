#include "shell/NBListWindowLink.h"

#include "displays/GraphScreen.h"
#include "shell/NBListReports.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/Options.h"
#include "shell/Painting.h"
#include "shell/WindowLinks.h"
#include "shell/dialog.h"
#include "datalogger/FindEng.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include <memory>

std::function<bool(QWidget* owner, const QString& text)> NBListQuestion = [](QWidget* owner, const QString& text) {
    return QMessageBox::question(owner, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
};

std::function<std::optional<TPageFileChoice>(QWidget* owner, const TPageFileRequest& request)> NBListChooseFiles =
    [](QWidget* owner, const TPageFileRequest& r) -> std::optional<TPageFileChoice> {
    std::unique_ptr<TMyDialog> own;
    TMyDialog* dlg = MyDialog;
    if (!dlg) {
        own = std::make_unique<TMyDialog>(owner);
        dlg = own.get();
    }
    TOptionsForm* options = Form1 ? Form1->FOptions : nullptr;
    dlg->FTitle = r.Title;
    dlg->FSaveMode = r.Save;
    dlg->FFilter = r.Filter;
    dlg->FFileName = r.FileName;
    dlg->FDirectory = !r.Directory.isEmpty() ? r.Directory : options ? options->FLastFileDir : QString();
    dlg->FileListBox1->setSelectionMode(r.MultiSelect ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
    // The dialog enables its lists as it shows: the request's state of the
    // name box and the file list goes on once it is shown (a save of several
    // pages names its files itself).
    QTimer::singleShot(0, dlg, [dlg, r] {
        dlg->Edit1->setEnabled(r.NameBoxEnabled);
        dlg->FileListBox1->setEnabled(r.FileListEnabled);
    });
    const bool ok = dlg->ShowModal() == 1;
    std::optional<TPageFileChoice> choice;
    if (ok) {
        TPageFileChoice c;
        c.FileName = dlg->FFileName;
        c.Mask = dlg->FFilterMask;
        if (dlg->FileListBox1->selectedItems().size() >= 2)
            c.Files = dlg->SelectedFiles();
        choice = c;
        if (options && !c.FileName.isEmpty() && r.Directory.isEmpty())
            options->FLastFileDir = QFileInfo(c.FileName).absolutePath() + u'/';
    }
    // The dialog as the next caller expects it.
    dlg->Edit1->setEnabled(true);
    dlg->FileListBox1->setEnabled(true);
    dlg->FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    dlg->Edit1->clear();
    return choice;
};

TNBListOptions NBListWindowOptions(TForm1* form)
{
    TNBListOptions o;
    if (form && form->FOptions) {
        for (std::size_t i = 0; i < o.Colors.size() && i < form->FOptions->FColors.size(); ++i)
            o.Colors[i] = form->FOptions->FColors[i].Color;
    }
    if (form) {
        o.ModelText = [form] { return form->TypePanel ? form->TypePanel->text() : QString(); };
        o.LevelUnitIndex = [form] { return form->dB ? form->dB->currentIndex() : ::LevelUnit; };
        o.ChanNamesShown = [form] {
            if (!form->FGraphDisplay)
                return false;
            return form->FGraphDisplay->FChanNamesSource ? form->FGraphDisplay->FChanNamesSource()
                                                         : form->FGraphDisplay->FChanNamesOn;
        };
        o.HeaderInfo = [form] {
            ExportHeaderInfo info;
            if (form->TypePanel)
                info.deviceType = form->TypePanel->text();
            if (form->SerialN)
                info.serial = form->SerialN->text();
            if (form->Panel1)
                info.tvSystem = form->Panel1->text();
            return info;
        };
    }
    // The window's colour: the theme between its gradient's two ends.
    o.FormColor = ColorText::toQColor(
        HLSToRGB(ThemeHue, ThemeLightness + (GradientLighten - GradientDarken) / 2, ThemeSaturation));
    o.PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    o.Notify = ShowMainInfo;
    o.ShowError = ShowMainError;
    o.AskYesNo = [](QWidget* owner, const QString& text) { return NBListQuestion && NBListQuestion(owner, text); };
    // The page table (kind 5) and the check error report (kind 10).
    o.ShowPageTable = ShowLoggerPageTable;
    o.ShowErrorReport = ShowLoggerErrorReport;
    // The spectrum diagram of the graph the window shows (report kind 8).
    o.ShowSpectrumDiagram = [](TGraphDisplay* graph) {
        if (!RepForm)
            return;
        RepForm->BlackWhite->setVisible(true);
        RepForm->Detail->setVisible(false);
        RepForm->CheckBox1->setVisible(false);
        RepForm->FReportKind = 8;
        RepForm->ShowFreqDiagramm(graph, 0);
    };
    o.ChooseFiles = [](QWidget* owner, const TPageFileRequest& r) -> std::optional<TPageFileChoice> {
        if (!NBListChooseFiles)
            return std::nullopt;
        return NBListChooseFiles(owner, r);
    };
    // The one search dialog of the run, bound to the list.
    o.ShowFind = [](QTreeWidget* list, const QString& title) {
        if (!FindForm || !list)
            return;
        FindForm->Bind(list);
        FindForm->setWindowTitle(title);
        FindForm->show();
        FindForm->raise();
        FindForm->activateWindow();
    };
    // The page table and check error reports come with the report window's
    // Data Logger families (ShowPageTable and ShowErrorReport, above).
    return o;
}
