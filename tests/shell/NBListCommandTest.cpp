// The Data Logger window opened by the real main window's "Data Logger"
// command against the emulator: every page of a digital model listed and
// shown, one deleted and the change written; the same with the meter's
// memory full; a cable pulled in the middle of the list; the page table, the
// check error report and a spectrum page's diagram printed from the window
// (written as PDF files into $TARVEL_REPORT_OUT when set, for a look), in
// Russian and in English. Each time the window closes cleanly and the main
// window scans again.
#include "shell/MainFrm.h"

#include "FastTiming.h"
#include "common/ShortcutKeys.h"
#include "common/TestSupport.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "datalogger/FindEng.h"
#include "datalogger/NBListForm.h"
#include "device/DeviceFrame.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "platform/report/ReportPaint.h"
#include "reports/Reports.h"
#include "shell/BorrowingWindows.h"
#include "shell/NBListReports.h"
#include "shell/Transl.h"
#include "shell/NBListWindowLink.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <memory>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class NBListCommand : public shelltest::WorkFolderTest {
public:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(136));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        logger = std::make_unique<emu::LoggerResponder>(emulator, emu::profileFor(136));
        savedInfo = TForm1::ShowInfoMessage;
        savedQuestion = NBListQuestion;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& text) { notes << text; };
        savedError = TRepForm::ShowError;
        savedTranslate = TRepForm::TranslateWindow;
        savedFont = UIFontName;
        TRepForm::ShowError = [this](const QString& t) { notes << t; };
        TRepForm::TranslateWindow = [](QWidget* window) { TranslateForm(window); };
        out = qEnvironmentVariable("TARVEL_REPORT_OUT");
        if (out.isEmpty())
            out = tmp.path();
        NBListQuestion = [this](QWidget*, const QString& text) {
            questions << text;
            return true;
        };
    }
    void TearDown() override
    {
        reports.reset();
        RepForm = nullptr;
        w.reset();
        TRepForm::ShowError = savedError;
        TRepForm::TranslateWindow = savedTranslate;
        UIFontName = savedFont;
        ResetGlobalTexts();
        TForm1::ShowInfoMessage = savedInfo;
        NBListQuestion = savedQuestion;
        shelltest::WorkFolderTest::TearDown();
    }
    // The main window scanning continuously, identified.
    void Open()
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=0\r\n").arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        ASSERT_TRUE(Identified());
    }
    // The report window of the program, connected to the main window.
    void OpenReports()
    {
        reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        w->ConnectReportWindow(reports.get());
    }
    // The report language, with the program's language file.
    static void Language(const char* name)
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(name));
        TranslateGlobalTexts();
    }
    // The report shown, checked to be the one asked for, written as a PDF.
    const rpt::PreparedReport& Shown(const char* templateName, int kind, const QString& file)
    {
        EXPECT_TRUE(notes.isEmpty()) << notes.join(u'\n').toStdString();
        EXPECT_TRUE(RepForm->isVisible());
        EXPECT_EQ(RepForm->FReportKind, kind);
        const rpt::PreparedReport* r = RepForm->Prepared();
        EXPECT_NE(r, nullptr);
        static const rpt::PreparedReport none;
        if (!r)
            return none;
        EXPECT_EQ(r->name, QString::fromLatin1(templateName));
        EXPECT_EQ(rpt::WritePdf(*r, out + u'/' + file + QStringLiteral(".pdf")), QString());
        return *r;
    }
    static QStringList TextsNamed(const rpt::PreparedReport& r, const QString& name)
    {
        QStringList texts;
        for (const rpt::LaidPage& p : r.pages) {
            for (const rpt::LaidItem& i : p.items) {
                if (i.object.name == name)
                    texts << i.object.text;
            }
        }
        return texts;
    }
    bool Identified()
    {
        return waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty() &&
                                      w->ActionShowNBList->isEnabled(); });
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }

    // The main window's "Data Logger" command, the user's script run from
    // inside the window's modal loop once it shows (the window closed
    // afterwards if the script left it open). While the window is shown it
    // is the program's Data Logger window, its page files open in the
    // folder of the options and no page is stored unattended; afterwards
    // all of it is as before, with the folder the window last used. A
    // window that closes by itself may be gone before the script can run.
    void RunDataLogger(const std::function<void(TNBList&)>& script, bool mayCloseFirst = false)
    {
        const QString folder = w->FOptions->FLastNBDir;
        const QString used = tmp.path() + QStringLiteral("/pages/");
        shelltest::OnModalShown<TNBList> user([&](TNBList* nb) {
            EXPECT_EQ(NBList, nb);
            EXPECT_NE(OpenLoggerWindow, nullptr);
            EXPECT_FALSE(UnattendedStore);
            EXPECT_EQ(nb->FLastDir, folder);
            nb->FLastDir = used;
            script(*nb);
            if (!::testing::Test::HasFatalFailure()) {
                EXPECT_TRUE(waitUntil([&] { return !nb->isVisible(); }, 30000));
            }
        });
        ASSERT_TRUE(w->ActionShowNBList->Execute());
        EXPECT_TRUE(user.ran() || mayCloseFirst);
        EXPECT_EQ(NBList, nullptr);
        EXPECT_EQ(OpenLoggerWindow, nullptr);
        EXPECT_TRUE(UnattendedStore);
        EXPECT_EQ(w->FOptions->FLastNBDir, user.ran() ? used : folder);
    }
    // The window's work is done: its list read and the page asked for shown.
    static bool Idle(TNBList& nb, int ms = 30000)
    {
        return waitUntil([&] { return nb.FExchange.Idle() && nb.FExchange.CurrentPhase() == TLoggerExchange::Phase::Page; },
                         ms);
    }
    static QTreeWidgetItem* Row(TNBList& nb, int key)
    {
        for (int i = 0; i < nb.ListView->topLevelItemCount(); ++i) {
            if (nb.ListView->topLevelItem(i)->text(0) == QString::number(key))
                return nb.ListView->topLevelItem(i);
        }
        return nullptr;
    }
    // The main window scans again: new levels and spectrum come.
    ::testing::AssertionResult ScansAgain()
    {
        emulator.clearRecords();
        const bool ok = waitUntil([&] {
            bool spectrum = false, levels = false;
            for (const auto& f : emulator.frames()) {
                spectrum = spectrum || f.command == dcSpectrum;
                levels = levels || f.command == dcChannelLevels;
            }
            return spectrum && levels;
        });
        if (!ok)
            return ::testing::AssertionFailure() << "the main window does not scan";
        if (w->FDevice->OnNeedRequest == nullptr || w->FDevice->OnStatusChanged == nullptr)
            return ::testing::AssertionFailure() << "the main window's handlers are not back";
        return ::testing::AssertionSuccess();
    }
    // After a loss of contact: the meter identified again, the main window
    // idle until the user scans, and one press scans.
    ::testing::AssertionResult WaitsThenScansOnOnePress()
    {
        if (!waitUntil([&] { return w->MeterIdentified() && !w->SerialN->text().isEmpty(); }))
            return ::testing::AssertionFailure() << "the meter is not identified again";
        if (w->FStandingRequest != 0 || w->SpeedButton1->isChecked())
            return ::testing::AssertionFailure() << "the scan came back by itself";
        emulator.clearRecords();
        const unsigned taken = w->FDevice->RequestsTaken();
        if (!waitUntil([&] { return w->FDevice->RequestsTaken() >= taken + 5; }))
            return ::testing::AssertionFailure() << "the thread does not ask";
        for (const auto& f : emulator.frames()) {
            if (f.command == dcSpectrum || f.command == dcChannelLevels)
                return ::testing::AssertionFailure() << "the main window measures without being asked";
        }
        if (!w->ActionRepScan->Execute())
            return ::testing::AssertionFailure() << "scanning is not offered";
        return ScansAgain();
    }
    std::vector<int> PagesInUse() const
    {
        std::vector<int> n;
        for (const auto& [number, page] : logger->chanPages()) {
            if (!page.header.isEmpty() && page.header.at(0) != 0)
                n.push_back(number);
        }
        return n;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::LoggerResponder> logger;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
    QString out;
    QStringList notes;
    QStringList questions;
    std::function<void(QWidget*, const QString&)> savedInfo;
    std::function<bool(QWidget*, const QString&)> savedQuestion;
    std::function<void(const QString&)> savedError;
    std::function<void(QWidget*)> savedTranslate;
    QString savedFont;
};

} // namespace

