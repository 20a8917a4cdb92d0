/*
 * Opens a serial tty for exclusive use, sets it raw and moves bytes under time limits that a wake
 * event can cut short. The usual order is open, applySettings, then read and write; applySettings
 * also works out m_charMicros, which read uses to pace its waits. Transfers try the descriptor
 * first and call poll only when it has nothing to give or take. A hang-up found on the way is kept
 * in m_hungUp and refuses later transfers until close, and open starts with a close. Calls that
 * report an error leave its errno in m_lastError.
 */
#include "platform/SerialPort.h"

#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

using Clock = std::chrono::steady_clock;

// A rest of an answer shorter than this on the line is waited for byte by
// byte.
constexpr long long kGatherMinMicros = 1000;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Codes that mean the device is gone rather than that one call failed; read, write and purge then
// set m_hungUp, and later transfers are refused.
bool isHangUpError(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE;
}

bool isNoModemError(int err)
{
    return err == ENOTTY || err == EINVAL || err == ENOTSUP;
}

std::optional<speed_t> speedOf(int baud)
{
    switch (baud) {
    case 50: return B50;
    case 75: return B75;
    case 110: return B110;
    case 134: return B134;
    case 150: return B150;
    case 200: return B200;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    default: return std::nullopt;
    }
}

} // namespace

// ---------------------------------------------------------------- WakeEvent

WakeEvent::WakeEvent()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

WakeEvent::~WakeEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeEvent::signal()
{
    // The write adds 1 to the eventfd counter, and a count above zero polls as readable, so
    // several signals need only one clear.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

void WakeEvent::clear()
{
    // Reading takes the whole counter and sets it to zero. The descriptor is non-blocking, so
    // clearing an event that was not signalled returns at once.
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_fd, &value, sizeof value);
}

bool WakeEvent::isSignalled() const
{
    return wait(0);
}

