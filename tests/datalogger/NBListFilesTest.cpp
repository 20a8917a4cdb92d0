// The Data Logger window's files and dialogs with the real device thread on
// the emulator: instrument pages saved through the file dialog (several at
// once under their own names, an existing file kept on No), a spectrum page
// in each format and opened again, several page files opened at once with a
// damaged one among them, a new channel page, the properties of a spectrum
// page and the find dialog with its wrap; pictures of the dialogs in both
// languages.
#include "NBListSupport.h"

#include "datalogger/AddChNBList.h"
#include "datalogger/FindEng.h"
#include "datalogger/FreqPageProp.h"
#include "device/DeviceFrame.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace nblisttest;

namespace {

// Runs handle on the next modal dialog of the given class once it shows;
// the dialog must be closed by handle.
template <typename Dialog>
void OnNextModal(std::function<void(Dialog&)> handle)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        handle(*d);
    });
    timer->start();
}

// The level cells of a channel page CSV, trimmed and without quotes.
QStringList csvLevels(const QByteArray& bytes)
{
    QStringList levels;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QStringList f = QString::fromLatin1(raw).trimmed().split(';');
        if (f.size() == 10 && f[0].startsWith('"'))
            levels << QString(f[5]).remove('"').trimmed();
    }
    return levels;
}

QStringList meterLevels(const emu::LoggerChanPage& page, int rows)
{
    QStringList levels;
    for (int i = 0; i < rows; ++i) {
        const int level = int8_t(page.points.at(3 * i));
        levels << (level == 0 ? QString("-") : QString::number(level));
    }
    return levels;
}

class NBListFiles : public NBListDevice {
protected:
    // The file dialog answers with this choice (nothing: cancelled) and
    // keeps what it was asked.
    void ChooseWith(std::optional<TPageFileChoice> choice)
    {
        w->FOptions.ChooseFiles = [this, choice](QWidget*, const TPageFileRequest& r) {
            requests.push_back(r);
            return choice;
        };
    }
    void SelectRows(QTreeWidget* list, std::initializer_list<int> keys)
    {
        list->clearSelection();
        for (int k : keys)
            RowOf(list, k)->setSelected(true);
    }
    QString Folder() const { return tmp.path() + "/pages"; }

    QTemporaryDir tmp;
    std::vector<TPageFileRequest> requests;
};

} // namespace

TEST_F(NBListFiles, SeveralInstrumentPagesAreSavedUnderNumberAndNameEachReadFirst)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ChooseWith(TPageFileChoice{Folder() + "/Page names.csv", "*.csv", {}});
    SelectRows(w->ListView, {1, 2, 112});
    w->ActionSaveAsExecute();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Title, "Save");
    EXPECT_TRUE(requests[0].Save);
    EXPECT_EQ(requests[0].FileName, "Page names");
    EXPECT_FALSE(requests[0].NameBoxEnabled);
    EXPECT_FALSE(requests[0].FileListEnabled);
    EXPECT_EQ(requests[0].Directory, "/tmp/");

    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files, QDir::Name),
              (QStringList{"1-Page 1.csv", "112-Last page.csv", "2-Riverside 30ch.csv"}));
    const emu::LoggerChanPages pages = logger->chanPages();
    for (const auto& [key, file] : {std::pair{1, "1-Page 1.csv"}, {2, "2-Riverside 30ch.csv"}, {112, "112-Last page.csv"}}) {
        SCOPED_TRACE(file);
        const QStringList levels = csvLevels(testsupport::readFile(Folder() + "/" + file));
        ASSERT_FALSE(levels.isEmpty());
        EXPECT_EQ(levels, meterLevels(pages.at(key), int(levels.size())));
    }
    EXPECT_EQ(w->FLastSave.Saved, 3);
    EXPECT_TRUE(w->FLastSave.Complete());
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();
    // A save of several pages leaves the folder and the gauge as they were.
    EXPECT_EQ(w->FLastDir, "/tmp/");
    EXPECT_EQ(w->CGauge1->value(), 0);
    EXPECT_EQ(w->MsgPan->text(), "");
    EXPECT_FALSE(w->FBatchMode);
}

