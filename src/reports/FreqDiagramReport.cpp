/*
 * Sets up two print templates for one spectrum diagram, one with a marker list beside the chart
 * and one with the chart alone, and fills them while they print. The input must be set first,
 * since the markers it places decide which template applies. At the start of a document the begin
 * handler splits the marker list over the pages and records chart and strip as pictures. The
 * before-print handler then hands these out to the report objects, which it recognises by name, so
 * names in the constructor and in the handler must agree.
 */
#include "reports/FreqDiagramReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ChanDiagramPicture.h"
#include "reports/ReportDesign.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

using namespace ReportDesign;

constexpr double kPrintWidth = 277;     // A4 landscape less 10 mm each side
// Chart and list together are 882 + 165 = 1047 pixels, which at 96 dpi is the 277 mm of the print
// width.
constexpr double kListWidthPx = 165;
constexpr double kStripGapPx = 3;
constexpr double kSecondPageWidth = 190; // A4 portrait less 10 mm each side
// Three columns take 189.9 mm of the 190 mm available.
constexpr double kColumnWidth = 63.3;
constexpr int kListFontPx = 12;

// Ties the row memo of the second page to the MarkerRows callback, which answers to this field
// name alone.
const QString kLineField = QStringLiteral("LINE");

// A QPicture of the given size painted by fn.
template <typename Fn>
std::shared_ptr<const QPicture> record(QSize size, Fn&& fn)
{
    // The painter has to end before the picture is used. Setting the bounding rectangle by hand
    // replaces the one QPicture computes from the drawing, which text reaching past the edge could
    // enlarge, so the picture keeps exactly the requested size. fn runs before the return, so
    // callers may capture locals by reference.
    auto picture = std::make_shared<QPicture>();
    QPainter p(picture.get());
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    fn(p);
    p.end();
    picture->setBoundingRect(QRect(QPoint(0, 0), size));
    return picture;
}

// 3780 dots per metre are 96 dpi (3780 x 0.0254 = 96.01). Fonts measured against this image get
// the same metrics whatever the screen's resolution.
QImage reference96()
{
    QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

// The largest pixel size up to kListFontPx at which every line fits the box.
QFont fittingFont(const QString& family, const QStringList& lines, QSizeF boxPx)
{
    // Sizes are tried from 12 pixels down to 6 and the first that fits wins; if none does, the
    // font comes back at 6 pixels and the text may overflow. An empty list fits at once and gives
    // 12.
    static const QImage reference = reference96();
    QFont f(family);
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
    for (int px = kListFontPx; px >= 6; --px) {
        f.setPixelSize(px);
        const QFontMetricsF fm(f, &reference);
        double widest = 0;
        for (const QString& l : lines)
            widest = std::max(widest, fm.horizontalAdvance(l));
        // For a full first page this is 2 heading lines and 36 markers in a box 540 pixels high,
        // so a line may take about 14 pixels, a little less after the insets.
        const double high = fm.lineSpacing() * static_cast<double>(lines.size());
        // A little room to spare: a printer's glyphs may come out wider.
        if (widest * 1.04 + 2 * rpt::TextInsetXPx <= boxPx.width() && high + 2 * rpt::TextInsetYPx <= boxPx.height())
            return f;
    }
    return f;
}

QString mhz(int freqIndex, QChar sep)
{
    // One index step is 0.125 MHz, so three decimals show every index exactly: 40 gives 5.000 and
    // 7201 would give 900.125.
    return TextFormat::FormatFloat(QStringLiteral("0.000"), freqIndex / 8.0, sep);
}

} // namespace

