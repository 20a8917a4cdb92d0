// The calibration tables, the temperature reading and the stored test tables
// over the emulator: each table read whole and equal to what the meter holds,
// the frames, and the short, oversized and corrupted answers.
#include "DeviceTestSupport.h"
#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"

#include "device/DeviceGlobals.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

using devtest::answerWith;
using devtest::DeviceFixture;

// Drives one device by direct calls, with no thread running, and records what its handlers hand
// on. The order of calls lands in events, calibration values in values keyed by MHz, and a stored
// table in rows. A test that reads several times must clear events itself, since nothing here
// does.
class TablesTest : public DeviceFixture {
protected:
    // The base SetUp has to come first, because the lines after it already use the emulator and
    // the device.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        tables = std::make_unique<emu::TablesResponder>(emulator);
        device->OnJobDone = [this](int) { events << "done"; };
        // The handler checks the tag against the member table, so a test reading table 1 or 2 sets
        // that member before its first read. start is the MHz of the first value, so data[i]
        // belongs to start + i. The bytes are signed levels, hence the int8_t cast.
        device->OnDataBlock = [this](int start, const uint8_t* data, int count, int tag) {
            events << QString("block:%1+%2").arg(start).arg(count);
            EXPECT_EQ(tag, table);
            for (int i = 0; i < count; ++i)
                values[start + i] = int8_t(data[i]);
        };
        // The bytes are copied so that a test can compare them after the call has returned.
        device->OnTestTableRead = [this](const uint8_t* data, int length) {
            events << QString("table:%1").arg(length);
            rows.assign(data, data + length);
        };
    }

    // Reads table t block by block, as the thread loop would, until its end.
    int ReadWholeTable(int t)
    {
        // Set before the first read because the block handler compares each tag with it.
        table = t;
        int calls = 0;
        // The loop stops at the "done" event, so a "done" left over from an earlier read would end
        // it with no call made. The limit of 40 lies well above the 23 blocks of a table and turns
        // a read that does not finish into a failed count instead of a hang.
        while (!events.contains("done") && calls < 40) {
            // EXPECT is needed here because the ASSERT macros return without a value and do not
            // compile in a function returning int.
            EXPECT_TRUE(device->ReadCalibrationTable(t)) << "block " << calls;
            ++calls;
        }
        return calls;
    }

    std::unique_ptr<emu::TablesResponder> tables;
    QStringList events;
    int table = 0;
    // A value delivered twice for the same MHz overwrites itself, so the size counts distinct
    // frequencies; the number of blocks has to be checked through events.
    std::map<int, int8_t> values;
    std::vector<uint8_t> rows;
};

// ---------------------------------------------------------------- calibration

