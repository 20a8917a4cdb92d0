#include "displays/GraphScreen.h"
#include "displays/DisplayTexts.h"
#include "displays/FontMeasures.h"

#include "displays/ChannelTable.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStaticText>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {



// One device pixel per logical pixel, rounded down, so lines stay sharp at
// fractional device pixel ratios. Flat caps leave out a line's end point,
// as the layout's line ends are meant.
QPen sharpPen(const QColor& c, qreal dpr)
{
    QPen pen(c);
    pen.setCosmetic(true);
    pen.setWidthF(std::max<qreal>(1.0, std::floor(dpr)));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Axis-parallel lines given as the pen draws them (flat caps: the end point
// left out). At one device pixel per logical pixel they are filled as
// rectangles, pixel for pixel the same and many times faster than stroking;
// at other ratios the sharp pen draws them.
void drawAxisLines(QPainter& p, const std::vector<QLine>& lines, const QColor& c, qreal dpr)
{
    if (dpr != 1.0) {
        p.setPen(sharpPen(c, dpr));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        return;
    }
    for (const QLine& l : lines) {
        if (l.x1() == l.x2()) {
            const int h = std::abs(l.y2() - l.y1());
            if (h > 0)
                p.fillRect(QRect(l.x1(), l.y1() < l.y2() ? l.y1() : l.y2() + 1, 1, h), c);
        } else if (l.y1() == l.y2()) {
            const int w = std::abs(l.x2() - l.x1());
            if (w > 0)
                p.fillRect(QRect(l.x1() < l.x2() ? l.x1() : l.x2() + 1, l.y1(), w, 1), c);
        } else {
            p.setPen(sharpPen(c, dpr));
            p.drawLine(l);
        }
    }
}

// A text's rectangle with room for glyphs that reach sideways past their advance.
bool touches(const QRect& r, const QRect& dirty)
{
    return r.adjusted(-2, 0, 2, 0).intersects(dirty);
}

} // namespace

TGraphDisplay::TGraphDisplay(QWidget* parent, DisplayDeviceLink device, bool embedded)
    : QWidget(parent), m_device(std::move(device)), m_embedded(embedded),
      m_table(&FreqAndChannTable())
{
    if (!m_device.hasSpectrumLink())
        throw std::invalid_argument(
            TranslateText("The interface to the device is not specified").toStdString());
    setObjectName(embedded ? QStringLiteral("GraphDisplayEmbedded") : QStringLiteral("GraphDisplay"));
    setMinimumHeight(200);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(scaleFont());
    buildComponents();
    setupNavigation();
    SetScaleFontColor(FScaleFontColor);
    FData.StoreFreqWindow(Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax);
    FData.SetLevelWindow(::LevelScaleMin, ::LevelScaleMax);
    UpdateSweepX();
}

TGraphDisplay::~TGraphDisplay() = default;

void TGraphDisplay::buildComponents()
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->move(GraphMargins{}.L + 40, 3);
    Label1->resize(480, 15);

    FLabel = new QLabel(QStringLiteral("999.250"), this);
    FLabel->setObjectName(QStringLiteral("FLabel"));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->resize(43, 14);
    FLabel->setStyleSheet(QStringLiteral("color: white"));
    FLabel->hide();

    Markers = new QLabel(this);
    Markers->setObjectName(QStringLiteral("Markers"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAttribute(Qt::WA_TranslucentBackground);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    GraphToolsBar = new QToolBar(Panel1);
    GraphToolsBar->setObjectName(QStringLiteral("GraphToolsBar"));
    GraphToolsBar->setOrientation(Qt::Vertical);
    GraphToolsBar->setVisible(!m_embedded);
    Panel1->hide(); // the tool bar is not shown in either copy

    ForceOnLabelsListChange = new QToolButton(this);
    ForceOnLabelsListChange->setObjectName(QStringLiteral("ForceOnLabelsListChange"));
    ForceOnLabelsListChange->hide();

    Actions = new TActionList(this);
    auto action = [this](const char* name, const char* text, const QKeySequence& key) {
        TAction* a = Actions->add(QString::fromLatin1(name), TranslateText(text));
        a->setToolTip(TranslateText(text));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        a->setEnabled(false); // enabled by the update rules below
        addAction(a);
        return a;
    };
    ActionDeleteLabel = action("ActionDeleteLabel", "Delete a marker", QKeySequence(Qt::Key_Delete));
    ActionAddLabelMode = action("ActionAddLabelMode", "Add a marker", QKeySequence(Qt::Key_F10));
    ActionSaveAs = action("ActionSaveAs", "Save as...", {});
    ActionSaveLabelsAs = action("ActionSaveLabelsAs", "Save markers", {});
    ActionLoadLabels = action("ActionLoadLabels", "Load markers...", {});
    ActionESCaddLable = action("ActionESCaddLable", "ActionESCaddLable", QKeySequence(Qt::Key_F12));
    // Shown in no menu or tool bar; a hidden QAction would be disabled, and
    // its shortcuts with it.
    ActionESCaddLable->setShortcuts({QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Escape)});
    ActionAddLabelMode->setCheckable(true);
    if (!m_embedded) {
        ActionAddLabelMode->OnUpdate = [this](TAction* a) { a->setEnabled(FLabels.CanAdd()); };
        ActionAddLabelMode->OnExecute = [this](TAction* a) {
            if (FLabels.Count() > MarkerModel::kMaxMarkers - 1)
                return;
            setAddLabelMode(!a->isChecked());
        };
        ActionESCaddLable->setEnabled(true);
        ActionESCaddLable->OnExecute = [this](TAction*) { setAddLabelMode(false); };
        ActionDeleteLabel->OnUpdate = [this](TAction* a) { a->setEnabled(FLabels.HasSelection()); };
        ActionDeleteLabel->OnExecute = [this](TAction*) {
            if (FLabels.DeleteSelected() == 0)
                return;
            labelsChanged();
            InvalidatePlot();
            updateMarkerActions();
        };
        ActionLoadLabels->OnUpdate = [this](TAction* a) { a->setEnabled(FLabels.CanAdd()); };
        ActionLoadLabels->OnExecute = [this](TAction*) {
            const QString path = chooseFile(TranslateText("Loading of a set of markers"), false);
            if (!path.isEmpty())
                LoadLabelsFromFile(path);
        };
        ActionSaveLabelsAs->setEnabled(true);
        ActionSaveLabelsAs->OnExecute = [this](TAction*) {
            const QString path = chooseFile(TranslateText("Saving markers"), true);
            if (!path.isEmpty())
                SaveLabelsToFile(path);
        };
        connect(&FLabels, &MarkerModel::markersChanged, this, &TGraphDisplay::syncFlags);
        connect(&FLabels, &MarkerModel::selectionChanged, this, &TGraphDisplay::syncSelection);
    }
    GraphToolsBar->addAction(ActionAddLabelMode);
    GraphToolsBar->addAction(ActionDeleteLabel);

    if (!m_embedded) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        QMenu* n3 = PopupMenu1->addMenu(TranslateText("Markers"));
        n3->setObjectName(QStringLiteral("N3"));
        n3->addAction(ActionAddLabelMode);
        n3->addAction(ActionDeleteLabel);
        n3->addSeparator();
        n3->addAction(ActionLoadLabels);
        n3->addAction(ActionSaveLabelsAs);
        Actions->watchMenu(PopupMenu1);
        PopupMenu1->addSeparator();
        QMenu* n7 = PopupMenu1->addMenu(TranslateText("Report"));
        n7->setObjectName(QStringLiteral("N7"));
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(ActionSaveAs);
    }

    ChangeBound = new QTimer(this);
    ChangeBound->setObjectName(QStringLiteral("ChangeBound"));
    ChangeBound->setInterval(1000);
    updateMarkerActions();
}

