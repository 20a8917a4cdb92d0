// The report window: opening, zoom, navigation and the page counter, the
// rebuild rules of its check boxes, the callers' protocol, printing, the
// device thread paused while it is visible, translation.
#include "FakeOwner.h"
#include "common/TestSupport.h"
#include "FastTiming.h"
#include "ReportTestSupport.h"
#include "RqProfiles.h"

#include "platform/ActionList.h"
#include "platform/report/ReportPreview.h"
#include "reports/Reports.h"
#include "reports/TvSysReport.h"
#include "shell/Transl.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Drives one TRepForm, built anew for each test, through its buttons, menu items and caller-side
// methods, and compares the page counter, the zoom and the laid-out report with fixed values. The
// form's static hooks for errors, clock, printer choice and translation are swapped for ones the
// fixture controls, and its FHost callbacks return constants or count calls. A test normally calls
// showTvSystem(), acts on the window and then reads the result; callbacks a test replaces have to
// be set before the action that uses them. The derived device fixture adds an emulated meter, so
// that pausing shows up as frames that stop arriving.
class RepFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language has to be loaded before makeForm(), because the window takes its captions
        // from the table in force when it is built.
        language = std::make_unique<LanguageScope>(QStringLiteral("en"));
        // The hooks are static, so they outlive the form and this fixture. They are kept here for
        // TearDown() to put back; otherwise later tests would call lambdas holding a dead fixture.
        savedError = TRepForm::ShowError;
        savedNow = TRepForm::Now;
        savedPrinter = TRepForm::ChoosePrinter;
        savedTranslate = TRepForm::TranslateWindow;
        // The saved zoom is shared by the whole program. It is cleared here and in TearDown(), so
        // that a zoom left by one test does not decide how the next one opens.
        SavedPreviewZoom = 0;
        TRepForm::ShowError = [this](const QString& t) { errors << t; };
        // The clock reads the member at each call, so a test moves time on by assigning to now,
        // without setting the hook again.
        TRepForm::Now = [this] { return now; };
        TRepForm::TranslateWindow = [](QWidget* w) { TranslateForm(w); };
        // The default answer is a cancelled choice, so no test waits for a dialog. The printing
        // test puts in its own answer.
        TRepForm::ChoosePrinter = [](QPrinter&, QWidget*) { return false; };
        makeForm();
        sys = reporttest::ReadEmulatorTvSystem();
        // After a failed read the TV system comes back without its channels. Stopping here keeps
        // the test body from running on an empty report; TearDown() still runs.
        ASSERT_EQ(sys.Channels.size(), 101u);
    }
    void TearDown() override
    {
        // The form goes first, while the hooks and the language it was built with are still in
        // place.
        form.reset();
        TRepForm::ShowError = savedError;
        TRepForm::Now = savedNow;
        TRepForm::ChoosePrinter = savedPrinter;
        TRepForm::TranslateWindow = savedTranslate;
        SavedPreviewZoom = 0;
        language.reset();
    }
    void makeForm()
    {
        // The old window is destroyed before the next one is built. Assignment alone would build
        // the new one while the old one still existed.
        form.reset();
        form = std::make_unique<TRepForm>();
        RepForm = form.get();
        // The kind is used directly as an index, so FReportKind must lie in 0 to ReportKindCount -
        // 1. Kind 9 gives "Head end 3".
        form->FHost.reportString = [this](int kind) { return subHeadings[size_t(kind)]; };
        form->FHost.saveReportStrings = [this] { ++saves; };
        form->FHost.deviceModel = [] { return QStringLiteral("RQ311"); };
        form->FHost.serialNumbers = [] { return QStringLiteral("1234/5678"); };
        form->FHost.tvSystemName = [] { return QStringLiteral("B/G"); };
    }

    // The TV system editor's protocol.
    void showTvSystem()
    {
        // The caller sets the boxes and the kind first and opens the report last, since the report
        // takes its sub-heading from the kind already set.
        form->BlackWhite->setVisible(false);
        form->CheckBox1->setVisible(false);
        form->Detail->setVisible(false);
        form->FReportKind = 9;
        form->ShowTVSys(&sys);
        // Showing and maximising are finished by the event loop. Without this the tests would
        // measure the view before it has its final size.
        QApplication::processEvents();
    }

    QString counter() const { return form->PNumPanel->text(); }

    std::unique_ptr<LanguageScope> language;
    std::function<void(const QString&)> savedError;
    std::function<QDateTime()> savedNow;
    std::function<bool(QPrinter&, QWidget*)> savedPrinter;
    std::function<void(QWidget*)> savedTranslate;
    std::unique_ptr<TRepForm> form;
    TTvSysInfo sys;
    QStringList errors;
    int saves = 0;
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The texts all differ, so a sub-heading taken for the wrong kind is seen at once in the
    // report.
    std::array<QString, ReportKindCount> subHeadings = {"s0", "s1", "s2", "s3", "s4", "s5",
                                                        "s6", "s7", "s8", "Head end 3", "s10"};
};

