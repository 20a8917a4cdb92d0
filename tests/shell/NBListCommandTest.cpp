// The Data Logger window lent the instrument by the real main window, as the
// "Data Logger" command lends it (the hand-over routine with the command's
// terms, the window's three handlers, the wait for the idle request, the
// folder and the flag), against the emulator: every page of a digital model
// listed and shown, one deleted and the change written; the same with the
// meter's memory full; a cable pulled in the middle of the list. Each time
// the window closes cleanly and the main window scans again.
#include "shell/MainFrm.h"

#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "datalogger/NBListForm.h"
#include "device/DeviceFrame.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ThreadBase.h"
#include "shell/InstrumentLoan.h"
#include "shell/NBListWindowLink.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTreeWidget>

#include <memory>

namespace {

class NBListCommand : public shelltest::WorkFolderTest {
protected:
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
        NBListQuestion = [this](QWidget*, const QString& text) {
            questions << text;
            return true;
        };
    }
    void TearDown() override
    {
        w.reset();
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
    bool Identified()
    {
        return waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FRequestQueue.empty() &&
                                      w->ActionShowNBList->isEnabled(); });
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = 20000) { return PumpedWait(done, ms); }

    // What the main window's "Data Logger" command does with an instrument
    // that answers: the window made with the options and the device
    // thread's maps, its list request, completion and link-lost handlers in
    // the slots, the wait for the idle request; the folder in, the flag
    // cleared, the window shown (exec() in the program: here the script runs
    // it until it closes), the flag and the folder back; everything given
    // back on the way out. The command serves the status slot too, since the
    // window puts its progress handler there.
    void RunDataLogger(const std::function<void(TNBList&)>& script)
    {
        TLoanTerms terms = LoanTerms::DataLogger();
        terms.served |= slotStatusChanged;
        std::unique_ptr<TNBList> window;
        const bool unattended = UnattendedStore;
        LendInstrument(
            w->InstrumentOwner(), terms,
            [&](TRQDeviceInterface& d) {
                window = std::make_unique<TNBList>(w.get(), NBListWindowOptions(w.get()), &d, &d.FPlans,
                                                   &d.FSpecPages, &d.FChanPages);
                NBList = window.get();
                TNBList* nb = window.get();
                if (LinkAlive)
                    d.OnNeedRequest = [nb](TDeviceRequestBlock* b) { nb->OnListRequest(b); };
                d.OnConnectionLost = [nb](int zero) { nb->OnLinkLost(zero); };
                d.OnJobDone = [nb](int item) { nb->OnListsRead(item); };
            },
            [&](TInstrumentLoan&) {
                window->FLastDir = w->FOptions->FLastNBDir;
                UnattendedStore = false;
                window->show();
                script(*window);
                EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000));
                UnattendedStore = unattended;
                w->FOptions->FLastNBDir = window->FLastDir;
            });
        window.reset();
        NBList = nullptr;
        EXPECT_TRUE(UnattendedStore);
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
    QStringList notes;
    QStringList questions;
    std::function<void(QWidget*, const QString&)> savedInfo;
    std::function<bool(QWidget*, const QString&)> savedQuestion;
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

TEST_F(NBListCommand, CablePulledInTheMiddleOfTheList)
{
    Open();
    const TChanPageMap before = w->FDevice->FChanPages;
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::CutThenHangUp, 12, 0, 0xFFFF, 1, 30});
    RunDataLogger([&](TNBList&) {
        // The window closes by itself.
    });
    EXPECT_EQ(notes, QStringList{"Connect loss autotest"});
    EXPECT_EQ(w->FDevice->FChanPages, before);
    // The cable back in: the main window identifies the meter and scans.
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(Identified());
    EXPECT_TRUE(ScansAgain());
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
