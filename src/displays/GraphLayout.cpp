/*
 * Turns a frequency and level window, a frame and text sizes into pixel positions for the spectrum
 * graph, without painting anything. ComputeGraphLayout builds the parts that do not depend on
 * measured levels: it derives one FreqGrid and uses it for grid lines, ticks, frequency labels and
 * the channel strip, so these line up. CurvePoints and PlaceMarker add what depends on the model's
 * levels, and CurveRangeForColumns gives the index range CurvePoints needs for a partial repaint.
 * Frequencies are in eighths of a MHz and levels in tenths of a dB.
 */
#include "displays/GraphLayout.h"

#include "displays/ChannelTable.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cmath>

using TextFormat::MulDiv;

double FreqGridStep(double spanMHz)
{
    // Written as a negation so that NaN is rejected along with zero and negative spans.
    if (!(spanMHz > 0))
        return 0;
    // A span of 895 MHz has e = 2 and a step of 1 MHz; a span of 50 MHz has e = 1 and a step of
    // 0.1 MHz. A span thus holds between 100 and 1000 steps.
    const int e = static_cast<int>(std::floor(std::log10(spanMHz)));
    return std::pow(10.0, e - 2);
}

int GridCoarsening(double stepPx)
{
    // At 1.2 px per step, 2 gives 2.4 px and 5 gives 6 px, so 5 is chosen. Exactly 5 px is not
    // enough.
    for (int k : {1, 2, 5, 10})
        if (k * stepPx > 5)
            return k;
    return 20;
}

FreqGrid MakeFreqGrid(int freqMin, int freqMax, int plotWidth)
{
    FreqGrid g;
    g.fmin = freqMin / 8.0;
    g.fmax = freqMax / 8.0;
    g.span = g.fmax - g.fmin;
    g.step = FreqGridStep(g.span);
    // Without a step k keeps its default of 1. For 40 .. 7200 on 701 px the step is 1 MHz or 0.78
    // px, so k is 10: grid lines come every 50 MHz and label places every 100 MHz.
    if (g.step > 0)
        g.k = GridCoarsening(g.step / g.span * (plotWidth - 1));
    return g;
}

QString GeneralTenths(int tenths, QChar decimalSeparator)
{
    const int a = tenths < 0 ? -tenths : tenths;
    // The sign is written separately because the integer part loses it below one: -8 has to become
    // -0.8, while 0 / 10 alone would print 0.8.
    QString s = tenths < 0 ? QStringLiteral("-") : QString();
    s += QString::number(a / 10);
    if (a % 10 != 0)
        s += decimalSeparator + QString::number(a % 10);
    return s;
}

QString WidestLevelLabel(int levelUnit)
{
    return levelUnit == 2 ? QStringLiteral("-125.0") : QStringLiteral("125.0");
}

int LevelLabelRoom(const GraphMargins& m)
{
    // Has to agree with the label rectangles in ComputeGraphLayout, which end at L - 6 and start
    // no further left than kClear. A left margin of 50 leaves 39 px.
    return m.L - 6 - DisplayFrame::kClear;
}

namespace {

// Loop bounds of the grid and tick passes: i from trunc(fmin / step) while
// i < fmax / step + 1.
struct StepRange {
    long long first;
    double limit;
};
StepRange stepRange(const FreqGrid& g)
{
    // Both bounds reach beyond the window: with fmin 5.125 and step 0.1 the first index is 51, or
    // 5.1 MHz. The loops therefore test each x before they use it. They multiply the index by the
    // step, so rounding errors do not add up.
    return {static_cast<long long>(std::trunc(g.fmin / g.step)), g.fmax / g.step + 1};
}

int gridX(const FreqGrid& g, double f, int p)
{
    // Maps fmin to 0 and fmax to p - 1, rounded. Truncation goes towards zero, so a position down
    // to just above -1.5 px also yields 0.
    return static_cast<int>(std::trunc((f - g.fmin) / g.span * (p - 1) + 0.5));
}

} // namespace

