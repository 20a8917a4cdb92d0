// The plan manager's bookkeeping without a window: edits, the apply routine,
// cancel and close with and without an edit pending, several plans selected,
// the change-control rule; and the device jobs as the device thread's calls
// drive them (a device object that is not started, its request block handed
// to the handlers as the thread would): the reads by meter type, a write, a
// full memory, a lost link, a close in the middle of a job, a manager opened
// without a meter.
#include "PlanManagerSupport.h"

#include "device/RQDeviceInterface.h"
#include "plans/FreqPlansModel.h"
#include "plans/PlanChannels.h"

#include <functional>

using namespace pmtest;

namespace {

// The fixture plays both sides of the plan manager: a test calls the model as the window would,
// and Pass stands in for the device thread. The hooks write to notes, closes and installed, so a
// test can count what the model asked of its owner.
class PlanBook : public ::testing::Test {
protected:
    void SetUp() override { LinkAlive = true; }
    // Can be called again on the same model, as the table tests do for each case. Only the plans
    // from MeterPlans() are handed over; the device's own map keeps what an earlier case left
    // there until the model writes to it.
    void Open(bool live = true, int meterSlots = 16)
    {
        model.SetHooks(hooks());
        model.Open(device.get(), MeterPlans(), live, meterSlots);
    }
    FreqPlansModel::Hooks hooks()
    {
        FreqPlansModel::Hooks h;
        h.Notify = [this](const QString& t) { notes << t; };
        h.Close = [this] { ++closes; };
        // Records which handler the model asked for: false for the slot reads and writes, true for
        // the additional plans. Nothing is installed by it, so a test has to pick the matching
        // handler itself through Pass(extra).
        h.InstallRequestHandler = [this](bool extra) { installed.push_back(extra); };
        return h;
    }
    // One pass of the device thread: the handler in the slot is asked.
    int Pass(bool extra = false)
    {
        if (extra)
            model.OnExtraPlanRequest(&device->FRequest);
        else
            model.OnPlanRequest(&device->FRequest);
        return device->FRequest.Code.load();
    }
    QString PlanName(int n) const { return model.Plans().at(std::uint8_t(n)).nameText(); }

    // Declared first, so it is set up before the other members and torn down after them. In the
    // same way changed has to stay above model, which is constructed from it.
    Scope scope;
    TChangedPlans changed;
    FreqPlansModel model{changed};
    std::unique_ptr<TRQDeviceInterface> device = std::make_unique<TRQDeviceInterface>();
    QStringList notes;
    int closes = 0;
    std::vector<bool> installed;
};

} // namespace

