// The channel plan window without a running device thread: the offline form,
// adding, renaming and removing plans (asked only with a meter), removing
// points, the point actions off while several plans are selected, saving one
// plan or several (names made safe, an existing file asked for, a failed
// write reported) and loading them into free numbers, the capacity check,
// printing, and the keys of the two lists.
#include "PlanManagerSupport.h"

#include "common/ShortcutKeys.h"

#include "device/RQDeviceInterface.h"
#include "plans/FreqPlanFile.h"
#include "platform/ActionList.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QImage>
#include <QProgressBar>
#include <QSplitter>
#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace pmtest;

namespace {

// The fixture drives the real window with its dialogs replaced by a Recorder: a test queues the
// answers to queries, questions and file dialogs first, triggers a command, and then reads what
// was asked. The window is the last member, so it is destroyed before the device and the recorder
// it was given.
class PlanWindow : public ::testing::Test {
protected:
    // live: the meter answers when the window is made.
    void Make(bool live, TFreqPlanMap plans = MeterPlans())
    {
        // The link and the device's plans are set before the window is made, because its
        // constructor takes its mode and its first list from them. When a window already exists,
        // the new one is built before the assignment destroys the old one.
        LinkAlive = live;
        device->SetPlans(plans);
        w = std::make_unique<TFreqPlanEditor>(nullptr, device.get(), RecordingServices(rec));
        w->show();
    }
    QTreeWidgetItem* PlanItem(int row) const { return w->PlanListView->topLevelItem(row); }
    QStringList Column(QTreeWidget* t, int column) const
    {
        QStringList out;
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            out << t->topLevelItem(i)->text(column);
        return out;
    }
    // Takes rows of the list, not plan numbers: with the plans 1, 2 and 5 listed, row 2 is plan 5.
    // The old selection is cleared first, so exactly the rows given end up selected.
    void SelectPlans(const std::vector<int>& rows)
    {
        w->PlanListView->clearSelection();
        for (int r : rows)
            PlanItem(r)->setSelected(true);
    }
    // A widget in a QToolBar is shown and hidden through the action that holds it, so the action
    // is asked and not the button. A button that is not on ToolBar1 counts as not visible.
    bool Visible(QToolButton* b) const
    {
        for (QAction* a : w->ToolBar1->actions())
            if (w->ToolBar1->widgetForAction(a) == b)
                return a->isVisible();
        return false;
    }
    // Sends the key straight to the widget, so neither the focus nor an active window is needed.
    // sendEvent handles the event before it returns and does not take ownership, which is why it
    // may live on the stack.
    static void PressDelete(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    QString Path(const char* name) const { return tmp.filePath(QString::fromLatin1(name)); }

    Scope scope;
    QTemporaryDir tmp;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    std::unique_ptr<TRQDeviceInterface> device = std::make_unique<TRQDeviceInterface>();
    std::unique_ptr<TFreqPlanEditor> w;
};

} // namespace

TEST_F(PlanWindow, WithoutAMeterTheWindowStartsEmptyOfflineAndWithoutTransferButtons)
{
    Make(false);
    EXPECT_EQ(w->windowTitle(), "Channel plans");
    EXPECT_EQ(w->Panel5->text(), "Offline mode");
    EXPECT_FALSE(Visible(w->ToolButton15));
    EXPECT_FALSE(Visible(w->ToolButton20));
    EXPECT_FALSE(Visible(w->ToolButton16));
    EXPECT_EQ(w->PlanListView->topLevelItemCount(), 0);
    // Update works out afresh whether a command may run and returns the answer. Without a meter
    // there is nothing to refresh, but a plan can still be added; removing needs a plan to be
    // selected.
    EXPECT_FALSE(w->ActionRefresh->Update());
    EXPECT_TRUE(w->ActionPlanAdd->Update());
    EXPECT_FALSE(w->ActionPlanRemove->Update());
    EXPECT_FALSE(w->MenuItem5->isEnabled());
    EXPECT_FALSE(w->ActionCancel1->isEnabled());
}

TEST_F(PlanWindow, WithAMeterThePlansAreListedAndTheFirstIsShown)
{
    Make(true);
    EXPECT_TRUE(w->Panel5->text().isEmpty());
    EXPECT_TRUE(Visible(w->ToolButton15));
    EXPECT_EQ(Column(w->PlanListView, 0), (QStringList{"1", "2", "5"}));
    EXPECT_EQ(Column(w->PlanListView, 1), (QStringList{"CABLE", "AIR", "TEST"}));
    EXPECT_EQ(Column(w->PlanListView, 2), (QStringList{"4", "2", "3"}));
    EXPECT_EQ(w->Panel6->text(), " Channel plan 'CABLE'");
    EXPECT_EQ(Column(w->PlanView, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(w->PlanView, 2), (QStringList{"21", "22", "23", "24"}));
    EXPECT_EQ(Column(w->PlanView, 7), (QStringList{"-", "QAM 64", "-", "QAM 256"}));
    EXPECT_EQ(w->NumFreqs->text(), "4");
    // The transfer button is on show with a meter but stays disabled until something has been
    // edited.
    EXPECT_FALSE(w->ToolButton15->isEnabled());
    EXPECT_TRUE(w->ActionRefresh->Update());
    // Another plan selected is shown.
    SelectPlans({1});
    EXPECT_EQ(w->Panel6->text(), " Channel plan 'AIR'");
    EXPECT_EQ(Column(w->PlanView, 3), (QStringList{"224.250", "477.250"}));
    EXPECT_EQ(Column(w->PlanView, 9), (QStringList{"-", "inv"}));
}

TEST_F(PlanWindow, ANewPlanGetsTheNumberAndNameOfTheQueryAndAFirstPoint)
{
    Make(false);
    // A query answer holds the name, the number and whether the user accepted. An empty name or
    // number keeps what the window proposed, here number 1.
    rec->queries.push_back({QStringLiteral("MY PLAN"), std::nullopt, true});
    w->ActionPlanAdd->trigger();
    // With no plan listed yet, every one of the 255 numbers of the offline manager is on offer.
    EXPECT_EQ(rec->queryNumbers.size(), 255);
    EXPECT_EQ(Column(w->PlanListView, 0), QStringList{"1"});
    EXPECT_EQ(Column(w->PlanListView, 1), QStringList{"MY PLAN"});
    EXPECT_EQ(Column(w->PlanListView, 2), QStringList{"1"});
    const TNotebookFreqPlan010& plan = w->Model().Plans().at(1);
    EXPECT_EQ(plan.nameText(), "MY PLAN");
    ASSERT_EQ(plan.PointCount, 1);
    // Index 1794 is 1794 / 8 = 224.250, the frequency of the first channel the window proposes.
    // The stored name is "S5 Ch", while the channel column shows "S5".
    EXPECT_EQ(plan.Points[0].FreqIndex(), 1794);
    EXPECT_FALSE(plan.Points[0].IsDigital());
    EXPECT_EQ(plan.Points[0].nameText(), "S5 Ch");
    EXPECT_EQ(Column(w->PlanView, 1), QStringList{"S5"});
    EXPECT_EQ(w->Tag(), 1);
    // The next query offers the numbers left, and proposes the first.
    rec->queries.push_back({std::nullopt, QStringLiteral("200"), true});
    w->ActionPlanAdd->trigger();
    EXPECT_EQ(rec->queryNumbers.front(), "2");
    EXPECT_FALSE(rec->queryNumbers.contains("1"));
    EXPECT_EQ(Column(w->PlanListView, 0), (QStringList{"1", "200"}));
    // The proposed name comes from the first free number, 2, and does not follow the number the
    // user then picks, so plan 200 is called "Plan N2".
    EXPECT_EQ(Column(w->PlanListView, 1), (QStringList{"MY PLAN", "Plan N2"}));
    // Cancel adds nothing.
    rec->queries.push_back({std::nullopt, std::nullopt, false});
    w->ActionPlanAdd->trigger();
    EXPECT_EQ(w->PlanListView->topLevelItemCount(), 2);
}

TEST_F(PlanWindow, WithoutChannelsANewPlanWaitsForThePointDialog)
{
    Make(false);
    // An empty channel table leaves nothing to propose as a first point. Since a plan without
    // points does not count as a plan, cancelling the point dialog must leave no trace of it,
    // neither in the map nor in the changed list.
    FreqAndChannTable().SetEntries({}, QString());
    rec->queries.push_back({QStringLiteral("EMPTY"), std::nullopt, true});
    // No channel to propose: the point dialog opens instead of a made-up
    // point; it is cancelled.
    w->ActionPlanAdd->trigger();
    EXPECT_EQ(rec->pointTitles, QStringList{"Properties of a new frequency point"});
    EXPECT_EQ(w->PlanListView->topLevelItemCount(), 0);
    EXPECT_FALSE(FindPlan(w->Model().Plans(), 1));
    EXPECT_EQ(ChangedPlans.Count, 0);
}

TEST_F(PlanWindow, RenamingShowsTheNumberFixedAndTheNewNameReachesThePlan)
{
    Make(true);
    rec->queries.push_back({QStringLiteral("NEW NAME"), std::nullopt, true});
    w->ActionPlanEdit->trigger();
    EXPECT_EQ(rec->queryTitles, QStringList{"Channel plan parameters"});
    // Only the plan's own number is offered, so a rename cannot move the plan to another slot.
    EXPECT_EQ(rec->queryNumbers, QStringList{"1"});
    EXPECT_EQ(Column(w->PlanListView, 1).front(), "NEW NAME");
    EXPECT_TRUE(w->ToolButton15->isEnabled());
    // The list shows the new name at once, but the model applies it only when another plan is
    // shown. Row 2, plan 5, is selected for that; before it the button is already enabled, so a
    // pending name can be sent.
    SelectPlans({2});
    EXPECT_EQ(w->Model().Plans().at(1).nameText(), "NEW NAME");
    EXPECT_EQ(ChangedNumbers(ChangedPlans), std::vector<int>{1});
}

TEST_F(PlanWindow, RemovingPlansAsksOnlyWithAMeter)
{
    struct Case {
        bool live;
        bool answer;
        QStringList left;
        int questions;
    };
    // With a meter a No keeps all three plans and a Yes removes rows 0 and 1, which leaves plan 5.
    // Without a meter the queued answer is not used, as no question comes.
    for (const Case& c : {Case{true, false, {"1", "2", "5"}, 1}, Case{true, true, {"5"}, 1},
                          Case{false, true, {}, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.live << c.answer);
        // A new recorder for each case, so that questions and unused answers of the case before
        // are not counted again.
        rec = std::make_shared<Recorder>();
        rec->answers.push_back(c.answer);
        Make(c.live);
        if (!c.live) {
            // An offline window starts empty: files bring its plans.
            rec->queries.push_back({QStringLiteral("ONE"), std::nullopt, true});
            w->ActionPlanAdd->trigger();
            SelectPlans({0});
        } else {
            SelectPlans({0, 1});
        }
        std::vector<int> removed;
        // The callback gets plan numbers. It is checked only where the removal goes ahead.
        w->FOnPlanRemoved = [&](int n) { removed.push_back(n); };
        w->ActionPlanRemove->trigger();
        EXPECT_EQ(Column(w->PlanListView, 0), c.left);
        EXPECT_EQ(rec->questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(rec->questions.front(), "TFreqPlanEditor::MSG1");
        }
        if (c.answer) {
            EXPECT_FALSE(removed.empty());
        }
    }
}

TEST_F(PlanWindow, DeleteKeysRemoveThePlanOrThePoints)
{
    Make(true);
    // Row 2 is channel 23. After the removal the remaining points are numbered 1 to 3 without a
    // gap, and the plan list shows the new count.
    w->PlanView->topLevelItem(2)->setSelected(true);
    PressDelete(w->PlanView);
    EXPECT_EQ(Column(w->PlanView, 2), (QStringList{"21", "22", "24"}));
    EXPECT_EQ(Column(w->PlanView, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(w->PlanListView, 2).front(), "3");
    // Every point selected: refused, nothing removed.
    for (int i = 0; i < 3; ++i)
        w->PlanView->topLevelItem(i)->setSelected(true);
    PressDelete(w->PlanView);
    EXPECT_EQ(rec->notes, QStringList{"Unable to delete all the channels of the channel plan."});
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 3);
    // Removing a plan asks first when there is a meter, so a Yes is queued. The same key removes
    // points or plans depending on which list receives it; plan 1 is still the one selected here.
    rec->answers.push_back(true);
    PressDelete(w->PlanListView);
    EXPECT_EQ(Column(w->PlanListView, 0), (QStringList{"2", "5"}));
}

TEST_F(PlanWindow, WithSeveralPlansSelectedThePointActionsAreOff)
{
    Make(true);
    // Rows 0 and 2 are the plans 1 and 5. The points of plan 1 stay on view, so a point can still
    // be selected, and the commands have to be held back by the number of plans selected.
    SelectPlans({0, 2});
    EXPECT_EQ(w->Panel6->text(), " Channel plan 'CABLE'");
    w->PlanView->topLevelItem(0)->setSelected(true);
    for (TAction* a : {w->ActionFreqAdd, w->ActionEditFreq, w->ActionFreqRemove, w->ActionCopyChannels})
        EXPECT_FALSE(a->Update()) << a->objectName().toStdString();
    // Calls the command's routine directly, past its disabled action. The routine has to refuse on
    // its own as well, and plan 1 keeps its 4 points.
    w->ActionFreqRemoveExecute();
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 4);
    EXPECT_EQ(ChangedPlans.Count, 0);
    // Back to one plan, the point actions run again.
    SelectPlans({0});
    w->PlanView->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(w->ActionFreqRemove->Update());
}

TEST_F(PlanWindow, SeveralPlansAreSavedAsFilesOfTheirNumbersAndNamesAndLoadedIntoFreeNumbers)
{
    TFreqPlanMap plans = MeterPlans();
    // A name with separators and a step to the parent folder. In the file name each slash becomes
    // an underscore, giving "2-AIR_.._X.fpf"; the dots between them then are plain characters and
    // no longer a path.
    plans[2].setNameText("AIR/../X");
    Make(true, plans);
    SelectPlans({0, 1});
    // An existing file is asked for: No keeps it.
    ASSERT_TRUE(testsupport::writeFile(Path("1-CABLE.fpf"), "old"));
    rec->answers.push_back(false);
    // With several plans the chosen file gives only the folder: each plan goes into a file named
    // by its number and its name. The No for the first file skips that file alone, the second plan
    // is still written.
    rec->fileAnswers.push_back(Files({Path("Plan names.fpf")}));
    w->ActionSavePlan->trigger();
    ASSERT_EQ(rec->fileRequests.size(), 1u);
    EXPECT_EQ(rec->fileRequests[0].fileName, "Plan names");
    EXPECT_TRUE(rec->fileRequests[0].save);
    ASSERT_EQ(rec->questions.size(), 1);
    EXPECT_TRUE(rec->questions[0].startsWith("The file " + Path("1-CABLE.fpf") + " already exists!"));
    EXPECT_EQ(testsupport::readFile(Path("1-CABLE.fpf")), "old");
    // The plan name cannot lead out of the folder.
    const QString air = Path("2-AIR_.._X.fpf");
    EXPECT_TRUE(QFileInfo::exists(air));
    // The point list stayed with its plan.
    EXPECT_EQ(w->Panel6->text(), " Channel plan 'CABLE'");
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 4);
    // The progress bar is back at zero once the files are done.
    EXPECT_EQ(w->CGauge1->value(), 0);

    // Yes replaces it.
    rec->answers.push_back(true);
    rec->fileAnswers.push_back(Files({Path("Plan names.fpf")}));
    w->ActionSavePlan->trigger();
    TNotebookFreqPlan010 back;
    ASSERT_TRUE(FreqPlanFile::LoadPlanFpf(Path("1-CABLE.fpf"), back));
    EXPECT_EQ(back.Points, plans.at(1).Points);

    // Loaded into the lowest free numbers of another window.
    w.reset();
    rec = std::make_shared<Recorder>();
    // The numbers 1 and 3 are taken, so two files get the lowest free ones, 2 and 4. Loaded plans
    // are added at the end of the list, hence the order 1, 3, 2, 4.
    TFreqPlanMap other;
    other[1] = Plan("KEEP", {Point(3770, false, "21")});
    other[3] = Plan("KEEP 3", {Point(3770, false, "21")});
    Make(true, other);
    rec->fileAnswers.push_back(Files({Path("1-CABLE.fpf"), air}));
    w->ActionLoadPlan->trigger();
    EXPECT_TRUE(rec->fileRequests[0].multi);
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();
    EXPECT_EQ(Column(w->PlanListView, 0), (QStringList{"1", "3", "2", "4"}));
    EXPECT_EQ(w->Model().Plans().at(2).Points, plans.at(1).Points);
    EXPECT_EQ(w->Model().Plans().at(4).Points, plans.at(2).Points);
    // The name comes from inside the file, so the slashes replaced in the file name are back. The
    // last plan loaded is the one shown.
    EXPECT_EQ(w->Model().Plans().at(4).nameText(), "AIR/../X");
    EXPECT_EQ(ChangedNumbers(ChangedPlans), (std::vector<int>{2, 4}));
    EXPECT_EQ(w->Panel6->text(), " Channel plan 'AIR/../X'");
    EXPECT_TRUE(w->ToolButton15->isEnabled());
}

TEST_F(PlanWindow, LoadingMoreFilesThanFreeNumbersLoadsNothing)
{
    // The check counts plans, not free numbers: 4 slots less the 3 plans listed leaves room for
    // one file, although 3 and 4 are both free. Two files are refused as a whole instead of
    // loading the first.
    MaxPlanCount = 4;
    Make(true);
    ASSERT_TRUE(FreqPlanFile::SavePlanFpf(Path("a.fpf"), MeterPlans().at(1), "RQ317"));
    ASSERT_TRUE(FreqPlanFile::SavePlanFpf(Path("b.fpf"), MeterPlans().at(2), "RQ317"));
    rec->fileAnswers.push_back(Files({Path("a.fpf"), Path("b.fpf")}));
    w->ActionLoadPlan->trigger();
    EXPECT_EQ(rec->notes, QStringList{"No memory 4"});
    EXPECT_EQ(w->PlanListView->topLevelItemCount(), 3);
    // One fits.
    rec->fileAnswers.push_back(Files({Path("b.fpf")}));
    w->ActionLoadPlan->trigger();
    EXPECT_EQ(Column(w->PlanListView, 0), (QStringList{"1", "2", "5", "3"}));
    // Four plans are listed now, which is the limit, so loading and adding are both off even
    // though number 4 is unused.
    EXPECT_FALSE(w->ActionLoadPlan->Update());
    EXPECT_FALSE(w->ActionPlanAdd->Update());
}

TEST_F(PlanWindow, ADamagedFileIsReportedAndTheOthersAreLoaded)
{
    Make(false);
    // The damaged file comes first, to show that it neither stops the loading nor uses up a
    // number: the good one still gets number 1.
    ASSERT_TRUE(testsupport::writeFile(Path("bad.fpf"), "[x]\r\n"));
    ASSERT_TRUE(FreqPlanFile::SavePlanFpf(Path("good.fpf"), MeterPlans().at(2), "RQ317"));
    rec->fileAnswers.push_back(Files({Path("bad.fpf"), Path("good.fpf")}));
    w->ActionLoadPlan->trigger();
    ASSERT_EQ(rec->errors.size(), 1);
    EXPECT_EQ(Column(w->PlanListView, 0), QStringList{"1"});
    EXPECT_EQ(Column(w->PlanListView, 1), QStringList{"AIR"});
}

TEST_F(PlanWindow, OnePlanIsSavedAsAPlanFileOrCsvAndAFailedWriteIsReported)
{
    Make(true);
    rec->fileAnswers.push_back(Files({Path("one.fpf")}));
    w->ActionSavePlan->trigger();
    // A single plan is proposed under its own name; several plans get the common name "Plan
    // names". The folder of the answer is kept in FPlanDir.
    EXPECT_EQ(rec->fileRequests.back().fileName, "CABLE");
    TNotebookFreqPlan010 back;
    ASSERT_TRUE(FreqPlanFile::LoadPlanFpf(Path("one.fpf"), back));
    EXPECT_EQ(back.Points, MeterPlans().at(1).Points);
    EXPECT_TRUE(testsupport::readFile(Path("one.fpf")).contains("RQ317"));
    EXPECT_EQ(w->FPlanDir, tmp.path());

    // The answer carries the chosen filter along with the path, as the file dialog returns both.
    rec->fileAnswers.push_back(Files({Path("one.csv")}, QStringLiteral("*.csv")));
    w->ActionSavePlan->trigger();
    const QByteArray csv = testsupport::readFile(Path("one.csv"));
    EXPECT_TRUE(csv.startsWith("Tarvel\r\n"));
    EXPECT_TRUE(csv.contains("QAM 256"));
    // The serial number label had nothing: it says so from now on.
    EXPECT_EQ(rec->serial, "ErrorSerial");

    // A folder that is not there: the user is told, nothing pretends.
    rec->fileAnswers.push_back(Files({Path("missing/one.fpf")}));
    w->ActionSavePlan->trigger();
    EXPECT_EQ(rec->errors.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("missing/one.fpf")));
}

