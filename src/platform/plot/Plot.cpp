/*
 * Turns axes, series and legend settings into a picture in two stages: layout() measures texts and
 * fixes the plot rectangle, label steps and value-to-pixel maps, then the draw methods paint from
 * that result. render() runs both and paints from back to front: background, wall, grid, series,
 * axes, marks, legend. The draw methods share the Plot's fields and the PlotLayout handed to them,
 * so both must describe the same state; after a change of range, font, series or size a layout has
 * to be computed anew. pan() goes the other way and turns a mouse movement into a shift of the
 * axis ranges.
 */
#include "platform/plot/Plot.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

constexpr double kLabelGap = 3;   // between ticks and labels
constexpr double kTitleGap = 3;   // between labels and the axis title
constexpr double kLegendGap = 12; // between legend items
constexpr double kSampleGap = 4;  // between a legend sample and its title

// A hidden axis has no labels even while its labelsVisible is still set.
bool hasLabels(const Axis& a)
{
    return a.visible && a.labelsVisible;
}

// Serves both axes: the left title is drawn turned by 90 degrees, so there its text height takes
// up width.
double titleHeight(const Axis& a)
{
    if (!a.visible || a.title.isEmpty())
        return 0;
    return QFontMetricsF(a.titleFont).height() + kTitleGap;
}

// Space between the plot's left edge and the left axis' labels and title.
double leftReserve(const Axis& a, double step, QChar sep)
{
    if (!a.visible)
        return 0;
    // Adds up the distances drawAxes() steps outwards: tick, gap, labels, title. Both places must
    // change together, or texts overlap or leave the margin. With ticks of 4 and labels 30 wide
    // the reserve is 4 + 3 + 30 = 37 before the title.
    double w = a.tickLength + kLabelGap;
    if (a.labelsVisible)
        w += a.widestLabel(step, sep);
    return w + titleHeight(a);
}

// Needs one line height whatever the label texts are, so layout() can call it before a step is
// known.
double bottomReserve(const Axis& a)
{
    if (!a.visible)
        return 0;
    double h = a.tickLength + kLabelGap;
    if (a.labelsVisible)
        h += QFontMetricsF(a.labelFont).height();
    return h + titleHeight(a);
}

} // namespace

Legend::Legend()
{
    font.setPixelSize(11);
}

QRectF PlotLayout::clip() const
{
    // The last pixel is left + width - 1: a plot of width 100 starting at 50 ends at 149, exactly
    // where the axis maximum is mapped, so a point at the maximum still counts as inside.
    return QRectF(QPointF(plot.left(), plot.top()),
                  QPointF(plot.left() + plot.width() - 1, plot.top() + plot.height() - 1));
}

bool PlotLayout::inside(QPointF pixel) const
{
    // Half-open, unlike clip(): with left 50 and width 100 a position of 149.7 is inside, as it
    // still lies on the last pixel column.
    return pixel.x() >= plot.left() && pixel.x() < plot.left() + plot.width() && pixel.y() >= plot.top()
           && pixel.y() < plot.top() + plot.height();
}

QPointF PlotLayout::toPixel(double xValue, double yValue) const
{
    return {x.toPixel(xValue), y.toPixel(yValue)};
}

// Pixels outside the plot are not clamped; they give values beyond the axis range.
QPointF PlotLayout::toValue(QPointF pixel) const
{
    return {x.toValue(pixel.x()), y.toValue(pixel.y())};
}

Plot::Plot() = default;

// The reference points into the vector, so adding another series can invalidate it. Finish filling
// one series before adding the next.
Series& Plot::addSeries(Series s)
{
    series.push_back(std::move(s));
    return series.back();
}

