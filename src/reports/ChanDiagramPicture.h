#pragma once
// The picture of the channel-level diagram report, without a window: a
// 1040 x 500 drawing of one bar per column of the channel display over a
// 5 - 900 MHz axis, as high as the column's level, with the level rows, their
// unit labels, the frequency scale, the digital bars drawn over (solid, or
// dashed in black and white), the level dots and the channel names written
// upwards above the bars where they do not collide. The layout is computed
// from injected text measures, so that which names print is decided the same
// way wherever it is drawn; the painter draws the result onto any painter.
//
// Lines follow the rule of the canvas the drawing was designed on: a line
// from a to b covers a and every pixel up to b, b itself excluded.
#include "displays/GraphLayout.h"

#include <QChar>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QPicture;

namespace ChanDiagram {

constexpr int kWidth = 1040;
constexpr int kHeight = 500;
constexpr int kFreqIndexMin = 40;   // 5 MHz
constexpr int kFreqIndexSpan = 7160; // 5 .. 900 MHz
// The lowest level a channel is named from: 20 dBuV.
constexpr int kNameThreshold = 200;
// The lowest level of the columns before any column is seen.
constexpr int kLowestStart = 1300;

// The picture and its margins: the plot spans PW x PH pixels from (L, T).
struct Geometry {
    int W = kWidth;
    int H = kHeight;
    int L = 48 + 15; // the channel display's left margin and 15 more
    int R = 29;
    int T = 18;
    int B = 30;
    int PW() const { return W - L - R; }
    int PH() const { return H - T - B - 15; }
    int Base() const { return T + PH() - 1; } // the bars' bottom row
};

// x of a frequency index on the label scale: L + MulDiv(PW - 1, f - 40, 7160).
int X(const Geometry& g, int freqIndex);
// Rows between two labelled level rows for n rows of 10 dB, the height of
// "0" and the plot height.
int RowStep(int rows, int textHeight, int plotHeight);
// The frequency step in MHz of the scale (50, 100, 200 or 400) for the plot
// width and the width of "000"; 0 when fewer than 3 labels would fit.
int FreqStepMHz(int plotWidth, int width000);
// The label of level row k (0 at the top) for an axis top of axisMax
// (0.1 dB) in a level unit (0 dBuV, 1 dBmV, 2 dBm).
QString LevelLabel(int k, int axisMax, int levelUnit, QChar decimalSeparator);
// The level from which a column gets a dot and may get a name: the larger of
// 20 dBuV and the lowest level of the columns, less the unit's offset.
int NameThreshold(int lowestLevel, int levelUnit);

// Why a name is written or not.
enum class Naming {
    Written,
    Collides,   // its box overlaps the last name written
    OutsidePlot, // its dot is above the plot's top or below its bottom
    Neighbour,  // a near neighbour stands higher
};

// One naming decision. Coordinates are the picture's pixels (y grows
// downwards, so a taller bar has a smaller y).
struct NameCase {
    QRect box;                  // the room the name takes
    std::optional<QRect> last;  // the box of the last name written
    int x = 0;                  // the dot's x
    int xLast = 0;              // x of the last column decided (L at first)
    std::optional<int> xNext;   // x of the next column; none for the last column
    int y = 0;                  // the dot's y
    std::optional<int> yPrev;   // none for the first column
    std::optional<int> yNext;   // none for the last column
    int top = 0;                // T
    int bottom = 0;             // H - B
};
// allChannels: the "All Chanal" option (no overlap test, neighbours near
// below 3 pixels instead of 6).
Naming DecideName(const NameCase& c, bool allChannels);

struct Column {
    int freqIndex = 0;
    bool digital = false;
    QString name;     // the channel's own name, without the "Channel " prefix
    QString planName; // the plan point's name
    int level = 0;    // 0.1 dB in the level unit
};

struct Input {
    Geometry geometry;
    int levelScaleMin = 0;
    int levelScaleMax = 1200;
    int axisMax = 1200; // the channel display's axis top
    int levelUnit = 0;
    QChar decimalSeparator = u'.';
    bool blackWhite = false;
    bool allChannels = false;
    // The names carry the plan point's name ("21  'P1'").
    bool planNames = false;
    std::vector<Column> columns;
    QString frequencyCaption; // "Frequency, MHz", translated
    QString levelCaption;     // "Level, dBuV" in the unit, translated
    QString unitText;         // "dBuV" in the unit, translated
};

// What a rectangle of the drawing is painted with.
enum class Ink { Black, Grid, Analog, Digital, White };

struct Fill {
    QRect rect;
    Ink ink = Ink::Black;
};

struct Text {
    QString text;
    // The top-left corner of the text's cell; for an upright text the cell
    // runs upwards from here, its top towards the left.
    QPoint origin;
    bool upright = false;
    bool nameFont = false; // the names' font, else the scale font
    // Centred on origin along its run (the captions) rather than starting there.
    bool centred = false;
};

struct Dot {
    QRect rect; // the ellipse's box, right and bottom exclusive
};

// One naming decision as it was taken, for a look at the drawing.
struct NamedColumn {
    int column = 0;
    QString text;
    QRect box;
    Naming naming = Naming::Written;
};

struct Layout {
    // False: the picture stays empty (no room for the plot or the scale).
    bool drawn = false;
    int rowStep = 0;
    int freqStepMHz = 0;
    int nameThreshold = 0;
    // In drawing order: frame, grid, axes, ticks, bars, digital overlays.
    std::vector<Fill> fills;
    std::vector<Text> texts;
    std::vector<Dot> dots;
    std::vector<NamedColumn> names; // every column with a dot, in column order
    std::vector<QPoint> barPath;    // the one polyline of the bars
};

// names: the measures of the names' font (8 pt, 7 pt with "All Chanal");
// scale: those of the 9-pt font of the labels and captions.
Layout LayOut(const Input& in, const TextMetrics& scale, const TextMetrics& names);

// The colours of the drawing.
struct Colors {
    QColor analog = Qt::black;
    QColor digital = QColor(0x55, 0x55, 0x55);
    QColor grid = QColor(0xC0, 0xC0, 0xC0);
    QColor dotPen = QColor(255, 0, 0);
    QColor dotFill = QColor(255, 255, 0);
};

// Draws a layout onto white, W x H pixels from the painter's origin.
void Paint(QPainter& p, const Layout& l, const Geometry& g, const Colors& colors, const QFont& scaleFont,
           const QFont& nameFont);

// The fonts of the drawing: the font family at 9, 8 or 7 points of a
// 96-dpi canvas.
QFont CanvasFont(const QString& family, int points);
// The measures of a font on a 96-dpi canvas.
TextMetrics CanvasMetrics(const QFont& font);

} // namespace ChanDiagram
