// The Excel writer of the report export: one worksheet of the report's grid
// through libxlsxwriter, written into a folder of its own and then put in
// place of the file named.
#include "platform/Language.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExportCommon.h"
#include "platform/report/ReportPaint.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace rpt {

namespace {

using namespace exportcommon;

// Excel column width units (the default font's digit, 7 pixels, plus 5
// pixels of padding) of a width in mm.
double excelColumnWidth(double mm)
{
    const double px = MmToDesignPx(mm);
    // A column of 100 pixels gives (100 - 5) / 7, about 13.57 units. The floor of 0.5 matters for
    // columns of about 5 pixels or less, which would otherwise come out as zero or negative.
    return std::max(0.5, (px - 5.0) / 7.0);
}

double excelRowHeight(double mm)
{
    // Row heights are in points, so 10 mm gives about 28.3. Excel takes no row higher than 409
    // points, hence the upper limit.
    return std::clamp(mm * 72.0 / 25.4, 1.0, 409.0);
}

// Gaps between rows from this high on take an empty row, up to the longest
// (mm).
constexpr double kGapRow = 1.0;
constexpr double kLongestGapRow = 5.0;

double inches(double mm)
{
    return mm / 25.4;
}

lxw_color_t lxwColor(const QColor& c)
{
    // toRgb() brings colours of other models such as HSV to RGB first; the mask then drops the
    // alpha byte, leaving 0xRRGGBB.
    return lxw_color_t(c.toRgb().rgb() & 0xFFFFFF);
}

QByteArray sheetText(const QString& text)
{
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        // Dropping the carriage return turns a "\r\n" pair into the single line feed that Excel
        // uses as a line break within a cell.
        if (c == u'\r')
            continue;
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            continue;
        t += c;
    }
    // The longest text a cell holds.
    if (t.size() > 32767)
        t.truncate(32767);
    return t.toUtf8();
}

