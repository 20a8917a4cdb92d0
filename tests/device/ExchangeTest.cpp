#include "DeviceTestSupport.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using devtest::answerWith;
using devtest::DeviceFixture;

class ExchangeTest : public DeviceFixture {};

TEST_F(ExchangeTest, GoodAnswerIsStoredAndLogged)
{
    device->FTablePos = 7;
    device->FFailCount = 1;
    ASSERT_TRUE(deviceState());
    ASSERT_EQ(emulator.frames().size(), 1u);
    EXPECT_EQ(emulator.frames()[0].raw, QByteArray::fromHex("550102001112"));
    const std::vector<uint8_t> expected = {0x00, 0x03, 0x01, 0x02, uint8_t(0x18 ^ 0x05 ^ 0x03 ^ 0x01 ^ 0x02)};
    EXPECT_EQ(device->FRxData, expected);
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(host.lines, QStringList({"Device state (7): 55 01 02 00 11 12 ",
                                        "Header of the answer (7): 00 18 05 00 ",
                                        "Data of the answer (7): 00 03 01 02 1D "}));
    EXPECT_EQ(statuses.size(), 1);
    EXPECT_TRUE(LinkAlive);
}

TEST_F(ExchangeTest, AnyHeaderByteZeroAndStatusByteAreAccepted)
{
    for (uint8_t b : {0x00, 0x5A, 0xFF}) {
        emulator.setHandler(dcDeviceState, [b](const emu::Request&) {
            return answerWith(QByteArray("\x03\x01\x02", 3), b, uint8_t(~b));
        });
        EXPECT_TRUE(deviceState()) << int(b);
        EXPECT_EQ(device->FRxData[0], uint8_t(~b));
    }
}

TEST_F(ExchangeTest, TitlesAndNumberFollowTheExchange)
{
    TExchange ex;
    ex.Command = dcDeviceState;
    ex.RequestTitle = "Request (";
    ex.HeaderTitle = "Answer header (";
    ex.DataTitle = nullptr;
    ex.Number = 42;
    ASSERT_TRUE(device->Exchange(ex));
    ASSERT_EQ(host.lines.size(), 2);
    EXPECT_EQ(host.lines[0], "Request (42): 55 01 02 00 11 12 ");
    EXPECT_EQ(host.lines[1], "Answer header (42): 00 18 05 00 ");
}

TEST_F(ExchangeTest, HiddenTrafficListGetsNothing)
{
    host.visible = false;
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(deviceState());
    EXPECT_TRUE(host.lines.isEmpty());
}

