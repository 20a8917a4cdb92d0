#include "common/TestSupport.h"

#include "platform/ThreadBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testsupport {

QString binDir()
{
    // The test programs are built beside the program and its data files.
    return QCoreApplication::applicationDirPath();
}

QString sourceDir()
{
    return QStringLiteral(TARVEL_SOURCE_DIR);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

namespace {

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

} // namespace

void RunBounded(const std::function<void()>& fn, qint64 maxGrowthBytes, int deadlineMs)
{
    const qint64 start = residentBytes();
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watch([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
        std::unique_lock<std::mutex> lock(m);
        while (!done) {
            if (residentBytes() - start > maxGrowthBytes) {
                std::fprintf(stderr, "RunBounded: the memory grew by more than %lld bytes\n",
                             static_cast<long long>(maxGrowthBytes));
                std::fflush(stderr);
                std::_Exit(3);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr, "RunBounded: no return within %d ms\n", deadlineMs);
                std::fflush(stderr);
                std::_Exit(3);
            }
            cv.wait_for(lock, std::chrono::milliseconds(2));
        }
    });
    // The watch ends however fn leaves.
    struct EndWatch {
        std::mutex& m;
        std::condition_variable& cv;
        bool& done;
        std::thread& watch;
        ~EndWatch()
        {
            {
                const std::lock_guard<std::mutex> lock(m);
                done = true;
            }
            cv.notify_all();
            watch.join();
        }
    } end{m, cv, done, watch};
    fn();
}

void WatchFor(int ms)
{
    PumpedWait([] { return false; }, ms);
}

bool WaitForUnservedCall(int ms)
{
    QElapsedTimer t;
    t.start();
    while (QueuedSynchronizeCalls() == 0) {
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(1);
    }
    return true;
}

void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, key, modifiers);
    ReleaseModifiers();
}

void ReleaseModifiers()
{
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
        return;
    // A release that carries no modifier sets Qt's state back; a widget of
    // its own takes it, so no window of the test sees a key.
    QWidget sink;
    QTest::keyRelease(&sink, Qt::Key_Control, Qt::NoModifier);
}

} // namespace testsupport
