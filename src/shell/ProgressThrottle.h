#pragma once
// How often a long loop's progress is painted at once: the first step after
// a quiet spell, then at most one step per interval, so that a file of a few
// thousand steps costs a few repaints, not one per step. Needs no window.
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
    // The job ended: the first step of the next one is painted.
    void Reset() { m_painted = false; }

private:
    int m_interval;
    std::function<qint64()> m_clock;
    QElapsedTimer m_timer;
    bool m_painted = false;
    qint64 m_last = 0;
};
