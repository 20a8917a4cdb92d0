// Painting of the spectrum graph into a 1920 x 1080 image: a full paint of
// 7161 points and the strip repaint after one 128-point block, each beside a
// bare QPainter::drawPolyline of the same points. The display should stay
// within twice the bare polyline's time.
#include "displays/ChannelTable.h"
#include "displays/GraphScreen.h"
#include "platform/ProgramState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <memory>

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

struct Fixture {
    int atten = 0;
    int scanNext = 40;
    std::unique_ptr<TGraphDisplay> graph;
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    Fixture()
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        loadTable0();
        DisplayDeviceLink link;
        link.dataAtten = [this] { return atten; };
        link.scanNext = [this] { return scanNext; };
        link.setScanRange = [](float, float) {};
        graph = std::make_unique<TGraphDisplay>(nullptr, link, false);
        graph->resize(1920, 1080);
        graph->FChanNamesOn = true;
        unsigned seed = 1;
        for (auto& v : graph->FData.FSpectrum) {
            seed = seed * 1103515245u + 12345u;
            v = 150 + static_cast<int>((seed >> 16) % 80);
        }
        for (int c = 0; c < FreqAndChannTable().FChanCount(); ++c) {
            const int f = FreqAndChannTable().Entry(c).FreqIndex - 40;
            for (int d = -5; d <= 5; ++d)
                if (f + d >= 0 && f + d < Spectrum::kPoints)
                    graph->FData.FSpectrum[static_cast<std::size_t>(f + d)] = 750 - 20 * d * d;
        }
        QPainter p(&image);
        graph->DrawGraph(p, graph->rect()); // warm the layout cache
    }
    QPen curvePen() const
    {
        QPen pen(graph->FLineColor);
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// A 128-point block in the middle of the band and the sweep bar after it.
constexpr int kBlockFrom = 3600;
constexpr int kBlockTo = kBlockFrom + Spectrum::kBlockSize;

void BM_GraphFullPaint(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QPainter p(&f.image);
        f.graph->DrawGraph(p, f.graph->rect());
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_GraphFullPaint)->Unit(benchmark::kMicrosecond);

void BM_BarePolylineFull(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<QPoint> pts;
    CurvePoints(f.graph->FData, f.graph->Frame(), 0, 0, Spectrum::kPoints - 1, pts);
    const QPen pen = f.curvePen();
    for (auto _ : state) {
        QPainter p(&f.image);
        p.setPen(pen);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_BarePolylineFull)->Unit(benchmark::kMicrosecond);

void BM_GraphStripRepaint(benchmark::State& state)
{
    Fixture& f = fixture();
    // The block before was painted with the sweep bar at its start.
    f.scanNext = kBlockFrom;
    f.graph->UpdateSweepX();
    {
        QPainter p(&f.image);
        f.graph->DrawGraph(p, f.graph->rect());
    }
    f.scanNext = kBlockTo;
    f.graph->UpdateSweepX();
    const QRegion dirty = QRegion(f.graph->RangeRect(kBlockFrom, kBlockTo)) | QRegion(f.graph->LabelStripRect());
    for (auto _ : state) {
        QPainter p(&f.image);
        for (const QRect& r : dirty) {
            p.save();
            p.setClipRect(r);
            f.graph->DrawGraph(p, r);
            p.restore();
        }
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_GraphStripRepaint)->Unit(benchmark::kMicrosecond);

void BM_BarePolylineStrip(benchmark::State& state)
{
    Fixture& f = fixture();
    const QRect r = f.graph->RangeRect(kBlockFrom, kBlockTo);
    int jFrom = 0, jTo = 0;
    CurveRangeForColumns(f.graph->FData, f.graph->Frame(), r.left(), r.right(), jFrom, jTo);
    std::vector<QPoint> pts;
    CurvePoints(f.graph->FData, f.graph->Frame(), 0, jFrom, jTo, pts);
    const QPen pen = f.curvePen();
    state.counters["points"] = static_cast<double>(pts.size());
    for (auto _ : state) {
        QPainter p(&f.image);
        p.setPen(pen);
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_BarePolylineStrip)->Unit(benchmark::kMicrosecond);

} // namespace
