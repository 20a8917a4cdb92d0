// The firmware loader window against the boot-loader emulator: whole
// uploads, a refused version, a defective meter, a meter that goes silent,
// Stop and closing the window in the middle, and what Start needs first.
#include "LoaderTestSupport.h"
#include "common/TestSupport.h"

#include "tools/COMConnector.h"
#include "tools/IOUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

using namespace loadertest;

// Copies the row texts in order, so a test can compare a whole list with one QStringList; a
// missing, extra or misplaced row then fails. An empty list widget gives an empty result.
QStringList listItems(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// ---------------------------------------------------------------- whole runs

TEST_F(LoaderWindow, AWholeUploadWithItsProgressToTheEnd)
{
    makeForm();
    // The emulator is powered on only further down, so the checks up to there see a run that has
    // started and still waits for the meter.
    ASSERT_TRUE(startRun());
    EXPECT_EQ(questions.size(), 1) << "the switch-off prompt";
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Command of software updating is entered.")));
    EXPECT_TRUE(buttonShowsStop());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Software Update - 'rq32.bsk'"));
    EXPECT_EQ(listItems(form->CLMemo), (QStringList{QStringLiteral("2.306.3"), QStringLiteral("2.306.4")}));
    EXPECT_EQ(listItems(form->SCLMemo), (QStringList{QStringLiteral("1.2.0.3"), QStringLiteral("1.2.1.0")}));
    // The bar counts pages: its maximum of 16 is the page count of the image, which the
    // acknowledged pages and the bar's final value must reach below.
    EXPECT_EQ(form->ProgressBar1->maximum(), 16);

    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_EQ(messages, QStringList{kSuccess});
    EXPECT_TRUE(boot.complete());
    EXPECT_EQ(boot.pagesAcknowledged(), 16);
    for (const emu::BootPageReceipt& r : boot.receipts())
        EXPECT_TRUE(r.ok) << r.page << ": " << r.fault.toStdString();
    EXPECT_EQ(form->ProgressBar1->value(), 16) << "the bar reaches its end";
    // is_sorted accepts equal neighbours, so 0, 1, 1, 2 passes while 0, 2, 1 fails: the bar may
    // report a value twice but must not step back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 16);
    EXPECT_FALSE(promptVisible()) << "the first frame closed the prompt";
    EXPECT_FALSE(buttonShowsStop());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Updating progress:"));
    // Waited for, not checked at once, because running() turning false does not yet mean that the
    // port has been let go.
    ASSERT_TRUE(waitFor([&] { return bootPortFree(); })) << "the port is released after the run";
}

// One parameter of UploadOverALine. setUp changes the emulator before the window exists; name
// becomes part of the GoogleTest test name, so it must be unique and hold only letters, digits and
// underscores.
struct LineCase {
    const char* name;
    std::function<void(emu::BootEmulator&)> setUp;
};

// GoogleTest finds this overload through the namespace of LineCase. Without it a failing case
// would be printed as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

// LoaderWindow is already a test fixture, so only WithParamInterface is added for GetParam();
// TestWithParam would bring in a second testing::Test base.
class UploadOverALine : public LoaderWindow, public ::testing::WithParamInterface<LineCase> {};

// The same outcome is demanded of all the cases: a disturbance on the line may cost time, but the
// run must still end by itself with one success message and a complete image.
TEST_P(UploadOverALine, Completes)
{
    GetParam().setUp(boot);
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_EQ(messages, QStringList{kSuccess});
    EXPECT_TRUE(boot.complete());
}

// GoogleTest builds a new fixture object for each case. The page-order case makes 17 requests for
// 16 pages: page 3 comes first, page 1 twice and 5 before 4, so the window has to send the page
// asked for and cannot simply count upwards.
INSTANTIATE_TEST_SUITE_P(
    Lines, UploadOverALine,
    ::testing::Values(
        LineCase{"NoiseBeforeEveryFrame",
                 [](emu::BootEmulator& b) {
                     emu::BootFaults f;
                     f.noiseBeforeFrames = true;
                     b.setFaults(f);
                 }},
        LineCase{"ACorruptCopyBeforeEveryRequest",
                 [](emu::BootEmulator& b) {
                     emu::BootFaults f;
                     f.corruptCopyFirst = true;
                     b.setFaults(f);
                 }},
        LineCase{"FramesInPiecesOfFive",
                 [](emu::BootEmulator& b) {
                     emu::BootFaults f;
                     // A frame of 12 bytes, for example, would arrive as 5 + 5 + 2 with a gap
                     // between the pieces, so the receiver has to keep an incomplete frame until
                     // the rest is there.
                     f.pieceBytes = 5;
                     f.pieceGapMs = 3;
                     f.ackAndRequestTogether = false;
                     b.setFaults(f);
                 }},
        LineCase{"FramesOfOtherTypes",
                 [](emu::BootEmulator& b) {
                     emu::BootFaults f;
                     // Frames of a type the window does not know must be passed over without
                     // ending the run or disturbing the frames around them.
                     f.unknownTypeFrames = 2;
                     b.setFaults(f);
                 }},
        LineCase{"FlagBitsEchoed", [](emu::BootEmulator& b) { b.setFlagBits(0xA); }},
        LineCase{"PagesOutOfOrderAndRepeated",
                 [](emu::BootEmulator& b) { b.setRequestOrder({3, 0, 1, 1, 2, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}); }},
        LineCase{"AFirstLoadingOfAnotherModel",
                 [](emu::BootEmulator& b) {
                     emu::BootIdentity id;
                     // Variant 0xFF marks a first loading. The remaining fields are then no ground
                     // for refusal, so the upload must complete although they describe a different
                     // model.
                     id.hardwareVariant = 0xFF;
                     id.hardwareVersion = 77;
                     id.hardwareId = 0x0999;
                     id.programVersion = 0;
                     b.setIdentity(id);
                 }},
        LineCase{"AtTheLinesPace", [](emu::BootEmulator& b) { b.setWirePace(38400); }}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST_F(LoaderWindow, AFirstLoadingShowsItsCaption)
{
    // Starting from a compatible identity and changing the variant alone ties the caption checked
    // below to that one field.
    emu::BootIdentity id = emu::CompatibleIdentity(params);
    id.hardwareVariant = 0xFF;
    boot.setIdentity(id);
    // The values go by position: the first makes the meter fall silent after 3 pages, the second
    // is the defect used in ADefectiveMeter, and -1 leaves a fault off. The silence holds the run
    // open while the caption is read.
    boot.setFaults(emu::BootFaults{3, -1});
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    // Both conditions are needed: the emulator can already be silent while the window has yet to
    // handle the last acknowledgement and move the bar to 3.
    ASSERT_TRUE(waitFor([&] { return boot.silent() && form->ProgressBar1->value() == 3; }));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Loading progress:"));
    EXPECT_TRUE(questions.size() == 1) << "no version questions";
}

// ---------------------------------------------------------------- refusals

TEST_F(LoaderWindow, ARefusedHardwareVersion)
{
    // Only the hardware version departs from a compatible identity, so nothing else can cause the
    // refusal.
    emu::BootIdentity id = emu::CompatibleIdentity(params);
    id.hardwareVersion = 9;
    boot.setIdentity(id);
    answers = {true, false}; // Yes to the switch-off prompt, No to the check
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    // An ASSERT, because the next check reads questions[1] and must not run on a shorter list.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1], QStringLiteral("The hardware version of the instrument is incompatible with updating! "
                                           "To disable check of the hardware version?"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Device's hardware version is incompatible with the loading file!"),
                                     kNotComplete}));
    EXPECT_TRUE(boot.receipts().empty()) << "no page was sent";
    // The answer No leaves the check on, so its label stays hidden. isVisibleTo looks at the label
    // relative to the form and does not depend on the form itself being on screen.
    EXPECT_FALSE(form->Label4->isVisibleTo(form.get()));
    ASSERT_TRUE(waitFor([&] { return bootPortFree(); }));
}

