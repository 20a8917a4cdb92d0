// The device tools' windows opened by the main window's commands, end to end
// on the real device thread against the emulator: the calibration
// characteristic window, the two digital measurement windows, the
// temperature and dynamic tests window and the firmware loader. Each is
// driven from inside its own modal loop as a user would: it works (its
// results are the meter's), it is closed (also in the middle of a job), the
// meter goes silent while it is open; afterwards the main window has its
// handlers back and scans again, or stays idle where the command says so.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "BootEmulator.h"
#include "RqDigital.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"
#include "common/TestSupport.h"
#include "common/WindowTexts.h"
#include "datalogger/NBListForm.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "displays/GraphScreen.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/SerialPort.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "shell/BorrowingAdapters.h"
#include "shell/BorrowingWindows.h"
#include "shell/DigWindowServices.h"
#include "shell/Options.h"
#include "shell/OptionsFile.h"
#include "shell/ShellTestSupport.h"
#include "tools/CalibrForm.h"
#include "tools/ConstDiagramm.h"
#include "tools/DigGauge.h"
#include "tools/DigHolder.h"
#include "tools/DigHolder2.h"
#include "tools/DigServices.h"
#include "tools/ProgForm.h"
#include "tools/ShowMsg.h"
#include "tools/TempTest.h"
#include "EventDeadline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <set>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
{
    return PumpedWait(done, ms);
}

// Runs a script once a modal window of class T shows, then closes it.
template <class T>
using OnShown = shelltest::OnModalShown<T>;

// Answers every message box as it shows: Yes where it asks, else OK.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible())
                    continue;
                texts << box->text();
                QAbstractButton* b = box->button(QMessageBox::Yes);
                if (!b)
                    b = box->button(QMessageBox::Ok);
                if (b)
                    b->click();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Typing as the keyboard does: a press and a release per key.
void typeKeys(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == u'\r' ? QString() : QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, c == u'\r' ? QString() : QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A level in tenths of a dB as the windows show it ("0.0").
QString tenths(int value)
{
    return QString::number(value / 10.0, 'f', 1).replace(u'.', TextFormat::SystemDecimalSeparator());
}

class PluggedWindows : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        emulator.setAnswerBadFrames(true);
        LinkAlive = false;
        TechMenuMode = true;
        savedInfo = TForm1::ShowInfoMessage;
        savedError = TForm1::ShowErrorMessage;
        savedWarning = TForm1::ShowWarningMessage;
        savedChoose = TForm1::ChooseFile;
        savedDigMessage = TDigServices::ShowMessage;
        savedTermo = TTemptForm::TermoTimer;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ShowWarningMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ChooseFile = [this](QWidget*, const TForm1::FileRequest& r) -> std::optional<TForm1::FileChoice> {
            fileRequests.push_back(r);
            if (!fileChoice)
                return std::nullopt;
            return TForm1::FileChoice{*fileChoice, QStringLiteral("*.bsk")};
        };
        TDigServices::ShowMessage = [this](QWidget*, const QString& t, bool) { windowMessages << t; };
        // The window itself must leave the timer to the command.
        TTemptForm::TermoTimer = [this](bool) { ++windowTimerCalls; };
        InstallDigitalWindowServices();
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        TForm1::ShowWarningMessage = savedWarning;
        TForm1::ChooseFile = savedChoose;
        TDigServices::ShowMessage = savedDigMessage;
        TDigServices::TranslateWindow = nullptr;
        TDigServices::PaintBackground = nullptr;
        TDigServices::ThemeColor = nullptr;
        TTemptForm::TermoTimer = savedTermo;
        TechMenuMode = false;
        EXPECT_EQ(emulator.badFrames(), 0);
        shelltest::WorkFolderTest::TearDown();
    }

    // The main window on an emulated meter of that type, identified and
    // scanning continuously. extraIni goes into the settings file.
    void Open(uint8_t type, int readConstantMs = 2000, const QString& extraIni = QString())
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        digital = std::make_unique<emu::DigitalResponder>(emulator, type == 136 || type == 146);
        writeIni(QString("[Settings]\r\nPortName=%1\r\nTempTestFreqkHz=152500\r\nTempTestAtt=2\r\n"
                         "[ScanSettings]\r\nScanMode=0\r\n")
                     .arg(emulator.stablePath()) +
                 extraIni);
        TForm1::Parts parts;
        parts.makeDevice = [readConstantMs] { return new TRQDeviceInterface(emu::FastTiming(readConstantMs)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
        ASSERT_TRUE(waitUntil([&] { return !w->SerialN->text().isEmpty(); }));
        ASSERT_TRUE(Scanning());
    }
    int Count(uint8_t command) const
    {
        int n = 0;
        for (const auto& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    std::set<int> Commands() const
    {
        std::set<int> out;
        for (const auto& f : emulator.frames())
            out.insert(f.command);
        return out;
    }
    // The commands asked since the first request of this one.
    std::set<int> CommandsFrom(uint8_t first) const
    {
        std::set<int> out;
        bool on = false;
        for (const auto& f : emulator.frames()) {
            on = on || f.command == first;
            if (on)
                out.insert(f.command);
        }
        return out;
    }
    // The main window's scan asks the meter again.
    bool Scanning()
    {
        emulator.clearRecords();
        return waitUntil([&] { return Count(0x01) + Count(0x02) >= 2; });
    }
    void GoSilent()
    {
        for (uint8_t c : {0x01, 0x02, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x1C, 0x1D, 0x1E, 0x21, 0x26, 0x2F})
            emulator.setFault(c, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    }
    // After a command that leaves the main window idle: it stays so, and
    // scans when asked.
    void ExpectIdleThenScans()
    {
        EXPECT_EQ(w->FStandingRequest, 0);
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
        emulator.clearRecords();
        // A few passes go by without a scan request.
        const unsigned taken = w->FDevice->RequestsTaken();
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() > taken + 3; }));
        EXPECT_EQ(Count(0x01) + Count(0x02), 0);
        EXPECT_TRUE(w->ActionRepScan->Execute());
        EXPECT_TRUE(Scanning()) << w->MsgPan->text().toStdString();
    }
    // After a loss while the window held the instrument: the main window
    // took it back as after a loss of its own (the scan that ran before is
    // not given back) and, once the meter answers again, it is identified by
    // itself, waits for the user, and one press scans.
    void ExpectScanAfterTheMeterIsBack()
    {
        EXPECT_FALSE(w->SpeedButton1->isChecked());
        emulator.clearFaults();
        ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }));
        ExpectIdleThenScans();
    }
    void ExpectNoWindowLeft()
    {
        EXPECT_EQ(OpenTestWindow, nullptr);
        EXPECT_EQ(TemptForm, nullptr);
        // Every window of the commands is freed when its command ends.
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TCalibrFrm*>(top) || qobject_cast<TDigWindowBase*>(top) ||
                         qobject_cast<TTemptForm*>(top) || qobject_cast<TFormProgFrm*>(top))
                << top->metaObject()->className();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    emu::ScanResponder scan{emulator};
    emu::TablesResponder tables{emulator};
    std::unique_ptr<emu::DigitalResponder> digital;
    std::unique_ptr<TForm1> w;
    QStringList messages, errors, windowMessages;
    std::vector<TForm1::FileRequest> fileRequests;
    std::optional<QString> fileChoice;
    int windowTimerCalls = 0;