struct FailureCase {
    const char* name;
    emu::Fault fault;
    const char* text;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExchangeFailure : public DeviceFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExchangeFailure, FailsWithItsTextAndKeepsNothing)
{
    const FailureCase& c = GetParam();
    device->FRxData = {1, 2, 3};
    device->FDataAtten = 20;
    device->FChannelAtten = 40;
    host.visible = false;
    emulator.setFault(dcDeviceState, c.fault);
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(device->FStatus.Text, c.text);
    EXPECT_EQ(statuses.last(), c.text);
    EXPECT_EQ(device->FFailCount, 1);
    EXPECT_EQ(device->FDataAtten, 0);
    EXPECT_EQ(device->FChannelAtten, 0);
    EXPECT_EQ(lost, 0);
    // The next exchange finds a clean line.
    EXPECT_TRUE(deviceState());
    EXPECT_EQ(device->FFailCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExchangeFailure,
    ::testing::Values(FailureCase{"NoAnswer", {emu::FaultKind::NoAnswer}, "Loss of contact"},
                      FailureCase{"ShortHeader", {emu::FaultKind::ShortHeader, 3}, "Loss of contact"},
                      FailureCase{"ZeroLength", {emu::FaultKind::ZeroLength}, "Loss of contact"},
                      FailureCase{"CutData", {emu::FaultKind::CutData, 2}, "Loss of contact"},
                      FailureCase{"BadCheck", {emu::FaultKind::BadCheck}, "Bad CRC"},
                      FailureCase{"Oversized", {emu::FaultKind::OversizedLength, 0, 0, 0xFFFF}, "Device error"},
                      FailureCase{"Undersized", {emu::FaultKind::OversizedLength, 0, 0, 4}, "Device error"},
                      FailureCase{"Garbage", {emu::FaultKind::GarbageBefore, 3}, "Device error"}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(ExchangeTest, ShortDataLogsWhatCameAndFromHowMany)
{
    // Six of ten data bytes.
    emulator.setHandler(dcCalibration, [](const emu::Request&) {
        return answerWith(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    });
    emulator.setFault(dcCalibration, {emu::FaultKind::CutData, 6});
    device->FStatus.Progress = 37;
    TExchange ex;
    ex.Command = dcCalibration;
    ex.Params = QByteArray::fromHex("0005000D00");
    EXPECT_FALSE(device->Exchange(ex));
    EXPECT_EQ(host.lines, QStringList({"Header of the answer (0): 00 18 0A 00 ",
                                        "Loss of contact, it is received  6 from 10: 00 01 02 03 04 05 ",
                                        "Loss of contact"}));
    EXPECT_EQ(device->FStatus.Progress, 37);
}

TEST_F(ExchangeTest, ZeroLengthReadsNoData)
{
    emulator.setFault(dcDeviceState, {emu::FaultKind::ZeroLength});
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(host.lines, QStringList({"Device state (0): 55 01 02 00 11 12 ",
                                        "Header of the answer (0): 00 18 00 00 ", "Loss of contact"}));
}

TEST_F(ExchangeTest, ZeroLengthTextCanBeTheCommandsOwn)
{
    emulator.setHandler(dcPlanPoints, [](const emu::Request&) { return answerWith("\x01"); });
    emulator.setFault(dcPlanPoints, {emu::FaultKind::ZeroLength});
    TExchange ex;
    ex.Command = dcPlanPoints;
    ex.Params = QByteArray("\x01", 1);
    ex.ZeroLengthText = "Bad CRC";
    EXPECT_FALSE(device->Exchange(ex));
    EXPECT_EQ(device->FStatus.Text, "Bad CRC");
}

TEST_F(ExchangeTest, OversizedLengthIsRejectedBeforeTheDataRead)
{
    // With real figures a read of 65535 bytes would wait 65535 * 200 ms; even
    // with the test figures it would take over two minutes.
    emulator.setFault(dcDeviceState, {emu::FaultKind::OversizedLength, 0, 0, 0xFFFF});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(deviceState());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(device->FStatus.Text, "Device error");
    EXPECT_EQ(host.lines.last(), "Device error");
    EXPECT_TRUE(device->FRxData.empty());
}

TEST_F(ExchangeTest, ThirdFailureInARowIsALossOfContact)
{
    host.visible = false;
    // Bad check bytes fail without waiting out a time-out.
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck, 0, 0, 0, -1});
    LinkAlive = true;
    EXPECT_FALSE(deviceState());
    EXPECT_FALSE(deviceState());
    EXPECT_TRUE(LinkAlive);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(device->FFailCount, 2);

    EXPECT_FALSE(deviceState());
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(needRequest, 1);
    EXPECT_EQ(host.modelPanelCleared, 1);
    EXPECT_EQ(host.serialLabelEmptied, 1);
    EXPECT_EQ(host.tvActionShown, 1);
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(FailureLimit, -1);

    // Until the instrument answers again, every failure is a loss. (Any
    // complete read, even of an answer with a bad check, restores the
    // tolerance, so the instrument stays silent here.)
    emulator.setFault(dcDeviceState, {emu::FaultKind::NoAnswer});
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(needRequest, 2);

    // A complete read restores the tolerance of two.
    emulator.clearFaults();
    EXPECT_TRUE(deviceState());
    EXPECT_TRUE(LinkAlive);
    EXPECT_EQ(FailureLimit, 2);
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck, 0, 0, 0, -1});
    EXPECT_FALSE(deviceState());
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(lost, 2);
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(lost, 3);
}

TEST_F(ExchangeTest, LossDuringDigitalMeasurementLeavesTheTvAction)
{
    device->FRequest.Code = 35;
    device->FFailCount = 2;
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(host.tvActionShown, 0);
    EXPECT_EQ(host.modelPanelCleared, 1);
    EXPECT_EQ(host.serialLabelEmptied, 1);
}

