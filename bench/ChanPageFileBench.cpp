// Opening channel page files of 112 channels (the most a plan holds):
//  - the reader alone, as the Data Logger's open command calls it — the whole
//    file, the header, every row with its numbers, the template, the page and
//    its rebuilt plan entered under a key, with the progress reports;
//  - the real Data Logger window's "Open page from the file" command with 1,
//    10 and 100 files chosen at once: each file read, its row added to the
//    file list and selected, its page shown in the channel table, the status
//    panel and the gauge, and what the command leaves to paint;
// each beside QSettings reading the same files. The page is written by the
// program's own writer from a table of the kind a cable network gives: 47 ..
// 862 MHz, a third of the channels digital with MER and BER, Cyrillic point
// names. The rounds are interleaved in one run; the ratios are printed beside
// their goal: ours no slower than QSettings (ratio <= 1), and the same cost a
// file whether 1, 10 or 100 are opened at once.
#include "datalogger/ChanPageFile.h"
#include "datalogger/ChanPageTable.h"
#include "datalogger/NBListForm.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "platform/ActionList.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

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

// The full page written to path as the window writes it (its 112-row table,
// a comma as the decimal separator).
bool WriteFullPageFile(FullPage& fp, const QString& path, QString* error)
{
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
    return SaveChanPageNbc(path, shown, context, error);
}

// Every key and value of the file, as a reader that takes each value.
qsizetype ReadWithQSettings(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    qsizetype n = 0;
    for (const QString& key : s.allKeys())
        // A line of the page file without a name before its "=" gives an
        // empty key, which QSettings cannot read.
        if (!key.isEmpty())
            n += s.value(key).toString().size();
    return n;
}

void BM_ChanPageFile112_vs_QSettings(benchmark::State& state)
{
    QTemporaryDir dir;
    FullPage fp = MakeFullPage();
    const QString path = dir.filePath(QStringLiteral("Дом 12 подъезд 3.nbc"));
    QString error;
    if (!WriteFullPageFile(fp, path, &error)) {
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

// The file written once, the window without a meter (as it opens offline).
struct WindowFiles {
    QTemporaryDir dir;
    QString master;
    explicit WindowFiles(QString* error)
    {
        static FullPage fp = MakeFullPage();
        master = dir.filePath(QStringLiteral("master.nbc"));
        WriteFullPageFile(fp, master, error);
    }
    // n copies of new names (QSettings serves nothing from its cache); each
    // page is named after its file, so each opens as a page of its own.
    QStringList copies(int round, int n) const
    {
        QStringList files;
        for (int i = 0; i < n; ++i) {
            const QString f = dir.filePath(QStringLiteral("Дом %1 подъезд %2.nbc").arg(round).arg(i));
            QFile::copy(master, f);
            files << f;
        }
        return files;
    }
};

void BM_OpenChanPageFilesThroughTheWindow_vs_QSettings(benchmark::State& state)
{
    const int n = int(state.range(0));
    QString error;
    WindowFiles files(&error);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    const QString savedFont = UIFontName;
    UIFontName = QStringLiteral("DejaVu Sans");
    LinkAlive = false;
    double windowMs = 0, qsMs = 0, fillMs = 0;
    int rounds = 0;
    {
        TRQDeviceInterface device;
        TNBListOptions o;
        o.Notify = [](QWidget*, const QString&) {};
        o.ShowError = [&error](QWidget*, const QString& t) { error = t; };
        QStringList chosen;
        o.ChooseFiles = [&chosen](QWidget*, const TPageFileRequest&) {
            TPageFileChoice c;
            c.FileName = chosen.value(0);
            c.Mask = QStringLiteral("*.nbc");
            if (chosen.size() > 1)
                c.Files = chosen;
            return std::optional<TPageFileChoice>(c);
        };
        TNBList w(nullptr, o, &device, &device.FPlans, &device.FSpecPages, &device.FChanPages);
        w.resize(893, 566);
        w.show();
        QApplication::processEvents();
        for (auto _ : state) {
            // The pages of the round before closed.
            w.FFileChanPages.clear();
            w.FFilePlans.clear();
            w.FillFileChanList();
            QApplication::processEvents();
            chosen = files.copies(rounds, n);
            QElapsedTimer t;
            double roundMs = 0;
            const auto window = [&] {
                t.start();
                w.ActionLoadFromFile->Execute();
                QApplication::processEvents();
                roundMs = double(t.nsecsElapsed()) / 1e6;
                windowMs += roundMs;
            };
            const auto theirs = [&] {
                t.start();
                for (const QString& f : chosen)
                    benchmark::DoNotOptimize(ReadWithQSettings(f));
                qsMs += double(t.nsecsElapsed()) / 1e6;
            };
            if (rounds % 2) {
                theirs();
                window();
            } else {
                window();
                theirs();
            }
            ++rounds;
            for (const QString& f : chosen)
                QFile::remove(f);
            if (!error.isEmpty() || int(w.FFileChanPages.size()) != n ||
                w.ChanFileListView->topLevelItemCount() != n) {
                state.SkipWithError(error.isEmpty() ? "not every page opened" : error.toStdString().c_str());
                break;
            }
            state.SetIterationTime(roundMs / 1e3);
        }
        // A fill of the whole list with the round's pages: what opening one
        // more file would cost if it filled the list anew.
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 10; ++i)
            w.FillFileChanList();
        fillMs = double(t.nsecsElapsed()) / 1e6 / 10;
    }
    UIFontName = savedFont;
    if (rounds == 0)
        return;
    const double perFile = windowMs / rounds / n;
    const double qsPerFile = qsMs / rounds / n;
    state.counters["files"] = n;
    state.counters["window_ms_a_file"] = perFile;
    state.counters["qsettings_ms_a_file"] = qsPerFile;
    state.counters["window/qsettings(goal<=1)"] = perFile / qsPerFile;
    state.counters["whole_list_fill_ms"] = fillMs;
    std::printf("%d file(s) through the Data Logger window: %.3f ms a file, QSettings %.3f ms a file, ratio %.2f "
                "(goal <= 1; the same a file for 1, 10 and 100 files); a fill of the whole list of %d rows %.3f ms\n",
                n, perFile, qsPerFile, perFile / qsPerFile, n, fillMs);
}
BENCHMARK(BM_OpenChanPageFilesThroughTheWindow_vs_QSettings)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
