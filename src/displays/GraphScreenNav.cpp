// The spectrum graph's mouse (arrow zones, readout, cursors), its threshold
// test, its picture, its text exports and the "Save as..." command.
#include "displays/DiagramPicture.h"
#include "platform/TextFormat.h"
#include "displays/GraphNavigation.h"
#include "displays/GraphScreen.h"
#include "displays/GraphThreshold.h"
#include "displays/SpectrumExport.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTimer>

#include <stdexcept>

namespace {


// The graph's cursors: 5 add a marker, 6 up, 7 down, 8 left, 9 right.
QCursor graphCursor(int n)
{
    // Made at the first call and kept. Pixmaps need a running GUI application, so they cannot be
    // built during static initialisation.
    static QCursor cursors[10];
    static bool made = false;
    if (!made) {
        made = true;
        auto arrow = [](int angle) {
            QPixmap pm(32, 32);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.translate(16, 16);
            // Qt turns clockwise on screen, so the upward arrow points right at 90 degrees and
            // left at 270.
            p.rotate(angle);
            // An arrow pointing up, its tip at the hot spot's top.
            const QPolygon shape({QPoint(0, -12), QPoint(8, -2), QPoint(3, -2), QPoint(3, 10),
                                  QPoint(-3, 10), QPoint(-3, -2), QPoint(-8, -2)});
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawPolygon(shape);
            return QCursor(pm, 16, 16);
        };
        cursors[6] = arrow(0);
        cursors[7] = arrow(180);
        cursors[8] = arrow(270);
        cursors[9] = arrow(90);
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the cursor.
            QPainter p(&pm);
            p.setPen(QPen(Qt::black, 3));
            p.drawLine(16, 4, 16, 28);
            p.drawLine(4, 16, 28, 16);
            p.setPen(QPen(Qt::white, 1));
            p.drawLine(16, 4, 16, 28);
            p.drawLine(4, 16, 28, 16);
            p.fillRect(QRect(18, 4, 9, 8), Qt::red); // a marker flag
        }
        cursors[5] = QCursor(pm, 16, 16);
    }
    // The range test guards the array; a number outside 5 to 9 gives the plain arrow.
    return n >= 5 && n <= 9 ? cursors[n] : QCursor(Qt::ArrowCursor);
}

} // namespace

void TGraphDisplay::setupNavigation()
{
    // Without tracking, Qt reports moves only while a button is held, and the readout would not
    // follow the free pointer.
    setMouseTracking(true);
    connect(ChangeBound, &QTimer::timeout, this, &TGraphDisplay::ChangeBoundTimer);
    ActionSaveAs->setEnabled(true);
    connect(ActionSaveAs, &QAction::triggered, this, &TGraphDisplay::ActionSaveAsExecute);
    if (PopupMenu1) {
        // Items the main window links to its own actions (LinkMenuItems).
        auto placeholder = [this](const char* menu, const char* name, const char* text, bool sep) {
            QMenu* m = PopupMenu1->findChild<QMenu*>(QString::fromLatin1(menu));
            if (!m)
                return;
            if (sep)
                m->addSeparator()->setObjectName(QStringLiteral("N1"));
            auto* a = new QAction(TranslateText(text), m);
            // LinkMenuItems finds the entries by these object names, so the two places have to
            // agree. Until it links them the entries stay disabled.
            a->setObjectName(QString::fromLatin1(name));
            a->setEnabled(false);
            m->addAction(a);
        };
        placeholder("N3", "N8", "Markers panel", true);
        placeholder("N7", "N15", "Chart", false);
        placeholder("N7", "N2", "Table", false);
    }
}

