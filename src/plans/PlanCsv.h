#pragma once
// The plan CSV export without a window: Windows-1251, CR LF.
//   1  the application title
//   2  "Channel plan: " and the plan name
//   3  "Device:", the device type and the serial number
//   4  empty
//   5  the column titles (the language files' wording of "FreqPlanCSV")
//   6… one line per row of the point list, exactly as the list shows it:
//      the caption and the first eight cells, right-aligned to at least 4,
//      12, 12, 8, 5, 8, 8, 8 and 8 characters (a longer text is written whole).
// A cell holding a comma or a double quote (a decimal comma, a name) is put
// in double quotes with its quotes doubled, so the columns stay apart.
#include "plans/PlanRows.h"

#include <QByteArray>
#include <QString>

struct PlanCsvContext {
    QString title;      // the application title
    QString deviceType; // the main window's device type panel
    QString serial;     // its serial number label; empty shows "ErrorSerial"
};

namespace PlanCsv {

// The serial number as line 3 shows it: the translated "ErrorSerial" when
// the label is empty (the window then shows that text in its label too).
QString SerialText(const QString& serial);
// One row line, with its CR LF.
QString RowLine(const TPlanViewRow& row);
QByteArray Build(const TNotebookFreqPlan010& plan, const TPlanViewRows& rows, const PlanCsvContext& context);

} // namespace PlanCsv

// Writes the CSV of a plan (its name) and the rows as a complete new file that
// replaces an existing one only when written. False with the translated
// reason in *error: "It was not possible to open a file!" when the file cannot
// be created, "It was not possible to write down the data" when writing fails.
bool SavePlanCsv(const QString& fileName, const TNotebookFreqPlan010& plan, const TPlanViewRows& rows,
                 const PlanCsvContext& context, QString* error = nullptr);
