// The RTF writer of the report export: a section per page, every row of
// objects a table row of exact height at its place on the page, the page's
// lines as cell borders (on a row's edge) or paragraph borders (between rows
// and inside a row, where a legend's colour line stands beside its text).
#include "platform/Language.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExportCommon.h"
#include "platform/report/ReportPaint.h"

#include <algorithm>
#include <cmath>

namespace rpt {

namespace {

using namespace exportcommon;

// A line this close to a row's edge is drawn as the border of its cells (mm).
constexpr double kEdgeTolerance = 0.5;
// The right margin of every section: the rows are placed from the left one.
constexpr double kRightMargin = 5.0;

int twips(double mm)
{
    // There are 1440 twips to the inch: 210 mm gives 11906.
    return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

QByteArray rtfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            // This breaks the line within the paragraph, so the cell's alignment carries on. The
            // space ends the control word and is not printed.
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters, carriage returns among them, are dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
    return out;
}

QByteArray hexOf(const QByteArray& bytes)
{
    QByteArray hex = bytes.toHex();
    QByteArray out;
    out.reserve(hex.size() + hex.size() / 128 + 2);
    // Each line holds 128 digits, or 64 bytes. The line break before the first one also ends the
    // control word in front of the data, whose number would otherwise run on into the hex digits.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += '\n';
        out += hex.mid(i, 128);
    }
    return out;
}

// Twips of a pen's width (pixels of 1/96 inch), as RTF borders take them.
int borderTwips(const Pen& pen)
{
    // One pixel of 1/96 inch is 15 twips. A width of zero still gives 1, and from 5 pixels up the
    // result stays at 75.
    return std::clamp(int(std::lround(pen.width * 15)), 1, 75);
}

// The lines of a page that belong to one row of objects.
struct RowRules {
    // The pointers refer to lines in the PageRules that page() holds, so they are valid only while
    // that page is being written. Top, bottom and vertical lines become cell borders; inside lines
    // are drawn by paragraphs in empty cells.
    std::vector<const HorizontalRule*> top;
    std::vector<const HorizontalRule*> bottom;
    std::vector<const HorizontalRule*> inside;
    std::vector<const VerticalRule*> vertical;
};

// Builds one document in memory. The font and colour tables grow as the pages are written, and the
// numbers put into the text are positions in them, so entries must not be removed or reordered.
// The report and the info are held by reference and must outlive the writer.
class RtfWriter {
public:
    RtfWriter(const PreparedReport& report, const ExportInfo& info) : m_report(report), m_info(info) {}

    QByteArray run()
    {
        // The pages are written first, although they come last in the document: writing them
        // collects the fonts and colours that the header must list.
        QByteArray body;
        for (int p = 0; p < m_report.pageCount(); ++p)
            body += page(m_report.pages[static_cast<std::size_t>(p)], p);
        QByteArray doc = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < int(m_fonts.size()); ++i)
            doc += "{\\f" + QByteArray::number(i) + "\\fswiss\\fcharset204 " + rtfText(m_fonts[std::size_t(i)]) + ";}";
        // The semicolon right after the keyword is entry 0, the automatic colour, which is why
        // color() counts from 1.
        doc += "}\n{\\colortbl;";
        for (const QColor& c : m_colors)
            doc += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        doc += "}\n";
        if (!m_info.creator.isEmpty())
            doc += "{\\*\\generator " + rtfText(m_info.creator) + ";}\n";
        doc += "{\\info";
        if (!m_info.title.isEmpty())
            doc += "{\\title " + rtfText(m_info.title) + '}';
        if (!m_info.author.isEmpty())
            doc += "{\\author " + rtfText(m_info.author) + '}';
        if (!m_info.subject.isEmpty())
            doc += "{\\subject " + rtfText(m_info.subject) + '}';
        doc += "}\n";
        doc += body;
        doc += "}\n";
        return doc;
    }

private:
    int font(const QFont& f)
    {
        // A font without a family name is listed as Arial. Size and style are not part of the
        // entry; cellContent writes them with the text.
        const QString family = f.family().isEmpty() ? QStringLiteral("Arial") : f.family();
        const auto it = std::find(m_fonts.begin(), m_fonts.end(), family);
        if (it != m_fonts.end())
            return int(it - m_fonts.begin());
        m_fonts.push_back(family);
        return int(m_fonts.size()) - 1;
    }

