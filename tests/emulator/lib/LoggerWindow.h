#pragma once
// A stand-in for the Data Logger window as the owner of the instrument, for
// tests and benchmarks that run the real device thread: it borrows the
// device's slots from the main window's stand-in (FakeOwner) and drives the
// page requests the way the window does.
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace emu {

// The Data Logger window as the owner of the instrument: it takes the
// device's slots over, hands out one job at a time through its request
// handler (a list from Item 1; one page with its number and range; the
// write queue) and records what it is told. Its completion handler clears
// the request; when the link is found dead in its request handler the job
// ends and the window closes, as the window does.
class LoggerWindow {
public:
    explicit LoggerWindow(TRQDeviceInterface& device)
        : m_device(device)
    {
    }
    ~LoggerWindow() { Release(); }

    // Saves the slots of the owner and installs the window's own. On the
    // user-interface thread while the device thread idles.
    void Install()
    {
        if (m_installed)
            return;
        m_saved = {m_device.OnNeedRequest, m_device.OnJobDone, m_device.OnConnectionLost, m_device.OnStatusChanged};
        m_device.OnNeedRequest = [this](TDeviceRequestBlock* b) { OnRequest(b); };
        m_device.OnJobDone = [this](int item) { OnDone(item); };
        m_device.OnConnectionLost = [this](int) { OnLost(); };
        m_device.OnStatusChanged = [this](TDeviceStatus* s) { OnStatus(s); };
        m_installed = true;
        closed = false;
    }
    // Gives the slots back.
    void Release()
    {
        if (!m_installed)
            return;
        m_device.OnNeedRequest = m_saved.request;
        m_device.OnJobDone = m_saved.done;
        m_device.OnConnectionLost = m_saved.lost;
        m_device.OnStatusChanged = m_saved.status;
        m_installed = false;
    }
    // The main window has put its own handlers in (a reset of the link):
    // nothing is given back any more.
    void Forget() { m_installed = false; }
    // The window's slots are still installed (the main window takes them
    // back when it resets the link).
    bool Installed() const
    {
        return m_installed && m_device.OnJobDone != nullptr && m_device.OnNeedRequest != nullptr;
    }

    // What a job needs of the device (the list cursor, the pages and the
    // write queue, the page to delete) is put in by the request handler of
    // its first pass, while the device thread waits for it.
    void AskList(int code)
    {
        Ask(code, 1, [this] { m_device.FRequest.Item = 1; });
    }
    void AskPage(int code, int page, double from = 0, double to = 0)
    {
        m_restart = code == drSpecLoggerPage;
        m_from = from;
        m_to = to;
        Ask(code, page);
    }
    // prepare fills the page map and the write queue.
    void AskWrite(std::function<void()> prepare) { Ask(drWriteLoggerPage, 0, std::move(prepare)); }
    void AskDelete(int code, int page)
    {
        Ask(code, page, [this, page] { m_device.FLoggerPage = page; });
    }
    // The window closes in the middle of its job (its close handler puts
    // the idle request in).
    void Close()
    {
        pending = 0;
        m_device.FRequest.Code = drIdle;
        closed = true;
    }

    int pending = 0;
    bool closed = false;
    std::vector<int> done;
    std::vector<int> progress;
    QStringList events;
    QStringList statuses;
    int requests = 0;
    // Runs at the start of the status handler.
    std::function<void(TDeviceStatus*)> onStatus;
    // Runs at the end of the completion handler (it may ask for the next
    // job at once).
    std::function<void(int)> onDone;

private:
    void Ask(int code, int page, std::function<void()> prepare = {})
    {
        pending = code;
        m_page = page;
        m_prepare = std::move(prepare);
    }
    void OnRequest(TDeviceRequestBlock* b)
    {
        ++requests;
        if (!LinkAlive) {
            if (pending != 0) {
                events << QStringLiteral("closed");
                Close();
            }
            return;
        }
        if (pending == 0)
            return;
        if (m_prepare) {
            m_prepare();
            m_prepare = nullptr;
        }
        switch (pending) {
        case drChanLoggerHeaders:
        case drSpecLoggerHeaders:
        case drWriteLoggerPage:
        case drDeleteChanPage:
        case drDeleteSpecPage:
            b->Code = pending;
            break;
        case drChanLoggerPage:
            // A leftover 11 becomes 36 only when the page waits for its
            // digital values; otherwise the page is asked again.
            if (b->Code == drChanLoggerPage && m_device.PageAwaitingDigitalValues() == m_page)
                b->Code = drExtraLoggerPage;
            else if (b->Code != drExtraLoggerPage)
                b->Code = drChanLoggerPage;
            b->Item = m_page;
            break;
        case drSpecLoggerPage:
            b->Code = pending;
            b->Item = m_page;
            b->FreqFrom = m_from;
            b->FreqTo = m_to;
            if (m_restart) {
                b->Restart = true;
                m_restart = false;
            }
            break;
        default:
            break;
        }
    }
    void OnDone(int item)
    {
        events << QStringLiteral("done:%1").arg(item);
        done.push_back(item);
        pending = 0;
        m_device.FRequest.Code = drIdle;
        if (onDone)
            onDone(item);
    }
    void OnLost() { events << QStringLiteral("lost"); }
    void OnStatus(TDeviceStatus* s)
    {
        if (onStatus)
            onStatus(s);
        statuses << s->Text;
        progress.push_back(s->Progress);
    }

    struct Slots {
        TRQDeviceInterface::NeedRequestEvent request;
        TRQDeviceInterface::JobDoneEvent done;
        TRQDeviceInterface::ConnectionLostEvent lost;
        TRQDeviceInterface::StatusChangedEvent status;
    };
    TRQDeviceInterface& m_device;
    Slots m_saved;
    bool m_installed = false;
    int m_page = 0;
    double m_from = 0;
    double m_to = 0;
    bool m_restart = false;
    std::function<void()> m_prepare;
};

} // namespace emu
