#pragma once
// The rows of the plan manager's point list without a window: one row per
// point of the shown plan, every field as the text the list shows, and the
// point each row was made from. Point edits change a row's texts; the plan is
// rebuilt from the rows (PlanRebuild.h), and the plan CSV is written from them.
#include "device/FreqPlanRecord.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace PlanView {

// The cells after the row caption ("Index"), in the list's column order.
enum Column : int {
    colNo = 0,     // "No.": short name of the channel that holds the frequency
    colName,       // "Name"
    colFreq,       // "Frequency, MHz"
    colType,       // "Type"
    colNoise,      // "dF noise, MHz"
    colBand,       // "Bandwidth, MHz"
    colModulation, // "Modulation"
    colSymbolRate, // "Symbol rate, kBaud"
    colSpectrum,   // "Spectrum"
    colWidth,      // "Channel width, MHz"
    colCarriers,   // "Carriers"
    colGuard,      // "Guard interval"
    colHierarchy,  // "Hierarchion mode"
    colHpRate,     // "Code rate (HP)"
    colLpRate,     // "Code rate (LP)"
    kCellCount
};
using Cells = std::array<QString, kCellCount>;

// The English captions of the sixteen columns, "Index" first.
const std::array<const char*, kCellCount + 1>& ColumnCaptions();

// The texts of one point: name and channel trimmed, frequency "0.000", type
// "A"/"D", noise "+0.000"/"-0.000", bandwidth "0.000" for a digital point
// and "-" for an analogue one, then the modulation and its settings, "-"
// where a setting does not apply.
Cells PointCells(const TNotebookFreqPlan010Point& point, const QString& channelName, QChar decimalSeparator);

} // namespace PlanView

struct TPlanViewRow {
    QString Index;        // the row caption, "1" .. n
    PlanView::Cells Cells;
    // The point the row was made from; none for a row made from texts only
    // (a new point). A rebuild keeps every field whose text is unchanged.
    std::optional<TNotebookFreqPlan010Point> Source;
};
using TPlanViewRows = std::vector<TPlanViewRow>;

// The short name of the channel holding a FreqIndex, empty when none.
using ChannelNameAt = std::function<QString(int freqIndex)>;

// Sorts the plan's points in place (ComparePlanPoints) and makes one row per
// point, captions "1" .. n, each keeping its point as its source.
TPlanViewRows FillPlanView(TNotebookFreqPlan010& plan, const ChannelNameAt& channelName, QChar decimalSeparator);
