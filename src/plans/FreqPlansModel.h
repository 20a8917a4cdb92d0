#pragma once
// The channel plan manager without a window: the plans it edits, the copy it
// puts back, the plan list and the point list of the shown plan with their
// selections, the edited-plan bookkeeping and the apply routine, and the
// three device jobs (reading the plans, writing the changed ones, putting
// the copy back) with the end of each job. The window shows this state and
// hands it its user's actions and the device thread's calls.
//
// The plans. The meter's plans live in the device thread's plan map; the
// manager works on a copy of its own (Plans()) and keeps a second one
// (SavedPlans()) taken when it opens and after every job: "Cancel changes"
// and closing put that one back, into the device's map too. The device map
// is given the working plans just before they are written, and the manager
// takes the device map back when a read has ended.
//
// The shown plan. The point list always belongs to one plan, the shown one:
// point edits and the apply routine go to it, whatever else is selected in
// the plan list, and the point actions are off while the plan list's
// selection is anything but that one plan.
//
// Bookkeeping. An edit makes its plan the edited plan; the apply routine
// rebuilds that plan from the point list (or, for a removed plan, empties
// it), lists it among the changed plans and forgets the edit. Edits are
// applied at once by the actions that make them, and at the latest when the
// shown plan changes, before a job and before a file is loaded or saved.
// Closing forgets an edit still pending before the copy is put back, so
// nothing unwritten stays in the device's map.
//
// Plan numbers. The manager offers its own range of numbers: the meter's
// plan slots while the meter answers, 255 when it was opened without one
// (plans for files only); the program's slot count is never changed here,
// and a manager opened without a meter never writes to one.
//
// All of it runs on the user-interface thread; the device thread reaches it
// only through the request and completion handlers, which it calls while it
// waits.
#include "device/ChangedPlans.h"
#include "device/FreqPlanRecord.h"
#include "plans/FreqPlanFile.h"
#include "plans/PlanPaste.h"
#include "plans/PlanRows.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TRQDeviceInterface;
struct TDeviceRequestBlock;

// One row of the plan list.
struct TPlanListRow {
    int Number = 0;   // "Num.", the plan number
    QString Name;     // "Name"
    int Points = 0;   // "Points "
    bool operator==(const TPlanListRow&) const = default;
};

// Whether the transfer controls may be used ("Refresh the list of plans"
// follows RefreshAllowed()).
struct TPlanTransferState {
    bool Apply = false;   // "Apply changes"
    bool Cancel = false;  // "Cancel changes"
    bool operator==(const TPlanTransferState&) const = default;
};

class FreqPlansModel {
public:
    // What the jobs need of the window.
    struct Hooks {
        // A message box with the application title.
        std::function<void(const QString& text)> Notify;
        // The window closes (its modal loop ends).
        std::function<void()> Close;
        // Puts the window's handler for reading the plans (false) or the
        // additional plans (true) into the device thread's request slot.
        std::function<void(bool extra)> InstallRequestHandler;
    };

    // changed: the list the device thread writes (the program's list).
    explicit FreqPlansModel(TChangedPlans& changed = ChangedPlans);

    // ---- opening
    // device may be null (no meter at all). With a live link the manager
    // works on the meter's plans and offers meterSlots numbers; without one
    // it starts empty and offers kOfflinePlanSlots. Either way the meter's
    // plans are the saved copy. Fills the plan list.
    void Open(TRQDeviceInterface* device, const TFreqPlanMap& meterPlans, bool live, int meterSlots);
    bool Offline() const { return m_offline; }
    // The plan numbers offered: 1 .. Limit().
    int Limit() const { return m_limit; }
    // A meter answers and the manager was opened with it.
    bool Live() const;
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The decimal separator of the point list's texts.
    void SetDecimalSeparator(QChar sep) { m_sep = sep; }
    QChar DecimalSeparator() const { return m_sep; }
    // The short name of the channel that holds a frequency (the "No." cell);
    // the program's channel table when not set.
    void SetChannelNames(ChannelNameAt names) { m_channelNames = std::move(names); }

