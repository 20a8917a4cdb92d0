#include "DeviceTestSupport.h"

#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/SerialComm.h"
#include "common/TestSupport.h"
#include "platform/Language.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <sys/resource.h>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using devtest::answerWith;

// The port object is set up but left closed, so that a test can change its settings first or check
// the behaviour of a closed port.
class SerialCommTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without a working pseudo-terminal.
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        comm.SetPortName(emulator.portPath());
        comm.SetTimeoutReadInterval(100);
        comm.SetTimeoutReadTotalMultiplier(2);
        comm.SetTimeoutReadTotalConstant(1000);
        comm.SetTimeoutWriteTotalMultiplier(2);
        comm.SetTimeoutWriteTotalConstant(200);
        // Both callbacks check that the sender is the fixture's own object and count the calls, so
        // a test can tell one event from none or from two.
        comm.OnConnect = [this](TSerialComm* s) { EXPECT_EQ(s, &comm); ++connects; };
        comm.OnDisconnect = [this](TSerialComm* s) { EXPECT_EQ(s, &comm); ++disconnects; };
    }

    // Sends the device state request, so the emulator answers it.
    void request()
    {
        // The last byte is the XOR of the bytes between 0x55 and itself: 01 ^ 02 ^ 00 ^ 11 = 12.
        const QByteArray frame = QByteArray::fromHex("550102001112");
        ASSERT_EQ(comm.Write(frame.constData(), unsigned(frame.size())), unsigned(frame.size()));
    }

    // Declared before the port object, so it is destroyed after it and the pseudo-terminal still
    // exists when the port object goes.
    emu::RqEmulator emulator;
    TSerialComm comm;
    int connects = 0;
    int disconnects = 0;
};

TEST_F(SerialCommTest, ProgramSetsRaw19200EightNoneOne)
{
    comm.Connect();
    const emu::LineInfo line = emulator.lineSettings();
    EXPECT_EQ(line.baud, 19200);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, 'n');
    EXPECT_EQ(line.stopBits, 1);
    EXPECT_TRUE(line.raw);
    // A pseudo-terminal has no modem lines: that is no reason to fail.
    EXPECT_TRUE(comm.Connected());
    EXPECT_TRUE(comm.NoModemLines());
}

TEST_F(SerialCommTest, SerialModeTwoGivesTwoStopBits)
{
    // The device interface makes its own port object from the serial mode, so the mode is set
    // before CreateComm. The fixture's object stays closed here, because the port cannot be open
    // twice.
    TRQDeviceInterface device(devtest::fastTiming());
    device.FSerialMode = 2;
    device.CreateComm();
    device.FComm->SetPortName(emulator.portPath());
    device.FComm->Connect();
    const emu::LineInfo line = emulator.lineSettings();
    EXPECT_EQ(line.baud, 19200);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, 'n');
    EXPECT_EQ(line.stopBits, 2);
}

// Speed and stop bits both differ from the 19200 and 1 that Connect sets, so the values read back
// can only come from the new string.
TEST_F(SerialCommTest, SetupChangeOnAnOpenPortAppliesAtOnce)
{
    comm.Connect();
    // A pseudo-terminal keeps only speed and stop bits (always 8N).
    comm.SetSetupString("9600,n,8,2");
    const emu::LineInfo line = emulator.lineSettings();
    EXPECT_EQ(line.baud, 9600);
    EXPECT_EQ(line.stopBits, 2);
}

TEST_F(SerialCommTest, BadSetupOnAnOpenPortClosesIt)
{
    comm.Connect();
    // Set to true so that the check below shows that closing the port clears it.
    LinkAlive = true;
    // Caught by hand and not with EXPECT_THROW because the text is compared too. FAIL leaves the
    // test if the setter returns normally.
    try {
        comm.SetSetupString("19200,x,8,1");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.text(), QString("SerialComm build DCB error, code %1").arg(EINVAL));
    }
    EXPECT_FALSE(comm.Connected());
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(disconnects, 1);
}

