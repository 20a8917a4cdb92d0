// A meter whose answers are well framed (length in bounds, check byte right)
// but whose payload the step refuses: a calibration block shorter than the
// MHz asked for, a TV system shorter than its channels, sample answers
// without one usable pair. Each refusal is a failure of the step like any
// other, so three in a row are a loss of contact, on the real device thread
// as the main window runs it.
#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqDigital.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceGlobals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct RefusalCase {
    const char* name;
    uint8_t type;
    int request;
    uint8_t command;
    // The well-framed answer whose payload the step refuses.
    std::function<QByteArray()> payload;
    uint8_t status = 0;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedPayload : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok());
        const RefusalCase& c = GetParam();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(c.type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        digital = std::make_unique<emu::DigitalResponder>(emulator, c.type == 136 || c.type == 146);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(400));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->count("data") >= 1; }));
        owner->WaitRequestTaken(3000);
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
    std::unique_ptr<emu::DigitalResponder> digital;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

TEST_P(RefusedPayload, ThreeInARowAreALossOfContact)
{
    const RefusalCase& c = GetParam();
    const QByteArray payload = c.payload();
    int answers = 0;
    emulator.setHandler(c.command, [&payload, &answers, &c](const emu::Request&) {
        ++answers;
        emu::Answer a;
        a.status = c.status;
        a.payload = payload;
        return std::optional(a);
    });
    int done = 0;
    owner->onJobDone = [&](int) { ++done; };
    const int lostBefore = owner->linkLost;
    const qsizetype from = owner->events.size();
    owner->SetStandingRequest(c.request);
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->linkLost > lostBefore; }, 20000))
        << answers << " refused answers and no loss of contact";
    owner->SetStandingRequest(drIdle);
    // The loss came with the third refusal, and nothing was taken from them.
    const QStringList run = owner->events.mid(from);
    const QStringList beforeLoss = run.mid(0, run.indexOf(QStringLiteral("lost")));
    EXPECT_EQ(beforeLoss.count(QStringLiteral("status:Device error")), 3) << run.join(' ').toStdString();
    EXPECT_EQ(done, 0);
}

QByteArray repeated(int n, char c)
{
    return QByteArray(n, c);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RefusedPayload,
    ::testing::Values(
        // 40 values asked for, 10 sent.
        RefusalCase{"ShortCalibrationBlock", 24, drCalibration0, 0x0B, [] { return repeated(10, '\x02'); }},
        // A system of 5 channels with the header and one channel.
        RefusalCase{"TvSystemShorterThanItsChannels", 145, drReadTvSystem, 0x19,
                    [] {
                        QByteArray p = repeated(64, '\0');
                        p[0] = 5;
                        return p + repeated(8, '\x11');
                    }},
        // The QAM head and no pair.
        RefusalCase{"QamSamplesWithoutAPair", 145, drQuadratures, 0x1E, [] { return repeated(1, '\0'); }, 0x1E},
        // COFDM counts of 100 and 100, no pair sent.
        RefusalCase{"CofdmSamplesWithoutAPair", 146, drQuadratures, 0x26, [] { return QByteArray("\x00\x64\x64", 3); },
                    0x26},
        // Pairs sent, but both counts 0.
        RefusalCase{"CofdmSamplesCountedAsNone", 136, drQuadratures, 0x26,
                    [] { return QByteArray("\x00\x00\x00", 3) + repeated(40, '\x05'); }, 0x26}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

} // namespace