TEST_F(ExchangeTest, RequestCanBeChangedByTheOwnerAtTheLoss)
{
    device->FRequest.Code = 14;
    device->OnNeedRequest = [](TDeviceRequestBlock* block) { block->Code = 0; };
    device->FFailCount = 2;
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(device->FRequest.Code, 0);
}

// ---------------------------------------------------------------- answer bounds

// The data lengths L each command's answer may have, from its layout: the
// largest is accepted and one byte more is refused before any data is read,
// as are answers below the smallest.
struct BoundsCase {
    const char* name;
    TDeviceCommand command;
    int min;
    int max;
};

void PrintTo(const BoundsCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnswerBounds : public DeviceFixture, public ::testing::WithParamInterface<BoundsCase> {
protected:
    // One exchange of the command with an answer of data length L (the header
    // may claim another length).
    bool exchangeOfLength(int length, std::optional<uint16_t> claimed = {})
    {
        const BoundsCase& c = GetParam();
        const bool refused = length < c.min || length > c.max;
        emulator.setHandler(c.command, [length, refused](const emu::Request&) {
            auto a = answerWith(QByteArray(std::max(length - 2, 0), '\x07'));
            a->malformed = refused;
            return a;
        });
        if (claimed)
            emulator.setFault(c.command, {emu::FaultKind::OversizedLength, 0, 0, *claimed});
        else
            emulator.clearFaults();
        // A refused answer is not read to its end: the next exchange starts
        // once the meter has sent all of it (its purge then discards the
        // rest), as the next request of the thread comes after a pause.
        EXPECT_TRUE(emulator.waitForAnswers(std::size_t(exchanges), emu::kEventDeadlineMs));
        TExchange ex;
        ex.Command = c.command;
        ++exchanges;
        return device->Exchange(ex);
    }
    int exchanges = 0;
};

TEST_P(AnswerBounds, LargestAndSmallestAreTakenAndTheRestRefused)
{
    const BoundsCase& c = GetParam();
    host.visible = false;
    EXPECT_TRUE(exchangeOfLength(c.max)) << device->FStatus.Text.toStdString();
    EXPECT_EQ(int(device->FRxData.size()), c.max);
    EXPECT_TRUE(exchangeOfLength(c.min)) << device->FStatus.Text.toStdString();
    EXPECT_EQ(int(device->FRxData.size()), c.min);

    EXPECT_FALSE(exchangeOfLength(c.max + 1));
    EXPECT_EQ(device->FStatus.Text, "Device error");
    EXPECT_FALSE(exchangeOfLength(c.min, uint16_t(c.min - 1)));
    EXPECT_EQ(device->FStatus.Text, "Device error");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AnswerBounds,
    ::testing::Values(
        BoundsCase{"Spectrum", dcSpectrum, 18, 258},             // one MHz for a marker .. 16 MHz
        BoundsCase{"ChannelLevels", dcChannelLevels, 2, 596},    // 99 channels of 6 bytes
        BoundsCase{"PlanHeader", dcPlanHeader, 20, 20},
        BoundsCase{"PlanPoints", dcPlanPoints, 2, 4096},
        BoundsCase{"WritePlan", dcWritePlan, 3, 16},
        BoundsCase{"ChanLoggerPage", dcChanLoggerPage, 3, 418},  // the count; 35-byte header, 127 points of 3
        BoundsCase{"SpecLoggerPage", dcSpecLoggerPage, 12, 202}, // 1 to 20 MHz of 10 bytes
        BoundsCase{"Calibration", dcCalibration, 2, 42},         // 40 MHz
        BoundsCase{"TemperatureTest", dcTemperatureTest, 5, 5},
        BoundsCase{"TemperatureTable", dcTemperatureTable, 2, 63}, // up to 61 rows
        BoundsCase{"DynamicTable", dcDynamicTable, 2, 68},       // up to 66 rows
        BoundsCase{"ModuleData", dcModuleData, 7, 7},
        BoundsCase{"BaseModuleData", dcBaseModuleData, 12, 25},  // the two series
        BoundsCase{"DeviceState", dcDeviceState, 5, 5},
        BoundsCase{"ChanLoggerHeader", dcChanLoggerHeader, 38, 38},
        BoundsCase{"SpecLoggerHeader", dcSpecLoggerHeader, 30, 30},
        BoundsCase{"WriteLoggerRequest", dcWriteLoggerRequest, 3, 16},
        BoundsCase{"DeleteLoggerPage", dcDeleteLoggerPage, 3, 16},
        BoundsCase{"ExtraPlan", dcExtraPlan, 2, 768},            // 255 triples
        BoundsCase{"ReadTvSystem", dcReadTvSystem, 66, 962},     // at most 112 channels of 8
        BoundsCase{"DigitalStart", dcDigitalStart, 3, 16},
        BoundsCase{"DigitalData", dcDigitalData, 13, 13},
        BoundsCase{"Quadratures", dcQuadratures, 3, 1029},      // head of 2, pairs, check
        BoundsCase{"DigitalStatus", dcDigitalStatus, 12, 12},
        BoundsCase{"ExtraLoggerPage", dcExtraLoggerPage, 3, 768}, // the flag; 255 triples
        BoundsCase{"Quadratures2", dcQuadratures2, 5, 1029},    // head of 4, pairs, check
        BoundsCase{"ChannelScan", dcChannelScan, 10, 10}),
    [](const ::testing::TestParamInfo<BoundsCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- pacing

// On the real clock the pause after an answer lasts the pacing time to the
// microsecond: waited for in whole ticks it came out up to a millisecond
// short about every other time.
TEST_F(DeviceFixture, ThePauseOnTheRealClockIsNeverShortOfThePacingTime)
{
    device->FTiming.pacingMs = 20;
    emulator.setPacing(20);
    host.visible = false;
    using Clock = std::chrono::steady_clock;
    int short_ = 0;
    for (int round = 0; round < 15; ++round) {
        ASSERT_TRUE(deviceState());
        // The pause started just before the exchange returned; the next
        // request comes a while later, as after the handlers of the answer.
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(5500));
        device->WaitForPacing();
        const double waited = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        short_ += waited < 19.95 ? 1 : 0;
    }
    // A round may lose the processor between the answer and its clock.
    EXPECT_LE(short_, 2) << "pauses short of the pacing time";
}


class PacingTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        device->FTiming.pacingMs = 50;
        device->FClock = [this] { return clock; };
        device->FSleep = [this](int ms) { sleeps.push_back(ms); clock += uint64_t(ms); };
        // The pauses pass on the test's clock, not on the line's.
        emulator.setPacing(0);
        host.visible = false;
        emulator.setHandler(dcSpectrum, [](const emu::Request&) { return answerWith(QByteArray(16, '\x01')); });
        emulator.setHandler(dcWriteLoggerRequest, [](const emu::Request&) { return answerWith(QByteArray(1, '\0')); });
    }

    bool run(TDeviceCommand command, const QByteArray& params = {})
    {
        TExchange ex;
        ex.Command = command;
        ex.Params = params;
        return device->Exchange(ex);
    }

    uint64_t clock = 100000;
    std::vector<int> sleeps;
};

