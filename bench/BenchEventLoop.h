#pragma once
// Waits of the benchmarks that run the program's event loop as the program
// itself does (blocked until an event comes, no busy wait), so that what a
// benchmark measures holds no polling of its own.
#include <QEventLoop>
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

} // namespace bench
