// The Data Logger window's channel table and its check template, the range
// selector under the spectrum graph, and the services the window gives its
// dialogs.
#include "datalogger/NBListForm.h"

#include "datalogger/ChanPageCheck.h"
#include "datalogger/ChanTableView.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <exception>

// ---------------------------------------------------------------- the channel table

TNotebookChan09* TNBList::FShownPage()
{
    switch (FShown.Origin) {
    case TPageOrigin::Device:
        // The map is keyed by a byte, so the range test must come before the cast: a key of 256
        // would otherwise wrap to 0 and show some other page.
        if (FDevChanPages && FShown.Key >= 0 && FShown.Key <= 255) {
            const auto it = FDevChanPages->find(uint8_t(FShown.Key));
            if (it != FDevChanPages->end())
                return &it->second;
        }
        return nullptr;
    case TPageOrigin::File: {
        const auto it = FFileChanPages.find(FShown.Key);
        return it == FFileChanPages.end() ? nullptr : &it->second;
    }
    case TPageOrigin::None:
        break;
    }
    return nullptr;
}

// A page's plans come from the same origin as the page. Both lookups must switch on FShown
// together, or a page from a file would be laid out against the plans of the instrument.
const TFreqPlanMap* TNBList::FShownPlans() const
{
    switch (FShown.Origin) {
    case TPageOrigin::Device:
        return &m_plans;
    case TPageOrigin::File:
        return &FFilePlans;
    case TPageOrigin::None:
        break;
    }
    return nullptr;
}

// Only the origin and the key are kept, not a pointer. Each rebuild looks the page up again, so a
// page that has left its map gives a null pointer rather than a dangling one.
void TNBList::ShowChanPage(TPageOrigin origin, int key)
{
    FShown = {origin, key};
    buildShownTable();
}

void TNBList::buildShownTable()
{
    try {
        BuildChanTable(m_table, FShownPage(), FShownPlans(), chanTableContext());
        FillChanTableWidget(ListView2, m_table.Rows);
        showTemplate();
        // The new rows have not been checked yet, so the old count no longer applies. It is set
        // again just below, but only when a criterion is selected in ListView1.
        BadChannelCount = 0;
        if (!ListView1->selectedItems().isEmpty())
            checkTable(m_criterion);
    } catch (const std::exception&) {
        // An exception can leave the table half built, so the rows and the template values are
        // both emptied and the window shows no page at all.
        clearChanTable();
        clearTemplateValues();
    }
}

void TNBList::clearChanTable()
{
    // Forgetting the origin makes FShownPage return null until the next ShowChanPage; a later
    // rebuild cannot bring the cleared page back.
    FShown = {};
    ClearChanTable(m_table);
    m_table.HasPage = false;
    FillChanTableWidget(ListView2, m_table.Rows);
    BadChannelCount = 0;
}

void TNBList::clearTemplateValues()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(2, QString());
}

void TNBList::showTemplate()
{
    if (!m_table.HasPage)
        return;
    // The texts of column 2 go in as well as out, so an entry that ShowTemplate leaves alone is
    // written back unchanged. Both loops stop at the shorter of the criterion count and the rows
    // present.
    std::array<QString, CheckCriterionCount> values;
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        values[std::size_t(i)] = ListView1->topLevelItem(i)->text(2);
    ShowTemplate(m_table.Template, LevelUnitIndex(), TextFormat::SystemDecimalSeparator(), values);
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(2, values[std::size_t(i)]);
}

TCheckContext TNBList::checkContext() const
{
    TCheckContext ctx;
    ctx.LevelOffset = LoggerLevelOffset;
    // The limits are read from the texts on display, not from the page, so a check uses what the
    // user sees. The decimal separator goes along because showTemplate formats the texts with the
    // same one.
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        ctx.TemplateValues[std::size_t(i)] = ListView1->topLevelItem(i)->text(2);
    ctx.DecimalSeparator = TextFormat::SystemDecimalSeparator();
    return ctx;
}

void TNBList::checkTable(int criterion)
{
    CheckChanTable(m_table, criterion, checkContext());
    // The count is read after the check has updated the records, and the marks are drawn last from
    // the rows it has just judged.
    BadChannelCount = m_table.Records.BadChannelCount();
    ShowChanTableMarks(ListView2, m_table.Rows);
}

// ---------------------------------------------------------------- the range selector

void TNBList::ClampLeftPointer(int oldLeft, int* newLeft, bool shift)
{
    trackRangePointer(true, oldLeft, newLeft, shift);
}

void TNBList::ClampRightPointer(int oldLeft, int* newLeft, bool shift)
{
    trackRangePointer(false, oldLeft, newLeft, shift);
}