TFreqDiagramReport::TFreqDiagramReport()
{
    frxUserDataSet2.name = QStringLiteral("frxUserDataSet2");
    // A single record, so the band with the chart and the strip prints once.
    frxUserDataSet2.count = 1;
    frxUserDataSet2.onValue = [this](const QString& field) { return FreqDiagrammReportGetValue(field); };
    MarkerRows.name = QStringLiteral("MarkerRows");
    // Serves the row at recNo from m_secondList. Another field or a row outside the list yields an
    // invalid QVariant instead of an out-of-range access.
    MarkerRows.onValue = [this](const QString& field) -> QVariant {
        if (field != kLineField || MarkerRows.recNo < 0 || MarkerRows.recNo >= m_secondList.size())
            return QVariant();
        return m_secondList.at(MarkerRows.recNo);
    };

    // Both templates share the handlers, which is why their objects carry the same names. The
    // callbacks and the bands' dataset pointers refer to this very object, so it must stay where
    // it was built.
    for (rpt::Report* r : {&FreqDiagrammReport, &FreqDiagrammReportNL}) {
        r->onBeginDoc = [this] { FreqDiagrammReportBeginDoc(); };
        r->onBeforePrint = [this](rpt::Object& o) { FreqDiagrammReportBeforePrint(o); };
    }
    FreqDiagrammReport.name = QStringLiteral("FreqDiagrammReport");
    FreqDiagrammReportNL.name = QStringLiteral("FreqDiagrammReportNL");

    // With the marker list: the chart at the left, the list at the right.
    {
        rpt::Page page = PicturePage();
        page.bands.push_back(PictureTitleBands(16, 5, "Memo1", kPrintWidth));
        // 507 + 3 + 30 = 540 pixels: chart, gap and strip. The list memo takes the same height.
        const double high = FreqDiagram::kChartHeight + kStripGapPx + FreqDiagram::kStripHeight;
        rpt::Band data = rptb::MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, Px(high));
        data.dataset = &frxUserDataSet2;
        data.objects.push_back(Picture("Picture1", PxRect(0, 0, FreqDiagram::kChartWidth, FreqDiagram::kChartHeight)));
        rpt::Object list = Memo("Memo2", PxRect(FreqDiagram::kChartWidth, 0, kListWidthPx, high), kListFontPx,
                                Qt::AlignHCenter | Qt::AlignTop);
        data.objects.push_back(list);
        // Left edge and width are only provisional here; the before-print handler replaces them
        // with those of the chart's plot area.
        data.objects.push_back(Picture("Picture2", PxRect(60, FreqDiagram::kChartHeight + kStripGapPx, 810, 29)));
        page.bands.push_back(data);
        page.bands.push_back(PageFooter("Line11", "Memo8", "Memo9", kPrintWidth));
        FreqDiagrammReport.pages.push_back(page);

        // The rest of the list, in three columns.
        rpt::Page second = rptb::MakePage(rpt::A4Portrait, 10, 10, 10, 10);
        second.name = QStringLiteral("Page2");
        second.columns = 3;
        second.columnWidth = kColumnWidth;
        // Hidden until the begin handler finds markers beyond the first 36. That handler reaches
        // this page as pages[1], so it must remain the second one added.
        second.visible = false;
        rpt::Band rows = rptb::MakeBand(QStringLiteral("MasterData2"), rpt::BandKind::MasterData, 4);
        rows.dataset = &MarkerRows;
        rpt::Object line = Memo("Memo3", QRectF(0, 0, kColumnWidth, 4), kListFontPx, Qt::AlignHCenter | Qt::AlignVCenter);
        line.field = kLineField;
        line.wordWrap = false;
        rows.objects.push_back(line);
        rpt::Band header = rptb::MakeBand(QStringLiteral("Header2"), rpt::BandKind::Header, 9);
        header.reprintOnNewColumn = true;
        header.reprintOnNewPage = true;
        rpt::Object heading = Memo("Memo6", QRectF(0, 0.5, kColumnWidth, 8), kListFontPx, Qt::AlignHCenter | Qt::AlignTop);
        header.objects.push_back(heading);
        // The heading belongs to the row band and is reprinted for each new column and page, so
        // the rows themselves carry no heading lines.
        rows.bands.push_back(header);
        second.bands.push_back(rows);
        rpt::Band footer = PageFooter("Line12", "Memo4", "Memo5", kSecondPageWidth);
        footer.name = QStringLiteral("PageFooter2");
        second.bands.push_back(footer);
        FreqDiagrammReport.pages.push_back(second);
    }

    // Without markers: the chart across the page.
    {
        rpt::Page page = PicturePage();
        page.bands.push_back(PictureTitleBands(15, 5, "Memo1", kPrintWidth));
        rpt::Band data =
            rptb::MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData,
                           Px(FreqDiagram::kWideChartHeight + kStripGapPx + FreqDiagram::kStripHeight));
        data.dataset = &frxUserDataSet2;
        data.objects.push_back(
            Picture("Picture1", PxRect(0, 0, FreqDiagram::kWideChartWidth, FreqDiagram::kWideChartHeight)));
        data.objects.push_back(Picture("Picture2", PxRect(36, FreqDiagram::kWideChartHeight + kStripGapPx, 975, 30)));
        page.bands.push_back(data);
        page.bands.push_back(PageFooter("Line11", "Memo8", "Memo9", kPrintWidth));
        FreqDiagrammReportNL.pages.push_back(page);
    }
}

