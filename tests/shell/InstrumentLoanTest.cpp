// The hand-over routine: what it takes and gives back for the terms of each
// command, on every way out, and with the real device thread against the
// emulator a test borrower that serves its slots while the owner's handlers
// are out of them.
#include "shell/InstrumentLoan.h"

#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ThreadBase.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <ostream>
#include <stdexcept>

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// An owner of the instrument that records what the routine asks of it. With
// a running device thread its handlers identify the instrument and then hand
// out the standing request, as the main window does.
class TestOwner : public TInstrumentOwner, public TDeviceHost {
public:
    explicit TestOwner(TRQDeviceInterface& device) : m_device(device)
    {
        m_device.SetHost(this);
        InstallOwn(slotNeedRequest | slotJobDone);
    }
    ~TestOwner() override
    {
        m_device.OnNeedRequest = nullptr;
        m_device.OnJobDone = nullptr;
        if (m_device.Started()) {
            m_device.RequestStop();
            while (m_device.Parked())
                m_device.ReleasePause();
            m_device.Terminate();
            m_device.WaitFor(emu::kEventDeadlineMs);
        }
        m_device.SetHost(nullptr);
    }

    // ---- TInstrumentOwner
    TRQDeviceInterface* Device() const override { return &m_device; }
    int StandingRequest() const override { return standing; }
    void SetStandingRequest(int code) override
    {
        standing = code;
        ++changes;
        events << QStringLiteral("standing:%1").arg(code);
    }
    unsigned StandingChanges() const override { return changes; }
    void WaitRequestTaken(unsigned timeoutMs) override
    {
        events << QStringLiteral("wait");
        standing = 0;
        ++changes;
        if (!m_device.Started() || !LinkAlive)
            return;
        const unsigned mark = m_device.RequestsTaken();
        PumpedWait([&] { return m_device.RequestsTaken() != mark && m_device.FRequest.Code.load() == 0; },
                   int(timeoutMs));
    }
    void ReinstallHandlers(TDeviceSlots which) override
    {
        events << QStringLiteral("reinstall:%1").arg(which);
        InstallOwn(which);
    }
    void ApplyBand() override { events << QStringLiteral("band"); }
    void StopScanning() override
    {
        events << QStringLiteral("stop");
        standing = 0;
    }
    void StartContinuousScan() override { events << QStringLiteral("continuous"); }
    void ResetDeviceLink() override { events << QStringLiteral("reset"); }
    bool OwnerClosing() const override { return closing; }
    void SetLent(bool on) override { lent += on ? 1 : -1; }

    // ---- TDeviceHost
    bool TrafficListVisible() const override { return false; }
    void AppendTrafficLine(const QString&) override {}
    void ClearSerialLabel() override {}
    void ClearModelPanel() override {}
    void ShowTvSystemsAction() override {}
    void DisableDeviceActions() override {}
    void StorePortFailed() override {}

    QString portName;
    int standing = 5;
    unsigned changes = 0;
    int lent = 0;
    bool closing = false;
    bool identified = false;
    int ownerRequests = 0;
    QStringList events;

private:
    void InstallOwn(TDeviceSlots which)
    {
        if (which & slotNeedRequest) {
            m_device.OnNeedRequest = [this](TDeviceRequestBlock* b) {
                ++ownerRequests;
                b->PortName = portName;
                b->Code = identified ? standing : int(drIdentify);
            };
        }
        if (which & slotJobDone)
            m_device.OnJobDone = [this](int) { identified = true; };
    }

    TRQDeviceInterface& m_device;
};

// ---------------------------------------------------------------- the terms of each command

struct TermsCase {
    const char* name;
    TLoanTerms (*terms)();
    QStringList events;   // from the start of the loan to its end
};

