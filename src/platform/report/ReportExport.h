#pragma once
// Writes laid-out report pages into the file formats of the report export:
// RTF, CSV and Excel (.xlsx) from the laid-out objects, PDF, JPEG and BMP
// through the page painter. Every writer makes the whole file in memory (or
// in a temporary folder) first and only then replaces the file named, so a
// failed export keeps the old file; failures come back as a text that names
// the file.
//
// The text writers see a page as rows of objects: the objects whose tops lie
// on one line form a row, ordered from left to right. CSV and Excel put them
// into one grid of columns for the whole report, made of the distinct left
// edges of the objects, so that a table's columns stay under their headings.
#include "platform/report/ReportFiles.h"
#include "platform/report/ReportLayout.h"

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace rpt {

// The title a report's files carry in their document properties: the text of
// the first object of its first page's title band, its lines joined by
// blanks; the report's name when it has no title.
QString ReportTitleText(const PreparedReport& report);

// The formats of the export, chosen by the mask of the file dialog's filter.
enum class ExportFormat { None, Rtf, Csv, Xlsx, Pdf, Jpeg, Bmp };

// "*.rtf", "*.csv", "*.xlsx", "*.pdf", "*.jpg", "*.bmp" (compared exactly);
// None for any other mask.
ExportFormat FormatOfMask(const QString& mask);

struct ExportInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
    // The decimal separator the report printed its numbers with: the Excel
    // writer stores texts that read as numbers with it as numbers.
    QChar decimalSeparator = u'.';
};

// ---- the grid of the text writers

struct GridCell {
    const LaidItem* item = nullptr;
    int page = 0;
    int row = 0;        // row of the whole report, 0-based
    int column = 0;     // the column of the object's left edge
    int lastColumn = 0; // the last column the object covers (>= column)
};

// A line of the report along one side of a grid cell.
struct GridBorder {
    bool on = false;
    double width = 1.0; // pixels of 1/96 inch
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};

// The lines along the cells of one grid row.
struct GridRowBorders {
    std::vector<GridBorder> top;    // per column
    std::vector<GridBorder> bottom; // per column
    // Per column edge: 0 the left edge of column 0, columnCount() the right
    // edge of the last column.
    std::vector<GridBorder> edge;
};

struct TextGrid {
    // Left edges of the columns, mm, ascending.
    std::vector<double> columnLefts;
    // Width of each column, mm: up to the next left edge; the last one to
    // the right edge of its widest object.
    std::vector<double> columnWidths;
    // Top and height of each row, mm: the height of its tallest object.
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    // The first row of every page.
    std::vector<int> pageFirstRow;
    // Text objects with a text and pictures, row by row, left to right.
    std::vector<GridCell> cells;
    // With the lines of the report: the borders of every row.
    std::vector<GridRowBorders> borders;

    int rowCount() const { return static_cast<int>(rowHeights.size()); }
    int columnCount() const { return static_cast<int>(columnLefts.size()); }
};

// Empty texts are left out. The columns are the distinct left edges of the
// objects, but for those where no object fits (every object that starts
// there reaches into the next column: a page footer, a caption at the
// right): such an object starts in the column it begins inside. An object
// covers the columns whose left edges lie inside it, up to the next object
// of its row.
//
// With lines, a horizontal line also makes a column where it starts, so does
// a vertical one that stands left of the last text's right edge, and every
// line becomes a border: a horizontal one along the top or bottom of the
// cells of the row edge nearest to it, a vertical one along the column edge
// nearest to it (within 2 mm) in every row it runs down.
TextGrid BuildTextGrid(const PreparedReport& report, bool withLines = false);

// ---- writers

// The CSV text of a report: one line a grid row, fields separated by ';',
// a field quoted only when it holds ';', '"' or a line break, lines ended by
// CR LF, in the ANSI code page (Windows-1251). Texts of one line go without
// the blanks that pad them; texts that read as numbers stay as printed
// ("+0.500"). Pictures are left out.
QByteArray CsvBytes(const PreparedReport& report);
QString WriteCsv(const PreparedReport& report, const QString& fileName);

// The RTF document of a report: a section per page with its paper size and
// orientation, every row of objects a table row of exact height at its place
// on the page, texts with their fonts, alignment and frames, pictures as PNG,
// the lines of the page as cell borders (along a row's edge) and paragraph
// borders (between rows, and inside a row beside its objects).
QByteArray RtfBytes(const PreparedReport& report, const ExportInfo& info);
QString WriteRtf(const PreparedReport& report, const QString& fileName, const ExportInfo& info);

// An Excel workbook (.xlsx) of one worksheet: the grid's rows and columns
// with their heights and widths, texts with their fonts, alignment and
// frames, the report's lines as cell borders, numbers as numbers with the
// decimals (and the plus sign) they were printed with, objects over several
// columns merged, pictures in place. A text of several lines alone in its
// row of a title, header or footer band takes a row for each line; a gap of
// the page between two rows an empty row of up to 5 mm. The
// page setup: the paper, orientation and margins of the first page, every
// page's rows on a page of their own, the columns fitted to the page width.
QString WriteXlsx(const PreparedReport& report, const QString& fileName, const ExportInfo& info);

// A text that reads as a number with the separator given: an optional
// minus or plus, digits without a leading zero (but "0"), and optionally
// the separator and decimals. The value, its number of decimals and its
// sign as printed.
struct NumberText {
    double value = 0;
    int decimals = 0;
    bool plus = false;  // "+0.500"
    bool minus = false; // "-0.5", also "-0.000"
};
std::optional<NumberText> ReadNumberText(const QString& text, QChar decimalSeparator);

// Writes the report in the format given; empty on success, else the reason.
// JPEG and BMP give one file a page (see PageFileName), JPEG cropped to the
// printed part of the page.
QString ExportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                     const ExportInfo& info);

} // namespace rpt
