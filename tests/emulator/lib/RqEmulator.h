#pragma once
// An RQ meter on a pseudo-terminal. The emulator opens the pair, makes its
// own side raw at once (an echoing line discipline would loop answers back)
// and keeps a descriptor of the far side open for its whole life, so the
// program can open and close the port as it likes. A thread reads the
// request frames, records each with its arrival time and answers through the
// handler registered for its command, unless a fault switch says otherwise.
//
// The framing is written here on its own rather than taken from the
// program, so that a mistake on one side is not mirrored on the other.
//
// It also checks what a meter would notice: a frame that comes before the
// pause after the last good answer (setPacing), and what the responders find
// wrong inside a frame (a plan announcement's size word). Each is a
// violation: kept in violations() and, when the emulator goes, handed to the
// process-wide reporter, which in the test programs fails the running test.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace emu {

struct Request {
    uint8_t command = 0;
    QByteArray params;
};

// The answer to send: the emulator adds the header (with L = payload + 2),
// the status byte and the check byte.
struct Answer {
    uint8_t first = 0;      // header byte 0
    std::optional<uint8_t> type;  // header byte 1; the emulator's type when unset
    uint8_t status = 0;     // data byte 0
    QByteArray payload;
    // An answer the handler builds outside its command's layout (a length
    // the program refuses): like a spoilt one, it starts no pause.
    bool malformed = false;
};

// A point the meter measures for the channel levels and the channel scan.
struct MeasuringPoint {
    int freqIndex = 0;      // 1/8 MHz
    bool digital = false;
    bool operator==(const MeasuringPoint&) const = default;
};
// The points the meter measures for a plan byte, as its plan memory holds
// them. Called on the emulator's thread.
using MeasuringPoints = std::function<std::vector<MeasuringPoint>(int planByte)>;

// Returns the answer of a request, or nothing to stay silent.
using Handler = std::function<std::optional<Answer>(const Request&)>;
// Takes bytes that belong to no request frame (the console's lines), on the
// emulator's thread; it may answer with sendRaw().
using UnframedHandler = std::function<void(const QByteArray& bytes)>;

enum class FaultKind {
    None,
    NoAnswer,         // stay silent
    ShortHeader,      // send only `bytes` header bytes
    ZeroLength,       // a header with L = 0 and no data
    CutData,          // the header and only `bytes` data bytes
    BadCheck,         // a wrong check byte
    OversizedLength,  // header L = `length`, then the normal data
    GarbageBefore,    // `bytes` stray bytes before the answer
    PauseMidAnswer,   // `bytes` answer bytes, a pause of `pauseMs`, the rest
    HangUp,           // close the pseudo-terminal instead of answering
    CutThenHangUp,    // send `bytes` answer bytes, then close the pseudo-terminal
};

struct Fault {
    FaultKind kind = FaultKind::None;
    int bytes = 0;
    int pauseMs = 0;
    uint16_t length = 0xFFFF;
    int times = 1;    // how many answers it spoils; -1 for all
    int after = 0;    // how many answers go out unspoilt first
};

struct ReceivedFrame {
    int64_t timeMs = 0;     // NowMs() when the last byte arrived
    uint8_t command = 0;
    QByteArray params;
    QByteArray raw;         // the whole frame
    bool checkOk = false;
};

struct SentAnswer {
    int64_t timeMs = 0;     // NowMs() after the last byte went out
    // NowMs() just before the write that sent the last byte: the program
    // cannot have read the whole answer earlier (timeMs may come later than
    // the program's read, when this thread is held up after its write).
    int64_t lastWriteMs = 0;
    uint8_t command = 0;
    QByteArray bytes;
};

// The line settings the program set on the port, as tcgetattr shows them.
struct LineInfo {
    int baud = 0;
    int dataBits = 0;
    char parity = '?';      // n, e, o, m, s
    int stopBits = 0;       // 1 or 2
    bool raw = false;       // no canonical mode, no echo, no signals
};

class RqEmulator {
public:
    RqEmulator();
    ~RqEmulator();
    RqEmulator(const RqEmulator&) = delete;
    RqEmulator& operator=(const RqEmulator&) = delete;

    bool ok() const { return m_master >= 0 || m_hungUp; }
    const QString& error() const { return m_error; }
    // Path of the pseudo-terminal the program opens.
    const QString& portPath() const { return m_path; }
    // A path that stays the same across hangUp(), reopen() and replug(): a
    // symbolic link to the current pseudo-terminal, as a re-plugged adapter
    // comes back under its old name. Give the program this one.
    const QString& stablePath() const { return m_linkPath; }

    void setHandler(uint8_t command, Handler handler);
    // The handler of a command (empty when none), so a test can wrap it.
    Handler handler(uint8_t command) const;
    void setUnframedHandler(UnframedHandler handler);
    // The device type put into header byte 1 of every answer whose handler
    // does not set one.
    void setDeviceType(uint8_t type);
    void setFault(uint8_t command, const Fault& fault);
    // The meter's plan memory tells the scan commands which points a plan
    // byte measures; empty until a plan memory is installed.
    void setMeasuringPoints(MeasuringPoints points);
    MeasuringPoints measuringPoints() const;
    void clearFaults();
    // Sends at the real speed of the line (10 bits a byte at 19200 baud), and
    // answers a request only after the time its own bytes need on the line.
    void setWirePace(bool on) { m_wirePace = on; }
    // Tests of the program's own exchanges: a frame it got wrong (a bad
    // check byte, or bytes that never make a whole frame) is counted and
    // answered at once with an empty header, so the exchange fails in
    // milliseconds instead of waiting out its time-out. The instrument
    // itself stays silent, which is the default.
    void setAnswerBadFrames(bool on) { m_answerBadFrames = on; }
    // Frames with a bad check byte and unframed bytes seen so far.
    int badFrames() const { return m_badFrames.load(); }

