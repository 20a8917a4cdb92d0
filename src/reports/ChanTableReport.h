#pragma once
// The channel table report: the columns of the channel-level diagram as a
// table, one row per column with its channel, plan point name, frequency,
// type, level and the two ratios.
#include "displays/ChannelTable.h"
#include "reports/ReportFamily.h"

#include <QChar>
#include <QString>
#include <QVariant>

#include <vector>

// The text of a field of the channel table for one column ("CHAN", "NAME",
// "FREQ", "TYP", "LEVEL", "VA", "CN"); empty for any other name. Without a
// channel table CHAN is empty.
QString ChanTableFieldValue(const TFreqAndChann& column, const QString& field, const ChannelTable* channels,
                            QChar decimalSeparator);

class TChanTableReport : public TReportFamily {
public:
    TChanTableReport();
    TChanTableReport(const TChanTableReport&) = delete;
    TChanTableReport& operator=(const TChanTableReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&MChanTableReport}; }

    // The columns printed (a copy, so that the report stays as it was taken
    // while the diagram goes on) and the channel table that names their
    // frequencies (null when there is no channel display; not owned).
    void SetColumns(std::vector<TFreqAndChann> columns, const ChannelTable* channels);

    void MChanTableReportBeforePrint(rpt::Object& o);
    QVariant MChanTableReportGetValue(const QString& varName) const;

    rpt::Report MChanTableReport;
    rpt::DataSet MChanTableReportDataset;
    std::vector<TFreqAndChann> FColumns;
    const ChannelTable* FChannels = nullptr;
};