    // Index in the colour table (1-based; 0 is the automatic colour).
    int color(const QColor& c)
    {
        const QColor rgb = c.toRgb();
        for (std::size_t i = 0; i < m_colors.size(); ++i) {
            // rgb() leaves out the opacity, so colours that differ only in that share one entry.
            if (m_colors[i].rgb() == rgb.rgb())
                return int(i) + 1;
        }
        m_colors.push_back(rgb);
        return int(m_colors.size());
    }

    // The words of a border after its side ("\clbrdrt", "\brdrt"...).
    QByteArray borderStyle(const Pen& pen)
    {
        // Styles not named here become a solid line, and both dash-dot styles share one RTF
        // border.
        QByteArray style = "\\brdrs";
        if (pen.style == Qt::DotLine)
            style = "\\brdrdot";
        else if (pen.style == Qt::DashLine)
            style = "\\brdrdash";
        else if (pen.style == Qt::DashDotLine || pen.style == Qt::DashDotDotLine)
            style = "\\brdrdashd";
        return style + "\\brdrw" + QByteArray::number(borderTwips(pen)) + "\\brdrcf" +
               QByteArray::number(color(pen.color));
    }

    // Writes one cell's paragraph up to its end mark. Text sizes are rounded down to half points:
    // 10.3 points gives 20, that is 10 points. The 0.01 added first keeps a size just under a
    // step, such as 11.999, at 24 instead of 23.
    QByteArray cellContent(const Object& o)
    {
        QByteArray out = "\\pard\\intbl\\sb0\\sa0";
        if (o.align & Qt::AlignRight)
            out += "\\qr";
        else if (o.align & Qt::AlignHCenter)
            out += "\\qc";
        else if (o.align & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        if (o.kind == ObjectKind::Picture) {
            // The picture is made at 192 dpi, but its printed size comes from the goal values,
            // taken from the object's rectangle. The resolution therefore changes only sharpness
            // and file size.
            const double dpi = 2 * DesignDpi;
            const QImage image = ItemImage(o, dpi);
            out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                   QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips(o.rect.width())) +
                   "\\pichgoal" + QByteArray::number(twips(o.rect.height())) + hexOf(PngBytes(image)) + "}";
        } else {
            // Half points, never above the size the text was laid out in.
            out += "{\\f" + QByteArray::number(font(o.font)) + "\\fs" +
                   QByteArray::number(std::max(2, int(std::floor(PointSize(o.font) * 2 + 0.01))));
            // These switches stand inside the braces opened above, so they end with this text and
            // do not carry over to the next cell.
            if (o.font.bold())
                out += "\\b";
            if (o.font.italic())
                out += "\\i";
            if (o.font.underline())
                out += "\\ul";
            out += "\\cf" + QByteArray::number(color(o.color)) + ' ' + rtfText(o.text) + '}';
        }
        // Each cell defined in row() needs exactly one of these end marks, in the same order.
        out += "\\cell\n";
        return out;
    }

    // A cell in millimetres from the paper's left edge. The object belongs to the report and is
    // only pointed to.
    struct RtfCell {
        double left = 0;
        double right = 0;
        const Object* object = nullptr; // null: an empty cell
        QString extraText;              // texts of objects at the same place
    };