private:
    std::function<void(QWidget*, const QString&)> savedInfo, savedError, savedWarning;
    decltype(TForm1::ChooseFile) savedChoose;
    decltype(TDigServices::ShowMessage) savedDigMessage;
    decltype(TTemptForm::TermoTimer) savedTermo;
};

// ---------------------------------------------------------------- calibration table

class PluggedCalibration : public PluggedWindows {
protected:
    static bool TablesRead(TCalibrFrm* f)
    {
        if (f->FRequestCode() != 0)
            return false;
        for (const CalibrCurve& c : f->Model().Tables().curves)
            if (c.size() != 896)
                return false;
        return true;
    }
};

TEST_F(PluggedCalibration, ReadsTheMetersTablesAndTheScanComesBack)
{
    Open(145);
    w->FOptions->FLastCalibrDir = tmp.path() + "/calibr/";
    QString dirShown;
    std::set<int> commandsShown;
    bool ownHandlers = false;
    OnShown<TCalibrFrm> user([&](TCalibrFrm* f) {
        emulator.clearRecords();
        dirShown = f->FLastCalibrDir;
        ASSERT_TRUE(waitUntil([&] { return TablesRead(f); }, 30000));
        for (int t = 0; t < 3; ++t) {
            const std::vector<int8_t> v = emu::TablesResponder::calibrationTable(t);
            const CalibrCurve& c = f->Model().Tables().curves[std::size_t(t)];
            for (std::size_t i = 0; i < v.size(); ++i)
                ASSERT_EQ(c[i], (CalibrPoint{double(5 + i), v[i] * 10})) << t << ' ' << i;
        }
        // The reading is over: the window has emptied its request slot, the
        // meter stays idle.
        ASSERT_TRUE(waitUntil([&] { return !w->FDevice->OnNeedRequest; }));
        ownHandlers = bool(w->FDevice->OnDataBlock) && bool(w->FDevice->OnJobDone);
        commandsShown = Commands();
        f->FLastCalibrDir = tmp.path() + "/chosen/";
    });
    w->ActionShowCalibr->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(dirShown, tmp.path() + "/calibr/");
    EXPECT_EQ(w->FOptions->FLastCalibrDir, tmp.path() + "/chosen/");
    EXPECT_TRUE(ownHandlers);
    EXPECT_EQ(commandsShown, std::set<int>{0x0B});
    EXPECT_EQ(tables.asked().calibrationBlocks, 3 * 23);
    // The scan that ran before goes on.
    EXPECT_NE(w->FStandingRequest, 0);
    EXPECT_TRUE(Scanning());
    ExpectNoWindowLeft();
}

TEST_F(PluggedCalibration, ClosedMidReadTheBlockOnItsWayGoesToTheWindowNotToTheSpectrum)
{
    // The fourth block's answer stops half-way for a while: the window is
    // closed meanwhile. The block still goes to the window; the main
    // window's spectrum handler never sees it.
    Open(145, 8000);
    emulator.setFault(0x0B, {emu::FaultKind::PauseMidAnswer, 6, 1000, 0xFFFF, 1, 3});
    std::vector<int32_t> before;
    int windowBlocks = 0;
    OnShown<TCalibrFrm> user([&](TCalibrFrm* f) {
        TRQDeviceInterface& d = *w->FDevice;
        // The blocks it has already (40 values each), then those to come.
        windowBlocks = int(f->Model().Tables().curves[0].size()) / 40;
        const auto own = d.OnDataBlock;
        d.OnDataBlock = [&windowBlocks, own](int start, const uint8_t* data, int count, int tag) {
            ++windowBlocks;
            own(start, data, count, tag);
        };
        ASSERT_TRUE(waitUntil([&] { return tables.asked().calibrationBlocks >= 4; }));
        const auto& s = w->FGraphDisplay->FData.FSpectrum;
        before.assign(s.begin(), s.end());
        f->close();
    });
    w->ActionShowCalibr->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_EQ(windowBlocks, 4);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    // Nothing of the spectrum changed until the main window's first request.
    TRQDeviceInterface& d = *w->FDevice;
    const auto mainHandler = d.OnNeedRequest;
    ASSERT_TRUE(mainHandler);
    std::vector<int32_t> after;
    d.OnNeedRequest = [&](TDeviceRequestBlock* b) {
        if (after.empty()) {
            const auto& s = w->FGraphDisplay->FData.FSpectrum;
            after.assign(s.begin(), s.end());
        }
        mainHandler(b);
    };
    ASSERT_TRUE(waitUntil([&] { return !after.empty(); }));
    d.OnNeedRequest = mainHandler;
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], before[i]) << "frequency index " << i + 40;
    EXPECT_TRUE(Scanning());
    ExpectNoWindowLeft();
}

