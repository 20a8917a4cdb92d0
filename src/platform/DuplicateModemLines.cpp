/*
 * Sets and reads modem lines with ioctl calls on a duplicated descriptor, which reaches the same
 * open port but is closed separately. A failed ioctl goes through fail(), which turns errno into a
 * result; without a descriptor the calls report EBADF and do not reach the system.
 */
#include "platform/DuplicateModemLines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

DuplicateModemLines::DuplicateModemLines(int portFd)
    : m_fd(portFd >= 0 ? ::fcntl(portFd, F_DUPFD_CLOEXEC, 0) : -1)
{
    if (m_fd < 0)
        m_lastError = portFd >= 0 ? errno : EBADF;
}

DuplicateModemLines::~DuplicateModemLines()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Must run straight after the failed call, before anything else can change errno.
ModemResult DuplicateModemLines::fail()
{
    m_lastError = errno;
    // A device without modem lines (a pseudo-terminal) is not an error.
    const bool none = errno == ENOTTY || errno == EINVAL || errno == ENOTSUP;
    return none ? ModemResult::NoModemLines : ModemResult::Error;
}

ModemResult DuplicateModemLines::bits(unsigned long request, int which)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return ModemResult::Error;
    }
    return ::ioctl(m_fd, request, &which) == 0 ? ModemResult::Ok : fail();
}

ModemResult DuplicateModemLines::setDtr(bool on)
{
    // These requests set or clear just the bits given, so RTS keeps its state.
    return bits(on ? TIOCMBIS : TIOCMBIC, TIOCM_DTR);
}

ModemResult DuplicateModemLines::setRts(bool on)
{
    return bits(on ? TIOCMBIS : TIOCMBIC, TIOCM_RTS);
}

ModemResult DuplicateModemLines::setBreak(bool on)
{
    // Break requests carry no bit mask, so bits() cannot serve here and the descriptor is checked
    // again.
    if (m_fd < 0) {
        m_lastError = EBADF;
        return ModemResult::Error;
    }
    return ::ioctl(m_fd, on ? TIOCSBRK : TIOCCBRK) == 0 ? ModemResult::Ok : fail();
}

ModemResult DuplicateModemLines::status(unsigned& out)
{
    out = 0;
    if (m_fd < 0) {
        m_lastError = EBADF;
        return ModemResult::Error;
    }
    int lines = 0;
    if (::ioctl(m_fd, TIOCMGET, &lines) != 0)
        return fail();
    if (lines & TIOCM_CTS)
        out |= msCts;
    if (lines & TIOCM_DSR)
        out |= msDsr;
    if (lines & TIOCM_RNG)
        out |= msRing;
    if (lines & TIOCM_CAR)
        out |= msCarrier;
    return ModemResult::Ok;
}

} // namespace serial
