/*
 * Holds the working copy of the channel plans behind the plan manager, beside a saved copy that
 * stands for what the meter holds, and steers the transfers between them. An edit changes the list
 * or the rows first and names its plan in m_edited; Apply then carries it into m_plans and the
 * changed list, so one plan at a time can be pending and must be applied before another is edited.
 * StartRefresh and StartWrite merely arm m_request, which handOut passes to the device when it
 * asks for work. Reads end in finishRead, and EndDeviceJob settles the lists and the transfer
 * state. Cancel and Close put the saved copy back.
 */
#include "plans/FreqPlansModel.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "plans/PlanChannels.h"
#include "plans/PlanRebuild.h"
#include "platform/AnsiCodec.h"
#include "platform/Language.h"

#include <algorithm>

namespace {

// The meters that keep no additional plans: their points have no tuning.
bool hasExtraPlans(std::uint8_t deviceType)
{
    return deviceType != 24 && deviceType != 144;
}

// Both stages of a read count, the ordinary points and the additional plans. A write does not,
// which is why RequestClose lets it run to its end.
bool isRead(int request)
{
    return request == drPlanPoints || request == drExtraPlans;
}

// A name as the plan list holds it: what the 8-bit code page keeps of it.
QString throughAnsi(const QString& name)
{
    return AnsiCodec::decode(AnsiCodec::encode(name));
}

} // namespace

FreqPlansModel::FreqPlansModel(TChangedPlans& changed) : m_changed(changed) {}

// ---------------------------------------------------------------- opening

void FreqPlansModel::Open(TRQDeviceInterface* device, const TFreqPlanMap& meterPlans, bool live, int meterSlots)
{
    m_device = device;
    m_saved = meterPlans;
    m_offline = !live;
    // A live meter's slot count is held between 0 and kOfflinePlanSlots; without a meter the full
    // number is available.
    m_limit = live ? std::clamp(meterSlots, 0, kOfflinePlanSlots) : kOfflinePlanSlots;
    // The saved copy takes the meter's plans in both cases, but without a live meter the working
    // copy starts empty.
    m_plans = live ? meterPlans : TFreqPlanMap();
    WriteOverflow = false;
    // The reads of the manager end by its own handler, never at the
    // thread's own end of the list.
    if (m_device)
        m_device->FItemCount = MaxPlanCount + 1;
    m_request = 0;
    m_handedOut = 0;
    m_busy = false;
    m_closed = false;
    m_closeWanted = false;
    m_lostHandled = false;
    m_plansUnsure = false;
    m_transfer = {};
    touchControls();
    // Emptied before the list is filled, so no old position is remembered and the manager opens on
    // its first plan.
    m_selectedPlans.clear();
    FillPlanList();
}

bool FreqPlansModel::Live() const
{
    // LinkAlive is read anew at each call, so the answer may change during a job. A method that
    // decides several things by it should take it once, as EndDeviceJob does.
    return !m_offline && LinkAlive;
}

// ---------------------------------------------------------------- plan list

int FreqPlansModel::RowOfPlan(int number) const
{
    // Gives a position in the list, not a slot: with plans 2, 5 and 9 listed, 5 gives 1 and 4
    // gives -1.
    for (std::size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].Number == number)
            return int(i);
    return -1;
}

QStringList FreqPlansModel::ListCaptions() const
{
    QStringList out;
    for (const TPlanListRow& r : m_list)
        out << QString::number(r.Number);
    return out;
}

// The pointer leads into m_list and is good until a row is added or erased; callers use it at
// once.
TPlanListRow* FreqPlansModel::listRow(int number)
{
    const int i = RowOfPlan(number);
    return i < 0 ? nullptr : &m_list[std::size_t(i)];
}

void FreqPlansModel::FillPlanList()
{
    // The selection is remembered by position, not by number: if the third row was selected, the
    // third row is selected again even when a read has put another plan there.
    const int remembered = m_selectedPlans.empty() ? -1 : RowOfPlan(m_selectedPlans.front());
    fillList(remembered);
}