TEST_F(PacingTest, PacedCommandWaitsTheRestOfTheFiftyMilliseconds)
{
    ASSERT_TRUE(run(dcDeviceState));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(device->FNextSendTime, 100050u);
    clock += 20;
    ASSERT_TRUE(run(dcDeviceState));
    EXPECT_EQ(sleeps, std::vector<int>({30}));
}

TEST_F(PacingTest, ScanCommandsNeitherWaitNorSetThePause)
{
    ASSERT_TRUE(run(dcDeviceState));
    clock += 10;
    ASSERT_TRUE(run(dcSpectrum, QByteArray::fromHex("0005000600")));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(device->FNextSendTime, 100050u);
}

TEST_F(PacingTest, WritesWaitButDoNotMoveThePause)
{
    ASSERT_TRUE(run(dcDeviceState));
    clock += 45;
    ASSERT_TRUE(run(dcWriteLoggerRequest, QByteArray::fromHex("010000")));
    EXPECT_EQ(sleeps, std::vector<int>({5}));
    EXPECT_EQ(device->FNextSendTime, 100050u);
}

TEST_F(PacingTest, FailedAnswerDoesNotStartThePause)
{
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(run(dcDeviceState));
    EXPECT_EQ(device->FNextSendTime, 0u);
}

TEST_F(PacingTest, NoWaitOnceThePauseIsOver)
{
    ASSERT_TRUE(run(dcDeviceState));
    clock += 51;
    ASSERT_TRUE(run(dcDeviceState));
    EXPECT_TRUE(sleeps.empty());
}