// Has to run after setupNavigation, which creates the entries. An entry that is not found or an
// action that is null is passed over without a message.
void TGraphDisplay::LinkMenuItems(QAction* showLabels, QAction* showChart, QAction* showTable)
{
    if (!PopupMenu1)
        return;
    auto link = [this](const char* name, QAction* target) {
        auto* item = PopupMenu1->findChild<QAction*>(QString::fromLatin1(name));
        if (!item || !target)
            return;
        // Copies the target's whole visible state to the menu entry. The pointers are captured by
        // value because the lambda outlives this call.
        auto sync = [item, target] {
            item->setText(GraphNav::MenuItemText(target->text()).trimmed());
            item->setIcon(target->icon());
            item->setEnabled(target->isEnabled());
            item->setVisible(target->isVisible());
            item->setCheckable(target->isCheckable());
            item->setChecked(target->isChecked());
        };
        // The changed signal reports only later changes, so the present state is copied once by
        // hand.
        sync();
        // With item as the context object, Qt drops the connection when the menu entry is
        // destroyed.
        connect(target, &QAction::changed, item, sync);
        // A click on the entry triggers the target, whose change comes back through sync. This
        // does not loop, because setChecked does not emit triggered.
        connect(item, &QAction::triggered, target, [target] { target->trigger(); });
    };
    link("N8", showLabels);
    link("N15", showChart);
    link("N2", showTable);
}

// ---- mouse -------------------------------------------------------------------

void TGraphDisplay::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    FormMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TGraphDisplay::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    FormMouseMove(e->modifiers(), pos.x(), pos.y());
}

void TGraphDisplay::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    FormMouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
}

void TGraphDisplay::zoneStep(int x, int y, bool repeat)
{
    // The step is worked out on a copy of both windows, so a result that is refused leaves the
    // graph's own values alone.
    GraphNav::Window w{FData.FFreqMin, FData.FFreqMax, FData.FLevelMin, FData.FLevelMax};
    const GraphNav::Zone zone = GraphNav::PressZone(x, y, width(), height());
    const GraphNav::StepResult r = GraphNav::ApplyZone(zone, repeat, w);
    // A level change is applied to this graph directly; the frequency window goes through
    // passOnWindow, which may hand it to the owner.
    if (r.levelChanged) {
        SetLevelWindow(w.lmin, w.lmax);
        update();
    }
    // A frequency window that has become too narrow is dropped. The levels are read from FData
    // again, so they include the change made above.
    if (GraphNav::WideEnough(w))
        passOnWindow(w.fmin, w.fmax, FData.FLevelMin, FData.FLevelMax);
}

void TGraphDisplay::passOnWindow(int fmin, int fmax, int lmin, int lmax)
{
    try {
        // The embedded copy keeps its own window; the main window's band
        // goes to the main copy.
        if (m_embedded && (fmin != FData.FFreqMin || fmax != FData.FFreqMax)) {
            FData.StoreFreqWindow(fmin, fmax);
            UpdateSweepX();
        }
        // With a callback the owner decides about the new band, and the main graph does not set it
        // here itself. Without one, the main graph applies the band when it differs; the embedded
        // copy has stored its own already.
        if (FOnBandChange)
            FOnBandChange(fmin, fmax, lmin, lmax);
        else if (!m_embedded && (fmin != FData.FFreqMin || fmax != FData.FFreqMax))
            SetFreqWindow(fmin, fmax);
    } catch (const std::exception& e) {
        // The timer stops before the message appears. A modal box keeps the event loop running,
        // and further repeats would bring up the same error again.
        ChangeBound->stop();
        showError(QString::fromUtf8(e.what()));
    }
    update();
}

void TGraphDisplay::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    // In add mode a press takes no step; the marker is placed by the release in FormMouseUp.
    if (button == Qt::RightButton || (ActionAddLabelMode && ActionAddLabelMode->isChecked()))
        return;
    // Kept for the timer, which repeats the step for the place of the press.
    FMouseDownX = x;
    FMouseDownY = y;
    zoneStep(x, y, false);
    // The first step is taken at once. The timer then waits the first interval, and
    // ChangeBoundTimer switches to the repeat interval for as long as the button is held.
    ChangeBound->setInterval(GraphNav::kFirstRepeatMs);
    ChangeBound->start();
}

void TGraphDisplay::ChangeBoundTimer()
{
    if (ChangeBound->interval() == GraphNav::kFirstRepeatMs)
        ChangeBound->setInterval(GraphNav::kRepeatMs);
    zoneStep(FMouseDownX, FMouseDownY, true);
}

