#include "tools/IOUnit.h"

#include <QMetaObject>

TIOUnit::TIOUnit(std::shared_ptr<serial::SerialPort> port, QObject* parent)
    : QObject(parent)
    , FPortHandle(std::move(port))
    , m_wake(std::make_shared<serial::WakeEvent>())
{
}

TIOUnit::~TIOUnit()
{
    Stop();
}

void TIOUnit::Resume()
{
    if (m_thread.joinable() || FStopRequested || !FPortHandle)
        return;
    FPortHandle->setWakeEvent(m_wake);
    m_thread = std::thread([this] { run(); });
}

void TIOUnit::Write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard lock(m_txMutex);
        FTxBuffer.insert(FTxBuffer.end(), bytes.begin(), bytes.end());
    }
    m_wake->signal();
}

void TIOUnit::Stop()
{
    m_delivering = false;
    FStopRequested = true;
    m_wake->signal();
    if (m_thread.joinable())
        m_thread.join();
    m_finished = true;
    // The unit is done with the port: its last hold on it goes.
    FPortHandle.reset();
}

void TIOUnit::deliverPending()
{
    std::vector<QByteArray> chunks;
    {
        std::lock_guard lock(m_rxMutex);
        chunks.swap(m_rxPending);
        m_deliveryPosted = false;
    }
    if (!m_delivering || chunks.empty())
        return;
    // Everything is appended before the handler runs: a handler that waits
    // in a question lets later deliveries in, and they must land behind.
    for (const QByteArray& c : chunks)
        FRxBuffer.insert(FRxBuffer.end(), c.begin(), c.end());
    // The handler may end the run (and stop this unit); nothing of the unit
    // is touched after it.
    if (!FRxBuffer.empty() && OnReceive)
        OnReceive(this, &FRxBuffer);
}

void TIOUnit::run()
{
    serial::SerialPort& port = *FPortHandle;
    std::vector<std::uint8_t> inFlight; // the bytes of the one write under way
    std::size_t sent = 0;
    std::uint8_t buffer[kReadSize];
    while (!FStopRequested) {
        if (inFlight.empty()) {
            std::lock_guard lock(m_txMutex);
            inFlight.swap(FTxBuffer);
            sent = 0;
        }
        const serial::Readiness ready = port.waitReady(true, !inFlight.empty(), 1000);
        if (FStopRequested)
            break;
        if (ready.woken) {
            // A stop or new bytes to write: both are looked at above.
            m_wake->clear();
            continue;
        }
        if (ready.hangUp || ready.error) {
            // Nothing more comes from a port that went away; wait for the stop.
            if (m_wake->wait(1000))
                m_wake->clear();
            continue;
        }
        if (ready.readable) {
            const serial::IoResult r = port.read(buffer, kReadSize, 0, -1);
            if (r.count > 0) {
                // The bytes go through a queue of our own; the queued call
                // only wakes the user-interface thread, once for all that
                // came meanwhile.
                bool post = false;
                {
                    std::lock_guard lock(m_rxMutex);
                    m_rxPending.emplace_back(reinterpret_cast<const char*>(buffer), qsizetype(r.count));
                    post = !m_deliveryPosted;
                    m_deliveryPosted = true;
                }
                if (post)
                    QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
            } else if (r.status != serial::IoStatus::HangUp && m_wake->wait(10)) {
                // Readable without bytes: do not spin on it.
                m_wake->clear();
            }
        }
        if (ready.writable && !inFlight.empty()) {
            const serial::IoResult w = port.write(inFlight.data() + sent, inFlight.size() - sent, 0);
            ++m_writeCalls;
            sent += w.count;
            m_bytesWritten += w.count;
            if (sent >= inFlight.size()) {
                inFlight.clear();
                sent = 0;
            }
        }
    }
    m_finished = true;
}