TEST_F(TablesTest, EachCalibrationTableIsReadWholeInTwentyThreeBlocks)
{
    for (int t = 0; t < 3; ++t) {
        // Adds the table number to each failure message below, including those raised inside the
        // handler.
        SCOPED_TRACE(t);
        events.clear();
        values.clear();
        statuses.clear();
        emulator.clearRecords();
        // 5 MHz is the first entry of a table, so the read starts with the opening text and block
        // 0.
        device->FTablePos = 5;
        EXPECT_EQ(ReadWholeTable(t), 23);

        // A table has one value per MHz from 5 to 900, which is 896 values: 22 * 40 + 16.
        const std::vector<int8_t> expected = emu::TablesResponder::calibrationTable(t);
        ASSERT_EQ(values.size(), expected.size());
        for (int mhz = 5; mhz <= 900; ++mhz)
            ASSERT_EQ(values[mhz], expected[std::size_t(mhz - 5)]) << mhz;
        // 22 blocks of 40 values from 5 MHz, then 885 to 900; the end comes
        // once, after the last block.
        EXPECT_EQ(events.first(), "block:5+40");
        // Index 21 is the 22nd block, and 5 + 21 * 40 = 845. The next starts at 885 and has 900 -
        // 885 + 1 = 16 values left.
        EXPECT_EQ(events[21], "block:845+40");
        EXPECT_EQ(events[22], "block:885+16");
        EXPECT_EQ(events.last(), "done");
        EXPECT_EQ(events.count("done"), 1);
        // The end of a table puts the position back to its first entry, so the next table can be
        // read without setting it.
        EXPECT_EQ(device->FTablePos, 5);

        const auto frames = emulator.frames();
        ASSERT_EQ(frames.size(), 23u);
        // The length 7 counts from the command 0b to the check byte. The range is 05 00 to 2d 00,
        // low byte first, so the end is exclusive: 5 + 40 = 45. The check is the XOR of the bytes
        // after 55, with the zero bytes left out here as they change nothing. For table 0 it is
        // 25.
        EXPECT_EQ(frames.front().raw.toHex(' '),
                  QByteArray("55 01 07 00 0b 0") + QByteArray::number(t) + " 05 00 2d 00 " +
                      QByteArray::number(0x01 ^ 0x07 ^ 0x0B ^ t ^ 0x05 ^ 0x2D, 16).rightJustified(2, '0'));
        // The last request is cut at the table's end: 0x0375 is 885 and 0x0385 is 901, one past
        // the last MHz.
        EXPECT_EQ(frames.back().params.toHex(), QByteArray("0") + QByteArray::number(t) + "75038503");

        // The opening text comes with the first block and stays; the closing
        // text is last, shown again with the progress cleared.
        const QString opening = QString("Scanning of the table of a calibration (%1)...").arg(t);
        const QString closing = QString("Scanning of the table of a calibration (%1) OK").arg(t);
        ASSERT_GE(statuses.size(), 3);
        EXPECT_EQ(statuses.first().toStdString(), opening.toStdString());
        EXPECT_EQ(statuses.count(opening), statuses.size() - 2);
        EXPECT_EQ(statuses.last().toStdString(), closing.toStdString());
        EXPECT_EQ(device->FStatus.Progress, 0);
    }
    // 3 tables of 23 blocks. The responder's own count runs on over the three passes although the
    // emulator's records are cleared in each.
    EXPECT_EQ(tables->asked().calibrationBlocks, 69);
}

TEST_F(TablesTest, CalibrationLogsEachBlockWithItsPosition)
{
    // The handler's tag check needs this even for a single block.
    table = 1;
    device->FTablePos = 45;
    ASSERT_TRUE(device->ReadCalibrationTable(1));
    ASSERT_FALSE(host.lines.isEmpty());
    // 45 is 2D in the frame and the exclusive end 85 is 55, so the position in the brackets and
    // the bytes sent can be checked against each other.
    EXPECT_TRUE(host.lines.first().startsWith("<Reading of the table of a calibration> Is transferred (45): 55 01 07 00 0B 01 2D 00 55 00"))
        << host.lines.first().toStdString();
    // A position other than the first gives no opening text.
    EXPECT_FALSE(statuses.first().startsWith("Scanning"));
    // The position moves on by the 40 values received.
    EXPECT_EQ(device->FTablePos, 85);
}

TEST_F(TablesTest, PositionOutsideTheTableStartsAtItsBeginning)
{
    // 0 and 4 lie below the first entry, 901 is just past the last, and -7 shows that a negative
    // position is caught too. Each falls back to 5.
    for (int pos : {0, 4, 901, -7}) {
        // Cleared for each position, so that first() is the block of this pass and not of an
        // earlier one.
        events.clear();
        device->FTablePos = pos;
        ASSERT_TRUE(device->ReadCalibrationTable(0)) << pos;
        EXPECT_EQ(events.first(), "block:5+40") << pos;
    }
}

