// The main window with its displays wired: range boxes, zoom, level unit,
// diagram pointers, markers window and the diagram exports.
#include "shell/MainFrm.h"

#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/DisplayTexts.h"
#include "displays/LabelsFrm.h"
#include "platform/GlobalTexts.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPaintEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <memory>

namespace {

class DisplaysWiringTest : public shelltest::WorkFolderTest {
protected:
    QStringList messages;
    QStringList errors;
    std::function<void(QWidget*, const QString&)> savedInfo, savedError;
    decltype(TForm1::ChooseFile) savedChoose;
    std::optional<TForm1::FileChoice> nextChoice;
    std::unique_ptr<TForm1> w;

    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        savedInfo = TForm1::ShowInfoMessage;
        savedError = TForm1::ShowErrorMessage;
        savedChoose = TForm1::ChooseFile;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
        TForm1::ChooseFile = [this](QWidget*, const TForm1::FileRequest&) { return nextChoice; };
        LinkAlive = false;
        LevelUnit = 0;
        TForm1::Parts parts;
        parts.deviceThread = false;
        w = std::make_unique<TForm1>(nullptr, parts);
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        TForm1::ChooseFile = savedChoose;
        LevelUnit = 0;
        shelltest::WorkFolderTest::TearDown();
    }
    void type(QComboBox* box, const QString& keys)
    {
        box->setFocus();
        for (QChar c : keys) {
            QKeyEvent e(QEvent::KeyPress, c == u'\b' ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier,
                        c == u'\b' ? QString() : QString(c));
            QApplication::sendEvent(box->lineEdit(), &e);
        }
    }
    void enter(QComboBox* box)
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(box->lineEdit(), &e);
    }
};

TEST_F(DisplaysWiringTest, TypedRangeIsFilteredAndAppliedWithEnter)
{
    QComboBox* left = w->LeftFreqChanger;
    QComboBox* right = w->RightFreqChanger;
    left->lineEdit()->clear();
    // Three whole digits; letters are refused; "." is the separator; three decimals.
    type(left, "1234");
    EXPECT_EQ(left->currentText(), "123");
    type(left, "x.5678");
    const QChar sep = QLocale().decimalPoint().front();
    EXPECT_EQ(left->currentText(), QStringLiteral("123") + sep + QStringLiteral("567"));
    type(left, ".");
    EXPECT_EQ(left->currentText().count(sep), 1);
    right->lineEdit()->clear();
    type(right, "300");
    enter(right);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, 989);
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMax, 2400);
    // After the apply both boxes show frequencies and the sender's text is selected.
    EXPECT_EQ(right->currentText(), TForm1::FrequencyText(2400));
    EXPECT_EQ(right->lineEdit()->selectedText(), right->currentText());
}

TEST_F(DisplaysWiringTest, RangeFromTheEdgeCasesOfTheBoxes)
{
    // 1 .. 950 MHz is clamped to 5 .. 900 MHz.
    w->LeftFreqChanger->setEditText("1");
    w->RightFreqChanger->setEditText("950");
    w->ApplyBand(nullptr);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), TForm1::FrequencyText(40));
    EXPECT_EQ(w->RightFreqChanger->currentText(), TForm1::FrequencyText(7200));
    // 47.06 MHz is 376 steps, shown as 47.000 MHz.
    w->LeftFreqChanger->setEditText(QString("47") + QLocale().decimalPoint() + "06");
    w->ApplyBand(nullptr);
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, 376);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), TForm1::FrequencyText(376));
    // A channel chosen as the lower edge: the window starts at its carrier.
    ASSERT_GT(w->LeftFreqChanger->count(), 3);
    w->LeftFreqChanger->setCurrentIndex(2);
    w->LeftFreqChangerClick(w->LeftFreqChanger);
    const int carrier = FreqAndChannTable().Entry(2).FreqIndex;
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, carrier);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), TForm1::FrequencyText(carrier));
    // Not a number: nothing changes.
    w->LeftFreqChanger->setEditText("abc");
    w->ApplyBand(nullptr);
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, carrier);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DisplaysWiringTest, WheelStepsTheFocusedBox)
{
    w->show();
    w->LeftFreqChanger->setEditText("100");
    w->RightFreqChanger->setEditText("200");
    w->ApplyBand(nullptr);
    w->LeftFreqChanger->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->FormMouseWheel(-120));
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, 802);
    ASSERT_TRUE(w->FormMouseWheel(120));
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, 800);
    w->dB->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->FormMouseWheel(120));
}

