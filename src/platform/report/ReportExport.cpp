#include "platform/report/ReportExport.h"

#include "platform/AnsiCodec.h"
#include "platform/Language.h"
#include "platform/report/ReportPaint.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace rpt {

namespace {

// Objects whose tops differ by less than this lie in one row; left edges
// closer than this make one column (mm).
constexpr double kRowTolerance = 0.3;
constexpr double kColumnTolerance = 0.5;

bool isPicture(const Object& o)
{
    return o.kind == ObjectKind::Picture && (!o.image.isNull() || (o.picture && !o.picture->isNull()));
}

bool exported(const LaidItem& item)
{
    const Object& o = item.object;
    if (!o.visible)
        return false;
    if (o.kind == ObjectKind::Text)
        return !o.text.isEmpty();
    return isPicture(o);
}

double pointSize(const QFont& f)
{
    if (f.pixelSize() > 0)
        return f.pixelSize() * 72.0 / DesignDpi;
    return f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
}

// One object drawn alone, on white, at a resolution (dots an inch).
QImage itemImage(const Object& o, double dpi)
{
    LaidPage page;
    page.paper = o.rect.size();
    LaidItem item;
    item.object = o;
    item.object.rect.moveTopLeft(QPointF(0, 0));
    item.object.frame = Frame(); // the frame belongs to the cell
    page.items.push_back(item);
    return RenderPageImage(page, dpi);
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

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

TextGrid BuildTextGrid(const PreparedReport& report)
{
    TextGrid grid;
    std::vector<double> lefts;
    for (const LaidPage& page : report.pages) {
        for (const LaidItem& item : page.items) {
            if (exported(item))
                lefts.push_back(item.object.rect.left());
        }
    }
    std::sort(lefts.begin(), lefts.end());
    for (double x : lefts) {
        if (grid.columnLefts.empty() || x > grid.columnLefts.back() + kColumnTolerance)
            grid.columnLefts.push_back(x);
    }
    const auto columnOf = [&grid](double x) {
        const auto it = std::upper_bound(grid.columnLefts.begin(), grid.columnLefts.end(), x + kColumnTolerance);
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
            if (exported(item))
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
                int last = columnOf(r.right() - kColumnTolerance);
                // Never over the column of the next object of the row.
                if (k + 1 < row.size())
                    last = std::min(last, columnOf(row[k + 1]->object.rect.left()) - 1);
                cell.lastColumn = std::max(cell.column, last);
                grid.cells.push_back(cell);
                height = std::max(height, r.height());
                std::vector<double>& edges = cell.lastColumn == cell.column ? rightEdge : spanEdge;
                edges[std::size_t(cell.lastColumn)] = std::max(edges[std::size_t(cell.lastColumn)], r.right());
            }
            grid.rowHeights.push_back(std::max(height, 1.0));
            i = end;
        }
    }
    for (std::size_t c = 0; c < grid.columnLefts.size(); ++c) {
        const double own = rightEdge[c] > 0 ? rightEdge[c] : spanEdge[c];
        const double next = c + 1 < grid.columnLefts.size() ? grid.columnLefts[c + 1]
                                                            : std::max(own, grid.columnLefts[c] + 10.0);
        grid.columnWidths.push_back(std::max(1.0, next - grid.columnLefts[c]));
    }
    return grid;
}

// ---------------------------------------------------------------- CSV

namespace {

QString csvField(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    const bool quote = t.contains(u';') || t.contains(u'"') || t.contains(u'\n');
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (!quote)
        return t;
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
        for (; k < grid.cells.size() && grid.cells[k].row == row; ++k) {
            const GridCell& c = grid.cells[k];
            if (c.item->object.kind != ObjectKind::Text)
                continue;
            QString& f = fields[c.column];
            if (!f.isEmpty())
                f += u' ';
            f += c.item->object.text;
        }
        if (fields.empty())
            continue;
        const int last = fields.rbegin()->first;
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

// ---------------------------------------------------------------- RTF

namespace {

int twips(double mm)
{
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
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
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
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += '\n';
        out += hex.mid(i, 128);
    }
    return out;
}

class RtfWriter {
public:
    RtfWriter(const PreparedReport& report, const ExportInfo& info) : m_report(report), m_info(info) {}

    QByteArray run()
    {
        QByteArray body;
        for (int p = 0; p < m_report.pageCount(); ++p)
            body += page(m_report.pages[static_cast<std::size_t>(p)], p);
        QByteArray doc = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < int(m_fonts.size()); ++i)
            doc += "{\\f" + QByteArray::number(i) + "\\fswiss\\fcharset204 " + rtfText(m_fonts[std::size_t(i)]) + ";}";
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
            if (m_colors[i].rgb() == rgb.rgb())
                return int(i) + 1;
        }
        m_colors.push_back(rgb);
        return int(m_colors.size());
    }