// The order follows from what depends on what: the legend and the bottom reserve give the plot
// height, the height gives the left label step, the step gives the widest left label and so the
// left edge, and only then can the width and the bottom step be found.
PlotLayout Plot::layout(const QRectF& bounds) const
{
    PlotLayout l;
    l.bounds = bounds;
    const QRectF inner = bounds.adjusted(margin, margin, -margin, -margin);
    double top = inner.top();

    // The legend: one row of the active series' titles, centred on top.
    if (legend.visible) {
        const QFontMetricsF fm(legend.font);
        const double h = fm.height();
        double width = 0;
        for (std::size_t i = 0; i < series.size(); ++i) {
            const Series& s = series[i];
            if (!s.active || !s.showInLegend)
                continue;
            LegendItem item;
            // The index counts skipped series too, since drawLegend() uses it to look the series
            // up in the full vector.
            item.series = static_cast<int>(i);
            const double tw = fm.horizontalAdvance(s.title);
            // Items are placed from x = 0 and moved once the total width is known. With samples of
            // 20 and titles 30 and 40 wide, the first text spans 24 to 54, the second sample
            // starts at 66 and its text ends at 130; the gap added after the last item is taken
            // off again below.
            item.sample = QRectF(width, 0, legend.sampleLength, h);
            item.text = QRectF(width + legend.sampleLength + kSampleGap, 0, tw, h);
            width = item.text.right() + kLegendGap;
            l.legendItems.push_back(item);
        }
        if (!l.legendItems.empty()) {
            width -= kLegendGap;
            const double pad = 3;
            // A row wider than the space starts at the left edge and runs out to the right; it is
            // not wrapped.
            const double left = inner.left() + std::max(0.0, (inner.width() - width) / 2);
            for (LegendItem& item : l.legendItems) {
                item.sample.translate(left, top + pad);
                item.text.translate(left, top + pad);
            }
            l.legend = QRectF(left - pad, top, width + 2 * pad, h + 2 * pad);
            top = l.legend.bottom() + 4;
        }
    }

    // Half a label sticks out above the plot's top and right of its right edge.
    const double yLabelH = hasLabels(leftAxis) ? QFontMetricsF(leftAxis.labelFont).height() : 0;
    const double plotTop = top + yLabelH / 2;
    const double plotBottom = inner.bottom() - bottomReserve(bottomAxis);
    // Two pixels are the least that give an axis map two different ends, which keeps value per
    // pixel from becoming 0. In a tiny rectangle the plot may therefore exceed the space left for
    // it.
    const double height = std::max(2.0, plotBottom - plotTop);
    l.yStep = leftAxis.labelStep(height, false, decimalSeparator);
    const double plotLeft = inner.left() + leftReserve(leftAxis, l.yStep, decimalSeparator);
    // The right reserve depends on the labels of the step, the step on the
    // width: a first guess of a few characters, then once more.
    double rightReserve = hasLabels(bottomAxis) ? 2 * QFontMetricsF(bottomAxis.labelFont).averageCharWidth() : 0;
    double width = std::max(2.0, inner.right() - rightReserve - plotLeft);
    l.xStep = bottomAxis.labelStep(width, true, decimalSeparator);
    if (hasLabels(bottomAxis)) {
        // Labels are centred on their ticks, so one at the right end of the axis sticks out by
        // half its width. The correction is made once and not repeated until step and reserve
        // settle.
        rightReserve = bottomAxis.widestLabel(l.xStep, decimalSeparator) / 2;
        width = std::max(2.0, inner.right() - rightReserve - plotLeft);
        l.xStep = bottomAxis.labelStep(width, true, decimalSeparator);
    }

    // Top and bottom are rounded as edges and the height is their difference, so the axis stays on
    // the line reserved for it: 12.6 and 200.4 become 13 and 200, a height of 187.
    const int left = static_cast<int>(std::lround(plotLeft));
    const int topPx = static_cast<int>(std::lround(plotTop));
    l.plot = QRect(left, topPx, std::max(2, static_cast<int>(std::lround(width))),
                   std::max(2, static_cast<int>(std::lround(plotBottom)) - topPx));
    l.x = AxisMap{bottomAxis.min, bottomAxis.max, double(l.plot.left()),
                  double(l.plot.left() + l.plot.width() - 1)};
    // The minimum lies on the bottom row and the maximum on the top one, so values grow upwards
    // while pixels grow downwards. Value per pixel is negative here, which pan() counts on.
    l.y = AxisMap{leftAxis.min, leftAxis.max, double(l.plot.top() + l.plot.height() - 1),
                  double(l.plot.top())};
    return l;
}