// One way to spoil a calibration answer, with the status text the device must then show.
struct BlockFault {
    // Becomes part of the test's name, so it has to be unique in the suite and made of letters and
    // digits.
    const char* name;
    emu::Fault fault;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const BlockFault& c, std::ostream* os)
{
    *os << c.name;
}

class CalibrationFault : public TablesTest, public ::testing::WithParamInterface<BlockFault> {};

// A failed block is asked again at the next pass: nothing is handed on and
// the position stays.
TEST_P(CalibrationFault, FailedBlockLeavesThePositionAndIsAskedAgain)
{
    table = 2;
    // The fault spoils one answer: the second read below succeeds without the fault being taken
    // back.
    emulator.setFault(0x0B, GetParam().fault);
    device->FTablePos = 45;
    EXPECT_FALSE(device->ReadCalibrationTable(2));
    EXPECT_EQ(device->FStatus.Text, GetParam().text);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(device->FTablePos, 45);
    // The failure is counted once, and the good block that follows sets the count back to 0.
    EXPECT_EQ(device->FFailCount, 1);
    ASSERT_TRUE(device->ReadCalibrationTable(2));
    EXPECT_EQ(events, QStringList{"block:45+40"});
    EXPECT_EQ(device->FTablePos, 85);
    EXPECT_EQ(device->FFailCount, 0);
}

// Answers that break off or declare no length give "Loss of contact", a wrong check byte gives
// "Bad CRC", and a declared length that cannot be accepted gives "Device error". 43 is one more
// than a full block needs: 40 values, a status and a check byte. 0xFFFF is the largest length two
// bytes can declare.
INSTANTIATE_TEST_SUITE_P(
    Faults, CalibrationFault,
    ::testing::Values(BlockFault{"Cut", {emu::FaultKind::CutData, 20}, "Loss of contact"},
                      BlockFault{"ShortHeader", {emu::FaultKind::ShortHeader, 2}, "Loss of contact"},
                      BlockFault{"BadCheck", {emu::FaultKind::BadCheck}, "Bad CRC"},
                      BlockFault{"Oversized", {emu::FaultKind::OversizedLength, 0, 0, 43}, "Device error"},
                      BlockFault{"Huge", {emu::FaultKind::OversizedLength, 0, 0, 0xFFFF}, "Device error"},
                      BlockFault{"ZeroLength", {emu::FaultKind::ZeroLength}, "Loss of contact"}),
    [](const ::testing::TestParamInfo<BlockFault>& i) { return std::string(i.param.name); });

// A good answer with fewer values than asked for is no block.
TEST_F(TablesTest, AnswerWithFewerValuesThanAskedIsRefused)
{
    // The answer is well formed, so the refusal comes from its 10 values where 40 were asked for,
    // not from a damaged frame.
    emulator.setHandler(0x0B, [](const emu::Request&) { return answerWith(QByteArray(10, '\x05')); });
    device->FTablePos = 5;
    EXPECT_FALSE(device->ReadCalibrationTable(0));
    EXPECT_EQ(device->FStatus.Text, "Device error");
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(device->FTablePos, 5);
}

// ---------------------------------------------------------------- temperature

struct TemperatureFrame {
    double mhz;
    int atten;
    // Five bytes: the step in one, then MHz and kHz in two each, low byte first.
    const char* params;   // hex: step, MHz, kHz
};