// The real figures once: pacing and the port time-outs as the instrument
// needs them.
TEST(ExchangeRealTiming, PacedRequestsKeepFiftyMillisecondsFromTheLastAnswer)
{
    emu::RqEmulator emulator;
    ASSERT_TRUE(emulator.ok());
    emulator.setWirePace(true);
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith("\x03\x01\x02"); });
    TRQDeviceInterface device;
    emulator.setPacing(device.FTiming.pacingMs);
    device.CreateComm();
    EXPECT_EQ(device.FComm->TimeoutReadTotalConstant(), 1500);
    EXPECT_EQ(device.FComm->TimeoutWriteTotalMultiplier(), 250);
    device.FComm->SetPortName(emulator.portPath());
    device.FComm->Connect();
    TExchange ex;
    ex.Command = dcDeviceState;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(device.Exchange(ex));
    // The last answer may be read before the emulator has noted it.
    ASSERT_TRUE(emulator.waitForAnswers(3, emu::kEventDeadlineMs));
    const auto frames = emulator.frames();
    const auto answers = emulator.answers();
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(answers.size(), 3u);
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(frames[i].timeMs - answers[i - 1].lastWriteMs, 50) << i;
}

// ---------------------------------------------------------------- stop and hang-up

TEST_F(ExchangeTest, StopEndsALongReadAndAborts)
{
    device->FComm->SetTimeoutReadTotalConstant(60000);
    emulator.setFault(dcDeviceState, {emu::FaultKind::NoAnswer});
    std::thread stopper([this] {
        ASSERT_TRUE(emulator.waitForFrames(1, emu::kEventDeadlineMs));
        // Mostly the stop finds the read under way; one that comes just
        // before it ends the exchange at once as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device->Terminate();
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        deviceState();
        ADD_FAILURE() << "no abort";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.text(), "Completion of a stream of a port");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    stopper.join();
    // No window was told anything after the stop.
    EXPECT_EQ(statuses.size(), 1);
}

TEST_F(ExchangeTest, HangUpFailsAtOnceClosesThePortAndLosesTheContact)
{
    device->FComm->SetTimeoutReadTotalConstant(60000);
    emulator.setFault(dcDeviceState, {emu::FaultKind::HangUp});
    LinkAlive = true;
    const unsigned losses = device->LossesOfContact();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(deviceState());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(device->FStatus.Text, "Loss of contact");
    // Closed, so that the loop opens it again.
    EXPECT_FALSE(device->IsConnected());
    // No answer can come from a device that went away: the first failure is
    // the loss, told as the loss of a silent meter is.
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(needRequest, 1);
    EXPECT_EQ(host.modelPanelCleared, 1);
    EXPECT_EQ(host.serialLabelEmptied, 1);
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(FailureLimit, -1);
    EXPECT_EQ(device->LossesOfContact(), losses + 1);
}

TEST_F(ExchangeTest, HangUpBetweenExchangesIsALossOfContact)
{
    LinkAlive = true;
    emulator.hangUp();
    EXPECT_FALSE(deviceState());
    EXPECT_EQ(device->FStatus.Text, "Loss of contact");
    EXPECT_FALSE(device->IsConnected());
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(LinkAlive);
}

TEST_F(ExchangeTest, SynchronizerCarriesEveryWindowCall)
{
    int calls = 0;
    device->SetSynchronizer([&calls](const std::function<void()>& call) {
        ++calls;
        call();
    });
    ASSERT_TRUE(deviceState());
    // Status, then the request, header and data lines.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(host.lines.size(), 3);
}

} // namespace
