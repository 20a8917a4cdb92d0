// The main window's commands that lend the instrument to a window, run on
// the real device thread against the emulator with test windows whose Exec()
// runs a script: while the window is shown only its requests go out and its
// handlers are called; afterwards the main window's handlers are back and it
// scans again (or stays idle after the three test commands), whatever way
// the window ended: closed, thrown, or with the meter gone silent meanwhile.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/ChannelTable.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "shell/BorrowingWindows.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

enum class Kind { Plans, DataLogger, Calibration, Digital, TemperatureTest, TempTable, DynamicTest, Loader };

// What a test window saw and did.
struct WindowLog {
    int made = 0;
    const char* maker = "";
    bool temperatureMode = false;
    // The thread's request and the standing request when the window was
    // made, and how many passes had asked for a request by then.
    int codeAtMaking = -1;
    int standingAtMaking = -1;
    unsigned takenAtMaking = 0;
    int requests = 0;
    int done = 0;
    int statuses = 0;
    int dataBlocks = 0;
    int rows = 0;
    int tables = 0;
    int linkLost = 0;
    bool shown = false;
    bool unattendedWhileShown = true;
    bool timerWhileShown = true;
    bool parkedClosedWhileShown = false;
    int8_t maxAtShow = 0;
    double frequencyIn = -1;
    int attenuatorIn = -1;
    QString dirIn;
    std::vector<std::pair<int, int>> widths;
    std::set<int> commandsWhileShown;
    std::function<void()> resetMaximum;
};

class BorrowingCommands;

// A window of any kind: its request handlers hand out its kind's request
// while it is shown, its other handlers count what arrives.
class ScriptWindow : public TPlanManagerWindow,
                     public TDataLoggerWindow,
                     public TCalibrationWindow,
                     public TDigitalWindow,
                     public TTestWindow,
                     public TLoaderWindow {
public:
    ScriptWindow(BorrowingCommands& fixture, Kind kind) : m_f(fixture), m_kind(kind) {}
    int Exec() override;

    // ---- requests
    void hand(TDeviceRequestBlock* block);
    void OnPlanRequest(TDeviceRequestBlock* b) override { hand(b); }
    void OnListRequest(TDeviceRequestBlock* b) override { hand(b); }
    void OnNextRequest(TDeviceRequestBlock* b) override { hand(b); }
    void OnTempTableRequest(TDeviceRequestBlock* b) override { hand(b); }
    void OnDynamicTableRequest(TDeviceRequestBlock* b) override { hand(b); }
    // ---- completions and data
    void EndDeviceJob(int) override;
    void OnListsRead(int) override;
    void EndScan(int) override;
    void OnRequestDone(int) override;
    void OnStatus(TDeviceStatus*) override;
    void OnDataBlock(int, const uint8_t*, int, int) override;
    void OnTemperatureRow(const uint8_t*, const uint8_t*) override;
    void OnTempTable(const uint8_t*, int) override;
    void OnDynamicTable(const uint8_t*, int) override;
    void OnLinkLost(int) override;
    // ---- fields
    void SetPlanViewColumnWidth(int column, int width) override;
    QString PlanDir() const override { return m_dir; }
    void SetPlanDir(const QString& dir) override;
    int Tag() const override { return 0; }
    QString LastDir() const override { return m_dir; }
    void SetLastDir(const QString& dir) override;
    void SetResetMaximum(std::function<void()> reset) override;
    void SetTestFrequency(double mhz) override;
    QString FrequencyText() const override { return frequencyText; }
    int AttenuatorIndex() const override { return attenuator; }
    void SetAttenuatorIndex(int index) override;
    void HideTopPanel() override {}

    QString frequencyText = QStringLiteral("152.500");
    int attenuator = 0;
    bool active = false;

private:
    BorrowingCommands& m_f;
    Kind m_kind;
    QString m_dir;
};