// Call this before asking for the template, because HasMarkers() looks at FMarkers. The markers
// are placed from the stored copy, as the argument has been moved from. Lists and pictures still
// show the former input until the next begin handler runs.
void TFreqDiagramReport::SetInput(TFreqDiagramInput input)
{
    m_input = std::move(input);
    FMarkers = FreqDiagram::PlaceMarkers(m_input.source);
}

QString TFreqDiagramReport::listFontFamily() const
{
    // QFontInfo resolves the request to the family really in use, so where Courier New is not
    // installed the fixed-pitch substitute is named.
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return QFontInfo(f).family();
}

// Rebuilds everything derived from the input, so repeated runs do not add up. With 50 markers,
// MarkersListed is 36 and the second list starts as 2 heading lines plus 14 markers; without the
// headings, MarkerRows counts 14 and the second page shows.
void TFreqDiagramReport::FreqDiagrammReportBeginDoc()
{
    const std::size_t total = FMarkers.size();
    MarkersListed = static_cast<int>(std::min<std::size_t>(total, FreqDiagram::kListedOnFirstPage));
    const int unit = m_input.source.levelUnit;
    const QChar sep = FContext.decimalSeparator;
    m_firstList = HasMarkers() ? FreqDiagram::MarkerList(FMarkers, 0, FreqDiagram::kListedOnFirstPage, unit, sep)
                               : QStringList();
    m_secondList.clear();
    if (total > FreqDiagram::kListedOnFirstPage) {
        m_secondList = FreqDiagram::MarkerList(FMarkers, FreqDiagram::kListedOnFirstPage, total, unit, sep);
        // The heading prints in its own band above every column.
        m_secondList.removeFirst();
        m_secondList.removeFirst();
    }
    MarkerRows.count = static_cast<int>(m_secondList.size());
    // This always addresses the template with the list, even when the other one is being printed.
    FreqDiagrammReport.pages[1].visible = !m_secondList.isEmpty();
    buildPictures();
}

// The chart comes first, because the strip takes its width from the chart's layout. Layout and
// rendering use the same bounds, so ChartLayout describes exactly the picture recorded.
void TFreqDiagramReport::buildPictures()
{
    const QString family = FContext.fontFamily.isEmpty() ? ReportFontFamily() : FContext.fontFamily;
    FreqDiagram::ChartLook look;
    look.blackWhite = m_input.blackWhite;
    look.color3 = m_input.color3;
    look.fontFamily = family;
    look.decimalSeparator = FContext.decimalSeparator;
    FreqDiagram::BuildChart(Chart2, m_input.source, FMarkers, look);
    const QSize size = HasMarkers() ? QSize(FreqDiagram::kChartWidth, FreqDiagram::kChartHeight)
                                    : QSize(FreqDiagram::kWideChartWidth, FreqDiagram::kWideChartHeight);
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    ChartLayout = Chart2.layout(bounds);
    m_chart = record(size, [&](QPainter& p) { Chart2.render(p, bounds); });

    // The strip lines up with the plot area of the chart.
    const int W = std::max(1, ChartLayout.plot.width());
    const QFont font = ChanDiagram::CanvasFont(family, 8);
    const TextMetrics tm = ChanDiagram::CanvasMetrics(font);
    // Block height and the least width for a name follow from the font: one digit's height plus 2
    // pixels, and the width of three digits plus 2.
    const int b = tm.height(QStringLiteral("0")) + 2;
    const int m = tm.width(QStringLiteral("000")) + 2;
    StripBlocks = FreqDiagram::LayOutStrip(m_input.channels, m_input.source.freqMin, m_input.source.freqMax, W, m);
    const bool bw = m_input.blackWhite;
    m_strip = record(QSize(W, FreqDiagram::kStripHeight), [&](QPainter& p) {
        p.setFont(font);
        for (const FreqDiagram::StripBlock& s : StripBlocks) {
            const QColor c = FreqDiagram::StripColor(s.odd, bw);
            p.fillRect(QRect(s.x1, 0, s.x2 - s.x1, b), c);
            if (!s.named)
                continue;
            p.setPen(Qt::white);
            // The name is centred in a box 1000 pixels wide around the block's middle, so a name
            // wider than its block is not cut at the block's edges. A block from 100 to 140 has
            // its centre at 120 and its box runs from -380 to 620.
            const int centre = (s.x1 + s.x2) / 2;
            p.drawText(QRect(centre - 500, 1, 1000, b), int(Qt::AlignHCenter | Qt::AlignTop), s.name);
        }
    });
}