GraphLayout ComputeGraphLayout(const GraphLayoutInput& in, const TextMetrics& tm)
{
    GraphLayout out;
    const GraphFrame& fr = in.frame;
    const int L = fr.m.L, R = fr.m.R, T = fr.m.T, B = fr.m.B;
    const int W = fr.W, H = fr.H;
    const int P = fr.P(), Q = fr.Q();
    // The divisions below rely on this: it rules out an empty frequency span and zero divisions.
    // The caller gets valid = false and empty lists.
    if (in.freqMin >= in.freqMax || P < 2 || Q < 2 || in.gridDivs < 1)
        return out;
    out.valid = true;
    out.plot = fr.plotRect();

    const FreqGrid g = MakeFreqGrid(in.freqMin, in.freqMax, P);
    const StepRange sr = stepRange(g);
    const int k = g.k;

    // Vertical grid lines every 5k steps.
    for (long long i = sr.first; i < sr.limit; ++i) {
        if (i % (5 * k) != 0)
            continue;
        const int x = gridX(g, i * g.step, P);
        // Offset 0 is left out, so no grid line falls on the plot's left edge.
        if (x > 0 && x <= P - 1)
            out.vGrid.push_back({L + x, T, H - B - 2});
    }

    // Horizontal grid lines, the last on the plot's bottom edge.
    const float row = static_cast<float>(H - B - T) / static_cast<float>(in.gridDivs);
    for (int i = 0; i < in.gridDivs; ++i) {
        // i + 1 leaves out the top edge. Each line is computed from the fractional row height, so
        // rounding does not build up from row to row.
        const int y = static_cast<int>(std::trunc((i + 1) * static_cast<double>(row) + T + 0.5));
        out.hGrid.push_back({L, W - R - 1, y});
    }

    // Level ticks: long at both ends of a division, four short ones between.
    const double sub = 0.2 * static_cast<double>(row);
    for (int i = 0; i < in.gridDivs; ++i)
        for (int j = 0; j <= 5; ++j) {
            const int y = static_cast<int>(std::trunc(i * static_cast<double>(row) + j * sub + T + 0.5));
            out.levelTicks.push_back({(j == 0 || j == 5) ? L - 5 : L - 3, L - 1, y});
        }

    // Unit caption above the level scale.
    const int hT = tm.height(QStringLiteral("0"));
    if (!in.unitText.isEmpty()) {
        const int w = tm.width(in.unitText);
        // Kept inside the window frame when the font is taller than the margin.
        out.unitCaption = {QRect(std::max(DisplayFrame::kClear, L - w / 2 - 4), std::max(4, T - hT), w, hT),
                           in.unitText, Qt::AlignLeft | Qt::AlignTop};
    }

    // Level labels beside the grid lines (none at the top edge). Where the
    // rows are lower than the texts, every m-th label is shown, counted from
    // the bottom one (which sits above its line), so the scale stays even.
    if (in.levelUnit >= 0 && in.levelUnit <= 2) {
        const TextMetrics& lm = in.labelMetrics ? *in.labelMetrics : tm;
        const int wL = lm.width(WidestLevelLabel(in.levelUnit));
        const int hL = lm.height(QStringLiteral("100.0"));
        // Level difference per division in tenths: 0 .. 1200 over 12 divisions gives 100, or 10
        // dB. The integer division drops a remainder.
        const int per = (in.levelMax - in.levelMin) / in.gridDivs;
        // Right-aligned 6 px left of the plot, clear of the window frame.
        const int right = L - 6;
        // A label wider than its room is cut to start at kClear, and with a very small margin the
        // rectangle shrinks to zero width instead of turning negative.
        const int left = std::min(right, std::max(DisplayFrame::kClear, right - wL));
        std::vector<TextItem> labels; // index 0: the bottom line's label, then upwards
        for (int i = in.gridDivs; i >= 1; --i) {
            const int tenths = (in.gridDivs - i) * per + in.levelMin - Spectrum::UnitOffset(in.levelUnit);
            const double yLine = T + i * static_cast<double>(row);
            int y1, y2;
            // With a text height of 14 and the line at 100, the bottom label covers 86 .. 100,
            // ending on its line, while a label higher up is centred on its own.
            if (i == in.gridDivs) {
                y1 = static_cast<int>(std::trunc(yLine - hL));
                y2 = static_cast<int>(std::trunc(yLine));
            } else {
                y1 = static_cast<int>(std::trunc(yLine - hL / 2));
                y2 = static_cast<int>(std::trunc(yLine + hL / 2));
            }
            labels.push_back({QRect(left, y1, right - left, y2 - y1), GeneralTenths(tenths, in.decimalSeparator),
                              Qt::AlignRight | Qt::AlignVCenter, true});
        }
        // Nothing above the plot's top but the unit caption.
        const int topLimit = out.unitCaption.text.isEmpty() ? DisplayFrame::kClear
                                                            : out.unitCaption.rect.bottom() + 1;
        const int n = static_cast<int>(labels.size());
        // Fallback when no spacing fits: a step of n leaves index 0, the bottom label, alone.
        int step = n;
        for (int m = 1; m < n; ++m) {
            bool clear = true;
            // Checks the neighbours that spacing m would show. With rows 10 px apart, texts 14 px
            // high and the bottom line at 100, label 2 has its last row at 86, where the bottom
            // label starts, so m = 2 fails and m = 3 passes.
            for (int a = 0; clear && a + m < n; a += m)
                clear = labels[static_cast<std::size_t>(a + m)].rect.bottom() < labels[static_cast<std::size_t>(a)].rect.top();
            // Index of the highest label shown: 12 labels at m = 5 give (11 / 5) * 5 = 10. It must
            // also stay under the unit caption.
            const int last = ((n - 1) / m) * m;
            clear = clear && labels[static_cast<std::size_t>(last)].rect.top() >= topLimit;
            if (clear) {
                step = m;
                break;
            }
        }
        // Walks down from that highest index, so the labels are stored from top to bottom and the
        // bottom one is always among them.
        for (int a = ((n - 1) / step) * step; a >= 0; a -= step)
            out.levelLabels.push_back(labels[static_cast<std::size_t>(a)]);
    }

    // Frequency ticks and the places of the labels.
    struct FreqLabel {
        long long i;
        TextItem item;
    };
    std::vector<FreqLabel> freqCandidates;
    const int wMHz = tm.width(in.mhzText);
    // One pixel right of the plot, or further left if the unit would otherwise reach the window
    // frame.
    const int mhzLeft = std::min(W - R + 1, W - DisplayFrame::kClear - wMHz);
    const int labelGap = tm.width(QStringLiteral("0"));
    for (long long i = sr.first; i < sr.limit; ++i) {
        if (k != 1 && i % k != 0)
            continue;
        const double f = i * g.step;
        const int x = L + gridX(g, f, P);
        int len;
        if (i % (10 * k) == 0) {
            const QString text = TextFormat::FormatFloat(QStringLiteral("0.000"), f, in.decimalSeparator);
            const int w = tm.width(text);
            // Inside the window frame and left of the unit, a gap away from it.
            if (x - w / 2 >= DisplayFrame::kClear && x + w / 2 < W - R && x - w / 2 + w + labelGap <= mhzLeft)
                freqCandidates.push_back({i / (10 * k), {QRect(x - w / 2, H - B + 4, w, hT), text,
                                                         Qt::AlignLeft | Qt::AlignTop}});
            len = 5;
        } else {
            len = (i % (5 * k) == 0) ? 4 : 3;
        }
        if (L <= x && x <= W - R)
            out.freqTicks.push_back({x, H - B, H - B + len - 1});
    }
    // Labels on every m-th label step (m = 1, 2, 5, 10 ...), the smallest m
    // that keeps a digit's width between neighbours: an even, round scale.
    for (long long m : {1LL, 2LL, 5LL, 10LL, 20LL, 50LL, 100LL, 200LL, 500LL, 1000LL}) {
        std::vector<TextItem> shown;
        bool clear = true;
        for (const FreqLabel& c : freqCandidates) {
            if (c.i % m != 0)
                continue;
            // right() is the last column inside a QRect, so + 1 gives the exclusive edge the gap
            // is measured from.
            if (!shown.empty() && c.item.rect.left() < shown.back().rect.right() + 1 + labelGap) {
                clear = false;
                break;
            }
            shown.push_back(c.item);
        }
        if (clear) {
            // With labels 100 MHz apart and m = 2, the frequencies shown are 200, 400, 600 and so
            // on, wherever the window starts.
            out.freqLabels = std::move(shown);
            break;
        }
    }
    out.mhzCaption = {QRect(mhzLeft, H - B + 4, wMHz, hT), in.mhzText, Qt::AlignLeft | Qt::AlignTop};

    // Channel-name strip under the frequency labels.
    if (in.chanNamesOn && in.table) {
        const int hS = hT + 2;
        // Under the frequency labels, moved up so that a tall font does not
        // push the strip into the window frame.
        const int yS = std::min(H - B + hT + 6, H - 4 - hS);
        const int wMin = tm.width(QStringLiteral("S000")) + 2;
        const ChannelTable& t = *in.table;
        for (int c = 0; c < t.FChanCount(); ++c) {
            const TFreqAndChann& e = t.Entry(c);
            // A band starts 10 eighths, or 1.25 MHz, below the entry's frequency and runs for its
            // bandwidth.
            const int start = e.FreqIndex - 10;
            const int bw = e.Bandwidth;
            if (start + bw <= in.freqMin)
                continue;
            // Ending the loop here requires the table to be in ascending frequency order; a
            // visible entry after a later one would be lost.
            if (start >= in.freqMax)
                break;
            // Width before clipping, which decides whether the name is shown: 64 eighths are 8
            // MHz, or 64 px on a plot of 801 px spanning 100 MHz. A channel cut by the plot's edge
            // keeps its name, centred on the visible part.
            const int wpx = static_cast<int>(std::trunc(bw / 8.0 * (P - 1) / g.span + 0.5));
            int left = static_cast<int>(std::trunc((P - 1) * (start / 8.0 - g.fmin) / g.span + 0.5 + L));
            int right = static_cast<int>(std::trunc((P - 1) * ((start + bw) / 8.0 - g.fmin) / g.span + 0.5 + L));
            left = std::max(left, L);
            right = std::min(right, W - R);
            StripBand band;
            band.rect = QRect(left, yS, right - left, hS);
            // Parity follows the table index, so a channel keeps its shade when the window moves.
            band.odd = (c % 2) == 1;
            if (wpx > wMin) {
                const QString name = e.Name.isEmpty() ? QStringLiteral("???") : e.Name;
                const int w = tm.width(name);
                band.name = {QRect(left + (right - left - w) / 2, yS + 1, w, hT), name,
                             Qt::AlignLeft | Qt::AlignTop};
            }
            out.strip.push_back(band);
        }
    }
    return out;
}