// ---- window operations -------------------------------------------------

void TGraphDisplay::SetFreqWindow(int from, int to)
{
    if (!SpectrumModel::ClampFreqWindow(from, to))
        throw std::invalid_argument(TranslateText("Incorrect borders of scanning").toStdString());
    m_device.setScanRange(static_cast<float>(from) / 8.0f, static_cast<float>(to) / 8.0f);
    FData.StoreFreqWindow(from, to);
    UpdateSweepX();
    PlaceLabels();
    update();
}

void TGraphDisplay::SetLevelWindow(int min, int max)
{
    FData.SetLevelWindow(min, max);
}

void TGraphDisplay::SetLevelMin(int v)
{
    SetLevelWindow(v, FData.FLevelMax);
    update();
}

void TGraphDisplay::SetLevelMax(int v)
{
    SetLevelWindow(FData.FLevelMin, v);
    update();
}

void TGraphDisplay::ClearSpectrum()
{
    FData.ClearSpectrum(::LevelUnit);
}

void TGraphDisplay::LoadStoredSpectrum(const std::uint16_t* levels, int startMHz, int count,
                                       int attIndex, const QDateTime& when)
{
    const SpectrumModel::Range r = FData.LoadStoredSpectrum(levels, startMHz, count, attIndex, when);
    InvalidateRange(r.from, r.to);
}

void TGraphDisplay::UpdateSweepX()
{
    if (m_embedded)
        FSweepX = GraphMargins{}.L;
    else
        FSweepX = FData.SweepX(m_device.scanNext(), width(), GraphMargins{});
}

QRect TGraphDisplay::RangeRect(int from, int to) const
{
    const GraphMargins m;
    const int x1 = FreqIndexToX(from) - 5;
    const int x2 = FreqIndexToX(to) + 5;
    return QRect(QPoint(std::min(x1, x2), m.T), QPoint(std::max(x1, x2), height() - m.B + 5));
}

QRect TGraphDisplay::LabelStripRect() const
{
    // The rows of the sweep bar under the plot, only where the bar changed
    // since it was last painted: nothing when it has not moved.
    const GraphMargins m;
    const int lo = std::min(m_sweepPainted, FSweepX), hi = std::max(m_sweepPainted, FSweepX);
    if (lo == hi)
        return {};
    return QRect(QPoint(std::max(m.L, lo - 1), height() - m.B),
                 QPoint(std::min(width() - m.R, hi + 1), height() - m.B + 3));
}

