// The main window in the technological mode: the test panel and its
// threshold field, the test protocol (created, appended, Stop, a file that
// cannot be written), the temperature watch and the demodulator switch, the
// last ones against the instrument emulator.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqConsole.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/GraphScreen.h"
#include "platform/ThreadBase.h"
#include "platform/TextFormat.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"
#include "shell/Transl.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

const QByteArray kWord = "zxcvbn";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TechMode : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        savedTech = TechMenuMode;
        TechMenuMode = true;
        savedError = TForm1::ShowErrorMessage;
        savedChooser = TForm1::ChooseProtocolFile;
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ChooseProtocolFile = [this](QWidget*, const QString& filter,
                                            const QString& proposed) -> std::optional<QString> {
            ++choices;
            lastFilter = filter;
            lastProposal = proposed;
            return protocol;
        };
        LinkAlive = false;
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowErrorMessage = savedError;
        TForm1::ChooseProtocolFile = savedChooser;
        TechMenuMode = savedTech;
        shelltest::WorkFolderTest::TearDown();
    }
    // A window without the device thread.
    void OpenOffline()
    {
        writeIni("[Settings]\r\nPortName=/dev/null-tarvel\r\n");
        TForm1::Parts parts;
        parts.deviceThread = false;
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
    }
    // A window whose device thread talks to the emulator.
    void OpenOnEmulator(uint8_t type, const QString& extraSettings = {})
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        tables = std::make_unique<emu::TablesResponder>(emulator);
        console = std::make_unique<emu::ConsoleResponder>(emulator, kWord);
        writeIni(QString("[Settings]\r\nPortName=%1\r\nDebug=1\r\n%2").arg(emulator.stablePath(), extraSettings));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        // Identified and the identification's queue handed out (read on
        // this thread only).
        ASSERT_TRUE(waitUntil([&] {
            return !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled();
        }));
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }
    void type(QChar c)
    {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->porogEdit, &press);
    }
    void press(Qt::Key key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w->porogEdit, &e);
    }

    bool savedTech = false;
    decltype(TForm1::ShowErrorMessage) savedError;
    decltype(TForm1::ChooseProtocolFile) savedChooser;
    QStringList errors;
    std::optional<QString> protocol;
    int choices = 0;
    QString lastFilter;
    QString lastProposal;
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::TablesResponder> tables;
    std::unique_ptr<emu::ConsoleResponder> console;
    std::unique_ptr<TForm1> w;
};

TEST_F(TechMode, ShowsTheTestPanelAndTheTechnologicalMenu)
{
    OpenOffline();
    EXPECT_TRUE(w->Panel20->isVisible());
    EXPECT_TRUE(w->TeshnologyMenu->menuAction()->isVisible());
    EXPECT_TRUE(w->ActionShowTemper->isVisible());
    EXPECT_EQ(w->porogEdit->text(), "20");
    EXPECT_EQ(w->porogEdit->maxLength(), 5);
    EXPECT_EQ(w->porogEdit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_TRUE(w->StartTestBtn->isVisible());
    EXPECT_FALSE(w->StopTestBtn->isVisible());
    EXPECT_EQ(w->StartTestBtn->toolTip(), "Start");
    // The temperature readout is there but never shown; the timer waits for
    // the temperature test.
    EXPECT_EQ(w->Panel5->text(), "0");
    EXPECT_FALSE(w->Panel6->isVisible());
    EXPECT_FALSE(w->TermoTimer->isActive());
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath("TechMode.png"));
}

// The panel and the technological menu as users see them, in both
// languages, with a test running.
TEST_F(TechMode, PanelAndMenuAreTranslated)
{
    OpenOffline();
    protocol = WorkFolder + "p.txt";
    w->StartTestBtn->click();
    ASSERT_TRUE(w->StopTestBtn->isVisible());
    struct Case {
        const char* lang;
        const char* heading;
        const char* stop;
        const char* menu;
        const char* gsk;
    };
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    for (const Case& c : {Case{"ru", "Тест", "Стоп", "Технологическое меню", "Режим ГСК-512"},
                          Case{"en", "Test", "Stop", "Technological menu", "GSK-512 mode"}}) {
        ChangeLanguage(c.lang);
        // Shown anew in the language, as at a start in it.
        w->hide();
        w->show();
        const auto* heading = w->Panel20->findChild<QLabel*>("TestHeader");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text(), QString::fromUtf8(c.heading)) << c.lang;
        EXPECT_EQ(w->StopTestBtn->toolTip(), QString::fromUtf8(c.stop)) << c.lang;
        EXPECT_EQ(w->TeshnologyMenu->title(), QString::fromUtf8(c.menu)) << c.lang;
        const auto* gsk = w->TeshnologyMenu->findChild<QMenu*>("GSK512Mode");
        ASSERT_NE(gsk, nullptr);
        EXPECT_EQ(gsk->title(), QString::fromUtf8(c.gsk)) << c.lang;
        // The heading is not cut.
        EXPECT_LE(heading->fontMetrics().horizontalAdvance(heading->text()), heading->width()) << c.lang;
        // The typed threshold stays through the change of language.
        EXPECT_EQ(w->porogEdit->text(), "20");
        if (!dir.isEmpty()) {
            w->grab().save(QDir(dir).filePath(QString("TechMode-%1.png").arg(c.lang)));
            w->TeshnologyMenu->popup(w->mapToGlobal(QPoint(300, 20)));
            QApplication::processEvents();
            w->TeshnologyMenu->grab().save(QDir(dir).filePath(QString("TechMenu-%1.png").arg(c.lang)));
            w->TeshnologyMenu->hide();
        }
    }
}

