// Every window of the program in both languages, opened by the commands
// that open it, on a meter of the emulator (and some without one): each text
// it shows (title, labels, group boxes, buttons, tabs, headings, drop-down
// lists, menus and tool bars, tool tips) either is a translation or has none
// in the language file, and no two columns of a list have the same heading.
// Pictures of each go to TARVEL_SCREENSHOT_DIR when set.
#include "shell/MainFrm.h"

#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "common/WindowTexts.h"
#include "datalogger/AddChNBList.h"
#include "datalogger/FindEng.h"
#include "datalogger/FreqPageProp.h"
#include "datalogger/NBListForm.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "displays/LableFEdit.h"
#include "plans/AddFForm.h"
#include "plans/FreqPlans.h"
#include "plans/InBoxQ.h"
#include "plans/TChanUnit.h"
#include "plans/TVSytemForm.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "reports/RepHEdit.h"
#include "reports/Reports.h"
#include "shell/AboutForm.h"
#include "shell/DigWindowServices.h"
#include "shell/InfoMod.h"
#include "shell/Options.h"
#include "shell/SelectPlan.h"
#include "shell/SettingINI.h"
#include "shell/ShellTestSupport.h"
#include "shell/Wait.h"
#include "shell/dialog.h"

#include <QDir>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

namespace {

// Fixture that runs the whole program against an emulated meter in one language and reads the
// texts of its windows. Open builds the main window and its companions and waits until the
// start-up requests are done; a test then calls Look for windows that are already showing and
// LookAtModal for those a command runs modally. The globals RepForm, MyDialog, FindForm and
// Waiting only borrow objects owned here, so Close has to clear them.
class WindowTexts : public shelltest::WorkFolderTest {
protected:
    // The font name and the message hook are shared by the whole test program, so both are saved
    // here and put back in TearDown. While a test runs, information messages are collected in
    // notes.
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        // Cleared here and again in Close, so each Open starts from false and not from the value
        // that the former main window left.
        LinkAlive = false;
        savedFont = UIFontName;
        UIFontName = QStringLiteral("DejaVu Sans");
        savedInfo = TForm1::ShowInfoMessage;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& text) { notes << text; };
    }
    void TearDown() override
    {
        // The windows go first, while the hook still points to this fixture; a message sent during
        // their destruction still reaches notes. The hook captures this, so it must be replaced
        // before the fixture is gone.
        Close();
        TForm1::ShowInfoMessage = savedInfo;
        UIFontName = savedFont;
        ResetGlobalTexts();
        shelltest::WorkFolderTest::TearDown();
    }
    // The program as it starts in the language: the main window on the
    // meter, then the windows that live for the whole run.
    void Open(const char* language, uint8_t type = 136)
    {
        // Makes Open repeatable: the tests call it for "ru" and then for "en", and the second call
        // starts with no window left from the first.
        Close();
        lang = QString::fromLatin1(language);
        // Loaded before any window below is constructed, so a constructor that looks up its texts
        // finds this language.
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), lang);
        // The type number selects the profile, and the logger responder gets the same one, so both
        // answer as one and the same meter.
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        logger = std::make_unique<emu::LoggerResponder>(emulator, emu::profileFor(type));
        // The port name is in the settings file before TForm1 is built, and it is the emulator's
        // own port.
        writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(emulator.stablePath()));
        TForm1::Parts parts;
        // The window takes its device from this factory, which lets the test choose the timing
        // without changing the window.
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        TranslateGlobalTexts();
        TForm1::InstallReportWindowServices();
        InstallDigitalWindowServices();
        // The unique_ptr owns the window and the global is a plain copy of its address. The same
        // pattern repeats below for the file dialog, the search window and the wait window.
        reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        w->ConnectReportWindow(reports.get());
        fileDialog = std::make_unique<TMyDialog>();
        MyDialog = fileDialog.get();
        find = std::make_unique<TFindForm>();
        FindForm = find.get();
        waiting = std::make_unique<TWaiting>();
        Waiting = waiting.get();
        w->resize(1231, 650);
        w->show();
        // Start-up works through the event loop, so the wait keeps it running until Ready gives
        // true; 20000 is only the upper limit of the wait.
        ASSERT_TRUE(PumpedWait([&] { return Ready(); }, 20000));
    }
    // Three signs together mean that start-up is over: the type of the meter is displayed, no
    // request is queued, and the logger command is enabled. The tests also use it after a modal
    // window has closed, before the next Open destroys the main window.
    bool Ready() const
    {
        return !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty() && w->ActionShowNBList->isEnabled();
    }
    void Close()
    {
        // The globals are cleared before anything is destroyed, so code that runs during
        // destruction finds null and not a dead window. The objects then go in the reverse order
        // of their creation, the main window last. Before the first Open every pointer is empty
        // and the resets do nothing.
        RepForm = nullptr;
        MyDialog = nullptr;
        FindForm = nullptr;
        Waiting = nullptr;
        waiting.reset();
        find.reset();
        fileDialog.reset();
        reports.reset();
        w.reset();
        LinkAlive = false;
    }

    // The window looked at as the user sees it: no text skipped the
    // language file; a picture of it.
    void Look(QWidget* window, const QString& name)
    {
        SCOPED_TRACE(name.toStdString());
        // Pending events are handled first, so texts and layout that are still on their way are in
        // place before they are read.
        QApplication::processEvents();
        // The findings are joined and compared with an empty string, so a failure prints the
        // offending texts themselves and not just their number.
        EXPECT_EQ(testsupport::UntranslatedTexts(window).join(u'\n').toStdString(), "");
        EXPECT_EQ(testsupport::RepeatedHeadings(window).join(u'\n').toStdString(), "");
        const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            // The language is part of the name, so the second pass does not overwrite the first:
            // "main" gives texts-main-ru.png and texts-main-en.png.
            EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QStringLiteral("texts-%1-%2.png").arg(name, lang))));
        }
    }
    // The modal window of class T that the command opens, looked at; then
    // what inside does in it; then it is closed.
    template <class T>
    void LookAtModal(const std::function<void()>& command, const QString& name,
                     const std::function<void(T&)>& inside = {})
    {
        // Must exist before the command is called: the command returns only after the modal window
        // has closed, so Look and inside have to run from within that window's own event loop.
        shelltest::OnModalShown<T> user([&](T* window) {
            Look(window, name);
            if (inside)
                inside(*window);
        });
        command();
        // Without this check a command that opens nothing would pass, because Look would never
        // have been called.
        EXPECT_TRUE(user.ran()) << name.toStdString() << " did not open";
    }

    // Declared before the responders, which are built on it; members are destroyed in reverse
    // order, so the emulator outlives them.
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::LoggerResponder> logger;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
    std::unique_ptr<TMyDialog> fileDialog;
    std::unique_ptr<TFindForm> find;
    std::unique_ptr<TWaiting> waiting;
    QString lang;
    QStringList notes;
    QString savedFont;
    std::function<void(QWidget*, const QString&)> savedInfo;
};

} // namespace

