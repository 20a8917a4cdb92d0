// The firmware loader's port connector and I/O unit on a real
// pseudo-terminal (the boot-loader emulator's): the line set up for the boot
// protocol, opening, retrying and closing, the DSR watch (through a stand-in
// for the modem lines, which a pseudo-terminal lacks), and the transfer of
// bytes both ways.
#include "tools/COMConnector.h"
#include "common/TestSupport.h"
#include "tools/IOUnit.h"

#include "BootEmulator.h"
#include "platform/SerialPort.h"
#include "platform/ThreadBase.h"
#include "EventDeadline.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace {

constexpr int kDeadlineMs = emu::kEventDeadlineMs;

bool waitFor(const std::function<bool()>& done)
{
    return PumpedWait(done, kDeadlineMs);
}

// The modem lines as a test sets them; records what the connector did.
class FakeModemLines : public serial::ModemLines {
public:
    serial::ModemResult setDtr(bool on) override
    {
        dtrCalls.push_back(on);
        dtr = on;
        return dtrResult;
    }
    serial::ModemResult setRts(bool on) override
    {
        rts = on;
        ++rtsCalls;
        return serial::ModemResult::Ok;
    }
    serial::ModemResult setBreak(bool) override { return serial::ModemResult::Ok; }
    serial::ModemResult status(unsigned& bits) override
    {
        bits = dsr ? unsigned(serial::msDsr) : 0u;
        return serial::ModemResult::Ok;
    }
    int lastError() const override { return 5; }

    bool dsr = false;
    bool dtr = false;
    bool rts = true;
    int rtsCalls = 0;
    std::vector<bool> dtrCalls;
    serial::ModemResult dtrResult = serial::ModemResult::Ok;
};

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        connector.OnOpen = [this](TComConnector*) { events << QStringLiteral("open"); };
        connector.OnError = [this](TComConnector*) { events << QStringLiteral("error"); };
        connector.OnClose = [this](TComConnector*) { events << QStringLiteral("close"); };
        connector.OnDsrOn = [this](TComConnector*) { events << QStringLiteral("dsr-on"); };
        connector.OnDsrOff = [this](TComConnector*) { events << QStringLiteral("dsr-off"); };
        connector.Resume();
    }
    int count(const QString& e) const { return int(events.count(e)); }
    // True when another program could open the port now.
    bool portFree() const
    {
        serial::SerialPort p;
        return p.open(emulator.portPath());
    }

    emu::BootEmulator emulator;
    TComConnector connector;
    QStringList events;
};

TEST_F(ConnectorTest, OpensTheLineForTheBootProtocol)
{
    connector.SetPortName(emulator.portPath());
    EXPECT_TRUE(events.isEmpty()) << "the open happens in the event loop, not inside the call";
    ASSERT_TRUE(waitFor([&] { return connector.PortOpen(); }));
    const emu::LineInfo line = emulator.lineSettings();
    EXPECT_EQ(line.baud, 38400);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, 'n');
    EXPECT_EQ(line.stopBits, 1);
    EXPECT_TRUE(line.raw);
    // A pseudo-terminal has no modem lines: opened all the same, and DSR is
    // reported on after the open although it is off.
    EXPECT_EQ(events, (QStringList{QStringLiteral("open"), QStringLiteral("dsr-on")}));
    EXPECT_FALSE(connector.FDsrOn);
    EXPECT_FALSE(portFree()) << "the port is held for exclusive use";
}

TEST_F(ConnectorTest, SameNameEmptyNameAndAFreshOpen)
{
    connector.SetPortName(emulator.portPath());
    ASSERT_TRUE(waitFor([&] { return count("open") == 1; }));
    connector.SetPortName(emulator.portPath());
    testsupport::WatchFor(50);
    EXPECT_EQ(count("open"), 1) << "the same name again changes nothing";
    EXPECT_EQ(count("close"), 0);

    connector.SetPortName(QString());
    ASSERT_TRUE(waitFor([&] { return count("close") == 1; }));
    EXPECT_FALSE(connector.PortOpen());
    EXPECT_TRUE(portFree());

    // An empty name and then the same name: closed and opened afresh.
    connector.SetPortName(emulator.portPath());
    ASSERT_TRUE(waitFor([&] { return count("open") == 2; }));
    connector.SetPortName(QString());
    connector.SetPortName(emulator.portPath());
    ASSERT_TRUE(waitFor([&] { return count("open") == 3; }));
    EXPECT_EQ(count("close"), 2);
    connector.Stop();
    EXPECT_EQ(count("close"), 3) << "Stop closes at once";
    EXPECT_TRUE(portFree());
}

