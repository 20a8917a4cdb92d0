/*
 * Makes the parts of report templates as plain values and keeps no state between calls. The simple
 * makers fill in one object, band or page, and the larger ones combine them into title bands,
 * footers and table rows. The table functions append to a band the caller has already made and
 * read its height, so that must be set first. Headings and cells step through the same column
 * widths, which keeps them aligned.
 */
#include "reports/ReportBuild.h"

namespace rptb {

QFont DesignFont(const QString& family, double px, bool bold)
{
    QFont f(family);
    // A point is 1/72 inch and a design pixel 1/96, so 16 px gives 12 pt.
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

rpt::Object Memo(const QString& name, QRectF rect, const QFont& font, Qt::Alignment align)
{
    rpt::Object o;
    o.name = name;
    o.rect = rect;
    o.font = font;
    o.align = align;
    return o;
}

rpt::Object Line(QRectF rect, double width)
{
    rpt::Object o;
    o.kind = rpt::ObjectKind::Line;
    o.rect = rect;
    o.frame.width = width;
    return o;
}

rpt::Band MakeBand(const QString& name, rpt::BandKind kind, double height)
{
    rpt::Band b;
    b.name = name;
    b.kind = kind;
    b.height = height;
    return b;
}

rpt::Page MakePage(QSizeF paper, double marginLeft, double marginRight, double marginTop, double marginBottom)
{
    rpt::Page page;
    page.paper = paper;
    page.marginLeft = marginLeft;
    page.marginRight = marginRight;
    page.marginTop = marginTop;
    page.marginBottom = marginBottom;
    return page;
}

rpt::Object Rounded(rpt::Object text)
{
    text.frame.rounded = true;
    return text;
}

rpt::Band TextBand(const QString& name, rpt::BandKind kind, double height, rpt::Object text, TextFit fit)
{
    rpt::Band b = MakeBand(name, kind, height);
    // Growing needs both settings: the text takes its actual height and the band stretches with
    // it.
    if (fit == TextFit::Grows) {
        b.stretch = true;
        text.stretch = rpt::Stretch::ActualHeight;
    } else {
        text.wordWrap = false;
    }
    b.objects.push_back(std::move(text));
    return b;
}

rpt::Band WithChildren(rpt::Band parent, std::vector<rpt::Band> children)
{
    // Works from the back so that each child is complete before it is moved: with A, B and C, C
    // goes into B, then B into A, and A into the parent below. From the front, B would be moved
    // away before it received C. An empty list or a single child skips the loop.
    for (std::size_t i = children.size(); i-- > 1;)
        children[i - 1].bands.push_back(std::move(children[i]));
    if (!children.empty())
        parent.bands.push_back(std::move(children.front()));
    return parent;
}

rpt::Band PageFooterBand(double height, rpt::Object rule, rpt::Object footer, rpt::Object pageNumber)
{
    rpt::Band b = MakeBand(QStringLiteral("PageFooter1"), rpt::BandKind::PageFooter, height);
    footer.wordWrap = false;
    pageNumber.wordWrap = false;
    b.objects.push_back(std::move(rule));
    b.objects.push_back(std::move(footer));
    b.objects.push_back(std::move(pageNumber));
    return b;
}

rpt::Object RuleMemo(const QString& name, double width, const QFont& font)
{
    rpt::Object o = Memo(name, QRectF(0, 0, width, 1), font, Qt::AlignLeft);
    // Only the bottom edge is framed, so the rule appears at the lower side of the 1 mm box.
    o.frame.bottom = true;
    return o;
}

double TableWidth(const std::vector<TableColumn>& columns)
{
    double w = 0;
    for (const TableColumn& c : columns)
        w += c.width;
    return w;
}

void AddHeadings(rpt::Band& header, const std::vector<TableColumn>& columns, const QFont& font)
{
    double x = 0;
    for (const TableColumn& c : columns) {
        rpt::Object h = Memo(c.heading, QRectF(x, 0, c.width, header.height), font, Qt::AlignCenter);
        h.frame.setAll(true);
        h.shrinkToFit = true;
        header.objects.push_back(h);
        x += c.width;
    }
}

void AddCells(rpt::Band& data, const std::vector<TableColumn>& columns, const QFont& font)
{
    double x = 0;
    const double h = data.height;
    for (const TableColumn& c : columns) {
        // A narrower cell changes only the text's box; x still advances by the full column width.
        // A column of 20 with a cell of 18 leaves 2 mm free before the next rule.
        const double w = c.cellWidth > 0 ? c.cellWidth : c.width;
        rpt::Object d = Memo(c.cell, QRectF(x, 0, w, h), font, c.cellAlign);
        d.field = c.field;
        d.text = c.cellText;
        d.format = c.format;
        d.wordWrap = false;
        d.shrinkToFit = true;
        data.objects.push_back(d);
        rpt::Object rule = Line(QRectF(x, 0, 0, h));
        rule.stretch = rpt::Stretch::MaxHeight;
        data.objects.push_back(rule);
        x += c.width;
    }
    // After the loop x is the total width: columns of 10, 20 and 30 have their left rules at 0, 10
    // and 30, and this one stands at 60. The bottom rule then runs from 0 to 60.
    rpt::Object right = Line(QRectF(x, 0, 0, h));
    right.stretch = rpt::Stretch::MaxHeight;
    data.objects.push_back(right);
    data.objects.push_back(Line(QRectF(0, h, x, 0)));
}

} // namespace rptb