TEST_F(LoaderWindow, AProgramCheckSwitchedOffAndTheRunAgain)
{
    emu::BootIdentity id = emu::CompatibleIdentity(params);
    id.programVersion = 0x0907;
    boot.setIdentity(id);
    boot.setRepeatMs(300); // the meter asks again while the question is open
    // The second Yes switches the program check off but does not carry the current run on: it
    // still ends as not complete, with no page sent.
    answers = {true, true};
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(form->Label8->isVisibleTo(form.get())) << "Version check is cancelled";
    EXPECT_EQ(messages, QStringList{kNotComplete}) << "the run ends; the user starts again";
    EXPECT_TRUE(boot.receipts().empty());

    // Started again, with the check off: no question, the whole image.
    messages.clear();
    // The meter is switched off first, so the second run also starts against a meter that is not
    // yet powered and meets its first request only after powerOn().
    boot.powerOff();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    // Unlike messages, questions was not cleared: two from the first run and one prompt from the
    // second make 3. A repeated version question would give 4.
    EXPECT_EQ(questions.size(), 3) << "only the switch-off prompt";
    EXPECT_EQ(messages, QStringList{kSuccessCheckOff});
    EXPECT_TRUE(boot.complete());
}

TEST_F(LoaderWindow, QuestionOpenWhileTheMeterAsksAgain)
{
    emu::BootIdentity id = emu::CompatibleIdentity(params);
    id.programVersion = 0x0907;
    boot.setIdentity(id);
    // At 50 ms between requests, the three repeats awaited while the question is open take only
    // about 150 ms.
    boot.setRepeatMs(50);
    answers = {true, false};
    // The box stays open until the meter has asked three more times; the
    // event loop runs meanwhile, as in a modal box.
    duringQuestion = [this] {
        // The hook runs for both questions, and the current one is already in the list: the size
        // is 1 at the prompt, which returns here, and 2 at the version question, which goes on to
        // wait.
        if (questions.size() < 2)
            return; // the switch-off prompt
        // The count is taken when the box opens; if it is 1, the wait lasts until 4. The buffer
        // must then hold 4 * 12 = 48 bytes: the frame being handled and three repeats of 12 bytes.
        const int asked = boot.requestsSent();
        EXPECT_TRUE(waitFor([&] { return boot.requestsSent() >= asked + 3; }));
        // Their bytes have reached the window and wait behind the frame
        // being handled.
        EXPECT_TRUE(waitFor([&] { return form->FIOUnit && form->FIOUnit->FRxBuffer.size() >= 4 * 12; }));
    };
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_EQ(questions.size(), 2) << "one question, however often the meter asked meanwhile";
    // The answer No ends the run, and the requests still waiting in the buffer must end with it;
    // handled afterwards, they would bring further questions or a second pair of messages.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Device's program version is incompatible with the loading file!"),
                                     kNotComplete}));
    EXPECT_TRUE(boot.receipts().empty());
}

