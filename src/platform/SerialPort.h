#pragma once
// The POSIX serial port layer: what the serial component and the boot loader
// need of a communication port. Non-blocking descriptor, raw termios, waits by
// poll() that also watch a wake-up descriptor (a stop ends them at once), and
// a hang-up (unplugged adapter, closed pseudo-terminal master) that ends a
// transfer at once and stays visible until the port is closed.
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace serial {

// An eventfd that wakes every wait of the ports that watch it. Once signalled
// it stays signalled until clear(), so a stop request cannot be missed.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void signal();
    void clear();
    bool isSignalled() const;
    // Waits up to ms milliseconds; true when signalled (at once or meanwhile).
    bool wait(int ms) const;
    // Waits until the time (to the microsecond); true when signalled.
    bool waitUntil(std::chrono::steady_clock::time_point end) const;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Waits up to ms milliseconds for either event; true when one of them is
// signalled (at once or meanwhile). Neither is cleared.
bool waitEither(const WakeEvent& a, const WakeEvent& b, int ms);
// The same for any of three events.
bool waitAny(const WakeEvent& a, const WakeEvent& b, const WakeEvent& c, int ms);

// Line settings of a mode text such as "19200,n,8,1".
struct LineSettings {
    int baud = 19200;
    char parity = 'n';     // n, e, o, m (mark), s (space)
    int dataBits = 8;      // 5..8
    int stopBitsX2 = 2;    // 2 = one, 3 = one and a half, 4 = two
    bool operator==(const LineSettings&) const = default;
};

// Parses "baud,parity,data,stop" (blanks allowed around the parts, parity in
// either case, stop 1, 1.5 or 2). Returns nothing for a malformed text.
std::optional<LineSettings> parseModeText(const QString& text);

// Maps a port name to a device path: a path (starting with "/") is used as it
// is, "COMn" (any case) is /dev/ttyS(n-1), any other bare name is /dev/<name>.
QString devicePath(const QString& portName);

// Result of a modem-line call. A device without modem lines (a
// pseudo-terminal answers ENOTTY or EINVAL) is not an error.
enum class ModemResult { Ok, NoModemLines, Error };

// Modem status bits returned by ModemLines::status().
enum ModemStatusBit : unsigned {
    msCts = 0x01,
    msDsr = 0x02,
    msRing = 0x04,
    msCarrier = 0x08,
};

// The modem-control part of a port, apart so that tests can replace it.
class ModemLines {
public:
    virtual ~ModemLines() = default;
    virtual ModemResult setDtr(bool on) = 0;
    virtual ModemResult setRts(bool on) = 0;
    virtual ModemResult setBreak(bool on) = 0;
    // Fills bits with ModemStatusBit values.
    virtual ModemResult status(unsigned& bits) = 0;
    // errno of the last failed call.
    virtual int lastError() const = 0;
};

// Waits until one of the status bits in mask changes (modem-line event),
// at most ms milliseconds; bits receives the new status. Looks every 10 ms,
// as a pseudo-terminal or USB adapter may not support TIOCMIWAIT; a
// signalled wake event ends the wait with Ok and the current status.
ModemResult waitModemChange(ModemLines& lines, unsigned mask, int ms, const WakeEvent* wake,
                            unsigned& bits);

enum class IoStatus {
    Complete,  // every byte transferred
    Timeout,   // total or interval time-out
    HangUp,    // the device went away
    Woken,     // the wake-up descriptor was signalled
    Error,     // another error (errno in lastError())
};

struct IoResult {
    std::size_t count = 0;
    IoStatus status = IoStatus::Complete;
};

class SerialPort : public ModemLines {
public:
    SerialPort();
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing (O_NOCTTY, non-blocking) for
    // exclusive use (TIOCEXCL and an advisory lock). False with lastError()
    // when it cannot be opened or is in use (EBUSY).
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Raw mode with the given settings, receiver on, modem status ignored,
    // no flow control. False with lastError() on failure.
    bool applySettings(const LineSettings& settings);

    // Waits for count bytes at most totalMs. intervalMs > 0 ends the read
    // when that long passes between two bytes after the first one;
    // intervalMs < 0 ends it as soon as at least one byte has arrived. A
    // signalled `cancel` ends it too (Woken), like the wake-up event. Once
    // bytes flow, the rest is left to gather in the driver for the time it
    // takes on the line at the port's speed, so that a long answer wakes
    // the caller a few times rather than once a byte.
    IoResult read(void* buffer, std::size_t count, int totalMs, int intervalMs,
                  const WakeEvent* cancel = nullptr);
    // Writes count bytes within totalMs (0: only what goes at once).
    IoResult write(const void* buffer, std::size_t count, int totalMs);
    // Discards received and/or unsent bytes. False with lastError().
    bool purge(bool input, bool output);

    ModemResult setDtr(bool on) override;
    ModemResult setRts(bool on) override;
    ModemResult setBreak(bool on) override;
    ModemResult status(unsigned& bits) override;
    int lastError() const override { return m_lastError; }

    // The wake-up event watched by every wait (none by default).
    void setWakeEvent(std::shared_ptr<WakeEvent> wake) { m_wake = std::move(wake); }
    // True once a transfer has seen the device go away; cleared by close().
    bool hungUp() const { return m_hungUp; }
    // Looks at the open port without waiting: true when it has hung up (the
    // device went away while nothing was sent or read). Input waiting to be
    // read is no hang-up.
    bool checkHangUp();

private:
    ModemResult modemBits(unsigned long request, int bits);
    // Waits for the port (events) or the wake-up; returns the poll revents of
    // the port, 0 on time-out, -1 when woken or on error.
    int waitPort(short events, int ms, const WakeEvent* cancel = nullptr);
    // Why no transfer can start: the port is closed (an error) or has hung
    // up; nothing when it can.
    std::optional<IoStatus> refusedTransfer();
    // Waits micros microseconds for the wake-up or a hang-up of the port
    // (not for its input); the same results.
    int waitWake(long long micros, const WakeEvent* cancel);

    int m_fd = -1;
    int m_lastError = 0;
    bool m_hungUp = false;
    // Time of one character on the line (start, data, parity and stop bits
    // at the baud rate) in microseconds; 0 before the settings are applied.
    int m_charMicros = 0;
    std::shared_ptr<WakeEvent> m_wake;
};

} // namespace serial