// Starts the list afresh and forgets the pending edit and the changed list. It suits moments when
// the map is the whole truth, such as opening, cancelling or the end of a job; elsewhere edits
// would be lost.
void FreqPlansModel::fillList(int selectIndex)
{
    m_list.clear();
    for (const auto& [number, plan] : m_plans) {
        // A removed plan remains in the map with no points, and is passed to the device with it,
        // but it is not listed.
        if (plan.PointCount != 0)
            m_list.push_back({int(number), plan.nameText(), int(plan.PointCount)});
    }
    m_edited = 0;
    m_changed.Clear();
    m_selectedPlans.clear();
    int index = -1;
    // A position beyond the new end falls back to the first row: 4 remembered with three rows left
    // gives 0. An empty list gives -1 and shows no plan.
    if (selectIndex >= 0 && selectIndex < int(m_list.size()))
        index = selectIndex;
    else if (!m_list.empty())
        index = 0;
    if (index >= 0)
        m_selectedPlans.push_back(m_list[std::size_t(index)].Number);
    touchList();
    ShowPlan(index >= 0 ? m_list[std::size_t(index)].Number : 0);
    ChangeControl(false);
}

void FreqPlansModel::SelectPlans(const std::vector<int>& numbers)
{
    // Built by walking the list, so the selection comes out in list order, without repeats, and
    // numbers that are not listed drop out.
    std::vector<int> selected;
    for (const TPlanListRow& r : m_list)
        if (std::find(numbers.begin(), numbers.end(), r.Number) != numbers.end())
            selected.push_back(r.Number);
    // Selecting what is already selected does nothing, so a window may hand the model's own
    // selection back without starting another round.
    if (selected == m_selectedPlans)
        return;
    m_selectedPlans = selected;
    touchPlanSelection();
    if (selected.size() == 1) {
        // Leaving a plan applies its edit first; the point list then shows
        // the plan selected.
        if (selected.front() != m_shown) {
            ApplyPendingEdits();
            ShowPlan(selected.front());
        }
        ChangeControl(false);
    } else if (selected.empty()) {
        ApplyPendingEdits();
        ShowPlan(0);
    }
    // Several plans: the point list stays with its plan; its actions are off.
}

// ---------------------------------------------------------------- point list

QString FreqPlansModel::channelName(int freqIndex) const
{
    if (m_channelNames)
        return m_channelNames(freqIndex);
    const ChannelTable& t = FreqAndChannTable();
    return t.ChannelShortName(t.ChannelAtFreq(freqIndex));
}

// The rows are made anew from the plan, so row edits not yet applied are lost; callers apply them
// first. Zero, or a number with no plan, leaves the point list empty.
void FreqPlansModel::ShowPlan(int number)
{
    m_shown = number;
    m_selectedRows.clear();
    TNotebookFreqPlan010* plan = number > 0 ? FindPlan(m_plans, number) : nullptr;
    if (plan)
        m_rows = FillPlanView(*plan, [this](int f) { return channelName(f); }, m_sep);
    else
        m_rows.clear();
    touchView();
}

void FreqPlansModel::SelectRows(const std::vector<int>& rows)
{
    std::vector<int> selected;
    for (int r : rows)
        if (r >= 0 && r < int(m_rows.size()))
            selected.push_back(r);
    // Other methods need the indices ascending and without repeats: {3, 1, 3, 9} with five rows
    // becomes {1, 3}. RemoveSelectedPoints erases from the back on the strength of this.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    if (selected == m_selectedRows)
        return;
    m_selectedRows = selected;
    touchRowSelection();
}

bool FreqPlansModel::PointActionsAllowed() const
{
    // The shown plan must also be the one selected. With several plans selected the point list
    // keeps its old plan, and an edit there could hit a plan the user does not have in mind.
    return !m_busy && !m_closed && m_shown != 0 && m_selectedPlans.size() == 1 && m_selectedPlans.front() == m_shown;
}

// ---------------------------------------------------------------- bookkeeping

void FreqPlansModel::SetEditedPlan(int number)
{
    m_edited = number;
    // The device is told the same number, so clearing the mark through here with 0 clears it there
    // too.
    if (m_device)
        m_device->FPlanToWrite = number;
}

void FreqPlansModel::ApplyPendingEdits()
{
    // Apply raises m_tag even when nothing is edited; this check keeps idle calls from doing so.
    if (m_edited != 0)
        Apply();
}

