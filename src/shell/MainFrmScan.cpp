// The main window's scan cycle: the requests it hands the device thread, the
// end of every step, the results it stores into the displays, the channel
// scan, and the scan controls (scan, continuous scan, reload, plan choice).
// The window-free rules are in ScanLogic.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/ChannelTable.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"
#include "platform/StatusLine.h"
#include "platform/ThreadBase.h"
#include "shell/Options.h"
#include "shell/ScanLogic.h"
#include "shell/SelectPlan.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>

#include <algorithm>
#include <QTimer>
#include <QToolButton>

#include <cmath>

std::function<void(int code)> TForm1::ExitProgram = [](int code) { std::exit(code); };

int TForm1::ScanMode() const
{
    return FOptions ? FOptions->GetScanMode() : 0;
}

bool TForm1::ContinuousScan() const
{
    return SpeedButton1 && SpeedButton1->isChecked();
}

// ---------------------------------------------------------------- requests

void TForm1::OnNextRequest(TDeviceRequestBlock* block)
{
    block->PortName = FOptions ? FOptions->FPortName : QString();
    block->Atten = int8_t(GetAttenuation());

    // Data of another attenuation: the level windows back into the scale.
    if (FDevice && FDevice->FDataAtten != m_lastDataAtten) {
        if (ChanalsDisplay) {
            const ScanLogic::LevelWindow w =
                ScanLogic::LevelWindowForAttenuation(ChanalsDisplay->FData.FLevelMin, ChanalsDisplay->FData.FLevelMax);
            ChanalsDisplay->SetLevelWindow(w.min, w.max);
            if (FGraphDisplay)
                FGraphDisplay->SetLevelWindow(w.min, w.max);
            ChanalsDisplay->update();
        } else if (FGraphDisplay) {
            FGraphDisplay->SetLevelWindow(0, 0);
        }
        if (FGraphDisplay)
            FGraphDisplay->update();
    }
    if (FDevice)
        m_lastDataAtten = FDevice->FDataAtten;

    // A channel scan asked for by StartChannelScan starts at column 0 with
    // this request; the thread reads the column only after this call.
    if (m_channelScanStart && FDevice) {
        m_channelScanStart = false;
        FDevice->FScanChannel = 0;
    }
    int itemCount = FDevice ? FDevice->FItemCount : 0;
    const ScanLogic::DeviceCounts counts{MaxPlanCount.load(), FDevice ? FDevice->FLoggerPageCount.load() : 112};
    const bool drained = ScanLogic::HandOutRequest(*block, FRequestQueue, FStandingRequest, counts, itemCount);
    if (FDevice)
        FDevice->FItemCount = itemCount;
    if (drained && !ActionChangePlans->isEnabled()) {
        for (TAction* a : {ActionChangePlans, ActionShowNBList, ActionShowCalibr, ActionTVSystems})
            a->setEnabled(true);
        if (LinkAlive)
            for (TAction* a : {ActionShowDevInfo, ActionSelectPlan, ActionDigitalMeasure})
                a->setEnabled(true);
    }
    if (drained && m_identificationPending) {
        // Every read of the identification has been handed out and the last
        // one has ended: the meter is identified in full.
        m_identificationPending = false;
        m_identified = true;
        m_awaitingMeter = false;
        // With no scan standing no step ends that would read the serial
        // numbers: they are read now, and the thread idles meanwhile.
        if (FStandingRequest == drIdle && SerialN->text().isEmpty()) {
            beginSerialRefresh();
            if (SerialRefreshRunning())
                block->Code = drIdle;
        }
    }

    // What the scan requests need of the windows, copied for the thread.
    const int code = block->Code;
    if (code == drMarkerLevels) {
        if (FGraphDisplay && FGraphDisplay->HasLabelList())
            block->Markers = FGraphDisplay->MarkerScanFrequencies();
        else
            block->Markers.reset();
        SetStandingRequest(ScanLogic::StandingAfterMarkerLevels(ScanMode()));
    }
    block->FlagColumn = ChanalsDisplay && ChanalsDisplay->FChanFlag ? ChanalsDisplay->FChanFlag->FColumn : -1;
    block->ColumnCount = ChanalsDisplay ? ChanalsDisplay->FColumnCount() : 0;
    block->ChannelScanBusy = FChannelScanBusy;
    prepareTechRequest(block);
}