TEST_F(RepFormTest, OpensMaximisedAtPageWidthWithTheCounter)
{
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Preview");
    showTvSystem();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(form->frPreview1->zoomMode(), rpt::ReportPreview::ZoomMode::PageWidth);
    EXPECT_TRUE(form->MenuItem5->isChecked());
    // The page fills the view's width; the button shows that zoom.
    const int width = form->frPreview1->viewport()->width() - 2 * rpt::ReportPreview::Gap;
    // One pixel of difference is allowed, because the page rectangle is in whole pixels while the
    // zoom is a fraction.
    EXPECT_NEAR(form->frPreview1->pageRect(0).width(), width, 1);
    EXPECT_EQ(form->ZoomButton->text(), TRepForm::ZoomCaption(form->frPreview1->zoom()));
    // Rules out a window left at its plain size, for which the caption check above would hold as
    // well.
    EXPECT_NE(form->ZoomButton->text(), "100%");
    EXPECT_EQ(counter(), "1/3");
    EXPECT_EQ(form->FReportKind, 9);
    ASSERT_NE(form->Prepared(), nullptr);
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo5"), QStringList{"Head end 3"});
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo12").first(),
              "Tarvel    Device: RQ311 1234/5678   05.03.24 14:07:09");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RepFormTest, CounterFollowsTheNavigation)
{
    showTvSystem();
    struct Step {
        QToolButton* button;
        const char* counter;
    };
    // The steps run in order, each from the page the one before left. The repeated "3/3" checks
    // that going forward stops at the last page, the repeated "1/3" that going back stops at the
    // first.
    const Step steps[] = {
        {form->ToolButton7, "2/3"}, {form->ToolButton7, "3/3"}, {form->ToolButton7, "3/3"},
        {form->ToolButton6, "2/3"}, {form->ToolButton5, "1/3"}, {form->ToolButton6, "1/3"},
        {form->ToolButton8, "3/3"},
    };
    for (const Step& s : steps) {
        s.button->click();
        EXPECT_EQ(counter(), s.counter) << s.button->objectName().toStdString();
        // The page shown is the page counted.
        const int n = form->frPreview1->pageNo();
        // pageNo() counts from 1 and pageRect() from 0, hence n - 1. The page's top, less the gap
        // above it, must not lie below the scroll position, so the counted page has really reached
        // the top of the view.
        EXPECT_LE(form->frPreview1->pageRect(n - 1).top() - rpt::ReportPreview::Gap,
                  form->frPreview1->verticalScrollBar()->value());
    }
    // Scrolling back to the top counts the first page again.
    form->frPreview1->verticalScrollBar()->setValue(0);
    EXPECT_EQ(counter(), "1/3");
}

