// The digital measurement commands over the emulator: the start frame, a QAM
// and a COFDM cycle with their samples, the records the windows read, and
// each command's short, oversized and corrupted answers.
#include "DeviceTestSupport.h"
#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqDigital.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceGlobals.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using devtest::answerWith;
using devtest::DeviceFixture;

// The packed word keeps whole megahertz in bits 0 to 9 and eighths in bits 10 to 14. Fractions are
// cut, not rounded: 474.99 has 0.99 * 8 = 7.92 and gives 7, while 474.124 has 0.992 and gives 0.
// Negative and NaN input must give plain zero.
TEST(DigitalRecords, FrequencyIsPackedByTruncation)
{
    struct Case {
        double mhz;
        int whole;
        int eighths;
    };
    const Case cases[] = {
        {474.5, 474, 4},    {474.0, 474, 0}, {474.99, 474, 7}, {474.124, 474, 0}, {474.125, 474, 1},
        {5.0, 5, 0},        {900.875, 900, 7}, {0.0, 0, 0},    {-3.5, 0, 0},      {1023.9, 1023, 7},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        const uint16_t p = PackDigitalFrequency(c.mhz);
        EXPECT_EQ(p & 0x3FF, c.whole) << c.mhz;
        EXPECT_EQ((p >> 10) & 0x1F, c.eighths) << c.mhz;
        // The top bit lies outside both fields and has to stay clear even at the largest value
        // tried, 1023.9.
        EXPECT_EQ(p & 0x8000, 0) << c.mhz;
    }
}

TEST(DigitalRecords, TuningWordGivesModulationAndParameters)
{
    // The low byte is the modulation and the bits above it are the parameters, so 0x1ADB03 splits
    // into 3 and 0x1ADB.
    const TDigitalTuning t = DigitalTuningFromWord(0x1ADB03);
    EXPECT_EQ(t.Modulation, 3);
    EXPECT_EQ(t.Params, 0x1ADB);
}

TEST(DigitalRecords, SampleRunsAreBoundedByTheAnswer)
{
    TQuadratures q;
    // A QAM answer of a status, an unused byte, three pairs and half a pair.
    const uint8_t qam[] = {0x1E, 0, 1, 2, 3, 4, 5, 6, 7, 0xAA};
    // The last stored byte is counted as the check byte and not as sample data. Of the 10 bytes, 7
    // remain after the status, the unused byte and the check byte, which makes three pairs and
    // drops the odd byte.
    q.Store(qam, sizeof qam);
    EXPECT_EQ(q.QamSamples().count, 3);
    // The argument is an upper limit on the pairs, applied after the limit set by the stored
    // bytes.
    EXPECT_EQ(q.QamSamples(2).count, 2);
    EXPECT_EQ(q.QamSamples().I(0), 1);
    EXPECT_EQ(q.QamSamples().Q(2), 6);

    struct Case {
        int8_t c1;
        int8_t c2;
        int pairsSent;
        int expected;
    };
    // The expected count is the smaller of the pairs sent and the sum of the two counts, with a
    // negative count taken as zero. So -1 and 2 give 2 rather than 1, and 0x80 is read as -128 and
    // gives none.
    for (const Case& c : {Case{3, 2, 5, 5}, Case{3, 2, 4, 4}, Case{-1, 2, 5, 2}, Case{int8_t(0x80), 0, 5, 0},
                          Case{0, 0, 5, 0}}) {
        std::vector<uint8_t> a = {0x26, 0, uint8_t(c.c1), uint8_t(c.c2)};
        for (int k = 0; k < 2 * c.pairsSent; ++k)
            a.push_back(uint8_t(k));
        // This stands in the place of the check byte. Without it the last pair would lose its
        // second byte to that role and the counts would come out one short.
        a.push_back(0x55);
        q.Store(a.data(), a.size());
        EXPECT_EQ(q.CofdmSamples().count, c.expected) << int(c.c1) << " " << int(c.c2) << " " << c.pairsSent;
    }
    // The QAM view ignores the COFDM counts. The last case left 15 bytes, so (15 - 3) / 2 gives 6
    // pairs although both counts were zero, which also shows that each Store replaces the length
    // before it.
    EXPECT_EQ(q.QamSamples().count, 6);
}