TEST_F(PluggedCalibration, SilentMeterTheMainWindowHearsTheLossAndTheReadingGoesOnWhenItIsBack)
{
    Open(145, 1000);
    bool stayedOpen = false;
    OnShown<TCalibrFrm> user([&](TCalibrFrm* f) {
        ASSERT_TRUE(waitUntil([&] { return !f->Model().Tables().curves[0].empty(); }));
        GoSilent();
        ASSERT_TRUE(waitUntil([&] { return !w->SpeedButton1->isChecked(); }));
        stayedOpen = f->isVisible();
        EXPECT_TRUE(w->FDevice->IsConnected());
        emulator.clearFaults();
        ASSERT_TRUE(waitUntil([&] { return TablesRead(f); }, 30000));
    });
    w->ActionShowCalibr->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ExpectNoWindowLeft();
    ExpectScanAfterTheMeterIsBack();
}

TEST_F(PluggedCalibration, ACalibrationBlockInTheMainWindowsHandlerIsNoSpectrum)
{
    // A block that comes after the main window's handler is back (the link
    // was not alive, so the command could not wait for it) is dropped.
    Open(145);
    TRQDeviceInterface& d = *w->FDevice;
    const auto mainNeed = d.OnNeedRequest;
    const auto mainBlock = d.OnDataBlock;
    ASSERT_TRUE(mainBlock);
    std::vector<int32_t> before, after;
    bool delivered = false;
    // Inside a pass of the thread (so nothing else writes the request):
    // the thread's request is a calibration table's when the block comes.
    d.OnNeedRequest = [&](TDeviceRequestBlock* b) {
        mainNeed(b);
        if (delivered)
            return;
        delivered = true;
        const int code = b->Code.load();
        b->Code = drCalibration20;
        const auto& s = w->FGraphDisplay->FData.FSpectrum;
        before.assign(s.begin(), s.end());
        // 40 values of one byte each for 45 .. 84 MHz, as the meter sends them.
        const std::vector<uint8_t> block(42, 0x7F);
        mainBlock(45, block.data() + 1, 40, 1);
        after.assign(s.begin(), s.end());
        b->Code = code;
    };
    ASSERT_TRUE(waitUntil([&] { return !after.empty(); }));
    d.OnNeedRequest = mainNeed;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Scanning());
}

// ---------------------------------------------------------------- digital measuring

struct DigitalCase {
    const char* name;
    uint8_t type;
    const char* windowClass;
    std::set<int> commands;
};

