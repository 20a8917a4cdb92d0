#pragma once
// The Data Logger check error report: one summary row per criterion of the
// page's check template (its number and name, the limit, the number of
// failures) and, under each criterion that failed, one row per failure with
// the channel, name, frequency and the value measured. The two-channel
// criteria (the level spreads and the step to the next channel) fail in
// pairs: each failure is one row of two lines, the two channels compared.
// Two templates: with the failure rows (NBErorReport) and without them
// (NBErorReportND).
#include "datalogger/ChanPageTable.h"
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "reports/LoggerReportView.h"
#include "reports/ReportFamily.h"

#include <QString>

#include <array>
#include <optional>

// The level unit of the limits and values: its text, its offset against
// dBµV in tenths of a dB and the format of its numbers.
struct TErrorUnit {
    QString Text;
    int OffsetTenths = 0;
    QString Format = QStringLiteral("0");
};
// The unit of a level unit 0, 1, 2; any other value keeps the previous one.
TErrorUnit ErrorUnitFor(int levelUnit, const TErrorUnit& previous);

// Whether a criterion compares two channels (its failures are pairs).
bool IsPairCriterion(int criterion);
// The failures of a criterion as the report counts them: its records, halved
// for the two-channel criteria.
int ErrorCount(const TCheckRecords& records, int criterion);
// The plural form after a count: the translation of "NEror1" (1), "NEror2"
// (2 to 4) or "NErors" (any other count).
QString ErrorCountWord(int count);
// "n. " and the criterion's translated name.
QString ErrorTypeText(int criterion);
// The limit of a criterion with its unit: the page's template for criteria
// 0 to 8, the template list's value texts for 9 to 11 (row = criterion).
QString ErrorLimitText(const TCheckTemplate& tmpl, const std::array<QString, CheckCriterionCount>& templateValues,
                       int criterion, const TErrorUnit& unit, QChar decimalSeparator);
// The heading of the value column under a criterion.
QString ErrorValueHeading(int criterion, const TErrorUnit& unit);

// One failure row: the texts of its cells.
struct TErrorDetail {
    QString Ch;
    QString Name;
    QString Freq;
    QString Value;
    QString Num;
};
// Failure row `row` (0-based) of a criterion: the (row + 1)-th record of the
// criterion, or for a two-channel criterion its (row + 1)-th pair of records,
// each cell two lines. Nothing when the records hold no such row.
std::optional<TErrorDetail> ErrorDetail(const TCheckRecords& records, int criterion, int row, const TErrorUnit& unit,
                                        QChar decimalSeparator);
// The number of failure rows the records hold for a criterion.
int ErrorDetailRows(const TCheckRecords& records, int criterion);

// "Report about errors N, 'name'" and, for a page with a date, the date on a
// second line.
QString ErrorReportTitle(int pageKey, const TNotebookChan09& page, bool fromFile, const QString& deviceModel);

class TNBErorReport : public TReportFamily {
public:
    TNBErorReport();
    TNBErorReport(const TNBErorReport&) = delete;
    TNBErorReport& operator=(const TNBErorReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&NBErorReport, &NBErorReportND}; }

    // Takes copies of the page, the check's records and the template list's
    // texts; 12 summary rows when the page has a digital point (the window's
    // table tells, else the plan), 10 otherwise. Returns the template to
    // show: with the failure rows when detail is set.
    rpt::Report* SetPage(const TNotebookChan09& page, const TNotebookFreqPlan010& plan, int pageKey, bool fromFile,
                         const TLoggerReportView& view, bool detail);

    void ErorReportDSetFirst();
    void ErorReportDSetNext();
    void NBErorReportBeforePrint(rpt::Object& o);
    // The summary fields ("TypeEror", "ConstValue", "NEror") of the current
    // criterion and the failure fields ("Ch", "Name", "Freq", "Value",
    // "Num") of its current row; a null text otherwise.
    QString NBErorReportGetValue(const QString& varName) const;

    rpt::Report NBErorReport;
    rpt::Report NBErorReportND;
    rpt::DataSet ErorReportDSet;
    rpt::DataSet ErorReportDset2;

    TNotebookChan09 FLoggerPage;
    int FPageKey = 0;
    bool FFromFile = false;
    TCheckRecords FRecords;
    std::array<QString, CheckCriterionCount> FTemplateValues;
    // The current criterion.
    int FErrorRow = 0;
    TErrorUnit FErrorUnit;
};