void TForm1::EndScan(int)
{
    // The step's last status shows at once.
    m_statusLine->JobEnded();
    if (!FOptions || !FDevice)
        return;
    // The instrument is being handed to another window: a step that ends
    // meanwhile starts nothing new.
    if (m_lent > 0)
        return;
    // The channel scan has ended, also when its last column never came.
    if (FChannelScanBusy && FStandingRequest == drChannelScan)
        FChannelScanBusy = false;
    if (FStandingRequest == drTemperatureTest) {
        // Only the end of the reading itself gives the scan its request
        // back; a scan step that ends first leaves the reading asked for.
        if (FDevice->FRequest.Code.load() != drTemperatureTest)
            return;
        SetStandingRequest(FSavedRequest);
    }
    if (!FRequestQueue.empty())
        return;
    if (!ActionDigitalMeasure->isEnabled())
        for (TAction* a : {ActionDigitalMeasure, ActionSelectPlan, ActionShowDevInfo})
            a->setEnabled(true);
    if (FStandingRequest == drDemodDvbC || FStandingRequest == drDemodDvbT) {
        // Only the end of the switch itself resets the link; a scan step
        // that ends first leaves the switch asked for.
        if (FDevice->FRequest.Code.load() != FStandingRequest)
            return;
        const BusyCursor busy;
        ResetDeviceLink();
        return;
    }
    const bool continuous = ContinuousScan();
    SetStandingRequest(ScanLogic::NextStandingRequest(ScanMode(), FStandingRequest, continuous));
    // The serial numbers are read once after every connection, whether the
    // scan goes on or not: the instrument is lent to the refresh, which
    // gives it back with the standing request just set (or the one the user
    // sets meanwhile).
    if (SerialN->text().isEmpty())
        beginSerialRefresh();
}

void TForm1::loadMetersChannelTable(int number)
{
    const QString damaged = ChanalsDisplay->LoadTVSystemOrEmpty(number);
    // A damaged table is told once, not at every identification that names
    // it again; it is told anew once a table has loaded in between.
    if (damaged.isEmpty() || damaged == m_toldTableError) {
        m_toldTableError = damaged;
        return;
    }
    m_toldTableError = damaged;
    if (StoreMode) {
        if (StoreMessage)
            StoreMessage(damaged);
    } else {
        showError(damaged);
    }
}

void TForm1::AfterScan(int)
{
    if (FDevice && FDevice->FRequest.Code == drDeviceState) {
        if (ChanalsDisplay) {
            // An instrument with a TV system of its own gives its channel
            // table; until that table has been read from it (it holds no
            // channel), the shipped table of the instrument's number serves.
            const TDeviceTypeInfo* info = FDevice->DeviceTypeInfo();
            const bool ownTvSystem = info && info->tvSystem && deviceTvSystem().ChanCount > 0;
            loadMetersChannelTable(ownTvSystem ? -1 : int(FDevice->FDeviceTvSystem));
            showRangeBoxes();
        }
        FDevice->FCurrentPlan = FDevice->FDevicePlan;
        ShowPlanName();
        if (FGraphDisplay)
            FGraphDisplay->FChanNamesOn = true;
        if (ChanalsDisplay) {
            LeftFreqChanger->setEditText(FrequencyText(ChanalsDisplay->FData.FFreqMin));
            RightFreqChanger->setEditText(FrequencyText(ChanalsDisplay->FData.FFreqMax));
            ApplyBand(nullptr);
        }
    }
    if (ChanalsDisplay)
        ChanalsDisplay->repaint();
    if (FGraphDisplay) {
        FGraphDisplay->UpdateSweepX();
        FGraphDisplay->repaint();
        // The readout follows the new levels where the user points.
        FGraphDisplay->RefreshReadout();
    }
}

// ---------------------------------------------------------------- results

void TForm1::enableFileCommands()
{
    // Measured levels can be kept in a file, and the options changed.
    for (TAction* a : {ActionOpenFile, ActionSaveAs, ActionShowOptions})
        a->setEnabled(true);
}

