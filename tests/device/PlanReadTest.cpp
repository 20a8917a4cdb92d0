// Reading the channel plans (requests 8 and 9) and the additional plans
// (request 32) from the emulator, step by step as the loop runs them: every
// model's plans arrive whole, the answers that no plan can be are refused,
// and a failed step stores nothing.
#include "PlanWireSupport.h"
#include "RqProfiles.h"

#include "device/DeviceTypes.h"
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

namespace {

using devtest::HasTuning;
using devtest::PlanWireFixture;

// Common base of the tests below. The fixture supplies the device, the emulated meter with its
// plans, and the records of statuses, log lines, ended jobs and lost contacts that the checks look
// at.
class PlanRead : public PlanWireFixture {};

class PlanReadOfType : public PlanRead, public ::testing::WithParamInterface<uint8_t> {};

// The points are read first because the additional plans only fill tuning into plans the device
// already holds. ExpectedMap(false) describes the map before that second pass, ExpectedMap(true)
// after it.
TEST_P(PlanReadOfType, EveryPlanThenItsTuningWhereTheModelKeepsIt)
{
    const uint8_t type = GetParam();
    Use(type);
    host.visible = false;
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    // The empty slots have no entry; the tuning is not in these answers.
    EXPECT_EQ(device->PlansCopy(), ExpectedMap(false));
    const auto reads = FramesOf(dcPlanPoints);
    // Every slot of the model is asked once, in order from 1. Empty slots are asked too, so the
    // number of requests follows the slots and not the plans.
    ASSERT_EQ(int(reads.size()), emu::PlanResponder::slotsOf(type));
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(uint8_t(reads[i].params.at(0)), i + 1);
    EXPECT_EQ(statuses.last(), "Reading of a list of channel plans is successfully completed");
    EXPECT_EQ(device->FStatus.Progress, 0);

    if (HasTuning(type)) {
        ASSERT_TRUE(ReadPlans(drExtraPlans));
        EXPECT_EQ(device->PlansCopy(), ExpectedMap(true));
        EXPECT_EQ(int(FramesOf(dcExtraPlan).size()), emu::PlanResponder::slotsOf(type));
        EXPECT_EQ(statuses.last(), "Reading of a additional plan");
    }
    // The plan names keep the meter's 8-bit code page.
    const TFreqPlanMap plans = device->PlansCopy();
    ASSERT_TRUE(plans.count(3));
    EXPECT_EQ(plans.at(3).nameText(), QString::fromUtf8("Кабель 3"));
}

INSTANTIATE_TEST_SUITE_P(SixTypes, PlanReadOfType, ::testing::ValuesIn(emu::deviceTypes()),
                         [](const auto& p) { return "Type" + std::to_string(p.param); });

TEST_F(PlanRead, StatusProgressAndTrafficOfEachPlan)
{
    Use(24);
    // With slot 2 empty, one short run shows the log of a stored plan and of an empty slot side by
    // side.
    plans->setPlan(2, std::nullopt);
    int progress = -1;
    // This handler takes the place of the one in use before, so it has to go on collecting the
    // statuses itself.
    device->OnStatusChanged = [&](TDeviceStatus* s) {
        statuses << s->Text;
        if (s->Text.startsWith("Reading of a channel plan 2"))
            progress = s->Progress;
    };
    ASSERT_TRUE(ReadPlans(drPlanPoints, 1, 2));
    EXPECT_EQ(statuses, QStringList({"Reading of a channel plan 1...", "Reading of a channel plan 2...",
                                     "Reading of a list of channel plans is successfully completed"}));
    // Progress is measured against 32 slots although only two are read: 200 / 32 is 6 in whole
    // numbers.
    EXPECT_EQ(progress, 2 * 100 / 32);
    ASSERT_GE(host.lines.size(), 8);
    // The sixth byte is the plan number. The last one equals the XOR of the bytes between 55 and
    // itself: 01 ^ 03 ^ 00 ^ 04 ^ 01 = 07, and with plan 2 it becomes 04.
    EXPECT_EQ(host.lines[0], "<Reading of a channel plan> Is transferred (1): 55 01 03 00 04 01 07 ");
    EXPECT_TRUE(host.lines[1].startsWith("Answer header (1): "));
    EXPECT_TRUE(host.lines[2].startsWith("Answer data (1): "));
    EXPECT_EQ(host.lines[3], QStringLiteral("+Plan[1]:%1").arg(plans->plan(1)->points.size()));
    // An empty slot gets no "+Plan" line.
    EXPECT_EQ(host.lines[4], "<Reading of a channel plan> Is transferred (2): 55 01 03 00 04 02 04 ");
    EXPECT_EQ(host.lines.last(), "Reading of a list of channel plans is successfully completed");
    EXPECT_EQ(host.lines.filter("+Plan[").size(), 1);
}

// Reading slot 1 starts a new list and drops what was held, while a read that starts at 2 adds to
// it. Neither call reads number 40, so its entry can vanish only through that emptying.
TEST_F(PlanRead, FirstPlanEmptiesTheMapAndALaterOneDoesNot)
{
    TFreqPlanMap old;
    old[40].PointCount = 1;
    old[40].Points.resize(1);
    device->SetPlans(old);
    ASSERT_TRUE(ReadPlans(drPlanPoints, 2, 2));
    EXPECT_TRUE(device->PlansCopy().count(40));
    EXPECT_TRUE(device->PlansCopy().count(2));
    ASSERT_TRUE(ReadPlans(drPlanPoints, 1, 1));
    const TFreqPlanMap after = device->PlansCopy();
    EXPECT_EQ(after.size(), 1u);
    EXPECT_TRUE(after.count(1));
}

// With the item count one above MaxPlanCount, the reader steps through 16 slots and on to item 17
// without closing the job: the request code stays and no ended job is counted. Whoever sets that
// count has to end the read.
TEST_F(PlanRead, EditorsEndPastTheLastSlotIsLeftToTheEditor)
{
    Use(145);
    device->FRequest.Code = drPlanPoints;
    device->FRequest.Item = 1;
    device->FItemCount = MaxPlanCount + 1;
    for (int i = 0; i < 16; ++i)
        device->ReadPlan();
    EXPECT_EQ(device->FRequest.Item, 17);
    EXPECT_EQ(device->FRequest.Code, drPlanPoints);
    EXPECT_EQ(jobs, 0);
}

TEST_F(PlanRead, NumberNoPlanCanHaveEndsTheJobWithoutAFrame)
{
    for (int item : {0, 256, -3}) {
        device->FRequest.Code = drPlanPoints;
        device->FRequest.Item = item;
        // A count of 300 takes in 256, so it is the number itself that is refused and not its
        // place past the end. Cut to one byte, 256 would have become 0.
        device->FItemCount = 300;
        device->ReadPlan();
        EXPECT_EQ(device->FRequest.Code, drIdle) << item;
    }
    EXPECT_TRUE(emulator.frames().empty());
    EXPECT_EQ(jobs, 3);
}

// A successful read is therefore no proof that plans were stored: with type 0 all 32 requests go
// out and the map still stays empty.
TEST_F(PlanRead, TypeZeroReadsAndChecksButStoresNothing)
{
    device->FDeviceType = 0;
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    EXPECT_TRUE(device->PlansCopy().empty());
    EXPECT_EQ(int(FramesOf(dcPlanPoints).size()), 32);
}

// ---------------------------------------------------------------- answers of plan 2

QByteArray point(uint16_t freq, const QByteArray& name, bool terminated = true)
{
    // The frequency word goes low byte first, so 0x85DA becomes DA 85. Two fixed bytes follow,
    // then the name; without its closing zero the point counts as incomplete.
    QByteArray b;
    b.append(char(freq & 0xFF));
    b.append(char(freq >> 8));
    b.append('\x04');
    b.append('\x40');
    b.append(name);
    if (terminated)
        b.append('\0');
    return b;
}

QByteArray header(int count, const QByteArray& name)
{
    // The count byte is written as given, whatever points are appended later, so a case can make
    // the two disagree.
    QByteArray b;
    b.append(char(count));
    b.append(name);
    b.append('\0');
    return b;
}

// One answer for plan 2 and what it must leave in the map. When fails is set, the expectations
// after it are not looked at.
struct PayloadCase {
    const char* name;
    QByteArray payload;
    bool fails;                 // "Device error", nothing stored
    bool stored;                // an entry for plan 2
    int pointCount;             // its count byte
    QString planName;
    std::vector<uint16_t> freqs;
    // Left null, it means that the first point's name and tuning are not checked.
    QString firstPointName = {};
};

// GoogleTest picks this function up when it prints a parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const PayloadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanPayload : public PlanRead, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(PlanPayload, StoredAsFarAsThePlanHoldsIt)
{
    const PayloadCase& c = GetParam();
    plans->setRawPlanPayload(2, c.payload);
    TFreqPlanMap before;
    // Plan 9 is a witness: only plan 2 is read, so plan 9 must still be there whatever the answer
    // was.
    before[9].PointCount = 1;
    before[9].Points.resize(1);
    device->SetPlans(before);
    const bool ok = ReadPlans(drPlanPoints, 2, 2);
    EXPECT_EQ(ok, !c.fails);
    const TFreqPlanMap after = device->PlansCopy();
    EXPECT_TRUE(after.count(9));
    if (c.fails) {
        EXPECT_EQ(device->FStatus.Text, "Device error");
        EXPECT_EQ(device->FFailCount, 1);
        // The item does not move on after a refused answer, so the next pass asks for the same
        // plan.
        EXPECT_EQ(device->FRequest.Item, 2);
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_EQ(after.count(2) > 0, c.stored);
    if (!c.stored)
        return;
    const TNotebookFreqPlan010& p = after.at(2);
    // PointCount is the count byte as received and may differ from Points.size(), for example 5
    // with two points stored. Loops over the points must go by the vector.
    EXPECT_EQ(p.PointCount, c.pointCount);
    EXPECT_EQ(p.nameText(), c.planName);
    std::vector<uint16_t> freqs;
    for (const auto& q : p.Points)
        freqs.push_back(q.Freq);
    EXPECT_EQ(freqs, c.freqs);
    if (!c.firstPointName.isNull()) {
        ASSERT_FALSE(p.Points.empty());
        EXPECT_EQ(p.Points[0].nameText(), c.firstPointName);
        // The points answer brings no tuning, so a new point must hold the default until the
        // additional plan is read.
        EXPECT_EQ(p.Points[0].Tuning, TDigitalTuning{});
    }
}

// The count byte stays 1 whatever n is, so the limit on points found is tested apart from the
// limit on the count byte.
QByteArray manyPoints(int n)
{
    QByteArray b = header(1, "MANY");
    for (int i = 0; i < n; ++i)
        b.append(point(uint16_t(100 + i), "P"));
    return b;
}

// A plan holds 112 points: 113 is refused both as a count byte and as points found, and 112 still
// passes. Below that limit a wrong count is no failure; the complete points are stored in the
// order received and the count is kept as sent. When the plan name has no zero within its 17
// bytes, its first 16 are kept and no points are taken from the rest.
INSTANTIATE_TEST_SUITE_P(
    Table, PlanPayload,
    ::testing::Values(
        PayloadCase{"CountZeroIsNoPlan", header(0, "GONE") + point(474, "A"), false, false, 0, {}, {}},
        PayloadCase{"NameWithoutItsZeroKeepsCountAndSixteenCharacters",
                    QByteArray(1, '\x03') + QByteArray(17, 'N') + point(474, "A"), false, true, 3,
                    QString(16, u'N'), {}},
        PayloadCase{"MorePointsThanTheCount", header(1, "P") + point(474, "A") + point(482, "B"), false, true, 1,
                    "P", {474, 482}},
        PayloadCase{"FewerPointsThanTheCount", header(5, "P") + point(474, "A") + point(482, "B"), false, true, 5,
                    "P", {474, 482}},
        PayloadCase{"LastPointWithoutItsZeroIsDropped",
                    header(2, "P") + point(474, "A") + point(482, "B", false), false, true, 2, "P", {474}},
        PayloadCase{"PointsKeepTheOrderOfTheAnswer", header(2, "P") + point(600, "A") + point(100, "B"), false,
                    true, 2, "P", {600, 100}},
        PayloadCase{"LongPointNameCutToTen", header(1, "P") + point(0x85DA, "0123456789ABCD"), false, true, 1, "P",
                    {0x85DA}, "0123456789"},
        PayloadCase{"CountAboveAPlansCapacity", header(113, "BIG") + point(474, "A"), true, false, 0, {}, {}},
        PayloadCase{"PointsAboveAPlansCapacity", manyPoints(113), true, false, 0, {}, {}},
        PayloadCase{"AsManyPointsAsAPlanHolds", manyPoints(112), false, true, 1, "MANY",
                    [] {
                        std::vector<uint16_t> f;
                        // Matches manyPoints(112), whose frequencies run from 100 to 211.
                        for (int i = 0; i < 112; ++i)
                            f.push_back(uint16_t(100 + i));
                        return f;
                    }()}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- headers (8)

TEST_F(PlanRead, HeadersGiveCountAndNameWithoutPoints)
{
    Use(144);
    ASSERT_TRUE(ReadPlans(drPlanHeaders));
    const TFreqPlanMap got = device->PlansCopy();
    ASSERT_EQ(got.size(), plans->plans().size());
    for (const auto& [slot, plan] : plans->plans()) {
        const TNotebookFreqPlan010& p = got.at(uint8_t(slot));
        // After this request a plan has a count but no points, so a PointCount above zero does not
        // allow indexing into Points.
        EXPECT_EQ(p.PointCount, plan.points.size()) << slot;
        // The name is turned back into 8-bit text, because the emulator holds it as bytes and not
        // as a QString.
        EXPECT_EQ(AnsiCodec::encode(p.nameText()), plan.name) << slot;
        EXPECT_TRUE(p.Points.empty());
    }
    EXPECT_EQ(int(FramesOf(dcPlanHeader).size()), 16);
    EXPECT_EQ(statuses.last(), "Reading of a list of plans is OK");
    EXPECT_EQ(host.lines.last(), "Reading of a list of plans is completed");
}

TEST_F(PlanRead, HeaderNameOfSeventeenBytesWithoutAZeroKeepsSixteen)
{
    Use(144);
    // Count 5, then 17 name bytes none of which is zero.
    emulator.setHandler(dcPlanHeader, [](const emu::Request&) {
        return devtest::answerWith(QByteArray(1, '\x05') + QByteArray("ABCDEFGHIJKLMNOPQ"));
    });
    ASSERT_TRUE(ReadPlans(drPlanHeaders, 3, 3));
    const TFreqPlanMap got = device->PlansCopy();
    ASSERT_EQ(got.count(3), 1u);
    EXPECT_EQ(got.at(3).PointCount, 5);
    // The seventeenth letter, Q, is lost.
    EXPECT_EQ(got.at(3).nameText(), QStringLiteral("ABCDEFGHIJKLMNOP"));
}

// ---------------------------------------------------------------- additional plans (32)

struct ExtraCase {
    const char* name;
    int slot;                  // 5: a plan of five points; 4: an empty slot
    QByteArray payload;
    int updated;               // points that took a triple
    bool entry;                // an entry for the slot afterwards
};

void PrintTo(const ExtraCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExtraPlanPayload : public PlanRead, public ::testing::WithParamInterface<ExtraCase> {};

// A count byte, then three bytes a triple: a single byte and a 16-bit value, low byte first. The
// first triple is 01 10 20, which reads back as 1 and 0x2010.
QByteArray triples(int n)
{
    QByteArray b(1, char(n));
    for (int i = 0; i < n; ++i) {
        b.append(char(1 + i));
        b.append(char(0x10 + i));
        b.append(char(0x20));
    }
    return b;
}

TEST_P(ExtraPlanPayload, MergedIntoThePlanReadBeforeOnly)
{
    const ExtraCase& c = GetParam();
    emu::Plan five;
    five.name = "FIVE";
    for (int i = 0; i < 5; ++i)
        five.points.push_back({uint16_t(474 + i), 0, 0, "P", 0, 0});
    plans->setPlan(5, five);
    plans->setPlan(4, std::nullopt);
    // The slots must be set up before this read, since the tuning is merged into the map the
    // device holds and not into the emulator's plans.
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    const QByteArray payload = c.payload;
    // The handler runs later, during the read, and keeps its own copy of the payload.
    emulator.setHandler(dcExtraPlan, [payload](const emu::Request&) { return devtest::answerWith(payload); });
    ASSERT_TRUE(ReadPlans(drExtraPlans, c.slot, c.slot));
    const TFreqPlanMap got = device->PlansCopy();
    EXPECT_EQ(got.count(uint8_t(c.slot)) > 0, c.entry);
    if (!c.entry) {
        EXPECT_TRUE(host.lines.filter("+AddPlan[").isEmpty());
        return;
    }
    const TNotebookFreqPlan010& p = got.at(uint8_t(c.slot));
    for (int i = 0; i < int(p.Points.size()); ++i) {
        // Triples are matched to points by position. With two triples, points 0 and 1 take {1,
        // 0x2010} and {2, 0x2011}, and points 2 to 4 keep the default.
        const TDigitalTuning want = i < c.updated ? TDigitalTuning{uint8_t(1 + i), uint16_t(0x2000 + 0x10 + i)}
                                                  : TDigitalTuning{};
        EXPECT_EQ(p.Points[std::size_t(i)].Tuning, want) << i;
    }
    // Every plan that took its additional plan is logged with "1".
    if (c.payload.isEmpty())
        EXPECT_TRUE(host.lines.filter("+AddPlan[").isEmpty());
    else
        EXPECT_EQ(host.lines.filter("+AddPlan[").value(0), QStringLiteral("+AddPlan[%1]:1").arg(c.slot));
}

// The triples that really arrive decide, not the count byte: OneByte announces five and brings
// none, so no tuning changes, yet the plan is logged as taken. Of eight triples, the last three
// find no point and are dropped. A slot without a plan must not gain an entry made of tuning
// alone.
INSTANTIATE_TEST_SUITE_P(Table, ExtraPlanPayload,
                         ::testing::Values(ExtraCase{"FiveTriples", 5, triples(5), 5, true},
                                           ExtraCase{"TwoTriples", 5, triples(2), 2, true},
                                           ExtraCase{"MoreTriplesThanPoints", 5, triples(8), 5, true},
                                           ExtraCase{"OneByte", 5, QByteArray(1, '\x05'), 0, true},
                                           ExtraCase{"EmptyPayload", 5, QByteArray(), 0, true},
                                           ExtraCase{"SlotWithoutAPlanGainsNoEntry", 4, triples(5), 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Slot 1 empties the map in the points request only. Here the same step would throw away the very
// plans the tuning belongs to.
TEST_F(PlanRead, ExtraPlansNeverEmptyTheMap)
{
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    const std::size_t n = device->PlansCopy().size();
    ASSERT_TRUE(ReadPlans(drExtraPlans, 1, 1));
    EXPECT_EQ(device->PlansCopy().size(), n);
}

// ---------------------------------------------------------------- faults

struct FaultCase {
    const char* name;
    // The command byte of the frame, for which the emulator sets its fault; code is the device
    // request that sends it.
    uint8_t command;
    int code;
    emu::Fault fault;
    const char* text;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanReadFault : public PlanRead, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PlanReadFault, IsACountedFailureThatStoresNothing)
{
    const FaultCase& c = GetParam();
    host.visible = false;
    ASSERT_TRUE(ReadPlans(drPlanPoints));
    ASSERT_TRUE(ReadPlans(drExtraPlans));
    const TFreqPlanMap before = device->PlansCopy();
    // The meter's plan 2 differs now, so a stored answer would show.
    emu::Plan other = *plans->plan(2);
    // Name, number of points and modulation all change, because the same check serves three
    // requests and each of them must bring something new once its answer is accepted.
    other.name = "CHANGED";
    other.points.resize(3);
    for (auto& pt : other.points)
        pt.modulation = 7;
    plans->setPlan(2, other);

    // The fault spoils one answer only: the second Step below succeeds without anything clearing
    // it.
    emulator.setFault(c.command, c.fault);
    device->FRequest.Code = c.code;
    device->FRequest.Item = 2;
    device->FItemCount = MaxPlanCount;
    Step(c.code);
    EXPECT_EQ(device->FStatus.Text, c.text);
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_EQ(device->FRequest.Item, 2);
    EXPECT_EQ(device->FRequest.Code, c.code);
    EXPECT_EQ(device->PlansCopy(), before);
    // Both jobs were ended by the two reads at the start; a failed step must leave its own job
    // open.
    EXPECT_EQ(jobs, 2);
    // The next pass asks for the same plan again and takes it.
    Step(c.code);
    // A good answer sets the failure count back to 0, so single faults spread over a long read do
    // not add up to a lost contact.
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(device->FRequest.Item, 3);
    EXPECT_NE(device->PlansCopy(), before);
}

const emu::Fault kShortHeader{emu::FaultKind::ShortHeader, 2};
const emu::Fault kZeroLength{emu::FaultKind::ZeroLength};
const emu::Fault kCutData{emu::FaultKind::CutData, 5};
const emu::Fault kBadCheck{emu::FaultKind::BadCheck};
const emu::Fault kOversized{emu::FaultKind::OversizedLength, 0, 0, 0xFFFF};
const emu::Fault kGarbage{emu::FaultKind::GarbageBefore, 2};

// The status depends on the request as well as on the fault: a zero length gives "Bad CRC" for
// points and additional plans but "Loss of contact" for headers. HeaderTooShort uses the
// OversizedLength kind to announce a length of 19, which is refused with "Device error" just as
// 0xFFFF is for the points.
INSTANTIATE_TEST_SUITE_P(
    Table, PlanReadFault,
    ::testing::Values(
        FaultCase{"PlanShortHeader", dcPlanPoints, drPlanPoints, kShortHeader, "Loss of contact"},
        FaultCase{"PlanZeroLength", dcPlanPoints, drPlanPoints, kZeroLength, "Bad CRC"},
        FaultCase{"PlanCutData", dcPlanPoints, drPlanPoints, kCutData, "Loss of contact"},
        FaultCase{"PlanBadCheck", dcPlanPoints, drPlanPoints, kBadCheck, "Bad CRC"},
        FaultCase{"PlanOversized", dcPlanPoints, drPlanPoints, kOversized, "Device error"},
        FaultCase{"PlanGarbage", dcPlanPoints, drPlanPoints, kGarbage, "Device error"},
        FaultCase{"HeaderZeroLength", dcPlanHeader, drPlanHeaders, kZeroLength, "Loss of contact"},
        FaultCase{"HeaderCutData", dcPlanHeader, drPlanHeaders, kCutData, "Loss of contact"},
        FaultCase{"HeaderBadCheck", dcPlanHeader, drPlanHeaders, kBadCheck, "Bad CRC"},
        FaultCase{"HeaderTooShort", dcPlanHeader, drPlanHeaders, {emu::FaultKind::OversizedLength, 0, 0, 19},
                  "Device error"},
        FaultCase{"ExtraShortHeader", dcExtraPlan, drExtraPlans, kShortHeader, "Loss of contact"},
        FaultCase{"ExtraZeroLength", dcExtraPlan, drExtraPlans, kZeroLength, "Bad CRC"},
        FaultCase{"ExtraCutData", dcExtraPlan, drExtraPlans, kCutData, "Loss of contact"},
        FaultCase{"ExtraBadCheck", dcExtraPlan, drExtraPlans, kBadCheck, "Bad CRC"},
        FaultCase{"ExtraOversized", dcExtraPlan, drExtraPlans, kOversized, "Device error"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlanRead, SilentMeterMidReadLosesContactOnTheThirdFailure)
{
    host.visible = false;
    ASSERT_TRUE(ReadPlans(drPlanPoints, 1, 3));
    // The -1 at the end keeps the fault in force for all three passes, where the faults in the
    // table above are gone after one answer.
    emulator.setFault(dcPlanPoints, {emu::FaultKind::BadCheck, 0, 0, 0, -1});
    device->FRequest.Code = drPlanPoints;
    device->FRequest.Item = 4;
    device->FItemCount = 32;
    for (int i = 0; i < 3; ++i)
        device->ReadPlan();
    // Three failures in a row report the loss once. The item stays at the plan that failed, and
    // plans 1 to 3, read before, are kept.
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(device->FRequest.Item, 4);
    EXPECT_EQ(device->PlansCopy().size(), 3u);
}

} // namespace
