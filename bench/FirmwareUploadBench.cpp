// A firmware upload of 256 pages through the real loader window against the
// boot-loader emulator paced at 38400 baud, beside the time its bytes need on
// the line (every request, page frame and acknowledgement at 10 bits a byte:
// the limit no program can beat) and beside a bare responder that answers the
// same requests from prepared frames on the same emulator, in interleaved
// rounds. The meter drives the protocol, so what the loader adds is its own
// turn-around between a request and its page; the goal is within 10 % of
// the line.
#ifdef TARVEL_BENCH_EMULATOR

#include "BootEmulator.h"

#include "platform/MemIniFile.h"
#include "platform/SerialPort.h"
#include "platform/ThreadBase.h"
#include "tools/BootImage.h"
#include "tools/ProgForm.h"
#include "tools/ShowMsg.h"

#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 256;
constexpr int kBaud = 38400;

int pageSize()
{
    const int v = qEnvironmentVariableIntValue("TARVEL_BENCH_PAGE_SIZE");
    return v >= 8 && v % 2 == 0 ? v : 264;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The bare responder: reads the requests straight off the port and writes
// the prepared page frames. Seconds from switching the meter on to the
// acknowledgement of the last page; negative on failure.
double bareUpload(emu::BootEmulator& boot, const TBootImage& image)
{
    serial::SerialPort port;
    if (!port.open(boot.portPath()) || !port.applySettings(*serial::parseModeText(QStringLiteral("38400,n,8,1"))))
        return -1;
    std::vector<QByteArray> frames;
    for (int k = 0; k < image.PageCount(); ++k)
        frames.push_back(BuildPageFrame(image, std::uint16_t(k)));
    QByteArray rx;
    const auto start = Clock::now();
    boot.powerOn();
    for (;;) {
        std::uint8_t buf[256];
        const serial::IoResult r = port.read(buf, sizeof buf, 30000, -1);
        if (r.count == 0)
            return -1;
        rx.append(reinterpret_cast<const char*>(buf), qsizetype(r.count));
        while (rx.size() >= 12) {
            const qsizetype at = rx.indexOf(char(0x55));
            if (at < 0) {
                rx.clear();
                break;
            }
            rx.remove(0, at);
            if (rx.size() < 12)
                break;
            const TBootFrame f = TBootFrame::readFrom(reinterpret_cast<const std::uint8_t*>(rx.constData()));
            if (!f.CrcMatches()) {
                rx.remove(0, 1);
                continue;
            }
            rx.remove(0, 12);
            if (f.Type == bftPageRequest && f.PageNumber() < int(frames.size()))
                port.write(frames[size_t(f.PageNumber())].constData(), size_t(frames[0].size()), 5000);
            else if (f.Type == bftPageAcknowledged && f.PageNumber() == image.PageCount() - 1)
                return seconds(start);
        }
    }
}

// The same through the loader window: Start, the switch-off prompt answered,
// the port opened; then the meter is switched on and the run goes to its end.
double loaderUpload(emu::BootEmulator& boot, const QString& folder, const QString& imagePath)
{
    MemIniFile settings;
    settings.writeString(QStringLiteral("Common"), QStringLiteral("FileName"), imagePath);
    QStringList messages;
    TFirmwareLoaderServices s;
    s.settings = &settings;
    s.mainPortName = boot.portPath();
    s.portLister = [] { return QStringList(); };
    s.askYesNo = [](const QString&) { return true; };
    s.showMessage = [&](const QString& text) { messages << text; };
    s.programFolder = folder;
    TFormProgFrm form(nullptr, s);
    form.show();
    form.BitBtn1->click();
    const auto promptShown = [] {
        const TShowMsgFrm* prompt = ShowMsgFrm.data();
        return prompt != nullptr && prompt->isVisible();
    };
    if (!PumpedWait(promptShown, 10000))
        return -1;
    // The run goes on in an event loop of its own, as inside the modal
    // window: it sleeps until the next event, which a test's polling wait
    // would not.
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!form.RunActive())
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    boot.powerOn();
    check.start();
    loop.exec();
    const double t = seconds(start);
    if (form.RunActive())
        return -1;
    if (messages.size() != 1 || !messages[0].startsWith(QStringLiteral("Loading is successfully completed!")))
        return -1;
    return t;
}

void BM_FirmwareUploadAtWirePace(benchmark::State& state)
{
    const int rounds = int(state.range(0));
    emu::BootEmulator boot;
    QTemporaryDir dir;
    if (!boot.ok() || !dir.isValid()) {
        state.SkipWithError("no pseudo-terminal or folder");
        return;
    }
    emu::BootImageParams params;
    params.pageCount = kPages;
    params.pageSize = pageSize();
    const QByteArray bytes = emu::BuildBootImage(params);
    const QString imagePath = dir.filePath(QStringLiteral("rq32.bsk"));
    QFile f(imagePath);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the image");
        return;
    }
    f.close();
    const TBootImage image = ParseBootImage(bytes);
    boot.setImage(params);
    boot.setIdentity(emu::CompatibleIdentity(params));
    boot.setWirePace(kBaud);

    const double wireBytes = double(kPages) * (12 + (params.pageSize + 6) + 12);
    const double wire = wireBytes * 10.0 / kBaud;
    std::vector<double> bare, loader;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            const double b = bareUpload(boot, image);
            const double l = loaderUpload(boot, dir.path() + u'/', imagePath);
            if (b < 0 || l < 0) {
                state.SkipWithError("an upload did not complete");
                return;
            }
            bare.push_back(b);
            loader.push_back(l);
            std::printf("round %d: bare %.3f s, loader %.3f s\n", r + 1, b, l);
            std::fflush(stdout);
        }
        state.SetIterationTime(median(loader));
    }
    const double m = median(loader);
    const double b = median(bare);
    state.counters["loader_s"] = m;
    state.counters["bare_s"] = b;
    state.counters["wire_s"] = wire;
    state.counters["ratio_wire"] = m / wire;
    state.counters["ratio_bare"] = m / b;
    std::printf("upload of %d pages of %d bytes at %d baud: loader %.3f s, bare responder %.3f s, wire %.3f s\n",
                kPages, params.pageSize, kBaud, m, b, wire);
    std::printf("ratio loader/wire %.3f (goal <= 1.10), loader/bare %.3f, bare/wire %.3f\n", m / wire, m / b,
                b / wire);
}

} // namespace

BENCHMARK(BM_FirmwareUploadAtWirePace)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

#endif