void TGraphDisplay::LiveBlockStored(int from, int to)
{
    FData.MarkLive();
    // Only the block's strip and the moved end of the sweep bar.
    InvalidateRange(from, to);
    InvalidateLabelStrip();
}

void TGraphDisplay::InvalidateRange(int from, int to)
{
    update(RangeRect(from, to));
}

void TGraphDisplay::InvalidateLabelStrip()
{
    if (const QRect r = LabelStripRect(); !r.isEmpty())
        update(r);
}

void TGraphDisplay::InvalidatePlot()
{
    update(Frame().plotRect());
}

void TGraphDisplay::SetBackgroundColor(const QColor& c)
{
    FBgColor = c;
    update();
}

void TGraphDisplay::SetScaleFontColor(const QColor& c)
{
    FScaleFontColor = c;
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, c);
    Label1->setPalette(pal);
    update();
}

int TGraphDisplay::XToFreqIndex(int x) const
{
    return FData.XToFreqIndex(x, width(), GraphMargins{});
}

int TGraphDisplay::FreqIndexToX(int f) const
{
    return FData.FreqIndexToX(f, width(), GraphMargins{});
}

const QFont& TGraphDisplay::scaleFont()
{
    if (m_fontName != UIFontName || m_font.family().isEmpty()) {
        m_staticTexts.clear();
        m_fontName = UIFontName;
        m_font = QFont(UIFontName.isEmpty() ? QStringLiteral("Tahoma") : UIFontName, 9);
        m_font.setStyleHint(QFont::SansSerif);
    }
    return m_font;
}

// ---- painting -----------------------------------------------------------

GraphFrame TGraphDisplay::Frame() const
{
    GraphFrame f;
    f.W = width();
    f.H = height();
    return f;
}

bool TGraphDisplay::chanNamesOn() const
{
    return FChanNamesSource ? FChanNamesSource() : FChanNamesOn;
}

int TGraphDisplay::drawAtten() const
{
    // A stored page holds its levels with the attenuator already included;
    // a measurement file's levels were measured at the file's attenuation.
    if (m_embedded || FData.FStoredDbuV)
        return 0;
    if (FData.FFileAtten)
        return *FData.FFileAtten;
    return m_device.dataAtten();
}

TGraphDisplay::LayoutKey TGraphDisplay::currentKey() const
{
    return {width(), height(), FData.FFreqMin, FData.FFreqMax, FData.FLevelMin, FData.FLevelMax,
            FData.FGridDivs, ::LevelUnit, LevelUnitText(::LevelUnit), TxtMHz.text(),
            TextFormat::SystemDecimalSeparator(),
            chanNamesOn(), m_table, m_table ? m_table->Revision() : 0, m_fontName};
}

const GraphLayout& TGraphDisplay::Layout()
{
    scaleFont();
    LayoutKey key = currentKey();
    if (!m_layoutValid || !(key == m_layoutKey)) {
        GraphLayoutInput in;
        in.frame = Frame();
        in.freqMin = key.fmin;
        in.freqMax = key.fmax;
        in.levelMin = key.lmin;
        in.levelMax = key.lmax;
        in.gridDivs = key.divs;
        in.levelUnit = key.unit;
        in.unitText = key.unitText;
        in.mhzText = key.mhzText;
        in.decimalSeparator = key.sep;
        in.chanNamesOn = key.names;
        in.table = key.table;
        // The level labels of a wide face get a smaller size of it.
        m_labelFont = FitFont(m_font, WidestLevelLabel(key.unit), LevelLabelRoom(GraphMargins{}), this);
        const TextMetrics labelMetrics = MetricsOf(QFontMetrics(m_labelFont, this));
        in.labelMetrics = &labelMetrics;
        m_layout = ComputeGraphLayout(in, MetricsOf(QFontMetrics(m_font, this)));
        m_layoutKey = std::move(key);
        m_layoutValid = true;
    }
    return m_layout;
}

