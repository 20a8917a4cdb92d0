/*
 * Turns a list of channel columns into a channel level diagram in two stages. LayOut does the
 * arithmetic in whole pixels and collects filled rectangles, dots and texts in a Layout; it needs
 * only text measures, no painter. Paint then maps inks to colours and draws fills, dots and texts
 * in that order. Fills are painted in the order they were added, so a later one covers an earlier
 * one, and the grid, axes, analog and digital bars rely on this. CanvasFont and CanvasMetrics
 * supply fonts and measures for a fixed 96 dpi.
 */
#include "reports/ChanDiagramPicture.h"

#include "displays/SpectrumModel.h"
#include "platform/TextFormat.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace ChanDiagram {

namespace {

// The pixels a one-pixel line from (x1, y1) to (x2, y2) covers, the end
// excluded; only horizontal and vertical lines are drawn here.
std::optional<QRect> lineCells(int x1, int y1, int x2, int y2)
{
    if (y1 == y2) {
        if (x2 > x1)
            return QRect(x1, y1, x2 - x1, 1);
        // Going left still includes the start and leaves out the end: from x = 10 to x = 4 the
        // cells are 5 to 10, six pixels.
        if (x2 < x1)
            return QRect(x2 + 1, y1, x1 - x2, 1);
        return std::nullopt;
    }
    if (x1 == x2) {
        if (y2 > y1)
            return QRect(x1, y1, 1, y2 - y1);
        // Here y2 is less than y1, since equal values were dealt with in the horizontal case.
        return QRect(x1, y2 + 1, 1, y1 - y2);
    }
    return std::nullopt;
}

// Appends to the fills of a Layout it only refers to, so that Layout must outlive it.
class Builder {
public:
    explicit Builder(Layout& l) : m_l(l) {}
    void line(int x1, int y1, int x2, int y2, Ink ink)
    {
        if (const std::optional<QRect> r = lineCells(x1, y1, x2, y2))
            m_l.fills.push_back({*r, ink});
    }
    // Each segment leaves out its end and the next one starts there, so a corner is painted once.
    // The last point of an open path stays unpainted.
    void polyline(const std::vector<QPoint>& points, Ink ink)
    {
        for (std::size_t i = 1; i < points.size(); ++i)
            line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(), ink);
    }
    void rect(int x, int y, int w, int h, Ink ink)
    {
        // Callers may pass a size of zero or less; the last dash of a digital bar depends on this.
        if (w > 0 && h > 0)
            m_l.fills.push_back({QRect(x, y, w, h), ink});
    }

private:
    Layout& m_l;
};

} // namespace

// Maps kFreqIndexMin to L and the index kFreqIndexSpan above it to the last plot column, L + PW -
// 1.
int X(const Geometry& g, int freqIndex)
{
    return g.L + TextFormat::MulDiv(g.PW() - 1, freqIndex - kFreqIndexMin, kFreqIndexSpan);
}

// Picks how many rows lie between two labels, from the text height and in integer division. With
// 12 rows and text 16 high, a plot of 300 gives t = 1 and step 1, 100 gives t = 3 and step 3, 90
// gives t = 4 and step 6, and 40 gives t = 8 and step 12, the two end rows alone. The result is at
// least 1, without which the loops in LayOut would not end.
int RowStep(int rows, int textHeight, int plotHeight)
{
    if (rows <= 0)
        return 1;
    if (plotHeight <= 0)
        return rows;
    const int t = (rows * textHeight * 3 / plotHeight) / 2 + 1;
    if (rows < 2 * t)
        return rows;
    if (rows < 4 * t)
        return std::max(1, rows / 2);
    return t;
}

// Counts how many labels fit with a gap of one label width each: a plot 600 wide and labels 20
// wide give c = 15 and a step of 100. Zero means there is no room for three, and LayOut then gives
// up the diagram.
int FreqStepMHz(int plotWidth, int width000)
{
    const int c = (plotWidth / std::max(1, width000)) / 2;
    if (c >= 17)
        return 50;
    if (c >= 9)
        return 100;
    if (c >= 5)
        return 200;
    if (c >= 3)
        return 400;
    return 0;
}

