/*
 * Runs Execute on a std::thread, hands calls from workers to the user-interface thread, and lets
 * other threads pause or stop a worker. Synchronize puts a PendingCall into one queue shared by
 * all workers, wakes the Qt event loop and waits; ProcessSynchronizeQueue runs the calls in order
 * and signals back. PumpedWait serves the same queue while it waits on the user-interface thread,
 * so waiting for a worker does not block the call that worker needs. The stop flag is read while
 * the queue's mutex is held, so the lock order is queue first, then the worker's m_mutex; code
 * holding m_mutex must not take the queue's.
 */
#include "platform/ThreadBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Shared by the waiting worker and the user-interface thread. The three flags are guarded by the
// queue's mutex; error is written before done is set under that mutex, so a worker that sees done
// also sees the error.
struct PendingCall {
    std::function<void()> fn;
    // The worker that waits for the call.
    TThreadBase* worker = nullptr;
    // The worker's stop flag: a call whose worker was asked to stop before
    // the call started is dropped.
    std::function<bool()> stopped;
    bool started = false;
    bool done = false;
    bool dropped = false;
    std::exception_ptr error;
};

struct CallQueue {
    std::mutex mutex;
    // Workers share this one condition variable, so it is signalled with notify_all; waking a
    // single waiter could pick the wrong worker.
    std::condition_variable cv;
    std::deque<std::shared_ptr<PendingCall>> calls;
};

CallQueue& queue()
{
    static CallQueue q;
    return q;
}

void postWakeUp()
{
    // Without an application object nothing is posted and the call stays queued. A wake-up that
    // finds the queue already emptied by a pumped wait does nothing.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { ProcessSynchronizeQueue(); }, Qt::QueuedConnection);
}

} // namespace

bool IsUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int QueuedSynchronizeCalls()
{
    CallQueue& q = queue();
    std::lock_guard lock(q.mutex);
    // A call that is running has already left the queue and is not counted.
    return int(q.calls.size());
}

int ProcessSynchronizeQueue()
{
    CallQueue& q = queue();
    int ran = 0;
    for (;;) {
        std::shared_ptr<PendingCall> call;
        {
            std::lock_guard lock(q.mutex);
            if (q.calls.empty())
                break;
            call = q.calls.front();
            q.calls.pop_front();
            // The drop test and the started mark share one lock, so the worker sees the call as
            // either dropped or started. Once started, it runs to its end despite a stop.
            if (call->stopped && call->stopped()) {
                call->dropped = true;
                q.cv.notify_all();
                continue;
            }
            call->started = true;
        }
        if (call->worker)
            ++call->worker->m_callsRunning;
        // The lock is released here, so the call may itself pump or queue more. Its exception
        // belongs to the worker and must not escape into the event loop.
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        if (call->worker)
            --call->worker->m_callsRunning;
        {
            std::lock_guard lock(q.mutex);
            call->done = true;
        }
        q.cv.notify_all();
        ++ran;
    }
    return ran;
}

bool PumpedWait(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    const bool ui = IsUserInterfaceThread();
    while (!done()) {
        // The condition is asked once more on time-out, so an end reached in the last moment still
        // counts. A time-out of 0 tests without waiting.
        if (timeoutMs >= 0 && t.elapsed() >= timeoutMs)
            return done();
        if (ui) {
            ProcessSynchronizeQueue();
            // Event handlers run inside this wait, so callers must expect their own state to
            // change meanwhile.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ProcessSynchronizeQueue();
            if (!done())
                QThread::usleep(500);
        } else {
            QThread::msleep(1);
        }
    }
    return true;
}

TThreadBase::TThreadBase() = default;

TThreadBase::~TThreadBase()
{
    // A derived class should have stopped the thread already (its Execute
    // uses its members); this is the last safety net.
    Terminate();
    if (m_thread.joinable()) {
        WaitFor(-1);
        m_thread.join();
    }
}

void TThreadBase::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        // Only the first call starts the thread. A pause requested before that stays counted, and
        // the new thread parks at its first PausePoint.
        if (m_started) {
            if (m_pauseCount > 0 && --m_pauseCount == 0)
                m_closePortOnPause = false;
            m_cv.notify_all();
            return;
        }
        m_started = true;
    }
    m_thread = std::thread([this] { run(); });
}

bool TThreadBase::Started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

std::function<void(const QString& what)> TThreadBase::ReportExecuteFailure;