void TForm1::OnChannelLevels(const uint8_t* levels, int count)
{
    if (!ChanalsDisplay || !FDevice) {
        enableFileCommands();
        return;
    }
    const int flag = ChanalsDisplay->FChanFlag ? ChanalsDisplay->FChanFlag->FColumn : -1;
    FDevice->FLevelsMissing =
        ScanLogic::ApplyChannelLevels(ChanalsDisplay->FData.FColumns.data(), ChanalsDisplay->FColumnCount(), flag,
                                      levels, count, LevelUnit, FDevice->FLevelsMissing);
    ChanalsDisplay->update();
    if (ChanBox->currentIndex() >= 0)
        ChanalsDisplay->ShowChannelInfo(ChanBox->currentIndex());
    enableFileCommands();
}

void TForm1::OnMarkerLevels(int marker, const uint8_t* levels, int position, int)
{
    if (!FGraphDisplay || !FGraphDisplay->HasLabelList())
        return;
    const std::array<std::uint16_t, 8> values = ScanLogic::MarkerLevels(levels);
    FGraphDisplay->StoreMarkerLevel(marker, values.data(), int(values.size()), position);
    if (auto* labels = qobject_cast<TLabelsForm*>(FLabelsForm))
        labels->RefreshValues();
    FGraphDisplay->InvalidateLabelStrip();
}

void TForm1::OnSpectrumChunk(int start, const uint8_t* levels, int count, int atten)
{
    if (!FGraphDisplay)
        return;
    // A block of a calibration table (one byte per MHz) that was on its way
    // when the calibration window closed reaches this handler once it is
    // back in the slot: it is no spectrum, and it holds half the bytes a
    // spectrum block of its count would.
    if (FDevice) {
        const int code = FDevice->FRequest.Code.load();
        if (code == drCalibration0 || code == drCalibration20 || code == drCalibration40)
            return;
    }
    const ScanLogic::Range r =
        ScanLogic::ApplySpectrumChunk(FGraphDisplay->FData.FSpectrum, start, levels, count, atten, LevelUnit);
    if (TechMenuMode && FGraphDisplay->FThresholdOn && FDevice && start + count == FDevice->FScanNext)
        FGraphDisplay->CheckThreshold(int(std::trunc(FGraphDisplay->FThreshold)));
    // Only the block's strip and the sweep bar are repainted, not the graph,
    // and with the status the device thread reports next (the next block's):
    // the two take one paint of the window.
    if (r.from <= r.to)
        FGraphDisplay->LiveBlockStored(start, start + count, [this](QWidget* w, const QRect& area) {
            m_statusLine->AskUpdate(w, area);
        });
    else
        FGraphDisplay->InvalidateLabelStrip();
}

void TForm1::OnChannelScanItem(uint8_t channel, TChannelLevels levels)
{
    if (!ChanalsDisplay || !FDevice) {
        enableFileCommands();
        return;
    }
    const int columns = ChanalsDisplay->FColumnCount();
    ScanLogic::ApplyChannelScanItem(ChanalsDisplay->FData.FColumns.data(), columns, channel, levels, LevelUnit);
    ChanalsDisplay->update();
    if (ChanBox->currentIndex() >= 0)
        ChanalsDisplay->ShowChannelInfo(ChanBox->currentIndex());
    enableFileCommands();
    if (int(channel) == columns - 1 && FChannelScanBusy) {
        FChannelScanBusy = false;
        FDevice->FRequest.ChannelScanBusy = false;
    }
}

void TForm1::StartChannelScan()
{
    if (!FDevice || !LinkAlive || !FDevice->FLevelsMissing)
        return;
    const bool wasContinuous = ContinuousScan();
    BusyCursor busy;
    ActionHStop->Execute();
    SetStandingRequest(drIdle);
    WaitRequestTaken(3000);
    // Everything the thread needs goes to it with the next request it asks
    // for (the start column, the scan flag, the code), never while it runs.
    FChannelScanBusy = true;
    m_channelScanStart = true;
    SetStandingRequest(drChannelScan);
    m_statusLine->SetText(MsgPan, TranslateText("Wait...") + u' ' + TranslateText("Scan channels"));
    // The wait also ends when the window closes or the thread stops.
    PumpedWait(
        [this] {
            return !FChannelScanBusy || m_closing || m_destroyed || !FDevice || FDevice->StopWanted() ||
                   FDevice->Finished();
        },
        180000);
    FChannelScanBusy = false;
    m_channelScanStart = false;
    busy.end();
    if (wasContinuous && !m_closing && !m_destroyed)
        ActionRepScan->Execute();
}

