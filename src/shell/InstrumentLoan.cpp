/*
 * Carries out loans of the instrument between its owner and a borrower. The LoanTerms functions
 * start from the defaults of TLoanTerms and change what their command needs; TInstrumentLoan then
 * acts on those terms in Take and GiveBack. Take records in flags how far it got, so GiveBack can
 * put back handlers, the lent mark and the pause even when Take stopped halfway. LendInstrument
 * wraps both around a borrower's run, and the destructor covers a loan held as an object.
 */
#include "shell/InstrumentLoan.h"

#include "device/RQDeviceInterface.h"

#include <exception>

namespace LoanTerms {

TLoanTerms ChannelPlans()
{
    TLoanTerms t;
    t.served = slotNeedRequest | slotJobDone | slotStatusChanged;
    return t;
}

TLoanTerms DataLogger()
{
    TLoanTerms t;
    // Its window shows the thread's progress itself.
    t.served = slotNeedRequest | slotJobDone | slotConnectionLost | slotStatusChanged;
    // The wait then runs with the borrower's handlers already in their slots.
    t.wait = TLoanTerms::Wait::AfterInstall;
    return t;
}

TLoanTerms StoreNBList()
{
    // The Data Logger window's terms: the store runs the same window, hidden.
    return DataLogger();
}

TLoanTerms Calibration()
{
    TLoanTerms t;
    // Takes effect only together with slotNeedRequest in served; GiveBack skips the step
    // otherwise.
    t.finishLastRequest = true;
    t.served = slotNeedRequest | slotDataBlock | slotJobDone;
    return t;
}

TLoanTerms DigitalMeasuring()
{
    TLoanTerms t;
    t.served = slotNeedRequest | slotJobDone | slotConnectionLost;
    return t;
}

TLoanTerms DeviceInformation()
{
    TLoanTerms t;
    t.served = slotNeedRequest | slotJobDone;
    return t;
}

TLoanTerms TemperatureTest()
{
    TLoanTerms t;
    t.finishLastRequest = true;
    t.served = slotNeedRequest | slotTemperatureMaximum;
    // The standing request stays at the idle one set by WaitRequestTaken, so no earlier scan
    // resumes after the test.
    t.restoreStanding = false;
    t.applyBand = false;
    return t;
}

TLoanTerms TestTable()
{
    TLoanTerms t;
    t.finishLastRequest = true;
    t.served = slotNeedRequest | slotTestTableRead;
    t.restoreStanding = false;
    t.applyBand = false;
    return t;
}

TLoanTerms FirmwareLoader()
{
    TLoanTerms t;
    // With no slot served, GiveBack reinstalls no handlers.
    t.served = 0;
    t.stopScanning = true;
    t.pause = TLoanTerms::Pause::PortClosed;
    // Sends GiveBack down a branch of its own, which restores the standing request and applies the
    // band whatever restoreStanding and applyBand say.
    t.restartLink = true;
    return t;
}

TLoanTerms SerialRefresh()
{
    TLoanTerms t;
    t.served = slotNeedRequest | slotJobDone;
    t.wait = TLoanTerms::Wait::None;
    t.yieldToNewStanding = true;
    return t;
}

TLoanTerms FileWriter()
{
    TLoanTerms t;
    t.served = 0;
    t.wait = TLoanTerms::Wait::None;
    t.pause = TLoanTerms::Pause::PortOpen;
    t.applyBand = false;
    return t;
}

TLoanTerms TvSystems()
{
    TLoanTerms t;
    t.served = slotNeedRequest | slotJobDone;
    return t;
}

} // namespace LoanTerms

// Without a device the count stays 0, so a loan sees no loss.
unsigned TInstrumentOwner::LossesOfContact() const
{
    const TRQDeviceInterface* device = Device();
    return device ? device->LossesOfContact() : 0;
}

// The standing request has to be read here, because the wait in Take replaces it with the idle
// one. The owner is held by reference and must outlive the loan.
TInstrumentLoan::TInstrumentLoan(TInstrumentOwner& owner, const TLoanTerms& terms)
    : m_owner(owner)
    , m_terms(terms)
    , m_remembered(owner.StandingRequest())
{
}

// An exception leaving a destructor would end the program, hence the catch. After an explicit
// GiveBack this does nothing.
TInstrumentLoan::~TInstrumentLoan()
{
    try {
        GiveBack();
    } catch (...) {
        // A destructor gives back what it can; the owner's own handlers
        // report their failures where they run.
    }
}

