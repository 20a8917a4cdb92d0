// Listing and reading every Data Logger page of a meter by the real device
// thread against the emulator paced at 19200 baud: the channel page list,
// every channel page with its digital values, the spectrum page list and
// every spectrum page, as the Data Logger window asks for them one after the
// other.
//
// Beside it, in interleaved rounds of the same run, the baseline: the same
// exchanges made by a bare client straight on a second emulator's
// pseudo-terminal, which writes each request 50 ms after the previous answer
// (the pause every one of these commands must keep) and does nothing else.
// Both are also set against the figure no program can beat: every byte of
// every request and answer on the line at 19200 baud (10 bits a byte) plus
// the 50 ms pauses. The goal is the program within 10 % of that figure.
#ifdef TARVEL_BENCH_EMULATOR

#include "BenchEventLoop.h"
#include "FakeOwner.h"
#include "LoggerWindow.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "datalogger/NBListForm.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <tuple>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <algorithm>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint8_t kType = 120;     // channel pages with digital values, and spectrum pages
constexpr int kRounds = 2;
constexpr double kPauseSeconds = 0.050;
constexpr double kSecondsPerByte = 10.0 / 19200.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One exchange: the request frame and the size of its whole answer.
struct Step {
    QByteArray frame;
    int answerBytes = 0;
};

QByteArray frameOf(uint8_t command, const QByteArray& params)
{
    QByteArray f;
    const int length = int(params.size()) + 2;
    f.append(char(0x55));
    f.append(char(0x01));
    f.append(char(length & 0xFF));
    f.append(char(length >> 8));
    f.append(char(command));
    f.append(params);
    uint8_t x = 0;
    for (int i = 1; i < f.size(); ++i)
        x ^= uint8_t(f.at(i));
    f.append(char(x));
    return f;
}

QByteArray pageAndRange(int page, int first, int end)
{
    QByteArray p;
    for (int v : {page, first & 0xFF, first >> 8, end & 0xFF, end >> 8})
        p.append(char(v));
    return p;
}

// What the Data Logger window has the meter do, worked out from the pages
// the emulator holds (not from the program).
std::vector<Step> stepsOf(const emu::DeviceProfile& profile)
{
    std::vector<Step> steps;
    const emu::LoggerChanPages chan = emu::LoggerResponder::defaultChanPages(profile);
    const emu::LoggerSpecPages spec = emu::LoggerResponder::defaultSpecPages(profile);
    for (int n = 1; n <= profile.loggerPages + 1; ++n)
        steps.push_back({frameOf(0x12, QByteArray(1, char(n))), 4 + 38});
    for (const auto& [n, page] : chan) {
        const int points = uint8_t(page.header.at(0));
        steps.push_back({frameOf(0x08, QByteArray(1, char(n))), 4 + 2 + 35 + 3 * points});
        if (profile.digitalPageValues)
            steps.push_back({frameOf(0x22, QByteArray(1, char(n))), 4 + 3 + int(page.digital.size())});
    }
    if (!profile.spectrumPages)
        return steps;
    for (int n = 1; n <= 111; ++n)
        steps.push_back({frameOf(0x13, QByteArray(1, char(n))), 4 + 30});
    for (const auto& [n, page] : spec) {
        for (int pos = page.fmin; pos <= page.fmax;) {
            const int c = std::min(page.fmax + 1 - pos, 20);
            steps.push_back({frameOf(0x0A, pageAndRange(n, pos, pos + c)), 4 + 10 * c + 2});
            pos += c;
        }
    }
    return steps;
}

double wireAndPauses(const std::vector<Step>& steps)
{
    double bytes = 0;
    for (const Step& s : steps)
        bytes += double(s.frame.size() + s.answerBytes);
    return bytes * kSecondsPerByte + kPauseSeconds * double(steps.size() - 1);
}

