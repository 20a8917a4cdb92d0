// Writing channel plans (request 19) and the delete exchange against the
// emulator: a changed plan reads back equal, its frames carry the sizes and
// pauses the meter expects, an emptied plan is deleted and a plan missing
// from the map is not, a full memory refuses, and every failure is counted
// and leaves in the list exactly the plans not yet written.
#include "PlanWireSupport.h"
#include "RqProfiles.h"

#include "device/DeviceErrors.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using devtest::answerWith;
using devtest::HasTuning;
using devtest::PlanWireFixture;

// Reads two bytes as a little-endian word. Each byte goes through uint8_t first because QByteArray
// holds plain char: where char is signed, a byte of 0x80 or more would otherwise sign-extend.
// Bytes 77 01 give 0x0177 = 375. Both offset and offset + 1 must lie inside the array.
int wordAt(const QByteArray& b, int offset)
{
    return uint8_t(b.at(offset)) | (uint8_t(b.at(offset + 1)) << 8);
}

// Takes the first Count entries of Numbers, in list order. What lies beyond Count is not part of
// the list, so comparing the whole array would be wrong.
std::vector<int> listed()
{
    return std::vector<int>(ChangedPlans.Numbers.begin(), ChangedPlans.Numbers.begin() + ChangedPlans.Count);
}

class PlanWrite : public PlanWireFixture {
protected:
    // Reads every plan with its tuning, as the main window does after
    // identification.
    void ReadAll()
    {
        // A failed ASSERT leaves this helper, not the test that called it. A finished ReadPlans
        // adds one to jobs, so a model with tuning has jobs at 2 after ReadAll and one without has
        // it at 1; later checks of jobs build on that.
        ASSERT_TRUE(ReadPlans(drPlanPoints));
        if (HasTuning(device->FDeviceType)) {
            ASSERT_TRUE(ReadPlans(drExtraPlans));
        }
    }
    // Fills the list by hand in the given order, so that entries which are no plan numbers, such
    // as 300, reach the job unchanged. The array's bounds are not checked here. A single
    // WritePlans call works through the whole list, whereas the reads need ReadPlans to repeat
    // their step until the job ends.
    void Write(std::initializer_list<int> numbers)
    {
        ChangedPlans.Clear();
        for (int n : numbers) {
            ChangedPlans.Numbers[std::size_t(ChangedPlans.Count)] = n;
            ++ChangedPlans.Count;
        }
        device->FRequest.Code = drWritePlan;
        device->WritePlans();
    }
    // Plan 5 edited as the plan manager would: renamed, a point moved and
    // renamed, one dropped, a digital point retuned.
    TNotebookFreqPlan010 Edited(const TNotebookFreqPlan010& plan)
    {
        // Needs a plan of at least three points. After the erase, index 1 is what used to be the
        // third point, so the tuning changes on a point that has also moved up by one place.
        TNotebookFreqPlan010 p = plan;
        p.setNameText("EDITED");
        p.Points.erase(p.Points.begin() + 1);
        p.Points[0].Freq = TNotebookFreqPlan010Point::PackFreqIndex(8 * 300 + 3, false);
        p.Points[0].setNameText("NEW");
        p.Points[1].Tuning = {5, 6900};
        // PointCount is a field of its own which the erase does not touch. It must follow the
        // vector, or the edited plan would differ from the one read back, whose count matches its
        // points.
        p.PointCount = uint8_t(p.Points.size());
        return p;
    }
};

class PlanWriteOfType : public PlanWrite, public ::testing::WithParamInterface<uint8_t> {};

// Takes one edited plan through the full circle: read from the meter, changed in the device's map,
// written, compared with what the emulator stored, then read back and compared with the edit.
TEST_P(PlanWriteOfType, ChangedPlanReadsBackEqual)
{
    const uint8_t type = GetParam();
    // Use comes before ReadAll because it replaces the emulator's plans and sets MaxPlanCount,
    // which is the last plan the reads ask for.
    Use(type);
    ReadAll();
    TFreqPlanMap map = device->PlansCopy();
    const TNotebookFreqPlan010 edited = Edited(map.at(5));
    map[5] = edited;
    device->SetPlans(map);
    // The frames of the reads are dropped here, so that Commands() below returns those of the
    // write alone.
    emulator.clearRecords();

    const int before = jobs;
    Write({5});
    EXPECT_EQ(jobs, before + 1);
    EXPECT_EQ(device->FRequest.Code, drIdle);
    EXPECT_TRUE(ChangedPlans.Empty());
    EXPECT_FALSE(WriteOverflow);
    // For types 24 and 144 the job sends just the plan's announcement 0x05 and block 0x06. The
    // other types get a second pair, 0x1F and 0x20, with the tuning of the points.
    const bool extra = type != 24 && type != 144;
    std::vector<uint8_t> expected{0x05, 0x06};
    if (extra)
        expected.insert(expected.end(), {0x1F, 0x20});
    EXPECT_EQ(Commands(), expected);
    // The meter holds the plan as edited (its tuning only where it is sent).
    EXPECT_EQ(*plans->plan(5), ToEmulator(edited, extra));

    // Read back: the same plan.
    ASSERT_TRUE(ReadPlans(drPlanPoints, 5, 5));
    // Whether tuning can be read is asked of HasTuning, separately from the rule above on whether
    // it is sent. Where it is not read, the plan read back has default tuning, so the expected
    // copy is reset to that as well.
    if (HasTuning(type)) {
        ASSERT_TRUE(ReadPlans(drExtraPlans, 5, 5));
    }
    TNotebookFreqPlan010 want = edited;
    if (!HasTuning(type))
        for (auto& p : want.Points)
            p.Tuning = {};
    EXPECT_EQ(device->PlansCopy().at(5), want);
}

