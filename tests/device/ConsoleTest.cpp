// The instrument's text console over the emulator: the demodulator switch
// with the configured unlock word (which never shows), a console that is
// silent, one that keeps talking, a port that takes nothing, and a stop in
// the middle of a drain.
#include "DeviceTestSupport.h"
#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqConsole.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "platform/ThreadBase.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using devtest::DeviceFixture;

const QByteArray kWord = "qwerty";

class ConsoleTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        console = std::make_unique<emu::ConsoleResponder>(emulator, kWord);
        device->OnJobDone = [this](int) { ++done; };
    }
    std::array<int, 3> ReadTimeouts() const
    {
        return {device->FComm->TimeoutReadInterval(), device->FComm->TimeoutReadTotalMultiplier(),
                device->FComm->TimeoutReadTotalConstant()};
    }
    // Neither the word nor its bytes anywhere the user can see.
    void ExpectWordNowhere() const
    {
        const QString hex = QString::fromLatin1(QByteArray(kWord).toHex(' ').toUpper());
        for (const QString& line : host.lines) {
            EXPECT_FALSE(line.contains(QString::fromLatin1(kWord))) << line.toStdString();
            EXPECT_FALSE(line.contains(hex)) << line.toStdString();
        }
        for (const QString& s : statuses)
            EXPECT_FALSE(s.contains(QString::fromLatin1(kWord))) << s.toStdString();
        EXPECT_FALSE(device->FStatus.Text.contains(QString::fromLatin1(kWord)));
    }

    std::unique_ptr<emu::ConsoleResponder> console;
    int done = 0;
};

TEST_F(ConsoleTest, DemodulatorIsSwitchedWithTheConfiguredWordThatNeverShows)
{
    struct Case {
        void (TRQDeviceInterface::*request)();
        const char* mode;
    };
    for (const Case& c : {Case{&TRQDeviceInterface::SetDemodDvbT, "dvb-t"},
                          Case{&TRQDeviceInterface::SetDemodDvbC, "dvb-c"}}) {
        SCOPED_TRACE(c.mode);
        emulator.clearRecords();
        host.lines.clear();
        const std::array<int, 3> before = ReadTimeouts();
        const int doneBefore = done;
        device->FRequest.ConsoleUnlockWord = kWord;
        (device.get()->*c.request)();
        EXPECT_EQ(done, doneBefore + 1);
        ASSERT_TRUE(PumpedWait([&] { return console->demodMode() == QByteArray(c.mode); }, emu::kEventDeadlineMs));
        EXPECT_EQ(emulator.unframedBytes(), kWord + " on\n\rset demod " + c.mode + "\n\r");
        EXPECT_TRUE(emulator.frames().empty());
        EXPECT_EQ(ReadTimeouts(), before);
        ASSERT_EQ(host.lines.size(), 2);
        EXPECT_EQ(host.lines[0], "Send string command: 2A 2A 2A 2A 2A 2A 20 6F 6E 0A 0D ");
        EXPECT_EQ(host.lines[1], "Send string command: " +
                                     QString::fromLatin1(QByteArray("set demod ") + c.mode + "\n\r").toUtf8().toHex(' ').toUpper() +
                                     " ");
        EXPECT_EQ(device->FFailCount, 0);
    }
    ExpectWordNowhere();
}

// Without a usable word nothing goes to the instrument, and the status says why.
TEST_F(ConsoleTest, WithoutAUsableWordNothingIsSent)
{
    for (const QByteArray& word : {QByteArray(), QByteArray("Qwerty"), QByteArray("qwert"), QByteArray("qwertyu"),
                                   QByteArray("qwe ty"), QByteArray("qwert1")}) {
        const int doneBefore = done;
        device->FRequest.ConsoleUnlockWord = word;
        device->SetDemodDvbC();
        EXPECT_EQ(device->FStatus.Text, "The console unlock word is not configured") << word.constData();
        EXPECT_EQ(done, doneBefore + 1) << word.constData();
    }
    EXPECT_TRUE(emulator.unframedBytes().isEmpty());
    EXPECT_TRUE(console->demodMode().isEmpty());
    EXPECT_TRUE(host.lines.isEmpty());
}

// A word the instrument does not know: the lines go out, the console refuses
// the switch, and for the program that is no failure.
TEST_F(ConsoleTest, WrongWordIsRefusedByTheConsoleNotByTheLink)
{
    device->FRequest.ConsoleUnlockWord = "abcdef";
    device->SetDemodDvbT();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(console->demodMode().isEmpty());
    ASSERT_TRUE(PumpedWait([&] { return console->refused() == 1; }, emu::kEventDeadlineMs));
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(host.lines[0], "Send string command: 2A 2A 2A 2A 2A 2A 20 6F 6E 0A 0D ");
}

TEST_F(ConsoleTest, SilentConsoleIsNoFailure)
{
    console->setSilent(true);
    const std::array<int, 3> before = ReadTimeouts();
    device->FRequest.ConsoleUnlockWord = kWord;
    device->SetDemodDvbC();
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(PumpedWait([&] { return console->demodMode() == "dvb-c"; }, emu::kEventDeadlineMs));
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(ReadTimeouts(), before);
}

