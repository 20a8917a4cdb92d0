#pragma once
// How often a long loop's progress is painted at once: once a job has run for
// an interval, then at most one step per interval, so that a file of a few
// thousand steps costs a few repaints, not one per step, and a job shorter
// than an interval paints nothing on its way (its end is shown by the caller).
// Needs no window.
#include <QElapsedTimer>

#include <functional>

class ProgressThrottle {
public:
    // clockMs: a monotonic clock in milliseconds (default: the system's).
    explicit ProgressThrottle(int intervalMs = 150, std::function<qint64()> clockMs = {});
    ProgressThrottle(const ProgressThrottle&) = delete;
    ProgressThrottle& operator=(const ProgressThrottle&) = delete;
    // Whether this step is to be painted now.
    bool Due();
    // The job ended: the next step starts the next job's clock.
    void Reset() { m_started = false; }

private:
    int m_interval;
    std::function<qint64()> m_clock;
    QElapsedTimer m_timer;
    bool m_started = false;
    qint64 m_last = 0;
};
