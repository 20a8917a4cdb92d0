#include "platform/StatusLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <map>
#include <memory>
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

// An area of another widget (a block of the spectrum) waits for the status
// that follows it and is painted in the same paint; it never brings a status
// in before the status's interval, and the end of a job puts in the rest.
TEST_F(Bar, AnAreaGoesInWithTheNextStatusAndNeverHurriesIt)
{
    auto* graph = new QWidget(&window);
    graph->setGeometry(0, 0, 200, 40);
    graph->show();
    int passes = 0;
    std::vector<std::pair<QRegion, int>> graphPaints;
    std::vector<int> labelPasses;
    struct Filter : QObject {
        std::function<void(QObject*, QEvent*)> f;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            f(o, e);
            return false;
        }
    } filter;
    filter.f = [&](QObject* o, QEvent* e) {
        if (o == &window && e->type() == QEvent::UpdateRequest)
            ++passes;
        if (o == graph && e->type() == QEvent::Paint)
            graphPaints.emplace_back(static_cast<QPaintEvent*>(e)->region(), passes);
        if (o == msg && e->type() == QEvent::Paint)
            labelPasses.push_back(passes);
    };
    window.installEventFilter(&filter);
    graph->installEventFilter(&filter);
    msg->installEventFilter(&filter);
    // The new widget's first paint.
    graph->update();
    ASSERT_TRUE(spinUntil([&] { return !graphPaints.empty() && !line.Pending(); }));
    QApplication::processEvents();
    graphPaints.clear();
    labelPasses.clear();

    // Due: the area waits (however slow the machine) and goes with the status.
    line.SetSettleTime(600000);
    const QRect strip(10, 0, 20, 40);
    line.AskUpdate(graph, strip);
    EXPECT_EQ(line.MsToNextPaint(), 600000);
    QApplication::processEvents();
    EXPECT_TRUE(graphPaints.empty());
    line.SetText(msg, " Scanning 5-21 MHz");
    EXPECT_EQ(line.MsToNextPaint(), 0);
    ASSERT_TRUE(spinUntil([&] { return !graphPaints.empty() && !labelPasses.empty(); }));
    EXPECT_EQ(graphPaints.front().first, QRegion(strip));
    EXPECT_EQ(graphPaints.front().second, labelPasses.front());

    // Not due: the area goes alone after the settle time, the status waits
    // for its interval, and the end of the job puts it in.
    line.SetInterval(600000);
    now = 1000;
    line.SetText(msg, " a");
    line.Flush();
    now = 1040;
    line.SetSettleTime(1);
    graphPaints.clear();
    line.AskUpdate(graph, strip.translated(100, 0));
    line.SetText(msg, " b");
    ASSERT_TRUE(spinUntil([&] { return !graphPaints.empty(); }));
    EXPECT_EQ(graphPaints.front().first, QRegion(strip.translated(100, 0)));
    EXPECT_EQ(msg->text(), " a");
    EXPECT_EQ(line.Text(msg), " b");
    EXPECT_TRUE(line.Pending());
    // The same when the status came first.
    graphPaints.clear();
    line.SetText(msg, " c");
    line.AskUpdate(graph, strip.translated(50, 0));
    EXPECT_EQ(line.MsToNextPaint(), 1);
    ASSERT_TRUE(spinUntil([&] { return !graphPaints.empty(); }));
    EXPECT_EQ(graphPaints.front().first, QRegion(strip.translated(50, 0)));
    EXPECT_EQ(msg->text(), " a");
    line.JobEnded();
    ASSERT_TRUE(spinUntil([&] { return !line.Pending(); }));
    EXPECT_EQ(msg->text(), " c");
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
    // The box takes its width at once; the bar's own request to lay out
    // comes with a later turn of the event loop (on a loaded machine, with
    // a later call of processEvents).
    ASSERT_TRUE(spinUntil([&] { return portBox->width() >= port->sizeHint().width() && layouts.requests > 0; }));
    EXPECT_GE(port->width(), port->sizeHint().width());
    port->setText("COM1");
    ASSERT_TRUE(spinUntil([&] { return portBox->width() == width; }));
}