class DigitalTest : public DeviceFixture {
protected:
    // Must run before the first request of a test, because it installs the responder that answers
    // the digital commands. The type set on the device and the responder's COFDM mode are chosen
    // together so that both sides agree on the sample command.
    void Use(uint8_t type)
    {
        device->FDeviceType = type;
        const bool cofdm = type == 136 || type == 146;
        digital = std::make_unique<emu::DigitalResponder>(emulator, cofdm);
        device->OnJobDone = [this](int) { ++done; };
    }
    // The data part of the last answer to a command.
    QByteArray LastAnswerData(uint8_t command) const
    {
        // The emulator records an answer once it has gone out: every frame
        // so far has been answered.
        EXPECT_TRUE(emulator.waitForAnswers(emulator.frames().size(), 5000));
        const auto answers = emulator.answers();
        // The search runs from the newest answer back, so repeated polls yield the latest one. The
        // four bytes cut off are the frame header, which leaves the status byte at index 0 and the
        // check byte at the end.
        for (auto it = answers.rbegin(); it != answers.rend(); ++it) {
            if (it->command == command)
                return it->bytes.mid(4);
        }
        return {};
    }
    // The parameters are stored first because the start frame is built from them. The result is
    // that of the start command alone; no status has been polled yet.
    bool Start(TDigitalTuning tuning = {3, 6900}, float mhz = 474.0f)
    {
        device->SetDigitalParams(0, mhz, tuning);
        return device->StartDigitalMeasuring();
    }
    // Status polls until the demodulator measures; the number of polls.
    int PollUntilLocked()
    {
        int polls = 0;
        // The limit of 20 ends the loop when the demodulator does not lock. A caller then sees 20
        // instead of a test that hangs, and a failed poll is reported but still counted.
        while (!device->FDigitalStatus.Measuring() && polls < 20) {
            EXPECT_TRUE(device->ReadDigitalStatus());
            ++polls;
        }
        return polls;
    }

    std::unique_ptr<emu::DigitalResponder> digital;
    int done = 0;
};

TEST_F(DigitalTest, StartFrameCarriesThePackedFrequencyAndTheTuning)
{
    Use(145);
    struct Case {
        float mhz;
        TDigitalTuning tuning;
        const char* params;
    };
    // Multi-byte values go out low byte first. For 474.5 the whole part is 0x1DA and four eighths
    // add 4 << 10 = 0x1000, so 0x11DA is sent as da 11. The modulation byte follows, then 6900 =
    // 0x1AF4 as f4 1a.
    const Case cases[] = {
        {474.5f, {3, 6900}, "04da11" "03" "f41a" "00000000"},
        {474.0f, {0, 0}, "04da01" "00" "0000" "00000000"},
        {858.875f, {8, 0x4405}, "045a1f" "08" "0544" "00000000"},
    };
    for (const Case& c : cases) {
        // Clearing the record makes frame 0 the one sent by this case and lets the count of one
        // prove that a start sends a single frame.
        emulator.clearRecords();
        device->SetDigitalParams(7, c.mhz, c.tuning);
        EXPECT_EQ(device->FDigitalStandard, 7);
        ASSERT_TRUE(device->StartDigitalMeasuring());
        ASSERT_EQ(emulator.frames().size(), 1u);
        const QByteArray raw = emulator.frames()[0].raw;
        EXPECT_EQ(raw.size(), 16);
        // The length 0x000C covers what follows the length field: the command, ten parameter bytes
        // and the check byte. With the four bytes in front of them that makes the 16 of the whole
        // frame.
        EXPECT_EQ(raw.mid(2, 3).toHex(), "0c001c");
        EXPECT_EQ(emulator.frames()[0].params.toHex(), QByteArray(c.params)) << c.mhz;
        EXPECT_TRUE(emulator.frames()[0].checkOk);
    }
    EXPECT_EQ(done, 3);
    EXPECT_EQ(device->FDigitalStartResult, 0);
    EXPECT_EQ(statuses.first(), "Start digital measuring");
    EXPECT_EQ(statuses.last(), "Starting digital measuring is complete");
    EXPECT_TRUE(host.lines.first().startsWith("<Start digital measuring> It Is transferred (0): 55 01 0C 00 1C 04"));
}