// On a closed port the setter takes the bad string without complaint, and the error comes from
// Connect. No connect event fires, and a corrected string is enough to open the port afterwards.
TEST_F(SerialCommTest, BadSetupAtConnectLeavesThePortClosed)
{
    comm.SetSetupString("19200,n,9,1");
    EXPECT_THROW(comm.Connect(), EInOutError);
    EXPECT_FALSE(comm.Connected());
    EXPECT_EQ(connects, 0);
    comm.SetSetupString("19200,n,8,1");
    comm.Connect();
    EXPECT_TRUE(comm.Connected());
}

TEST_F(SerialCommTest, MissingPortRaisesOpenErrorWithTheSystemCode)
{
    // A fresh temporary directory is empty, so the port is missing on every machine, whatever
    // serial adapters are plugged in. The error then carries ENOENT, which is 2 on Linux.
    QTemporaryDir dir;
    comm.SetPortName(dir.filePath("ttyUSB9"));
    try {
        comm.Connect();
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.text(), QString("SerialComm open port error, %1").arg(ENOENT));
    }
    EXPECT_FALSE(comm.Connected());
    EXPECT_EQ(connects, 0);
}

// The second object gets EBUSY as long as the first one holds the port. Once the first
// disconnects, the same object opens it without being set up again.
TEST_F(SerialCommTest, PortInUseCannotBeOpenedTwice)
{
    comm.Connect();
    TSerialComm second;
    second.SetPortName(emulator.portPath());
    try {
        second.Connect();
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.text(), QString("SerialComm open port error, %1").arg(EBUSY));
    }
    comm.Disconnect();
    second.Connect();
    EXPECT_TRUE(second.Connected());
}

// SetConnected takes the same path as Connect and Disconnect as far as events go: asking for the
// state the port is already in fires nothing.
TEST_F(SerialCommTest, ConnectAndDisconnectTwiceFireOnce)
{
    comm.Connect();
    comm.Connect();
    comm.SetConnected(true);
    EXPECT_EQ(connects, 1);
    comm.Disconnect();
    comm.Disconnect();
    comm.SetConnected(false);
    EXPECT_EQ(disconnects, 1);
}

// Setting the same name on an open port leaves the connection alone. A different name closes the
// old port and opens the new one within the setter, which gives one more event of each kind.
TEST_F(SerialCommTest, PortNameChangeReopensOnlyWhenTheNameDiffers)
{
    comm.Connect();
    comm.SetPortName(emulator.portPath());
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(disconnects, 0);

    emu::RqEmulator other;
    ASSERT_TRUE(other.ok());
    comm.SetPortName(other.portPath());
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(comm.Connected());
    // The new port is the one in use.
    other.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith("\x01\x02\x03"); });
    request();
    // Three data bytes travel in a frame of nine, six more than the data. The handler is set only
    // on the second emulator, so a full count proves that the request went there.
    uint8_t buf[9];
    EXPECT_EQ(comm.Read(buf, 9), 9u);
}

TEST_F(SerialCommTest, ReadOfNothingGivesZeroAndZeroedBytesAndLeavesTheFlags)
{
    comm.Connect();
    LinkAlive = false;
    // False and -1 are values a complete read would change to true and 2, so finding them
    // unchanged shows that an empty read touches neither.
    FailureLimit = -1;
    uint8_t buf[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(comm.Read(buf, 6), 0u);
    // Only the first four bytes are cleared when nothing arrives; 5 and 6 keep their old values. A
    // caller has to go by the count and not by the buffer.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 6), QByteArray::fromHex("000000000506"));
    EXPECT_FALSE(LinkAlive);
    EXPECT_EQ(FailureLimit, -1);
    // The limit is a global that the fixture does not reset, so the test puts back 2 for those
    // that follow.
    FailureLimit = 2;
}

// Reading the full count is what marks the link alive and brings the limit from -1 back to 2. The
// short and empty reads in the neighbouring tests do not set LinkAlive.
TEST_F(SerialCommTest, CompleteReadSetsLinkAliveAndRestoresTheLimit)
{
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith("\x01\x02\x03"); });
    comm.Connect();
    LinkAlive = false;
    FailureLimit = -1;
    request();
    uint8_t buf[9];
    EXPECT_EQ(comm.Read(buf, 9), 9u);
    EXPECT_TRUE(LinkAlive);
    EXPECT_EQ(FailureLimit, 2);
}

