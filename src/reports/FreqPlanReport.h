#pragma once
// The channel plan report: one plan as a table, one row per point with its
// channel, name, frequency, type, noise offset, bandwidth, modulation and the
// demodulation settings of digital points (the symbol rate of QAM points;
// spectrum inversion, channel width, carriers, guard interval, hierarchy
// and code rates of COFDM points).
#include "device/FreqPlanRecord.h"
#include "displays/ChannelTable.h"
#include "reports/ReportFamily.h"

#include <QChar>
#include <QString>
#include <QVariant>

// What a field of a plan row reads besides the point.
struct TPlanFieldContext {
    const ChannelTable* Channels = nullptr; // null: no channel display
    QChar DecimalSeparator = u'.';
    QString AlphaText = QStringLiteral("alpha"); // the translated "alpha"
};

// The text of a field of one point ("CHAN", "COMMENT", "FREQ", "TYPE",
// "FREQ2", "FREQ3", "MOD", "SR", "Spek", "Width", "Carriers", "Ginterval",
// "mode", "HP", "LP"); a null text for any other name.
QString FreqPlanFieldValue(const TNotebookFreqPlan010Point& point, const QString& field, const TPlanFieldContext& c);

// "Frequency plan N: 'name'" with the whole name trimmed.
QString FreqPlanTitle(const TNotebookFreqPlan010& plan, int planNumber);

class TFreqPlanReport : public TReportFamily {
public:
    TFreqPlanReport();
    TFreqPlanReport(const TFreqPlanReport&) = delete;
    TFreqPlanReport& operator=(const TFreqPlanReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&FreqPlanReport_88}; }

    // Takes a copy of the plan, its number and the channel table (null: no
    // channel display; not owned).
    void SetPlan(const TNotebookFreqPlan010& plan, int planNumber, const ChannelTable* channels,
                 const QString& alphaText);

    void FreqPlanReportBeforePrint(rpt::Object& o);
    // The text of a field of the current point, also "PLANNAME" and
    // "PLANINDEX"; a null text past the points.
    QString FreqPlanReportGetValue(const QString& varName) const;

    rpt::Report FreqPlanReport_88;
    rpt::DataSet FreqPlanReportDSet;
    TNotebookFreqPlan010 FPlan;
    int FPlanNumber = 0;
    const ChannelTable* FChannels = nullptr;
    QString FAlphaText;
};