struct CommandCase {
    const char* name;
    Kind kind;
    // Runs the command as the user does.
    void (*run)(TForm1& w);
    // The request its window hands out, and what the meter is asked then.
    int code;
    std::set<int> commands;
    // The main window scans again afterwards (else it stays idle).
    bool restores;
    // A loss of contact goes to the window (else to the main window).
    bool windowHearsLoss;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

const CommandCase kCommands[] = {
    {"ChannelPlans", Kind::Plans, [](TForm1& w) { w.ActionChangePlans->Execute(); }, drModuleData, {0x0F}, true, false},
    {"DataLogger", Kind::DataLogger, [](TForm1& w) { w.ActionShowNBList->Execute(); }, drModuleData, {0x0F}, true, true},
    {"Calibration", Kind::Calibration, [](TForm1& w) { w.ActionShowCalibr->Execute(); }, drCalibration0, {0x0B}, true,
     false},
    {"Digital", Kind::Digital, [](TForm1& w) { w.ActionDigitalMeasure->Execute(); }, drModuleData, {0x0F}, true, true},
    {"TemperatureTest", Kind::TemperatureTest, [](TForm1& w) { w.ActionShowTemper->Execute(); }, drTemperatureTest,
     {0x0C}, false, false},
    {"TempTable", Kind::TempTable, [](TForm1& w) { w.ActionGetTempTable->Execute(); }, drTemperatureTable, {0x0D},
     false, false},
    {"DynamicTest", Kind::DynamicTest, [](TForm1& w) { w.ActionGetDynamicTest->Execute(); }, drDynamicTable, {0x0E},
     false, false},
    {"Loader", Kind::Loader, [](TForm1& w) { w.Loader1->trigger(); }, 0, {}, true, false},
};

std::string CaseName(const ::testing::TestParamInfo<CommandCase>& i)
{
    return i.param.name;
}

class BorrowingCommands : public shelltest::WorkFolderTest {
public:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        // The test commands are offered in the technological mode only.
        TechMenuMode = true;
        savedMakers = BorrowingWindowMakers();
        savedInfo = TForm1::ShowInfoMessage;
        savedError = TForm1::ShowErrorMessage;
        savedWarning = TForm1::ShowWarningMessage;
        savedTemplate = TForm1::ChooseTemplate;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ShowWarningMessage = [](QWidget*, const QString&) {};
        TForm1::ChooseTemplate = [this](QWidget*, const QString& prompt, const QStringList&,
                                        const QList<int>& numbers) -> std::optional<int> {
            prompts << prompt;
            offered = numbers;
            return templateChoice;
        };
        PlugMakers();
    }
    void TearDown() override
    {
        w.reset();
        BorrowingWindowMakers() = savedMakers;
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        TForm1::ShowWarningMessage = savedWarning;
        TForm1::ChooseTemplate = savedTemplate;
        TechMenuMode = false;
        EXPECT_EQ(emulator.badFrames(), 0);
        shelltest::WorkFolderTest::TearDown();
    }

    void PlugMakers()
    {
        TBorrowingWindowMakers& m = BorrowingWindowMakers();
        const auto made = [this](Kind kind, const char* maker) {
            auto win = std::make_unique<ScriptWindow>(*this, kind);
            ++log.made;
            log.maker = maker;
            if (w && w->FDevice) {
                log.codeAtMaking = w->FDevice->FRequest.Code.load();
                log.standingAtMaking = w->FStandingRequest;
                log.takenAtMaking = w->FDevice->RequestsTaken();
            }
            return win;
        };
        m.PlanManager = [made](const TBorrowContext&) { return made(Kind::Plans, "plans"); };
        m.DataLogger = [made](const TBorrowContext&) { return made(Kind::DataLogger, "logger"); };
        m.Calibration = [made](const TBorrowContext&) { return made(Kind::Calibration, "calibration"); };
        m.DigitalQam = [made](const TBorrowContext&) { return made(Kind::Digital, "QAM"); };
        m.DigitalCofdm = [made](const TBorrowContext&) { return made(Kind::Digital, "COFDM"); };
        m.TestWindow = [this, made](const TBorrowContext&, bool temperature) {
            log.temperatureMode = temperature;
            return made(kind, "test");
        };
        m.Loader = [made](const TBorrowContext&) { return made(Kind::Loader, "loader"); };
    }

