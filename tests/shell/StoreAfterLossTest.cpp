// The store mode in the program itself (the main window hidden, its store
// timer and exit code) against the emulator with the link's short timing:
// a meter of each of the six types that withholds three answers of its
// identification (a plan, its TV system or an additional plan) is
// identified again, and the store then saves every page and ends with 0; an
// old module ends the store at once, saying so.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "shell/ShellTestSupport.h"

#include <QDir>
#include <QElapsedTimer>

#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class StoreModeInProgram : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        savedMode = StoreMode;
        savedPort = StorePortName;
        savedFolder = StoreFolder;
        savedExit = TForm1::ExitProgram;
        savedMessage = TForm1::StoreMessage;
        StoreMode = true;
        StorePortName = emulator.stablePath();
        StoreFolder = tmp.path() + QStringLiteral("/pages");
        TForm1::ExitProgram = [this](int code) { exitCode = code; };
        TForm1::StoreMessage = [this](const QString& text) { messages << text; };
    }
    void TearDown() override
    {
        w.reset();
        StoreMode = savedMode;
        StorePortName = savedPort;
        StoreFolder = savedFolder;
        TForm1::ExitProgram = savedExit;
        TForm1::StoreMessage = savedMessage;
        EXPECT_EQ(emulator.badFrames(), 0);
        shelltest::WorkFolderTest::TearDown();
    }
    // A meter of that type holding three channel pages on plans it holds.
    void Meter(const emu::DeviceProfile& p)
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, p);
        scan = std::make_unique<emu::ScanResponder>(emulator);
        logger = std::make_unique<emu::LoggerResponder>(emulator, p);
        emu::LoggerChanPages pages;
        pages[3] = emu::LoggerResponder::makeChanPage(12, "Alpha", 4, true, false);
        pages[7] = emu::LoggerResponder::makeChanPage(10, "Beta", 1, true, false);
        pages[12] = emu::LoggerResponder::makeChanPage(8, "Roof", 2, true, false);
        logger->setChanPages(pages);
    }
    // The program in store mode, hidden, until it ends.
    bool Run(int storeTimeoutSec)
    {
        writeIni(QString("[Settings]\r\nStoreTimeout=%1\r\n").arg(storeTimeoutSec));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(1000)); };
        QElapsedTimer t;
        t.start();
        w = std::make_unique<TForm1>(nullptr, parts);
        const bool ended = PumpedWait([&] { return exitCode.has_value(); }, (storeTimeoutSec + 30) * 1000);
        elapsedMs = t.elapsed();
        return ended;
    }
    QStringList Files() const { return QDir(StoreFolder).entryList(QDir::Files, QDir::Name); }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::LoggerResponder> logger;
    std::unique_ptr<TForm1> w;
    std::optional<int> exitCode;
    QStringList messages;
    qint64 elapsedMs = 0;

private:
    bool savedMode = false;
    QString savedPort, savedFolder;
    std::function<void(int)> savedExit;
    std::function<void(const QString&)> savedMessage;
};

struct WithheldCase {
    uint8_t type;
    uint8_t command;
};

void PrintTo(const WithheldCase& c, std::ostream* os)
{
    *os << int(c.type) << '/' << int(c.command);
}

class StoreAfterLoss : public StoreModeInProgram, public ::testing::WithParamInterface<WithheldCase> {};

TEST_P(StoreAfterLoss, TheMeterIsIdentifiedAgainAndEveryPageIsSaved)
{
    const WithheldCase c = GetParam();
    Meter(emu::profileFor(c.type));
    // Three answers withheld in the middle of the identification's reads.
    emulator.setFault(c.command, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 3, c.command == dcReadTvSystem ? 0 : 2});
    ASSERT_TRUE(Run(40)) << messages.join('\n').toStdString();
    EXPECT_EQ(exitCode.value_or(-1), 0) << messages.join('\n').toStdString();
    EXPECT_EQ(Files(), (QStringList{"12-Roof.csv", "3-Alpha.csv", "7-Beta.csv"}));
    EXPECT_TRUE(messages.join('\n').contains("3/3")) << messages.join('\n').toStdString();
    // The pages were listed only once the identification after the loss had
    // read everything again.
    const auto frames = emulator.frames();
    std::size_t lastState = 0, firstList = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].command == dcDeviceState)
            lastState = i;
        if (frames[i].command == dcChanLoggerHeader && firstList == frames.size())
            firstList = i;
    }
    EXPECT_LT(lastState, firstList);
    EXPECT_EQ(Count(dcDeviceState), 1);
}

INSTANTIATE_TEST_SUITE_P(Types, StoreAfterLoss,
                         ::testing::Values(WithheldCase{24, dcPlanPoints}, WithheldCase{120, dcReadTvSystem},
                                           WithheldCase{136, dcExtraPlan}, WithheldCase{144, dcReadTvSystem},
                                           WithheldCase{145, dcExtraPlan}, WithheldCase{146, dcPlanPoints}),
                         [](const ::testing::TestParamInfo<WithheldCase>& i) {
                             return "Type" + std::to_string(i.param.type) + "_" + std::to_string(i.param.command);
                         });

TEST_F(StoreModeInProgram, AnOldModuleEndsTheStoreAtOnceSayingSo)
{
    Meter(emu::oldModuleProfile());
    ASSERT_TRUE(Run(60));
    EXPECT_EQ(exitCode.value_or(-1), 2);
    EXPECT_EQ(messages, QStringList{"Device is not supported"});
    // Not at the end of the store's time.
    EXPECT_LT(elapsedMs, 30000);
    EXPECT_TRUE(Files().isEmpty());
}

} // namespace