TEST_F(SerialCommTest, AnswerInTwoPartsIsJoinedBySecondPhase)
{
    // The interval limit ends the first transfer after six bytes; the rest
    // comes well inside the limit of the second phase.
    comm.SetTimeoutReadInterval(50);
    comm.SetTimeoutReadTotalConstant(1500);
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith("\x0A\x0B\x0C\x0D"); });
    // The pause of 300 ms after byte 6 is longer than the 50 ms interval, so the first transfer
    // ends there. Four bytes are missing, which gives the second phase 4 x 2 + 1500 = 1508 ms,
    // well above the pause.
    emulator.setFault(dcDeviceState, {emu::FaultKind::PauseMidAnswer, 6, 300});
    comm.Connect();
    LinkAlive = false;
    FailureLimit = -1;
    request();
    uint8_t buf[10];
    ASSERT_EQ(comm.Read(buf, 10), 10u);
    const QByteArray expected = emu::RqEmulator::Encode(*answerWith("\x0A\x0B\x0C\x0D"));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), 10), expected);
    EXPECT_TRUE(LinkAlive);
    EXPECT_EQ(FailureLimit, 2);
}

// Six of the nine bytes come. The read returns that count without raising, and the link is not
// marked alive because the answer is incomplete.
TEST_F(SerialCommTest, ShortAnswerGivesTheCountReceived)
{
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith("\x01\x02\x03"); });
    emulator.setFault(dcDeviceState, {emu::FaultKind::CutData, 2});
    comm.Connect();
    LinkAlive = false;
    request();
    uint8_t buf[9];
    EXPECT_EQ(comm.Read(buf, 9), 6u);
    EXPECT_FALSE(LinkAlive);
}

// An answer cut short: the rest never comes. Its second phase would allow
// (missing bytes) x multiplier + constant, about 50 s with the meter's
// multiplier for a spectrum block; a line quiet for the read constant ends
// it, and so does an answer nobody waits for any more.
struct CutAnswerCase {
    // Also used as the suffix of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    int constantMs;     // the read constant: how long the line may be quiet
    bool cancelled;     // the rest-cancel event is signalled
};

// The test framework finds this by its signature and prints the case's name in messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const CutAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutAnswer : public SerialCommTest, public ::testing::WithParamInterface<CutAnswerCase> {};

// The read asks for 258 bytes and gets 6, so 252 are missing. With the multiplier of 200 that
// alone allows 252 x 200 = 50,400 ms, and the constant comes on top.
TEST_P(CutAnswer, SecondPhaseEndsLongBeforeItsLimit)
{
    const CutAnswerCase& c = GetParam();
    auto cancel = std::make_shared<serial::WakeEvent>();
    comm.SetRestCancelEvent(cancel);
    comm.SetTimeoutReadInterval(50);
    comm.SetTimeoutReadTotalMultiplier(200);
    comm.SetTimeoutReadTotalConstant(c.constantMs);
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith(QByteArray(252, '\x11')); });
    emulator.setFault(dcDeviceState, {emu::FaultKind::CutData, 2});
    comm.Connect();
    // Signalled before the request is even sent, and still the six bytes are read: this event cuts
    // short only the wait for the rest, not the first transfer.
    if (c.cancelled)
        cancel->signal();
    LinkAlive = false;
    request();
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> buf(258);
    EXPECT_EQ(comm.Read(buf.data(), unsigned(buf.size())), 6u);
    // Far below the 50 s of the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(LinkAlive);
}