TEST_F(WindowTexts, MainWindowAndItsDialogs)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Open(language);
        Look(w.get(), "main");
        // The markers panel beside the spectrum, with the dialog of a marker.
        ASSERT_TRUE(w->ActionShowLabels->Execute());
        Look(w.get(), "main-markers");
        // The edit command below works on a marker, so one is added and its row made current. The
        // count is checked first because topLevelItem(0) of an empty list is null.
        w->FGraphDisplay->AddLabel(800, 0);
        ASSERT_GT(w->LabelsForm()->Labels->topLevelItemCount(), 0);
        w->LabelsForm()->Labels->setCurrentItem(w->LabelsForm()->Labels->topLevelItem(0));
        LookAtModal<TEditF>([&] { w->LabelsForm()->ActionEditFreq->Execute(); }, "marker");
        LookAtModal<TSelScanPlanForm>([&] { w->ActionSelectPlan->Execute(); }, "plan-choice");
        LookAtModal<TOptionsForm>([&] { w->ActionShowOptions->Execute(); }, "options", [](TOptionsForm& o) {
            // Look has read the window as it opened; the loop then turns to each later page and
            // reads again. With three pages, i takes the values 1 and 2.
            for (int i = 1; i < o.PageControl1->count(); ++i) {
                o.PageControl1->setCurrentIndex(i);
                EXPECT_EQ(testsupport::UntranslatedTexts(&o).join(u'\n').toStdString(), "") << "page " << i;
            }
        });
        LookAtModal<TAboutBox>([&] { w->ActionAbout->Execute(); }, "about");
        LookAtModal<TInfoForm>([&] { w->ActionShowDevInfo->Execute(); }, "device-info");
        LookAtModal<TMyDialog>([&] { w->ActionOpenFile->Execute(); }, "file-dialog");
        // This editor is not modal: trigger returns with the window still open, so it is read
        // through the global SetIni and closed by hand.
        w->INISetting1->trigger();
        ASSERT_NE(SetIni, nullptr);
        Look(SetIni, "ini-editor");
        SetIni->close();
        ASSERT_TRUE(w->ActionShowFreqDiagramm->Execute());
        ASSERT_TRUE(RepForm->isVisible());
        Look(RepForm, "report");
        LookAtModal<TRepHeaderEdit>([&] { RepForm->EditTextClick(); }, "report-heading");
        RepForm->close();
        Waiting->show();
        Look(Waiting, "wait");
        Waiting->hide();
    }
}