// The generator names the instances by number, such as Type145. The parameter is a uint8_t, which
// std::to_string promotes to int and so prints as digits.
INSTANTIATE_TEST_SUITE_P(SixTypes, PlanWriteOfType, ::testing::ValuesIn(emu::deviceTypes()),
                         [](const auto& p) { return "Type" + std::to_string(p.param); });

// ---------------------------------------------------------------- frames

struct SizeCase {
    // One row per model: the size word both announcements must carry, and whether the additional
    // plan is sent at all. The two are independent: 145 sends the additional plan and still
    // announces 250, without a share for it.
    uint8_t type;
    int sizeWord;
    bool extra;
};

// GoogleTest finds this overload through the namespace of SizeCase and uses it in failure
// messages, in place of a dump of the raw bytes. The cast to int keeps the type from being printed
// as a character.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << "type " << int(c.type);
}

class PlanWriteFrames : public PlanWrite, public ::testing::WithParamInterface<SizeCase> {};

// Writes one plan of known size and checks the announced size, the length word, the position of
// the fields and the pauses. The length word counts what follows it, check byte included: command,
// plan number, 169 bytes of body and check make 172, and the four bytes before them make a frame
// of 176.
TEST_P(PlanWriteFrames, SizeWordsBlocksAndPauses)
{
    const SizeCase c = GetParam();
    Use(c.type);
    // 20 points, a 7-character name, 3-character point names: a body of
    // 9 + 20 * 8 = 169 bytes.
    TNotebookFreqPlan010 plan;
    plan.setNameText("SEVEN 7");
    for (int i = 0; i < 20; ++i) {
        TNotebookFreqPlan010Point p;
        p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(400 + 64 * i, i % 2 == 1);
        // i runs from 0 to 19, so the names are C10 to C29, three characters each. The body of 169
        // bytes depends on that width.
        p.setNameText(QStringLiteral("C%1").arg(10 + i));
        p.Tuning = {uint8_t(i % 9), uint16_t(1000 + i)};
        plan.Points.push_back(p);
    }
    plan.PointCount = 20;
    device->SetPlans({{7, plan}});
    std::vector<int> sleeps;
    // The pauses are recorded instead of slept, which keeps the test fast and lets their number
    // and length be compared exactly.
    device->FSleep = [&](int ms) { sleeps.push_back(ms); };
    std::vector<int> progress;
    device->OnStatusChanged = [&](TDeviceStatus* s) { progress.push_back(s->Progress); };
    Write({7});
    ASSERT_EQ(jobs, 1);
    ASSERT_TRUE(ChangedPlans.Empty());

    const auto announce = FramesOf(dcWritePlan);
    ASSERT_EQ(announce.size(), 1u);
    EXPECT_EQ(announce[0].raw.size(), 9);
    EXPECT_EQ(uint8_t(announce[0].params.at(0)), 7);
    // The body of 169 bytes is rounded up to a multiple of 125, which gives 250. Types 120 and 136
    // add 125 for the additional plan and announce 375.
    EXPECT_EQ(wordAt(announce[0].params, 1), c.sizeWord);
    const auto block = FramesOf(dcWritePlanData);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_EQ(block[0].raw.size(), 176);
    EXPECT_EQ(wordAt(block[0].raw, 2), 172);
    EXPECT_EQ(uint8_t(block[0].raw.at(6)), 20);
    EXPECT_EQ(block[0].raw.mid(7, 8), QByteArray("SEVEN 7\0", 8));

    const auto extraAnnounce = FramesOf(dcWriteExtraPlan);
    const auto extraBlock = FramesOf(dcWriteExtraPlanData);
    ASSERT_EQ(extraAnnounce.size(), c.extra ? 1u : 0u);
    ASSERT_EQ(extraBlock.size(), c.extra ? 1u : 0u);
    // The pauses: 60 after the plan block, 33 after the additional one, each
    // of the length word times the model's factor.
    const bool oneSeries = c.type >= 144;
    // The product is cut to whole milliseconds: 172 * 0.01 = 1.72 becomes 1, and 172 * 0.001
    // becomes 0. The factor is a float widened to double, so that the expectation is cut from the
    // same value as a float factor would give.
    const int planPause = int(172 * double(oneSeries ? 0.01f : 0.001f));
    std::vector<int> want(60, planPause);
    if (c.extra) {
        EXPECT_EQ(wordAt(extraAnnounce[0].params, 1), c.sizeWord);
        // The additional block has three bytes per point, a modulation byte and a parameter word.
        // Command, plan number, count, 20 * 3 = 60 bytes and check make 64, or 68 with the four
        // leading bytes. Counting points from 0, point 4 starts at 7 + 3 * 4 = 19.
        EXPECT_EQ(extraBlock[0].raw.size(), 68);
        EXPECT_EQ(wordAt(extraBlock[0].raw, 2), 64);
        EXPECT_EQ(uint8_t(extraBlock[0].raw.at(6)), 20);
        EXPECT_EQ(uint8_t(extraBlock[0].raw.at(7 + 3 * 4)), 4);      // modulation of point 4
        EXPECT_EQ(wordAt(extraBlock[0].raw, 8 + 3 * 4), 1004);
        want.insert(want.end(), 33, int(64 * double(oneSeries ? 0.01f : 0.001f)));
    }
    // A pause of 0 ms is no sleep.
    want.erase(std::remove(want.begin(), want.end(), 0), want.end());
    EXPECT_EQ(sleeps, want);
    // The 33 pauses after the additional block come to 0 ms with either factor, since 64 * 0.01 =
    // 0.64. What remains is 60 pauses of 1 ms for types from 144 on and none for the others.
    EXPECT_EQ(sleeps.size(), oneSeries ? 60u : 0u);
    // A single plan moves the progress during the pauses to 100.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 100);
    // is_sorted accepts equal neighbours, so a value may be reported twice in a row, but the
    // progress must not fall back when the additional block follows the plan block.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 41), 1);
}