void TGraphDisplay::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    // Comes first, so that every release ends the repeat, whatever the button or mode.
    ChangeBound->stop();
    if (!m_embedded && AddLabelMode()) {
        // Only a release inside the plot places a marker; elsewhere the add
        // mode stays on for the next click.
        const GraphFrame fr = Frame();
        const bool inside = x >= fr.m.L && x <= fr.W - fr.m.R && y >= fr.m.T && y <= fr.H - fr.m.B;
        if (inside && FLabels.CanAdd()) {
            // A click at the very edge of the plot may convert to an index beyond the window, so
            // the result is limited to it.
            const int f = std::clamp(XToFreqIndex(x), FData.FFreqMin, FData.FFreqMax);
            AddLabel(f, 0);
            // Add mode serves one marker at a time. When CanAdd refuses, this line is not reached
            // and the mode stays on.
            setAddLabelMode(false);
        }
    }
    FLabel->hide();
}

void TGraphDisplay::FormMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    // Moving the pointer ends the repeat, so holding a zone works only while the mouse rests.
    ChangeBound->stop();
    const GraphMargins m;
    const int W = width(), H = height();
    if (x < m.L || x >= W - m.R || y < m.T || y >= H - m.B) {
        // An empty readout also tells RefreshReadout that there is nothing to bring up to date.
        Label1->clear();
        return;
    }
    const int f = XToFreqIndex(x);
    const int level = ShownLevel(f);
    // When no text comes back, the former readout and its position are left standing together.
    if (const QString text = GraphNav::ReadoutText(f, level, ::LevelUnit, TextFormat::SystemDecimalSeparator());
        !text.isEmpty()) {
        Label1->setText(text);
        m_readoutPos = QPoint(x, y);
    }

    const bool addMode = ActionAddLabelMode && ActionAddLabelMode->isChecked();
    // The arrow zones set their cursor first and return. In add mode and in the embedded copy the
    // zones get no cursor of their own.
    if (!m_embedded && !addMode) {
        const GraphNav::Zone zone = GraphNav::CursorZone(x, y, W, H);
        if (zone != GraphNav::Zone::None) {
            setCursor(graphCursor(GraphNav::ZoneCursor(zone)));
            return;
        }
    }
    if (addMode)
        setCursor(graphCursor(5));
    else if (!m_embedded && FMarkers.empty())
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void TGraphDisplay::RefreshReadout()
{
    // Nothing shown: the user has not pointed at the graph, and nothing is
    // read out on his behalf.
    if (Label1->text().isEmpty())
        return;
    // Where the mouse is when it is over the graph, else where it last read.
    QPoint p = mapFromGlobal(QCursor::pos());
    if (!rect().contains(p))
        p = m_readoutPos;
    // Takes the same path as a real move, so after a resize the readout is cleared if the point no
    // longer lies in the plot.
    FormMouseMove(Qt::NoModifier, p.x(), p.y());
}

// ---- threshold test ------------------------------------------------------------

void TGraphDisplay::CheckThreshold(int thresholdDb)
{
    if (!FThresholdOn)
        return;
    // Only the visible frequency window is searched, so a peak outside it does not count and a
    // change of window can change the outcome.
    const int max = GraphThreshold::WindowMaximum(FData, FData.FFreqMin, FData.FFreqMax, drawAtten());
    GraphThreshold::LineFormat fmt;
    fmt.levelUnit = ::LevelUnit;
    fmt.decimalSeparator = TextFormat::SystemDecimalSeparator();
    fmt.dateSeparator = GraphThreshold::SystemDateSeparator();
    fmt.timeSeparator = GraphThreshold::SystemTimeSeparator();
    try {
        GraphThreshold::Check(max, thresholdDb, FBelowThreshold,
                              FClock ? FClock() : QDateTime::currentDateTime(), fmt, FTestReport);
    } catch (const std::exception& e) {
        // A protocol that cannot be written ends the test, reported once.
        FThresholdOn = false;
        showError(QString::fromUtf8(e.what()));
    }
}

// ---- picture ---------------------------------------------------------------------

