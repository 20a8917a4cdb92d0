#pragma once
// A stand-in for the main window as the owner of the instrument, for tests
// that run the real device thread. It follows the main window's contract:
// it installs its handlers in the device's slots (an initial request handler
// that names the port and asks for identification, then after
// identification the regular request handler with its queue and standing
// request), applies the model table on identification, and serves the
// device thread's calls into the window (reset of the link, labels,
// actions). Every handler records what it was told, so tests can check the
// order of events; all of them must run on the user-interface thread.
#include "device/RQDeviceInterface.h"
#include "EventDeadline.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>
#include <deque>
#include <functional>

namespace emu {

class FakeOwner : public TDeviceHost {
public:
    explicit FakeOwner(TRQDeviceInterface& device);
    ~FakeOwner() override;
    FakeOwner(const FakeOwner&) = delete;
    FakeOwner& operator=(const FakeOwner&) = delete;

    // ---- what the settings and controls say
    QString portName;               // the configured port
    int attenuation = 0;            // dB
    int standingOnReset = 0;        // standing request after a link reset
    int serialModeOnReset = 7;      // serial mode a reset sets; < 0 leaves it
    std::atomic<bool> trafficVisible{false};
    // What the windows hand the scan requests: marker frequencies (no list
    // when empty), the flagged column, the column count, the scan flag.
    std::optional<std::vector<int>> markers;
    int flagColumn = -1;
    int columnCount = 0;
    bool channelScanBusy = false;

    // ---- the main window's services
    // Starts the device thread (the end of the main window's constructor).
    void Start();
    // The main window's shutdown: slots cleared, stop asked, pauses
    // released, thread terminated and waited for. False when it did not end
    // within ms.
    bool Shutdown(int ms = kEventDeadlineMs);
    void SetStandingRequest(int code);
    // Appends codes to the request queue, as identification does; the last
    // one gives way to the standing request.
    void QueueRequests(const std::vector<int>& codes);
    int StandingRequest() const { return m_standing; }
    // Standing request 0, then (only while the link is alive) waits, running
    // queued calls, until the device has taken the idle request: a pass has
    // asked for its request since and got 0.
    void WaitRequestTaken(int ms);
    // Starts a channel scan of `columns` columns from column 0 with the next
    // request handed out: everything the thread needs for it is set inside
    // the request handler, never while the thread runs.
    void StartChannelScan(int columns);
    // Runs queued calls and events until done() or the time is over.
    bool WaitUntil(const std::function<bool()>& done, int ms = kEventDeadlineMs);

    // ---- TDeviceHost
    bool TrafficListVisible() const override { return trafficVisible; }
    void AppendTrafficLine(const QString& line) override;
    void ClearSerialLabel() override;
    void ClearModelPanel() override;
    void ShowTvSystemsAction() override;
    void ResetDeviceLink() override;
    void DisableDeviceActions() override;
    void StorePortFailed() override;
    void ReportPortProblem(const QString& text) override;

    // ---- test hooks, run at the start of the handler of that name
    std::function<void(TDeviceRequestBlock*)> onRequest;
    std::function<void(int)> onJobDone;
    std::function<void(TDeviceStatus*)> onStatus;
    // Runs in the channel-level handler after the levels were recorded; by
    // default the levels count as missing when any noise level is.
    std::function<void(const std::vector<TChannelLevels>&)> onChannelLevels;
    std::function<void(uint8_t, TChannelLevels)> onChannelScanned;

    // ---- what the window shows and was told
    QString modelText;
    bool digitalVisible = false;
    bool tvVisible = false;
    bool actionsEnabled = false;
    int maxLoggerPages = 0;
    int identified = 0;
    int linkLost = 0;
    int unsupportedMessages = 0;
    int resets = 0;
    QStringList portProblems;   // the texts of ReportPortProblem
    QStringList events;
    QStringList statuses;
    QStringList traffic;
    std::atomic<bool> offUiThread{false};

    int count(const QString& event) const { return int(events.count(event)); }

    // ---- scan data as it arrived
    struct Block {
        int start = 0;
        int count = 0;
        int atten = 0;
    };
    std::vector<Block> blocks;
    // Raw levels by FreqIndex (0 .. 7207) as the last block gave them; -1
    // where none came.
    std::vector<int> spectrum = std::vector<int>(7208, -1);
    std::vector<TChannelLevels> channelLevels;
    struct MarkerLevel {
        int marker = 0;
        int position = 0;
        std::array<uint16_t, 8> levels{};
    };
    std::vector<MarkerLevel> markerLevels;
    std::vector<std::pair<uint8_t, TChannelLevels>> scanned;

private:
    void InstallInitialHandlers();
    void OnInitialRequest(TDeviceRequestBlock* block);
    void OnDeviceIdentified(int item);
    void OnNextRequest(TDeviceRequestBlock* block);
    void EndScan(int item);
    void AfterScan(int zero);
    void OnLinkLost(int zero);
    void OnStatus(TDeviceStatus* status);
    void OnDataBlock(int start, const uint8_t* data, int count, int atten);
    void OnChannelLevels(const uint8_t* data, int count);
    void OnMarkerLevels(int marker, const uint8_t* data, int position, int zero);
    void OnChannelScanned(uint8_t channel, TChannelLevels levels);
    void Record(const QString& event);

    TRQDeviceInterface& m_device;
    std::deque<int> m_queue;
    int m_standing = 0;
    int m_scanColumns = -1;   // a channel scan to start; -1 none
};

} // namespace emu
