#pragma once
// The report of one TV system: its name as the title and one row per channel
// with the channel name, the vision carrier, the band the channel occupies,
// the channel width and the system's audio carrier offset.
#include "device/TvSystemRecord.h"
#include "reports/ReportFamily.h"

#include <QChar>
#include <QString>
#include <QVariant>

// A frequency in 1/8 MHz steps as MHz: (x >> 3) + (x & 7) * 0.125, which is
// x / 8 for every x.
double EighthsToMHz(int x);

// The text of a field of the TV system report for one channel ("COMMENT",
// "FREQ", "FBAND", "WIDTH", "SHIFT"); empty for any other name.
QString TVSysFieldValue(const TTvSysInfo& system, const TSysChannel& channel, const QString& field,
                        QChar decimalSeparator);

class TTVSysReport : public TReportFamily {
public:
    TTVSysReport();
    TTVSysReport(const TTVSysReport&) = delete;
    TTVSysReport& operator=(const TTVSysReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&TVSysReport}; }

    // The system printed (not owned) and its row count.
    void SetSystem(const TTvSysInfo* system);

    // Handlers of the template.
    void TVSysReportBeginDoc();
    void TVSysReportBeforePrint(rpt::Object& o);
    void TVSysDatasetNext();
    QVariant TVSysReportGetValue(const QString& varName) const;

    rpt::Report TVSysReport;
    rpt::DataSet TVSysDataset;
    const TTvSysInfo* FTvSystem = nullptr;
    // The current channel, an index into the system's channels.
    int FTvChannelCursor = 0;
};