TEST_F(TablesTest, TemperatureReadingSendsWholeMHzAndRoundedKHz)
{
    // The step is the attenuation divided by 20 and held at 2, so 40 gives 02 and 60 gives 02 as
    // well. 100.25 splits into 100 (64 00) and 250 kHz (fa 00). 474.9996 rounds to 1000 kHz, which
    // has to carry over into 475 (db 01) and leave 0 kHz. Not-a-number and negative frequencies
    // are sent as 0.
    const TemperatureFrame cases[] = {
        {152.0, 0, "0098000000"},
        {100.25, 20, "016400fa00"},
        {100.1, 40, "0264006400"},    // 100 kHz, not 99
        {474.9996, 0, "00db010000"},  // rounds up to the next MHz
        {5.001, 20, "0105000100"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "0000000000"},
        {-3.0, 60, "0200000000"},     // no negative frequency, no fourth step
    };
    for (const TemperatureFrame& c : cases) {
        emulator.clearRecords();
        device->FRequest.FreqFrom = c.mhz;
        device->FRequest.Atten = int8_t(c.atten);
        ASSERT_TRUE(device->ReadTemperatureTest()) << c.mhz;
        ASSERT_EQ(emulator.frames().size(), 1u);
        EXPECT_EQ(emulator.frames()[0].params.toHex(), QByteArray(c.params)) << c.mhz;
        // Four bytes up to the length, the command, five parameter bytes and the check make 11.
        EXPECT_EQ(emulator.frames()[0].raw.size(), 11);
    }
}

TEST_F(TablesTest, TemperatureReadingHandsOnTemperatureAndLevel)
{
    // A negative value shows that the temperature byte is taken as signed.
    tables->setTemperature(-5);
    int temperature = 0;
    int level = 0;
    // The temperature is one signed byte and the level two bytes, low byte first. The level is put
    // together by hand and cast to int16_t so that a negative one keeps its sign.
    device->OnTemperatureRead = [&](const uint8_t* t, const uint8_t* l) {
        events << "read";
        temperature = int8_t(*t);
        level = int16_t(l[0] | (l[1] << 8));
    };
    device->FRequest.FreqFrom = 152.0;
    device->FRequest.Atten = 20;
    // The position plays no part in this request but is printed in its log line, where the last
    // check looks for (9).
    device->FTablePos = 9;
    ASSERT_TRUE(device->ReadTemperatureTest());
    EXPECT_EQ(temperature, -5);
    // Attenuation 20 is step 1, the same 1 that stands in both status texts and after 0C in the
    // frame.
    EXPECT_EQ(level, emu::TablesResponder::levelAt(152, 0, 1));
    EXPECT_EQ(events, QStringList({"read", "done"}));
    EXPECT_EQ(statuses.first(), "The temperature test (1)...");
    EXPECT_EQ(statuses.last(), "The temperature test (1) OK");
    EXPECT_TRUE(host.lines.first().startsWith("<Temperature test> It Is transferred (9): 55 01 07 00 0C 01"));
}

// One reading against a stored maximum: max is the value before it and maxAfter the value expected
// afterwards.
struct MaximumCase {
    bool handler;
    int max;
    int temperature;
    bool fired;
    int maxAfter;
};

TEST_F(TablesTest, MaximumFollowsOnlyHigherReadingsAndOnlyWithAHandler)
{
    // The cases cover equal, higher and lower readings and a missing handler. Without a handler
    // the reading of 40 leaves the maximum at -100. The last case reaches 127, the highest value a
    // signed byte holds.
    const MaximumCase cases[] = {
        {true, -100, 21, true, 21},
        {true, 21, 21, false, 21},   // equal is no new maximum
        {true, 21, 22, true, 22},
        {true, 30, -10, false, 30},
        {false, -100, 40, false, -100},
        {true, 126, 127, true, 127},
    };
    for (const MaximumCase& c : cases) {
        int fired = 0;
        int shown = 0;
        // The cases share one device, so the handler of the case before has to be removed.
        device->OnTemperatureMaximum = nullptr;
        if (c.handler) {
            device->OnTemperatureMaximum = [&](const uint8_t* t, const uint8_t*) {
                ++fired;
                shown = int8_t(*t);
            };
        }
        // Both the maximum and the temperature are set for each case, because a reading changes
        // them.
        device->FTemperatureMax = int8_t(c.max);
        tables->setTemperature(c.temperature);
        ASSERT_TRUE(device->ReadTemperatureTest());
        EXPECT_EQ(fired, c.fired ? 1 : 0) << c.max << " " << c.temperature;
        if (c.fired) {
            EXPECT_EQ(shown, c.temperature);
        }
        EXPECT_EQ(device->FTemperatureMax, c.maxAfter) << c.max << " " << c.temperature;
    }
}