    QByteArray border(const char* side, const Frame& f)
    {
        const int width = std::clamp(int(std::lround(f.width * 15)), 1, 75); // twips of 1/96 inch pixels
        QByteArray style = "\\brdrs";
        if (f.style == Qt::DotLine)
            style = "\\brdrdot";
        else if (f.style == Qt::DashLine)
            style = "\\brdrdash";
        else if (f.style == Qt::DashDotLine)
            style = "\\brdrdashd";
        return QByteArray("\\clbrdr") + side + style + "\\brdrw" + QByteArray::number(width) + "\\brdrcf" +
               QByteArray::number(color(f.color));
    }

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
            const double dpi = 2 * DesignDpi;
            const QImage image = itemImage(o, dpi);
            out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                   QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips(o.rect.width())) +
                   "\\pichgoal" + QByteArray::number(twips(o.rect.height())) + hexOf(pngBytes(image)) + "}";
        } else {
            out += "{\\f" + QByteArray::number(font(o.font)) + "\\fs" +
                   QByteArray::number(std::max(2, int(std::lround(pointSize(o.font) * 2))));
            if (o.font.bold())
                out += "\\b";
            if (o.font.italic())
                out += "\\i";
            if (o.font.underline())
                out += "\\ul";
            out += "\\cf" + QByteArray::number(color(o.color)) + ' ' + rtfText(o.text) + '}';
        }
        out += "\\cell\n";
        return out;
    }

    struct RtfCell {
        double left = 0;
        double right = 0;
        const Object* object = nullptr; // null: an empty cell
        QString extraText;              // texts of objects at the same place
    };

    QByteArray row(const std::vector<const LaidItem*>& items, double height, double marginLeft)
    {
        // Cells from left to right; an object that starts where the one
        // before it starts joins it, one that overlaps it cuts it short.
        std::vector<RtfCell> cells;
        double x = marginLeft;
        for (const LaidItem* item : items) {
            const QRectF& r = item->object.rect;
            if (!cells.empty() && r.left() < cells.back().left + kColumnTolerance && cells.back().object) {
                if (item->object.kind == ObjectKind::Text)
                    cells.back().extraText += u'\n' + item->object.text;
                continue;
            }
            if (!cells.empty() && r.left() < x) {
                cells.back().right = std::max(cells.back().left + 0.1, r.left());
                x = cells.back().right;
            }
            if (r.left() > x + 0.1)
                cells.push_back({x, r.left(), nullptr, {}});
            cells.push_back({std::max(r.left(), x), std::max(r.right(), std::max(r.left(), x) + 0.1), &item->object, {}});
            x = cells.back().right;
        }
        QByteArray out = "\\trowd\\trgaph0\\trleft0\\trrh-" + QByteArray::number(std::max(1, twips(height)));
        for (const RtfCell& c : cells) {
            if (c.object) {
                const Frame& f = c.object->frame;
                const bool box = f.rounded;
                if (f.top || box)
                    out += border("t", f);
                if (f.left || box)
                    out += border("l", f);
                if (f.bottom || box)
                    out += border("b", f);
                if (f.right || box)
                    out += border("r", f);
                if (c.object->fill.alpha() > 0)
                    out += "\\clcbpat" + QByteArray::number(color(c.object->fill));
                if (c.object->align & Qt::AlignVCenter)
                    out += "\\clvertalc";
                else if (c.object->align & Qt::AlignBottom)
                    out += "\\clvertalb";
                else
                    out += "\\clvertalt";
                // Text keeps the inset the page painter gives it.
                out += "\\clpadl" + QByteArray::number(twips(DesignPxToMm(TextInsetXPx))) + "\\clpadfl3\\clpadr" +
                       QByteArray::number(twips(DesignPxToMm(TextInsetXPx))) + "\\clpadfr3";
            }
            out += "\\cellx" + QByteArray::number(twips(c.right - marginLeft));
        }
        out += '\n';
        for (const RtfCell& c : cells) {
            if (!c.object) {
                out += "\\pard\\intbl\\cell\n";
                continue;
            }
            Object o = *c.object;
            if (!c.extraText.isEmpty())
                o.text += c.extraText;
            out += cellContent(o);
        }
        out += "\\row\n";
        return out;
    }

    QByteArray spacer(double mm)
    {
        return "\\pard\\plain\\sb0\\sa0\\sl-" + QByteArray::number(std::max(1, twips(mm))) + "\\slmult0\\fs2\\par\n";
    }

    QByteArray page(const LaidPage& page, int index)
    {
        std::vector<const LaidItem*> items;
        double minLeft = page.paper.width();
        double minTop = page.paper.height();
        double maxBottom = 0;
        for (const LaidItem& item : page.items) {
            if (!exported(item))
                continue;
            items.push_back(&item);
            minLeft = std::min(minLeft, item.object.rect.left());
            minTop = std::min(minTop, item.object.rect.top());
            maxBottom = std::max(maxBottom, item.object.rect.bottom());
        }
        if (items.empty()) {
            minLeft = 10;
            minTop = 10;
            maxBottom = page.paper.height() - 10;
        }
        const double marginLeft = std::clamp(std::floor(minLeft), 0.0, page.paper.width() / 2);
        const double marginTop = std::clamp(std::floor(minTop), 0.0, page.paper.height() / 2);
        const double marginBottom = std::clamp(page.paper.height() - maxBottom - 2, 1.0, 20.0);
        QByteArray out;
        out += index == 0 ? "\\sectd" : "\\sect\\sectd\\sbkpage";
        if (page.landscape())
            out += "\\lndscpsxn";
        out += "\\pgwsxn" + QByteArray::number(twips(page.paper.width())) + "\\pghsxn" +
               QByteArray::number(twips(page.paper.height())) + "\\marglsxn" + QByteArray::number(twips(marginLeft)) +
               "\\margrsxn" + QByteArray::number(twips(5)) + "\\margtsxn" + QByteArray::number(twips(marginTop)) +
               "\\margbsxn" + QByteArray::number(twips(marginBottom)) + '\n';
        if (index == 0) {
            out.prepend("\\paperw" + QByteArray::number(twips(page.paper.width())) + "\\paperh" +
                        QByteArray::number(twips(page.paper.height())) + (page.landscape() ? "\\landscape" : "") +
                        '\n');
        }

        std::stable_sort(items.begin(), items.end(), [](const LaidItem* a, const LaidItem* b) {
            return a->object.rect.top() < b->object.rect.top();
        });
        double y = marginTop;
        std::size_t i = 0;
        while (i < items.size()) {
            const double top = items[i]->object.rect.top();
            std::size_t end = i;
            double height = 0;
            while (end < items.size() && items[end]->object.rect.top() < top + kRowTolerance) {
                height = std::max(height, items[end]->object.rect.height());
                ++end;
            }
            std::vector<const LaidItem*> rowItems(items.begin() + std::ptrdiff_t(i),
                                                  items.begin() + std::ptrdiff_t(end));
            std::stable_sort(rowItems.begin(), rowItems.end(), [](const LaidItem* a, const LaidItem* b) {
                return a->object.rect.left() < b->object.rect.left();
            });
            if (top - y > 0.05)
                out += spacer(top - y);
            out += row(rowItems, std::max(height, 0.5), marginLeft);
            y = std::max(y, top) + std::max(height, 0.5);
            i = end;
        }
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
    return RtfWriter(report, info).run();
}