void Plot::render(QPainter& p, const QRectF& bounds) const
{
    // The caller gets its painter back with the pen, font, clip and hints it had.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(bounds);
    p.fillRect(bounds, backgroundColor);
    // Computed afresh from the current fields, so a caller that asks layout() for the same bounds
    // gets the mapping of the picture.
    const PlotLayout l = layout(bounds);
    if (wallColor.isValid())
        p.fillRect(l.plot, wallColor);

    // Grid under the series.
    p.save();
    // Replaces the clip to the bounds. The inner restore brings that one back, which the axes need
    // because their ticks and texts lie outside the plot.
    p.setClipRect(l.plot);
    const int left = l.plot.left(), right = l.plot.left() + l.plot.width() - 1;
    const int topPx = l.plot.top(), bottom = l.plot.top() + l.plot.height() - 1;
    if (bottomAxis.visible && bottomAxis.gridVisible) {
        p.setPen(bottomAxis.gridPen);
        for (double v : TickValues(bottomAxis.min, bottomAxis.max, l.xStep)) {
            // Rounded in the same way as the ticks in drawAxes(), so that each grid line meets its
            // tick.
            const double x = std::round(l.x.toPixel(v));
            p.drawLine(QPointF(x, topPx), QPointF(x, bottom));
        }
    }
    if (leftAxis.visible && leftAxis.gridVisible) {
        p.setPen(leftAxis.gridPen);
        for (double v : TickValues(leftAxis.min, leftAxis.max, l.yStep)) {
            const double y = std::round(l.y.toPixel(v));
            p.drawLine(QPointF(left, y), QPointF(right, y));
        }
    }
    p.restore();

    drawSeries(p, l);
    // After the series, so that the axis lines cover curves running along the plot's edge.
    drawAxes(p, l);
    drawMarks(p, l);
    drawLegend(p, l);
    p.restore();
}

// Clips twice: curves are cut by calculation, so far-off points never reach the painter as huge
// coordinates, and the painter's clip then trims wide pens and symbols at the plot's edge.
void Plot::drawSeries(QPainter& p, const PlotLayout& l) const
{
    const QRectF clip = l.clip();
    p.save();
    p.setClipRect(l.plot);
    for (const Series& s : series) {
        if (!s.active)
            continue;
        const std::vector<QPointF> px = s.pixels(l.x, l.y);
        if (s.kind == Series::Kind::Line) {
            p.setPen(s.pen);
            // A curve that leaves the plot and comes back arrives as several runs. Drawing each by
            // itself avoids a false line between the exit and the return.
            for (QPolygonF run : ClipPolyline(px, clip)) {
                // Whole pixels, so that a flat curve is one crisp row.
                for (QPointF& pt : run)
                    pt = QPointF(std::round(pt.x()), std::round(pt.y()));
                p.drawPolyline(run);
            }
            continue;
        }
        for (std::size_t i = 0; i < px.size(); ++i) {
            const PlotPoint& pt = s.points[i];
            const QPointF c(std::round(px[i].x()), std::round(px[i].y()));
            // The area is widened by the symbol size because a symbol centred just outside can
            // still reach in. With size 4 a centre 4 pixels left of the edge is drawn, and the
            // painter's clip cuts it.
            if (!clip.adjusted(-s.symbol.size, -s.symbol.size, s.symbol.size, s.symbol.size).contains(c))
                continue;
            const Shape shape = s.pointShape(pt);
            p.setPen(s.symbol.outline);
            p.setBrush(s.symbolFill(pt));
            const int r = s.symbol.size;
            switch (shape) {
            case Shape::None:
                break;
            case Shape::Circle:
                // The size is a radius: 4 gives a circle 8 pixels across.
                p.drawEllipse(c, r, r);
                break;
            case Shape::Cross:
                // A cross has no area to fill, so the point's colour goes into the pen; only the
                // width is taken from the outline.
                p.setPen(QPen(s.pointColor(pt), s.symbol.outline.widthF()));
                p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
                p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
                break;
            default:
                p.drawPolygon(SymbolPolygon(shape, c, r));
                break;
            }
        }
        p.setBrush(Qt::NoBrush);
    }
    p.restore();
}