// Carries the pending edit into the map. What happens depends on the plan: one without points is
// blanked, the shown one is rebuilt from its rows, and another one takes just its name from the
// list.
void FreqPlansModel::Apply()
{
    ++m_tag;
    if (m_edited == 0)
        return;
    const int number = m_edited;
    // The lookup creates an empty plan when the number has none, and that plan takes the first
    // branch. This is why AddPoint builds a new plan from its rows before it comes here.
    TNotebookFreqPlan010& plan = m_plans[std::uint8_t(number)];
    // Noted before the cases part, so that a removed plan counts as changed as well as an edited
    // one.
    m_changed.Add(number);
    const TPlanListRow* row = listRow(number);
    if (plan.PointCount == 0) {
        // A removed (or never filled) plan: nothing of it is kept.
        plan.Name.fill(0);
        plan.Points.clear();
    } else if (number == m_shown) {
        // The meter's plans are in frequency order: the rows are put in it
        // before the plan is made from them.
        sortRows();
        QString error;
        if (!RebuildPlanFromView(plan, row ? row->Name : plan.nameText(), m_rows, m_sep, &error))
            notify(error);
    } else if (row) {
        // A plan that is not shown has no rows here: only its name changes.
        plan.setNameText(row->Name);
    }
    // Apply is switched on and Cancel left as it was; the ChangeControl that follows an edit sets
    // both.
    if (Live() && !m_transfer.Apply)
        setTransfer(true, m_transfer.Cancel);
    m_edited = 0;
}

// ---------------------------------------------------------------- edits

void FreqPlansModel::AddPlan(int number, const QString& name)
{
    // The row claims one point before there is any. AddPoint corrects the count, and DropNewPlan
    // takes the row away if no point comes. It stands at the end of the list until the list is
    // next filled in number order.
    m_list.push_back({number, throughAnsi(name), 1});
    m_selectedPlans = {number};
    touchList();
    SetEditedPlan(number);
    // Shown and selected are now the same plan, which PointActionsAllowed demands before the first
    // point can be added. No entry is made in the map yet.
    m_shown = number;
    m_rows.clear();
    m_selectedRows.clear();
    touchView();
}

void FreqPlansModel::DropNewPlan(int number)
{
    const int i = RowOfPlan(number);
    if (i >= 0)
        m_list.erase(m_list.begin() + i);
    // The empty plan the point lookup made is no plan.
    if (const TNotebookFreqPlan010* p = FindPlan(m_plans, number); p && p->PointCount == 0 && !FindPlan(m_saved, number))
        m_plans.erase(std::uint8_t(number));
    // A mark left on the dropped number would let the next Apply create the plan again through its
    // lookup.
    if (m_edited == number)
        SetEditedPlan(0);
    m_selectedPlans.clear();
    // The row that moved into the gap is selected, or the new last one: dropping row 3 of four
    // leaves rows 0 to 2 and selects 2. An index of -1 becomes 0.
    if (!m_list.empty())
        m_selectedPlans.push_back(m_list[std::size_t(std::clamp(i, 0, int(m_list.size()) - 1))].Number);
    touchList();
    ShowPlan(m_selectedPlans.empty() ? 0 : m_selectedPlans.front());
    ChangeControl(false);
}

void FreqPlansModel::RenamePlan(int number, const QString& name)
{
    TPlanListRow* row = listRow(number);
    if (!row)
        return;
    row->Name = throughAnsi(name);
    touchList();
    // The plan itself keeps its old name until Apply, which takes the new one from the list row.
    SetEditedPlan(number);
    // If another plan is shown, its rows are replaced by this plan's, so that Apply rebuilds the
    // renamed plan from its own points.
    if (number != m_shown)
        ShowPlan(number);
    ChangeControl(true);
}

std::vector<int> FreqPlansModel::RemoveSelectedPlans()
{
    std::vector<int> removed;
    if (m_busy || m_closed || m_selectedPlans.empty())
        return removed;
    // The loop moves the edit mark from plan to plan, so an older edit has to be applied before it
    // starts.
    ApplyPendingEdits();
    const int firstIndex = RowOfPlan(m_selectedPlans.front());
    const std::vector<int> selected = m_selectedPlans;
    for (int number : selected) {
        // A listed number with no plan in the map is passed over: its row stays and it is missing
        // from the returned numbers.
        TNotebookFreqPlan010* plan = FindPlan(m_plans, number);
        if (!plan)
            continue;
        const int i = RowOfPlan(number);
        if (i >= 0)
            m_list.erase(m_list.begin() + i);
        // Zero points is what marks a removal. It must be set before the edit is applied, because
        // Apply then blanks the plan instead of rebuilding it; the entry stays in the map.
        plan->PointCount = 0;
        SetEditedPlan(number);
        if (number == m_shown || m_list.empty())
            ShowPlan(0);
        ChangeControl(true);
        ApplyPendingEdits();
        removed.push_back(number);
    }
    // The row that took the first removed row's place is the selected one.
    m_selectedPlans.clear();
    // Removing rows 1 and 2 of four selects the new row 1; removing row 3 of four selects row 2,
    // the last one left.
    if (!m_list.empty())
        m_selectedPlans.push_back(m_list[std::size_t(std::clamp(firstIndex, 0, int(m_list.size()) - 1))].Number);
    touchList();
    if (!m_selectedPlans.empty() && m_selectedPlans.front() != m_shown)
        ShowPlan(m_selectedPlans.front());
    else if (m_selectedPlans.empty())
        ShowPlan(0);
    return removed;
}