    // ---- the plans
    const TFreqPlanMap& Plans() const { return m_plans; }
    TFreqPlanMap& Plans() { return m_plans; }
    const TFreqPlanMap& SavedPlans() const { return m_saved; }
    TChangedPlans& Changed() { return m_changed; }
    const TChangedPlans& Changed() const { return m_changed; }

    // ---- the plan list and its selection
    const std::vector<TPlanListRow>& ListRows() const { return m_list; }
    // Plan numbers of the selected rows, in list order.
    const std::vector<int>& SelectedPlans() const { return m_selectedPlans; }
    int RowOfPlan(int number) const;
    QStringList ListCaptions() const;
    // The list anew from the plans whose point count is not 0, ascending;
    // the edit is forgotten and the changed list emptied; the row that was
    // selected (by place) is selected again, else the first, and shown.
    void FillPlanList();
    // The user's selection: one plan shows it (after applying a pending
    // edit), none empties the point list, several leave the shown plan.
    void SelectPlans(const std::vector<int>& numbers);
    // Grow with every change of the list's rows, and of its selection alone.
    unsigned ListRevision() const { return m_listRevision; }
    unsigned PlanSelectionRevision() const { return m_planSelRevision; }

    // ---- the point list of the shown plan
    int ShownPlan() const { return m_shown; }
    const TPlanViewRows& Rows() const { return m_rows; }
    // Indexes of the selected point rows, ascending.
    const std::vector<int>& SelectedRows() const { return m_selectedRows; }
    void SelectRows(const std::vector<int>& rows);
    // Shows a plan: its points sorted in place and one row each; 0 or a plan
    // the map does not hold leaves the list empty.
    void ShowPlan(int number);
    unsigned ViewRevision() const { return m_viewRevision; }
    unsigned RowSelectionRevision() const { return m_rowSelRevision; }
    // Exactly the shown plan is selected: the point actions may run.
    bool PointActionsAllowed() const;

    // ---- bookkeeping
    int EditedPlan() const { return m_edited; }
    // The edited plan, also the device thread's plan to write.
    void SetEditedPlan(int number);
    // Runs the apply routine when an edit is pending.
    void ApplyPendingEdits();
    // The apply routine: counts its run (Tag), then rebuilds the edited
    // plan, lists it among the changed plans and forgets the edit.
    void Apply();
    int Tag() const { return m_tag; }

    // ---- edits (each applies the change-control rule afterwards)
    // A new plan's row (points 1), selected alone and shown with no points;
    // the plan becomes the edited plan. Its first point follows (AddPoint).
    void AddPlan(int number, const QString& name);
    // Takes back a plan that AddPlan began and that got no point.
    void DropNewPlan(int number);
    // The row's name; the plan becomes the edited plan (applied later).
    void RenamePlan(int number, const QString& name);
    // Removes the selected plans: each becomes a plan without points, listed
    // among the changed plans, so that "Apply changes" deletes it in the
    // meter. The row that takes the first removed row's place is selected.
    // Returns the numbers removed.
    std::vector<int> RemoveSelectedPlans();
    // Removes the selected points, keeping at least one; empty on success,
    // else the translated refusal (every point selected).
    QString RemoveSelectedPoints();
    // Inserts a point row made by the point dialog (or without it) where
    // its frequency belongs, rebuilds and applies the shown plan, and
    // selects the new row. Its index, or -1 when no plan is shown, the plan
    // is full or the row's frequency is no number.
    int AddPoint(TPlanViewRow row);
    // Replaces a point row after the point dialog edited it, and applies.
    bool ReplacePoint(int rowIndex, const TPlanViewRow& row);
    // Copies the selected point rows into the buffer.
    PlanPaste::CopyResult CopyRows(TChannalBuffer& buffer) const;
    // Whether the buffer's rows fit into the shown plan.
    bool PasteFits(const TChannalBuffer& buffer) const;
    // Pastes the buffer's rows into the shown plan (see PlanPaste) and
    // applies it; nothing when no plan is shown or the rows do not fit.
    std::optional<PlanPaste::PasteResult> PasteRows(TChannalBuffer& buffer, const PlanPaste::AskReplace& ask);
    // Reads one plan file into the lowest free number: the new row is
    // selected alone and shown, and the plan becomes the edited plan (the
    // load action applies it).
    FreqPlanFile::ImportResult Import(const QString& fileName);

