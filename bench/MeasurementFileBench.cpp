// Opening and saving a measurement file with a full spectrum (7161 points),
// 113 channels and 35 markers:
// - as the main window's reader and writer do it (whole file in memory, the
//   checks, both display sections), beside QSettings parsing the same file
//   and reading every value; the parts benchmark shows where an opening
//   spends its time;
// - through the real main window's Open and Save commands (status bar, the
//   displays, the device thread paused for the write), without an instrument
//   and with the emulator connected, beside QSettings reading and writing the
//   same content, in interleaved rounds. Goal: each command within 3x of
//   QSettings.
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsModel.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/SpectrumFiles.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "shell/MainFrm.h"
#include "shell/MeasurementFile.h"

#ifdef TARVEL_BENCH_EMULATOR
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#endif

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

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

// ---- the main window's commands ---------------------------------------------

// Every value of a file, as QSettings is given it to write.
struct IniContent {
    struct Value {
        QString key; // "Section/Key"
        QString value;
    };
    std::vector<Value> values;
    explicit IniContent(const QString& path)
    {
        const MemIniFile ini(path);
        for (const QString& section : ini.sections())
            for (const QString& key : ini.keys(section))
                values.push_back({section + u'/' + key, ini.readString(section, key, QString())});
    }
};

void writeWithQSettings(const QString& path, const IniContent& content)
{
    QFile::remove(path);
    QSettings s(path, QSettings::IniFormat);
    for (const IniContent::Value& v : content.values)
        s.setValue(v.key, v.value);
    s.sync();
}

// A work folder of its own and the main window's message boxes and file
// dialogs answered without a window.
class WindowBench {
public:
    WindowBench()
    {
        m_savedWork = WorkFolder;
        m_savedIni = IniFileName;
        WorkFolder = m_dir.path() + u'/';
        IniFileName = WorkFolder + QStringLiteral("Tarvel.ini");
        m_savedChoose = TForm1::ChooseFile;
        m_savedTable = TForm1::ChooseTvTable;
        m_savedError = TForm1::ShowErrorMessage;
        TForm1::ChooseFile = [this](QWidget*, const TForm1::FileRequest&) {
            return std::optional<TForm1::FileChoice>(TForm1::FileChoice{file, QStringLiteral("*.rq")});
        };
        TForm1::ChooseTvTable = [](QWidget*, const QStringList&, const QList<int>&) { return std::optional<int>(0); };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        LinkAlive = false;
        LevelUnit = 0;
    }
    ~WindowBench()
    {
        window.reset();
        TForm1::ChooseFile = m_savedChoose;
        TForm1::ChooseTvTable = m_savedTable;
        TForm1::ShowErrorMessage = m_savedError;
        WorkFolder = m_savedWork;
        IniFileName = m_savedIni;
        LinkAlive = false;
    }
    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    QString path(const char* name) const { return m_dir.path() + u'/' + QString::fromLatin1(name); }
    void writeSettings(const QString& text) const
    {
        QFile f(IniFileName);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    // A full measurement in the window: every point, every column, 35 markers.
    void fill()
    {
        auto& sp = window->FGraphDisplay->FData.FSpectrum;
        for (std::size_t i = 0; i < sp.size(); ++i)
            sp[i] = int(200 + i % 600);
        for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i) {
            ChanalsDisplay->Column(i).Level = qint16(500 + i);
            ChanalsDisplay->Column(i).VARatio = 100;
            ChanalsDisplay->Column(i).CNRatio = 450;
        }
        for (int i = 0; i < SpectrumFiles::kMaxMarkers; ++i)
            window->FGraphDisplay->AddLabel(100 + 190 * i, 0);
    }

    std::unique_ptr<TForm1> window;
    QString file;
    QStringList errors;

private:
    QTemporaryDir m_dir;
    QString m_savedWork, m_savedIni;
    decltype(TForm1::ChooseFile) m_savedChoose;
    decltype(TForm1::ChooseTvTable) m_savedTable;
    decltype(TForm1::ShowErrorMessage) m_savedError;
};

// The channel tables lie beside the program, one folder above the benchmark.
QString tvSystemsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../TvSystems");
}

