#include "device/SerialComm.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "platform/Language.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstring>
#include <termios.h>

namespace {

Q_LOGGING_CATEGORY(lcSerial, "tarvel.serial")

// The translated text with its "%d" replaced by the code. The format comes
// from the language file, so it is never handed to a printf-style function.
QString withCode(const char* text, int code)
{
    return TranslateText(text).replace(QLatin1String("%d"), QString::number(code));
}

int limitOf(long long count, int multiplier, int constant)
{
    const long long total = count * std::max(multiplier, 0) + std::max(constant, 0);
    return int(std::min<long long>(total, INT_MAX));
}

} // namespace

TSerialComm::TSerialComm() = default;

TSerialComm::~TSerialComm()
{
    Disconnect();
}

serial::ModemLines& TSerialComm::ModemLines()
{
    if (m_modemOverride)
        return *m_modemOverride;
    return m_port;
}

void TSerialComm::SetWakeEvent(std::shared_ptr<serial::WakeEvent> wake)
{
    m_port.setWakeEvent(std::move(wake));
}

void TSerialComm::Connect()
{
    if (Connected())
        return;
    if (!m_port.open(serial::devicePath(m_portName)))
        throw EFOpenError(withCode("SerialComm open port error, %d", m_port.lastError()), m_port.lastError());
    try {
        ApplySetup();
        ApplyTimeouts();
        m_noModemLines = false;
        switch (ModemLines().setDtr(true)) {
        case serial::ModemResult::Ok:
            break;
        case serial::ModemResult::NoModemLines:
            // A pseudo-terminal or a bare UART without modem control: there
            // is nothing to raise, and the instrument does not need it.
            m_noModemLines = true;
            qCInfo(lcSerial) << m_portName << "has no modem lines";
            break;
        case serial::ModemResult::Error:
            throw EInOutError(withCode("SerialComm raise DTR error, %d", ModemLines().lastError()));
        }
    } catch (const EInOutError&) {
        m_port.close();
        throw;
    }
    if (OnConnect)
        OnConnect(this);
}

void TSerialComm::Disconnect()
{
    if (!Connected())
        return;
    m_port.purge(true, false);
    ModemLines().setDtr(false);
    m_port.close();
    LinkAlive = false;
    if (OnDisconnect)
        OnDisconnect(this);
}

void TSerialComm::SetConnected(bool value)
{
    if (value == Connected())
        return;
    if (value)
        Connect();
    else
        Disconnect();
}

void TSerialComm::SetPortName(const QString& name)
{
    if (name == m_portName)
        return;
    if (Connected()) {
        Disconnect();
        m_portName = name;
        Connect();
    } else {
        m_portName = name;
    }
}

void TSerialComm::SetSetupString(const QString& text)
{
    if (text == m_setupString)
        return;
    m_setupString = text;
    if (!Connected())
        return;
    try {
        ApplySetup();
    } catch (const EInOutError&) {
        Disconnect();
        throw;
    }
}

void TSerialComm::ApplySetup()
{
    const std::optional<serial::LineSettings> settings = serial::parseModeText(m_setupString);
    if (!settings)
        throw EInOutError(withCode("SerialComm build DCB error, code %d", EINVAL));
    if (!m_port.applySettings(*settings))
        throw EInOutError(withCode("SerialComm apply DCB error, code %d", m_port.lastError()));
}

void TSerialComm::ApplyTimeouts()
{
    // The limits are computed at every transfer from the members, so there
    // is no record to hand to the system; a value below -1 cannot be meant.
    for (int v : {m_readMultiplier, m_readConstant, m_writeMultiplier, m_writeConstant}) {
        if (v < 0)
            throw EInOutError(withCode("SerialComm set timeouts error, code %d", EINVAL));
    }
}

void TSerialComm::SetTimeout(int& member, int ms)
{
    if (member == ms)
        return;
    member = ms;
    if (!Connected())
        return;
    try {
        ApplyTimeouts();
    } catch (const EInOutError&) {
        Disconnect();
        throw;
    }
}

