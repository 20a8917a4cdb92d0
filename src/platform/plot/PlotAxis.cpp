/*
 * Turns a value range and a pixel length into round label steps, tick values and pixel positions.
 * Axis::labelStep() hands the search to ChooseStep(), which tries the steps of CandidateSteps() in
 * rising order and calls back for the label size; on a horizontal axis that callback formats and
 * measures the label of each tick of the step. The free functions keep no state, so results follow
 * the range and font at the time of the call.
 */
#include "platform/plot/PlotAxis.h"

#include "platform/TextFormat.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

// m x 10^e with m 1, 2 or 5, as the nearest such number at or above v.
double niceAtOrAbove(double v)
{
    // Needs v above 0 because of the logarithm; callers check that. For 0.03 the power is 0.01 and
    // m is 3, which gives 0.05. The small tolerances keep a 2 with a rounding error from becoming
    // 5.
    const double e = std::floor(std::log10(v));
    const double p = std::pow(10.0, e);
    const double m = v / p;
    if (m <= 1 + 1e-9)
        return p;
    if (m <= 2 + 1e-9)
        return 2 * p;
    if (m <= 5 + 1e-9)
        return 5 * p;
    return 10 * p;
}

bool isNice(double v)
{
    const double n = niceAtOrAbove(v);
    return std::fabs(n - v) <= v * 1e-9;
}

// The nice number after a nice number.
double nextNice(double v)
{
    // The factor 1.5 steps past the present number but not past the next: 1.5 gives 2, 3 gives 5
    // and 7.5 gives 10.
    return niceAtOrAbove(v * 1.5);
}

} // namespace

double AxisMap::toPixel(double value) const
{
    // An empty range would divide by zero; every value then lies on the first pixel.
    if (max == min)
        return p0;
    return p0 + (value - min) * (p1 - p0) / (max - min);
}

double AxisMap::toValue(double pixel) const
{
    if (max == min || p1 == p0)
        return min;
    return min + (pixel - p0) * (max - min) / (p1 - p0);
}

double AxisMap::valuePerPixel() const
{
    if (p1 == p0)
        return 0;
    return (max - min) / (p1 - p0);
}

std::vector<double> CandidateSteps(double min, double max, double increment, int count)
{
    std::vector<double> steps;
    const double range = max - min;
    // Written as a negation so that a NaN range is turned away too.
    if (!(range > 0) || !std::isfinite(range) || count <= 0)
        return steps;
    if (increment > 0 && std::isfinite(increment) && !isNice(increment)) {
        static const double factors[] = {1, 2, 5};
        // An increment of 3 gives 3, 6, 15, 30, 60, 150 and so on. The count is tested in the
        // inner loop as well, since it need not be a multiple of three.
        for (double p = 1; static_cast<int>(steps.size()) < count; p *= 10)
            for (double f : factors)
                if (static_cast<int>(steps.size()) < count)
                    steps.push_back(increment * f * p);
        return steps;
    }
    // A range of 100 without an increment starts at 0.1. With three steps per power of ten, 40
    // steps span about 13 powers.
    double s = increment > 0 && std::isfinite(increment) ? increment : niceAtOrAbove(range / 1000);
    while (static_cast<int>(steps.size()) < count) {
        steps.push_back(s);
        s = nextNice(s);
    }
    return steps;
}

double ChooseStep(double min, double max, double increment, double pixelLength, double separation,
                  const std::function<double(double step)>& extentOf)
{
    const double range = max - min;
    if (!(range > 0) || !(pixelLength > 0))
        return 0;
    const std::vector<double> steps = CandidateSteps(min, max, increment);
    for (double step : steps) {
        // A range of 100 on 500 pixels puts ticks of step 2 10 pixels apart and of step 5 25
        // apart. Labels 12 high with a separation of 4 need 16, so 5 is taken.
        const double spacing = step * pixelLength / range;
        // More labels than pixels can never fit; do not measure them.
        if (spacing < 1)
            continue;
        if (spacing >= extentOf(step) + separation)
            return step;
    }
    return steps.empty() ? 0 : steps.back();
}