QString WriteRtf(const PreparedReport& report, const QString& fileName, const ExportInfo& info)
{
    if (report.pages.empty())
        return TranslateText("The report has no pages.");
    return SaveFileBytes(RtfBytes(report, info), fileName);
}

// ---------------------------------------------------------------- numbers

std::optional<NumberText> ReadNumberText(const QString& text, QChar decimalSeparator)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text.at(i) == u'-')
        ++i;
    const qsizetype digitsFrom = i;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
        ++i;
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
    if (i != n)
        return std::nullopt;
    QString plain = text;
    if (decimalSeparator != u'.')
        plain.replace(decimalSeparator, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return NumberText{value, decimals};
}

// ---------------------------------------------------------------- Excel

namespace {

// Excel column width units (the default font's digit, 7 pixels, plus 5
// pixels of padding) of a width in mm.
double excelColumnWidth(double mm)
{
    const double px = MmToDesignPx(mm);
    return std::max(0.5, (px - 5.0) / 7.0);
}

double excelRowHeight(double mm)
{
    return std::clamp(mm * 72.0 / 25.4, 1.0, 409.0);
}

lxw_color_t lxwColor(const QColor& c)
{
    return lxw_color_t(c.toRgb().rgb() & 0xFFFFFF);
}

QByteArray sheetText(const QString& text)
{
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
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
        if (c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-')
            name += c;
    }
    name = name.left(31).trimmed();
    return (name.isEmpty() ? QStringLiteral("Report") : name).toUtf8();
}

class XlsxWriter {
public:
    XlsxWriter(const PreparedReport& report, const ExportInfo& info) : m_report(report), m_info(info) {}