TEST_F(DisplaysWiringTest, ZoomOntoAChannelAndNotOntoAGap)
{
    ASSERT_GT(ChanalsDisplay->FColumnCount(), 1);
    w->ChanBox->setCurrentIndex(1);
    w->ChanBoxChange();
    EXPECT_EQ(ChanalsDisplay->FChanFlag->FColumn, 1);
    w->ActionShowSpChanExecute();
    const int from = w->FGraphDisplay->FData.FFreqMin;
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMax - from, 128);
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, from);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), TForm1::FrequencyText(from));
    // A column whose frequency lies in no channel band: nothing happens.
    ChanalsDisplay->Column(1).FreqIndex = 41;
    ASSERT_LT(TChanalsDisplay::ChannelAtFreq(41), 0);
    w->LeftFreqChanger->setEditText("100");
    w->RightFreqChanger->setEditText("300");
    w->ApplyBand(nullptr);
    w->ActionShowSpChanExecute();
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, 800);
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMax, 2400);
    // Without a valid column neither.
    w->ChanBox->setCurrentIndex(-1);
    w->ActionShowSpChanExecute();
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, 800);
}

TEST_F(DisplaysWiringTest, UnitChangeConvertsEveryLevelOfTheDisplays)
{
    // A narrow window: points outside it are converted too.
    w->LeftFreqChanger->setEditText("100");
    w->RightFreqChanger->setEditText("200");
    w->ApplyBand(nullptr);
    auto& sp = w->FGraphDisplay->FData.FSpectrum;
    sp.fill(0);
    sp.front() = 523;
    sp.back() = 523;
    sp[1000 - 40] = 523;
    ChanalsDisplay->Column(0).Level = 523;
    w->FGraphDisplay->AddLabel(1000, 0);
    TLabelsForm* form = w->LabelsForm();
    ASSERT_NE(form, nullptr);
    form->RefreshValues();
    ASSERT_EQ(form->Labels->topLevelItemCount(), 1);
    EXPECT_EQ(form->Labels->topLevelItem(0)->text(2), "52.3");

    w->dB->setCurrentIndex(2);
    w->dBChange();
    EXPECT_EQ(LevelUnit, 2);
    EXPECT_EQ(sp.front(), -565);
    EXPECT_EQ(sp.back(), -565);
    EXPECT_EQ(sp[1], -1088);
    EXPECT_EQ(ChanalsDisplay->Column(0).Level, -565);
    EXPECT_EQ(form->Labels->topLevelItem(0)->text(2), "-56.5");
    EXPECT_EQ(form->Labels->headerItem()->text(2), TxtVDBm.text());
    // The same unit again changes nothing.
    w->dBChange();
    EXPECT_EQ(sp.front(), -565);
    // And back.
    w->dB->setCurrentIndex(0);
    w->dBChange();
    EXPECT_EQ(sp.front(), 523);
    EXPECT_EQ(ChanalsDisplay->Column(0).Level, 523);
}

TEST_F(DisplaysWiringTest, MarkersWindowDocksInItsPanelWhileItListsMarkers)
{
    TLabelsForm* form = w->LabelsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), w->LabelsPanel);
    EXPECT_TRUE(w->LabelsPanel->isHidden());
    w->FGraphDisplay->AddLabel(1000, 0);
    EXPECT_FALSE(w->LabelsPanel->isHidden());
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(w->LabelsPanel->width(), form->width());
    // The marker's "show" moves both displays and the boxes.
    w->LabelsForm()->FOnGoToWindow(928, 1072);
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, 928);
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMax, 1072);
    EXPECT_EQ(w->RightFreqChanger->currentText(), TForm1::FrequencyText(1072));
    // The last marker gone: panel hidden.
    w->FGraphDisplay->FLabels.Replace({});
    form->OnLabelsListChange();
    EXPECT_TRUE(w->LabelsPanel->isHidden());
}

