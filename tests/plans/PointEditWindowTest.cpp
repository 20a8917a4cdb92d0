// Adding and editing points through the point dialog in the plan window, and
// copying rows from one plan into another: the template and channel
// proposed, where a new row goes, an edit that moves a point keeping the
// plan in frequency order, a paste with a clash and the replace question,
// the limits of copy and paste, and the buffer emptied when the window closes.
#include "PlanManagerSupport.h"

#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace pmtest;

namespace {

// Opens the plan window on a device with sample plans and lets a Recorder answer its dialogs. A
// test queues its answers first and then triggers the action, since the dialogs are answered while
// trigger() runs.
class PointEditWindow : public ::testing::Test {
protected:
    void Make(bool live = true, TFreqPlanMap plans = MeterPlans())
    {
        // The link state and the plans are set before the window is built, so it starts with them.
        LinkAlive = live;
        device->SetPlans(plans);
        w = std::make_unique<TFreqPlanEditor>(nullptr, device.get(), RecordingServices(rec));
        w->show();
    }
    void TearDown() override
    {
        // The window goes first, while the device it was given still exists.
        w.reset();
        // The copy buffer is shared by the whole process; rows left in it would reach the next
        // test.
        ChannalBuffer.Clear();
    }
    // Reads the texts the view shows from top to bottom, while Frequencies() reads the model, so
    // comparing both finds a view that was not refreshed. Column 0 is the index, 1 the channel, 2
    // the name and 3 the frequency.
    QStringList Column(int column) const
    {
        QStringList out;
        for (int i = 0; i < w->PlanView->topLevelItemCount(); ++i)
            out << w->PlanView->topLevelItem(i)->text(column);
        return out;
    }
    // Takes the row in the list, counted from 0, not the plan's number: row 1 is plan 2 in
    // MeterPlans.
    void SelectPlan(int row)
    {
        w->PlanListView->clearSelection();
        w->PlanListView->topLevelItem(row)->setSelected(true);
    }
    void SelectPoints(std::initializer_list<int> rows)
    {
        w->PlanView->clearSelection();
        for (int r : rows)
            w->PlanView->topLevelItem(r)->setSelected(true);
    }
    // Takes the plan's number as used in the map, and at() throws if there is none. The values are
    // eighths of a MHz, so 471.25 MHz is 3770.
    std::vector<int> Frequencies(int plan) const
    {
        std::vector<int> f;
        for (const TNotebookFreqPlan010Point& p : w->Model().Plans().at(std::uint8_t(plan)).Points)
            f.push_back(p.FreqIndex());
        return f;
    }

    Scope scope;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    std::unique_ptr<TRQDeviceInterface> device = std::make_unique<TRQDeviceInterface>();
    // Empty until Make() is called, so the helpers above need that call first.
    std::unique_ptr<TFreqPlanEditor> w;
};

} // namespace

