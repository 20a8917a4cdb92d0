// The device thread over the emulator: connection, identification of every
// model, loss of contact and recovery, port problems, stops.
#include "FakeOwner.h"
#include "common/TestSupport.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ProgramState.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <ostream>
#include <mutex>
#include <stdexcept>
#include <thread>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

Timing loopTiming()
{
    return emu::FastTiming(400);
}

// Index of the first occurrence of what at or after from; -1 when none.
int indexFrom(const QStringList& list, const QString& what, int from)
{
    return int(list.indexOf(what, from));
}

class DeviceThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        responder = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        Make(loopTiming());
    }

    void TearDown() override
    {
        EXPECT_EQ(emulator.badFrames(), 0) << "the program sent a malformed frame";
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
            EXPECT_FALSE(owner->offUiThread) << "a handler ran off the user-interface thread";
        }
        owner.reset();
        device.reset();
    }

    void Make(const Timing& timing)
    {
        owner.reset();
        device = std::make_unique<TRQDeviceInterface>(timing);
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.portPath();
    }

    bool WaitIdentified(int n = 1) { return owner->WaitUntil([&] { return owner->identified >= n; }); }
    bool WaitEvents(const QString& event, int n)
    {
        return owner->WaitUntil([&] { return owner->count(event) >= n; });
    }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> c;
        for (const emu::ReceivedFrame& f : emulator.frames())
            c.push_back(f.command);
        return c;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> responder;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

// ---------------------------------------------------------------- defaults

TEST(DeviceObject, StartsWithTheDocumentedValues)
{
    TRQDeviceInterface d;
    EXPECT_EQ(d.FScanFrom, 40);
    EXPECT_EQ(d.FScanTo, 7200);
    EXPECT_EQ(d.FScanPos, 40);
    EXPECT_EQ(d.FScanNext, 40);
    EXPECT_FLOAT_EQ(d.FScanFromMHz, 5.0f);
    EXPECT_FLOAT_EQ(d.FScanToMHz, 900.0f);
    EXPECT_EQ(d.FCurrentPlan, -1);
    EXPECT_EQ(d.FDeviceType, 1);
    EXPECT_EQ(d.FLoggerPageCount, 112);
    EXPECT_EQ(d.FRequest.Item, 128);
    EXPECT_EQ(d.FRequest.Code, 0);
    EXPECT_EQ(d.FTemperatureMax, -100);
    EXPECT_TRUE(d.FLevelsMissing);
    EXPECT_EQ(d.FSerialMode, 6);
    EXPECT_EQ(d.FQuadratureCount, 50);
    EXPECT_EQ(d.FDeviceState3, 255);
    EXPECT_EQ(d.FModuleInfo[2], 0);
    EXPECT_EQ(d.FBaseInfo31[0], 0);
    EXPECT_FALSE(d.Started());
    EXPECT_EQ(FailureLimit, 2);
}

TEST(DeviceObject, ChannelLevelsAreSixLittleEndianBytes)
{
    const uint8_t raw[6] = {0x34, 0x12, 0xFF, 0xFF, 0x01, 0x80};
    const TChannelLevels l = TChannelLevels::FromBytes(raw);
    EXPECT_EQ(l.Level, 0x1234);
    EXPECT_EQ(l.NoiseLevel, TChannelLevels::kNotMeasured);
    EXPECT_EQ(l.AudioLevel, 0x8001);
    uint8_t back[6] = {};
    l.ToBytes(back);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(back), 6), QByteArray(reinterpret_cast<const char*>(raw), 6));
}

// ---------------------------------------------------------------- identification