void CurvePoints(const SpectrumModel& model, const GraphFrame& frame, int addTenths, int jFrom,
                 int jTo, std::vector<QPoint>& out)
{
    out.clear();
    const int n = model.FFreqMax - model.FFreqMin;
    if (n <= 0)
        return;
    jFrom = std::clamp(jFrom, 0, n);
    jTo = std::clamp(jTo, 0, n);
    const int P = frame.P();
    const int q1 = frame.Q() - 1;
    const int span = std::max(1, model.FLevelMax - model.FLevelMin);
    // FSpectrum starts at kFreqIndexMin, not at the window's start, so j needs this offset.
    const int base = model.FFreqMin - Spectrum::kFreqIndexMin;
    // The count assumes jFrom is not above jTo.
    out.reserve(static_cast<std::size_t>(jTo - jFrom + 1));
    for (int j = jFrom; j <= jTo; ++j) {
        const int v = model.FSpectrum[static_cast<std::size_t>(base + j)] + addTenths;
        // The minimum level lies on the bottom row q1 and the maximum on row 0: with q1 = 300 and
        // a scale of 0 .. 1200, 600 gives 150. Levels off the scale are clamped and run along the
        // edge.
        const int y = std::clamp(q1 - MulDiv(q1, v - model.FLevelMin, span), 0, std::max(0, q1));
        out.emplace_back(frame.m.L + MulDiv(P, j, n), frame.m.T + y);
    }
}

