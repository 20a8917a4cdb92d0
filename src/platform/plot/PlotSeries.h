#pragma once
// The series of the program's charts: a line through its points, or a symbol
// at each point with an optional callout label above or below it. Each point
// may carry its own colour, symbol shape and label text.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLineF>
#include <QMargins>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace plot {

struct AxisMap;

enum class Shape { None, Rectangle, Circle, Triangle, DownTriangle, Diamond, Cross };

struct PlotPoint {
    double x = 0;
    double y = 0;
    // Invalid: the series' colour.
    QColor color;
    // The callout's text (drawn only when the series shows its marks).
    QString label;
    // Empty: the series' symbol shape.
    std::optional<Shape> shape;
};

// The symbol of a point series. `size` is the half width: a symbol covers
// 2 * size + 1 pixels each way around its point.
struct Symbol {
    Shape shape = Shape::Rectangle;
    int size = 3;
    QPen outline{QColor(Qt::black)};
    // Fill when the point has no colour of its own; an invalid colour fills
    // with the series' colour.
    QColor fill;
};

// The callout label of a point: a box `length` pixels above the symbol (below
// when negative), joined to the point by an arrow that starts `distance`
// pixels away from it.
struct Marks {
    bool visible = false;
    int length = 8;
    int distance = 0;
    bool arrowVisible = true;
    QPen arrowPen{QColor(Qt::black), 0, Qt::SolidLine};
    // A small filled triangle at the point's end of the arrow.
    bool arrowHead = false;
    QBrush boxBrush{QColor(Qt::white)};
    QPen framePen{Qt::NoPen};
    QFont font;
    QColor textColor = Qt::black;
    // Space between the text and the box edge.
    QMargins padding{2, 1, 2, 1};

    Marks();
};

// The parts of one drawn callout, in pixels.
struct CalloutGeometry {
    QRectF box;
    QLineF arrow;     // empty (zero length) when the arrow is not drawn
    QPolygonF head;   // empty without an arrow head
};

// Where a callout of a given text size lies for a point at `anchor`: the box
// is centred over the point and moved inside `bounds` sideways (and up or
// down when it would leave them).
CalloutGeometry PlaceCallout(const Marks& marks, QPointF anchor, QSizeF textSize, const QRectF& bounds);

// The part of a segment inside a rectangle (edges included), or nothing.
std::optional<QLineF> ClipSegment(const QLineF& segment, const QRectF& rect);

// The visible runs of a polyline through pixel points: every segment clipped
// to the rectangle, consecutive visible pieces joined into one polyline.
std::vector<QPolygonF> ClipPolyline(const std::vector<QPointF>& points, const QRectF& rect);

class Series {
public:
    enum class Kind { Line, Points };

    Kind kind = Kind::Line;
    QString title;
    QColor color = Qt::red;
    // The line's pen (its colour is `color` when it has none of its own).
    QPen pen{QColor(Qt::red)};
    bool active = true;
    bool showInLegend = true;
    Symbol symbol;
    Marks marks;
    std::vector<PlotPoint> points;

    static Series line(const QString& title, const QColor& color);
    static Series pointSeries(const QString& title, const QColor& color, Shape shape);

    void setColor(const QColor& c);
    void clear() { points.clear(); }
    void add(double x, double y, const QColor& pointColor = QColor(), const QString& label = QString());

    // The colour a point is drawn in.
    QColor pointColor(const PlotPoint& p) const;
    // The fill of a point's symbol.
    QColor symbolFill(const PlotPoint& p) const;
    Shape pointShape(const PlotPoint& p) const;
    // The pixel points of the series through two axis maps.
    std::vector<QPointF> pixels(const AxisMap& x, const AxisMap& y) const;
};

// The outline of a symbol around its centre.
QPolygonF SymbolPolygon(Shape shape, QPointF centre, int size);

} // namespace plot
