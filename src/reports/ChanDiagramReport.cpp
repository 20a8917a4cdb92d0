/*
 * Prints the channel bar diagram from a page template that is built once, in the constructor, and
 * filled anew at each preparation. The begin-document handler reads the source, picks the pens,
 * computes the layout and records it into a QPicture. The before-print handler then matches
 * objects by name and gives them that picture, the pen colours and the translated texts. It relies
 * on the begin-document handler having run first, since the pens, the picture and m_source are set
 * there.
 */
#include "reports/ChanDiagramReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "reports/ReportDesign.h"

#include <QPainter>

QColor ReportAnalogColor = Qt::black;
QColor ReportDigitalColor = QColor(0x55, 0x55, 0x55);

namespace {

using namespace ReportDesign;

constexpr double kPrintWidth = 277; // A4 landscape less 10 mm each side
constexpr double kLegendHeightPx = 24;

QString unitText(int levelUnit)
{
    switch (levelUnit) {
    case 1:
        return TxtDBmV;
    case 2:
        return TxtDBm;
    default:
        return TxtDBuV;
    }
}

} // namespace

TChanDiagramPens ChanDiagramPens(bool blackWhite, TColor color1, TColor color2)
{
    const QColor grey(0x55, 0x55, 0x55);
    if (blackWhite)
        return {Qt::black, grey};
    // A zero color2 would give black digital bars, hard to tell from a black analogue pen, hence
    // the grey; color1 has no such replacement.
    return {ColorText::toQColor(color1), color2 == 0 ? grey : ColorText::toQColor(color2)};
}

TChanDiagramReport::TChanDiagramReport()
{
    frxUserDataSet2.name = QStringLiteral("frxUserDataSet2");
    frxUserDataSet2.count = 1;

    ChanalsDiagrammReport.name = QStringLiteral("ChanalsDiagrammReport");
    ChanalsDiagrammReport.onBeginDoc = [this] { ChanDiagrammReportBeginDoc(); };
    ChanalsDiagrammReport.onBeforePrint = [this](rpt::Object& o) { ChanalsDiagrammReportBeforePrint(o); };

    rpt::Page page = PicturePage();
    page.bands.push_back(PictureTitleBands(16, 8.5, "Memo21", kPrintWidth));

    // The legend above the picture, the picture centred on the page.
    const double left = (kPrintWidth - Px(ChanDiagram::kWidth)) / 2;
    // Height is the 24-pixel legend plus the 500-pixel picture, converted, and 1 mm to spare. A
    // picture wider than kPrintWidth would make left negative.
    rpt::Band data = rptb::MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData,
                                    Px(kLegendHeightPx + ChanDiagram::kHeight) + 1);
    data.dataset = &frxUserDataSet2;
    data.objects.push_back(Line("Line1", QRectF(left + Px(40), Px(12), Px(30), 0), 2));
    rpt::Object analog = Memo("Memo2", PxRect(80, 3, 150, 18), 13, Qt::AlignLeft | Qt::AlignVCenter);
    analog.rect.translate(left, 0);
    analog.wordWrap = false;
    data.objects.push_back(analog);
    data.objects.push_back(Line("Line2", QRectF(left + Px(240), Px(12), Px(30), 0), 2));
    rpt::Object digital = Memo("Memo3", PxRect(280, 3, 150, 18), 13, Qt::AlignLeft | Qt::AlignVCenter);
    digital.rect.translate(left, 0);
    digital.wordWrap = false;
    data.objects.push_back(digital);
    data.objects.push_back(
        Picture("Picture1", QRectF(left, Px(kLegendHeightPx), Px(ChanDiagram::kWidth), Px(ChanDiagram::kHeight))));
    page.bands.push_back(data);

    page.bands.push_back(PageFooter("Line11", "Memo8", "Memo9", kPrintWidth));
    ChanalsDiagrammReport.pages.push_back(page);
}

