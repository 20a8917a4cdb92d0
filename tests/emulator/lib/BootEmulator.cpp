/*
 * Plays the device end of a page-by-page boot load over a pseudo-terminal, and builds matching
 * boot images. After powerOn the worker thread in run() requests a page, takeInput() checks the
 * page frame that comes back, and the answer is an acknowledgement with the next request, a
 * defective notice or silence. Callers on other threads change settings and read results under
 * m_mutex, and reach the worker through pending fields and wake(). The worker alone writes to the
 * terminal, and it does so with the mutex released, because send() sleeps and takes the mutex
 * itself.
 */
#include "BootEmulator.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kStart = 0x55;
constexpr uint8_t kTypeAck = 1;
constexpr uint8_t kTypeRequest = 2;
// The one type that takeInput() accepts; the other three are what the emulator sends.
constexpr uint8_t kTypePage = 3;
constexpr uint8_t kTypeDefective = 4;

// The steady clock keeps pacing and repeat times right when the system time is changed.
int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void sleepUntilNs(int64_t ns)
{
    const int64_t left = ns - nowNs();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

void put16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

// The casts to uint8_t come before the shift, because a signed char of 0x80 or more would spread
// its sign over the high byte. Both at and at + 1 must lie inside b.
uint16_t get16(const QByteArray& b, qsizetype at)
{
    return uint16_t(uint8_t(b.at(at)) | (uint8_t(b.at(at + 1)) << 8));
}

int baudOf(speed_t s)
{
    switch (s) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return -1;
    }
}

} // namespace

// Divides the bytes, taken as one long bit string with the high bit first, by the polynomial
// 0x11021 and returns the remainder. The register starts at 0 and no zero bits are appended, so
// two bytes 01 02 give 0x0102 unchanged, while 01 00 00 reaches 0x10000 on the last bit and gives
// 0x1021. Leading zero bytes do not alter the result.
uint16_t BootCheckSum(const QByteArray& bytes)
{
    uint32_t reg = 0;
    for (const char c : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            reg = (reg << 1) | ((uint8_t(c) >> bit) & 1u);
            if (reg & 0x10000u)
                reg ^= 0x11021u;
        }
    }
    return uint16_t(reg);
}

// The bytes depend on nothing but the seed, the page number and the size. The image file and the
// emulator's own copy therefore agree without sharing data, which the comparison in takeInput()
// relies on. The unsigned arithmetic is meant to wrap.
QByteArray BootPageBytes(const BootImageParams& params, int page)
{
    QByteArray b;
    uint32_t x = params.seed * 2654435761u + uint32_t(page) * 40503u + 7u;
    for (int i = 0; i < params.pageSize; ++i) {
        x = x * 1103515245u + 12345u;
        b.append(char((x >> 16) & 0xFF));
    }
    // Page headers begin with the page number, as a loader would write them.
    if (params.pageSize >= 2) {
        b[0] = char(page & 0xFF);
        b[1] = char((page >> 8) & 0xFF);
    }
    return b;
}

QByteArray BuildBootImage(const BootImageParams& params)
{
    // Nine letters and a zero make a tag of 10 bytes, and the fixed fields reach up to byte 26.
    // The two version lists and the spare word follow, so the pages start at 28 + 2 * (number of
    // versions): with two hardware versions and one software version, at 34.
    QByteArray b("BOOT_FILE", 9);
    b.append('\0');
    put16(b, 0x0101); // reserved
    put16(b, uint16_t(params.pageCount));
    put16(b, uint16_t(params.pageSize));
    put16(b, 0x2020); // reserved
    put16(b, params.hardwareId);
    b.append(char(params.reserved20));
    b.append(char(params.hardwareVariant));
    put16(b, uint16_t(params.hardwareVersions.size()));
    put16(b, uint16_t(params.softwareVersions.size()));
    for (uint16_t v : params.hardwareVersions)
        put16(b, v);
    for (uint16_t v : params.softwareVersions)
        put16(b, v);
    put16(b, params.spare);
    for (int k = 0; k < params.pageCount; ++k)
        b.append(BootPageBytes(params, k));
    return b;
}