    // The window on the emulator, identified, scanning continuously.
    void Open(const Timing& timing = emu::FastTiming(2000), const QString& port = QString())
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\nTempTestFreqkHz=152500\r\nTempTestAtt=2\r\n"
                         "[ScanSettings]\r\nScanMode=0\r\n")
                     .arg(port.isEmpty() ? emulator.stablePath() : port));
        TForm1::Parts parts;
        parts.makeDevice = [timing] { return new TRQDeviceInterface(timing); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        if (!port.isEmpty())
            return;
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
        // The serial numbers are read once; then the scan runs on its own.
        ASSERT_TRUE(waitUntil([&] { return !w->SerialN->text().isEmpty(); }));
        ASSERT_TRUE(Scanning());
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
    // The main window's scan asks the meter again.
    bool Scanning()
    {
        emulator.clearRecords();
        return waitUntil([&] { return Count(0x01) + Count(0x02) >= 2; });
    }
    void GoSilent()
    {
        for (uint8_t c : {0x01, 0x02, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x2F})
            emulator.setFault(c, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    }
    // What the window has to have seen before its script may end it.
    bool WindowWorked(const ScriptWindow&) const
    {
        switch (kind) {
        case Kind::Calibration:
            return log.dataBlocks >= 3;
        case Kind::TemperatureTest:
            return log.rows >= 2;
        case Kind::TempTable:
        case Kind::DynamicTest:
            return log.tables >= 1;
        case Kind::Loader:
            return w->FDevice->Parked() && !w->FDevice->IsConnected();
        default:
            return log.done >= 2;
        }
    }
    // The default script: the window works, only its requests go out.
    void Work(ScriptWindow& win)
    {
        emulator.clearRecords();
        win.active = true;
        if (kind == Kind::Digital)
            w->FDevice->OnNeedRequest = [&win](TDeviceRequestBlock* b) { win.hand(b); };
        ASSERT_TRUE(waitUntil([&] { return WindowWorked(win); })) << w->MsgPan->text().toStdString();
        win.active = false;
        for (const auto& f : emulator.frames())
            log.commandsWhileShown.insert(f.command);
    }

    emu::RqEmulator emulator;
    // A model that measures digital channels.
    emu::ProfileResponder profile{emulator, emu::profileFor(145)};
    std::unique_ptr<emu::ScanResponder> scan = std::make_unique<emu::ScanResponder>(emulator);
    emu::TablesResponder tables{emulator};
    std::unique_ptr<TForm1> w;
    Kind kind = Kind::Plans;
    // The request the window hands out while it is shown.
    int currentCode = drModuleData;
    WindowLog log;
    std::function<void(ScriptWindow&)> script;
    QStringList messages, errors, prompts;
    QList<int> offered;
    std::optional<int> templateChoice;

private:
    TBorrowingWindowMakers savedMakers;
    std::function<void(QWidget*, const QString&)> savedInfo, savedError, savedWarning;
    decltype(TForm1::ChooseTemplate) savedTemplate;
};

int ScriptWindow::Exec()
{
    m_f.log.shown = true;
    m_f.log.unattendedWhileShown = UnattendedStore;
    m_f.log.timerWhileShown = m_f.w->TermoTimer->isActive();
    m_f.log.maxAtShow = m_f.w->FDevice->FTemperatureMax;
    if (m_f.script)
        m_f.script(*this);
    else
        m_f.Work(*this);
    active = false;
    return 1;
}

void ScriptWindow::hand(TDeviceRequestBlock* block)
{
    ++m_f.log.requests;
    const bool tableDone = (m_kind == Kind::TempTable || m_kind == Kind::DynamicTest) && m_f.log.tables > 0;
    block->Code = active && !tableDone ? m_f.currentCode : 0;
}

void ScriptWindow::EndDeviceJob(int)
{
    ++m_f.log.done;
}
void ScriptWindow::OnListsRead(int)
{
    ++m_f.log.done;
}
void ScriptWindow::EndScan(int)
{
    ++m_f.log.done;
}
void ScriptWindow::OnRequestDone(int)
{
    ++m_f.log.done;
}
void ScriptWindow::OnStatus(TDeviceStatus*)
{
    ++m_f.log.statuses;
}
void ScriptWindow::OnDataBlock(int, const uint8_t*, int, int)
{
    ++m_f.log.dataBlocks;
}
void ScriptWindow::OnTemperatureRow(const uint8_t*, const uint8_t*)
{
    ++m_f.log.rows;
}
void ScriptWindow::OnTempTable(const uint8_t*, int)
{
    ++m_f.log.tables;
}
void ScriptWindow::OnDynamicTable(const uint8_t*, int)
{
    ++m_f.log.tables;
}
void ScriptWindow::OnLinkLost(int)
{
    ++m_f.log.linkLost;
}
void ScriptWindow::SetPlanViewColumnWidth(int column, int width)
{
    m_f.log.widths.emplace_back(column, width);
}
void ScriptWindow::SetPlanDir(const QString& dir)
{
    m_f.log.dirIn = dir;
    m_dir = dir + QStringLiteral("/chosen");
}
void ScriptWindow::SetLastDir(const QString& dir)
{
    SetPlanDir(dir);
}
void ScriptWindow::SetResetMaximum(std::function<void()> reset)
{
    m_f.log.resetMaximum = std::move(reset);
}
void ScriptWindow::SetTestFrequency(double mhz)
{
    m_f.log.frequencyIn = mhz;
}
void ScriptWindow::SetAttenuatorIndex(int index)
{
    m_f.log.attenuatorIn = index;
    attenuator = index;
}

// ---------------------------------------------------------------- every command

class EveryCommand : public BorrowingCommands, public ::testing::WithParamInterface<CommandCase> {
protected:
    void SetUp() override
    {
        BorrowingCommands::SetUp();
        kind = GetParam().kind;
        currentCode = GetParam().code;
    }
    // After the command: the main window's handlers are back.
    void ExpectGivenBack()
    {
        const CommandCase& c = GetParam();
        EXPECT_EQ(OpenLoggerWindow, nullptr);
        EXPECT_EQ(OpenTestWindow, nullptr);
        EXPECT_TRUE(UnattendedStore);
        if (c.restores) {
            EXPECT_NE(w->FStandingRequest, 0);
            EXPECT_TRUE(Scanning()) << w->MsgPan->text().toStdString();
        } else {
            // The main window stays idle, and scans when asked.
            EXPECT_EQ(w->FStandingRequest, 0);
            ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
            EXPECT_TRUE(w->ActionRepScan->Execute());
            EXPECT_TRUE(Scanning()) << w->MsgPan->text().toStdString();
        }
    }
};

TEST_P(EveryCommand, WindowHoldsTheInstrumentAloneAndGivesItBack)
{
    const CommandCase& c = GetParam();
    Open();
    const unsigned takenBefore = w->FDevice->RequestsTaken();
    c.run(*w);
    EXPECT_EQ(log.made, 1);
    EXPECT_TRUE(log.shown);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(messages.isEmpty());
    // Made once the thread idled; the Data Logger's is made first and the
    // thread idles after.
    if (c.kind != Kind::DataLogger) {
        EXPECT_EQ(log.codeAtMaking, 0);
        EXPECT_GT(log.takenAtMaking, takenBefore);
        EXPECT_EQ(log.standingAtMaking, 0);
    }
    // The plan manager sees the thread's status.
    if (c.kind == Kind::Plans) {
        EXPECT_GT(log.statuses, 0);
    }
    // Only the window's requests went out while it was shown.
    EXPECT_EQ(log.commandsWhileShown, c.commands);
    ExpectGivenBack();
}

TEST_P(EveryCommand, WindowThatThrowsIsReportedAndGivesTheInstrumentBack)
{
    const CommandCase& c = GetParam();
    Open();
    script = [&](ScriptWindow& win) {
        Work(win);
        throw std::runtime_error("window failed");
    };
    c.run(*w);
    EXPECT_EQ(log.made, 1);
    // Every command reports it, the plan and Data Logger commands too.
    EXPECT_EQ(errors, QStringList{"window failed"});
    ExpectGivenBack();
}

TEST_P(EveryCommand, WindowClosedAtOnceGivesTheInstrumentBack)
{
    const CommandCase& c = GetParam();
    Open();
    // The user closes it before it asked for anything.
    script = [](ScriptWindow&) {};
    c.run(*w);
    EXPECT_EQ(log.made, 1);
    EXPECT_TRUE(errors.isEmpty());
    ExpectGivenBack();
}

TEST_P(EveryCommand, CommandWithoutItsWindowTouchesNothing)
{
    const CommandCase& c = GetParam();
    Open();
    BorrowingWindowMakers() = TBorrowingWindowMakers{};
    const int standing = w->FStandingRequest;
    c.run(*w);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->FStandingRequest, standing);
    EXPECT_TRUE(Scanning());
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryCommand, ::testing::ValuesIn(kCommands), CaseName);

