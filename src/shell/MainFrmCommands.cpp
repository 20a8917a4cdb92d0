// The main window's menu commands, the enabling rules of the device commands
// and closing.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/ShellUtil.h"
#include "platform/ThreadBase.h"
#include "reports/Reports.h"
#include "shell/AboutForm.h"
#include "shell/Options.h"
#include "shell/SettingINI.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

// ---------------------------------------------------------------- help, about, INI editor

QString TForm1::HelpFileName(const QString& language)
{
    // The path is put together by plain concatenation, so ProgramDataFolder() has to end with a
    // separator. For the language "de" the page looked for is Locale/Help(de).html below that
    // folder.
    const QString folder = ProgramDataFolder() + QStringLiteral("Locale/");
    const QString own = folder + QStringLiteral("Help(") + language + QStringLiteral(").html");
    // No language (English texts) or a language without a page of its own
    // gets the English page.
    if (language.isEmpty() || !QFileInfo::exists(own))
        return folder + QStringLiteral("Help(en).html");
    return own;
}

// HelpFileName falls back to the English page without testing that it exists, so the file is
// tested again here. OpenHelpFile, when set, takes the place of the shell call.
void TForm1::ActionContentExecute()
{
    const QString file = HelpFileName(LanguageName());
    // A missing page fails silently, like the shell call it stands for.
    if (!QFileInfo::exists(file))
        return;
    if (OpenHelpFile)
        OpenHelpFile(file);
    else
        ShellUtil::openDocument(file);
}

void TForm1::ActionAboutExecute()
{
    TAboutBox box(this);
    box.exec();
}

void TForm1::INISetting1Click()
{
    if (!FOptions)
        return;
    // Made anew at each use; the previous (hidden) one goes.
    if (SetIni) {
        // Deletion waits for the event loop, so an editor that still has a handler running is not
        // destroyed under it; the pointer is cleared at once and cannot be used meanwhile.
        SetIni->deleteLater();
        SetIni = nullptr;
    }
    TSetIni::ThemeFormColor = [] { return ThemeFormColor; };
    // The editor shows what is in force, not what the file held at start.
    StoreStateInSettings();
    // The editor works directly on the settings object held by FOptions, which therefore has to
    // outlive it.
    auto* editor = new TSetIni(this, FOptions->FIni.get());
    // The state is stored again just before each save, since it may have changed while the editor
    // was open. ApplyEditedSettings reloads whole groups of keys and relies on this: otherwise
    // keys nobody edited would fall back to stale values.
    editor->OnBeforeSave = [this] { StoreStateInSettings(); };
    editor->OnSaved = [this](const QStringList& written) { ApplyEditedSettings(written); };
    SetIni = editor;
    // The editor is shown without blocking, so its results come back through the two callbacks
    // above and not from this call.
    editor->show();
}

namespace {

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool oneOf(const QString& key, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return sameText(key, n); });
}

} // namespace

// Sorts the written "section/key" names into groups first and reloads each affected group once
// afterwards, however many of its keys were edited. Names that match no group have no effect here.
void TForm1::ApplyEditedSettings(const QStringList& writtenKeys)
{
    if (!FOptions)
        return;
    bool options = false, window = false, diagram = false, debug = false, port = false;
    for (const QString& sk : writtenKeys) {
        // The split is at the first slash: "Settings/PortName" gives the section "Settings" and
        // the key "PortName". Further slashes would stay in the key.
        const QString section = sk.section(u'/', 0, 0);
        const QString key = sk.section(u'/', 1);
        if (sameText(section, "Settings")) {
            if (oneOf(key, {"Width", "Height", "Spliter", "Top", "Left"}))
                window = true;
            else if (oneOf(key, {"PortName", "Debug", "TempTestAtt", "TempTestFreqkHz", "ColorStyle"})) {
                options = true;
                // Both flags only ever go from false to true, so a later key in the list cannot
                // undo what an earlier one set.
                debug = debug || sameText(key, "Debug");
                port = port || sameText(key, "PortName");
            }
        } else if (sameText(section, "ScanSettings")) {
            if (oneOf(key, {"Attenuation", "Unit"}))
                window = true;
            else if (sameText(key, "ScanMode"))
                options = true;
        } else if (sameText(section, "CHDSettings")) {
            diagram = true;
        } else if (sameText(section, "Dirs")) {
            options = true;
        }
    }
    // Everything else in the settings is what was in force when the editor
    // saved, so reading a holder's keys again changes only what was edited.
    MemIniFile* ini = FOptions->FIni.get();
    if (options) {
        // Taken before LoadOptions overwrites it. Saving the same port name again marks the key as
        // written, but the comparison below then keeps portChanged() from being called.
        const QString portBefore = FOptions->FPortName;
        FOptions->LoadOptions();
        if (debug)
            setTrafficListVisible(FOptions->FDebug);
        if (port && FOptions->FPortName != portBefore)
            portChanged();
    }
    if (window)
        LoadSettings(ini);
    if (diagram && ChanalsDisplay) {
        ChanalsDisplay->LoadSettings(ini);
        // The graph takes its level limits from the channel display, so that display has to reload
        // its settings first.
        if (FGraphDisplay)
            FGraphDisplay->SetLevelWindow(ChanalsDisplay->FData.FLevelMin, ChanalsDisplay->FData.FLevelMax);
        showRangeBoxes();
        ApplyBand(nullptr);
    }
}

