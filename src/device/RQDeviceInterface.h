#pragma once
// The device thread: it owns the serial port component, asks the window that
// owns the instrument for a request at the top of every pass of its loop,
// performs it and reports back through its event slots. This file holds the
// request and status records, the event slots, the members that keep what
// was read from the instrument, the loop, and the one exchange skeleton with
// its pacing, traffic log and common failure path that every command uses.
//
// Everything that touches a window goes through Synchronize(): from the
// device thread the call is queued for the user-interface thread and the
// thread waits for it; on the user-interface thread (tests, the serial-number
// refresh) it runs directly. Slots are read inside the call, because windows
// swap them between calls.
#include "device/DeviceFrame.h"
#include "device/DeviceIdentity.h"
#include "device/DeviceTypes.h"
#include "device/DigitalRecords.h"
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "device/SerialComm.h"
#include "device/Timing.h"
#include "device/TvSystemRecord.h"
#include "platform/ThreadBase.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The request handed to the owner of the instrument by OnNeedRequest.
struct TDeviceRequestBlock {
    int Item = 128;          // item counter of multi-item reads
    QString PortName;        // port to use; a change reopens the port
    double FreqFrom = 0;     // MHz
    double FreqTo = 0;       // MHz
    // The request to run next (TDeviceRequest); 0 is idle. Atomic, since the
    // user-interface thread waits for it to become idle.
    std::atomic<int> Code{0};
    int8_t Atten = 0;        // dB: 0, 20 or 40
    bool Restart = false;

    // What the scan requests need of the owner's windows, copied in by the
    // owner's request handler so that the device thread never reads a
    // window. Frequency indexes (1/8 MHz) of the markers, in list order;
    // empty optional: there is no marker list.
    std::optional<std::vector<int>> Markers;
    // Column of the channel display's current-channel flag (-1 none) and the
    // display's column count.
    int FlagColumn = -1;
    int ColumnCount = 0;
    // A channel scan runs and the owner waits for its last column; the
    // owner's channel-scan handler clears it at the last column.
    bool ChannelScanBusy = false;
    // The console unlock word of the settings (six lowercase letters), copied
    // in by the owner with requests 39 and 40 only; empty: none configured.
    QByteArray ConsoleUnlockWord;
};

// The status handed to OnStatusChanged.
struct TDeviceStatus {
    QString Text;
    QString PortName;
    int Progress = 0;        // percent of the running request
};

// The request codes of TDeviceRequestBlock.Code.
enum TDeviceRequest : int {
    drIdle = 0,
    drUserJob1 = 1,
    drUserJob2 = 2,
    drMarkerLevels = 7,
    drPlanHeaders = 8,
    drPlanPoints = 9,
    drChanLoggerHeaders = 10,
    drChanLoggerPage = 11,
    drSpecLoggerHeaders = 12,
    drSpecLoggerPage = 13,
    drSpectrum = 14,
    drChannelLevels = 15,
    drCalibration0 = 16,
    drCalibration20 = 17,
    drCalibration40 = 18,
    drWritePlan = 19,
    drTemperatureTest = 20,
    drTemperatureTable = 21,
    drDynamicTable = 22,
    drModuleData = 23,
    drIdentify = 24,
    drDeviceState = 25,
    drWriteLoggerPage = 26,
    drDeleteChanPage = 27,
    drDeleteSpecPage = 28,
    drReadTvSystem = 30,
    drWriteTvSystem = 31,
    drExtraPlans = 32,
    drDigitalData = 33,
    drDigitalStart = 34,
    drDigitalStatus = 35,
    drExtraLoggerPage = 36,
    drQuadratures = 37,
    drChannelScan = 38,
    drDemodDvbC = 39,
    drDemodDvbT = 40,
};

// One channel's levels as the instrument sends them: three unsigned 16-bit
// little-endian values in 0.1 dBµV, 0xFFFF = not measured. In a channel-scan
// result bit 15 of Level is a flag that the receiver masks off.
struct TChannelLevels {
    static constexpr std::size_t kSize = 6;
    static constexpr uint16_t kNotMeasured = 0xFFFF;
    uint16_t Level = 0;
    uint16_t NoiseLevel = 0;
    uint16_t AudioLevel = 0;