class IdentifyType : public DeviceThread, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(IdentifyType, SetsTheIdentityAndTheModelLimits)
{
    const emu::DeviceProfile p = emu::profileFor(GetParam());
    responder->setProfile(p);
    int codeAtCompletion = -1;
    owner->onJobDone = [&](int) {
        if (codeAtCompletion < 0)
            codeAtCompletion = device->FRequest.Code;
    };
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    // The queue ends with the standing request (idle).
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->actionsEnabled && owner->statuses.endsWith("Stop"); }));
    ASSERT_TRUE(owner->Shutdown());

    // The completion handler of the identification still sees its code.
    EXPECT_EQ(codeAtCompletion, drIdentify);
    EXPECT_EQ(device->FDeviceType, p.type);
    EXPECT_EQ(device->FLoggerPageCount, p.loggerPages);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(device->FModuleInfo.bytes.data()), 5), p.module);
    const bool one = p.base.size() == 23;
    if (one) {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(device->FBaseInfo32.bytes.data()), 23), p.base);
        EXPECT_EQ(device->FBaseInfo31[0], 0);
        EXPECT_TRUE(device->FBaseInfo32.SerialValid());
        EXPECT_EQ(device->FBaseInfo32.SerialText(), "12345678");
    } else {
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(device->FBaseInfo31.bytes.data()), 10), p.base);
        EXPECT_EQ(device->FBaseInfo32[0], 0);
    }
    EXPECT_EQ(device->FDevicePlan, int8_t(p.state[0]));
    EXPECT_EQ(device->FDeviceTvSystem, uint8_t(p.state[1]));
    EXPECT_EQ(device->FDeviceState3, uint8_t(p.state[2]));
    EXPECT_FALSE(device->FUnsupported);

    EXPECT_EQ(owner->modelText, p.model);
    EXPECT_EQ(MaxPlanCount, p.maxPlanCount);
    EXPECT_EQ(owner->maxLoggerPages, p.loggerPages);
    const bool digital = p.type == 120 || p.type == 136 || p.type == 145 || p.type == 146;
    EXPECT_EQ(owner->digitalVisible, digital);
    EXPECT_EQ(owner->tvVisible, p.type != 24);

    // After the identification every plan slot is read, then the model's
    // TV system and additional plans, then the device state: each request
    // once, in the order of the queue.
    std::vector<uint8_t> expected{0x0F, 0x10};
    expected.insert(expected.end(), std::size_t(p.maxPlanCount), 0x04);
    if (p.type != 24)
        expected.push_back(0x19);
    if (digital)
        expected.insert(expected.end(), std::size_t(p.maxPlanCount), 0x17);
    expected.push_back(0x11);
    EXPECT_EQ(Commands(), expected);
    EXPECT_TRUE(owner->statuses.contains("Reading of a list of channel plans is successfully completed"));
    EXPECT_TRUE(owner->statuses.contains("Reading of device data is complete"));
    EXPECT_TRUE(owner->statuses.filter("Request is not supported").isEmpty());
    // The port was opened at the first attempt: the owner named it before.
    EXPECT_EQ(owner->linkLost, 0);
    EXPECT_TRUE(owner->statuses.filter("port is unavailable").isEmpty());
    // One completion for each request of the queue.
    EXPECT_EQ(owner->events.filter("done:").size(), 2 + (p.type != 24 ? 1 : 0) + (digital ? 1 : 0));
    // The plans of the meter, as it holds them.
    const TFreqPlanMap plans = device->PlansCopy();
    EXPECT_EQ(plans.size(), responder->plans().plans().size());
}

INSTANTIATE_TEST_SUITE_P(SixTypes, IdentifyType, ::testing::ValuesIn(emu::deviceTypes()),
                         [](const ::testing::TestParamInfo<uint8_t>& param) {
                             return "Type" + std::to_string(param.param);
                         });

TEST_F(DeviceThread, UnsupportedModuleIsReportedOnceAndTheModuleDataRereadEveryPass)
{
    responder->setProfile(emu::oldModuleProfile());
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return emulator.frames().size() >= 5; }));
    ASSERT_TRUE(owner->Shutdown());
    for (uint8_t c : Commands())
        EXPECT_EQ(c, 0x0F);
    EXPECT_TRUE(device->FUnsupported);
    EXPECT_EQ(device->FRequest.Code, drIdentify);
    EXPECT_EQ(owner->identified, 0);
    // Once, after the connection.
    const int connected = indexFrom(owner->events, "actions-off", 0);
    ASSERT_GE(connected, 0);
    EXPECT_EQ(owner->events.count("lost"), 1);
    EXPECT_EQ(owner->events.mid(connected).count("lost"), 1);
    EXPECT_EQ(owner->unsupportedMessages, 1);
    // The text is set once; later passes only repeat the status as it is.
    int shown = 0;
    for (int i = 0; i < owner->statuses.size(); ++i)
        shown += owner->statuses[i] == "Device is not supported" && (i == 0 || owner->statuses[i - 1] != owner->statuses[i]);
    EXPECT_EQ(shown, 1);
}