// Takes the first version of each list, or 0 for an empty list. The hardware version is cut to the
// one byte it has in a frame.
BootIdentity CompatibleIdentity(const BootImageParams& params)
{
    BootIdentity id;
    id.hardwareId = params.hardwareId;
    id.hardwareVariant = params.hardwareVariant;
    id.hardwareVersion = params.hardwareVersions.empty() ? 0 : uint8_t(params.hardwareVersions.front());
    id.programVersion = params.softwareVersions.empty() ? 0 : params.softwareVersions.front();
    return id;
}

// Builds the 12 bytes of a frame: start, type, program version, hardware id, hardware version,
// variant, page field and check sum, with words low byte first. The sum covers bytes 1 to 9,
// leaving out the start byte.
QByteArray BootEmulator::Frame(uint8_t type, const BootIdentity& identity, uint16_t pageField)
{
    QByteArray b;
    b.append(char(kStart));
    b.append(char(type));
    put16(b, identity.programVersion);
    put16(b, identity.hardwareId);
    b.append(char(identity.hardwareVersion));
    b.append(char(identity.hardwareVariant));
    put16(b, pageField);
    put16(b, BootCheckSum(b.mid(1, 9)));
    return b;
}

int64_t BootEmulator::NowMs()
{
    return nowNs() / 1000000;
}

BootEmulator::BootEmulator()
{
    char name[256] = {};
    int master = -1;
    int slave = -1;
    // On failure no thread is started and the reason is kept in m_error.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Raw at once, so the line discipline neither echoes nor changes bytes;
    // the slave stays open here, so the loader may close and open it freely.
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_slave = slave;
    m_path = QString::fromLocal8Bit(name);
    m_master = master;
    m_control = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The pages and the default order must exist before the thread starts, as must the descriptors
    // it polls.
    setImage(m_params);
    m_thread = std::thread([this] { run(); });
}

// The flag is set before the wake, so that the worker sees it as soon as poll returns. The
// descriptors are closed after the join, because the worker uses them until it ends.
BootEmulator::~BootEmulator()
{
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_control >= 0)
        ::close(m_control);
}

void BootEmulator::wake()
{
    if (m_control < 0)
        return;
    const uint64_t one = 1;
    // The result can be ignored: a non-blocking write to an eventfd is refused when its counter is
    // full, and then the worker has a wake waiting anyway.
    [[maybe_unused]] ssize_t n = ::write(m_control, &one, sizeof one);
}

void BootEmulator::setImage(const BootImageParams& params)
{
    std::lock_guard lock(m_mutex);
    m_params = params;
    m_pages.clear();
    for (int k = 0; k < params.pageCount; ++k)
        m_pages.push_back(BootPageBytes(params, k));
    // An order given through setRequestOrder() outlives a change of image; otherwise the pages are
    // asked for from 0 upwards.
    if (!m_orderSet) {
        m_order.clear();
        for (int k = 0; k < params.pageCount; ++k)
            m_order.push_back(k);
    }
}

void BootEmulator::setIdentity(const BootIdentity& identity)
{
    std::lock_guard lock(m_mutex);
    m_identity = identity;
}

// The load is complete when this list has been worked through, so it may repeat or leave out
// pages.
void BootEmulator::setRequestOrder(std::vector<int> pages)
{
    std::lock_guard lock(m_mutex);
    m_order = std::move(pages);
    m_orderSet = true;
}

void BootEmulator::setFlagBits(uint8_t flags)
{
    std::lock_guard lock(m_mutex);
    // Four bits, because they share a word with a 12-bit page number: flags 3 and page 5 travel as
    // 0x3005.
    m_flags = uint8_t(flags & 0x0F);
}

void BootEmulator::setFaults(const BootFaults& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

void BootEmulator::setWirePace(int baud)
{
    std::lock_guard lock(m_mutex);
    m_pace = baud > 0 ? baud : 0;
}

void BootEmulator::setRepeatMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_repeatMs = ms;
}

// Just leaves a mark for the worker, which resets the progress when it wakes. Until then
// complete() and pagesAcknowledged() still answer for the load before.
void BootEmulator::powerOn()
{
    {
        std::lock_guard lock(m_mutex);
        m_powerOnPending = true;
    }
    wake();
}