TEST_F(TablesTest, RisingTemperatureRaisesTheMaximumAtEveryReading)
{
    // The emulated temperature goes up by one with each reading, so four readings from 30 give 30
    // to 33.
    tables->setTemperature(30);
    std::vector<int> maxima;
    device->OnTemperatureMaximum = [&](const uint8_t* t, const uint8_t*) { maxima.push_back(int8_t(*t)); };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(device->ReadTemperatureTest());
    // The first reading counts as well, so the stored maximum must start below 30 on a fresh
    // device.
    EXPECT_EQ(maxima, std::vector<int>({30, 31, 32, 33}));
    EXPECT_EQ(device->FTemperatureMax, 33);
    EXPECT_EQ(tables->asked().temperatureReadings, 4);
}

TEST_F(TablesTest, FailedTemperatureReadingCallsNoHandler)
{
    device->OnTemperatureRead = [&](const uint8_t*, const uint8_t*) { events << "read"; };
    // The declared length 4 is one short of what a reading needs: one byte of temperature, two of
    // level, a status and a check.
    for (const emu::Fault& f : {emu::Fault{emu::FaultKind::CutData, 2}, emu::Fault{emu::FaultKind::BadCheck},
                                emu::Fault{emu::FaultKind::OversizedLength, 0, 0, 4}}) {
        emulator.setFault(0x0C, f);
        EXPECT_FALSE(device->ReadTemperatureTest());
    }
    // OnJobDone also writes to events, so this shows that no end of job was reported either.
    EXPECT_TRUE(events.isEmpty());
}

// ---------------------------------------------------------------- test tables

