/*
 * Due() works by comparing clock readings: the first call after construction or Reset only records
 * the time, and later calls measure from the last step painted.
 */
#include "shell/ProgressThrottle.h"

ProgressThrottle::ProgressThrottle(int intervalMs, std::function<qint64()> clockMs)
    : m_interval(intervalMs), m_clock(std::move(clockMs))
{
    if (!m_clock) {
        m_timer.start();
        m_clock = [this] { return m_timer.elapsed(); };
    }
}

bool ProgressThrottle::Due()
{
    const qint64 now = m_clock();
    if (!m_started) {
        m_started = true;
        m_last = now;
        return false;
    }
    if (now - m_last < m_interval)
        return false;
    m_last = now;
    return true;
}