// ---------------------------------------------------------------- markers panel

void TForm1::ActionShowLabelsExecute()
{
    if (!FLabelsForm)
        return;
    // The panel's own state: the window inside a hidden panel is never
    // "visible", so asking the window would never show it.
    SetLabelsPanelVisible(LabelsPanel->isHidden());
}

// The one place that switches the markers: panel, window, flags on the graph and the action's
// check mark change together. Without a markers window it does nothing.
void TForm1::SetLabelsPanelVisible(bool visible)
{
    if (!FLabelsForm)
        return;
    LabelsPanel->setVisible(visible);
    FLabelsForm->setVisible(visible);
    if (visible) {
        FLabelsForm->setFixedWidth(168);
        LabelsPanel->setFixedWidth(168);
    }
    // The flags and their numbers follow the panel.
    if (FGraphDisplay)
        FGraphDisplay->ShowLabels(visible);
    ActionShowLabels->setChecked(visible);
}

void TForm1::ActionShowLabelsUpdate()
{
    ActionShowLabels->setChecked(FLabelsForm && !LabelsPanel->isHidden());
    // Without a markers window there is nothing to show.
    ActionShowLabels->setEnabled(FLabelsForm != nullptr);
}

void TForm1::ActionShowFreqLabelsUpdate()
{
    ActionShowFreqLabels->setEnabled(FLabelsForm && FGraphDisplay && !FGraphDisplay->FMarkers.empty());
}

// ---------------------------------------------------------------- reports

void TForm1::ActionShowFreqDiagrammExecute()
{
    if (!RepForm)
        return;
    // All report commands share one RepForm, so each sets the visibility of these controls itself;
    // otherwise those of the previous report would remain.
    RepForm->BlackWhite->setChecked(false);
    RepForm->BlackWhite->setVisible(true);
    // "All Chanal" belongs to the channel diagram: left visible, its click
    // and the black-white rebuild would show that diagram instead.
    RepForm->CheckBox1->setVisible(false);
    RepForm->Detail->setVisible(false);
    RepForm->FReportKind = 2;
    RepForm->ShowFreqDiagramm(FGraphDisplay, GetAttenuation());
}

void TForm1::ActionShowFreqTableExecute()
{
    if (!RepForm)
        return;
    RepForm->BlackWhite->setVisible(false);
    RepForm->CheckBox1->setVisible(false);
    RepForm->Detail->setVisible(false);
    RepForm->ShowFreqTable(FGraphDisplay, GetAttenuation());
}

void TForm1::ActionShowChanDiagrammExecute()
{
    if (!RepForm)
        return;
    RepForm->BlackWhite->setChecked(false);
    RepForm->BlackWhite->setVisible(true);
    RepForm->CheckBox1->setChecked(false);
    RepForm->CheckBox1->setVisible(true);
    RepForm->Detail->setVisible(false);
    // The instrument's current plan, when its plans hold it.
    int plan = currentPlanNumber();
    // The search runs inside WithPlans and only a yes or no comes out, so no pointer into the plan
    // map is kept. A number missing from the plans becomes -1; without a device object the number
    // is passed on unchecked.
    if (plan >= 0 && FDevice
        && !FDevice->WithPlans([plan](const TFreqPlanMap& plans) { return FindPlan(plans, plan) != nullptr; }))
        plan = -1;
    RepForm->FPlan = plan;
    RepForm->FReportKind = 0;
    RepForm->ShowReport(QStringLiteral("ChanalsDiagrammReport"));
}

void TForm1::ActionShowChanTableExecute()
{
    if (!RepForm)
        return;
    // Remembered before StartChannelScan, so that what the instrument was doing can be resumed at
    // the end.
    const int saved = FStandingRequest;
    try {
        // Unmeasured channels are measured first.
        StartChannelScan();
        RepForm->BlackWhite->setVisible(false);
        RepForm->CheckBox1->setVisible(false);
        RepForm->Detail->setVisible(false);
        if (FDevice) {
            RepForm->FReportKind = 1;
            RepForm->ShowChanTable(currentPlanNumber());
        }
    } catch (const std::exception&) {
        // Failures of the preparation are ignored; the scan goes on below.
    }
    // Reached after the report as well as after a caught failure, so the earlier request comes
    // back in both cases.
    SetStandingRequest(saved);
}