TEST_F(LoaderWindow, ADefectiveMeter)
{
    // Here the silence is off and the defect is reported after 5 pages, which is why exactly 5 are
    // acknowledged below.
    boot.setFaults(emu::BootFaults{-1, 5});
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    // The order counts too: the end of the run is reported first, its cause second.
    EXPECT_EQ(messages, (QStringList{kNotComplete, QStringLiteral("It is not possible to make programming! The device "
                                                                  "is defective.")}))
        << "one end of the run, one message of it";
    EXPECT_EQ(boot.pagesAcknowledged(), 5);
    ASSERT_TRUE(waitFor([&] { return bootPortFree(); }));
}

// ---------------------------------------------------------------- silence, Stop, closing

TEST_F(LoaderWindow, SilenceInTheMiddleWaitsUntilStop)
{
    boot.setFaults(emu::BootFaults{6, -1});
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return boot.silent() && form->ProgressBar1->value() == 6; }));
    // The meter says nothing more, its port stays open: the run waits.
    testsupport::WatchFor(200);
    EXPECT_TRUE(running());
    EXPECT_TRUE(buttonShowsStop());
    EXPECT_TRUE(messages.isEmpty());
    // Start and Stop are the same button. The click ends the run before it returns, so the state
    // is checked directly and only the release of the port is waited for.
    form->BitBtn1->click();
    EXPECT_FALSE(running());
    EXPECT_EQ(messages, QStringList{kNotComplete});
    EXPECT_FALSE(buttonShowsStop());
    ASSERT_TRUE(waitFor([&] { return bootPortFree(); }));
}