void TInstrumentLoan::Take(const std::function<void(TRQDeviceInterface&)>& install)
{
    if (m_taken)
        return;
    // Comes before anything is recorded, so what an earlier loan changes while giving back is not
    // counted against this one.
    m_owner.LoanStarting();
    m_taken = true;
    // Counted before the wait, so a loss during the hand-over is noticed too.
    m_lossesAtTake = m_owner.LossesOfContact();
    m_owner.SetLent(true);
    m_lent = true;
    TRQDeviceInterface* device = m_owner.Device();
    const auto installBorrower = [&] {
        if (device && install)
            install(*device);
    };
    switch (m_terms.wait) {
    case TLoanTerms::Wait::BeforeInstall:
        m_owner.WaitRequestTaken(3000);
        installBorrower();
        break;
    case TLoanTerms::Wait::AfterInstall:
        installBorrower();
        m_owner.WaitRequestTaken(3000);
        break;
    case TLoanTerms::Wait::None:
        installBorrower();
        break;
    }
    if (m_terms.stopScanning)
        m_owner.StopScanning();
    if (device && device->Started() && m_terms.pause != TLoanTerms::Pause::None) {
        // Set before the request, so GiveBack releases the pause even if RequestPause throws. A
        // thread that was not started is not paused and needs no release.
        m_paused = true;
        device->RequestPause(m_terms.pause == TLoanTerms::Pause::PortClosed);
    }
    // What the owner's standing request is from here on; a change later is
    // somebody else's (the user's) choice.
    m_changesAtTake = m_owner.StandingChanges();
}

bool TInstrumentLoan::ContactLostMeanwhile() const
{
    return m_taken && m_owner.LossesOfContact() != m_lossesAtTake;
}

// Only answers the question; the borrower has to ask and stop by itself. A missing device, or a
// thread never started, does not count as finished.
bool TInstrumentLoan::Cancelled() const
{
    if (m_owner.OwnerClosing())
        return true;
    const TRQDeviceInterface* device = m_owner.Device();
    if (device && (device->StopWanted() || (device->Started() && device->Finished())))
        return true;
    return m_terms.yieldToNewStanding && m_taken && m_owner.StandingChanges() != m_changesAtTake;
}

void TInstrumentLoan::GiveBack()
{
    if (m_givenBack)
        return;
    // Set before the work, so a step that throws is not repeated by the destructor.
    m_givenBack = true;
    TRQDeviceInterface* device = m_owner.Device();
    if (m_paused && device) {
        m_paused = false;
        device->ReleasePause();
    }
    const bool closing = m_owner.OwnerClosing();
    const bool lost = ContactLostMeanwhile();
    // Read before the steps below, because the wait for the idle request moves StandingChanges
    // itself and would look like a user's choice.
    const bool yielded = m_terms.yieldToNewStanding && m_taken && m_owner.StandingChanges() != m_changesAtTake;
    TDeviceSlots rest = m_terms.served;
    // Not from inside one of the thread's own calls: it waits for that call.
    if (m_taken && !closing && m_terms.finishLastRequest && (rest & slotNeedRequest) &&
        !(device && device->InCall())) {
        // For calibration, served is 1 + 4 + 8 = 13: first becomes 1, and the data block and job
        // done slots (12) follow after the wait.
        const TDeviceSlots first = rest & (slotNeedRequest | slotConnectionLost);
        m_owner.ReinstallHandlers(first);
        rest &= ~first;
        m_owner.WaitRequestTaken(3000);
    }
    if (m_taken && !closing && rest != 0)
        m_owner.ReinstallHandlers(rest);
    // Cleared after the handlers are back, so a step ending meanwhile starts no scan. It is done
    // for a closing owner too, which keeps the nested SetLent calls balanced.
    if (m_lent) {
        m_lent = false;
        m_owner.SetLent(false);
    }
    if (closing)
        return;
    if (m_terms.restartLink) {
        m_owner.SetStandingRequest(m_remembered);
        m_owner.StartContinuousScan();
        m_owner.ResetDeviceLink();
        m_owner.ApplyBand();
        return;
    }
    if (m_terms.applyBand)
        m_owner.ApplyBand();
    if (lost) {
        // What ran before the loss does not come back by itself.
        m_owner.TakeBackAfterLoss();
        return;
    }
    if (m_terms.restoreStanding && !yielded)
        m_owner.SetStandingRequest(m_remembered);
}

// Runs the borrower even when there is no device. A failure in install is treated like one in run:
// it is kept, the instrument goes back, and then the terms decide whether it is rethrown.
bool LendInstrument(TInstrumentOwner& owner, const TLoanTerms& terms,
                    const std::function<void(TRQDeviceInterface&)>& install,
                    const std::function<void(TInstrumentLoan&)>& run)
{
    TInstrumentLoan loan(owner, terms);
    std::exception_ptr failure;
    try {
        loan.Take(install);
        if (run)
            run(loan);
    } catch (...) {
        failure = std::current_exception();
    }
    // Called here rather than left to the destructor, which would swallow an exception from the
    // give-back.
    loan.GiveBack();
    if (!failure)
        return true;
    if (terms.swallowExceptions)
        return false;
    std::rethrow_exception(failure);
}
