/*
 * Plays the instrument at the far end of a pseudo-terminal: a thread of its own reads the line,
 * cuts the bytes into frames, checks the pauses between them and answers through the handlers the
 * test installed, damaging an answer when a fault is set. Tests talk to that thread through
 * records and settings under one mutex, a few atomic flags and an event descriptor that wakes its
 * poll. A symbolic link gives the program a path that stays the same when the pair is closed and
 * opened again. Violations nobody took are reported on destruction.
 */
#include "RqEmulator.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

namespace {

constexpr uint8_t kStart = 0x55;
constexpr uint8_t kAddress = 0x01;
// Bounds the length field, so that a stray start byte followed by noise cannot make the parser
// wait for up to 65535 bytes.
constexpr int kMaxFrameLength = 8192;
// 10 bits a byte (start, 8 data, stop) at 19200 baud.
constexpr int64_t kByteMicros = 10 * 1000000 / 19200;

uint8_t byteAt(const QByteArray& b, qsizetype i)
{
    return uint8_t(b.at(i));
}

// How a command stands to the pause after good answers, as the meter
// expects it.
enum class Pace {
    None,     // scan commands: sent back to back
    Wait,     // writes and page deletions: wait for the pause, start none
    Paced,    // every other command: waits, and its good answer starts it
    PlanJob,  // a frame of a plan write job: the job's end starts the pause
};

// Sorts a command by its part in the pause check; checkPause asks before the answer and answered
// asks after it, so both see the same class.
Pace paceOf(const ReceivedFrame& frame)
{
    switch (frame.command) {
    case 0x01:
    case 0x02:
    case 0x2F:
        return Pace::None;
    case 0x14:
    case 0x15:
    case 0x1A:
    case 0x1B:
        return Pace::Wait;
    case 0x16:
        // Kind 1 deletes a channel plan, inside the plan write job.
        return !frame.params.isEmpty() && frame.params.at(0) == 1 ? Pace::PlanJob : Pace::Wait;
    case 0x05:
    case 0x06:
    case 0x1F:
    case 0x20:
        return Pace::PlanJob;
    default:
        return Pace::Paced;
    }
}

QString hexByte(uint8_t b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// The reporter is installed by a static initialiser of the test programs,
// so it lives in a function's static, made on first use.
struct Reporter {
    std::mutex mutex;
    RqEmulator::ViolationReporter report;
};
Reporter& reporter()
{
    static Reporter r;
    return r;
}

int baudOf(speed_t s)
{
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return -1;
    }
}

} // namespace

// A steady clock, because the pauses are differences between these times and a change of the wall
// clock would falsify them.
int64_t RqEmulator::NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QByteArray RqEmulator::Encode(const Answer& answer, uint8_t defaultType)
{
    // The length counts the status byte, the payload and the check byte: three payload bytes give
    // length 5 and a frame of 9 bytes. The check below is the XOR of everything after the first
    // byte.
    const int length = int(answer.payload.size()) + 2;
    QByteArray out;
    out.append(char(answer.first));
    out.append(char(answer.type.value_or(defaultType)));
    out.append(char(length & 0xFF));
    out.append(char((length >> 8) & 0xFF));
    out.append(char(answer.status));
    out.append(answer.payload);
    uint8_t check = 0;
    for (qsizetype i = 1; i < out.size(); ++i)
        check ^= byteAt(out, i);
    out.append(char(check));
    return out;
}

bool RqEmulator::openPair()
{
    char name[256] = {};
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw at once: the default line discipline would echo every answer.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Our own descriptor of the program's side stays open. Without it the master would report a
    // hang-up whenever the program closes the port, and lineSettings would have nothing to ask.
    m_slave = slave;
    m_path = QString::fromLocal8Bit(name);
    // Set last: on a reopen the emulator's thread is already running and takes up the line as soon
    // as it sees this descriptor, which must be raw and non-blocking by then.
    m_master = master;
    return true;
}