    static TChannelLevels FromBytes(const uint8_t* b)
    {
        return {uint16_t(b[0] | (b[1] << 8)), uint16_t(b[2] | (b[3] << 8)), uint16_t(b[4] | (b[5] << 8))};
    }
    void ToBytes(uint8_t* b) const
    {
        const uint16_t v[3] = {Level, NoiseLevel, AudioLevel};
        for (int i = 0; i < 3; ++i) {
            b[2 * i] = uint8_t(v[i] & 0xFF);
            b[2 * i + 1] = uint8_t(v[i] >> 8);
        }
    }
};
static_assert(TChannelLevels::kSize == 3 * sizeof(uint16_t), "channel levels are six bytes");

// What the link needs of the main window beyond its event slots: one named
// operation for each effect, so that none does more than its name says.
// Every call but TrafficListVisible() is made inside Synchronize(), so on the
// user-interface thread while the device thread waits. The port's open state
// is not among them: only the device thread opens and closes its port, and
// the windows read that state from IsConnected().
class TDeviceHost {
public:
    virtual ~TDeviceHost() = default;
    // Whether the traffic list is shown. Called from the device thread, so
    // an implementation answers from a value it keeps (an atomic), not by
    // asking its widget.
    virtual bool TrafficListVisible() const = 0;
    // Appends one line to the traffic list.
    virtual void AppendTrafficLine(const QString& line) = 0;
    // Empties the serial-number label, so that the serial numbers are read
    // again at the end of a later step.
    virtual void ClearSerialLabel() = 0;
    // Empties the model panel.
    virtual void ClearModelPanel() = 0;
    // Makes the TV systems action visible and enabled.
    virtual void ShowTvSystemsAction() = 0;
    // Rebuilds the owner's side of the link: its handlers in every slot, so
    // that the first request after a connection is the identification.
    // Called before every connection attempt and after a failed one. While
    // the owner has lent the instrument to another window nothing is
    // rebuilt under that window: the owner does it when it gets the
    // instrument back.
    virtual void ResetDeviceLink() = 0;
    // A port has just been opened: the actions that need an identified
    // instrument are disabled until the identification has been handled.
    virtual void DisableDeviceActions() = 0;
    // In store mode: the port of the command line cannot be opened.
    virtual void StorePortFailed() = 0;
    // The port cannot be opened for its permissions or because another
    // program holds it: text says what the user can do. Told once for a
    // port and cause, not with every retry.
    virtual void ReportPortProblem(const QString& text) { (void)text; }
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
    // Number shown in the data title; Number when not given.
    std::optional<int> DataNumber;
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
    // Called after the frame has been written.
    std::function<void()> AfterWrite;
    // Called between the header and the data read.
    std::function<void()> AfterHeader;
    // Called after the data part has been read, before its check.
    std::function<void()> AfterData;
    // Translated text of the "Loss of contact" failures (short write, no
    // header, L = 0, short data); the translated "Loss of contact" when not
    // given.
    std::optional<QString> LossText;
    // Where the data part goes; FRxData when null.
    std::vector<uint8_t>* Data = nullptr;
    // Whether the request title is followed by the number and "):".
    bool NumberedRequestTitle = true;
    // Reads the data part in pieces of at most this many bytes, each one
    // read of the port with its own time-out; 0 reads it in one.
    std::size_t ReadPieceSize = 0;
    // A header that came short within this many ms of the write is read
    // once more, for its missing bytes only (a meter that takes longer);
    // 0 reads it once.
    int HeaderRetryMs = 0;
};

// Where the last exchange failed.
enum class TExchangeStage {
    None,       // it did not fail
    Write,      // not connected, or a short write
    Header,     // fewer than four header bytes
    Length,     // L = 0 or outside the command's bounds
    Data,       // a short data part
    Check,      // a bad check byte
};

class TRQDeviceInterface : public TThreadBase {
public:
    using UserJobEvent = std::function<void(TRQDeviceInterface* sender, int code)>;
    using NeedRequestEvent = std::function<void(TDeviceRequestBlock* block)>;
    using StatusChangedEvent = std::function<void(TDeviceStatus* status)>;
    using ChannelLevelsReadEvent = std::function<void(const uint8_t* levels, int count)>;
    using MarkerLevelReadEvent = std::function<void(int marker, const uint8_t* data, int position, int zero)>;
    using DataBlockEvent = std::function<void(int start, const uint8_t* data, int count, int tag)>;
    using TemperatureEvent = std::function<void(const uint8_t* temperature, const uint8_t* level)>;
    using TestTableReadEvent = std::function<void(const uint8_t* table, int length)>;
    using ChannelScannedEvent = std::function<void(uint8_t channel, TChannelLevels result)>;
    using DeviceDataReadEvent = std::function<void(int zero)>;
    using JobDoneEvent = std::function<void(int item)>;
    using ConnectionLostEvent = std::function<void(int zero)>;
    using Synchronizer = std::function<void(const std::function<void()>& call)>;

