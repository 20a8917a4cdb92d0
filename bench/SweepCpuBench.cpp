// The processor time one spectrum sweep (5 to 900 MHz, 56 blocks) costs the
// program while the real main window scans continuously against the
// emulator paced at 19200 baud: every block stored, its status shown and
// its strip painted, on whatever display the program runs (the benchmark
// program runs offscreen unless told otherwise: for a real X display run it
// as `QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" ...`; the
// window is 1600 x 1000). The emulator runs in the same process: its threads are
// told apart and their time left out.
//
// Beside it, in interleaved rounds of the same run, the baseline: the bare
// device thread sweeping a second emulator for a stand-in owner that only
// keeps the blocks. The device thread that does not sweep is parked
// meanwhile. Goal: under 40 ms of processor time a sweep for the main
// window. Beside the times, how often the program's threads went to sleep a
// block: every sleep and wake-up costs the processor a switch out and in.
#ifdef TARVEL_BENCH_EMULATOR

#include "BenchEventLoop.h"
#include "FakeOwner.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "shell/MainFrm.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <unistd.h>

namespace {

constexpr int kBlocksPerSweep = 56;
constexpr int kRounds = 3;
constexpr double kGoalMs = 40.0;

// The thread ids of the process.
std::set<long> threadIds()
{
    std::set<long> ids;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(name.toLong());
    return ids;
}

double clockSeconds(clockid_t clock)
{
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The processor clock of one thread of this process by its id, as the
// kernel encodes it (a thread-scheduled clock of the negated id).
clockid_t threadClock(long tid)
{
    return clockid_t((~clockid_t(tid) << 3) | 6);
}

// How often a thread of this process has gone to sleep and been woken (its
// voluntary context switches): each costs the processor a switch out and in.
long threadSleeps(long tid)
{
    QFile f(QStringLiteral("/proc/self/task/%1/status").arg(tid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(24).trimmed().toLong();
    return 0;
}

// Processor time of the process less that of the emulators' threads.
class ProgramClock {
public:
    void exclude(const std::set<long>& ids) { m_excluded.insert(ids.begin(), ids.end()); }
    double seconds() const
    {
        double s = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        for (long tid : m_excluded)
            s -= clockSeconds(threadClock(tid));
        return s;
    }
    // The sleeps of each of the program's threads so far, the emulators'
    // left out.
    std::map<long, long> sleeps() const
    {
        std::map<long, long> n;
        for (long tid : threadIds())
            if (!m_excluded.count(tid))
                n[tid] = threadSleeps(tid);
        return n;
    }
    // The sleeps since `start`: a thread begun meanwhile counts from zero,
    // one that has ended meanwhile (a pooled thread of Qt's) is left out
    // instead of taking its whole count away.
    static long sleepsSince(const std::map<long, long>& start, const std::map<long, long>& now)
    {
        long n = 0;
        for (const auto& [tid, count] : now) {
            const auto it = start.find(tid);
            n += count - (it == start.end() ? 0 : it->second);
        }
        return n;
    }

private:
    std::set<long> m_excluded;
};

// An emulator whose threads are known, and that counts the spectrum
// requests it gets: a wait for the n-th ends on that request, so that the
// measuring costs the program no wake-ups of its own.
struct Meter {
    std::set<long> before = threadIds();
    emu::RqEmulator emulator;
    emu::ProfileResponder profile{emulator, emu::profileFor(24)};
    emu::ScanResponder scan{emulator};
    std::atomic<int> spectrum{0};
    std::atomic<int> target{0};
    std::atomic<bool> told{true};
    bench::WakeableWait wait;

    Meter()
    {
        const emu::Handler inner = emulator.handler(dcSpectrum);
        emulator.setHandler(dcSpectrum, [this, inner](const emu::Request& r) {
            if (++spectrum >= target.load() && !told.exchange(true))
                wait.wake();
            return inner(r);
        });
    }
    // Runs the event loop until the n-th spectrum request since the count
    // was last reset has come.
    bool waitForRequest(int n, int ms)
    {
        target = n;
        told = false;
        return wait.runUntil([this, n] { return spectrum.load() >= n; }, ms);
    }
    std::set<long> threads() const
    {
        std::set<long> ids;
        for (long id : threadIds())
            if (!before.count(id))
                ids.insert(id);
        return ids;
    }
};

int spectrumFrames(const emu::RqEmulator& e)
{
    int n = 0;
    for (const auto& f : e.frames())
        n += f.command == dcSpectrum ? 1 : 0;
    return n;
}

struct SweepTime {
    double program = 0;   // the process less the emulators
    double ui = 0;        // the user-interface thread alone
    long sleeps = 0;      // the program's threads went to sleep so often
    long uiSleeps = 0;    // of them the user-interface thread
    SweepTime& operator+=(const SweepTime& o)
    {
        program += o.program;
        ui += o.ui;
        sleeps += o.sleeps;
        uiSleeps += o.uiSleeps;
        return *this;
    }
};

// Processor seconds of one sweep: from the first block of a sweep to the
// first of the next, as the meter sees the requests.
SweepTime oneSweep(Meter& m, const ProgramClock& clock, bool& ok)
{
    m.emulator.clearRecords();
    m.spectrum = 0;
    ok = m.waitForRequest(1, 30000);
    const long uiTid = long(gettid());
    const std::map<long, long> sleepsStart = clock.sleeps();
    const long uiSleepsStart = threadSleeps(uiTid);
    const double start = clock.seconds();
    const double uiStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    ok = ok && m.waitForRequest(kBlocksPerSweep + 1, 60000);
    SweepTime t{clock.seconds() - start, clockSeconds(CLOCK_THREAD_CPUTIME_ID) - uiStart};
    t.sleeps = ProgramClock::sleepsSince(sleepsStart, clock.sleeps());
    t.uiSleeps = threadSleeps(uiTid) - uiSleepsStart;
    return t;
}

void BM_SweepProcessorTimeThroughTheMainWindow(benchmark::State& state)
{
    Meter windowMeter;
    Meter bareMeter;
    if (!windowMeter.emulator.ok() || !bareMeter.emulator.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    windowMeter.emulator.setWirePace(true);
    bareMeter.emulator.setWirePace(true);
    ProgramClock clock;
    clock.exclude(windowMeter.threads());
    clock.exclude(bareMeter.threads());

    QTemporaryDir home;
    const QString savedWork = WorkFolder, savedIni = IniFileName;
    WorkFolder = home.path() + u'/';
    IniFileName = WorkFolder + QStringLiteral("Tarvel.ini");
    {
        MemIniFile ini;
        ini.setFileName(IniFileName);
        ini.setEncoding(MemIniFile::Encoding::Utf8Bom);
        ini.setText(QStringLiteral("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=2\r\n")
                        .arg(windowMeter.emulator.stablePath()));
        ini.updateFile();
    }
    LinkAlive = false;
    SweepTime windowTotal, bareTotal;
    int rounds = 0;
    {
        TForm1 w(nullptr, TForm1::Parts{});
        w.resize(1600, 1000);
        w.show();
        if (!bench::RunEventLoopUntil(
                [&] { return !w.TypePanel->text().isEmpty() && spectrumFrames(windowMeter.emulator) >= 1; }, 60000)) {
            state.SkipWithError("the main window did not start its sweeps");
            return;
        }
        TRQDeviceInterface device;
        emu::FakeOwner owner(device);
        owner.portName = bareMeter.emulator.portPath();
        owner.Start();
        if (!owner.WaitUntil([&] { return owner.identified >= 1 && owner.count("data") >= 1; }, 20000)) {
            state.SkipWithError("no identification of the baseline's meter");
            return;
        }
        for (auto _ : state) {
            for (int round = 0; round < kRounds; ++round) {
                bool ok = false;
                // The main window sweeps; the baseline's thread waits, parked,
                // so that its idle passes are not counted.
                device.RequestPause(false);
                const SweepTime windowSweep = oneSweep(windowMeter, clock, ok);
                device.ReleasePause();
                if (!ok) {
                    state.SkipWithError("a sweep of the main window did not end");
                    break;
                }
                w.ActionStop->Execute();
                w.FDevice->RequestPause(false);
                owner.SetStandingRequest(drSpectrum);
                const SweepTime bareSweep = oneSweep(bareMeter, clock, ok);
                owner.SetStandingRequest(drIdle);
                w.FDevice->ReleasePause();
                if (!ok) {
                    state.SkipWithError("a sweep of the baseline did not end");
                    break;
                }
                w.ActionRepScan->Execute();
                std::printf("round %d: main window %.1f ms a sweep (its user-interface thread %.1f ms; "
                            "%.1f sleeps a block, %.1f of them the user-interface thread's), "
                            "bare device thread %.1f ms (user-interface thread %.1f ms; %.1f sleeps a block, "
                            "%.1f of them the user-interface thread's)\n",
                            round + 1, windowSweep.program * 1e3, windowSweep.ui * 1e3,
                            double(windowSweep.sleeps) / kBlocksPerSweep, double(windowSweep.uiSleeps) / kBlocksPerSweep,
                            bareSweep.program * 1e3, bareSweep.ui * 1e3, double(bareSweep.sleeps) / kBlocksPerSweep,
                            double(bareSweep.uiSleeps) / kBlocksPerSweep);
                windowTotal += windowSweep;
                bareTotal += bareSweep;
                ++rounds;
            }
            state.SetIterationTime(windowTotal.program);
        }
        w.ActionStop->Execute();
        owner.Shutdown();
    }
    WorkFolder = savedWork;
    IniFileName = savedIni;
    if (rounds == 0)
        return;
    const double windowMs = windowTotal.program / rounds * 1e3;
    const double bareMs = bareTotal.program / rounds * 1e3;
    const double windowUiMs = windowTotal.ui / rounds * 1e3;
    const double bareUiMs = bareTotal.ui / rounds * 1e3;
    state.counters["window_cpu_ms_per_sweep"] = windowMs;
    state.counters["window_ui_thread_ms_per_sweep"] = windowUiMs;
    state.counters["bare_cpu_ms_per_sweep"] = bareMs;
    state.counters["window_sleeps_per_block"] = double(windowTotal.sleeps) / rounds / kBlocksPerSweep;
    state.counters["bare_sleeps_per_block"] = double(bareTotal.sleeps) / rounds / kBlocksPerSweep;
    state.counters["goal_ms"] = kGoalMs;
    state.counters["ratio_to_bare"] = bareMs > 0 ? windowMs / bareMs : 0;
    std::printf("processor time a sweep (platform %s, window %dx%d): main window %.1f ms (goal < %.0f ms), of it "
                "the user-interface thread %.1f ms; bare device thread %.1f ms (user-interface thread %.1f ms); "
                "main window less the bare thread %.1f ms\n",
                qPrintable(QGuiApplication::platformName()), 1600, 1000, windowMs, kGoalMs, windowUiMs, bareMs,
                bareUiMs, windowMs - bareMs);
}

} // namespace

BENCHMARK(BM_SweepProcessorTimeThroughTheMainWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

#endif
