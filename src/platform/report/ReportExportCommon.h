#pragma once
// What the text writers of the report export share: which laid-out objects
// they carry, objects drawn alone as pictures, and the line objects of a
// page turned into rules that the writers draw as cell and paragraph
// borders.
#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <vector>

namespace rpt::exportcommon {

// Objects whose tops differ by less than this lie in one row; left edges
// closer than this make one column (mm).
inline constexpr double kRowTolerance = 0.3;
inline constexpr double kColumnTolerance = 0.5;

bool IsPicture(const Object& o);
// A visible text with a text, or a picture.
bool Exported(const LaidItem& item);
double PointSize(const QFont& f);
// One object drawn alone, on white, at a resolution (dots an inch), its
// frame left out (the frame belongs to the cell).
QImage ItemImage(const Object& o, double dpi);
QByteArray PngBytes(const QImage& image);

// The bands that print the rows of a dataset and their headings and
// footers: their objects make the columns of a table.
bool InTableBand(BandKind kind);

// The text of a cell: a text of one line without the blanks that pad it;
// a text of several lines (a list laid out with blanks) as it is.
QString CellText(const QString& text);

// The pen of a line object or of a frame.
struct Pen {
    double width = 1.0; // pixels of 1/96 inch
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};
Pen PenOf(const Frame& frame);

// A horizontal line from x1 to x2 at y, or a vertical one from y1 to y2 at
// x, in mm from the paper's corner.
struct HorizontalRule {
    double y = 0;
    double x1 = 0;
    double x2 = 0;
    Pen pen;
    bool table = false; // of a band of the data (see InTableBand)
};
struct VerticalRule {
    double x = 0;
    double y1 = 0;
    double y2 = 0;
    Pen pen;
    bool table = false;
};
struct PageRules {
    std::vector<HorizontalRule> horizontal;
    std::vector<VerticalRule> vertical;
};
// The visible lines of a page that run across or down it (a slanted line
// has no border to become), and the sides of the frames of empty texts.
PageRules RulesOfPage(const LaidPage& page);

// A row of objects: its top and bottom on the page, mm.
struct RowSpan {
    double top = 0;
    double bottom = 0;
};

// Whether a vertical rule runs down a row: along at least half its height.
bool RunsDown(const VerticalRule& rule, const RowSpan& row);
// The rows (ordered by top) that a vertical rule runs down.
std::vector<std::size_t> RowsDown(const VerticalRule& rule, const std::vector<RowSpan>& rows);
// Whether a horizontal rule runs along a cell from left to right: along at
// least half of the cell or of the rule.
bool RunsAlong(const HorizontalRule& rule, double left, double right);

// Where a horizontal rule lies among the rows of a page (ordered by top).
struct RulePlace {
    enum Side { Top, Bottom, Inside, Between } side = Between;
    // Top, Bottom, Inside: the row; Between: the row below the rule
    // (rows.size() below the last row).
    int row = 0;
};
// On a row's top or bottom edge when within tolerance of it (a bottom edge
// first), inside a row that it crosses, else between two rows.
RulePlace PlaceRule(const std::vector<RowSpan>& rows, double y, double tolerance);
// The nearest row edge, however far (a sheet has no place between rows).
RulePlace NearestEdge(const std::vector<RowSpan>& rows, double y);

} // namespace rpt::exportcommon
