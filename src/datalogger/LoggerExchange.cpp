#include "datalogger/LoggerExchange.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/Language.h"

#include <QStringList>

#include <algorithm>

namespace {

// The exchange's handlers in the device's slots. Named types, so that the
// exchange can tell its own handlers from the main window's
// (std::function::target).
struct ListRequestHandler {
    TLoggerExchange* ex;
    void operator()(TDeviceRequestBlock* b) const { ex->OnListRequest(b); }
};
struct PageRequestHandler {
    TLoggerExchange* ex;
    void operator()(TDeviceRequestBlock* b) const { ex->OnPageRequest(b); }
};
struct ListsReadHandler {
    TLoggerExchange* ex;
    void operator()(int item) const { ex->OnListsRead(item); }
};
struct PageReadHandler {
    TLoggerExchange* ex;
    void operator()(int item) const { ex->OnPageRead(item); }
};
struct PagesWrittenHandler {
    TLoggerExchange* ex;
    void operator()(int item) const { ex->OnPagesWritten(item); }
};
struct ProgressHandler {
    TLoggerExchange* ex;
    void operator()(TDeviceStatus* s) const { ex->OnProgress(s); }
};
struct LinkLostHandler {
    TLoggerExchange* ex;
    void operator()(int zero) const { ex->OnLoggerLinkLost(zero); }
};

template <class Handler, class Slot>
bool holds(const Slot& slot, const TLoggerExchange* ex)
{
    const Handler* h = slot.template target<Handler>();
    return h && h->ex == ex;
}

bool digitalPageValues(const TRQDeviceInterface& d)
{
    const TDeviceTypeInfo* info = d.DeviceTypeInfo();
    return info && info->digitalPageValues;
}

} // namespace

TLoggerExchange::TLoggerExchange(TRQDeviceInterface* device, TLoggerExchangeHost& host)
    : m_device(device), m_host(host)
{
    LoggerOpenedOnline = LinkAlive;
}

TLoggerExchange::~TLoggerExchange()
{
    ReleaseSlots();
}

// ---------------------------------------------------------------- slots

void TLoggerExchange::install(Phase phase, bool withRequest)
{
    m_phase = phase;
    if (!m_device)
        return;
    TRQDeviceInterface& d = *m_device;
    switch (phase) {
    case Phase::List:
        if (withRequest)
            d.OnNeedRequest = ListRequestHandler{this};
        d.OnJobDone = ListsReadHandler{this};
        d.OnStatusChanged = ProgressHandler{this};
        break;
    case Phase::Page:
        d.OnNeedRequest = PageRequestHandler{this};
        d.OnJobDone = PageReadHandler{this};
        break;
    case Phase::Write:
        d.OnNeedRequest = PageRequestHandler{this};
        d.OnJobDone = PagesWrittenHandler{this};
        d.OnStatusChanged = ProgressHandler{this};
        break;
    case Phase::None:
        break;
    }
}

void TLoggerExchange::InstallListPhase(bool withRequest)
{
    install(Phase::List, withRequest);
}

void TLoggerExchange::InstallPagePhase()
{
    install(Phase::Page);
}

void TLoggerExchange::InstallWritePhase()
{
    install(Phase::Write);
}

void TLoggerExchange::InstallLinkLost()
{
    if (m_device)
        m_device->OnConnectionLost = LinkLostHandler{this};
}

bool TLoggerExchange::HoldsRequestSlot() const
{
    return m_device && (holds<ListRequestHandler>(m_device->OnNeedRequest, this) ||
                        holds<PageRequestHandler>(m_device->OnNeedRequest, this));
}

void TLoggerExchange::ReleaseSlots()
{
    if (!m_device)
        return;
    TRQDeviceInterface& d = *m_device;
    if (HoldsRequestSlot())
        d.OnNeedRequest = nullptr;
    if (holds<ListsReadHandler>(d.OnJobDone, this) || holds<PageReadHandler>(d.OnJobDone, this) ||
        holds<PagesWrittenHandler>(d.OnJobDone, this))
        d.OnJobDone = nullptr;
    if (holds<ProgressHandler>(d.OnStatusChanged, this))
        d.OnStatusChanged = nullptr;
    if (holds<LinkLostHandler>(d.OnConnectionLost, this))
        d.OnConnectionLost = nullptr;
}

// ---------------------------------------------------------------- state

bool TLoggerExchange::Idle() const
{
    // A request the window has asked for but the thread has not yet taken
    // counts as work under way.
    return m_device && m_device->FRequest.Code.load() == drIdle && FRequest == 0;
}

