// Every channel plan of an RQ-31 (type 120: 32 plan slots, a quarter of them
// empty, then the additional plan of every slot) read by the real device
// thread against the emulator paced at 19200 baud, as the identification
// sequence of the main window asks for them. Beside it, in interleaved
// rounds of the same run: the same requests sent by a bare client that only
// writes each frame and reads its answer, and the time that no program can
// beat, the bytes of every request and answer on the line (10 bits a byte)
// plus the 50 ms pause that precedes every plan read after the first. The
// goal: the device thread within 10 % of that limit.
#ifdef TARVEL_BENCH_EMULATOR

#include "FakeOwner.h"
#include "RqEmulator.h"
#include "RqProfiles.h"

#include "device/DeviceFrame.h"
#include "device/RQDeviceInterface.h"
#include "device/SerialComm.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr double kByteSeconds = 10.0 / 19200.0;
constexpr int kPacingMs = 50;

int doneCount(const emu::FakeOwner& owner)
{
    int n = 0;
    for (const QString& e : owner.events)
        n += e.startsWith(QLatin1String("done:")) ? 1 : 0;
    return n;
}

// Wire time and prescribed pauses of the frames and answers from index from.
double limitSeconds(const emu::RqEmulator& emulator, std::size_t framesFrom, std::size_t answersFrom)
{
    const auto frames = emulator.frames();
    const auto answers = emulator.answers();
    long bytes = 0;
    for (std::size_t i = framesFrom; i < frames.size(); ++i)
        bytes += long(frames[i].raw.size());
    for (std::size_t i = answersFrom; i < answers.size(); ++i)
        bytes += long(answers[i].bytes.size());
    const std::size_t commands = frames.size() - framesFrom;
    return double(bytes) * kByteSeconds + (commands > 0 ? double(commands - 1) * kPacingMs / 1000.0 : 0.0);
}

// The bare client: frame out, answer in, the 50 ms pause, nothing else.
double bareRound(TSerialComm& comm, int slotCount)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto next = start;
    std::vector<uint8_t> data;
    for (TDeviceCommand command : {dcPlanPoints, dcExtraPlan}) {
        for (int n = 1; n <= slotCount; ++n) {
            std::this_thread::sleep_until(next);
            const TDeviceFrame frame = TDeviceFrame::Make(command, QByteArray(1, char(n)));
            comm.Purge(pfRxClear);
            comm.Write(frame.bytes.constData(), unsigned(frame.size()));
            uint8_t header[kAnswerHeaderSize];
            if (comm.Read(header, kAnswerHeaderSize) != kAnswerHeaderSize)
                return -1;
            const unsigned length = TDeviceAnswerHeader::FromBytes(header).length;
            data.resize(length);
            if (comm.Read(data.data(), length) != length)
                return -1;
            next = clock::now() + std::chrono::milliseconds(kPacingMs);
        }
    }
    return std::chrono::duration<double>(clock::now() - start).count();
}

void BM_EveryPlanOfAnRq31AtWirePace(benchmark::State& state)
{
    // The device thread's meter and the bare client's meter, alike.
    emu::RqEmulator emulator;
    emu::RqEmulator bareMeter;
    if (!emulator.ok() || !bareMeter.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emu::ProfileResponder profile(emulator, emu::profileFor(120));
    emu::ProfileResponder bareProfile(bareMeter, emu::profileFor(120));
    emulator.setWirePace(true);
    bareMeter.setWirePace(true);
    const int slotCount = profile.plans().slotCount();

    TSerialComm bare;
    bare.SetPortName(bareMeter.portPath());
    bare.SetTimeoutReadInterval(1000);
    bare.SetTimeoutReadTotalMultiplier(200);
    bare.SetTimeoutReadTotalConstant(1500);
    bare.SetTimeoutWriteTotalMultiplier(250);
    bare.SetTimeoutWriteTotalConstant(1000);
    bare.Connect();

    TRQDeviceInterface device;
    emu::FakeOwner owner(device);
    owner.portName = emulator.portPath();
    int64_t doneAt = 0;
    owner.onJobDone = [&](int) { doneAt = emu::RqEmulator::NowMs(); };
    owner.Start();
    // The identification reads every plan once already.
    if (!owner.WaitUntil([&] { return owner.statuses.contains("Reading of device data is complete"); }, 60000)) {
        state.SkipWithError("no identification");
        return;
    }

    double deviceSum = 0, bareSum = 0, limitSum = 0;
    int rounds = 0;
    for (auto _ : state) {
        const double bareSeconds = bareRound(bare, slotCount);
        if (bareSeconds < 0) {
            state.SkipWithError("the bare client lost an answer");
            break;
        }
        owner.WaitRequestTaken(3000);
        const std::size_t frames = emulator.frames().size();
        const std::size_t answers = emulator.answers().size();
        const int done = doneCount(owner);
        owner.QueueRequests({drPlanPoints, drExtraPlans, drIdle});
        if (!owner.WaitUntil([&] { return doneCount(owner) >= done + 2; }, 60000)) {
            state.SkipWithError("the plan read did not end");
            break;
        }
        const auto all = emulator.frames();
        if (all.size() <= frames) {
            state.SkipWithError("nothing was read");
            break;
        }
        const double seconds = double(doneAt - all[frames].timeMs) / 1000.0;
        const double limit = limitSeconds(emulator, frames, answers);
        state.SetIterationTime(seconds);
        deviceSum += seconds;
        bareSum += bareSeconds;
        limitSum += limit;
        ++rounds;
        std::printf("round %d: device thread %.3f s, bare client %.3f s, wire and pauses %.3f s, ratio %.3f (goal <= 1.10)\n",
                    rounds, seconds, bareSeconds, limit, seconds / limit);
    }
    owner.Shutdown();
    if (rounds == 0)
        return;
    state.counters["device_s"] = deviceSum / rounds;
    state.counters["bare_s"] = bareSum / rounds;
    state.counters["limit_s"] = limitSum / rounds;
    state.counters["ratio"] = deviceSum / limitSum;
    std::printf("every plan of an RQ-31 (%d plan slots, requests 9 and 32): device thread %.3f s, bare client %.3f s, "
                "wire time and pauses %.3f s; ratio to the limit %.3f (goal <= 1.10), to the bare client %.3f\n",
                slotCount, deviceSum / rounds, bareSum / rounds, limitSum / rounds, deviceSum / limitSum,
                deviceSum / bareSum);
}

} // namespace

BENCHMARK(BM_EveryPlanOfAnRq31AtWirePace)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

#endif
