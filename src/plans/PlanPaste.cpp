/*
 * Copies the texts of selected plan rows into a buffer and merges them into a plan's row list,
 * settling channel clashes through a callback. CopyPlanRows fills the buffer; PastePlanRows reads
 * it without emptying it, so one copy can be pasted repeatedly. The two flags live in the buffer
 * because resolve sets them for one row and obeys them for later ones. PastePlanRows does not
 * check capacity, so callers ask PasteFits first.
 */
#include "plans/PlanPaste.h"

#include "plans/PlanChannels.h"
#include "platform/TextFormat.h"

TChannalBuffer ChannalBuffer;

void TChannalBuffer::Clear()
{
    Items.clear();
    SkipAll = false;
    ReplaceAll = false;
}

namespace PlanPaste {

CopyResult CopyPlanRows(TChannalBuffer& buffer, const TPlanViewRows& rows, const std::vector<int>& selected)
{
    // Indices outside rows are dropped before counting, so they neither fill the buffer nor make a
    // selection too large.
    std::vector<int> valid;
    for (int i : selected)
        if (i >= 0 && i < int(rows.size()))
            valid.push_back(i);
    if (valid.empty())
        return CopyResult::Nothing;
    if (int(valid.size()) > TChannalBuffer::kCapacity)
        return CopyResult::TooMany;
    buffer.Clear();
    for (int i : valid)
        buffer.Items.push_back({rows[std::size_t(i)].Cells});
    return CopyResult::Copied;
}

bool PasteFits(const TChannalBuffer& buffer, int rowCount)
{
    // Rows that would be replaced count too: 110 rows plus 3 copied ones is 113 and does not fit,
    // even if each copied row would replace one.
    return rowCount + buffer.Count() <= TChannalBuffer::kCapacity;
}

namespace {

enum class Resolution { Insert, Skip };

// Whether the copied row goes in; a row of the plan it replaces is removed.
Resolution resolve(TChannalBuffer& buffer, TPlanViewRows& rows, const PlanView::Cells& copied, const AskReplace& ask,
                   bool* replaced)
{
    const QString& channel = copied[PlanView::colNo];
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row without a channel goes only into an empty plan.
        if (channel.isEmpty())
            return Resolution::Skip;
        if (rows[r].Cells[PlanView::colNo] != channel)
            continue;
        // Returning right after the erase matters, because the rows behind r have moved up by one.
        if (buffer.ReplaceAll) {
            rows.erase(rows.begin() + std::ptrdiff_t(r));
            *replaced = true;
            return Resolution::Insert;
        }
        if (buffer.SkipAll)
            return Resolution::Skip;
        switch (ask ? ask(copied, rows[r]) : ReplaceAnswer::Skip) {
        case ReplaceAnswer::ReplaceAll:
            buffer.ReplaceAll = true;
            [[fallthrough]];
        case ReplaceAnswer::Replace:
            rows.erase(rows.begin() + std::ptrdiff_t(r));
            *replaced = true;
            return Resolution::Insert;
        case ReplaceAnswer::SkipAll:
            buffer.SkipAll = true;
            return Resolution::Skip;
        case ReplaceAnswer::Skip:
            return Resolution::Skip;
        }
    }
    return Resolution::Insert;
}

} // namespace

PasteResult PastePlanRows(TChannalBuffer& buffer, TPlanViewRows& rows, const AskReplace& ask, QChar sep)
{
    PasteResult result;
    buffer.SkipAll = false;
    buffer.ReplaceAll = false;
    for (const ChanItem& item : buffer.Items) {
        // Checked before resolve, so a row with an unusable frequency cannot remove a plan row and
        // then fail to go in.
        if (!TextFormat::UnitTextToFloat(item.Text[PlanView::colFreq], sep)) {
            ++result.refused;
            continue;
        }
        bool replaced = false;
        if (resolve(buffer, rows, item.Text, ask, &replaced) == Resolution::Skip) {
            ++result.skipped;
            continue;
        }
        // The place is found once the replaced row has gone.
        const int p = PlanChannels::InsertPosition(rows, item.Text[PlanView::colFreq], sep);
        // Source stays empty, so a later rebuild reads this point from its texts.
        TPlanViewRow row;
        row.Cells = item.Text;
        rows.insert(rows.begin() + p, std::move(row));
        ++result.inserted;
        result.replaced += replaced;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Index = QString::number(i + 1);
    return result;
}

} // namespace PlanPaste
