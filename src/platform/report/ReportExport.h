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
#include <QString>

#include <optional>
#include <vector>

namespace rpt {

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

struct TextGrid {
    // Left edges of the columns, mm, ascending.
    std::vector<double> columnLefts;
    // Width of each column, mm: up to the next left edge; the last one to
    // the right edge of its widest object.
    std::vector<double> columnWidths;
    // Height of each row, mm: its tallest object.
    std::vector<double> rowHeights;
    // The first row of every page.
    std::vector<int> pageFirstRow;
    // Text objects with a text and pictures, row by row, left to right.
    std::vector<GridCell> cells;

    int rowCount() const { return static_cast<int>(rowHeights.size()); }
    int columnCount() const { return static_cast<int>(columnLefts.size()); }
};

// Lines and empty texts are left out. An object covers the columns whose
// left edges lie inside it, up to the next object of its row.
TextGrid BuildTextGrid(const PreparedReport& report);

// ---- writers

// The CSV text of a report: one line a grid row, fields separated by ';',
// a field quoted only when it holds ';', '"' or a line break, lines ended by
// CR LF, in the ANSI code page (Windows-1251). Pictures are left out.
QByteArray CsvBytes(const PreparedReport& report);
QString WriteCsv(const PreparedReport& report, const QString& fileName);

// The RTF document of a report: a section per page with its paper size and
// orientation, every row of objects a table row of exact height at its place
// on the page, texts with their fonts, alignment and frames, pictures as PNG.
QByteArray RtfBytes(const PreparedReport& report, const ExportInfo& info);
QString WriteRtf(const PreparedReport& report, const QString& fileName, const ExportInfo& info);

// An Excel workbook (.xlsx) of one worksheet: the grid's rows and columns
// with their heights and widths, texts with their fonts, alignment and
// frames, numbers as numbers with the decimals they were printed with,
// objects over several columns merged, pictures in place, a page break
// before every page after the first.
QString WriteXlsx(const PreparedReport& report, const QString& fileName, const ExportInfo& info);

// A text that reads as a number with the separator given: an optional
// minus, digits without a leading zero (but "0"), and optionally the
// separator and decimals. The value and its number of decimals.
struct NumberText {
    double value = 0;
    int decimals = 0;
};
std::optional<NumberText> ReadNumberText(const QString& text, QChar decimalSeparator);

// Writes the report in the format given; empty on success, else the reason.
// JPEG and BMP give one file a page (see PageFileName), JPEG cropped to the
// printed part of the page.
QString ExportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                     const ExportInfo& info);

} // namespace rpt
