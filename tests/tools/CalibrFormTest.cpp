// The calibration window without a meter: the range boxes with their keys,
// the range selector's pointers, the level axis under the wheel, axis clicks
// and right-drag, the mouse read-out, the save and open actions with the
// program's file dialog, and the preview command.
#include "CalibrFormSupport.h"

#include "common/ShortcutKeys.h"
#include "device/RQDeviceInterface.h"
#include "displays/FreqSelScreen.h"
#include "platform/ActionList.h"
#include "platform/plot/PlotWidget.h"
#include "tools/CalibrFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

using namespace calibrtest;

namespace {

// Each test gets a fresh window with no device behind it, and events are sent straight to the
// widgets, so the checks depend neither on real input nor on the window being active. What the
// window would show in dialogs lands in rec.
class CalibrWindow : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open()
    {
        // The old window goes before the new one is built, so two never exist at once. The new
        // recorder starts with zero beeps and no queued answers, so answers for the file dialog
        // must be pushed after Open, not before it.
        w.reset();
        rec = std::make_shared<Recorder>();
        w = std::make_unique<TCalibrFrm>(nullptr, RecordingOptions(rec), nullptr);
        w->show();
        QApplication::processEvents();
    }

    // The curves of a whole reading, handed in as the device thread does.
    void FillCurves(int points = 896)
    {
        // Three curves over positions 5 to 5 + points - 1. The default 896 covers 5 to 900 and is
        // sent as 22 blocks of 40 and a last one of 16; 100 points make blocks of 40, 40 and 20.
        for (int t = 0; t < 3; ++t) {
            for (int pos = 5; pos < 5 + points;) {
                const int count = std::min(5 + points - pos, 40);
                std::vector<std::uint8_t> b;
                // Signed levels stored as raw bytes. At position 5 the first curve gets 5 - 35 =
                // -30, which is 0xE2. The largest value is 69 - 35 + 20 = 54, so nothing overflows
                // the signed byte.
                for (int i = 0; i < count; ++i)
                    b.push_back(std::uint8_t(std::int8_t(((pos + i) % 70) - 35 + 10 * t)));
                w->OnDataBlock(pos, b.data(), count, t);
                pos += count;
            }
        }
    }