INSTANTIATE_TEST_SUITE_P(Types, PlanWriteFrames,
                         ::testing::Values(SizeCase{24, 250, false}, SizeCase{120, 375, true},
                                           SizeCase{136, 375, true}, SizeCase{144, 250, false},
                                           SizeCase{145, 250, true}, SizeCase{146, 250, true}),
                         [](const auto& p) { return "Type" + std::to_string(p.param.type); });

// Tests the step between 41 and 42 points. Tuning takes three bytes per point: 41 * 3 = 123 fits
// one unit of 125, while 42 * 3 = 126 needs two.
TEST_F(PlanWrite, AdditionalShareOfTheSizeWordRoundsUpByPoints)
{
    Use(136);
    for (auto [points, share] : {std::pair{41, 125}, std::pair{42, 250}}) {
        TNotebookFreqPlan010 plan;
        plan.setNameText("P");
        plan.Points.resize(std::size_t(points));
        for (auto& p : plan.Points)
            p.setNameText("A");
        plan.PointCount = uint8_t(points);
        device->SetPlans({{2, plan}});
        emulator.clearRecords();
        Write({2});
        // Count byte, one-letter name and its terminator make 3; a point with a one-letter name
        // takes 6. For 41 points the body is 249, rounded to 250, and the word is 375. For 42
        // points it is 255, rounded to 375, and the word is 625.
        const int body = 3 + 6 * points;
        const auto a = FramesOf(dcWritePlan);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(wordAt(a[0].params, 1), (body + 124) / 125 * 125 + share) << points;
    }
}

// Compares the log texts literally, odd wording and brackets included, because they are matched
// against what the program prints. The two announcements share a title and differ in the command
// byte, 05 against 1F; the two data blocks have titles of their own.
TEST_F(PlanWrite, WriteAnswersCarryNoTrafficAndAnnouncementsTheirOwnTitles)
{
    ReadAll();
    // Both the frames and the log lines of ReadAll are dropped, or the counts below would include
    // the traffic of the reads.
    emulator.clearRecords();
    host.lines.clear();
    Write({1});
    const QStringList lines = host.lines.filter("transferred", Qt::CaseInsensitive);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("<the Inquiry for recording of the plan> It Is transferred}: 55 01 05 00 05 01 "));
    EXPECT_TRUE(lines[1].startsWith("<Recording of the plan> It is transferred: 55 01 "));
    EXPECT_TRUE(lines[2].startsWith("<the Inquiry for recording of the plan> It Is transferred}: 55 01 05 00 1F 01 "));
    EXPECT_TRUE(lines[3].startsWith("<Recording of the additional plan> It is transferred: 55 01 "));
    EXPECT_EQ(host.lines.filter("Header of the answer").size(), 0);
    // The write makes four exchanges, yet just two of them may leave an answer's data in the log.
    EXPECT_EQ(host.lines.filter("Data of the answer").size(), 2);
    EXPECT_EQ(statuses.filter("Writing of the plan 1...").size() > 0, true);
}

