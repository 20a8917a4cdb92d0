// The Data Logger window itself: opened offline, the template list and its
// marks, closing page files, the range selector under the spectrum graph,
// the spectrum lists' columns, and the window as users see it, both tabs in
// both languages.
#include "NBListSupport.h"

#include "common/ShortcutKeys.h"

#include "datalogger/ChanTableView.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

using namespace nblisttest;

namespace {

// A channel page of three analogue points under file key 1 with its plan,
// as a page file brings them.
void addFilePage(TNBList& w, int key, const QString& name)
{
    TNotebookChan09Ext page;
    page.PointCount = 3;
    page.PlanIndex = uint8_t(key - 1);
    page.Year = NoDateYear;
    page.setNameText(name);
    page.Template.VMin = 60;
    page.Template.VMax = 80;
    TNotebookFreqPlan010& plan = w.FFilePlans[uint8_t(key)];
    plan.PointCount = 3;
    for (int i = 0; i < 3; ++i) {
        TNotebookFreqPlan010Point p;
        p.Freq = uint16_t(200 + 8 * i);
        plan.Points.push_back(p);
        page.Points.push_back({int8_t(55 + 10 * i), 40, 12});
    }
    w.FFileChanPages[key] = page;
}

class NBListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = LinkAlive;
        LinkAlive = false;
        rec = std::make_shared<Recorder>();
        device = std::make_unique<TRQDeviceInterface>();
        w = std::make_unique<TNBList>(nullptr, RecordingOptions(rec), device.get(), &device->FPlans,
                                      &device->FSpecPages, &device->FChanPages);
        w->resize(893, 566);
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        device.reset();
        LinkAlive = saved;
    }

    Scope scope;
    bool saved = false;
    std::shared_ptr<Recorder> rec;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<TNBList> w;
};

} // namespace

TEST_F(NBListWindow, OfflineShowsTheFileListsAndWritesNothing)
{
    EXPECT_FALSE(w->Panel3->isVisible());
    EXPECT_FALSE(w->Panel9->isVisible());
    EXPECT_TRUE(w->Panel10->isVisible());
    EXPECT_EQ(w->Panel5->text(), "Offline mode");
    EXPECT_FALSE(LoggerOpenedOnline);
    // The tabs change offline.
    w->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->PageControl1->currentIndex(), 1);
    EXPECT_TRUE(w->Panel2->isVisible());
    // A page kept by the device thread is shown without a request, and a
    // change of it cannot be written while the meter does not answer.
    w->PageControl1->setCurrentIndex(0);
    device->FChanPages[5].PointCount = 1;
    device->FChanPages[5].Points.push_back({70, 40, 10});
    w->FillDevChanList();
    w->SetPendingPage(5);
    EXPECT_FALSE(w->ActionWrite->Update());
    EXPECT_FALSE(w->FExchange.Write(5));
    EXPECT_FALSE(LinkAlive.load()) << "the window never claims a link";
    EXPECT_EQ(w->FExchange.FRequest, 0);
    // Apply offline drops the pending page.
    ASSERT_TRUE(w->ActionApply->Execute());
    EXPECT_EQ(w->FExchange.FPendingPage, 0);
}

TEST_F(NBListWindow, TemplateListMarksTheFailingCells)
{
    addFilePage(*w, 1, "Hall");
    w->FillFileChanList();
    w->ChanFileListView->setCurrentItem(w->ChanFileListView->topLevelItem(0));
    ASSERT_EQ(w->FShown.Origin, TNBList::TPageOrigin::File);
    ASSERT_EQ(w->ListView2->topLevelItemCount(), 3);
    EXPECT_EQ(w->ListView1->topLevelItem(0)->text(2), "60");
    EXPECT_EQ(w->Panel11->text(), "Data Logger.  File 1: 'Hall'");
    const auto marks = [&] {
        QList<int> m;
        for (int i = 0; i < w->ListView2->topLevelItemCount(); ++i)
            m << w->ListView2->topLevelItem(i)->data(0, ChanTableMarkRole).toInt();
        return m;
    };
    // The first row is selected when the window opens: Vmin 60 marks the
    // level cell of the 55 dBµV row as the page is shown.
    EXPECT_EQ(marks(), (QList<int>{ctcLevel, 0, 0}));
    // Vmax 80 marks none; back to Vmin the mark returns, and a criterion
    // chosen in the list never feeds the error report.
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(1));
    EXPECT_EQ(marks(), (QList<int>{0, 0, 0}));
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    EXPECT_EQ(marks(), (QList<int>{ctcLevel, 0, 0}));
    EXPECT_EQ(BadChannelCount, 0);
    // A click with no criterion selected removes the marks.
    w->ListView1->clearSelection();
    w->ListView1Click();
    EXPECT_EQ(marks(), (QList<int>{0, 0, 0}));
    // The error report runs every criterion; without the report window
    // nothing more happens.
    ASSERT_TRUE(w->ActionShowER->Execute());
    EXPECT_GT(BadChannelCount, 0);
    EXPECT_TRUE(rec->notes.isEmpty());
    EXPECT_TRUE(rec->errors.isEmpty());
}