TEST_F(TablesTest, TestTablesAreReadWholeInOneAnswer)
{
    // Both readings follow the same steps and differ in their request and texts, so the method
    // itself is part of the case.
    struct Case {
        bool (TRQDeviceInterface::*read)();
        const char* frame;
        std::vector<int8_t> expected;
        const char* text;
        const char* traffic;
    };
    // The two parameter bytes are the first and last value of the table's scale. F6 is -10 as a
    // signed byte and 32 is 50, giving 61 entries; 5F is 95 and 1E is 30, a falling scale with 66
    // entries. The check is again the XOR after 55: 01 ^ 04 ^ 0D ^ F6 ^ 32 = CC.
    const Case cases[] = {
        {&TRQDeviceInterface::ReadTemperatureTable, "550104000df632cc", emu::TablesResponder::temperatureTable(),
         "Reading of the temperature table (-10 % 50", "<Temperature test> It Is transferred (0): 55 01 04 00 0D F6 32 CC "},
        {&TRQDeviceInterface::ReadDynamicTest, "550104000e5f1e4a", emu::TablesResponder::dynamicTable(),
         "Reading of the table of the dynamic test (95 % 30", "<Dynamic test> It Is transferred (0): 55 01 04 00 0E 5F 1E 4A "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        events.clear();
        statuses.clear();
        host.lines.clear();
        emulator.clearRecords();
        // get() is needed because unique_ptr has no ->* operator for pointers to members.
        ASSERT_TRUE((device.get()->*c.read)());
        ASSERT_EQ(emulator.frames().size(), 1u);
        EXPECT_EQ(emulator.frames()[0].raw.toHex(), QByteArray(c.frame));
        // Stops the test on a wrong size, since the loop below indexes both vectors with the same
        // i.
        ASSERT_EQ(rows.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(int8_t(rows[i]), c.expected[i]) << i;
        EXPECT_EQ(events, QStringList({QString("table:%1").arg(c.expected.size()), "done"}));
        EXPECT_EQ(statuses.first().toStdString(), std::string(c.text) + ")...");
        // The closing ОК is in Cyrillic letters here, unlike the Latin one of the calibration
        // text. Typed in Latin it would look the same and fail the comparison.
        EXPECT_EQ(statuses.last().toStdString(), std::string(c.text) + ") ОК");
        // The log line is compared whole, including the space after the last byte.
        EXPECT_EQ(host.lines.first().toStdString(), c.traffic);
    }
    // Fixes the sizes on their own, since the comparison above would also hold for two tables cut
    // short alike.
    EXPECT_EQ(emu::TablesResponder::temperatureTable().size(), 61u);
    EXPECT_EQ(emu::TablesResponder::dynamicTable().size(), 66u);
}

TEST_F(TablesTest, TestTableAnswerOfOnlyItsStatusAndCheckIsAnEmptyTable)
{
    // With no values the smallest good answer remains. It is handed on with length 0 and ends the
    // job, so a handler must cope with an empty table.
    emulator.setHandler(0x0E, [](const emu::Request&) { return answerWith({}); });
    ASSERT_TRUE(device->ReadDynamicTest());
    EXPECT_EQ(events, QStringList({"table:0", "done"}));
}

TEST_F(TablesTest, DamagedTestTableAnswersHandNothingOn)
{
    struct Case {
        const char* name;
        emu::Fault fault;
        const char* text;
    };
    // A length of 1 has no room for both status and check. 69 is one more than the larger table
    // needs, 66 + 2, and so is too long for both.
    const Case cases[] = {
        {"cut", {emu::FaultKind::CutData, 30}, "Loss of contact"},
        {"short header", {emu::FaultKind::ShortHeader, 3}, "Loss of contact"},
        {"bad check", {emu::FaultKind::BadCheck}, "Bad CRC"},
        {"one byte", {emu::FaultKind::OversizedLength, 0, 0, 1}, "Device error"},
        {"too long", {emu::FaultKind::OversizedLength, 0, 0, 69}, "Device error"},
        {"zero length", {emu::FaultKind::ZeroLength}, "Loss of contact"},
    };
    for (const Case& c : cases) {
        // Each fault is tried on both commands, since each reading has its own request and its own
        // table size.
        for (uint8_t command : {uint8_t(0x0D), uint8_t(0x0E)}) {
            emulator.setFault(command, c.fault);
            const bool ok = command == 0x0D ? device->ReadTemperatureTable() : device->ReadDynamicTest();
            EXPECT_FALSE(ok) << c.name << " " << int(command);
            EXPECT_EQ(device->FStatus.Text, c.text) << c.name << " " << int(command);
            // Set back so that the failures of one case do not add up into the next.
            device->FFailCount = 0;
        }
    }
    EXPECT_TRUE(events.isEmpty());
}

// ---------------------------------------------------------------- through the loop

class TablesThread : public ::testing::Test {
protected:
    // Starts the device's thread and waits until it has identified the meter and delivered its
    // first data, so that each test begins with a running loop. The responders are installed
    // before Start because the thread begins asking at once.
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok());
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        tables = std::make_unique<emu::TablesResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(2000));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.portPath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->count("data") >= 1; }))
            << owner->events.join(' ').toStdString();
        // The block handler below goes in after the start-up request has been taken, so the
        // start-up traffic is over before a test sets its own request.
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        device->OnDataBlock = [this](int start, const uint8_t* data, int count, int tag) {
            for (int i = 0; i < count; ++i)
                values[tag][start + i] = int8_t(data[i]);
        };
    }
    // The thread is stopped before anything is destroyed. The owner refers to the device and
    // therefore goes first. One test has already called Shutdown by then, so a second call must
    // succeed too.
    void TearDown() override
    {
        EXPECT_TRUE(owner->Shutdown());
        EXPECT_FALSE(owner->offUiThread);
        owner.reset();
        device.reset();
    }

    // Declared first so that it is destroyed last, after the responders built on it.
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::TablesResponder> tables;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    // The outer key is the block's tag, which is the table number, and the inner one the MHz.
    std::map<int, std::map<int, int8_t>> values;
};

