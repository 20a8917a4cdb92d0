// Reading and writing a channel plan file of 112 points (the most a plan
// holds) as the plan manager's import and save do it — the whole file, the
// check value, the count and every point line with its range checks — beside
// QSettings reading and writing the same keys and values. The rounds are
// interleaved in one run; each ratio is printed beside its goal: ours no
// slower than QSettings (ratio <= 1).
#include "plans/FreqPlanFile.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

TNotebookFreqPlan010 FullPlan()
{
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral("Кабельная сеть 1"));
    for (int i = 0; i < TNotebookFreqPlan010::kMaxPoints; ++i) {
        TNotebookFreqPlan010Point p;
        const int freqIndex = 8 * 47 + i * 52; // 47 .. 774 MHz in 6.5 MHz steps
        const bool digital = i % 3 == 0;
        p.Freq = PackedFreq::Pack(freqIndex / 8, freqIndex % 8, digital);
        p.NoiseShift = static_cast<std::uint8_t>(i % 2 ? 0x30 : 0x88);
        p.Band = digital ? 64 : 0;
        p.setNameText(i % 2 ? QStringLiteral("К%1").arg(i) : QStringLiteral("S%1").arg(i));
        p.Tuning.Modulation = static_cast<std::uint8_t>(digital ? (i % 2 ? 3 : 8) : 0);
        p.Tuning.Params = static_cast<std::uint16_t>(digital ? (i % 2 ? 6875 : 17933) : 0);
        plan.Points.push_back(p);
    }
    plan.PointCount = static_cast<std::uint8_t>(plan.Points.size());
    return plan;
}

// Every key and value of the file, as a reader that takes each value.
qsizetype ReadWithQSettings(const QString& path)
{
    QSettings s(path, QSettings::IniFormat);
    qsizetype n = 0;
    for (const QString& group : s.childGroups()) {
        s.beginGroup(group);
        for (const QString& key : s.childKeys())
            n += s.value(key).toString().size();
        s.endGroup();
    }
    return n;
}

void WriteWithQSettings(const QString& path, const TNotebookFreqPlan010& plan)
{
    QSettings s(path, QSettings::IniFormat);
    s.clear();
    s.beginGroup(FreqPlanFile::kCommonSection);
    s.setValue(FreqPlanFile::kVersionKey, FreqPlanFile::kVersion);
    s.setValue(FreqPlanFile::kDeviceKey, QStringLiteral("RQ311"));
    s.setValue(FreqPlanFile::kIdKey, FreqPlanFile::kCheckValue);
    s.endGroup();
    s.beginGroup(FreqPlanFile::kPlanSection);
    s.setValue(FreqPlanFile::kNameKey, FreqPlanFile::PlanNameText(plan));
    s.setValue(FreqPlanFile::kCountKey, QString::number(plan.Points.size()));
    s.endGroup();
    s.beginGroup(FreqPlanFile::kDataSection);
    for (std::size_t i = 0; i < plan.Points.size(); ++i)
        s.setValue(QString::number(i), FreqPlanFile::PointLine(plan.Points[i]));
    s.endGroup();
    s.sync();
}

void BM_PlanFile112_vs_QSettings(benchmark::State& state)
{
    QTemporaryDir dir;
    const TNotebookFreqPlan010 plan = FullPlan();
    const QString ours = dir.filePath(QStringLiteral("plan.fpf"));
    const QString theirs = dir.filePath(QStringLiteral("plan-qsettings.ini"));
    if (!FreqPlanFile::SavePlanFpf(ours, plan, QStringLiteral("RQ311"))) {
        state.SkipWithError("cannot write the plan file");
        return;
    }
    qint64 readNs = 0, writeNs = 0, qsReadNs = 0, qsWriteNs = 0, rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TNotebookFreqPlan010 back;
        const bool read = FreqPlanFile::LoadPlanFpf(ours, back);
        readNs += t.nsecsElapsed();
        t.restart();
        const bool written = FreqPlanFile::SavePlanFpf(ours, back, QStringLiteral("RQ311"));
        writeNs += t.nsecsElapsed();
        // QSettings reads the file just written, so nothing is served from its cache.
        t.restart();
        benchmark::DoNotOptimize(ReadWithQSettings(ours));
        qsReadNs += t.nsecsElapsed();
        t.restart();
        WriteWithQSettings(theirs, back);
        qsWriteNs += t.nsecsElapsed();
        ++rounds;
        if (!read || !written || back.Points.size() != plan.Points.size()) {
            state.SkipWithError("reading or writing the plan file failed");
            return;
        }
    }
    if (rounds == 0)
        return;
    const auto ms = [&](qint64 ns) { return double(ns) / double(rounds) / 1e6; };
    state.counters["read_ms"] = ms(readNs);
    state.counters["write_ms"] = ms(writeNs);
    state.counters["qsettings_read_ms"] = ms(qsReadNs);
    state.counters["qsettings_write_ms"] = ms(qsWriteNs);
    // Goals: each ratio <= 1 (ours no slower).
    state.counters["read/qsettings(goal<=1)"] = double(readNs) / double(qsReadNs);
    state.counters["write/qsettings(goal<=1)"] = double(writeNs) / double(qsWriteNs);
    state.counters["read+write/qsettings(goal<=1)"] = double(readNs + writeNs) / double(qsReadNs + qsWriteNs);
}
BENCHMARK(BM_PlanFile112_vs_QSettings)->Unit(benchmark::kMillisecond);

} // namespace
