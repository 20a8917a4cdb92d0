#pragma once
// What the Data Logger window shows beside the channel page that its reports
// print: the page caption, its channel table with the check's records, and
// the value texts of its template list. The window hands it to the report
// entry points; the reports take copies, so that what the window does next
// (another page, another criterion chosen in the template list) does not
// change a report already shown.
#include "datalogger/ChanPageTable.h"
#include "device/LoggerPageRecord.h"

#include <QString>

#include <array>

struct TLoggerReportView {
    // The caption of the page panel (the page's key, name and date as the
    // window shows them).
    QString PageCaption;
    // The channel table of the page with the records of its last check; null
    // when the window shows none.
    const TChanPageTable* Table = nullptr;
    // The template list's value texts, in criterion order.
    std::array<QString, CheckCriterionCount> TemplateValues;
};

// Whether the report of a page of that origin prints its date: never for a
// page read from an instrument of series RQ-32 (model text of the main
// window), never for the year byte of a page without date.
bool LoggerReportHasDate(const TNotebookChan09& page, bool fromFile, const QString& deviceModel);
// " from dd.mm.yy hh:nn" of a page: the translated "from" and the date bytes
// read as signed values, two digits each.
QString LoggerReportDate(const TNotebookChan09& page);
// The page's model text names an instrument of series RQ-32.
bool IsSeries32Model(const QString& deviceModel);