    // Created suspended: Resume() starts the loop.
    explicit TRQDeviceInterface(const Timing& timing = Timing());
    ~TRQDeviceInterface() override;

    // ---- event slots (installed by the window that owns the instrument)
    // An unassigned slot is skipped. All but the user jobs are called on the
    // user-interface thread while the device thread waits.
    UserJobEvent OnUserJob1;           // request 1, called in the device thread
    UserJobEvent OnUserJob2;           // request 2, called in the device thread
    NeedRequestEvent OnNeedRequest;
    StatusChangedEvent OnStatusChanged;
    ChannelLevelsReadEvent OnChannelLevelsRead;
    MarkerLevelReadEvent OnMarkerLevelRead;
    DataBlockEvent OnDataBlock;
    TemperatureEvent OnTemperatureMaximum;
    TemperatureEvent OnTemperatureRead;
    TestTableReadEvent OnTestTableRead;
    ChannelScannedEvent OnChannelScanned;
    DeviceDataReadEvent OnDeviceDataRead;
    JobDoneEvent OnJobDone;
    ConnectionLostEvent OnConnectionLost;

    // ---- services of the user interface
    void SetHost(TDeviceHost* host) { m_host = host; }
    TDeviceHost* Host() const { return m_host; }
    // Replaces the way window calls are made (tests); by default they are
    // queued for the user-interface thread from the device thread and run
    // directly on the user-interface thread.
    void SetSynchronizer(Synchronizer sync) { m_sync = std::move(sync); }
    // Runs call on the user-interface thread and waits. Exceptions of the
    // call come back here. From the device thread a stop is tested first:
    // once it is asked for, no window is called any more (EThreadStopped).
    void Synchronize(const std::function<void()>& call);
    // Fires a slot through Synchronize, reading it inside the call and
    // skipping it when unassigned.
    template <class Slot, class... Args>
    void Fire(Slot TRQDeviceInterface::*slot, Args... args)
    {
        Synchronize([this, slot, args...] {
            // A copy: the handler may put another one into its slot (a
            // window giving the instrument back from its own handler).
            const Slot handler = this->*slot;
            if (handler)
                handler(args...);
        });
    }
    void StatusChanged() { Fire(&TRQDeviceInterface::OnStatusChanged, &FStatus); }
    void NeedRequest() { Fire(&TRQDeviceInterface::OnNeedRequest, &FRequest); }
    void ConnectionLost() { Fire(&TRQDeviceInterface::OnConnectionLost, 0); }
    void JobDone() { Fire(&TRQDeviceInterface::OnJobDone, FRequest.Item); }
    void DeviceDataRead() { Fire(&TRQDeviceInterface::OnDeviceDataRead, 0); }
    // Calls a service of the host through Synchronize (nothing without one).
    void HostCall(const std::function<void(TDeviceHost&)>& call);

    // ---- the exchange skeleton
    // Runs one exchange. True on a good answer (data part in FRxData or
    // ex.Data, header in FRxHeader). On failure HandleLinkFailure has run and
    // false comes back; EAbort is thrown when the link is asked to stop.
    bool Exchange(const TExchange& ex);
    // The common failure path; text is already translated. A device that
    // went away (an unplugged adapter) is closed and its contact is lost at
    // once, by the same way as after the failures of a meter gone silent.
    void HandleLinkFailure(const QString& text);
    // How many times the contact has been lost (three failures in a row, a
    // device that went away, a port that cannot be opened, a pass that
    // failed). Any thread. The window that lends the instrument compares it
    // to know whether the borrower's time saw a loss.
    unsigned LossesOfContact() const { return m_losses.load(); }
    // One traffic line, only while the traffic list is shown.
    void LogTraffic(const QString& head, int number, const uint8_t* data, std::size_t count);
    // Waits until the pacing time.
    void WaitForPacing();
    // Where the last Exchange() failed.
    TExchangeStage LastFailStage() const { return m_lastFailStage; }