    // The change-control rule: after an edit action, or whenever plans are
    // listed as changed, a live manager may apply and cancel; when none is
    // listed it may do neither; without a live link neither.
    void ChangeControl(bool afterEdit);
    const TPlanTransferState& Transfer() const { return m_transfer; }
    unsigned ControlRevision() const { return m_controlRevision; }

    // ---- device jobs
    // The request the manager hands out: 0, 9, 19 or 32.
    int Request() const { return m_request; }
    // A job runs: the lists and tool bars are off.
    bool Busy() const { return m_busy; }
    // The device thread has been handed the idle request since the last job.
    bool DeviceIdle() const { return m_request == 0 && m_handedOut == 0; }
    // Refresh may start: a live manager, idle, the device's code idle.
    bool RefreshAllowed() const;
    // "Refresh the list of plans": request 9, then 32 where the meter keeps
    // additional plans.
    bool StartRefresh();
    // "Apply changes": the pending edit applied, the working plans into the
    // device map, request 19.
    bool StartWrite();
    // "Cancel changes": the saved copy back.
    void Cancel();
    // The device thread's calls.
    void OnPlanRequest(TDeviceRequestBlock* block);
    void OnExtraPlanRequest(TDeviceRequestBlock* block);
    void EndDeviceJob();
    // The window wants to close: a read stops at the next pass, a write
    // ends first. True when it may close now.
    bool RequestClose();
    // Closing: the pending edit forgotten, the saved copy back (into the
    // device's map too).
    void Close();
    bool Closed() const { return m_closed; }
    // The link was lost while the meter was writing plans: some of them may
    // be in the meter and the saved copy no longer says what it holds; the
    // plans must be read again once it answers.
    bool PlansUnsure() const { return m_plansUnsure; }

private:
    void fillList(int selectIndex);
    void showRows();
    void touchList() { ++m_listRevision; }
    void touchView() { ++m_viewRevision; }
    void touchPlanSelection() { ++m_planSelRevision; }
    void touchRowSelection() { ++m_rowSelRevision; }
    void touchControls() { ++m_controlRevision; }
    void setBusy(bool busy);
    void setTransfer(bool apply, bool cancel);
    void finishRead();
    void sortRows();
    void linkLost();
    void handOut(TDeviceRequestBlock* block, bool extra);
    void pushToDevice(const TFreqPlanMap& plans);
    QString channelName(int freqIndex) const;
    TPlanListRow* listRow(int number);
    void notify(const QString& text);

    TChangedPlans& m_changed;
    TRQDeviceInterface* m_device = nullptr;
    Hooks m_hooks;
    QChar m_sep = u'.';
    ChannelNameAt m_channelNames;

    TFreqPlanMap m_plans;
    TFreqPlanMap m_saved;
    bool m_offline = true;
    int m_limit = kOfflinePlanSlots;

    std::vector<TPlanListRow> m_list;
    std::vector<int> m_selectedPlans;
    int m_shown = 0;
    TPlanViewRows m_rows;
    std::vector<int> m_selectedRows;
    int m_edited = 0;
    int m_tag = 0;
    TPlanTransferState m_transfer;

    int m_request = 0;
    int m_handedOut = 0;
    bool m_busy = false;
    // A read that only renews the saved copy (after a write overflow).
    bool m_readForSaved = false;
    bool m_startRead = false;
    bool m_resetItem = false;
    bool m_closeWanted = false;
    bool m_closed = false;
    bool m_lostHandled = false;
    bool m_plansUnsure = false;

    unsigned m_listRevision = 0;
    unsigned m_viewRevision = 0;
    unsigned m_planSelRevision = 0;
    unsigned m_rowSelRevision = 0;
    unsigned m_controlRevision = 0;
};