TEST_F(WindowTexts, DataLoggerAndItsDialogs)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Open(language, 24);
        LookAtModal<TNBList>([&] { w->ActionShowNBList->Execute(); }, "logger", [&](TNBList& nb) {
            // Both conditions are needed: the exchange may be idle before it has begun, and
            // topLevelItem(0) below needs a row.
            ASSERT_TRUE(PumpedWait([&] { return nb.FExchange.Idle() && nb.ListView->topLevelItemCount() > 0; }, 30000));
            nb.ListView->setCurrentItem(nb.ListView->topLevelItem(0));
            // Selecting a row may start a further exchange, so the window is read only when it is
            // idle again.
            ASSERT_TRUE(PumpedWait([&] { return nb.FExchange.Idle(); }, 30000));
            Look(&nb, "logger-channels");
            LookAtModal<TAddChanPageF>([&] { nb.ActionInsert->Execute(); }, "logger-add-page");
            nb.ListView->setFocus();
            ASSERT_TRUE(nb.ActionFind->Execute());
            ASSERT_TRUE(FindForm->isVisible());
            Look(FindForm, "logger-find");
            FindForm->close();
            nb.PageControl1->setCurrentIndex(1);
            // The second page fills its own list, so the same double wait is made for it.
            ASSERT_TRUE(PumpedWait([&] { return nb.FExchange.Idle() && nb.SpListView->topLevelItemCount() > 0; }, 30000));
            nb.SpListView->setCurrentItem(nb.SpListView->topLevelItem(0));
            ASSERT_TRUE(PumpedWait([&] { return nb.FExchange.Idle(); }, 30000));
            Look(&nb, "logger-spectrums");
            // The signal is emitted directly in place of a mouse double click; the current item
            // was set just above.
            LookAtModal<TFreqPageForm>([&] { emit nb.SpListView->itemDoubleClicked(nb.SpListView->currentItem(), 0); },
                                       "logger-spectrum-page");
            // Ends the modal loop, which lets the Execute call of the command return.
            nb.reject();
        });
        ASSERT_TRUE(PumpedWait([&] { return Ready(); }, 20000));
    }
}

TEST_F(WindowTexts, PlanManagerAndItsDialogs)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Open(language);
        LookAtModal<TFreqPlanEditor>([&] { w->ActionChangePlans->Execute(); }, "plans", [&](TFreqPlanEditor& e) {
            // A filled list alone is not enough: the wait also needs a true result from Update of
            // ActionFreqAdd, the command executed next.
            ASSERT_TRUE(PumpedWait([&] { return e.PlanListView->topLevelItemCount() > 0 && e.ActionFreqAdd->Update(); },
                                   30000));
            Look(&e, "plans-read");
            LookAtModal<TAddFreqForm>([&] { e.ActionFreqAdd->Execute(); }, "plans-point");
            LookAtModal<TInQueryFrm>([&] { e.ActionPlanAdd->Execute(); }, "plans-new-plan");
            e.reject();
        });
        ASSERT_TRUE(PumpedWait([&] { return Ready(); }, 20000));
    }
}

TEST_F(WindowTexts, TvSystemEditorAndItsDialog)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Open(language);
        LookAtModal<TTVSySEd>([&] { w->ActionTVSystems->Execute(); }, "tv-system", [&](TTVSySEd& ed) {
            // As in the plan manager, rows and a usable add command are both awaited before the
            // channel dialog is asked for.
            ASSERT_TRUE(PumpedWait([&] { return ed.FreqView->topLevelItemCount() > 0 && ed.ActionAddChan->Update(); },
                                   30000));
            Look(&ed, "tv-system-read");
            LookAtModal<TChanEdForm>([&] { ed.ActionAddChan->Execute(); }, "tv-system-channel");
            ed.reject();
        });
        ASSERT_TRUE(PumpedWait([&] { return Ready(); }, 20000));
    }
}

// Without a meter: the channel template asked for by the plan command and
// by opening a file, the plan window and the Data Logger offline.
TEST_F(WindowTexts, WindowsWithoutAMeter)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Close();
        lang = QString::fromLatin1(language);
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), lang);
        // Nothing in the test creates this path in the temporary folder, so there is no port to
        // open and the program stays offline.
        writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(tmp.filePath(QStringLiteral("no-port"))));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        TranslateGlobalTexts();
        w->show();
        // Ready also asks for a displayed meter type, so this wait looks at the plan command
        // alone.
        ASSERT_TRUE(PumpedWait([&] { return w->ActionChangePlans->Update(); }, 20000));
        Look(w.get(), "main-offline");

        // The template chosen, the window opens on it.
        const auto withTemplate = [&]<class T>(TAction* command, const QString& name, T*) {
            // One command opens two windows in turn, the template choice and then T. The watcher
            // for T is therefore set up before the command runs, and accepting the choice lets T
            // open within the same call.
            shelltest::OnModalShown<T> window([&](T* d) {
                Look(d, name + QStringLiteral("-offline"));
                d->reject();
            });
            LookAtModal<QDialog>([&] { command->Execute(); }, name + QStringLiteral("-template"),
                                 [](QDialog& d) { d.accept(); });
            EXPECT_TRUE(window.ran()) << name.toStdString();
        };
        withTemplate(w->ActionChangePlans, QStringLiteral("plans"), static_cast<TFreqPlanEditor*>(nullptr));
        withTemplate(w->ActionShowNBList, QStringLiteral("logger"), static_cast<TNBList*>(nullptr));
        LookAtModal<QDialog>([&] { w->ActionOpenFile->Execute(); }, "file-template");
    }
}