void TGraphDisplay::DrawGraph(QPainter& p, const QRect& dirtyIn)
{
    const GraphFrame fr = Frame();
    const QRect all = rect();
    const QRect dirty = dirtyIn.intersected(all);
    if (dirty.isEmpty())
        return;
    const GraphLayout& lay = Layout();
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int L = fr.m.L, R = fr.m.R, T = fr.m.T, B = fr.m.B, W = fr.W, H = fr.H;

    p.save();
    if (dirty != all)
        p.setClipRect(dirty, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(m_font);

    // Window background around the plot (the plot gets its own fill).
    QBrush bg(FBgColor);
    if (FGradientTop.isValid() && FGradientBottom.isValid()) {
        QLinearGradient grad(0, 0, 0, H);
        grad.setColorAt(0, FGradientTop);
        grad.setColorAt(1, FGradientBottom);
        bg = QBrush(grad);
    }
    const QRect plot = lay.valid ? lay.plot : QRect();
    if (plot.isEmpty()) {
        p.fillRect(dirty, bg);
    } else {
        const QRect parts[] = {QRect(0, 0, W, T), QRect(0, T, L, plot.height()),
                               QRect(plot.right() + 1, T, W - plot.right() - 1, plot.height()),
                               QRect(0, plot.bottom() + 1, W, H - plot.bottom() - 1)};
        for (const QRect& r : parts)
            if (const QRect d = r.intersected(dirty); !d.isEmpty())
                p.fillRect(d, bg);
    }

    if (lay.valid) {
        p.fillRect(plot.intersected(dirty), SpectrumPlotColor);
        const int dx0 = dirty.left(), dx1 = dirty.right();

        // Grid (lines are collected and drawn in one call per colour).
        std::vector<QLine>& lines = m_lines;
        lines.clear();
        for (const VLine& l : lay.vGrid)
            if (l.x >= dx0 && l.x <= dx1)
                lines.emplace_back(l.x, l.y1, l.x, l.y2 + 1);
        for (const HLine& l : lay.hGrid) {
            if (l.y < dirty.top() || l.y > dirty.bottom())
                continue;
            const int x1 = std::max(l.x1, dx0), x2 = std::min(l.x2, dx1);
            if (x1 <= x2)
                lines.emplace_back(x1, l.y, x2 + 1, l.y);
        }
        drawAxisLines(p, lines, FGridColor, dpr);
        // Plot frame: a closed outline, each side ending where the next starts.
        const int xr = W - R, yb = H - B - 1;
        lines.clear();
        lines.emplace_back(L, T, xr, T);
        lines.emplace_back(xr, T, xr, yb);
        lines.emplace_back(xr, yb, L, yb);
        lines.emplace_back(L, yb, L, T);
        drawAxisLines(p, lines, FGridColor2, dpr);

        // Level axis and ticks.
        if (dx0 <= L) {
            lines.clear();
            lines.emplace_back(L, T, L, H - B);
            lines.emplace_back(L - 1, T, L - 1, H - B);
            for (const HLine& t : lay.levelTicks)
                if (t.y >= dirty.top() && t.y <= dirty.bottom())
                    lines.emplace_back(t.x1, t.y, t.x2 + 1, t.y);
            drawAxisLines(p, lines, FScaleColor2, dpr);
        }

        // Texts of the level scale.
        p.setPen(FScaleFontColor);
        auto text = [&](const TextItem& t) {
            if (!t.text.isEmpty() && touches(t.rect, dirty))
                drawTextItem(p, t);
        };
        text(lay.unitCaption);
        for (const TextItem& t : lay.levelLabels)
            text(t);

        // Sweep bar; remembered as painted once the columns where it changed are done.
        if (FSweepX > L)
            p.fillRect(QRect(L, H - B, FSweepX - L, 4).intersected(dirty), QColor(192, 192, 192));
        if (dirty.top() <= H - B + 3 && dirty.bottom() >= H - B
            && dirty.left() <= std::min(m_sweepPainted, FSweepX)
            && dirty.right() >= std::max(m_sweepPainted, FSweepX) - 1)
            m_sweepPainted = FSweepX;

        // Frequency axis, ticks and labels.
        lines.clear();
        lines.emplace_back(std::max(L, dx0), H - B, std::min(W - R, dx1 + 1), H - B);
        for (const VLine& t : lay.freqTicks)
            if (t.x >= dx0 && t.x <= dx1)
                lines.emplace_back(t.x, t.y1, t.x, t.y2 + 1);
        drawAxisLines(p, lines, FScaleColor, dpr);
        p.setPen(FScaleFontColor);
        text(lay.mhzCaption);
        for (const TextItem& t : lay.freqLabels)
            text(t);

        // The curve: the points whose segments reach the dirty columns.
        if (dirty.intersects(plot)) {
            int jFrom = 0, jTo = 0;
            CurveRangeForColumns(FData, fr, dx0, dx1, jFrom, jTo);
            const int add = 10 * drawAtten() + (FData.FStoredDbuV ? 0 : GraphLevelOffset());
            CurvePoints(FData, fr, add, jFrom, jTo, m_points);
            p.setPen(sharpPen(FLineColor, dpr));
            p.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
        }

        // Channel-name strip.
        for (const StripBand& b : lay.strip) {
            if (!touches(b.rect, dirty))
                continue;
            const QColor c = b.odd ? QColor(0, 0, 128) : QColor(128, 128, 128);
            p.fillRect(b.rect, c);
            if (!b.name.text.isEmpty()) {
                p.setPen(Qt::white);
                drawTextItem(p, b.name);
            }
        }

        p.setFont(m_font);
        drawMarkers(p, fr, MetricsOf(QFontMetrics(m_font, this)));
    }

    // Two-tone window frame.
    if (!QRect(5, 5, W - 10, H - 10).contains(dirty)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(sharpPen(palette().color(QPalette::Light), dpr));
        p.drawRoundedRect(QRect(3, 3, W - 7, H - 7), 3, 3);
        p.setPen(sharpPen(palette().color(QPalette::Dark), dpr));
        p.drawRoundedRect(QRect(2, 2, W - 5, H - 5), 3, 3);
    }
    p.restore();
}

void TGraphDisplay::drawTextItem(QPainter& p, const TextItem& t)
{
    // The scale texts are laid out once and kept: a strip repaint draws a few
    // of them at a time, and laying a text out costs more than drawing it.
    const QFont& font = t.labelFont ? m_labelFont : m_font;
    const QString key = t.labelFont ? QString::number(m_labelFont.pixelSize()) + u'\n' + t.text : t.text;
    auto it = m_staticTexts.find(key);
    if (it == m_staticTexts.end()) {
        if (m_staticTexts.size() > 512)
            m_staticTexts.clear();
        QStaticText st(t.text);
        st.setTextFormat(Qt::PlainText);
        st.prepare(QTransform(), font);
        it = m_staticTexts.insert(key, st);
    }
    if (p.font() != font)
        p.setFont(font);
    const QSizeF size = it->size();
    qreal x = t.rect.left();
    if (t.align & Qt::AlignRight)
        x = t.rect.left() + t.rect.width() - size.width();
    else if (t.align & Qt::AlignHCenter)
        x = t.rect.left() + (t.rect.width() - size.width()) / 2;
    qreal y = t.rect.top();
    if (t.align & Qt::AlignVCenter)
        y = t.rect.top() + std::floor((t.rect.height() - size.height()) / 2);
    p.drawStaticText(QPointF(x, y), *it);
}

MarkerPlacement TGraphDisplay::placeMarker(std::size_t row, const TextMetrics& tm) const
{
    const GraphMarker& mk = FMarkers[row];
    MarkerPlaceInput in;
    in.freqIndex = mk.freqIndex;
    in.number = mk.number;
    in.row = static_cast<int>(row);
    in.currentTop = mk.flagTop;
    in.att = drawAtten();
    if (const Marker* m = FLabels.Find(mk.id))
        in.shownLevel = LabelLevel(*m);
    in.levelUnit = ::LevelUnit;
    in.unitText = LevelUnitText(::LevelUnit);
    in.mhzText = TxtMHz.text();
    in.decimalSeparator =
        TextFormat::SystemDecimalSeparator();
    return PlaceMarker(FData, Frame(), in, tm);
}

void TGraphDisplay::drawMarkers(QPainter& p, const GraphFrame& /*fr*/, const TextMetrics& tm)
{
    if (m_embedded || !FMarkersShown || FMarkers.empty())
        return;
    const QColor inverse(255 - SpectrumPlotColor.red(), 255 - SpectrumPlotColor.green(),
                         255 - SpectrumPlotColor.blue());
    bool moved = false;
    for (std::size_t r = 0; r < FMarkers.size(); ++r) {
        GraphMarker& mk = FMarkers[r];
        const MarkerPlacement pl = placeMarker(r, tm);
        moved |= mk.flagLeft != pl.flagLeft || mk.flagTop != pl.flagTop;
        mk.flagLeft = pl.flagLeft;
        mk.flagTop = pl.flagTop;
        mk.hint = pl.hint;
        if (!pl.inside)
            continue;
        if (pl.inverseColour && mk.selected && FLabel->isVisible())
            continue;
        const QString number = QString::number(mk.number);
        p.setPen(pl.inverseColour ? inverse : FMarkerNumberColor);
        p.drawText(QRect(pl.numberPos, QSize(tm.width(number), tm.height(number))),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, number);
    }
    // The flags follow the curve; they are moved once this paint is over.
    if (moved && !m_flagMoveQueued) {
        m_flagMoveQueued = true;
        QMetaObject::invokeMethod(this, [this] { moveFlags(); }, Qt::QueuedConnection);
    }
}

void TGraphDisplay::paintEvent(QPaintEvent* e)
{
    // Each rectangle of the region by itself: a block's strip and the sweep
    // bar strip together would otherwise repaint the whole plot.
    QPainter p(this);
    for (const QRect& r : e->region())
        DrawGraph(p, r);
}

void TGraphDisplay::resizeEvent(QResizeEvent* e)
{
    if (e)
        QWidget::resizeEvent(e);
    const GraphMargins m;
    if (RoundCorners) {
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 3, 3);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    for (GraphMarker& mk : FMarkers)
        mk.flagTop = height() - m.B - 3;
    PlaceLabels();
    Markers->move(width() - Markers->width() - 40, Markers->y());
    Panel1->move(width() - m.R + 1, m.T);
    SetLevelWindow(FData.FLevelMin, FData.FLevelMax);
    UpdateSweepX();
    update();
}

void TGraphDisplay::contextMenuEvent(QContextMenuEvent* e)
{
    if (PopupMenu1)
        PopupMenu1->popup(e->globalPos());
}

// ---- markers -------------------------------------------------------------

namespace {

// The add-marker cursor: a small flag over a cross, hot spot at the cross.
QCursor addMarkerCursor()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(15, 4, 15, 26);
    p.drawLine(4, 15, 26, 15);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(15, 4, 15, 26);
    p.drawLine(4, 15, 26, 15);
    const QPoint tri[] = {QPoint(17, 2), QPoint(27, 2), QPoint(22, 10)};
    p.setBrush(QColor(255, 255, 0));
    p.setPen(QColor(255, 0, 255));
    p.drawPolygon(tri, 3);
    p.end();
    return QCursor(pm, 15, 15);
}

} // namespace