void CurveRangeForColumns(const SpectrumModel& model, const GraphFrame& frame, int x0, int x1,
                          int& jFrom, int& jTo)
{
    const int n = model.FFreqMax - model.FFreqMin;
    const int P = std::max(1, frame.P());
    // Up to n / P points share a column: go one column further on each side,
    // so the segments that enter the columns from outside are drawn too.
    const int margin = n / P + 2;
    // Inverts the x mapping of CurvePoints. For n = 7160 and P = 700 the margin is 10 + 2 = 12, so
    // a column 70 px into the plot gives 716 - 12 = 704.
    jFrom = static_cast<int>(std::floor(static_cast<double>(x0 - frame.m.L) * n / P)) - margin;
    jTo = static_cast<int>(std::ceil(static_cast<double>(x1 - frame.m.L) * n / P)) + margin;
    jFrom = std::clamp(jFrom, 0, std::max(0, n));
    jTo = std::clamp(jTo, 0, std::max(0, n));
}

QString MarkerHint(const MarkerPlaceInput& in, int storedLevel)
{
    const int F = std::clamp(in.freqIndex, Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax);
    return QStringLiteral("<%1> F=").arg(in.row + 1)
           + TextFormat::FormatFloat(QStringLiteral("0.000"), F / 8.0, in.decimalSeparator)
           + QLatin1Char(' ') + in.mhzText + QStringLiteral("\n         L=")
           + TextFormat::FormatTenths(QStringLiteral("0.0"), in.shownLevel.value_or(storedLevel), in.decimalSeparator)
           + QLatin1Char(' ') + in.unitText;
}