TEST_F(DeviceThread, FailedBaseModuleReadDoesNotCompleteTheIdentification)
{
    responder->setProfile(emu::profileFor(144));
    emulator.setFault(0x10, {emu::FaultKind::CutData, 3, 0, 0xFFFF, -1});
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] {
        int n = 0;
        for (const emu::ReceivedFrame& f : emulator.frames())
            n += f.command == 0x10;
        return n >= 3;
    }));
    // The module data between them answers, so the identification is tried
    // again and again without completing.
    EXPECT_EQ(owner->identified, 0);
    emulator.clearFaults();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(owner->Shutdown());
    EXPECT_EQ(owner->identified, 1);
    EXPECT_EQ(device->FDeviceType, 144);
    EXPECT_EQ(device->FLoggerPageCount, 130);
}

TEST_F(DeviceThread, TypeFromAFailedAnswerIsNotTaken)
{
    responder->setProfile(emu::profileFor(144));
    emulator.setFault(0x10, {emu::FaultKind::BadCheck, 0, 0, 0xFFFF, -1});
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] {
        int n = 0;
        for (const emu::ReceivedFrame& f : emulator.frames())
            n += f.command == 0x10;
        return n >= 3;
    }));
    ASSERT_TRUE(owner->Shutdown());
    EXPECT_EQ(owner->identified, 0);
    EXPECT_EQ(device->FDeviceType, 1);
    EXPECT_EQ(device->FLoggerPageCount, 112);
    EXPECT_EQ(device->FRequest.Code, drIdentify);
}

// ---------------------------------------------------------------- requests

TEST_F(DeviceThread, CodesWithoutAnOperationOrNotYetPerformedDoNotSpinOrTouchTheWire)
{
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(WaitEvents("data", 1));
    // Every code of the request table is performed now; those without an
    // operation remain.
    for (int code = drMarkerLevels; code <= drDemodDvbT; ++code)
        EXPECT_EQ(TRQDeviceInterface::Performs(code), code != 29) << code;
    for (int code : {3, 6, 29, 41, -1}) {
        const std::size_t frames = emulator.frames().size();
        const int needs = owner->count("need");
        owner->SetStandingRequest(code);
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->count("need") >= needs + 5; })) << code;
        EXPECT_EQ(emulator.frames().size(), frames) << code;
        const bool known = code >= 7 && code <= 40 && code != 29;
        EXPECT_EQ(owner->statuses.contains(QStringLiteral("Request is not supported: %1").arg(code)), known) << code;
    }
    // Idle shows "Stop" once, however many idle passes follow. (The codes
    // above show nothing, so a "Stop" of the idle passes before them may
    // still be the last status.)
    owner->SetStandingRequest(0);
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.endsWith("Stop"); }));
    const auto stops = owner->statuses.count("Stop");
    const int needs = owner->count("need");
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->count("need") >= needs + 5; }));
    EXPECT_TRUE(owner->statuses.endsWith("Stop"));
    EXPECT_EQ(owner->statuses.count("Stop"), stops);
}

TEST_F(DeviceThread, ModuleDataRequestCompletesEvenWhenItsReadFails)
{
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(WaitEvents("data", 1));
    emulator.setFault(0x0F, {emu::FaultKind::BadCheck, 0, 0, 0xFFFF, 1});
    const auto done = owner->events.filter("done:").size();
    const int failures = owner->statuses.count("Bad CRC");
    owner->SetStandingRequest(drModuleData);
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.count("Bad CRC") > failures; }));
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->events.filter("done:").size() > done; }));
    owner->SetStandingRequest(0);
    ASSERT_TRUE(owner->WaitUntil([&] { return device->FRequest.Code == 0; }));
}

// ---------------------------------------------------------------- port problems

