#include "platform/StatusLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Records what a widget showed whenever it was painted, and how often its
// parent bar was asked to lay out again.
class Watch : public QObject {
public:
    explicit Watch(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    std::vector<QString> painted;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_label && e->type() == QEvent::Paint)
            painted.push_back(m_label->text());
        return false;
    }

private:
    QLabel* m_label;
};

class LayoutCount : public QObject {
public:
    explicit LayoutCount(QWidget* w) { w->installEventFilter(this); }
    int requests = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++requests;
        return false;
    }
};

// Runs the event loop until done() holds (at most ms).
bool spinUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A bar with two panels and a gauge, shown.
struct Bar : ::testing::Test {
    qint64 now = 0;
    QWidget window;
    QStatusBar* bar = new QStatusBar(&window);
    TStatusPanel* msgBox = new TStatusPanel(bar, 120);
    TStatusPanel* portBox = new TStatusPanel(bar, 60);
    QLabel* msg = msgBox->Label();
    QLabel* port = portBox->Label();
    TStatusGauge* gauge = new TStatusGauge(bar);
    TStatusLine line{&window, 100, [this] { return now; }};

    void SetUp() override
    {
        msg->setFrameShape(QFrame::Panel);
        bar->addPermanentWidget(portBox);
        bar->addPermanentWidget(msgBox, 1);
        bar->addPermanentWidget(gauge);
        gauge->setRange(0, 100);
        gauge->setValue(0);
        auto* v = new QVBoxLayout(&window);
        v->addStretch(1);
        v->addWidget(bar);
        window.resize(800, 100);
        window.show();
        ASSERT_TRUE(spinUntil([&] { return window.isVisible() && msg->isVisible(); }));
        QApplication::processEvents();
    }
};

} // namespace

// A status handed over is not put into the panel by the call itself (the
// device thread waits for that call): the panel takes it from the event
// loop. Of a burst, the panel paints the last text; what it paints comes in
// the order the texts came.
TEST_F(Bar, AChangeIsPaintedFromTheEventLoopAndABurstCostsOnePaint)
{
    Watch watch(msg);
    line.SetText(msg, " Scanning 5-21 MHz");
    line.SetValue(gauge, 3);
    EXPECT_EQ(msg->text(), "");
    EXPECT_EQ(gauge->value(), 0);
    EXPECT_TRUE(watch.painted.empty());
    EXPECT_EQ(line.Text(msg), " Scanning 5-21 MHz");
    EXPECT_EQ(line.Value(gauge), 3);
    ASSERT_TRUE(spinUntil([&] { return !watch.painted.empty(); }));
    EXPECT_EQ(msg->text(), " Scanning 5-21 MHz");
    EXPECT_EQ(gauge->value(), 3);
    watch.painted.clear();

    // Later texts within the interval wait for it, and only the last shows.
    now = 30;
    for (const char* t : {" Scanning 21-37 MHz", " Scanning 37-53 MHz", " Scanning 53-69 MHz"})
        line.SetText(msg, t);
    EXPECT_EQ(line.MsToNextPaint(), 70);
    now = 100;
    ASSERT_TRUE(spinUntil([&] { return !line.Pending() && !watch.painted.empty(); }));
    for (const QString& t : watch.painted)
        EXPECT_EQ(t, " Scanning 53-69 MHz");
}

TEST_F(Bar, AtMostOnePaintAnIntervalAndTheEndOfAJobAtOnce)
{
    line.SetText(msg, " a");
    EXPECT_EQ(line.MsToNextPaint(), 0) << "after a quiet spell at once";
    line.Flush();
    now = 40;
    line.SetText(msg, " b");
    EXPECT_EQ(line.MsToNextPaint(), 60);
    now = 99;
    EXPECT_EQ(line.MsToNextPaint(), 1);
    // The end of a job is put in at the next turn of the event loop.
    line.SetText(msg, " Stop");
    line.JobEnded();
    ASSERT_TRUE(spinUntil([&] { return !line.Pending(); }));
    EXPECT_EQ(msg->text(), " Stop");
    // A text equal to the one shown asks for nothing.
    line.SetText(msg, " Stop");
    EXPECT_FALSE(line.Pending());
    EXPECT_EQ(line.MsToNextPaint(), -1);
}

// The colour a status asks for counts before it is painted: a loss of
// contact reported again and again alternates red and normal.
TEST_F(Bar, TheColourAskedForIsTheOneTheNextStatusSees)
{
    const QColor normal = msg->palette().color(QPalette::WindowText);
    std::vector<QColor> seen;
    for (int i = 0; i < 3; ++i) {
        const bool red = line.TextColor(msg) == normal;
        line.SetTextColor(msg, red ? QColor(Qt::red) : normal);
        seen.push_back(line.TextColor(msg));
    }
    EXPECT_EQ(seen, (std::vector<QColor>{QColor(Qt::red), normal, QColor(Qt::red)}));
    line.Flush();
    EXPECT_EQ(msg->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// A loop that keeps the event loop waiting paints a step at once when a
// paint is due, and otherwise leaves it for later.
TEST_F(Bar, ALoopPaintsAtTheSameRate)
{
    Watch watch(msg);
    line.SetText(msg, " Read Files a.nbc");
    EXPECT_TRUE(line.PaintIfDue());
    EXPECT_EQ(watch.painted, std::vector<QString>{" Read Files a.nbc"});
    now = 50;
    line.SetText(msg, " Read Files b.nbc");
    EXPECT_FALSE(line.PaintIfDue());
    EXPECT_EQ(watch.painted.size(), 1u);
    now = 150;
    line.SetText(msg, " Read Files c.nbc");
    EXPECT_TRUE(line.PaintIfDue());
    EXPECT_EQ(watch.painted.back(), " Read Files c.nbc");
}

// A new text of the same width costs the paint of its panel: the bar is not
// laid out again. A wider text widens the panel, and a shorter one brings it
// back to its design width.
TEST_F(Bar, TheBarIsLaidOutAgainOnlyWhenAPanelNeedsAnotherWidth)
{
    port->setText("COM1");
    QApplication::processEvents();
    QApplication::processEvents();
    LayoutCount layouts(bar);
    const int width = portBox->width();
    for (const char* t : {"COM2", "COM3", "COM4", "COM5"}) {
        port->setText(t);
        QApplication::processEvents();
    }
    EXPECT_EQ(layouts.requests, 0);
    EXPECT_EQ(portBox->width(), width);

    const QString wide = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
    port->setText(wide);
    ASSERT_TRUE(spinUntil([&] { return portBox->width() >= port->sizeHint().width(); }));
    EXPECT_GT(layouts.requests, 0);
    EXPECT_GE(port->width(), port->sizeHint().width());
    port->setText("COM1");
    ASSERT_TRUE(spinUntil([&] { return portBox->width() == width; }));
}
