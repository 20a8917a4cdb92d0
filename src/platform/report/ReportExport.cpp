/*
 * Turns laid-out report pages into export files. ExportReport picks the writer for a format; the
 * CSV writer takes its rows and columns from BuildTextGrid, which groups objects into rows by
 * their tops and into columns, shared by the whole report, by their left edges. When lines are
 * wanted, addGridBorders maps them onto the grid last, since it needs the finished rows and column
 * widths. Grid cells point at the report's own items, so the report must outlive the grid.
 */
#include "platform/report/ReportExport.h"

#include "platform/AnsiCodec.h"
#include "platform/Language.h"
#include "platform/report/ReportExportCommon.h"
#include "platform/report/ReportPaint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace rpt {

using namespace exportcommon;

namespace {

// A vertical line this close to a column edge becomes its border (mm).
constexpr double kEdgeReach = 2.0;

GridBorder borderOf(const Pen& pen)
{
    return GridBorder{true, pen.width, pen.color, pen.style};
}

// The lines of each page as borders of its grid rows.
void addGridBorders(TextGrid& grid, const std::vector<PageRules>& rules)
{
    const std::size_t columns = grid.columnLefts.size();
    grid.borders.assign(std::size_t(grid.rowCount()),
                        GridRowBorders{std::vector<GridBorder>(columns), std::vector<GridBorder>(columns),
                                       std::vector<GridBorder>(columns + 1)});
    if (columns == 0)
        return;
    std::vector<double> edges(grid.columnLefts);
    // The grid stores only left edges, so the right side of the last column is added here: lefts
    // 10 and 40 with a last width of 30 give the edges 10, 40 and 70.
    edges.push_back(grid.columnLefts.back() + grid.columnWidths.back());
    for (std::size_t p = 0; p < rules.size() && p < grid.pageFirstRow.size(); ++p) {
        const int first = grid.pageFirstRow[p];
        const int end = p + 1 < grid.pageFirstRow.size() ? grid.pageFirstRow[p + 1] : grid.rowCount();
        // A page without exported objects starts at the same row as the page after it, or at the
        // grid's end, so it has no rows to carry its lines.
        if (first >= end)
            continue;
        std::vector<RowSpan> spans;
        for (int r = first; r < end; ++r)
            spans.push_back({grid.rowTops[std::size_t(r)], grid.rowTops[std::size_t(r)] + grid.rowHeights[std::size_t(r)]});
        for (const HorizontalRule& h : rules[p].horizontal) {
            const RulePlace place = NearestEdge(spans, h.y);
            if (place.side != RulePlace::Top && place.side != RulePlace::Bottom)
                continue;
            // place.row counts within this page's spans, so the page's first row is added to reach
            // the row of the whole report.
            GridRowBorders& row = grid.borders[std::size_t(first + place.row)];
            std::vector<GridBorder>& side = place.side == RulePlace::Top ? row.top : row.bottom;
            for (std::size_t c = 0; c < columns; ++c) {
                if (RunsAlong(h, edges[c], edges[c + 1]))
                    side[c] = borderOf(h.pen);
            }
        }
        for (const VerticalRule& v : rules[p].vertical) {
            std::size_t nearest = 0;
            for (std::size_t e = 1; e < edges.size(); ++e) {
                if (std::abs(edges[e] - v.x) < std::abs(edges[nearest] - v.x))
                    nearest = e;
            }
            if (std::abs(edges[nearest] - v.x) > kEdgeReach)
                continue;
            for (const std::size_t r : RowsDown(v, spans))
                grid.borders[std::size_t(first) + r].edge[nearest] = borderOf(v.pen);
        }
    }
}

} // namespace

QString ReportTitleText(const PreparedReport& report)
{
    if (!report.pages.empty()) {
        const LaidItem* first = nullptr;
        for (const LaidItem& item : report.pages.front().items) {
            if (item.bandKind != BandKind::ReportTitle || item.object.kind != ObjectKind::Text ||
                !item.object.visible || item.object.text.trimmed().isEmpty())
                continue;
            const QRectF& r = item.object.rect;
            // An object clearly higher wins; within the row tolerance of the present choice, the
            // one further left wins. Of two title texts side by side this picks the left one, even
            // if it sits slightly lower.
            if (!first || r.top() < first->object.rect.top() - kRowTolerance ||
                (r.top() < first->object.rect.top() + kRowTolerance && r.left() < first->object.rect.left()))
                first = &item;
        }
        if (first) {
            QStringList lines = first->object.text.split(u'\n');
            for (QString& line : lines)
                line = line.trimmed();
            lines.removeAll(QString());
            return lines.join(u' ');
        }
    }
    return report.name;
}