QByteArray sheetName(const QString& reportName)
{
    QString name;
    for (const QChar c : reportName) {
        // Excel refuses sheet names with characters such as / ? * [ ] and names longer than 31
        // characters. Keeping only letters, digits, space, underscore and hyphen avoids the first;
        // the cut below avoids the second.
        if (c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-')
            name += c;
    }
    // Trimming after the cut also removes a space that the cut left at the end. A name with
    // nothing usable in it becomes "Report".
    name = name.left(31).trimmed();
    return (name.isEmpty() ? QStringLiteral("Report") : name).toUtf8();
}

// The border style closest to a pen.
uint8_t borderStyle(const GridBorder& b)
{
    // Widths are in pixels: a solid pen of 1 is thin, 2 is medium and 3 is thick. Dashed pens have
    // only two weights, and dotted ones a single weight.
    const bool medium = b.width > 1.5;
    switch (b.style) {
    case Qt::DotLine:
        return LXW_BORDER_DOTTED;
    case Qt::DashLine:
        return medium ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case Qt::DashDotLine:
        return medium ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case Qt::DashDotDotLine:
        return medium ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    default:
        return b.width > 2.5 ? LXW_BORDER_THICK : medium ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN;
    }
}

QString borderKey(const GridBorder& b)
{
    if (!b.on)
        return QStringLiteral("-");
    // The key holds the chosen Excel style, not the pen width, so solid pens of 0.5 and 1.0 pixels
    // in the same colour share one format.
    return QString::number(borderStyle(b)) + u':' + QString::number(b.color.rgb());
}

// The number format of a text that reads as a number.
QByteArray numberPattern(const NumberText& n)
{
    // The decimals of the printed text are kept: three of them give "0.000", none gives "0".
    const QByteArray digits = n.decimals > 0 ? "0." + QByteArray(n.decimals, '0') : QByteArray("0");
    // The part before the semicolon is for positive numbers and zero, the part after it for
    // negative ones; two decimals give "+0.00;-0.00".
    if (n.plus)
        return '+' + digits + ";-" + digits;
    // The cell itself gets a plain 0, which carries no sign, so the minus has to come from the
    // pattern.
    if (n.minus && n.value == 0)
        return '-' + digits; // "-0.000" as printed
    return digits;
}

// How one cell looks: its object (none for a cell that only carries
// lines), its number format, and the borders of its four sides.
struct CellLook {
    // Not owned; it points into the laid-out report, which must outlive the look.
    const Object* object = nullptr;
    QByteArray numberFormat; // empty: a text
    bool oneLine = false;    // a line of a text that takes a row for each
    GridBorder top, left, bottom, right;
};

// A text of several lines in a band of its own that takes a sheet row for
// each of its lines.
bool takesRowPerLine(const LaidItem& item)
{
    const Object& o = item.object;
    // A framed or filled text, or one without a line break, stays in a single sheet row.
    if (o.kind != ObjectKind::Text || o.frame.any() || o.fill.alpha() > 0 || !o.text.contains(u'\n'))
        return false;
    switch (item.bandKind) {
    case BandKind::ReportTitle:
    case BandKind::PageHeader:
    case BandKind::PageFooter:
    case BandKind::Child:
        return true;
    // Data rows and the headers and footers of data bands keep one sheet row for each grid row.
    default:
        return false;
    }
}

// Carries one report into one workbook. write() opens the book, fill() lays the grid onto its only
// sheet, and format() hands out shared cell formats. The cached formats belong to the open book
// and die with it, so a writer serves a single write() call.
class XlsxWriter {
public:
    // Both arguments are kept by reference and must outlive the writer.
    XlsxWriter(const PreparedReport& report, const ExportInfo& info) : m_report(report), m_info(info) {}

    // Writes the workbook to path; false on any failure.
    bool write(const QByteArray& path, const QByteArray& tempDir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        // The library's own temporary files go into the folder given. The byte array belongs to
        // the caller and so lasts past the closing of the book.
        options.tmpdir = const_cast<char*>(tempDir.constData());
        options.use_zip64 = LXW_FALSE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        if (!book)
            return false;
        m_book = book;
        // The properties take bare char pointers, so the UTF-8 bytes need named variables;
        // temporaries would be gone before the library reads them.
        const QByteArray title = m_info.title.toUtf8();
        const QByteArray author = m_info.author.toUtf8();
        const QByteArray subject = m_info.subject.toUtf8();
        const QByteArray comments = m_info.creator.toUtf8();
        lxw_doc_properties props{};
        props.title = const_cast<char*>(title.constData());
        props.author = const_cast<char*>(author.constData());
        props.subject = const_cast<char*>(subject.constData());
        props.comments = const_cast<char*>(comments.constData());
        // From here on a failure is only remembered in ok. Returning early would skip
        // workbook_close(), which is what frees the book.
        bool ok = workbook_set_properties(book, &props) == LXW_NO_ERROR;
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName(m_report.name).constData());
        ok = ok && sheet;
        // fill() stands before the && so that it runs even when setting the properties has failed.
        if (sheet)
            ok = fill(sheet) && ok;
        // The workbook is freed by its closing in every case.
        ok = workbook_close(book) == LXW_NO_ERROR && ok;
        return ok;
    }

private:
    // Returns one shared format for each distinct look, so a long report does not create a format
    // per cell. A null result is passed on to the cell calls, where the library takes it as no
    // format.
    lxw_format* format(const CellLook& look)
    {
        const Object* o = look.object;
        // The key must name everything that the code below sets on the format. A property set
        // there but left out here would let two different looks share whichever format was made
        // first. A cell with only a top line differs from one with only a left line because an
        // absent border still adds its "-".
        QString key = borderKey(look.top) + borderKey(look.left) + borderKey(look.bottom) + borderKey(look.right) +
                      u'|' + QString::fromLatin1(look.numberFormat);
        if (o) {
            // The wrapping test and the fill test repeat the conditions used further down; change
            // them together.
            key += u'|' + o->font.family() + u'|' + QString::number(PointSize(o->font)) + u'|' +
                   QString::number(o->font.bold()) + QString::number(o->font.italic()) + u'|' +
                   QString::number(o->color.rgb()) + u'|' + QString::number(int(o->align)) + u'|' +
                   QString::number(!look.oneLine && (o->wordWrap || o->text.contains(u'\n'))) + u'|' +
                   QString::number(o->fill.alpha() > 0 ? o->fill.rgb() : 0);
        }
        if (const auto it = m_formats.constFind(key); it != m_formats.constEnd())
            return *it;
        lxw_format* f = workbook_add_format(m_book);
        if (!f)
            return nullptr;
        if (o) {
            const QByteArray family = o->font.family().toUtf8();
            if (!family.isEmpty())
                format_set_font_name(f, family.constData());
            format_set_font_size(f, PointSize(o->font));
            if (o->font.bold())
                format_set_bold(f);
            if (o->font.italic())
                format_set_italic(f);
            if (o->color.rgb() != QColor(Qt::black).rgb())
                format_set_font_color(f, lxwColor(o->color));
            if (o->align & Qt::AlignRight)
                format_set_align(f, LXW_ALIGN_RIGHT);
            else if (o->align & Qt::AlignHCenter)
                format_set_align(f, LXW_ALIGN_CENTER);
            else
                format_set_align(f, LXW_ALIGN_LEFT);
            // The vertical position is always set, because Excel's own default is the bottom while
            // a report text without a vertical flag starts at the top.
            if (o->align & Qt::AlignVCenter)
                format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            else if (o->align & Qt::AlignBottom)
                format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
            else
                format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            // A text split over several sheet rows must not wrap, or a long line would break
            // inside its own low row instead of running on to the right.
            if (!look.oneLine && (o->wordWrap || o->text.contains(u'\n')))
                format_set_text_wrap(f);
            // Excel fills have no transparency: a fill with an alpha of 0 is left out, and a half
            // transparent one is written as its full colour.
            if (o->fill.alpha() > 0) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, lxwColor(o->fill));
            }
        }
        if (look.top.on) {
            format_set_top(f, borderStyle(look.top));
            format_set_top_color(f, lxwColor(look.top.color));
        }
        if (look.left.on) {
            format_set_left(f, borderStyle(look.left));
            format_set_left_color(f, lxwColor(look.left.color));
        }
        if (look.bottom.on) {
            format_set_bottom(f, borderStyle(look.bottom));
            format_set_bottom_color(f, lxwColor(look.bottom.color));
        }
        if (look.right.on) {
            format_set_right(f, borderStyle(look.right));
            format_set_right_color(f, lxwColor(look.right.color));
        }
        // Without a pattern the cell keeps Excel's General format.
        if (!look.numberFormat.isEmpty())
            format_set_num_format(f, look.numberFormat.constData());
        m_formats.insert(key, f);
        return f;
    }

    // The borders of the columns first .. last of a grid row: the object's
    // frame, else the report's lines along them.
    static CellLook lookOf(const TextGrid& grid, int row, int first, int last, const Object* o, bool firstLine,
                           bool lastLine)
    {
        CellLook look;
        look.object = o;
        // The top and bottom lines are stored per column. The edges are the vertical lines between
        // columns, one more than there are columns: a cell over columns 2 to 4 has edge 2 on its
        // left and edge 5 on its right.
        const GridRowBorders& b = grid.borders[std::size_t(row)];
        GridBorder framePen;
        if (o)
            framePen = GridBorder{true, o->frame.width, o->frame.color, o->frame.style};
        // A cell cannot have round corners, so a rounded frame becomes a plain box on all four
        // sides.
        const bool box = o && o->frame.rounded;
        // A merged cell has one border per side, so the first line found along its columns stands
        // for the whole side.
        const auto any = [first, last](const std::vector<GridBorder>& side) {
            for (int c = first; c <= last; ++c) {
                if (side[std::size_t(c)].on)
                    return side[std::size_t(c)];
            }
            return GridBorder();
        };
        // When a text is split over several sheet rows, only its first row gets the top border and
        // only its last the bottom one, while the sides are set on every row.
        if (firstLine)
            look.top = o && (o->frame.top || box) ? framePen : any(b.top);
        if (lastLine)
            look.bottom = o && (o->frame.bottom || box) ? framePen : any(b.bottom);
        look.left = o && (o->frame.left || box) ? framePen : b.edge[std::size_t(first)];
        look.right = o && (o->frame.right || box) ? framePen : b.edge[std::size_t(last + 1)];
        return look;
    }

    bool fill(lxw_worksheet* sheet)
    {
        // The cell lists below point into this grid, so it has to stay unchanged until the last
        // row is written.
        const TextGrid grid = BuildTextGrid(m_report, true);
        bool ok = true;
        pageSetup(sheet, grid);
        for (int c = 0; c < grid.columnCount(); ++c)
            ok = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                      excelColumnWidth(grid.columnWidths[std::size_t(c)]), nullptr) == LXW_NO_ERROR &&
                 ok;
        // The cells of each row, and the sheet rows each grid row takes.
        std::vector<std::vector<const GridCell*>> rowCells(std::size_t(grid.rowCount()));
        for (const GridCell& c : grid.cells)
            rowCells[std::size_t(c.row)].push_back(&c);
        // A gap of the page between two rows becomes an empty row (of at
        // most 5 mm: the sheet's pages never run longer than the report's).
        std::vector<double> gapAfter(std::size_t(grid.rowCount()), 0.0);
        for (std::size_t p = 0; p < grid.pageFirstRow.size(); ++p) {
            // Each page's rows end where the next page's begin. The loop stops one row short of
            // that, so no gap is measured across a page change.
            const int end = p + 1 < grid.pageFirstRow.size() ? grid.pageFirstRow[p + 1] : grid.rowCount();
            for (int r = grid.pageFirstRow[p]; r + 1 < end; ++r) {
                const std::size_t i = std::size_t(r);
                // A row at 20 mm that is 6 mm high, followed by one at 29 mm, leaves a gap of 3
                // mm. A gap of 0.4 mm is dropped, and one of 40 mm is cut to 5.
                const double gap = grid.rowTops[i + 1] - grid.rowTops[i] - grid.rowHeights[i];
                if (gap >= kGapRow)
                    gapAfter[i] = std::min(gap, kLongestGapRow);
            }
        }
        // Running totals, with one entry more than there are grid rows. If the rows take one sheet
        // row, three plus a gap row, and one, the entries are 0, 1, 5 and 6.
        std::vector<int> firstSheetRow(std::size_t(grid.rowCount()) + 1, 0);
        std::vector<QStringList> lines(std::size_t(grid.rowCount()));
        for (int r = 0; r < grid.rowCount(); ++r) {
            const std::vector<const GridCell*>& cells = rowCells[std::size_t(r)];
            int taken = 1;
            // Only a text alone in its grid row can be split, since a neighbour would have no
            // single sheet row to stand in.
            if (cells.size() == 1 && takesRowPerLine(*cells.front()->item)) {
                lines[std::size_t(r)] = cells.front()->item->object.text.split(u'\n');
                taken = int(lines[std::size_t(r)].size());
            }
            firstSheetRow[std::size_t(r) + 1] =
                firstSheetRow[std::size_t(r)] + taken + (gapAfter[std::size_t(r)] > 0 ? 1 : 0);
        }
        for (int r = 0; r < grid.rowCount(); ++r) {
            const int from = firstSheetRow[std::size_t(r)];
            // The lines share the height of the grid row evenly: 12 mm with three lines gives rows
            // of 4 mm. A row that is not split has no lines and counts as one.
            const int count = std::max(1, int(lines[std::size_t(r)].size()));
            for (int k = 0; k < count; ++k)
                ok = worksheet_set_row(sheet, lxw_row_t(from + k), excelRowHeight(grid.rowHeights[std::size_t(r)] / count),
                                       nullptr) == LXW_NO_ERROR &&
                     ok;
            // The gap row comes right after the last text row, in the place counted for it in
            // firstSheetRow.
            if (gapAfter[std::size_t(r)] > 0)
                ok = worksheet_set_row(sheet, lxw_row_t(from + count), excelRowHeight(gapAfter[std::size_t(r)]),
                                       nullptr) == LXW_NO_ERROR &&
                     ok;
            ok = fillRow(sheet, grid, r, rowCells[std::size_t(r)], from, lines[std::size_t(r)]) && ok;
        }
        // A page break before every page but the first (at most as many as
        // a worksheet holds).
        std::vector<lxw_row_t> breaks;
        for (std::size_t p = 1; p < grid.pageFirstRow.size() && breaks.size() < 1023; ++p) {
            const int first = grid.pageFirstRow[p];
            // Row 0 needs no break before it and would also end the list early, as the library
            // reads a 0 as its end. A last page without rows has no row to break at.
            if (first > 0 && first < grid.rowCount()) {
                // Page starts are grid rows and have to be turned into sheet rows, which are
                // further down once texts are split or gap rows added.
                const lxw_row_t at = lxw_row_t(firstSheetRow[std::size_t(first)]);
                // A page without rows starts at the same row as the page after it; one break is
                // enough for both.
                if (breaks.empty() || breaks.back() != at)
                    breaks.push_back(at);
            }
        }
        if (!breaks.empty()) {
            // The library takes no count; the list ends at its first 0.
            breaks.push_back(0);
            ok = worksheet_set_h_pagebreaks(sheet, breaks.data()) == LXW_NO_ERROR && ok;
        }
        return ok;
    }

    // The paper, orientation and margins of the first page; the columns
    // fitted to the width of the page, the rows on as many pages as the
    // report has.
    void pageSetup(lxw_worksheet* sheet, const TextGrid& grid)
    {
        worksheet_set_paper(sheet, 9); // A4
        if (m_report.pages.empty())
            return;
        // A sheet has one page setup, so the first page decides for the whole report.
        const LaidPage& page = m_report.pages.front();
        if (page.landscape())
            worksheet_set_landscape(sheet);
        // The limits start reversed, so the first exported item sets both. If they are still
        // reversed after the loop, nothing was exported and margins of 10 mm are used.
        double top = page.paper.height();
        double bottom = 0;
        for (const LaidItem& item : page.items) {
            if (!Exported(item))
                continue;
            top = std::min(top, item.object.rect.top());
            bottom = std::max(bottom, item.object.rect.bottom());
        }
        double left = 10;
        double right = 10;
        if (grid.columnCount() > 0) {
            left = grid.columnLefts.front();
            // On paper 210 mm wide, a last column that starts at 170 and is 25 wide leaves a right
            // margin of 15.
            right = page.paper.width() - (grid.columnLefts.back() + grid.columnWidths.back());
        }
        if (top > bottom) {
            top = 10;
            bottom = page.paper.height() - 10;
        }
        // Margins stay between 3 mm and half the paper side, so content that reaches or passes the
        // edge of the paper cannot give a zero or negative one.
        const auto margin = [](double mm, double side) { return inches(std::clamp(mm, 3.0, side / 2)); };
        worksheet_set_margins(sheet, margin(left, page.paper.width()), margin(right, page.paper.width()),
                              margin(top, page.paper.height()), margin(page.paper.height() - bottom, page.paper.height()));
        // One page across; the 0 leaves the number of pages down open.
        worksheet_fit_to_pages(sheet, 1, 0);
    }

    // Works in two passes: the first gives each column at most one owning text and places the
    // pictures, the second writes the cells for each sheet row of the grid row. A failed call
    // makes the result false but does not stop the rest of the row.
    bool fillRow(lxw_worksheet* sheet, const TextGrid& grid, int r, const std::vector<const GridCell*>& cells,
                 int sheetRow, const QStringList& lines)
    {
        bool ok = true;
        const int columns = grid.columnCount();
        // Columns taken by an object in this row, so that two objects never
        // share one: an object whose column is taken gives its text to the
        // object there.
        std::vector<const GridCell*> owner(std::size_t(columns), nullptr);
        std::map<const GridCell*, int> lastOf;
        std::map<const GridCell*, QString> textOf;
        for (const GridCell* c : cells) {
            const Object& o = c->item->object;
            // Pictures float above the cells, so they take no columns and may lie over a text.
            if (o.kind == ObjectKind::Picture) {
                ok = picture(sheet, grid, *c, sheetRow) && ok;
                continue;
            }
            // The joined text keeps the place and look of the object that came first: "Total" and
            // then "EUR" in one column give "Total EUR".
            if (const GridCell* there = owner[std::size_t(c->column)]) {
                QString& t = textOf[there];
                t += u' ' + CellText(o.text);
                continue;
            }
            int last = c->lastColumn;
            // The span is cut before the first column already taken: a text over columns 2 to 5
            // with column 4 owned by another ends at 3. Overlapping merged ranges would be refused
            // by the library.
            for (int k = c->column + 1; k <= last; ++k) {
                if (owner[std::size_t(k)]) {
                    last = k - 1;
                    break;
                }
            }
            for (int k = c->column; k <= last; ++k)
                owner[std::size_t(k)] = c;
            lastOf[c] = last;
            textOf[c] = CellText(o.text);
        }
        const int count = std::max(1, int(lines.size()));
        for (int line = 0; line < count; ++line) {
            const lxw_row_t row = lxw_row_t(sheetRow + line);
            const bool firstLine = line == 0;
            const bool lastLine = line == count - 1;
            // There is no step in the loop head: the body moves on by one column, or past the
            // whole span of an object.
            for (int col = 0; col < columns;) {
                const GridCell* c = owner[std::size_t(col)];
                if (!c) {
                    // A cell that only carries the lines along it.
                    const CellLook look = lookOf(grid, r, col, col, nullptr, firstLine, lastLine);
                    if (look.top.on || look.left.on || look.bottom.on || look.right.on)
                        ok = worksheet_write_blank(sheet, row, lxw_col_t(col), format(look)) == LXW_NO_ERROR && ok;
                    ++col;
                    continue;
                }
                const Object& o = c->item->object;
                const int last = lastOf[c];
                // Split lines exist only when the row holds a single cell, so no joined text is
                // lost by reading them instead of textOf.
                const QString text = lines.isEmpty() ? textOf[c] : lines[line].trimmed();
                const std::optional<NumberText> number =
                    text.contains(u'\n') ? std::nullopt : ReadNumberText(text, m_info.decimalSeparator);
                CellLook look = lookOf(grid, r, col, last, &o, firstLine, lastLine);
                // This has to be set before format() is called, as it switches wrapping off and is
                // part of the format key.
                look.oneLine = !lines.isEmpty();
                if (number)
                    look.numberFormat = numberPattern(*number);
                lxw_format* f = format(look);
                // A line of a text on the left stands in its first cell and
                // runs on over the empty cells beside it.
                const bool runsOn = look.oneLine && !(o.align & (Qt::AlignRight | Qt::AlignHCenter));
                // The merge comes before the value because it writes an empty first cell itself;
                // in the other order it would wipe the value out. A single column is not merged,
                // as the library refuses a range of one cell.
                if (last > col && !runsOn)
                    ok = worksheet_merge_range(sheet, row, lxw_col_t(col), row, lxw_col_t(last), "", f) ==
                             LXW_NO_ERROR &&
                         ok;
                // A text that reads as a number is stored as one, so Excel can calculate with it.
                // The comparison also turns -0.0 into 0.0; a printed minus comes from the number
                // pattern.
                if (number)
                    ok = worksheet_write_number(sheet, row, lxw_col_t(col), number->value == 0 ? 0.0 : number->value,
                                                f) == LXW_NO_ERROR &&
                         ok;
                else if (!text.isEmpty())
                    ok = worksheet_write_string(sheet, row, lxw_col_t(col), sheetText(text).constData(), f) ==
                             LXW_NO_ERROR &&
                         ok;
                else
                    ok = worksheet_write_blank(sheet, row, lxw_col_t(col), f) == LXW_NO_ERROR && ok;
                col = last + 1;
            }
        }
        return ok;
    }

    bool picture(lxw_worksheet* sheet, const TextGrid& grid, const GridCell& c, int sheetRow)
    {
        const Object& o = c.item->object;
        // The image is drawn at the design resolution, the same one the offsets below use, so it
        // goes in at a scale of 1.
        const QImage image = ItemImage(o, DesignDpi);
        m_images.push_back(PngBytes(image));
        // The vector may move its arrays when it grows, but the bytes they hold stay at the same
        // address, so pointers given to the library earlier remain good.
        const QByteArray& png = m_images.back();
        lxw_image_options io{};
        // Offsets count from the top left corner of the cell that anchors the picture: an object
        // at 25 mm in a column that starts at 20 mm is shifted by 5 mm, turned into pixels.
        io.x_offset = int32_t(std::lround(MmToDesignPx(o.rect.left() - grid.columnLefts[std::size_t(c.column)])));
        io.y_offset = int32_t(std::lround(MmToDesignPx(o.rect.top() - grid.rowTops[std::size_t(c.row)])));
        io.x_scale = 1.0;
        io.y_scale = 1.0;
        return worksheet_insert_image_buffer_opt(sheet, lxw_row_t(sheetRow), lxw_col_t(c.column),
                                                 reinterpret_cast<const unsigned char*>(png.constData()),
                                                 std::size_t(png.size()), &io) == LXW_NO_ERROR;
    }

    const PreparedReport& m_report;
    const ExportInfo& m_info;
    // Set by write() before anything calls format(); the library owns the book and frees it on
    // closing.
    lxw_workbook* m_book = nullptr;
    QHash<QString, lxw_format*> m_formats;
    // The picture bytes stay until the workbook is closed.
    std::vector<QByteArray> m_images;
};

} // namespace

// Builds the workbook in a temporary folder, reads it back and hands the bytes to SaveFileBytes(),
// whose result is returned. Each earlier exit returns a message instead and leaves the named file
// untouched.
QString WriteXlsx(const PreparedReport& report, const QString& fileName, const ExportInfo& info)
{
    if (report.pages.empty())
        return TranslateText("The report has no pages.");
    // The library writes the file itself: into a folder of our own first,
    // then the finished workbook replaces the file named.
    QTemporaryDir temp;
    if (!temp.isValid())
        return WriteFailure(fileName);
    const QString path = temp.filePath(QStringLiteral("report.xlsx"));
    XlsxWriter writer(report, info);
    if (!writer.write(QFile::encodeName(path), QFile::encodeName(temp.path())))
        return WriteFailure(fileName);
    // Declared after temp, so it is closed before the folder is removed at the end of the
    // function.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WriteFailure(fileName);
    const QByteArray bytes = file.readAll();
    // readAll() does not report an error itself; a length that differs from the file's size shows
    // a broken read, and an empty workbook is a failure too.
    if (bytes.size() != file.size() || bytes.isEmpty())
        return WriteFailure(fileName);
    return SaveFileBytes(bytes, fileName);
}

} // namespace rpt