MarkerPlacement PlaceMarker(const SpectrumModel& model, const GraphFrame& frame,
                            const MarkerPlaceInput& in, const TextMetrics& tm)
{
    MarkerPlacement out;
    const int L = frame.m.L, T = frame.m.T, B = frame.m.B, R = frame.m.R;
    const int F = std::clamp(in.freqIndex, Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax);
    const int level = model.LevelAt(F);
    // Built before the early return below, so a marker outside the plot gets its hint as well.
    if (in.withHint)
        out.hint = MarkerHint(in, level);
    out.flagLeft = model.FreqIndexToX(F, frame.W, frame.m) - in.flagWidth / 2;
    out.flagTop = in.currentTop;
    if (out.flagLeft < L + 4 || out.flagLeft > frame.W - R - 4)
        return out;
    out.inside = true;

    const int q1 = frame.Q() - 1;
    const int span = std::max(1, model.FLevelSpan);
    // Compared in hundredths of a dB: tenths are multiplied by 10 and the attenuation in dB by
    // 100. The 64-bit type keeps these products from overflowing.
    const long long v = 10LL * level + 10LL * Spectrum::UnitOffset(in.levelUnit);
    const long long s = v + 100LL * in.att;
    const long long top = 10LL * model.FLevelMax;
    const long long bottom = 10LL * model.FLevelMin;
    // Start of the top thirteenth of the scale: for a maximum and span of 1200 it is 12000 - 923 =
    // 11077. Above it the number goes under the flag, as there is little room over the curve.
    const long long edge = top - (10LL * model.FLevelSpan) / 13;
    const int yc = q1 - MulDiv(q1, static_cast<int>(v / 10 - model.FLevelMin + 10LL * in.att), span);

    const QString number = QString::number(in.number);
    const int w = tm.width(number);
    const int h = tm.height(QStringLiteral("10"));
    const int nx = out.flagLeft - w / 2 + 5;
    if (bottom < s && s < edge) {
        // The flag hangs 8 px below the curve and the number goes above it: yc = 150, a text
        // height of 14 and a flag height of 8 put them at 158 and 141.
        out.flagTop = yc + 8;
        out.numberPos = QPoint(nx, yc + 13 - h - in.flagHeight);
        out.inverseColour = true;
    } else if (edge < s && s < top) {
        out.flagTop = yc + in.flagHeight + 8;
        out.numberPos = QPoint(nx, yc + h + 13);
    } else if (s >= top) {
        // A level at or above the maximum pins the flag to the plot's top, with its number below.
        out.flagTop = T;
        out.numberPos = QPoint(nx, T + h + 2);
    } else {
        out.flagTop = frame.H - B - 3;
        out.numberPos = QPoint(nx, out.flagTop + 6 - h - in.flagHeight);
    }
    return out;
}