// In the first case the event stays silent and 300 ms of quiet end the read. In the second the
// quiet limit of 60 s lies beyond the 20 s bound, so only the event can end it in time.
INSTANTIATE_TEST_SUITE_P(Rest, CutAnswer,
                         ::testing::Values(CutAnswerCase{"QuietLine", 300, false},
                                           CutAnswerCase{"AnswerNoLongerWanted", 60000, true}),
                         [](const ::testing::TestParamInfo<CutAnswerCase>& i) { return std::string(i.param.name); });

TEST_F(SerialCommTest, RestThatKeepsComingIsReadToItsEnd)
{
    // Bytes that flow in pieces with short gaps are all read, whatever the
    // number of pieces: the quiet limit starts again with every piece.
    comm.SetTimeoutReadInterval(20);
    // The pause of 200 ms is longer than the 20 ms interval, so the read goes into its second
    // phase, but shorter than the 1500 ms of quiet that would end it.
    comm.SetTimeoutReadTotalMultiplier(200);
    comm.SetTimeoutReadTotalConstant(1500);
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith(QByteArray(60, '\x22')); });
    emulator.setFault(dcDeviceState, {emu::FaultKind::PauseMidAnswer, 6, 200});
    comm.Connect();
    request();
    std::vector<uint8_t> buf(66);
    EXPECT_EQ(comm.Read(buf.data(), unsigned(buf.size())), 66u);
}

// One byte of the eleven is read to make sure the data has arrived. Purging before that could find
// an empty queue and prove nothing.
TEST_F(SerialCommTest, PurgeDiscardsWhatWasReceived)
{
    comm.Connect();
    // The meter writes the stray bytes at once: when the first has come, the
    // rest wait in the input queue.
    emulator.sendRaw("stray bytes");
    comm.SetTimeoutReadTotalConstant(emu::kEventDeadlineMs);
    uint8_t first = 0;
    ASSERT_EQ(comm.Read(&first, 1), 1u);
    EXPECT_EQ(first, 's');
    comm.Purge(pfRxClear);
    // Nothing more comes: a short read shows that nothing is left.
    comm.SetTimeoutReadTotalConstant(200);
    uint8_t buf[4];
    EXPECT_EQ(comm.Read(buf, 1), 0u);
}

// A purge of a closed port raises, unlike Read and Write, which just return 0 there.
TEST_F(SerialCommTest, PurgeOfAClosedPortRaises)
{
    try {
        comm.Purge(pfRxClear);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.text(), QString("Serial port purge error, code %1").arg(EBADF));
    }
}

// The hang-up is noticed by the read and remembered in HungUp until Disconnect clears it. Both
// limits are 60 s, so finishing within 20 s cannot be the work of a time-out.
TEST_F(SerialCommTest, HangUpEndsReadAndWriteAtOnce)
{
    comm.SetTimeoutReadTotalConstant(60000);
    comm.SetTimeoutWriteTotalConstant(60000);
    comm.Connect();
    emulator.hangUp();
    const auto start = std::chrono::steady_clock::now();
    uint8_t buf[4];
    EXPECT_EQ(comm.Read(buf, 4), 0u);
    EXPECT_TRUE(comm.HungUp());
    EXPECT_EQ(comm.Write("\x55", 1), 0u);
    // Far below the time-out: the hang-up, not the clock, ended both.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    comm.Disconnect();
    EXPECT_FALSE(comm.HungUp());
}