// The list is read anew while the save waits for the meter (the store mode
// asks for the list once more after the window's own list read, and saves
// what the list shows): the list's rows are new ones once the read ends, and
// the save goes on with the same pages.
TEST_F(NBListFiles, AListReadAnewInTheMiddleOfASaveLeavesEveryPageSaved)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ChooseWith(TPageFileChoice{Folder() + "/Page names.csv", "*.csv", {}});
    const std::size_t framesBefore = emulator.frames().size();
    w->ActionRefreshListExecute();
    ASSERT_NE(w->FExchange.FRequest, 0);
    SelectRows(w->ListView, {1, 2, 112});
    w->ActionSaveAsExecute();
    ASSERT_TRUE(WaitIdle());
    // The channel list's headers were read again meanwhile.
    const auto frames = emulator.frames();
    EXPECT_TRUE(std::any_of(frames.begin() + std::ptrdiff_t(framesBefore), frames.end(),
                            [](const auto& f) { return f.command == dcChanLoggerHeader; }));
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files, QDir::Name),
              (QStringList{"1-Page 1.csv", "112-Last page.csv", "2-Riverside 30ch.csv"}));
    EXPECT_EQ(w->FLastSave.Saved, 3);
    EXPECT_TRUE(w->FLastSave.Complete());
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();
}

// The user closes the window while the save waits for the second page:
// the save ends there, the first file is complete, nothing is written
// under a wrong name.
TEST_F(NBListFiles, ClosingTheWindowInTheMiddleOfASaveEndsIt)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    // Page answers come slowly: the window closes while the second page is
    // on its way.
    emulator.setFault(dcChanLoggerPage, {emu::FaultKind::PauseMidAnswer, 10, 500, 0xFFFF, -1, 0});
    ChooseWith(TPageFileChoice{Folder() + "/Page names.csv", "*.csv", {}});
    SelectRows(w->ListView, {1, 2, 112});
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (w->FExchange.FRequest != 0) {
            closer.stop();
            w->reject();
        }
    });
    closer.start();
    w->ActionSaveAsExecute();
    EXPECT_TRUE(w->FLastSave.Stopped);
    EXPECT_EQ(w->FLastSave.Saved, 1);
    EXPECT_FALSE(w->FBatchMode);
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/1-Page 1.csv"));
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/2-Riverside 30ch.csv"));
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/112-Last page.csv"));
    for (const QString& f : QDir(Folder()).entryList(QDir::Files))
        EXPECT_TRUE(testsupport::readFile(Folder() + "/" + f).endsWith(";;;31\r\n")) << f.toStdString();
}

// The meter goes silent (the port stays open) while the save waits for a
// page: the pages before are saved, the rest reported, the save ends.
TEST_F(NBListFiles, ASilentMeterInTheMiddleOfASaveReportsThePagesNotSaved)
{
    Start(24, 300);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    emulator.setFault(dcChanLoggerPage, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 1});
    ChooseWith(TPageFileChoice{Folder() + "/Page names.csv", "*.csv", {}});
    SelectRows(w->ListView, {1, 2, 112});
    w->ActionSaveAsExecute();
    EXPECT_EQ(w->FLastSave.Saved, 2) << w->FLastSave.Failures.join('\n').toStdString();
    EXPECT_EQ(w->FLastSave.Failures.size(), 1);
    EXPECT_TRUE(w->FLastSave.Stopped);
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/1-Page 1.csv"));
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/2-Riverside 30ch.csv"));
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/112-Last page.csv"));
    ASSERT_FALSE(rec->errors.isEmpty());
    EXPECT_TRUE(rec->errors.join('\n').contains("112-Last page.csv")) << rec->errors.join('\n').toStdString();
}

TEST_F(NBListFiles, AnExistingFileAnsweredNoSkipsAChannelPageButEndsASpectrumSave)
{
    Start(136);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ASSERT_TRUE(testsupport::writeFile(Folder() + "/2-Riverside 30ch.csv", "keep"));
    rec->answers = {false};
    ChooseWith(TPageFileChoice{Folder() + "/Page names.csv", "*.csv", {}});
    SelectRows(w->ListView, {1, 2, 112});
    w->ActionSaveAsExecute();
    EXPECT_EQ(rec->questions.size(), 1);
    EXPECT_EQ(testsupport::readFile(Folder() + "/2-Riverside 30ch.csv"), "keep");
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/1-Page 1.csv"));
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/112-Last page.csv"));
    EXPECT_EQ(w->FLastSave.Saved, 2);
    EXPECT_EQ(w->FLastSave.Skipped, 1);

    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(testsupport::writeFile(Folder() + "/2-Full range.txt", "keep"));
    rec->answers = {false};
    ChooseWith(TPageFileChoice{Folder() + "/Page names.txt", "*.txt", {}});
    SelectRows(w->SpListView, {1, 2, 7});
    w->ActionSaveAsFExecute();
    EXPECT_TRUE(QFileInfo::exists(Folder() + "/1-Band III.txt"));
    EXPECT_EQ(testsupport::readFile(Folder() + "/2-Full range.txt"), "keep");
    EXPECT_FALSE(QFileInfo::exists(Folder() + "/7-FM.txt")) << "the spectrum save ends at No";
    EXPECT_EQ(w->FLastSave.Saved, 1);
    EXPECT_TRUE(w->FLastSave.Stopped);
}