TFLabel::TFLabel(TGraphDisplay* graph, int markerId)
    : QWidget(graph), m_graph(graph), m_id(markerId)
{
    setObjectName(QStringLiteral("TFLabel"));
    resize(9, 8);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

int TFLabel::FFreqIndex() const
{
    const Marker* m = m_graph->FLabels.Find(m_id);
    return m ? m->freqIndex : 0;
}

bool TFLabel::FSelected() const
{
    const Marker* m = m_graph->FLabels.Find(m_id);
    return m && m->selected;
}

int TFLabel::GetLevel() const
{
    return m_graph->FData.LevelAt(FFreqIndex());
}

bool TFLabel::PointsUp(int levelDbuV, int levelMin, int levelMax)
{
    return levelDbuV >= levelMax || levelDbuV > levelMax - (levelMax - levelMin) / 13;
}

void TFLabel::paintEvent(QPaintEvent*)
{
    const GraphFrame fr = m_graph->Frame();
    // Only inside the plot.
    if (x() < fr.m.L + 4 || x() > fr.W - fr.m.R - 4)
        return;
    const int lv = GetLevel() + m_graph->GraphLevelOffset() + 10 * m_graph->DataAttenuation();
    const bool up = PointsUp(lv, m_graph->FData.FLevelMin, m_graph->FData.FLevelMax);
    const bool sel = FSelected();
    const QColor fill = sel ? QColor(255, 255, 0) : QColor(255, 0, 0);
    const QColor outline = sel ? QColor(255, 0, 255) : QColor(128, 0, 0);
    const int w = width(), h = height(), c = w / 2;
    QPainter p(this);
    p.setPen(fill);
    if (!up) {
        for (int i = 1; i < h && i < c; ++i) {
            p.drawLine(i, 0, c, h - i);
            p.drawLine(w - i, 0, c, h - i);
        }
        p.drawLine(1, 1, w + 1, 1);
        p.drawLine(2, 2, w + 2, 2);
        p.setPen(outline);
        const QPoint o[] = {QPoint(0, 0), QPoint(w - 1, 0), QPoint(c, h - 1)};
        p.drawPolygon(o, 3);
        p.drawLine(c, h - 1, c, h - 2);
    } else {
        for (int i = 1; i < h && i < c; ++i) {
            p.drawLine(i, h, c, i);
            p.drawLine(w - i, h, c, i);
        }
        p.drawLine(1, h - 1, w + 1, h - 2);
        p.drawLine(2, h - 2, w + 2, h - 3);
        p.setPen(outline);
        const QPoint o[] = {QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(c, 0)};
        p.drawPolygon(o, 3);
        p.drawLine(c, 0, c, 2);
    }
}

void TFLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    m_pressed = true;
    m_moved = false;
    if (OnMouseDown)
        OnMouseDown(this, e->modifiers());
}