TEST_F(DeviceThread, PortThatCannotBeOpenedIsRetriedWithTheOwnersName)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + "/missing";
    owner->portName = missing;
    owner->Start();
    const QString unavailable = missing + ": port is unavailable";
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.count(unavailable) >= 4; }));
    // Before the first attempt the owner is asked for the port's name, so no
    // status names an empty port. The events of a failed attempt come in
    // this order, with one loss for one attempt.
    const QStringList first{"need", "reset", "serial-clear", "model-clear", "need", "lost", "status:" + unavailable,
                            "reset", "tv", "status:" + unavailable};
    EXPECT_EQ(owner->events.mid(0, first.size()), first);
    const QStringList second{"reset", "serial-clear", "model-clear", "need", "lost", "status:" + unavailable,
                             "reset", "tv", "status:" + unavailable};
    EXPECT_EQ(owner->events.mid(first.size(), second.size()), second);
    EXPECT_FALSE(owner->statuses.contains(": port is unavailable"));
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(device->FStatus.PortName, missing);

    owner->portName = emulator.portPath();
    ASSERT_TRUE(WaitIdentified());
    EXPECT_TRUE(owner->count("actions-off") >= 1);
}

TEST_F(DeviceThread, SilentInstrumentLosesContactInOrderAndRecovers)
{
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(WaitEvents("data", 2));
    const int mark = int(owner->events.size());
    emulator.setFault(0x11, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->linkLost >= 1; }));
    ASSERT_TRUE(owner->WaitUntil([&] { return FailureLimit == -1; }));
    EXPECT_FALSE(LinkAlive);

    const int k = indexFrom(owner->events, "status:Loss of contact", mark);
    ASSERT_GE(k, 0);
    const QStringList expected{"status:Loss of contact", "need", "status:Reading of device data",
                               "status:Loss of contact", "need", "status:Reading of device data",
                               "status:Loss of contact", "serial-clear", "model-clear", "tv", "lost", "need"};
    EXPECT_EQ(owner->events.mid(k, expected.size()), expected);

    // After the loss every failure is a loss again.
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->linkLost >= 2; }));

    emulator.clearFaults();
    const int data = owner->count("data");
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->count("data") > data; }));
    EXPECT_TRUE(LinkAlive);
    EXPECT_EQ(FailureLimit, 2);
}

TEST_F(DeviceThread, HungUpPortIsReopenedAtTheSamePathAndIdentifiedAgain)
{
    ASSERT_FALSE(emulator.stablePath().isEmpty());
    owner->portName = emulator.stablePath();
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    const int resets = owner->resets;
    emulator.hangUp();
    // The thread notices and tries to open the port again.
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->resets > resets; }));
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(WaitIdentified(2));
    ASSERT_TRUE(WaitEvents("data", 2));
}

TEST_F(DeviceThread, ChangedPortNameClosesTheOldPortAndOpensTheNewOne)
{
    emu::RqEmulator other;
    ASSERT_TRUE(other.ok());
    emu::ProfileResponder otherResponder(other, emu::profileFor(136));
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    owner->portName = other.portPath();
    ASSERT_TRUE(WaitIdentified(2));
    const QString closed = emulator.portPath() + ": port is closed";
    EXPECT_TRUE(owner->statuses.contains(closed));
    const int k = indexFrom(owner->events, "status:" + closed, 0);
    ASSERT_GT(k, 0);
    EXPECT_EQ(owner->events[k - 1], "serial-clear");
    EXPECT_EQ(owner->modelText, "RQ318");
    EXPECT_FALSE(other.frames().empty());
    // The thread ends before the second meter goes: left retrying a port
    // that is gone, it would open whichever pseudo-terminal takes that
    // number next (another test's meter).
    EXPECT_TRUE(owner->Shutdown());
    owner.reset();
}

TEST_F(DeviceThread, SerialModeChangeReopensWithTheNewLineSettings)
{
    owner->serialModeOnReset = -1;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    EXPECT_EQ(emulator.lineSettings().stopBits, 1);
    device->SetSerialMode(2);
    ASSERT_TRUE(WaitIdentified(2));
    EXPECT_EQ(emulator.lineSettings().stopBits, 2);
    EXPECT_EQ(emulator.lineSettings().baud, 19200);
}

