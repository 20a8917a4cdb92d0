#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace testsupport