TEST_F(DigitalTest, QamCycleLocksAfterAFewPollsAndGivesFiguresAndSamples)
{
    Use(145);
    // The responder reports a lock on the third status poll, which fixes the number of polls
    // expected below and the number of completed jobs at the end.
    digital->setLockAfter(3);
    ASSERT_TRUE(Start({3, 6900}));
    EXPECT_EQ(PollUntilLocked(), 3);

    // The status record: answer bytes 1..10, then bytes 9 and 8 again.
    const QByteArray status = LastAnswerData(0x21);
    // One status byte, ten record bytes and the check byte. The size is asserted first because the
    // loop and the two lines after it index into the array.
    ASSERT_EQ(status.size(), 12);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(device->FDigitalStatus[std::size_t(i)], uint8_t(status[1 + i])) << i;
    // The record is two bytes longer than what the answer supplies, and the tail repeats two
    // answer bytes in reverse order. Code that reads indexes 10 and 11 depends on this order.
    EXPECT_EQ(device->FDigitalStatus[10], uint8_t(status[9]));
    EXPECT_EQ(device->FDigitalStatus[11], uint8_t(status[8]));
    EXPECT_TRUE(device->FDigitalStatus.Locked());
    EXPECT_TRUE(device->FDigitalStatus.SignalPresent());
    EXPECT_EQ(device->FDigitalStatus.Modulation(), 3);
    EXPECT_EQ(device->FDigitalStatus.Params(), 6900);
    EXPECT_EQ(device->FDigitalStatus.FrequencyOffset(), 1);
    EXPECT_EQ(device->FDigitalStatus.SyncReached(), 3);
    EXPECT_EQ(device->FDigitalStatus.SyncSteps(), 3);
    EXPECT_EQ(device->FDigitalStatus.GainCode(), emu::DigitalResponder::kGainCode);

    ASSERT_TRUE(device->ReadDigitalData());
    EXPECT_EQ(device->FDigitalData.Mer(), emu::DigitalResponder::kMer);
    EXPECT_EQ(device->FDigitalData.Errors(), emu::DigitalResponder::kErrorsPerRead);
    EXPECT_EQ(device->FDigitalData.NoiseMargin(), emu::DigitalResponder::kNoiseMargin);
    // The expected bytes come from the emulator's own encoding of the ratio, so this checks where
    // the exponent and the mantissa land in the record, not how the ratio is calculated.
    const auto [e, m] = emu::DigitalResponder::ratioBytes(emu::DigitalResponder::kBer);
    EXPECT_EQ(device->FDigitalData[TDigitalData::kBerExponent], e);
    EXPECT_EQ(device->FDigitalData[TDigitalData::kBerMantissa], m);

    ASSERT_TRUE(device->ReadQuadratures());
    // The parameter 0x32 asks for 50 pairs. The check byte is the XOR of the bytes after the
    // leading 0x55; the zero high length byte changes nothing and is left out, which gives 0x2E.
    EXPECT_EQ(emulator.frames().back().raw.toHex(), "550103001e32" + QByteArray::number(0x01 ^ 0x03 ^ 0x1E ^ 0x32, 16));
    const TSamplePairs s = device->FQuadratures.QamSamples();
    ASSERT_EQ(s.count, 50);
    for (int k = 0; k < s.count; ++k) {
        const auto [i, q] = emu::DigitalResponder::samplePoint(3, k);
        ASSERT_EQ(s.I(k), i) << k;
        ASSERT_EQ(s.Q(k), q) << k;
    }
    // The area holds the whole data part from its status byte on.
    EXPECT_EQ(device->FQuadratures[0], 0x1E);
    // 50 pairs take 100 bytes, and the status, the unused byte and the check byte make 103.
    EXPECT_EQ(device->FQuadratures.length, 103u);
    // One start, three status polls, one data read and one sample read each complete one job.
    EXPECT_EQ(done, 1 + 3 + 1 + 1);
    EXPECT_EQ(statuses.last(), "Reading of quaratures datas");
}