TEST_F(DeviceThread, LinkResetWhileARequestIsHandedOutAsksNothingBeforeTheReopen)
{
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(WaitEvents("data", 1));
    // The owner rebuilds the link inside its request handler: the request it
    // hands out then would go to the port that is about to be reopened.
    owner->onRequest = [&](TDeviceRequestBlock*) {
        owner->onRequest = nullptr;
        owner->ResetDeviceLink();
        owner->events << QStringLiteral("mark");
    };
    ASSERT_TRUE(WaitIdentified(2));
    const int mark = indexFrom(owner->events, "mark", 0);
    const int reopened = indexFrom(owner->events, "actions-off", mark);
    ASSERT_GE(mark, 0);
    ASSERT_GT(reopened, mark);
    // Nothing went out between the reset and the reopened port, and the
    // instrument was identified once, on the new connection.
    EXPECT_EQ(owner->events.mid(mark, reopened - mark).filter("status:Reading").size(), 0);
    EXPECT_EQ(owner->identified, 2);
    EXPECT_EQ(owner->events.mid(mark).count("identified"), 1);
}

struct StoreModeCase {
    const char* name;
    bool portExists;
};

class StoreModePort : public DeviceThread, public ::testing::WithParamInterface<StoreModeCase> {
protected:
    void TearDown() override
    {
        DeviceThread::TearDown();
        StoreMode = false;
        StorePortName.clear();
    }
};

TEST_P(StoreModePort, CommandLinePortWinsOverTheOwnersName)
{
    QTemporaryDir dir;
    StoreMode = true;
    StorePortName = GetParam().portExists ? emulator.portPath() : dir.path() + "/none";
    owner->portName = dir.path() + "/configured";
    owner->Start();
    if (GetParam().portExists) {
        ASSERT_TRUE(WaitIdentified());
        EXPECT_EQ(owner->count("store-port"), 0);
    } else {
        ASSERT_TRUE(WaitEvents("store-port", 2));
        EXPECT_TRUE(owner->statuses.contains(StorePortName + ": port is unavailable"));
    }
}

INSTANTIATE_TEST_SUITE_P(Ports, StoreModePort,
                         ::testing::Values(StoreModeCase{"Present", true}, StoreModeCase{"Missing", false}),
                         [](const ::testing::TestParamInfo<StoreModeCase>& i) { return i.param.name; });

// ---------------------------------------------------------------- pauses and stops

TEST_F(DeviceThread, PauseWithThePortClosedAndResumeIdentifiesAgain)
{
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(device->RequestPause(true, emu::kEventDeadlineMs));
    ASSERT_TRUE(device->RequestPause(false, emu::kEventDeadlineMs));   // nested
    EXPECT_TRUE(device->Parked());
    EXPECT_FALSE(device->IsConnected());
    device->ReleasePause();
    EXPECT_TRUE(device->Parked());
    const int needs = owner->count("need");
    device->ReleasePause();
    ASSERT_TRUE(WaitIdentified(2));
    EXPECT_GT(owner->count("need"), needs);
}

TEST_F(DeviceThread, StopDuringALongReadEndsAtOnce)
{
    Timing t = loopTiming();
    t.readConstantMs = 60000;
    Make(t);
    emulator.setFault(0x0F, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return emulator.frames().size() >= 1; }));
    // Mostly the stop finds the thread in the read; on a slow machine it
    // comes just before, and the read must not start then.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int events = int(owner->events.size());
    device->Terminate();
    EXPECT_TRUE(device->WaitFor(emu::kEventDeadlineMs));
    // Nothing reached the owner after the stop.
    EXPECT_EQ(owner->events.size(), events);
}

TEST_F(DeviceThread, StopDuringAPauseEndsAtOnce)
{
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(device->RequestPause(false, emu::kEventDeadlineMs));
    device->Terminate();
    EXPECT_TRUE(device->WaitFor(emu::kEventDeadlineMs));
    EXPECT_FALSE(device->IsConnected());
}

TEST_F(DeviceThread, StopDuringAPendingCallDropsItWithoutDeadlock)
{
    owner->Start();
    // The user-interface thread does not serve calls now: the thread waits
    // in its first one.
    ASSERT_TRUE(testsupport::WaitForUnservedCall());
    EXPECT_TRUE(owner->events.isEmpty());
    device->Terminate();
    EXPECT_TRUE(device->WaitFor(emu::kEventDeadlineMs));
    // The dropped call has left the queue and never runs.
    EXPECT_EQ(QueuedSynchronizeCalls(), 0);
    testsupport::WatchFor(50);
    EXPECT_TRUE(owner->events.isEmpty());
}

