#pragma once
// The Data Logger page table report: one channel page as a table, one row per
// point of its plan with channel, point name, frequency, type, level, V/A,
// C/N and, where the page table shows them, MER and BER. Two templates: with
// the MER and BER columns and the TV system line (NBCTableReport), and
// without them (NBCTableReport2).
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "displays/ChannelTable.h"
#include "reports/LoggerReportView.h"
#include "reports/ReportFamily.h"

#include <QChar>
#include <QString>
#include <QVariant>

// What a field of a page row reads besides the row.
struct TNBCFieldContext {
    const ChannelTable* Channels = nullptr; // null: no channel display
    int LevelUnit = 0;                      // 0 dBµV, 1 dBmV, 2 dBm; another value: empty levels
    QChar DecimalSeparator = u'.';
};

// The text of a field of one row ("CHAN", "NAME", "FREQ", "TYP", "LEVEL",
// "VA", "CN", "MER", "BER"); a null text for any other name.
QString NBCTableFieldValue(const TNotebookFreqPlan010Point& plan, const TNotebookChan09Point& measured,
                           const TNotebookChanAddPoint& digital, const QString& field, const TNBCFieldContext& c);

// The title: the page caption; for a page that is not one read from an
// instrument of series RQ-32 a blank follows, then, for a page with a date,
// a second line "from dd.mm.yy hh:nn".
QString NBCTableTitle(const QString& caption, const TNotebookChan09& page, bool fromFile, const QString& deviceModel);

class TNBCTableReport : public TReportFamily {
public:
    TNBCTableReport();
    TNBCTableReport(const TNBCTableReport&) = delete;
    TNBCTableReport& operator=(const TNBCTableReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&NBCTableReport, &NBCTableReport2}; }

    // Takes copies of the page and its plan (the page's digital values are
    // padded in the copy only) and what the Data Logger window shows; the
    // rows are the points that both the page and the plan hold. Returns the
    // template to show: NBCTableReport when the window's table has rows,
    // NBCTableReport2 for an empty or missing table.
    rpt::Report* SetPage(const TNotebookChan09& page, const TNotebookFreqPlan010& plan, bool fromFile,
                         const TLoggerReportView& view, const ChannelTable* channels);

    void NBCTableReportBeforePrint(rpt::Object& o);
    // The text of a field of the current row (a null text past the rows).
    QString NBCTableReportGetValue(const QString& varName) const;

    rpt::Report NBCTableReport;
    rpt::Report NBCTableReport2;
    rpt::DataSet NBCTableReportDataSet;

    TNotebookChan09 FLoggerPage;
    TNotebookFreqPlan010 FLoggerPlan;
    bool FFromFile = false;
    QString FPageCaption;
    const ChannelTable* FChannels = nullptr;
};