TEST_F(NBListCommand, EveryPageShownThenOneDeletedAndWritten)
{
    Open();
    const std::vector<int> pages = PagesInUse();
    RunDataLogger([&](TNBList& nb) {
        ASSERT_TRUE(Idle(nb));
        ASSERT_EQ(nb.ListView->topLevelItemCount(), int(pages.size()));
        for (int n : pages) {
            SCOPED_TRACE(n);
            nb.ListView->setCurrentItem(Row(nb, n));
            ASSERT_TRUE(Idle(nb));
            EXPECT_EQ(nb.FShown.Key, n);
            EXPECT_FALSE(nb.FDevice->FChanPages.at(uint8_t(n)).Points.empty());
        }
        // Every page read with its digital values.
        EXPECT_EQ(logger->asked().chanPages, int(pages.size()));
        EXPECT_EQ(logger->asked().extraPages, int(pages.size()));
        nb.ListView->setCurrentItem(Row(nb, 2));
        ASSERT_TRUE(Idle(nb));
        ASSERT_TRUE(nb.ActionDeletePage->Execute());
        ASSERT_TRUE(nb.ActionWrite->Execute());
        ASSERT_TRUE(Idle(nb));
        EXPECT_FALSE(nb.FExchange.ChangesPending());
        nb.reject();
    });
    EXPECT_EQ(questions, QStringList{"To remove page(s) of a Data Logger?"});
    EXPECT_EQ(logger->asked().deletes, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(logger->chanPages().count(2), 0u);
    EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
    EXPECT_TRUE(ScansAgain());
}

TEST_F(NBListCommand, FullMemoryIsReportedAndThePageStaysToWrite)
{
    Open();
    RunDataLogger([&](TNBList& nb) {
        ASSERT_TRUE(Idle(nb));
        // Page 1 deleted, then page 40 written again: it takes more room
        // than the meter has, even without page 1.
        const int page1 = emu::LoggerResponder::reservedSize(12, 136);
        logger->setCapacity(logger->used() - page1 - 1);
        ASSERT_TRUE(nb.ActionDeletePage->Execute());
        nb.ListView->setCurrentItem(Row(nb, 40));
        ASSERT_TRUE(Idle(nb));
        ASSERT_TRUE(nb.ActionWrite->Execute());
        ASSERT_TRUE(waitUntil([&] { return !notes.isEmpty(); }));
        ASSERT_TRUE(Idle(nb));
        EXPECT_TRUE(nb.FExchange.ChangesPending());
        EXPECT_TRUE(nb.ActionWrite->Update());
        nb.reject();
    });
    EXPECT_EQ(notes, QStringList{"Not enough memory to record the page!"});
    EXPECT_EQ(logger->asked().deletes, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(logger->asked().pageData, 0);
    EXPECT_EQ(logger->chanPages().count(40), 1u);
    EXPECT_FALSE(WriteOverflow.load());
    EXPECT_TRUE(ScansAgain());
}

// The window's report commands open the report window's Data Logger reports:
// the page table of the page shown, titled with its caption; the check error
// report of its check, detailed or not as the report window's box says; the
// diagram of a spectrum page, titled with its caption, rebuilt by the window
// when the black-and-white box changes. Each report pauses the meter while
// it shows; after the window the main window scans again.
TEST_F(NBListCommand, ReportsOfAPageItsCheckAndASpectrumPage)
{
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        // The main window made in the language, as the program starts.
        reports.reset();
        w.reset();
        LinkAlive = false;
        Language(language);
        Open();
        OpenReports();
        const QString lang = QString::fromLatin1(language);
        notes.clear();
        RunDataLogger([&](TNBList& nb) {
            ASSERT_TRUE(Idle(nb));
            const int key = TNBList::RowKey(nb.ListView->topLevelItem(0)).value_or(0);
            nb.ListView->setCurrentItem(Row(nb, key));
            ASSERT_TRUE(Idle(nb));
            const QString caption = nb.Panel13->text();
            ASSERT_TRUE(caption.startsWith(TranslateText("Page of Data Logger") + u' ' + QString::number(key)))
                << caption.toStdString();
            const int points = int(nb.ChanTable().Rows.size());
            ASSERT_GT(points, 0);

            ASSERT_TRUE(nb.ActionShow->Execute());
            {
                const rpt::PreparedReport& r = Shown("NBCTableReport", 5, "logger-command-page-" + lang);
                EXPECT_FALSE(RepForm->FFromFile);
                EXPECT_TRUE(TextsNamed(r, "Memo50").value(0).startsWith(caption));
                EXPECT_EQ(TextsNamed(r, "Memo150").size(), points);
                for (const QCheckBox* box : {RepForm->BlackWhite, RepForm->CheckBox1, RepForm->Detail})
                    EXPECT_TRUE(box->isHidden()) << box->objectName().toStdString();
                RepForm->close();
            }

            // Every C/N below the template's L/N minimum fails.
            nb.ListView1->topLevelItem(ccLNMin)->setText(2, QStringLiteral("1000"));
            ASSERT_TRUE(nb.ActionShowER->Execute());
            ASSERT_GT(nb.FBadChannels().BadChannelCount(), 0);
            {
                const rpt::PreparedReport& r = Shown("NBErorReport", 10, "logger-command-errors-" + lang);
                const QStringList counts = TextsNamed(r, "Memo6");
                ASSERT_EQ(counts.size(), CheckCriterionCount);
                EXPECT_EQ(counts[ccLNMin].toInt(), nb.FBadChannels().CheckResults[ccLNMin]);
                EXPECT_GT(counts[ccLNMin].toInt(), 0);
                EXPECT_FALSE(TextsNamed(r, "Num").isEmpty());
            }
            // The report window's box asks the window for its check again:
            // the short form.
            RepForm->Detail->setChecked(false);
            RepForm->DetailClick();
            Shown("NBErorReportND", 10, "logger-command-errors-short-" + lang);
            RepForm->Detail->setChecked(true);
            RepForm->close();

            nb.PageControl1->setCurrentIndex(1);
            ASSERT_TRUE(Idle(nb));
            nb.SpListView->setCurrentItem(nb.SpListView->topLevelItem(0));
            ASSERT_TRUE(Idle(nb));
            const QTreeWidgetItem* fm = nullptr;
            for (int i = 0; i < nb.SpListView->topLevelItemCount(); ++i) {
                if (nb.SpListView->topLevelItem(i)->text(0) == QStringLiteral("7"))
                    fm = nb.SpListView->topLevelItem(i);
            }
            ASSERT_NE(fm, nullptr);
            nb.SpListView->setCurrentItem(const_cast<QTreeWidgetItem*>(fm));
            ASSERT_TRUE(Idle(nb));
            const QString spectrum = nb.Panel13->text();
            ASSERT_TRUE(spectrum.startsWith(TranslateText("Spectrum page") + QStringLiteral(" 7"))) << spectrum.toStdString();
            ASSERT_TRUE(nb.ActionShow->Execute());
            {
                const rpt::PreparedReport& r = Shown("FreqDiagrammReportNL", 8, "logger-command-spectrum-" + lang);
                EXPECT_EQ(TextsNamed(r, "RoundRect1").value(0).section(u'\n', 0, 0), spectrum);
                EXPECT_TRUE(RepForm->BlackWhite->isVisible());
            }
            // Black and white: the window builds the diagram again.
            RepForm->BlackWhite->setChecked(!RepForm->BlackWhite->isChecked());
            RepForm->BlackWhiteClick();
            {
                const rpt::PreparedReport& r = Shown("FreqDiagrammReportNL", 8, "logger-command-spectrum-bw-" + lang);
                EXPECT_EQ(TextsNamed(r, "RoundRect1").value(0).section(u'\n', 0, 0), spectrum);
            }
            RepForm->close();
            nb.reject();
        });
        EXPECT_TRUE(notes.isEmpty()) << notes.join(u'\n').toStdString();
        EXPECT_TRUE(ScansAgain());
    }
}

// Faults met in the field while the window reads the meter: the meter goes
// silent with the port still open (during the list the window stays open
// and empty; while a page is read it closes with the loss of contact),
// answers garbled once (the answer is asked again), or the user closes the
// window in the middle of the list. Nothing half-read is kept, and once the
// meter answers again the main window identifies it and scans again.
TEST_F(NBListCommand, FieldFaultsWhileTheWindowReadsTheMeter)
{
    struct Case {
        const char* name;
        uint8_t command;
        emu::Fault fault;
        // What the user does; the meter's fault is set before the window opens.
        std::function<void(NBListCommand& t, TNBList& nb, int asked)> user;
        QStringList notes;
        // The contact is lost meanwhile: the main window then waits for the
        // user once the meter is identified again, else it scans again.
        bool loss;
    };
    const Case cases[] = {
        {"silent meter during the list", dcChanLoggerHeader, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 8},
         [](NBListCommand& t, TNBList& nb, int) {
             ASSERT_TRUE(t.waitUntil([&] { return !LinkAlive && nb.FExchange.Idle(); }, 30000));
             EXPECT_TRUE(nb.isVisible());
             EXPECT_EQ(nb.ListView->topLevelItemCount(), 0);
             nb.reject();
         },
         {},
         true},
        {"silent meter while a page is read", dcChanLoggerPage, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 1},
         [](NBListCommand& t, TNBList& nb, int) {
             ASSERT_TRUE(Idle(nb));
             ASSERT_GE(nb.ListView->topLevelItemCount(), 2);
             QTreeWidgetItem* row = nb.ListView->topLevelItem(1);
             const int key = TNBList::RowKey(row).value_or(0);
             nb.ListView->setCurrentItem(row);
             // The window closes by itself; the page keeps no half-read points.
             EXPECT_TRUE(t.waitUntil([&] { return !nb.isVisible(); }, 30000));
             EXPECT_TRUE(nb.FDevice->FChanPages.at(uint8_t(key)).Points.empty());
         },
         {"Connect loss autotest"},
         true},
        {"garbled answer", dcChanLoggerHeader, {emu::FaultKind::BadCheck, 0, 0, 0xFFFF, 1, 8},
         [](NBListCommand& t, TNBList& nb, int) {
             ASSERT_TRUE(Idle(nb));
             EXPECT_EQ(nb.ListView->topLevelItemCount(), int(t.PagesInUse().size()));
             nb.reject();
         },
         {},
         false},
        // The answer pauses for a second, within the read's time-out, so that the
        // window is closed while the list is still being read.
        {"closed in the middle of the list", dcChanLoggerHeader, {emu::FaultKind::PauseMidAnswer, 10, 1000, 0xFFFF, 1, 8},
         [](NBListCommand& t, TNBList& nb, int asked) {
             ASSERT_TRUE(t.waitUntil([&] { return t.logger->asked().chanHeaders >= asked + 9; }));
             EXPECT_FALSE(nb.FExchange.Idle());
             nb.reject();
         },
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.reset();
        LinkAlive = false;
        emulator.clearFaults();
        notes.clear();
        Open();
        const int asked = logger->asked().chanHeaders;
        emulator.setFault(c.command, c.fault);
        RunDataLogger([&](TNBList& nb) { c.user(*this, nb, asked); });
        EXPECT_EQ(notes, c.notes);
        emulator.clearFaults();
        // Identified again: the model and serial numbers a loss empties.
        ASSERT_TRUE(Identified());
        EXPECT_TRUE(c.loss ? WaitsThenScansOnOnePress() : ScansAgain());
    }
}

