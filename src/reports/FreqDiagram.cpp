/*
 * Turns a measured spectrum with its markers into a chart, a strip of channel blocks and a text
 * list of the markers. PlaceMarkers drops the markers outside the window and lets ClassifyMarker
 * choose a series from the slopes to both neighbours and the room left to the axis ends;
 * BuildChart and the list functions work on its result. Frequencies are indices of 1/8 MHz and
 * levels are tenths of a dB until they are plotted or printed. SeriesIndex ties the marker kinds
 * to the order in which BuildChart adds its series, so the two must change together.
 */
#include "reports/FreqDiagram.h"

#include "displays/SpectrumModel.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ReportTexts.h"

#include <algorithm>
#include <cmath>

namespace FreqDiagram {

namespace {

const QColor kRed(255, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kSilver(170, 170, 170);
const QColor kGrid(192, 192, 192);

QString unitText(int levelUnit)
{
    switch (levelUnit) {
    case 0:
        return TxtDBuV;
    case 1:
        return TxtDBmV;
    case 2:
        return TxtDBm;
    default:
        return QString();
    }
}

struct ListColumns {
    QString index;
    QString freq;
    QString level;
    int w1 = 3;
    int w2 = 7;
    int w3 = 6;
    // The 4 stands for the two gaps of two spaces between the three columns: 3 + 7 + 6 + 4 = 20 at
    // the least.
    int total() const { return w1 + w2 + w3 + 4; }
};

ListColumns listColumns(int levelUnit)
{
    ListColumns c;
    c.index = TranslateText("Index");
    c.freq = TranslateText("F, MHz");
    c.level = TranslateText("L") + QStringLiteral(", ") + unitText(levelUnit);
    c.w1 = std::max<int>(c.w1, static_cast<int>(c.index.size()));
    c.w2 = std::max<int>(c.w2, static_cast<int>(c.freq.size()));
    c.w3 = std::max<int>(c.w3, static_cast<int>(c.level.size()));
    return c;
}

QFont pixelFont(const QString& family, int px)
{
    QFont f(family);
    f.setPixelSize(px);
    return f;
}

} // namespace

LevelAxis AxisOf(const Source& s)
{
    const int offset = Spectrum::UnitOffset(s.levelUnit);
    // Tenths of a dB become whole dB, cut towards zero: with an offset of 600, limits of 0 and
    // 1200 give -60 and 60. The offset is taken off before the division.
    return {(s.levelMin - offset) / 10, (s.levelMax - offset) / 10};
}

int WindowHeightDb(const Source& s)
{
    // The unit offset cancels out in a difference. At least 1, because ClassifyMarker divides by
    // the height.
    return std::max(1, (s.levelMax - s.levelMin) / 10);
}

int LevelAt(const Source& s, int freqIndex)
{
    // Clamping lets callers ask for the neighbours of a point at either end; there the end point
    // itself is read, and the slope on that side is 0.
    const int k = std::clamp(freqIndex, kFreqIndexMin, kFreqIndexMax) - kFreqIndexMin;
    const int stored = static_cast<std::size_t>(k) < s.spectrum.size() ? s.spectrum[static_cast<std::size_t>(k)] : 0;
    // Attenuation is in whole dB: a stored 650 with 10 dB and no offset gives 750. The unit offset
    // comes off only when storedDbuV is set.
    return stored + 10 * s.attenuation - (s.storedDbuV ? Spectrum::UnitOffset(s.levelUnit) : 0);
}

MarkerPlace ClassifyMarker(int centre, int left, int right, int level, LevelAxis axis, int h)
{
    h = std::max(1, h);
    // The slopes scaled to a window 500 pixels high.
    const double dL = 500.0 * (centre - left) / 10.0 / h;
    const double dR = 500.0 * (centre - right) / 10.0 / h;
    // Both slopes under 15 pixels count as flat. With h = 60 a difference of 17 tenths is 14.2
    // pixels, flat, and 18 tenths is exactly 15, no longer flat.
    if (std::abs(dL) < 15 && std::abs(dR) < 15)
        return {MarkerSeries::Series7, false};
    if (dL >= 0 && dR >= 0) {
        // A peak. The margin of 20 pixels is cut to whole dB: h = 60 gives 2, so with an axis top
        // of 80 the level must be below 780. Below h = 25 the margin is 0.
        if (level < 10 * (axis.max - h * 20 / 500))
            return {MarkerSeries::Series3, true};
        return {MarkerSeries::Series8, false};
    }
    if ((dL > 0 || dR > 0) && level < 10 * (axis.max - h * 30 / 500))
        return {MarkerSeries::Series7, true};
    // A valley, or a slope without room above.
    if (level <= 10 * (axis.min + h * 60 / 500)) {
        if (level < 10 * (axis.min + h * 23 / 500))
            return {MarkerSeries::Series9, false};
        return {MarkerSeries::Series8, false};
    }
    return {MarkerSeries::Series4, false};
}

std::vector<PlacedMarker> PlaceMarkers(const Source& s)
{
    std::vector<PlacedMarker> out;
    const LevelAxis axis = AxisOf(s);
    const int h = WindowHeightDb(s);
    for (const MarkerRow& m : s.markers) {
        const int k = m.freqIndex;
        // The window first: nothing is read for a marker outside it.
        if (k < s.freqMin || k > s.freqMax || k < kFreqIndexMin || k > kFreqIndexMax)
            continue;
        const int level = LevelAt(s, k);
        // Both axis ends are included; the limits are whole dB, so they are scaled back to tenths.
        if (level < 10 * axis.min || level > 10 * axis.max)
            continue;
        PlacedMarker p;
        p.number = m.number;
        p.freqIndex = k;
        p.level = level;
        p.place = ClassifyMarker(level, LevelAt(s, k - 1), LevelAt(s, k + 1), level, axis, h);
        out.push_back(p);
    }
    return out;
}

std::vector<StripBlock> LayOutStrip(const std::vector<StripChannel>& channels, int freqMin, int freqMax, int W,
                                    int minNameWidth)
{
    std::vector<StripBlock> out;
    const double fmin = freqMin / 8.0;
    const double fmax = freqMax / 8.0;
    // A window without width has no strip (and nothing to divide by).
    if (!(fmax > fmin) || W <= 0)
        return out;
    const double scale = (W - 1) / (fmax - fmin);
    for (std::size_t j = 0; j < channels.size(); ++j) {
        const StripChannel& c = channels[j];
        // A block begins 10 steps, 1.25 MHz, below the channel's index.
        const int s = c.freqIndex - 10;
        const int w = c.bandwidth;
        if (s + w <= freqMin)
            continue;
        // Ends the loop rather than skipping, so the channels must come in rising frequency; one
        // out of order after this would be lost.
        if (s >= freqMax)
            break;
        StripBlock b;
        b.channel = static_cast<int>(j);
        // A window of 50 to 150 MHz with W = 801 gives 8 pixels per MHz: a channel at index 490,
        // 64 steps wide, starts at 60 MHz and covers x 80 to 144. Parts outside the window are cut
        // off.
        b.x1 = std::max(0, static_cast<int>(std::trunc(scale * (s / 8.0 - fmin) + 0.5)));
        b.x2 = std::min(W, static_cast<int>(std::trunc(scale * ((s + w) / 8.0 - fmin) + 0.5)));
        // Taken from the full bandwidth, so a block cut at the edge is named by the same test as a
        // whole one.
        b.widthPx = static_cast<int>(std::trunc(w / 8.0 * scale + 0.5));
        // Counted over the whole list, so a channel keeps its shade when the window moves.
        b.odd = j % 2 == 1;
        b.name = c.name.isEmpty() ? QStringLiteral("???") : c.name;
        b.named = b.widthPx > minNameWidth;
        out.push_back(b);
    }
    return out;
}

QColor StripColor(bool odd, bool blackWhite)
{
    if (blackWhite)
        return odd ? QColor(68, 68, 68) : QColor(187, 187, 187);
    return odd ? QColor(0, 0, 128) : QColor(128, 128, 128);
}

QStringList MarkerListHeader(int levelUnit)
{
    const ListColumns c = listColumns(levelUnit);
    const QString label = TranslateText("LABEL");
    const int pad = std::max(0, (c.total() - static_cast<int>(label.size())) / 2);
    return {QString(pad, u' ') + label,
            TextFormat::PadLeft(c.index, c.w1) + QStringLiteral("  ") + TextFormat::PadLeft(c.freq, c.w2)
                + QStringLiteral("  ") + TextFormat::PadLeft(c.level, c.w3)};
}

QString MarkerListLine(const PlacedMarker& m, int levelUnit, QChar decimalSeparator)
{
    const ListColumns c = listColumns(levelUnit);
    return TextFormat::PadLeft(QString::number(m.number), c.w1) + QStringLiteral("  ")
           + TextFormat::PadLeft(TextFormat::FormatFloat(QStringLiteral("##0.000"), m.freqIndex / 8.0, decimalSeparator),
                                 c.w2)
           + QStringLiteral("  ")
           + TextFormat::PadLeft(TextFormat::FormatTenths(QStringLiteral("##0.0"), m.level, decimalSeparator), c.w3);
}

QStringList MarkerList(const std::vector<PlacedMarker>& markers, std::size_t from, std::size_t to, int levelUnit,
                       QChar decimalSeparator)
{
    const int width = listColumns(levelUnit).total();
    QStringList lines = MarkerListHeader(levelUnit);
    // The range excludes its upper end; a lower end past the last marker yields the header alone.
    to = std::min(to, markers.size());
    for (std::size_t i = from; i < to; ++i)
        lines << MarkerListLine(markers[i], levelUnit, decimalSeparator);
    for (QString& l : lines)
        l = TextFormat::PadRight(l, width);
    return lines;
}

int SeriesIndex(MarkerSeries s)
{
    // Index 0 is the curve; the numbers follow the order of kinds in BuildChart.
    switch (s) {
    case MarkerSeries::Series3:
        return 1;
    case MarkerSeries::Series7:
        return 2;
    case MarkerSeries::Series8:
        return 3;
    case MarkerSeries::Series9:
        return 4;
    case MarkerSeries::Series4:
        return 5;
    }
    return 1;
}

void BuildChart(plot::Plot& chart, const Source& s, const std::vector<PlacedMarker>& markers, const ChartLook& look)
{
    chart = plot::Plot();
    const QString family = look.fontFamily.isEmpty() ? ReportFontFamily() : look.fontFamily;
    chart.backgroundColor = Qt::white;
    chart.framePen = QPen(QColor(Qt::black));
    chart.margin = 4;
    chart.decimalSeparator = look.decimalSeparator;
    chart.legend.visible = false;
    for (plot::Axis* a : {&chart.bottomAxis, &chart.leftAxis}) {
        a->gridPen = QPen(kGrid, 0, Qt::SolidLine);
        a->labelFont = pixelFont(family, 13);
        a->titleFont = pixelFont(family, 13);
        a->minorTickCount = 4;
    }
    chart.bottomAxis.setRange(s.freqMin / 8.0, s.freqMax / 8.0);
    chart.bottomAxis.title = TranslateText("Frequency, MHz");
    const LevelAxis axis = AxisOf(s);
    chart.leftAxis.setRange(axis.min, axis.max);
    chart.leftAxis.title = ReportLevelHeading(s.levelUnit);

    plot::Series curve = plot::Series::line(QStringLiteral("Series2"), Qt::black);
    curve.showInLegend = false;
    // An inverted window would make the count negative and, as a size_t, huge; the curve then
    // stays without points.
    curve.points.reserve(static_cast<std::size_t>(std::max(0, s.freqMax - s.freqMin + 1)));
    for (int i = std::max(s.freqMin, kFreqIndexMin); i <= std::min(s.freqMax, kFreqIndexMax); ++i)
        curve.add(i / 8.0, LevelAt(s, i) / 10.0);
    chart.addSeries(std::move(curve));

    const bool bw = look.blackWhite;
    const QColor light = bw ? kSilver : kRed;
    const QColor dark = bw ? kSilver : kMaroon;
    struct Kind {
        MarkerSeries series;
        const char* name;
        plot::Shape shape;
        bool tableColour; // colour 3 of the table rather than red
    };
    static const Kind kinds[] = {
        {MarkerSeries::Series3, "Series3", plot::Shape::DownTriangle, false},
        {MarkerSeries::Series7, "Series7", plot::Shape::DownTriangle, false},
        {MarkerSeries::Series8, "Series8", plot::Shape::Triangle, true},
        {MarkerSeries::Series9, "Series9", plot::Shape::Triangle, true},
        {MarkerSeries::Series4, "Series4", plot::Shape::Triangle, false},
    };
    for (const Kind& k : kinds) {
        const QColor colour = bw ? kSilver : k.tableColour ? ColorText::toQColor(look.color3) : kRed;
        plot::Series m = plot::Series::pointSeries(QString::fromLatin1(k.name), colour, k.shape);
        m.showInLegend = false;
        m.symbol.size = 3;
        m.symbol.outline = QPen(bw ? QColor(Qt::black) : kMaroon);
        m.symbol.fill = bw ? kSilver : kRed;
        m.marks.visible = true;
        m.marks.font = pixelFont(family, 11);
        m.marks.boxBrush = QBrush(Qt::white);
        m.marks.framePen = QPen(Qt::NoPen);
        m.marks.textColor = Qt::black;
        const QPen dotted(QColor(Qt::black), 0, Qt::DotLine);
        switch (k.series) {
        case MarkerSeries::Series3:
            m.marks.length = 5;
            m.marks.arrowVisible = false;
            break;
        case MarkerSeries::Series7:
            m.marks.length = 25;
            m.marks.distance = 5;
            m.marks.arrowPen = dotted;
            break;
        case MarkerSeries::Series8:
            m.marks.length = -20;
            m.marks.arrowVisible = false;
            break;
        case MarkerSeries::Series9:
            m.marks.length = 5;
            m.marks.arrowHead = true;
            m.marks.padding = QMargins(5, 1, 25, 1);
            break;
        case MarkerSeries::Series4:
            m.marks.length = -35;
            m.marks.distance = -5;
            m.marks.arrowPen = dotted;
            break;
        }
        // Inactive until a marker lands in it, so kinds without markers stay off.
        m.active = false;
        chart.addSeries(std::move(m));
    }
    for (const PlacedMarker& p : markers) {
        plot::Series& series = chart.series[static_cast<std::size_t>(SeriesIndex(p.place.series))];
        series.add(p.freqIndex / 8.0, p.level / 10.0, p.place.light ? light : dark, QString::number(p.number));
        series.active = true;
    }
}

} // namespace FreqDiagram
