// Opening and saving a measurement file with a full spectrum (7161 points),
// 113 channels and 35 markers, as the main window's reader and writer do it
// (whole file in memory, the checks, both display sections), beside QSettings
// parsing the same file and reading every value. Prints both times and the
// ratio of the opening to QSettings; ours should be no slower. The parts
// benchmark shows where an opening spends its time.
#include "displays/ChanlsModel.h"
#include "displays/SpectrumFiles.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "shell/MeasurementFile.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct MeasurementData {
    ChanlsModel diagram;
    SpectrumFiles::Levels spectrum{};
    std::vector<int> markers;

    MeasurementData()
    {
        diagram.FColumnCount = Chanls::kMaxColumns;
        for (int i = 0; i < diagram.FColumnCount; ++i) {
            TFreqAndChann& c = diagram.FColumns[std::size_t(i)];
            c.FreqIndex = 400 + 56 * i;
            c.ChanIndex = i;
            c.Bandwidth = 64;
            c.Name = QString::number(i + 1);
            c.PlanName = QStringLiteral("Point %1").arg(i + 1);
            c.Level = qint16(500 + i);
            c.VARatio = 100;
            c.CNRatio = 450;
        }
        for (std::size_t i = 0; i < spectrum.size(); ++i)
            spectrum[i] = int(200 + i % 600);
        for (int i = 0; i < SpectrumFiles::kMaxMarkers; ++i)
            markers.push_back(100 + 190 * i);
    }

    bool save(const QString& path) const
    {
        MemIniFile ini(path);
        MeasurementFile::WriteCommon(ini, {ProgramVersion, QStringLiteral("RQ311"), 0, 20});
        MeasurementFile::WriteWindow(ini, {0, 100, 100, 1200, 700});
        diagram.SaveData(ini, 0, {});
        SpectrumFiles::WriteSpectrum(ini, spectrum, 40, 7200, 0);
        SpectrumFiles::WriteLabels(ini, markers);
        return ini.updateFile();
    }

    bool open(const QString& path) const
    {
        const MemIniFile ini(path);
        const MeasurementFile::HeaderRead h = MeasurementFile::ReadHeader(ini, {0, 0, 0, 800, 600});
        if (!h.ok || !MeasurementFile::SpectrumDataComplete(ini))
            return false;
        ChanlsModel d = diagram;
        if (!d.LoadData(ini, 0, Chanls::kMaxColumns, {}))
            return false;
        SpectrumFiles::SpectrumRead read;
        if (!SpectrumFiles::ReadSpectrum(ini, 0, read, spectrum))
            return false;
        return SpectrumFiles::ReadLabels(ini).size() == markers.size();
    }
};

int readWithQSettings(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    int n = 0;
    for (const QString& group : s.childGroups()) {
        s.beginGroup(group);
        for (const QString& key : s.childKeys())
            n += int(s.value(key).toString().size());
        s.endGroup();
    }
    return n;
}

void BM_MeasurementFileOpenSave_vs_QSettings(benchmark::State& state)
{
    QTemporaryDir dir;
    const MeasurementData data;
    const QString path = dir.path() + QStringLiteral("/m.RQ");
    if (!data.save(path)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    qint64 oursNs = 0;
    qint64 refNs = 0;
    qint64 openNs = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool opened = data.open(path);
        openNs += t.nsecsElapsed();
        const bool ok = opened && data.save(path);
        oursNs += t.nsecsElapsed();
        t.restart();
        benchmark::DoNotOptimize(readWithQSettings(path));
        refNs += t.nsecsElapsed();
        ++rounds;
        if (!ok) {
            state.SkipWithError("open or save failed");
            return;
        }
    }
    if (rounds == 0)
        return;
    state.counters["open_save_ms"] = double(oursNs) / double(rounds) / 1e6;
    state.counters["open_ms"] = double(openNs) / double(rounds) / 1e6;
    state.counters["qsettings_ms"] = double(refNs) / double(rounds) / 1e6;
    // Opening against QSettings reading the same file.
    state.counters["open/qsettings"] = double(openNs) / double(refNs);
}
void BM_MeasurementFileParts(benchmark::State& state)
{
    QTemporaryDir dir;
    const MeasurementData data;
    const QString path = dir.path() + QStringLiteral("/m.RQ");
    data.save(path);
    const MemIniFile ini(path);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(MemIniFile(path).sections().size()); break;
        case 1: benchmark::DoNotOptimize(MeasurementFile::SpectrumDataComplete(ini)); break;
        case 2: {
            ChanlsModel d = data.diagram;
            benchmark::DoNotOptimize(d.LoadData(ini, 0, Chanls::kMaxColumns, {}));
            break;
        }
        default: {
            SpectrumFiles::SpectrumRead read;
            benchmark::DoNotOptimize(SpectrumFiles::ReadSpectrum(ini, 0, read, data.spectrum));
        }
        }
    }
}
BENCHMARK(BM_MeasurementFileParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MeasurementFileOpenSave_vs_QSettings)->Unit(benchmark::kMillisecond);

} // namespace