// An empty result means there is nothing to report, which covers both a removal that was done and
// a call that had nothing to do.
QString FreqPlansModel::RemoveSelectedPoints()
{
    if (!PointActionsAllowed() || m_selectedRows.empty())
        return QString();
    // A plan with no points counts as removed, so emptying it here would turn a point edit into
    // the loss of the plan. Removing the plan is an action of its own.
    if (m_selectedRows.size() == m_rows.size())
        return TranslateText("Unable to delete all the channels of the channel plan.");
    const int first = m_selectedRows.front();
    // From the back, because each erasure shifts the rows behind it: for {1, 3}, row 3 goes first
    // and index 1 still means the same row.
    for (auto it = m_selectedRows.rbegin(); it != m_selectedRows.rend() && m_rows.size() > 1; ++it)
        m_rows.erase(m_rows.begin() + *it);
    SetEditedPlan(m_shown);
    ApplyPendingEdits();
    // Numbered after the edit is applied, since applying may reorder the rows, while sortRows
    // renumbers them only when something moved.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Index = QString::number(i + 1);
    ChangeControl(true);
    if (TPlanListRow* row = listRow(m_shown))
        row->Points = int(m_rows.size());
    // The first removed position is selected again, held to the last row: removing row 4 of five
    // leaves four rows and selects 3.
    m_selectedRows = {std::min(first, int(m_rows.size()) - 1)};
    touchList();
    touchView();
    return QString();
}

// Gives the row's place by frequency, or -1 when points may not be edited, the plan is full or the
// frequency does not parse; the model is then unchanged.
int FreqPlansModel::AddPoint(TPlanViewRow row)
{
    if (!PointActionsAllowed() || m_rows.size() >= std::size_t(TNotebookFreqPlan010::kMaxPoints))
        return -1;
    // A point needs a frequency.
    if (!PlanRebuild::ParseNumber(row.Cells[PlanView::colFreq], m_sep))
        return -1;
    TNotebookFreqPlan010& plan = m_plans[std::uint8_t(m_shown)];
    const int pos = PlanChannels::InsertPosition(m_rows, row.Cells[PlanView::colFreq], m_sep);
    m_rows.insert(m_rows.begin() + pos, std::move(row));
    // The plan from the rows at once, so that a new plan has its point
    // count before the apply routine looks at it.
    const TPlanListRow* listed = listRow(m_shown);
    // No error text is taken here, because Apply rebuilds the plan from the same rows just below
    // and reports what goes wrong.
    RebuildPlanFromView(plan, listed ? listed->Name : plan.nameText(), m_rows, m_sep);
    // Selected before the edit is applied, so that sortRows can carry the selection along if it
    // moves the row.
    m_selectedRows = {pos};
    SetEditedPlan(m_shown);
    ApplyPendingEdits();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Index = QString::number(i + 1);
    if (TPlanListRow* r = listRow(m_shown))
        r->Points = int(m_rows.size());
    ChangeControl(true);
    touchList();
    touchView();
    return pos;
}

bool FreqPlansModel::ReplacePoint(int rowIndex, const TPlanViewRow& row)
{
    if (!PointActionsAllowed() || rowIndex < 0 || rowIndex >= int(m_rows.size()))
        return false;
    // This reference is used before ApplyPendingEdits and not after it: sorting puts a new set of
    // rows in place of the one it leads into.
    TPlanViewRow& r = m_rows[std::size_t(rowIndex)];
    r.Cells = row.Cells;
    SetEditedPlan(m_shown);
    // A changed frequency can move the row to another place here; the selection follows it. The
    // number of points is the same, so the plan list needs no update.
    ApplyPendingEdits();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].Index = QString::number(i + 1);
    ChangeControl(true);
    touchView();
    return true;
}