void TSerialComm::SetTimeoutReadInterval(int ms) { SetTimeout(m_readInterval, ms); }
void TSerialComm::SetTimeoutReadTotalMultiplier(int ms) { SetTimeout(m_readMultiplier, ms); }
void TSerialComm::SetTimeoutReadTotalConstant(int ms) { SetTimeout(m_readConstant, ms); }
void TSerialComm::SetTimeoutWriteTotalMultiplier(int ms) { SetTimeout(m_writeMultiplier, ms); }
void TSerialComm::SetTimeoutWriteTotalConstant(int ms) { SetTimeout(m_writeConstant, ms); }

unsigned TSerialComm::Read(void* buffer, unsigned count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::memset(out, 0, std::min(count, 4u));
    if (!Connected() || count == 0)
        return 0;
    // First phase: the whole count within its total limit, ended early by
    // the interval limit once bytes flow.
    serial::IoResult r = m_port.read(out, count, limitOf(count, m_readMultiplier, m_readConstant),
                                     m_readInterval);
    unsigned got = unsigned(r.count);
    // Second phase: a transfer that stopped in the middle (the instrument
    // paused between two parts of its answer) gets a new limit for the rest.
    // Bytes that still come are taken as they come; a line quiet for the
    // read constant, or an answer nobody waits for any more, ends it, so one
    // short answer costs at most that long instead of its whole limit.
    if (got > 0 && got < count && r.status == serial::IoStatus::Timeout) {
        using Clock = std::chrono::steady_clock;
        const unsigned rest = count - got;
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitOf(rest, m_readMultiplier, m_readConstant));
        const int quietMs = std::max(m_readConstant, 1);
        while (got < count) {
            const long long left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            r = m_port.read(out + got, count - got, int(std::min<long long>(left, quietMs)), -1, m_restCancel.get());
            got += unsigned(r.count);
            if (r.count == 0 || r.status != serial::IoStatus::Timeout)
                break;
        }
    }
    if (got == count) {
        LinkAlive = true;
        FailureLimit = 2;
    }
    return got;
}

unsigned TSerialComm::Write(const void* buffer, unsigned count)
{
    if (!Connected() || count == 0)
        return 0;
    const serial::IoResult r =
        m_port.write(buffer, count, limitOf(count, m_writeMultiplier, m_writeConstant));
    return unsigned(r.count);
}

void TSerialComm::Purge(PurgeFlags flags)
{
    // The abort flags would end transfers still pending; here every
    // transfer has ended before its call returns, so only the clears act.
    const bool input = flags & pfRxClear;
    const bool output = flags & pfTxClear;
    if (!m_port.purge(input, output))
        throw EInOutError(withCode("Serial port purge error, code %d", m_port.lastError()));
}

int TSerialComm::Escape(EscapeFunc func)
{
    serial::ModemLines& lines = ModemLines();
    serial::ModemResult r = serial::ModemResult::Error;
    int error = EINVAL;
    switch (func) {
    case EscapeFunc::SetDtr: r = lines.setDtr(true); break;
    case EscapeFunc::ClrDtr: r = lines.setDtr(false); break;
    case EscapeFunc::SetRts: r = lines.setRts(true); break;
    case EscapeFunc::ClrRts: r = lines.setRts(false); break;
    case EscapeFunc::SetBreak: r = lines.setBreak(true); break;
    case EscapeFunc::ClrBreak: r = lines.setBreak(false); break;
    case EscapeFunc::SetXoff:
    case EscapeFunc::SetXon:
        if (!Connected()) {
            error = EBADF;
        } else if (::tcflow(m_port.fd(), func == EscapeFunc::SetXoff ? TCOOFF : TCOON) == 0) {
            return 1;
        } else {
            error = errno;
        }
        throw EInOutError(QString::fromLocal8Bit(std::strerror(error)));
    case EscapeFunc::ResetDev:
        break;
    }
    if (r == serial::ModemResult::Ok)
        return 1;
    if (func != EscapeFunc::ResetDev)
        error = lines.lastError();
    throw EInOutError(QString::fromLocal8Bit(std::strerror(error)));
}
