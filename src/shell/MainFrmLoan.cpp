// The main window as the owner that lends the instrument: what the hand-over
// routine needs of it, its handlers put back into the slots a borrower took,
// and the serial-number refresh, which borrows the instrument from the end of
// a step until its identification has been read.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "shell/InstrumentLoan.h"
#include "shell/Options.h"
#include "shell/ScanLogic.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>

class TMainInstrumentOwner : public TInstrumentOwner {
public:
    explicit TMainInstrumentOwner(TForm1* form) : m_form(form) {}

    TRQDeviceInterface* Device() const override { return m_form->FDevice; }
    int StandingRequest() const override { return m_form->FStandingRequest; }
    void SetStandingRequest(int code) override { m_form->SetStandingRequest(code); }
    unsigned StandingChanges() const override { return m_form->m_standingChanges; }
    void WaitRequestTaken(unsigned timeoutMs) override { m_form->WaitRequestTaken(timeoutMs); }
    void ReinstallHandlers(TDeviceSlots which) override { m_form->ReinstallHandlers(which); }
    void ApplyBand() override { m_form->ApplyBand(nullptr); }
    void StopScanning() override { m_form->ActionStopExecute(); }
    void StartContinuousScan() override
    {
        m_form->ActionRepScanExecute();
        // Without a live link (the loader had the port, so the link is never
        // alive here) the command only rebuilds it; the rebuilt link scans
        // continuously all the same.
        if (!LinkAlive) {
            for (TAction* a : {m_form->ActionRepScan, m_form->ActionHRepScan})
                a->setChecked(true);
            m_form->SpeedButton1->setChecked(true);
        }
    }
    void ResetDeviceLink() override { m_form->ResetDeviceLink(); }
    bool OwnerClosing() const override { return m_form->m_closing || m_form->m_destroyed; }
    void SetLent(bool lent) override { m_form->m_lent += lent ? 1 : -1; }
    void LoanStarting() override
    {
        if (!m_form->m_serialStarting)
            m_form->endSerialRefresh();
    }
    unsigned LossesOfContact() const override
    {
        return TInstrumentOwner::LossesOfContact() + m_form->m_reconnectsWhileLent;
    }
    void TakeBackAfterLoss() override { m_form->takeBackAfterLoss(); }

private:
    TForm1* m_form;
};

TInstrumentOwner& TForm1::InstrumentOwner()
{
    if (!m_loanOwner)
        m_loanOwner = std::make_unique<TMainInstrumentOwner>(this);
    return *m_loanOwner;
}

void TForm1::ReinstallHandlers(unsigned which)
{
    if (!FDevice)
        return;
    TRQDeviceInterface& d = *FDevice;
    if (which & slotNeedRequest) {
        if (m_identifying)
            d.OnNeedRequest = [this](TDeviceRequestBlock* b) { OnInitialRequest(b); };
        else
            d.OnNeedRequest = [this](TDeviceRequestBlock* b) { OnNextRequest(b); };
    }
    if (which & slotJobDone) {
        if (m_identifying)
            d.OnJobDone = [this](int item) { OnIdentificationDone(item); };
        else
            d.OnJobDone = [this](int item) { EndScan(item); };
    }
    if (which & slotStatusChanged)
        d.OnStatusChanged = [this](TDeviceStatus* s) { OnStatus(s); };
    if (which & slotDataBlock)
        d.OnDataBlock = [this](int start, const uint8_t* l, int n, int att) { OnSpectrumChunk(start, l, n, att); };
    if (which & slotConnectionLost)
        d.OnConnectionLost = [this](int zero) { OnLinkLost(zero); };
    // The temperature readout of the technological mode; the test tables
    // have no handler of the main window.
    if (which & slotTemperatureMaximum)
        d.OnTemperatureMaximum = [this](const uint8_t* t, const uint8_t* l) { OnTemperature(t, l); };
    if (which & slotTestTableRead)
        d.OnTestTableRead = nullptr;
}

// ---------------------------------------------------------------- serial numbers

void TForm1::beginSerialRefresh()
{
    if (m_serialLoan || !FDevice || m_closing || m_destroyed)
        return;
    // Called at the end of a step, inside the thread's completion call: the
    // next pass asks the refresh for its request, so there is nothing to wait
    // for. The user stopping or starting a scan meanwhile ends it.
    m_serialLoan = std::make_unique<TInstrumentLoan>(InstrumentOwner(), LoanTerms::SerialRefresh());
    m_serialAsked = false;
    m_serialStarting = true;
    m_serialLoan->Take([this](TRQDeviceInterface& d) {
        d.OnNeedRequest = [this](TDeviceRequestBlock* b) { serialRefreshRequest(b); };
        d.OnJobDone = [this](int) { serialRefreshDone(); };
    });
    m_serialStarting = false;
}

void TForm1::serialRefreshRequest(TDeviceRequestBlock* block)
{
    if (!m_serialLoan || m_serialLoan->Cancelled()) {
        endSerialRefresh();
        // The pass goes on with what the main window asks for now.
        if (m_closing || m_destroyed)
            block->Code = drIdle;
        else
            OnNextRequest(block);
        return;
    }
    block->PortName = FOptions ? FOptions->FPortName : QString();
    // The identification reads the module data and then the base module
    // data; it stays in force until both have been read.
    if (!m_serialAsked) {
        block->Code = drIdentify;
        m_serialAsked = true;
    }
}

void TForm1::serialRefreshDone()
{
    if (FDevice) {
        SerialN->setText(ScanLogic::SerialLabelText(FDevice->FDeviceType, FDevice->FModuleInfo, FDevice->FBaseInfo31,
                                                    FDevice->FBaseInfo32));
        // The panel grows to its text, so the serial number is never cut.
        SerialN->setMinimumWidth(std::max(150, SerialN->fontMetrics().horizontalAdvance(SerialN->text()) + 16));
    }
    endSerialRefresh();
}

void TForm1::endSerialRefresh()
{
    // Moved out first: giving back may call handlers that look at it.
    const std::unique_ptr<TInstrumentLoan> loan = std::move(m_serialLoan);
    if (loan)
        loan->GiveBack();
}