TEST_F(RepFormTest, ZoomMenu)
{
    showTvSystem();
    struct Case {
        QAction* item;
        const char* caption; // empty: a fitted zoom
        rpt::ReportPreview::ZoomMode mode;
    };
    using M = rpt::ReportPreview::ZoomMode;
    const Case cases[] = {
        {form->N2001, "200%", M::Factor},     {form->N1501, "150%", M::Factor},
        {form->MenuItem1, "100%", M::Factor}, {form->MenuItem2, "75%", M::Factor},
        {form->MenuItem3, "50%", M::Factor},  {form->MenuItem4, "25%", M::Factor},
        {form->N2, "", M::WholePage},         {form->MenuItem5, "", M::PageWidth},
    };
    for (const Case& c : cases) {
        c.item->trigger();
        SCOPED_TRACE(c.item->objectName().toStdString());
        EXPECT_TRUE(c.item->isChecked());
        EXPECT_EQ(form->frPreview1->zoomMode(), c.mode);
        // A fitted zoom depends on the size of the view, so its caption cannot be listed in the
        // table and is worked out from the zoom in force.
        const QString wanted = *c.caption ? QString::fromLatin1(c.caption)
                                          : TRepForm::ZoomCaption(form->frPreview1->zoom());
        EXPECT_EQ(form->ZoomButton->text(), wanted);
    }
    // The whole page fits the view.
    form->N2->trigger();
    // The loop ended at page width, so the whole-page zoom was chosen again before measuring.
    const QRect page = form->frPreview1->pageRect(0);
    EXPECT_LE(page.height(), form->frPreview1->viewport()->height());
    EXPECT_LE(page.width(), form->frPreview1->viewport()->width());
    EXPECT_FALSE(form->N3->isVisible());
}

TEST_F(RepFormTest, ZoomCaption)
{
    struct Case {
        double zoom;
        const char* caption;
    };
    // The percentage is rounded to a whole number: 0.875 is 87.5 and gives "88%", 0.8749 is 87.49
    // and gives "87%". A zoom of 0 has no number to show and leaves the bare sign.
    for (const Case& c : {Case{1, "100%"}, Case{2, "200%"}, Case{0.25, "25%"}, Case{0.875, "88%"},
                          Case{0.8749, "87%"}, Case{1.2345, "123%"}, Case{0, "%"}})
        EXPECT_EQ(TRepForm::ZoomCaption(c.zoom), c.caption) << c.zoom;
}

TEST_F(RepFormTest, RebuildKeepsTheZoomTheUserChose)
{
    showTvSystem();
    form->N1501->trigger();
    // Only the address is kept for comparison; the old report is not read after the rebuild.
    const rpt::PreparedReport* before = form->Prepared();
    // 61 seconds change both the minute and the second, 14:07:09 to 14:08:10, so the printed time
    // proves that the report was laid out again and not just repainted.
    now = now.addSecs(61);
    form->BlackWhiteClick();
    // The rebuild carries the zoom over in SavedPreviewZoom, as a factor: 150% is 1.5.
    EXPECT_DOUBLE_EQ(SavedPreviewZoom, 1.5);
    EXPECT_NE(form->Prepared(), before); // built again ...
    EXPECT_DOUBLE_EQ(form->frPreview1->zoom(), 1.5); // ... at the same zoom
    EXPECT_EQ(form->ZoomButton->text(), "150%");
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo12").first(),
              "Tarvel    Device: RQ311 1234/5678   05.03.24 14:08:10");
    // A report opened afresh after closing is at page width again.
    form->close();
    showTvSystem();
    EXPECT_EQ(form->frPreview1->zoomMode(), rpt::ReportPreview::ZoomMode::PageWidth);
}

TEST_F(RepFormTest, RestoredWindowGetsTheNewReportMaximisedAtFullSize)
{
    showTvSystem();
    // The window stays visible but is no longer maximised. A report opened from this state comes
    // up at a factor of 1.0, unlike one opened from a hidden window, which is fitted to the width.
    form->showNormal();
    QApplication::processEvents();
    ASSERT_FALSE(form->isMaximized());
    showTvSystem();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_DOUBLE_EQ(form->frPreview1->zoom(), 1.0);
    EXPECT_EQ(form->ZoomButton->text(), "100%");
}