    // The cells of a row from left to right; an object that starts where the
    // one before it starts joins it, one that overlaps it cuts it short.
    // Empty cells fill the gaps, split where a line of the row ends.
    static std::vector<RtfCell> cellsOf(const std::vector<const LaidItem*>& items, double marginLeft,
                                        std::vector<double> edges)
    {
        std::vector<RtfCell> cells;
        // The right end of what has been placed so far. The items must come sorted by their left
        // edge.
        double x = marginLeft;
        for (const LaidItem* item : items) {
            const QRectF& r = item->object.rect;
            if (!cells.empty() && r.left() < cells.back().left + kColumnTolerance && cells.back().object) {
                if (item->object.kind == ObjectKind::Text)
                    cells.back().extraText += u'\n' + item->object.text;
                continue;
            }
            // With a cell from 10 to 60 and the next object at 40, the first is cut to end at 40.
            // At least 0.1 mm of it remains, so that cell ends keep rising.
            if (!cells.empty() && r.left() < x) {
                cells.back().right = std::max(cells.back().left + 0.1, r.left());
                x = cells.back().right;
            }
            // Gaps of up to 0.1 mm are treated as rounding and get no cell of their own.
            if (r.left() > x + 0.1)
                cells.push_back({x, r.left(), nullptr, {}});
            cells.push_back(
                {std::max(r.left(), x), std::max(r.right(), std::max(r.left(), x) + 0.1), &item->object, {}});
            x = cells.back().right;
        }
        std::sort(edges.begin(), edges.end());
        // An empty cell fills the row up to the furthest edge, which row() sets to at least the
        // page's common right end.
        if (!edges.empty() && edges.back() > x + 0.1)
            cells.push_back({x, edges.back(), nullptr, {}});
        // Only empty cells are split: one from 10 to 100 with edges at 40 and 70 becomes 10-40,
        // 40-70 and 70-100. A line that covers part of the gap thus finds cells that end where it
        // does. Edges within 0.1 mm of a cell's ends are passed over, so no sliver arises.
        std::vector<RtfCell> split;
        for (const RtfCell& c : cells) {
            if (c.object) {
                split.push_back(c);
                continue;
            }
            double from = c.left;
            for (double e : edges) {
                if (e > from + 0.1 && e < c.right - 0.1) {
                    split.push_back({from, e, nullptr, {}});
                    from = e;
                }
            }
            split.push_back({from, c.right, nullptr, {}});
        }
        return split;
    }