std::vector<double> TickValues(double min, double max, double step)
{
    std::vector<double> ticks;
    if (!(step > 0) || !(max >= min) || !std::isfinite(min) || !std::isfinite(max))
        return ticks;
    // Ticks are counted in whole multiples and not summed up, so rounding errors do not pile up
    // along the axis. From 0.25 to 1.1 with step 0.5, k runs from 1 to 2 and gives 0.5 and 1.
    const double k0 = std::ceil(min / step - 1e-6);
    const double k1 = std::floor(max / step + 1e-6);
    // A step far too small for the range gives no ticks at all instead of a huge list.
    if (k1 - k0 > 100000)
        return ticks;
    for (double k = k0; k <= k1; ++k) {
        double v = k * step;
        if (std::fabs(v) < step * 1e-9)
            v = 0;
        ticks.push_back(v);
    }
    return ticks;
}

std::vector<double> MinorTickValues(double min, double max, double step, int count)
{
    std::vector<double> minors;
    if (count <= 0 || !(step > 0))
        return minors;
    // Widened by a step on both sides to reach minor ticks outside the first and last major one.
    // For 4 to 22 with step 10 and count 3 the spacing is 2.5, and 5, 7.5, 12.5, 15 and 17.5
    // remain.
    const std::vector<double> majors = TickValues(min - step, max + step, step);
    const double sub = step / (count + 1);
    const double eps = sub * 1e-6;
    for (double m : majors)
        for (int i = 1; i <= count; ++i) {
            const double v = m + i * sub;
            if (v >= min - eps && v <= max + eps)
                minors.push_back(v);
        }
    return minors;
}

Axis::Axis()
{
    labelFont.setPixelSize(11);
    titleFont.setPixelSize(12);
}

void Axis::setRange(double newMin, double newMax)
{
    min = newMin;
    max = newMax;
}

void Axis::scroll(double delta)
{
    min += delta;
    max += delta;
}

bool Axis::scrollWithin(double delta, double lowLimit, double highLimit)
{
    if (delta == 0 || min + delta < lowLimit || max + delta > highLimit)
        return false;
    scroll(delta);
    return true;
}

bool Axis::scrollClamped(double delta, double lowLimit, double highLimit)
{
    // A range that fits between the limits cannot break both at once, so the two corrections below
    // do not work against each other.
    if (max - min > highLimit - lowLimit)
        return false;
    double d = delta;
    if (min + d < lowLimit)
        d = lowLimit - min;
    if (max + d > highLimit)
        d = highLimit - max;
    // A range already past a limit would be pulled back against the wanted direction: 5 to 15 with
    // a high limit of 12 and delta 2 gives -3, so it stays.
    if (d == 0 || (d > 0) != (delta > 0))
        return false;
    scroll(d);
    return true;
}

QString Axis::labelText(double value, QChar decimalSeparator) const
{
    return TextFormat::FormatFloat(labelFormat, value, decimalSeparator);
}

double Axis::widestLabel(double step, QChar decimalSeparator) const
{
    const QFontMetricsF fm(labelFont);
    double widest = 0;
    // Formats each tick, so the cost grows with their number; without ticks the width is 0.
    for (double v : TickValues(min, max, step))
        widest = std::max(widest, fm.horizontalAdvance(labelText(v, decimalSeparator)));
    return widest;
}

double Axis::labelStep(double pixelLength, bool horizontal, QChar decimalSeparator) const
{
    // The same for every step, so it is measured once outside the callback.
    const double height = QFontMetricsF(labelFont).height();
    return ChooseStep(min, max, increment, pixelLength, labelSeparation, [&](double step) {
        return horizontal ? widestLabel(step, decimalSeparator) : height;
    });
}

} // namespace plot
