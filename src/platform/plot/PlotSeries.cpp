/*
 * Holds the data of a series and works out the shapes to draw for it, without a painter: curves,
 * symbols and callouts come back as geometry in pixels, with y growing downwards. A drawing pass
 * maps the points with pixels(), cuts curves with ClipPolyline() and places labels with
 * PlaceCallout(). Settings on a single point win over those of its series.
 */
#include "platform/plot/PlotSeries.h"

#include "platform/plot/PlotAxis.h"

#include <algorithm>
#include <cmath>

namespace plot {

Marks::Marks()
{
    font.setPixelSize(11);
}

// Places the box first and fits the arrow to where it ended up. With the point at y 100, length
// 20, distance 5 and a box 16 high, the box spans 64 to 80 and the arrow runs from 95 to 80.
CalloutGeometry PlaceCallout(const Marks& marks, QPointF anchor, QSizeF textSize, const QRectF& bounds)
{
    CalloutGeometry g;
    const double dir = marks.length >= 0 ? -1.0 : 1.0; // up for a positive length
    const double len = std::abs(marks.length);
    const double dist = std::abs(marks.distance);
    const QMargins& pad = marks.padding;
    const double w = textSize.width() + pad.left() + pad.right();
    const double h = textSize.height() + pad.top() + pad.bottom();
    const double edge = anchor.y() + dir * len; // the box edge nearest the point
    double left = anchor.x() - w / 2;
    double top = dir < 0 ? edge - h : edge;
    // Inside the bounds: sideways first, then up or down.
    left = std::min(left, bounds.right() - w);
    // The left limit is applied last and so wins: a box wider than the bounds keeps the start of
    // its text in view. The top limit below works in the same way.
    left = std::max(left, bounds.left());
    top = std::min(top, bounds.bottom() - h);
    top = std::max(top, bounds.top());
    g.box = QRectF(left, top, w, h);
    if (marks.arrowVisible && len > dist) {
        const QPointF start(anchor.x(), anchor.y() + dir * dist);
        const QPointF end(anchor.x(), dir < 0 ? g.box.bottom() : g.box.top());
        // A box pushed back into the bounds may cover the point or its gap. The arrow would then
        // run backwards, so it is left out together with its head.
        if ((end.y() - start.y()) * dir > 0) {
            g.arrow = QLineF(start, end);
            if (marks.arrowHead) {
                // The head's tip is at the end near the point; it is 4 pixels long, or shorter
                // when the arrow's nominal length is less.
                const double headLength = std::min(4.0, len - dist);
                const QPointF base(start.x(), start.y() + dir * headLength);
                g.head << start << QPointF(base.x() - 3, base.y()) << QPointF(base.x() + 3, base.y());
            }
        }
    }
    return g;
}

std::optional<QLineF> ClipSegment(const QLineF& segment, const QRectF& rect)
{
    const double x0 = segment.x1(), y0 = segment.y1();
    const double dx = segment.dx(), dy = segment.dy();
    // A NaN or infinite point drops the segments on both sides of it, which leaves a gap in the
    // curve.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // The segment is followed by a parameter from 0 to 1, and each side of the rectangle narrows
    // the part t0 to t1 that is inside. From x -10 to 30 with sides at 0 and 20, the left side
    // gives 0.25 and the right one 0.75, so x 0 to 20 remains.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - rect.left(), rect.right() - x0, y0 - rect.top(), rect.bottom() - y0};
    double t0 = 0, t1 = 1;
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: it is either wholly beyond it or not limited by it, and dividing
        // would fail.
        if (p[i] == 0) {
            if (q[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side, a positive one that it leaves.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return std::nullopt;
    return QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
}

std::vector<QPolygonF> ClipPolyline(const std::vector<QPointF>& points, const QRectF& rect)
{
    std::vector<QPolygonF> runs;
    bool joined = false; // the last run ends at the previous point, unclipped
    // Works on pairs, so fewer than two points give no run.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::optional<QLineF> piece = ClipSegment(QLineF(points[i - 1], points[i]), rect);
        if (!piece) {
            joined = false;
            continue;
        }
        // A run goes on only when the previous piece reached its own end point and this one starts
        // there. A piece cut on its way out ends the run, and the return into the rectangle begins
        // a new one.
        if (!joined || runs.back().back() != piece->p1())
            runs.emplace_back(QPolygonF{piece->p1()});
        runs.back() << piece->p2();
        joined = piece->p2() == points[i];
    }
    return runs;
}

Series Series::line(const QString& title, const QColor& color)
{
    Series s;
    s.kind = Kind::Line;
    s.title = title;
    s.setColor(color);
    return s;
}

Series Series::pointSeries(const QString& title, const QColor& color, Shape shape)
{
    Series s;
    s.kind = Kind::Points;
    s.title = title;
    s.setColor(color);
    s.symbol.shape = shape;
    return s;
}

// Curves are drawn with the pen and symbols with the colour, so both are set together; assigning
// the colour alone would leave the line as it was.
void Series::setColor(const QColor& c)
{
    color = c;
    pen.setColor(c);
}

// An invalid colour makes the point follow its series, even if the series' colour changes later.
void Series::add(double x, double y, const QColor& pointColor, const QString& label)
{
    PlotPoint p;
    p.x = x;
    p.y = y;
    p.color = pointColor;
    p.label = label;
    points.push_back(std::move(p));
}

QColor Series::pointColor(const PlotPoint& p) const
{
    return p.color.isValid() ? p.color : color;
}

// The point's colour comes first, then the symbol's fill, then the series' colour.
QColor Series::symbolFill(const PlotPoint& p) const
{
    if (p.color.isValid())
        return p.color;
    return symbol.fill.isValid() ? symbol.fill : color;
}

Shape Series::pointShape(const PlotPoint& p) const
{
    return p.shape.value_or(symbol.shape);
}

// Gives one entry per point in the same order, with none left out, because callers pair pixels and
// points by index.
std::vector<QPointF> Series::pixels(const AxisMap& x, const AxisMap& y) const
{
    std::vector<QPointF> out;
    out.reserve(points.size());
    for (const PlotPoint& p : points)
        out.emplace_back(x.toPixel(p.x), y.toPixel(p.y));
    return out;
}

// The size is the distance from the centre to the edge: 4 gives a square 8 pixels wide. Circle,
// cross and none have no polygon and give an empty one, so a caller has to treat them apart.
QPolygonF SymbolPolygon(Shape shape, QPointF c, int size)
{
    const double s = size;
    QPolygonF poly;
    switch (shape) {
    case Shape::Rectangle:
        poly << QPointF(c.x() - s, c.y() - s) << QPointF(c.x() + s, c.y() - s)
             << QPointF(c.x() + s, c.y() + s) << QPointF(c.x() - s, c.y() + s);
        break;
    case Shape::Triangle:
        poly << QPointF(c.x(), c.y() - s) << QPointF(c.x() + s, c.y() + s) << QPointF(c.x() - s, c.y() + s);
        break;
    case Shape::DownTriangle:
        poly << QPointF(c.x() - s, c.y() - s) << QPointF(c.x() + s, c.y() - s) << QPointF(c.x(), c.y() + s);
        break;
    case Shape::Diamond:
        poly << QPointF(c.x(), c.y() - s) << QPointF(c.x() + s, c.y()) << QPointF(c.x(), c.y() + s)
             << QPointF(c.x() - s, c.y());
        break;
    case Shape::Circle:
    case Shape::Cross:
    case Shape::None:
        break;
    }
    return poly;
}

} // namespace plot