    // Writes the workbook to path; empty on success.
    bool write(const QByteArray& path, const QByteArray& tempDir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        options.tmpdir = const_cast<char*>(tempDir.constData());
        options.use_zip64 = LXW_FALSE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        if (!book)
            return false;
        m_book = book;
        const QByteArray title = m_info.title.toUtf8();
        const QByteArray author = m_info.author.toUtf8();
        const QByteArray subject = m_info.subject.toUtf8();
        const QByteArray comments = m_info.creator.toUtf8();
        lxw_doc_properties props{};
        props.title = const_cast<char*>(title.constData());
        props.author = const_cast<char*>(author.constData());
        props.subject = const_cast<char*>(subject.constData());
        props.comments = const_cast<char*>(comments.constData());
        bool ok = workbook_set_properties(book, &props) == LXW_NO_ERROR;
        lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName(m_report.name).constData());
        ok = ok && sheet;
        if (sheet)
            ok = fill(sheet) && ok;
        // The workbook is freed by its closing in every case.
        ok = workbook_close(book) == LXW_NO_ERROR && ok;
        return ok;
    }

private:
    // decimals: the number format of a number, -1 for a text.
    lxw_format* format(const Object& o, int decimals)
    {
        QString key = o.font.family() + u'|' + QString::number(pointSize(o.font)) + u'|' +
                      QString::number(o.font.bold()) + QString::number(o.font.italic()) + u'|' +
                      QString::number(o.color.rgb()) + u'|' + QString::number(int(o.align)) + u'|' +
                      QString::number(o.wordWrap) + u'|' + QString::number(o.fill.alpha() > 0 ? o.fill.rgb() : 0) +
                      u'|' + QString::number(o.frame.left) + QString::number(o.frame.top) +
                      QString::number(o.frame.right) + QString::number(o.frame.bottom) +
                      QString::number(o.frame.rounded) + QString::number(o.frame.color.rgb()) + u'|' +
                      QString::number(decimals);
        if (const auto it = m_formats.constFind(key); it != m_formats.constEnd())
            return *it;
        lxw_format* f = workbook_add_format(m_book);
        if (!f)
            return nullptr;
        const QByteArray family = o.font.family().toUtf8();
        if (!family.isEmpty())
            format_set_font_name(f, family.constData());
        format_set_font_size(f, pointSize(o.font));
        if (o.font.bold())
            format_set_bold(f);
        if (o.font.italic())
            format_set_italic(f);
        if (o.color.rgb() != QColor(Qt::black).rgb())
            format_set_font_color(f, lxwColor(o.color));
        if (o.align & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (o.align & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else
            format_set_align(f, LXW_ALIGN_LEFT);
        if (o.align & Qt::AlignVCenter)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        else if (o.align & Qt::AlignBottom)
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        else
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (o.wordWrap || o.text.contains(u'\n'))
            format_set_text_wrap(f);
        if (o.fill.alpha() > 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxwColor(o.fill));
        }
        const bool box = o.frame.rounded;
        if (o.frame.left || box)
            format_set_left(f, LXW_BORDER_THIN);
        if (o.frame.top || box)
            format_set_top(f, LXW_BORDER_THIN);
        if (o.frame.right || box)
            format_set_right(f, LXW_BORDER_THIN);
        if (o.frame.bottom || box)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (o.frame.any())
            format_set_border_color(f, lxwColor(o.frame.color));
        if (decimals >= 0) {
            const QByteArray pattern = decimals > 0 ? "0." + QByteArray(decimals, '0') : "0";
            format_set_num_format(f, pattern.constData());
        }
        m_formats.insert(key, f);
        return f;
    }

    bool fill(lxw_worksheet* sheet)
    {
        const TextGrid grid = BuildTextGrid(m_report);
        bool ok = true;
        worksheet_set_paper(sheet, 9); // A4
        if (!m_report.pages.empty() && m_report.pages.front().landscape())
            worksheet_set_landscape(sheet);
        worksheet_set_margins(sheet, 0.4, 0.4, 0.4, 0.4);
        for (int c = 0; c < grid.columnCount(); ++c)
            ok = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                                      excelColumnWidth(grid.columnWidths[std::size_t(c)]), nullptr) == LXW_NO_ERROR &&
                 ok;
        for (int r = 0; r < grid.rowCount(); ++r)
            ok = worksheet_set_row(sheet, lxw_row_t(r), excelRowHeight(grid.rowHeights[std::size_t(r)]), nullptr) ==
                     LXW_NO_ERROR &&
                 ok;
        // Row tops, to place pictures inside their rows.
        std::vector<double> rowTops(std::size_t(grid.rowCount()), 1e9);
        for (const GridCell& c : grid.cells)
            rowTops[std::size_t(c.row)] = std::min(rowTops[std::size_t(c.row)], c.item->object.rect.top());
        // Cells taken in each row, so that two objects never share one.
        std::map<std::pair<int, int>, bool> taken;
        for (const GridCell& c : grid.cells) {
            const Object& o = c.item->object;
            const lxw_row_t row = lxw_row_t(c.row);
            const lxw_col_t col = lxw_col_t(c.column);
            if (o.kind == ObjectKind::Picture) {
                const QImage image = itemImage(o, DesignDpi);
                m_images.push_back(pngBytes(image));
                const QByteArray& png = m_images.back();
                lxw_image_options io{};
                io.x_offset = int32_t(std::lround(MmToDesignPx(o.rect.left() - grid.columnLefts[std::size_t(c.column)])));
                io.y_offset = int32_t(std::lround(MmToDesignPx(o.rect.top() - rowTops[std::size_t(c.row)])));
                io.x_scale = 1.0;
                io.y_scale = 1.0;
                ok = worksheet_insert_image_buffer_opt(sheet, row, col,
                                                       reinterpret_cast<const unsigned char*>(png.constData()),
                                                       std::size_t(png.size()), &io) == LXW_NO_ERROR &&
                     ok;
                continue;
            }
            if (taken[{c.row, c.column}]) {
                // A second text at the same place: the first keeps its cell.
                continue;
            }
            int last = c.lastColumn;
            for (int k = c.column + 1; k <= last; ++k) {
                if (taken[{c.row, k}]) {
                    last = k - 1;
                    break;
                }
            }
            for (int k = c.column; k <= last; ++k)
                taken[{c.row, k}] = true;
            const std::optional<NumberText> number =
                o.text.contains(u'\n') ? std::nullopt : ReadNumberText(o.text.trimmed(), m_info.decimalSeparator);
            lxw_format* f = format(o, number ? number->decimals : -1);
            if (last > c.column) {
                ok = worksheet_merge_range(sheet, row, col, row, lxw_col_t(last), "", f) == LXW_NO_ERROR && ok;
            }
            if (number)
                ok = worksheet_write_number(sheet, row, col, number->value, f) == LXW_NO_ERROR && ok;
            else
                ok = worksheet_write_string(sheet, row, col, sheetText(o.text).constData(), f) == LXW_NO_ERROR && ok;
        }
        // A page break before every page but the first (at most as many as
        // a worksheet holds).
        std::vector<lxw_row_t> breaks;
        for (std::size_t p = 1; p < grid.pageFirstRow.size() && breaks.size() < 1023; ++p) {
            const int first = grid.pageFirstRow[p];
            if (first > 0 && first < grid.rowCount() && (breaks.empty() || breaks.back() != lxw_row_t(first)))
                breaks.push_back(lxw_row_t(first));
        }
        if (!breaks.empty()) {
            breaks.push_back(0);
            ok = worksheet_set_h_pagebreaks(sheet, breaks.data()) == LXW_NO_ERROR && ok;
        }
        return ok;
    }

    const PreparedReport& m_report;
    const ExportInfo& m_info;
    lxw_workbook* m_book = nullptr;
    QHash<QString, lxw_format*> m_formats;
    // The picture bytes stay until the workbook is closed.
    std::vector<QByteArray> m_images;
};

} // namespace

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return WriteFailure(fileName);
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size() || bytes.isEmpty())
        return WriteFailure(fileName);
    return SaveFileBytes(bytes, fileName);
}

// ---------------------------------------------------------------- all formats

QString ExportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                     const ExportInfo& info)
{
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