    // ---- spectrum sweep, marker levels, channel levels and channel scan
    // Sets the scan range in MHz: a lower border below 5 (or not a number)
    // becomes 5, above 900 it becomes 900; an upper border above 900 becomes
    // 900. An empty range (or an upper border that is not a number) throws
    // EDeviceError "Incorrect borders of scanning" and changes nothing. A
    // cursor outside the new range restarts the sweep. Any thread.
    void SetScanRange(float lower, float upper);
    // Starts the next spectrum block at pos (FreqIndex); a position outside
    // the scan range starts the sweep over. Any thread.
    void SetScanPos(int pos);
    // One block of request 14: at most 128 points from the cursor; the end
    // of the sweep fires OnJobDone and starts it over. True on a good block.
    bool ReadSpectrum();
    // Request 7: the whole MHz of every marker of FRequest.Markers.
    bool ReadMarkerLevels();
    // Request 15: the levels of every channel, then (when the owner's
    // handler found levels missing) one channel scan of the flagged column.
    bool ReadChannelLevels();
    // One channel of request 38 (and the single scan after request 15).
    bool ScanChannels(uint8_t channel);

    // ---- calibration and test tables (DeviceTables.cpp)
    // One block of calibration table t (0, 1, 2 for 0, 20, 40 dB) from
    // FTablePos; the last block ends the table with OnJobDone and starts it
    // over at 5 MHz. True on a good block.
    bool ReadCalibrationTable(int t);
    // Request 20: one temperature and level reading at FRequest.FreqFrom MHz
    // behind FRequest.Atten dB.
    bool ReadTemperatureTest();
    // Requests 21 and 22: the stored table in one answer, to OnTestTableRead.
    bool ReadTemperatureTable();
    bool ReadDynamicTest();

    // ---- the instrument's text console (DeviceConsole.cpp)
    // Sends one unframed line, then drains and discards the reply until the
    // instrument is quiet; the port's read time-outs are restored on every
    // way out. Only a short write is a failure.
    void SendConsoleCommand(const QByteArray& text);
    // Requests 39 and 40: the unlock line, then the demodulator line.
    void SetDemodDvbC();
    void SetDemodDvbT();
    // What a line looks like in the traffic list and the status line: the
    // unlock word replaced by asterisks.
    static QByteArray MaskConsoleLine(const QByteArray& line, const QByteArray& word);
    // True for a usable unlock word: six lowercase ASCII letters.
    static bool IsConsoleUnlockWord(const QByteArray& word);

    // ---- digital measurements (DeviceDigital.cpp)
    // Stores the channel and tuning that the next request 34 sends; sends
    // nothing. User-interface thread, before request 34 is handed out.
    void SetDigitalParams(unsigned char standard, float mhz, TDigitalTuning tuning);
    // Request 34: starts the measurement; a refusal is a failure, its verdict
    // stays in FDigitalStartResult.
    bool StartDigitalMeasuring();
    // Request 35: FDigitalStatus.
    bool ReadDigitalStatus();
    // Request 33: FDigitalData.
    bool ReadDigitalData();
    // Request 37 on the QAM models (0x1E) and on the COFDM models (0x26):
    // FQuadratures. An answer with a bad check byte is a failure and the
    // samples of the last good answer stay.
    bool ReadQuadratures();
    bool ReadQuadratures2();