// The bare client: a raw pseudo-terminal, each request 50 ms after the end
// of the previous answer, each answer read to its last byte.
class BareClient {
public:
    explicit BareClient(const QString& path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, B19200);
        ::tcsetattr(m_fd, TCSANOW, &t);
    }
    ~BareClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }

    // Seconds for all steps; negative when an answer did not come whole.
    double run(const std::vector<Step>& steps)
    {
        const auto start = Clock::now();
        Clock::time_point next = start;
        for (const Step& s : steps) {
            std::this_thread::sleep_until(next);
            ::tcflush(m_fd, TCIFLUSH);
            if (::write(m_fd, s.frame.constData(), size_t(s.frame.size())) != s.frame.size())
                return -1;
            if (!readBytes(s.answerBytes))
                return -1;
            next = Clock::now() + std::chrono::milliseconds(50);
        }
        return secondsSince(start);
    }

private:
    bool readBytes(int count)
    {
        char buf[512];
        int got = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (got < count) {
            pollfd p{m_fd, POLLIN, 0};
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0 || ::poll(&p, 1, left) <= 0)
                return false;
            const ssize_t n = ::read(m_fd, buf, size_t(std::min<int>(count - got, int(sizeof buf))));
            if (n > 0)
                got += int(n);
        }
        return true;
    }

    int m_fd = -1;
};