void RqEmulator::pointLink()
{
    if (m_linkDir.isEmpty())
        return;
    // A new link beside the old one, then renamed over it: the path never
    // disappears half-way.
    const QByteArray tmp = (m_linkDir + QStringLiteral("/port.new")).toLocal8Bit();
    ::unlink(tmp.constData());
    if (::symlink(m_path.toLocal8Bit().constData(), tmp.constData()) == 0)
        ::rename(tmp.constData(), m_linkPath.toLocal8Bit().constData());
}

RqEmulator::RqEmulator()
{
    // Without a pair no thread is started and no link is made; the reason is left in m_error.
    if (!openPair())
        return;
    const char* base = std::getenv("TMPDIR");
    QByteArray templ = QByteArray(base && *base ? base : "/tmp") + "/rq-emulator-XXXXXX";
    if (::mkdtemp(templ.data())) {
        m_linkDir = QString::fromLocal8Bit(templ);
        m_linkPath = m_linkDir + QStringLiteral("/port");
        pointLink();
    }
    m_control = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, since run uses the line and the control descriptor from its first pass.
    m_thread = std::thread([this] { run(); });
}

bool RqEmulator::reopen()
{
    // Refused while the line is up: the emulator's thread may still be using the master.
    if (!m_hungUp)
        return false;
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
    if (!openPair())
        return false;
    pointLink();
    {
        std::lock_guard lock(m_mutex);
        // The request is withdrawn before m_hungUp is cleared. The other way round the emulator's
        // thread could take the old request for a new one and close the line just opened.
        m_hangUpRequested = false;
        m_hungUp = false;
    }
    // The thread may be in a poll that watches the control descriptor alone; waking it puts the
    // new line under watch at once.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_control, &one, sizeof one);
    return true;
}

bool RqEmulator::replug()
{
    hangUp();
    return reopen();
}

RqEmulator::~RqEmulator()
{
    // The flag is set before the wake-up, so the woken thread finds it. The descriptors are closed
    // after the join, when the thread can no longer use them.
    m_stop = true;
    if (m_control >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_control, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_control >= 0)
        ::close(m_control);
    if (!m_linkDir.isEmpty()) {
        ::unlink(m_linkPath.toLocal8Bit().constData());
        ::rmdir(m_linkDir.toLocal8Bit().constData());
    }
    // Copied out under the lock and called without it, so a reporter that itself calls
    // setViolationReporter does not deadlock.
    ViolationReporter report;
    {
        std::lock_guard lock(reporter().mutex);
        report = reporter().report;
    }
    for (const QString& v : m_violations) {
        if (report)
            report(v);
        else
            std::fprintf(stderr, "rq-emulator: %s\n", qPrintable(v));
    }
}

void RqEmulator::setViolationReporter(ViolationReporter report)
{
    std::lock_guard lock(reporter().mutex);
    reporter().report = std::move(report);
}

void RqEmulator::addViolation(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_violations.push_back(text);
    m_changed.notify_all();
}

std::vector<QString> RqEmulator::violations() const
{
    std::lock_guard lock(m_mutex);
    return m_violations;
}

// Hands the violations over and empties the list; what a test takes here is not reported again by
// the destructor.
std::vector<QString> RqEmulator::takeViolations()
{
    std::lock_guard lock(m_mutex);
    std::vector<QString> taken;
    taken.swap(m_violations);
    return taken;
}