TEST_F(NBListFiles, ASpectrumPageInEachFormatAndTheSpectrumFileOpenedAgain)
{
    Start(136);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Select(w->SpListView, 7));
    ASSERT_TRUE(QDir().mkpath(Folder()));
    for (const char* mask : {"*.txt", "*.csv", "*.nbf", "*.bmp", "*.xls"}) {
        SCOPED_TRACE(mask);
        const QString file = Folder() + "/FM" + QString(mask).mid(1);
        ChooseWith(TPageFileChoice{file, mask, {}});
        w->ActionSaveAsFExecute();
        ASSERT_EQ(requests.back().FileName, "FM");
        if (QString(mask) == "*.xls") {
            EXPECT_FALSE(QFileInfo::exists(file)) << "a mask without a writer writes nothing";
            continue;
        }
        EXPECT_GT(QFileInfo(file).size(), 0);
    }
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();

    // The spectrum page file brings the meter's levels back.
    ChooseWith(TPageFileChoice{Folder() + "/FM.nbf", "*.nbf", {}});
    w->ActionLoadFromFileExecute();
    EXPECT_EQ(requests.back().Filter, "Page of the Spectrum Data Logger (*.nbf)|*.nbf");
    ASSERT_EQ(w->SpFileListView->topLevelItemCount(), 1);
    const TNotebookSpectrum09& opened = w->FFileSpecPages.begin()->second;
    const std::vector<uint16_t> meter = logger->specPages().at(7).levels;
    // The file holds what the graph shows: 90 .. 110 MHz in steps of 1/8 MHz.
    ASSERT_EQ(opened.Levels.size(), 161u);
    ASSERT_GE(meter.size(), 161u);
    for (std::size_t i = 0; i < 161; ++i)
        ASSERT_EQ(opened.Levels[i], meter[i]) << i;
    EXPECT_EQ(w->FLastDir, Folder() + "/");
}

TEST_F(NBListFiles, SeveralPageFilesOpenTogetherAndADamagedOneIsReportedAlone)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ChooseWith(TPageFileChoice{Folder() + "/Page names.nbc", "*.nbc", {}});
    SelectRows(w->ListView, {1, 2});
    w->ActionSaveAsExecute();
    ASSERT_EQ(w->FLastSave.Saved, 2);
    ASSERT_TRUE(testsupport::writeFile(Folder() + "/broken.nbc", "not a page file\r\n"));

    const QStringList files{Folder() + "/1-Page 1.nbc", Folder() + "/broken.nbc", Folder() + "/2-Riverside 30ch.nbc"};
    ChooseWith(TPageFileChoice{files.first(), "*.nbc", files});
    w->ActionLoadFromFileExecute();
    EXPECT_EQ(requests.back().Title, "Open");
    EXPECT_TRUE(requests.back().MultiSelect);
    EXPECT_EQ(requests.back().Filter, "Page of the Channel Data Logger (*.nbc) |*.nbc");
    EXPECT_EQ(rec->errors.size(), 1) << rec->errors.join('\n').toStdString();
    ASSERT_EQ(w->ChanFileListView->topLevelItemCount(), 2);
    QStringList names;
    for (int i = 0; i < 2; ++i)
        names << w->ChanFileListView->topLevelItem(i)->text(1).trimmed();
    // A file page is listed under its file's name.
    EXPECT_EQ(names, (QStringList{"1-Page 1", "2-Riverside 30ch"}));
    // The page of the last file is shown; the gauge and status are clear.
    EXPECT_EQ(w->FShown.Origin, TNBList::TPageOrigin::File);
    EXPECT_GT(w->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(w->CGauge1->value(), 0);
    EXPECT_EQ(w->MsgPan->text(), "");
    EXPECT_FALSE(w->FBatchMode);
    EXPECT_EQ(w->FLastDir, Folder() + "/");

    // The two file pages saved again under their names alone.
    const QString again = Folder() + "/again";
    ASSERT_TRUE(QDir().mkpath(again));
    ChooseWith(TPageFileChoice{again + "/Page names.csv", "*.csv", {}});
    w->ChanFileListView->selectAll();
    w->ActionSaveAsCFExecute();
    EXPECT_EQ(QDir(again).entryList(QDir::Files, QDir::Name), (QStringList{"1-Page 1.csv", "2-Riverside 30ch.csv"}));

    // Cancelling the dialog changes nothing.
    ChooseWith(std::nullopt);
    w->ActionLoadFromFileExecute();
    EXPECT_EQ(w->ChanFileListView->topLevelItemCount(), 2);
}