void PrintTo(const DigitalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PluggedDigital : public PluggedWindows, public ::testing::WithParamInterface<DigitalCase> {
protected:
    // The start soon after the last change, the tuning phase short.
    static void Hurry(TDigWindowBase* f)
    {
        f->Timer2->setInterval(20);
        if (auto* c = qobject_cast<TDigMeasureForm2*>(f))
            c->Timer3->setInterval(5);
    }
    static bool Locked(TDigWindowBase* f)
    {
        return f->View().lampColor == TDigLampColor::Green && !f->MerShow->text().isEmpty() &&
               f->FConstellation->Model().PositionCount() > 0;
    }
};

const DigitalCase kDigital[] = {
    {"Qam", 145, "TDigMeasureForm", {0x1C, 0x21, 0x1D, 0x1E}},
    {"Cofdm", 146, "TDigMeasureForm2", {0x1C, 0x21, 0x1D, 0x26}},
};

std::string DigitalName(const ::testing::TestParamInfo<DigitalCase>& i)
{
    return i.param.name;
}

TEST_P(PluggedDigital, MeasuresTheMetersFiguresAndTheScanComesBack)
{
    const DigitalCase& c = GetParam();
    Open(c.type);
    QString windowClass;
    std::set<int> commandsShown;
    bool statusStayed = false;
    OnShown<TDigWindowBase> user([&](TDigWindowBase* f) {
        emulator.clearRecords();
        windowClass = QString::fromLatin1(f->metaObject()->className());
        Hurry(f);
        ASSERT_TRUE(waitUntil([&] { return Locked(f); }));
        EXPECT_EQ(f->MerShow->text(), tenths(emu::DigitalResponder::kMer));
        EXPECT_EQ(f->NMEdit->text(), tenths(emu::DigitalResponder::kNoiseMargin));
        EXPECT_EQ(f->MERGauge->value(), emu::DigitalResponder::kMer);
        statusStayed = bool(w->FDevice->OnStatusChanged);
        commandsShown = Commands();
    });
    w->ActionDigitalMeasure->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_EQ(windowClass, c.windowClass);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(windowMessages.isEmpty()) << windowMessages.join('|').toStdString();
    EXPECT_EQ(commandsShown, c.commands);
    // The main window's status handler stays in its slot meanwhile.
    EXPECT_TRUE(statusStayed);
    EXPECT_NE(w->FStandingRequest, 0);
    EXPECT_TRUE(Scanning());
    ExpectNoWindowLeft();
}

TEST_P(PluggedDigital, SilentMeterIsAConnectLossThatClosesTheWindow)
{
    Open(GetParam().type, 1000);
    bool mainScanningMeanwhile = false;
    OnShown<TDigWindowBase> user([&](TDigWindowBase* f) {
        Hurry(f);
        ASSERT_TRUE(waitUntil([&] { return Locked(f); }));
        QPointer<TDigWindowBase> window(f);
        GoSilent();
        // The window tells and closes itself; the port stays open.
        ASSERT_TRUE(waitUntil([&] {
            const TDigWindowBase* p = window.data();
            return !p || !p->isVisible();
        }));
        EXPECT_TRUE(w->FDevice->IsConnected());
        // The loss went to the window, not to the main window.
        mainScanningMeanwhile = w->SpeedButton1->isChecked();
    });
    w->ActionDigitalMeasure->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_EQ(windowMessages, QStringList{"Connect loss"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(mainScanningMeanwhile);
    EXPECT_EQ(w->MsgPan->text(), " Loss of contact");
    ExpectNoWindowLeft();
    ExpectScanAfterTheMeterIsBack();
}

// The adapter pulled out while the window measures: told to the window as a
// silent meter is ("Connect loss", and it closes); plugged in again, the
// meter is identified and the main window waits for the user.
TEST_P(PluggedDigital, CablePulledIsAConnectLossThatClosesTheWindow)
{
    Open(GetParam().type);
    bool mainScanningMeanwhile = false;
    OnShown<TDigWindowBase> user([&](TDigWindowBase* f) {
        Hurry(f);
        ASSERT_TRUE(waitUntil([&] { return Locked(f); }));
        QPointer<TDigWindowBase> window(f);
        emulator.hangUp();
        ASSERT_TRUE(waitUntil([&] {
            const TDigWindowBase* p = window.data();
            return !p || !p->isVisible();
        }));
        mainScanningMeanwhile = w->SpeedButton1->isChecked();
    });
    w->ActionDigitalMeasure->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_EQ(windowMessages, QStringList{"Connect loss"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(mainScanningMeanwhile);
    EXPECT_EQ(w->FStandingRequest, 0);
    EXPECT_FALSE(w->SpeedButton1->isChecked());
    ExpectNoWindowLeft();
    ASSERT_TRUE(emulator.reopen());
    ExpectScanAfterTheMeterIsBack();
    // Told once, however often the port could not be opened meanwhile.
    EXPECT_EQ(windowMessages, QStringList{"Connect loss"});
}

TEST_P(PluggedDigital, ClosedWhileMeasuringTheScanComesBack)
{
    Open(GetParam().type);
    OnShown<TDigWindowBase> user([&](TDigWindowBase* f) {
        Hurry(f);
        ASSERT_TRUE(waitUntil([&] { return Locked(f); }));
        // In the middle of the cycle: a request of the window is on its way.
        const int reads = digital->state().sampleReads;
        ASSERT_TRUE(waitUntil([&] { return digital->state().sampleReads > reads; }));
        f->close();
    });
    w->ActionDigitalMeasure->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(windowMessages.isEmpty());
    EXPECT_TRUE(Scanning());
    // The measuring stopped with the window.
    emulator.clearRecords();
    ASSERT_TRUE(Scanning());
    for (int cmd : {0x1C, 0x21, 0x1D, 0x1E, 0x26})
        EXPECT_EQ(Count(uint8_t(cmd)), 0) << cmd;
    ExpectNoWindowLeft();
}

INSTANTIATE_TEST_SUITE_P(Types, PluggedDigital, ::testing::ValuesIn(kDigital), DigitalName);

// ---------------------------------------------------------------- temperature test and tables

TEST_F(PluggedWindows, TemperatureTestFollowsTheUsersConditionsAndLeavesTheMainWindowIdle)
{
    Open(145);
    tables.setTemperature(30);
    bool timerWhileShown = true;
    bool panelShown = false;
    QString frequencyShown;
    int attenuatorShown = -1;
    std::set<int> commandsShown;
    OnShown<TTemptForm> user([&](TTemptForm* f) {
        emulator.clearRecords();
        EXPECT_EQ(TemptForm, f);
        EXPECT_NE(OpenTestWindow, nullptr);
        timerWhileShown = w->TermoTimer->isActive();
        panelShown = f->Panel2->isVisible();
        frequencyShown = f->Edit1->text();
        attenuatorShown = f->ComboBox1->currentIndex();
        // Every reading is a new maximum: the meter warms up.
        ASSERT_TRUE(waitUntil([&] { return f->RowCount() >= 4; }));
        EXPECT_EQ(tables.asked().lastMHz, 152);
        EXPECT_EQ(tables.asked().lastKHz, 500);
        EXPECT_EQ(tables.asked().lastAttIndex, 2);
        EXPECT_EQ(f->Cell(1, 1), tenths(emu::TablesResponder::levelAt(152, 500, 2)));
        for (int r = 2; r < f->RowCount(); ++r)
            EXPECT_EQ(f->Cell(0, r).toInt(), f->Cell(0, r - 1).toInt() + 1) << r;
        // Another attenuator: the rows start again, with a new maximum.
        f->ComboBox1->setCurrentIndex(0);
        emit f->ComboBox1->activated(0);
        EXPECT_EQ(f->RowCount(), 2);
        EXPECT_EQ(w->FDevice->FTemperatureMax, -100);
        ASSERT_TRUE(waitUntil([&] { return !f->Cell(1, 1).isEmpty() && tables.asked().lastAttIndex == 0; }));
        // Another frequency, typed: on the 1/8 MHz grid.
        f->Edit1->setFocus();
        f->Edit1->selectAll();
        typeKeys(f->Edit1, QString("433") + TextFormat::SystemDecimalSeparator() + "3\r");
        EXPECT_EQ(f->Edit1->text(), QString("433") + TextFormat::SystemDecimalSeparator() + "250");
        ASSERT_TRUE(waitUntil([&] { return tables.asked().lastMHz == 433 && !f->Cell(1, 1).isEmpty(); }));
        EXPECT_EQ(tables.asked().lastKHz, 250);
        commandsShown = Commands();
        f->Button1->click();
    });
    ASSERT_FALSE(w->TermoTimer->isActive());
    w->ActionShowTemper->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(frequencyShown, QString("152") + TextFormat::SystemDecimalSeparator() + "500");
    EXPECT_EQ(attenuatorShown, 2);
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(timerWhileShown);
    EXPECT_EQ(commandsShown, std::set<int>{0x0C});
    // The conditions go back to the settings.
    EXPECT_EQ(w->FOptions->FTempTestFreqkHz, 433250);
    EXPECT_EQ(w->FOptions->FTempTestAtt, 0);
    // The command started the timer, once its handlers were back; the window
    // left it alone.
    EXPECT_TRUE(w->TermoTimer->isActive());
    EXPECT_EQ(windowTimerCalls, 0);
    w->EnableTermoTimer(false);
    ExpectNoWindowLeft();
    ExpectIdleThenScans();
}

TEST_F(PluggedWindows, TemperatureTestWithASilentMeterTheMainWindowHearsTheLoss)
{
    Open(145, 1000);
    OnShown<TTemptForm> user([&](TTemptForm* f) {
        ASSERT_TRUE(waitUntil([&] { return !f->Cell(1, 1).isEmpty(); }));
        GoSilent();
        ASSERT_TRUE(waitUntil([&] { return !w->SpeedButton1->isChecked(); }));
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(w->FDevice->IsConnected());
    });
    w->ActionShowTemper->Execute();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    w->EnableTermoTimer(false);
    ExpectNoWindowLeft();
    ExpectScanAfterTheMeterIsBack();
}

// The temperature test closed while the meter was silent: the reading on its
// way may be answered after the main window began to identify the meter again.
// Its end identifies nothing: the identification reads the meter all the same,
// and the main window scans afterwards.
TEST_F(PluggedWindows, AReadingThatEndsAfterTheIdentificationBeganIdentifiesNothing)
{
    Open(145, 200);
    TRQDeviceInterface& d = *w->FDevice;
    GoSilent();
    ASSERT_TRUE(waitUntil([&] { return !w->SpeedButton1->isChecked(); }));
    bool answering = false;
    // The passes once the meter answers again carry the window's request
    // until the meter has been asked it, as a pass that took it before the
    // hand-back does. Every loss meanwhile puts the identification's
    // handlers in again: the request is wrapped again after each.
    std::function<void()> wrap = [&] {
        const auto identifying = d.OnNeedRequest;
        const auto lost = d.OnConnectionLost;
        ASSERT_TRUE(identifying && lost);
        d.OnNeedRequest = [&, identifying](TDeviceRequestBlock* b) {
            identifying(b);
            if (answering && Count(0x0C) == 0)
                b->Code = drTemperatureTest;
        };
        d.OnConnectionLost = [&, lost](int zero) {
            lost(zero);
            wrap();
        };
    };
    wrap();
    emulator.clearFaults();
    emulator.clearRecords();
    answering = true;
    ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }))
        << "request " << d.FRequest.Code.load() << ", commands " << ::testing::PrintToString(Commands());
    EXPECT_EQ(Count(0x0C), 1);
    // The identification's base module read came after the reading.
    EXPECT_GE(Count(0x10), 1);
    EXPECT_TRUE(w->ActionRepScan->Execute());
    EXPECT_TRUE(Scanning());
}

struct TableCase {
    const char* name;
    void (*run)(TForm1& w);
    uint8_t command;
    std::vector<int8_t> (*table)();
    // The first column of row 1 and its step.
    int first;
    int step;
    const char* caption;
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

const TableCase kTables[] = {
    {"TemperatureTable", [](TForm1& f) { f.ActionGetTempTable->Execute(); }, 0x0D,
     [] { return emu::TablesResponder::temperatureTable(); }, -10, 1, "Temperature tests"},
    {"DynamicTest", [](TForm1& f) { f.ActionGetDynamicTest->Execute(); }, 0x0E,
     [] { return emu::TablesResponder::dynamicTable(); }, 95, -1, "Dynamic tests"},
};

std::string TableName(const ::testing::TestParamInfo<TableCase>& i)
{
    return i.param.name;
}

class PluggedTestTable : public PluggedWindows, public ::testing::WithParamInterface<TableCase> {};

TEST_P(PluggedTestTable, ShowsTheMetersTableReadOnceAndLeavesTheMainWindowIdle)
{
    const TableCase& c = GetParam();
    Open(145);
    bool panelHidden = false;
    QString caption;
    std::set<int> commandsShown;
    OnShown<TTemptForm> user([&](TTemptForm* f) {
        panelHidden = f->Panel2->isHidden();
        caption = f->windowTitle();
        ASSERT_TRUE(waitUntil([&] { return f->FTableArrived == 1; }));
        const std::vector<int8_t> t = c.table();
        ASSERT_EQ(f->RowCount(), int(t.size()) + 1);
        for (std::size_t i = 0; i < t.size(); ++i) {
            EXPECT_EQ(f->Cell(0, int(i) + 1), QString::number(c.first + c.step * int(i))) << i;
            EXPECT_EQ(f->Cell(1, int(i) + 1), tenths(t[i])) << i;
        }
        // Read once: then the meter stays idle.
        const unsigned taken = w->FDevice->RequestsTaken();
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() > taken + 3; }));
        commandsShown = CommandsFrom(c.command);
    });
    c.run(*w);
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(panelHidden);
    EXPECT_EQ(caption, c.caption);
    // From the table's request on, nothing else was asked.
    EXPECT_EQ(commandsShown, std::set<int>{c.command});
    EXPECT_EQ(c.command == 0x0D ? tables.asked().temperatureTables : tables.asked().dynamicTables, 1);
    EXPECT_EQ(windowTimerCalls, 0);
    EXPECT_FALSE(w->FDevice->OnTestTableRead);
    ExpectNoWindowLeft();
    ExpectIdleThenScans();
}