    static void Key(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // sendEvent delivers before it returns, so a test can check the result on its next line
        // without running the event loop. The text is what a filter on typed characters sees; the
        // key code alone would insert nothing.
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    // A text in a box as the user leaves it there (typed, pasted, chosen).
    static void Type(QComboBox* box, const QString& text) { box->setEditText(text); }
    // The key goes to the line edit inside the box, the widget that receives it when a user types
    // there.
    static void Enter(QComboBox* box) { Key(box->lineEdit(), Qt::Key_Return, QStringLiteral("\r")); }

    // Drags a pointer so that its proposed left edge is newLeft.
    static void DragTo(TDFPointer* p, int newLeft, bool shift)
    {
        // The pointer is taken to be held at its middle. With x 50, width 11 and newLeft 150 the
        // local x is 150 - 50 + 5 = 105, and the pointer's proposal is 50 + 105 - 5 = 150. No
        // press comes first: the move only reports the left button as held.
        const QPointF local(newLeft - p->x() + p->width() / 2, p->height() / 2);
        QMouseEvent move(QEvent::MouseMove, local, p->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(p, &move);
    }
    static void Drop(TDFPointer* p)
    {
        // A release names the button let go, while the set of buttons still held is already empty,
        // as in a real Qt event.
        const QPointF local(p->width() / 2, p->height() / 2);
        QMouseEvent up(QEvent::MouseButtonRelease, local, p->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(p, &up);
    }

    void Wheel(int delta)
    {
        // The wheel turns over the middle of the plot. A delta of 120 is one notch of an ordinary
        // mouse wheel, and its sign gives the direction.
        const QPointF at(Chart1Layout().plot.center());
        QWheelEvent e(at, w->Chart1->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Chart1, &e);
    }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // For a move, button must be NoButton and buttons must hold what is pressed; for a press
        // or release, button names the one that changed. A wrong pair would not look like a drag
        // to the chart.
        QMouseEvent e(type, at, w->Chart1->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w->Chart1, &e);
    }
    void Click(QPointF at)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Asked anew on each call, because the place of the plot can change with the window's size and
    // the axis labels.
    plot::PlotLayout Chart1Layout() const { return w->Chart1->currentLayout(); }
    std::pair<double, double> Level() const
    {
        const plot::Axis& a = w->Chart1->chart().leftAxis;
        // Every reading of the level also checks that the chart's axis and the model agree. EXPECT
        // is needed here, since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(a.min, w->Model().LevelMin());
        EXPECT_EQ(a.max, w->Model().LevelMax());
        return {a.min, a.max};
    }
    std::pair<double, double> Freq() const
    {
        // The axis is in MHz while the model and the selector count in 1/8 MHz, so tests divide by
        // 8.0 to compare them.
        const plot::Axis& a = w->Chart1->chart().bottomAxis;
        return {a.min, a.max};
    }

    // Members are built in this order and destroyed in reverse. The font, language and channel
    // table are therefore in place before the window exists and are put back only after it is
    // gone.
    Scope scope;
    std::shared_ptr<Recorder> rec;
    std::unique_ptr<TCalibrFrm> w;
};

} // namespace

TEST_F(CalibrWindow, OpensOnTheWholeBandWithTheChannelNames)
{
    EXPECT_EQ(w->windowTitle(), "Calibrating characteristic");
    EXPECT_EQ(w->FRequestCode(), 16);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), "5.000 MHz");
    EXPECT_EQ(w->RightFreqChanger->currentText(), "900.000 MHz");
    ASSERT_EQ(w->LeftFreqChanger->count(), 4);
    EXPECT_EQ(w->LeftFreqChanger->itemText(1), "Channel 21");
    EXPECT_EQ(w->RightFreqChanger->count(), 4);
    EXPECT_EQ(w->DBComboBox->currentText(), "12");
    EXPECT_EQ(Freq(), std::make_pair(5.0, 900.0));
    EXPECT_EQ(Level(), std::make_pair(-12.0, 12.0));
    EXPECT_EQ(w->Chart1->chart().leftAxis.increment, 0.5);
    // The selector holds the same range as the axis in 1/8 MHz: 5 * 8 = 40 and 900 * 8 = 7200.
    EXPECT_EQ(w->FRangePanel->FSelFrom, 40);
    EXPECT_EQ(w->FRangePanel->FSelTo, 7200);
    EXPECT_EQ(w->FRangePanel->parentWidget(), w->Panel1);
    EXPECT_EQ(w->FRangePanel->width(), w->Panel1->width());
    const auto& s = w->Chart1->chart().series;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].title, "0 dB");
    EXPECT_EQ(s[1].title, "20 dB");
    EXPECT_EQ(s[2].title, "40 dB");
    EXPECT_EQ(s[0].color, QColor(255, 0, 0));
    EXPECT_EQ(s[2].color, QColor(0, 0, 255));
    EXPECT_EQ(w->ULabel20->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_FALSE(w->ULabel0->isVisible());
    // The chart and the selector in the colours of the options.
    EXPECT_EQ(w->Chart1->chart().backgroundColor, QColor(0, 0, 0));
    EXPECT_EQ(w->FRangePanel->FBgColor, ColorText::toQColor(0xD6D7CE));
    EXPECT_EQ(w->FRangePanel->FGridColor, ColorText::toQColor(0x3F3E25));
    EXPECT_EQ(w->ActionRefresh->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(w->ActionLoadFromFile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

TEST_F(CalibrWindow, RangeBoxesAppliedWithEnter)
{
    // The rows fix the least width: 100 to 115 MHz, 15 MHz wide, is taken and 14.9 MHz is refused.
    // For a right box of Channel 23 the limit is carrier plus bandwidth, 3898 + 64 = 3962, or
    // 495.25 MHz. Channel 22 gives 3834 + 64 = 3898, which is shown as 487.250 MHz when the left
    // box holds no channel. Equal borders count as reversed ones.
    struct Case {
        const char* left;
        const char* right;
        bool ok;
        int from, to;               // FreqIndex when applied
        const char* leftShown;      // texts after applying
        const char* rightShown;
        const char* message;        // the second line of a refusal
        const char* focus;          // box that gets the focus after a refusal
    } const cases[] = {
        {"100", "115", true, 800, 920, "100.000 MHz", "115.000 MHz", nullptr, nullptr},
        {"100", "114.9", false, 0, 0, nullptr, nullptr, "Increase width of a frequency range!", "RightFreqChanger"},
        {"300", "200", false, 0, 0, nullptr, nullptr, "The bottom border cannot be more top!", "RightFreqChanger"},
        {"300", "300", false, 0, 0, nullptr, nullptr, "The bottom border cannot be more top!", "RightFreqChanger"},
        {"abc", "200", false, 0, 0, nullptr, nullptr, nullptr, "LeftFreqChanger"},
        {"100", "", false, 0, 0, nullptr, nullptr, nullptr, "RightFreqChanger"},
        // Channels: the left box names a carrier, the right box the upper
        // edge of its channel.
        {"Channel 21", "Channel 23", true, 3770, 3962, "Channel 21", "Channel 23", nullptr, nullptr},
        {"471.25", "500", true, 3770, 4000, "Channel 21", "500.000 MHz", nullptr, nullptr},
        // No channel below: the upper box shows its frequency, whatever lies there.
        {"450", "Channel 22", true, 3600, 3898, "450.000 MHz", "487.250 MHz", nullptr, nullptr},
        // Outside the band: clamped to it.
        {"1", "2000", true, 40, 7200, "5.000 MHz", "900.000 MHz", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " .. " + c.right);
        // A new window for each row, so neither the range nor the notes of one case reach the
        // next.
        Open();
        // A range applied before, so that a refusal shows it stays.
        Type(w->LeftFreqChanger, "200");
        Type(w->RightFreqChanger, "600");
        Enter(w->RightFreqChanger);
        ASSERT_EQ(Freq(), std::make_pair(200.0, 600.0));
        rec->beeps = 0;

        Type(w->LeftFreqChanger, QString::fromUtf8(c.left));
        Type(w->RightFreqChanger, QString::fromUtf8(c.right));
        Enter(w->RightFreqChanger);
        if (c.ok) {
            EXPECT_EQ(rec->beeps, 0);
            EXPECT_TRUE(rec->notes.isEmpty());
            // Dividing by 8.0 keeps the fraction: 3770 / 8.0 is 471.25, where whole-number
            // division would give 471.
            EXPECT_EQ(Freq(), std::make_pair(c.from / 8.0, c.to / 8.0));
            EXPECT_EQ(w->FRangePanel->FSelFrom, c.from);
            EXPECT_EQ(w->FRangePanel->FSelTo, c.to);
            EXPECT_EQ(w->LeftFreqChanger->currentText(), QString::fromUtf8(c.leftShown));
            EXPECT_EQ(w->RightFreqChanger->currentText(), QString::fromUtf8(c.rightShown));
            // The box Enter was pressed in has its text selected.
            EXPECT_EQ(w->RightFreqChanger->lineEdit()->selectedText(), QString::fromUtf8(c.rightShown));
        } else {
            // A refusal beeps exactly once, with or without a message. The recorder's Notify adds
            // no beep of its own, so the message box cannot account for it.
            EXPECT_EQ(rec->beeps, 1);
            EXPECT_EQ(Freq(), std::make_pair(200.0, 600.0));
            EXPECT_EQ(w->FRangePanel->FSelFrom, 1600);
            // Text that gives no frequency, such as abc or an empty box, is refused by the beep
            // and the focus alone. Only a pair of readable borders that do not fit together brings
            // a message.
            if (c.message) {
                ASSERT_EQ(rec->notes.size(), 1);
                EXPECT_EQ(rec->notes[0], "Are set incorrect border of area of viewing:\n" + QString::fromUtf8(c.message));
            } else {
                EXPECT_TRUE(rec->notes.isEmpty());
            }
            ASSERT_NE(w->focusWidget(), nullptr);
            // focusWidget() also answers for a window that is not active. The focus may rest on
            // the line edit inside the box, which does not carry the box's name, so the check
            // steps up to its parent.
            const QWidget* focus = w->focusWidget();
            if (qobject_cast<const QLineEdit*>(focus))
                focus = focus->parentWidget();
            EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focus));
        }
    }
}

TEST_F(CalibrWindow, AChannelChosenFromTheListAppliesTheRange)
{
    // setCurrentIndex only changes the box; Qt sends activated for a choice by the user, so the
    // test emits it itself. Without it the range would not be applied.
    w->LeftFreqChanger->setCurrentIndex(1);
    emit w->LeftFreqChanger->activated(1);
    // The right box still shows 900 MHz: Channel 21 .. 900 MHz.
    EXPECT_EQ(Freq(), std::make_pair(471.25, 900.0));
    w->RightFreqChanger->setCurrentIndex(3);
    emit w->RightFreqChanger->activated(3);
    // Channel 23 on the right reaches to its upper edge, 3962 / 8 = 495.25 MHz, not just to its
    // carrier at 487.25 MHz.
    EXPECT_EQ(Freq(), std::make_pair(471.25, 3962 / 8.0));
    EXPECT_EQ(w->RightFreqChanger->currentText(), "Channel 23");
}

TEST_F(CalibrWindow, KeysOfTheBoxes)
{
    // Either a point or a comma is accepted and turned into the separator of the current locale,
    // so 12 and a comma give 12. under C and 12, under ru_RU. A second separator, a letter or a
    // space leaves the text as it was and beeps once.
    struct Case {
        const char* locale;
        const char* before;
        QChar key;
        const char* after;
        int beeps;
    } const cases[] = {
        {"C", "12", u'3', "123", 0},
        {"C", "12", u'a', "12", 1},
        {"C", "12", u' ', "12", 1},
        {"C", "12", u'.', "12.", 0},
        {"C", "12", u',', "12.", 0},
        {"C", "12.", u'.', "12.", 1},
        {"ru_RU", "12", u'.', "12,", 0},
        {"ru_RU", "12", u',', "12,", 0},
        {"ru_RU", "12,5", u',', "12,5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.before + " + " + QString(c.key).toStdString());
        // The window was opened under the C locale, so the ru_RU rows hold only if the separator
        // is looked up when the key arrives rather than kept from the start.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        rec->beeps = 0;
        QLineEdit* edit = w->LeftFreqChanger->lineEdit();
        edit->setText(QString::fromUtf8(c.before));
        edit->end(false);
        // The key code is 0, so the outcome rests on the character alone. The cursor was put at
        // the end just before, so an accepted character is appended.
        Key(edit, 0, QString(c.key));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(rec->beeps, c.beeps);
    }
    QLocale::setDefault(QLocale::c());
    // Backspace passes; moving keys and the editing shortcuts keep their meaning.
    QLineEdit* edit = w->RightFreqChanger->lineEdit();
    edit->setText("123");
    edit->end(false);
    rec->beeps = 0;
    Key(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit->text(), "12");
    Key(edit, Qt::Key_Left, QString());
    // Ctrl+A carries the control character 1 as its text. The filter must let it pass, or
    // selecting all would beep like a wrong letter.
    Key(edit, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    EXPECT_EQ(rec->beeps, 0);
    // The level box refuses letters too, and Enter there applies the range.
    Key(w->DBComboBox, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(rec->beeps, 1);
    w->LeftFreqChanger->lineEdit()->setText("100");
    w->RightFreqChanger->lineEdit()->setText("200");
    Key(w->DBComboBox, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(Freq(), std::make_pair(100.0, 200.0));
}

TEST_F(CalibrWindow, PointersDraggedApartAndInsideTheScale)
{
    TFreqSelPanel* panel = w->FRangePanel;
    TDFPointer* left = panel->FLeftPointer;
    TDFPointer* right = panel->FRightPointer;
    const int W = panel->width();
    // Positions are left edges of the pointer widgets. Taking off the hot spot puts the tip, not
    // the edge, on the end of the scale; the right limit takes off one more pixel, so that the tip
    // falls on the last column of the scale.
    const int minLeft = panel->FMarginLeft - left->FHotX;          // tip on 5 MHz
    const int maxLeft = W - panel->FMarginRight - right->FHotX - 1; // tip on 900 MHz
    ASSERT_EQ(left->x(), minLeft);
    ASSERT_EQ(right->x(), maxLeft);

    // The left pointer stops at the right one, the right one at the left one.
    DragTo(left, maxLeft + 50, false);
    // The pointers may touch but not overlap. With the right one at maxLeft, the left one stops
    // one pointer width before it, however far the mouse goes.
    EXPECT_EQ(left->x(), maxLeft - left->width());
    EXPECT_TRUE(panel->LeftFL->isVisible());
    DragTo(left, minLeft - 40, false);
    EXPECT_EQ(left->x(), minLeft);
    DragTo(right, minLeft - 40, false);
    EXPECT_EQ(right->x(), minLeft + left->width());
    DragTo(right, maxLeft + 40, false);
    EXPECT_EQ(right->x(), maxLeft);

    // With Shift both move and keep their distance, up to either end.
    DragTo(left, minLeft + 100, false);
    DragTo(right, minLeft + 200, false);
    const int d = right->x() - left->x();
    ASSERT_EQ(d, 100);
    DragTo(left, minLeft + 150, true);
    EXPECT_EQ(left->x(), minLeft + 150);
    EXPECT_EQ(right->x(), minLeft + 150 + d);
    // The move is cut short for the pair, not for each pointer: the right one meets its limit
    // first, and the left one then stands d = 100 pixels before it. The drag to the other end
    // mirrors this.
    DragTo(left, maxLeft + 300, true);
    EXPECT_EQ(right->x(), maxLeft);
    EXPECT_EQ(left->x(), maxLeft - d);
    DragTo(right, minLeft - 300, true);
    EXPECT_EQ(left->x(), minLeft);
    EXPECT_EQ(right->x(), minLeft + d);
    EXPECT_TRUE(panel->RightFL->isVisible());

    // The boxes follow in whole MHz; the drop applies the range.
    const int f1 = CalibrModel::PointerFreq(left->x(), left->FHotX, W);
    const int f2 = CalibrModel::PointerFreq(right->x(), right->FHotX, W);
    EXPECT_EQ(f1 % 8, 0);
    EXPECT_EQ(w->LeftFreqChanger->currentText(), QString::number(f1 / 8));
    EXPECT_EQ(w->RightFreqChanger->currentText(), QString::number(f2 / 8));
    EXPECT_EQ(panel->RightFL->text(), QString::number(f2 / 8));
    EXPECT_EQ(Freq(), std::make_pair(5.0, 900.0)); // not before the drop
    // Releasing one pointer applies both ends and hides both labels, since a drag with Shift moves
    // the two together.
    Drop(right);
    EXPECT_FALSE(panel->LeftFL->isVisible());
    EXPECT_FALSE(panel->RightFL->isVisible());
    EXPECT_EQ(Freq(), std::make_pair(f1 / 8.0, f2 / 8.0));
    EXPECT_EQ(panel->FSelFrom, f1);
    EXPECT_EQ(panel->FSelTo, f2);
    // What a drop left in the boxes is applied again by Enter.
    Enter(w->LeftFreqChanger);
    EXPECT_EQ(Freq(), std::make_pair(f1 / 8.0, f2 / 8.0));
}

TEST_F(CalibrWindow, LevelAxisScrollsWithinItsLimits)
{
    // Three wheel steps up reach 13.5; a fourth would reach 14.
    for (int i = 0; i < 3; ++i)
        Wheel(120);
    // Each notch shifts both ends by 0.5, so three take -12 .. 12 to -10.5 .. 13.5. A step that
    // would pass 13.5 is dropped whole, which keeps the span of 24.
    EXPECT_EQ(Level(), std::make_pair(-10.5, 13.5));
    Wheel(120);
    EXPECT_EQ(Level(), std::make_pair(-10.5, 13.5));
    for (int i = 0; i < 10; ++i)
        Wheel(-120);
    // Six steps down reach -13.5 .. 10.5; the seventh would need -14, so the last four of the ten
    // change nothing.
    EXPECT_EQ(Level(), std::make_pair(-13.5, 10.5));

    // The level box: the span around zero.
    w->DBComboBox->setCurrentIndex(1);
    emit w->DBComboBox->activated(1);
    EXPECT_EQ(Level(), std::make_pair(-6.0, 6.0));

    // Clicks over the level axis: upper half up, lower half down, the last
    // step exactly to 13.
    const plot::PlotLayout l = Chart1Layout();
    const QPointF upper(l.plot.left() - 10, w->Chart1->height() * 0.25);
    const QPointF lower(l.plot.left() - 10, w->Chart1->height() * 0.75);
    Click(upper);
    EXPECT_EQ(Level(), std::make_pair(-5.5, 6.5));
    // From -5.5 .. 6.5 it takes 13 clicks of 0.5 to reach 13, so 20 are more than enough. Clicks
    // stop at 13, while the wheel above went on to 13.5: the two have different limits.
    for (int i = 0; i < 20; ++i)
        Click(upper);
    EXPECT_EQ(Level(), std::make_pair(1.0, 13.0));
    // From 1 .. 13 down to -13 .. -1 is 14 dB, or 28 clicks; the other 12 must have no effect.
    for (int i = 0; i < 40; ++i)
        Click(lower);
    EXPECT_EQ(Level(), std::make_pair(-13.0, -1.0));
    // A click inside the plot scrolls nothing.
    Click(l.plot.center());
    EXPECT_EQ(Level(), std::make_pair(-13.0, -1.0));

    // Right-drag pans the level axis within -13 .. 13; the frequency axis stays.
    Click(upper);
    const auto before = Level();
    const QPointF from = Chart1Layout().plot.center();
    Mouse(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(w->Chart1->cursor().shape(), Qt::PointingHandCursor);
    // Dragging down brings higher levels into view. The sideways part of the move is there to show
    // that it does not touch the frequency axis.
    Mouse(QEvent::MouseMove, from + QPointF(-40, 30), Qt::NoButton, Qt::RightButton);
    const auto moved = Level();
    EXPECT_GT(moved.first, before.first);
    EXPECT_NEAR(moved.second - moved.first, 12.0, 1e-9);
    // Far beyond the limit: refused, the axis stays where it was.
    Mouse(QEvent::MouseMove, from + QPointF(-40, 3000), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(Level(), moved);
    Mouse(QEvent::MouseButtonRelease, from + QPointF(-40, 3000), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(w->Chart1->cursor().shape(), Qt::ArrowCursor);
    EXPECT_LE(Level().second, 13.0);
    EXPECT_GE(Level().first, -13.0);
    EXPECT_EQ(Freq(), std::make_pair(5.0, 900.0));
    // Left-drag pans nothing.
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, from + QPointF(0, 30), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, from + QPointF(0, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Level(), moved);
}

TEST_F(CalibrWindow, ReadOutOfTheMousePosition)
{
    const plot::PlotLayout l = Chart1Layout();
    const QPointF at = l.toPixel(100, 2);
    Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    // The expected text is made from the value read back from the pixel, not from 100 and 2, so
    // rounding in the conversion cannot make the two texts differ.
    const QPointF v = l.toValue(at);
    const QString text = w->FreqLabel->text();
    EXPECT_EQ(text, CalibrChart::ReadOut(w->Chart1->chart(), v.x(), v.y()));
    EXPECT_TRUE(text.contains(" MHz ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" dB")) << text.toStdString();
    // The label must have grown with its text, or the end of the read-out would be cut off.
    EXPECT_GE(w->FreqLabel->width(), w->FreqLabel->fontMetrics().horizontalAdvance(text));
    // Outside the plot the read-out stays.
    Mouse(QEvent::MouseMove, QPointF(2, 2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->FreqLabel->text(), text);
}

TEST_F(CalibrWindow, SavesTheChosenTypeAndLoadsATextTableBack)
{
    FillCurves();
    QTemporaryDir tmp;
    const QString txt = tmp.filePath("cal.txt"), csv = tmp.filePath("cal.csv"), bmp = tmp.filePath("cal.bmp"),
                  other = tmp.filePath("cal.xyz");
    // The mask picks the format. The last one, *.xyz, belongs to no known type: the save then
    // writes no file and reports no error, as the checks below show.
    for (const auto& [file, mask] : {std::pair{txt, "*.txt"}, {csv, "*.csv"}, {bmp, "*.bmp"}, {other, "*.xyz"}}) {
        rec->answers.push_back(TCalibrFileChoice{file, QString::fromLatin1(mask)});
        w->ActionSaveAsData->trigger();
    }
    rec->answers.push_back(std::nullopt); // cancelled
    w->ActionSaveAsData->trigger();
    EXPECT_TRUE(rec->errors.isEmpty());
    // Four saves and the cancelled one: the dialog is asked each time, and a cancel leaves neither
    // a file nor an error.
    ASSERT_EQ(rec->requests.size(), 5u);
    EXPECT_EQ(rec->requests[0].title, "Save");
    EXPECT_EQ(rec->requests[0].filter, "GRAPH_SAVE_AS_FILTER");
    EXPECT_EQ(rec->requests[0].fileName, "Calibrating characteristic");
    EXPECT_TRUE(rec->requests[0].save);

    // The tables as the writers build them (the time of the save aside).
    const auto withoutTime = [](QByteArray b) {
        QList<QByteArray> lines = b.split('\n');
        lines.removeAt(1);
        return lines;
    };
    CalibrFileContext ctx;
    ctx.title = ApplicationTitle;
    ctx.now = QDateTime::currentDateTime();
    EXPECT_EQ(withoutTime(testsupport::readFile(txt)), withoutTime(CalibrFiles::BuildText(w->Model().Tables(), ctx)));
    EXPECT_EQ(withoutTime(testsupport::readFile(csv)), withoutTime(CalibrFiles::BuildCsv(w->Model().Tables(), ctx)));
    // The picture: the chart as shown, a bitmap file.
    const QByteArray bmpBytes = testsupport::readFile(bmp);
    EXPECT_TRUE(bmpBytes.startsWith("BM"));
    QImage img;
    ASSERT_TRUE(img.load(bmp));
    EXPECT_EQ(img.size(), w->Chart1->size());
    EXPECT_FALSE(QFile::exists(other));

    // Loading the text table back gives the same curves under a new caption.
    const CalibrTables saved = w->Model().Tables();
    Open();
    rec->answers.push_back(TCalibrFileChoice{txt, QStringLiteral("*.txt")});
    w->ActionLoadFromFile->trigger();
    ASSERT_EQ(rec->requests.size(), 1u);
    EXPECT_EQ(rec->requests[0].title, "Open");
    EXPECT_EQ(rec->requests[0].filter, "Text file (*.txt)|*.txt");
    EXPECT_EQ(rec->requests[0].fileName, "Calibrating characteristic.txt");
    EXPECT_FALSE(rec->requests[0].save);
    EXPECT_TRUE(rec->errors.isEmpty());
    EXPECT_EQ(w->Model().Tables(), saved);
    EXPECT_EQ(w->windowTitle(), "Calibration characteristic - cal.txt");
    for (std::size_t t = 0; t < 3; ++t)
        EXPECT_EQ(w->Chart1->chart().series[t].points.size(), 896u);
    EXPECT_EQ(w->FRequestCode(), 0); // a file's curves end a reading
}

TEST_F(CalibrWindow, FailedSavesAndDamagedFilesAreReportedAndChangeNothing)
{
    // A short reading is enough here: positions 5 to 104, which is where the 100 points checked
    // below come from.
    FillCurves(100);
    QTemporaryDir tmp;
    // A table the window holds already, and a file that is no table.
    const QString good = tmp.filePath("good.txt");
    rec->answers.push_back(TCalibrFileChoice{good, QStringLiteral("*.txt")});
    w->ActionSaveAsData->trigger();
    ASSERT_TRUE(rec->errors.isEmpty());
    rec->answers.push_back(TCalibrFileChoice{good, QStringLiteral("*.txt")});
    // The good table is loaded as well as saved, so the caption names a file. A failed load that
    // changed the caption would then show up.
    w->ActionLoadFromFile->trigger();
    ASSERT_TRUE(rec->errors.isEmpty());
    const CalibrTables shown = w->Model().Tables();
    const QString caption = w->windowTitle();

    // A wrong first line, a heading with no rows, and a second row with three columns instead of
    // four are each refused as a bad format. One damaged row rejects the whole table, although the
    // row before it is sound. A null reason means that only the start of the message is checked.
    struct Case {
        const char* name;
        QByteArray bytes; // empty: no file at all
        const char* reason;
    } const cases[] = {
        {"foreign.txt", "Some program\r\nline\r\n\r\nheads\r\n5\t1\t2\t3\r\n", " Bad format!"},
        {"short.txt", "Tarvel\r\nline\r\n\r\n", " Bad format!"},
        {"threecolumns.txt", "Tarvel\r\nline\r\n\r\nheads\r\n5\t1\t2\t3\r\n6\t1\t2\r\n", " Bad format!"},
        {"missing.txt", QByteArray(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->errors.clear();
        const QString path = tmp.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
        }
        rec->answers.push_back(TCalibrFileChoice{path, QStringLiteral("*.txt")});
        w->ActionLoadFromFile->trigger();
        ASSERT_EQ(rec->errors.size(), 1);
        EXPECT_TRUE(rec->errors[0].startsWith("It was not possible to open the file:\n" + path + "\n\nReason:\n"))
            << rec->errors[0].toStdString();
        if (c.reason) {
            // The reasons in the table begin with a space, which trimmed() takes off before the
            // end of the message is compared.
            EXPECT_TRUE(rec->errors[0].endsWith(QString::fromLatin1(c.reason).trimmed()));
        }
        EXPECT_EQ(w->Model().Tables(), shown);
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_EQ(w->Chart1->chart().series[1].points.size(), 100u);
    }

    // A save that cannot write its file reports it and leaves the old file.
    rec->errors.clear();
    const QByteArray before = testsupport::readFile(good);
    // The folder does not exist, so none of the three writers can open its file, and each must
    // report the failure once with the same text.
    for (const char* mask : {"*.txt", "*.csv", "*.bmp"}) {
        rec->answers.push_back(TCalibrFileChoice{tmp.filePath("no/such/folder/x"), QString::fromLatin1(mask)});
        w->ActionSaveAsData->trigger();
    }
    ASSERT_EQ(rec->errors.size(), 3);
    for (const QString& e : rec->errors)
        EXPECT_EQ(e, "It was not possible to open a file!");
    EXPECT_EQ(testsupport::readFile(good), before);
}

TEST_F(CalibrWindow, PreviewHandsTheChartToTheReportWindow)
{
    EXPECT_EQ(w->ActionPreview->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Without the report window the command does nothing.
    w->ActionPreview->trigger();
    EXPECT_TRUE(rec->notes.isEmpty());
    EXPECT_TRUE(rec->errors.isEmpty());
    TCalibrOptions options = RecordingOptions(rec);
    // Addresses are kept, not copies, so the check proves that the window's own chart is handed
    // over. The list is declared before the window that writes to it and so outlives it.
    std::vector<const plot::Plot*> previewed;
    options.ShowPreview = [&previewed](const plot::Plot& chart) { previewed.push_back(&chart); };
    TCalibrFrm with(nullptr, options, nullptr);
    with.show();
    QApplication::processEvents();
    with.ActionPreview->trigger();
    EXPECT_EQ(previewed, std::vector<const plot::Plot*>{&with.Chart1->chart()});
    EXPECT_TRUE(rec->notes.isEmpty());
    with.close();
}

TEST_F(CalibrWindow, WithoutFileDialogOrDeviceTheActionsDoNothing)
{
    // All callbacks are empty and the device is null, so each command has to check for what it
    // needs before using it.
    TCalibrFrm bare(nullptr, TCalibrOptions{}, nullptr);
    bare.InstallDeviceHandlers();
    bare.ActionSaveAsData->trigger();
    bare.ActionLoadFromFile->trigger();
    bare.ActionRefresh->trigger();
    // With no device the end of a job changes nothing and the code stays 16; with a device whose
    // request holds 16, the last part of the device test sees it go to 17.
    bare.EndScan(0);
    EXPECT_EQ(bare.FRequestCode(), 16);
    EXPECT_EQ(bare.windowTitle(), "Calibrating characteristic");
}

TEST_F(CalibrWindow, RoundedChartWhenTheOptionSaysSo)
{
    // RoundCorners belongs to the whole program, so it is put back before the first ASSERT; a
    // failure there would otherwise leave it on for later tests. The resize comes after the option
    // is set, so that the chart is laid out again with it.
    const bool saved = RoundCorners;
    RoundCorners = true;
    w->resize(w->width() + 20, w->height() + 10);
    QApplication::processEvents();
    const QRegion mask = w->Chart1->mask();
    RoundCorners = saved;
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(w->Chart1->width() - 1, w->Chart1->height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(w->Chart1->width() / 2, 1)));
    // The two frames inside the chart's edges.
    const QImage img = w->Chart1->picture();
    EXPECT_EQ(img.pixel(w->Chart1->width() / 2, 3), w->palette().color(QPalette::Light).rgb());
    EXPECT_EQ(img.pixel(w->Chart1->width() / 2, 2), w->palette().color(QPalette::Dark).rgb());
}

TEST_F(CalibrWindow, HandlersInTheDeviceSlotsAndWhatAClosedWindowLeavesThere)
{
    TRQDeviceInterface device;
    // Any value other than 5 would do: it shows that installing the handlers moves the position
    // back to the first one, rather than finding it there.
    device.FTablePos = 333;
    auto frm = std::make_unique<TCalibrFrm>(nullptr, RecordingOptions(rec), &device);
    frm->InstallDeviceHandlers();
    EXPECT_EQ(device.FTablePos, 5);
    ASSERT_TRUE(device.OnNeedRequest && device.OnDataBlock && device.OnJobDone);
    // The handlers reach the window.
    TDeviceRequestBlock block;
    device.OnNeedRequest(&block);
    EXPECT_EQ(block.Code.load(), 16);
    // Bytes are read as signed and multiplied by 10: 0xF6 is -10 and gives -100, 0x7F is 127 and
    // gives 1270. They belong to positions 5 and 6 of the first curve.
    const std::uint8_t b[2] = {0xF6, 0x7F};
    device.OnDataBlock(5, b, 2, 0);
    EXPECT_EQ(frm->Model().Tables().curves[0], (CalibrCurve{{5, -100}, {6, 1270}}));
    // The device's request must hold the window's own code, 16, when the job ends; the window then
    // goes on to 17.
    device.FRequest.Code = 16;
    device.OnJobDone(0);
    EXPECT_EQ(frm->FRequestCode(), 17);

    // The main window put its request handler back before freeing the
    // window: that one stays, the window's other two are removed.
    int mainRequests = 0;
    device.OnNeedRequest = [&](TDeviceRequestBlock*) { ++mainRequests; };
    // Destroying the window must clear the slots that still lead to it, or the device would call
    // into freed memory. The request slot already holds another handler, so it must be left alone.
    frm.reset();
    ASSERT_TRUE(device.OnNeedRequest);
    device.OnNeedRequest(&block);
    EXPECT_EQ(mainRequests, 1);
    EXPECT_FALSE(device.OnDataBlock);
    EXPECT_FALSE(device.OnJobDone);
}

// The four keys of the tool bar reach their commands.
TEST_F(CalibrWindow, EveryShortcutRunsItsCommand)
{
    // The whole list is compared as one text, so a command that is added, lost or given another
    // key makes the test fail.
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionLoadFromFile Ctrl+O, ActionPreview Ctrl+P, "
              "ActionRefresh Ctrl+R, ActionSaveAsData Ctrl+S");
}