TEST_F(LoaderWindow, StopBeforeAnythingWasSentIsNoSuccess)
{
    // A one-page image: a run stopped at once is no success (and in the
    // technician mode no serial number is stored).
    emu::BootImageParams one = params;
    // Pages are numbered from 0, so the first page of this image is also its last. A test for the
    // end by page number alone could already hold before anything was sent.
    one.pageCount = 1;
    useImage(one);
    TechFirmwareMode = true;
    makeForm();
    // A serial number has to be entered, or the check that SN8 was not stored would prove nothing.
    form->SN->setText(QStringLiteral("12345678"));
    ASSERT_TRUE(startRun());
    form->ActionStop->Execute();
    EXPECT_EQ(messages, QStringList{kNotComplete});
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Common"), QStringLiteral("SN8")));
}

TEST_F(LoaderWindow, ClosingDuringARunAsksAndThenStops)
{
    boot.setFaults(emu::BootFaults{4, -1});
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return boot.silent() && form->ProgressBar1->value() == 4; }));
    // The list is set anew before each close(), as each attempt asks one question: No must leave
    // both the window and the run as they were, Yes must end both.
    answers = {false};
    form->close();
    EXPECT_TRUE(visible(form.get())) << "No keeps the window";
    EXPECT_TRUE(running());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1], QStringLiteral("Software updating is not complete. Stop it and close the window?"));
    answers = {true};
    form->close();
    EXPECT_FALSE(visible(form.get()));
    EXPECT_FALSE(running());
    EXPECT_EQ(messages, QStringList{kNotComplete});
    // No waiting here, unlike after a Stop: once the destructor has returned, the port must
    // already be free.
    form.reset();
    EXPECT_TRUE(bootPortFree()) << "the window is gone and so is its hold on the port";
}

TEST_F(LoaderWindow, DestroyedWhileThePortIsStillBeingRetried)
{
    // The path lies in the temporary directory and does not exist, so opening it fails however
    // often it is tried.
    mainPort = tmp.filePath(QStringLiteral("ttyUSB-absent"));
    makeForm();
    form->BitBtn1->click();
    ASSERT_TRUE(waitFor([&] { return form->ComboBox1->palette().color(QPalette::Button) == Qt::red; }))
        << "a port that cannot be opened turns the list red";
    // A failed opening does not end the run. It stays active, so the second click below acts as
    // Stop.
    EXPECT_TRUE(running());
    form->BitBtn1->click();
    EXPECT_EQ(messages, QStringList{kNotComplete});
    // Nothing is checked after this: the test passes if the window can be destroyed right after a
    // run whose port did not open.
    form.reset();
}

// ---------------------------------------------------------------- what Start needs

TEST_F(LoaderWindow, NoToTheSwitchOffPromptLeavesThePortClosed)
{
    answers = {false};
    makeForm();
    form->BitBtn1->click();
    EXPECT_FALSE(running());
    EXPECT_FALSE(buttonShowsStop());
    // An opening that comes late would go unnoticed in an immediate check, so some time passes
    // before the port is tested from outside and through the connector.
    testsupport::WatchFor(150);
    EXPECT_TRUE(bootPortFree());
    EXPECT_FALSE(form->FConnector->PortOpen());
}