// An empty list is a normal job with nothing to do: its completion is still reported and the
// request returns to idle, so the loop does not stay on it.
TEST_F(PlanWrite, EmptyListEndsAtOnceWithoutAFrame)
{
    Write({});
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(device->FRequest.Code, drIdle);
    EXPECT_TRUE(emulator.frames().empty());
}

// ---------------------------------------------------------------- deletions

TEST_F(PlanWrite, EmptiedPlanIsDeletedAndAPlanMissingFromTheMapIsNot)
{
    // Type 24 sends no additional plan, which leaves the deletion as the sole command expected
    // below.
    Use(24);
    ReadAll();
    TFreqPlanMap map = device->PlansCopy();
    // These check the emulator's starting plans, on which the test rests: 6 and 7 are in use and 8
    // is empty.
    ASSERT_TRUE(map.count(6));
    ASSERT_FALSE(map.count(8));
    ASSERT_TRUE(plans->plan(7).has_value());
    // The plan manager removes a plan by setting its count to 0.
    map[6].PointCount = 0;
    device->SetPlans(map);
    emulator.clearRecords();
    // 7 is listed but the map no longer holds it; 300 is no plan number.
    map.erase(7);
    // The map given last is the one in force, so the write sees no entry for plan 7 even though
    // the meter still holds that plan.
    device->SetPlans(map);
    const int before = jobs;
    // Four kinds of entry in one list: missing from the map, emptied, out of range and an empty
    // slot. Just the emptied one may cause traffic, and the others must leave the list without
    // stopping the job.
    Write({7, 6, 300, 8});
    EXPECT_EQ(jobs, before + 1);
    EXPECT_TRUE(ChangedPlans.Empty());
    const auto deletes = FramesOf(dcDeleteLoggerPage);
    ASSERT_EQ(deletes.size(), 1u);
    // The check byte is the XOR of the bytes after the leading 55: 01, 04, 00, 16, 01 and 06 give
    // 0x14. The zero high byte of the length changes nothing and is left out of the expression.
    EXPECT_EQ(deletes[0].raw, QByteArray::fromHex("55010400160106") + char(0x01 ^ 0x04 ^ 0x16 ^ 0x01 ^ 0x06));
    EXPECT_EQ(Commands(), std::vector<uint8_t>{0x16});
    EXPECT_FALSE(plans->plan(6).has_value());
    EXPECT_TRUE(plans->plan(7).has_value());
    // No entry appears for the numbers that were not in the map.
    const TFreqPlanMap after = device->PlansCopy();
    // A lookup with operator[] would insert an empty plan for a missing number. As the key is one
    // byte, 300 would turn into 300 - 256 = 44, which is the entry the last check looks for.
    EXPECT_FALSE(after.count(7));
    EXPECT_FALSE(after.count(8));
    EXPECT_FALSE(after.count(uint8_t(300)));
    // The deletion inside the job shows the job's progress only.
    EXPECT_TRUE(statuses.contains("Inquiring for Data Logger page deleting 6..."));
}

// The count on the wire must come from the vector. PointCount serves here as the mark of a deleted
// plan when it is 0, so a wrong but non-zero value still means a write. If 99 were sent with ten
// points, the block would announce points it does not contain.
TEST_F(PlanWrite, CountByteSentIsTheNumberOfPoints)
{
    Use(24);
    TNotebookFreqPlan010 plan;
    plan.setNameText("COUNT");
    plan.Points.resize(10);
    for (std::size_t i = 0; i < plan.Points.size(); ++i) {
        plan.Points[i].Freq = uint16_t(100 + i);
        plan.Points[i].setNameText("X");
    }
    plan.PointCount = 99;   // out of step with the points
    device->SetPlans({{2, plan}});
    Write({2});
    const auto block = FramesOf(dcWritePlanData);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_EQ(uint8_t(block[0].params.at(1)), 10);
    ASSERT_TRUE(plans->plan(2).has_value());
    EXPECT_EQ(plans->plan(2)->points.size(), 10u);
}

// ---------------------------------------------------------------- refusals