TEST_F(RepFormTest, BlackWhiteRebuildRules)
{
    showTvSystem();
    // With the Data Logger window open its report action runs again.
    int loggerRuns = 0;
    // The answer tells the form whether the logger has handled the rebuild. On true the form
    // builds nothing itself, so the prepared report keeps its address; on false it goes on with
    // its own rules.
    form->FHost.dataLoggerReport = [&] {
        ++loggerRuns;
        return true;
    };
    const rpt::PreparedReport* before = form->Prepared();
    form->BlackWhiteClick();
    EXPECT_EQ(loggerRuns, 1);
    EXPECT_EQ(form->Prepared(), before);
    // Without it the report shown is built again.
    form->FHost.dataLoggerReport = [&] {
        ++loggerRuns;
        return false;
    };
    form->BlackWhiteClick();
    EXPECT_EQ(loggerRuns, 2);
    EXPECT_NE(form->Prepared(), before);
    // The channel diagram's box visible: the channel diagram is built.
    form->CheckBox1->setVisible(true);
    form->BlackWhiteClick();
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_NE(form->Prepared(), nullptr);
    EXPECT_EQ(form->Prepared()->name, "ChanalsDiagrammReport");
    // The count is still 2, so a visible CheckBox1 is looked at before the logger is asked.
    EXPECT_EQ(loggerRuns, 2);
    // The spectrum diagram shown: the main window's spectrum report runs again.
    form->CheckBox1->setVisible(false);
    int spectrumRuns = 0;
    form->FHost.mainSpectrumReport = [&] { ++spectrumRuns; };
    // The template is set by hand, so the rule can be tested without showing a spectrum first.
    form->FCurrentReport = form->FindTemplate(QStringLiteral("FreqDiagrammReportNL"));
    ASSERT_NE(form->FCurrentReport, nullptr);
    form->BlackWhiteClick();
    EXPECT_EQ(spectrumRuns, 1);
    // The logger was asked first and answered false, which raised the count from 2 to 3; only then
    // did the spectrum report run.
    EXPECT_EQ(loggerRuns, 3);
    // The error report's box re-runs the Data Logger's error report.
    int errorRuns = 0;
    // DetailClick() has a callback of its own, separate from the one BlackWhiteClick() asks.
    form->FHost.dataLoggerErrorReport = [&] {
        ++errorRuns;
        return true;
    };
    form->DetailClick();
    EXPECT_EQ(errorRuns, 1);
}

TEST_F(RepFormTest, ReportsThatCannotBeShownLeaveTheWindowAsItWas)
{
    // Hidden: it stays hidden.
    form->BlackWhite->setVisible(true);
    // The kind is set before the call, as a real caller does, although no report comes of it.
    form->FReportKind = 0;
    form->ShowReport(QStringLiteral("NoSuchReport"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Prepared(), nullptr);
    // Visible: the report, its boxes and its kind stay.
    showTvSystem();
    const rpt::PreparedReport* shown = form->Prepared();
    struct Call {
        const char* name;
        std::function<void()> call;
    };
    // Each entry plays a caller that may already have changed boxes and kind when its report turns
    // out to be impossible. The form must then bring back the state of the report still shown:
    // both boxes hidden and kind 9.
    const Call calls[] = {
        {"a template of no report",
         [&] {
             form->BlackWhite->setChecked(false);
             form->BlackWhite->setVisible(true);
             form->CheckBox1->setVisible(true);
             form->FReportKind = 0;
             form->ShowReport(QStringLiteral("NoSuchReport"));
         }},
        // Nothing to print.
        {"spectrum table of no display", [&] { form->ShowFreqTable(nullptr, 20); }},
        {"spectrum diagram of no display",
         [&] {
             form->BlackWhite->setVisible(true);
             form->CheckBox1->setVisible(true);
             form->FReportKind = 2;
             form->ShowFreqDiagramm(nullptr, 0);
         }},
        {"calibration report of no chart",
         [&] {
             form->FReportKind = 7;
             form->ShowCalibrFreqDiagramm(nullptr);
         }},
    };
    // The calls share one window, so each starts from the state the one before left; it must have
    // been restored in full for the next to mean anything.
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        c.call();
        // Having nothing to show is not treated as an error, so no message may appear.
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Prepared(), shown);
        EXPECT_TRUE(form->BlackWhite->isHidden());
        EXPECT_TRUE(form->CheckBox1->isHidden());
        EXPECT_EQ(form->FReportKind, 9);
    }
}