TEST_F(PlanWindow, ANewNameIsInTheFileSavedRightAfterRenaming)
{
    Make(true);
    // The new name is still pending when the save starts, since no other plan has been shown.
    // Saving has to take it into account, or the file would hold the old name.
    rec->queries.push_back({QStringLiteral("RENAMED"), std::nullopt, true});
    w->ActionPlanEdit->trigger();
    rec->fileAnswers.push_back(Files({Path("renamed.fpf")}));
    w->ActionSavePlan->trigger();
    TNotebookFreqPlan010 back;
    ASSERT_TRUE(FreqPlanFile::LoadPlanFpf(Path("renamed.fpf"), back));
    EXPECT_EQ(back.nameText(), "RENAMED");
}

TEST_F(PlanWindow, PrintingShowsTheSelectedPlan)
{
    Make(true);
    SelectPlans({1});
    w->ActionShowReport->trigger();
    ASSERT_EQ(rec->printed.size(), 1u);
    // The print service gets the plan's number together with the plan: row 1 is plan 2.
    EXPECT_EQ(rec->printed[0].first, 2);
    EXPECT_EQ(rec->printed[0].second.nameText(), "AIR");
    TFreqPlanServices none = RecordingServices(rec);
    // The print service may be unset. The command must then do nothing at all: no call, no
    // message, and the one printout recorded before stays the only one.
    none.ShowFreqPlan = nullptr;
    w.reset();
    w = std::make_unique<TFreqPlanEditor>(nullptr, device.get(), none);
    w->ActionShowReport->trigger();
    EXPECT_EQ(rec->printed.size(), 1u);
    EXPECT_TRUE(rec->notes.isEmpty());
}

