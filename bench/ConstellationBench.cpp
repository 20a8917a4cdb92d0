// One frame of the constellation diagram as the COFDM window draws it at
// every sample read: 240 new samples join a full window of 8000 (COFDM
// QAM64, the emulator's samples), the hit map is counted again from all
// 8000, and the 412 x 412 picture is drawn anew (face, plot, grid, points).
// Beside it, in the same rounds, a bare QPainter::drawPoints of the 8000
// sample positions into the same picture. The counters give both times and
// their ratio (goal: 2 or less).
#include "tools/ConstellModel.h"
#include "tools/ConstellPaint.h"

#ifdef TARVEL_BENCH_EMULATOR
#include "RqDigital.h"
#endif

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kModulation = 8;
constexpr int kWindow = 8000;
constexpr int kPerRead = 240;

// The samples of reads 0, 1, ... as byte pairs (I, Q).
std::vector<uint8_t> samples(int count)
{
    std::vector<uint8_t> s;
    s.reserve(std::size_t(2 * count));
    for (int k = 0; k < count; ++k) {
#ifdef TARVEL_BENCH_EMULATOR
        const auto [i, q] = emu::DigitalResponder::samplePoint(kModulation, k);
#else
        const int8_t i = int8_t(((k * 37) % 8 - 4) * 26 + 13 + (k % 3) - 1);
        const int8_t q = int8_t(((k * 11) % 8 - 4) * 26 + 13 + (k % 5) / 2 - 1);
#endif
        s.push_back(uint8_t(i));
        s.push_back(uint8_t(q));
    }
    return s;
}

void BM_ConstellationFrame_vs_DrawPoints(benchmark::State& state)
{
    const int reads = kWindow / kPerRead + 64;
    const std::vector<uint8_t> all = samples(reads * kPerRead);
    ConstellModel model(256);
    model.SetModulation(kModulation, 0);
    // A full window before the first round.
    int read = 0;
    for (; read * kPerRead < kWindow; ++read)
        model.AddSamples(kPerRead / 2, kPerRead / 2, all.data() + 2 * read * kPerRead);
    QImage picture = ConstellPaint::NewPicture();
    const QColor face(212, 208, 200);
    ConstellPaint::DrawBackground(picture, model, face);

    // The same 8000 samples as pixels of the picture.
    const double scale = model.Scale();
    const int offset = model.SampleOffset();
    std::vector<QPoint> points;
    points.reserve(kWindow);
    for (const auto& [i, q] : model.Samples())
        points.emplace_back(ConstellModel::kMargin + int((i + offset) * scale),
                            ConstellModel::kMargin + int((q + offset) * scale));
    const QPen pen(QColor(255, 0, 0));

    qint64 oursNs = 0;
    qint64 refNs = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            const int r = read % reads;
            model.AddSamples(kPerRead / 2, kPerRead / 2, all.data() + 2 * r * kPerRead);
            ConstellPaint::DrawBackground(picture, model, face);
            ++read;
        }
        oursNs += t.nsecsElapsed();
        benchmark::DoNotOptimize(picture.constBits());
        t.restart();
        {
            QPainter p(&picture);
            p.setPen(pen);
            p.drawPoints(points.data(), int(points.size()));
        }
        refNs += t.nsecsElapsed();
        benchmark::DoNotOptimize(picture.constBits());
        ++rounds;
    }
    if (rounds == 0)
        return;
    state.counters["samples"] = double(model.Samples().size());
    state.counters["positions"] = double(model.PositionCount());
    state.counters["frame_us"] = double(oursNs) / double(rounds) / 1e3;
    state.counters["drawPoints_us"] = double(refNs) / double(rounds) / 1e3;
    // Goal: 2 or less.
    state.counters["frame/drawPoints"] = double(oursNs) / double(refNs);
}
BENCHMARK(BM_ConstellationFrame_vs_DrawPoints)->Unit(benchmark::kMicrosecond);

} // namespace