// Without a Data Logger window the report window's hooks give nothing and
// leave the rebuild to the report window.
TEST(NBListReportHooks, WithoutTheWindow)
{
    ASSERT_EQ(NBList, nullptr);
    TReportHost host;
    ConnectLoggerReports(host);
    EXPECT_TRUE(host.loggerPageCaption().isEmpty());
    EXPECT_FALSE(host.dataLoggerReport());
    EXPECT_FALSE(host.dataLoggerErrorReport());
    EXPECT_TRUE(LoggerReportViewOf(nullptr).PageCaption.isEmpty());
    EXPECT_EQ(LoggerReportViewOf(nullptr).Table, nullptr);
}

// The cable pulled while the list is read is a loss as a silent meter's: the
// window stays open with no list and its request stopped; the cable back in
// while it is open rebuilds nothing under it; once it closes the main window
// identifies the meter and waits for the user.
TEST_F(NBListCommand, CablePulledInTheMiddleOfTheList)
{
    Open();
    const TChanPageMap before = w->FDevice->FChanPages;
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::CutThenHangUp, 12, 0, 0xFFFF, 1, 30});
    RunDataLogger([&](TNBList& nb) {
        ASSERT_TRUE(waitUntil([&] { return !LinkAlive && !w->FDevice->IsConnected() && nb.FExchange.Idle(); }));
        EXPECT_TRUE(nb.isVisible());
        EXPECT_EQ(nb.ListView->topLevelItemCount(), 0);
        EXPECT_TRUE(nb.ToolBar1->isEnabled());
        ASSERT_TRUE(emulator.reopen());
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->IsConnected(); }));
        const unsigned taken = w->FDevice->RequestsTaken();
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->RequestsTaken() >= taken + 5; }));
        // The window still holds the instrument, the meter is not identified
        // under it, and the window's request stays stopped.
        EXPECT_TRUE(nb.FExchange.HoldsRequestSlot());
        EXPECT_TRUE(w->TypePanel->text().isEmpty());
        EXPECT_EQ(w->FDevice->FRequest.Code.load(), 0);
        EXPECT_TRUE(nb.isVisible());
        nb.reject();
    });
    EXPECT_TRUE(notes.isEmpty()) << notes.join('|').toStdString();
    EXPECT_EQ(w->FDevice->FChanPages, before);
    ASSERT_TRUE(Identified());
    EXPECT_TRUE(WaitsThenScansOnOnePress());
}