// Each opened file adds its row in its place: the rows already listed stay
// as they are (the list is not filled anew for every file), a closed key is
// taken by the next file in order, and a file opened again adds nothing and
// shows its row.
TEST_F(NBListFiles, OpenedFilesAddTheirRowsInPlaceAndTheRowsListedStay)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ChooseWith(TPageFileChoice{Folder() + "/Page names.nbc", "*.nbc", {}});
    SelectRows(w->ListView, {1, 2, 112});
    w->ActionSaveAsExecute();
    ASSERT_EQ(w->FLastSave.Saved, 3);
    const QString one = Folder() + "/1-Page 1.nbc";
    const QString two = Folder() + "/2-Riverside 30ch.nbc";
    const QString last = Folder() + "/112-Last page.nbc";
    QTreeWidget* list = w->ChanFileListView;

    ChooseWith(TPageFileChoice{one, "*.nbc", {}});
    w->ActionLoadFromFileExecute();
    ASSERT_EQ(Captions(list), (QStringList{"1"}));
    QTreeWidgetItem* first = list->topLevelItem(0);
    ChooseWith(TPageFileChoice{two, "*.nbc", {two, last}});
    w->ActionLoadFromFileExecute();
    ASSERT_EQ(Captions(list), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(list->topLevelItem(0), first);
    EXPECT_EQ(list->topLevelItem(2)->text(1).trimmed(), "112-Last page");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    QTreeWidgetItem* third = list->topLevelItem(2);

    // Page 2 closed: the next file takes its key, between the two rows left.
    SelectRows(list, {2});
    w->ActionDeleteExecute();
    ASSERT_EQ(Captions(list), (QStringList{"1", "3"}));
    ChooseWith(TPageFileChoice{two, "*.nbc", {}});
    w->ActionLoadFromFileExecute();
    ASSERT_EQ(Captions(list), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(list->topLevelItem(0), first);
    EXPECT_EQ(list->topLevelItem(2), third);
    EXPECT_EQ(list->topLevelItem(1)->text(1).trimmed(), "2-Riverside 30ch");
    EXPECT_EQ(RowTexts(list).size(), 3);

    // Opened again: no new row, its row shown.
    rec->notes.clear();
    ChooseWith(TPageFileChoice{one, "*.nbc", {}});
    w->ActionLoadFromFileExecute();
    EXPECT_EQ(Captions(list), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(list->topLevelItem(0), first);
    EXPECT_EQ(list->currentItem(), first);
    EXPECT_EQ(rec->notes.size(), 1);
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();
}

// An opened page file repaints what shows it (its row, the channel table,
// the captions), not the window around them: the tabs stay as painted.
TEST_F(NBListFiles, AnOpenedFileDoesNotRepaintTheWholeWindow)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(QDir().mkpath(Folder()));
    ChooseWith(TPageFileChoice{Folder() + "/Page names.nbc", "*.nbc", {}});
    SelectRows(w->ListView, {1, 2});
    w->ActionSaveAsExecute();
    ASSERT_EQ(w->FLastSave.Saved, 2);
    QApplication::processEvents();
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } tabs;
    w->PageControl1->tabBar()->installEventFilter(&tabs);
    for (const QString& file : {Folder() + "/1-Page 1.nbc", Folder() + "/2-Riverside 30ch.nbc"}) {
        ChooseWith(TPageFileChoice{file, "*.nbc", {}});
        w->ActionLoadFromFileExecute();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    ASSERT_EQ(w->ChanFileListView->topLevelItemCount(), 2);
    EXPECT_EQ(tabs.count, 0);
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();
}

TEST_F(NBListFiles, ANewChannelPageIsMadeForItsPlanAndQueuedOnce)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    const QStringList usedBefore = Captions(w->ListView);
    const TNotebookFreqPlan010& plan = device->FPlans.at(2);
    bool refusedColon = false;
    OnNextModal<TAddChanPageF>([&](TAddChanPageF& d) {
        // Pages 1, 2 and 3 are listed: 4 is offered first.
        EXPECT_EQ(d.NumberCombo->itemText(0), "4");
        EXPECT_EQ(d.NameEdit->text(), "NewPage");
        EXPECT_TRUE(d.DateShown());
        // A colon typed into the name is refused, a pasted one dropped.
        d.NameEdit->setFocus();
        d.NameEdit->setCursorPosition(d.NameEdit->text().size());
        QKeyEvent colon(QEvent::KeyPress, Qt::Key_Colon, Qt::NoModifier, ":");
        QApplication::sendEvent(d.NameEdit, &colon);
        refusedColon = d.NameEdit->text() == "NewPage";
        d.NameEdit->setText("Hall: 5");
        EXPECT_EQ(d.NameEdit->text(), "Hall 5");
        d.PlanCombo->setCurrentIndex(d.PlanCombo->findData(2));
        d.Button1Click();
    });
    w->AddChanPage();
    EXPECT_TRUE(refusedColon);
    ASSERT_TRUE(device->FChanPages.count(4));
    const TNotebookChan09& page = device->FChanPages.at(4);
    EXPECT_EQ(page.PointCount, plan.Points.size());
    EXPECT_EQ(page.Points.size(), plan.Points.size());
    EXPECT_EQ(page.PlanIndex, 1);
    EXPECT_EQ(page.nameText(), "Hall 5");
    EXPECT_EQ(page.Template.Limit(ccLNMin), 31);
    EXPECT_NE(page.Year, 0);
    EXPECT_EQ(std::count(device->FWritePages.begin(), device->FWritePages.begin() + device->FWritePageCount, 4), 1);
    EXPECT_EQ(Captions(w->ListView).size(), usedBefore.size() + 1);
    ASSERT_NE(RowOf(w->ListView, 4), nullptr);
    EXPECT_TRUE(RowOf(w->ListView, 4)->isSelected());

    // Cancel adds nothing.
    OnNextModal<TAddChanPageF>([](TAddChanPageF& d) { d.reject(); });
    w->AddChanPage();
    EXPECT_EQ(Captions(w->ListView).size(), usedBefore.size() + 1);
}