// ---------------------------------------------------------------- loss of contact

class LossWhileShown : public EveryCommand {
protected:
    // The commands of the last frames the meter received, for a message.
    std::string LastCommands(std::size_t n) const
    {
        const auto frames = emulator.frames();
        std::string out;
        for (std::size_t i = frames.size() > n ? frames.size() - n : 0; i < frames.size(); ++i)
            out += QString::asprintf("%02X ", frames[i].command).toStdString();
        return out + "(of " + std::to_string(frames.size()) + ")";
    }
    // The window gone after a loss: the main window took the instrument back
    // as after a loss of its own (the scan that ran before is not given back,
    // the status line says why), the meter is identified again by itself
    // once it answers, nothing is measured until the user asks, and one
    // press scans.
    void ExpectTakenBackAfterTheLoss(bool meterSilent)
    {
        EXPECT_EQ(OpenLoggerWindow, nullptr);
        EXPECT_EQ(OpenTestWindow, nullptr);
        EXPECT_EQ(w->FStandingRequest, 0);
        EXPECT_FALSE(w->SpeedButton1->isChecked());
        if (meterSilent) {
            EXPECT_FALSE(w->MeterIdentified());
            EXPECT_EQ(w->MsgPan->text(), " Loss of contact");
        }
        emulator.clearFaults();
        ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }))
            << "identified " << w->MeterIdentified() << ", serial label \"" << w->SerialN->text().toStdString()
            << "\", status \"" << w->MsgPan->text().toStdString() << "\", request " << w->FDevice->FRequest.Code.load()
            << ", standing " << w->FStandingRequest << ", last frames " << LastCommands(8);
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
        EXPECT_EQ(w->FStandingRequest, 0);
        emulator.clearRecords();
        const unsigned taken = w->FDevice->RequestsTaken();
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() >= taken + 5; }));
        EXPECT_EQ(Count(0x01) + Count(0x02), 0);
        EXPECT_TRUE(w->ActionRepScan->Execute());
        EXPECT_TRUE(Scanning()) << w->MsgPan->text().toStdString();
    }
};

