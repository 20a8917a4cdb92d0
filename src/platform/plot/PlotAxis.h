#pragma once
// A linear axis of the program's charts: its range, the smallest step of its
// labels, their number format, ticks, grid and title, and the mapping between
// values and pixels. Usable without a window: the label step and the mapping
// are plain functions of the range and the pixel length.
#include <QChar>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>

#include <functional>
#include <vector>

namespace plot {

// Maps an axis range onto a pixel range: `min` lies on pixel p0 and `max` on
// p1 (p1 may be below p0, as on a vertical axis whose values grow upwards).
struct AxisMap {
    double min = 0;
    double max = 1;
    double p0 = 0;
    double p1 = 1;

    double toPixel(double value) const;
    // The inverse; a degenerate map (min == max or p0 == p1) gives min.
    double toValue(double pixel) const;
    // Value per pixel along the axis (signed like the map).
    double valuePerPixel() const;
};

// The label steps an axis tries, smallest first, for its increment: a "nice"
// increment (1, 2 or 5 times a power of ten) continues through the nice
// numbers above it (0.5, 1, 2, 5, 10 ...); another increment through its
// multiples 1, 2, 5, 10, 20 ... times; increment 0 through the nice numbers
// from a thousandth of the range on. At most `count` steps.
std::vector<double> CandidateSteps(double min, double max, double increment, int count = 40);

// The smallest candidate step whose labels keep `separation` pixels apart:
// extentOf(step) is the size of the largest label along the axis (height on
// a vertical axis, width on a horizontal one) for that step. The largest
// candidate when none fits; 0 for an empty range or pixel length.
double ChooseStep(double min, double max, double increment, double pixelLength, double separation,
                  const std::function<double(double step)>& extentOf);

// Multiples of step within [min, max] (a value within a millionth of a step
// of an end counts as inside), ascending; -0 becomes 0.
std::vector<double> TickValues(double min, double max, double step);
// `count` minor ticks between two major ticks, also before the first and
// after the last major tick, within [min, max].
std::vector<double> MinorTickValues(double min, double max, double step, int count);

class Axis {
public:
    double min = 0;
    double max = 1;
    // The smallest step of the labels; 0 lets the axis choose.
    double increment = 0;
    // Number format of the labels (a FormatFloat pattern).
    QString labelFormat = QStringLiteral("#,##0.###");
    bool visible = true;
    bool labelsVisible = true;
    // Gap in pixels between neighbouring labels.
    double labelSeparation = 4;
    QFont labelFont;
    QColor labelColor = Qt::black;
    QString title;
    QFont titleFont;
    QColor titleColor = Qt::black;
    // The axis line along the plot's edge.
    QPen axisPen{QColor(Qt::black)};
    bool gridVisible = true;
    QPen gridPen{QColor(Qt::gray), 0, Qt::DotLine};
    // Ticks point out of the plot.
    QPen tickPen{QColor(Qt::black)};
    int tickLength = 4;
    QPen minorTickPen{QColor(Qt::black)};
    int minorTickLength = 2;
    int minorTickCount = 3;

    Axis();

    void setRange(double newMin, double newMax);
    // Moves the range by delta, keeping its width.
    void scroll(double delta);
    // Moves the range by delta only when the new range stays within
    // [lowLimit, highLimit]; true when it moved.
    bool scrollWithin(double delta, double lowLimit, double highLimit);
    // Moves the range by delta but stops at the limits: the range ends on the
    // limit it would have passed. A range wider than the limits stays.
    bool scrollClamped(double delta, double lowLimit, double highLimit);

    // The text a label shows for a value.
    QString labelText(double value, QChar decimalSeparator) const;
    // The label step for a pixel length (labels measured with labelFont).
    double labelStep(double pixelLength, bool horizontal, QChar decimalSeparator) const;
    // Widest label of the ticks of a step, in pixels.
    double widestLabel(double step, QChar decimalSeparator) const;
};

} // namespace plot