QString LevelLabel(int k, int axisMax, int levelUnit, QChar decimalSeparator)
{
    // axisMax is in tenths and a row is ten whole units. With axisMax 1200 and k = 2, v is 100;
    // unit 1 shows 40, unit 2 shows -8.8.
    const int v = axisMax / 10 - 10 * k;
    switch (levelUnit) {
    case 1:
        return QString::number(v - 60);
    case 2: {
        const int tenths = v * 10 - 1088;
        if (tenths % 10 == 0)
            return QString::number(tenths / 10);
        // The sign is written separately, because integer division would lose it between -1 and 0:
        // -8 tenths must read -0.8.
        const int a = std::abs(tenths);
        return (tenths < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10) + decimalSeparator
               + QString::number(a % 10);
    }
    default:
        return QString::number(v);
    }
}

int NameThreshold(int lowestLevel, int levelUnit)
{
    return std::max(kNameThreshold, lowestLevel) - Spectrum::UnitOffset(levelUnit);
}

// Tests run from collision to plot limits to neighbours, and the first that fails names the
// reason. Smaller y is higher on the screen. Among close columns the name goes to one at least as
// high as its close neighbours; a missing neighbour counts as lower. With allChannels set,
// overlapping names are accepted and the distance that counts as close shrinks from 6 to 3.
Naming DecideName(const NameCase& c, bool allChannels)
{
    if (!allChannels && c.last && c.box.intersects(*c.last))
        return Naming::Collides;
    if (c.y <= c.top || c.y >= c.bottom)
        return Naming::OutsidePlot;
    const int near = allChannels ? 3 : 6;
    const bool aNear = c.x - c.xLast < near;
    const bool bNear = c.xNext && *c.xNext - c.x < near;
    const bool prevLower = !c.yPrev || c.y <= *c.yPrev;
    const bool nextLower = !c.yNext || c.y <= *c.yNext;
    bool write = true;
    if (aNear && bNear)
        write = prevLower && nextLower;
    else if (aNear)
        write = prevLower;
    else if (bNear)
        write = nextLower;
    return write ? Naming::Written : Naming::Neighbour;
}