TEST_F(DisplaysWiringTest, FrequencyPointersSetTheWindowInWholeMHzWhenReleased)
{
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    TFPointer* lp = ChanalsDisplay->FLeftPointer;
    TFPointer* rp = ChanalsDisplay->FRightPointer;
    ASSERT_TRUE(lp->FOnTrack);
    const int oldRight = rp->x();
    // Dragging the left pointer beyond the right one: it stops touching it.
    int n = rp->x() + 50;
    lp->FOnTrack(lp->x(), n, false);
    EXPECT_EQ(n, oldRight - lp->width());
    EXPECT_EQ(lp->x(), n);
    EXPECT_TRUE(ChanalsDisplay->LeftFL->isVisible());
    // Back to the left, then release.
    n = 200;
    lp->FOnTrack(lp->x(), n, false);
    lp->OnMouseUp(lp);
    EXPECT_FALSE(ChanalsDisplay->LeftFL->isVisible());
    const int a = ChanalsDisplay->FData.FFreqMin;
    EXPECT_EQ(a % 8, 0);
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMin, a);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), TForm1::FrequencyText(a));
    // With Shift both move by the same amount.
    const int gap = rp->x() - lp->x();
    n = lp->x() + 30;
    lp->FOnTrack(lp->x(), n, true);
    EXPECT_EQ(rp->x() - lp->x(), gap);
}

TEST_F(DisplaysWiringTest, LevelPointerReleaseSetsBothLevelWindows)
{
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    TDBPointer* up = ChanalsDisplay->FMaxPointer;
    ASSERT_TRUE(up->OnMouseUp);
    up->OnMouseUp(up);
    const int level = ChanalsDisplay->FData.FLevelMax;
    EXPECT_EQ(level % 100, 0);
    EXPECT_EQ(w->FGraphDisplay->FData.FLevelMax, level);
}

TEST_F(DisplaysWiringTest, DiagramExportsByTheChosenType)
{
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    const QString dir = tmp.path() + '/';
    struct Case {
        const char* name;
        const char* mask;
    };
    for (const Case c : {Case{"d.txt", "*.txt"}, Case{"d.csv", "*.csv"}, Case{"d.bmp", "*.bmp"}}) {
        nextChoice = TForm1::FileChoice{dir + c.name, c.mask};
        w->ChanSaveAsExecute();
        EXPECT_TRUE(QFile::exists(dir + c.name)) << c.name;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QFile csv(dir + "d.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith(ApplicationTitle.toLatin1()));
    const QImage img(dir + "d.bmp");
    EXPECT_EQ(img.size(), ChanalsDisplay->size());
    EXPECT_TRUE(ChanalsDisplay->FLeftPointer->isVisible());
    // The folder is remembered.
    EXPECT_EQ(w->FOptions->FLastFileDir, dir);
    // A file that cannot be made is reported; an unknown type writes nothing.
    nextChoice = TForm1::FileChoice{dir + "missing/d.csv", "*.csv"};
    w->ChanSaveAsExecute();
    EXPECT_EQ(errors.size(), 1);
    nextChoice = TForm1::FileChoice{dir + "d.xyz", "*.xyz"};
    w->ChanSaveAsExecute();
    EXPECT_FALSE(QFile::exists(dir + "d.xyz"));
    // Cancelled: nothing.
    nextChoice.reset();
    w->FStandingRequest = 15;
    w->ChanSaveAsExecute();
    EXPECT_EQ(w->FStandingRequest, 15);
}

TEST_F(DisplaysWiringTest, DiagramHeightSnapsToWholeRows)
{
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    const int h = w->SnapDiagramHeight(231);
    EXPECT_EQ(w->SnapDiagramHeight(h), h);
    EXPECT_GT(ChanalsDisplay->FMaxPointer->FSnap, 0);
}

} // namespace

namespace {

// Records the rectangles of every paint of a widget, and in which paint of
// its window (counted by the window's update requests) each came.
class PaintRecorder : public QObject {
public:
    PaintRecorder(QWidget* w, const int* pass = nullptr) : m_widget(w), m_pass(pass) { w->installEventFilter(this); }
    std::vector<QRect> rects;
    std::vector<int> passes;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                rects.push_back(r);
            passes.push_back(m_pass ? *m_pass : 0);
        }
        return false;
    }

private:
    QWidget* m_widget;
    const int* m_pass;
};

