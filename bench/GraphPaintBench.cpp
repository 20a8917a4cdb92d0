// Painting of the spectrum graph on the emulator's own spectrum (a noise
// floor with the carriers of the channel table, as a meter sends it):
//  - a full paint of 7161 points into a 1920 x 1080 image beside a bare
//    QPainter::drawPolyline of the same points, interleaved round by round;
//    goal: the full paint within 1.5 x the bare polyline;
//  - a sweep's worth of block repaints through the real main window (56
//    blocks handed to its status and spectrum handlers as the device thread
//    hands them, each block's status text and progress with it, each block
//    and its status painted before the next comes, as at the meter's pace)
//    beside one full repaint of the graph, interleaved; goal: the 56 block
//    repaints with their status work together under one full paint.
#ifdef TARVEL_BENCH_EMULATOR

#include "RqScan.h"

#include "displays/ChannelTable.h"
#include "device/DeviceGlobals.h"
#include "displays/GraphScreen.h"
#include "device/RQDeviceInterface.h"
#include "platform/GlobalTexts.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"
#include "platform/TextFormat.h"
#include "shell/MainFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

void loadTable0()
{
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& dir : {app + QStringLiteral("/TvSystems"), app + QStringLiteral("/../TvSystems"),
                               QString::fromLocal8Bit(qgetenv("TARVEL_SOURCE_DIR")) + QStringLiteral("/data/TvSystems")}) {
        const QString f = TvSystemFileName(dir, 0);
        if (QFileInfo::exists(f)) {
            FreqAndChannTable().LoadFile(f);
            return;
        }
    }
}

// The channels on the emulator's cable, as the scan tests measure them.
std::vector<emu::ScanChannel> emulatorChannels()
{
    return emu::ScanResponder::defaultChannels();
}

// The sweep as the meter sends it: 0.1 dBuV for FreqIndex 40 .. 7200.
std::vector<uint16_t> emulatorSweep()
{
    const auto channels = emulatorChannels();
    std::vector<uint16_t> levels;
    for (int k = Spectrum::kFreqIndexMin; k <= Spectrum::kFreqIndexMax; ++k)
        levels.push_back(emu::ScanResponder::spectrumAt(channels, k, 0));
    return levels;
}

double elapsedUs(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1000.0;
}

void report(benchmark::State& state, const char* what, double us, const char* baseWhat, double baseUs, double goal)
{
    const double ratio = baseUs > 0 ? us / baseUs : 0;
    state.counters[what] = us;
    state.counters[baseWhat] = baseUs;
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
}

void BM_GraphFullPaintBesideBarePolyline(benchmark::State& state)
{
    UIFontName = QStringLiteral("DejaVu Sans");
    loadTable0();
    int atten = 0;
    DisplayDeviceLink link;
    link.dataAtten = [&] { return atten; };
    link.scanNext = [] { return 40; };
    link.setScanRange = [](float, float) {};
    TGraphDisplay graph(nullptr, link, false);
    graph.resize(1920, 1080);
    graph.FChanNamesOn = true;
    const std::vector<uint16_t> sweep = emulatorSweep();
    for (std::size_t i = 0; i < sweep.size(); ++i)
        graph.FData.FSpectrum[i] = sweep[i];
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&image);
        graph.DrawGraph(p, graph.rect()); // the layout cache warm, as after the first paint
    }
    std::vector<QPoint> pts;
    CurvePoints(graph.FData, graph.Frame(), 0, 0, Spectrum::kPoints - 1, pts);
    QPen pen(graph.FLineColor);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);

    double graphUs = 0, polyUs = 0;
    long rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            QPainter p(&image);
            graph.DrawGraph(p, graph.rect());
        }
        const double g = elapsedUs(t);
        t.restart();
        {
            QPainter p(&image);
            p.setPen(pen);
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        }
        const double b = elapsedUs(t);
        benchmark::DoNotOptimize(image.constBits());
        graphUs += g;
        polyUs += b;
        ++rounds;
        state.SetIterationTime(g / 1e6);
    }
    if (rounds > 0)
        report(state, "full_paint_us", graphUs / double(rounds), "bare_polyline_us", polyUs / double(rounds), 1.5);
}
BENCHMARK(BM_GraphFullPaintBesideBarePolyline)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The status bar paints a change at most so often; the meter hands a block
// about every 140 ms, so each block's status is painted. The benchmark hands
// the blocks at once one after the other: the paint rate is lifted so that
// the status work stays what it is at the meter's pace.
void PaceStatusAsAtTheMeter(TForm1& w)
{
    w.StatusLine().SetInterval(0);
}