bool WakeEvent::wait(int ms) const
{
    pollfd p{m_fd, POLLIN, 0};
    const auto start = Clock::now();
    for (;;) {
        // The time left is worked out anew after each interrupted poll, so signals do not stretch
        // the wait. It is held at zero or more because poll takes a negative time-out as endless.
        // The poll reads nothing, so the event stays signalled for other waiters.
        const long long left = ms - msSince(start);
        const int r = ::poll(&p, 1, left > 0 ? int(left) : 0);
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

bool WakeEvent::waitUntil(std::chrono::steady_clock::time_point end) const
{
    pollfd p{m_fd, POLLIN, 0};
    for (;;) {
        // A time already past gives 0, a single look without waiting. The rest is split for ppoll:
        // 1500000 microseconds become 1 second and 500000000 nanoseconds.
        const long long left =
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count());
        const timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
        const int r = ::ppoll(&p, 1, &ts, nullptr);
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

namespace {

bool waitFds(pollfd* p, nfds_t n, int ms)
{
    const auto start = Clock::now();
    for (;;) {
        const long long left = ms - msSince(start);
        const int r = ::poll(p, n, left > 0 ? int(left) : 0);
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

bool waitEither(const WakeEvent& a, const WakeEvent& b, int ms)
{
    pollfd p[2] = {{a.fd(), POLLIN, 0}, {b.fd(), POLLIN, 0}};
    return waitFds(p, 2, ms);
}

bool waitAny(const WakeEvent& a, const WakeEvent& b, const WakeEvent& c, int ms)
{
    pollfd p[3] = {{a.fd(), POLLIN, 0}, {b.fd(), POLLIN, 0}, {c.fd(), POLLIN, 0}};
    return waitFds(p, 3, ms);
}

// ---------------------------------------------------------------- texts

std::optional<LineSettings> parseModeText(const QString& text)
{
    // Four parts are required, so "19200,n,8" is refused. "9600, E, 7, 1.5" gives 9600, 'e', 7 and
    // 3. A positive baud passes here even if termios has no code for it; that shows only in
    // applySettings, which fails with EINVAL.
    const QStringList parts = text.split(',');
    if (parts.size() != 4)
        return std::nullopt;
    LineSettings s;
    bool ok = false;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return std::nullopt;
    const QString parity = parts[1].trimmed().toLower();
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity[0]))
        return std::nullopt;
    s.parity = char(parity[0].unicode());
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBitsX2 = 2;
    else if (stop == QLatin1String("1.5"))
        s.stopBitsX2 = 3;
    else if (stop == QLatin1String("2"))
        s.stopBitsX2 = 4;
    else
        return std::nullopt;
    return s;
}

QString devicePath(const QString& portName)
{
    const QString name = portName.trimmed();
    if (name.startsWith('/'))
        return name;
    // COM3 gives /dev/ttyS2. COM alone, COM0 and COMx hold no number from 1 up, so they fall
    // through to /dev/ with the name as it stands.
    if (name.size() > 3 && name.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int n = name.mid(3).toInt(&ok);
        if (ok && n >= 1)
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return QStringLiteral("/dev/") + name;
}

// ---------------------------------------------------------------- SerialPort

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const QString& path)
{
    // Closing first frees the lock and descriptor of an earlier open, so a failed open leaves the
    // port closed.
    close();
    const QByteArray native = path.toLocal8Bit();
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    if (!::isatty(fd)) {
        m_lastError = ENOTTY;
        ::close(fd);
        return false;
    }
    // The advisory lock also holds against a root user, whom TIOCEXCL lets
    // through; together they keep a second program off the instrument.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before ::close, which may overwrite it. A lock held elsewhere is reported
        // as EBUSY, the same code that opening a port under TIOCEXCL gives.
        m_lastError = (errno == EWOULDBLOCK) ? EBUSY : errno;
        ::close(fd);
        return false;
    }
    if (::ioctl(fd, TIOCEXCL) != 0 && !isNoModemError(errno)) {
        m_lastError = errno;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_hungUp = false;
    m_lastError = 0;
    return true;
}

void SerialPort::close()
{
    // The exclusive mode and the lock are released while the descriptor is still valid.
    // m_lastError, m_charMicros and m_wake outlive the close.
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_hungUp = false;
}

bool SerialPort::applySettings(const LineSettings& s)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    const std::optional<speed_t> speed = speedOf(s.baud);
    if (!speed || s.dataBits < 5 || s.dataBits > 8) {
        m_lastError = EINVAL;
        return false;
    }
    termios t{};
    if (::tcgetattr(m_fd, &t) != 0) {
        m_lastError = errno;
        return false;
    }
    ::cfmakeraw(&t);
    // cfmakeraw has turned off echo, line editing and byte translation. These lines also stop flow
    // control, whose XON and XOFF bytes would otherwise be swallowed from binary data, and clear
    // the size, parity and stop fields so that the bits set below stand alone.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    t.c_cflag |= CLOCAL | CREAD;
    switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (s.parity) {
    case 'e': t.c_cflag |= PARENB; break;
    case 'o': t.c_cflag |= PARENB | PARODD; break;
    // CMSPAR makes the parity bit a fixed one, and PARODD then chooses its value: mark with it,
    // space without it.
    case 'm': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 's': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // termios has no one and a half stop bits; the UART sends 1.5 for CSTOPB
    // with 5 data bits, the only case where 1.5 is valid.
    if (s.stopBitsX2 > 2)
        t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, *speed);
    ::cfsetospeed(&t, *speed);
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) {
        m_lastError = errno;
        return false;
    }
    // One start bit, the data, parity if there is one, and stop bits rounded up to whole ones (2,
    // 3 and 4 give 1, 2 and 2). For 19200,n,8,1 that is 1 + 8 + 0 + 1 = 10 bits, and 10000000 /
    // 19200 gives 520 microseconds.
    const int bits = 1 + s.dataBits + (s.parity == 'n' ? 0 : 1) + (s.stopBitsX2 + 1) / 2;
    m_charMicros = int(1000000LL * bits / s.baud);
    return true;
}

int SerialPort::waitPort(short events, int ms, const WakeEvent* cancel)
{
    // poll skips entries whose descriptor is -1, so a wake or cancel event that is not given takes
    // no part.
    pollfd p[3] = {{m_fd, events, 0},
                   {m_wake ? m_wake->fd() : -1, POLLIN, 0},
                   {cancel ? cancel->fd() : -1, POLLIN, 0}};
    const auto start = Clock::now();
    for (;;) {
        const long long left = ms - msSince(start);
        const int r = ::poll(p, 3, left > 0 ? int(left) : 0);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            return -1;
        }
        // The wake-up is looked at before the port, so a stop wins even while input is waiting. A
        // poll failure gives -1 as well; callers tell the two apart by asking isSignalled.
        if (p[1].revents || p[2].revents)
            return -1;
        return r == 0 ? 0 : p[0].revents;
    }
}

bool SerialPort::checkHangUp()
{
    if (m_fd < 0)
        return false;
    if (m_hungUp)
        return true;
    // No events are asked for: poll reports a hang-up, an error and an invalid descriptor anyway,
    // and waiting input does not count.
    pollfd p{m_fd, 0, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        m_hungUp = true;
        m_lastError = EIO;
    }
    return m_hungUp;
}

std::optional<IoStatus> SerialPort::refusedTransfer()
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return IoStatus::Error;
    }
    if (m_hungUp)
        return IoStatus::HangUp;
    return std::nullopt;
}

