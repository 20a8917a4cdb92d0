#pragma once
// The device link object: it owns the serial port component and runs every
// exchange with the instrument. This file holds the request and status
// records, the event slots, and the one exchange skeleton with its pacing,
// traffic log and common failure path that every command method uses.
//
// Everything that touches a window goes through Synchronize(): by default
// the call runs directly (tests, and calls made on the user-interface thread);
// the device thread installs a synchronizer that runs it on the
// user-interface thread and waits.
#include "device/DeviceFrame.h"
#include "device/SerialComm.h"
#include "device/Timing.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The request handed to the owner of the instrument by OnNeedRequest.
struct TDeviceRequestBlock {
    int Item = 128;          // item counter of multi-item reads
    QString PortName;        // port to use; a change reopens the port
    double FreqFrom = 0;     // MHz
    double FreqTo = 0;       // MHz
    int Code = 0;            // the request to run next; 0 is idle
    int8_t Atten = 0;        // dB: 0, 20 or 40
    bool Restart = false;
};

// The status handed to OnStatusChanged.
struct TDeviceStatus {
    QString Text;
    QString PortName;
    int Progress = 0;        // percent of the running request
};

// What the link needs of the main window beyond its event slots. Every call
// but TrafficListVisible() is made inside Synchronize().
class TDeviceHost {
public:
    virtual ~TDeviceHost() = default;
    // Whether the traffic list is shown. Called from the device thread, so
    // an implementation answers from a value it keeps (an atomic), not by
    // asking its widget.
    virtual bool TrafficListVisible() const = 0;
    // Appends one line to the traffic list.
    virtual void AppendTrafficLine(const QString& line) = 0;
    // Empties the serial-number label and the model panel.
    virtual void ClearDeviceLabels() = 0;
    // Makes the TV systems action visible and enabled.
    virtual void ShowTvSystemsAction() = 0;
};

// One request frame and its answer, as a command method describes it.
struct TExchange {
    TDeviceCommand Command = dcDeviceState;
    QByteArray Params;
    // Traffic titles (English, translated when used). A null header or data
    // title logs no such line; a null request title logs no frame line.
    const char* RequestTitle = nullptr;
    const char* HeaderTitle = "Header of the answer (";
    const char* DataTitle = "Data of the answer (";
    // Number shown in the titles; FTablePos when not given.
    std::optional<int> Number;
    // Whether a short write fails on its own; the command table's value when
    // not given.
    std::optional<bool> CheckWrite;
    // Failure text for L = 0.
    const char* ZeroLengthText = "Loss of contact";
    // Call OnStatusChanged before the exchange (FStatus set by the caller).
    bool ReportStatus = true;
    // Reset FFailCount after a good answer.
    bool ResetFailCount = true;
    // Pause between the write and the header read, ms.
    int ReadDelayMs = 0;
    // Called between the header and the data read.
    std::function<void()> AfterHeader;
    // Where the data part goes; FRxData when null.
    std::vector<uint8_t>* Data = nullptr;
};

class TRQDeviceInterface {
public:
    using NeedRequestEvent = std::function<void(TDeviceRequestBlock* block)>;
    using StatusChangedEvent = std::function<void(TDeviceStatus* status)>;
    using ConnectionLostEvent = std::function<void(int zero)>;
    using Synchronizer = std::function<void(const std::function<void()>& call)>;

    explicit TRQDeviceInterface(const Timing& timing = Timing());
    virtual ~TRQDeviceInterface();
    TRQDeviceInterface(const TRQDeviceInterface&) = delete;
    TRQDeviceInterface& operator=(const TRQDeviceInterface&) = delete;

    // ---- event slots (installed by the window that owns the instrument)
    NeedRequestEvent OnNeedRequest;
    StatusChangedEvent OnStatusChanged;
    ConnectionLostEvent OnConnectionLost;

    // ---- services of the user interface
    void SetHost(TDeviceHost* host) { m_host = host; }
    TDeviceHost* Host() const { return m_host; }
    void SetSynchronizer(Synchronizer sync) { m_sync = std::move(sync); }
    // Runs call on the user-interface thread and waits (directly when no
    // synchronizer is installed). Exceptions of the call come back here.
    void Synchronize(const std::function<void()>& call);
    // The slots, each through Synchronize and only when assigned; the slot
    // is read inside the call, as windows swap slots between calls.
    void StatusChanged();
    void NeedRequest();
    void ConnectionLost();

    // ---- the exchange skeleton
    // Runs one exchange. True on a good answer (data part in FRxData or
    // ex.Data). On failure HandleLinkFailure has run and false comes back;
    // EAbort is thrown when the link is asked to stop.
    bool Exchange(const TExchange& ex);
    // The common failure path; text is already translated.
    void HandleLinkFailure(const QString& text);
    // One traffic line, only while the traffic list is shown.
    void LogTraffic(const QString& head, int number, const uint8_t* data, std::size_t count);
    // Waits until the pacing time.
    void WaitForPacing();

    // ---- the port
    // Creates the port component with the line settings of FSerialMode and
    // the time-outs of the timing, watching the stop event.
    void CreateComm();
    bool IsConnected() const { return FComm && FComm->Connected(); }
    // "19200,n,8,2" in serial mode 2, otherwise "19200,n,8,1".
    QString SerialSetupString() const;

    // ---- stop
    // Asks the link to stop: every sleep, read and write ends at once and the
    // failure path throws EAbort.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    const std::shared_ptr<serial::WakeEvent>& WakeEvent() const { return m_wake; }

    // ---- time (replaceable in tests)
    // Sleeps ms, ending early on a stop.
    void Sleep(int ms);
    uint64_t Now() const { return FClock ? FClock() : TickCount(); }
    std::function<uint64_t()> FClock;
    std::function<void(int ms)> FSleep;

    // ---- members used by the exchanges
    Timing FTiming;
    uint64_t FNextSendTime = 0;     // no paced command before this tick
    TDeviceStatus FStatus;
    int FChannelAtten = 0;
    int FSerialMode = 6;
    int FDataAtten = 0;
    std::vector<uint8_t> FRxData;   // data part of the last answer
    TDeviceRequestBlock FRequest;
    std::unique_ptr<TSerialComm> FComm;
    int FTablePos = 0;
    int FFailCount = 0;

private:
    bool Fail(const char* text);

    TDeviceHost* m_host = nullptr;
    Synchronizer m_sync;
    std::shared_ptr<serial::WakeEvent> m_wake;
    std::atomic<bool> m_terminated{false};
};