namespace {

// A panel with a backdrop paints itself opaque: what a plain label of the
// same settings paints over the same background, pixel for pixel, for the
// texts and settings the bars use (and the ones it leaves to the label:
// rich text, a wider frame, a disabled panel); and a new text repaints the
// panel alone, not the widget under it.
QImage labelPicture(QLabel* label, const QColor& background)
{
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// How many pixels of two pictures of one size differ.
int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(StatusPanel, WithABackdropPaintsWhatALabelPaints)
{
    const QColor background(201, 214, 190);
    struct Case {
        const char* text;
        Qt::Alignment align;
        bool red;
        bool filled;
        int lineWidth;
        bool enabled;
    };
    const Case cases[] = {
        {" Scanning 5.0-21.0 MHz", Qt::AlignLeft | Qt::AlignVCenter, false, false, 1, true},
        {"/dev/ttyUSB0", Qt::AlignLeft | Qt::AlignVCenter, false, false, 1, true},
        {" Сканирование 5,0-21,0 МГц", Qt::AlignLeft | Qt::AlignVCenter, true, false, 1, true},
        {"RQ-31", Qt::AlignCenter, false, true, 1, true},
        {" 10 dB ", Qt::AlignRight | Qt::AlignVCenter, false, false, 1, true},
        {"top", Qt::AlignLeft | Qt::AlignTop, false, false, 1, true},
        {"bottom", Qt::AlignHCenter | Qt::AlignBottom, false, false, 1, true},
        {"a text far too long to be shown whole in so narrow a panel", Qt::AlignLeft | Qt::AlignVCenter, false,
         false, 1, true},
        {"a text far too long to be shown whole, centred", Qt::AlignCenter, false, false, 1, true},
        {"Fish & chips", Qt::AlignLeft | Qt::AlignVCenter, false, false, 1, true},
        {"", Qt::AlignLeft | Qt::AlignVCenter, false, false, 1, true},
        {"<b>bold</b>", Qt::AlignLeft | Qt::AlignVCenter, false, false, 1, true},
        {"wide frame", Qt::AlignLeft | Qt::AlignVCenter, false, false, 2, true},
        {"disabled", Qt::AlignLeft | Qt::AlignVCenter, false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStatusPanel box(nullptr, 60);
        QLabel plain;
        for (QLabel* l : {box.Label(), &plain}) {
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            l->setLineWidth(c.lineWidth);
            l->setAlignment(c.align);
            l->setEnabled(c.enabled);
            l->setText(QString::fromUtf8(c.text));
            if (c.red) {
                QPalette pal = l->palette();
                pal.setColor(QPalette::WindowText, Qt::red);
                l->setPalette(pal);
            }
            if (c.filled) {
                QPalette pal = l->palette();
                pal.setColor(QPalette::Window, QColor(40, 90, 160));
                l->setPalette(pal);
                l->setAutoFillBackground(true);
            }
        }
        box.SetBackdrop(&box, [&](QPainter& p, const QRect& area) { p.fillRect(area, background); });
        box.resize(140, 24);
        box.show();
        plain.resize(box.Label()->size());
        ASSERT_EQ(box.Label()->size(), QSize(140, 24));
        EXPECT_TRUE(box.Label()->testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage want = labelPicture(&plain, background);
        // Over another colour: the panel's own backdrop is what shows.
        const QImage got = labelPicture(box.Label(), Qt::magenta);
        EXPECT_EQ(differingPixels(want, got), 0);
    }
}

} // namespace

namespace {

// Counts the paints of the widgets it watches.
class PaintCount : public QObject {
public:
    std::map<QObject*, int> paints;
    void watch(QWidget* w)
    {
        w->installEventFilter(this);
        paints[w] = 0;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints[o];
        return false;
    }
};

} // namespace

// With a backdrop a new status text paints its panel's label alone, and a
// step of progress the gauge alone (the style's polish of a progress bar
// would take its opaque paint away): neither the bar nor the window under
// them paints.
TEST_F(Bar, ANewTextOrProgressPaintsItsPanelAloneOverABackdrop)
{
    gauge->setTextVisible(false);
    msgBox->SetBackdrop(&window, [](QPainter& p, const QRect& area) { p.fillRect(area, Qt::darkCyan); });
    // The first text of the kind sizes the panel (the bar is laid out once).
    line.SetText(msg, QStringLiteral(" Scanning 00.0-00.0 MHz"));
    ASSERT_TRUE(spinUntil([&] { return msg->text() == QStringLiteral(" Scanning 00.0-00.0 MHz"); }));
    QApplication::processEvents();
    EXPECT_TRUE(gauge->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(gauge->text().isEmpty());
    PaintCount count;
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(bar), static_cast<QWidget*>(msgBox),
                       static_cast<QWidget*>(msg), static_cast<QWidget*>(gauge)})
        count.watch(w);
    for (int i = 1; i <= 5; ++i) {
        now += 200;
        line.SetText(msg, QStringLiteral(" Scanning %1.0-%2.0 MHz").arg(i * 16).arg(i * 16 + 16));
        line.SetValue(gauge, i * 10);
        ASSERT_TRUE(spinUntil([&] { return count.paints[gauge] >= i && count.paints[msg] >= i; }))
            << count.paints[gauge] << " " << count.paints[msg] << " " << count.paints[bar];
    }
    QApplication::processEvents();
    EXPECT_EQ(count.paints[msg], 5);
    EXPECT_EQ(count.paints[gauge], 5);
    EXPECT_EQ(count.paints[msgBox], 0);
    EXPECT_EQ(count.paints[bar], 0);
    EXPECT_EQ(count.paints[&window], 0);
    gauge->setTextVisible(true);
    EXPECT_EQ(gauge->text(), QStringLiteral("50%"));
}

// A panel of bounded width (the port's) grows for a longer text up to its
// bound, no further; a text wider than that is painted with its middle left
// out, as a label would paint the shortened text, and the label keeps the
// whole text.
TEST(StatusPanel, ABoundedPanelLeavesOutTheMiddleOfALongText)
{
    const QColor background(201, 214, 190);
    const QString port = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    TStatusPanel box(nullptr, 110);
    QLabel plain;
    for (QLabel* l : {box.Label(), &plain}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    box.SetBackdrop(&box, [&](QPainter& p, const QRect& area) { p.fillRect(area, background); });
    box.SetMaxWidth(220);
    box.show();
    box.Label()->setText(QStringLiteral("/dev/ttyUSB0"));
    ASSERT_TRUE(spinUntil([&] { return box.sizeHint().width() == 110; }));
    box.Label()->setText(port);
    ASSERT_TRUE(spinUntil([&] { return box.sizeHint().width() != 110; }));
    EXPECT_EQ(box.sizeHint().width(), 220);
    EXPECT_EQ(box.Label()->text(), port);
    box.resize(box.sizeHint());
    ASSERT_TRUE(spinUntil([&] { return box.Label()->width() == 220; }));
    // The label's text starts half an 'x' in from its frame.
    plain.resize(box.Label()->size());
    const QFontMetrics fm = plain.fontMetrics();
    const int room = plain.contentsRect().width() - fm.horizontalAdvance(u'x') / 2;
    const QString shown = fm.elidedText(port, Qt::ElideMiddle, room);
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("port0"))) << shown.toStdString();
    plain.setText(shown);
    const QImage want = labelPicture(&plain, background);
    const QImage got = labelPicture(box.Label(), Qt::magenta);
    EXPECT_EQ(differingPixels(want, got), 0);
}


// In a style the panel does not know, its bar may paint under it: the panel
// stays a label that paints over what lies behind it, as without a backdrop.
TEST(StatusPanel, InAnotherStyleABackdropChangesNothing)
{
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    TStatusPanel box(nullptr, 60);
    QLabel plain;
    for (QLabel* l : {box.Label(), &plain}) {
        l->setStyle(windows.get());
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setText(QStringLiteral(" Scanning 5.0-21.0 MHz"));
    }
    box.SetBackdrop(&box, [](QPainter& p, const QRect& area) { p.fillRect(area, Qt::darkCyan); });
    box.resize(140, 24);
    box.show();
    plain.resize(box.Label()->size());
    EXPECT_FALSE(box.Label()->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(labelPicture(box.Label(), Qt::magenta), labelPicture(&plain, Qt::magenta));
    // Back in the style it knows, the backdrop counts again.
    box.Label()->setStyle(nullptr);
    EXPECT_TRUE(box.Label()->testAttribute(Qt::WA_OpaquePaintEvent));
}

// The backdrop is asked for the window's area, with the painter in the
// window's coordinates, wherever in the window the panel lies.
TEST_F(Bar, TheBackdropPaintsInTheWindowsCoordinates)
{
    const int split = msg->mapTo(&window, QPoint(msg->width() / 2, 0)).x();
    msgBox->SetBackdrop(&window, [split](QPainter& p, const QRect& area) {
        p.fillRect(area & QRect(0, 0, split, 10000), Qt::darkCyan);
        p.fillRect(area & QRect(split, 0, 10000, 10000), Qt::darkYellow);
    });
    QApplication::processEvents();
    QImage picture(msg->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::magenta);
    msg->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const int middle = msg->width() / 2;
    EXPECT_EQ(picture.pixelColor(middle - 1, 2), QColor(Qt::darkCyan));
    EXPECT_EQ(picture.pixelColor(middle, 2), QColor(Qt::darkYellow));
    EXPECT_EQ(picture.pixelColor(msg->width() - 3, msg->height() - 3), QColor(Qt::darkYellow));
}
