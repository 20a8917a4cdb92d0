#pragma once
// The spectrum diagram report's drawing without a window: what it copies of
// a spectrum display, the level axis, the curve, the markers inside the
// frequency and level windows with the series their labels go into (flat,
// peak, slope and valley rules with their room checks), the channel strip
// under the curve and the lines of the marker list. The chart itself is the
// program's own plot, built afresh for every report.
#include "platform/ColorText.h"
#include "platform/plot/Plot.h"

#include <QChar>
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace FreqDiagram {

constexpr int kFreqIndexMin = 40;
constexpr int kFreqIndexMax = 7200;
// Markers the list of the first page holds; the rest go to the second page.
constexpr int kListedOnFirstPage = 36;
// The chart pictures: with the marker list beside it, and across the page.
constexpr int kChartWidth = 882;
constexpr int kChartHeight = 507;
constexpr int kWideChartWidth = 1046;
constexpr int kWideChartHeight = 480;
constexpr int kStripHeight = 30;

struct MarkerRow {
    int number = 0;    // the caption of its row in the markers list
    int freqIndex = 0; // 1/8 MHz
};

// What the report copies of a spectrum display when it is shown.
struct Source {
    // Levels of frequency index 40 + i (7161 of them), 0.1 dB as the display
    // holds them: the unit in use without the attenuator, or 0.1 dBuV for a
    // stored page.
    std::vector<int> spectrum;
    int freqMin = kFreqIndexMin;
    int freqMax = kFreqIndexMax;
    int levelMin = 0;    // 0.1 dBuV
    int levelMax = 1200; // 0.1 dBuV
    int levelUnit = 0;
    // The levels are a stored page's, in dBuV: the unit's offset comes off.
    bool storedDbuV = false;
    // dB added to every level (the attenuator of the main window's sweep).
    int attenuation = 0;
    // The markers of the list, in list order (empty when they do not print).
    std::vector<MarkerRow> markers;
};

// The level axis in whole units of the level unit: the window less the
// unit's offset, divided by 10 towards zero.
struct LevelAxis {
    int min = 0;
    int max = 120;
};
LevelAxis AxisOf(const Source& s);
// The height of the level window in whole dB (at least 1).
int WindowHeightDb(const Source& s);

// The level printed at a frequency index, 0.1 dB of the unit with the
// attenuation; an index outside 5 .. 900 MHz reads the nearest end.
int LevelAt(const Source& s, int freqIndex);

// The five series of the marker labels.
enum class MarkerSeries {
    Series3, // a peak with room above: label above
    Series7, // a flat stretch, or a slope with room above: label high above, dotted arrow
    Series8, // a peak near the top, or a valley or slope near the bottom: label below
    Series9, // a valley or slope very near the bottom: label above, beside the point
    Series4, // a valley or falling slope with room below: label far below, dotted arrow
};

struct MarkerPlace {
    MarkerSeries series = MarkerSeries::Series7;
    bool light = false; // the light point colour, else the dark one
    bool operator==(const MarkerPlace&) const = default;
};

// The series of a marker: centre, left and right are the levels at the
// marker and one step each side, level is the level printed (all 0.1 dB);
// axis the level axis; h the window height in dB.
MarkerPlace ClassifyMarker(int centre, int left, int right, int level, LevelAxis axis, int h);

struct PlacedMarker {
    int number = 0;
    int freqIndex = 0;
    int level = 0; // 0.1 dB printed
    MarkerPlace place;
};
// The markers inside the frequency window whose level lies within the level
// axis, in list order, each with its series. The chart draws them and the
// marker list lists them: one list, so nothing is listed twice or lost.
std::vector<PlacedMarker> PlaceMarkers(const Source& s);

// ---- the channel strip

struct StripChannel {
    int freqIndex = 0; // vision carrier, 1/8 MHz
    int bandwidth = 0; // 1/8 MHz
    QString name;      // the channel's own name
};

struct StripBlock {
    int channel = 0; // index in the channel table
    int x1 = 0;      // left pixel
    int x2 = 0;      // right edge, exclusive
    int widthPx = 0; // the channel's width in pixels
    bool odd = false;
    QString name;    // "???" for a channel without a name
    bool named = false;
};
// The blocks of the channels in the frequency window for a strip W pixels
// wide: each channel from 1.25 MHz below its carrier, its width wide, named
// where it is wider than minNameWidth pixels. Nothing for an empty window.
std::vector<StripBlock> LayOutStrip(const std::vector<StripChannel>& channels, int freqMin, int freqMax, int W,
                                    int minNameWidth);

// Colours of the strip's blocks, by parity of the channel.
QColor StripColor(bool odd, bool blackWhite);

// ---- the marker list

// The two heading lines and one line per marker, all of one length in a
// fixed-pitch font: number, frequency in MHz and level in the unit.
QStringList MarkerListHeader(int levelUnit);
QString MarkerListLine(const PlacedMarker& m, int levelUnit, QChar decimalSeparator);
// Heading and lines of a part of the list, padded to one width.
QStringList MarkerList(const std::vector<PlacedMarker>& markers, std::size_t from, std::size_t to, int levelUnit,
                       QChar decimalSeparator);

// ---- the chart

struct ChartLook {
    bool blackWhite = false;
    TColor color3 = 0x00FFFF; // "Line a graphics 3" of the colour table
    QString fontFamily;
    QChar decimalSeparator = u'.';
};

// Plot series indices.
constexpr int kCurveSeries = 0;
int SeriesIndex(MarkerSeries s);

// The chart of the report: axes of the window and the unit, the curve of the
// window and the placed markers in their series.
void BuildChart(plot::Plot& chart, const Source& s, const std::vector<PlacedMarker>& markers, const ChartLook& look);

} // namespace FreqDiagram