// newLeft is both input and output: it brings the position asked for and takes back the permitted
// one, even when nothing changed. The limits are worked out on a snapshot of the panel, before
// either pointer is moved.
void TNBList::trackRangePointer(bool left, int oldLeft, int* newLeft, bool shift)
{
    if (!newLeft)
        return;
    LoggerLists::TRangeFrame f;
    f.ClientWidth = FRangePanel->width();
    f.MarginLeft = FRangePanel->FMarginLeft;
    f.MarginRight = FRangePanel->FMarginRight;
    f.LeftLimitX = FRangePanel->FLeftX;
    f.RightLimitX = FRangePanel->FRightX;
    f.Left = FRangePanel->FLeftPointer->x();
    f.Right = FRangePanel->FRightPointer->x();
    f.LeftWidth = FRangePanel->FLeftPointer->width();
    f.LeftHotX = FRangePanel->FLeftPointer->FHotX;
    f.RightHotX = FRangePanel->FRightPointer->FHotX;
    const LoggerLists::TPointerMove m = left ? LoggerLists::ClampLeftPointer(f, oldLeft, *newLeft, shift)
                                             : LoggerLists::ClampRightPointer(f, oldLeft, *newLeft, shift);
    *newLeft = m.NewLeft;
    if (!m.Changed)
        return;
    // The pointer dragged first, then the other one that shift moves along.
    if (left) {
        MoveLeftLabel(m.NewLeft);
        if (m.OtherLeft)
            MoveRightLabel(*m.OtherLeft);
    } else {
        MoveRightLabel(m.NewLeft);
        if (m.OtherLeft)
            MoveLeftLabel(*m.OtherLeft);
    }
    // Only the area inside the margins is repainted, since that is where the range between the
    // pointers is drawn.
    FRangePanel->update(QRect(FRangePanel->FMarginLeft, FRangePanel->FMarginTop,
                              FRangePanel->width() - FRangePanel->FMarginLeft - FRangePanel->FMarginRight,
                              FRangePanel->height() - FRangePanel->FMarginTop - FRangePanel->FMarginBottom));
}

void TNBList::MoveLeftLabel(int x)
{
    moveRangeLabel(FRangePanel->FLeftPointer, FRangePanel->LeftFL, x);
}

void TNBList::MoveRightLabel(int x)
{
    moveRangeLabel(FRangePanel->FRightPointer, FRangePanel->RightFL, x);
}

void TNBList::moveRangeLabel(TDFPointer* p, QLabel* label, int x)
{
    p->move(x, p->y());
    // The position is that of the hot spot, not of the widget's left edge. Indexes count eighths
    // of a MHz, so a step of 8 keeps whole MHz: index 800 gives 800 * 0.125 and the label reads
    // 100.
    const int f = LoggerLists::RoundToStep(FRangePanel->XToFreqIndex(x + p->FHotX), 8);
    label->move(x - 3, 1);
    label->setText(TextFormat::FormatFloat(QStringLiteral("0"), f * 0.125, u'.'));
    label->show();
    label->raise();
}

void TNBList::OnRangeDrop(TDFPointer*)
{
    guarded([this] {
        FRangePanel->LeftFL->hide();
        FRangePanel->RightFL->hide();
        const TDFPointer* l = FRangePanel->FLeftPointer;
        const TDFPointer* r = FRangePanel->FRightPointer;
        const int from = LoggerLists::RoundToStep(FRangePanel->XToFreqIndex(l->x() + l->FHotX), 8);
        // The ends are rounded as the labels were, so the selection matches what was shown while
        // dragging. The cap comes after the rounding, which could otherwise carry the right end
        // past FMaxLimit.
        const int to = std::min(LoggerLists::RoundToStep(FRangePanel->XToFreqIndex(r->x() + r->FHotX), 8),
                                FRangePanel->FMaxLimit);
        FRangePanel->SetSelection(from, to, false);
        FGraph->SetFreqWindow(from, to);
    });
}

// ---------------------------------------------------------------- services

QTreeWidget* TNBList::CurrentDeviceList() const
{
    return SpectrumsTabActive() ? SpListView : ListView;
}

std::vector<std::pair<QString, int>> TNBList::FillPlanNames() const
{
    std::vector<std::pair<QString, int>> names;
    // Plans without a name stay in this list with an empty text, unlike in
    // NewChanPage::PlanEntries.
    for (const auto& [number, plan] : m_plans)
        names.emplace_back(plan.nameText().trimmed(), number);
    return names;
}

int TNBList::ChannelIndexAt(double mhz) const
{
    // The cast drops the fraction of the eighth: 100.3 MHz gives 802.4 and looks up index 802.
    return FreqAndChannTable().ChannelAtFreq(int(mhz * 8));
}

int TNBList::LevelUnitIndex() const
{
    return FOptions.LevelUnitIndex ? FOptions.LevelUnitIndex() : ::LevelUnit;
}

void TNBList::refreshPlans()
{
    // A device takes precedence over the plan source. With neither, m_plans keeps its previous
    // contents.
    if (FDevice)
        m_plans = FDevice->PlansCopy();
    else if (m_planSource)
        m_plans = *m_planSource;
}
