#include "tools/COMConnector.h"

#include <cstring>
#include <stdexcept>

namespace {

const QString kBootLineMode = QStringLiteral("38400,n,8,1");

// A failing step of the open; its text names the port and the reason.
class EOpenFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& name, int error)
{
    throw EOpenFailed((name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

} // namespace

TComConnector::TComConnector(QObject* parent)
    : QObject(parent)
{
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, [this] {
        m_openPending = false;
        OpenPort();
    });
    m_dsrTimer.setInterval(kDsrPollMs);
    connect(&m_dsrTimer, &QTimer::timeout, this, [this] { CheckDsr(); });
}

TComConnector::~TComConnector()
{
    OnOpen = OnError = OnClose = OnDsrOn = OnDsrOff = nullptr;
    Stop();
}

void TComConnector::Resume()
{
    if (m_resumed || m_stopped)
        return;
    m_resumed = true;
    if (m_openPending)
        requestOpen(0);
}

void TComConnector::SetPortName(const QString& name)
{
    if (m_stopped || name == FPortName)
        return;
    FPortName = name;
    requestOpen(0);
}

void TComConnector::Stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_openTimer.stop();
    m_openPending = false;
    ClosePort();
}

void TComConnector::requestOpen(int delayMs)
{
    m_openPending = true;
    if (m_resumed && !m_stopped)
        m_openTimer.start(delayMs);
}

serial::ModemLines* TComConnector::lines() const
{
    if (m_modemOverride)
        return m_modemOverride.get();
    return m_ownLines.get();
}

void TComConnector::ClosePort()
{
    if (!FPortHandle)
        return;
    m_dsrTimer.stop();
    if (serial::ModemLines* l = lines())
        l->setDtr(false);
    if (FDsrOn) {
        FDsrOn = false;
        if (OnDsrOff)
            OnDsrOff(this);
    }
    m_ownLines.reset();
    m_modemLines = false;
    // The descriptor closes when the last user lets go; the I/O unit, if it
    // still runs, keeps it until it has ended, so it never reads a
    // descriptor that was closed under it.
    FPortHandle.reset();
    if (OnClose)
        OnClose(this);
}

void TComConnector::OpenPort()
{
    ClosePort();
    if (FPortName.isEmpty() || m_stopped)
        return;
    auto port = std::make_shared<serial::SerialPort>();
    try {
        if (!port->open(serial::devicePath(FPortName)))
            fail(FPortName, port->lastError());
        const std::optional<serial::LineSettings> settings = serial::parseModeText(kBootLineMode);
        if (!settings)
            throw EOpenFailed("Ошибка DCB структуры!");
        if (!port->applySettings(*settings))
            fail(FPortName, port->lastError());
        if (!m_modemOverride) {
            m_ownLines = std::make_unique<serial::DuplicateModemLines>(port->fd());
            if (!m_ownLines->valid())
                fail(FPortName, m_ownLines->lastError());
        }
        serial::ModemLines* l = lines();
        // A port without modem lines (a pseudo-terminal) refuses these
        // calls; that is no reason not to use it.
        if (l->setDtr(true) == serial::ModemResult::Error)
            fail(FPortName, l->lastError());
        if (l->setRts(false) == serial::ModemResult::Error)
            fail(FPortName, l->lastError());
        unsigned bits = 0;
        const serial::ModemResult status = l->status(bits);
        if (status == serial::ModemResult::Error)
            fail(FPortName, l->lastError());
        m_modemLines = status == serial::ModemResult::Ok;
        FDsrOn = m_modemLines && (bits & serial::msDsr);
    } catch (const EOpenFailed& e) {
        m_lastError = QString::fromUtf8(e.what());
        m_ownLines.reset();
        port.reset();
        if (OnError)
            OnError(this);
        // Retried until the name changes or the port can be opened.
        if (!m_stopped && !FPortName.isEmpty() && !PortOpen())
            requestOpen(kRetryMs);
        return;
    }
    m_lastError.clear();
    FPortHandle = std::move(port);
    if (OnOpen)
        OnOpen(this);
    // After every open, whatever the line says; later only its changes.
    if (PortOpen() && OnDsrOn)
        OnDsrOn(this);
    if (PortOpen() && m_modemLines)
        m_dsrTimer.start();
}

void TComConnector::CheckDsr()
{
    serial::ModemLines* l = lines();
    if (!PortOpen() || !l)
        return;
    unsigned bits = 0;
    if (l->status(bits) != serial::ModemResult::Ok)
        bits = 0;
    const bool on = (bits & serial::msDsr) != 0;
    if (on == FDsrOn)
        return;
    FDsrOn = on;
    if (on) {
        if (OnDsrOn)
            OnDsrOn(this);
    } else if (OnDsrOff) {
        OnDsrOff(this);
    }
}