Layout LayOut(const Input& in, const TextMetrics& scale, const TextMetrics& names)
{
    Layout l;
    const Geometry& g = in.geometry;
    const int W = g.W, H = g.H, L = g.L, R = g.R, T = g.T, B = g.B;
    const int PW = g.PW(), PH = g.PH();
    // Returns with drawn still false, for which Paint leaves a blank white area.
    if (PW <= 0 || PH <= 0)
        return l;
    Builder b(l);

    // Frame.
    b.polyline({{L, T}, {W - R, T}, {W - R, H - B - 16}, {L, H - B - 16}, {L, T}}, Ink::Black);

    // Level rows, grid and labels.
    const int span = in.levelScaleMax - in.levelScaleMin;
    const int rows = span / 100;
    const int th = scale.height(QStringLiteral("0"));
    l.rowStep = RowStep(rows, th, PH);
    // Divides by rows, so it may be called only when rows is above zero.
    const auto rowY = [&](int k) { return T + TextFormat::MulDiv(PH - 1, k, rows); };
    if (rows > 0) {
        for (int k = 0; k <= rows; k += l.rowStep) {
            const int y = rowY(k);
            if (y > T + PH)
                break;
            b.line(L, y, L + PW, y, Ink::Grid);
        }
    }
    // Added after the grid, whose lines start at x = L, so the axis stays black there. The second
    // line at L - 1 makes it two pixels wide.
    b.line(L, T, L, H - B - 15, Ink::Black);
    b.line(L - 1, T, L - 1, H - B - 15, Ink::Black);
    if (rows > 0) {
        for (int k = 0; k <= rows; k += l.rowStep) {
            const int y = rowY(k);
            const QString text = LevelLabel(k, in.axisMax, in.levelUnit, in.decimalSeparator);
            // The first label hangs below its line and the last sits above it, which keeps both
            // within the plot's height; the others are centred on theirs.
            const int top = k == 0 ? y : k == rows ? y - th : y - th / 2 - 1;
            l.texts.push_back({text, QPoint(L - scale.width(text) - 4, top)});
            b.line(L - 2, y, L, y, Ink::Black);
        }
    }

    // The frequency scale, when three labels fit at least.
    l.freqStepMHz = FreqStepMHz(PW, scale.width(QStringLiteral("000")));
    if (l.freqStepMHz == 0) {
        // Drops the frame, grid and labels already collected, so no half-finished diagram remains.
        l = Layout{};
        return l;
    }
    const int F = l.freqStepMHz;
    const int y0 = H - B - 11;
    b.line(L, y0, W - R, y0, Ink::Black);
    b.line(L, H - B - 15, W - R, H - B - 15, Ink::Black);
    b.line(L, H - B - 16, W - R, H - B - 16, Ink::Black);
    l.texts.push_back({in.frequencyCaption, QPoint(W / 2 + 1, H - B / 2), false, false, true});
    for (int i = 0; i <= 895; ++i) {
        const int m = 5 + i;
        const int x = L + TextFormat::MulDiv(PW - 1, i, 895);
        // Line ends are excluded, so the ticks are 9, 7 and 5 pixels tall, each centred on y0.
        if (m % F == 0)
            b.line(x, y0 - 4, x, y0 + 5, Ink::Black);
        else if (m % 100 == 0)
            b.line(x, y0 - 3, x, y0 + 4, Ink::Black);
        else if (m % 10 == 0)
            b.line(x, y0 - 2, x, y0 + 3, Ink::Black);
        // 900 MHz lies on the right edge and gets a tick but no number.
        if (m % F == 0 && m < 900) {
            const QString text = QString::number(m);
            l.texts.push_back({text, QPoint(x - scale.width(text) / 2, y0 + 8)});
        }
    }

    // Bars: one polyline along the baseline and up and down every bar.
    const int offset = Spectrum::UnitOffset(in.levelUnit);
    const int base = g.Base();
    const int barSpan = span - 15;
    int lowest = kLowestStart;
    std::vector<int> tops;
    tops.reserve(in.columns.size());
    l.barPath.push_back({L, H - B - 16});
    for (const Column& c : in.columns) {
        const int xb = L + TextFormat::MulDiv(PW - 1, c.freqIndex - 30, kFreqIndexSpan);
        const int lambda = std::min(c.level - in.levelScaleMin + offset, in.levelScaleMax);
        // A level below the scale would put the top under the baseline; the limit flattens such a
        // bar instead.
        const int top = std::min(base - TextFormat::MulDiv(PH - 1, lambda, barSpan), base);
        tops.push_back(top);
        // Up at xb, one pixel right, down at xb + 1: a bar two pixels wide. The step to the next
        // bar's foot draws the baseline between them.
        l.barPath.push_back({xb, base});
        l.barPath.push_back({xb, top});
        l.barPath.push_back({xb + 1, top});
        l.barPath.push_back({xb + 1, base});
        lowest = std::min(lowest, c.level);
    }
    b.polyline(l.barPath, Ink::Analog);

    // Digital bars over them: solid in colour; erased and dashed in black and white.
    for (std::size_t j = 0; j < in.columns.size(); ++j) {
        const Column& c = in.columns[j];
        if (!c.digital)
            continue;
        const int xb = L + TextFormat::MulDiv(PW - 1, c.freqIndex - 30, kFreqIndexSpan);
        const int top = tops[j];
        if (!in.blackWhite) {
            b.line(xb, base, xb, top, Ink::Digital);
            b.line(xb + 1, top, xb + 1, base, Ink::Digital);
            continue;
        }
        // Erases the analog bar painted earlier but spares the baseline row, since the rectangle
        // ends at base - 1.
        b.rect(xb, top, 2, base - top, Ink::White);
        int d = 10;
        // Dashes are 10 high with gaps of 5, and d is the end of the current one. A bar 40 high
        // gets dashes at 0 and 15, then a last one of 9 rows from 30. For a bar 27 high the last
        // start is limited to base, the height becomes -1 and rect drops it.
        for (; d < base - top; d += 15)
            b.rect(xb, top + d - 10, 2, 10, Ink::Digital);
        const int start = std::min(top + d - 10, base);
        b.rect(xb, start, 2, base - 1 - start, Ink::Digital);
    }

    // Dots and names over the strong columns.
    l.nameThreshold = NameThreshold(lowest, in.levelUnit);
    if (!in.columns.empty())
        l.texts.push_back(
            {in.levelCaption, QPoint(scale.height(in.unitText) / 2, PH / 2), true, false, true});
    const auto dotY = [&](const Column& c) {
        return base - TextFormat::MulDiv(PH - 1, c.level - in.levelScaleMin + offset, span);
    };
    // The left axis acts as the previous neighbour of the first column that gets a dot.
    int xLast = L;
    std::optional<QRect> lastBox;
    const int n = static_cast<int>(in.columns.size());
    for (int j = 0; j < n; ++j) {
        const Column& c = in.columns[static_cast<std::size_t>(j)];
        if (c.level < l.nameThreshold)
            continue;
        const int x = X(g, c.freqIndex) + 2;
        const int y = dotY(c);
        QString text = c.name;
        if (in.planNames)
            text += QStringLiteral("  '") + c.planName + u'\'';
        const int nh = names.height(text);
        const int nw = names.width(text);
        NameCase nc;
        // The text runs upwards, so its width becomes the box's height. Both QRect corners are
        // inclusive, hence the extra -1: with y = 200 and a width of 40 the box covers rows 158 to
        // 197.
        nc.box = QRect(QPoint(x - nh / 2 - 1, y - nw - 2), QPoint(x + nh / 2 + 1 - 1, y - 2 - 1));
        nc.last = lastBox;
        nc.x = x;
        nc.xLast = xLast;
        nc.y = y;
        if (j > 0)
            nc.yPrev = dotY(in.columns[static_cast<std::size_t>(j - 1)]);
        if (j + 1 < n) {
            nc.xNext = X(g, in.columns[static_cast<std::size_t>(j + 1)].freqIndex);
            nc.yNext = dotY(in.columns[static_cast<std::size_t>(j + 1)]);
        }
        nc.top = T;
        nc.bottom = H - B;
        // Columns at or above the threshold get a dot even if their name is then refused.
        l.dots.push_back({QRect(x - 2, y - 4, 4, 4)});
        const Naming naming = DecideName(nc, in.allChannels);
        if (naming == Naming::Written) {
            l.texts.push_back({text, QPoint(x - nh / 2 - 3, y - 7), true, true});
            // Only a written name can block later ones, whereas xLast below moves on with each
            // dot.
            lastBox = nc.box;
        }
        l.names.push_back({j, text, nc.box, naming});
        xLast = x;
    }
    l.drawn = true;
    return l;
}

