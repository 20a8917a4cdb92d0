// The spectrum graph's painting: the frame, the grid and scales, the curve,
// the texts and the markers, and the layout they are drawn from.
#include "displays/GraphScreen.h"

#include "displays/ChannelTable.h"
#include "displays/DisplayTexts.h"
#include "displays/FontMeasures.h"
#include "platform/GlobalTexts.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStaticText>

#include <algorithm>
#include <cmath>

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
// rectangles, pixel for pixel the same and many times faster than stroking,
// and only their part in the dirty rectangle (a block's strip crosses a few
// of them); at other ratios the sharp pen draws them.
void drawAxisLines(QPainter& p, const std::vector<QLine>& lines, const QColor& c, qreal dpr, const QRect& dirty)
{
    if (dpr != 1.0) {
        p.setPen(sharpPen(c, dpr));
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
        return;
    }
    const auto fill = [&](const QRect& r) {
        if (const QRect part = r & dirty; !part.isEmpty())
            p.fillRect(part, c);
    };
    for (const QLine& l : lines) {
        if (l.x1() == l.x2()) {
            const int h = std::abs(l.y2() - l.y1());
            if (h > 0)
                fill(QRect(l.x1(), l.y1() < l.y2() ? l.y1() : l.y2() + 1, 1, h));
        } else if (l.y1() == l.y2()) {
            const int w = std::abs(l.x2() - l.x1());
            if (w > 0)
                fill(QRect(l.x1() < l.x2() ? l.x1() : l.x2() + 1, l.y1(), w, 1));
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
        drawAxisLines(p, lines, FGridColor, dpr, dirty);
        // Plot frame: a closed outline, each side ending where the next starts.
        const int xr = W - R, yb = H - B - 1;
        lines.clear();
        lines.emplace_back(L, T, xr, T);
        lines.emplace_back(xr, T, xr, yb);
        lines.emplace_back(xr, yb, L, yb);
        lines.emplace_back(L, yb, L, T);
        drawAxisLines(p, lines, FGridColor2, dpr, dirty);

        // Level axis and ticks.
        if (dx0 <= L) {
            lines.clear();
            lines.emplace_back(L, T, L, H - B);
            lines.emplace_back(L - 1, T, L - 1, H - B);
            for (const HLine& t : lay.levelTicks)
                if (t.y >= dirty.top() && t.y <= dirty.bottom())
                    lines.emplace_back(t.x1, t.y, t.x2 + 1, t.y);
            drawAxisLines(p, lines, FScaleColor2, dpr, dirty);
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
        drawAxisLines(p, lines, FScaleColor, dpr, dirty);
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
        drawMarkers(p, fr, scaleMetrics());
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

TextMetrics TGraphDisplay::scaleMetrics()
{
    scaleFont();
    if (m_textWidths.isEmpty())
        m_textHeight = QFontMetrics(m_font, this).height();
    return {[this](const QString& s) {
                if (const int known = m_textWidths.value(s, -1); known >= 0)
                    return known;
                if (m_textWidths.size() > 512)
                    m_textWidths.clear();
                const int w = QFontMetrics(m_font, this).horizontalAdvance(s);
                m_textWidths.insert(s, w);
                return w;
            },
            [this](const QString&) { return m_textHeight; }};
}

MarkerPlacement TGraphDisplay::placeMarker(std::size_t row, const TextMetrics& tm)
{
    GraphMarker& mk = FMarkers[row];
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
    in.withHint = false;
    MarkerPlacement pl = PlaceMarker(FData, Frame(), in, tm);
    // The hint's numbers are written out only when they change.
    const int stored = FData.LevelAt(std::clamp(in.freqIndex, Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax));
    GraphMarker::HintKey key{in.row, in.freqIndex, in.shownLevel.value_or(stored), in.decimalSeparator,
                             in.unitText, in.mhzText};
    if (!(key == mk.hintKey) || mk.hint.isEmpty()) {
        mk.hint = MarkerHint(in, stored);
        mk.hintKey = std::move(key);
    }
    pl.hint = mk.hint;
    return pl;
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
        // Laid out once and kept, as the scale texts are.
        drawTextItem(p, {QRect(pl.numberPos, QSize(tm.width(number), tm.height(number))), number,
                         Qt::AlignLeft | Qt::AlignTop});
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