TEST_F(NBListFiles, SpectrumPagePropertiesAreShownReadOnly)
{
    Start(136);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Select(w->SpListView, 2));
    bool shown = false;
    OnNextModal<TFreqPageForm>([&](TFreqPageForm& d) {
        shown = true;
        EXPECT_EQ(d.ComboBox1->count(), 1);
        EXPECT_EQ(d.ComboBox1->currentText(), "2");
        EXPECT_EQ(d.Edit1->text().trimmed(), "Full range");
        EXPECT_EQ(d.StartComboBox->value(), 5);
        EXPECT_EQ(d.EndComboBox->value(), 900);
        EXPECT_EQ(d.AttComboBox->currentText(), "20");
        EXPECT_FALSE(d.Edit1->isEnabled());
        EXPECT_FALSE(d.AttComboBox->isEnabled());
        EXPECT_TRUE(d.Button1->isEnabled());
        d.reject();
    });
    w->ShowSpecPageProps();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rec->errors.isEmpty());
}

TEST_F(NBListFiles, FindVisitsTheMatchingRowsAndStartsAgainAfterTheLast)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    TFindForm find;
    find.Bind(w->ListView);
    // The error column is not offered.
    QStringList columns;
    for (int i = 0; i < find.SelectColumnCombo->count(); ++i)
        columns << find.SelectColumnCombo->itemText(i);
    EXPECT_EQ(columns, (QStringList{"Num.", "Name", "Plan", "Date/Time"}));
    EXPECT_FALSE(find.FindButton->isEnabled());
    find.SelectColumnCombo->setCurrentIndex(1);
    find.SampleEdit->setText("page");
    ASSERT_TRUE(find.FindButton->isEnabled());
    // "Page 1" and "Last page", the last row: after it the search starts at
    // the first row at once.
    std::vector<int> shown;
    for (int click = 0; click < 3; ++click) {
        find.FindButton->click();
        ASSERT_TRUE(WaitIdle());
        shown.push_back(w->FShown.Key);
        EXPECT_EQ(find.FindLabel->text(), "Line is found!");
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 112, 1}));
    // The result blinks nine times, then stays.
    EXPECT_TRUE(find.Timer1->isActive());
    std::vector<bool> visible;
    for (int i = 0; i < 9; ++i) {
        find.Timer1Timer();
        visible.push_back(find.FindLabel->isVisibleTo(&find));
    }
    EXPECT_EQ(visible, (std::vector<bool>{false, true, false, true, false, true, false, true, true}));
    EXPECT_FALSE(find.Timer1->isActive());
    EXPECT_EQ(find.BlinkCount, 0);
    ASSERT_EQ(w->ListView->selectedItems().size(), 1);
    EXPECT_EQ(w->ListView->selectedItems().front()->text(0), "1");

    // With case and the whole cell: nothing.
    find.UseCapt->setChecked(true);
    find.WholeWord->setChecked(true);
    find.FindButton->click();
    EXPECT_EQ(find.FindLabel->text(), "Line is not found!");
    // The Num. column finds by the caption.
    find.SelectColumnCombo->setCurrentIndex(0);
    find.SampleEdit->setText("40");
    find.FindButton->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->FShown.Key, 40);
    // An empty sample: no Find, no result.
    find.SampleEdit->clear();
    EXPECT_FALSE(find.FindButton->isEnabled());
    EXPECT_FALSE(find.FindLabel->isVisible());
    // Rows gone since the last step (the position was past the rows left):
    // the search starts again at the first row.
    find.SampleEdit->setText("Roof");
    find.SelectColumnCombo->setCurrentIndex(1);
    find.FindButton->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(find.Position(), 6);
    delete w->ListView->takeTopLevelItem(0);
    delete w->ListView->takeTopLevelItem(0);
    find.FindButton->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(find.FindLabel->text(), "Line is found!");
    EXPECT_EQ(find.Position(), 4);
    EXPECT_EQ(find.ProgressBar1->maximum(), 5);
    EXPECT_EQ(find.ProgressBar1->value(), 4);

    // A list without a column to search: Find stays off.
    QTreeWidget bare;
    bare.setColumnCount(2);
    bare.addTopLevelItem(new QTreeWidgetItem(QStringList{"1", "Roof"}));
    find.Bind(&bare);
    EXPECT_EQ(find.SelectColumnCombo->count(), 0);
    EXPECT_FALSE(find.FindButton->isEnabled());
    find.FindButtonClick();
    EXPECT_TRUE(bare.selectedItems().isEmpty());
    find.Bind(w->ListView);

    // The window's command binds the dialog to the list of the tab.
    w->ActionFind->Execute();
    EXPECT_EQ(rec->finds.back(), "ListView:Search in the Channel Data Logger");
}