// A console that never stops talking: the drain ends at its deadline, and
// the time-outs are the port's own again.
TEST_F(ConsoleTest, ConsoleThatKeepsTalkingIsDrainedOnlyUntilTheDeadline)
{
    device->FTiming.consoleDrainMs = 300;
    console->setBabble(true);
    const std::array<int, 3> before = ReadTimeouts();
    device->SendConsoleCommand("hello\n\r");
    ASSERT_TRUE(PumpedWait([&] { return console->lines().size() == 1; }, emu::kEventDeadlineMs));
    EXPECT_EQ(ReadTimeouts(), before);
    EXPECT_EQ(device->FFailCount, 0);
    console->setBabble(false);
}

TEST_F(ConsoleTest, EmptyTextWritesNothingButIsLoggedAndDrained)
{
    const std::array<int, 3> before = ReadTimeouts();
    device->SendConsoleCommand(QByteArray());
    EXPECT_TRUE(emulator.unframedBytes().isEmpty());
    EXPECT_EQ(host.lines, QStringList{"Send string command: "});
    EXPECT_EQ(device->FFailCount, 0);
    EXPECT_EQ(ReadTimeouts(), before);
}

// A port that takes no byte: both lines fail through the common failure
// path, with the word masked in the status line and the traffic list.
TEST_F(ConsoleTest, ShortWriteFailsWithTheLineMasked)
{
    device->FComm->Disconnect();
    device->FRequest.ConsoleUnlockWord = kWord;
    device->SetDemodDvbC();
    EXPECT_EQ(host.lines, QStringList({"Loss of contact ****** on", "Loss of contact set demod dvb-c"}));
    EXPECT_EQ(statuses, QStringList({"Loss of contact ****** on", "Loss of contact set demod dvb-c"}));
    EXPECT_EQ(device->FFailCount, 2);
    EXPECT_EQ(done, 1);
    ExpectWordNowhere();
}

TEST_F(ConsoleTest, MaskReplacesEveryOccurrenceOfTheWord)
{
    EXPECT_EQ(TRQDeviceInterface::MaskConsoleLine("qwerty on\n\r", "qwerty"), "****** on\n\r");
    EXPECT_EQ(TRQDeviceInterface::MaskConsoleLine("qwertyqwerty", "qwerty"), "************");
    EXPECT_EQ(TRQDeviceInterface::MaskConsoleLine("set demod dvb-c\n\r", "qwerty"), "set demod dvb-c\n\r");
    EXPECT_EQ(TRQDeviceInterface::MaskConsoleLine("abc", ""), "abc");
}

TEST_F(ConsoleTest, StopBeforeALineSendsNothing)
{
    device->RequestStop();
    EXPECT_THROW(device->SendConsoleCommand("hello\n\r"), EAbort);
    EXPECT_TRUE(emulator.unframedBytes().isEmpty());
    device->FStopRequested = false;
}

// ---------------------------------------------------------------- through the loop

class ConsoleThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok());
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(145));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        console = std::make_unique<emu::ConsoleResponder>(emulator, kWord);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(2000));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.portPath();
        // The owner copies the word into the request, as the main window does.
        owner->onRequest = [](TDeviceRequestBlock* b) { b->ConsoleUnlockWord = kWord; };
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->count("data") >= 1; }));
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
    }
    void TearDown() override
    {
        EXPECT_TRUE(owner->Shutdown());
        EXPECT_FALSE(owner->offUiThread);
        owner.reset();
        device.reset();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::ConsoleResponder> console;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

// Request 39 through the loop; afterwards the port reads with the loop's
// own time-outs again.
TEST_F(ConsoleThread, RequestLeavesTheLoopsReadTimeouts)
{
    std::array<int, 3> after{};
    bool finished = false;
    owner->onJobDone = [&](int) {
        if (device->FRequest.Code != drDemodDvbC)
            return;
        after = {device->FComm->TimeoutReadInterval(), device->FComm->TimeoutReadTotalMultiplier(),
                 device->FComm->TimeoutReadTotalConstant()};
        owner->SetStandingRequest(drIdle);
        finished = true;
    };
    owner->SetStandingRequest(drDemodDvbC);
    ASSERT_TRUE(owner->WaitUntil([&] { return finished && console->demodMode() == "dvb-c"; }));
    const Timing t = emu::FastTiming(2000);
    EXPECT_EQ(after, (std::array<int, 3>{t.readIntervalMs, t.readMultiplierMs, t.readConstantMs}));
}

// The user stops while the console keeps talking: the thread ends at once
// instead of draining to the end.
TEST_F(ConsoleThread, StopWhileTheConsoleKeepsTalking)
{
    // Set inside a call of the thread, so the thread reads it after it.
    owner->onRequest = [this](TDeviceRequestBlock* b) {
        b->ConsoleUnlockWord = kWord;
        device->FTiming.consoleDrainMs = 600000;
    };
    console->setBabble(true);
    owner->SetStandingRequest(drDemodDvbT);
    ASSERT_TRUE(owner->WaitUntil([&] { return !console->lines().isEmpty(); }));
    EXPECT_TRUE(owner->Shutdown());
    console->setBabble(false);
}

} // namespace