TEST_P(LossWhileShown, GoesToTheWindowOrTheMainWindowAndTheMeterIsIdentifiedAgain)
{
    const CommandCase& c = GetParam();
    // Each unanswered request costs the read constant.
    Open(emu::FastTiming(1000));
    bool stoppedByMain = false;
    script = [&](ScriptWindow& win) {
        GoSilent();
        win.active = true;
        if (kind == Kind::Digital)
            w->FDevice->OnNeedRequest = [&win](TDeviceRequestBlock* b) { win.hand(b); };
        ASSERT_TRUE(waitUntil([&] { return log.linkLost > 0 || !w->SpeedButton1->isChecked(); }));
        stoppedByMain = !w->SpeedButton1->isChecked();
        // The port stays open: the meter has only gone quiet.
        EXPECT_TRUE(w->FDevice->IsConnected());
    };
    c.run(*w);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    if (c.windowHearsLoss) {
        EXPECT_GE(log.linkLost, 1);
        EXPECT_FALSE(stoppedByMain);
    } else {
        EXPECT_EQ(log.linkLost, 0);
        EXPECT_TRUE(stoppedByMain);
    }
    ExpectTakenBackAfterTheLoss(true);
}

// The adapter pulled out while the window works: the loss reaches the
// window that holds the instrument by the same way as a silence does (or the
// main window, where the window leaves its loss to it); the adapter plugged
// in again while the window is open rebuilds nothing under it: the window's
// own requests go on and the meter is not identified until the window is
// closed.
TEST_P(LossWhileShown, CablePulledAndPluggedInAgainRebuildsNothingUnderTheWindow)
{
    const CommandCase& c = GetParam();
    Open();
    bool stoppedByMain = false;
    bool identifiedUnderIt = false;
    std::set<int> afterReplug;
    script = [&](ScriptWindow& win) {
        win.active = true;
        if (kind == Kind::Digital)
            w->FDevice->OnNeedRequest = [&win](TDeviceRequestBlock* b) { win.hand(b); };
        const int asked = log.requests;
        ASSERT_TRUE(waitUntil([&] { return log.requests >= asked + 2; }));
        // A table window asks again: the loss comes from its request, as it
        // does for the other windows (an idle pass would find it as well).
        log.tables = 0;
        emulator.hangUp();
        ASSERT_TRUE(waitUntil([&] { return log.linkLost > 0 || !w->SpeedButton1->isChecked(); }));
        stoppedByMain = !w->SpeedButton1->isChecked();
        ASSERT_TRUE(waitUntil([&] { return !w->FDevice->IsConnected(); }));
        emulator.clearRecords();
        ASSERT_TRUE(emulator.reopen());
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->IsConnected(); }));
        const int requests = log.requests;
        ASSERT_TRUE(waitUntil([&] { return log.requests >= requests + 5; }));
        identifiedUnderIt = !w->TypePanel->text().isEmpty();
        for (const auto& f : emulator.frames())
            afterReplug.insert(f.command);
        win.active = false;
    };
    c.run(*w);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    if (c.windowHearsLoss) {
        EXPECT_GE(log.linkLost, 1);
        EXPECT_FALSE(stoppedByMain);
    } else {
        EXPECT_EQ(log.linkLost, 0);
        EXPECT_TRUE(stoppedByMain);
    }
    EXPECT_FALSE(identifiedUnderIt);
    // The identification's base module read: never while the window was open.
    EXPECT_EQ(afterReplug.count(0x10), 0u);
    ExpectTakenBackAfterTheLoss(false);
}