TEST_P(PluggedTestTable, SilentMeterTheWindowWaitsAndTheTableComesWhenTheMeterIsBack)
{
    const TableCase& c = GetParam();
    Open(145, 1000);
    // The meter does not answer the table's request.
    emulator.setFault(c.command, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    OnShown<TTemptForm> user([&](TTemptForm* f) {
        ASSERT_TRUE(waitUntil([&] { return !w->SpeedButton1->isChecked(); }));
        EXPECT_EQ(f->FTableArrived, 0);
        // The window keeps asking; the table comes once the meter answers.
        emulator.clearFaults();
        ASSERT_TRUE(waitUntil([&] { return f->FTableArrived == 1; }));
        EXPECT_EQ(f->RowCount(), int(c.table().size()) + 1);
    });
    c.run(*w);
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ExpectNoWindowLeft();
    ExpectScanAfterTheMeterIsBack();
}

INSTANTIATE_TEST_SUITE_P(Tables, PluggedTestTable, ::testing::ValuesIn(kTables), TableName);

// ---------------------------------------------------------------- firmware loader

class PluggedLoader : public PluggedWindows {
protected:
    void SetUp() override
    {
        PluggedWindows::SetUp();
        ASSERT_TRUE(boot.ok()) << boot.error().toStdString();
        params.pageCount = 12;
        params.pageSize = 40;
        imagePath = tmp.filePath("image/rq32.bsk");
        ASSERT_TRUE(QDir().mkpath(tmp.filePath("image")));
        ASSERT_TRUE(testsupport::writeFile(imagePath, emu::BuildBootImage(params)));
        boot.setImage(params);
        boot.setIdentity(emu::CompatibleIdentity(params));
    }
    // The loader's prompt to switch the meter on.
    static bool PromptShown()
    {
        const TShowMsgFrm* prompt = ShowMsgFrm.data();
        return prompt && prompt->isVisible();
    }
    static bool PortFree(const QString& path)
    {
        serial::SerialPort p;
        return p.open(path);
    }
    // The device thread when the loader's window goes.
    void WatchDestruction(TFormProgFrm* f)
    {
        QObject::connect(f, &QObject::destroyed, [this] {
            destroyedSeen = true;
            parkedAtDestruction = w->FDevice->Parked();
            connectedAtDestruction = w->FDevice->IsConnected();
        });
    }

    emu::BootEmulator boot;
    emu::BootImageParams params;
    QString imagePath;
    bool destroyedSeen = false;
    bool parkedAtDestruction = false;
    bool connectedAtDestruction = true;
};

TEST_F(PluggedLoader, AWholeUpdateThenTheLinkIsRebuiltAndScansContinuously)
{
    Open(145);
    // A single scan ran before.
    w->ActionStop->Execute();
    ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
    fileChoice = imagePath;
    BoxAnswerer boxes;
    bool deviceClosedItsPort = false;
    OnShown<TFormProgFrm> user([&](TFormProgFrm* f) {
        WatchDestruction(f);
        EXPECT_TRUE(w->FDevice->Parked());
        deviceClosedItsPort = !w->FDevice->IsConnected() && PortFree(emulator.stablePath());
        // The main window's port is offered; the meter in its update mode
        // is on another one here.
        EXPECT_EQ(f->SelectedPort(), emulator.stablePath());
        f->ComboBox1->addItem(boot.portPath());
        f->ComboBox1->setCurrentIndex(f->ComboBox1->count() - 1);
        emulator.clearRecords();
        f->BitBtn1->click();
        ASSERT_TRUE(waitUntil(PromptShown));
        boot.powerOn();
        ASSERT_TRUE(waitUntil([&] { return !f->RunActive(); }));
        EXPECT_TRUE(boot.complete());
        EXPECT_EQ(boot.pagesAcknowledged(), params.pageCount);
        EXPECT_TRUE(emulator.frames().empty()) << "the device thread stayed parked";
    });
    w->Loader1->trigger();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_TRUE(deviceClosedItsPort);
    // The image was chosen through the program's file dialog.
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_FALSE(fileRequests[0].save);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[0].startsWith("Command of software updating is entered.")) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[1].startsWith("Loading is successfully completed!")) << boxes.texts[1].toStdString();
    // The device thread went on only after the loader's window, threads
    // and port were gone.
    ASSERT_TRUE(destroyedSeen);
    EXPECT_TRUE(parkedAtDestruction);
    EXPECT_FALSE(connectedAtDestruction);
    EXPECT_TRUE(PortFree(boot.portPath()));
    // The loader's keys are in the program's settings file.
    EXPECT_EQ(fileOnDisk().readString("Common", "FileName", QString()), imagePath);
    // Continuous scanning on a link identified anew.
    EXPECT_TRUE(w->SpeedButton1->isChecked());
    ASSERT_TRUE(waitUntil([&] { return Count(0x0F) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return LinkAlive && !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty(); }));
    EXPECT_TRUE(Scanning());
    ExpectNoWindowLeft();
}