TEST_F(ConnectorTest, AMissingPortIsRetriedUntilItAppears)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyUSB-boot"));
    connector.SetPortName(link);
    ASSERT_TRUE(waitFor([&] { return count("error") >= 3; })) << "every 100 ms";
    EXPECT_TRUE(connector.LastError().startsWith(link + QStringLiteral(": "))) << connector.LastError().toStdString();
    EXPECT_FALSE(connector.PortOpen());
    // The adapter is plugged in: the port opens without anything being asked.
    ASSERT_TRUE(QFile::link(emulator.portPath(), link));
    ASSERT_TRUE(waitFor([&] { return connector.PortOpen(); }));
    const int errors = count("error");
    testsupport::WatchFor(250);
    EXPECT_EQ(count("error"), errors) << "no more attempts once open";
}

TEST_F(ConnectorTest, APortInUseOpensWhenReleased)
{
    auto other = std::make_unique<serial::SerialPort>();
    ASSERT_TRUE(other->open(emulator.portPath()));
    connector.SetPortName(emulator.portPath());
    ASSERT_TRUE(waitFor([&] { return count("error") >= 2; }));
    other.reset();
    ASSERT_TRUE(waitFor([&] { return connector.PortOpen(); }));
}

TEST_F(ConnectorTest, DsrWatchAndControlLines)
{
    auto lines = std::make_shared<FakeModemLines>();
    connector.SetModemLines(lines);
    connector.SetPortName(emulator.portPath());
    ASSERT_TRUE(waitFor([&] { return connector.PortOpen(); }));
    EXPECT_TRUE(lines->dtr) << "DTR raised";
    EXPECT_FALSE(lines->rts) << "RTS off";
    EXPECT_EQ(events, (QStringList{QStringLiteral("open"), QStringLiteral("dsr-on")}))
        << "DSR on is reported after the open even while DSR is off";
    lines->dsr = true;
    ASSERT_TRUE(waitFor([&] { return count("dsr-on") == 2; }));
    lines->dsr = false;
    ASSERT_TRUE(waitFor([&] { return count("dsr-off") == 1; }));
    testsupport::WatchFor(100);
    EXPECT_EQ(count("dsr-on"), 2) << "only changes are reported";
    EXPECT_EQ(count("dsr-off"), 1);
    lines->dsr = true;
    ASSERT_TRUE(waitFor([&] { return connector.FDsrOn; }));
    connector.SetPortName(QString());
    ASSERT_TRUE(waitFor([&] { return count("close") == 1; }));
    EXPECT_FALSE(lines->dtr) << "DTR cleared on close";
    EXPECT_EQ(count("dsr-off"), 2) << "DSR goes off with the port";
    EXPECT_EQ(events.indexOf(QStringLiteral("close")), events.size() - 1);
}

TEST_F(ConnectorTest, AFailingModemLineCallStopsTheOpen)
{
    auto lines = std::make_shared<FakeModemLines>();
    lines->dtrResult = serial::ModemResult::Error;
    connector.SetModemLines(lines);
    connector.SetPortName(emulator.portPath());
    ASSERT_TRUE(waitFor([&] { return count("error") >= 2; }));
    EXPECT_EQ(count("open"), 0);
    EXPECT_TRUE(portFree()) << "the half-opened port was closed again";
}

// ---------------------------------------------------------------- the I/O unit

class IoUnitTest : public ConnectorTest {
protected:
    void SetUp() override
    {
        ConnectorTest::SetUp();
        connector.SetPortName(emulator.portPath());
        ASSERT_TRUE(waitFor([&] { return connector.PortOpen(); }));
        unit = std::make_unique<TIOUnit>(connector.FPortHandle);
    }
    void TearDown() override
    {
        unit.reset();
        connector.Stop();
    }
    std::unique_ptr<TIOUnit> unit;
};