// The loader closes the port itself: no loss can reach it.
INSTANTIATE_TEST_SUITE_P(Commands, LossWhileShown, ::testing::ValuesIn(kCommands, kCommands + 7), CaseName);

// ---------------------------------------------------------------- what each command copies in and out

class BorrowingCommandFields : public BorrowingCommands {};

TEST_F(BorrowingCommandFields, FoldersGoToTheWindowAndComeBack)
{
    Open();
    struct Folder {
        Kind kind;
        void (*run)(TForm1&);
        QString TOptionsData::*field;
    };
    const Folder folders[] = {
        {Kind::Plans, [](TForm1& f) { f.ActionChangePlans->Execute(); }, &TOptionsData::FSavePlanDir},
        {Kind::DataLogger, [](TForm1& f) { f.ActionShowNBList->Execute(); }, &TOptionsData::FLastNBDir},
        {Kind::Calibration, [](TForm1& f) { f.ActionShowCalibr->Execute(); }, &TOptionsData::FLastCalibrDir},
    };
    for (const Folder& d : folders) {
        kind = d.kind;
        log = WindowLog{};
        script = [](ScriptWindow&) {};
        w->FOptions->*d.field = tmp.path() + QStringLiteral("/own");
        d.run(*w);
        EXPECT_EQ(log.dirIn, tmp.path() + "/own");
        EXPECT_EQ(w->FOptions->*d.field, tmp.path() + "/own/chosen");
    }
}

TEST_F(BorrowingCommandFields, PlanManagerGetsItsColumnsAndTheItemCounter)
{
    Open();
    kind = Kind::Plans;
    int item = 0, count = 0;
    script = [&](ScriptWindow&) {
        item = w->FDevice->FRequest.Item;
        count = w->FDevice->FItemCount;
        // No plan is shown in the channel display when the manager closes.
        w->FDevice->FCurrentPlan = 5;
        ChanalsDisplay->PlanNameLabel->setText(TranslateText("Frequency plan: '") + "'");
    };
    w->ActionChangePlans->Execute();
    EXPECT_EQ(item, 1);
    EXPECT_EQ(count, MaxPlanCount + 1);
    EXPECT_EQ(log.widths, (std::vector<std::pair<int, int>>{
                              {7, 100}, {8, 90}, {9, 75}, {10, 120}, {11, 80}, {12, 85}, {13, 90}, {14, 85}, {15, 85}}));
    EXPECT_EQ(w->FDevice->FCurrentPlan.load(), 0);
}

TEST_F(BorrowingCommandFields, DataLoggerShowsWithoutTheUnattendedFlag)
{
    Open();
    kind = Kind::DataLogger;
    script = [](ScriptWindow&) {};
    ASSERT_TRUE(UnattendedStore);
    w->ActionShowNBList->Execute();
    EXPECT_FALSE(log.unattendedWhileShown);
    EXPECT_TRUE(UnattendedStore);
    // Also after a window that failed.
    script = [](ScriptWindow&) { throw std::runtime_error("window failed"); };
    w->ActionShowNBList->Execute();
    EXPECT_TRUE(UnattendedStore);
    EXPECT_EQ(errors, QStringList{"window failed"});
}

TEST_F(BorrowingCommandFields, CalibrationTableIsReadFromFiveMHz)
{
    Open();
    kind = Kind::Calibration;
    int position = -1;
    script = [&](ScriptWindow&) { position = w->FDevice->FTablePos; };
    w->ActionShowCalibr->Execute();
    EXPECT_EQ(position, 5);
}

TEST_F(BorrowingCommandFields, DigitalWindowByDeviceType)
{
    Open();
    kind = Kind::Digital;
    script = [&](ScriptWindow&) {
        // The window asks nothing until a measurement starts.
        EXPECT_FALSE(w->FDevice->OnNeedRequest);
    };
    struct TypeCase {
        uint8_t type;
        const char* maker;
    };
    for (const TypeCase& t : {TypeCase{120, "QAM"}, TypeCase{136, "COFDM"}, TypeCase{144, "QAM"},
                              TypeCase{146, "COFDM"}, TypeCase{24, "QAM"}, TypeCase{145, "QAM"}}) {
        w->FDevice->FDeviceType = t.type;
        log = WindowLog{};
        w->ActionDigitalMeasure->Execute();
        EXPECT_STREQ(log.maker, t.maker) << int(t.type);
    }
}