// The store command (F8) with the program running: every channel page of the
// meter saved as CSV into the Data Logger's folder, no window and no
// question; the two pages on a plan the meter does not hold (their table
// has no rows) are reported as not saved; afterwards the main window has
// its handlers back and scans.
TEST_F(NBListCommand, StoreCommandSavesEveryPageAndTheMainWindowScansAgain)
{
    Open();
    const QString folder = tmp.path() + "/stored pages";
    w->FOptions->FLastNBDir = folder;
    ASSERT_TRUE(w->ActionStoreNBList->isEnabled());
    ASSERT_TRUE(w->ActionStoreNBList->Execute());
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"1-Page 1.csv", "111-Roof.csv", "112-Last page.csv", "2-Riverside 30ch.csv",
                                  QString::fromUtf8("40-Подъезд 4.csv")}))
        << notes.join("\n").toStdString();
    EXPECT_EQ(PagesInUse().size(), 7u);
    ASSERT_EQ(notes.size(), 2) << notes.join("\n").toStdString();
    EXPECT_TRUE(notes[0].contains("3-No date.csv") && notes[0].contains("7-Seventeen chars!!.csv"));
    EXPECT_TRUE(notes[1].contains("5/7"));
    EXPECT_EQ(w->StoreResult(), 2);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(w->FOptions->FLastNBDir, folder);
    EXPECT_EQ(NBList, nullptr);
    EXPECT_TRUE(ScansAgain());
}