PlanPaste::CopyResult FreqPlansModel::CopyRows(TChannalBuffer& buffer) const
{
    if (!PointActionsAllowed())
        return PlanPaste::CopyResult::Nothing;
    return PlanPaste::CopyPlanRows(buffer, m_rows, m_selectedRows);
}

bool FreqPlansModel::PasteFits(const TChannalBuffer& buffer) const
{
    return PlanPaste::PasteFits(buffer, int(m_rows.size()));
}

std::optional<PlanPaste::PasteResult> FreqPlansModel::PasteRows(TChannalBuffer& buffer,
                                                               const PlanPaste::AskReplace& ask)
{
    // No result means the paste was not tried, which differs from a result that says nothing was
    // inserted.
    if (!PointActionsAllowed() || buffer.Count() <= 0 || !PasteFits(buffer))
        return std::nullopt;
    const PlanPaste::PasteResult r = PlanPaste::PastePlanRows(buffer, m_rows, ask, m_sep);
    // Inserting shifts the rows, so the old indices could point at other points and are dropped.
    m_selectedRows.clear();
    touchRowSelection();
    if (r.inserted > 0) {
        SetEditedPlan(m_shown);
        ApplyPendingEdits();
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_rows[i].Index = QString::number(i + 1);
        if (TPlanListRow* listed = listRow(m_shown))
            listed->Points = int(m_rows.size());
        ChangeControl(true);
    }
    touchList();
    touchView();
    return r;
}

// Sorts a list of positions instead of the rows, which shows whether anything moved and lets the
// selection be carried to the new places.
void FreqPlansModel::sortRows()
{
    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto freq = [this](std::size_t i) { return PlanRebuild::ParseNumber(m_rows[i].Cells[PlanView::colFreq], m_sep); };
    // Stable, so points with equal frequencies keep their order and a list already sorted is seen
    // as unmoved.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::optional<double> fa = freq(a);
        const std::optional<double> fb = freq(b);
        // A row whose frequency does not parse goes behind those that do: 150, an empty cell and
        // 140 become 140, 150 and the empty one, which is order {2, 0, 1}.
        if (!fb)
            return bool(fa);
        return fa && *fa < *fb;
    });
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i)
        moved = moved || order[i] != i;
    if (!moved)
        return;
    TPlanViewRows sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> selected;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[order[i]]));
        // In that example a selection on old row 0 becomes 1. Walking the new order also leaves
        // the selected indices ascending.
        if (std::find(m_selectedRows.begin(), m_selectedRows.end(), int(order[i])) != m_selectedRows.end())
            selected.push_back(int(i));
        sorted.back().Index = QString::number(i + 1);
    }
    m_rows = std::move(sorted);
    m_selectedRows = std::move(selected);
    touchView();
    touchRowSelection();
}

FreqPlanFile::ImportResult FreqPlansModel::Import(const QString& fileName)
{
    // The listed numbers and the limit go along to bound the choice of a number. On failure the
    // list, selection and edit mark stay as they were, and the caller gets the error.
    FreqPlanFile::ImportResult r = FreqPlanFile::ImportPlanFiles(fileName, m_plans, ListCaptions(), m_limit);
    if (!r.ok)
        return r;
    m_list.push_back({r.number, r.name, r.pointCount});
    m_selectedPlans = {r.number};
    touchList();
    // Marked as edited, so the caller's next ApplyPendingEdits notes the loaded plan as changed
    // and rebuilds it from the rows shown here.
    SetEditedPlan(r.number);
    ShowPlan(r.number);
    return r;
}

// Apply and Cancel go on together when a live meter has something to receive, and off otherwise.
// Passing false does not force them off: a changed list with entries keeps them on.
void FreqPlansModel::ChangeControl(bool afterEdit)
{
    if (!Live())
        setTransfer(false, false);
    else if (afterEdit || m_changed.Count > 0)
        setTransfer(true, true);
    else
        setTransfer(false, false);
}

void FreqPlansModel::setTransfer(bool apply, bool cancel)
{
    const TPlanTransferState s{apply, cancel};
    // An unchanged state returns early, so the controls are marked for update just when something
    // differs.
    if (s == m_transfer)
        return;
    m_transfer = s;
    touchControls();
}

void FreqPlansModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    touchControls();
}

// ---------------------------------------------------------------- device jobs

bool FreqPlansModel::RefreshAllowed() const
{
    // Both sides must be at rest: no request armed here, and none in the device's own request
    // block.
    return Live() && !m_busy && !m_closed && m_request == 0 && m_device && m_device->FRequest.Code.load() == drIdle;
}

// Arms the read and returns; the work is done later, as the device asks for requests. When it
// ends, finishRead replaces the working plans by those read, so edits that were not written are
// gone.
bool FreqPlansModel::StartRefresh()
{
    if (!RefreshAllowed())
        return false;
    setBusy(true);
    ApplyPendingEdits();
    m_readForSaved = false;
    // Makes the first pass through handOut set the block to slot 1, wherever an earlier job left
    // it.
    m_startRead = true;
    m_request = drPlanPoints;
    if (m_hooks.InstallRequestHandler)
        m_hooks.InstallRequestHandler(false);
    return true;
}

bool FreqPlansModel::StartWrite()
{
    // A manager opened without a meter never writes: its plan numbers may
    // lie beyond the slots of the meter that answers now.
    if (m_offline || !Live() || m_busy || m_closed || !m_device)
        return false;
    // A mark left from an earlier write would make EndDeviceJob treat this one as failed.
    WriteOverflow = false;
    setBusy(true);
    ApplyPendingEdits();
    // Pushed after the pending edit is applied, so that the last edit is among the plans written.
    pushToDevice(m_plans);
    m_request = drWritePlan;
    if (m_hooks.InstallRequestHandler)
        m_hooks.InstallRequestHandler(false);
    return true;
}

void FreqPlansModel::Cancel()
{
    if (m_busy || m_closed || m_offline)
        return;
    // The working copy is restored before the list is filled, because the list is made from it;
    // filling also empties the changed list and with it the transfer state.
    m_plans = m_saved;
    pushToDevice(m_saved);
    FillPlanList();
    m_request = 0;
    SetEditedPlan(0);
}

void FreqPlansModel::OnPlanRequest(TDeviceRequestBlock* block)
{
    handOut(block, false);
}

void FreqPlansModel::OnExtraPlanRequest(TDeviceRequestBlock* block)
{
    handOut(block, true);
}

// Answers the device's call for work by setting the block's code. Reads move on to their second
// stage or end here; a closed model or a lost link gets the idle code before anything else is
// looked at.
void FreqPlansModel::handOut(TDeviceRequestBlock* block, bool extra)
{
    if (m_closed) {
        block->Code = drIdle;
        m_handedOut = 0;
        return;
    }
    if (!LinkAlive) {
        block->Code = drIdle;
        m_handedOut = 0;
        linkLost();
        return;
    }
    // A read that starts, or one broken off, leaves Item at the first slot.
    if (m_startRead || m_resetItem) {
        block->Item = 1;
        m_startRead = false;
        m_resetItem = false;
    }
    block->Code = m_request;
    // Every slot has been read: the additional plans follow where the meter
    // keeps them, otherwise the read ends.
    if (isRead(m_request) && block->Item > MaxPlanCount) {
        // The slot count starts over for the second stage. That stage is entered from ordinary
        // points alone, so when its own slots run out the read ends instead of starting it again.
        block->Item = 1;
        if (!extra && m_request == drPlanPoints && m_device && hasExtraPlans(m_device->FDeviceType.load())) {
            block->Code = drExtraPlans;
            m_request = drExtraPlans;
            if (m_hooks.InstallRequestHandler)
                m_hooks.InstallRequestHandler(true);
        } else {
            block->Code = drIdle;
            m_request = 0;
            finishRead();
        }
    }
    // Taken after the end of the read has been handled, so it tells what the device really got in
    // this pass.
    m_handedOut = block->Code;
    // A close that had to wait is completed here, in the first pass that finds the device idle.
    if (m_closeWanted && DeviceIdle()) {
        setBusy(false);
        if (m_hooks.Close)
            m_hooks.Close();
    }
}

void FreqPlansModel::finishRead()
{
    // Without a device the result is an empty map.
    const TFreqPlanMap read = m_device ? m_device->PlansCopy() : TFreqPlanMap();
    if (m_readForSaved) {
        // After a write overflow: the saved copy is what the meter holds now;
        // the edits and the changed list stay for another try.
        m_readForSaved = false;
        m_saved = read;
        setBusy(false);
        // The changed list is untouched, so if it has entries both Apply and Cancel come on,
        // Cancel now leading back to the plans just read.
        ChangeControl(false);
        return;
    }
    m_plans = read;
    EndDeviceJob();
}