TEST_F(PlanBook, OpeningListsThePlansWithPointsAndShowsTheFirst)
{
    TFreqPlanMap plans = MeterPlans();
    plans[7] = TNotebookFreqPlan010(); // a slot without points counts as no plan
    model.Open(device.get(), plans, true, 16);
    EXPECT_EQ(ListedNumbers(model), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(model.SelectedPlans(), std::vector<int>{1});
    EXPECT_EQ(model.ShownPlan(), 1);
    ASSERT_EQ(model.Rows().size(), 4u);
    EXPECT_EQ(model.Rows()[1].Cells[PlanView::colNo], "22");
    EXPECT_EQ(model.Limit(), 16);
    // The item count is one past the last slot because slots are numbered from 1. The refresh
    // tests use the same value, MaxPlanCount + 1, as the item that says every slot is done.
    EXPECT_EQ(device->FItemCount, MaxPlanCount + 1);
    // Showing plan 5 sorts its points in the manager's plans too.
    model.SelectPlans({5});
    EXPECT_EQ(model.Rows()[0].Cells[PlanView::colFreq], "471.250");
    // The index counts eighths of the frequency shown: 471.250 * 8 = 3770. The check on Plans()
    // shows that the sort reaches the stored plan and not just the rows made from it.
    EXPECT_EQ(model.Plans().at(5).Points.front().FreqIndex(), 3770);
}

// The bookkeeping, one sequence of the user's steps a case.
TEST_F(PlanBook, EditApplyCancelAndCloseKeepTheRightPlans)
{
    // The loop runs steps on a newly opened model, then compares the changed list and expects no
    // edit pending, and last calls check. A case that leaves a rename pending therefore has to end
    // it itself, by showing another plan, by Cancel or by Close.
    struct Case {
        const char* name;
        std::function<void(FreqPlansModel&)> steps;
        std::vector<int> changed;   // the changed list afterwards
        std::function<void(const FreqPlansModel&)> check;
    };
    // Removal works on the selected rows, so the row is selected anew each time. An empty answer
    // means the removal was accepted; a refusal comes back as the text for the user.
    const auto removeRow = [](FreqPlansModel& m, int row) {
        m.SelectRows({row});
        EXPECT_TRUE(m.RemoveSelectedPoints().isEmpty());
    };
    const TFreqPlanMap meter = MeterPlans();
    const std::vector<Case> cases = {
        {"a removed point is applied at once and lists its plan",
         [&](FreqPlansModel& m) { removeRow(m, 1); }, {1},
         [](const FreqPlansModel& m) {
             EXPECT_EQ(m.Plans().at(1).PointCount, 3);
             EXPECT_EQ(m.Plans().at(1).Points[1].nameText(), "23");
             EXPECT_EQ(m.ListRows()[0].Points, 3);
             // The rows are numbered afresh after a removal: the point that was third now stands
             // second and shows "2".
             EXPECT_EQ(m.Rows()[1].Index, "2");
         }},
        {"many edits of one plan list it once",
         [&](FreqPlansModel& m) { removeRow(m, 0); removeRow(m, 0); removeRow(m, 0); }, {1},
         [](const FreqPlansModel& m) { EXPECT_EQ(m.Plans().at(1).PointCount, 1); }},
        {"plans are listed in the order of their first change",
         [&](FreqPlansModel& m) {
             m.SelectPlans({2});
             removeRow(m, 0);
             m.SelectPlans({1});
             removeRow(m, 0);
             m.SelectPlans({2});
             m.RenamePlan(2, "AIR 2");
             m.SelectPlans({5});
         }, {2, 1},
         [](const FreqPlansModel& m) { EXPECT_EQ(m.Plans().at(2).nameText(), "AIR 2"); }},
        {"a new name waits until another plan is shown",
         [&](FreqPlansModel& m) {
             m.RenamePlan(1, "RENAMED");
             // EditedPlan holds the number of the plan with an edit still to be applied and 0 when
             // there is none. Until then the stored name stays "CABLE".
             EXPECT_EQ(m.EditedPlan(), 1);
             EXPECT_EQ(m.Plans().at(1).nameText(), "CABLE");
             m.SelectPlans({2});
         }, {1},
         [](const FreqPlansModel& m) {
             EXPECT_EQ(m.Plans().at(1).nameText(), "RENAMED");
             // Nothing else of the plan changed.
             EXPECT_EQ(m.Plans().at(1).Points, MeterPlans().at(1).Points);
         }},
        {"cancel puts the saved plans back and empties the list",
         [&](FreqPlansModel& m) { removeRow(m, 0); m.RenamePlan(1, "X"); m.Cancel(); }, {},
         [&](const FreqPlansModel& m) {
             EXPECT_EQ(m.Plans(), meter);
             EXPECT_EQ(m.EditedPlan(), 0);
         }},
        {"cancel brings a removed plan back into the list",
         [&](FreqPlansModel& m) {
             m.SelectPlans({2});
             EXPECT_EQ(m.RemoveSelectedPlans(), std::vector<int>{2});
             EXPECT_EQ(ListedNumbers(m), (std::vector<int>{1, 5}));
             m.Cancel();
         }, {},
         [](const FreqPlansModel& m) { EXPECT_EQ(ListedNumbers(m), (std::vector<int>{1, 2, 5})); }},
        {"close without an edit pending puts the saved plans back",
         [&](FreqPlansModel& m) { removeRow(m, 0); m.Close(); }, {1},
         [&](const FreqPlansModel& m) { EXPECT_EQ(m.Plans(), meter); }},
        {"close forgets a new name still pending",
         [&](FreqPlansModel& m) { m.RenamePlan(1, "PENDING"); m.Close(); }, {},
         [&](const FreqPlansModel& m) {
             EXPECT_EQ(m.Plans(), meter);
             EXPECT_EQ(m.EditedPlan(), 0);
         }},
        {"a removed plan has no points and no name and stays in the map",
         [&](FreqPlansModel& m) {
             // Removal blanks the entries instead of erasing them, so at(1) and at(5) still find
             // them below. The list leaves them out because they have no points, and the changed
             // list names them so that a write can cover them.
             m.SelectPlans({1, 5});
             EXPECT_EQ(m.RemoveSelectedPlans(), (std::vector<int>{1, 5}));
         }, {1, 5},
         [](const FreqPlansModel& m) {
             EXPECT_EQ(ListedNumbers(m), std::vector<int>{2});
             EXPECT_EQ(m.Plans().at(1).PointCount, 0);
             EXPECT_TRUE(m.Plans().at(1).Points.empty());
             EXPECT_EQ(m.Plans().at(5).nameText(), "");
             // The row that took the first removed row's place is shown.
             EXPECT_EQ(m.SelectedPlans(), std::vector<int>{2});
             EXPECT_EQ(m.ShownPlan(), 2);
         }},
        {"with several plans selected the point list stays with its plan",
         [&](FreqPlansModel& m) {
             // Plan 1 was shown before and is still among the selected ones, so its points stay on
             // view. Each point command has to refuse by itself here: removing does nothing and
             // gives no message, adding returns -1 and replacing returns false.
             m.SelectPlans({1, 2});
             EXPECT_EQ(m.ShownPlan(), 1);
             EXPECT_FALSE(m.PointActionsAllowed());
             m.SelectRows({0});
             EXPECT_TRUE(m.RemoveSelectedPoints().isEmpty());
             EXPECT_EQ(m.AddPoint(m.Rows()[0]), -1);
             EXPECT_FALSE(m.ReplacePoint(0, m.Rows()[0]));
             m.SelectPlans({2});
         }, {},
         [&](const FreqPlansModel& m) {
             EXPECT_EQ(m.Plans(), meter);
             EXPECT_EQ(m.ShownPlan(), 2);
             EXPECT_TRUE(m.PointActionsAllowed());
         }},
        {"a point added goes where its frequency belongs and is applied",
         [&](FreqPlansModel& m) {
             TPlanViewRow row;
             row.Cells[PlanView::colFreq] = "475.000";
             row.Cells[PlanView::colType] = "A";
             row.Cells[PlanView::colName] = "NEW";
             row.Cells[PlanView::colModulation] = "-";
             // AddPoint returns the row the point landed in. 475.000 sorts behind the first point
             // of the plan, which gives row 1, and is stored as index 475 * 8 = 3800.
             EXPECT_EQ(m.AddPoint(row), 1);
         }, {1},
         [](const FreqPlansModel& m) {
             ASSERT_EQ(m.Plans().at(1).PointCount, 5);
             EXPECT_EQ(m.Plans().at(1).Points[1].FreqIndex(), 3800);
             EXPECT_EQ(m.Plans().at(1).Points[1].nameText(), "NEW");
             EXPECT_EQ(m.SelectedRows(), std::vector<int>{1});
             EXPECT_EQ(m.ListRows()[0].Points, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening again must wipe what the case before left: its changed list, its pending edit
        // and its working plans. Without that the cases would depend on their order.
        Open();
        c.steps(model);
        EXPECT_EQ(ChangedNumbers(changed), c.changed);
        EXPECT_EQ(model.EditedPlan(), 0);
        c.check(model);
    }
}

TEST_F(PlanBook, RemovingEveryPointIsRefusedAndTheLastPointStays)
{
    Open();
    // All four points of plan 1 are selected. The refusal is for the whole request: no point is
    // removed and the plan does not count as changed.
    model.SelectRows({0, 1, 2, 3});
    EXPECT_EQ(model.RemoveSelectedPoints(), "Unable to delete all the channels of the channel plan.");
    EXPECT_EQ(model.Plans().at(1).PointCount, 4);
    EXPECT_EQ(changed.Count, 0);
}

TEST_F(PlanBook, TagCountsTheRunsOfTheApplyRoutine)
{
    Open();
    EXPECT_EQ(model.Tag(), 0);
    model.SelectRows({0});
    model.RemoveSelectedPoints();
    EXPECT_EQ(model.Tag(), 1);
    model.SelectPlans({2});     // nothing pending: no run
    EXPECT_EQ(model.Tag(), 1);
}

TEST_F(PlanBook, TheChangeControlRuleByLinkEditAndChangedPlans)
{
    // The two flags expected are on only if the manager was opened with a meter, the link is alive
    // now, and there is either a fresh edit or an entry in the changed list. The last three rows
    // each take away one of these conditions.
    struct Case {
        bool live;      // opened with a meter
        bool link;      // the meter answers now
        bool afterEdit;
        int changedCount;
        TPlanTransferState expected;
    };
    const Case cases[] = {
        {true, true, true, 0, {true, true}},
        {true, true, false, 1, {true, true}},
        {true, true, false, 0, {false, false}},
        {true, false, true, 1, {false, false}},
        {false, true, true, 1, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.live << c.link << c.afterEdit << c.changedCount);
        LinkAlive = true;
        Open(c.live);
        // The link is changed only after opening, so that the opening mode and the present link
        // are tested apart. The changed list is filled after Open as well, because Open empties
        // it.
        LinkAlive = c.link;
        for (int i = 0; i < c.changedCount; ++i)
            changed.Add(1);
        model.ChangeControl(c.afterEdit);
        EXPECT_EQ(model.Transfer(), c.expected);
    }
}

TEST_F(PlanBook, WithoutAMeterTheManagerOffersItsOwnNumbersAndNeverWrites)
{
    MaxPlanCount = 32;
    LinkAlive = false;
    Open(false, 32);
    EXPECT_TRUE(model.Offline());
    EXPECT_TRUE(model.ListRows().empty());
    EXPECT_EQ(model.Limit(), kOfflinePlanSlots);
    // The program's slot count is the meter's, not the manager's.
    EXPECT_EQ(MaxPlanCount, 32);
    // The plans handed to Open are kept as the saved copy even though the list starts empty
    // without a meter.
    EXPECT_EQ(model.SavedPlans(), MeterPlans());
    // A meter that answers later gets nothing from this manager.
    LinkAlive = true;
    EXPECT_FALSE(model.StartWrite());
    EXPECT_FALSE(model.RefreshAllowed());
    model.ChangeControl(true);
    EXPECT_EQ(model.Transfer(), (TPlanTransferState{false, false}));
    // Closing leaves the device's plans alone.
    device->SetPlans({});
    model.Close();
    EXPECT_TRUE(device->PlansCopy().empty());
}

TEST_F(PlanBook, RefreshNeedsALiveLinkAndNeverSetsIt)
{
    Open();
    LinkAlive = false;
    EXPECT_FALSE(model.RefreshAllowed());
    EXPECT_FALSE(model.StartRefresh());
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(model.Request(), 0);
    LinkAlive = true;
    // The request block is shared with the device's other jobs. While another code stands in it a
    // refresh has to be refused, or it would overwrite a job that is still running.
    device->FRequest.Code = drSpectrum;
    EXPECT_FALSE(model.RefreshAllowed());
    device->FRequest.Code = drIdle;
    EXPECT_TRUE(model.StartRefresh());
    EXPECT_TRUE(model.Busy());
}

// A refresh reads every slot (9) and, on the meters that keep them, the
// additional plans (32); then the plans are the device's.
TEST_F(PlanBook, RefreshReadsTheAdditionalPlansOnlyWhereTheMeterKeepsThem)
{
    struct Case {
        std::uint8_t type;
        bool extra;
    };
    // The types that keep additional plans do not form one range: 144 has none, while 136 below it
    // and 145 above it do. A comparison with a single limit would fail here.
    for (const Case& c : {Case{24, false}, Case{144, false}, Case{120, true}, Case{136, true}, Case{145, true},
                          Case{146, true}}) {
        SCOPED_TRACE(int(c.type));
        installed.clear();
        device->FDeviceType = c.type;
        // A leftover item from an earlier job. The first pass has to set it back to 1, otherwise
        // the read would begin at slot 7 and miss the slots before it.
        device->FRequest.Item = 7;
        device->FRequest.Code = drIdle;
        Open();
        model.SelectRows({0});
        model.RemoveSelectedPoints();   // an edit the read replaces
        ASSERT_TRUE(model.StartRefresh());
        EXPECT_EQ(Pass(), drPlanPoints);
        EXPECT_EQ(device->FRequest.Item, 1);
        // The thread reads the slots; the meter holds other plans now.
        TFreqPlanMap read;
        read[3] = Plan("READ", {Point(3770, false, "21")});
        device->SetPlans(read);
        // One past the last slot tells the handler that the slots are read. It then either ends
        // the job or goes on to the additional plans, and in both cases puts the item back to 1.
        device->FRequest.Item = MaxPlanCount + 1;
        const int next = Pass();
        EXPECT_EQ(device->FRequest.Item, 1);
        if (c.extra) {
            EXPECT_EQ(next, drExtraPlans);
            EXPECT_EQ(installed, (std::vector<bool>{false, true}));
            EXPECT_TRUE(model.Busy());
            device->FRequest.Item = MaxPlanCount + 1;
            // The additional plans have a handler of their own, so this pass must go through it.
            // Only its end finishes the refresh; until then the model stays busy and the plans
            // read are not yet taken over.
            EXPECT_EQ(Pass(true), drIdle);
        } else {
            EXPECT_EQ(next, drIdle);
        }
        EXPECT_FALSE(model.Busy());
        EXPECT_EQ(model.Plans(), read);
        EXPECT_EQ(model.SavedPlans(), read);
        EXPECT_EQ(ListedNumbers(model), std::vector<int>{3});
        EXPECT_EQ(changed.Count, 0);
        EXPECT_TRUE(model.DeviceIdle());
    }
}

TEST_F(PlanBook, AWriteGivesTheDeviceTheWorkingPlansAndEndsWithANewSavedCopy)
{
    Open();
    model.SelectRows({0});
    model.RemoveSelectedPoints();
    model.RenamePlan(1, "WRITTEN");     // still pending: the write applies it
    // StartWrite applies the pending name before it copies the working plans to the device; in the
    // other order the meter would get the old name. The changed list stays filled until the write
    // has ended, since it says which plans to send.
    ASSERT_TRUE(model.StartWrite());
    EXPECT_FALSE(WriteOverflow);
    EXPECT_EQ(device->PlansCopy().at(1).nameText(), "WRITTEN");
    EXPECT_EQ(device->PlansCopy().at(1).PointCount, 3);
    EXPECT_EQ(ChangedNumbers(changed), std::vector<int>{1});
    EXPECT_EQ(Pass(), drWritePlan);
    EXPECT_EQ(Pass(), drWritePlan);     // a failed step is asked again
    // Passes alone do not end a write: the handler answers drWritePlan until this call. It empties
    // the changed list and makes the working plans the saved copy, after which the next pass
    // returns drIdle.
    model.EndDeviceJob();               // the thread's end of the write
    EXPECT_FALSE(model.Busy());
    EXPECT_EQ(changed.Count, 0);
    EXPECT_EQ(model.SavedPlans(), model.Plans());
    EXPECT_EQ(model.Transfer(), (TPlanTransferState{false, false}));
    EXPECT_EQ(Pass(), drIdle);
    EXPECT_TRUE(notes.isEmpty());
}

TEST_F(PlanBook, AFullMemoryKeepsTheEditsReadsTheMeterAgainAndLetsTheUserTryAgain)
{
    Open();
    model.SelectRows({0});
    model.RemoveSelectedPoints();
    model.SelectPlans({2});
    model.SelectRows({0});
    model.RemoveSelectedPoints();
    const TFreqPlanMap edited = model.Plans();
    ASSERT_TRUE(model.StartWrite());
    EXPECT_EQ(Pass(), drWritePlan);
    // Plan 1 went in, plan 2 did not fit: the thread puts the list back.
    WriteOverflow = true;
    model.EndDeviceJob();
    EXPECT_EQ(notes, QStringList{"Not enough memory to record the frequency plan!"});
    EXPECT_FALSE(WriteOverflow);
    EXPECT_EQ(ChangedNumbers(changed), (std::vector<int>{1, 2}));
    // The saved copy is not the working plans: it is read from the meter.
    EXPECT_EQ(model.SavedPlans(), MeterPlans());
    EXPECT_TRUE(model.Busy());
    EXPECT_EQ(Pass(), drPlanPoints);
    EXPECT_EQ(device->FRequest.Item, 1);
    // What the meter holds after the partial write: plan 1 as edited with 3 points, plan 2 still
    // with its old 2. The saved copy has to become this mixture, equal neither to the plans before
    // the write nor to the edited ones.
    TFreqPlanMap meterNow = MeterPlans();
    meterNow[1] = edited.at(1);
    device->SetPlans(meterNow);
    device->FDeviceType = 24;
    device->FRequest.Item = MaxPlanCount + 1;
    EXPECT_EQ(Pass(), drIdle);
    EXPECT_FALSE(model.Busy());
    EXPECT_EQ(model.SavedPlans(), meterNow);
    // This read fills only the saved copy. An ordinary refresh would replace the working plans too
    // and empty the changed list, and the user's edit of plan 2 would be lost.
    EXPECT_EQ(model.Plans(), edited);
    EXPECT_EQ(ChangedNumbers(changed), (std::vector<int>{1, 2}));
    EXPECT_EQ(model.Transfer(), (TPlanTransferState{true, true}));
    // Cancel now puts back what the meter holds.
    model.Cancel();
    EXPECT_EQ(model.Plans(), meterNow);
    EXPECT_EQ(device->PlansCopy(), meterNow);
}

TEST_F(PlanBook, ALostLinkEndsTheJobTellsTheUserAndClosesOnce)
{
    struct Case {
        const char* name;
        // Brings the model into the state in which the link is lost. A failed ASSERT inside leaves
        // just this function, so the loop goes on with the checks below.
        std::function<void()> start;
        bool unsure;
    };
    const std::vector<Case> cases = {
        {"idle", [] {}, false},
        {"reading", [&] { ASSERT_TRUE(model.StartRefresh()); Pass(); }, false},
        {"reading the additional plans",
         [&] {
             device->FDeviceType = 120;
             ASSERT_TRUE(model.StartRefresh());
             Pass();
             device->FRequest.Item = MaxPlanCount + 1;
             ASSERT_EQ(Pass(), drExtraPlans);
         },
         false},
        {"writing", [&] { ASSERT_TRUE(model.StartWrite()); Pass(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkAlive = true;
        device->FRequest.Code = drIdle;
        notes.clear();
        closes = 0;
        Open();
        model.SelectRows({0});
        model.RemoveSelectedPoints();
        c.start();
        LinkAlive = false;
        // The first pass goes to the handler of the job at hand and ends it. The second one finds
        // the link still down and must not tell the user or ask to close again.
        EXPECT_EQ(Pass(model.Request() == drExtraPlans), drIdle);
        EXPECT_EQ(Pass(), drIdle);
        EXPECT_EQ(closes, 1);
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0].startsWith("Connect loss freq plan"));
        // Only a write leaves it open what the meter now holds, so only then does the message
        // carry the extra words and PlansUnsure answer true. A read that breaks off changes
        // nothing in the meter.
        EXPECT_EQ(notes[0].contains("may have been written"), c.unsure);
        EXPECT_EQ(model.PlansUnsure(), c.unsure);
        EXPECT_FALSE(model.Busy());
        EXPECT_EQ(model.Request(), 0);
        // Closing puts the plans taken before the job back.
        model.Close();
        EXPECT_EQ(device->PlansCopy(), MeterPlans());
    }
}

TEST_F(PlanBook, WithoutAMeterALostLinkSaysNothing)
{
    LinkAlive = false;
    Open(false);
    EXPECT_EQ(Pass(), drIdle);
    EXPECT_EQ(Pass(), drIdle);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(closes, 0);
}

TEST_F(PlanBook, ClosingInTheMiddleOfAJobWaitsForTheDeviceThread)
{
    // A read stops at the next pass.
    Open();
    ASSERT_TRUE(model.StartRefresh());
    EXPECT_EQ(Pass(), drPlanPoints);
    // The read stands at slot 5 with the device's map already emptied. Close must therefore wait:
    // the saved plans can be put back only when the thread no longer fills the map.
    device->FRequest.Item = 5;
    device->SetPlans({});   // the read emptied the map before slot 1
    // False means not yet: the wish is remembered and the next pass carries it out through the
    // Close hook. Once the job is over the same call answers true and the owner may close at once.
    EXPECT_FALSE(model.RequestClose());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(Pass(), drIdle);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(model.RequestClose());
    model.Close();
    EXPECT_EQ(device->PlansCopy(), MeterPlans());

    // A write is let end first.
    closes = 0;
    device->FRequest.Code = drIdle;
    Open();
    model.SelectRows({0});
    model.RemoveSelectedPoints();
    ASSERT_TRUE(model.StartWrite());
    EXPECT_EQ(Pass(), drWritePlan);
    EXPECT_FALSE(model.RequestClose());
    // The wish to close does not cut a write short, as it does a read; the handler keeps asking
    // for the write until EndDeviceJob. Only the pass after that calls the Close hook.
    EXPECT_EQ(Pass(), drWritePlan);
    EXPECT_EQ(closes, 0);
    model.EndDeviceJob();
    device->FRequest.Code = drIdle; // the thread ends its request
    EXPECT_EQ(Pass(), drIdle);
    EXPECT_EQ(closes, 1);
    model.Close();
    // What was written is what the device's map keeps.
    EXPECT_EQ(device->PlansCopy().at(1).PointCount, 3);
}