ExportFormat FormatOfMask(const QString& mask)
{
    static const std::pair<const char*, ExportFormat> masks[] = {
        {"*.rtf", ExportFormat::Rtf}, {"*.csv", ExportFormat::Csv}, {"*.xlsx", ExportFormat::Xlsx},
        {"*.pdf", ExportFormat::Pdf}, {"*.jpg", ExportFormat::Jpeg}, {"*.bmp", ExportFormat::Bmp},
    };
    for (const auto& [text, format] : masks) {
        if (mask == QLatin1String(text))
            return format;
    }
    return ExportFormat::None;
}

// ---------------------------------------------------------------- the grid

TextGrid BuildTextGrid(const PreparedReport& report, bool withLines)
{
    TextGrid grid;
    std::vector<PageRules> rules;
    if (withLines) {
        for (const LaidPage& page : report.pages)
            rules.push_back(RulesOfPage(page));
    }
    // What starts a column: a text, or a line running across. The bands of
    // the data make the columns of the table; a title, a page header or a
    // page footer adds one only where it cuts none of the table's objects
    // (a footer line that starts inside a column of the table goes into
    // that column). Pictures make no columns: they are placed anywhere.
    struct Start {
        double left;
        double right;
        bool table;
    };
    std::vector<Start> starts;
    for (const LaidPage& page : report.pages) {
        for (const LaidItem& item : page.items) {
            if (Exported(item) && item.object.kind == ObjectKind::Text)
                starts.push_back({item.object.rect.left(), item.object.rect.right(), InTableBand(item.bandKind)});
        }
    }
    double textRight = -std::numeric_limits<double>::infinity();
    for (const Start& s : starts)
        textRight = std::max(textRight, s.right);
    for (const PageRules& r : rules) {
        for (const HorizontalRule& h : r.horizontal)
            starts.push_back({h.x1, h.x2, h.table});
        // A line down the table's side where no text starts (its right
        // edge with a text beyond it) starts a column of its own.
        for (const VerticalRule& v : r.vertical) {
            // A line at or beyond the last text's right edge makes no column; it can still become
            // the right border of the last one.
            if (v.x < textRight - kColumnTolerance)
                starts.push_back({v.x, v.x, v.table});
        }
    }
    std::sort(starts.begin(), starts.end(), [](const Start& a, const Start& b) { return a.left < b.left; });
    std::vector<double> candidates;
    std::vector<char> table;
    for (const Start& s : starts) {
        // A start joins the open column when it lies within the tolerance of that column's first
        // start, not of the previous start, so a chain of small offsets cannot drag the column
        // along. One table start is enough to mark the column as the table's.
        if (candidates.empty() || s.left > candidates.back() + kColumnTolerance) {
            candidates.push_back(s.left);
            table.push_back(0);
        }
        table.back() = table.back() || s.table;
    }
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        bool keep = c == 0 || table[c];
        if (!keep) {
            // A column from outside the table is dropped when it falls strictly inside a table
            // object: with a table text from 10 to 60 mm, a footer text at 30 makes no column and
            // goes into the last one kept to its left.
            keep = std::none_of(starts.begin(), starts.end(), [x = candidates[c]](const Start& s) {
                return s.table && s.left + kColumnTolerance < x && x < s.right - kColumnTolerance;
            });
        }
        if (keep)
            grid.columnLefts.push_back(candidates[c]);
    }
    // The first column starts at the leftmost object, a picture too.
    double leftmost = std::numeric_limits<double>::infinity();
    for (const LaidPage& page : report.pages) {
        for (const LaidItem& item : page.items) {
            if (Exported(item))
                leftmost = std::min(leftmost, item.object.rect.left());
        }
    }
    // After this step a report with an exported object has at least one column, which the indexing
    // of rightEdge and spanEdge below relies on. With none exported, leftmost stays infinite and
    // nothing is inserted.
    if (std::isfinite(leftmost) && (grid.columnLefts.empty() || leftmost < grid.columnLefts.front() - kColumnTolerance)) {
        std::vector<double> lefts{leftmost};
        lefts.insert(lefts.end(), grid.columnLefts.begin(), grid.columnLefts.end());
        grid.columnLefts = std::move(lefts);
    }
    const auto columnOf = [&grid](double x) {
        // The tolerance is added so that an object starting slightly left of its column still
        // finds it. With lefts 10, 40 and 80, x = 45 gives column 1; an x left of them all gives
        // 0.
        const auto it = std::upper_bound(grid.columnLefts.begin(), grid.columnLefts.end(), x + kColumnTolerance);
        return std::max(0, static_cast<int>(it - grid.columnLefts.begin()) - 1);
    };
    // The last column that starts inside an object ending at x.
    const auto lastColumnOf = [&grid](double x) {
        // Here the tolerance is subtracted, so an object ending at the next column's left edge
        // does not cover that column: with lefts 10, 40 and 80, a right edge of 80 gives column 1.
        const auto it = std::lower_bound(grid.columnLefts.begin(), grid.columnLefts.end(), x - kColumnTolerance);
        return std::max(0, static_cast<int>(it - grid.columnLefts.begin()) - 1);
    };
    // Right edges of the objects of one column, and of those that span
    // several columns from it: a column is as wide as its own objects.
    std::vector<double> rightEdge(grid.columnLefts.size(), 0.0);
    std::vector<double> spanEdge(grid.columnLefts.size(), 0.0);

    for (int p = 0; p < report.pageCount(); ++p) {
        const LaidPage& page = report.pages[static_cast<std::size_t>(p)];
        std::vector<const LaidItem*> items;
        for (const LaidItem& item : page.items) {
            if (Exported(item))
                items.push_back(&item);
        }
        std::stable_sort(items.begin(), items.end(), [](const LaidItem* a, const LaidItem* b) {
            return a->object.rect.top() < b->object.rect.top();
        });
        grid.pageFirstRow.push_back(grid.rowCount());
        std::size_t i = 0;
        while (i < items.size()) {
            const double top = items[i]->object.rect.top();
            std::size_t end = i;
            // The row is measured from its topmost object, so objects stepping down by small
            // amounts start a new row once they are the tolerance below the first.
            while (end < items.size() && items[end]->object.rect.top() < top + kRowTolerance)
                ++end;
            std::vector<const LaidItem*> row(items.begin() + std::ptrdiff_t(i), items.begin() + std::ptrdiff_t(end));
            std::stable_sort(row.begin(), row.end(), [](const LaidItem* a, const LaidItem* b) {
                return a->object.rect.left() < b->object.rect.left();
            });
            const int rowIndex = grid.rowCount();
            double height = 0;
            for (std::size_t k = 0; k < row.size(); ++k) {
                const QRectF& r = row[k]->object.rect;
                GridCell cell;
                cell.item = row[k];
                cell.page = p;
                cell.row = rowIndex;
                cell.column = columnOf(r.left());
                int last = lastColumnOf(r.right());
                // Never over the column of the next object of the row.
                if (k + 1 < row.size())
                    last = std::min(last, columnOf(row[k + 1]->object.rect.left()) - 1);
                // If the next object starts in this same column, the limit above falls below it;
                // the maximum restores it and both cells share the column. An object in column 1
                // followed by one in column 3 ends at column 2 at most.
                cell.lastColumn = std::max(cell.column, last);
                grid.cells.push_back(cell);
                height = std::max(height, r.height());
                // A spanning object counts at the last column it covers, where its right edge
                // lies. It is kept apart so that it cannot widen a column that has objects of its
                // own.
                std::vector<double>& edges = cell.lastColumn == cell.column ? rightEdge : spanEdge;
                edges[std::size_t(cell.lastColumn)] = std::max(edges[std::size_t(cell.lastColumn)], r.right());
            }
            grid.rowTops.push_back(top);
            grid.rowHeights.push_back(std::max(height, 1.0));
            i = end;
        }
    }
    for (std::size_t c = 0; c < grid.columnLefts.size(); ++c) {
        // Zero means no single-column object ended here, so the spanning ones decide. The value
        // matters only for the last column: starting at 150 with its widest object ending at 155,
        // it gets max(155, 160) - 150 = 10 mm; ending at 190, it gets 40.
        const double own = rightEdge[c] > 0 ? rightEdge[c] : spanEdge[c];
        const double next = c + 1 < grid.columnLefts.size() ? grid.columnLefts[c + 1]
                                                            : std::max(own, grid.columnLefts[c] + 10.0);
        grid.columnWidths.push_back(std::max(1.0, next - grid.columnLefts[c]));
    }
    if (withLines)
        addGridBorders(grid, rules);
    return grid;
}