    std::vector<ReceivedFrame> frames() const;
    std::vector<SentAnswer> answers() const;
    // Bytes that were not part of any request frame (console lines, noise).
    QByteArray unframedBytes() const;
    void clearRecords();
    // Waits until at least n frames have arrived; false on time-out.
    bool waitForFrames(std::size_t n, int ms) const;
    // Waits until at least n answers have gone out; false on time-out.
    bool waitForAnswers(std::size_t n, int ms) const;

    // Sends bytes that no request asked for.
    void sendRaw(const QByteArray& bytes);
    LineInfo lineSettings() const;
    // Closes the pseudo-terminal: the program's side sees a hang-up.
    void hangUp();
    // After a hang-up: opens a new pseudo-terminal and points stablePath()
    // at it. Handlers, faults and records stay. False when it cannot.
    bool reopen();
    // The adapter pulled and plugged back: hangUp(), then reopen(). The
    // program sees its port hang up, and finds the meter again under
    // stablePath(). False when no new pseudo-terminal could be opened.
    bool replug();

    // ---- what a meter notices
    // The pause the program was given (its Timing's pacingMs; the tests'
    // FastTiming by default, 0 checks nothing). A request frame of a paced
    // command must come at least this long after the last good answer of a
    // command that starts the pause: the scan commands (0x01, 0x02, 0x2F)
    // and console lines are not checked; the page write (0x14, 0x15), the
    // page deletion (0x16) and the TV system write (0x1A, 0x1B) are checked
    // but their answers start no pause; a plan write job (0x05, 0x06, 0x1F,
    // 0x20 and deletions of plans) starts it with its last answer, for the
    // first frame after the job. An answer spoilt by a fault switch, or none
    // at all, starts nothing, and the frame after it is not checked.
    void setPacing(int ms) { m_pacingMs = ms; }
    int pacing() const { return m_pacingMs.load(); }
    static constexpr int kTestPacingMs = 2;
    // Records a violation (a responder that finds a frame wrong).
    void addViolation(const QString& text);
    std::vector<QString> violations() const;
    // Takes the violations seen so far, so that they are not reported (a
    // test that provokes them on purpose).
    std::vector<QString> takeViolations();
    // Where an emulator hands the violations it still holds when it goes;
    // without a reporter they are printed to standard error. The test
    // programs install one that fails the running test.
    using ViolationReporter = std::function<void(const QString& text)>;
    static void setViolationReporter(ViolationReporter reporter);

    static int64_t NowMs();
    // The bytes of an answer as the emulator sends them without faults.
    static QByteArray Encode(const Answer& answer, uint8_t defaultType = 24);

private:
    void run();
    void parse();
    void answer(const ReceivedFrame& frame);
    // Returns NowMs() taken just before the write of the last byte.
    int64_t sendBytes(const QByteArray& bytes);
    void closeMaster();
    bool openPair();
    void pointLink();
    // Under m_mutex: the pause check of an arriving frame, and what the
    // answer (or its absence) means for the next one.
    void checkPause(const ReceivedFrame& frame);
    // reply: the answer that went out unspoilt, null for none or a spoilt one.
    void answered(const ReceivedFrame& frame, const Answer* reply, int64_t lastWriteMs);

    std::atomic<int> m_master{-1};
    int m_slave = -1;
    int m_control = -1;     // eventfd: stop or hang-up request
    QString m_path;
    QString m_linkDir;
    QString m_linkPath;
    QString m_error;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangUpRequested{false};
    std::atomic<bool> m_hungUp{false};
    std::atomic<bool> m_wirePace{false};
    std::atomic<bool> m_answerBadFrames{false};
    std::atomic<int> m_badFrames{0};
    void answerBadFrame();
    std::atomic<uint8_t> m_deviceType{24};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<uint8_t, Handler> m_handlers;
    UnframedHandler m_unframedHandler;
    MeasuringPoints m_measuringPoints;
    std::map<uint8_t, Fault> m_faults;
    std::vector<ReceivedFrame> m_frames;
    std::vector<SentAnswer> m_answers;
    QByteArray m_unframed;
    QByteArray m_input;
    std::vector<QByteArray> m_outbox;
    std::atomic<int> m_pacingMs{kTestPacingMs};
    // The last good answer that starts the pause, and its command.
    std::optional<int64_t> m_paceFrom;
    uint8_t m_paceCommand = 0;
    // The last answer of a plan write job still running: it starts the
    // pause once a frame of another kind comes.
    std::optional<int64_t> m_planJobEnd;
    uint8_t m_planJobCommand = 0;
    std::vector<QString> m_violations;
    std::thread m_thread;
};

} // namespace emu