void TFLabel::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    // The flag's centre follows the pointer.
    int newLeft = e->position().toPoint().x() + x() - width() / 2;
    if (FOnTrack)
        FOnTrack(this, x(), newLeft);
    if (newLeft != x()) {
        m_moved = true;
        move(newLeft, y());
    }
}

void TFLabel::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pressed || e->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (OnMouseUp)
        OnMouseUp(this, m_moved);
}

TFLabel* TGraphDisplay::FlagOf(int markerId) const
{
    const auto it = m_flags.find(markerId);
    return it == m_flags.end() ? nullptr : it->second;
}

std::vector<TFLabel*> TGraphDisplay::Flags() const
{
    std::vector<TFLabel*> out;
    for (const Marker& m : FLabels.Markers())
        if (TFLabel* f = FlagOf(m.id))
            out.push_back(f);
    return out;
}

void TGraphDisplay::AddLabel(int freqIndex, int number)
{
    if (!HasLabelList())
        return;
    FLabels.Add(freqIndex, number);
    labelsChanged();
    ShowLabels(FLabelsPanelVisible ? FLabelsPanelVisible() : true);
    InvalidatePlot();
    updateMarkerActions();
}

void TGraphDisplay::labelsChanged()
{
    if (FOnLabelsChange)
        FOnLabelsChange(this);
}

