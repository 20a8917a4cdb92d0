// What the report window reads of the main window and the options: the
// panels its footer and TV system lines print, the report sub-headings, the
// device thread it pauses while it is visible, and the main window's own
// spectrum diagram report.
#include "shell/MainFrm.h"

#include "device/RQDeviceInterface.h"
#include "reports/Reports.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QLabel>

#include <algorithm>

static_assert(ReportKindCount == ReportStringCount, "one sub-heading per report kind");

void TForm1::InstallReportWindowServices()
{
    TRepForm::TranslateWindow = [](QWidget* w) { TranslateForm(w); };
    TRepForm::PaintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
}

void TForm1::ConnectReportWindow(TRepForm* reports)
{
    if (!reports)
        return;
    TReportHost& h = reports->FHost;
    h.deviceModel = [this] { return TypePanel ? TypePanel->text() : QString(); };
    h.serialNumbers = [this] { return SerialN ? SerialN->text() : QString(); };
    h.tvSystemName = [this] { return Panel1 ? Panel1->text() : QString(); };
    h.reportString = [this](int kind) {
        return FOptions && kind >= 0 && kind < ReportStringCount ? FOptions->FReportStrings[size_t(kind)] : QString();
    };
    h.saveReportStrings = [this] {
        if (FOptions)
            FOptions->SaveReportStrings();
    };
    h.deviceThread = [this]() -> TThreadBase* { return FDevice; };
    h.planName = [this](int plan) {
        if (!FDevice || plan < 0 || plan > 255)
            return QString();
        return FDevice->WithPlans([plan](const TFreqPlanMap& plans) {
            const TNotebookFreqPlan010* p = FindPlan(plans, plan);
            return p ? p->nameText() : QString();
        });
    };
    h.optionColor = [this](int index) -> std::uint32_t {
        if (FOptions && index >= 0 && index < int(FOptions->FColors.size()))
            return FOptions->FColors[size_t(index)].Color;
        return ColorTable[size_t(std::clamp(index, 0, ColorCount - 1))].builtIn;
    };
    h.mainSpectrumReport = [this, reports] { reports->ShowFreqDiagramm(FGraphDisplay, GetAttenuation()); };
}