// Indices 40 and 7200 give the range "5.000-900.000" before the unit. A logger page puts its
// caption on a line above and ends the range with a full stop.
QString TFreqDiagramReport::TitleText() const
{
    const QChar sep = FContext.decimalSeparator;
    const QString range = TranslateText("Spectrum of radio signal in frequency range:") + QStringLiteral("  ")
                          + mhz(m_input.source.freqMin, sep) + u'-' + mhz(m_input.source.freqMax, sep) + u' '
                          + TxtMHz;
    if (m_input.logger)
        return m_input.loggerCaption + u'\n' + range + QStringLiteral(". ");
    return range;
}

QVariant TFreqDiagramReport::FreqDiagrammReportGetValue(const QString& varName) const
{
    const QChar sep = FContext.decimalSeparator;
    if (varName == QLatin1String("START"))
        return mhz(m_input.source.freqMin, sep) + TxtMHz;
    if (varName == QLatin1String("END"))
        return mhz(m_input.source.freqMax, sep) + TxtMHz;
    return QVariant();
}

void TFreqDiagramReport::FreqDiagrammReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo1")},
                                     {QStringLiteral("Memo8"), QStringLiteral("Memo4")},
                                     {QStringLiteral("Memo9"), QStringLiteral("Memo5")},
                                     true,
                                     false};
    if (o.kind == rpt::ObjectKind::Picture) {
        if (o.name == QLatin1String("Picture1")) {
            o.picture = m_chart;
        } else if (o.name == QLatin1String("Picture2")) {
            o.picture = m_strip;
            // The chart picture starts at the left edge of the band, so the plot's left pixel
            // serves directly as the strip's position. Only the top edge from the template is
            // kept.
            const double left = ChartLayout.plot.left();
            o.rect = QRectF(ReportDesign::Px(left), o.rect.top(), ReportDesign::Px(std::max(1, ChartLayout.plot.width())),
                            ReportDesign::Px(FreqDiagram::kStripHeight));
        }
        return;
    }
    if (o.kind != rpt::ObjectKind::Text)
        return;
    // The general font goes on first; the list memos further down replace it with a fixed-pitch
    // one, so this order matters.
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("RoundRect1")) {
        o.text = TitleText();
    } else if (o.name == QLatin1String("Memo2")) {
        o.text = m_firstList.join(u'\n');
        // The memo's rectangle is in millimetres and is turned back into pixels, the unit in which
        // the fonts are measured.
        o.font = fittingFont(listFontFamily(), m_firstList,
                             QSizeF(rpt::MmToDesignPx(o.rect.width()), rpt::MmToDesignPx(o.rect.height())));
    } else if (o.name == QLatin1String("Memo6") || o.name == QLatin1String("Memo3")) {
        // The heading and the rows of the second page in one size.
        QStringList sample = FreqDiagram::MarkerList({}, 0, 0, m_input.source.levelUnit, FContext.decimalSeparator);
        if (o.name == QLatin1String("Memo6"))
            o.text = sample.join(u'\n');
        // Added only after the heading text was taken, so the row affects the measuring alone. One
        // row is enough, since all lines are padded to one width, and value(0) gives an empty
        // string for an empty list. The height of 1e6 leaves width as the only limit, and as both
        // memos are equally wide they get the same size.
        sample << m_secondList.value(0);
        o.font = fittingFont(listFontFamily(), sample, QSizeF(rpt::MmToDesignPx(o.rect.width()), 1e6));
    }
}