void BootEmulator::powerOff()
{
    std::lock_guard lock(m_mutex);
    m_on = false;
    // Also cancels a powerOn() that the worker has not served yet, which would otherwise switch
    // the meter on again.
    m_powerOnPending = false;
    m_changed.notify_all();
}

int BootEmulator::pagesAcknowledged() const
{
    std::lock_guard lock(m_mutex);
    return m_acked;
}

bool BootEmulator::complete() const
{
    std::lock_guard lock(m_mutex);
    return m_complete;
}

bool BootEmulator::silent() const
{
    std::lock_guard lock(m_mutex);
    return m_silent;
}

// Returns a copy, since the worker may append at any moment. Switching on again does not empty the
// list.
std::vector<BootPageReceipt> BootEmulator::receipts() const
{
    std::lock_guard lock(m_mutex);
    return m_receipts;
}

int BootEmulator::requestsSent() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray BootEmulator::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool BootEmulator::waitUntil(const std::function<bool()>& done, int ms) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_mutex);
    for (;;) {
        // done() usually calls getters that lock m_mutex, so it must run unlocked. A change
        // notified between the check and the wait is missed, which is why the wait lasts 20 ms at
        // most before the next check.
        lock.unlock();
        if (done())
            return true;
        lock.lock();
        if (Clock::now() >= deadline)
            return false;
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    }
}

// The terminal settings belong to the slave device and not to one descriptor, so the slave kept
// open here shows what the loader has set on its own.
LineInfo BootEmulator::lineSettings() const
{
    LineInfo info;
    termios t{};
    if (m_slave < 0 || ::tcgetattr(m_slave, &t) != 0)
        return info;
    info.baud = baudOf(::cfgetispeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: info.dataBits = 5; break;
    case CS6: info.dataBits = 6; break;
    case CS7: info.dataBits = 7; break;
    default: info.dataBits = 8; break;
    }
    info.parity = !(t.c_cflag & PARENB) ? 'n' : ((t.c_cflag & PARODD) ? 'o' : 'e');
    info.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    info.raw = !(t.c_lflag & (ICANON | ECHO | ISIG)) && !(t.c_oflag & OPOST);
    return info;
}

// The bytes are queued for the worker, so they cannot split a frame that is being sent. They
// bypass the faults of sendFrame() and go out even when the meter is off.
void BootEmulator::sendRaw(const QByteArray& bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_outbox.push_back(bytes);
    }
    wake();
}

void BootEmulator::send(const QByteArray& bytes)
{
    int pace = 0;
    {
        std::lock_guard lock(m_mutex);
        pace = m_pace;
    }
    // Ten bits per byte with start and stop bit: at 9600 baud a byte takes 1041666 ns. Without a
    // pace the whole rest is offered at once.
    const int64_t byteNs = pace > 0 ? int64_t(10) * 1000000000 / pace : 0;
    const int64_t start = nowNs();
    qsizetype done = 0;
    while (done < bytes.size() && !m_stop) {
        qsizetype chunk = bytes.size() - done;
        if (byteNs > 0) {
            // A byte reaches the far end when its stop bit is over.
            sleepUntilNs(start + (done + 1) * byteNs);
            // A late wake-up is made good here: with 3 bytes done and 5.2 byte times gone, 2 bytes
            // are due. At least one byte goes each time, so the loop advances.
            const qsizetype due = qsizetype((nowNs() - start) / byteNs);
            chunk = std::clamp<qsizetype>(due - done, 1, chunk);
        }
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(chunk));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            // The terminal's buffer is full or the call was interrupted; the wait is short so that
            // m_stop is noticed.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
}

void BootEmulator::sendFrame(const QByteArray& frame)
{
    BootFaults faults;
    {
        std::lock_guard lock(m_mutex);
        faults = m_faults;
    }
    QByteArray bytes;
    // The length is needed because the first byte is zero. The noise includes a start byte with no
    // known type after it, so a receiver has to search on for the real frame.
    if (faults.noiseBeforeFrames)
        bytes.append(QByteArray("\x00\x55\x13\xAA", 4));
    bytes.append(frame);
    if (faults.pieceBytes <= 0) {
        send(bytes);
        return;
    }
    for (qsizetype at = 0; at < bytes.size(); at += faults.pieceBytes) {
        send(bytes.mid(at, faults.pieceBytes));
        // The gap lies between pieces, with none after the last.
        if (faults.pieceGapMs > 0 && at + faults.pieceBytes < bytes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(faults.pieceGapMs));
    }
}