int SerialPort::waitWake(long long micros, const WakeEvent* cancel)
{
    // The port is watched for a hang-up only.
    pollfd p[3] = {{m_fd, 0, 0}, {m_wake ? m_wake->fd() : -1, POLLIN, 0}, {cancel ? cancel->fd() : -1, POLLIN, 0}};
    // The end is fixed as a time point, so an interrupted ppoll resumes with what is left. poll
    // counts whole milliseconds, too coarse for a rest of a few characters.
    const auto end = Clock::now() + std::chrono::microseconds(micros);
    for (;;) {
        const long long left =
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count());
        const timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
        const int r = ::ppoll(p, 3, &ts, nullptr);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errno;
            return -1;
        }
        if (p[1].revents || p[2].revents)
            return -1;
        return r == 0 ? 0 : p[0].revents;
    }
}

// Each pass reads what the driver holds, then picks a wait: none when time is up, waitWake while
// bytes flow, waitPort otherwise. The count is kept under every status, so a Timeout or HangUp may
// still carry data. totalMs 0 takes only what is buffered, and count 0 gives Complete at once on a
// usable port.
IoResult SerialPort::read(void* buffer, std::size_t count, int totalMs, int intervalMs, const WakeEvent* cancel)
{
    IoResult result{0, IoStatus::Timeout};
    if (const std::optional<IoStatus> refused = refusedTransfer()) {
        result.status = *refused;
        return result;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    const auto start = Clock::now();
    auto lastByte = start;
    bool readable = false;  // poll has just reported input
    bool flowing = false;   // the last read brought bytes
    while (result.count < count) {
        const ssize_t n = ::read(m_fd, out + result.count, count - result.count);
        if (n > 0) {
            result.count += std::size_t(n);
            lastByte = Clock::now();
            readable = false;
            flowing = true;
            continue;
        }
        if (n == 0) {
            // With VMIN = VTIME = 0 a read of 0 means "nothing yet", unless
            // poll said there is input: then it is the end of the device
            // (a hung-up tty reads 0 and polls as readable for ever).
            if (readable) {
                m_hungUp = true;
                m_lastError = EIO;
                result.status = IoStatus::HangUp;
                return result;
            }
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN) {
            m_lastError = errno;
            if (isHangUpError(errno))
                m_hungUp = true;
            result.status = m_hungUp ? IoStatus::HangUp : IoStatus::Error;
            return result;
        }
        if (result.count > 0 && intervalMs < 0)
            break;
        long long wait = totalMs - msSince(start);
        // The interval runs from the last bytes read and can only shorten the total. With totalMs
        // 500 and 480 ms gone, and intervalMs 50 with 10 ms since the last byte, the wait is
        // min(20, 40) = 20 ms.
        if (result.count > 0 && intervalMs > 0)
            wait = std::min<long long>(wait, intervalMs - msSince(lastByte));
        if (wait <= 0)
            break;
        // Bytes flow: the rest cannot come sooner than the line carries it,
        // so the wait lets it gather instead of waking for every byte (only
        // a stop, the cancel event or a hang-up end it early). When the last
        // read brought nothing, or little is left, the port is watched for
        // the next byte.
        const long long restMicros = (long long)(count - result.count) * m_charMicros;
        // At 520 microseconds a character, 100 missing bytes give a wait of 52000 microseconds,
        // cut to the time left; 2 bytes (1040) still gather, while 1 byte (520) goes to waitPort.
        if (flowing && restMicros >= kGatherMinMicros) {
            flowing = false;
            const int ev = waitWake(std::min(wait * 1000, restMicros), cancel);
            if (ev < 0) {
                const bool woken = (m_wake && m_wake->isSignalled()) || (cancel && cancel->isSignalled());
                result.status = woken ? IoStatus::Woken : IoStatus::Error;
                return result;
            }
            continue;
        }
        flowing = false;
        const int ev = waitPort(POLLIN, int(wait), cancel);
        if (ev < 0) {
            const bool woken = (m_wake && m_wake->isSignalled()) || (cancel && cancel->isSignalled());
            result.status = woken ? IoStatus::Woken : IoStatus::Error;
            return result;
        }
        if ((ev & (POLLHUP | POLLERR | POLLNVAL)) && !(ev & POLLIN)) {
            m_hungUp = true;
            m_lastError = EIO;
            result.status = IoStatus::HangUp;
            return result;
        }
        // Input (or a hang-up with input still buffered): read again.
        readable = (ev & POLLIN) != 0;
    }
    if (result.count == count)
        result.status = IoStatus::Complete;
    return result;
}

// Only m_wake can stop a write early, as there is no cancel argument. Complete means that the
// driver took every byte, not that the line has sent them.
IoResult SerialPort::write(const void* buffer, std::size_t count, int totalMs)
{
    IoResult result{0, IoStatus::Timeout};
    if (const std::optional<IoStatus> refused = refusedTransfer()) {
        result.status = *refused;
        return result;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    const auto start = Clock::now();
    while (result.count < count) {
        const ssize_t n = ::write(m_fd, in + result.count, count - result.count);
        if (n > 0) {
            result.count += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_lastError = errno;
            if (isHangUpError(errno))
                m_hungUp = true;
            result.status = m_hungUp ? IoStatus::HangUp : IoStatus::Error;
            return result;
        }
        // Reached when the driver takes no more for now. With totalMs 0 the loop ends here with
        // Timeout and the count taken so far.
        const long long wait = totalMs - msSince(start);
        if (wait <= 0)
            break;
        const int ev = waitPort(POLLOUT, int(wait));
        if (ev < 0) {
            result.status = (m_wake && m_wake->isSignalled()) ? IoStatus::Woken : IoStatus::Error;
            return result;
        }
        // Unlike in read, a hang-up ends the transfer even when the port also polls as ready,
        // since no buffered input is waiting to be saved.
        if (ev & (POLLHUP | POLLERR | POLLNVAL)) {
            m_hungUp = true;
            m_lastError = EIO;
            result.status = IoStatus::HangUp;
            return result;
        }
    }
    if (result.count == count)
        result.status = IoStatus::Complete;
    return result;
}

bool SerialPort::purge(bool input, bool output)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (!input && !output)
        return true;
    const int which = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
    if (::tcflush(m_fd, which) != 0) {
        m_lastError = errno;
        if (isHangUpError(errno))
            m_hungUp = true;
        return false;
    }
    return true;
}

// TIOCMBIS and TIOCMBIC set or clear just the lines named in bits, so DTR and RTS do not disturb
// each other.
ModemResult SerialPort::modemBits(unsigned long request, int bits)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return ModemResult::Error;
    }
    if (::ioctl(m_fd, request, &bits) == 0)
        return ModemResult::Ok;
    m_lastError = errno;
    return isNoModemError(errno) ? ModemResult::NoModemLines : ModemResult::Error;
}