// ---------------------------------------------------------------- scan controls

void TForm1::startScan(bool continuous)
{
    if (!FDevice)
        return;
    // Without an identified meter the link is rebuilt (unless its
    // identification runs already, as after a loss); the scan asked for
    // stands meanwhile and begins once the meter has been identified, so
    // one press scans.
    const bool identified = LinkAlive && !m_identifying;
    if (!identified) {
        if (!m_identifying)
            ResetDeviceLink();
    } else {
        // Neither the port name nor the identification code is written into
        // the request block here: the request handler hands the port name
        // over with the next request (the thread may be reading the block
        // right now), and the standing request replaces the code anyway.
        OnDeviceIdentified(0);
    }
    SetStandingRequest(ScanLogic::FirstStandingRequest(ScanMode(), continuous));
    setWindowTitle(ApplicationTitle);
    ActionRepScan->setChecked(continuous);
    ActionHRepScan->setChecked(continuous);
    SpeedButton1->setChecked(continuous);
    if (!continuous) {
        ActionStop->setChecked(false);
        ActionHStop->setChecked(false);
    }
    if (ChanalsDisplay && ChanalsDisplay->FData.FFromFile) {
        ChanalsDisplay->FData.FFromFile = false;
        loadMetersChannelTable(int(int8_t(FDevice->FDeviceTvSystem)));
    }
    if (FGraphDisplay)
        FDevice->SetScanPos(FGraphDisplay->FData.FFreqMin);
}

void TForm1::ActionScanExecute()
{
    startScan(false);
}

void TForm1::ActionRepScanExecute()
{
    startScan(true);
}

void TForm1::ActionReloadExecute()
{
    WaitRequestTaken(3000);
    ResetDeviceLink();
}

void TForm1::Timer1Timer()
{
    // It ends the store mode that cannot open its port; a program that is
    // not in store mode has no use for it and is not woken by it any more.
    if (!StoreMode) {
        Timer1->stop();
        return;
    }
    if (!FStorePortFailed || !ExitProgram)
        return;
    // The device thread ends before the program does: none of its calls
    // may reach what the exit takes down.
    StopDeviceThread();
    ExitProgram(1);
}

void TForm1::ActionSelectPlanExecute()
{
    if (!FDevice)
        return;
    const TFreqPlanMap plans = FDevice->PlansCopy();
    TSelScanPlanForm chooser(this, FDevice->FCurrentPlan, &plans,
                             ChanalsDisplay ? ChanalsDisplay->FChanCount() : 0);
    if (chooser.exec() != 1)
        return;
    FDevice->FCurrentPlan = chooser.ChosenPlan();
    ShowPlanName();
    SetStandingRequest(drChannelLevels);
    ApplyBand(nullptr);
}

void TForm1::ShowPlanName()
{
    if (!ChanalsDisplay || !FDevice)
        return;
    QLabel* label = ChanalsDisplay->PlanNameLabel;
    const TFreqPlanMap plans = FDevice->PlansCopy();
    const auto it = plans.find(uint8_t(FDevice->FCurrentPlan));
    if (it != plans.end()) {
        if (label)
            label->setText(TranslateText("Frequency plan: '") + it->second.nameText().trimmed() +
                           TranslateText("'"));
        ChanalsDisplay->SetPlan(&it->second);
    } else {
        ChanalsDisplay->SetPlan(nullptr);
        if (label)
            label->setText(TxtTvSystemPrefix + Panel1->text().trimmed() + QStringLiteral("'"));
    }
    if (label) {
        label->adjustSize();
        label->move(ChanalsDisplay->width() - label->width() - 10, label->y());
    }
}