TEST_F(PluggedLoader, ClosedMidRunOnTheMainWindowsOwnPortTheDeviceThreadGetsItBack)
{
    // The image the loader used last; the meter on the main window's port
    // never asks for a page.
    Open(145, 2000, QString("[Common]\r\nFileName=%1\r\n").arg(imagePath));
    BoxAnswerer boxes;
    bool loaderHadThePort = false;
    OnShown<TFormProgFrm> user([&](TFormProgFrm* f) {
        WatchDestruction(f);
        ASSERT_EQ(f->SelectedPort(), emulator.stablePath());
        f->BitBtn1->click();
        ASSERT_TRUE(waitUntil(PromptShown));
        EXPECT_TRUE(f->RunActive());
        loaderHadThePort = !PortFree(emulator.stablePath());
        // The user closes the window in the middle: asked, then stopped.
        f->close();
        EXPECT_FALSE(f->isVisible());
    });
    w->Loader1->trigger();
    ASSERT_TRUE(user.ran());
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_TRUE(loaderHadThePort);
    ASSERT_EQ(boxes.texts.size(), 3) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(boxes.texts[1], "Software updating is not complete. Stop it and close the window?");
    EXPECT_TRUE(boxes.texts[2].startsWith("Program loading into device is made not completely!"));
    ASSERT_TRUE(destroyedSeen);
    EXPECT_TRUE(parkedAtDestruction);
    EXPECT_FALSE(connectedAtDestruction);
    // The device thread opens the same port again and scans continuously.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return LinkAlive && !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty(); }));
    EXPECT_TRUE(w->SpeedButton1->isChecked());
    EXPECT_TRUE(Scanning()) << w->MsgPan->text().toStdString();
    ExpectNoWindowLeft();
}

} // namespace