ModemResult SerialPort::setDtr(bool on)
{
    return modemBits(on ? TIOCMBIS : TIOCMBIC, TIOCM_DTR);
}

ModemResult SerialPort::setRts(bool on)
{
    return modemBits(on ? TIOCMBIS : TIOCMBIC, TIOCM_RTS);
}

// The break requests take no pointer to line bits, so they do not go through modemBits. The line
// stays in break until a call with false.
ModemResult SerialPort::setBreak(bool on)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return ModemResult::Error;
    }
    if (::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0)
        return ModemResult::Ok;
    m_lastError = errno;
    return isNoModemError(errno) ? ModemResult::NoModemLines : ModemResult::Error;
}

ModemResult SerialPort::status(unsigned& bits)
{
    bits = 0;
    if (m_fd < 0) {
        m_lastError = EBADF;
        return ModemResult::Error;
    }
    int lines = 0;
    if (::ioctl(m_fd, TIOCMGET, &lines) != 0) {
        m_lastError = errno;
        return isNoModemError(errno) ? ModemResult::NoModemLines : ModemResult::Error;
    }
    if (lines & TIOCM_CTS)
        bits |= msCts;
    if (lines & TIOCM_DSR)
        bits |= msDsr;
    if (lines & TIOCM_RNG)
        bits |= msRing;
    if (lines & TIOCM_CAR)
        bits |= msCarrier;
    return ModemResult::Ok;
}

ModemResult waitModemChange(ModemLines& lines, unsigned mask, int ms, const WakeEvent* wake,
                            unsigned& bits)
{
    unsigned before = 0;
    const ModemResult first = lines.status(before);
    bits = before;
    if (first != ModemResult::Ok)
        return first;
    const auto start = Clock::now();
    while (msSince(start) < ms) {
        if (wake ? wake->wait(10) : (::usleep(10000), false))
            return ModemResult::Ok;
        const ModemResult r = lines.status(bits);
        // Each reading is compared with the first, not with the previous one. With before 0x01,
        // bits 0x03 and mask 0x02 the difference is 0x02 and the wait ends; with mask 0x01 it goes
        // on. An ms of 0 or less never gets here and returns the first status.
        if (r != ModemResult::Ok || ((bits ^ before) & mask))
            return r;
    }
    return ModemResult::Ok;
}

} // namespace serial
