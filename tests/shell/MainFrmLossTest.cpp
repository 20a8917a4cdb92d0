// The main window after a loss of contact, on the real device thread against
// the emulator, with the update cycle a display runs (the window shown, the
// action list refreshing the actions of its visible tool buttons): a meter
// that withholds three answers and then answers again, at three moments (in
// a sweep, in the plan read and in the additional-plan read of its
// identification), each case run twenty times with the loss at another
// point. Every time the outcome is the same: every scan stops, the meter is
// identified again in full, the main window waits for the user, and one
// press of Scan scans. Also: what the status line says meanwhile and how
// often the meter is asked, an old module after a loss, a scan asked for
// while the meter is silent, and the Data Logger once the meter is back.
#include "shell/MainFrm.h"
#include "EventDeadline.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "PlanRecords.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "datalogger/NBListForm.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/GraphScreen.h"
#include "platform/ThreadBase.h"
#include "shell/ShellTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A command and its first parameter byte (-1 without one).
using Step = std::pair<int, int>;

class MainWindowLoss : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        savedWarning = TForm1::ShowWarningMessage;
        TForm1::ShowWarningMessage = [this](QWidget*, const QString&) { ++warnings; };
        savedTemplate = TForm1::ChooseTemplate;
        TForm1::ChooseTemplate = [this](QWidget*, const QString&, const QStringList&,
                                        const QList<int>&) -> std::optional<int> {
            ++templatesOffered;
            return std::nullopt;
        };
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowWarningMessage = savedWarning;
        TForm1::ChooseTemplate = savedTemplate;
        EXPECT_EQ(emulator.badFrames(), 0);
        shelltest::WorkFolderTest::TearDown();
    }

    // The window on a meter of that type, shown: its tool buttons are
    // visible, so the action list refreshes their actions on idle, as on a
    // display (here more often than the display's tenth of a second).
    void Open(uint8_t type, int readConstantMs = 1000, const emu::DeviceProfile* own = nullptr)
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, own ? *own : emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=2\r\n").arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [readConstantMs] { return new TRQDeviceInterface(emu::FastTiming(readConstantMs)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        w->ActionList1->setIdleInterval(5);
        ASSERT_TRUE(w->ActionHStop->shownByVisibleButton());
        ASSERT_TRUE(w->ActionhScan->shownByVisibleButton());
        ASSERT_TRUE(w->ActionRepScan->shownByVisibleButton());
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    // The frames from `from` on as commands with their first parameter, a
    // request sent again after a failed answer counted once.
    std::vector<Step> Steps(std::size_t from) const
    {
        std::vector<Step> out;
        const auto frames = emulator.frames();
        for (std::size_t i = from; i < frames.size(); ++i) {
            const Step s{frames[i].command, frames[i].params.isEmpty() ? -1 : uint8_t(frames[i].params.at(0))};
            if (out.empty() || out.back() != s)
                out.push_back(s);
        }
        return out;
    }
    // Where the identification after the loss begins: the first module
    // data request after `from`.
    std::size_t IdentificationAfter(std::size_t from) const
    {
        const auto frames = emulator.frames();
        for (std::size_t i = from; i < frames.size(); ++i) {
            if (frames[i].command == dcModuleData)
                return i;
        }
        return frames.size();
    }
    // The identification in full: the module, the plans, the TV system and
    // the additional plans where the model has them, the device state, and
    // the serial numbers read once more.
    std::vector<Step> FullIdentification() const
    {
        const uint8_t type = profile->profile().type;
        std::vector<Step> s{{dcModuleData, -1}, {dcBaseModuleData, -1}};
        const int slotCount = emu::PlanResponder::slotsOf(type);
        for (int p = 1; p <= slotCount; ++p)
            s.push_back({dcPlanPoints, p});
        if (emu::PlanResponder::hasTvSystem(type))
            s.push_back({dcReadTvSystem, -1});
        if (emu::PlanResponder::hasExtraPlans(type)) {
            for (int p = 1; p <= slotCount; ++p)
                s.push_back({dcExtraPlan, p});
        }
        s.push_back({dcDeviceState, -1});
        s.push_back({dcModuleData, -1});
        s.push_back({dcBaseModuleData, -1});
        return s;
    }
    // The plans the program should hold of the emulator's, with their tuning.
    TFreqPlanMap ExpectedPlans() const
    {
        return emu::ProgramPlansOf(profile->plans().plans());
    }
    // Identified in full, serial numbers and all.
    bool MeterBack() const { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }
    // And the thread idle.
    bool Identified() const { return MeterBack() && w->FDevice->FRequest.Code.load() == 0; }

    // The outcome of a loss, the same every time: every scan stopped, the
    // meter identified again in full (model, serial numbers, plans, TV
    // system, additional plans, device state) from its module data on, and
    // then nothing measured: the main window waits for the user.
    void ExpectIdentifiedInFullAndWaiting(std::size_t lossFrom)
    {
        const emu::DeviceProfile p = profile->profile();
        ASSERT_TRUE(waitUntil([&] { return Identified(); })) << w->MsgPan->text().toStdString();
        EXPECT_EQ(w->TypePanel->text(), QString::fromLatin1(p.model));
        EXPECT_TRUE(w->SerialN->text().startsWith("Serial number: ")) << w->SerialN->text().toStdString();
        EXPECT_EQ(w->FDevice->PlansCopy(), ExpectedPlans());
        if (emu::PlanResponder::hasTvSystem(p.type)) {
            EXPECT_EQ(w->FDevice->TvSystemCopy().Channels.size(), profile->plans().tvSystem().channels.size());
        }
        EXPECT_EQ(w->FDevice->FCurrentPlan.load(), int8_t(p.state.at(0)));
        EXPECT_EQ(w->FDevice->FDeviceState3, uint8_t(p.state.at(2)));
        EXPECT_EQ(w->FStandingRequest, 0);
        EXPECT_FALSE(w->SpeedButton1->isChecked());
        EXPECT_TRUE(w->FRequestQueue.empty());
        const std::size_t start = IdentificationAfter(lossFrom);
        EXPECT_EQ(Steps(start), FullIdentification());
        // A few more passes: nothing is asked of the meter.
        const std::size_t frames = emulator.frames().size();
        const unsigned taken = w->FDevice->RequestsTaken();
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() >= taken + 5; }));
        EXPECT_EQ(emulator.frames().size(), frames);
        ASSERT_TRUE(waitUntil([&] { return w->MsgPan->text() == " Stop"; }));
    }
    // One press of Scan: one sweep of the whole spectrum (56 blocks), then
    // idle.
    void ExpectOnePressScans()
    {
        w->FGraphDisplay->FData.FSpectrum.fill(-1);
        const int sweeps = Count(dcSpectrum);
        ASSERT_TRUE(w->ActionScan->Execute());
        ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
        EXPECT_EQ(Count(dcSpectrum) - sweeps, 56);
        for (int k = 40; k <= 7200; ++k)
            ASSERT_EQ(w->FGraphDisplay->FData.FSpectrum[std::size_t(k - 40)], scan->spectrumAt(k, 0)) << k;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    int warnings = 0;
    int templatesOffered = 0;

private:
    std::function<void(QWidget*, const QString&)> savedWarning;
    decltype(TForm1::ChooseTemplate) savedTemplate;
};