// Between two exchanges: waiting input is no hang-up, a device gone is one,
// seen without a transfer.
TEST_F(SerialCommTest, AHangUpIsSeenWithoutATransfer)
{
    // A closed port does not count as hung up, neither before the first Connect nor after the
    // Disconnect at the end.
    EXPECT_FALSE(comm.CheckHangUp());
    comm.Connect();
    EXPECT_FALSE(comm.CheckHangUp());
    emulator.sendRaw("stray");
    comm.SetTimeoutReadTotalConstant(emu::kEventDeadlineMs);
    uint8_t first = 0;
    ASSERT_EQ(comm.Read(&first, 1), 1u);
    // Four of the five stray bytes are still waiting here, which must not be taken for a hang-up.
    EXPECT_FALSE(comm.CheckHangUp());
    EXPECT_FALSE(comm.HungUp());
    emulator.hangUp();
    // The check does more than report: it also sets the state that HungUp returns, with no read or
    // write in between.
    EXPECT_TRUE(comm.CheckHangUp());
    EXPECT_TRUE(comm.HungUp());
    comm.Disconnect();
    EXPECT_FALSE(comm.CheckHangUp());
}

TEST_F(SerialCommTest, WakeEventEndsALongReadAtOnce)
{
    auto wake = std::make_shared<serial::WakeEvent>();
    comm.SetWakeEvent(wake);
    comm.SetTimeoutReadTotalConstant(60000);
    comm.Connect();
    // Between here and the join only EXPECT checks are used. An ASSERT that failed would leave the
    // test with the thread still joinable, and its destructor would end the whole program.
    std::thread stopper([&] {
        // Mostly the read has begun by then; a wake-up that comes first
        // ends the read at once as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wake->signal();
    });
    const auto start = std::chrono::steady_clock::now();
    uint8_t buf[4];
    EXPECT_EQ(comm.Read(buf, 4), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    stopper.join();
}

// An answer at the line's pace: once its bytes flow, the rest is left to
// gather for the time it needs on the line, so that reading it wakes the
// thread a few times, not once a byte (a sweep is 15,000 bytes).
TEST_F(SerialCommTest, AnAnswerAtTheLinesPaceWakesTheReaderAFewTimes)
{
    comm.SetTimeoutReadTotalConstant(emu::kEventDeadlineMs);
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith(QByteArray(600, '\x33')); });
    emulator.setWirePace(true);
    comm.Connect();
    request();
    std::vector<uint8_t> buf(606);
    // RUSAGE_THREAD counts only the calling thread, so the emulator's own activity does not
    // disturb the figure. Each time the reader blocks adds a voluntary context switch; waking for
    // every byte would give about 600 of them, against the 60 allowed.
    rusage before{};
    ASSERT_EQ(getrusage(RUSAGE_THREAD, &before), 0);
    ASSERT_EQ(comm.Read(buf.data(), unsigned(buf.size())), 606u);
    rusage after{};
    ASSERT_EQ(getrusage(RUSAGE_THREAD, &after), 0);
    // The last data byte: 600 data bytes make a frame of 606, and the byte after this one is the
    // check byte.
    EXPECT_EQ(buf[604], 0x33);
    EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 60);
}

// While the rest of an answer gathers, a stop still ends the read at once.
TEST_F(SerialCommTest, WakeEventEndsAReadWhoseRestGathers)
{
    auto wake = std::make_shared<serial::WakeEvent>();
    comm.SetWakeEvent(wake);
    // Both limits lie far beyond the 20 s bound, so neither the total time nor the silence after
    // the answer can end this read before the stop does.
    comm.SetTimeoutReadTotalConstant(120000);
    comm.SetTimeoutReadInterval(60000);
    emulator.setHandler(dcDeviceState, [](const emu::Request&) { return answerWith(QByteArray(600, '\x33')); });
    emulator.setWirePace(true);
    comm.Connect();
    request();
    // A count far beyond the answer: the rest would gather for half a minute.
    std::vector<uint8_t> buf(60000);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wake->signal();
    });
    const auto start = std::chrono::steady_clock::now();
    const unsigned got = comm.Read(buf.data(), unsigned(buf.size()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The bytes received before the stop are returned and not thrown away. The count stays below
    // the 60000 asked for, since the answer has only 606.
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, 60000u);
    stopper.join();
}