void Plot::drawAxes(QPainter& p, const PlotLayout& l) const
{
    const int left = l.plot.left(), right = l.plot.left() + l.plot.width() - 1;
    const int top = l.plot.top(), bottom = l.plot.top() + l.plot.height() - 1;
    if (framePen.style() != Qt::NoPen) {
        p.setPen(framePen);
        p.setBrush(Qt::NoBrush);
        // Only the top and right edges belong to the frame. The other two are drawn with the axis
        // pens, or with the frame pen where that axis is hidden.
        p.drawLine(left, top, right, top);
        p.drawLine(right, top, right, bottom);
    }

    if (bottomAxis.visible) {
        const Axis& a = bottomAxis;
        p.setPen(a.axisPen);
        p.drawLine(left, bottom, right, bottom);
        p.setPen(a.minorTickPen);
        // Uses the step from the layout, for which the labels were measured and the grid was
        // drawn; another step would break the match.
        for (double v : MinorTickValues(a.min, a.max, l.xStep, a.minorTickCount)) {
            const double x = std::round(l.x.toPixel(v));
            // Starts one pixel outside the axis line, so a length of 2 covers the rows bottom + 1
            // and bottom + 2.
            p.drawLine(QPointF(x, bottom + 1), QPointF(x, bottom + a.minorTickLength));
        }
        const std::vector<double> ticks = TickValues(a.min, a.max, l.xStep);
        p.setPen(a.tickPen);
        for (double v : ticks) {
            const double x = std::round(l.x.toPixel(v));
            p.drawLine(QPointF(x, bottom + 1), QPointF(x, bottom + a.tickLength));
        }
        const QFontMetricsF fm(a.labelFont);
        const double labelTop = bottom + 1 + a.tickLength + kLabelGap;
        if (a.labelsVisible) {
            p.setFont(a.labelFont);
            p.setPen(a.labelColor);
            for (double v : ticks) {
                const QString text = a.labelText(v, decimalSeparator);
                const double w = fm.horizontalAdvance(text);
                const double x = std::round(l.x.toPixel(v));
                // One spare pixel on each side leaves room for rounding, while the text stays
                // centred on its tick.
                p.drawText(QRectF(x - w / 2 - 1, labelTop, w + 2, fm.height()), Qt::AlignCenter, text);
            }
        }
        if (!a.title.isEmpty()) {
            const QFontMetricsF tf(a.titleFont);
            const double titleTop = labelTop + (a.labelsVisible ? fm.height() : 0) + kTitleGap;
            p.setFont(a.titleFont);
            p.setPen(a.titleColor);
            // Centred on the plot area, not on the whole bounds.
            p.drawText(QRectF(left, titleTop, right - left + 1, tf.height()), Qt::AlignCenter, a.title);
        }
    } else if (framePen.style() != Qt::NoPen) {
        p.setPen(framePen);
        p.drawLine(left, bottom, right, bottom);
    }

    if (leftAxis.visible) {
        const Axis& a = leftAxis;
        p.setPen(a.axisPen);
        p.drawLine(left, top, left, bottom);
        p.setPen(a.minorTickPen);
        for (double v : MinorTickValues(a.min, a.max, l.yStep, a.minorTickCount)) {
            const double y = std::round(l.y.toPixel(v));
            p.drawLine(QPointF(left - 1, y), QPointF(left - a.minorTickLength, y));
        }
        const std::vector<double> ticks = TickValues(a.min, a.max, l.yStep);
        p.setPen(a.tickPen);
        for (double v : ticks) {
            const double y = std::round(l.y.toPixel(v));
            p.drawLine(QPointF(left - 1, y), QPointF(left - a.tickLength, y));
        }
        const QFontMetricsF fm(a.labelFont);
        // All labels end at this common right edge, so their last digits line up whatever their
        // widths.
        const double labelRight = left - a.tickLength - kLabelGap;
        double labelsLeft = labelRight;
        if (a.labelsVisible) {
            p.setFont(a.labelFont);
            p.setPen(a.labelColor);
            for (double v : ticks) {
                const QString text = a.labelText(v, decimalSeparator);
                const double w = fm.horizontalAdvance(text);
                const double y = std::round(l.y.toPixel(v));
                p.drawText(QRectF(labelRight - w - 1, y - fm.height() / 2, w + 2, fm.height()),
                           Qt::AlignRight | Qt::AlignVCenter, text);
            }
            // The same measure that leftReserve() used for this step, so the title lands in the
            // strip kept for it.
            labelsLeft -= a.widestLabel(l.yStep, decimalSeparator);
        }
        if (!a.title.isEmpty()) {
            const QFontMetricsF tf(a.titleFont);
            p.save();
            p.setFont(a.titleFont);
            p.setPen(a.titleColor);
            // After the turn, text runs upwards and the local y axis points right. The rectangle
            // above the origin, from -height to 0, therefore lies to the left of the labels, and
            // -h / 2 to h / 2 spans the plot's height.
            p.translate(labelsLeft - kTitleGap, (top + bottom) / 2.0);
            p.rotate(-90);
            const double h = bottom - top + 1;
            p.drawText(QRectF(-h / 2, -tf.height(), h, tf.height()), Qt::AlignCenter, a.title);
            p.restore();
        }
    } else if (framePen.style() != Qt::NoPen) {
        p.setPen(framePen);
        p.drawLine(left, top, left, bottom);
    }
}

