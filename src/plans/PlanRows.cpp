/*
 * Turns a plan's points into display rows. FillPlanView sorts the plan, then has PointCells format
 * each point and stores a copy of the point beside its texts. PlanRebuild calls PointCells again
 * to detect edits, so a change in formatting here affects both display and comparison.
 */
#include "plans/PlanRows.h"

#include "device/FreqPlanTexts.h"

namespace PlanView {

const std::array<const char*, kCellCount + 1>& ColumnCaptions()
{
    // Shifted by one against the Column enum because "Index" comes first: the caption of colFreq
    // (2) is entry 3.
    static const std::array<const char*, kCellCount + 1> captions = {
        "Index",      "No.",               "Name",         "Frequency, MHz", "Type",
        "dF noise, MHz", "Bandwidth, MHz", "Modulation",   "Symbol rate, kBaud",
        "Spectrum",   "Channel width, MHz", "Carriers",    "Guard interval", "Hierarchion mode",
        "Code rate (HP)", "Code rate (LP)",
    };
    return captions;
}

Cells PointCells(const TNotebookFreqPlan010Point& p, const QString& channelName, QChar sep)
{
    using namespace PlanTexts;
    Cells c;
    // Every cell starts as "-", so the analogue return and the modulation branches need to write
    // just the cells that apply. An unknown modulation code therefore shows "-" throughout its
    // settings.
    c.fill(QStringLiteral("-"));
    c[colNo] = channelName.trimmed();
    c[colName] = p.nameText().trimmed();
    c[colFreq] = FreqText(p.Freq, sep);
    c[colType] = TypeText(p.Freq);
    c[colNoise] = NoiseShiftText(p.NoiseShift, sep);
    if (!p.IsDigital())
        return c;
    c[colBand] = BandText(p.Band, sep);
    const int m = p.Tuning.Modulation;
    if (IsQam(m)) {
        c[colModulation] = ModulationText(m);
        c[colSymbolRate] = QString::number(p.Tuning.Params);
    } else if (IsCofdm(m)) {
        const TCofdmFields f = TCofdmFields::FromParams(p.Tuning.Params);
        c[colModulation] = ModulationText(m);
        c[colSpectrum] = SpectrumText(f.Inverted);
        c[colWidth] = WidthText(f.Width);
        c[colCarriers] = CarriersText(f.Carriers);
        c[colGuard] = GuardText(f.Guard);
        c[colHierarchy] = HierarchyText(f.Hierarchy);
        c[colHpRate] = CodeRateText(f.HpRate);
        c[colLpRate] = LpRateText(m, f);
    }
    return c;
}

} // namespace PlanView

TPlanViewRows FillPlanView(TNotebookFreqPlan010& plan, const ChannelNameAt& channelName, QChar sep)
{
    SortPlanPoints(plan);
    TPlanViewRows rows;
    rows.reserve(plan.Points.size());
    for (const TNotebookFreqPlan010Point& p : plan.Points) {
        TPlanViewRow r;
        // Taken before the push, so the first row gets "1".
        r.Index = QString::number(rows.size() + 1);
        r.Cells = PlanView::PointCells(p, channelName ? channelName(p.FreqIndex()) : QString(), sep);
        r.Source = p;
        rows.push_back(std::move(r));
    }
    return rows;
}
