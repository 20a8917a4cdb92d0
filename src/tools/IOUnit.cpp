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
    // A signalled wake-up (a stop, or bytes queued to write) ends any wait;
    // both are looked at at the top of the loop.
    const auto woken = [this](serial::IoStatus status) {
        if (status == serial::IoStatus::Woken) {
            m_wake->clear();
            return true;
        }
        if (status == serial::IoStatus::HangUp || status == serial::IoStatus::Error) {
            // Nothing more comes from a port that went away; wait for the stop.
            if (m_wake->wait(1000))
                m_wake->clear();
            return true;
        }
        return false;
    };
    while (!FStopRequested) {
        if (inFlight.empty()) {
            std::lock_guard lock(m_txMutex);
            inFlight.swap(FTxBuffer);
            sent = 0;
        }
        if (!inFlight.empty()) {
            const serial::IoResult w = port.write(inFlight.data() + sent, inFlight.size() - sent, kWriteSliceMs);
            ++m_writeCalls;
            sent += w.count;
            m_bytesWritten += w.count;
            if (sent >= inFlight.size()) {
                inFlight.clear();
                sent = 0;
            }
            if (woken(w.status))
                continue;
        }
        // Whatever has arrived, at once; with nothing to write the read
        // waits for the first byte (or a wake-up).
        const serial::IoResult r = port.read(buffer, kReadSize, inFlight.empty() ? 1000 : 0, -1);
        if (r.count > 0) {
            // The bytes go through a queue of our own; the queued call only
            // wakes the user-interface thread, once for all that came
            // meanwhile.
            bool post = false;
            {
                std::lock_guard lock(m_rxMutex);
                m_rxPending.emplace_back(reinterpret_cast<const char*>(buffer), qsizetype(r.count));
                post = !m_deliveryPosted;
                m_deliveryPosted = true;
            }
            if (post)
                QMetaObject::invokeMethod(this, "deliverPending", Qt::QueuedConnection);
        }
        woken(r.status);
    }
    m_finished = true;
}