TEST_F(TechMode, WithoutTheSwitchThePanelStaysHidden)
{
    TechMenuMode = false;
    OpenOffline();
    EXPECT_FALSE(w->Panel20->isVisible());
    EXPECT_FALSE(w->TeshnologyMenu->menuAction()->isVisible());
    w->EnableTermoTimer(true);
    EXPECT_FALSE(w->TermoTimer->isActive());
}

TEST_F(TechMode, ThresholdFieldTakesDigitsBackspaceAndTheDecimalSeparatorOnly)
{
    OpenOffline();
    const QChar sep = TextFormat::SystemDecimalSeparator();
    w->porogEdit->clear();
    for (QChar c : {QChar(u'1'), QChar(u'a'), sep, QChar(u'5'), QChar(u'-'), QChar(u' '), QChar(u'x')})
        type(c);
    EXPECT_EQ(w->porogEdit->text(), QString("1") + sep + "5");
    press(Qt::Key_Backspace);
    EXPECT_EQ(w->porogEdit->text(), QString("1") + sep);
    // At most five characters.
    for (QChar c : QString("23456"))
        type(c);
    EXPECT_EQ(w->porogEdit->text().size(), 5);
}

TEST_F(TechMode, EnterTakesTheThresholdAndANonNumberIsReported)
{
    OpenOffline();
    const QChar sep = TextFormat::SystemDecimalSeparator();
    w->porogEdit->setText(QString("37") + sep + "5");
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w->FGraphDisplay->FThreshold, 37.5);
    EXPECT_TRUE(errors.isEmpty());
    for (const QString& bad : {QString(), QString(sep), QString("1") + sep + "2" + sep + "3"}) {
        w->porogEdit->setText(bad);
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(w->FGraphDisplay->FThreshold, 37.5) << bad.toStdString();
    }
    EXPECT_EQ(errors.size(), 3);
}

TEST_F(TechMode, StartCreatesAProtocolAndStopEndsTheTest)
{
    OpenOffline();
    protocol = WorkFolder + "protocol.txt";
    w->StartTestBtn->click();
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(lastFilter, QString::fromUtf8("Все файлы |*.*"));
    EXPECT_TRUE(QFile::exists(*protocol));
    EXPECT_TRUE(readAll(*protocol).isEmpty());
    EXPECT_EQ(TestReportFile, *protocol);
    EXPECT_TRUE(w->FGraphDisplay->FThresholdOn);
    EXPECT_DOUBLE_EQ(w->FGraphDisplay->FThreshold, 20.0);
    EXPECT_FALSE(w->StartTestBtn->isVisible());
    EXPECT_TRUE(w->StopTestBtn->isVisible());
    // Start while the test runs does nothing, not even the dialog.
    w->StartTestBtnClick();
    EXPECT_EQ(choices, 1);

    w->StopTestBtn->click();
    EXPECT_FALSE(w->FGraphDisplay->FThresholdOn);
    EXPECT_TRUE(w->StartTestBtn->isVisible());
    EXPECT_FALSE(w->StopTestBtn->isVisible());
    EXPECT_TRUE(errors.isEmpty());
}

