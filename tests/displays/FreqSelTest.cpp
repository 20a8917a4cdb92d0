/*
 * Checks the frequency selector: first the pure mapping between pixels and frequency indexes, then
 * the panel with its two pointers. The panel tests read its fields directly and compare pointer
 * positions with those of the mapping functions. A pointer reports a drag through callbacks, and
 * its owner decides where it goes. The last tests render the panel into images and look at pixels.
 */
#include "displays/FreqSelScale.h"
#include "displays/FreqSelScreen.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FreqSelScale, MappingEnds)
{
    const int W = 468; // scale 428 px
    // The scale lies 20 px in from both sides, so pixels 20 to 447 cover the indexes 40 to 7200,
    // eighths of a MHz for 5 to 900 MHz.
    EXPECT_EQ(FreqSel::XToFreqIndex(20, W), 40);
    EXPECT_EQ(FreqSel::XToFreqIndex(20 + 427, W), 7200);
    EXPECT_EQ(FreqSel::MhzToX(5, W), 20);
    EXPECT_EQ(FreqSel::MhzToX(900, W), 447);
    // The left pointer rounds down, the right one up; the tip is 8 px in.
    EXPECT_EQ(FreqSel::PointerLeft(40, true, W), 12);
    EXPECT_EQ(FreqSel::PointerLeft(7200, false, W), 439);
    // One index step is 427 / 7160 = 0.06 px, so index 41 rounds back to 12 for the left pointer
    // and up to 13 for the right one.
    EXPECT_EQ(FreqSel::PointerLeft(41, true, W), 12);
    EXPECT_EQ(FreqSel::PointerLeft(41, false, W), 13);
    // Too narrow to map: no division by zero.
    EXPECT_EQ(FreqSel::XToFreqIndex(20, 41), 40);
    // The divisor is held at 1 here, so each pixel past 20 counts the whole span of 7160.
    EXPECT_EQ(FreqSel::XToFreqIndex(30, 10), 40 + 7160 * 10);
}

TEST(FreqSelScale, LabelStepByWidth)
{
    // The n in the remarks is width / (2 * digit3) rounded down: 612 / 36 gives 17, 611 / 36 gives
    // 16. A zero width or digit size must yield step 0.
    struct Case {
        int width, digit3, step;
    } const cases[] = {
        {428, 18, 100}, // n = 11
        {612, 18, 50},  // n = 17
        {611, 18, 100}, // n = 16
        {180, 18, 200}, // n = 5
        {108, 18, 400}, // n = 3
        {107, 18, 0},   // n = 2: nothing drawn
        {0, 18, 0},
        {428, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreqSel::LabelStep(c.width, c.digit3), c.step) << c.width;
    // A multiple of the label step ranks highest, so 200 gets 3 at a step of 100 or 50 but only 2
    // at a step of 400.
    EXPECT_EQ(FreqSel::TickKind(100, 100), 3);
    EXPECT_EQ(FreqSel::TickKind(5, 100), 0);
    EXPECT_EQ(FreqSel::TickKind(200, 400), 2);
    EXPECT_EQ(FreqSel::TickKind(30, 100), 1);
    EXPECT_EQ(FreqSel::TickKind(850, 50), 3);
}

class FreqSelPanel : public ::testing::Test {
protected:
    void SetUp() override { UIFontName = QStringLiteral("DejaVu Sans"); }
    // The panel is built before SetUp runs, so its constructor does not see the font name set
    // there.
    TFreqSelPanel panel;
};

TEST_F(FreqSelPanel, SelectionAndLimits)
{
    // The pixel figures below hold for this width alone, so the test stops if it differs.
    ASSERT_EQ(panel.width(), 468);
    EXPECT_EQ(panel.FLeftX, 12);
    EXPECT_EQ(panel.FRightX, 439);
    EXPECT_EQ(panel.FLeftPointer->y(), 24);

    panel.SetSelTo(8000); // not clamped
    EXPECT_EQ(panel.FSelTo, 8000);
    // A clamped upper end moves the right pointer only; a clamped lower end
    // or force moves both; otherwise they stay where the drag left them.
    struct Case {
        int from, to;
        bool force;
        bool leftMoves, rightMoves;
    };
    for (const Case& c : {Case{40, 8000, false, false, true}, Case{20, 7200, false, true, true},
                          Case{20, 8000, false, true, true}, Case{400, 4000, true, true, true},
                          Case{400, 4000, false, false, false}}) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.to);
        // No position computed in these cases falls on 100 or 200, so a pointer found elsewhere
        // was moved by SetSelection.
        panel.FLeftPointer->move(100, panel.FLeftPointer->y());
        panel.FRightPointer->move(200, panel.FRightPointer->y());
        panel.SetSelection(c.from, c.to, c.force);
        EXPECT_EQ(panel.FSelFrom, std::max(c.from, 40));
        EXPECT_EQ(panel.FSelTo, std::min(c.to, 7200));
        EXPECT_EQ(panel.FLeftPointer->x() != 100, c.leftMoves);
        EXPECT_EQ(panel.FRightPointer->x() != 200, c.rightMoves);
        if (c.rightMoves && c.to >= 7200) {
            EXPECT_EQ(panel.FRightPointer->x(), 439);
        }
        if (c.leftMoves && c.from <= 40) {
            EXPECT_EQ(panel.FLeftPointer->x(), 12);
        }
    }

    // Without force or clamping the pointers stay where a drag left them.
    panel.FLeftPointer->move(100, panel.FLeftPointer->y());
    panel.SetSelection(800, 4000, false);
    EXPECT_EQ(panel.FSelFrom, 800);
    EXPECT_EQ(panel.FLeftPointer->x(), 100);

    // Setting a limit takes that end of the selection along, even from inside the range: 800
    // becomes 400 here, and 4000 becomes 6000 below.
    panel.SetMinLimit(400);
    EXPECT_EQ(panel.FSelFrom, 400);
    EXPECT_EQ(panel.FLeftX, FreqSel::PointerLeft(400, true, 468));
    panel.SetSelFrom(100);
    EXPECT_EQ(panel.FSelFrom, 400);
    EXPECT_EQ(panel.LeftFL->x(), panel.FLeftPointer->x() - panel.LeftFL->width() / 2);
    panel.SetMaxLimit(6000);
    EXPECT_EQ(panel.FSelTo, 6000);
    EXPECT_EQ(panel.RightFL->x(), panel.FRightPointer->x() - 3);
}