TEST_F(PointEditWindow, AddingTakesTheSelectedRowAsTemplateAndTheChannelAfterIt)
{
    Make();
    SelectPlan(1); // AIR: S5 analogue, 21 digital COFDM at 477.25
    SelectPoints({1});
    QStringList proposed;
    // Stands for the user: notes what the dialog proposes, presses its first button and reports
    // whether the dialog accepted the input.
    rec->pointDialogs.push_back([&](TAddFreqForm& d) {
        proposed << d.ChanCombo->currentText() << d.FreqEdit->text() << d.NaimenEdit->text() << d.CNShift->text()
                 << d.ModulationCombo->currentText() << d.SpectrumCombo->currentText();
        d.Button1Click();
        return d.result() == QDialog::Accepted;
    });
    w->ActionFreqAdd->trigger();
    EXPECT_EQ(rec->pointTitles, QStringList{"Properties of a new frequency point"});
    // The selected row is channel 21, so 22 comes next. Noise, modulation and spectrum are taken
    // from that row, but frequency and name belong to the new channel.
    EXPECT_EQ(proposed, (QStringList{"22", "482.000", "22 Ch", "+6.000", "COFDM-QAM64", "inv"}));
    EXPECT_EQ(Column(3), (QStringList{"224.250", "477.250", "482.000"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(w->PlanListView->topLevelItem(1)->text(2), "3");
    ASSERT_EQ(w->PlanView->selectedItems().size(), 1);
    EXPECT_EQ(w->PlanView->selectedItems().front()->text(3), "482.000");
    const TNotebookFreqPlan010Point& added = w->Model().Plans().at(2).Points[2];
    // 482 MHz times 8.
    EXPECT_EQ(added.FreqIndex(), 3856);
    EXPECT_TRUE(added.IsDigital());
    EXPECT_EQ(added.Tuning.Modulation, 8);
    // Only the plan that got the point is marked as changed.
    EXPECT_EQ(ChangedNumbers(ChangedPlans), std::vector<int>{2});
    EXPECT_TRUE(w->ToolButton15->isEnabled());
    // A point below every row goes first; Cancel adds nothing.
    rec->pointDialogs.push_back([](TAddFreqForm& d) {
        d.TypeComboBox->setCurrentIndex(0);
        // The test calls the handler itself after setting the index, in place of the user's
        // choice.
        d.TypeComboBoxClick(true);
        d.FreqEdit->setText("100");
        d.FreqEdit->setText(d.FreqEdit->text());
        // The answer of a cancelled dialog, so the frequency typed above must not become a row.
        return false;
    });
    w->ActionFreqAdd->trigger();
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 3);
}

TEST_F(PointEditWindow, WithoutASelectedRowTheDialogProposesTheFirstFreeChannel)
{
    Make();
    SelectPlan(2); // TEST: 21, 22, 23 analogue
    w->PlanView->clearSelection();
    rec->pointDialogs.push_back([](TAddFreqForm& d) {
        // The plan uses 21 to 23, so S5 is the first channel without a row.
        EXPECT_EQ(d.ChanCombo->currentText(), "S5");
        // Between 22 and 23 by frequency.
        d.FreqEdit->setText("487.250");
        // The frequency itself is valid; that its channel is taken shows only in the empty choice
        // of the combo box.
        EXPECT_TRUE(d.CheckFrequency());
        EXPECT_EQ(d.ChanCombo->currentIndex(), -1); // 23 has a row already
        d.FreqEdit->setText("484.000");
        d.Button1Click();
        // The button refused the input, so the result is not Accepted and this returns false.
        return d.result() == QDialog::Accepted;
    });
    w->ActionFreqAdd->trigger();
    // 484 lies in channel 22's band, where a row is: refused, nothing added.
    EXPECT_EQ(rec->notes.last(), "Channel 22 is already used.");
    EXPECT_EQ(Column(3), (QStringList{"471.250", "479.250", "487.250"}));
    rec->pointDialogs.push_back([](TAddFreqForm& d) {
        d.ChanCombo->setCurrentIndex(d.ChanCombo->findText("25"));
        // Choosing the channel is enough: the dialog fills in 503.250 and the name "25 Ch" for it.
        d.ChanComboClick();
        d.Button1Click();
        return d.result() == QDialog::Accepted;
    });
    w->ActionFreqAdd->trigger();
    EXPECT_EQ(Column(3), (QStringList{"471.250", "479.250", "487.250", "503.250"}));
    EXPECT_EQ(Column(1), (QStringList{"21", "22", "23", "25"}));
    EXPECT_EQ(Column(2), (QStringList{"21", "22", "23", "25 Ch"}));
}

TEST_F(PointEditWindow, EditingUnchangedListsThePlanAndAMovedPointKeepsThePlanInOrder)
{
    Make();
    SelectPlan(0); // CABLE: 21 A, 22 D QAM64, 23 A, 24 D QAM256
    SelectPoints({1});
    rec->pointDialogs.push_back([](TAddFreqForm& d) {
        EXPECT_EQ(d.windowTitle(), "Edit properties of frequency point");
        // The frequency of the point being edited is available while the dialog is open.
        EXPECT_EQ(EditedPointFreq, 479.25);
        d.Button1Click();
        return d.result() == QDialog::Accepted;
    });
    w->ActionEditFreq->trigger();
    // Confirming marks the plan as changed even if no value differs.
    EXPECT_EQ(ChangedNumbers(ChangedPlans), std::vector<int>{1});
    EXPECT_EQ(w->Model().Plans().at(1), MeterPlans().at(1)) << "an unchanged edit keeps every byte";
    // Channel 22's point moved up into channel 26.
    SelectPoints({1});
    rec->pointDialogs.push_back([](TAddFreqForm& d) {
        d.FreqEdit->setText("514");
        d.Button1Click();
        return d.result() == QDialog::Accepted;
    });
    w->ActionEditFreq->trigger();
    EXPECT_EQ(Column(3), (QStringList{"471.250", "487.250", "495.250", "514.000"}));
    EXPECT_EQ(Column(1), (QStringList{"21", "23", "24", "26"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
    // 514 MHz is 4112, the last value now: the model is reordered together with the view.
    EXPECT_EQ(Frequencies(1), (std::vector<int>{3770, 3898, 3962, 4112}));
    // The selection follows the point to its new row and does not stay at row 1.
    ASSERT_EQ(w->PlanView->selectedItems().size(), 1);
    EXPECT_EQ(w->PlanView->selectedItems().front()->text(3), "514.000");
    // The symbol rate moves along with the point, as just its frequency was edited.
    EXPECT_EQ(w->Model().Plans().at(1).Points[3].Tuning.Params, 6875);
}

TEST_F(PointEditWindow, PastingIntoAnotherPlanAsksAboutAClashAndKeepsFrequencyOrder)
{
    Make();
    SelectPlan(0);
    SelectPoints({0, 1, 2}); // 21, 22, 23
    w->ActionCopyChannels->trigger();
    ASSERT_EQ(ChannalBuffer.Count(), 3);
    SelectPlan(1); // AIR: S5 at 224.25, 21 at 477.25
    // The action has to be enabled by the filled buffer before it is triggered.
    EXPECT_TRUE(w->ActionPasteChannel->Update());
    rec->replaceAnswers.push_back(PlanPaste::ReplaceAnswer::Replace);
    w->ActionPasteChannel->trigger();
    // One question for three rows, because channels 22 and 23 are free in this plan.
    ASSERT_EQ(rec->replaceRows.size(), 1u);
    // The first four cells are the caption, channel, name and frequency. The clash is found by
    // channel, although the frequencies 477.250 and 471.250 differ.
    EXPECT_EQ(rec->replaceRows[0].first.mid(0, 4), (QStringList{"Old channel", "21", "T22", "477.250"}));
    EXPECT_EQ(rec->replaceRows[0].second.mid(0, 4), (QStringList{"New channel", "21", "21", "471.250"}));
    // Two rows, less the replaced one, plus three pasted ones give four; the old 477.250 is gone.
    EXPECT_EQ(Column(3), (QStringList{"224.250", "471.250", "479.250", "487.250"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(w->PlanListView->topLevelItem(1)->text(2), "4");
    // Copying does not mark plan 1, the source, as changed.
    EXPECT_EQ(ChangedNumbers(ChangedPlans), std::vector<int>{2});
    EXPECT_EQ(Frequencies(2), (std::vector<int>{1794, 3770, 3834, 3898}));
    EXPECT_TRUE(w->ToolButton15->isEnabled());
    // Pasted again: every row clashes; Skip all asks once.
    rec->replaceAnswers.push_back(PlanPaste::ReplaceAnswer::SkipAll);
    w->ActionPasteChannel->trigger();
    // One question more than before, not three: the first answer settles the remaining clashes
    // too.
    EXPECT_EQ(rec->replaceRows.size(), 2u);
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 4);
}

TEST_F(PointEditWindow, TheReplaceQuestionsButtonsAndEscape)
{
    Scope::SetLanguage(QString());
    TPlanViewRow existing;
    existing.Cells.fill(QStringLiteral("-"));
    existing.Cells[PlanView::colNo] = "21";
    const PlanView::Cells copied = existing.Cells;
    struct Case {
        // An index into the button array below, so the order there must match the answers listed
        // here.
        int button; // 0 .. 3, -1 Escape
        PlanPaste::ReplaceAnswer answer;
    } cases[] = {
        {0, PlanPaste::ReplaceAnswer::Replace},    {1, PlanPaste::ReplaceAnswer::ReplaceAll},
        {2, PlanPaste::ReplaceAnswer::Skip},       {3, PlanPaste::ReplaceAnswer::SkipAll},
        {-1, PlanPaste::ReplaceAnswer::Skip},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that no answer is left over from the one before.
        TReplaceChan d(nullptr, copied, existing);
        d.show();
        if (c.button >= 0) {
            QPushButton* buttons[] = {d.Button1, d.Button2, d.Button3, d.Button4};
            buttons[c.button]->click();
        } else {
            // Sent straight to the dialog, so the test does not depend on which widget has the
            // focus.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &esc);
        }
        EXPECT_FALSE(d.isVisible());
        // Escape counts as Skip: the old row stays, and the answer holds for this row alone.
        EXPECT_EQ(d.Answer(), c.answer) << c.button;
    }
}

TEST_F(PointEditWindow, CopyAndPasteLimitsAndTheBufferEmptiedOnClose)
{
    // 113 channels of 2 MHz, one per MHz from 50 MHz; a plan of 100 points
    // and one of 12, each point on a channel of its own.
    std::vector<TFreqAndChann> channels;
    for (int k = 0; k < 113; ++k) {
        TFreqAndChann c;
        // In eighths of a MHz: 400 is 50 MHz, and each step of 8 adds 1 MHz. The bandwidth of 16
        // is 2 MHz.
        c.FreqIndex = 400 + 8 * k;
        c.Bandwidth = 16;
        c.Name = QString::number(k);
        channels.push_back(c);
    }
    FreqAndChannTable().SetEntries(channels, QStringLiteral("Dense"));
    // Places the points on the channels from number "first" on. Plan 1 takes 0 to 99 and plan 2
    // takes 100 to 111, so pasting one into the other meets no clash and needs no queued answer.
    const auto plan = [](int count, int first) {
        std::vector<TNotebookFreqPlan010Point> pts;
        for (int i = 0; i < count; ++i)
            pts.push_back(Point(400 + 8 * (first + i), false, "P"));
        return Plan("BIG", pts);
    };
    TFreqPlanMap plans;
    plans[1] = plan(100, 0);
    plans[2] = plan(12, 100);
    Make(true, plans);
    SelectPlan(1);
    for (int i = 0; i < 12; ++i)
        w->PlanView->topLevelItem(i)->setSelected(true);
    w->ActionCopyChannels->trigger();
    ASSERT_EQ(ChannalBuffer.Count(), 12);
    SelectPlan(0);
    w->ActionPasteChannel->trigger();
    // 100 + 12 is exactly the limit of 112 points, which is still allowed and gives no message.
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 112);
    EXPECT_TRUE(rec->notes.isEmpty());
    // Full now: nothing more goes in.
    w->ActionPasteChannel->trigger();
    // The same twelve rows are in the plan by now, but the missing room is reported and no clash
    // question is queued.
    EXPECT_EQ(rec->notes.last(), "Not enough space for insertion of channels.");
    EXPECT_EQ(w->PlanView->topLevelItemCount(), 112);
    // Closing must empty the buffer by itself; the window object lives on until TearDown().
    w->close();
    EXPECT_EQ(ChannalBuffer.Count(), 0);
}

TEST_F(PointEditWindow, PicturesOfTheReplaceQuestionInBothLanguages)
{
    QTemporaryDir tmp;
    const QString folder = PictureFolder(tmp);
    Make();
    const TPlanViewRows rows = w->Model().Rows();
    // Stops the test here if the plan is too short, because rows 0 and 1 are read below.
    ASSERT_GE(rows.size(), 2u);
    for (const char* lang : {"", "ru"}) {
        // The language is set before the dialog is built, so that its texts are made in it.
        Scope::SetLanguage(QString::fromLatin1(lang));
        TReplaceChan d(nullptr, rows[1].Cells, rows[0]);
        d.show();
        d.adjustSize();
        // Lets the layout finish first; the picture and the widths measured below depend on it.
        QApplication::processEvents();
        EXPECT_TRUE(d.grab().toImage().save(QStringLiteral("%1/replace-question-%2.png").arg(folder, *lang ? lang : "en")));
        // The row captions and the question are whole.
        const QFontMetrics fm = d.View->fontMetrics();
        EXPECT_GE(d.View->columnWidth(0), fm.horizontalAdvance(d.View->topLevelItem(0)->text(0)));
        EXPECT_GE(d.Label1->width(), d.Label1->fontMetrics().horizontalAdvance(d.Label1->text()));
        if (*lang) {
            // Compared with the English texts, so a caption that was left untranslated fails.
            EXPECT_NE(d.windowTitle(), "Channel already exists");
            EXPECT_NE(d.Button4->text(), "Skip all");
        }
    }
}

TEST_F(PointEditWindow, APointWithoutAFrequencyIsRefusedAndARowWithoutAChannelEditsWithNone)
{
    Make();
    SelectPlan(0);
    TPlanViewRow bad;
    bad.Cells.fill(QStringLiteral("-"));
    bad.Cells[PlanView::colFreq] = QStringLiteral("abc");
    // AddPoint returns the row of the new point, or -1 if it refuses. PointFromRow alone would
    // turn "abc" into 85.25 MHz, so the model has to reject the text itself.
    EXPECT_EQ(w->Model().AddPoint(bad), -1);
    EXPECT_EQ(w->Model().Rows().size(), 4u);
    // A point outside every channel: its row has no "No.".
    TPlanViewRow free;
    free.Cells.fill(QStringLiteral("-"));
    free.Cells[PlanView::colNo].clear();
    free.Cells[PlanView::colName] = QStringLiteral("FREE");
    free.Cells[PlanView::colFreq] = QStringLiteral("300.000");
    free.Cells[PlanView::colType] = QStringLiteral("A");
    free.Cells[PlanView::colNoise] = QStringLiteral("+6.000");
    // Below every row: the first one.
    ASSERT_EQ(w->Model().AddPoint(free), 0);
    // The point was added to the model directly, so the window must be brought up to date before
    // row 0 can be selected as the new one.
    w->SyncFromModel();
    SelectPoints({0});
    // Starts at 0, so that the -1 expected below can only come from the dialog.
    int selected = 0;
    rec->pointDialogs.push_back([&](TAddFreqForm& d) {
        selected = d.ChanCombo->currentIndex();
        return false;
    });
    w->ActionEditFreq->trigger();
    EXPECT_EQ(rec->pointTitles, QStringList{"Edit properties of frequency point"});
    // -1 means that no channel is chosen: the dialog opens for such a point and does not pick a
    // neighbouring channel.
    EXPECT_EQ(selected, -1);
}
