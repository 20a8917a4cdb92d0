#pragma once
// The firmware loader's port connector: opens the named port for the boot
// protocol (38400 baud, 8 data bits, no parity, one stop bit, raw, DTR
// raised, RTS off, no flow control), keeps retrying every 100 ms while it
// cannot, closes it on request, and watches the DSR line while it is open.
//
// It lives on the user-interface thread and tells its owner everything there
// (the closures below). Opening is a quick call on a non-blocking descriptor
// and the modem lines are polled, so it needs no thread of its own; a port
// without modem lines (a pseudo-terminal) is opened all the same. The modem
// lines are reached through a duplicate descriptor, so the poll shares
// nothing with the I/O unit that transfers data on the port meanwhile.
#include "platform/DuplicateModemLines.h"
#include "platform/SerialPort.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TComConnector : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMs = 100;
    static constexpr int kDsrPollMs = 20;

    explicit TComConnector(QObject* parent = nullptr);
    ~TComConnector() override;

    // The open port; null while closed. The owner hands it to its I/O unit,
    // which keeps the port alive until it has ended.
    std::shared_ptr<serial::SerialPort> FPortHandle;
    // The port name ("ttyUSB0", "COM1", a path); empty means no port.
    QString FPortName;
    // The last DSR state seen.
    bool FDsrOn = false;

    // Each is called only when set, with the connector as sender.
    std::function<void(TComConnector*)> OnOpen;  // opened and set up
    std::function<void(TComConnector*)> OnError; // opening or setting up failed
    std::function<void(TComConnector*)> OnClose; // closed
    std::function<void(TComConnector*)> OnDsrOn;
    std::function<void(TComConnector*)> OnDsrOff;

    // Begins work once the owner has installed its closures; an open
    // requested before waits for it.
    void Resume();
    // A different name closes the port and opens the new one (at the next
    // turn of the event loop, then every 100 ms until it opens). The same
    // name again changes nothing; an empty name only closes.
    void SetPortName(const QString& name);
    // Closes the port and ends all work; later requests are ignored.
    void Stop();
    bool Stopped() const { return m_stopped; }
    bool PortOpen() const { return FPortHandle != nullptr; }
    // Why the latest open failed (port name, ": " and the system's reason).
    const QString& LastError() const { return m_lastError; }

    void OpenPort();
    void ClosePort();
    void CheckDsr();

    // Tests: the modem lines of every port opened from now on.
    void SetModemLines(std::shared_ptr<serial::ModemLines> lines) { m_modemOverride = std::move(lines); }

private:
    void requestOpen(int delayMs);
    serial::ModemLines* lines() const;

    QTimer m_openTimer;
    QTimer m_dsrTimer;
    std::shared_ptr<serial::ModemLines> m_modemOverride;
    std::unique_ptr<serial::DuplicateModemLines> m_ownLines;
    bool m_modemLines = false; // the open port has modem lines to watch
    bool m_resumed = false;
    bool m_stopped = false;
    bool m_openPending = false;
    QString m_lastError;
};