TEST_F(FreqSelPanel, Tints)
{
    EXPECT_EQ(TFreqSelPanel::SelectionTint(Qt::black), QColor(128, 128, 128));
    EXPECT_EQ(TFreqSelPanel::LimitTint(Qt::black), QColor(240, 64, 150));
    // Each channel is halved and a fixed amount added, wrapping at 256: 127 + 240 = 367 gives 111,
    // and 127 + 150 = 277 gives 21.
    EXPECT_EQ(TFreqSelPanel::LimitTint(QColor(255, 255, 255)), QColor((127 + 240) & 255, 191, (127 + 150) & 255));
}

TEST_F(FreqSelPanel, PointerReportsItsDrag)
{
    int oldLeft = -1, newLeft = -1, releases = 0;
    bool shift = false;
    TDFPointer* p = panel.FRightPointer;
    // This handler only records the proposed position, so the pointer has to stay where it is.
    p->FOnTrack = [&](int o, int* n, bool s) {
        oldLeft = o;
        newLeft = *n;
        shift = s;
    };
    p->OnMouseUp = [&](TDFPointer* sender) { releases += sender == p; };
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 5), p->mapToGlobal(QPointF(12, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(p, &move);
    EXPECT_EQ(oldLeft, p->x());
    // The tip is 8 px inside the pointer, so the new left edge puts the tip under the mouse.
    EXPECT_EQ(newLeft, 12 + p->x() - 8);
    EXPECT_TRUE(shift);
    EXPECT_EQ(p->x(), oldLeft); // the owner moves it
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(12, 5), p->mapToGlobal(QPointF(12, 5)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p, &up);
    EXPECT_EQ(releases, 1);
}

TEST_F(FreqSelPanel, NarrowPanelDrawsOnlyItsBackground)
{
    // Widths up to 40 leave no scale, 41 leaves one pixel and 42 two; at 100 the remaining 60 px
    // are too few for labels.
    for (int w : {10, 40, 41, 42, 100}) {
        panel.resize(w, 38);
        panel.SetSelection(400, 4000, true);
        (void)panel.XToFreqIndex(25);
        QImage img(panel.size(), QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        panel.DrawScale(p);
        p.end();
        bool plain = true;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                plain = plain && img.pixelColor(x, y) == QColor(Qt::black);
        EXPECT_TRUE(plain) << w;
    }
}

TEST_F(FreqSelPanel, Picture)
{
    // The limits come before the selection, because setting them later would overwrite its ends.
    panel.SetMinLimit(200);
    panel.SetMaxLimit(6800);
    panel.SetSelection(1000, 4000, true);
    panel.show();
    const QImage img = panel.grab().toImage();
    // The scale line is yellow; the parts below the lower limit pink.
    EXPECT_EQ(img.pixelColor(200, 22), QColor(255, 255, 0));
    // Index 200 lies near x 29 and index 1000 near x 77, so x 22 is below the limit and x 60
    // between the limit and the selection.
    EXPECT_EQ(img.pixelColor(22, 19), QColor(240, 64, 150));
    EXPECT_EQ(img.pixelColor(60, 19), QColor(128, 128, 128));
    QTemporaryDir tmp;
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    EXPECT_TRUE(img.scaled(img.size() * 2).save(folder + QStringLiteral("/freqsel.png")));
}