TEST_F(BorrowingCommandFields, TemperatureTestKeepsTheFrequencyToTheKHz)
{
    Open();
    kind = Kind::TemperatureTest;
    currentCode = drTemperatureTest;
    ASSERT_EQ(w->FOptions->FTempTestFreqkHz, 152500);
    script = [&](ScriptWindow& win) {
        Work(win);
        // A new maximum is followed once the window resets it.
        EXPECT_GT(w->FDevice->FTemperatureMax, -100);
        log.resetMaximum();
        EXPECT_EQ(w->FDevice->FTemperatureMax, -100);
        win.frequencyText = QString("100") + TextFormat::SystemDecimalSeparator() + "7";
        win.attenuator = 1;
    };
    w->FDevice->FTemperatureMax = 30;
    w->ActionShowTemper->Execute();
    w->EnableTermoTimer(false);
    EXPECT_TRUE(log.temperatureMode);
    EXPECT_DOUBLE_EQ(log.frequencyIn, 152.5);
    EXPECT_EQ(log.attenuatorIn, 2);
    EXPECT_EQ(log.maxAtShow, -100);
    EXPECT_FALSE(log.timerWhileShown);
    EXPECT_EQ(w->FOptions->FTempTestFreqkHz, 100700);
    EXPECT_EQ(w->FOptions->FTempTestAtt, 1);
    // The main window's temperature readout is back in the maximum slot.
    const uint8_t degrees = 37, level[2] = {0, 0};
    ASSERT_TRUE(w->FDevice->OnTemperatureMaximum);
    w->FDevice->OnTemperatureMaximum(&degrees, level);
    EXPECT_EQ(w->Panel5->text(), "37");
    // Not a number: the stored values stay and the user is told.
    log = WindowLog{};
    script = [](ScriptWindow& win) {
        win.frequencyText = "abc";
        win.attenuator = 2;
    };
    w->ActionShowTemper->Execute();
    EXPECT_EQ(w->FOptions->FTempTestFreqkHz, 100700);
    EXPECT_EQ(w->FOptions->FTempTestAtt, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("abc"));
}

TEST_F(BorrowingCommandFields, TemperatureTestStartsTheTimerOfTheTechnologicalMode)
{
    Open();
    kind = Kind::TemperatureTest;
    currentCode = drTemperatureTest;
    script = [](ScriptWindow&) {};
    ASSERT_FALSE(w->TermoTimer->isActive());
    w->ActionShowTemper->Execute();
    EXPECT_TRUE(w->TermoTimer->isActive());
    w->EnableTermoTimer(false);
}

TEST_F(BorrowingCommandFields, TestTablesTakeTheirModeAndEmptyTheirSlotAfterwards)
{
    Open();
    for (Kind k : {Kind::TempTable, Kind::DynamicTest}) {
        kind = k;
        currentCode = k == Kind::TempTable ? drTemperatureTable : drDynamicTable;
        log = WindowLog{};
        script = nullptr;
        if (k == Kind::TempTable)
            w->ActionGetTempTable->Execute();
        else
            w->ActionGetDynamicTest->Execute();
        EXPECT_EQ(log.temperatureMode, k == Kind::TempTable);
        EXPECT_EQ(log.tables, 1);
        EXPECT_FALSE(w->FDevice->OnTestTableRead);
    }
}

TEST_F(BorrowingCommandFields, LoaderEndsInContinuousScanningOnARebuiltLink)
{
    Open();
    kind = Kind::Loader;
    // A single scan ran before.
    w->ActionStop->Execute();
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
    emulator.clearRecords();
    w->Loader1->trigger();
    EXPECT_TRUE(log.shown);
    EXPECT_TRUE(w->SpeedButton1->isChecked());
    // The link is identified anew, then scans continuously.
    ASSERT_TRUE(waitUntil([&] { return Count(0x10) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty(); }));
    EXPECT_TRUE(Scanning());
}

// ---------------------------------------------------------------- without an instrument

