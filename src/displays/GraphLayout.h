#pragma once
// Geometry of the spectrum graph's painting, without a window: grid lines,
// ticks, scale labels, the channel-name strip, the curve's points and the
// marker placement. Text sizes come from injected metrics, so the layout can
// be checked without fonts. Rectangles follow the Windows convention of the
// painter: right and bottom edges are exclusive.
#include "displays/SpectrumModel.h"

#include <QChar>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class ChannelTable;

struct TextMetrics {
    std::function<int(const QString&)> width;
    std::function<int(const QString&)> height;
};

// The two-tone frame of a display window lies on the columns and rows 2 and
// 3 from every edge; texts keep one pixel clear of it, from this column on
// (and up to this many columns from the right edge, exclusive).
namespace DisplayFrame {
constexpr int kClear = 5;
} // namespace DisplayFrame

// Client size and margins; P and Q are the plot's width and height.
struct GraphFrame {
    int W = 0;
    int H = 0;
    GraphMargins m;
    int P() const { return W - m.L - m.R; }
    int Q() const { return H - m.T - m.B; }
    // The plot, Windows style: (L, T) to (W - R, H - B), exclusive.
    QRect plotRect() const { return QRect(m.L, m.T, P(), Q()); }
};

// Frequency grid: step in MHz and the coarsening factor k (1, 2, 5, 10 or 20).
struct FreqGrid {
    double fmin = 0;
    double fmax = 0;
    double span = 0;
    double step = 0;
    int k = 1;
};
// 10^(e-2) MHz with e = floor(log10(span)).
double FreqGridStep(double spanMHz);
// The first of 1, 2, 5, 10 whose multiple of stepPx exceeds 5 px, else 20.
int GridCoarsening(double stepPx);
FreqGrid MakeFreqGrid(int freqMin, int freqMax, int plotWidth);

struct VLine {
    int x;
    int y1;
    int y2; // last pixel included
};
struct HLine {
    int x1;
    int x2; // last pixel included
    int y;
};
struct TextItem {
    QRect rect;
    QString text;
    int align = 0; // Qt::Alignment flags
    bool labelFont = false; // drawn in the level-label font rather than the scale font
};
struct StripBand {
    QRect rect;
    bool odd = false;
    TextItem name; // empty text when the band is too narrow for it
};

struct GraphLayoutInput {
    GraphFrame frame;
    int freqMin = Spectrum::kFreqIndexMin;
    int freqMax = Spectrum::kFreqIndexMax;
    int levelMin = ::LevelScaleMin;
    int levelMax = ::LevelScaleMax;
    int gridDivs = 12;
    int levelUnit = 0;
    QString unitText;  // "dBuV", "dBmV", "dBm" translated; empty for another unit
    QString mhzText;   // "MHz" translated
    QChar decimalSeparator = u'.';
    bool chanNamesOn = false;
    const ChannelTable* table = nullptr;
    // Measures of the level labels' font (unset: the scale font's); the
    // window picks one in which the widest label fits its margin.
    const TextMetrics* labelMetrics = nullptr;
};

// Everything of a paint that does not depend on the levels.
struct GraphLayout {
    bool valid = false;          // false: window empty or plot too small to draw
    QRect plot;
    std::vector<VLine> vGrid;    // vertical grid lines
    std::vector<HLine> hGrid;    // horizontal grid lines
    std::vector<HLine> levelTicks;
    TextItem unitCaption;
    std::vector<TextItem> levelLabels;
    std::vector<VLine> freqTicks;
    std::vector<TextItem> freqLabels;
    TextItem mhzCaption;
    std::vector<StripBand> strip;
};

GraphLayout ComputeGraphLayout(const GraphLayoutInput& in, const TextMetrics& tm);

// The widest level label of a unit and the room the level scale gives it
// between the window frame and the ticks.
QString WidestLevelLabel(int levelUnit);
int LevelLabelRoom(const GraphMargins& m);


// The general number form of a level in tenths: 100, 92.5, -8.8.
QString GeneralTenths(int tenths, QChar decimalSeparator);

// Points of the curve for j = jFrom .. jTo (j counts from freqMin); the
// levels get `addTenths` (attenuation and unit offset) before they are placed.
void CurvePoints(const SpectrumModel& model, const GraphFrame& frame, int addTenths, int jFrom,
                 int jTo, std::vector<QPoint>& out);
// The range of j whose segments can touch the columns x0 .. x1 (inclusive).
void CurveRangeForColumns(const SpectrumModel& model, const GraphFrame& frame, int x0, int x1,
                          int& jFrom, int& jTo);

// Where a marker's flag and number go at a paint.
struct MarkerPlacement {
    bool inside = false;   // centre inside the plot: the flag moves and a number is drawn
    int flagLeft = 0;
    int flagTop = 0;
    QPoint numberPos;      // top-left of the number text
    bool inverseColour = false; // number in the inverse of the plot colour (on the curve)
    QString hint;
};
struct MarkerPlaceInput {
    int freqIndex = 0;
    int number = 0;
    int row = 0;           // 0-based row in the marker list
    int flagWidth = 9;
    int flagHeight = 8;
    int currentTop = 0;    // the flag's top, kept when the centre is outside the plot
    int att = 0;           // attenuation of the data, dB
    // The level the hint shows (0.1 dB in the unit in use), as the markers
    // list and the readout show it; unset: the stored level at the marker.
    std::optional<int> shownLevel;
    int levelUnit = 0;
    QString unitText;
    QString mhzText;
    QChar decimalSeparator = u'.';
    // False: the hint is left empty (a paint whose hint is known already).
    bool withHint = true;
};
// The hint of a marker's flag: its row, frequency and level.
QString MarkerHint(const MarkerPlaceInput& in, int storedLevel);
MarkerPlacement PlaceMarker(const SpectrumModel& model, const GraphFrame& frame,
                            const MarkerPlaceInput& in, const TextMetrics& tm);