// ---------------------------------------------------------------- the same outcome every time

enum class Moment { Sweep, PlanRead, AdditionalPlanRead };

struct LossCase {
    Moment moment;
    int run;
};

void PrintTo(const LossCase& c, std::ostream* os)
{
    *os << int(c.moment) << '/' << c.run;
}

class WithheldAnswers : public MainWindowLoss, public ::testing::WithParamInterface<LossCase> {};

TEST_P(WithheldAnswers, EveryScanStopsTheMeterIsIdentifiedInFullAndWaitsForTheUser)
{
    const LossCase c = GetParam();
    // The answers that go out before the three withheld ones: the loss
    // falls on another block, plan or additional plan in every run.
    const int before = c.run % 13;
    const emu::Fault withheld{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 3, before};
    std::size_t armedAt = 0;
    unsigned losses = 0;
    switch (c.moment) {
    case Moment::Sweep:
        Open(145);
        ASSERT_TRUE(waitUntil([&] { return MeterBack(); }));
        ASSERT_TRUE(w->ActionRepScan->Execute());
        ASSERT_TRUE(waitUntil([&] { return Count(dcSpectrum) >= 2; }));
        losses = w->FDevice->LossesOfContact();
        armedAt = emulator.frames().size();
        emulator.setFault(dcSpectrum, withheld);
        break;
    case Moment::PlanRead:
        emulator.setFault(dcPlanPoints, withheld);
        Open(145);
        break;
    case Moment::AdditionalPlanRead:
        emulator.setFault(dcExtraPlan, withheld);
        Open(145);
        break;
    }
    // The loss (the meter answers again at once, so its traces on the window
    // last only a moment): every scan stops, whatever Stop shows then.
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->LossesOfContact() > losses; }));
    ExpectIdentifiedInFullAndWaiting(armedAt + std::size_t(c.moment == Moment::Sweep ? 0 : 2));
    EXPECT_EQ(warnings, 0);
    ExpectOnePressScans();
}