TEST_F(DigitalTest, CofdmCycleGivesTheCountedSamples)
{
    Use(146);
    digital->setLockAfter(2);
    ASSERT_TRUE(Start({8, 0x4405}, 602.0f));
    EXPECT_EQ(PollUntilLocked(), 2);
    EXPECT_EQ(device->FDigitalStatus.Modulation(), 8);
    EXPECT_EQ(device->FDigitalStatus.Params(), 0x4405);
    ASSERT_TRUE(device->ReadQuadratures2());
    // Unlike the QAM request this one has no parameter: the answer itself tells how many pairs it
    // holds through its two counts. The length is therefore 2, for the command and the check byte.
    EXPECT_EQ(emulator.frames().back().raw.toHex(), "5501020026" + QByteArray::number(0x01 ^ 0x02 ^ 0x26, 16));
    // The counts are signed bytes, so 240 pairs could not be given by one count and are reached as
    // 120 + 120.
    EXPECT_EQ(device->FQuadratures.CofdmCount1(), 120);
    EXPECT_EQ(device->FQuadratures.CofdmCount2(), 120);
    const TSamplePairs s = device->FQuadratures.CofdmSamples();
    ASSERT_EQ(s.count, 240);
    for (int k = 0; k < s.count; ++k) {
        const auto [i, q] = emu::DigitalResponder::samplePoint(8, k);
        ASSERT_EQ(s.I(k), i) << k;
        ASSERT_EQ(s.Q(k), q) << k;
    }
    ASSERT_TRUE(device->ReadDigitalData());
    EXPECT_EQ(device->FDigitalData.Mer(), emu::DigitalResponder::kMer);
}

TEST_F(DigitalTest, ShorterCofdmAnswerLeavesNothingOfTheOneBefore)
{
    Use(146);
    ASSERT_TRUE(Start({8, 0}));
    PollUntilLocked();
    ASSERT_TRUE(device->ReadQuadratures2());
    const std::size_t first = device->FQuadratures.length;
    digital->setCofdmCounts(10, 5);
    ASSERT_TRUE(device->ReadQuadratures2());
    const std::size_t second = device->FQuadratures.length;
    // The loop below checks something only if the second answer is really shorter, so this is
    // asserted first.
    ASSERT_LT(second, first);
    EXPECT_EQ(device->FQuadratures.CofdmSamples().count, 15);
    // The bytes behind the new answer must be zero up to the end of the area. Otherwise a reader
    // that goes past the stored length would show samples of the earlier, longer answer.
    for (std::size_t i = second; i < TQuadratures::kSize; ++i)
        ASSERT_EQ(device->FQuadratures[i], 0) << i;
}

// The meter does answer here, but with a nonzero verdict. That counts as a failed command: the
// verdict is kept for the caller, the fail count rises and no job is reported done. A later
// accepted start clears both the verdict and the fail count.
TEST_F(DigitalTest, RefusedStartKeepsItsVerdictAndCompletesNothing)
{
    Use(146);
    digital->setStartVerdict(1);
    EXPECT_FALSE(Start({8, 0}));
    EXPECT_EQ(device->FDigitalStartResult, 1);
    EXPECT_EQ(device->FStatus.Text, "Cannot start digital measuring");
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_EQ(done, 0);
    digital->setStartVerdict(0);
    EXPECT_TRUE(Start({8, 0}));
    EXPECT_EQ(device->FDigitalStartResult, 0);
    EXPECT_EQ(device->FFailCount, 0);
}

struct DigitalCommand {
    const char* name;
    uint8_t command;
    // A member pointer lets one test body run every command, as they share the signature without
    // arguments and with a bool result.
    bool (TRQDeviceInterface::*read)();
    uint8_t type;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const DigitalCommand& c, std::ostream* os)
{
    *os << c.name;
}

class DigitalDamage : public DigitalTest, public ::testing::WithParamInterface<DigitalCommand> {};