void TThreadBase::run()
{
    std::string failure;
    try {
        Execute();
    } catch (const EThreadStopped&) {
        // A stop that reached the top: the normal end.
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty())
            failure = "exception";
    } catch (...) {
        failure = "unknown exception";
    }
    if (!failure.empty()) {
        // The thread ends; it is not swallowed silently.
        qCritical("A worker thread ended by an error: %s", failure.c_str());
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // The lambda holds a copy of the text and not this object, which may be gone when the
            // event loop gets to it.
            const QString what = QString::fromStdString(failure);
            QMetaObject::invokeMethod(
                app,
                [what] {
                    if (ReportExecuteFailure)
                        ReportExecuteFailure(what);
                },
                Qt::QueuedConnection);
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Set together with m_finished, so whoever sees the thread finished reads the final
        // failure text.
        m_failure = failure;
        m_finished = true;
    }
    m_cv.notify_all();
}

std::string TThreadBase::ExecuteFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void TThreadBase::Terminate()
{
    {
        std::lock_guard lock(m_mutex);
        // Set before the wake-ups and the hook, so that whatever wakes finds the stop already
        // requested.
        m_terminated = true;
    }
    m_cv.notify_all();
    OnTerminateRequested();
    // Wake a worker that waits for a queued call: the call is dropped if it
    // has not started.
    queue().cv.notify_all();
}

bool TThreadBase::Terminated() const
{
    std::lock_guard lock(m_mutex);
    return m_terminated;
}

bool TThreadBase::Finished() const
{
    std::lock_guard lock(m_mutex);
    // A thread not yet started counts as finished, so waits on it return at once.
    return m_finished || !m_started;
}

bool TThreadBase::WaitFor(int timeoutMs)
{
    if (!Started())
        return true;
    const bool ended = PumpedWait([this] { return Finished(); }, timeoutMs);
    // A thread cannot join itself, and one joined by an earlier wait is no longer joinable.
    if (ended && m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id())
        m_thread.join();
    return ended;
}

bool TThreadBase::RequestPause(bool closePort, int timeoutMs)
{
    {
        std::lock_guard lock(m_mutex);
        // Counted even when the wait below times out or the thread is not running, so each request
        // needs its own ReleasePause.
        ++m_pauseCount;
        // One nested request that wants the port closed is enough; the wish holds until the last
        // pause is released.
        m_closePortOnPause = m_closePortOnPause || closePort;
        if (!m_started || m_finished)
            return true;
    }
    OnPauseRequested();
    return PumpedWait([this] { return Parked() || Finished(); }, timeoutMs);
}

void TThreadBase::ReleasePause()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pauseCount > 0 && --m_pauseCount == 0)
            m_closePortOnPause = false;
    }
    m_cv.notify_all();
}

bool TThreadBase::Parked() const
{
    std::lock_guard lock(m_mutex);
    return m_parked;
}

void TThreadBase::PausePoint()
{
    bool closePort = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_pauseCount == 0 || m_terminated)
            return;
        closePort = m_closePortOnPause;
    }
    // Runs before m_parked is set, so a requester that sees the thread parked knows this hook has
    // finished. No lock is held, so the hook may call methods that take m_mutex.
    OnParked(closePort);
    {
        std::unique_lock lock(m_mutex);
        m_parked = true;
        m_cv.notify_all();
        // A stop ends the pause as well, and OnUnparked is then still called.
        m_cv.wait(lock, [this] { return m_pauseCount == 0 || m_terminated; });
        m_parked = false;
    }
    OnUnparked();
}

bool TThreadBase::SleepFor(int ms)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the stop flag, hence the negation. Wake-ups meant for pauses test the flag
    // and sleep on for the remaining time.
    return !m_cv.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return m_terminated; });
}

void TThreadBase::Synchronize(const std::function<void()>& fn)
{
    if (IsUserInterfaceThread()) {
        fn();
        return;
    }
    if (Terminated())
        throw EThreadStopped();
    auto call = std::make_shared<PendingCall>();
    call->fn = fn;
    call->worker = this;
    call->stopped = [this] { return Terminated(); };
    CallQueue& q = queue();
    {
        std::lock_guard lock(q.mutex);
        q.calls.push_back(call);
    }
    postWakeUp();
    {
        std::unique_lock lock(q.mutex);
        for (;;) {
            if (call->done)
                break;
            // A started call is waited for even after a stop, since it may use variables of the
            // waiting worker.
            if (call->dropped || (!call->started && Terminated())) {
                // Taken out under the queue's lock, so the call cannot run after its caller has
                // left.
                std::erase(q.calls, call);
                throw EThreadStopped();
            }
            // The stop flag lives under another lock: look again now and then.
            q.cv.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    if (call->error)
        std::rethrow_exception(call->error);
}
