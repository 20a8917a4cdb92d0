#pragma once
// The firmware loader's I/O unit: a thread that reads and writes the port the
// connector opened. Whatever arrives (at most 80 bytes a read, taken as soon
// as it is there) goes to the owner on the user-interface thread: a queued
// call wakes it, and it appends the bytes to the receive vector, which the
// owner's handler consumes from the front; the thread never waits for the
// owner. Bytes handed to Write are queued and
// written in order, one write at a time: the bytes in flight are held apart
// from the queue, so appending never moves or changes them.
#include "platform/SerialPort.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TIOUnit : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kReadSize = 80;
    // A write that the line cannot take at once lets the reading go on
    // after this long.
    static constexpr int kWriteSliceMs = 50;

    // Created idle on the port (kept open by the unit until it ends).
    explicit TIOUnit(std::shared_ptr<serial::SerialPort> port, QObject* parent = nullptr);
    // Stops the thread if it still runs.
    ~TIOUnit() override;

    std::shared_ptr<serial::SerialPort> FPortHandle;
    // Received bytes the owner has not consumed yet (user-interface thread only).
    std::vector<std::uint8_t> FRxBuffer;
    // Called with the unit and its receive vector after bytes have arrived;
    // the handler erases what it consumes from the front.
    std::function<void(TIOUnit* sender, std::vector<std::uint8_t>* rx)> OnReceive;

    // Starts the thread (once).
    void Resume();
    // Queues bytes to be written after those queued before (user-interface thread).
    void Write(const QByteArray& bytes);
    // Ends the thread and waits for it (at once: it never blocks without
    // watching the stop), then lets go of the port. Bytes received but not
    // yet handed over are dropped, and so is everything not yet written.
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    bool Finished() const { return m_finished; }

    // What went out on the line, and in how many write calls (tests).
    std::size_t BytesWritten() const { return m_bytesWritten; }
    std::size_t WriteCalls() const { return m_writeCalls; }

private:
    // Runs on the user-interface thread: hands over what the thread read.
    Q_INVOKABLE void deliverPending();
    void run();

    std::shared_ptr<serial::WakeEvent> m_wake;
    std::thread m_thread;
    std::mutex m_txMutex;
    std::vector<std::uint8_t> FTxBuffer; // queued, not yet in flight; guarded by m_txMutex
    std::mutex m_rxMutex;
    std::vector<QByteArray> m_rxPending; // read, not yet handed over; guarded by m_rxMutex
    bool m_deliveryPosted = false;       // guarded by m_rxMutex
    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> m_finished{false};
    std::atomic<std::size_t> m_bytesWritten{0};
    std::atomic<std::size_t> m_writeCalls{0};
    bool m_delivering = true; // user-interface thread only
};