void BootEmulator::sendRequest()
{
    QByteArray frame;
    BootFaults faults;
    BootIdentity identity;
    {
        std::lock_guard lock(m_mutex);
        // Tested under the lock that also guards the frame's making, so a meter that is off,
        // silent or finished asks for nothing.
        if (!m_on || m_silent || m_complete || m_next >= m_order.size())
            return;
        identity = m_identity;
        faults = m_faults;
        const uint16_t field = uint16_t((m_order[m_next] & 0x0FFF) | (m_flags << 12));
        frame = Frame(kTypeRequest, identity, field);
        ++m_requests;
        // Repeats are timed from here, before the bytes go out, so a slow line uses up part of the
        // repeat time.
        m_requestTime = NowMs();
        m_changed.notify_all();
    }
    QByteArray out;
    for (int i = 0; i < faults.unknownTypeFrames; ++i)
        out.append(Frame(0x07, identity, 0));
    if (faults.corruptCopyFirst) {
        QByteArray bad = frame;
        // Byte 10 is the low byte of the check sum. XOR with a value other than zero is certain to
        // change it, so this copy fails the check.
        bad[10] = char(uint8_t(bad.at(10)) ^ 0x5A);
        out.append(bad);
    }
    out.append(frame);
    sendFrame(out);
}

// Takes whole page frames out of m_input and answers each; an incomplete one stays for the next
// call.
void BootEmulator::takeInput()
{
    for (;;) {
        const qsizetype start = m_input.indexOf(char(kStart));
        if (start < 0) {
            m_input.clear();
            return;
        }
        m_input.remove(0, start);
        if (m_input.size() < 2)
            return;
        if (uint8_t(m_input.at(1)) != kTypePage) {
            // Drops the start byte alone, as the next byte may be the real start: 55 55 03 is read
            // as a page frame from its second byte.
            m_input.remove(0, 1);
            continue;
        }
        int pageSize = 0;
        int pace = 0;
        {
            std::lock_guard lock(m_mutex);
            pageSize = m_params.pageSize;
            pace = m_pace;
        }
        // Start, type, two bytes of page field and two of check sum surround the page, so a
        // 64-byte page makes a frame of 70.
        const qsizetype length = pageSize + 6;
        if (m_input.size() < length)
            return;
        const QByteArray frame = m_input.left(length);
        m_input.remove(0, length);
        if (pace > 0) {
            // On the line the frame is complete only when its last byte is in.
            sleepUntilNs(m_inputStartUs * 1000 + length * (int64_t(10) * 1000000000 / pace));
        }
        // Bytes already waiting behind this frame are timed as if they began now.
        m_inputStartUs = nowNs() / 1000;

        BootPageReceipt r;
        r.timeMs = NowMs();
        r.pageField = get16(frame, 2);
        r.page = r.pageField & 0x0FFF;
        QByteArray reply;
        bool askAgain = false;
        bool together = true;
        {
            std::lock_guard lock(m_mutex);
            const uint16_t crc = get16(frame, length - 2);
            // -1 when the list is finished, which no 12-bit page number can equal.
            const int expected = m_next < m_order.size() ? m_order[m_next] : -1;
            // The check sum comes first, since the other fields mean nothing if it fails. The
            // first fault found is the one recorded.
            if (BootCheckSum(frame.mid(1, length - 3)) != crc)
                r.fault = QStringLiteral("check sum");
            else if (r.page != expected)
                r.fault = QStringLiteral("page %1 where %2 was asked for").arg(r.page).arg(expected);
            else if ((r.pageField >> 12) != m_flags)
                r.fault = QStringLiteral("flag bits not echoed");
            else if (r.page >= int(m_pages.size()) || frame.mid(4, pageSize) != m_pages[size_t(r.page)])
                r.fault = QStringLiteral("page bytes differ");
            else
                r.ok = true;
            // Recorded even when the meter is off or silent and will not answer.
            m_receipts.push_back(r);
            together = m_faults.ackAndRequestTogether;
            if (m_on && !m_silent && !m_complete) {
                if (!r.ok) {
                    // A faulty page gets no acknowledgement and m_next stays, so the same page is
                    // requested again.
                    askAgain = true;
                } else if (r.page == m_faults.defectiveAtPage) {
                    reply = Frame(kTypeDefective, m_identity, r.pageField);
                    m_defectiveSent = true;
                    // After the defective notice the meter stays off until the next powerOn().
                    m_on = false;
                } else {
                    ++m_acked;
                    ++m_next;
                    reply = Frame(kTypeAck, m_identity, r.pageField);
                    if (m_next >= m_order.size())
                        m_complete = true;
                    else if (m_faults.silentAfterPages >= 0 && m_acked >= m_faults.silentAfterPages)
                        m_silent = true;
                    else
                        askAgain = true;
                }
            }
            m_changed.notify_all();
        }
        // Sent alone when no request follows or when the two are to go separately.
        if (!reply.isEmpty() && !(askAgain && together))
            sendFrame(reply);
        if (askAgain) {
            if (!reply.isEmpty() && together) {
                // The acknowledgement and the next request in one go.
                QByteArray next;
                {
                    std::lock_guard lock(m_mutex);
                    const uint16_t field = uint16_t((m_order[m_next] & 0x0FFF) | (m_flags << 12));
                    // Built here instead of in sendRequest(), so the joined request goes without
                    // the unknown and corrupt frames that one can add.
                    next = Frame(kTypeRequest, m_identity, field);
                    ++m_requests;
                    m_requestTime = NowMs();
                }
                sendFrame(reply + next);
            } else {
                sendRequest();
            }
        }
    }
}

