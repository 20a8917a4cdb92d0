/*
 * Builds a one-page report template and feeds it a copy of a calibration plot. The constructor
 * lays out a title, a caption, a data band with legend and picture placeholder, and a page footer,
 * then calls SetChart with an empty plot. SetChart rebuilds Chart2 from the curves it is given.
 * When the report is prepared, the before-print handler fills each object by kind and name, so the
 * names given in the constructor and those compared in the handler must agree. Pens, fonts and
 * texts are set at that moment, because the colour choice and FContext may have changed since
 * SetChart.
 */
#include "reports/CalibrReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "reports/ReportDesign.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

using namespace ReportDesign;

constexpr double kPrintWidthPx = 1047; // A4 landscape less 10 mm each side, design pixels
// These two give the size of the placeholder, of the rendering area and of the picture's bounding
// rectangle. The band of 540 has room for them: the picture starts at 30 and ends at 537.
constexpr int kPictureWidth = 1046;
constexpr int kPictureHeight = 507;
constexpr double kFirstMHz = 5;
constexpr double kLastMHz = 900;

// Indexed by table number, so the order is that of the calibration series and not of the digits in
// the names.
const char* const kSeriesNames[] = {"Series2", "Series6", "Series5"};

QFont pixelFont(const QString& family, int px)
{
    QFont f(family);
    f.setPixelSize(px);
    return f;
}

// The system's long time format without the time zone.
QString longTimeFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // In Qt's format strings t stands for the time zone; trimming removes the space it leaves
    // behind.
    f.remove(u't');
    return f.trimmed();
}

} // namespace

// Curves and legend lines both take their pens from here, which keeps them matched. In black and
// white the tables differ by shade and dash: black solid, grey solid, black dash-dot.
QPen CalibrCurvePen(int table, bool blackWhite)
{
    switch (table) {
    case 0:
        return QPen(QColor(Qt::black), 1, Qt::SolidLine);
    case 1:
        return QPen(blackWhite ? QColor(170, 170, 170) : QColor(255, 0, 0), 1, Qt::SolidLine);
    default:
        return QPen(blackWhite ? QColor(Qt::black) : QColor(0, 128, 0), 1,
                    blackWhite ? Qt::DashDotLine : Qt::SolidLine);
    }
}

TCalibrReport::TCalibrReport()
{
    frxUserDataSet2.name = QStringLiteral("frxUserDataSet2");
    frxUserDataSet2.count = 1;
    CalibrFreqDiagrammReport.name = QStringLiteral("CalibrFreqDiagrammReport");
    // The handler captures this, and the data band below keeps a pointer to frxUserDataSet2, so
    // the object must stay at its address; copying is deleted for it.
    CalibrFreqDiagrammReport.onBeforePrint = [this](rpt::Object& o) { CalibrFreqDiagrammReportBeforePrint(o); };

    rpt::Page page = PicturePage();
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    page.bands.push_back(rptb::WithChildren(
        rptb::TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, Px(40),
                       rptb::Rounded(Memo("RoundRect1", PxRect(0, 4, kPrintWidthPx, 32), 15, centred, true)),
                       rptb::TextFit::OneLine),
        {rptb::TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, Px(39),
                        Memo("Memo1", PxRect(0, 4, kPrintWidthPx, 31), 13, centred), rptb::TextFit::Grows)}));

    rpt::Band data = rptb::MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, Px(540));
    data.dataset = &frxUserDataSet2;
    struct Legend {
        const char* line;
        double lineX;
        double lineY;
        const char* memo;
        double memoX;
    };
    static const Legend legend[] = {
        {"Line2", 55, 14, "Memo2", 96}, {"Line3", 183, 15, "Memo3", 224}, {"Line4", 321, 15, "Memo4", 362}};
    for (const Legend& l : legend) {
        data.objects.push_back(Line(l.line, PxRect(l.lineX, l.lineY, 30, 0), 2));
        rpt::Object m = Memo(l.memo, PxRect(l.memoX, 6, 80, 16), 13, Qt::AlignLeft | Qt::AlignVCenter);
        m.wordWrap = false;
        data.objects.push_back(m);
    }
    data.objects.push_back(Picture("Picture1", PxRect(0, 30, kPictureWidth, kPictureHeight)));
    page.bands.push_back(data);
    page.bands.push_back(PageFooter("Line1", "Memo8", "Memo9", Px(kPrintWidthPx)));
    CalibrFreqDiagrammReport.pages.push_back(page);

    // Gives Chart2 three empty series and the default ranges, so the picture can be rendered
    // before a calibration is set.
    SetChart(plot::Plot());
}

