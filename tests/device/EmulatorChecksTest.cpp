// What the emulated meter notices of the program's frames, shown with the
// program's own exchanges on the pseudo-terminal: a frame that comes before
// the pause after a good answer, a plan announced with a size word that does
// not fit its body; and what it offers the tests: the adapter pulled and
// plugged back under the same path, and sample answers that carry another
// number of pairs than the program asks for or the counts say.
#include "PlanWireSupport.h"
#include "RqDigital.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <vector>

namespace {

using devtest::answerWith;
using devtest::DeviceFixture;
using devtest::PlanWireFixture;

struct PauseCase {
    const char* name;
    uint8_t first;          // the command whose answer may start the pause
    emu::FaultKind fault;   // how its answer goes out
    uint8_t second;         // the command sent at once after it
    bool noticed;
};

void PrintTo(const PauseCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray paramsOf(uint8_t command)
{
    switch (command) {
    case dcSpectrum: return QByteArray::fromHex("0005000600");
    case dcWriteLoggerRequest: return QByteArray::fromHex("010000");
    case dcDeleteLoggerPage: return QByteArray::fromHex("0201");
    default: return {};
    }
}

class PauseCheck : public DeviceFixture, public ::testing::WithParamInterface<PauseCase> {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        host.visible = false;
        emulator.setHandler(dcSpectrum, [](const emu::Request&) { return answerWith(QByteArray(16, '\x01')); });
        for (uint8_t verdict : {uint8_t(dcWriteLoggerRequest), uint8_t(dcDeleteLoggerPage)})
            emulator.setHandler(verdict, [](const emu::Request&) { return answerWith(QByteArray(1, '\0')); });
        // The program sends at once; the meter expects a pause it cannot
        // have waited for by chance.
        device->FTiming.pacingMs = 0;
        emulator.setPacing(200);
    }

    bool run(uint8_t command)
    {
        TExchange ex;
        ex.Command = TDeviceCommand(command);
        ex.Params = paramsOf(command);
        return device->Exchange(ex);
    }
};

TEST_P(PauseCheck, FrameRightAfterAnAnswerIsNoticedOnlyWhereThePauseApplies)
{
    const PauseCase& c = GetParam();
    if (c.fault != emu::FaultKind::None)
        emulator.setFault(c.first, {c.fault});
    EXPECT_EQ(run(c.first), c.fault == emu::FaultKind::None);
    EXPECT_TRUE(run(c.second));
    const std::vector<QString> seen = emulator.takeViolations();
    EXPECT_EQ(seen.size(), c.noticed ? 1u : 0u);
    if (c.noticed && !seen.empty()) {
        EXPECT_TRUE(seen.front().contains(QStringLiteral("before the pause of 200 ms"))) << seen.front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PauseCheck,
    ::testing::Values(
        PauseCase{"ReadAfterRead", dcDeviceState, emu::FaultKind::None, dcDeviceState, true},
        PauseCase{"PageWriteAfterRead", dcDeviceState, emu::FaultKind::None, dcWriteLoggerRequest, true},
        PauseCase{"PageDeletionAfterRead", dcDeviceState, emu::FaultKind::None, dcDeleteLoggerPage, true},
        PauseCase{"ScanAfterRead", dcDeviceState, emu::FaultKind::None, dcSpectrum, false},
        PauseCase{"ReadAfterScan", dcSpectrum, emu::FaultKind::None, dcDeviceState, false},
        PauseCase{"ReadAfterPageWrite", dcWriteLoggerRequest, emu::FaultKind::None, dcDeviceState, false},
        PauseCase{"ReadAfterPageDeletion", dcDeleteLoggerPage, emu::FaultKind::None, dcDeviceState, false},
        PauseCase{"ReadAfterABadCheckByte", dcDeviceState, emu::FaultKind::BadCheck, dcDeviceState, false},
        PauseCase{"ReadAfterAnEmptyAnswer", dcDeviceState, emu::FaultKind::ZeroLength, dcDeviceState, false}),
    [](const ::testing::TestParamInfo<PauseCase>& i) { return std::string(i.param.name); });

TEST_F(DeviceFixture, FramesThatWaitThePauseAreNotNoticed)
{
    host.visible = false;
    device->FTiming.pacingMs = 30;
    emulator.setPacing(30);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(deviceState());
    EXPECT_TRUE(emulator.violations().empty());
}

// ---------------------------------------------------------------- plan writes

class PlanWriteChecks : public PlanWireFixture {
protected:
    bool send(TDeviceCommand command, const QByteArray& params)
    {
        TExchange ex;
        ex.Command = command;
        ex.Params = params;
        return device->Exchange(ex);
    }
    static QByteArray announcement(int plan, int sizeWord)
    {
        QByteArray p;
        p.append(char(plan));
        p.append(char(sizeWord & 0xFF));
        p.append(char(sizeWord >> 8));
        return p;
    }
    // A plan of n points of 4 wire bytes and a one-letter name each under
    // the name "P": 3 + 6 n body bytes.
    static QByteArray block(int plan, int n)
    {
        QByteArray p;
        p.append(char(plan));
        p.append(char(n));
        p.append("P", 2);
        for (int i = 0; i < n; ++i)
            p.append(QByteArray::fromHex("0102030441") + QByteArray(1, '\0'));
        return p;
    }
};

TEST_F(PlanWriteChecks, SizeWordsThatDoNotFitTheBodyAreNoticed)
{
    // Type 120 adds the additional plan's share: 20 points give a body of
    // 123 bytes (125) and a share of 61 bytes (125).
    ASSERT_EQ(device->FDeviceType, 120);
    ASSERT_TRUE(send(dcWritePlan, announcement(2, 250)));
    ASSERT_TRUE(send(dcWritePlanData, block(2, 20)));
    ASSERT_TRUE(send(dcWriteExtraPlan, announcement(2, 250)));
    EXPECT_TRUE(emulator.violations().empty());

    // Without the share, and an additional plan announced with another word.
    ASSERT_TRUE(send(dcWritePlan, announcement(3, 125)));
    ASSERT_TRUE(send(dcWritePlanData, block(3, 20)));
    ASSERT_TRUE(send(dcWriteExtraPlan, announcement(3, 250)));
    const std::vector<QString> seen = emulator.takeViolations();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("size word 125"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("needs 250"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[1].contains(QStringLiteral("additional plan 3"))) << seen[1].toStdString();
}

TEST_F(PlanWriteChecks, TheJobsEndStartsThePauseAndItsFramesFollowEachOther)
{
    host.visible = false;
    // The program is given no pause, the meter expects one: inside the job
    // the frames follow each other as they should, the first frame after
    // it comes too early.
    device->FTiming.pacingMs = 0;
    emulator.setPacing(200);
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral("P"));
    for (int i = 0; i < 3; ++i) {
        TNotebookFreqPlan010Point p;
        p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(8 * (474 + 8 * i), false);
        p.Band = 64;
        plan.Points.push_back(p);
    }
    plan.PointCount = 3;
    device->SetPlans({{4, plan}});
    ChangedPlans.Add(4);
    device->FRequest.Code = drWritePlan;
    device->WritePlans();
    ASSERT_EQ(device->FRequest.Code.load(), drIdle);
    EXPECT_TRUE(emulator.violations().empty());
    ASSERT_TRUE(deviceState());
    EXPECT_EQ(emulator.takeViolations().size(), 1u);
}

// ---------------------------------------------------------------- replug

TEST_F(DeviceFixture, ReplugHangsUpAndTheMeterAnswersAgainUnderTheSamePath)
{
    host.visible = false;
    device->FComm->Disconnect();
    device->FComm->SetPortName(emulator.stablePath());
    device->FComm->Connect();
    ASSERT_TRUE(deviceState());
    const QString before = emulator.portPath();
    const QString stable = emulator.stablePath();

    ASSERT_TRUE(emulator.replug());
    EXPECT_NE(emulator.portPath(), before);
    EXPECT_EQ(emulator.stablePath(), stable);
    EXPECT_EQ(QFileInfo(stable).symLinkTarget(), QFileInfo(emulator.portPath()).absoluteFilePath());
    // The old line is dead: the exchange fails and closes the port.
    EXPECT_FALSE(deviceState());
    EXPECT_FALSE(device->FComm->Connected());
    // Opened again under the same name, the meter answers.
    device->FComm->Connect();
    EXPECT_TRUE(deviceState());
}

// ---------------------------------------------------------------- samples

struct PairsCase {
    const char* name;
    uint8_t type;
    int count1, count2;     // the COFDM head's counts
    int pairs;              // the pairs the answer carries
};

void PrintTo(const PairsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleAnswers : public DeviceFixture, public ::testing::WithParamInterface<PairsCase> {};

TEST_P(SampleAnswers, CarryThePairsTheTestGivesWhateverTheRequestOrTheCountsSay)
{
    const PairsCase& c = GetParam();
    const bool cofdm = c.type == 146;
    emu::DigitalResponder digital(emulator, cofdm);
    digital.setCofdmCounts(c.count1, c.count2);
    digital.setSamplePairs(c.pairs);
    TExchange ex;
    ex.Command = cofdm ? dcQuadratures2 : dcQuadratures;
    if (!cofdm)
        ex.Params = QByteArray(1, char(50));
    ASSERT_TRUE(device->Exchange(ex));
    // Status, the head (two bytes, four with the counts), the pairs, check.
    const std::size_t head = cofdm ? 4 : 2;
    EXPECT_EQ(device->FRxData.size(), head + 2 * std::size_t(c.pairs) + 1);
    if (cofdm) {
        EXPECT_EQ(int8_t(device->FRxData[2]), int8_t(c.count1));
        EXPECT_EQ(int8_t(device->FRxData[3]), int8_t(c.count2));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SampleAnswers,
                         ::testing::Values(PairsCase{"QamFewerThanAsked", 145, 0, 0, 20},
                                           PairsCase{"QamMoreThanAsked", 145, 0, 0, 80},
                                           PairsCase{"CofdmFewerThanCounted", 146, 100, 100, 10},
                                           PairsCase{"CofdmMoreThanCounted", 146, 5, 5, 60}),
                         [](const ::testing::TestParamInfo<PairsCase>& i) { return std::string(i.param.name); });

} // namespace