void TGraphDisplay::syncFlags()
{
    // Flags of markers that are gone go; new markers get their flag.
    const GraphMargins m;
    for (auto it = m_flags.begin(); it != m_flags.end();) {
        if (!FLabels.Find(it->first)) {
            if (m_draggingId == it->first)
                m_draggingId = 0;
            delete it->second;
            it = m_flags.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<GraphMarker> placed;
    placed.reserve(FLabels.Markers().size());
    for (const Marker& mk : FLabels.Markers()) {
        GraphMarker g;
        g.id = mk.id;
        g.freqIndex = mk.freqIndex;
        g.number = mk.number;
        g.selected = mk.selected;
        g.flagTop = height() - m.B - 3;
        for (const GraphMarker& old : FMarkers)
            if (old.id == mk.id) {
                g.flagTop = old.flagTop;
                g.flagLeft = old.flagLeft;
                g.hint = old.hint;
            }
        placed.push_back(g);
        if (!FlagOf(mk.id)) {
            auto* flag = new TFLabel(this, mk.id);
            flag->OnMouseUp = [this](TFLabel* f, bool moved) { EndLabelTracking(f, moved); };
            flag->FOnTrack = [this](TFLabel* f, int oldLeft, int& newLeft) {
                TrackLabel(f, oldLeft, newLeft);
            };
            flag->OnMouseDown = [this](TFLabel* f, Qt::KeyboardModifiers mods) {
                LabelsMouseDown(f, mods);
            };
            flag->move(FreqIndexToX(mk.freqIndex) - flag->width() / 2, height() - m.B - 3);
            flag->setVisible(FMarkersShown);
            m_flags.emplace(mk.id, flag);
        }
    }
    FMarkers = std::move(placed);
    PlaceLabels();
    InvalidatePlot();
    updateMarkerActions();
}

void TGraphDisplay::syncSelection()
{
    for (GraphMarker& g : FMarkers)
        if (const Marker* mk = FLabels.Find(g.id))
            g.selected = mk->selected;
    for (const auto& [id, flag] : m_flags)
        flag->update();
    InvalidatePlot();
    updateMarkerActions();
}

void TGraphDisplay::PlaceLabels()
{
    if (FMarkers.empty())
        return;
    scaleFont();
    const TextMetrics tm = MetricsOf(QFontMetrics(m_font, this));
    for (std::size_t r = 0; r < FMarkers.size(); ++r) {
        const MarkerPlacement pl = placeMarker(r, tm);
        FMarkers[r].flagLeft = pl.flagLeft;
        FMarkers[r].flagTop = pl.flagTop;
        FMarkers[r].hint = pl.hint;
    }
    moveFlags();
}

void TGraphDisplay::moveFlags()
{
    m_flagMoveQueued = false;
    for (const GraphMarker& g : FMarkers) {
        TFLabel* flag = FlagOf(g.id);
        if (!flag)
            continue;
        flag->setToolTip(g.hint);
        if (g.id != m_draggingId && flag->pos() != QPoint(g.flagLeft, g.flagTop))
            flag->move(g.flagLeft, g.flagTop);
        flag->update();
    }
}

void TGraphDisplay::ShowLabels(bool visible)
{
    FMarkersShown = visible && HasLabelList();
    for (const auto& [id, flag] : m_flags)
        flag->setVisible(FMarkersShown);
    update();
}

void TGraphDisplay::TrackLabel(TFLabel* flag, int oldLeft, int& newLeft)
{
    const GraphMargins m;
    if (newLeft < oldLeft)
        newLeft = std::max(newLeft, m.L - 3);
    else
        newLeft = std::min(newLeft, width() - m.R - 3);
    if (newLeft == oldLeft)
        return;
    m_draggingId = flag->MarkerId();
    // Clamped to the window: a flag pulled past the plot's edge stops at
    // the edge's frequency.
    const int f = std::clamp(XToFreqIndex(newLeft + 3), FData.FFreqMin, FData.FFreqMax);
    FLabels.SetFreqIndex(flag->MarkerId(), f);
    const QChar sep = TextFormat::SystemDecimalSeparator();
    FLabel->setText(TextFormat::FormatFloat(QStringLiteral("0.000"), f / 8.0, sep));
    FLabel->move(newLeft - FLabel->width() / 2 + 6, flag->y() - FLabel->height() - 2);
    FLabel->show();
    FLabel->raise();
    FLabel->update();
    InvalidatePlot();
}

void TGraphDisplay::EndLabelTracking(TFLabel* flag, bool moved)
{
    m_draggingId = 0;
    // A click that did not drag only selects: the marker keeps its frequency.
    if (moved) {
        const int f = std::clamp(XToFreqIndex(flag->x() + 4), FData.FFreqMin, FData.FFreqMax);
        FLabels.SetFreqIndex(flag->MarkerId(), f);
    }
    FLabel->hide();
    labelsChanged();
    PlaceLabels();
}

void TGraphDisplay::LabelsMouseDown(TFLabel* flag, Qt::KeyboardModifiers mods)
{
    if (!FLabels.Find(flag->MarkerId()))
        return;
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier))
        FLabels.ToggleSelected(flag->MarkerId());
    else
        FLabels.SelectOnly(flag->MarkerId());
}

bool TGraphDisplay::AddLabelMode() const
{
    return ActionAddLabelMode->isChecked();
}

void TGraphDisplay::setAddLabelMode(bool on)
{
    ActionAddLabelMode->setChecked(on);
    if (on)
        setCursor(addMarkerCursor());
    else
        unsetCursor();
}

void TGraphDisplay::updateMarkerActions()
{
    if (m_embedded)
        return;
    ActionAddLabelMode->Update();
    ActionDeleteLabel->Update();
    ActionLoadLabels->Update();
}

int TGraphDisplay::ShownLevel(int freqIndex) const
{
    const int v = FData.LevelAt(freqIndex);
    // A stored page holds dBuV with its attenuator; live data the unit in
    // use behind the attenuator, which the curve adds back.
    return FData.FStoredDbuV ? v - GraphLevelOffset() : v + 10 * drawAtten();
}