// The common end of a read, a write and a lost link. A clean end on a live meter refills the list
// and makes the working plans the saved ones; an overflow keeps the edits for another try.
void FreqPlansModel::EndDeviceJob()
{
    m_request = 0;
    // The link state and the overflow mark are taken once, so that all the decisions below agree
    // even if either changes meanwhile.
    const bool live = Live();
    const bool overflow = WriteOverflow;
    if (!overflow && live) {
        SetEditedPlan(0);
        FillPlanList();
    }
    setBusy(false);
    if (live) {
        // After a clean end, filling the list has emptied the changed list, and both controls go
        // off. After an overflow it may still have entries: then Apply stays on and Cancel goes
        // off until the meter has been read again.
        if (m_changed.Count == 0)
            setTransfer(false, false);
        else
            setTransfer(true, !overflow);
        // After an overflow the copy stays the one taken before the write:
        // the plans not written are not the meter's.
        if (!overflow)
            m_saved = m_plans;
    } else {
        setTransfer(false, false);
    }
    if (!overflow)
        return;
    SetEditedPlan(0);
    setTransfer(true, m_transfer.Cancel);
    WriteOverflow = false;
    notify(TranslateText("Not enough memory to record the frequency plan!"));
    // Some plans may have been written before the one that did not fit: the
    // meter's plans are read again into the saved copy.
    if (live && !m_closeWanted && !m_closed) {
        // Sends the result of this read to the saved copy alone; without it finishRead would
        // overwrite the edits.
        m_readForSaved = true;
        m_startRead = true;
        m_request = drPlanPoints;
        setBusy(true);
        if (m_hooks.InstallRequestHandler)
            m_hooks.InstallRequestHandler(false);
    }
}

void FreqPlansModel::linkLost()
{
    // Both facts are taken before the request is cleared below, as nothing would tell afterwards
    // that a write was broken off.
    const bool writing = m_request == drWritePlan;
    const bool jobRan = m_request != 0 || m_busy;
    m_request = 0;
    m_readForSaved = false;
    m_startRead = false;
    // A manager opened on a meter is settled even when no job ran, since its transfer controls
    // must go off. Without a meter there is something to settle only if a job was running.
    if (jobRan || !m_offline)
        EndDeviceJob();
    // The device may ask for work many times while the link is down; the message and the close are
    // meant for the first of them.
    if (m_offline || m_lostHandled)
        return;
    m_lostHandled = true;
    QString text = TranslateText("Connect loss freq plan");
    if (writing) {
        m_plansUnsure = true;
        text += u'\n' + TranslateText("Some of the plans may have been written into the meter already.");
    }
    notify(text);
    if (m_hooks.Close)
        m_hooks.Close();
}

// True lets the window close at once. False means it must wait, and the Close hook is called from
// handOut when the device has come to rest.
bool FreqPlansModel::RequestClose()
{
    if (m_closed || (DeviceIdle() && !m_busy))
        return true;
    m_closeWanted = true;
    // A read stops at the next pass; a write is let end.
    if (isRead(m_request)) {
        m_request = 0;
        m_readForSaved = false;
        // The read stops in mid-list, so the next pass sets the slot back to 1; otherwise a later
        // job could begin where this one broke off.
        m_resetItem = true;
    }
    return false;
}

void FreqPlansModel::Close()
{
    if (m_closed)
        return;
    // Set first, so that a request arriving from now on is answered with the idle code. A second
    // call does nothing.
    m_closed = true;
    // An edit not yet applied is forgotten before the copy goes back, so
    // that nothing unwritten stays in the device's map.
    m_edited = 0;
    m_plans = m_saved;
    // A manager opened without a meter leaves the device's plans alone, just as its StartWrite and
    // Cancel do.
    if (!m_offline)
        pushToDevice(m_saved);
    m_busy = false;
    touchControls();
}

void FreqPlansModel::pushToDevice(const TFreqPlanMap& plans)
{
    if (m_device)
        m_device->SetPlans(plans);
}

void FreqPlansModel::notify(const QString& text)
{
    if (m_hooks.Notify)
        m_hooks.Notify(text);
}
