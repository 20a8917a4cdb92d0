#pragma once
// Lending the instrument and taking it back: the one hand-over routine of the
// window that owns the instrument (the main window). Every window that talks
// to the instrument itself, the serial-number refresh and the measurement-file
// writer go through it; none saves and restores the owner's standing request
// or its handlers by itself.
//
// A loan, in order:
//   1. The owner's standing request is remembered (when the loan is made).
//   2. Take(): the thread is made idle (WaitRequestTaken) and the borrower's
//      handlers go into the slots it serves, in the order the terms say (the
//      Data Logger window installs first and waits after);
//      scanning stops where the terms say so (the firmware loader); the
//      thread parks between two exchanges, with its port open or closed,
//      where the terms say so (the file writer, the firmware loader).
//   3. The borrower works: a modal window, a write, or requests handed out
//      by its own handlers until it says it is done.
//   4. GiveBack(), on every way out (normal end, exception, lost contact,
//      cancellation): the pause is released, (where the terms say so) the
//      thread finishes the borrower's last request with the owner's request
//      handler back, the owner's own handlers go back into every slot the
//      borrower served, and, where the terms say
//      so, ApplyBand runs and the remembered standing request is restored;
//      the firmware loader's terms restart continuous scanning and rebuild
//      the link. A loan whose owner is closing gives nothing back.
//      When the contact was lost while the instrument was lent (the borrower
//      heard of it, or the port went away and came back under it), the
//      remembered standing request is not restored: the owner takes the
//      instrument back as after a loss of its own (TakeBackAfterLoss).
//
// The commands differ only in their terms:
//   command                 slots                       wait    standing  band  other
//   channel plans           need, job done, status      before  yes       yes
//   Data Logger             need*, job done, status,    after   yes       yes
//                           link lost
//   store Data Logger pages as the Data Logger (its window, never shown)
//   calibration             need, data block, job done  before  yes       yes
//   device information      need, job done              before  yes       yes
//   digital measuring       need (emptied), job done,   before  yes       yes
//                           link lost
//   temperature test        need, temperature maximum   before  no        no
//   temperature table,      need, test table            before  no        no
//   dynamic test
//   TV systems              need, job done              before  yes       yes
//   firmware loader         none                        before  yes       yes   stops scanning, port
//                                                                               closed, restarts link
//   serial-number refresh   need, job done              none    yes       yes   ends on a new standing
//   measurement-file writer none                        none    yes       no    thread parked
//   (* the Data Logger serves "need" only while the link is alive; its
//   install function decides.)
// The plan manager waits before its handlers go in: it copies the plans when
// it is made, and the identification may still be reading them until the
// thread has taken the idle request. The calibration table and the three
// tests let the thread finish their last request before the owner's data
// and completion handlers go back: a calibration block is no spectrum, and
// the end of a reading would start the owner's scan after the tests.

#include <functional>
#include <memory>

class TRQDeviceInterface;

// The event slots of the device thread a borrower can serve.
enum TDeviceSlot : unsigned {
    slotNeedRequest = 1u << 0,
    slotStatusChanged = 1u << 1,
    slotDataBlock = 1u << 2,
    slotJobDone = 1u << 3,
    slotConnectionLost = 1u << 4,
    slotTemperatureMaximum = 1u << 5,
    slotTestTableRead = 1u << 6,
};
using TDeviceSlots = unsigned;

// What the routine needs of the window that owns the instrument. All calls
// on the user-interface thread.
class TInstrumentOwner {
public:
    virtual ~TInstrumentOwner() = default;
    // The device thread object; null when there is none (then a loan only
    // runs its borrower).
    virtual TRQDeviceInterface* Device() const = 0;
    virtual int StandingRequest() const = 0;
    virtual void SetStandingRequest(int code) = 0;
    // Moves whenever the standing request is set (by the user's commands, by
    // the owner's own cycle, by a wait for the idle request).
    virtual unsigned StandingChanges() const = 0;
    // Standing request idle; then waits until the thread has taken it.
    virtual void WaitRequestTaken(unsigned timeoutMs) = 0;
    // The owner's own handler into each of these slots: the one its state
    // calls for (identifying or owning), an empty slot where it has none.
    virtual void ReinstallHandlers(TDeviceSlots which) = 0;
    // The frequency window of the displays applied again.
    virtual void ApplyBand() = 0;
    virtual void StopScanning() = 0;
    virtual void StartContinuousScan() = 0;
    virtual void ResetDeviceLink() = 0;
    // The owner is closing: nothing is given back to it.
    virtual bool OwnerClosing() const = 0;
    // While lent, the owner's end-of-step handler leaves the standing
    // request alone (a step that ends during the hand-over does not start a
    // new scan). Calls nest.
    virtual void SetLent(bool lent) = 0;
    // A loan is about to take the instrument: one the owner keeps running by
    // itself (the serial-number refresh) gives it back first.
    virtual void LoanStarting() {}
    // Moves with every loss of contact: the device thread's count, and the
    // reconnections the owner let pass while the instrument was lent.
    virtual unsigned LossesOfContact() const;
    // The contact was lost while the instrument was lent: the owner does
    // what its own loss does (by default, scanning stops).
    virtual void TakeBackAfterLoss() { StopScanning(); }
};