    // ---- Data Logger pages (DeviceLogger.cpp; the delete exchange they
    // share with the plan write is DeleteLoggerPage below)
    // Each call is one exchange; true on a good answer (also when the
    // request ended without one), false when a failure was reported.
    // Request 10: the header of the page FRequest.Item; the cursor Item moves
    // to the page answered + 1, and the list ends with an answered number
    // above FLoggerPageCount or below Item.
    bool ReadChannelLoggerHeader();
    // Request 11: header and points of channel page Item. For the types with
    // digital page values the code stays 11 for request 36 to follow, and the
    // page is stored when that has read its digital values.
    bool ReadChannelLoggerPage();
    // Request 36: the digital values (MER, BER) of channel page Item.
    bool ReadExtraLoggerPage();
    // Request 12: the header of spectrum page Item, as request 10 does.
    bool ReadSpectrumLoggerHeader();
    // Request 13: one block of at most 20 MHz of spectrum page Item over
    // FreqFrom .. FreqTo (whole MHz, both read); the page is stored when its
    // last block has come.
    bool ReadSpectrumLoggerPage();
    // Request 26: writes every queued page that FChanPages holds and deletes
    // every queued page the window asked to delete (QueuePageDelete) that it
    // no longer holds. The code stays 26.
    bool WriteLoggerPage();
    // Puts a page number into the write queue once (1..255); false for a
    // number outside or a full queue. QueuePageDelete also marks the number
    // for deletion: only a marked number that FChanPages no longer holds is
    // deleted in the instrument.
    bool QueuePageWrite(int page);
    bool QueuePageDelete(int page);
    // The write queue as it stands, and the queue emptied (no page marked
    // for deletion either). The window asks for these while the thread may be
    // writing: the thread changes the queue under the same lock.
    std::vector<int> WriteQueue() const;
    void ClearWriteQueue();
    // Requests 27 (kind 2) and 28 (kind 3): the delete exchange of
    // FLoggerPage, which must be a channel page 1..255 or a spectrum page
    // 1..110; another number ends the request at once (status, code 0,
    // OnJobDone) without sending anything.
    void DeletePageRequest(int kind);
    // The channel page that request 11 has read and that waits for request
    // 36 to bring its digital values; 0 when none does. For the owner's
    // request handler, which turns a leftover 11 into 36 only then (after a
    // failed read it asks for the page again).
    int PageAwaitingDigitalValues() const { return m_pendingChanPage ? m_pendingChanPage->first : 0; }

    // ---- identification
    // One module data exchange: fills FModuleInfo. True on a good answer.
    bool ReadModuleData();
    // One base module data exchange: the device type and page count, then
    // FBaseInfo31 or FBaseInfo32 by the series. True on a good answer.
    bool ReadBaseModuleData();
    // One device state exchange: plan, TV system and audio carrier; fires
    // OnDeviceDataRead and OnJobDone and ends request 25. True on success.
    bool ReadDeviceState();
    // The module code (first byte of the module data, signed).
    int8_t FModuleCode() const { return FModuleInfo.Code(); }
    // The row of the identified model; nullptr before identification or
    // for an unknown type.
    const TDeviceTypeInfo* DeviceTypeInfo() const { return FindDeviceType(FDeviceType); }

    // ---- channel plans, additional plans and the TV system (DevicePlans.cpp)
    // Request 8: the header of plan Item (count and name).
    void ReadPlanListHeader();
    // Request 9: plan Item with its points; plan 1 empties the map first.
    void ReadPlan();
    // Request 32: the tuning of every point of plan Item, merged into the
    // plan read by request 9 (a plan not in the map gains nothing).
    void ReadExtraPlan();
    // Request 19: every plan of ChangedPlans in one pass: written, or
    // deleted in the meter when the map holds it without points.
    void WritePlans();
    // Request 30: the meter's TV system into FTvSys.
    void ReadTvSystem();
    // Request 31: FTvSys into the meter.
    void WriteTvSystem();
    // The delete exchange (command 0x16) of FLoggerPage: kind 1 a channel
    // plan, 2 a channel page, 3 a spectrum page. True when the meter deleted
    // it (or for another kind, which sends nothing); false after a failure
    // it has reported. Run as a request of its own (27, 28) it reports its
    // progress and fires OnJobDone; inside a job it fires neither.
    bool DeleteLoggerPage(int kind);

    // The plan map and the TV system are shared with the windows: the
    // device thread changes them only under this lock, one whole plan (or
    // the whole system) at a time, and a window takes its copy through these
    // calls, once the request that fills them has been taken.
    TFreqPlanMap PlansCopy() const;
    void SetPlans(const TFreqPlanMap& plans);
    TTvSysInfo TvSystemCopy() const;
    void SetTvSystem(const TTvSysInfo& system);
    // Runs f on FPlans (or FTvSys) under the lock and returns its result.
    template <class F>
    decltype(auto) WithPlans(F&& f)
    {
        std::lock_guard lock(m_recordsMutex);
        return f(FPlans);
    }
    template <class F>
    decltype(auto) WithTvSystem(F&& f)
    {
        std::lock_guard lock(m_recordsMutex);
        return f(FTvSys);
    }

