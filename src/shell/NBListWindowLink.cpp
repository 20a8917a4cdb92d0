#include "shell/NBListWindowLink.h"

#include "displays/GraphScreen.h"
#include "shell/NBListReports.h"
#include "reports/Reports.h"
#include "shell/MainFrm.h"
#include "shell/Options.h"
#include "shell/Painting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>

std::function<bool(QWidget* owner, const QString& text)> NBListQuestion = [](QWidget* owner, const QString& text) {
    return QMessageBox::question(owner, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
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
    o.Notify = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowInfoMessage)
            TForm1::ShowInfoMessage(owner, text);
    };
    o.ShowError = [](QWidget* owner, const QString& text) {
        if (TForm1::ShowErrorMessage)
            TForm1::ShowErrorMessage(owner, text);
    };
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
    // The page table and check error reports come with the report window's
    // Data Logger families (ShowPageTable and ShowErrorReport, above).
    return o;
}