namespace {

// ---------------------------------------------------------------- the windows as users see them

struct PictureCase {
    const char* name;
    uint8_t type;
    void (*run)(TForm1& w);
    // The window has something to show.
    bool (*ready)(QDialog* window);
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

bool CalibrationRead(QDialog* d)
{
    auto* f = qobject_cast<TCalibrFrm*>(d);
    return f && f->FRequestCode() == 0 && f->Model().Tables().curves[2].size() == 896;
}

bool DigitalLocked(QDialog* d)
{
    auto* f = qobject_cast<TDigWindowBase*>(d);
    if (!f)
        return false;
    // Once: a new interval starts a running timer again.
    if (f->Timer2->interval() != 20) {
        f->Timer2->setInterval(20);
        if (auto* c = qobject_cast<TDigMeasureForm2*>(f))
            c->Timer3->setInterval(5);
    }
    return f->View().lampColor == TDigLampColor::Green && !f->MerShow->text().isEmpty() &&
           f->FConstellation->Model().PositionCount() > 0;
}

bool TestRows(QDialog* d)
{
    auto* f = qobject_cast<TTemptForm*>(d);
    return f && (f->FTableArrived == 1 || f->RowCount() >= 6);
}

bool Shown(QDialog* d)
{
    return d && d->isVisible();
}

const PictureCase kPictures[] = {
    {"calibration", 145, [](TForm1& f) { f.ActionShowCalibr->Execute(); }, CalibrationRead},
    {"digital-qam", 145, [](TForm1& f) { f.ActionDigitalMeasure->Execute(); }, DigitalLocked},
    {"digital-cofdm", 146, [](TForm1& f) { f.ActionDigitalMeasure->Execute(); }, DigitalLocked},
    {"temperature-test", 145, [](TForm1& f) { f.ActionShowTemper->Execute(); }, TestRows},
    {"temperature-table", 145, [](TForm1& f) { f.ActionGetTempTable->Execute(); }, TestRows},
    {"dynamic-test", 145, [](TForm1& f) { f.ActionGetDynamicTest->Execute(); }, TestRows},
    {"loader", 145, [](TForm1& f) { f.Loader1->trigger(); }, Shown},
};

class PluggedPictures : public PluggedWindows, public ::testing::WithParamInterface<PictureCase> {
protected:
    void TearDown() override
    {
        PluggedWindows::TearDown();
        SetLanguageTable(QString(), nullptr);
    }
    // No caption, button text or column heading of the window is cut.
    static void ExpectNothingClipped(QDialog* d)
    {
        for (QLabel* l : d->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(d) || l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text()))
                continue;
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                << l->objectName().toStdString() << " '" << l->text().toStdString() << "'";
        }
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            const auto* tool = qobject_cast<QToolButton*>(b);
            if (!b->isVisibleTo(d) || b->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
                << b->objectName().toStdString() << " '" << b->text().toStdString() << "'";
        }
        for (QTableWidget* t : d->findChildren<QTableWidget*>()) {
            for (int c = 0; c < t->columnCount(); ++c) {
                const QTableWidgetItem* h = t->horizontalHeaderItem(c);
                if (!h)
                    continue;
                EXPECT_LE(t->horizontalHeader()->fontMetrics().horizontalAdvance(h->text()) + 6, t->columnWidth(c))
                    << "heading '" << h->text().toStdString() << "'";
            }
        }
    }
};

TEST_P(PluggedPictures, TheWindowOpenedByItsCommandInBothLanguages)
{
    const PictureCase& c = GetParam();
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        LoadLanguage(testsupport::binDir() + "/Locale", QString::fromLatin1(lang));
        // The loader shows the image it used last.
        emu::BootImageParams image;
        const QString imagePath = tmp.filePath("rq32.bsk");
        ASSERT_TRUE(testsupport::writeFile(imagePath, emu::BuildBootImage(image)));
        Open(c.type, 2000, QString("[Common]\r\nFileName=%1\r\n").arg(imagePath));
        tables.setTemperature(20);
        bool ready = false;
        OnShown<QDialog> user([&](QDialog* d) {
            ready = waitUntil([&] { return c.ready(d); }, 30000);
            // The layout requests that the last texts posted are served.
            PumpedWait([] { return false; }, 50);
            ExpectNothingClipped(d);
            EXPECT_EQ(testsupport::UntranslatedTexts(d).join(u'\n').toStdString(), "");
            if (!dir.isEmpty()) {
                EXPECT_TRUE(d->grab().save(QDir(dir).filePath(QString("%1-%2.png").arg(c.name, lang))));
            }
        });
        c.run(*w);
        ASSERT_TRUE(user.ran());
        EXPECT_TRUE(ready);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        w->EnableTermoTimer(false);
        w.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PluggedPictures, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& i) {
                             return QString::fromLatin1(i.param.name).remove(u'-').toStdString();
                         });

} // namespace