TEST_F(RepFormTest, ClosingSavesTheSubHeadingsAndHidesTheBoxes)
{
    showTvSystem();
    form->BlackWhite->setVisible(true);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(saves, 1);
    // isHidden() reads the box's own flag. Once the window is closed isVisible() would be false
    // for its children in any case and prove nothing.
    EXPECT_TRUE(form->BlackWhite->isHidden());
    EXPECT_TRUE(form->CheckBox1->isHidden());
    EXPECT_TRUE(form->Detail->isHidden());
    // A missing TV system closes the window as well.
    showTvSystem();
    form->ShowTVSys(nullptr);
    EXPECT_FALSE(form->isVisible());
    // Closing because of the missing TV system takes the same path as closing by hand, so the
    // sub-headings are saved a second time.
    EXPECT_EQ(saves, 2);
}

TEST_F(RepFormTest, PrintsThePagesTheUserChose)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    showTvSystem();
    struct Case {
        bool accept;
        int from;
        int to;
        int pages; // -1: no file
    };
    // The report has 3 pages. A refused choice prints nothing, a choice without a range prints all
    // 3, the range 2 to 2 gives one page and 2 to 3 gives two.
    const Case cases[] = {{false, 0, 0, -1}, {true, 0, 0, 3}, {true, 2, 2, 1}, {true, 2, 3, 2}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes to a name of its own, so a file from an earlier case cannot be taken
        // for its output.
        const QString file = tmp.filePath(QStringLiteral("print%1.pdf").arg(n++));
        int offeredTo = 0;
        TRepForm::ChoosePrinter = [&](QPrinter& printer, QWidget*) {
            // Read before the range is changed below, so this is the last page the form itself
            // offered to the user.
            offeredTo = printer.toPage();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            if (c.from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(c.from, c.to);
            }
            return c.accept;
        };
        ASSERT_TRUE(form->ActionPrint->Execute());
        EXPECT_EQ(offeredTo, 3);
        const QByteArray pdf = testsupport::readFile(file);
        if (c.pages < 0) {
            EXPECT_TRUE(pdf.isEmpty());
            continue;
        }
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        // The character after "/Page" is part of the pattern, so the "/Type /Pages" node of the
        // page tree is not counted as a page.
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "), c.pages) << c.from << ".." << c.to;
        // A4 is 210 mm wide, which is 210 / 25.4 * 72, or about 595 points.
        EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << "A4";
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RepFormTest, TranslatedInBothLanguages)
{
    // The old scope must end before the new one starts. Its destructor clears the language table
    // and resets the global texts, so a plain assignment would load Russian and then at once undo
    // it.
    language.reset();
    language = std::make_unique<LanguageScope>(QStringLiteral("ru"));
    makeForm();
    EXPECT_EQ(form->windowTitle(), "Просмотр");
    EXPECT_EQ(form->ZoomButton->toolTip(), "Масштаб");
    EXPECT_EQ(form->ToolButton10->toolTip(), "Печать отчёта...");
    EXPECT_EQ(form->CheckBox1->text(), "Все каналы");
    EXPECT_EQ(form->BlackWhite->text(), "Чёрно-белый");
    EXPECT_EQ(form->MenuItem5->text(), "По ширине страницы");
    EXPECT_EQ(AlphaText, "альфа");
    showTvSystem();
    // Kept to show below that translating the open window does not overwrite a caption worked out
    // at run time.
    const QString zoom = form->ZoomButton->text();
    EXPECT_EQ(TextsNamed(*form->Prepared(), "Memo7").first(), "Канал");
    // A change of language translates the window again; the zoom and the
    // counter keep showing what they show.
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("en"));
    TranslateForm(form.get());
    EXPECT_EQ(form->windowTitle(), "Preview");
    EXPECT_EQ(form->ZoomButton->toolTip(), "Zoom");
    EXPECT_EQ(form->BlackWhite->text(), "Black and white");
    EXPECT_EQ(form->N2->text(), "Whole page");
    EXPECT_EQ(form->ZoomButton->text(), zoom);
    EXPECT_EQ(counter(), "1/3");
}