void PrintTo(const TermsCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoanTermsOf : public ::testing::TestWithParam<TermsCase> {
protected:
    // A device object whose thread is not running: the routine's own order
    // of steps, without waiting for anything.
    TRQDeviceInterface device;
    TestOwner owner{device};
};

TEST_P(LoanTermsOf, TakesAndGivesBackInItsOrder)
{
    const TermsCase& c = GetParam();
    owner.events.clear();
    EXPECT_TRUE(LendInstrument(owner, c.terms(), [&](TRQDeviceInterface&) { owner.events << "install"; },
                               [&](TInstrumentLoan& loan) {
                                   EXPECT_TRUE(loan.Taken());
                                   EXPECT_EQ(owner.lent, 1);
                                   owner.events << "run";
                               }));
    EXPECT_EQ(owner.events, c.events);
    EXPECT_EQ(owner.lent, 0);
}

// The owner's standing request at the start is 5; slot bits: need 1, status
// 2, data block 4, job done 8, link lost 16, temperature 32, test table 64.
INSTANTIATE_TEST_SUITE_P(
    Commands, LoanTermsOf,
    ::testing::Values(
        // The plan manager copies the plans when it is made: the thread idles first.
        TermsCase{"ChannelPlans", LoanTerms::ChannelPlans,
                  {"wait", "install", "run", "reinstall:11", "band", "standing:5"}},
        TermsCase{"DataLogger", LoanTerms::DataLogger, {"install", "wait", "run", "reinstall:27", "band", "standing:5"}},
        TermsCase{"StoreNBList", LoanTerms::StoreNBList,
                  {"install", "wait", "run", "reinstall:27", "band", "standing:5"}},
        // The calibration table and the tests: the thread finishes their last
        // request with the owner's request handler back, then the rest.
        TermsCase{"Calibration", LoanTerms::Calibration,
                  {"wait", "install", "run", "reinstall:1", "wait", "reinstall:12", "band", "standing:5"}},
        TermsCase{"DigitalMeasuring", LoanTerms::DigitalMeasuring,
                  {"wait", "install", "run", "reinstall:25", "band", "standing:5"}},
        TermsCase{"DeviceInformation", LoanTerms::DeviceInformation,
                  {"wait", "install", "run", "reinstall:9", "band", "standing:5"}},
        TermsCase{"TemperatureTest", LoanTerms::TemperatureTest,
                  {"wait", "install", "run", "reinstall:1", "wait", "reinstall:32"}},
        TermsCase{"TestTable", LoanTerms::TestTable, {"wait", "install", "run", "reinstall:1", "wait", "reinstall:64"}},
        TermsCase{"FirmwareLoader", LoanTerms::FirmwareLoader,
                  {"wait", "install", "stop", "run", "standing:5", "continuous", "reset", "band"}},
        TermsCase{"TvSystems", LoanTerms::TvSystems, {"wait", "install", "run", "reinstall:9", "band", "standing:5"}},
        TermsCase{"SerialRefresh", LoanTerms::SerialRefresh, {"install", "run", "reinstall:9", "band", "standing:5"}},
        TermsCase{"FileWriter", LoanTerms::FileWriter, {"install", "run", "standing:5"}}),
    [](const ::testing::TestParamInfo<TermsCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- every way out

class LoanWayOut : public ::testing::Test {
protected:
    TRQDeviceInterface device;
    TestOwner owner{device};
};

TEST_F(LoanWayOut, ExceptionOfTheBorrowerStillGivesEverythingBack)
{
    EXPECT_THROW(LendInstrument(owner, LoanTerms::Calibration(), {},
                                [](TInstrumentLoan&) { throw std::runtime_error("window failed"); }),
                 std::runtime_error);
    EXPECT_EQ(owner.events, (QStringList{"wait", "reinstall:1", "wait", "reinstall:12", "band", "standing:5"}));
    EXPECT_EQ(owner.lent, 0);
    // No command's window fails silently: the plan manager's and the Data
    // Logger's failures reach their command too.
    for (TLoanTerms (*terms)() : {LoanTerms::ChannelPlans, LoanTerms::DataLogger}) {
        owner.events.clear();
        EXPECT_THROW(LendInstrument(owner, terms(), {},
                                    [](TInstrumentLoan&) { throw std::runtime_error("window failed"); }),
                     std::runtime_error);
        EXPECT_TRUE(owner.events.contains("band"));
        EXPECT_EQ(owner.events.last(), "standing:5");
    }
    // Terms that swallow end quietly, after the same give-back.
    TLoanTerms quiet = LoanTerms::DataLogger();
    quiet.swallowExceptions = true;
    owner.events.clear();
    EXPECT_FALSE(LendInstrument(owner, quiet, {}, [](TInstrumentLoan&) { throw std::runtime_error("window failed"); }));
    EXPECT_EQ(owner.events, (QStringList{"wait", "reinstall:27", "band", "standing:5"}));
}

TEST_F(LoanWayOut, OwnerThatClosesMeanwhileGetsNothingBack)
{
    LendInstrument(owner, LoanTerms::Calibration(), {}, [&](TInstrumentLoan& loan) {
        owner.closing = true;
        EXPECT_TRUE(loan.Cancelled());
    });
    EXPECT_EQ(owner.events, (QStringList{"wait"}));
    EXPECT_EQ(owner.lent, 0);
}

TEST_F(LoanWayOut, NewStandingRequestEndsAYieldingLoanAndStays)
{
    TInstrumentLoan loan(owner, LoanTerms::SerialRefresh());
    loan.Take({});
    EXPECT_FALSE(loan.Cancelled());
    // The user stops the scan.
    owner.SetStandingRequest(0);
    EXPECT_TRUE(loan.Cancelled());
    loan.GiveBack();
    EXPECT_EQ(owner.standing, 0);
    EXPECT_EQ(owner.events, (QStringList{"standing:0", "reinstall:9", "band"}));
    // Given back once only.
    loan.GiveBack();
    EXPECT_EQ(owner.events.size(), 3);
}

TEST_F(LoanWayOut, LoanNeverTakenStillRestoresTheStandingRequest)
{
    {
        TInstrumentLoan loan(owner, LoanTerms::FileWriter());
        owner.standing = 38;   // a channel scan before the write
    }
    EXPECT_EQ(owner.events, (QStringList{"standing:5"}));
    EXPECT_EQ(owner.lent, 0);
}

// ---------------------------------------------------------------- with the device thread

class LoanOnTheLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        owner->portName = emulator.portPath();
        owner->standing = drDeviceState;
        device->Resume();
        ASSERT_TRUE(PumpedWait([&] { return owner->identified && Count(0x11) >= 2; }, emu::kEventDeadlineMs));
    }
    void TearDown() override
    {
        owner.reset();
        EXPECT_EQ(emulator.badFrames(), 0);
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }

    emu::RqEmulator emulator;
    emu::ProfileResponder responder{emulator, emu::profileFor(24)};
    std::unique_ptr<TRQDeviceInterface> device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(2000));
    std::unique_ptr<TestOwner> owner = std::make_unique<TestOwner>(*device);
};