TEST_F(DeviceThread, StopRequestClosesThePortBeforeAnyFurtherRequest)
{
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    owner->onRequest = [&](TDeviceRequestBlock*) { device->RequestStop(); };
    const std::size_t frames = emulator.frames().size();
    ASSERT_TRUE(owner->WaitUntil([&] { return device->Finished(); }));
    EXPECT_FALSE(device->IsConnected());
    EXPECT_FALSE(device->FStopRequested);
    EXPECT_LE(emulator.frames().size(), frames + 1);
}

TEST_F(DeviceThread, PauseRequestEndsTheSleepBetweenTwoPasses)
{
    // Sleeps between passes of a minute: a pause that waited for them would
    // not come within its own ten seconds.
    Timing t = loopTiming();
    t.idleSleepMs = 60000;
    Make(t);
    owner->Start();
    // The sleep after the connection.
    ASSERT_TRUE(WaitEvents("actions-off", 1));
    ASSERT_TRUE(device->RequestPause(false, emu::kEventDeadlineMs));
    device->ReleasePause();
    // The idle request's sleep.
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.endsWith("Stop"); }));
    ASSERT_TRUE(device->RequestPause(false, emu::kEventDeadlineMs));
    EXPECT_TRUE(device->Parked());
    device->ReleasePause();
}

// The owner stops or asks for something else while the thread idles: the
// idle request's pause ends at once and the thread asks for its request
// again, so that a window waiting for the idle request taken (opening a
// file, lending the instrument) does not wait out the pause, here a minute.
TEST_F(DeviceThread, AChangeOfTheRequestEndsTheIdlePause)
{
    Timing t = loopTiming();
    t.idleSleepMs = 60000;
    Make(t);
    owner->Start();
    ASSERT_TRUE(WaitEvents("actions-off", 1));
    // The sleep after the connection is not the idle request's: a pause ends it.
    ASSERT_TRUE(device->RequestPause(false, 10000));
    device->ReleasePause();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.endsWith("Stop"); }));
    ASSERT_EQ(device->FRequest.Code.load(), drIdle);
    // A new standing request.
    const unsigned taken = device->RequestsTaken();
    const std::size_t states = emulator.frames().size();
    owner->SetStandingRequest(drDeviceState);
    ASSERT_TRUE(owner->WaitUntil([&] { return emulator.frames().size() > states; }, 20000));
    EXPECT_NE(device->RequestsTaken(), taken);
    EXPECT_EQ(emulator.frames().back().command, dcDeviceState);
    // A stop: the device state is read once more at most, then the thread
    // idles and takes the idle request again at once when asked.
    const qsizetype stops = owner->statuses.count("Stop");
    owner->SetStandingRequest(drIdle);
    // The idle request taken: its status, then its pause.
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.count("Stop") > stops; }, 20000));
    const unsigned idle = device->RequestsTaken();
    // A window that waits for the idle request taken ends the pause too.
    device->AskForRequest();
    ASSERT_TRUE(owner->WaitUntil([&] { return device->RequestsTaken() != idle; }, 20000));
}

TEST_F(DeviceThread, OldModuleIsReportedOncePerMeterWhateverFailsAfterIt)
{
    responder->setProfile(emu::oldModuleProfile());
    owner->portName = emulator.stablePath();
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->unsupportedMessages >= 1 && emulator.frames().size() >= 3; }));
    // Unplugged: the port cannot be opened again and again.
    emulator.hangUp();
    const QString unavailable = emulator.stablePath() + ": port is unavailable";
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.count(unavailable) >= 6; }));
    EXPECT_EQ(owner->unsupportedMessages, 1);
    EXPECT_FALSE(device->FUnsupported);
    // The hang-up is one loss, then one loss for each failed attempt: each
    // attempt ends with the TV systems action after its second reset, and
    // between two of them lies one loss.
    const QStringList events = owner->events;
    std::vector<int> ends;
    for (int i = 1; i < events.size(); ++i) {
        if (events[i] == "tv" && events[i - 1] == "reset")
            ends.push_back(i);
    }
    ASSERT_GE(ends.size(), 3u);
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_EQ(events.mid(ends[i - 1], ends[i] - ends[i - 1]).count("lost"), 1) << i;
    // The hang-up's own loss (labels emptied, TV systems action, loss) comes
    // before the first attempt.
    int hungUpAt = -1;
    for (int i = 1; i < ends[0]; ++i) {
        if (events[i] == "tv" && events[i - 1] == "model-clear")
            hungUpAt = i;
    }
    ASSERT_GE(hungUpAt, 0);
    EXPECT_EQ(events.mid(hungUpAt, ends[0] - hungUpAt).count("lost"), 2);
    // Plugged in again: the meter is reported again, once.
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->unsupportedMessages >= 2; }));
    const int frames = int(emulator.frames().size());
    ASSERT_TRUE(owner->WaitUntil([&] { return int(emulator.frames().size()) >= frames + 5; }));
    EXPECT_EQ(owner->unsupportedMessages, 2);
}

