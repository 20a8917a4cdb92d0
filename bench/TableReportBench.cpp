// The spectrum level table report of a whole sweep (7161 rows of the
// emulator's spectrum, three newspaper columns) as the report window builds
// it: the family's template with its values formatted cell by cell from the
// display's levels, laid out and written to PDF. Beside it in every round,
// the same template fed with texts made beforehand (the layout and the PDF
// alone). The ratio shows what formatting on demand costs (goal: 1.2 or
// less).
#include "platform/TextFormat.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"
#include "reports/SpectrumTableReport.h"

#ifdef TARVEL_BENCH_EMULATOR
#include "RqScan.h"
#endif

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<TSpectrumLevels> sweepLevels()
{
    auto levels = std::make_unique<TSpectrumLevels>();
#ifdef TARVEL_BENCH_EMULATOR
    const std::vector<emu::ScanChannel> channels = emu::ScanResponder::defaultChannels();
#endif
    for (int i = 0; i < Spectrum::kPoints; ++i) {
#ifdef TARVEL_BENCH_EMULATOR
        (*levels)[std::size_t(i)] = emu::ScanResponder::spectrumAt(channels, Spectrum::kFreqIndexMin + i, 0);
#else
        (*levels)[std::size_t(i)] = 130 + (i * 37) % 600;
#endif
    }
    return levels;
}

TReportContext benchContext()
{
    TReportContext c;
    c.subHeading = QStringLiteral("Head end 3");
    c.tvSystemName = QStringLiteral("B/G");
    c.deviceModel = QStringLiteral("RQ311");
    c.serialNumbers = QStringLiteral("1234/5678");
    c.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    c.fontFamily = QStringLiteral("DejaVu Sans");
    return c;
}

void BM_FreqTableReportOfASweep_vs_PreformattedTexts(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto levels = sweepLevels();
    const QString file = dir.filePath(QStringLiteral("table.pdf"));

    TFreqTableReport family;
    family.FContext = benchContext();
    TFreqTableReport bare;
    bare.FContext = benchContext();
    bare.SetSpectrum(levels.get(), Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax, 20);
    std::vector<QString> freqs;
    std::vector<QString> values;
    for (int k = Spectrum::kFreqIndexMin; k <= Spectrum::kFreqIndexMax; ++k) {
        freqs.push_back(FreqTableFieldValue(*levels, k, 20, QStringLiteral("FREQ"), u'.'));
        values.push_back(FreqTableFieldValue(*levels, k, 20, QStringLiteral("LEVEL"), u'.'));
    }
    bare.FreqTableReportDS.onValue = [&](const QString& field) -> QVariant {
        const auto r = std::size_t(bare.FreqTableReportDS.recNo);
        return field == QLatin1String("FREQ") ? freqs[r] : values[r];
    };

    qint64 oursNs = 0;
    qint64 bareNs = 0;
    qint64 rounds = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        family.SetSpectrum(levels.get(), Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax, 20);
        const rpt::PreparedReport ours = rpt::Prepare(family.FreqTableReport);
        pages = ours.pageCount();
        if (!rpt::WritePdf(ours, file).isEmpty()) {
            state.SkipWithError("the report could not be written");
            return;
        }
        oursNs += t.nsecsElapsed();
        t.restart();
        const rpt::PreparedReport theirs = rpt::Prepare(bare.FreqTableReport);
        if (theirs.pageCount() != pages || !rpt::WritePdf(theirs, file).isEmpty()) {
            state.SkipWithError("the preformatted report differs or could not be written");
            return;
        }
        bareNs += t.nsecsElapsed();
        ++rounds;
    }
    if (rounds == 0)
        return;
    state.counters["rows"] = double(Spectrum::kPoints);
    state.counters["pages"] = pages;
    state.counters["ours_ms"] = double(oursNs) / double(rounds) / 1e6;
    state.counters["preformatted_ms"] = double(bareNs) / double(rounds) / 1e6;
    // Goal: 1.2 or less.
    state.counters["ours/preformatted"] = double(oursNs) / double(bareNs);
}
BENCHMARK(BM_FreqTableReportOfASweep_vs_PreformattedTexts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