void TCalibrReport::SetChart(const plot::Plot& calibration)
{
    Chart2 = plot::Plot();
    Chart2.backgroundColor = Qt::white;
    Chart2.margin = 4;
    Chart2.legend.visible = false;
    for (plot::Axis* a : {&Chart2.bottomAxis, &Chart2.leftAxis}) {
        a->gridPen = QPen(QColor(192, 192, 192), 0, Qt::SolidLine);
        a->minorTickCount = 4;
    }
    Chart2.leftAxis.setRange(calibration.leftAxis.min, calibration.leftAxis.max);
    // Inverted start values: the first point replaces both, and without points low stays above
    // high. lowest() is needed because min() of a double is the smallest positive number.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    for (int t = 0; t < 3; ++t) {
        plot::Series s = plot::Series::line(QString::fromLatin1(kSeriesNames[t]), Qt::black);
        // A calibration with fewer than three series leaves the rest empty, and further series are
        // ignored.
        if (static_cast<std::size_t>(t) < calibration.series.size()) {
            s.points = calibration.series[static_cast<std::size_t>(t)].points;
            for (const plot::PlotPoint& p : s.points) {
                low = std::min(low, p.x);
                high = std::max(high, p.x);
            }
        }
        s.showInLegend = false;
        Chart2.addSeries(std::move(s));
    }
    // A single frequency gives low == high and also takes the default range, so the axis never
    // gets zero width from the points.
    if (low < high)
        Chart2.bottomAxis.setRange(low, high);
    else
        Chart2.bottomAxis.setRange(kFirstMHz, kLastMHz);
    // Replaces the black the series were created with.
    applyPens(blackWhite());
}

void TCalibrReport::applyPens(bool bw)
{
    for (std::size_t t = 0; t < Chart2.series.size() && t < 3; ++t) {
        plot::Series& s = Chart2.series[t];
        s.pen = CalibrCurvePen(static_cast<int>(t), bw);
        s.color = s.pen.color();
        s.active = true;
    }
}

QString TCalibrReport::TitleText() const
{
    const QLocale locale;
    return TranslateText("Calibration characteristic from") + u' '
           + locale.toString(FContext.now.date(), QLocale::ShortFormat) + u' '
           + locale.toString(FContext.now.time(), longTimeFormat());
}

// Pictures and lines are finished in their own branches and return early; what remains is treated
// as text.
void TCalibrReport::CalibrFreqDiagrammReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo1")}, {QStringLiteral("Memo8")}, {QStringLiteral("Memo9")}};
    const bool bw = blackWhite();
    if (o.kind == rpt::ObjectKind::Picture) {
        if (o.name != QLatin1String("Picture1"))
            return;
        // Asks for the colour choice again, as it may differ from the one SetChart saw.
        applyPens(bw);
        const QString family = FContext.fontFamily.isEmpty() ? ReportFontFamily() : FContext.fontFamily;
        for (plot::Axis* a : {&Chart2.bottomAxis, &Chart2.leftAxis}) {
            a->labelFont = pixelFont(family, 13);
            a->titleFont = pixelFont(family, 13);
        }
        Chart2.decimalSeparator = FContext.decimalSeparator;
        // The level is a correction: a difference of levels in dB.
        Chart2.leftAxis.title = TranslateText("Level, dB");
        Chart2.bottomAxis.title = TranslateText("Frequency, MHz");
        // Records drawing commands instead of pixels. The painter must end before the picture is
        // handed on, and the explicit bounding rectangle keeps the full area even if the drawing
        // does not reach its edges.
        auto picture = std::make_shared<QPicture>();
        QPainter p(picture.get());
        Chart2.render(p, QRectF(0, 0, kPictureWidth, kPictureHeight));
        p.end();
        picture->setBoundingRect(QRect(0, 0, kPictureWidth, kPictureHeight));
        o.picture = std::move(picture);
        return;
    }
    if (o.kind == rpt::ObjectKind::Line) {
        if (o.name == QLatin1String("Line2")) {
            o.frame.color = Qt::black;
            o.frame.style = Qt::SolidLine;
        } else if (o.name == QLatin1String("Line3") || o.name == QLatin1String("Line4")) {
            // Line3 stands for table 1 and Line4 for table 2. Lines with other names keep the
            // frame they have.
            const QPen pen = CalibrCurvePen(o.name == QLatin1String("Line3") ? 1 : 2, bw);
            o.frame.color = pen.color();
            o.frame.style = pen.style();
        }
        return;
    }
    // Comes before the common memos are handled, because that step may return and those memos need
    // the font too.
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("RoundRect1"))
        o.text = TitleText();
    else if (o.name == QLatin1String("Memo2"))
        o.text = QStringLiteral("0 ") + TxtDB;
    else if (o.name == QLatin1String("Memo3"))
        o.text = QStringLiteral("20 ") + TxtDB;
    else if (o.name == QLatin1String("Memo4"))
        o.text = QStringLiteral("40 ") + TxtDB;
}