// ---------------------------------------------------------------- exception guard

TEST_F(DeviceThread, PassThatFailsUnexpectedlyIsFollowedByItsBackOff)
{
    Timing t = loopTiming();
    t.exceptionBackoffMs = 37;   // told apart from every other pause by its length
    Make(t);
    std::mutex mutex;
    QStringList log;
    device->FSleep = [&](int ms) {
        {
            std::lock_guard lock(mutex);
            log << QStringLiteral("sleep:%1").arg(ms);
        }
        // Short, but never shorter than the pause between two frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, t.pacingMs)));
    };
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    int thrown = 0;
    owner->onRequest = [&](TDeviceRequestBlock*) {
        {
            std::lock_guard lock(mutex);
            log << QStringLiteral("throw");
        }
        ++thrown;
        throw std::runtime_error("handler failed");
    };
    ASSERT_TRUE(owner->WaitUntil([&] { return thrown >= 3; }));
    owner->onRequest = nullptr;
    std::lock_guard lock(mutex);
    const qsizetype first = log.indexOf("throw");
    const qsizetype second = log.indexOf("throw", first + 1);
    const qsizetype third = log.indexOf("throw", second + 1);
    ASSERT_GE(third, 0);
    EXPECT_TRUE(log.mid(first, second - first).contains("sleep:37")) << log.join(' ').toStdString();
    EXPECT_TRUE(log.mid(second, third - second).contains("sleep:37")) << log.join(' ').toStdString();
}

TEST_F(DeviceThread, HandlerExceptionReachesTheGuardAndTheLoopGoesOn)
{
    owner->standingOnReset = drDeviceState;
    owner->Start();
    ASSERT_TRUE(WaitIdentified());
    ASSERT_TRUE(WaitEvents("data", 1));
    bool thrown = false;
    owner->onRequest = [&](TDeviceRequestBlock*) {
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("handler failed");
        }
    };
    ASSERT_TRUE(WaitEvents("model-clear", 1));
    // The loop goes on with the next pass.
    const int data = owner->count("data");
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->count("data") > data; }));
    const int k = indexFrom(owner->events, "model-clear", 0);
    EXPECT_EQ(owner->events.mid(k, 4), (QStringList{"model-clear", "lost", "tv", "need"}));
    EXPECT_EQ(owner->count("model-clear"), 1);
}

// ---------------------------------------------------------------- real figures

TEST(DeviceThreadRealTiming, IdentifiesWithTheInstrumentsOwnFigures)
{
    emu::RqEmulator emulator;
    ASSERT_TRUE(emulator.ok());
    emu::ProfileResponder responder(emulator, emu::profileFor(145));
    emulator.setWirePace(true);
    TRQDeviceInterface device;
    emulator.setPacing(device.FTiming.pacingMs);
    EXPECT_EQ(device.FTiming.readConstantMs, 1500);
    EXPECT_EQ(device.FTiming.idleSleepMs, 100);
    emu::FakeOwner owner(device);
    owner.portName = emulator.portPath();
    owner.Start();
    ASSERT_TRUE(owner.WaitUntil([&] { return owner.count("data") >= 1; }, emu::kEventDeadlineMs));
    EXPECT_EQ(owner.modelText, "RQ32C");
    EXPECT_EQ(device.FLoggerPageCount, 130);
    EXPECT_TRUE(owner.Shutdown());
    // Paced commands kept their distance from the answers before them.
    const auto frames = emulator.frames();
    const auto answers = emulator.answers();
    ASSERT_GE(frames.size(), 3u);
    for (std::size_t i = 1; i < frames.size() && i - 1 < answers.size(); ++i)
        EXPECT_GE(frames[i].timeMs - answers[i - 1].lastWriteMs, 50) << i;
}

} // namespace