// The user's way to the search: F5 in the main window opens the Data Logger,
// a click selects a page of the meter's list, Ctrl+F shows the search on
// that list. The search was refused before the list came, and nothing but
// the key asks again.
TEST_F(NBListCommand, CtrlFAfterAPageIsSelectedOpensTheSearch)
{
    TFindForm find;
    FindForm = &find;
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        w.reset();
        LinkAlive = false;
        Language(language);
        Open();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        bool searched = false;
        shelltest::OnModalShown<TNBList> user([&](TNBList* nb) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(nb));
            EXPECT_FALSE(nb->ActionFind->isEnabled()) << "the list is not there yet";
            ASSERT_TRUE(Idle(*nb));
            ASSERT_GT(nb->ListView->topLevelItemCount(), 0);
            nb->ListView->setFocus();
            nb->ListView->setCurrentItem(nb->ListView->topLevelItem(0));
            ASSERT_TRUE(Idle(*nb));
            testsupport::ClickKeys(nb, Qt::CTRL | Qt::Key_F);
            searched = find.isVisible();
            EXPECT_EQ(find.BoundList(), nb->ListView);
            EXPECT_EQ(find.windowTitle().toStdString(), TranslateText("Search in the Channel Data Logger").toStdString());
            find.close();
            nb->reject();
        });
        testsupport::ClickKeys(w.get(), QKeyCombination(Qt::Key_F5));
        EXPECT_TRUE(user.ran());
        EXPECT_TRUE(searched);
        EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
        EXPECT_TRUE(ScansAgain());
    }
    w.reset();
    FindForm = nullptr;
}
