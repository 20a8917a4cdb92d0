#pragma once
// The Data Logger window's reports in the report window: the page table of a
// channel page (kind 5) and the check error report (kind 10), each with what
// the window shows beside the page (its caption, its channel table with the
// check's records, its template values); and what the report window reads of
// the Data Logger window when it rebuilds or titles a report (the page
// caption, the window's report actions run again).
#include "datalogger/ChanPageCheck.h"
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "reports/LoggerReportView.h"

class TNBList;
struct TReportHost;

// What the window shows beside its channel page; an empty view without a
// window. The view points into the window: it is valid until the window
// changes its table.
TLoggerReportView LoggerReportViewOf(TNBList* window);

// The report window (RepForm) prepared as the Data Logger window calls it,
// then the page table or the error report of the page with its plan map; the
// view is the open Data Logger window's (NBList). Nothing happens without a
// report window.
void ShowLoggerPageTable(const TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile);
// records: the check's records of the page's table.
void ShowLoggerErrorReport(const TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile,
                           const TCheckRecords& records);

// The report window's hooks into the open Data Logger window (NBList): its
// page caption heads a spectrum page's diagram; the Black White and Detail
// boxes run its report and error report actions again.
void ConnectLoggerReports(TReportHost& host);