    // ---- the port
    // Creates the port component with the line settings of FSerialMode and
    // the time-outs of the timing, watching the stop event.
    void CreateComm();
    // Whether the port is open. Any thread: the device thread keeps the
    // answer whenever it opens or closes its port.
    bool IsConnected() const { return m_portOpen.load(); }
    // "19200,n,8,2" in serial mode 2, otherwise "19200,n,8,1".
    QString SerialSetupString() const;
    // Sets the serial mode. An open port is closed by the device thread at
    // the top of its next pass, which then reopens it with the new line
    // settings; only the device thread opens and closes the port.
    void SetSerialMode(int mode);

    // ---- requests
    // Whether this build performs a request code (the others with an
    // operation in the request table are reported as not supported).
    static bool Performs(int code);
    // How many times the loop has asked its owner for the request of a pass
    // (counted on the user-interface thread, inside the call). A wait for
    // the idle request compares it with a count taken before: once it has
    // moved and the code is idle, the thread idles for that pass.
    unsigned RequestsTaken() const { return m_requestsTaken.load(); }
    // The owner has changed what it asks for (the user stopped or changed
    // the scan): a read that waits for the rest of a cut answer gives up at
    // once, and the idle request's pause ends, so that the thread asks for
    // its request again at once. Any thread.
    void RequestChanged();
    // The owner waits for its request to be taken: the idle request's pause
    // ends, so that the thread asks for its request again at once, but a
    // read on its way goes on to its end (its answer still goes to the
    // handlers of the request that asked for it). Any thread.
    void AskForRequest();

    // ---- stop
    // Asks the loop to close the port and end: FStopRequested, and every
    // sleep, read and write ends at once. The only way to ask for a stop.
    void RequestStop();
    // Terminate() (of the thread) or RequestStop() has been asked for.
    bool StopWanted() const { return Terminated() || FStopRequested; }
    const std::shared_ptr<serial::WakeEvent>& WakeEvent() const { return m_wake; }

    // ---- time (replaceable in tests)
    // Sleeps ms, ending early on a stop.
    void Sleep(int ms);
    uint64_t Now() const { return FClock ? FClock() : TickCount(); }
    std::function<uint64_t()> FClock;
    std::function<void(int ms)> FSleep;