void BM_LoggerListAndReadAllPagesAtWirePace(benchmark::State& state)
{
    const emu::DeviceProfile profile = emu::profileFor(kType);
    const std::vector<Step> steps = stepsOf(profile);
    const double limit = wireAndPauses(steps);

    // The program's meter.
    emu::RqEmulator emulator;
    // The bare client's meter.
    emu::RqEmulator bareEmulator;
    if (!emulator.ok() || !bareEmulator.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emu::ProfileResponder identity(emulator, profile);
    emu::ScanResponder scan(emulator);
    emu::LoggerResponder logger(emulator, profile);
    emu::LoggerResponder bareLogger(bareEmulator, profile);
    bareEmulator.setDeviceType(kType);
    emulator.setWirePace(true);
    bareEmulator.setWirePace(true);
    BareClient bare(bareEmulator.portPath());
    if (!bare.ok()) {
        state.SkipWithError("cannot open the bare client's port");
        return;
    }

    TRQDeviceInterface device;
    emu::FakeOwner owner(device);
    owner.portName = emulator.portPath();
    owner.Start();
    const auto ready = [&] {
        return owner.identified >= 1 && owner.count("data") >= 1 &&
               owner.events.lastIndexOf("status:Stop") > owner.events.lastIndexOf("data");
    };
    if (!owner.WaitUntil(ready, 30000)) {
        state.SkipWithError("no identification");
        return;
    }
    owner.WaitRequestTaken(3000);
    emu::LoggerWindow window(device);
    window.Install();

    // The window's jobs one after the other, each asked for in the
    // completion of the one before, as a user reading page after page.
    std::deque<std::function<void()>> jobs;
    bool finished = false;
    const auto next = [&] {
        if (jobs.empty()) {
            finished = true;
            return;
        }
        const std::function<void()> job = jobs.front();
        jobs.pop_front();
        job();
    };
    window.onDone = [&](int) { next(); };
    const auto programRound = [&]() -> double {
        finished = false;
        jobs.clear();
        jobs.push_back([&] {
            for (const auto& entry : device.FChanPages) {
                const int n = entry.first;
                jobs.push_back([&window, n] { window.AskPage(drChanLoggerPage, n); });
            }
            jobs.push_back([&window] { window.AskList(drSpecLoggerHeaders); });
            jobs.push_back([&] {
                for (const auto& [n, page] : device.FSpecPages) {
                    const int number = n;
                    const double from = page.FMin;
                    const double to = page.FMax;
                    jobs.push_back([&window, number, from, to] { window.AskPage(drSpecLoggerPage, number, from, to); });
                }
                next();
            });
            next();
        });
        emulator.clearRecords();
        const auto start = Clock::now();
        window.AskList(drChanLoggerHeaders);
        if (!owner.WaitUntil([&] { return finished; }, 300000))
            return -1;
        const double seconds = secondsSince(start);
        // The program asked exactly what the baseline asks.
        return emulator.frames().size() == steps.size() ? seconds : -2;
    };

    double program = 0;
    double baseline = 0;
    for (auto _ : state) {
        program = 0;
        baseline = 0;
        for (int round = 0; round < kRounds; ++round) {
            const double b = bare.run(steps);
            const double p = programRound();
            if (b < 0 || p < 0) {
                state.SkipWithError(p == -2 ? "the program asked other exchanges" : "a round did not end");
                window.Release();
                owner.Shutdown();
                return;
            }
            std::printf("round %d: baseline %.3f s, program %.3f s\n", round + 1, b, p);
            baseline += b / kRounds;
            program += p / kRounds;
        }
        state.SetIterationTime(program);
    }
    window.Release();
    owner.Shutdown();
    state.counters["exchanges"] = double(steps.size());
    state.counters["program_s"] = program;
    state.counters["baseline_s"] = baseline;
    state.counters["wire_and_pauses_s"] = limit;
    state.counters["ratio_to_wire"] = program / limit;
    state.counters["ratio_to_baseline"] = program / baseline;
    std::printf("Data Logger, %zu exchanges: program %.3f s, bare client %.3f s, wire + pauses %.3f s\n",
                steps.size(), program, baseline, limit);
    std::printf("ratio program / (wire + pauses) %.3f (goal <= 1.10), program / bare client %.3f\n",
                program / limit, program / baseline);
}

// ---- the real Data Logger window: the gaps between its exchanges ------------
//
// The real Data Logger window lists the channel pages (113 header requests),
// turns to the spectrum tab (111 header requests) and reads the spectrum page
// of the whole range (45 blocks), through the device thread with the link's
// own timing: its handlers hand out the requests, its status panel shows
// every exchange's progress. What it must keep between two exchanges of one
// job is the 50 ms pause from the end of an answer to the next request, and
// no more. Each gap is measured as the meter sees it (from the last byte of
// an answer to the last byte of the next request), beside the gaps of the
// bare client's same exchanges in interleaved rounds. Goal: the window's
// mean gap within 1 ms of the 50 ms pause.

struct Gaps {
    std::vector<double> all;
    void add(const emu::RqEmulator& e, std::size_t from, std::size_t to)
    {
        const auto frames = e.frames();
        const auto answers = e.answers();
        for (std::size_t i = from; i + 1 < to && i + 1 < frames.size() && i < answers.size(); ++i)
            all.push_back(double(frames[i + 1].timeMs - answers[i].timeMs));
    }
    double mean() const
    {
        double m = 0;
        for (double v : all)
            m += v / double(all.size());
        return m;
    }
    double max() const { return all.empty() ? 0 : *std::max_element(all.begin(), all.end()); }
};

void BM_LoggerWindowGapsBetweenExchanges(benchmark::State& state)
{
    const emu::DeviceProfile profile = emu::profileFor(kType);
    const std::vector<Step> steps = stepsOf(profile);

    emu::RqEmulator emulator;
    emu::RqEmulator bareEmulator;
    if (!emulator.ok() || !bareEmulator.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    emu::ProfileResponder identity(emulator, profile);
    emu::ScanResponder scan(emulator);
    emu::LoggerResponder logger(emulator, profile);
    emu::LoggerResponder bareLogger(bareEmulator, profile);
    bareEmulator.setDeviceType(kType);
    emulator.setWirePace(true);
    bareEmulator.setWirePace(true);
    BareClient bare(bareEmulator.portPath());
    if (!bare.ok()) {
        state.SkipWithError("cannot open the bare client's port");
        return;
    }

    TRQDeviceInterface device;
    emu::FakeOwner owner(device);
    owner.portName = emulator.portPath();
    owner.Start();
    const auto ready = [&] {
        return owner.identified >= 1 && owner.count("data") >= 1 &&
               owner.events.lastIndexOf("status:Stop") > owner.events.lastIndexOf("data");
    };
    if (!owner.WaitUntil(ready, 30000)) {
        state.SkipWithError("no identification");
        return;
    }
    MaxLoggerPages = owner.maxLoggerPages;
    const bool savedUnattended = UnattendedStore;
    UnattendedStore = false;
    {
        // The window as the main window's command makes it.
        TNBListOptions o;
        o.ModelText = [&owner] { return owner.modelText; };
        o.Notify = [](QWidget*, const QString&) {};
        o.ShowError = [](QWidget*, const QString&) {};
        o.AskYesNo = [](QWidget*, const QString&) { return false; };
        const auto saved = std::make_tuple(device.OnNeedRequest, device.OnJobDone, device.OnConnectionLost,
                                           device.OnStatusChanged);
        TNBList w(nullptr, o, &device, &device.FPlans, &device.FSpecPages, &device.FChanPages);
        NBList = &w;
        device.OnNeedRequest = [&w](TDeviceRequestBlock* b) { w.OnListRequest(b); };
        device.OnConnectionLost = [&w](int zero) { w.OnLinkLost(zero); };
        device.OnJobDone = [&w](int item) { w.OnListsRead(item); };
        owner.WaitRequestTaken(3000);
        w.resize(893, 566);
        w.show();
        const auto idle = [&](QTreeWidget* list) {
            return [&w, list] {
                return w.FExchange.Idle() && w.FExchange.CurrentPhase() != TLoggerExchange::Phase::List &&
                       list->topLevelItemCount() > 0;
            };
        };
        // One job of the window: what it asks from the action on, until it
        // is idle again; its gaps are counted.
        Gaps program;
        const auto job = [&](const std::function<void()>& action, QTreeWidget* list) {
            const std::size_t from = emulator.frames().size();
            action();
            const bool done = bench::RunEventLoopUntil(idle(list), 120000);
            program.add(emulator, from, emulator.frames().size());
            return done;
        };
        const auto selectRow = [](QTreeWidget* list, int key) {
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list->topLevelItem(i);
                if (item->text(0) == QString::number(key)) {
                    list->clearSelection();
                    list->setCurrentItem(item);
                }
            }
        };
        if (!bench::RunEventLoopUntil(idle(w.ListView), 60000)) {
            state.SkipWithError("the window did not read its list");
        } else {
            Gaps baseline;
            int rounds = 0;
            for (auto _ : state) {
                for (int round = 0; round < kRounds; ++round) {
                    bareEmulator.clearRecords();
                    if (bare.run(steps) < 0) {
                        state.SkipWithError("the bare client's round did not end");
                        break;
                    }
                    Gaps b;
                    b.add(bareEmulator, 0, bareEmulator.frames().size());
                    baseline.all.insert(baseline.all.end(), b.all.begin(), b.all.end());
                    emulator.clearRecords();
                    const std::size_t before = program.all.size();
                    // The spectrum pages are read anew with every list of them.
                    const bool ok = job([&] { w.PageControl1->setCurrentIndex(1); }, w.SpListView) &&
                                    job([&] { selectRow(w.SpListView, 2); }, w.SpListView) &&
                                    job([&] { w.PageControl1->setCurrentIndex(0); }, w.ListView);
                    if (!ok) {
                        state.SkipWithError("a job of the window did not end");
                        break;
                    }
                    Gaps p;
                    p.all.assign(program.all.begin() + std::ptrdiff_t(before), program.all.end());
                    std::printf("round %d: window %zu gaps, mean %.2f ms, max %.0f; bare client %zu gaps, "
                                "mean %.2f ms, max %.0f\n",
                                round + 1, p.all.size(), p.mean(), p.max(), b.all.size(), b.mean(), b.max());
                    ++rounds;
                }
                state.SetIterationTime(program.mean() / 1000.0);
            }
            if (rounds > 0) {
                const double pause = kPauseSeconds * 1000;
                state.counters["window_gap_ms"] = program.mean();
                state.counters["bare_gap_ms"] = baseline.mean();
                state.counters["pause_ms"] = pause;
                state.counters["window_over_pause_ms"] = program.mean() - pause;
                std::printf("Data Logger window, %zu gaps: mean %.2f ms (%.2f ms over the %.0f ms pause, goal <= 1), "
                            "bare client %zu gaps: mean %.2f ms\n",
                            program.all.size(), program.mean(), program.mean() - pause, pause, baseline.all.size(),
                            baseline.mean());
            }
        }
        w.hide();
        device.OnNeedRequest = std::get<0>(saved);
        device.OnJobDone = std::get<1>(saved);
        device.OnConnectionLost = std::get<2>(saved);
        device.OnStatusChanged = std::get<3>(saved);
        NBList = nullptr;
    }
    UnattendedStore = savedUnattended;
    owner.Shutdown();
}

} // namespace

BENCHMARK(BM_LoggerListAndReadAllPagesAtWirePace)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LoggerWindowGapsBetweenExchanges)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

#endif