TEST_F(LoaderWindow, WithoutAPortStartDoesNothing)
{
    // With neither a main-window port nor a system port the list is empty, and Start must end
    // quietly, with no message and no run.
    mainPort = QString();
    makeForm();
    EXPECT_EQ(form->ComboBox1->count(), 0);
    form->BitBtn1->click();
    EXPECT_FALSE(running());
    EXPECT_TRUE(messages.isEmpty());
    testsupport::WatchFor(150);
    EXPECT_TRUE(bootPortFree());
}

TEST_F(LoaderWindow, WithoutAnImageStartAsksForOne)
{
    ini.writeString(QStringLiteral("Common"), QStringLiteral("FileName"), tmp.filePath(QStringLiteral("gone.bsk")));
    // The saved file and the default image are now both absent, so Start has nothing to load and
    // must open the file dialog.
    QFile::remove(imagePath);
    makeForm();
    EXPECT_EQ(form->FileNameEdit->text(), tmp.filePath(QStringLiteral("rq32.bsk")))
        << "a saved name that no longer exists gives rq32.bsk beside the program";
    // Cancelled: no run.
    form->BitBtn1->click();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Open|RQ software|*.bsk")});
    EXPECT_FALSE(running());
    // The dialog comes before the switch-off prompt, so cancelling it leaves no question behind.
    EXPECT_TRUE(questions.isEmpty());
    // A file chosen: it is loaded and the run goes on.
    const QString other = tmp.filePath(QStringLiteral("other/new.bsk"));
    ASSERT_TRUE(testsupport::writeFile(other, emu::BuildBootImage(params)));
    dialogAnswer = other;
    ASSERT_TRUE(startRun());
    EXPECT_EQ(form->FileNameEdit->text(), other) << "the full path is shown";
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_EQ(messages, QStringList{kSuccess});
}

TEST_F(LoaderWindow, ADamagedImageIsRefused)
{
    QByteArray bytes = emu::BuildBootImage(params);
    // Cutting off the last 3 bytes spoils the file but keeps its name and place, so the window
    // still finds it. Exactly one message is expected over opening the window and pressing Start,
    // and the refusal comes before the prompt.
    bytes.chop(3);
    ASSERT_TRUE(testsupport::writeFile(imagePath, bytes));
    makeForm();
    form->BitBtn1->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Bad file format.")});
    EXPECT_FALSE(running());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Software Update - 'rq32.bsk'"));
}

TEST_F(LoaderWindow, PickingAFileSwitchesTheChecksOnAgain)
{
    makeForm();
    form->SetHardwareCheckOff(true);
    form->SetSoftwareCheckOff(true);
    EXPECT_TRUE(form->Label4->isVisibleTo(form.get()));
    // The same file is picked again, so the checks come back on through the picking itself and not
    // because the image differs.
    dialogAnswer = imagePath;
    form->SpeedButton1->click();
    EXPECT_FALSE(form->FSession.FHardwareCheckOff);
    EXPECT_FALSE(form->FSession.FSoftwareCheckOff);
    EXPECT_FALSE(form->Label4->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Label8->isVisibleTo(form.get()));
    // The list is filled afresh: two rows, where appending to the old ones would give four.
    EXPECT_EQ(form->CLMemo->count(), 2);
}

TEST_F(LoaderWindow, NoOtherImageDuringARun)
{
    boot.setFaults(emu::BootFaults{2, -1});
    makeForm();
    ASSERT_TRUE(startRun());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return boot.silent(); }));
    // An answer is ready, so a dialog opened by mistake would really deliver a file. Both ways to
    // it are tried, the button and the action.
    dialogAnswer = imagePath;
    form->SpeedButton1->click();
    form->ActionOpen->Execute();
    EXPECT_TRUE(dialogs.isEmpty()) << "the pages of one image only in one run";
    // Stops the run, which would otherwise still be waiting for the silent meter when the fixture
    // is torn down.
    form->BitBtn1->click();
}

