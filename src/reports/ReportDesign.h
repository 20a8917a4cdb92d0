#pragma once
// Small helpers for building report templates in code: objects placed in
// design pixels (96 an inch) as the templates were drawn, fonts of a pixel
// height, and the common page footer (a rule, the footer line, the page
// number).
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QRectF>
#include <QString>

namespace ReportDesign {

// Millimetres of a length in design pixels.
inline double Px(double px)
{
    return rpt::DesignPxToMm(px);
}

inline QRectF PxRect(double x, double y, double w, double h)
{
    return QRectF(Px(x), Px(y), Px(w), Px(h));
}

// The design font (Tahoma; the report font replaces its family) of a pixel
// height at 96 dots an inch.
inline QFont Font(double px, bool bold = false)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(bold);
    return f;
}

inline rpt::Object Memo(const char* name, QRectF mm, double px, Qt::Alignment align, bool bold = false)
{
    rpt::Object o;
    o.name = QString::fromLatin1(name);
    o.rect = mm;
    o.font = Font(px, bold);
    o.align = align;
    return o;
}

// A line from the rectangle's top-left to its bottom-right corner; width in pixels.
inline rpt::Object Line(const char* name, QRectF mm, double width = 1.0)
{
    rpt::Object o;
    o.name = QString::fromLatin1(name);
    o.kind = rpt::ObjectKind::Line;
    o.rect = mm;
    o.frame.width = width;
    return o;
}

inline rpt::Object Picture(const char* name, QRectF mm)
{
    rpt::Object o;
    o.name = QString::fromLatin1(name);
    o.kind = rpt::ObjectKind::Picture;
    o.rect = mm;
    o.fit = rpt::PictureFit::Stretch;
    return o;
}

// The page footer of the picture reports across a width: a rule, the footer
// line centred and the page number at the right.
inline rpt::Band PageFooter(const char* rule, const char* footer, const char* pageNumber, double widthMm)
{
    rpt::Band b;
    b.name = QStringLiteral("PageFooter1");
    b.kind = rpt::BandKind::PageFooter;
    b.height = 7;
    b.objects.push_back(Line(rule, QRectF(0, 0.5, widthMm, 0)));
    rpt::Object f = Memo(footer, QRectF(25, 1.5, widthMm - 50, 5), 13, Qt::AlignHCenter | Qt::AlignVCenter);
    f.wordWrap = false;
    b.objects.push_back(f);
    rpt::Object n = Memo(pageNumber, QRectF(widthMm - 25, 1.5, 25, 5), 13, Qt::AlignHCenter | Qt::AlignVCenter);
    n.wordWrap = false;
    b.objects.push_back(n);
    return b;
}

} // namespace ReportDesign