void TChanDiagramReport::ChanDiagrammReportBeginDoc()
{
    m_source = FSource ? FSource() : TChanDiagramSource{};
    const TChanDiagramPens pens = ChanDiagramPens(m_source.blackWhite, m_source.color1, m_source.color2);
    // Kept in the globals because the legend lines take their colours from them in the
    // before-print handler; bars and legend thus agree.
    ReportAnalogColor = pens.analog;
    ReportDigitalColor = pens.digital;

    ChanDiagram::Input in;
    // The default margin of 48 gives L = 63 and, with R = 29, a plot 1040 - 63 - 29 = 948 pixels
    // wide.
    in.geometry.L = m_source.marginLeft + 15;
    in.geometry.R = m_source.marginRight;
    in.geometry.T = m_source.marginTop;
    in.geometry.B = m_source.marginBottom;
    in.axisMax = m_source.axisMax;
    in.levelUnit = FContext.levelUnit;
    in.decimalSeparator = FContext.decimalSeparator;
    in.blackWhite = m_source.blackWhite;
    in.allChannels = m_source.allChannels;
    in.planNames = m_source.planSet;
    in.columns = m_source.columns;
    in.frequencyCaption = TxtFrequencyMHz;
    in.levelCaption = ReportLevelHeading(FContext.levelUnit);
    in.unitText = unitText(FContext.levelUnit);

    const QString family = FContext.fontFamily.isEmpty() ? ReportFontFamily() : FContext.fontFamily;
    const QFont scaleFont = ChanDiagram::CanvasFont(family, 9);
    const QFont nameFont = ChanDiagram::CanvasFont(family, m_source.allChannels ? 7 : 8);
    m_input = in;
    // The metrics must come from the same two fonts that Paint gets below; otherwise names kept as
    // not colliding could overlap when drawn.
    m_layout = ChanDiagram::LayOut(in, ChanDiagram::CanvasMetrics(scaleFont), ChanDiagram::CanvasMetrics(nameFont));

    ChanDiagram::Colors colors;
    colors.analog = ReportAnalogColor;
    colors.digital = ReportDigitalColor;
    // A fresh picture each time, so one handed out by an earlier preparation is not drawn over.
    // When the layout is not drawn it stays empty but not null.
    auto picture = std::make_shared<QPicture>();
    if (m_layout.drawn) {
        QPainter p(picture.get());
        ChanDiagram::Paint(p, m_layout, in.geometry, colors, scaleFont, nameFont);
        p.end();
        // Set after the painter has ended; it replaces the extent Qt works out from the drawing
        // with the full canvas, so blank margins count too.
        picture->setBoundingRect(QRect(0, 0, in.geometry.W, in.geometry.H));
    }
    m_picture = std::move(picture);
}

void TChanDiagramReport::ChanalsDiagrammReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo21")}, {QStringLiteral("Memo8")}, {QStringLiteral("Memo9")},
                                     true, true};
    if (o.kind == rpt::ObjectKind::Picture) {
        if (o.name == QLatin1String("Picture1"))
            o.picture = m_picture;
        return;
    }
    if (o.kind == rpt::ObjectKind::Line) {
        if (o.name == QLatin1String("Line1")) {
            o.frame.color = ReportAnalogColor;
        } else if (o.name == QLatin1String("Line2")) {
            o.frame.color = ReportDigitalColor;
            // Without colour, the dotted style tells the digital legend line from the analogue
            // one.
            o.frame.style = m_source.blackWhite ? Qt::DotLine : Qt::SolidLine;
        }
        return;
    }
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("RoundRect1"))
        o.text = m_source.planSet ? TranslateText("Level diagram")
                                  : TranslateText("Diagram of carrier levels for all TV channels");
    else if (o.name == QLatin1String("Memo2"))
        o.text = TxtAnalog;
    else if (o.name == QLatin1String("Memo3"))
        o.text = TxtDigital;
}