void Paint(QPainter& p, const Layout& l, const Geometry& g, const Colors& colors, const QFont& scaleFont,
           const QFont& nameFont)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, g.W, g.H), Qt::white);
    if (!l.drawn) {
        p.restore();
        return;
    }
    for (const Fill& f : l.fills) {
        QColor c = Qt::black;
        switch (f.ink) {
        case Ink::Black:
            break;
        case Ink::Grid:
            c = colors.grid;
            break;
        case Ink::Analog:
            c = colors.analog;
            break;
        case Ink::Digital:
            c = colors.digital;
            break;
        case Ink::White:
            c = Qt::white;
            break;
        }
        p.fillRect(f.rect, c);
    }
    p.setPen(QPen(colors.dotPen, 1));
    p.setBrush(colors.dotFill);
    // An outline drawn with a one-pixel pen reaches one pixel beyond its rectangle, so 3 by 3
    // fills the 4 by 4 cell.
    for (const Dot& d : l.dots)
        p.drawEllipse(QRect(d.rect.x(), d.rect.y(), d.rect.width() - 1, d.rect.height() - 1));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    constexpr int kRoom = 4000;
    for (const Text& t : l.texts) {
        p.setFont(t.nameFont ? nameFont : scaleFont);
        const Qt::Alignment align = Qt::AlignTop | (t.centred ? Qt::AlignHCenter : Qt::AlignLeft);
        // The cell is far larger than a label, so nothing is cut off or wrapped. The centred one
        // runs from -2000 to 2000 around the origin, which puts the middle of the text there.
        const QRect cell = t.centred ? QRect(-kRoom / 2, 0, kRoom, kRoom) : QRect(0, 0, kRoom, kRoom);
        p.save();
        // Moving first makes the rotation turn about the text's own origin. The save and restore
        // around it keep one text's transform from reaching the next.
        p.translate(t.origin);
        if (t.upright)
            p.rotate(-90);
        p.drawText(cell, int(align), t.text);
        p.restore();
    }
    p.restore();
}

QFont CanvasFont(const QString& family, int points)
{
    QFont f(family);
    // Points become pixels at 96 dpi, so 9 points give 12 pixels whatever device is painted on.
    f.setPixelSize(TextFormat::MulDiv(points, 96, 72));
    return f;
}

TextMetrics CanvasMetrics(const QFont& font)
{
    static const QImage reference = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre are 96 dpi, which ties the measures to that resolution and not to
        // the screen's.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    const QFontMetrics fm(font, &reference);
    // The lambdas hold their own copies of fm and stay valid after the return. The height is that
    // of the font and does not depend on the text.
    return {[fm](const QString& s) { return fm.horizontalAdvance(s); },
            [fm](const QString&) { return fm.height(); }};
}

} // namespace ChanDiagram