struct TLoanTerms {
    // The slots the borrower serves; the owner's handlers go back into all
    // of them on every way out.
    TDeviceSlots served = slotNeedRequest | slotJobDone;
    // When Take() waits for the thread to take the idle request: before the
    // borrower's handlers go in, after, or not at all (the caller is inside a
    // handler of the thread, or the thread is parked instead).
    enum class Wait { BeforeInstall, AfterInstall, None };
    Wait wait = Wait::BeforeInstall;
    // Scanning stops once the thread idles.
    bool stopScanning = false;
    // The thread parks between two exchanges while the instrument is lent.
    enum class Pause { None, PortOpen, PortClosed };
    Pause pause = Pause::None;
    // Given back at the end: the remembered standing request, ApplyBand.
    bool restoreStanding = true;
    bool applyBand = true;
    // The loan ends early when the owner's standing request is set while it
    // runs (the user stopped or started a scan); the standing request set
    // then stays in force.
    bool yieldToNewStanding = false;
    // At the end continuous scanning starts and the link is rebuilt.
    bool restartLink = false;
    // An exception of the borrower ends the loan quietly instead of going on
    // to the caller after the give-back.
    bool swallowExceptions = false;
    // Before the rest goes back, the thread finishes the borrower's last
    // request: the owner's request (and link-lost) handlers go back first
    // and the routine waits until the thread has taken a request from them;
    // what the last request brings still reaches the borrower's handlers
    // (a block of a table on its way, the end of a reading), not the
    // owner's. For borrowers whose results would mislead the owner.
    bool finishLastRequest = false;
};

// The terms of each command that lends the instrument (see the table above).
namespace LoanTerms {
TLoanTerms ChannelPlans();
TLoanTerms DataLogger();
// The store command ("StoreNBList"): every channel page saved unattended.
TLoanTerms StoreNBList();
TLoanTerms Calibration();
TLoanTerms DigitalMeasuring();
TLoanTerms DeviceInformation();
TLoanTerms TemperatureTest();
// The temperature table and the dynamic test.
TLoanTerms TestTable();
TLoanTerms FirmwareLoader();
TLoanTerms SerialRefresh();
TLoanTerms FileWriter();
// The TV system editor (the "TV systems" command).
TLoanTerms TvSystems();
} // namespace LoanTerms

class TInstrumentLoan {
public:
    // Remembers the owner's standing request.
    TInstrumentLoan(TInstrumentOwner& owner, const TLoanTerms& terms);
    // Gives the instrument back if that has not happened yet.
    ~TInstrumentLoan();
    TInstrumentLoan(const TInstrumentLoan&) = delete;
    TInstrumentLoan& operator=(const TInstrumentLoan&) = delete;

    // Takes the instrument: waits, installs the borrower's handlers (install
    // may be empty), stops scanning and parks the thread as the terms say.
    void Take(const std::function<void(TRQDeviceInterface&)>& install);
    // Gives it back (once; later calls do nothing).
    void GiveBack();
    // The borrower should end: the owner is closing, its thread has stopped,
    // or (with yieldToNewStanding) a new standing request was set.
    bool Cancelled() const;
    bool Taken() const { return m_taken && !m_givenBack; }
    int RememberedRequest() const { return m_remembered; }
    // The contact has been lost since the instrument was taken.
    bool ContactLostMeanwhile() const;

private:
    TInstrumentOwner& m_owner;
    TLoanTerms m_terms;
    int m_remembered = 0;
    unsigned m_changesAtTake = 0;
    unsigned m_lossesAtTake = 0;
    bool m_taken = false;
    bool m_lent = false;
    bool m_paused = false;
    bool m_givenBack = false;
};

// The modal form of a loan: takes the instrument, runs the borrower and
// gives the instrument back on every way out. Returns false when the
// borrower threw and the terms swallow exceptions; otherwise an exception
// goes on after the give-back.
bool LendInstrument(TInstrumentOwner& owner, const TLoanTerms& terms,
                    const std::function<void(TRQDeviceInterface&)>& install,
                    const std::function<void(TInstrumentLoan&)>& run);