// The dialog opens in the work folder, where the user keeps the program's
// files, and once a protocol was chosen, on that protocol.
TEST_F(TechMode, TheProtocolDialogStartsInTheWorkFolderThenOnTheLastProtocol)
{
    OpenOffline();
    protocol.reset();
    w->StartTestBtn->click();
    EXPECT_EQ(lastProposal, WorkFolder + "TestReport.txt");
    ASSERT_TRUE(QDir(WorkFolder).mkdir("tests"));
    protocol = WorkFolder + "tests/p.txt";
    w->StartTestBtn->click();
    EXPECT_EQ(lastProposal, WorkFolder + "TestReport.txt") << "a cancelled dialog chose nothing";
    ASSERT_TRUE(w->FGraphDisplay->FThresholdOn);
    w->StopTestBtn->click();
    w->StartTestBtn->click();
    EXPECT_EQ(lastProposal, WorkFolder + "tests/p.txt");
    EXPECT_EQ(choices, 3);
}

TEST_F(TechMode, CancelledDialogOrBadThresholdStartsNothing)
{
    OpenOffline();
    protocol.reset();
    w->StartTestBtn->click();
    EXPECT_FALSE(w->FGraphDisplay->FThresholdOn);
    protocol = WorkFolder + "p.txt";
    w->porogEdit->setText(QString(TextFormat::SystemDecimalSeparator()));
    w->StartTestBtn->click();
    EXPECT_FALSE(w->FGraphDisplay->FThresholdOn);
    EXPECT_TRUE(w->StartTestBtn->isVisible());
    EXPECT_EQ(errors.size(), 1);
}

// A protocol that cannot be written is reported, and the test does not run
// without one.
TEST_F(TechMode, UnwritableProtocolIsReportedAndTheTestDoesNotStart)
{
    OpenOffline();
    ASSERT_TRUE(QDir(WorkFolder).mkdir("folder"));
    for (const QString& path : {WorkFolder + "missing/protocol.txt", WorkFolder + "folder"}) {
        errors.clear();
        protocol = path;
        w->StartTestBtn->click();
        ASSERT_EQ(errors.size(), 1) << path.toStdString();
        EXPECT_TRUE(errors[0].startsWith("It was not possible to open a file!")) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(path));
        EXPECT_FALSE(w->FGraphDisplay->FThresholdOn);
        EXPECT_TRUE(w->StartTestBtn->isVisible());
        EXPECT_FALSE(w->FGraphDisplay->FTestReport);
    }
}

// The spectrum of the emulator against the threshold: a line when the
// maximum falls below it, one when it rises above it again, appended to what
// the protocol held; nothing after Stop.
TEST_F(TechMode, ThresholdTestAppendsItsLinesToTheProtocol)
{
    OpenOnEmulator(24);
    protocol = WorkFolder + "TestReport.txt";
    {
        QFile f(*protocol);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier line\r\n");
    }
    // Far above the carriers: the first sweep falls below it.
    w->porogEdit->setText("150");
    w->StartTestBtn->click();
    ASSERT_TRUE(w->FGraphDisplay->FThresholdOn);
    ASSERT_TRUE(waitUntil([&] { return readAll(*protocol).count("\r\n") >= 2; }, 30000));
    // Far below them: the next sweep rises above it.
    w->porogEdit->setText("1");
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return readAll(*protocol).count("\r\n") >= 3; }, 30000));
    w->StopTestBtn->click();
    const QByteArray text = readAll(*protocol);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "earlier line\r");
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_NE(lines[1].mid(20), lines[2].mid(20)); // one below, one above
    // A threshold that would cross again writes nothing once stopped.
    w->FGraphDisplay->FThreshold = 150;
    const int sweeps = int(emulator.frames().size());
    ASSERT_TRUE(waitUntil([&] { return int(emulator.frames().size()) > sweeps + 60; }, 30000));
    EXPECT_EQ(readAll(*protocol), text);
    EXPECT_TRUE(errors.isEmpty());
}

// ---------------------------------------------------------------- temperature

TEST_F(TechMode, TimerTickAsksForATemperatureOnlyWhenTheScanAllowsIt)
{
    OpenOffline();
    // Continuous scanning: the reading slips in, the scan request is kept.
    ASSERT_TRUE(w->ContinuousScan());
    w->SetStandingRequest(drSpectrum);
    w->TermoTimerTimer();
    EXPECT_EQ(w->FStandingRequest, drTemperatureTest);
    EXPECT_EQ(w->FSavedRequest, drSpectrum);
    // A second tick before the reading ends keeps what was saved.
    w->TermoTimerTimer();
    EXPECT_EQ(w->FSavedRequest, drSpectrum);
    // A single scan that runs (no device thread here, so no idle one):
    // nothing.
    w->SpeedButton1->setChecked(false);
    w->SetStandingRequest(drChannelLevels);
    w->TermoTimerTimer();
    EXPECT_EQ(w->FStandingRequest, drChannelLevels);
}