TEST_F(PlanWrite, FullMemoryRefusesAndLeavesTheWholeList)
{
    // Shows that a refusal differs from a failure: the whole list stays, including the plan
    // already written, and the failure count stays at 0.
    ReadAll();
    TFreqPlanMap map = device->PlansCopy();
    // Plan 1 is rewritten as it is; slot 4 is empty and gets a new plan.
    map[4] = map.at(1);
    map[4].setNameText("NEW 4");
    device->SetPlans(map);
    // The capacity is set to exactly what is in use. Plan 1, rewritten unchanged, fits in its own
    // place, while the new plan 4 finds no room.
    plans->setMemory(plans->memoryUsed());
    const emu::Plan before1 = *plans->plan(1);
    emulator.clearRecords();
    // Status texts go into the same list in which the fixture notes "lost" and "done", which makes
    // their relative order visible. The reads have already left entries there, hence the
    // comparison from position k on.
    device->OnStatusChanged = [&](TDeviceStatus* s) { events << s->Text; };
    Write({1, 4});
    EXPECT_TRUE(WriteOverflow);
    EXPECT_EQ(device->FRequest.Code, drWritePlan);
    EXPECT_EQ(listed(), (std::vector<int>{1, 4}));
    // Status, loss event, completion: in this order.
    const qsizetype k = events.indexOf("Not enough memory to record the frequency plan!");
    ASSERT_GE(k, 0);
    EXPECT_EQ(events.mid(k), QStringList({"Not enough memory to record the frequency plan!", "lost", "done"}));
    EXPECT_EQ(lost, 1);
    // Plan 1 went through; plan 4 was only announced.
    EXPECT_EQ(*plans->plan(1), before1);
    EXPECT_FALSE(plans->plan(4).has_value());
    // The last 0x05 is the refused announcement of plan 4. No 0x06 may follow it, as the meter has
    // not agreed to take the block.
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{0x05, 0x06, 0x1F, 0x20, 0x05}));
    EXPECT_EQ(device->FFailCount, 0);
}

// The refusal comes between the two halves of one plan. The new name is already in the meter, but
// the plan stays listed because its tuning was not sent; a later write has to send the plan again
// as a whole.
TEST_F(PlanWrite, RefusedAdditionalPlanEndsTheJobAfterThePlanIsWritten)
{
    ReadAll();
    TFreqPlanMap map = device->PlansCopy();
    map[2] = Edited(map.at(2));
    device->SetPlans(map);
    plans->setRefusal(0x1F, true);
    Write({2});
    EXPECT_TRUE(WriteOverflow);
    EXPECT_EQ(plans->plan(2)->name, "EDITED");
    EXPECT_EQ(listed(), std::vector<int>{2});
    EXPECT_TRUE(FramesOf(dcWriteExtraPlanData).empty());
}

// A plan of 113 points is turned down by the program itself: the overflow flag is set as for a
// refusal by the meter, but not even the announcement goes out.
TEST_F(PlanWrite, PlanOfMorePointsThanAPlanHoldsIsRefusedUnsent)
{
    TNotebookFreqPlan010 plan;
    plan.Points.resize(113);
    plan.PointCount = 113;
    device->SetPlans({{3, plan}});
    Write({3});
    EXPECT_TRUE(WriteOverflow);
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_EQ(listed(), std::vector<int>{3});
}

// A refusal raises the connection-lost event, and the handler here asks for a stop from inside it.
// The job must then leave by EAbort, and WriteOverflow must already be set by that time.
TEST_F(PlanWrite, RefusalWhileStoppingAbortsTheJob)
{
    ReadAll();
    plans->setRefusal(0x05, true);
    device->OnConnectionLost = [this](int) { device->RequestStop(); };
    EXPECT_THROW(Write({1}), EAbort);
    EXPECT_TRUE(WriteOverflow);
}

// ---------------------------------------------------------------- failures