// Rounds of: Open (the command), QSettings reading the file, Save (the
// command), QSettings writing the same content; the ratios against the goal.
void runWindowRounds(benchmark::State& state, WindowBench& b, const char* label)
{
    const IniContent content(b.file);
    const QString qsettingsFile = b.path("q.ini");
    qint64 openNs = 0, openPaintNs = 0, saveNs = 0, readNs = 0, writeNs = 0, rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        b.window->ActionOpenFile->Execute();
        const qint64 command = t.nsecsElapsed();
        // What the command left to paint is part of what the user waits for.
        QApplication::processEvents();
        openNs += t.nsecsElapsed();
        openPaintNs += t.nsecsElapsed() - command;
        t.restart();
        benchmark::DoNotOptimize(readWithQSettings(b.file));
        readNs += t.nsecsElapsed();
        t.restart();
        b.window->ActionSaveFile->Execute();
        QApplication::processEvents();
        saveNs += t.nsecsElapsed();
        t.restart();
        writeWithQSettings(qsettingsFile, content);
        writeNs += t.nsecsElapsed();
        ++rounds;
        if (!b.errors.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(b.errors.first()));
            state.SkipWithError("a command failed");
            return;
        }
    }
    if (rounds == 0)
        return;
    const double open = double(openNs) / double(rounds) / 1e6;
    const double openPaint = double(openPaintNs) / double(rounds) / 1e6;
    const double save = double(saveNs) / double(rounds) / 1e6;
    const double read = double(readNs) / double(rounds) / 1e6;
    const double write = double(writeNs) / double(rounds) / 1e6;
    state.counters["open_ms"] = open;
    state.counters["open_paint_ms"] = openPaint;
    state.counters["save_ms"] = save;
    state.counters["qsettings_read_ms"] = read;
    state.counters["qsettings_write_ms"] = write;
    state.counters["open/read"] = open / read;
    state.counters["save/write"] = save / write;
    std::printf("%s: Open %.1f ms (of it %.1f ms painting what it shows) vs QSettings read %.1f ms: ratio %.2f "
                "(goal <= 3); Save %.1f ms vs QSettings write %.1f ms: ratio %.2f (goal <= 3)\n",
                label, open, openPaint, read, open / read, save, write, save / write);
}

void BM_MainWindowOpenSave_Offline_vs_QSettings(benchmark::State& state)
{
    WindowBench b;
    TForm1::Parts parts;
    parts.deviceThread = false;
    parts.tvSystemsFolder = tvSystemsFolder();
    b.window = std::make_unique<TForm1>(nullptr, parts);
    b.window->show();
    QApplication::processEvents();
    b.fill();
    b.file = b.path("m.RQ");
    if (!b.window->SaveMeasurementFile(b.file) || !b.errors.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    runWindowRounds(state, b, "main window without an instrument");
}
BENCHMARK(BM_MainWindowOpenSave_Offline_vs_QSettings)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef TARVEL_BENCH_EMULATOR
// With the emulator connected through the real device thread and the link's
// own timing: opening stops the scan, saving pauses the idle thread.
void BM_MainWindowOpenSave_Connected_vs_QSettings(benchmark::State& state)
{
    emu::RqEmulator emulator;
    if (!emulator.ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // A meter whose current plan is 0: it measures the channels of its TV
    // system, and the diagram shows the channels of that table.
    emu::DeviceProfile meter = emu::profileFor(24);
    meter.state[0] = 0;
    emu::ProfileResponder profile(emulator, meter);
    emu::ScanResponder scan(emulator);
    WindowBench b;
    b.writeSettings(QStringLiteral("[Settings]\r\nPortName=%1\r\n").arg(emulator.stablePath()));
    TForm1::Parts parts;
    parts.tvSystemsFolder = tvSystemsFolder();
    b.window = std::make_unique<TForm1>(nullptr, parts);
    b.window->show();
    TForm1& w = *b.window;
    // Identified, the identification sequence and the serial numbers read,
    // then stopped: the user opens and saves files with the meter idle.
    if (!PumpedWait([&] { return !w.TypePanel->text().isEmpty() && w.FDevice->FDeviceState3 != 255; }, 30000) ||
        !PumpedWait([&] { return w.FRequestQueue.empty() && w.ActionChangePlans->isEnabled(); }, 30000) ||
        !PumpedWait([&] { return !w.SerialN->text().isEmpty(); }, 30000)) {
        state.SkipWithError("no identification");
        return;
    }
    // Every level measured (so no channel scan runs before each save), as
    // read by two more channel-level requests.
    emulator.clearRecords();
    if (!PumpedWait([&] {
            int n = 0;
            for (const auto& f : emulator.frames())
                n += f.command == dcChannelLevels ? 1 : 0;
            return n >= 2;
        }, 30000)) {
        state.SkipWithError("no channel levels");
        return;
    }
    w.ActionStop->Execute();
    if (!PumpedWait([&] { return w.FDevice->FRequest.Code.load() == 0 && w.MsgPan->text() == QStringLiteral(" Stop"); },
                    30000)) {
        state.SkipWithError("the scan did not stop");
        return;
    }
    b.fill();
    b.file = b.path("m.RQ");
    if (!w.SaveMeasurementFile(b.file) || !b.errors.isEmpty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    runWindowRounds(state, b, "main window with the instrument connected");
}
BENCHMARK(BM_MainWindowOpenSave_Connected_vs_QSettings)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

BENCHMARK(BM_MeasurementFileOpenSave_vs_QSettings)->Unit(benchmark::kMillisecond);

} // namespace