// Not a check: pictures of the window with the TV system report, in both
// languages, written to $TARVEL_REPORT_OUT for looking at them.
TEST_F(RepFormTest, Screenshots)
{
    const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
    if (out.isEmpty())
        GTEST_SKIP();
    for (const char* lang : {"ru", "en"}) {
        language.reset();
        language = std::make_unique<LanguageScope>(QString::fromLatin1(lang));
        makeForm();
        showTvSystem();
        form->resize(1052, 700);
        form->showNormal();
        // The size is set again after showNormal(), because leaving the maximised state can bring
        // back a different one.
        form->resize(1052, 700);
        // The new size has to reach the preview before the whole-page zoom is fitted to it.
        QApplication::processEvents();
        form->N2->trigger();
        QApplication::processEvents();
        form->grab().save(out + QStringLiteral("/repform-") + lang + QStringLiteral(".png"));
        // The tool bar with every check box, the page at its width.
        for (QCheckBox* box : {form->CheckBox1, form->Detail, form->BlackWhite})
            box->setVisible(true);
        form->MenuItem5->trigger();
        QApplication::processEvents();
        form->grab().save(out + QStringLiteral("/repform-boxes-") + lang + QStringLiteral(".png"));
    }
}

// ---------------------------------------------------------------- the device thread

class RepFormDevice : public RepFormTest {
protected:
    void SetUp() override
    {
        // The base comes first, because it builds the form whose FHost is extended below.
        RepFormTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        responder = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(400));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.portPath();
        form->FHost.deviceThread = [this]() -> TThreadBase* { return device.get(); };
    }
    void TearDown() override
    {
        // The form can reach the device thread through FHost, so it goes before the device. The
        // owner was built on the device and is shut down and destroyed before it too.
        form.reset();
        // There is no owner when SetUp() stopped at the emulator check.
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
        RepFormTest::TearDown();
    }
    // Members are destroyed in reverse order, so the emulator outlives the responder that was
    // built on it.
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> responder;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

TEST_F(RepFormDevice, DeviceThreadPausedWhileTheWindowIsVisible)
{
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1; }));
    owner->SetStandingRequest(25); // device state, over and over
    // Traffic must be seen flowing first; otherwise an unchanged frame count later would prove
    // nothing.
    ASSERT_TRUE(owner->WaitUntil([&] { return emulator.frames().size() >= 10; }));
    showTvSystem();
    // The thread parks at some moment after the window opens, and may still send until then. The
    // frames are therefore counted only once it is parked.
    ASSERT_TRUE(owner->WaitUntil([&] { return device->Parked(); }));
    // Nothing goes to the meter while the report shows, rebuilds included.
    const std::size_t frames = emulator.frames().size();
    form->BlackWhiteClick();
    form->ToolButton7->click();
    // Leaves the thread some time in which frames would show up if it were not paused.
    testsupport::WatchFor(50);
    EXPECT_EQ(emulator.frames().size(), frames);
    EXPECT_TRUE(device->Parked());
    // A second report while visible pauses nothing more.
    showTvSystem();
    // One close must be enough after two reports. If each report added a pause, the thread would
    // stay parked and the wait below would fail.
    form->close();
    ASSERT_TRUE(owner->WaitUntil([&] { return !device->Parked(); }));
    // Frames arrive again without a new request, so the standing request has survived the pause.
    ASSERT_TRUE(owner->WaitUntil([&] { return emulator.frames().size() >= frames + 5; }));
}

TEST_F(RepFormDevice, ReportFailureLetsTheDeviceThreadRunAgain)
{
    owner->Start();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1; }));
    // The exception comes from inside the layout, after the window has begun to open the report.
    // The form must catch it, pass its text to ShowError and close.
    form->TVSysReport->TVSysReport.onBeforePrint = [](rpt::Object&) { throw std::runtime_error("broken"); };
    showTvSystem();
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("broken"));
    EXPECT_TRUE(owner->WaitUntil([&] { return !device->Parked(); }));
    // A thread that is not parked might still be stuck, so it is given work and must send at least
    // 3 more frames.
    owner->SetStandingRequest(25);
    const std::size_t frames = emulator.frames().size();
    ASSERT_TRUE(owner->WaitUntil([&] { return emulator.frames().size() >= frames + 3; }));
}

} // namespace