TEST_F(NBListWindow, ClosingTheShownPageFileEmptiesTheTable)
{
    addFilePage(*w, 1, "Hall");
    addFilePage(*w, 2, "Roof");
    addFilePage(*w, 3, "Cellar");
    w->FillFileChanList();
    EXPECT_EQ(Captions(w->ChanFileListView), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(w->ChanFileListView->topLevelItem(1)->text(2), "");
    w->ChanFileListView->setCurrentItem(w->ChanFileListView->topLevelItem(0));
    ASSERT_EQ(w->FShownPage(), &w->FFileChanPages.at(1));
    // The user picks pages 2 and 3 together (two rows: the shown page stays).
    {
        // Ctrl-clicks: the first of them makes no selection event here.
        const QSignalBlocker block(w->ChanFileListView);
        w->ChanFileListView->clearSelection();
        RowOf(w->ChanFileListView, 2)->setSelected(true);
    }
    RowOf(w->ChanFileListView, 3)->setSelected(true);
    EXPECT_EQ(w->FShown.Key, 1);
    ASSERT_TRUE(w->ActionDelete->Execute());
    EXPECT_EQ(Captions(w->ChanFileListView), QStringList{"1"});
    EXPECT_EQ(w->FFilePlans.count(2) + w->FFilePlans.count(3), 0u);
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 3);
    // Closing the shown page empties the table: it never shows a page that
    // has gone.
    w->ChanFileListView->setCurrentItem(RowOf(w->ChanFileListView, 1));
    ASSERT_TRUE(w->ActionDelete->Execute());
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(w->FShownPage(), nullptr);
    EXPECT_FALSE(w->ActionDelete->Update());
}

// A spectrum file closed while the graph shows it: the graph shows no page
// any more, so the next file opened (it takes the freed key) is shown and
// saved as its own page, never as the closed one.
TEST_F(NBListWindow, ClosingTheShownSpectrumFileEmptiesTheGraph)
{
    w->PageControl1->setCurrentIndex(1);
    const auto page = [](const char* name, uint16_t level) {
        TNotebookSpectrum09Ext p;
        p.FMin = 70;
        p.FMax = 130;
        p.Year = NoDateYear;
        p.Levels.assign(61 * 8, level);
        p.setNameText(QString::fromLatin1(name));
        return p;
    };
    w->FFileSpecPages[1] = page("Band III", 300);
    w->FFileSpecPages[2] = page("Band I", 250);
    w->FillFileSpecList();
    w->SpFileListView->setCurrentItem(RowOf(w->SpFileListView, 1));
    QApplication::processEvents();
    ASSERT_EQ(w->FShownSpec.Origin, TNBList::TPageOrigin::File);
    ASSERT_EQ(w->FShownSpec.Key, 1);
    ASSERT_EQ(w->FGraph->FData.FSpectrum[std::size_t(560 + 8 - 40)], 300);
    {
        const QSignalBlocker block(w->SpFileListView);
        w->SpFileListView->clearSelection();
        RowOf(w->SpFileListView, 1)->setSelected(true);
    }
    ASSERT_TRUE(w->ActionDelete->Execute());
    EXPECT_EQ(Captions(w->SpFileListView), QStringList{"2"});
    EXPECT_EQ(w->FShownSpec.Origin, TNBList::TPageOrigin::None);
    EXPECT_NE(w->FGraph->FData.FSpectrum[std::size_t(560 + 8 - 40)], 300);
}

TEST_F(NBListWindow, RangeSelectorClampsAndEndsAtTheUpperLimit)
{
    w->PageControl1->setCurrentIndex(1);
    TNotebookSpectrum09Ext page;
    page.FMin = 70;
    page.FMax = 130;
    page.Year = NoDateYear;
    page.Levels.assign(61 * 8, 300);
    page.setNameText(QStringLiteral("Band III"));
    w->FFileSpecPages[1] = page;
    w->FillFileSpecList();
    w->SpFileListView->setCurrentItem(w->SpFileListView->topLevelItem(0));
    QApplication::processEvents();
    ASSERT_EQ(w->FRangePanel->FMinLimit, 560);
    ASSERT_EQ(w->FRangePanel->FMaxLimit, 1040);
    EXPECT_EQ(w->FGraph->FData.FFreqMin, 560);
    EXPECT_EQ(w->FGraph->FData.FFreqMax, 1040);
    EXPECT_EQ(w->FGraph->FData.FSpectrum[std::size_t(560 + 8 - 40)], 300);

    TDFPointer* left = w->FRangePanel->FLeftPointer;
    TDFPointer* right = w->FRangePanel->FRightPointer;
    // The right pointer dragged to the left shows its frequency; dragged
    // past the upper limit it stops at it.
    ASSERT_EQ(right->x(), w->FRangePanel->FRightX);
    int x = right->x() - 60;
    w->ClampRightPointer(right->x(), &x, false);
    EXPECT_EQ(right->x(), x);
    EXPECT_TRUE(w->FRangePanel->RightFL->isVisible());
    x = w->FRangePanel->width();
    w->ClampRightPointer(right->x(), &x, false);
    EXPECT_EQ(x, w->FRangePanel->FRightX);
    EXPECT_EQ(right->x(), w->FRangePanel->FRightX);
    // With Shift the left one takes the right one along, by the same amount.
    const int d = right->x() - left->x();
    int l = left->x() - 30;
    w->ClampLeftPointer(left->x(), &l, true);
    EXPECT_EQ(right->x() - left->x(), d);
    w->OnRangeDrop(right);
    EXPECT_FALSE(w->FRangePanel->RightFL->isVisible());
    EXPECT_LE(w->FGraph->FData.FFreqMax, 1040);
    EXPECT_EQ(w->FGraph->FData.FFreqMax % 8, 0);
    EXPECT_LT(w->FGraph->FData.FFreqMin, w->FGraph->FData.FFreqMax);
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();

    // A click in the spectrum lists without a selection resets the range.
    w->SpFileListView->clearSelection();
    w->SpListViewClick();
    EXPECT_EQ(w->FRangePanel->FMinLimit, 40);
    EXPECT_EQ(w->FRangePanel->FMaxLimit, 7200);
    EXPECT_EQ(w->Panel13->text(), "");
}