void TForm1::ActionShowFreqLabelsExecute()
{
    if (!RepForm)
        return;
    RepForm->BlackWhite->setVisible(false);
    RepForm->CheckBox1->setVisible(false);
    RepForm->Detail->setVisible(false);
    TLabelsForm* markers = LabelsForm();
    RepForm->ShowLabels(markers ? markers->Labels : nullptr);
}

// ---------------------------------------------------------------- enabling rules

void TForm1::ActionChangePlansUpdate()
{
    // LinkAlive is derived from the type panel: an empty text means no instrument. The plan
    // manager and the Data Logger read this flag and ask for a channel template when it is false,
    // which is why their actions stay enabled below.
    LinkAlive = !TypePanel->text().isEmpty();
    if (LinkAlive)
        return;
    ActionTVSystems->setEnabled(true);
    ActionShowNBList->setEnabled(true);
    ActionChangePlans->setEnabled(true);
    ActionShowCalibr->setEnabled(false);
    ActionShowDevInfo->setEnabled(false);
    ActionSelectPlan->setEnabled(false);
    ActionDigitalMeasure->setEnabled(false);
}

void TForm1::ActionScanUpdate()
{
    // Scanning also depends on ActionChangePlans being enabled, so disabling that one action
    // blocks scan, repeated scan and stop together.
    const bool on = deviceConnected() && ActionChangePlans->isEnabled();
    ActionScan->setEnabled(on);
    ActionhScan->setEnabled(on);
}

void TForm1::ActionRepScanUpdate()
{
    const bool on = deviceConnected() && ActionChangePlans->isEnabled();
    ActionRepScan->setEnabled(on);
    ActionHRepScan->setEnabled(on);
}

void TForm1::ActionStopUpdate()
{
    // Request code 0 is what ActionStopExecute sets, so with it there is nothing left to stop.
    const bool on = deviceConnected() && ActionChangePlans->isEnabled() && deviceRequestCode() != 0;
    ActionStop->setEnabled(on);
    ActionHStop->setEnabled(on);
}

// Clears the standing request, then moves the check marks by hand so that both stop actions are
// the checked ones. SpeedButton1 is reset separately from the actions.
void TForm1::ActionStopExecute()
{
    SetStandingRequest(0);
    for (TAction* a : {ActionRepScan, ActionHRepScan, ActionScan, ActionhScan})
        a->setChecked(false);
    SpeedButton1->setChecked(false);
    ActionStop->setChecked(true);
    ActionHStop->setChecked(true);
}

// ---------------------------------------------------------------- traffic list

void TForm1::ListBox2Click()
{
    // Writes the whole traffic list to debuglog.txt beside the INI file, replacing the earlier
    // contents. It throws on failure, so callers run it through guarded().
    const QString name = QFileInfo(IniFileName).absolutePath() + QStringLiteral("/debuglog.txt");
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    for (int i = 0; i < ListBox2->count(); ++i) {
        // The file is not opened in text mode, so the line ends are written out explicitly. The
        // text goes out in the system's local 8-bit encoding.
        file.write(ListBox2->item(i)->text().toLocal8Bit());
        file.write("\r\n");
    }
    // QSaveFile remembers a failed write and reports it here, so the writes above need no test of
    // their own. Until the commit succeeds the previous log stays in place.
    if (!file.commit())
        throw std::runtime_error((name + QStringLiteral(": ") + file.errorString()).toStdString());
}

void TForm1::AppendTrafficLine(const QString& line)
{
    ListBox2->addItem(line);
    ListBox2->scrollToBottom();
}

// ---------------------------------------------------------------- exit and closing

void TForm1::ActionExitExecute()
{
    // The wait has to come before close(), because closing clears the device handlers.
    WaitRequestTaken(3000);
    close();
}

bool TForm1::FormCloseQuery()
{
    // The standing request is stopped before the handlers are taken away.
    ActionStop->Execute();
    setTrafficListVisible(false);
    ClearDeviceHandlers(false);
    return true;
}

void TForm1::FormClose()
{
    // ListBox2Click throws when the log cannot be written; guarded() stands between that and the
    // close event.
    guarded([this] { ListBox2Click(); });
    hide();
    ActionStop->Execute();
    setTrafficListVisible(false);
    ClearDeviceHandlers(false);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A further close event during or after FormClose is accepted at once, without a second
    // shutdown.
    if (m_closing) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set before FormClose so that a nested close event takes the short way above. The plan
    // manager command also tests this flag and starts no new identification once it is set.
    m_closing = true;
    FormClose();
    event->accept();
}