    // ---- members, in the order of the device object
    Timing FTiming;
    uint64_t FNextSendTime = 0;     // no paced command before this tick
    // Starts the pause after an answer: FNextSendTime, and on the real clock
    // the same end to the microsecond.
    void StartPacing();
    TDeviceStatus FStatus;
    int FChannelAtten = 0;          // dB, of the last channel request
    std::atomic<int> FSerialMode{6};
    // dB, of the data last received; the displays read it while painting.
    std::atomic<int> FDataAtten{0};
    float FScanFromMHz = 5.0f;
    float FScanToMHz = 900.0f;
    int FScanFrom = 40;             // first index of the sweep (1/8 MHz)
    int FScanTo = 7200;             // last index of the sweep
    int FScanPos = 40;              // start of the next spectrum block
    // Index after the block just read: the sweep mark the displays draw.
    std::atomic<int> FScanNext{40};
    int FBlockCount = 0;
    int FBlockTag = 0;
    int FMarkerPos = 0;
    // Channel plan of the channel requests, -1 for none. Set by the windows
    // (the plan choice, the identification), read by the channel requests.
    std::atomic<int> FCurrentPlan{-1};
    int FBlockOffset = 0;
    // 1 until identified; written by the identification, read by windows.
    std::atomic<uint8_t> FDeviceType{1};
    std::vector<uint8_t> FRxData;   // data part of the last answer
    std::array<uint8_t, kAnswerHeaderSize> FRxHeader{};   // its header
    std::vector<uint8_t> FLevelData;
    TChannelLevels FScanResult;
    bool FLevelsMissing = true;
    // Identification found the old module; cleared whenever the link is
    // lost, so that the owner hears of it once and not with every loss.
    // Windows read it while the thread runs.
    std::atomic<bool> FUnsupported{false};
    // Its status was shown for the meter on the port; cleared when the port
    // is lost (it cannot be opened, the device went away, another port is
    // chosen), so that the next meter plugged in is told about again.
    bool FUnsupportedShown = false;
    TDeviceRequestBlock FRequest;
    // The pages to write or delete, in order (changed under FWriteQueueMutex).
    std::array<int, 256> FWritePages{};
    int FWritePageCount = 0;
    mutable std::mutex FWriteQueueMutex;
    int FQuadratureCount = 50;
    // Digital measurements: the last good answers, the start verdict (also
    // of a refused start), and what SetDigitalParams stored for request 34.
    TDigitalData FDigitalData;
    TDigitalStatus FDigitalStatus;
    // Atomic: the COFDM window looks at it at the end of its tuning phase,
    // outside the device thread's calls.
    std::atomic<uint8_t> FDigitalStartResult{0};
    uint8_t FDigitalStandard = 0;
    uint16_t FDigitalFreq = 0;      // packed frequency
    TDigitalTuning FDigitalTuning;
    TQuadratures FQuadratures;
    TModuleInfo FModuleInfo;
    TBaseInfo31 FBaseInfo31;
    TBaseInfo32 FBaseInfo32;
    int8_t FDevicePlan = 0;
    uint8_t FDeviceTvSystem = 0;
    uint8_t FDeviceState3 = 255;    // 255 = no device state yet
    std::unique_ptr<TSerialComm> FComm;
    int FTablePos = 0;
    int FItemCount = 0;
    int FLoggerPage = 0;
    int FPlanToWrite = 0;
    uint8_t FScanChannel = 0;
    // Failures in a row; the TV system editor's progress reads it while the
    // thread runs.
    std::atomic<int> FFailCount{0};
    // The failures in a row before the first well-framed answer of the
    // step that is running. A good frame clears FFailCount at once; when
    // the step then refuses what the answer carries (or fails later on),
    // the failure counts on from here, so that a meter whose answers are
    // well framed but never usable still ends in a loss of contact.
    std::optional<int> m_failsBeforeAnswer;
    int8_t FTemperatureMax = -100;
    // Set through RequestStop() only, which also wakes the thread.
    std::atomic<bool> FStopRequested{false};
    std::atomic<int> FLoggerPageCount{112};
    // The instrument's channel plans by plan number (1 .. MaxPlanCount)
    // and its TV system; outside the device thread only through the calls
    // above.
    TFreqPlanMap FPlans;
    TTvSysInfo FTvSys;
    // The instrument's Data Logger pages as last read, by page number. The
    // windows read them inside OnJobDone or while the code is 0.
    TChanPageMap FChanPages;
    TSpecPageMap FSpecPages;
    // Work records of the Data Logger window.
    TNotebookChan09 FPageBuffer;
    TNotebookSpectrum09 FSpecPageBuffer;
    // Page numbers the window asked to delete with the write queue.
    std::array<bool, 256> FDeletePages{};
    // Queued page numbers the write job did not send (a number outside
    // 1..255, a page whose points are not all there, a page missing from
    // FChanPages without a deletion asked for), in the order met. The window
    // empties it before a write and reports what it holds.
    std::vector<int> FWriteRefused;

protected:
    // The thread loop.
    void Execute() override;
    void OnTerminateRequested() override;
    void OnPauseRequested() override;
    void OnParked(bool closePort) override;

private:
    bool Fail(const char* text);
    bool FailWith(const QString& translated);
    // The step took what its answers carry: the failures in a row end here.
    void AnswerTaken();
    // Ends the channel scan request: progress 100, code 0, OnJobDone.
    void EndChannelScan();
    // One pass of the loop; false to leave it.
    bool RunPass();
    // Asks the owner for the request of this pass and counts it.
    void TakeRequest();
    // A sleep between two passes: it ends on a stop and on a pause request,
    // so that a window asking for a pause does not wait for it; with
    // untilRequestAsked also when the owner changes its request or waits
    // for it to be taken.
    void IdleSleep(int ms, bool untilRequestAsked = false);
    // The port went away or could not be opened: what the link knew of the
    // meter on it is forgotten.
    void PortLost();
    void ConnectAttempt();
    // The status of a port that could not be opened, for the system's error
    // number; a lack of permission or a port held by another program is also
    // told to the host, once for each port and cause.
    QString PortOpenFailed(const QString& portName, int error);
    void PortChanged();
    // Runs the request of FRequest.Code for one step.
    void Dispatch(int code);
    void Identify();
    // A request whose commands this build does not perform: reported once
    // per pass as a status and ended, so that the loop does not spin on it.
    void NotSupported(int code);
    // The exception guard of a pass; false when the loop must end.
    bool RecoverFromException(const char* what);

