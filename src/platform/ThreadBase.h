#pragma once
// A worker thread with the contract the device link is written against:
// created suspended and started by Resume(); Terminate() asks it to stop;
// WaitFor() waits for its end; Synchronize() runs a call on the
// user-interface thread while the worker waits for it.
//
// Synchronize queues the call; the user-interface thread runs queued calls
// from its event loop and from every pumped wait (WaitFor, PumpedWait,
// RequestPause), so a stop never deadlocks. An exception thrown by the call
// travels back to the worker. Called on the user-interface thread itself, the
// call runs directly. A call that has not started when the worker is asked to
// stop is dropped, and Synchronize throws EThreadStopped.
//
// Suspending a running worker is replaced by a pause that the worker
// acknowledges at its PausePoint() (the top of its loop, between two
// exchanges); pauses nest.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class EThreadStopped : public std::exception {
public:
    const char* what() const noexcept override { return "thread stopped"; }
};

class TThreadBase {
public:
    TThreadBase();
    virtual ~TThreadBase();
    TThreadBase(const TThreadBase&) = delete;
    TThreadBase& operator=(const TThreadBase&) = delete;

    // Starts the thread the first time; afterwards the same as ReleasePause().
    void Resume();
    bool Started() const;
    // Asks the thread to stop: sleeps and pauses end, pending calls are dropped.
    void Terminate();
    bool Terminated() const;
    bool Finished() const;
    // Waits for the end of the thread; on the user-interface thread the wait
    // runs queued calls and events. Negative: no limit. False on time-out.
    bool WaitFor(int timeoutMs = -1);

    // Asks the thread to park at its next pause point (closing its port first
    // when closePort is set) and waits, pumping, until it has. Nested requests
    // count. False when the thread did not park within the time (it then parks
    // later, until the matching ReleasePause).
    bool RequestPause(bool closePort, int timeoutMs = 3000);
    void ReleasePause();
    // True while the thread is parked.
    bool Parked() const;
    // True while a call of this thread made by Synchronize runs (on the
    // user-interface thread); the thread waits for it meanwhile.
    bool InCall() const { return m_callsRunning.load() > 0; }

    // What ended Execute when an exception left it (a stop is no failure);
    // empty otherwise. Such an end is also reported: written to standard error
    // and handed to ReportExecuteFailure on the user-interface thread.
    std::string ExecuteFailure() const;
    // Installed by the program (user-interface thread only): tells the user
    // that a thread ended by an error.
    static std::function<void(const QString& what)> ReportExecuteFailure;

protected:
    virtual void Execute() = 0;
    // Called (on the caller's thread) when a stop is requested, so the worker
    // can wake whatever it waits in (a port read, for instance).
    virtual void OnTerminateRequested() {}
    // Called (on the caller's thread) when a pause is asked for, so the
    // worker can cut short a sleep between two of its steps.
    virtual void OnPauseRequested() {}
    // Called on the worker when it parks and when it goes on again.
    virtual void OnParked(bool /*closePort*/) {}
    virtual void OnUnparked() {}

    // Runs fn on the user-interface thread and waits for it.
    void Synchronize(const std::function<void()>& fn);
    // Sleeps; ends early (returning false) when a stop is requested.
    bool SleepFor(int ms);
    // Parks here while a pause is requested.
    void PausePoint();

private:
    friend int ProcessSynchronizeQueue();
    void run();

    std::atomic<int> m_callsRunning{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    bool m_started = false;
    bool m_terminated = false;
    bool m_finished = false;
    int m_pauseCount = 0;
    bool m_closePortOnPause = false;
    bool m_parked = false;
    std::string m_failure;
};

// User-interface side: runs the calls queued by Synchronize; returns how many ran.
int ProcessSynchronizeQueue();
// How many calls are queued and not yet run (tests wait on it for a worker
// to reach a call that nobody serves).
int QueuedSynchronizeCalls();
// True when the caller is the user-interface thread.
bool IsUserInterfaceThread();
// Waits until done() holds or the time is over, running queued calls and
// events meanwhile (on the user-interface thread). Negative: no limit.
// Returns done().
bool PumpedWait(const std::function<bool()>& done, int timeoutMs);
