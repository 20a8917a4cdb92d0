#pragma once
// Turning the rows of the plan manager's point list back into the plan
// record: the plan's name from its row in the plan list, and one point per
// row, in row order.
//
// A row made from a point (its Source) gives back that point with only the
// fields whose texts were changed: a plan shown and applied again is the same
// plan, byte for byte, whatever its names, modulation codes or COFDM bits
// were. A field is changed when its text differs from the text the source
// point shows; a changed setting whose text names no value (such as "-" in
// "Code rate (LP)" once the hierarchy is off) keeps the source's bits.
//
// A row without a source (a point typed in) is read from its texts alone:
//   name          at most 6 characters
//   frequency     whole MHz in bits 0-9, truncated eighths in bits 10-14;
//                 a text that is no number is 85.25 MHz; bit 15 for "D"
//   dF noise      empty: 0; else sign and magnitude of trunc(MHz * 8)
//   bandwidth     "-": 0; else trunc(MHz * 8)
//   modulation    "QAM 16" 1 .. "COFDM-QAM64" 8, any other text 0
//   parameters    QAM: the symbol rate; COFDM: the bit fields, where a text
//                 that is not listed gives carriers 2, guard 3, hierarchy 3,
//                 LP and HP rate 4 ("-" too), width 2; otherwise 0.
// Numbers are read with the given decimal separator; a text that is no
// number counts as 0.
#include "plans/PlanRows.h"

#include <QChar>
#include <QString>

namespace PlanRebuild {

// The point of one row.
TNotebookFreqPlan010Point PointFromRow(const TPlanViewRow& row, QChar decimalSeparator);

// A number written with the given separator (blanks around it allowed);
// nothing for any other text.
std::optional<double> ParseNumber(const QString& text, QChar decimalSeparator);

} // namespace PlanRebuild

// Renews the plan's name (at most 16 characters, zero-terminated) and replaces
// all its points by the rows' points; PointCount becomes their number. More
// than 112 rows are refused: false with the reason in *error, the plan
// unchanged.
bool RebuildPlanFromView(TNotebookFreqPlan010& plan, const QString& planName, const TPlanViewRows& rows,
                         QChar decimalSeparator, QString* error = nullptr);