TEST_F(SerialCommTest, WriteSendsTheWholeFrame)
{
    comm.Connect();
    const QByteArray frame = QByteArray::fromHex("55010300120515");
    EXPECT_EQ(comm.Write(frame.constData(), unsigned(frame.size())), 7u);
    // The write returning does not mean that the emulator has taken the frame in, so the test
    // waits for it. The ASSERT also keeps the index below from reaching into an empty list.
    ASSERT_TRUE(emulator.waitForFrames(1, emu::kEventDeadlineMs));
    EXPECT_EQ(emulator.frames()[0].raw, frame);
    EXPECT_TRUE(emulator.frames()[0].checkOk);
    EXPECT_EQ(emulator.frames()[0].params, QByteArray("\x05", 1));
}

// Neither transfer raises on a closed port. The read still clears the start of the buffer, so the
// 9 in the first byte turns to 0.
TEST_F(SerialCommTest, TransfersOnAClosedPortDoNothing)
{
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(comm.Read(buf, 4), 0u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(comm.Write("\x55", 1), 0u);
}

// ---------------------------------------------------------------- modem lines

class FakeModemLines : public serial::ModemLines {
public:
    // The state and the call are recorded whatever result is returned, so a test that makes the
    // call fail can still see that it was made.
    serial::ModemResult setDtr(bool on) override { dtr = on; calls << QString("dtr %1").arg(on); return result; }
    serial::ModemResult setRts(bool on) override { rts = on; calls << QString("rts %1").arg(on); return result; }
    serial::ModemResult setBreak(bool on) override { brk = on; calls << QString("break %1").arg(on); return result; }
    serial::ModemResult status(unsigned& bits) override
    {
        ++statusCalls;
        // The call is counted first, so with dsrAfter at 3 the calls 1 to 3 report CTS alone and
        // the fourth is the first to add DSR.
        bits = (statusCalls > dsrAfter ? serial::msDsr : 0u) | serial::msCts;
        return serial::ModemResult::Ok;
    }
    int lastError() const override { return EIO; }

    // Returned by the three setters only; status reports Ok regardless of it.
    serial::ModemResult result = serial::ModemResult::Ok;
    bool dtr = false, rts = false, brk = false;
    int statusCalls = 0;
    // High enough that DSR stays off unless a test lowers it.
    int dsrAfter = 1000000;
    QStringList calls;
};

TEST_F(SerialCommTest, DtrIsRaisedWhileThePortIsOpen)
{
    auto lines = std::make_shared<FakeModemLines>();
    comm.SetModemLines(lines);
    comm.Connect();
    EXPECT_TRUE(lines->dtr);
    EXPECT_FALSE(comm.NoModemLines());
    comm.Disconnect();
    EXPECT_FALSE(lines->dtr);
    // The exact list matters: opening and closing drive DTR once each and leave RTS and break
    // alone.
    EXPECT_EQ(lines->calls, QStringList({"dtr 1", "dtr 0"}));
}

// A port on which DTR cannot be raised counts as not connected: Connect raises with the code from
// lastError, the port is closed and no connect event fires.
TEST_F(SerialCommTest, FailedDtrClosesThePortAgain)
{
    auto lines = std::make_shared<FakeModemLines>();
    lines->result = serial::ModemResult::Error;
    comm.SetModemLines(lines);
    try {
        comm.Connect();
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.text(), QString("SerialComm raise DTR error, %1").arg(EIO));
    }
    EXPECT_FALSE(comm.Connected());
    EXPECT_EQ(connects, 0);
    // The port is free again.
    comm.SetModemLines(nullptr);
    comm.Connect();
    EXPECT_TRUE(comm.Connected());
}

// NoModemLines is a result of its own and not an error. Connect goes on and only remembers it,
// where Error would close the port.
TEST_F(SerialCommTest, PortWithoutModemLinesStillOpens)
{
    auto lines = std::make_shared<FakeModemLines>();
    lines->result = serial::ModemResult::NoModemLines;
    comm.SetModemLines(lines);
    comm.Connect();
    EXPECT_TRUE(comm.Connected());
    EXPECT_TRUE(comm.NoModemLines());
}

