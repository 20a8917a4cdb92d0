// Opening a channel page file of 112 channels (the most a plan holds) as the
// Data Logger's open command does it — the whole file, the header, every row
// with its numbers, the template, the page and its rebuilt plan entered
// under a key, with the progress reports — beside QSettings reading the same
// file. The page is written by the program's own writer from a table of the
// kind a cable network gives: 47 .. 862 MHz, a third of the channels
// digital with MER and BER, Cyrillic point names. The rounds are
// interleaved in one run; the ratio is printed beside its goal: ours no
// slower than QSettings (ratio <= 1).
#include "datalogger/ChanPageFile.h"
#include "datalogger/ChanPageTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct FullPage {
    TNotebookChan09 page;
    TFreqPlanMap plans;
};

FullPage MakeFullPage()
{
    FullPage fp;
    TNotebookFreqPlan010& plan = fp.plans[1];
    for (int i = 0; i < TNotebookFreqPlan010::kMaxPoints; ++i) {
        const int freqIndex = 8 * 47 + i * 58; // 47 .. 845 MHz in 7.25 MHz steps
        const bool digital = i % 3 == 0;
        TNotebookFreqPlan010Point p;
        p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(freqIndex, digital);
        p.setNameText(i % 2 ? QStringLiteral("К%1").arg(i) : QStringLiteral("S%1").arg(i));
        plan.Points.push_back(p);
        TNotebookChan09Point m;
        m.Level = static_cast<std::int8_t>(digital ? 58 + i % 9 : 68 + i % 13);
        m.CN = static_cast<std::int8_t>(38 + i % 11);
        m.VA = static_cast<std::int8_t>(digital ? 0 : 10 + i % 7);
        fp.page.Points.push_back(m);
        fp.page.AddPoints.push_back(digital ? TNotebookChanAddPoint{std::uint8_t(30 + i % 8), 0x6F, std::uint8_t(i)}
                                            : TNotebookChanAddPoint::NoMeasurement);
    }
    plan.PointCount = static_cast<std::uint8_t>(plan.Points.size());
    fp.page.PointCount = plan.PointCount;
    const std::uint8_t tmpl[TCheckTemplate::kSize] = {60, 80, 10, 20, 43, 0x55, 0x25, 0x01, 0x05, 0};
    fp.page.Template = TCheckTemplate::readFrom(tmpl);
    fp.page.setNameText(QStringLiteral("Дом 12 подъезд 3"));
    fp.page.Day = 5;
    fp.page.Month = 3;
    fp.page.Year = 24;
    fp.page.Hour = 14;
    fp.page.Minute = 20;
    return fp;
}

// Every key and value of the file, as a reader that takes each value.
qsizetype ReadWithQSettings(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    qsizetype n = 0;
    for (const QString& key : s.allKeys())
        n += s.value(key).toString().size();
    return n;
}

void BM_ChanPageFile112_vs_QSettings(benchmark::State& state)
{
    QTemporaryDir dir;
    FullPage fp = MakeFullPage();
    TChanPageTable table;
    TChanTableContext tc;
    tc.DecimalSeparator = u',';
    BuildChanTable(table, &fp.page, &fp.plans, tc);
    PageFiles::TShownChanPage shown;
    shown.Page = &fp.page;
    shown.Rows = &table.Rows;
    PageFiles::TPageFileContext context;
    context.Title = QStringLiteral("Tarvel");
    context.DecimalSeparator = u',';
    const QString path = dir.filePath(QStringLiteral("Дом 12 подъезд 3.nbc"));
    QString error;
    if (!SaveChanPageNbc(path, shown, context, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    int lastPercent = 0;
    const PageFiles::TProgress progress = [&lastPercent](const QString&, int percent) { lastPercent = percent; };

    qint64 oursNs = 0, qsNs = 0, rounds = 0;
    for (auto _ : state) {
        // A file of a new name each round, so that QSettings serves nothing
        // from its cache of files already read.
        state.PauseTiming();
        const QString copy = dir.filePath(QStringLiteral("round-%1.nbc").arg(rounds));
        QFile::copy(path, copy);
        state.ResumeTiming();
        // The two readers take turns at reading the new file first.
        QElapsedTimer t;
        TFileChanPageMap pages;
        TFreqPlanMap plans;
        PageFiles::TPageFileLoad load;
        const auto ours = [&] {
            t.start();
            load = LoadChanPageFile(copy, pages, plans, progress);
            oursNs += t.nsecsElapsed();
        };
        const auto theirs = [&] {
            t.start();
            benchmark::DoNotOptimize(ReadWithQSettings(copy));
            qsNs += t.nsecsElapsed();
        };
        if (rounds % 2) {
            theirs();
            ours();
        } else {
            ours();
            theirs();
        }
        ++rounds;
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
        if (!load.ok() || pages.at(load.Key).Points.size() != fp.page.Points.size()) {
            state.SkipWithError("opening the page file failed");
            return;
        }
        benchmark::DoNotOptimize(lastPercent);
    }
    if (rounds == 0)
        return;
    const auto ms = [&](qint64 ns) { return double(ns) / double(rounds) / 1e6; };
    state.counters["open_ms"] = ms(oursNs);
    state.counters["qsettings_read_ms"] = ms(qsNs);
    // Goal: ratio <= 1 (ours no slower).
    state.counters["open/qsettings(goal<=1)"] = double(oursNs) / double(qsNs);
}
BENCHMARK(BM_ChanPageFile112_vs_QSettings)->Unit(benchmark::kMillisecond);

} // namespace