// A damaged answer to any command fails, leaves the record of the last good
// answer as it was and completes nothing: a bad check byte on the samples
// too.
TEST_P(DigitalDamage, DamagedAnswersKeepTheLastGoodRecord)
{
    const DigitalCommand& c = GetParam();
    struct Fault {
        const char* name;
        emu::Fault fault;
        const char* text;
    };
    // The first three faults leave an incomplete answer and count as lost contact. A wrong check
    // byte has its own text. The last two carry an unusable length: 1030 is one more than the
    // sample area of 1029 bytes, and 1 cannot hold both a status byte and a check byte.
    const Fault faults[] = {
        {"cut", {emu::FaultKind::CutData, 2}, "Loss of contact"},
        {"short header", {emu::FaultKind::ShortHeader, 3}, "Loss of contact"},
        {"zero length", {emu::FaultKind::ZeroLength}, "Loss of contact"},
        {"bad check", {emu::FaultKind::BadCheck}, "Bad CRC"},
        {"beyond the area", {emu::FaultKind::OversizedLength, 0, 0, 1030}, "Device error"},
        {"one byte", {emu::FaultKind::OversizedLength, 0, 0, 1}, "Device error"},
    };
    Use(c.type);
    // All three records are filled by good answers before any fault is set. Comparing against
    // empty records would not notice a command that wipes its record on failure.
    ASSERT_TRUE(Start({uint8_t(c.type == 146 ? 8 : 3), 0}));
    PollUntilLocked();
    ASSERT_TRUE(device->ReadDigitalData());
    ASSERT_TRUE(c.type == 146 ? device->ReadQuadratures2() : device->ReadQuadratures());
    // These are copies and not references, since the device's own records are what the faulty
    // answers might change.
    const TDigitalStatus status = device->FDigitalStatus;
    const TDigitalData data = device->FDigitalData;
    const TQuadratures samples = device->FQuadratures;
    for (const Fault& f : faults) {
        emulator.setFault(c.command, f.fault);
        // Both counters are reset for each fault, so that the checks below speak of this one
        // command and not of the sum of the faults before it.
        done = 0;
        device->FFailCount = 0;
        // The raw pointer is needed because std::unique_ptr offers no ->* operator.
        EXPECT_FALSE((device.get()->*c.read)()) << f.name;
        EXPECT_EQ(device->FStatus.Text, f.text) << f.name;
        EXPECT_EQ(device->FFailCount, 1) << f.name;
        EXPECT_EQ(done, 0) << f.name;
        // Every record is compared for every command, so a damaged answer that is written into
        // another command's record is caught as well.
        EXPECT_EQ(device->FDigitalStatus.bytes, status.bytes) << f.name;
        EXPECT_EQ(device->FDigitalData.bytes, data.bytes) << f.name;
        EXPECT_EQ(device->FQuadratures.bytes, samples.bytes) << f.name;
        EXPECT_EQ(device->FQuadratures.length, samples.length) << f.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DigitalDamage,
    ::testing::Values(DigitalCommand{"status", 0x21, &TRQDeviceInterface::ReadDigitalStatus, 145},
                      DigitalCommand{"data", 0x1D, &TRQDeviceInterface::ReadDigitalData, 145},
                      DigitalCommand{"qam_samples", 0x1E, &TRQDeviceInterface::ReadQuadratures, 145},
                      DigitalCommand{"cofdm_samples", 0x26, &TRQDeviceInterface::ReadQuadratures2, 146},
                      DigitalCommand{"start", 0x1C, &TRQDeviceInterface::StartDigitalMeasuring, 145}),
    [](const ::testing::TestParamInfo<DigitalCommand>& i) { return std::string(i.param.name); });

// A sample answer that would not fit the 1029-byte area is refused before a
// byte of it is stored.
TEST_F(DigitalTest, SampleAnswerBeyondTheAreaIsRefused)
{
    Use(145);
    // This takes the place of the responder's own answer for the QAM samples, which lets the test
    // choose the size freely.
    emulator.setHandler(0x1E, [](const emu::Request&) {
        auto a = answerWith(QByteArray(1100, '\x11'));
        a->malformed = true;
        return a;
    });
    EXPECT_FALSE(device->ReadQuadratures());
    EXPECT_EQ(device->FStatus.Text, "Device error");
    // No sample answer has been accepted yet in this test, so a length of zero shows that the
    // refused one left no trace.
    EXPECT_EQ(device->FQuadratures.length, 0u);
    // The largest answer that fits is taken whole.
    emulator.setHandler(0x1E, [](const emu::Request&) { return answerWith(QByteArray(1027, '\x11'), 0, 0x1E); });
    EXPECT_TRUE(device->ReadQuadratures());
    // The 1027 bytes of filler plus the status byte and the check byte fill the area exactly.
    EXPECT_EQ(device->FQuadratures.length, 1029u);
    // The limit of 600 is above what the area can hold, so the bytes decide: (1029 - 3) / 2 = 513.
    EXPECT_EQ(device->FQuadratures.QamSamples(600).count, 513);
}

// Sample answers that hold more or fewer pairs than asked for or counted:
// the pairs that came are used (bounded by the bytes and by the two COFDM
// counts, by the 50 asked for in the QAM window); an answer without one
// usable pair is refused and leaves the last samples as they were.
struct PairsCase {
    const char* name;
    uint8_t type;
    int count1, count2;   // the COFDM counts
    int pairs;            // sent
    int usable;           // 0: refused
};

void PrintTo(const PairsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SamplePairs : public DigitalTest, public ::testing::WithParamInterface<PairsCase> {};

TEST_P(SamplePairs, ThePairsThatCameAreUsedAndNoneIsARefusal)
{
    const PairsCase& c = GetParam();
    const bool cofdm = c.type == 146;
    Use(c.type);
    // The two lambdas hide the difference between the modes. For QAM the window's limit of 50 is
    // passed explicitly, because the stored answer may hold more pairs than were asked for.
    const auto read = [&] { return cofdm ? device->ReadQuadratures2() : device->ReadQuadratures(); };
    const auto usable = [&] {
        return cofdm ? device->FQuadratures.CofdmSamples().count : device->FQuadratures.QamSamples(50).count;
    };
    // A good answer first: what a refusal must leave.
    digital->setCofdmCounts(3, 4);
    // Seven pairs suit both modes: they match the counts 3 + 4 and stay below the QAM limit of 50.
    digital->setSamplePairs(7);
    ASSERT_TRUE(read());
    ASSERT_EQ(usable(), 7);
    const std::size_t before = device->FQuadratures.length;

    digital->setCofdmCounts(c.count1, c.count2);
    digital->setSamplePairs(c.pairs);
    const int doneBefore = done;
    // The read succeeds exactly when at least one pair is usable, so zero in the table stands for
    // a refusal.
    EXPECT_EQ(read(), c.usable > 0);
    if (c.usable > 0) {
        EXPECT_EQ(usable(), c.usable);
        EXPECT_EQ(done, doneBefore + 1);
    } else {
        EXPECT_EQ(device->FStatus.Text, "Device error");
        // The length and the usable count together show that the seven pairs from before are still
        // in place after the refusal.
        EXPECT_EQ(device->FQuadratures.length, before);
        EXPECT_EQ(usable(), 7);
        EXPECT_EQ(done, doneBefore);
    }
}

// The COFDM rows follow min(pairs, count1 + count2) with negative counts taken as zero: 5 + 5
// against 60 pairs gives 10, and -5 with 7 against 20 pairs gives 7. The QAM rows follow
// min(pairs, 50) and ignore the counts.
INSTANTIATE_TEST_SUITE_P(
    Answers, SamplePairs,
    ::testing::Values(PairsCase{"CofdmFewerThanCounted", 146, 100, 100, 10, 10},
                      PairsCase{"CofdmMoreThanCounted", 146, 5, 5, 60, 10},
                      PairsCase{"CofdmNegativeCountIsNone", 146, -5, 7, 20, 7},
                      PairsCase{"CofdmCountsWithoutPairs", 146, 100, 100, 0, 0},
                      PairsCase{"CofdmPairsWithoutCounts", 146, 0, 0, 20, 0},
                      PairsCase{"QamFewerThanAsked", 145, 0, 0, 20, 20},
                      PairsCase{"QamMoreThanAsked", 145, 0, 0, 80, 50},
                      PairsCase{"QamWithoutPairs", 145, 0, 0, 0, 0}),
    [](const ::testing::TestParamInfo<PairsCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- through the loop

struct CycleCase {
    uint8_t type;
    uint8_t sampleCommand;
    uint8_t modulation;
};

void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << int(c.type);
}

// Runs the commands as standing requests through the owner's loop instead of calling the device
// directly, so the order of the steps and the completion callback are tested too.
class DigitalThread : public ::testing::TestWithParam<CycleCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok());
        const CycleCase& c = GetParam();
        // The responders must be in place before the owner starts, because identification and the
        // first channel data are requested as soon as it runs.
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(c.type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        digital = std::make_unique<emu::DigitalResponder>(emulator, c.sampleCommand == 0x26);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(400));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.portPath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->count("data") >= 1; }));
        // A request already raised by the startup is taken first, so that it does not get mixed up
        // with the one a test sets next.
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
    }
    void TearDown() override
    {
        // The owner is shut down while the device still exists, and is then destroyed first
        // because it was built on a reference to the device.
        EXPECT_TRUE(owner->Shutdown());
        EXPECT_FALSE(owner->offUiThread);
        owner.reset();
        device.reset();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::DigitalResponder> digital;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

// The measurement window's cycle: start, status until lock, samples, data.
TEST_P(DigitalThread, CycleRunsWithTheModelsSampleCommand)
{
    const CycleCase& c = GetParam();
    std::vector<int> codes;
    int samples = 0;
    // Each finished job chooses the next standing request, which makes this callback the state
    // machine of the cycle. The status request repeats itself until the demodulator measures.
    owner->onJobDone = [&](int) {
        const int code = device->FRequest.Code;
        // The channel levels still running when the cycle was asked for.
        if (code == drIdle)
            return;
        codes.push_back(code);
        switch (code) {
        case drDigitalStart: owner->SetStandingRequest(drDigitalStatus); break;
        case drDigitalStatus:
            owner->SetStandingRequest(device->FDigitalStatus.Measuring() ? drQuadratures : drDigitalStatus);
            break;
        case drQuadratures:
            // The count is taken inside the callback, while the sample answer is the newest one,
            // and the view has to match the model's sample command.
            samples = c.sampleCommand == 0x26 ? device->FQuadratures.CofdmSamples().count
                                              : device->FQuadratures.QamSamples().count;
            owner->SetStandingRequest(drDigitalData);
            break;
        // Going idle ends the cycle, so the data code stays the last one recorded and the wait
        // below can rely on it.
        case drDigitalData: owner->SetStandingRequest(drIdle); break;
        default: break;
        }
    };
    device->SetDigitalParams(0, 474.0f, TDigitalTuning{c.modulation, 0});
    owner->SetStandingRequest(drDigitalStart);
    ASSERT_TRUE(owner->WaitUntil([&] { return !codes.empty() && codes.back() == drDigitalData; }));
    // One start (34), three status polls (35), one sample read (37) and one data read (33). The
    // three polls come from the responder's default lock setting.
    EXPECT_EQ(codes, std::vector<int>({34, 35, 35, 35, 37, 33}));
    EXPECT_EQ(samples, c.sampleCommand == 0x26 ? 240 : 50);
    int sampleFrames = 0;
    for (const emu::ReceivedFrame& f : emulator.frames()) {
        // Both kinds of model use the same request code for samples, and the device picks the
        // command from its type. The command of the other kind must therefore not appear in any
        // frame.
        EXPECT_NE(f.command, c.sampleCommand == 0x26 ? 0x1E : 0x26);
        sampleFrames += f.command == c.sampleCommand ? 1 : 0;
    }
    EXPECT_EQ(sampleFrames, 1);
    EXPECT_EQ(device->FDigitalData.Mer(), emu::DigitalResponder::kMer);
}

// The meter goes silent in the middle of the cycle with the port still
// open: the loss of contact reaches the window, and the TV systems action
// is left alone.
TEST_P(DigitalThread, SilentMeterDuringTheCycleLosesContact)
{
    // Both counts are compared with their values at this point, because the startup may already
    // have raised them.
    int lostBefore = owner->linkLost;
    const int tvBefore = owner->count("tv");
    owner->onJobDone = [&](int) {
        if (device->FRequest.Code == drDigitalStart)
            owner->SetStandingRequest(drDigitalStatus);
    };
    // Only the status command is silenced. The start is still answered, so contact is lost within
    // the cycle and not at its first step.
    emulator.setFault(0x21, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    device->SetDigitalParams(0, 474.0f, TDigitalTuning{GetParam().modulation, 0});
    owner->SetStandingRequest(drDigitalStart);
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->linkLost > lostBefore; }));
    EXPECT_EQ(owner->count("tv"), tvBefore);
    // The polling is stopped and the fault removed before TearDown, so that the shutdown does not
    // meet a device still waiting for a silent meter.
    owner->SetStandingRequest(drIdle);
    emulator.clearFaults();
}

// Two models for each sample command, each with a different modulation. The type serves as the
// test name, so a type may appear only once in this list.
INSTANTIATE_TEST_SUITE_P(Models, DigitalThread,
                         ::testing::Values(CycleCase{145, 0x1E, 3}, CycleCase{120, 0x1E, 5}, CycleCase{146, 0x26, 8},
                                           CycleCase{136, 0x26, 6}),
                         [](const ::testing::TestParamInfo<CycleCase>& i) { return std::to_string(i.param.type); });

} // namespace