int TGraphDisplay::LabelLevel(const Marker& m) const
{
    if (m.measuredDbuV)
        return *m.measuredDbuV - GraphLevelOffset();
    return ShownLevel(m.freqIndex);
}

std::vector<int> TGraphDisplay::MarkerScanFrequencies()
{
    m_scanIds = FLabels.Ids();
    m_scanFreqs = FLabels.Frequencies();
    return m_scanFreqs;
}

void TGraphDisplay::StoreMarkerLevel(int index, const std::uint16_t* levels, int count,
                                     int position)
{
    if (!levels || index < 0 || index >= static_cast<int>(m_scanIds.size()))
        return;
    position = std::clamp(position, 0, 7);
    if (position >= count)
        return;
    const int id = m_scanIds[static_cast<std::size_t>(index)];
    const Marker* m = FLabels.Find(id);
    if (!m || m->freqIndex != m_scanFreqs[static_cast<std::size_t>(index)])
        return;
    FLabels.SetMeasuredLevel(id, levels[position]);
}

// ---- file sections -----------------------------------------------------------

void TGraphDisplay::SaveSpectrum(MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    SpectrumFiles::WriteSpectrum(file, FData.FSpectrum, FData.FFreqMin, FData.FFreqMax,
                                 GraphLevelOffset(), progress);
    if (progress)
        progress(SpectrumFiles::ProgressText(QStringLiteral(" Save of markers of 0 %"), 0), 0);
    SaveLabels(file, progress);
}

bool TGraphDisplay::SaveLabels(MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    if (!HasLabelList())
        return true;
    SpectrumFiles::WriteLabels(file, FLabels.Frequencies(), progress);
    return true;
}

bool TGraphDisplay::LoadSpectrum(const MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    int lastPercent = 0;
    const SpectrumFiles::Progress track = [&](const QString& text, int percent) {
        lastPercent = percent;
        if (progress)
            progress(text, percent);
    };
    SpectrumFiles::SpectrumRead read;
    if (!SpectrumFiles::ReadSpectrum(file, GraphLevelOffset(), read, FData.FSpectrum, nullptr,
                                     track)) {
        if (progress)
            progress(TranslateText("Error of loading from a file!"), lastPercent);
        return false;
    }
    const std::vector<SpectrumFiles::LabelEntry> labels =
        HasLabelList() ? SpectrumFiles::ReadLabels(file, track)
                       : std::vector<SpectrumFiles::LabelEntry>{};
    FData.FSpectrum = read.levels;
    FData.FStoredDbuV = false;
    // The file's levels are drawn, read out and exported with the
    // attenuation they were measured at, whatever the attenuator shows later.
    FData.FFileAtten = SpectrumFiles::FileAttenuation(file);
    if (HasLabelList()) {
        std::vector<MarkerModel::Entry> entries;
        for (const auto& e : labels)
            entries.push_back({e.number, e.freqIndex});
        FLabels.Replace(entries);
        labelsChanged();
        ShowLabels(FLabelsPanelVisible ? FLabelsPanelVisible() : true);
    }
    if (progress)
        progress(QString(), 0);
    update();
    return true;
}

bool TGraphDisplay::LoadLabels(const MemIniFile& file, const SpectrumFiles::Progress& progress)
{
    if (!HasLabelList())
        return true;
    std::vector<MarkerModel::Entry> entries;
    for (const auto& e : SpectrumFiles::ReadLabels(file, progress))
        entries.push_back({e.number, e.freqIndex});
    FLabels.Replace(entries);
    labelsChanged();
    ShowLabels(FLabelsPanelVisible ? FLabelsPanelVisible() : true);
    updateMarkerActions();
    return true;
}

bool TGraphDisplay::SaveLabelsToFile(const QString& path)
{
    MemIniFile ini(path);
    if (!ini.lastError().isEmpty()) {
        // An existing file that cannot be read would lose its other sections.
        showError(TranslateText("It was not possible to open a file!") + QStringLiteral(" '")
                  + path + QStringLiteral("'"));
        return false;
    }
    SaveLabels(ini);
    if (!ini.updateFile()) {
        showError(TranslateText("It was not possible to write down the data") + QStringLiteral(" '")
                  + path + QStringLiteral("': ") + ini.lastError());
        return false;
    }
    return true;
}

bool TGraphDisplay::LoadLabelsFromFile(const QString& path, const SpectrumFiles::Progress& progress)
{
    MemIniFile ini(path);
    if (!ini.lastError().isEmpty() || !LoadLabels(ini, progress)) {
        showError(TranslateText("GRAPH_CANNOT_LOAD_LABELS") + path + TranslateText("'!"));
        return false;
    }
    return true;
}

QString TGraphDisplay::chooseFile(const QString& title, bool save)
{
    const QString filter = TranslateText("RQ files with markers (*.rql) | *.rql");
    if (FChooseFile)
        return FChooseFile(title, filter, save);
    // The filter text is "description | mask"; the plain dialog wants "description (mask)".
    const QString description = filter.section(u'|', 0, 0).trimmed();
    if (save) {
        QString path = QFileDialog::getSaveFileName(this, title, QString(), description);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".rql");
        return path;
    }
    return QFileDialog::getOpenFileName(this, title, QString(), description);
}
