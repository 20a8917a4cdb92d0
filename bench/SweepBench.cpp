// One full spectrum sweep from 5 to 900 MHz against the emulator paced at
// 19200 baud, beside the time its bytes need on the line at that rate (10
// bits a byte, every request and every answer): the limit no program can
// beat. The scan commands are not paced, so what is left is the program's
// own turn-around between an answer and the next request:
//  - the bare device thread with a stand-in owner;
//  - the real main window scanning continuously (its handlers store and
//    paint every block), goal: within 1.02 x the wire time.
#ifdef TARVEL_BENCH_EMULATOR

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

#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// Bytes of one full sweep on the line: 56 requests of 11 bytes, and their
// answers of a 4-byte header and 2 + 16 bytes a MHz.
double wireSecondsOfFullSweep()
{
    long bytes = 0;
    for (int pos = 40; pos <= 7200;) {
        const int count = std::min(7200 + 1 - pos, 128);
        const int first = pos / 8;
        const int end = first + count / 8 + (count % 8 ? 1 : 0);
        bytes += 11 + 4 + 2 + 16L * (end - first);
        pos += count;
    }
    return double(bytes) * 10.0 / 19200.0;
}

int doneCount(const emu::FakeOwner& owner)
{
    int n = 0;
    for (const QString& e : owner.events)
        n += e.startsWith(QLatin1String("done:")) ? 1 : 0;
    return n;
}

void BM_FullSweepAtWirePace(benchmark::State& state)
{
    emu::RqEmulator emulator;
    if (!emulator.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emu::ProfileResponder profile(emulator, emu::profileFor(24));
    emu::ScanResponder scan(emulator);
    emulator.setWirePace(true);
    TRQDeviceInterface device;
    emu::FakeOwner owner(device);
    owner.portName = emulator.portPath();
    owner.Start();
    if (!owner.WaitUntil([&] { return owner.identified >= 1 && owner.count("data") >= 1; }, 20000)) {
        state.SkipWithError("no identification");
        return;
    }
    owner.SetStandingRequest(drSpectrum);
    // Timed from the end of one sweep to the end of the next, so that the
    // idle pause before the first block is not counted.
    if (!owner.WaitUntil([&] { return doneCount(owner) >= 2; }, 30000)) {
        state.SkipWithError("the first sweep did not end");
        return;
    }
    const double limit = wireSecondsOfFullSweep();
    double last = 0;
    for (auto _ : state) {
        const int done = doneCount(owner);
        const auto start = std::chrono::steady_clock::now();
        if (!owner.WaitUntil([&] { return doneCount(owner) > done; }, 30000)) {
            state.SkipWithError("a sweep did not end");
            break;
        }
        last = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(last);
    }
    owner.Shutdown();
    state.counters["sweep_s"] = last;
    state.counters["wire_limit_s"] = limit;
    state.counters["ratio"] = last / limit;
    std::printf("full sweep 5..900 MHz: %.3f s, wire limit at 19200 baud: %.3f s, ratio %.3f\n", last, limit,
                last / limit);
}

void BM_FullSweepThroughTheMainWindow(benchmark::State& state)
{
    emu::RqEmulator emulator;
    if (!emulator.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emu::ProfileResponder profile(emulator, emu::profileFor(24));
    emu::ScanResponder scan(emulator);
    emulator.setWirePace(true);
    QTemporaryDir home;
    const QString savedWork = WorkFolder, savedIni = IniFileName;
    WorkFolder = home.path() + u'/';
    IniFileName = WorkFolder + QStringLiteral("Tarvel.ini");
    {
        MemIniFile ini;
        ini.setFileName(IniFileName);
        ini.setEncoding(MemIniFile::Encoding::Utf8Bom);
        ini.setText(QStringLiteral("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=2\r\n")
                        .arg(emulator.stablePath()));
        ini.updateFile();
    }
    LinkAlive = false;
    double last = 0;
    const double limit = wireSecondsOfFullSweep();
    {
        TForm1 w(nullptr, TForm1::Parts{});
        w.resize(1231, 581);
        w.show();
        // The spectrum requests' arrival times; a sweep is 56 of them.
        auto spectrumFrames = [&] {
            std::vector<int64_t> times;
            for (const auto& f : emulator.frames())
                if (f.command == dcSpectrum)
                    times.push_back(f.timeMs);
            return times;
        };
        if (!PumpedWait([&] { return !w.TypePanel->text().isEmpty() && spectrumFrames().size() >= 56; }, 60000)) {
            state.SkipWithError("the main window did not start its sweeps");
            return;
        }
        for (auto _ : state) {
            emulator.clearRecords();
            // From the first block of one sweep to the first of the next.
            if (!PumpedWait([&] { return spectrumFrames().size() >= 57; }, 60000)) {
                state.SkipWithError("a sweep did not end");
                break;
            }
            const std::vector<int64_t> t = spectrumFrames();
            last = double(t[56] - t[0]) / 1000.0;
            state.SetIterationTime(last);
        }
        w.ActionStop->Execute();
    }
    WorkFolder = savedWork;
    IniFileName = savedIni;
    state.counters["sweep_s"] = last;
    state.counters["wire_limit_s"] = limit;
    state.counters["ratio"] = last / limit;
    state.counters["goal"] = 1.02;
}

} // namespace

BENCHMARK(BM_FullSweepAtWirePace)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSweepThroughTheMainWindow)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

#endif
