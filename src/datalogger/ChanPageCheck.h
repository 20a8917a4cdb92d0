#pragma once
// The check of a channel page against its template: for one criterion at a
// time the rows of the channel table are examined, the cell that breaks the
// limit is marked (TChanTableRow::OverlayIndex), the failures of the
// criterion are counted and one TBadChannel record is written per failure
// for the check error report.
//
// The check reads the texts of the table (ChanPageTable.h), not the page:
// levels come back from the Level column in the shown unit. Every number is
// read exactly, as integer tenths of a dB and thousandths of a MHz, so a
// level that equals its limit passes in every unit.
//
// The criteria (the marked column in brackets):
//   0 Vmin      analogue rows with a level: fails when VMin > level in dBµV   [level]
//   1 Vmax      analogue rows with a level: fails when level in dBµV > VMax   [level]
//   2 V/Amin    analogue rows whose V/A is not "-": VAMin > V/A               [V/A]
//   3 V/Amax    as 2: V/A > VAMax                                              [V/A]
//   4 C/N       analogue rows whose C/N is not "-": CNMin > C/N               [C/N]
//   5,6,7 dL    analogue rows with a level, 40 < F < 1000/600/300 MHz: the
//               spread of their levels above DeltaL1000+10/DeltaL600+7/
//               DeltaL300+5 marks the highest and the lowest row         [level]
//   8 dL 100    the same inside every window of 100 MHz from each analogue
//               row, limit DeltaL100+5                                   [level]
//   9 dL next   adjacent rows with levels, less than 16 MHz apart: a step
//               above the template list's row 9 value marks both rows    [level]
//  10 Ldig_max  digital rows with a level: level in dBµV > LdigMax+70    [level]
//  11 L/Nmin    digital rows: C/N (whole) below the template list's row 11
//               value (whole)                                             [C/N]
// Criteria 2, 3, 4 and 11 examine unmeasured rows (level "-") too, with the
// ratios their texts show.
#include "datalogger/ChanPageTable.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// What the check reads besides the table.
struct TCheckContext {
    // LoggerLevelOffset: the shift of the shown unit against dBµV in 0.1 dB
    // (0, -600, -1088; Logger::LoggerLevelOffsetFor).
    int LevelOffset = 0;
    // The value texts of the template list (ShowTemplate); rows 9 and 11 are
    // the limits of criteria 9 and 11. A row 9 text that is no number, or a
    // row 11 text that is no whole number, lets its criterion pass.
    std::array<QString, CheckCriterionCount> TemplateValues;
    // The separator the table was built with.
    QChar DecimalSeparator = u'.';
    // The type texts the table was built with; empty: TxtA and TxtD.
    QString TypeAnalogue;
    QString TypeDigital;
};

// Runs one criterion 0 .. 11 over the table, or clears every mark for -1;
// does nothing while no page is shown. The criterion's counter starts from
// 0, its records are appended to the table's records; every row's mark is
// rewritten, so only this criterion's marks remain.
void CheckChanTable(TChanPageTable& table, int criterion, const TCheckContext& context);

// Whether a record of this criterion with this frequency text (trimmed) is
// among the records.
bool IsBadChannelListed(const TCheckRecords& records, const QString& freqText, int criterion);

// Criteria 5, 6 and 7 for the limits 1000, 600 and 300 MHz.
void CheckLevelSpread(TChanPageTable& table, int limitMHz, const TCheckContext& context);
// Criterion 8.
void CheckSpreadWindow(TChanPageTable& table, const TCheckContext& context);
// Criterion 9.
void CheckNeighbourStep(TChanPageTable& table, const TCheckContext& context);

// A criterion chosen in the template list: its marks are shown, and the
// records and counters start from 0 again, so a single criterion never feeds
// the error report.
void CheckSelectedCriterion(TChanPageTable& table, int criterion, const TCheckContext& context);

// The full check: the records start empty, then criteria 0 to 11 run in
// order (the table keeps the marks of the last, L/Nmin). Returns the number
// of records.
int CheckAllCriteria(TChanPageTable& table, const TCheckContext& context);

// What the error report action needs of the Data Logger window.
struct TErrorReportHost {
    // The action acts only on the Channels tab.
    bool ChannelsTabActive = false;
    // Captions of the selected row of the instrument page list and of the
    // file page list; nothing when the list has no selected row.
    std::optional<QString> SelectedDevicePage;
    std::optional<QString> SelectedFilePage;
    TChanPageMap* DevicePages = nullptr;
    const TFreqPlanMap* DevicePlans = nullptr;
    TFileChanPageMap* FilePages = nullptr;
    const TFreqPlanMap* FilePlans = nullptr;
    // Shows or ends the hourglass; ended on every way out.
    std::function<void(bool busy)> SetBusyCursor;
    // Opens the check error report (report kind 10, its check boxes hidden)
    // for the page under its key, with its plan map and the check's records;
    // fromFile tells a page opened from a file.
    std::function<void(TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile,
                       const TCheckRecords& records)>
        ShowErrorReport;
    // A message box with the application title.
    std::function<void(const QString& text)> ShowMessage;
};

enum class TErrorReportOutcome {
    Inactive,     // not on the Channels tab: nothing done
    NoErrors,     // "Page does not contain errors" shown
    ReportShown,  // the report was opened
    NoPage,       // failures found, but no selected page to report (marks stay)
};

// The error report action: the full check, then the report for the selected
// page (the instrument list first, else the file list) or the message
// "Page does not contain errors".
TErrorReportOutcome ActionShowERExecute(TChanPageTable& table, const TCheckContext& context,
                                        const TErrorReportHost& host);