// Called with m_mutex held and before the frame is answered, so m_paceFrom still belongs to an
// earlier answer.
void RqEmulator::checkPause(const ReceivedFrame& frame)
{
    const Pace pace = paceOf(frame);
    // The first frame outside the job shows that it has ended. Its last good answer then becomes
    // the start of the pause, unless a later one is already noted.
    if (pace != Pace::PlanJob && m_planJobEnd) {
        // The plan write job is over: its last answer starts the pause.
        if (!m_paceFrom || *m_paceFrom <= *m_planJobEnd) {
            m_paceFrom = m_planJobEnd;
            m_paceCommand = m_planJobCommand;
        }
        m_planJobEnd.reset();
    }
    const int pacing = m_pacingMs.load();
    if (pace == Pace::None || pacing <= 0 || !m_paceFrom)
        return;
    const int64_t gap = frame.timeMs - *m_paceFrom;
    // A gap equal to the pause passes: with a pause of 5 ms after an answer at 100, a frame at 103
    // is reported and one at 105 is not.
    if (gap < pacing) {
        m_violations.push_back(QStringLiteral("the frame of command %1 (%2) came %3 ms after the good answer "
                                              "to %4, before the pause of %5 ms")
                                   .arg(hexByte(frame.command), QString::fromLatin1(frame.raw.toHex(' ')))
                                   .arg(gap)
                                   .arg(hexByte(m_paceCommand))
                                   .arg(pacing));
    }
}

// Notes what the answer just given means for the next frame's pause. The caller holds m_mutex; a
// null reply stands for no answer or a damaged one.
void RqEmulator::answered(const ReceivedFrame& frame, const Answer* reply, int64_t lastWriteMs)
{
    if (!reply || reply->malformed) {
        // The program took no answer as good: nothing starts a pause, and
        // the next frame is not checked against an older one.
        m_paceFrom.reset();
        m_planJobEnd.reset();
        return;
    }
    switch (paceOf(frame)) {
    case Pace::Paced:
        m_paceFrom = lastWriteMs;
        m_paceCommand = frame.command;
        break;
    case Pace::PlanJob: {
        // A refusal (verdict byte other than 0 to an announcement or a
        // deletion) ends the job without a pause.
        const bool verdict = frame.command == 0x05 || frame.command == 0x1F || frame.command == 0x16;
        if (verdict && !reply->payload.isEmpty() && reply->payload.at(0) != 0) {
            m_planJobEnd.reset();
        } else {
            // Each good frame of the job overwrites the time of the one before, so the last one
            // stands when checkPause closes the job.
            m_planJobEnd = lastWriteMs;
            m_planJobCommand = frame.command;
        }
        break;
    }
    // Scan commands, writes and deletions start no pause, yet they leave an earlier one in force
    // for the next frame.
    default:
        break;
    }
}

void RqEmulator::closeMaster()
{
    // The exchange takes the descriptor out in one step, so a second call finds -1 and does not
    // close a number the system may have given to another file.
    const int fd = m_master.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void RqEmulator::setHandler(uint8_t command, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[command] = std::move(handler);
}

Handler RqEmulator::handler(uint8_t command) const
{
    std::lock_guard lock(m_mutex);
    const auto h = m_handlers.find(command);
    return h == m_handlers.end() ? Handler() : h->second;
}

void RqEmulator::setUnframedHandler(UnframedHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_unframedHandler = std::move(handler);
}

void RqEmulator::setDeviceType(uint8_t type)
{
    m_deviceType = type;
}

void RqEmulator::setFault(uint8_t command, const Fault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults[command] = fault;
}

void RqEmulator::setMeasuringPoints(MeasuringPoints points)
{
    std::lock_guard lock(m_mutex);
    m_measuringPoints = std::move(points);
}

MeasuringPoints RqEmulator::measuringPoints() const
{
    std::lock_guard lock(m_mutex);
    return m_measuringPoints;
}

void RqEmulator::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::vector<ReceivedFrame> RqEmulator::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::vector<SentAnswer> RqEmulator::answers() const
{
    std::lock_guard lock(m_mutex);
    return m_answers;
}

QByteArray RqEmulator::unframedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_unframed;
}

void RqEmulator::clearRecords()
{
    std::lock_guard lock(m_mutex);
    m_frames.clear();
    m_answers.clear();
    m_unframed.clear();
}

// Counts the frames since the last clearRecords, not since the start, and returns false when the
// time runs out first.
bool RqEmulator::waitForFrames(std::size_t n, int ms) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                              [&] { return m_frames.size() >= n; });
}

bool RqEmulator::waitForAnswers(std::size_t n, int ms) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                              [&] { return m_answers.size() >= n; });
}