void BootEmulator::run()
{
    for (;;) {
        pollfd p[2] = {{m_control, POLLIN, 0}, {m_master, POLLIN, 0}};
        // The 20 ms limit lets the loop check the repeat time when nothing arrives.
        const int r = ::poll(p, 2, 20);
        if (m_stop)
            return;
        if (r < 0 && errno != EINTR)
            return;
        if (p[0].revents) {
            // Reading sets the eventfd back to zero, so several wakes count as one; without it
            // poll would return at once each time.
            uint64_t v = 0;
            [[maybe_unused]] ssize_t n = ::read(m_control, &v, sizeof v);
        }
        bool powerOnNow = false;
        std::vector<QByteArray> outbox;
        {
            std::lock_guard lock(m_mutex);
            if (m_powerOnPending) {
                m_powerOnPending = false;
                m_on = true;
                m_next = 0;
                m_acked = 0;
                m_complete = false;
                m_silent = false;
                m_defectiveSent = false;
                powerOnNow = true;
            }
            // Swapped out under the lock and sent after it, so callers are not held up by a paced
            // line.
            outbox.swap(m_outbox);
        }
        for (const QByteArray& b : outbox)
            send(b);
        if (powerOnNow) {
            // Remains of an earlier load must not be taken for an answer to the first request.
            m_input.clear();
            sendRequest();
        }
        if (p[1].revents & POLLIN) {
            char buf[4096];
            for (;;) {
                // The master is non-blocking, so this loop ends once the waiting bytes are read.
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n <= 0)
                    break;
                // The arrival time of a frame's first byte, from which takeInput() reckons when a
                // real line would have delivered the last. m_input belongs to the worker and needs
                // no lock, unlike m_received.
                if (m_input.isEmpty())
                    m_inputStartUs = nowNs() / 1000;
                m_input.append(buf, n);
                std::lock_guard lock(m_mutex);
                m_received.append(buf, n);
                m_changed.notify_all();
            }
            takeInput();
        }
        bool repeat = false;
        {
            std::lock_guard lock(m_mutex);
            // A repeat time of 0 or less turns repeating off.
            repeat = m_on && !m_silent && !m_complete && m_repeatMs > 0 && NowMs() - m_requestTime >= m_repeatMs;
        }
        if (repeat)
            sendRequest();
    }
}

} // namespace emu