QImage TGraphDisplay::Picture()
{
    // The picture has the size of the widget at this moment, so a larger window gives a larger
    // image.
    QImage img(size(), QImage::Format_RGB32);
    img.fill(FBgColor);
    // The picture has no gradient background, and painting it must not count
    // as painting the window's sweep bar.
    const QColor top = FGradientTop, bottom = FGradientBottom;
    const int sweepPainted = m_sweepPainted;
    FGradientTop = FGradientBottom = QColor();
    {
        QPainter p(&img);
        DrawGraph(p, rect());
        const ExportHeaderInfo info = FHeaderInfo ? FHeaderInfo() : ExportHeaderInfo{};
        QString caption;
        // The title is optional. With "Page" the caption begins "Page     Device:", while without
        // a title it starts with the four spaces alone.
        if (!info.pageTitle.isEmpty())
            caption = info.pageTitle + u' ';
        caption += QStringLiteral("    ") + TranslateText("Device:") + u' ' + info.deviceType
                   + QStringLiteral(". ") + info.serial + QStringLiteral("    ")
                   + TranslateText("TV system:") + u' ' + info.tvSystem.trimmed();
        p.setFont(m_font);
        p.setPen(FScaleFontColor);
        const QFontMetrics fm(m_font, this);
        const int w = fm.horizontalAdvance(caption), h = fm.height();
        // Centred on the widget, with its lower edge at the top margin: a caption 300 wide in a
        // picture 800 wide starts at 400 - 150 = 250. TextDontClip keeps text that overruns the
        // box.
        p.drawText(QRect(width() / 2 - w / 2, GraphMargins{}.T - h, w, h),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, caption);
    }
    FGradientTop = top;
    FGradientBottom = bottom;
    m_sweepPainted = sweepPainted;
    return img;
}

bool TGraphDisplay::SaveAsBitmap(const QString& fileName)
{
    const QString error = DiagramPicture::SaveBmp(Picture(), fileName);
    if (error.isEmpty())
        return true;
    showError(error);
    return false;
}

// ---- exports ----------------------------------------------------------------------

SpectrumExportContext TGraphDisplay::ExportContext() const
{
    // Collected anew for each export, so clock, attenuation and unit are those of the moment.
    // Without FHeaderInfo the header fields keep their defaults.
    SpectrumExportContext c;
    c.title = ApplicationTitle;
    c.now = FClock ? FClock() : QDateTime::currentDateTime();
    if (FHeaderInfo)
        c.info = FHeaderInfo();
    c.attenuation = drawAtten();
    c.levelUnit = ::LevelUnit;
    c.loggerVariant = m_embedded;
    c.decimalSeparator = TextFormat::SystemDecimalSeparator();
    c.timeSeparator = GraphThreshold::SystemTimeSeparator();
    return c;
}

void TGraphDisplay::showError(const QString& text)
{
    // The hook replaces both the beep and the modal box, so with it set no dialog opens here.
    if (FErrorBox) {
        FErrorBox(text);
        return;
    }
    QApplication::beep();
    QMessageBox::critical(this, ApplicationTitle, text);
}

bool TGraphDisplay::writeExport(const QString& fileName, const QByteArray& bytes)
{
    // WriteWholeFile returns its error as text, and an empty text means success, the same
    // convention that SaveBmp follows.
    const QString error = SpectrumExport::WriteWholeFile(fileName, bytes);
    if (error.isEmpty())
        return true;
    showError(error);
    return false;
}

bool TGraphDisplay::ExportText(const QString& fileName)
{
    // The whole text is built in memory before writeExport is entered, so an exception while
    // building leaves the target file untouched.
    return writeExport(fileName, SpectrumExport::BuildText(FData, ExportContext()));
}

bool TGraphDisplay::ExportCsv(const QString& fileName)
{
    return writeExport(fileName, SpectrumExport::BuildCsv(FData, ExportContext()));
}

bool TGraphDisplay::ExportTabText(const QString& fileName)
{
    return writeExport(fileName, SpectrumExport::BuildTabText(FData, ExportContext()));
}

void TGraphDisplay::ActionSaveAsExecute()
{
    // The file question comes from the owner; without that callback the command does nothing.
    if (!FAskSaveFile)
        return;
    const std::optional<SaveChoice> choice =
        FAskSaveFile(TranslateText("Save"), TranslateText("Filter, spektr"));
    // No value means that no file was chosen.
    if (!choice)
        return;
    // The chosen mask decides the format, not the suffix of the name: "a.csv" chosen under *.txt
    // is written as text. Any other mask writes nothing.
    if (choice->mask == u"*.txt")
        ExportText(choice->fileName);
    else if (choice->mask == u"*.csv")
        ExportCsv(choice->fileName);
    else if (choice->mask == u"*.bmp")
        SaveAsBitmap(choice->fileName);
}
