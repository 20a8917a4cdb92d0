#pragma once
// The Data Logger window's exchange with the meter, without the window: the
// request codes the window hands the device thread and their order, its
// handlers for the device thread's slots in the three phases of its work
// (a list read, page reads on selection, the write of the changed pages),
// and the local edits of the instrument's channel pages (the pending page,
// deletion, Apply, Cancel) that reach the meter only with a write.
//
// The window (the host) shows what the exchange tells it. Everything runs on
// the user-interface thread: the device thread calls the handlers through its
// synchronous calls, and the window's actions call the operations. The
// device thread's page maps, write queue and request block are read and
// changed only inside those calls, or while the thread is idle (its request
// code 0, after it has finished with the maps), never while a request of the
// window is in force.
//
// Request codes:
//   10  the channel page headers           RefreshList on the Channels tab
//   12  the spectrum page headers          RefreshList on the Spectrums tab
//   11  one channel page                   AskChannelPage (its points unknown)
//   36  the digital values of that page    in place of the 11 the device
//                                          thread leaves for them, only on the
//                                          models that keep them and only once
//                                          the page's points have come
//   13  one spectrum page                  AskSpectrumPage (its levels unknown)
//   26  the write of the queued pages      Write
#include "device/LoggerPageRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class TRQDeviceInterface;
struct TDeviceRequestBlock;
struct TDeviceStatus;

// What the exchange needs of the window. The calls marked "in a device call"
// come from inside the device thread's synchronous calls: the host shows what
// it must and returns; a message box or a closing window waits until the
// call has returned.
class TLoggerExchangeHost {
public:
    virtual ~TLoggerExchangeHost() = default;
    virtual bool SpectrumsTabActive() const = 0;
    // The list is about to be read (the instrument spectrum tool bar is
    // disabled until a spectrum list has come).
    virtual void ListAsked(int code) = 0;
    // In a device call: the channel page list has come (the snapshot is
    // taken), or the spectrum page list.
    virtual void ChannelListRead() = 0;
    virtual void SpectrumListRead() = 0;
    // In a device call: a page read has ended; the page may be missing.
    virtual void ChannelPageRead(int page) = 0;
    virtual void SpectrumPageRead(int page) = 0;
    // In a device call: the write has ended without an overflow; the
    // selected row is shown again.
    virtual void PagesWritten() = 0;
    // The device thread's map holds the snapshot again (Cancel, or changes
    // given up before a list read): the instrument channel list is filled
    // again and its selected row shown.
    virtual void ChangesCancelled() = 0;
    // In a device call: a status text and the percent of the running request.
    virtual void ShowProgress(const QString& text, int percent) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    // In a device call: a message for the user.
    virtual void ShowMessage(const QString& text) = 0;
    // A question with Yes and No (never in a device call): true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // In a device call: the list phase ended by a loss of contact.
    virtual void ListLost() = 0;
    // In a device call, or when the window finds that the main window has
    // taken the instrument back: the contact was lost after the window
    // opened online; the window says so and closes.
    virtual void ContactLost() = 0;
    // In a device call: the page phase asks for the first list (the refresh
    // action, through its update rule).
    virtual void FirstListWanted() = 0;
};

class TLoggerExchange {
public:
    enum class Phase { None, List, Page, Write };

    // device may be null (then nothing is asked and nothing is idle).
    TLoggerExchange(TRQDeviceInterface* device, TLoggerExchangeHost& host);
    // Empties the device slots that still hold this exchange's handlers.
    ~TLoggerExchange();
    TLoggerExchange(const TLoggerExchange&) = delete;
    TLoggerExchange& operator=(const TLoggerExchange&) = delete;

    TRQDeviceInterface* Device() const { return m_device; }

    // ---- the handlers (each installed in its slot by the phases below)
    void OnListRequest(TDeviceRequestBlock* block);
    void OnListsRead(int item);
    void OnPageRequest(TDeviceRequestBlock* block);
    void OnPageRead(int item);
    void OnPagesWritten(int item);
    void OnProgress(TDeviceStatus* status);
    void OnLoggerLinkLost(int zero);

    // ---- the slots
    // The list phase; without withRequest the request slot is left as it is
    // (a window opened offline).
    void InstallListPhase(bool withRequest = true);
    void InstallPagePhase();
    void InstallWritePhase();
    // The link-lost slot (the main window's command installs it).
    void InstallLinkLost();
    Phase CurrentPhase() const { return m_phase; }
    // The device thread's request slot holds one of this exchange's handlers.
    bool HoldsRequestSlot() const;
    // Empties every slot that holds one of this exchange's handlers.
    void ReleaseSlots();

    // ---- state
    // The device thread object exists, its request code is 0 and the window
    // has asked for nothing it has not yet taken.
    bool Idle() const;
    // Changes of the instrument's channel pages that have not reached it: a
    // pending page or queued page numbers.
    bool ChangesPending() const;
    // The list requests made by this window (the refresh action's Tag).
    int ListsAsked() const { return m_listsAsked; }

    // ---- operations (user-interface thread, outside device calls)
    // Asks for the page list of a tab (10 or 12). Only while idle. Before a
    // channel list with changes pending the user is asked; No keeps them and
    // asks for nothing (false). Yes gives them up (as Cancel does).
    bool RefreshList(bool spectrums);
    // Asks for a channel page (11), or a spectrum page over its range (13).
    void AskChannelPage(int page);
    void AskSpectrumPage(int page, int fminMHz, int fmaxMHz);
    // Apply: with a pending page, the first page of the last deletion becomes
    // the device's page to delete, or the pending page is copied into the
    // device's page buffer; offline the pending page is dropped. Only while
    // idle; false when nothing was done.
    bool Apply();
    // Cancel: the device's channel pages become the snapshot again, the
    // write queue and the last deletion are emptied, no page is pending.
    // Only while idle.
    bool Cancel();
    // Deletes these pages locally (queued for deletion in the meter); they
    // become the last deletion and the first is the pending page. Returns
    // the numbers removed from the device's map. Only while idle.
    std::vector<int> DeletePages(const std::vector<int>& numbers);
    // Write: the selected page is queued (once), then the queue goes to the
    // meter. Only online and idle; false when nothing was asked.
    bool Write(std::optional<int> selectedPage);
    void SetPendingPage(int n) { FPendingPage = n; }

    // ---- members of the window's exchange
    int FRequest = 0;          // the request code handed out next
    int FReqPage = 1;          // page of the next page read
    int FReqFMin = 5;          // its range, whole MHz
    int FReqFMax = 5;
    bool FReqSpectrum = false; // the next spectrum read starts from its first block
    int FPendingPage = 0;      // page added or deleted and not yet written; 0 none
    std::vector<int> FDeleteQueue; // the pages of the last deletion
    // The instrument's channel pages as the last list read or write left
    // them; Cancel restores it.
    TChanPageMap FChanPages;
    // LinkAlive when the window was created.
    bool LoggerOpenedOnline = false;

private:
    void clearWriteQueue();
    void restoreSnapshot();
    bool queued(int page) const;
    void takeWrittenPages();
    void reportRefusedPages();
    void install(Phase phase, bool withRequest = true);

    TRQDeviceInterface* m_device;
    TLoggerExchangeHost& m_host;
    Phase m_phase = Phase::None;
    int m_listsAsked = 0;
    // The next list request starts from the first page.
    bool m_listFromStart = false;
    // The queue a write was started with.
    std::vector<int> m_writing;
};