    // Writes a table row in two passes over the same cells, since RTF wants all cell definitions
    // before the first content. The number and order of cells must agree in both.
    QByteArray row(const std::vector<const LaidItem*>& items, const RowSpan& span, double marginLeft,
                   double right, const RowRules& rules)
    {
        // Every row of a page as wide as the widest: an office program
        // stretches the rows of a table that follow one another to one width.
        std::vector<double> edges{right};
        for (const auto* list : {&rules.top, &rules.bottom, &rules.inside}) {
            for (const HorizontalRule* h : *list) {
                edges.push_back(h->x1);
                edges.push_back(h->x2);
            }
        }
        for (const VerticalRule* v : rules.vertical)
            edges.push_back(v->x);
        const std::vector<RtfCell> cells = cellsOf(items, marginLeft, edges);
        const double height = span.bottom - span.top;

        // The minus sign makes the height exact; a positive value would let the row grow with its
        // text and push the rest of the page down.
        QByteArray out = "\\trowd\\trgaph0\\trleft0\\trrh-" + QByteArray::number(std::max(1, twips(height)));
        // The pen of each side of each cell: the object's frame, else a line
        // of the page along it.
        std::vector<const HorizontalRule*> marks(cells.size(), nullptr);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const RtfCell& c = cells[k];
            const Object* o = c.object;
            const bool box = o && o->frame.rounded;
            const Pen framePen = o ? PenOf(o->frame) : Pen();
            // The object's own frame goes before a line of the page, and a rounded frame counts as
            // framed on all four sides, as RTF cells have no round corners.
            const auto side = [&](const char* name, bool framed, const Pen* line) {
                if (framed || box)
                    out += QByteArray("\\clbrdr") + name + borderStyle(framePen);
                else if (line)
                    out += QByteArray("\\clbrdr") + name + borderStyle(*line);
            };
            // Takes the first line in the list that RunsAlong accepts for this cell's width.
            const auto along = [&](const std::vector<const HorizontalRule*>& list) -> const Pen* {
                for (const HorizontalRule* h : list) {
                    if (RunsAlong(*h, c.left, c.right))
                        return &h->pen;
                }
                return nullptr;
            };
            // A vertical line counts as this cell's side when it lies within half a millimetre of
            // it.
            const auto down = [&](double x) -> const Pen* {
                for (const VerticalRule* v : rules.vertical) {
                    if (std::abs(v->x - x) <= kEdgeTolerance)
                        return &v->pen;
                }
                return nullptr;
            };
            side("t", o && o->frame.top, along(rules.top));
            side("l", o && o->frame.left, down(c.left));
            side("b", o && o->frame.bottom, along(rules.bottom));
            side("r", o && o->frame.right, down(c.right));
            if (!o) {
                // Only empty cells can show a line at mid-height, because the paragraph that draws
                // it takes up the whole cell. If several match, the last one is kept.
                for (const HorizontalRule* h : rules.inside) {
                    if (RunsAlong(*h, c.left, c.right))
                        marks[k] = h;
                }
            }
            // Asking for the colour also enters it in the table, so this must happen while the
            // body is being written.
            if (o && o->fill.alpha() > 0)
                out += "\\clcbpat" + QByteArray::number(color(o->fill));
            if (o && (o->align & Qt::AlignVCenter))
                out += "\\clvertalc";
            else if (o && (o->align & Qt::AlignBottom))
                out += "\\clvertalb";
            else
                out += "\\clvertalt";
            if (o) {
                // Text keeps the inset the page painter gives it.
                out += "\\clpadl" + QByteArray::number(twips(DesignPxToMm(TextInsetXPx))) + "\\clpadfl3\\clpadr" +
                       QByteArray::number(twips(DesignPxToMm(TextInsetXPx))) + "\\clpadfr3";
            }
            // The value is the position of the cell's right edge and not its width: with a margin
            // of 10 mm, an edge at 60 gives 50 mm or 2835 twips. This word closes the cell's
            // definition, so borders, shading and padding must come before it.
            out += "\\cellx" + QByteArray::number(twips(c.right - marginLeft));
        }
        out += '\n';
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const RtfCell& c = cells[k];
            if (!c.object) {
                // The space before the paragraph sets the line's height in the row: 3 mm below the
                // top edge gives 170 twips.
                if (const HorizontalRule* h = marks[k]) {
                    // A line inside the row: the top border of a thin
                    // paragraph at its height.
                    out += "\\pard\\intbl\\sb" + QByteArray::number(std::max(0, twips(h->y - span.top))) +
                           "\\sa0\\sl-20\\slmult0\\brdrt" + borderStyle(h->pen) + "{\\fs2 }\\cell\n";
                } else {
                    // A cell without content still needs its end mark, or the following texts
                    // would move one cell to the left.
                    out += "\\pard\\intbl\\cell\n";
                }
                continue;
            }
            // Worked on as a copy, so the joined texts do not change the report.
            Object o = *c.object;
            if (!c.extraText.isEmpty())
                o.text += c.extraText;
            out += cellContent(o);
        }
        out += "\\row\n";
        return out;
    }

    // An empty paragraph of exact height. At least 1 twip is written, because a line spacing of 0
    // means automatic height. Resetting the paragraph also leaves the table, so the next row
    // starts after it.
    static QByteArray spacer(double mm)
    {
        return "\\pard\\plain\\sb0\\sa0\\sl-" + QByteArray::number(std::max(1, twips(mm))) + "\\slmult0\\fs2\\par\n";
    }

    // A line between rows: the top border of a paragraph as high as the
    // room below it, indented to the line's ends.
    QByteArray ruleParagraph(const HorizontalRule& h, double mm, double marginLeft, double paperWidth)
    {
        // The border's own thickness is taken off the room: 1 mm is 57 twips, and with a 1-pixel
        // pen 42 remain. The indents below count from the section's margins, not from the paper's
        // edge.
        const int height = std::max(1, twips(mm) - borderTwips(h.pen));
        return "\\pard\\plain\\sb0\\sa0\\sl-" + QByteArray::number(height) + "\\slmult0\\li" +
               QByteArray::number(std::max(0, twips(h.x1 - marginLeft))) + "\\ri" +
               QByteArray::number(std::max(0, twips(paperWidth - kRightMargin - h.x2))) + "\\brdrt" +
               borderStyle(h.pen) + "\\fs2\\par\n";
    }

    // Writes one section: it measures what the page holds, derives the margins, groups the objects
    // into rows, assigns the lines to them and then writes everything from top to bottom.
    QByteArray page(const LaidPage& page, int index)
    {
        const PageRules rules = RulesOfPage(page);
        std::vector<const LaidItem*> items;
        // The minimums start at the paper's size and the maximums at zero, so the first object or
        // line replaces them.
        double minLeft = page.paper.width();
        double minTop = page.paper.height();
        double maxBottom = 0;
        double maxRight = 0;
        for (const LaidItem& item : page.items) {
            if (!Exported(item))
                continue;
            items.push_back(&item);
            maxRight = std::max(maxRight, item.object.rect.right());
            minLeft = std::min(minLeft, item.object.rect.left());
            minTop = std::min(minTop, item.object.rect.top());
            maxBottom = std::max(maxBottom, item.object.rect.bottom());
        }
        // Lines count towards the extent as well, as they may reach beyond the objects.
        for (const HorizontalRule& h : rules.horizontal) {
            maxRight = std::max(maxRight, h.x2);
            minLeft = std::min(minLeft, h.x1);
            minTop = std::min(minTop, h.y);
            maxBottom = std::max(maxBottom, h.y);
        }
        for (const VerticalRule& v : rules.vertical) {
            maxRight = std::max(maxRight, v.x);
            minLeft = std::min(minLeft, v.x);
            minTop = std::min(minTop, v.y1);
            maxBottom = std::max(maxBottom, v.y2);
        }
        // This holds only when nothing was found, the starting values being unchanged; fixed
        // margins of 10 mm then apply.
        if (minTop > maxBottom) {
            minLeft = 10;
            minTop = 10;
            maxBottom = page.paper.height() - 10;
        }
        // Rounded down so that nothing starts left of the margin: 12.7 gives 12. The limit of half
        // the paper leaves room for text in any case.
        const double marginLeft = std::clamp(std::floor(minLeft), 0.0, page.paper.width() / 2);
        // A millimetre above the first row at least: the section starts with
        // a paragraph, as a table that opens a section after a break does
        // not keep to the section's page.
        const double marginTop = std::clamp(std::floor(minTop) - 1, 0.0, page.paper.height() / 2);
        // With content ending at 280 mm on A4 this gives 297 - 280 - 2 = 15 mm. The 2 mm held back
        // leave space for the small closing paragraph.
        const double marginBottom = std::clamp(page.paper.height() - maxBottom - 2, 1.0, 20.0);
        QByteArray out;
        // A section mark ends the section before it, so the first page has none; the later ones
        // start on a new page.
        out += index == 0 ? "\\sectd" : "\\sect\\sectd\\sbkpage";
        if (page.landscape())
            out += "\\lndscpsxn";
        out += "\\pgwsxn" + QByteArray::number(twips(page.paper.width())) + "\\pghsxn" +
               QByteArray::number(twips(page.paper.height())) + "\\marglsxn" + QByteArray::number(twips(marginLeft)) +
               "\\margrsxn" + QByteArray::number(twips(kRightMargin)) + "\\margtsxn" +
               QByteArray::number(twips(marginTop)) + "\\margbsxn" + QByteArray::number(twips(marginBottom)) + '\n';
        // The document's own paper size comes from the first page and must stand before its
        // section settings, hence the insertion at the front.
        if (index == 0) {
            out.prepend("\\paperw" + QByteArray::number(twips(page.paper.width())) + "\\paperh" +
                        QByteArray::number(twips(page.paper.height())) + (page.landscape() ? "\\landscape" : "") +
                        '\n');
        }

        // The sort is stable, so objects at the same height keep the report's order.
        std::stable_sort(items.begin(), items.end(), [](const LaidItem* a, const LaidItem* b) {
            return a->object.rect.top() < b->object.rect.top();
        });
        // The rows of objects, each with its items from left to right.
        std::vector<std::vector<const LaidItem*>> rows;
        std::vector<RowSpan> spans;
        for (std::size_t i = 0; i < items.size();) {
            const double top = items[i]->object.rect.top();
            std::size_t end = i;
            double height = 0;
            // Each object is compared with the first of the row and not with its neighbour, so a
            // slowly descending series cannot grow into one endless row.
            while (end < items.size() && items[end]->object.rect.top() < top + kRowTolerance) {
                height = std::max(height, items[end]->object.rect.height());
                ++end;
            }
            std::vector<const LaidItem*> rowItems(items.begin() + std::ptrdiff_t(i),
                                                  items.begin() + std::ptrdiff_t(end));
            // cellsOf relies on this order from left to right.
            std::stable_sort(rowItems.begin(), rowItems.end(), [](const LaidItem* a, const LaidItem* b) {
                return a->object.rect.left() < b->object.rect.left();
            });
            rows.push_back(std::move(rowItems));
            // The row is as high as its tallest object: heights of 5 and 8 at 10 mm give a span
            // from 10 to 18. Half a millimetre is the least.
            spans.push_back({top, top + std::max(height, 0.5)});
            i = end;
        }
        // Each line goes with the row whose edge it runs along or that it
        // crosses, or between two rows.
        std::vector<RowRules> rowRules(rows.size());
        // Entry r holds the lines above row r; the additional last entry holds those below the
        // final row, or all of them on a page without rows.
        std::vector<std::vector<const HorizontalRule*>> between(rows.size() + 1);
        for (const HorizontalRule& h : rules.horizontal) {
            const RulePlace place = PlaceRule(spans, h.y, kEdgeTolerance);
            const std::size_t r = std::size_t(place.row);
            switch (place.side) {
            case RulePlace::Top:
                rowRules[r].top.push_back(&h);
                break;
            case RulePlace::Bottom:
                rowRules[r].bottom.push_back(&h);
                break;
            case RulePlace::Inside:
                rowRules[r].inside.push_back(&h);
                break;
            case RulePlace::Between:
                between[r].push_back(&h);
                break;
            }
        }
        // A vertical line may pass through several rows and is then entered in each.
        for (const VerticalRule& v : rules.vertical) {
            for (const std::size_t r : RowsDown(v, spans))
                rowRules[r].vertical.push_back(&v);
        }
        // The height on the page that the output has reached, in millimetres. Each paragraph or
        // row written must advance it, or what follows is placed wrongly.
        double y = marginTop;
        // Writes the lines in front of row r, with spacers where they stand apart.
        const auto gap = [&](std::size_t r, double until) {
            std::vector<const HorizontalRule*>& lines = between[r];
            std::stable_sort(lines.begin(), lines.end(),
                             [](const HorizontalRule* a, const HorizontalRule* b) { return a->y < b->y; });
            for (std::size_t k = 0; k < lines.size(); ++k) {
                const HorizontalRule& h = *lines[k];
                if (h.y - y > 0.05) {
                    out += spacer(h.y - y);
                    y = h.y;
                }
                // The paragraph takes the room up to the next line or row, but at most 1 mm. With
                // a line at 50 and the row at 55 it ends at 51, and the caller's spacer fills the
                // other 4.
                const double next = k + 1 < lines.size() ? lines[k + 1]->y : until;
                const double room = std::clamp(next - y, 0.1, 1.0);
                out += ruleParagraph(h, room, marginLeft, page.paper.width());
                y += room;
            }
        };
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The lines come first because they move y, from which the spacer below is measured.
            gap(r, spans[r].top);
            const double top = spans[r].top;
            if (top - y > 0.05 || r == 0)
                out += spacer(std::max(top - y, 0.02));
            out += row(rows[r], spans[r], marginLeft, maxRight, rowRules[r]);
            // If the output has already passed the row's top, the row counts from where it really
            // starts, so later spacers shrink to make up for the delay.
            y = std::max(y, top) + (spans[r].bottom - spans[r].top);
        }
        // Lines under the last row; with no rows at all, this call writes all the horizontal lines
        // of the page.
        gap(rows.size(), page.paper.height());
        // A paragraph after the last table row, as readers want one.
        out += "\\pard\\plain\\sb0\\sa0\\sl-20\\slmult0\\fs2\\par\n";
        return out;
    }

    const PreparedReport& m_report;
    const ExportInfo& m_info;
    std::vector<QString> m_fonts;
    std::vector<QColor> m_colors;
};

} // namespace

QByteArray RtfBytes(const PreparedReport& report, const ExportInfo& info)
{
    // A new writer for each call, so the font and colour tables start empty.
    return RtfWriter(report, info).run();
}

QString WriteRtf(const PreparedReport& report, const QString& fileName, const ExportInfo& info)
{
    if (report.pages.empty())
        return TranslateText("The report has no pages.");
    // The document is complete in memory before saving begins; the error text, empty on success,
    // is passed on as it is.
    return SaveFileBytes(RtfBytes(report, info), fileName);
}

} // namespace rpt