// Only the bounds clip is active here, so a callout may lie over axes and margins. Boxes of later
// points cover those of earlier ones.
void Plot::drawMarks(QPainter& p, const PlotLayout& l) const
{
    for (const Series& s : series) {
        if (!s.active || !s.marks.visible)
            continue;
        const Marks& m = s.marks;
        const QFontMetricsF fm(m.font);
        p.setFont(m.font);
        for (const PlotPoint& pt : s.points) {
            if (pt.label.isEmpty())
                continue;
            // Rounded like the symbol centres in drawSeries(), so the arrow aims at the middle of
            // the symbol.
            const QPointF c(std::round(l.x.toPixel(pt.x)), std::round(l.y.toPixel(pt.y)));
            // No tolerance as for symbols: once the point itself leaves the plot, its callout goes
            // too.
            if (!l.clip().contains(c))
                continue;
            const QSizeF size(fm.horizontalAdvance(pt.label), fm.height());
            const CalloutGeometry g = PlaceCallout(m, c, size, l.bounds);
            // The arrow is null when there is no room for it; the box is still drawn.
            if (!g.arrow.isNull()) {
                p.setPen(m.arrowPen);
                p.drawLine(g.arrow);
            }
            if (!g.head.isEmpty()) {
                p.setPen(Qt::NoPen);
                p.setBrush(m.arrowPen.color());
                p.drawPolygon(g.head);
            }
            p.setPen(m.framePen);
            p.setBrush(m.boxBrush);
            p.drawRect(g.box);
            p.setPen(m.textColor);
            // PlaceCallout() added the padding to the text size; taking it off again leaves
            // exactly the measured text area.
            p.drawText(g.box.adjusted(m.padding.left(), m.padding.top(), -m.padding.right(),
                                      -m.padding.bottom()),
                       Qt::AlignCenter, pt.label);
            p.setBrush(Qt::NoBrush);
        }
    }
}