TEST_F(PlanWindow, SelectAllTakesThePointsWhenOneIsSelectedElseThePlans)
{
    Make(true);
    // No point is selected yet, so the command goes to the plan list and selects all 3 plans. With
    // one point selected it goes to the points of the plan shown, all 4 of them.
    w->ActionSelectAll->trigger();
    EXPECT_EQ(w->PlanListView->selectedItems().size(), 3);
    SelectPlans({0});
    w->PlanView->topLevelItem(1)->setSelected(true);
    w->ActionSelectAll->trigger();
    EXPECT_EQ(w->PlanView->selectedItems().size(), 4);
}

// The window without a meter as users see it, in both languages: the offline
// marker, no transfer buttons, a plan made in it.
TEST_F(PlanWindow, PictureOfTheWindowWithoutAMeter)
{
    const QString folder = PictureFolder(tmp);
    RGBToHLS(0xD6D7CE, ThemeHue, ThemeLightness, ThemeSaturation);
    // Puts the theme globals back to zero in its destructor, so the tests that follow see them so
    // even if this one is left early.
    struct ThemeBack {
        ~ThemeBack() { ThemeHue = ThemeLightness = ThemeSaturation = 0; }
    } themeBack;
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        Scope::SetLanguage(QString::fromLatin1(lang));
        TFreqPlanServices services = RecordingServices(rec);
        // The recorder's services are replaced by the real translation and background painting,
        // since the picture should show what a user sees. This is also why the window is made here
        // directly and not through Make, which takes the recorder's services unchanged.
        services.TranslateWindow = [](QWidget* window) { TranslateForm(window); };
        services.PaintBackground = [](QWidget* window, QPainter& p) { PaintFormBackground(window, p); };
        LinkAlive = false;
        w = std::make_unique<TFreqPlanEditor>(nullptr, device.get(), services);
        w->show();
        rec->queries.push_back({QStringLiteral("Эфир"), std::nullopt, true});
        w->ActionPlanAdd->trigger();
        EXPECT_EQ(w->Panel5->text(), TranslateText("Offline mode"));
        w->resize(1100, 420);
        w->Splitter1->setSizes({280, 820});
        // Lets the resize, the splitter sizes and the pending paints take effect before the window
        // is grabbed; otherwise the picture could show the old layout.
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().toImage().save(
            QDir(folder).filePath(QStringLiteral("plan-manager-offline-%1.png").arg(QLatin1String(lang)))));
    }
}

// The keys of the window reach their commands, with the focus in the points'
// list as the user has it, whatever showed the commands last.
TEST_F(PlanWindow, EveryShortcutRunsItsCommand)
{
    Make(true);
    // Shortcuts can depend on the widget that has the focus, so it is put where the user usually
    // works.
    w->PlanView->setFocus();
    // The helper's whole list is compared as one text. A key that is added, moved or no longer
    // runs its command changes the text, so the expected one has to be updated along with the
    // window's shortcuts.
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionCopyChannels Ctrl+Ins, ActionFreqRemove Del, "
              "ActionPasteChannel Shift+Ins, ActionSelectAll Ctrl+A, "
              "ActionShowReport Ctrl+P");
}