// ---------------------------------------------------------------- settings

TEST_F(LoaderWindow, CommonKeysThroughTheOneSettingsStore)
{
    // Without a main-window port the stored index decides. It counts from 0, so 2 selects ttyUSB0,
    // and the later change to 1 stands for ttyS1.
    systemPorts = {QStringLiteral("ttyS0"), QStringLiteral("ttyS1"), QStringLiteral("ttyUSB0")};
    mainPort = QString();
    ini.writeInteger(QStringLiteral("Common"), QStringLiteral("PortIndex"), 2);
    ini.writeString(QStringLiteral("Common"), QStringLiteral("Title"), QStringLiteral("Firmware of the RQ"));
    makeForm();
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Firmware of the RQ"));
    EXPECT_EQ(form->FileNameEdit->text(), imagePath);
    // The rest of the program changes its own settings in the same store
    // while the loader is open; the loader's write keeps them.
    ini.writeString(QStringLiteral("Settings"), QStringLiteral("PortName"), QStringLiteral("ttyUSB0"));
    form->ComboBox1->setCurrentIndex(1);
    form.reset();
    // The window writes its settings once in its whole life; by the time it is destroyed there
    // must be one save, not one for each change.
    EXPECT_EQ(saves, 1);
    // A second object reads the file again, so the checks see what reached the disk and not what
    // ini holds in memory. The default of -1 makes a missing PortIndex fail.
    const MemIniFile onDisk(ini.fileName());
    EXPECT_EQ(onDisk.readInteger(QStringLiteral("Common"), QStringLiteral("PortIndex"), -1), 1);
    EXPECT_EQ(onDisk.readString(QStringLiteral("Common"), QStringLiteral("FileName"), QString()), imagePath);
    EXPECT_EQ(onDisk.readString(QStringLiteral("Settings"), QStringLiteral("PortName"), QString()),
              QStringLiteral("ttyUSB0"));
}

TEST_F(LoaderWindow, TheMainWindowsPortIsPreselected)
{
    systemPorts = {QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")};
    mainPort = QStringLiteral("ttyUSB0");
    // Index 0 would select ttyS0; the port of the main window must win over it.
    ini.writeInteger(QStringLiteral("Common"), QStringLiteral("PortIndex"), 0);
    makeForm();
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("ttyUSB0"));
    // A port the system does not list (a pseudo-terminal) is listed too.
    mainPort = boot.portPath();
    makeForm();
    EXPECT_EQ(form->ComboBox1->count(), 3);
    EXPECT_EQ(form->SelectedPort(), boot.portPath());
    // The list is refilled when it drops down.
    systemPorts << QStringLiteral("ttyACM0");
    // Opening the popup triggers the refill, so it can be hidden at once. The count goes from 3 to
    // 4: the new port is added, the unlisted one stays without being doubled, and the selection
    // survives.
    form->ComboBox1->showPopup();
    form->ComboBox1->hidePopup();
    EXPECT_EQ(form->ComboBox1->count(), 4);
    EXPECT_EQ(form->SelectedPort(), boot.portPath());
}

TEST_F(LoaderWindow, AFailedSettingsWriteIsReported)
{
    // A path below a regular file cannot be created even by a user with full rights, which a
    // merely write-protected directory would not guarantee.
    ini.setFileName(imagePath + QStringLiteral("/Tarvel.ini")); // below a file: cannot be written
    makeForm();
    // The settings are written on destruction, so the failure is reported only now. The message
    // must reach the list although its window is going away.
    form.reset();
    ASSERT_EQ(messages.size(), 1);
}

} // namespace