struct FailCase {
    // One row per exchange and kind of fault, with the status text left at the end and the number
    // of failures counted in that pass.
    const char* name;
    uint8_t command;      // whose answer fails at the third plan
    emu::Fault fault;
    const char* text;
    int failCount;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanWriteFailure : public PlanWrite, public ::testing::WithParamInterface<FailCase> {};

// Runs the same list twice. The first pass is broken at a chosen exchange and must leave the
// unwritten plans; the second gets no new list and must finish from what was left.
TEST_P(PlanWriteFailure, LeavesThePlansNotYetWrittenAndTheNextPassResumes)
{
    const FailCase& c = GetParam();
    host.visible = false;
    ReadAll();
    TFreqPlanMap map = device->PlansCopy();
    map[3].PointCount = 0;   // plan 3 is deleted
    for (int n : {1, 2, 5, 6})
        map[uint8_t(n)].setNameText(QStringLiteral("NEW %1").arg(n));
    device->SetPlans(map);
    // The fault comes with the third plan of the list.
    device->OnStatusChanged = [&](TDeviceStatus* s) {
        // The fault is set from the status text that precedes the exchange, so the plans before it
        // go through undisturbed. A fault set before WritePlans would already hit the first plan.
        if (s->Text == "Writing of the plan 5..." || s->Text == "Inquiring for Data Logger page deleting 3...")
            emulator.setFault(c.command, c.fault);
    };
    // failedAt is the number of plans finished before the fault. For the deletion, plan 3 stands
    // second and one plan is done. For the writes, plan 5 stands third and two are done; plan 3 is
    // last there, so its deletion is not reached in the broken pass.
    const int failedAt = c.command == dcDeleteLoggerPage ? 1 : 2;
    const std::vector<int> list = c.command == dcDeleteLoggerPage ? std::vector<int>{1, 3, 5, 6, 2}
                                                                  : std::vector<int>{1, 2, 5, 6, 3};
    ChangedPlans.Clear();
    for (int n : list)
        ChangedPlans.Add(n);
    device->FRequest.Code = drWritePlan;
    device->WritePlans();
    EXPECT_EQ(device->FStatus.Text, c.text);
    EXPECT_EQ(device->FFailCount, c.failCount);
    EXPECT_EQ(device->FRequest.Code, drWritePlan);
    EXPECT_EQ(jobs, 2);   // only the reads completed
    // A plan leaves the list once it is done, and the failed one stays at its head. With {1, 2, 5,
    // 6, 3} broken at plan 5, the rest is {5, 6, 3}.
    EXPECT_EQ(listed(), std::vector<int>(list.begin() + failedAt, list.end()));

    // The handler has to go before the second pass: the status of the resumed plan would set the
    // fault again.
    device->OnStatusChanged = nullptr;
    emulator.clearFaults();
    device->WritePlans();
    EXPECT_EQ(jobs, 3);
    EXPECT_TRUE(ChangedPlans.Empty());
    EXPECT_EQ(device->FRequest.Code, drIdle);
    EXPECT_EQ(device->FFailCount, 0);
    // Names from both passes are checked, so the plans written before the fault must have kept
    // their new content too.
    for (int n : {1, 2, 5, 6})
        EXPECT_EQ(plans->plan(n)->name, QByteArray("NEW ") + QByteArray::number(n));
    EXPECT_FALSE(plans->plan(3).has_value());
}

const emu::Fault kBad{emu::FaultKind::BadCheck};
const emu::Fault kCut{emu::FaultKind::CutData, 1};
const emu::Fault kHuge{emu::FaultKind::OversizedLength, 0, 0, 0xFFFF};

// The deletion row differs from the others: the exchange counts its failure and the job counts it
// again, giving 2, and the job's "Loss of contact" replaces the "Bad CRC" that the exchange alone
// leaves.
INSTANTIATE_TEST_SUITE_P(
    Table, PlanWriteFailure,
    ::testing::Values(FailCase{"AnnouncementBadCheck", dcWritePlan, kBad, "Bad CRC", 1},
                      FailCase{"AnnouncementOversized", dcWritePlan, kHuge, "Device error", 1},
                      FailCase{"AnnouncementCut", dcWritePlan, kCut, "Loss of contact", 1},
                      FailCase{"PlanBlockAnswerCut", dcWritePlanData, kCut, "Loss of contact", 1},
                      FailCase{"PlanBlockAnswerBadCheck", dcWritePlanData, kBad, "Bad CRC", 1},
                      FailCase{"PlanBlockAnswerOversized", dcWritePlanData, kHuge, "Device error", 1},
                      FailCase{"ExtraAnnouncementBadCheck", dcWriteExtraPlan, kBad, "Bad CRC", 1},
                      FailCase{"ExtraBlockAnswerCut", dcWriteExtraPlanData, kCut, "Loss of contact", 1},
                      // A failed deletion is reported by the exchange and by the job.
                      FailCase{"DeletionBadCheck", dcDeleteLoggerPage, kBad, "Loss of contact", 2}),
    [](const auto& p) { return std::string(p.param.name); });

// The fault stays in force over the three passes. Each pass must return with plan 1 still listed,
// and the loss is signalled once, not once per pass.
TEST_F(PlanWrite, DataBlockAnswerThatNeverComesIsALossOfContactNotEndlessRetries)
{
    host.visible = false;
    ReadAll();
    emulator.setFault(dcWritePlanData, {emu::FaultKind::NoAnswer, 0, 0, 0, -1});
    ChangedPlans.Clear();
    ChangedPlans.Add(1);
    device->FRequest.Code = drWritePlan;
    for (int pass = 0; pass < 3; ++pass) {
        device->WritePlans();
        EXPECT_EQ(device->FStatus.Text, "Loss of contact");
        EXPECT_EQ(listed(), std::vector<int>{1});
    }
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(LinkAlive);
}

TEST_F(PlanWrite, StopDuringThePausesEndsTheJobWithThePlanStillListed)
{
    Use(145);
    ReadAll();
    TFreqPlanMap map = device->PlansCopy();
    map[2].setNameText("STOPPED");
    device->SetPlans(map);
    // Set after ReadAll so that it acts on the write alone. With a single plan the progress moves
    // during the pauses after the plan block, so a stop at 20 falls between that block and the
    // additional announcement.
    device->OnStatusChanged = [&](TDeviceStatus* s) {
        if (s->Progress == 20)
            device->RequestStop();
    };
    ChangedPlans.Clear();
    ChangedPlans.Add(2);
    device->FRequest.Code = drWritePlan;
    EXPECT_THROW(device->WritePlans(), EAbort);
    // The plan block has already been sent, but the plan is not finished without its additional
    // part and stays listed. jobs remains at the 2 of the reads, because an aborted job reports no
    // completion.
    EXPECT_EQ(listed(), std::vector<int>{2});
    EXPECT_FALSE(WriteOverflow);
    EXPECT_EQ(jobs, 2);
    EXPECT_TRUE(FramesOf(dcWriteExtraPlan).empty());
}

// ---------------------------------------------------------------- the delete exchange

struct DeleteCase {
    // Rows of the delete exchange. The kind is the first parameter byte on the wire; in this table
    // 1 is a plan, 2 a channel page and 3 a spectrum page. Requests 27 and 28 are deletions in
    // their own right, while 19 and 26 are jobs that delete along the way.
    const char* name;
    int kind;
    int number;
    int code;            // request in force
    bool sent;
    bool own;            // progress and completion of its own
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeleteExchange : public PlanWrite, public ::testing::WithParamInterface<DeleteCase> {};

// Checks that one exchange serves both uses: as a request of its own it reports progress and
// completion, and inside another job it leaves both to that job.
TEST_P(DeleteExchange, KindsAndTheirOwnRequests)
{
    const DeleteCase& c = GetParam();
    std::vector<QByteArray> asked;
    plans->setOtherDeleteHandler([&asked](const emu::Request& r) {
        asked.push_back(r.params);
        return answerWith(QByteArray(1, '\0'));
    });
    std::vector<int> progress;
    device->OnStatusChanged = [&](TDeviceStatus* s) { progress.push_back(s->Progress); };
    // 33 is a marker. A deletion inside another job must report it unchanged, while one of its own
    // goes through 0, 50 and 100.
    device->FStatus.Progress = 33;
    device->FRequest.Code = c.code;
    device->FLoggerPage = c.number;
    // True is expected for kinds 0 and 4 too: having nothing to send is not a failure.
    EXPECT_TRUE(device->DeleteLoggerPage(c.kind));
    const auto frames = FramesOf(dcDeleteLoggerPage);
    ASSERT_EQ(frames.size(), c.sent ? 1u : 0u);
    if (c.sent) {
        EXPECT_EQ(frames[0].params, QByteArray(1, char(c.kind)) + char(c.number));
        EXPECT_EQ(device->FStatus.Text, QStringLiteral("Inquiring for Data Logger page deleting %1...").arg(c.number));
    }
    EXPECT_EQ(jobs, c.own ? 1 : 0);
    if (c.own) {
        EXPECT_EQ(progress, (std::vector<int>{0, 50, 100}));
    } else if (c.sent) {
        EXPECT_EQ(progress, (std::vector<int>{33}));
    }
    // Neither the pause nor the failure count is touched.
    EXPECT_EQ(device->FNextSendTime, 0u);
}

// Page 0 is a valid number for kind 2, unlike plan 0, which the next test expects to be refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteExchange,
    ::testing::Values(DeleteCase{"KindZeroSendsNothing", 0, 5, 27, false, false},
                      DeleteCase{"KindFourSendsNothing", 4, 5, 27, false, false},
                      DeleteCase{"ChannelPageOfItsOwn", 2, 7, 27, true, true},
                      DeleteCase{"SpectrumPageOfItsOwn", 3, 9, 28, true, true},
                      DeleteCase{"PageInsideAWriteJob", 2, 7, 26, true, false},
                      DeleteCase{"PlanInsideThePlanJob", 1, 4, 19, true, false},
                      DeleteCase{"PageZero", 2, 0, 27, true, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlanWrite, RefusedOrUnsendableDeletionIsACountedFailure)
{
    plans->setRefusal(0x16, true);
    device->FRequest.Code = drWritePlan;
    device->FLoggerPage = 3;
    // Starts from a known count, so that the 1 below stands for this refusal alone.
    device->FFailCount = 0;
    EXPECT_FALSE(device->DeleteLoggerPage(1));
    EXPECT_EQ(device->FStatus.Text, "Cannot to delete page");
    EXPECT_EQ(device->FFailCount, 1);
    // A number the wire cannot carry is refused before anything is sent.
    emulator.clearRecords();
    // The number travels as one byte. Cut to that width, 256 would become 0, 300 would become 44
    // and -1 would become 255, so the wrong page would be named. Plan 0 fits a byte but is no
    // plan, since plans count from 1.
    for (auto [kind, number] : {std::pair{1, 0}, std::pair{1, 256}, std::pair{2, 300}, std::pair{3, -1}}) {
        device->FLoggerPage = number;
        EXPECT_FALSE(device->DeleteLoggerPage(kind)) << kind << " " << number;
    }
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_EQ(device->FStatus.Text, "Cannot to delete page");
}

struct DeleteFaultCase {
    const char* name;
    emu::Fault fault;
    const char* text;
};

void PrintTo(const DeleteFaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeleteExchangeFault : public PlanWrite, public ::testing::WithParamInterface<DeleteFaultCase> {};

// A deletion of its own that fails is counted once, reports no completion and leaves its request
// in force. Inside the plan job the same fault counts twice, as the failure table above shows.
TEST_P(DeleteExchangeFault, IsACountedFailureWithoutACompletion)
{
    const DeleteFaultCase& c = GetParam();
    host.visible = false;
    emulator.setFault(dcDeleteLoggerPage, c.fault);
    device->FRequest.Code = drDeleteChanPage;
    device->FLoggerPage = 12;
    EXPECT_FALSE(device->DeleteLoggerPage(2));
    EXPECT_EQ(device->FStatus.Text, c.text);
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_EQ(jobs, 0);
    EXPECT_EQ(device->FRequest.Code, drDeleteChanPage);
}

// NoVerdict gives the answer a length of 2, which leaves no room for the byte that says whether
// the deletion was accepted; it is treated as a device error, like the oversized length.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteExchangeFault,
    ::testing::Values(DeleteFaultCase{"ShortHeader", {emu::FaultKind::ShortHeader, 2}, "Loss of contact"},
                      DeleteFaultCase{"ZeroLength", {emu::FaultKind::ZeroLength}, "Loss of contact"},
                      DeleteFaultCase{"NoVerdict", {emu::FaultKind::OversizedLength, 0, 0, 2}, "Device error"},
                      DeleteFaultCase{"Oversized", {emu::FaultKind::OversizedLength, 0, 0, 0xFFFF}, "Device error"},
                      DeleteFaultCase{"BadCheck", {emu::FaultKind::BadCheck}, "Bad CRC"}),
    [](const auto& p) { return std::string(p.param.name); });

// A plan deletion on the one-piece meters may pause inside its answer: the
// header is read once more, for its missing bytes only. The pause lies
// between the end of the first read and the end of the second.
class SlowDelete : public PlanWireFixture, public ::testing::WithParamInterface<std::pair<uint8_t, bool>> {};

// With a read time of 2000 ms and a pause of 3000 ms, the first read ends at about 2 s without the
// full header. A second read lasts until about 4 s and gets the rest at 3 s. Type 145 makes that
// second read and succeeds; type 24 does not and reports a loss of contact.
TEST_P(SlowDelete, HeaderIsCompletedOnlyOnTheOnePieceMeters)
{
    const auto [type, ok] = GetParam();
    Timing t = devtest::fastTiming();
    t.readConstantMs = 2000;
    device->FTiming = t;
    // The port is created and connected anew after FTiming is changed, so that the exchange runs
    // with the longer read time and not with a port set up under the earlier one.
    device->CreateComm();
    device->FComm->SetPortName(emulator.portPath());
    device->FComm->Connect();
    Use(type);
    emulator.setFault(dcDeleteLoggerPage, {emu::FaultKind::PauseMidAnswer, 1, 3000});
    device->FRequest.Code = drWritePlan;
    device->FLoggerPage = 2;
    EXPECT_EQ(device->DeleteLoggerPage(1), ok);
    EXPECT_EQ(device->FFailCount, ok ? 0 : 1);
    EXPECT_EQ(device->FStatus.Text, ok ? "Inquiring for Data Logger page deleting 2..." : "Loss of contact");
}

// The second value of the pair is the expected result of the deletion, one row for either outcome.
INSTANTIATE_TEST_SUITE_P(Types, SlowDelete, ::testing::Values(std::pair<uint8_t, bool>{145, true},
                                                              std::pair<uint8_t, bool>{24, false}),
                         [](const auto& p) { return "Type" + std::to_string(p.param.first); });

} // namespace