// Pictures of the new-page, page-properties and find dialogs as the user
// sees them, in both languages (the window made in the language).
class NBListFilePictures : public NBListFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(NBListFilePictures, ThePageDialogsAndTheFindDialog)
{
    const QString lang = GetParam();
    Scope::SetLanguage(lang);
    Start(136);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    const QString folder = PictureFolder(tmp);
    OnNextModal<TAddChanPageF>([&](TAddChanPageF& d) {
        d.grab().save(folder + "/newpage-" + lang + ".png");
        d.reject();
    });
    w->AddChanPage();

    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Select(w->SpListView, 7));
    OnNextModal<TFreqPageForm>([&](TFreqPageForm& d) {
        d.grab().save(folder + "/pageprops-" + lang + ".png");
        d.reject();
    });
    w->ShowSpecPageProps();
    w->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(WaitIdle());

    TFindForm find;
    find.Bind(w->ListView);
    find.setWindowTitle(TranslateText("Search in the Channel Data Logger"));
    find.SelectColumnCombo->setCurrentIndex(1);
    EXPECT_EQ(find.SelectColumnCombo->currentText(), w->ListView->headerItem()->text(1));
    find.SampleEdit->setText("page");
    find.FindButton->click();
    find.show();
    find.grab().save(folder + "/find-" + lang + ".png");
    EXPECT_GE(find.width(), 310);
    ASSERT_TRUE(WaitIdle());
    w->grab().save(folder + "/window-found-" + lang + ".png");
    std::printf("pictures in %s\n", folder.toLocal8Bit().constData());
}

INSTANTIATE_TEST_SUITE_P(Languages, NBListFilePictures, ::testing::Values("ru", "en"));