TEST_F(IoUnitTest, ReceivedBytesReachTheOwnerInOrder)
{
    QByteArray sent;
    for (int i = 0; i < 1000; ++i)
        sent.append(char(i * 7 + i / 256));
    QByteArray got;
    int calls = 0;
    unit->OnReceive = [&](TIOUnit* sender, std::vector<std::uint8_t>* rx) {
        EXPECT_EQ(sender, unit.get());
        ++calls;
        // The owner takes whole 12-byte pieces and leaves the rest, which
        // the next bytes are appended behind.
        const std::size_t take = rx->size() / 12 * 12;
        got.append(reinterpret_cast<const char*>(rx->data()), qsizetype(take));
        rx->erase(rx->begin(), rx->begin() + qsizetype(take));
    };
    unit->Resume();
    emulator.sendRaw(sent);
    ASSERT_TRUE(waitFor([&] { return got.size() == sent.size() / 12 * 12; }));
    EXPECT_EQ(got, sent.left(got.size()));
    EXPECT_EQ(unit->FRxBuffer.size(), std::size_t(sent.size() % 12));
    EXPECT_GE(calls, 1);
}

TEST_F(IoUnitTest, WritesGoOutOnceAndInOrder)
{
    unit->Resume();
    unit->Write(QByteArray());
    QByteArray expected;
    // Many writes queued at once, some while a write is under way, some of
    // them larger than the pseudo-terminal takes in one go.
    for (int i = 0; i < 300; ++i) {
        const QByteArray part(1 + (i * 37) % 700, char('A' + i % 26));
        expected += part;
        unit->Write(part);
        if (i % 50 == 0)
            PumpedWait([] { return false; }, 1);
    }
    ASSERT_TRUE(emulator.waitUntil([&] { return emulator.received().size() >= expected.size(); }, kDeadlineMs));
    // No byte follows the last one.
    testsupport::WatchFor(50);
    EXPECT_EQ(emulator.received(), expected) << "nothing lost, repeated or reordered";
    EXPECT_EQ(unit->BytesWritten(), std::size_t(expected.size()));
}

TEST_F(IoUnitTest, AZeroWriteIsNeverStarted)
{
    unit->Resume();
    unit->Write(QByteArray());
    testsupport::WatchFor(50);
    EXPECT_EQ(unit->WriteCalls(), 0u);
}

TEST_F(IoUnitTest, StopEndsAtOnceAndDropsWhatComesLater)
{
    int calls = 0;
    unit->OnReceive = [&](TIOUnit*, std::vector<std::uint8_t>*) { ++calls; };
    unit->Resume();
    emulator.sendRaw(QByteArray(40, 'x'));
    ASSERT_TRUE(waitFor([&] { return calls >= 1; }));
    // Bytes on their way when the owner stops.
    emulator.sendRaw(QByteArray(40, 'y'));
    unit->Stop();
    EXPECT_TRUE(unit->Finished());
    const int after = calls;
    testsupport::WatchFor(50);
    EXPECT_EQ(calls, after) << "nothing reaches the owner after Stop";
    // The port closes for good once both have let go.
    unit.reset();
    connector.SetPortName(QString());
    ASSERT_TRUE(waitFor([&] { return !connector.PortOpen(); }));
    EXPECT_TRUE(portFree());
}

TEST_F(IoUnitTest, TheUnitKeepsThePortUntilItEnds)
{
    unit->Resume();
    // The connector lets go first: the descriptor stays valid for the unit.
    connector.SetPortName(QString());
    ASSERT_TRUE(waitFor([&] { return !connector.PortOpen(); }));
    EXPECT_FALSE(portFree());
    unit->Write(QByteArray("late"));
    ASSERT_TRUE(emulator.waitUntil([&] { return emulator.received() == "late"; }, kDeadlineMs));
    unit.reset();
    EXPECT_TRUE(portFree());
}

} // namespace
