// The main window's side of the device link: the thread object, the handlers
// in its slots, what the link asks of the window, and the stop at the end.
#include "shell/MainFrm.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/DeviceTypes.h"
#include "device/RQDeviceInterface.h"
#include "device/TvSystemRecord.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"
#include "platform/ThreadBase.h"
#include "shell/InstrumentLoan.h"
#include "shell/Options.h"
#include "shell/ScanLogic.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>

#include <cstdio>
#include <stdexcept>

// What the device thread asks of the main window besides its slots. Every
// call but TrafficListVisible() arrives inside a synchronous call, so on the
// user-interface thread while the device thread waits.
class TMainDeviceHost : public TDeviceHost {
public:
    explicit TMainDeviceHost(TForm1* form) : m_form(form) {}

    bool TrafficListVisible() const override { return m_form->TrafficListVisible(); }
    void AppendTrafficLine(const QString& line) override { m_form->AppendTrafficLine(line); }
    void ClearSerialLabel() override { m_form->SerialN->clear(); }
    void ClearModelPanel() override { m_form->TypePanel->clear(); }
    void ShowTvSystemsAction() override
    {
        m_form->ActionTVSystems->setVisible(true);
        m_form->ActionTVSystems->setEnabled(true);
    }
    // Before every connection attempt and after a failed one. Under a window
    // that holds the instrument nothing is rebuilt: the main window does
    // that when it gets the instrument back.
    void ResetDeviceLink() override { m_form->linkReconnecting(); }
    void DisableDeviceActions() override
    {
        for (TAction* a : {m_form->ActionChangePlans, m_form->ActionShowNBList, m_form->ActionDigitalMeasure,
                           m_form->ActionTVSystems, m_form->ActionSelectPlan, m_form->ActionShowDevInfo})
            a->setEnabled(false);
    }
    void StorePortFailed() override { m_form->FStorePortFailed = true; }
    // Store mode shows no window: the message goes to standard error.
    void ReportPortProblem(const QString& text) override
    {
        if (StoreMode)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        else if (TForm1::ShowWarningMessage)
            TForm1::ShowWarningMessage(m_form, text);
    }

private:
    TForm1* m_form;
};