class PassCounter : public QObject {
public:
    explicit PassCounter(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    int passes = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_window && e->type() == QEvent::UpdateRequest)
            ++passes;
        return false;
    }

private:
    QWidget* m_window;
};

// Runs the event loop until done() holds.
bool spinUntil(const std::function<bool()>& done)
{
    return PumpedWait(done, emu::kEventDeadlineMs);
}

} // namespace

// A block of the sweep repaints its strip and the sweep bar's change, not
// the graph; the strip goes in with the status the device thread reports
// next (the next block's), so that the two take one paint of the window,
// also when the event loop turns between the two calls, as it does between
// two hand-overs of the device thread. A block with no status after it is
// painted all the same.
TEST_F(DisplaysWiringTest, ABlockOfTheSweepRepaintsItsStripWithTheNextStatus)
{
    w->resize(1231, 581);
    w->show();
    QApplication::processEvents();
    TGraphDisplay* g = w->FGraphDisplay;
    PassCounter window(w.get());
    PaintRecorder rec(g, &window.passes);
    PaintRecorder panel(w->MsgPan, &window.passes);
    std::vector<uint8_t> block(2 * 128);
    for (std::size_t i = 0; i < block.size(); i += 2)
        block[i] = uint8_t(100 + i % 50);
    TDeviceStatus status;
    status.PortName = QStringLiteral("/dev/ttyUSB0");
    const auto checkStrip = [&](int start) {
        ASSERT_FALSE(rec.rects.empty());
        // The block's columns and 5 px on each side, the plot's rows and the sweep bar's.
        const int x1 = g->FreqIndexToX(start) - 5, x2 = g->FreqIndexToX(start + 128) + 5;
        for (const QRect& r : rec.rects) {
            EXPECT_GE(r.left(), x1 - 1);
            EXPECT_LE(r.right(), x2 + 1);
            EXPECT_LT(r.width(), g->width() / 4);
        }
    };
    for (int start : {40, 2088, 7080}) {
        SCOPED_TRACE(start);
        // Each block's status is due, as at the meter's pace; a block waits
        // for its status however slow the machine is.
        w->StatusLine().SetInterval(0);
        w->StatusLine().SetSettleTime(600000);
        ASSERT_TRUE(spinUntil([&] { return !w->StatusLine().Pending(); }));
        QApplication::processEvents();
        rec.rects.clear();
        rec.passes.clear();
        panel.passes.clear();
        w->OnSpectrumChunk(start, block.data(), 128, 0);
        QApplication::processEvents();
        EXPECT_TRUE(rec.rects.empty()) << "painted before the status that follows";
        status.Text = QStringLiteral(" Scanning %1 MHz").arg(start);
        status.Progress = start / 72;
        w->OnStatus(&status);
        ASSERT_TRUE(spinUntil([&] { return !rec.passes.empty() && !panel.passes.empty(); }));
        checkStrip(start);
        EXPECT_EQ(rec.passes.front(), panel.passes.front()) << "the strip and the status in two paints";
    }
    // The last block of a job, with no status after it.
    w->StatusLine().SetSettleTime(TStatusLine::kSettleMs);
    rec.rects.clear();
    w->OnSpectrumChunk(3000, block.data(), 128, 0);
    ASSERT_TRUE(spinUntil([&] { return !rec.rects.empty(); }));
    checkStrip(3000);
}

