#pragma once
// The program's serial port component: one port, blocking time-limited Read
// and Write that never throw, line settings from a mode text, DTR held while
// the port is open. A complete Read is the proof that the instrument answers:
// it sets LinkAlive and restores FailureLimit to 2.
#include "platform/SerialPort.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

enum PurgeFlag : unsigned {
    pfTxAbort = 1u << 0,
    pfRxAbort = 1u << 1,
    pfTxClear = 1u << 2,
    pfRxClear = 1u << 3,
};
using PurgeFlags = unsigned;

// Escape function codes of the serial interface, passed through unchanged.
enum class EscapeFunc : int {
    SetXoff = 1,
    SetXon = 2,
    SetRts = 3,
    ClrRts = 4,
    SetDtr = 5,
    ClrDtr = 6,
    ResetDev = 7,
    SetBreak = 8,
    ClrBreak = 9,
};

class TSerialComm {
public:
    using NotifyEvent = std::function<void(TSerialComm* sender)>;

    TSerialComm();
    ~TSerialComm();
    TSerialComm(const TSerialComm&) = delete;
    TSerialComm& operator=(const TSerialComm&) = delete;

    // Opens the port; nothing when already open. Throws EFOpenError when the
    // device cannot be opened, EInOutError (port closed again) when the line
    // settings or DTR fail.
    void Connect();
    // Purges, drops DTR, closes, clears LinkAlive; nothing when closed.
    void Disconnect();

    // Waits for count bytes; returns how many arrived (0..count). The first
    // min(4, count) bytes of buffer are zeroed first. Never throws.
    // Two phases: the whole count within count x multiplier + constant; when
    // it stopped in the middle, the rest within its own such limit, which
    // also ends once the line has been quiet for the read constant (no
    // instrument pauses that long inside an answer) or on the rest-cancel
    // event.
    unsigned Read(void* buffer, unsigned count);
    // Sends count bytes; returns how many went out. Never throws.
    unsigned Write(const void* buffer, unsigned count);
    // Clears the buffers named in flags. Throws EInOutError.
    void Purge(PurgeFlags flags);
    // One escape function; returns non-zero on success. Throws EInOutError
    // with the system's message on failure.
    int Escape(EscapeFunc func);

    bool Connected() const { return m_port.isOpen(); }
    void SetConnected(bool value);

    const QString& PortName() const { return m_portName; }
    void SetPortName(const QString& name);
    const QString& SetupString() const { return m_setupString; }
    void SetSetupString(const QString& text);

    int TimeoutReadInterval() const { return m_readInterval; }
    int TimeoutReadTotalMultiplier() const { return m_readMultiplier; }
    int TimeoutReadTotalConstant() const { return m_readConstant; }
    int TimeoutWriteTotalMultiplier() const { return m_writeMultiplier; }
    int TimeoutWriteTotalConstant() const { return m_writeConstant; }
    void SetTimeoutReadInterval(int ms);
    void SetTimeoutReadTotalMultiplier(int ms);
    void SetTimeoutReadTotalConstant(int ms);
    void SetTimeoutWriteTotalMultiplier(int ms);
    void SetTimeoutWriteTotalConstant(int ms);

    NotifyEvent OnConnect;
    NotifyEvent OnDisconnect;

    // The event character of the line settings (line feed). Kept for the
    // record: termios has no event character and nothing waits for one.
    char EventChar() const { return '\n'; }

    // Every wait of Read and Write also ends when this event is signalled.
    void SetWakeEvent(std::shared_ptr<serial::WakeEvent> wake);
    // The second phase of a Read (the rest of an answer cut short) also
    // ends when this event is signalled: the answer is no longer wanted.
    void SetRestCancelEvent(std::shared_ptr<serial::WakeEvent> cancel) { m_restCancel = std::move(cancel); }
    // True when a transfer found the device gone (unplugged adapter): the
    // port should be closed and opened again. Cleared by Disconnect.
    bool HungUp() const { return m_port.hungUp(); }
    // Looks for a hang-up of the open port without waiting (between two
    // exchanges); true when it has hung up, as HungUp() is from then on.
    bool CheckHangUp() { return Connected() && m_port.checkHangUp(); }
    // The modem-control lines; by default those of the port itself. Tests
    // put a double here, since a pseudo-terminal has none.
    void SetModemLines(std::shared_ptr<serial::ModemLines> lines) { m_modemOverride = std::move(lines); }
    serial::ModemLines& ModemLines();
    // True when the open port turned out to have no modem lines.
    bool NoModemLines() const { return m_noModemLines; }

private:
    void ApplySetup();
    void ApplyTimeouts();
    void SetTimeout(int& member, int ms);

    serial::SerialPort m_port;
    std::shared_ptr<serial::ModemLines> m_modemOverride;
    std::shared_ptr<serial::WakeEvent> m_restCancel;
    QString m_portName;
    QString m_setupString = QStringLiteral("19200,n,8,1");
    int m_readInterval = -1;
    int m_readMultiplier = 0;
    int m_readConstant = 0;
    int m_writeMultiplier = 0;
    int m_writeConstant = 0;
    bool m_noModemLines = false;
};