    // The end of the pause the last answer started, on the real clock: the
    // ticks count whole milliseconds, so a pause waited for in ticks alone
    // comes out up to a millisecond shorter or longer than the pacing time.
    // It holds while FNextSendTime is still the tick it was set with.
    std::chrono::steady_clock::time_point m_pacingEnd{};
    uint64_t m_pacingTick = 0;

    // The contact has been lost and the meter not identified since (device
    // thread only): the idle request shows "Loss of contact" in place of
    // "Stop", and the identification is asked no faster than its retry
    // interval.
    bool m_contactLost = false;
    uint64_t m_nextIdentifyAt = 0;
    std::atomic<unsigned> m_losses{0};
    // Counts a loss; with contact true also a loss of the meter's contact.
    void CountLoss(bool contact);

    TDeviceHost* m_host = nullptr;
    Synchronizer m_sync;
    std::shared_ptr<serial::WakeEvent> m_wake;
    // Set by SetSerialMode on an open port; the loop closes the port.
    std::atomic<bool> m_reopenPort{false};
    // The port has been opened once (device thread only): in store mode a
    // port that cannot be opened later is a lost contact, not a port that
    // cannot be opened at all.
    bool m_portOpenedOnce = false;
    // Wakes the sleeps between passes on a pause request.
    std::shared_ptr<serial::WakeEvent> m_pauseWake;
    // Signalled when the owner changes its request; cleared at the top of
    // every pass. Ends the second phase of a read.
    std::shared_ptr<serial::WakeEvent> m_requestChanged;
    // Signalled when the owner changes its request or waits for it to be
    // taken; cleared at the top of every pass. Ends the idle request's pause.
    std::shared_ptr<serial::WakeEvent> m_requestAsked;
    std::atomic<bool> m_portOpen{false};
    // The port and cause last told to the host by PortOpenFailed; empty
    // once a port has been opened.
    QString m_portProblemTold;
    std::atomic<unsigned> m_requestsTaken{0};
    TExchangeStage m_lastFailStage = TExchangeStage::None;
    // Guards the scan range and cursor, which the user-interface thread sets
    // while the device thread sweeps.
    mutable std::mutex m_scanMutex;
    // Guards the digital parameters, which a window sets while the thread
    // may still run the previous step.
    mutable std::mutex m_digitalMutex;

    // A test table request: the command, its two parameter bytes and texts.
    bool ReadTestTable(TDeviceCommand command, int8_t first, int8_t last, const char* opening,
                       const char* requestTitle);
    // One console line with the form shown for it in the traffic list and
    // the status line.
    void SendConsoleLine(const QByteArray& text, const QByteArray& shown);
    void SetDemod(const char* line);
    // The common course of the digital status, data and sample reads.
    bool DigitalExchange(TDeviceCommand command, const QByteArray& params, const char* requestTitle,
                         std::vector<uint8_t>& data);
    // Guards FPlans and FTvSys.
    mutable std::mutex m_recordsMutex;

    // What a page read gathers before it is stored (DeviceLogger.cpp), so
    // that a read that breaks off leaves the page maps as they were.
    TChanPageMap m_chanList;            // the channel page list being read
    int m_chanListNext = 0;             // the Item it expects next; 0 none
    TSpecPageMap m_specList;            // the spectrum page list being read
    int m_specListNext = 0;
    // A channel page read by request 11 that waits for its digital values.
    std::optional<std::pair<uint8_t, TNotebookChan09>> m_pendingChanPage;
    // The spectrum page being read: its number, range and next MHz.
    struct SpecPageRead {
        bool active = false;
        int item = 0;
        int from = 0;
        int to = 0;
        int pos = 0;
        TNotebookSpectrum09PointSet levels;
    } m_specRead;
    void EndChannelList();
    void EndSpectrumList();
    // Ends a page request that cannot be sent: the status, code 0, OnJobDone.
    void RefusePageRequest(const QString& text);
    // One queued page the write job does not send.
    void RefuseQueuedPage(int number, const char* text);
    void DropWriteQueueHead();
    bool QueuePage(int page);
};