void BM_SweepOfBlockRepaintsBesideAFullPaint(benchmark::State& state)
{
    QTemporaryDir home;
    const QString savedWork = WorkFolder, savedIni = IniFileName;
    WorkFolder = home.path() + u'/';
    IniFileName = WorkFolder + QStringLiteral("Tarvel.ini");
    LinkAlive = false;
    {
        TForm1::Parts parts;
        parts.deviceThread = false;
        TForm1 w(nullptr, parts);
        w.resize(1231, 581);
        w.show();
        QApplication::processEvents();
        TGraphDisplay* g = w.FGraphDisplay;
        g->FChanNamesOn = true;
        const std::vector<uint16_t> sweep = emulatorSweep();
        // The answers' level bytes, little-endian, block by block.
        std::vector<uint8_t> bytes;
        for (uint16_t v : sweep) {
            bytes.push_back(uint8_t(v & 0xFF));
            bytes.push_back(uint8_t(v >> 8));
        }
        // The statuses of the blocks, as the device thread words them.
        const auto mhz = [](int freqIndex) {
            return TextFormat::FormatFloat(QStringLiteral("###0.0##"), freqIndex / 8.0,
                                           TextFormat::SystemDecimalSeparator());
        };
        std::vector<TDeviceStatus> statuses;
        for (int start = Spectrum::kFreqIndexMin; start <= Spectrum::kFreqIndexMax; start += Spectrum::kBlockSize) {
            const int count = std::min(Spectrum::kBlockSize, Spectrum::kFreqIndexMax + 1 - start);
            TDeviceStatus s;
            s.Text = TxtScanning + QLatin1Char(' ') + mhz(start) + QLatin1Char('-') + mhz(start + count) +
                     QLatin1Char(' ') + TxtMHz;
            s.PortName = QStringLiteral("/dev/ttyUSB0");
            s.Progress = (start - Spectrum::kFreqIndexMin) * 100 / (Spectrum::kFreqIndexMax - Spectrum::kFreqIndexMin);
            statuses.push_back(s);
        }
        // In the device thread's order: a block, then the status of the
        // next one (after the last block, the first of the next sweep).
        auto fullSweep = [&] {
            std::size_t block = 0;
            for (int start = Spectrum::kFreqIndexMin; start <= Spectrum::kFreqIndexMax; start += Spectrum::kBlockSize) {
                const int count = std::min(Spectrum::kBlockSize, Spectrum::kFreqIndexMax + 1 - start);
                // The blocks come slower than the status bar's paint rate:
                // every block's status is painted, as it is at the meter's pace.
                PaceStatusAsAtTheMeter(w);
                w.OnSpectrumChunk(start, bytes.data() + 2 * (start - Spectrum::kFreqIndexMin), count, 0);
                block = (block + 1) % statuses.size();
                w.OnStatus(&statuses[block]);
                // The block's paint, before the next block comes: the status
                // line puts in what is pending, then the window paints.
                while (w.StatusLine().Pending())
                    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                QApplication::processEvents();
            }
        };
        w.OnStatus(&statuses[0]);
        fullSweep();
        g->repaint();
        double blocksUs = 0, fullUs = 0;
        long rounds = 0;
        for (auto _ : state) {
            QElapsedTimer t;
            t.start();
            fullSweep();
            const double b = elapsedUs(t);
            t.restart();
            g->repaint();
            const double f = elapsedUs(t);
            blocksUs += b;
            fullUs += f;
            ++rounds;
            state.SetIterationTime(b / 1e6);
        }
        if (rounds > 0)
            report(state, "sweep_of_56_block_repaints_us", blocksUs / double(rounds), "one_full_paint_us",
                   fullUs / double(rounds), 1.0);
    }
    WorkFolder = savedWork;
    IniFileName = savedIni;
}
BENCHMARK(BM_SweepOfBlockRepaintsBesideAFullPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

#endif