// As the calibration window does: 16, 17, 18 from the end of each table,
// then idle.
TEST_F(TablesThread, LoopReadsTheThreeTablesOneAfterTheOther)
{
    bool finished = false;
    // The request code still names the table that has just ended, and the next request is chosen
    // from it.
    owner->onJobDone = [&](int) {
        switch (device->FRequest.Code) {
        case drCalibration0: owner->SetStandingRequest(drCalibration20); break;
        case drCalibration20: owner->SetStandingRequest(drCalibration40); break;
        case drCalibration40:
            // Without the idle request the standing one would stay in force and the table would be
            // read again.
            owner->SetStandingRequest(drIdle);
            finished = true;
            break;
        default: break;
        }
    };
    // Set once for all three tables: the end of each puts the position back to 5.
    device->FTablePos = 5;
    owner->SetStandingRequest(drCalibration0);
    // 69 blocks pass through the loop here, so the wait is given its own longer limit.
    ASSERT_TRUE(owner->WaitUntil([&] { return finished; }, 30000));
    for (int t = 0; t < 3; ++t) {
        const std::vector<int8_t> expected = emu::TablesResponder::calibrationTable(t);
        ASSERT_EQ(values[t].size(), expected.size()) << t;
        for (int mhz = 5; mhz <= 900; ++mhz)
            ASSERT_EQ(values[t][mhz], expected[std::size_t(mhz - 5)]) << t << " " << mhz;
    }
}

// Another request between two blocks does not move the table's position.
TEST_F(TablesThread, RequestBetweenBlocksKeepsThePosition)
{
    int blocks = 0;
    bool finished = false;
    // This replaces the fixture's handler, so values stays empty and the test relies on start
    // alone.
    device->OnDataBlock = [&](int start, const uint8_t*, int, int) {
        ++blocks;
        // Block n must start at 5 + 40 * (n - 1): the third at 85, although the temperature
        // reading came before it. A lost position would show as a start of 5.
        EXPECT_EQ(start, 5 + 40 * (blocks - 1));
        // After the second block a temperature reading slips in.
        if (blocks == 2)
            owner->SetStandingRequest(drTemperatureTest);
    };
    owner->onJobDone = [&](int) {
        // The end of the temperature reading brings the calibration request back, and the table
        // goes on from where it stood. The position is deliberately not set again.
        if (device->FRequest.Code == drTemperatureTest) {
            owner->SetStandingRequest(drCalibration0);
        } else if (device->FRequest.Code == drCalibration0) {
            owner->SetStandingRequest(drIdle);
            finished = true;
        }
    };
    device->FTablePos = 5;
    owner->SetStandingRequest(drCalibration0);
    ASSERT_TRUE(owner->WaitUntil([&] { return finished; }, 30000));
    // 23 blocks in all, so none was read twice around the interruption.
    EXPECT_EQ(blocks, 23);
    EXPECT_EQ(tables->asked().temperatureReadings, 1);
}

// Stopping in the middle of a table ends the thread at once.
TEST_F(TablesThread, StopInTheMiddleOfATable)
{
    int blocks = 0;
    device->OnDataBlock = [&](int, const uint8_t*, int, int) { ++blocks; };
    device->FTablePos = 5;
    owner->SetStandingRequest(drCalibration20);
    ASSERT_TRUE(owner->WaitUntil([&] { return blocks >= 3; }));
    // Stopped here and not left to TearDown, because the handler refers to the local blocks, which
    // is gone by then.
    EXPECT_TRUE(owner->Shutdown());
    // A wide limit, since further blocks may arrive between the wait and the stop.
    EXPECT_LT(blocks, 23 * 3);
}

} // namespace