bool TLoggerExchange::ChangesPending() const
{
    return FPendingPage != 0 || (m_device && !m_device->WriteQueue().empty());
}

bool TLoggerExchange::queued(int page) const
{
    if (!m_device)
        return false;
    const std::vector<int> queue = m_device->WriteQueue();
    return std::find(queue.begin(), queue.end(), page) != queue.end();
}

void TLoggerExchange::clearWriteQueue()
{
    if (!m_device)
        return;
    m_device->ClearWriteQueue();
}

void TLoggerExchange::restoreSnapshot()
{
    FDeleteQueue.clear();
    if (m_device)
        m_device->FChanPages = FChanPages;
    // Nothing queued may go to the meter from pages that are no longer
    // changed (a cancelled deletion would otherwise become a rewrite of
    // whatever the map holds for that number).
    clearWriteQueue();
    FPendingPage = 0;
}

// ---------------------------------------------------------------- handlers

void TLoggerExchange::OnListRequest(TDeviceRequestBlock* block)
{
    block->Code = FRequest;
    if (FRequest != 0 && m_listFromStart && m_device) {
        block->Item = 1;
        m_device->FItemCount = m_device->FLoggerPageCount;
        m_listFromStart = false;
    }
    m_host.SetBusyCursor(FRequest != 0);
}

void TLoggerExchange::OnListsRead(int)
{
    const int c = FRequest;
    // The end of a job the window did not ask for (the main window's sweep
    // that was under way when the window took the instrument over) is no
    // list: the window stays in its list phase and asks for nothing.
    if (c != drChanLoggerHeaders && c != drSpecLoggerHeaders)
        return;
    FRequest = 0;
    InstallPagePhase();
    if (c == drChanLoggerHeaders) {
        if (m_device)
            FChanPages = m_device->FChanPages;
        m_host.ChannelListRead();
    } else if (c == drSpecLoggerHeaders) {
        m_host.SpectrumListRead();
    }
}

void TLoggerExchange::OnPageRequest(TDeviceRequestBlock* block)
{
    if (LinkAlive) {
        if (m_listsAsked == 0) {
            // What the block still holds is the previous owner's request
            // (a sweep of the main window): it gives way to the first list,
            // and until the window has asked for one the thread idles.
            block->Code = drIdle;
            m_host.FirstListWanted();
            if (m_phase == Phase::List)
                OnListRequest(block);
            return;
        }
        const int code = block->Code;
        if (code != drIdle) {
            // The device thread leaves 11 in force after the points of a page
            // of a model that keeps digital values: 36 reads them. A leftover
            // 11 of a read that failed asks for the page again.
            if (code == drChanLoggerPage && m_device && digitalPageValues(*m_device) &&
                m_device->PageAwaitingDigitalValues() == FReqPage && FReqPage != 0)
                block->Code = drExtraLoggerPage;
            else
                block->Code = FRequest;
        } else if (FRequest != 0) {
            block->Code = FRequest;
        }
        block->Item = FReqPage;
        block->FreqFrom = FReqFMin;
        block->FreqTo = FReqFMax;
        m_host.SetBusyCursor(false);
        if (FReqSpectrum) {
            block->Restart = true;
            FReqSpectrum = false;
        }
    } else if (LoggerOpenedOnline) {
        FRequest = 0;
        block->Code = drIdle;
        m_host.ContactLost();
    }
}

void TLoggerExchange::OnPageRead(int item)
{
    FRequest = 0;
    if (m_host.SpectrumsTabActive())
        m_host.SpectrumPageRead(item);
    else
        m_host.ChannelPageRead(item);
}

void TLoggerExchange::OnPagesWritten(int)
{
    if (WriteOverflow) {
        m_host.ShowMessage(TranslateText("Not enough memory to record the page!"));
        WriteOverflow = false;
        // The pages written before the refusal reach the snapshot; the rest
        // stay queued and pending, and the window goes back to reading pages.
        takeWrittenPages();
        reportRefusedPages();
        FRequest = 0;
        InstallPagePhase();
        return;
    }
    // Every queued page has reached the meter (or was refused and left as
    // the meter holds it): the map is what the meter holds.
    if (m_device)
        FChanPages = m_device->FChanPages;
    m_writing.clear();
    reportRefusedPages();
    FPendingPage = 0;
    m_host.PagesWritten();
    InstallPagePhase();
}

void TLoggerExchange::OnProgress(TDeviceStatus* status)
{
    if (status)
        m_host.ShowProgress(status->Text, status->Progress);
}