std::vector<LossCase> lossCases()
{
    std::vector<LossCase> cases;
    for (Moment m : {Moment::Sweep, Moment::PlanRead, Moment::AdditionalPlanRead}) {
        for (int run = 0; run < 20; ++run)
            cases.push_back({m, run});
    }
    return cases;
}

std::string lossCaseName(const ::testing::TestParamInfo<LossCase>& info)
{
    static const char* const moments[] = {"Sweep", "PlanRead", "AdditionalPlanRead"};
    return std::string(moments[int(info.param.moment)]) + "_" + std::to_string(info.param.run);
}

INSTANTIATE_TEST_SUITE_P(Moments, WithheldAnswers, ::testing::ValuesIn(lossCases()), lossCaseName);

// ---------------------------------------------------------------- while the meter is silent

TEST_F(MainWindowLoss, StatusSaysLossOfContactUntilTheMeterAnswersAndItIsAskedOncePerSecond)
{
    // A silent answer costs little, so that only the retry interval spaces
    // the identifications out.
    Open(24, 300);
    ASSERT_TRUE(waitUntil([&] { return MeterBack(); }));
    for (uint8_t c : {0x01, 0x02, 0x0F, 0x10, 0x11})
        emulator.setFault(c, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return !LinkAlive && w->FStandingRequest == 0 && !w->SpeedButton1->isChecked(); }));
    // Watch the status line while the identification is asked four times.
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { shown << w->MsgPan->text(); });
    watch.start(2);
    const std::size_t from = emulator.frames().size();
    ASSERT_TRUE(waitUntil([&] {
        int n = 0;
        const auto frames = emulator.frames();
        for (std::size_t i = from; i < frames.size(); ++i)
            n += frames[i].command == dcModuleData;
        return n >= 4;
    }));
    watch.stop();
    // For a person to look at: the status line while the meter is away.
    if (const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath("MainWindowLossOfContact.png")));
    }
    shown.removeDuplicates();
    EXPECT_EQ(shown, QStringList{" Loss of contact"});
    const auto frames = emulator.frames();
    std::vector<int64_t> asked;
    for (std::size_t i = from; i < frames.size(); ++i) {
        if (frames[i].command == dcModuleData)
            asked.push_back(frames[i].timeMs);
        // Nothing but the identification is asked meanwhile.
        EXPECT_EQ(frames[i].command, dcModuleData);
    }
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_GE(asked[i] - asked[i - 1], 990) << i;
    // The meter answers: identified, and then the idle line says "Stop".
    emulator.clearFaults();
    ASSERT_TRUE(waitUntil([&] { return Identified(); }));
    ASSERT_TRUE(waitUntil([&] { return w->MsgPan->text() == " Stop"; }));
    EXPECT_EQ(w->FStandingRequest, 0);
}