namespace {

// ---------------------------------------------------------------- the adapters

// A window its owner freed first: the command's calls through the adapter,
// and the adapter's own end, do nothing.
TEST(BorrowingAdapters, WindowFreedByItsOwnerFirstIsLeftAlone)
{
    SetLanguageTable(QString(), nullptr);
    TRQDeviceInterface device;
    TBorrowingWindowMakers& m = BorrowingWindowMakers();
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<TBorrowingWindow>(const TBorrowContext&)> make;
        std::function<void(TBorrowingWindow&)> calls;
    };
    TDeviceRequestBlock block;
    const uint8_t bytes[64] = {};
    const Kind kinds[] = {
        {"calibration", [&](const TBorrowContext& c) { return m.Calibration(c); },
         [&](TBorrowingWindow& b) {
             auto& w = dynamic_cast<TCalibrationWindow&>(b);
             w.InstallHandlers(device);
             w.OnNextRequest(&block);
             w.OnDataBlock(5, bytes, 40, 0);
             w.EndScan(0);
             w.SetLastDir("x");
             EXPECT_TRUE(w.LastDir().isEmpty());
         }},
        {"Data Logger", [&](const TBorrowContext& c) { return m.DataLogger(c); },
         [&](TBorrowingWindow& b) {
             auto& w = dynamic_cast<TDataLoggerWindow&>(b);
             EXPECT_EQ(NBList, nullptr);
             w.OnListRequest(&block);
             w.OnListsRead(0);
             w.OnLinkLost(0);
             w.SetLastDir("x");
             EXPECT_TRUE(w.LastDir().isEmpty());
         }},
        {"QAM", [&](const TBorrowContext& c) { return m.DigitalQam(c); },
         [](TBorrowingWindow& b) {
             auto& w = dynamic_cast<TDigitalWindow&>(b);
             w.OnRequestDone(0);
             w.OnLinkLost(0);
         }},
        {"COFDM", [&](const TBorrowContext& c) { return m.DigitalCofdm(c); },
         [](TBorrowingWindow& b) {
             auto& w = dynamic_cast<TDigitalWindow&>(b);
             w.OnRequestDone(0);
             w.OnLinkLost(0);
         }},
        {"tests", [&](const TBorrowContext& c) { return m.TestWindow(c, true); },
         [&](TBorrowingWindow& b) {
             auto& w = dynamic_cast<TTestWindow&>(b);
             w.SetResetMaximum([] {});
             w.SetTestFrequency(100);
             w.SetAttenuatorIndex(1);
             EXPECT_TRUE(w.FrequencyText().isEmpty());
             EXPECT_EQ(w.AttenuatorIndex(), 0);
             w.OnNextRequest(&block);
             w.OnTemperatureRow(bytes, bytes);
             w.OnTempTableRequest(&block);
             w.OnDynamicTableRequest(&block);
             w.OnTempTable(bytes, 40);
             w.OnDynamicTable(bytes, 40);
             w.HideTopPanel();
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        auto owner = std::make_unique<QWidget>();
        TBorrowContext c;
        c.owner = owner.get();
        c.device = &device;
        std::unique_ptr<TBorrowingWindow> adapter = k.make(c);
        ASSERT_TRUE(adapter);
        const QList<QDialog*> windows = owner->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(windows.size(), 1);
        owner.reset();
        EXPECT_EQ(adapter->Exec(), 0);
        k.calls(*adapter);
        adapter.reset();
    }
    EXPECT_EQ(NBList, nullptr);
    // The slots the calibration window would have filled stay empty.
    EXPECT_FALSE(device.OnNeedRequest);
    EXPECT_FALSE(device.OnDataBlock);
}

// What the loader takes of the options: their settings store and its
// file, the port, and the program's file dialog opening where the image
// lies.
TEST(BorrowingAdapters, LoaderServicesFromTheOptions)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SetLanguageTable(QString(), nullptr);
    const QString iniPath = tmp.filePath("Tarvel.ini");
    ASSERT_TRUE(testsupport::writeFile(iniPath, QByteArray("[Settings]\r\nPortName=/dev/ttyUSB3\r\n[Common]\r\nFileName=") +
                                                    tmp.filePath("images/rq32.bsk").toUtf8() + "\r\n"));
    TOptionsData options(iniPath, [] { return QStringList(); });
    options.FPortName = QStringLiteral("/dev/ttyUSB3");
    const auto savedChoose = TForm1::ChooseFile;
    std::vector<TForm1::FileRequest> requests;
    std::optional<QString> answer = tmp.filePath("other/new.bsk");
    TForm1::ChooseFile = [&](QWidget*, const TForm1::FileRequest& r) -> std::optional<TForm1::FileChoice> {
        requests.push_back(r);
        if (!answer)
            return std::nullopt;
        return TForm1::FileChoice{*answer, "*.bsk"};
    };
    TFirmwareLoaderServices s = FirmwareLoaderServices(&options);
    EXPECT_EQ(s.settings, options.FIni.get());
    EXPECT_EQ(s.mainPortName, "/dev/ttyUSB3");
    EXPECT_TRUE(s.translateWindow);
    EXPECT_TRUE(s.paintBackground);
    // The dialog opens where the image lies, then where the user chose one.
    EXPECT_EQ(s.chooseImageFile("Open", "RQ software|*.bsk"), tmp.filePath("other/new.bsk"));
    answer.reset();
    EXPECT_EQ(s.chooseImageFile("Open", "RQ software|*.bsk"), std::nullopt);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].directory, tmp.filePath("images") + '/');
    EXPECT_EQ(requests[0].filter, "RQ software|*.bsk");
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[1].directory, tmp.filePath("other") + '/');
    // The settings go to their file; a file that cannot be written says why.
    QString error;
    s.settings->writeString("Common", "PortIndex", "1");
    EXPECT_TRUE(s.saveSettings(error));
    EXPECT_TRUE(testsupport::readFile(iniPath).contains("PortIndex=1"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("blocked")));
    s.settings->setFileName(tmp.filePath("blocked"));
    EXPECT_FALSE(s.saveSettings(error));
    EXPECT_TRUE(error.startsWith("Cannot save the settings: " + tmp.filePath("blocked"))) << error.toStdString();
    TForm1::ChooseFile = savedChoose;
    // Without options: no settings, no port, the dialog still.
    const TFirmwareLoaderServices none = FirmwareLoaderServices(nullptr);
    EXPECT_EQ(none.settings, nullptr);
    EXPECT_FALSE(none.saveSettings);
    EXPECT_TRUE(none.mainPortName.isEmpty());
    EXPECT_TRUE(none.chooseImageFile);
}

} // namespace