// ---------------------------------------------------------------- CSV

namespace {

QString csvField(const QString& text)
{
    QString t = text;
    // Pairs go first, then single CRs: the other way round, one CR LF would turn into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    const bool quote = t.contains(u';') || t.contains(u'"') || t.contains(u'\n');
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (!quote)
        return t;
    // The text's own quotes are doubled before the outer pair is added: a"b becomes "a""b".
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

} // namespace

QByteArray CsvBytes(const PreparedReport& report)
{
    const TextGrid grid = BuildTextGrid(report);
    QString out;
    std::size_t k = 0;
    for (int row = 0; row < grid.rowCount(); ++row) {
        std::map<int, QString> fields;
        // k runs on from row to row without a search, which works because the cells are stored in
        // row order.
        for (; k < grid.cells.size() && grid.cells[k].row == row; ++k) {
            const GridCell& c = grid.cells[k];
            if (c.item->object.kind != ObjectKind::Text)
                continue;
            QString& f = fields[c.column];
            if (!f.isEmpty())
                f += u' ';
            f += CellText(c.item->object.text);
        }
        // A row of pictures only gives no line in the file.
        if (fields.empty())
            continue;
        const int last = fields.rbegin()->first;
        // The map is ordered, so its last key is the rightmost column used. Gaps before it become
        // empty fields and no separators follow it: texts in columns 0 and 2 give a;;b.
        for (int col = 0; col <= last; ++col) {
            if (col > 0)
                out += u';';
            if (const auto it = fields.find(col); it != fields.end())
                out += csvField(it->second);
        }
        out += QStringLiteral("\r\n");
    }
    return AnsiCodec::encode(out);
}

QString WriteCsv(const PreparedReport& report, const QString& fileName)
{
    if (report.pages.empty())
        return TranslateText("The report has no pages.");
    return SaveFileBytes(CsvBytes(report), fileName);
}

// ---------------------------------------------------------------- numbers

std::optional<NumberText> ReadNumberText(const QString& text, QChar decimalSeparator)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool minus = i < n && text.at(i) == u'-';
    const bool plus = i < n && text.at(i) == u'+';
    if (minus || plus)
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
        ++i;
    // Up to 15 whole digits are accepted, a count a double holds exactly; ".5", with none, is
    // refused.
    const qsizetype wholeDigits = i - digitsFrom;
    // A leading zero is part of a name or a code ("007"), not a number.
    if (wholeDigits == 0 || wholeDigits > 15 || (wholeDigits > 1 && text.at(digitsFrom) == u'0'))
        return std::nullopt;
    int decimals = 0;
    if (i < n && text.at(i) == decimalSeparator) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80) {
            ++i;
            ++decimals;
        }
        if (decimals == 0 || decimals > 10)
            return std::nullopt;
    }
    // Leftover characters make it text: "12 kg", "1e5" and a number with a trailing blank all stop
    // here.
    if (i != n)
        return std::nullopt;
    QString plain = plus ? text.mid(1) : text;
    if (decimalSeparator != u'.')
        plain.replace(decimalSeparator, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return NumberText{value, decimals, plus, minus};
}

// ---------------------------------------------------------------- all formats

QString ExportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                     const ExportInfo& info)
{
    // The chosen writer's text is handed on unchanged. Only the RTF, Excel and PDF writers receive
    // details from info, and PDF gets its four texts without the decimal separator.
    switch (format) {
    case ExportFormat::Rtf:
        return WriteRtf(report, fileName, info);
    case ExportFormat::Csv:
        return WriteCsv(report, fileName);
    case ExportFormat::Xlsx:
        return WriteXlsx(report, fileName, info);
    case ExportFormat::Pdf:
        return WritePdf(report, fileName, PdfInfo{info.title, info.author, info.subject, info.creator});
    case ExportFormat::Jpeg:
        // The highest quality the format knows.
        return WritePageImages(report, fileName, "JPG", DesignDpi, 100, true);
    case ExportFormat::Bmp:
        return WritePageImages(report, fileName, "BMP", DesignDpi);
    case ExportFormat::None:
        break;
    }
    return QString();
}

} // namespace rpt