TEST_F(LoanOnTheLink, BorrowerServesItsSlotsAloneAndTheOwnerTakesOverAgain)
{
    int borrowed = 0;
    int done = 0;
    int ownerRequestsDuringTheLoan = -1;
    LendInstrument(
        *owner, LoanTerms::Calibration(),
        [&](TRQDeviceInterface& d) {
            // The thread idles when the borrower's handlers go in.
            EXPECT_EQ(d.FRequest.Code.load(), 0);
            d.OnNeedRequest = [&](TDeviceRequestBlock* b) {
                ++borrowed;
                if (b->Code == 0)
                    b->Code = drModuleData;
            };
            d.OnJobDone = [&](int) { ++done; };
        },
        [&](TInstrumentLoan&) {
            const int ownerBefore = owner->ownerRequests;
            emulator.clearRecords();
            ASSERT_TRUE(PumpedWait([&] { return done >= 3; }, emu::kEventDeadlineMs));
            ownerRequestsDuringTheLoan = owner->ownerRequests - ownerBefore;
            // Only the borrower's requests went out.
            EXPECT_EQ(Count(0x11), 0);
            EXPECT_GE(Count(0x0F), 3);
        });
    EXPECT_EQ(ownerRequestsDuringTheLoan, 0);
    EXPECT_GE(borrowed, 3);
    // The owner's handlers are back with its standing request.
    EXPECT_EQ(owner->standing, drDeviceState);
    const int before = Count(0x11);
    EXPECT_TRUE(PumpedWait([&] { return Count(0x11) > before; }, emu::kEventDeadlineMs));
    EXPECT_EQ(device->OnJobDone ? 1 : 0, 1);
}

TEST_F(LoanOnTheLink, LastRequestOfTheBorrowerEndsWithTheBorrower)
{
    // The borrower ends while the answer to its request is on its way; its
    // completion still reaches it, not the owner's handler.
    emulator.setFault(0x0F, {emu::FaultKind::PauseMidAnswer, 6, 300, 0xFFFF, 1, 2});
    TLoanTerms terms = LoanTerms::DeviceInformation();
    terms.finishLastRequest = true;
    int handed = 0;
    int done = 0;
    emulator.clearRecords();
    LendInstrument(
        *owner, terms,
        [&](TRQDeviceInterface& d) {
            d.OnNeedRequest = [&](TDeviceRequestBlock* b) {
                b->Code = drModuleData;
                ++handed;
            };
            d.OnJobDone = [&](int) { ++done; };
        },
        [&](TInstrumentLoan&) { ASSERT_TRUE(PumpedWait([&] { return Count(0x0F) >= 3; }, emu::kEventDeadlineMs)); });
    EXPECT_GE(handed, 3);
    EXPECT_EQ(done, handed);
    // The owner asks again, and nothing more reaches the borrower.
    ASSERT_TRUE(PumpedWait([&] { return Count(0x11) >= 1; }, emu::kEventDeadlineMs));
    EXPECT_EQ(done, handed);
}

TEST_F(LoanOnTheLink, WriterLoanParksTheThreadWithItsPortOpen)
{
    LendInstrument(*owner, LoanTerms::FileWriter(), {}, [&](TInstrumentLoan&) {
        EXPECT_TRUE(device->Parked());
        EXPECT_TRUE(device->IsConnected());
        const std::size_t frames = emulator.frames().size();
        testsupport::WatchFor(30);
        EXPECT_EQ(emulator.frames().size(), frames);
    });
    const int before = Count(0x11);
    EXPECT_TRUE(PumpedWait([&] { return !device->Parked() && Count(0x11) > before; }, emu::kEventDeadlineMs));
}

TEST_F(LoanOnTheLink, LoaderLoanClosesThePortAndRebuildsTheLinkAfterwards)
{
    LendInstrument(*owner, LoanTerms::FirmwareLoader(), {}, [&](TInstrumentLoan&) {
        EXPECT_TRUE(device->Parked());
        EXPECT_FALSE(device->IsConnected());
    });
    EXPECT_EQ(owner->events.mid(owner->events.indexOf("stop")),
              (QStringList{"stop", "standing:25", "continuous", "reset", "band"}));
    EXPECT_TRUE(PumpedWait([&] { return device->IsConnected(); }, emu::kEventDeadlineMs));
}

} // namespace
