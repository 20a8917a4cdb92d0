#pragma once
// Geometry of the channel diagram's painting, without a window: the grid and
// level labels, the bars, the dots and upright channel names over the strong
// carriers, the frequency scale and where the flag goes. Text sizes come from
// injected metrics. Lines are given by their first and last pixel.
#include "displays/ChanlsModel.h"
#include "displays/GraphLayout.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

struct ChanlsLayoutInput {
    ChanlsFrame frame;
    const ChanlsModel* model = nullptr;
    int levelUnit = 0;
    int atten = 0;           // attenuation of the request in dB (0, 20, 40)
    int flagColumn = -1;     // the flag's column (-1: none)
    int flagWidth = 9;
    int flagHeight = 8;
    int pointerWidth = 9;    // the level pointers' triangles fill this many columns left of the axis
    QString unitText;        // "dBuV", "dBmV" or "dBm", translated
    QString mhzText;         // "MHz", translated
    QChar decimalSeparator = u'.';
    // Measures of the level labels' font and of the unit caption's (unset:
    // the scale font's); the window fits both into the room left of the
    // level pointers.
    const TextMetrics* labelMetrics = nullptr;
    const TextMetrics* captionMetrics = nullptr;
};

struct ChanlsBar {
    int x = 0;       // left of the two pixel columns
    int top = 0;     // first row of the bar
    int bottom = 0;  // last row (the plot's bottom row)
    bool digital = false;
};

struct ChanlsName {
    QString text;
    QPoint origin;   // start of the upward text: left of its cell, at its base end
    QRect rect;      // the rectangle kept free for it (right, bottom exclusive)
};

struct ChanlsLayout {
    bool valid = false;       // false: nothing but the background is drawn
    QRect plot;
    int divisionStep = 0;     // 10-dB rows between two grid lines; 0: no grid and labels
    std::vector<int> gridY;
    std::vector<TextItem> levelLabels;
    std::vector<HLine> levelTicks;
    int baselineRight = 0;    // the baseline runs from the plot's left edge to here
    std::vector<ChanlsBar> bars;
    int nameThreshold = 0;    // columns with Level >= it get a dot and maybe a name
    std::vector<QRect> dots;  // ellipses, right and bottom exclusive
    std::vector<ChanlsName> names;
    bool flagVisible = false;
    QPoint flagPos;
    bool freqScale = false;   // false: no frequency scale and no window frame
    int majorStepMHz = 0;
    int axisY = 0;
    std::vector<VLine> freqTicks;
    std::vector<TextItem> freqLabels;
    TextItem unitCaption;
    TextItem mhzCaption;
};

// Rows between two labelled grid lines for a text height and plot height.
int ChanlsDivisionStep(int textHeight, int plotHeight);
// The level from which columns are named: by attenuation, in the unit in use.
int ChanlsNameThreshold(const ChanlsModel& model, int atten, int levelUnit);
// The major step of the frequency scale in MHz (0: no scale) for a plot width
// and the width of "000".
int ChanlsMajorStep(int plotWidth, int width000);
// The name shown over a bar: the text after the first blank, or all of it.
QString ChanlsBarName(const QString& name);
// The widest level label of a unit ("120", "60", "-108.8") and the room the
// scale gives the labels between the window frame and the level pointers.
QString ChanlsWidestLevelLabel(int levelUnit, QChar decimalSeparator);
int ChanlsLevelLabelRoom(const ChanlsFrame& f, int pointerWidth);
// Pixels kept free between two channel names.
constexpr int kChanlsNameGap = 2;

// text: the 9-point scale font; names: the 8-point font of the upright names
// (width = the text's length along its run, height = its line height).
ChanlsLayout ComputeChanlsLayout(const ChanlsLayoutInput& in, const TextMetrics& text,
                                 const TextMetrics& names);
