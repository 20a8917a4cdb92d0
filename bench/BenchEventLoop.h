#pragma once
// Waits of the benchmarks that run the program's event loop as the program
// itself does (blocked until an event comes, no busy wait), so that what a
// benchmark measures holds no polling of its own.
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>

namespace bench {

// Runs the event loop until done() holds, looking every 20 ms; false when it
// still does not after ms.
inline bool RunEventLoopUntil(const std::function<bool()>& done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// A wait of the event loop that another thread ends: the loop sleeps until
// wake() is called (from any thread) and done() then holds, or until the
// deadline, and is woken by nothing else of its own.
class WakeableWait {
public:
    // Any thread.
    void wake()
    {
        QMetaObject::invokeMethod(
            &m_target,
            [this] {
                if (m_loop && m_done && m_done())
                    m_loop->quit();
            },
            Qt::QueuedConnection);
    }
    // Runs the event loop until done() holds; false when it still does not
    // after ms.
    bool runUntil(const std::function<bool()>& done, int ms)
    {
        if (done())
            return true;
        QEventLoop loop;
        m_loop = &loop;
        m_done = done;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        m_done = nullptr;
        return done();
    }

private:
    QObject m_target;
    QEventLoop* m_loop = nullptr;
    std::function<bool()> m_done;
};

} // namespace bench