void RqEmulator::sendRaw(const QByteArray& bytes)
{
    {
        // The bytes are queued rather than written here: the emulator's thread does the writing,
        // so they cannot land in the middle of an answer.
        std::lock_guard lock(m_mutex);
        m_outbox.push_back(bytes);
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_control, &one, sizeof one);
}

void RqEmulator::hangUp()
{
    m_hangUpRequested = true;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_control, &one, sizeof one);
    // The thread sets m_hungUp under this mutex, so the notice cannot slip in between the test and
    // the wait. After 5 seconds the wait is given up, and a following reopen returns false.
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_hungUp.load(); });
}

LineInfo RqEmulator::lineSettings() const
{
    LineInfo info;
    termios t{};
    // Both ends of the program's side share one set of terminal settings, so our own descriptor
    // shows what the program has set.
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0)
        return info;
    info.baud = baudOf(::cfgetispeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: info.dataBits = 5; break;
    case CS6: info.dataBits = 6; break;
    case CS7: info.dataBits = 7; break;
    default: info.dataBits = 8; break;
    }
    // With CMSPAR the parity bit is constant, and PARODD then chooses mark over space instead of
    // odd over even.
    if (!(t.c_cflag & PARENB))
        info.parity = 'n';
    else if (t.c_cflag & CMSPAR)
        info.parity = (t.c_cflag & PARODD) ? 'm' : 's';
    else
        info.parity = (t.c_cflag & PARODD) ? 'o' : 'e';
    info.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    info.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST);
    return info;
}

// Writes the bytes from the emulator's thread, at line speed if asked, and returns the time just
// before the last write. An empty buffer or a closed line returns the current time.
int64_t RqEmulator::sendBytes(const QByteArray& bytes)
{
    int64_t lastWrite = NowMs();
    if (m_master < 0 || bytes.isEmpty())
        return lastWrite;
    const auto start = std::chrono::steady_clock::now();
    qsizetype done = 0;
    while (done < bytes.size() && !m_stop) {
        qsizetype chunk = bytes.size() - done;
        if (m_wirePace) {
            // Never ahead of the line: a byte goes out when its time has come.
            const int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start).count();
            // Bytes whose time has come, the first one at once: after 1200 microseconds at 520 a
            // byte, 2 + 1 = 3 are due. If two are out, one more is sent.
            const qsizetype due = qsizetype(elapsed / kByteMicros) + 1;
            if (due <= done) {
                std::this_thread::sleep_for(std::chrono::microseconds(kByteMicros));
                continue;
            }
            chunk = std::min(chunk, due - done);
        }
        // Taken before the write: the program cannot have the bytes earlier, so a pause it kept
        // from their arrival is not measured as shorter than it was.
        lastWrite = NowMs();
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(chunk));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return lastWrite;
        } else {
            // The terminal's buffer is full. The wait is short so that m_stop is looked at again
            // even if the program does not read.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return lastWrite;
}

// Counts the bad frame and drops any pause in progress, whether or not an answer is sent.
void RqEmulator::answerBadFrame()
{
    ++m_badFrames;
    {
        std::lock_guard lock(m_mutex);
        m_paceFrom.reset();
        m_planJobEnd.reset();
    }
    if (!m_answerBadFrames)
        return;
    sendBytes(QByteArray(4, '\0'));
}

