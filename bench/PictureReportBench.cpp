// The picture reports as the user opens them and saves them as PDF: the
// spectrum diagram of a whole sweep (7161 points of the emulator's spectrum,
// 35 markers and the channel strip) and the channel-level diagram of 113
// columns, each prepared and written to PDF. Beside each, the baseline: the
// same report with its drawings replaced by bitmaps of their size (a picture
// report made of screen pictures), written to PDF. Both run in every round,
// one after the other; the counters give both times and the ratio of ours to
// the bitmap report's (goal: 1.5 or less).
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"
#include "reports/ChanDiagramReport.h"
#include "reports/FreqDiagramReport.h"

#ifdef TARVEL_BENCH_EMULATOR
#include "RqScan.h"
#endif

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

TReportContext context()
{
    TReportContext c;
    c.subHeading = QStringLiteral("Head end 3");
    c.tvSystemName = QStringLiteral("B/G");
    c.deviceModel = QStringLiteral("RQ318");
    c.serialNumbers = QStringLiteral("1234/5678");
    c.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    c.fontFamily = kFont;
    return c;
}

int levelAt(int freqIndex)
{
#ifdef TARVEL_BENCH_EMULATOR
    static const std::vector<emu::ScanChannel> channels = emu::ScanResponder::defaultChannels();
    return emu::ScanResponder::spectrumAt(channels, freqIndex, 0);
#else
    return 130 + (freqIndex * 37) % 600;
#endif
}

TFreqDiagramInput sweep()
{
    TFreqDiagramInput in;
    for (int k = FreqDiagram::kFreqIndexMin; k <= FreqDiagram::kFreqIndexMax; ++k)
        in.source.spectrum.push_back(levelAt(k));
    for (int i = 0; i < 35; ++i)
        in.source.markers.push_back({i + 1, 398 + 64 * i});
    for (int i = 0; i < 100; ++i)
        in.channels.push_back({398 + 64 * i, 64, QString::number(i + 2)});
    return in;
}

std::vector<ChanDiagram::Column> columns()
{
    std::vector<ChanDiagram::Column> out;
    for (int i = 0; i < 113; ++i)
        out.push_back({398 + 60 * i, i % 5 == 4, QString::number(i + 2), QString(), 500 + (i * 37) % 500});
    return out;
}

// The prepared report with every recorded drawing turned into a bitmap of
// its size (96 dots an inch), written to PDF.
bool bitmapPdf(rpt::PreparedReport prepared, const QString& file)
{
    for (rpt::LaidPage& page : prepared.pages) {
        for (rpt::LaidItem& item : page.items) {
            rpt::Object& o = item.object;
            if (o.kind != rpt::ObjectKind::Picture || !o.picture)
                continue;
            const QRect bounds = o.picture->boundingRect();
            QImage img(bounds.size(), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.drawPicture(-bounds.topLeft(), *o.picture);
            p.end();
            o.image = img;
            o.picture.reset();
        }
    }
    return rpt::WritePdf(prepared, file).isEmpty();
}

template <typename Ours, typename Bitmap>
void interleaved(benchmark::State& state, Ours&& ours, Bitmap&& bitmap)
{
    qint64 oursNs = 0;
    qint64 refNs = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!ours()) {
            state.SkipWithError("the report could not be written");
            return;
        }
        oursNs += t.nsecsElapsed();
        t.restart();
        if (!bitmap()) {
            state.SkipWithError("the bitmap could not be written");
            return;
        }
        refNs += t.nsecsElapsed();
        ++rounds;
    }
    if (rounds == 0)
        return;
    state.counters["ours_ms"] = double(oursNs) / double(rounds) / 1e6;
    state.counters["bitmap_ms"] = double(refNs) / double(rounds) / 1e6;
    // Goal: 1.5 or less.
    state.counters["ours/bitmap"] = double(oursNs) / double(refNs);
}

void BM_SpectrumDiagramPdf_vs_Bitmap(benchmark::State& state)
{
    QTemporaryDir dir;
    const TFreqDiagramInput input = sweep();
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("bitmap.pdf"));
    TFreqDiagramReport family;
    family.FContext = context();
    interleaved(
        state,
        [&] {
            family.SetInput(input);
            return rpt::WritePdf(rpt::Prepare(*family.Template()), ours).isEmpty();
        },
        [&] {
            family.SetInput(input);
            return bitmapPdf(rpt::Prepare(*family.Template()), theirs);
        });
}
BENCHMARK(BM_SpectrumDiagramPdf_vs_Bitmap)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChannelDiagramPdf_vs_Bitmap(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("bitmap.pdf"));
    TChanDiagramReport family;
    family.FContext = context();
    TChanDiagramSource source;
    source.columns = columns();
    family.FSource = [&source] { return source; };
    interleaved(
        state, [&] { return rpt::WritePdf(rpt::Prepare(family.ChanalsDiagrammReport), ours).isEmpty(); },
        [&] { return bitmapPdf(rpt::Prepare(family.ChanalsDiagrammReport), theirs); });
}
BENCHMARK(BM_ChannelDiagramPdf_vs_Bitmap)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