TEST_F(NBListWindow, SpectrumListsHideTheDateColumnOfAnRQ32)
{
    w.reset();
    w = std::make_unique<TNBList>(nullptr, RecordingOptions(rec, "RQ32C"), device.get(), &device->FPlans,
                                  &device->FSpecPages, &device->FChanPages);
    w->resize(893, 566);
    w->show();
    w->PageControl1->setCurrentIndex(1);
    w->SpListView->resize(330, 200);
    QApplication::processEvents();
    w->SpListViewResize(w->SpListView);
    EXPECT_TRUE(w->SpListView->header()->isSectionHidden(2));
    EXPECT_EQ(w->SpListView->header()->sectionSize(3), int(w->SpListView->viewport()->width() * 0.2));
}

// Every key of the window reaches its command, whatever showed the command
// last: offline the file lists of both tabs.
TEST_F(NBListWindow, EveryShortcutRunsItsCommandOffline)
{
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionFind Ctrl+F, ActionLoadFromFile Ctrl+O, "
              "ActionRefreshList Ctrl+R, ActionSaveAsCF Ctrl+S, ActionShowCF Ctrl+P");
    w->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionFind Ctrl+F, ActionLoadFromFile Ctrl+O, "
              "ActionRefreshList Ctrl+R, ActionSaveAsFF Ctrl+S, ActionShowFF Ctrl+P");
}

// The window as users see it, both tabs with pages shown, in both languages.
class NBListPictures : public NBListDevice, public ::testing::WithParamInterface<const char*> {};

TEST_P(NBListPictures, BothTabsWithPagesShown)
{
    const QString lang = QString::fromLatin1(GetParam());
    Scope::SetLanguage(lang);
    Start(136);
    OpenWindow();
    // The window opens maximised.
    w->resize(1280, 720);
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(Select(w->ListView, 40));
    RowOf(w->ListView, 2)->setSelected(false);
    w->ListView1->setCurrentItem(w->ListView1->topLevelItem(0));
    w->ActionList1->runIdleUpdates();
    QApplication::processEvents();
    QTemporaryDir tmp;
    const QString folder = PictureFolder(tmp);
    EXPECT_TRUE(w->ActionInsert->isEnabled());
    EXPECT_TRUE(w->ActionDeletePage->isEnabled());
    EXPECT_FALSE(w->ActionWrite->isEnabled());
    const QImage channels = w->grab().toImage();
    ASSERT_TRUE(channels.save(folder + "/nblist-channels-" + lang + ".png"));
    if (lang == "ru") {
        EXPECT_EQ(w->windowTitle(), "Журнал измерений");
        EXPECT_EQ(w->PageControl1->tabText(0), "Каналы");
        EXPECT_EQ(w->ListView1->headerItem()->text(1), "Параметр");
        EXPECT_TRUE(w->Panel11->text().startsWith("Страница журнала измерений 40: '"));
    } else {
        EXPECT_EQ(w->windowTitle(), "Data Logger");
        EXPECT_EQ(w->ActionWrite->toolTip(), "Write the changes into the meter");
    }
    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Select(w->SpListView, 1));
    w->ActionList1->runIdleUpdates();
    QApplication::processEvents();
    const QImage spectrums = w->grab().toImage();
    ASSERT_TRUE(spectrums.save(folder + "/nblist-spectrums-" + lang + ".png"));
    EXPECT_FALSE(w->FDevSpecPages->at(1).Levels.empty());
    EXPECT_TRUE(w->FGraph->isVisible());
    EXPECT_TRUE(w->FRangePanel->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, NBListPictures, ::testing::Values("ru", "en"));