void TLoggerExchange::OnLoggerLinkLost(int)
{
    FRequest = 0;
    m_host.SetBusyCursor(false);
    if (m_phase == Phase::List)
        m_host.ListLost();
}

void TLoggerExchange::takeWrittenPages()
{
    if (!m_device) {
        m_writing.clear();
        return;
    }
    const TRQDeviceInterface& d = *m_device;
    const std::vector<int> left = d.WriteQueue();
    for (int n : m_writing) {
        const bool stillQueued = std::find(left.begin(), left.end(), n) != left.end();
        const bool refused = std::find(d.FWriteRefused.begin(), d.FWriteRefused.end(), n) != d.FWriteRefused.end();
        if (stillQueued || refused)
            continue;
        const auto it = d.FChanPages.find(uint8_t(n));
        if (it != d.FChanPages.end())
            FChanPages[uint8_t(n)] = it->second;
        else
            FChanPages.erase(uint8_t(n));
    }
    m_writing.clear();
}

void TLoggerExchange::reportRefusedPages()
{
    if (!m_device || m_device->FWriteRefused.empty())
        return;
    QStringList numbers;
    for (int n : m_device->FWriteRefused)
        numbers << QString::number(n);
    m_device->FWriteRefused.clear();
    m_host.ShowMessage(TranslateText("These pages were not written into the meter:") + QLatin1Char(' ') +
                       numbers.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------- operations

bool TLoggerExchange::RefreshList(bool spectrums)
{
    if (!Idle())
        return false;
    if (!spectrums && ChangesPending()) {
        // The channel list replaces the pages that were changed here.
        if (!m_host.AskYesNo(TranslateText("The changes have not been written into the meter. Discard them?")))
            return false;
        restoreSnapshot();
        m_host.ChangesCancelled();
    }
    FReqPage = 1;
    m_listFromStart = true;
    ++m_listsAsked;
    FRequest = spectrums ? drSpecLoggerHeaders : drChanLoggerHeaders;
    m_host.ListAsked(FRequest);
    InstallListPhase();
    return true;
}

void TLoggerExchange::AskChannelPage(int page)
{
    FReqPage = page;
    FRequest = drChanLoggerPage;
    // A page is read through the page phase's handlers, which hand out its
    // number and range.
    if (m_phase != Phase::Page)
        InstallPagePhase();
}

void TLoggerExchange::AskSpectrumPage(int page, int fminMHz, int fmaxMHz)
{
    if (m_phase != Phase::Page)
        InstallPagePhase();
    FReqPage = page;
    FReqSpectrum = true;
    FRequest = drSpecLoggerPage;
    FReqFMin = fminMHz;
    FReqFMax = fmaxMHz;
}

bool TLoggerExchange::Apply()
{
    if (!Idle())
        return false;
    if (FPendingPage == 0 || !LinkAlive) {
        FPendingPage = 0;
        return false;
    }
    if (!FDeleteQueue.empty()) {
        m_device->FLoggerPage = FDeleteQueue.front();
        return true;
    }
    // The buffer takes the pending page; it never becomes a page itself.
    const auto it = m_device->FChanPages.find(uint8_t(FPendingPage));
    if (it == m_device->FChanPages.end())
        return false;
    m_device->FPageBuffer = it->second;
    return true;
}

bool TLoggerExchange::Cancel()
{
    if (!Idle())
        return false;
    restoreSnapshot();
    m_host.ChangesCancelled();
    return true;
}

std::vector<int> TLoggerExchange::DeletePages(const std::vector<int>& numbers)
{
    std::vector<int> removed;
    if (!Idle() || numbers.empty())
        return removed;
    FDeleteQueue.clear();
    FPendingPage = numbers.front();
    for (int n : numbers) {
        m_device->QueuePageDelete(n);
        FDeleteQueue.push_back(n);
        if (m_device->FChanPages.erase(uint8_t(n)) > 0)
            removed.push_back(n);
    }
    return removed;
}

bool TLoggerExchange::Write(std::optional<int> selectedPage)
{
    // Only a meter that answers can take the pages; the link flag is the
    // device thread's to set.
    if (!Idle() || !LinkAlive)
        return false;
    TRQDeviceInterface& d = *m_device;
    d.FWriteRefused.clear();
    if (selectedPage && *selectedPage != 0 && !queued(*selectedPage))
        d.QueuePageWrite(*selectedPage);
    m_writing = d.WriteQueue();
    FRequest = drWriteLoggerPage;
    InstallWritePhase();
    return true;
}
