#pragma once
// Small helpers for building report templates in code: objects placed in
// design pixels (96 an inch) as the templates were drawn, fonts of a pixel
// height, and the common bands of the picture reports (their page, title
// bands and page footer).
#include "platform/report/ReportPaint.h"
#include "platform/report/ReportTemplate.h"
#include "reports/ReportBuild.h"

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
    return rptb::Tahoma(px, bold);
}

inline rpt::Object Memo(const char* name, QRectF mm, double px, Qt::Alignment align, bool bold = false)
{
    return rptb::Memo(QString::fromLatin1(name), mm, Font(px, bold), align);
}

// A line from the rectangle's top-left to its bottom-right corner; width in pixels.
inline rpt::Object Line(const char* name, QRectF mm, double width = 1.0)
{
    rpt::Object o = rptb::Line(mm, width);
    o.name = QString::fromLatin1(name);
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

// The first page of the picture reports: A4 landscape.
inline rpt::Page PicturePage()
{
    return rptb::MakePage(rpt::A4Landscape, 10, 10, 20, 8);
}

// The title bands of the picture reports across a width, each growing with
// its text: the framed title, the TV system line (tvsHeight mm high) at the
// right and the sub-heading.
inline rpt::Band PictureTitleBands(double titlePx, double tvsHeight, const char* subHeading, double widthMm)
{
    using rptb::TextBand;
    using rptb::TextFit;
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    return rptb::WithChildren(
        TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 10,
                 rptb::Rounded(Memo("RoundRect1", QRectF(0, 0.5, widthMm, 8.5), titlePx, centred, true)),
                 TextFit::Grows),
        {TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, tvsHeight + 1,
                  Memo("TVS", QRectF(widthMm / 2, 0.5, widthMm / 2, tvsHeight), 13, Qt::AlignRight | Qt::AlignVCenter),
                  TextFit::Grows),
         TextBand(QStringLiteral("Child2"), rpt::BandKind::Child, 6,
                  Memo(subHeading, QRectF(0, 0.5, widthMm, 5), 13, Qt::AlignHCenter | Qt::AlignTop),
                  TextFit::Grows)});
}

// The page footer of the picture reports across a width: a rule, the footer
// line centred and the page number at the right.
inline rpt::Band PageFooter(const char* rule, const char* footer, const char* pageNumber, double widthMm)
{
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    return rptb::PageFooterBand(7, Line(rule, QRectF(0, 0.5, widthMm, 0)),
                                Memo(footer, QRectF(25, 1.5, widthMm - 50, 5), 13, centred),
                                Memo(pageNumber, QRectF(widthMm - 25, 1.5, 25, 5), 13, centred));
}

} // namespace ReportDesign