TEST_F(TechMode, OnTemperatureShowsTheSignedDegrees)
{
    OpenOffline();
    for (int t : {-10, 0, 25, 127, -128}) {
        const uint8_t byte = uint8_t(int8_t(t));
        const uint8_t level[2] = {0, 0};
        w->OnTemperature(&byte, level);
        EXPECT_EQ(w->Panel5->text(), QString::number(t));
    }
}

TEST_F(TechMode, TemperatureWatchReadsTheRisingTemperatureBetweenScans)
{
    OpenOnEmulator(24, "TempTestFreqkHz=152250\r\n");
    tables->setTemperature(31);
    w->EnableTermoTimer(true);
    EXPECT_TRUE(w->TermoTimer->isActive());
    EXPECT_EQ(w->TermoTimer->interval(), 5000);
    // The ticks come from the test: no five-second waits.
    w->TermoTimer->stop();
    for (int expected : {31, 32}) {
        // A tick takes once the scan is between two steps of its own (not
        // in the identification's queue or the serial-number read).
        int scanRequest = -1;
        ASSERT_TRUE(waitUntil([&] {
            if (w->FStandingRequest != drTemperatureTest) {
                scanRequest = w->FStandingRequest;
                w->TermoTimerTimer();
            }
            return w->FStandingRequest == drTemperatureTest;
        }));
        ASSERT_NE(scanRequest, drTemperatureTest);
        EXPECT_EQ(w->FSavedRequest, scanRequest);
        ASSERT_TRUE(waitUntil([&] { return w->Panel5->text() == QString::number(expected); }));
        // The scan goes on from the request it had.
        ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest != drTemperatureTest; }));
    }
    const emu::TablesResponder::Asked asked = tables->asked();
    EXPECT_EQ(asked.temperatureReadings, 2);
    EXPECT_EQ(asked.lastMHz, 152);
    EXPECT_EQ(asked.lastKHz, 250);
    EXPECT_EQ(asked.lastAttIndex, 0);
    w->EnableTermoTimer(false);
    EXPECT_FALSE(w->TermoTimer->isActive());
}

// ---------------------------------------------------------------- demodulator

TEST_F(TechMode, DvbTUnlocksTheConsoleWithTheConfiguredWordAndResetsTheLink)
{
    OpenOnEmulator(146, QString("ConsoleUnlockWord=%1\r\n").arg(QString::fromLatin1(kWord)));
    const int frames = int(emulator.frames().size());
    w->ActionDvbT->Execute();
    ASSERT_TRUE(waitUntil([&] { return console->demodMode() == "dvb-t"; }));
    // The link is rebuilt: identified again, the channel levels standing.
    ASSERT_TRUE(waitUntil([&] {
        const auto f = emulator.frames();
        for (std::size_t i = std::size_t(frames); i < f.size(); ++i)
            if (f[i].command == 0x0F)
                return true;
        return false;
    }));
    ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FStandingRequest != drDemodDvbT; }));
    EXPECT_EQ(console->lines(), QList<QByteArray>({kWord + " on", "set demod dvb-t"}));
    // The word is in no traffic line and never in the status line.
    const QString hex = QString::fromLatin1(kWord.toHex(' ').toUpper());
    bool masked = false;
    for (int i = 0; i < w->ListBox2->count(); ++i) {
        const QString line = w->ListBox2->item(i)->text();
        EXPECT_FALSE(line.contains(QString::fromLatin1(kWord))) << line.toStdString();
        EXPECT_FALSE(line.contains(hex)) << line.toStdString();
        masked = masked || line.contains("2A 2A 2A 2A 2A 2A 20 6F 6E");
    }
    EXPECT_TRUE(masked);
    EXPECT_FALSE(w->MsgPan->text().contains(QString::fromLatin1(kWord)));
    EXPECT_TRUE(errors.isEmpty());
    // Nor in the traffic log the window writes when it closes.
    w->close();
    w.reset();
    const QByteArray log = readAll(WorkFolder + "debuglog.txt");
    EXPECT_TRUE(log.contains("2A 2A 2A 2A 2A 2A 20 6F 6E"));
    EXPECT_FALSE(log.contains(kWord));
    EXPECT_FALSE(log.contains(kWord.toHex(' ').toUpper()));
}

TEST_F(TechMode, DvbCWithoutAConfiguredWordSaysSoAndSendsNothing)
{
    OpenOnEmulator(146);
    const int standing = w->FStandingRequest;
    w->ActionDvbC->Execute();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("The console unlock word is not configured"));
    EXPECT_EQ(w->FStandingRequest, standing);
    EXPECT_TRUE(emulator.unframedBytes().isEmpty());
}

} // namespace