// Looks series up by the indexes stored in the layout, so the series vector must not have changed
// since layout() ran.
void Plot::drawLegend(QPainter& p, const PlotLayout& l) const
{
    if (l.legendItems.empty())
        return;
    // Either part is enough: an invalid colour leaves just the frame, a frame without pen just the
    // fill.
    if (legend.color.isValid() || legend.framePen.style() != Qt::NoPen) {
        p.setPen(legend.framePen);
        p.setBrush(legend.color.isValid() ? QBrush(legend.color) : QBrush(Qt::NoBrush));
        p.drawRect(l.legend);
        p.setBrush(Qt::NoBrush);
    }
    p.setFont(legend.font);
    for (const LegendItem& item : l.legendItems) {
        const Series& s = series[static_cast<std::size_t>(item.series)];
        const double midY = std::round(item.sample.center().y());
        if (s.kind == Series::Kind::Line) {
            QPen pen = s.pen;
            // Works on a copy, so a thin curve gets a sample at least 2 pixels wide and keeps its
            // own width in the plot.
            pen.setWidth(std::max(2, pen.width()));
            p.setPen(pen);
            p.drawLine(QPointF(item.sample.left(), midY), QPointF(item.sample.right(), midY));
        } else {
            p.setPen(s.symbol.outline);
            // Shows the series' own look; colours set on single points do not appear in the
            // legend.
            p.setBrush(s.symbol.fill.isValid() ? s.symbol.fill : s.color);
            const QPointF c(std::round(item.sample.center().x()), midY);
            if (s.symbol.shape == Shape::Circle)
                p.drawEllipse(c, s.symbol.size, s.symbol.size);
            else
                p.drawPolygon(SymbolPolygon(s.symbol.shape, c, s.symbol.size));
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(legend.textColor);
        p.drawText(item.text, Qt::AlignLeft | Qt::AlignVCenter, s.title);
    }
}

QImage Plot::toImage(QSize size, const std::function<void(QPainter&, const QRect&)>& afterDraw) const
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(backgroundColor);
    QPainter p(&img);
    render(p, QRectF(QPointF(0, 0), QSizeF(size)));
    // render() has restored the painter, so afterDraw starts in plain image pixels without the
    // chart's clip.
    if (afterDraw)
        afterDraw(p, QRect(QPoint(0, 0), size));
    // Painting must be finished before the image is handed out.
    p.end();
    return img;
}

bool Plot::pan(const PlotLayout& l, QPointF from, QPointF to, const AllowScrollFn& allow)
{
    bool moved = false;
    // The range moves against the mouse so that the content moves with it: 10 pixels to the right
    // at 0.5 per pixel shift it by -5. On the y axis the negative scale turns the sign, so
    // dragging down raises the range. Only the layout's scale is used, not its offsets.
    const double dx = -(to.x() - from.x()) * l.x.valuePerPixel();
    const double dy = -(to.y() - from.y()) * l.y.valuePerPixel();
    const auto tryAxis = [&](Axis& a, bool horizontal, double delta) {
        if (delta == 0 || !std::isfinite(delta))
            return;
        // Asked with the proposed range before anything changes, and for each axis by itself, so
        // one may move while the other is refused.
        if (allow && !allow(a, horizontal, a.min + delta, a.max + delta))
            return;
        a.scroll(delta);
        moved = true;
    };
    tryAxis(bottomAxis, true, dx);
    tryAxis(leftAxis, false, dy);
    return moved;
}

} // namespace plot