TEST_F(BorrowingCommandFields, WithoutAnInstrumentATemplateIsChosenFirst)
{
    // A port where no meter answers.
    Open(emu::FastTiming(2000), tmp.path() + "/no-such-port");
    w->ActionChangePlans->Update();
    ASSERT_FALSE(LinkAlive);
    struct Offline {
        Kind kind;
        void (*run)(TForm1&);
        const char* prompt;
    };
    const Offline commands[] = {
        {Kind::Plans, [](TForm1& f) { f.ActionChangePlans->Execute(); },
         "Select channel template for working with channel plans manager."},
        {Kind::DataLogger, [](TForm1& f) { f.ActionShowNBList->Execute(); },
         "Select channel template for working with autotest manager."},
    };
    for (const Offline& o : commands) {
        kind = o.kind;
        script = [](ScriptWindow&) {};
        // Cancel: no window, nothing taken.
        log = WindowLog{};
        prompts.clear();
        templateChoice.reset();
        const int standing = w->FStandingRequest;
        o.run(*w);
        EXPECT_EQ(prompts, QStringList{TranslateText(o.prompt)});
        EXPECT_EQ(log.made, 0);
        EXPECT_EQ(w->FStandingRequest, standing);
        // A table: it goes into the channel display, then the window opens.
        templateChoice = 2;
        o.run(*w);
        EXPECT_EQ(log.made, 1);
        EXPECT_EQ(ChanalsDisplay->FTVSystemNo, 2) << int(o.kind);
    }
}

TEST_F(BorrowingCommandFields, WithAnInstrumentNoTemplateIsAsked)
{
    Open();
    for (Kind k : {Kind::Plans, Kind::DataLogger}) {
        kind = k;
        script = [](ScriptWindow&) {};
        if (k == Kind::Plans)
            w->ActionChangePlans->Execute();
        else
            w->ActionShowNBList->Execute();
    }
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(log.made, 2);
}

TEST_F(BorrowingCommandFields, TemplatesAreOfferedByTheirFileNames)
{
    const QString dir = tmp.path() + "/TvSystems";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray table = testsupport::readFile(testsupport::sourceDir() + "/data/TvSystems/000.ini");
    ASSERT_FALSE(table.isEmpty());
    for (const char* name : {"000.ini", "002.ini", "007.ini"})
        ASSERT_TRUE(testsupport::writeFile(dir + "/" + name, table));
    ASSERT_TRUE(testsupport::writeFile(dir + "/notes.txt", "x"));
    writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(tmp.path() + "/no-such-port"));
    TForm1::Parts parts;
    parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
    parts.tvSystemsFolder = dir;
    w = std::make_unique<TForm1>(nullptr, parts);
    kind = Kind::Plans;
    w->ActionChangePlans->Execute();
    // Gaps and numbers past the count of files are offered too.
    EXPECT_EQ(offered, (QList<int>{0, 2, 7}));
}

// ---------------------------------------------------------------- the channel panel

TEST_F(BorrowingCommandFields, MouseDownOnTheChannelPanelByItsX)
{
    Open();
    kind = Kind::DataLogger;
    script = [](ScriptWindow&) {};
    const auto press = [&](int x) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 5), QPointF(x, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w->ChanlsPanel, &e);
    };
    // Other x values do nothing.
    w->ActionStop->Execute();
    for (int x : {0, 4, 40})
        press(x);
    EXPECT_FALSE(w->SpeedButton1->isChecked());
    EXPECT_EQ(w->FStandingRequest, 0);
    EXPECT_EQ(log.made, 0);
    press(1);
    EXPECT_TRUE(w->SpeedButton1->isChecked());
    EXPECT_NE(w->FStandingRequest, 0);
    press(2);
    EXPECT_FALSE(w->SpeedButton1->isChecked());
    EXPECT_NE(w->FStandingRequest, 0);
    press(3);
    EXPECT_EQ(log.made, 1);
}

} // namespace

namespace {

// The template choice of the plan command without a meter, in both
// languages, for a person to look at.
TEST_F(BorrowingCommandFields, PictureOfTheTemplateChoice)
{
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    for (const char* lang : {"ru", "en"}) {
        LoadLanguage(testsupport::binDir() + "/Locale", QString::fromLatin1(lang));
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<QDialog*>(top); dlg && dlg->objectName() == "SelectTVsys") {
                    PumpedWait([] { return false; }, 30);
                    EXPECT_TRUE(dlg->grab().save(QDir(dir).filePath(QString("template-%1.png").arg(lang))));
                    dlg->reject();
                }
        });
        RunTemplateDialog(nullptr, TranslateText("Select channel template for working with channel plans manager."),
                          QString(), {"D/K", "B/G", "M/N AIR"}, {0, 1, 2});
    }
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
}

} // namespace
