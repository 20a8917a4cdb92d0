#pragma once
// The two table reports of the spectrum display: the level of every 1/8 MHz
// step of its frequency window in three newspaper columns, and the list of
// its markers (number, frequency, level) in two.
#include "displays/SpectrumModel.h"
#include "reports/ReportFamily.h"

#include <QChar>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <vector>

// The levels of the spectrum display, 0.1 dB, of FreqIndex 40 + i.
using TSpectrumLevels = std::array<std::int32_t, Spectrum::kPoints>;

// The text of a field of the spectrum table for FreqIndex freqIndex ("FREQ",
// "LEVEL"): the stored level plus the attenuation in dB. A FreqIndex outside
// the levels gives an empty LEVEL; any other field is empty.
QString FreqTableFieldValue(const TSpectrumLevels& levels, int freqIndex, int attenuation, const QString& field,
                            QChar decimalSeparator);

class TFreqTableReport : public TReportFamily {
public:
    TFreqTableReport();
    TFreqTableReport(const TFreqTableReport&) = delete;
    TFreqTableReport& operator=(const TFreqTableReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&FreqTableReport}; }

    // The levels (not owned; read while the report is built, nothing is
    // copied), the frequency window as it is now, the attenuation in dB.
    void SetSpectrum(const TSpectrumLevels* levels, int freqMin, int freqMax, int attenuation);

    void FreqTableReportBeforePrint(rpt::Object& o);
    QVariant FreqTableReportGetValue(const QString& varName) const;

    rpt::Report FreqTableReport;
    rpt::DataSet FreqTableReportDS;
    const TSpectrumLevels* FLevels = nullptr;
    int FFreqMin = 0;
    int FFreqMax = -1;
    int FLevelOffset = 0;
};

// One row of the markers window: its caption, its frequency and level texts.
struct TMarkerRow {
    QString N;
    QString Freq;
    QString Level;
};

class TLabelsReport : public TReportFamily {
public:
    TLabelsReport();
    TLabelsReport(const TLabelsReport&) = delete;
    TLabelsReport& operator=(const TLabelsReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&LabelsReport}; }

    // The rows as the markers window shows them, in its order (a copy).
    void SetMarkers(std::vector<TMarkerRow> rows);

    void LabelsReportBeforePrint(rpt::Object& o);
    QVariant LabelsReportGetValue(const QString& varName) const;

    rpt::Report LabelsReport;
    rpt::DataSet LabelsReportDSet;
    std::vector<TMarkerRow> FMarkers;
};