void RqEmulator::run()
{
    for (;;) {
        pollfd p[2] = {{m_control, POLLIN, 0}, {m_master, POLLIN, 0}};
        // A part of a frame that is not completed within a short while is
        // no frame: the program writes each request at once.
        const bool pending = m_answerBadFrames && !m_input.isEmpty();
        // After a hang-up the control descriptor is polled alone. With half a frame pending the
        // wait falls to 50 ms, and running out of it means that the rest is not coming.
        const int r = ::poll(p, m_master >= 0 ? 2 : 1, pending ? 50 : 200);
        if (r == 0 && pending && m_master >= 0) {
            {
                std::lock_guard lock(m_mutex);
                m_unframed.append(m_input);
            }
            m_input.clear();
            answerBadFrame();
            continue;
        }
        if (m_stop)
            return;
        if (r < 0 && errno != EINTR)
            return;
        if (p[0].revents) {
            // Reading resets the event counter; left unread, it would make every poll return at
            // once.
            uint64_t v = 0;
            [[maybe_unused]] ssize_t n = ::read(m_control, &v, sizeof v);
        }
        // The master is closed here, on the thread that reads and writes it, so a requested
        // hang-up does not pull the descriptor away in the middle of a write.
        if (m_hangUpRequested && !m_hungUp) {
            closeMaster();
            std::lock_guard lock(m_mutex);
            m_hungUp = true;
            m_paceFrom.reset();
            m_planJobEnd.reset();
            m_changed.notify_all();
        }
        std::vector<QByteArray> outbox;
        {
            std::lock_guard lock(m_mutex);
            // Swapped out under the lock and sent without it: a paced send takes long, and the
            // tests need the mutex meanwhile. Bytes queued while the line is down are dropped by
            // sendBytes.
            outbox.swap(m_outbox);
        }
        for (const QByteArray& b : outbox)
            sendBytes(b);
        if (m_master < 0) {
            // Whatever half frame was pending died with the line.
            m_input.clear();
            continue;
        }
        if (p[1].revents & POLLIN) {
            char buf[512];
            // The master does not block, so this reads until nothing is left; parse then sees
            // everything that has arrived.
            for (;;) {
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n <= 0)
                    break;
                m_input.append(buf, n);
            }
            parse();
        }
    }
}

void RqEmulator::parse()
{
    for (;;) {
        // Bytes before a start byte are no frame (console text, noise).
        const qsizetype start = m_input.indexOf(char(kStart));
        if (start != 0) {
            const qsizetype drop = start < 0 ? m_input.size() : start;
            if (drop > 0) {
                UnframedHandler console;
                const QByteArray dropped = m_input.left(drop);
                {
                    std::lock_guard lock(m_mutex);
                    m_unframed.append(dropped);
                    console = m_unframedHandler;
                }
                // Called without the lock, because a console handler answers through sendRaw,
                // which takes the same mutex.
                if (console)
                    console(dropped);
            }
            m_input.remove(0, drop);
        }
        if (m_input.size() < 4)
            return;
        const int length = byteAt(m_input, 2) | (byteAt(m_input, 3) << 8);
        // The start byte was a chance one. Just that byte is dropped, since a real frame may begin
        // among the bytes after it.
        if (byteAt(m_input, 1) != kAddress || length < 2 || length > kMaxFrameLength) {
            std::lock_guard lock(m_mutex);
            m_unframed.append(m_input.left(1));
            m_input.remove(0, 1);
            continue;
        }
        if (m_input.size() < 4 + length)
            return;
        ReceivedFrame frame;
        frame.timeMs = NowMs();
        frame.raw = m_input.left(4 + length);
        m_input.remove(0, 4 + length);
        frame.command = byteAt(frame.raw, 4);
        // Leaves out four header bytes, the command and the check byte: a frame of 10 bytes has
        // length 6 and 4 parameter bytes.
        frame.params = frame.raw.mid(5, frame.raw.size() - 6);
        uint8_t check = 0;
        for (qsizetype i = 1; i + 1 < frame.raw.size(); ++i)
            check ^= byteAt(frame.raw, i);
        frame.checkOk = check == byteAt(frame.raw, frame.raw.size() - 1);
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the check byte is judged, so frames with a bad one show up in
            // frames() too.
            m_frames.push_back(frame);
            if (frame.checkOk)
                checkPause(frame);
            m_changed.notify_all();
        }
        // A frame with a bad check byte is ignored, as by the instrument.
        if (frame.checkOk)
            answer(frame);
        else
            answerBadFrame();
        // A fault may have closed the line during the answer; the frames still in the buffer then
        // stay unanswered.
        if (m_master < 0)
            return;
    }
}