// A long port name (a stable by-id one) leaves the status text its room at
// the window's narrow width: the port panel stops growing and shows the
// name without its middle, whole in its hint.
TEST_F(DisplaysWiringTest, ALongPortNameLeavesTheStatusTextItsRoom)
{
    w->resize(1000, 581);
    w->show();
    QApplication::processEvents();
    TDeviceStatus status;
    status.PortName = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    status.Text = QStringLiteral("Сканирование 885.0-900.125 МГц");
    status.Progress = 99;
    w->OnStatus(&status);
    w->StatusLine().JobEnded();
    ASSERT_TRUE(spinUntil([&] { return !w->StatusLine().Pending() && w->MsgPan->text() == u' ' + status.Text; }));
    ASSERT_TRUE(spinUntil([&] {
        return w->MsgPan->width() >= w->MsgPan->sizeHint().width() && w->MsgPan->isVisible();
    })) << w->MsgPan->width() << " of " << w->MsgPan->sizeHint().width();
    EXPECT_LE(TStatusPanel::Of(w->ComNamePan)->width(), 180);
    EXPECT_EQ(w->ComNamePan->text(), status.PortName);
    EXPECT_EQ(w->ComNamePan->toolTip(), status.PortName);
}

// "Markers panel", as the menu item runs it: it shows the panel also without
// markers, its check mark tells whether the panel is shown, and the flags
// with their numbers follow the panel.
TEST_F(DisplaysWiringTest, MarkersPanelCommandShowsHidesAndChecksThePanel)
{
    w->resize(1231, 581);
    w->show();
    QApplication::processEvents();
    TGraphDisplay* g = w->FGraphDisplay;
    auto flag = [&] { return g->Flags().empty() ? nullptr : g->Flags().front(); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool shown;
    };
    const Step steps[] = {
        {"at start", [] {}, false},
        {"menu item without markers", [&] { w->ActionShowLabels->trigger(); }, true},
        {"again", [&] { w->ActionShowLabels->trigger(); }, false},
        {"a marker added", [&] { g->AddLabel(1000, 0); }, true},
        {"hidden with a marker", [&] { w->ActionShowLabels->trigger(); }, false},
        {"shown with a marker", [&] { w->ActionShowLabels->trigger(); }, true},
        {"from code", [&] { w->ActionShowLabels->Execute(); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        QApplication::processEvents();
        EXPECT_EQ(!w->LabelsPanel->isHidden(), s.shown);
        EXPECT_EQ(!w->LabelsForm()->isHidden(), s.shown);
        EXPECT_EQ(w->ActionShowLabels->isChecked(), s.shown);
        w->ActionShowLabels->Update();
        EXPECT_EQ(w->ActionShowLabels->isChecked(), s.shown);
        if (TFLabel* f = flag()) {
            // The flag and its number: both or neither.
            EXPECT_EQ(!f->isHidden(), s.shown);
            EXPECT_EQ(g->FMarkersShown, s.shown);
        }
    }
}

// The readout shows only where the user points, and in the unit in use.
TEST_F(DisplaysWiringTest, ReadoutOnlyWherePointedAndInTheUnitInUse)
{
    w->resize(1231, 581);
    w->show();
    QApplication::processEvents();
    TGraphDisplay* g = w->FGraphDisplay;
    const QPoint inside(g->width() / 2, g->height() / 2);
    // The mouse over the graph at start-up, never moved: the end of a sweep
    // reads nothing out.
    QCursor::setPos(g->mapToGlobal(inside));
    w->AfterScan(0);
    EXPECT_TRUE(g->Label1->text().isEmpty()) << g->Label1->text().toStdString();
    // Pointed at: the readout, then the same point in each unit.
    g->FormMouseMove(Qt::NoModifier, inside.x(), inside.y());
    ASSERT_FALSE(g->Label1->text().isEmpty());
    for (int unit : {2, 1, 0}) {
        SCOPED_TRACE(unit);
        QCursor::setPos(w->mapToGlobal(QPoint(5, 5))); // over the tool panel now
        w->dB->setCurrentIndex(unit);
        w->dBChange();
        const QString text = g->Label1->text();
        EXPECT_TRUE(text.endsWith(LevelUnitText(unit))) << text.toStdString();
        EXPECT_TRUE(text.contains(TextFormat::FormatFloat("0.000", g->XToFreqIndex(inside.x()) / 8.0,
                                                          TextFormat::SystemDecimalSeparator())))
            << text.toStdString();
    }
}
