#pragma once
// Small pieces the report families build their templates from: design fonts
// given in pixels of 1/96 inch, text objects, lines, pages, bands (the title
// bands of one text each, the page footer), and a table row of headings and
// cells with the rules between its columns.
#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace rptb {

// A font of a pixel height at 96 dots an inch.
QFont DesignFont(const QString& family, double px, bool bold = false);
inline QFont Tahoma(double px, bool bold = false)
{
    return DesignFont(QStringLiteral("Tahoma"), px, bold);
}
inline QFont Arial(double px, bool bold = false)
{
    return DesignFont(QStringLiteral("Arial"), px, bold);
}

// A text object.
rpt::Object Memo(const QString& name, QRectF rect, const QFont& font, Qt::Alignment align);
// A line from the rectangle's top-left to its bottom-right corner.
rpt::Object Line(QRectF rect, double width = 1.0);
rpt::Band MakeBand(const QString& name, rpt::BandKind kind, double height);
// A page of a paper size and its margins (mm).
rpt::Page MakePage(QSizeF paper, double marginLeft, double marginRight, double marginTop, double marginBottom);

// A text framed by a rounded rectangle (the framed report titles).
rpt::Object Rounded(rpt::Object text);

// How a band of one text follows its text.
enum class TextFit {
    Grows,   // the text takes the lines it needs and the band stretches with it
    OneLine, // the text stays on one line, the band keeps its height
};
// A band holding one text (a title, the TV system line, a sub-heading).
rpt::Band TextBand(const QString& name, rpt::BandKind kind, double height, rpt::Object text, TextFit fit);
// A band with its child bands, each child following the one before it.
rpt::Band WithChildren(rpt::Band parent, std::vector<rpt::Band> children);

// The page footer: a rule, then the footer line and the page number, each on
// one line.
rpt::Band PageFooterBand(double height, rpt::Object rule, rpt::Object footer, rpt::Object pageNumber);
// A rule drawn as the bottom frame of an empty text 1 mm high from x = 0.
rpt::Object RuleMemo(const QString& name, double width, const QFont& font);

// One column of a table: its heading memo and its cell memo.
struct TableColumn {
    QString heading;      // heading memo
    QString cell;         // cell memo
    QString field;        // dataset field of the cell; empty: the text below
    QString cellText;     // text of a cell without field ("[LINE#]")
    double width = 0;     // mm
    double cellWidth = 0; // mm; 0: the whole column
    Qt::Alignment cellAlign = Qt::AlignRight | Qt::AlignVCenter;
    QString format;       // display format of the cell
};

// The headings of a table, framed, centred, wrapped, at x from 0.
void AddHeadings(rpt::Band& header, const std::vector<TableColumn>& columns, const QFont& font);
// The cells of a table row with a rule left of every column, one right of
// the last and one under the row; the cells are not framed, so a cell
// narrower than its column keeps a margin on its right.
void AddCells(rpt::Band& data, const std::vector<TableColumn>& columns, const QFont& font);
// The width of the columns together.
double TableWidth(const std::vector<TableColumn>& columns);

} // namespace rptb