TForm1::~TForm1()
{
    FormDestroy();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::createDeviceThread(const Parts& parts)
{
    FDevice = parts.makeDevice ? parts.makeDevice() : new TRQDeviceInterface();
    m_host = new TMainDeviceHost(this);
    FDevice->SetHost(m_host);
    InstallDeviceHandlers();
    FDevice->SetSerialMode(7);
}

void TForm1::startDeviceThread()
{
    FDevice->Resume();
}

void TForm1::releaseDevicePause()
{
    if (!FDevice)
        return;
    while (FDevice->Parked())
        FDevice->ReleasePause();
}

void TForm1::InstallDeviceHandlers()
{
    if (!FDevice)
        return;
    m_identifying = true;
    m_identificationPending = false;
    m_identified = false;
    FDevice->OnNeedRequest = [this](TDeviceRequestBlock* b) { OnInitialRequest(b); };
    FDevice->OnStatusChanged = [this](TDeviceStatus* s) { OnStatus(s); };
    FDevice->OnJobDone = [this](int item) { OnIdentificationDone(item); };
    FDevice->OnConnectionLost = [this](int zero) { OnLinkLost(zero); };
    FDevice->OnChannelLevelsRead = [this](const uint8_t* l, int n) { OnChannelLevels(l, n); };
    FDevice->OnChannelScanned = [this](uint8_t c, TChannelLevels l) { OnChannelScanItem(c, l); };
    FDevice->OnDataBlock = [this](int start, const uint8_t* l, int n, int att) { OnSpectrumChunk(start, l, n, att); };
    FDevice->OnMarkerLevelRead = [this](int m, const uint8_t* l, int p, int z) { OnMarkerLevels(m, l, p, z); };
    FDevice->OnDeviceDataRead = [this](int zero) { AfterScan(zero); };
    if (TechMenuMode)
        FDevice->OnTemperatureRead = [this](const uint8_t* t, const uint8_t* l) { OnTemperature(t, l); };
}

void TForm1::ClearDeviceHandlers(bool all)
{
    if (!FDevice)
        return;
    FDevice->OnStatusChanged = nullptr;
    FDevice->OnChannelLevelsRead = nullptr;
    FDevice->OnMarkerLevelRead = nullptr;
    FDevice->OnDataBlock = nullptr;
    FDevice->OnChannelScanned = nullptr;
    FDevice->OnDeviceDataRead = nullptr;
    FDevice->OnJobDone = nullptr;
    FDevice->OnTemperatureRead = nullptr;
    if (all) {
        FDevice->OnNeedRequest = nullptr;
        FDevice->OnConnectionLost = nullptr;
    } else {
        // The loop leaves at its next pass; a sleep or read ends at once.
        FDevice->RequestStop();
    }
}

void TForm1::ResetDeviceLink()
{
    WaitRequestTaken(3000);
    // A serial-number refresh that holds the instrument ends here.
    endSerialRefresh();
    if (LinkAlive && FGraphDisplay) {
        FGraphDisplay->ClearSpectrum();
        FGraphDisplay->update();
        if (ChanalsDisplay) {
            ChanalsDisplay->ResetLevels();
            ChanalsDisplay->update();
        }
    }
    InstallDeviceHandlers();
    if (FDevice)
        FDevice->SetSerialMode(7);
    TeshnologyMenu->setTitle(TranslateText("Technological menu"));
    FStandingRequest = 15;
}

void TForm1::linkReconnecting()
{
    // The serial-number read is the main window's own: it ends first.
    endSerialRefresh();
    if (m_lent > 0) {
        ++m_reconnectsWhileLent;
        return;
    }
    if (LinkAlive && FGraphDisplay) {
        FGraphDisplay->ClearSpectrum();
        FGraphDisplay->update();
        if (ChanalsDisplay) {
            ChanalsDisplay->ResetLevels();
            ChanalsDisplay->update();
        }
    }
    // The standing request stays as it is: the one the program starts with,
    // the one a command set with its own reset, or idle after a loss, so
    // that a meter plugged in again is identified and then waits for the
    // user.
    FRequestQueue.clear();
    InstallDeviceHandlers();
    if (FDevice)
        FDevice->SetSerialMode(7);
    TeshnologyMenu->setTitle(TranslateText("Technological menu"));
}

bool TForm1::MeterIdentified() const
{
    return FDevice && m_identified && !m_identifying && LinkAlive;
}

void TForm1::portChanged()
{
    if (!FDevice)
        return;
    // Only the device thread closes its port: a new port name makes it close
    // the old one at its next pass and open the new one.
    ResetDeviceLink();
}

void TForm1::StopDeviceThread()
{
    // A loan still open gives nothing back to a window that goes.
    m_serialLoan.reset();
    if (FDevice) {
        ClearDeviceHandlers(true);
        if (FDevice->Started()) {
            FDevice->RequestStop();
            releaseDevicePause();
            FDevice->Terminate();
            // The wait serves the thread's pending calls (they are dropped
            // after Terminate) and ends at once when the thread has left.
            FDevice->WaitFor(2000);
            PumpedWait([this] { return !FDevice->FStopRequested.load(); }, 300);
        }
        FDevice->SetHost(nullptr);
        delete FDevice;
        FDevice = nullptr;
    }
    delete m_host;
    m_host = nullptr;
}

void TForm1::WaitRequestTaken(unsigned timeoutMs)
{
    SetStandingRequest(0);
    if (!LinkAlive || !FDevice)
        return;
    // The thread asks for its request at once, also from its idle pause; a
    // read on its way ends as it would have.
    FDevice->AskForRequest();
    // Called inside one of the thread's own calls, the thread waits for this
    // very call: it takes the idle request once the call returns.
    if (FDevice->InCall())
        return;
    // Taken means: a pass has asked for its request since, and got idle. A
    // code that the thread itself set back to idle at the end of a step does
    // not count, since the thread may still be finishing that step.
    const unsigned mark = FDevice->RequestsTaken();
    PumpedWait(
        [this, mark] {
            return !FDevice || m_destroyed ||
                   (FDevice->RequestsTaken() != mark && FDevice->FRequest.Code.load() == drIdle) ||
                   FDevice->Parked() || FDevice->Finished() || !FDevice->IsConnected();
        },
        int(timeoutMs));
}

// ---------------------------------------------------------------- handlers

void TForm1::OnInitialRequest(TDeviceRequestBlock* block)
{
    block->PortName = FOptions ? FOptions->FPortName : QString();
    block->Code = drIdentify;
}

void TForm1::OnIdentificationDone(int item)
{
    // Only the identification's own step identifies the meter. The last step
    // of a window that held the instrument can still be on its way when the
    // identification begins (a temperature reading the meter answers late,
    // after its loss): its end is no identification, and its request, still
    // in force, makes way for the identification at the next pass.
    if (FDevice && FDevice->FRequest.Code.load() != drIdentify)
        return;
    OnDeviceIdentified(item);
}

void TForm1::OnDeviceIdentified(int)
{
    // Its handlers are about to be replaced (a scan command calls this
    // directly): a serial-number refresh that holds the instrument ends.
    endSerialRefresh();
    // A measurement file was shown: the instrument's data take its place.
    if (windowTitle() != TranslateText("Tarvel")) {
        FFileName.clear();
        if (FDevice)
            FDevice->FCurrentPlan = FSelectedPlan;
        ShowPlanName();
        ActionSaveFile->setEnabled(false);
    }
    m_statusLine->JobEnded();
    if (!FDevice)
        return;
    // The meter's own identification (not a scan command's call): once its
    // reads have all been handed out, the meter is identified in full.
    if (m_identifying)
        m_identificationPending = true;
    m_identifying = false;
    FDevice->OnNeedRequest = [this](TDeviceRequestBlock* b) { OnNextRequest(b); };
    FDevice->OnJobDone = [this](int item) { EndScan(item); };
    // The model and its limits.
    const TDeviceTypeInfo* info = FDevice->DeviceTypeInfo();
    if (info) {
        TypePanel->setText(DeviceModelText(*info));
        MaxPlanCount = info->maxPlanCount;
        MaxLoggerPages = info->loggerPages;
        FDevice->FLoggerPageCount = info->loggerPages;
    } else {
        TypePanel->clear();
    }
    ActionDigitalMeasure->setVisible(info && info->digitalMeasure);
    ActionTVSystems->setVisible(info && info->tvSystem);
    // Plans, the model's extra reads, the device state, the channel levels.
    FRequestQueue = ScanLogic::IdentificationQueue(FDevice->FDeviceType);
}

void TForm1::OnStatus(TDeviceStatus* status)
{
    // The status line paints what it is given from the event loop, at most
    // every 100 ms and when a job ends: never inside this call, which the
    // device thread waits for.
    TStatusLine& line = *m_statusLine;
    const QColor normal = palette().color(QPalette::WindowText);
    const bool blinkRed = status->Text == TxtLossOfContact.text() && line.TextColor(MsgPan) == normal;
    line.SetTextColor(MsgPan, blinkRed ? QColor(Qt::red) : normal);
    line.SetText(ComNamePan, status->PortName);
    line.SetToolTip(ComNamePan, status->PortName);
    line.SetText(MsgPan, u' ' + status->Text);
    line.SetText(AttPan, u' ' + QString::number(GetAttenuation()) + u' ' + TxtDB.text());
    line.SetValue(CGauge1, std::clamp(status->Progress, 0, 100));
    // The idle status ends whatever ran before it.
    if (status->Text == TxtStop.text())
        line.JobEnded();
}

std::function<void(QWidget*, const QString&)> TForm1::ShowWarningMessage = [](QWidget* owner, const QString& text) {
    QMessageBox::warning(owner, ApplicationTitle, text);
};

void TForm1::OnLinkLost(int)
{
    m_statusLine->JobEnded();
    // The serial-number read is the main window's own: the loss ends it.
    endSerialRefresh();
    // Every scan stops at the loss, whatever Stop shows at this moment. The
    // losses that follow while the meter is asked for its identification
    // again stop nothing more: a scan asked for meanwhile begins once the
    // meter has been identified.
    if (!m_awaitingMeter) {
        stopEveryScan();
        m_awaitingMeter = true;
    }
    // A window that holds the instrument keeps it; the meter is identified
    // again once it gives the instrument back.
    if (m_lent == 0)
        beginIdentification();
    // The link reports an old module once for the meter on its port (and
    // forgets it with every loss), so the message comes once, not with every
    // failed attempt afterwards.
    if (FDevice && FDevice->FUnsupported) {
        m_unsupportedSeen = true;
        if (!StoreMode && ShowWarningMessage) {
            ShowWarningMessage(
                this, TranslateText("Device with an old modification. The program does not support such devices."));
        }
    }
}

void TForm1::stopEveryScan()
{
    // The stop itself, not the command: whether Stop is offered at this
    // moment (it is not while the meter is identified, nor between two
    // requests) has no say in it.
    ActionStopExecute();
}

void TForm1::beginIdentification()
{
    if (!FDevice)
        return;
    endSerialRefresh();
    // The port stays open: the next request the thread asks for is the
    // identification, and it asks again until the meter answers. The
    // identification reads everything anew (plans, TV system, additional
    // plans, device state), also what a loss in its middle left unread.
    FRequestQueue.clear();
    InstallDeviceHandlers();
}

void TForm1::takeBackAfterLoss()
{
    if (m_closing || m_destroyed)
        return;
    stopEveryScan();
    m_awaitingMeter = true;
    showLossOfContact();
    beginIdentification();
}

void TForm1::showLossOfContact()
{
    const QString text = u' ' + TxtLossOfContact.text();
    QPalette pal = MsgPan->palette();
    pal.setColor(QPalette::WindowText, QColor(Qt::red));
    MsgPan->setPalette(pal);
    if (MsgPan->text() != text)
        MsgPan->setText(text);
}

// ---------------------------------------------------------------- what the displays read

int TForm1::deviceDataAtten() const
{
    return FDevice ? FDevice->FDataAtten.load() : 0;
}

int TForm1::deviceScanNext() const
{
    return FDevice ? FDevice->FScanNext.load() : 40;
}

void TForm1::setDeviceScanRange(float lower, float upper)
{
    if (!FDevice) {
        if (!(lower < upper))
            throw std::invalid_argument(TranslateText("Incorrect borders of scanning").toStdString());
        return;
    }
    try {
        FDevice->SetScanRange(lower, upper);
    } catch (const EDeviceError& e) {
        throw std::invalid_argument(e.text().toStdString());
    }
}

TTvSysInfo TForm1::deviceTvSystem() const
{
    return FDevice ? FDevice->TvSystemCopy() : TTvSysInfo{};
}

bool TForm1::deviceConnected() const
{
    // The device thread keeps its port's state; the port object itself is
    // never read from here.
    return FDevice && FDevice->IsConnected();
}

int TForm1::deviceRequestCode() const
{
    return FDevice ? FDevice->FRequest.Code.load() : 0;
}

int TForm1::currentPlanNumber() const
{
    return FDevice ? FDevice->FCurrentPlan.load() : -1;
}
