#pragma once
// The program's own chart: a bottom (x) and a left (y) linear axis, line and
// point series, callout labels and a legend, drawn by one render() into any
// painter and rectangle: a widget, a picture file or a report page. The
// layout (plot rectangle, legend, axis steps) is computed by layout() for a
// rectangle, so the value-to-pixel mapping is known without painting.
#include "platform/plot/PlotAxis.h"
#include "platform/plot/PlotSeries.h"

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <functional>
#include <vector>

class QPainter;

namespace plot {

struct Legend {
    bool visible = true;
    QFont font;
    QColor textColor = Qt::black;
    // Invalid: no box behind the legend.
    QColor color;
    QPen framePen{Qt::NoPen};
    // Length of the line sample in front of each title.
    int sampleLength = 20;

    Legend();
};

struct LegendItem {
    int series = 0;  // index into Plot::series
    QRectF sample;   // where the line or symbol sample is drawn
    QRectF text;
};

struct PlotLayout {
    QRectF bounds;
    // The plot area in whole pixels; the axis ranges map onto its first and
    // last pixel rows and columns.
    QRect plot;
    AxisMap x;
    AxisMap y;
    double xStep = 0; // label step of the bottom axis
    double yStep = 0; // label step of the left axis
    QRectF legend;    // empty when no legend is drawn
    std::vector<LegendItem> legendItems;

    // The clip rectangle of the series: from the first to the last pixel
    // centre of the plot area, edges included.
    QRectF clip() const;
    bool inside(QPointF pixel) const;
    QPointF toPixel(double xValue, double yValue) const;
    QPointF toValue(QPointF pixel) const;
};

// May the chart pan an axis to a new range (horizontal: the bottom axis)?
using AllowScrollFn = std::function<bool(const Axis& axis, bool horizontal, double newMin, double newMax)>;

class Plot {
public:
    QColor backgroundColor = Qt::white;
    // The plot area's own fill; invalid: the background shows through.
    QColor wallColor;
    // The frame around the plot area.
    QPen framePen{QColor(Qt::black)};
    // Space between the bounds and everything drawn.
    int margin = 8;
    Axis bottomAxis;
    Axis leftAxis;
    Legend legend;
    QChar decimalSeparator = u'.';
    std::vector<Series> series;

    Plot();

    Series& addSeries(Series s);

    PlotLayout layout(const QRectF& bounds) const;
    void render(QPainter& p, const QRectF& bounds) const;
    // The chart drawn into a new image of the given size; afterDraw (when
    // set) draws over it.
    QImage toImage(QSize size, const std::function<void(QPainter&, const QRect&)>& afterDraw = {}) const;

    // Panning by a mouse movement from one pixel to another: the content
    // follows the mouse. Each axis moves only when allow (when set) agrees
    // to its new range. True when an axis moved.
    bool pan(const PlotLayout& layout, QPointF from, QPointF to, const AllowScrollFn& allow);

private:
    void drawAxes(QPainter& p, const PlotLayout& l) const;
    void drawSeries(QPainter& p, const PlotLayout& l) const;
    void drawMarks(QPainter& p, const PlotLayout& l) const;
    void drawLegend(QPainter& p, const PlotLayout& l) const;
};

} // namespace plot