TEST_F(MainWindowLoss, OldModuleKeepsItsStatusAfterALoss)
{
    const emu::DeviceProfile old = emu::oldModuleProfile();
    Open(24, 300, &old);
    ASSERT_TRUE(waitUntil([&] { return warnings >= 1 && w->MsgPan->text() == " Device is not supported"; }));
    // Silent three times, then it answers again.
    const unsigned losses = w->FDevice->LossesOfContact();
    emulator.setFault(dcModuleData, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 3});
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->LossesOfContact() > losses; }));
    const int asked = Count(dcModuleData);
    ASSERT_TRUE(waitUntil([&] { return Count(dcModuleData) >= asked + 2 && LinkAlive; }));
    ASSERT_TRUE(waitUntil([&] { return w->MsgPan->text() == " Device is not supported"; }));
    EXPECT_FALSE(w->MeterIdentified());
    EXPECT_EQ(warnings, 1);
}

TEST_F(MainWindowLoss, ScanAskedForWhileTheMeterIsSilentRunsOnceItIsIdentified)
{
    Open(145);
    ASSERT_TRUE(waitUntil([&] { return MeterBack(); }));
    emulator.setFault(dcSpectrum, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 3});
    emulator.setFault(dcModuleData, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return !LinkAlive && w->FStandingRequest == 0 && !w->SpeedButton1->isChecked(); }));
    // One press while the meter is still silent (its identification asked
    // again and again).
    w->FGraphDisplay->FData.FSpectrum.fill(-1);
    ASSERT_TRUE(w->ActionScan->Execute());
    const int asked = Count(dcModuleData);
    ASSERT_TRUE(waitUntil([&] { return Count(dcModuleData) >= asked + 2; }));
    EXPECT_FALSE(w->MeterIdentified());
    const int sweeps = Count(dcSpectrum);
    emulator.clearFaults();
    // Identified, then the one sweep asked for, then idle: no second press.
    ASSERT_TRUE(waitUntil([&] { return Identified() && w->FStandingRequest == 0 && Count(dcSpectrum) > sweeps; }));
    EXPECT_EQ(Count(dcSpectrum) - sweeps, 56);
    for (int k = 40; k <= 7200; ++k)
        ASSERT_EQ(w->FGraphDisplay->FData.FSpectrum[std::size_t(k - 40)], scan->spectrumAt(k, 0)) << k;
}

TEST_F(MainWindowLoss, DataLoggerOpensOnTheMeterOnceItIsBack)
{
    Open(24);
    ASSERT_TRUE(waitUntil([&] { return MeterBack(); }));
    const unsigned losses = w->FDevice->LossesOfContact();
    emulator.setFault(dcSpectrum, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, 3});
    ASSERT_TRUE(w->ActionRepScan->Execute());
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->LossesOfContact() > losses; }));
    ASSERT_TRUE(waitUntil([&] { return Identified(); }));
    // F5: the meter is there, so no template for working without it.
    bool online = false;
    shelltest::OnModalShown<TNBList> user([&](TNBList* nb) {
        online = nb->FExchange.LoggerOpenedOnline;
        nb->reject();
    });
    ASSERT_TRUE(w->ActionShowNBList->Execute());
    EXPECT_TRUE(user.ran());
    EXPECT_EQ(templatesOffered, 0);
    EXPECT_TRUE(online);
}

} // namespace
