// What the report window reads of the main window and the options: the
// panels its footer and TV system lines print, the report sub-headings, the
// device thread it pauses while it is visible, and the main window's own
// spectrum diagram report.
#include "shell/MainFrm.h"

#include "device/RQDeviceInterface.h"
#include "reports/Reports.h"
#include "shell/NBListReports.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "shell/Wait.h"
#include "tools/TempTest.h"

#include <QLabel>

#include <algorithm>

// The report kind is used directly as the index into FReportStrings, and the range checks below
// compare it with ReportStringCount. Unequal counts would leave a kind without a sub-heading or a
// sub-heading no kind reaches.
static_assert(ReportKindCount == ReportStringCount, "one sub-heading per report kind");

// These hooks are static and capture nothing. RepForm and Form1 are looked up when a hook runs, so
// the hooks may be installed before either window exists.
void TForm1::InstallReportWindowServices()
{
    TRepForm::TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    TRepForm::PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    // The tests window saves its grid through the report window's test
    // table report and the main window's file dialog.
    TTemptForm::PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
    TTemptForm::PrepareReport = [](const TTestTableGrid& grid) {
        // A missing report window is raised as an exception, while the two hooks below treat a
        // missing main window as a cancelled choice or do nothing.
        if (!RepForm)
            throw std::logic_error("the report window does not exist");
        return RepForm->PrepareTestReport(grid);
    };
    TTemptForm::ChooseFile = [](QWidget*, const QString& title,
                                const QString& filter) -> std::optional<TTemptForm::FileChoice> {
        if (!Form1)
            return std::nullopt;
        const std::optional<FileChoice> c = Form1->chooseSaveFile(title, filter);
        if (!c)
            return std::nullopt;
        return TTemptForm::FileChoice{c->fileName, c->mask};
    };
    TTemptForm::TermoTimer = [](bool on) {
        if (Form1)
            Form1->EnableTermoTimer(on);
    };
}

// The host's functions keep this window's pointer and read panels, options and device at the
// moment of the call, so a device or option replaced later is picked up. This window must
// therefore outlive their use.
void TForm1::ConnectReportWindow(TRepForm* reports)
{
    if (!reports)
        return;
    TReportHost& h = reports->FHost;
    h.deviceModel = [this] { return TypePanel ? TypePanel->text() : QString(); };
    h.serialNumbers = [this] { return SerialN ? SerialN->text() : QString(); };
    h.tvSystemName = [this] { return Panel1 ? Panel1->text() : QString(); };
    h.reportString = [this](int kind) {
        // Without options, or with a kind outside the array, the sub-heading is empty.
        return FOptions && kind >= 0 && kind < ReportStringCount ? FOptions->FReportStrings[size_t(kind)] : QString();
    };
    h.saveReportStrings = [this] {
        if (FOptions)
            FOptions->SaveReportStrings();
    };
    h.deviceThread = [this]() -> TThreadBase* { return FDevice; };
    h.planName = [this](int plan) {
        // ShowPlanName looks plans up by a one-byte number, so a number outside 0 to 255 names no
        // plan and gives an empty text.
        if (!FDevice || plan < 0 || plan > 255)
            return QString();
        // The plan pointer is used only inside the callback; what leaves it is the name as text.
        return FDevice->WithPlans([plan](const TFreqPlanMap& plans) {
            const TNotebookFreqPlan010* p = FindPlan(plans, plan);
            return p ? p->nameText() : QString();
        });
    };
    h.optionColor = [this](int index) -> std::uint32_t {
        if (FOptions && index >= 0 && index < int(FOptions->FColors.size()))
            return FOptions->FColors[size_t(index)].Color;
        // Without options, or for an index FColors lacks, the built-in colour is used. The clamp
        // keeps the index inside the table: -3 takes entry 0, and an index past the end takes the
        // last entry.
        return ColorTable[size_t(std::clamp(index, 0, ColorCount - 1))].builtIn;
    };
    h.mainSpectrumReport = [this, reports] { reports->ShowFreqDiagramm(FGraphDisplay, GetAttenuation()); };
    ConnectLoggerReports(h);
    h.setReportString = [this](int kind, const QString& text) {
        if (FOptions && kind >= 0 && kind < ReportStringCount)
            FOptions->FReportStrings[size_t(kind)] = text;
    };
    h.chooseSaveFile = [this](const QString& title,
                              const QString& filter) -> std::optional<std::pair<QString, QString>> {
        const std::optional<FileChoice> c = chooseSaveFile(title, filter);
        if (!c)
            return std::nullopt;
        return std::make_pair(c->fileName, c->mask);
    };
    // A plain show() only queues the painting, which a long export would hold up, so repaint()
    // draws the window at once.
    h.waiting = [](bool shown) {
        if (!Waiting)
            return;
        if (shown) {
            Waiting->show();
            Waiting->raise();
            // Painted before the long export starts.
            Waiting->repaint();
        } else {
            Waiting->hide();
        }
    };
}