TEST_F(SerialCommTest, EscapeDrivesTheModemLines)
{
    auto lines = std::make_shared<FakeModemLines>();
    comm.SetModemLines(lines);
    comm.Connect();
    // Connect has already recorded its "dtr 1", which would otherwise head the list compared
    // below.
    lines->calls.clear();
    EXPECT_NE(comm.Escape(EscapeFunc::SetRts), 0);
    EXPECT_NE(comm.Escape(EscapeFunc::ClrDtr), 0);
    EXPECT_NE(comm.Escape(EscapeFunc::SetBreak), 0);
    EXPECT_NE(comm.Escape(EscapeFunc::ClrBreak), 0);
    EXPECT_EQ(lines->calls, QStringList({"rts 1", "dtr 0", "break 1", "break 0"}));
    lines->result = serial::ModemResult::Error;
    try {
        comm.Escape(EscapeFunc::SetDtr);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        // Here the text is the bare system message for the code, without the prefix that the
        // errors from Connect carry.
        EXPECT_EQ(e.text(), QString::fromLocal8Bit(std::strerror(EIO)));
    }
    EXPECT_THROW(comm.Escape(EscapeFunc::ResetDev), EInOutError);
}

TEST(ModemLines, WaitSeesTheDsrChange)
{
    FakeModemLines lines;
    lines.dsrAfter = 3;
    unsigned bits = 0;
    EXPECT_EQ(serial::waitModemChange(lines, serial::msDsr, 10000, nullptr, bits), serial::ModemResult::Ok);
    EXPECT_TRUE(bits & serial::msDsr);
    // Three status calls without DSR and the fourth with it: the wait returns on the first call
    // that shows the change and does not poll again.
    EXPECT_EQ(lines.statusCalls, 4);
}

// A wait that is woken also returns Ok, so the result alone does not tell whether the line
// changed. The caller has to look at the bits, where DSR is still off.
TEST(ModemLines, WaitEndsOnWakeEvent)
{
    FakeModemLines lines;
    serial::WakeEvent wake;
    wake.signal();
    unsigned bits = 0;
    EXPECT_EQ(serial::waitModemChange(lines, serial::msDsr, 60000, &wake, bits), serial::ModemResult::Ok);
    EXPECT_FALSE(bits & serial::msDsr);
}

// Uses the port class directly. It reports the absence of modem lines for reading and for setting
// alike, and this is the result that lets the fixture's Connect succeed on a pseudo-terminal.
TEST(ModemLines, PseudoTerminalReportsNoModemLines)
{
    emu::RqEmulator emulator;
    ASSERT_TRUE(emulator.ok());
    serial::SerialPort port;
    ASSERT_TRUE(port.open(emulator.portPath()));
    unsigned bits = 0;
    EXPECT_EQ(port.status(bits), serial::ModemResult::NoModemLines);
    EXPECT_EQ(port.setDtr(true), serial::ModemResult::NoModemLines);
}

} // namespace

namespace {

TEST(SerialCommTexts, ErrorTextsAreTranslatedWithTheirCode)
{
    LoadLanguage(testsupport::binDir() + "/Locale", "ru");
    QTemporaryDir dir;
    TSerialComm comm;
    comm.SetPortName(dir.filePath("ttyUSB9"));
    try {
        comm.Connect();
        // ADD_FAILURE and not FAIL, which would return at once and skip the reset of the language
        // at the end.
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.text(), QString::fromUtf8("Ошибка открытия порта SerialComm, %1").arg(ENOENT));
    }
    EXPECT_EQ(TranslateText("Loss of contact, it is received"), QString::fromUtf8("Потеря связи, получено"));
    // No fixture undoes the loaded table, and other tests compare the English texts, so it is
    // taken out again here.
    SetLanguageTable(QString(), nullptr);
}

} // namespace