void RqEmulator::answer(const ReceivedFrame& frame)
{
    Handler handler;
    Fault fault;
    {
        std::lock_guard lock(m_mutex);
        const auto h = m_handlers.find(frame.command);
        if (h != m_handlers.end())
            handler = h->second;
        const auto f = m_faults.find(frame.command);
        // The fault first lets "after" frames through, then strikes "times" times; a negative
        // count does not run out. With after 2 and times 1, the third frame is hit and the fourth
        // is answered well.
        if (f != m_faults.end() && f->second.after > 0) {
            --f->second.after;
        } else if (f != m_faults.end() && f->second.times != 0) {
            fault = f->second;
            if (f->second.times > 0)
                --f->second.times;
        }
    }
    const auto unanswered = [this, &frame] {
        std::lock_guard lock(m_mutex);
        answered(frame, nullptr, 0);
    };
    // Set here without a request, m_hungUp is what lets the test call reopen afterwards.
    if (fault.kind == FaultKind::HangUp) {
        closeMaster();
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
        answered(frame, nullptr, 0);
        m_changed.notify_all();
        return;
    }
    if (fault.kind == FaultKind::NoAnswer || !handler) {
        unanswered();
        return;
    }
    // Runs on a copy and without the lock, so it may call back into the emulator. It runs for the
    // damaged answers below as well, so the responder's state moves on although the program gets
    // no good answer.
    const std::optional<Answer> reply = handler(Request{frame.command, frame.params});
    if (!reply) {
        unanswered();
        return;
    }
    if (m_wirePace) {
        // The pseudo-terminal hands the request over at once; on the line
        // its last byte comes in only after all of them have been sent.
        std::this_thread::sleep_for(std::chrono::microseconds(kByteMicros * frame.raw.size()));
    }
    QByteArray bytes = Encode(*reply, m_deviceType);
    QByteArray first;   // sent before a pause, if any
    switch (fault.kind) {
    case FaultKind::ShortHeader:
        bytes = bytes.left(std::clamp(fault.bytes, 0, 3));
        break;
    case FaultKind::ZeroLength:
        bytes = bytes.left(2) + QByteArray(2, '\0');
        break;
    case FaultKind::CutData:
        // Keeps the four header bytes, with the full length still announced, and fault.bytes of
        // what follows.
        bytes = bytes.left(4 + std::max(fault.bytes, 0));
        break;
    case FaultKind::BadCheck:
        // XOR with a value other than zero is sure to change the check byte.
        bytes[bytes.size() - 1] = char(byteAt(bytes, bytes.size() - 1) ^ 0x5A);
        break;
    case FaultKind::OversizedLength:
        // The check byte is left as computed for the true length.
        bytes[2] = char(fault.length & 0xFF);
        bytes[3] = char(fault.length >> 8);
        break;
    case FaultKind::GarbageBefore:
        bytes.prepend(QByteArray(std::max(fault.bytes, 1), char(0xA5)));
        break;
    case FaultKind::PauseMidAnswer:
        first = bytes.left(fault.bytes);
        bytes.remove(0, first.size());
        break;
    case FaultKind::CutThenHangUp: {
        // The cable comes out in the middle of the answer.
        sendBytes(bytes.left(std::max(fault.bytes, 0)));
        // The line closes after the cut part is out. This answer is not added to m_answers, so
        // waitForAnswers does not count it.
        closeMaster();
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
        answered(frame, nullptr, 0);
        m_changed.notify_all();
        return;
    }
    default:
        break;
    }
    if (!first.isEmpty()) {
        sendBytes(first);
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.pauseMs));
    }
    const int64_t lastWrite = sendBytes(bytes);
    std::lock_guard lock(m_mutex);
    m_answers.push_back(SentAnswer{NowMs(), lastWrite, frame.command, first + bytes});
    // A faulted answer starts no pause, even one whose bytes arrive whole after a break in the
    // middle.
    answered(frame, fault.kind == FaultKind::None ? &*reply : nullptr, lastWrite);
    m_changed.notify_all();
}

} // namespace emu
