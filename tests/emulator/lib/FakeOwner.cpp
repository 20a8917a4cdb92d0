/*
 * Drives a real device thread from the owner's side and logs what comes back. The device calls the
 * slots filled here: until identification the request handler answers with the port and
 * drIdentify, and afterwards another one hands out queued codes and then the standing request.
 * Results arrive through the remaining slots and are stored in public fields, with an entry in the
 * event list that tests can compare. A link reset brings the identification handlers back, so the
 * cycle starts over. Shutdown has to come before the owner goes away, which the destructor sees
 * to.
 */
#include "FakeOwner.h"

#include "device/DeviceGlobals.h"
#include "device/DeviceTypes.h"
#include "platform/Language.h"
#include "platform/ThreadBase.h"
#include "EventDeadline.h"

namespace emu {

// The slots are filled before Start() lets the thread run. The standing request is written
// directly, without RequestChanged. A test can set serialModeOnReset and standingOnReset only
// after construction, so their defaults (7 and 0) apply here and other values count from the next
// ResetDeviceLink.
FakeOwner::FakeOwner(TRQDeviceInterface& device)
    : m_device(device)
{
    m_device.SetHost(this);
    InstallInitialHandlers();
    m_device.SetSerialMode(serialModeOnReset);
    m_standing = standingOnReset;
}

FakeOwner::~FakeOwner()
{
    // The thread must not call into an owner that is gone.
    Shutdown();
    // Detached only after Shutdown, which clears the slots but leaves the host pointer set while
    // the thread is winding down.
    m_device.SetHost(nullptr);
}

void FakeOwner::Start()
{
    m_device.Resume();
}

bool FakeOwner::Shutdown(int ms)
{
    // The slots are emptied before the stop is asked for, so results still under way no longer
    // reach the handlers. This also happens for a thread that never started or has already
    // finished, where the function then returns true without waiting.
    m_device.OnNeedRequest = nullptr;
    m_device.OnStatusChanged = nullptr;
    m_device.OnDeviceDataRead = nullptr;
    m_device.OnJobDone = nullptr;
    m_device.OnConnectionLost = nullptr;
    m_device.OnDataBlock = nullptr;
    m_device.OnChannelLevelsRead = nullptr;
    m_device.OnMarkerLevelRead = nullptr;
    m_device.OnChannelScanned = nullptr;
    if (!m_device.Started() || m_device.Finished())
        return true;
    m_device.RequestStop();
    while (m_device.Parked())
        m_device.ReleasePause();
    m_device.Terminate();
    return m_device.WaitFor(ms);
}

void FakeOwner::Record(const QString& event)
{
    // The flag is never cleared here, so one call from a wrong thread stays visible to the end of
    // the test.
    if (!IsUserInterfaceThread())
        offUiThread = true;
    events << event;
}

bool FakeOwner::WaitUntil(const std::function<bool()>& done, int ms)
{
    return PumpedWait(done, ms);
}

void FakeOwner::SetStandingRequest(int code)
{
    // Compared before the assignment. The queue is dropped even when the code stays the same, but
    // the device is told only of a real change.
    const bool changed = code != m_standing;
    m_standing = code;
    m_queue.clear();
    // As the main window: the thread hears of it at once.
    if (changed)
        m_device.RequestChanged();
}

void FakeOwner::QueueRequests(const std::vector<int>& codes)
{
    m_queue.insert(m_queue.end(), codes.begin(), codes.end());
}

void FakeOwner::WaitRequestTaken(int ms)
{
    // Also empties the queue, so that no queued code can be handed out in place of the 0 waited
    // for.
    SetStandingRequest(0);
    // Inside one of the thread's calls the thread waits for this one.
    if (!LinkAlive || m_device.InCall())
        return;
    // As the main window: the idle pause ends at once.
    m_device.AskForRequest();
    // A changed counter alone is not enough, as the request taken could carry another code;
    // FRequest.Code must be 0 too. A parked or finished thread takes no request, so it ends the
    // wait as well. A time-out is not reported to the caller.
    const unsigned mark = m_device.RequestsTaken();
    PumpedWait([this, mark] {
        return (m_device.RequestsTaken() != mark && m_device.FRequest.Code == 0) || m_device.Parked() ||
               m_device.Finished();
    }, ms);
}

void FakeOwner::StartChannelScan(int columns)
{
    // Stored before the standing request changes, because that may make the device ask at once and
    // OnNextRequest must then find the column count.
    m_scanColumns = columns;
    SetStandingRequest(drChannelScan);
}

// ---------------------------------------------------------------- handlers

void FakeOwner::InstallInitialHandlers()
{
    m_device.OnNeedRequest = [this](TDeviceRequestBlock* b) { OnInitialRequest(b); };
    m_device.OnStatusChanged = [this](TDeviceStatus* s) { OnStatus(s); };
    m_device.OnDeviceDataRead = [this](int z) { AfterScan(z); };
    m_device.OnJobDone = [this](int item) { OnDeviceIdentified(item); };
    m_device.OnConnectionLost = [this](int z) { OnLinkLost(z); };
    m_device.OnDataBlock = [this](int start, const uint8_t* d, int n, int att) { OnDataBlock(start, d, n, att); };
    m_device.OnChannelLevelsRead = [this](const uint8_t* d, int n) { OnChannelLevels(d, n); };
    m_device.OnMarkerLevelRead = [this](int m, const uint8_t* d, int p, int z) { OnMarkerLevels(m, d, p, z); };
    m_device.OnChannelScanned = [this](uint8_t c, TChannelLevels l) { OnChannelScanned(c, l); };
}

void FakeOwner::OnInitialRequest(TDeviceRequestBlock* block)
{
    Record(QStringLiteral("need"));
    if (onRequest)
        onRequest(block);
    // Written after the hook, so a hook cannot replace the identification request; it can still
    // change portName in time.
    block->PortName = portName;
    block->Code = drIdentify;
}

void FakeOwner::OnDeviceIdentified(int item)
{
    Record(QStringLiteral("identified"));
    if (onJobDone)
        onJobDone(item);
    ++identified;
    // From here on the device gets the regular handlers; the other slots stay as installed. An
    // unknown device type leaves MaxPlanCount and maxLoggerPages at their former values.
    m_device.OnNeedRequest = [this](TDeviceRequestBlock* b) { OnNextRequest(b); };
    m_device.OnJobDone = [this](int i) { EndScan(i); };
    m_queue.clear();
    m_queue.push_back(drPlanPoints);
    if (const TDeviceTypeInfo* info = FindDeviceType(m_device.FDeviceType)) {
        modelText = TranslateText(info->model);
        MaxPlanCount = info->maxPlanCount;
        maxLoggerPages = info->loggerPages;
        digitalVisible = info->digitalMeasure;
        tvVisible = info->tvSystem;
        for (int code : ExtraIdentificationRequests(info->type))
            m_queue.push_back(code);
    } else {
        modelText.clear();
        digitalVisible = false;
        tvVisible = false;
    }
    m_queue.push_back(drDeviceState);
    m_queue.push_back(drChannelLevels);
    // As the main window queues them: only what the thread performs.
    std::erase_if(m_queue, [](int code) { return !TRQDeviceInterface::Performs(code); });
}

void FakeOwner::OnNextRequest(TDeviceRequestBlock* block)
{
    Record(QStringLiteral("need"));
    if (onRequest)
        onRequest(block);
    block->PortName = portName;
    block->Atten = int8_t(attenuation);
    // Taken over once: -1 marks the start as used, so later requests of the same scan do not set
    // FScanChannel back to 0.
    if (m_scanColumns >= 0) {
        columnCount = m_scanColumns;
        channelScanBusy = true;
        m_device.FScanChannel = 0;
        m_scanColumns = -1;
    }
    block->Markers = markers;
    block->FlagColumn = flagColumn;
    block->ColumnCount = columnCount;
    block->ChannelScanBusy = channelScanBusy;
    // A code other than drIdle, for instance one set by the hook, does not use up a queue entry.
    if (block->Code == drIdle) {
        if (!m_queue.empty()) {
            const int code = m_queue.front();
            m_queue.pop_front();
            block->Code = code;
            switch (code) {
            case drPlanHeaders:
            case drPlanPoints:
            case drExtraPlans:
                block->Item = 1;
                m_device.FItemCount = MaxPlanCount;
                break;
            case drChanLoggerHeaders:
                block->Item = 1;
                m_device.FItemCount = m_device.FLoggerPageCount;
                break;
            case drChanLoggerPage:
                block->Item = 1;
                break;
            case drSpecLoggerHeaders:
            case drSpecLoggerPage:
                block->Item = 1;
                m_device.FItemCount = 110;
                break;
            default:
                break;
            }
        } else {
            block->Code = m_standing;
        }
    }
    // The last queued code gives way to the standing request.
    if (m_queue.empty()) {
        // With A and B queued and S standing, the first request gets A; the second removes B,
        // finds the queue empty and gets S. A lone queued code is therefore never handed out,
        // though its Item and FItemCount settings remain. This also replaces a code the hook chose
        // while the queue is empty.
        block->Code = m_standing;
        actionsEnabled = true;
    }
}

void FakeOwner::EndScan(int item)
{
    Record(QStringLiteral("done:%1").arg(item));
    if (onJobDone)
        onJobDone(item);
}

void FakeOwner::AfterScan(int)
{
    Record(QStringLiteral("data"));
}

void FakeOwner::OnLinkLost(int)
{
    Record(QStringLiteral("lost"));
    ++linkLost;
    if (m_device.FUnsupported)
        ++unsupportedMessages;
}

void FakeOwner::OnStatus(TDeviceStatus* status)
{
    Record(QStringLiteral("status:") + status->Text);
    if (onStatus)
        onStatus(status);
    // Read after the hook, so a text the hook changes appears here, while the event keeps the one
    // that arrived.
    statuses << status->Text;
}

void FakeOwner::OnDataBlock(int start, const uint8_t* data, int count, int atten)
{
    Record(QStringLiteral("block:%1+%2").arg(start).arg(count));
    blocks.push_back({start, count, atten});
    // Levels are two bytes, low byte first: 0x34, 0x12 gives 0x1234. Indices outside the table are
    // skipped, so start 7200 with count 10 fills 7200 to 7207 and drops the last two.
    for (int i = 0; i < count; ++i) {
        const int k = start + i;
        if (k >= 0 && k < int(spectrum.size()))
            spectrum[std::size_t(k)] = data[2 * i] | (data[2 * i + 1] << 8);
    }
}

void FakeOwner::OnChannelLevels(const uint8_t* data, int count)
{
    Record(QStringLiteral("levels:%1").arg(count));
    channelLevels.clear();
    bool missing = false;
    for (int i = 0; i < count; ++i) {
        channelLevels.push_back(TChannelLevels::FromBytes(data + TChannelLevels::kSize * std::size_t(i)));
        missing = missing || channelLevels.back().NoiseLevel == TChannelLevels::kNotMeasured;
    }
    // One unmeasured noise level is enough, and an empty list counts as not missing. Set before
    // the hook, which can thus overrule it.
    m_device.FLevelsMissing = missing;
    if (onChannelLevels)
        onChannelLevels(channelLevels);
}

void FakeOwner::OnMarkerLevels(int marker, const uint8_t* data, int position, int)
{
    Record(QStringLiteral("marker:%1").arg(marker));
    MarkerLevel m;
    m.marker = marker;
    m.position = position;
    for (int i = 0; i < 8; ++i)
        m.levels[std::size_t(i)] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    markerLevels.push_back(m);
}

void FakeOwner::OnChannelScanned(uint8_t channel, TChannelLevels levels)
{
    Record(QStringLiteral("scanned:%1").arg(channel));
    scanned.emplace_back(channel, levels);
    if (onChannelScanned)
        onChannelScanned(channel, levels);
    // The last column ends the wait, as the main window does, and the scan
    // is not asked for again.
    if (channelScanBusy && int(channel) == columnCount - 1) {
        channelScanBusy = false;
        // The device's current request holds its own copy of the flag, which would otherwise stay
        // set until the next request is filled in. With columnCount 5 this happens at channel 4. A
        // standing request that has meanwhile become something else is kept.
        m_device.FRequest.ChannelScanBusy = false;
        if (m_standing == drChannelScan)
            SetStandingRequest(drIdle);
    }
}

// ---------------------------------------------------------------- host

void FakeOwner::AppendTrafficLine(const QString& line)
{
    // Checked here because traffic lines bypass Record, which keeps them out of the event order.
    if (!IsUserInterfaceThread())
        offUiThread = true;
    traffic << line;
}

void FakeOwner::ClearSerialLabel()
{
    Record(QStringLiteral("serial-clear"));
}

void FakeOwner::ShowTvSystemsAction()
{
    Record(QStringLiteral("tv"));
    tvVisible = true;
}

void FakeOwner::ResetDeviceLink()
{
    Record(QStringLiteral("reset"));
    ++resets;
    // The idle request is waited for before the handlers change, so that a running job does not
    // end in the identification handler. Within a call from the thread this returns at once,
    // having only set the standing request to 0.
    WaitRequestTaken(emu::kEventDeadlineMs);
    InstallInitialHandlers();
    if (serialModeOnReset >= 0)
        m_device.SetSerialMode(serialModeOnReset);
    SetStandingRequest(standingOnReset);
}

void FakeOwner::DisableDeviceActions()
{
    Record(QStringLiteral("actions-off"));
    actionsEnabled = false;
}

void FakeOwner::ClearModelPanel()
{
    Record(QStringLiteral("model-clear"));
    modelText.clear();
}

void FakeOwner::ReportPortProblem(const QString& text)
{
    portProblems << text;
    // The event carries a fixed name so that count() finds it whatever the text says.
    Record("port-problem");
}

void FakeOwner::StorePortFailed()
{
    Record(QStringLiteral("store-port"));
}

} // namespace emu
