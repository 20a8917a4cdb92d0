/*
 * Prints the diagram's columns as a ruled table, one row each. The constructor builds the page
 * from kColumns, which ties headings and cells to dataset fields. SetColumns stores the rows and
 * their count and has to be called before printing; while the data band runs, the dataset asks
 * MChanTableReportGetValue for the current record's fields, and ChanTableFieldValue turns them
 * into text. The title and the headings are filled in just before they print, from the language
 * and level unit in force then.
 */
#include "reports/ChanTableReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "platform/report/ReportPaint.h"
#include "reports/ReportBuild.h"

namespace {

// Not measured: the ratios of a column the meter left open.
constexpr std::uint16_t kNotMeasured = 0xFFFF;

double px(double designPx)
{
    return rpt::DesignPxToMm(designPx);
}

// Headings and cells, left to right; positions and widths in pixels of
// 1/96 inch.
struct ChanColumn {
    const char* heading;
    // Empty for the level column, whose heading depends on the unit and is built at print time.
    const char* headingText;
    double left;
    double width;
    const char* cell;
    // Empty for the first column, which shows the row number instead of a field.
    const char* field;
    // May be less than width, which leaves a gap at the right: frequency figures end 93.4 - 71.8 =
    // 21.6 pixels before the next rule.
    double cellWidth;
    Qt::Alignment align;
};
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
// Each left is the previous left plus its width, to within 0.1 pixel (66.1 + 77.5 = 143.6), so a
// changed width moves the columns after it and kTableRight. The memo names must stay distinct from
// the title's Memo5 and the footer's Memo19 and Memo20, as texts are assigned by name.
const ChanColumn kColumns[] = {
    {"Memo1", "Index", 9.4, 56.7, "Memo10", "", 56.7, kCentre},
    {"Memo2", "No.", 66.1, 77.5, "Memo11", "CHAN", 77.5, kCentre},
    {"Memo3", "Name", 143.6, 56.3, "Memo12", "NAME", 56.3, kCentre},
    {"Memo4", "Frequency, MHz", 199.9, 93.4, "Memo13", "FREQ", 71.8, kRight},
    {"Memo6", "Type", 293.3, 53.2, "Memo14", "TYP", 53.2, kCentre},
    {"Memo7", "", 346.6, 84.3, "Memo15", "LEVEL", 61.7, kRight},
    {"Memo8", "Video/Audio rate, dB", 430.9, 106.6, "Memo16", "VA", 71.8, kRight},
    {"Memo9", "Level/Noise rate, dB", 537.4, 114.1, "Memo17", "CN", 79.4, kRight},
};
constexpr double kTableLeft = 9.4;
constexpr double kTableRight = 537.4 + 114.1;
constexpr double kPrintWidth = 175.0; // A4 less 25 + 10 mm
constexpr double kHeaderHeight = 10.0;
constexpr double kRowHeight = 5.0;

QString ratioText(std::uint16_t ratio, QChar separator)
{
    // The marker is tested before formatting; as a number of tenths it would be 6553.5.
    if (ratio == kNotMeasured)
        return QStringLiteral("-");
    return TextFormat::FormatTenths(QStringLiteral("0.0"), ratio, separator);
}

} // namespace

// A null string means no value; the dataset handler passes it on as an invalid QVariant.
QString ChanTableFieldValue(const TFreqAndChann& c, const QString& field, const ChannelTable* channels,
                            QChar separator)
{
    if (field == QLatin1String("CHAN")) {
        if (!channels)
            return QString();
        return channels->ChannelShortName(channels->ChannelAtFreq(c.FreqIndex)).trimmed();
    }
    if (field == QLatin1String("NAME"))
        return c.PlanName.trimmed();
    // Eight index steps make 1 MHz: index 40 gives 5.000.
    if (field == QLatin1String("FREQ"))
        return TextFormat::FormatFloat(QStringLiteral("0.000"), c.FreqIndex * 0.125, separator);
    // The cast reads the low 16 bits as signed, so a stored 0xFFF6 is -10 and prints as -1.0.
    if (field == QLatin1String("LEVEL"))
        return TextFormat::FormatTenths(QStringLiteral("0.0"), std::int16_t(c.Level), separator);
    if (field == QLatin1String("VA"))
        return c.IsDigital ? QStringLiteral("-") : ratioText(c.VARatio, separator);
    if (field == QLatin1String("CN"))
        return ratioText(c.CNRatio, separator);
    if (field == QLatin1String("TYP"))
        return c.IsDigital ? TxtD.text() : TxtA.text();
    return QString();
}

TChanTableReport::TChanTableReport()
{
    using namespace rptb;
    MChanTableReportDataset.name = QStringLiteral("MChanTableReportDataset");
    // The handlers capture this, so the report must stay at its address; its copying is deleted.
    MChanTableReportDataset.onValue = [this](const QString& field) { return MChanTableReportGetValue(field); };

    MChanTableReport.name = QStringLiteral("MChanTableReport");
    // Taken over at each start, since FContext may change after construction.
    MChanTableReport.onBeginDoc = [this] { MChanTableReport.decimalSeparator = FContext.decimalSeparator; };
    MChanTableReport.onBeforePrint = [this](rpt::Object& o) { MChanTableReportBeforePrint(o); };

    rpt::Page page = MakePage(rpt::A4Portrait, 25, 10, 10, 15);
    page.bands.push_back(WithChildren(
        TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 10,
                 Memo(QStringLiteral("Memo5"), QRectF(0, 1, kPrintWidth, 8), Arial(16, true), kCentre),
                 TextFit::Grows),
        {TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, 6,
                  Memo(QStringLiteral("TVS"), QRectF(kPrintWidth / 2, 0.5, kPrintWidth / 2, 5), Arial(13),
                       Qt::AlignRight | Qt::AlignTop),
                  TextFit::Grows),
         TextBand(QStringLiteral("Child2"), rpt::BandKind::Child, 9,
                  Memo(QStringLiteral("Memo21"), QRectF(0, 1, kPrintWidth, 6), Arial(11),
                       Qt::AlignHCenter | Qt::AlignTop),
                  TextFit::Grows)}));

    rpt::Band data = MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, kRowHeight);
    data.keepTogether = true;
    data.dataset = &MChanTableReportDataset;
    // No rows: the headings alone.
    data.printHeaderIfEmpty = true;
    rpt::Band header = MakeBand(QStringLiteral("Header1"), rpt::BandKind::Header, kHeaderHeight);
    header.reprintOnNewPage = true;
    // Each pass adds a framed heading, its cell and the rule at the cell's left edge; the table's
    // right edge and the line under the row follow after the loop.
    for (const ChanColumn& c : kColumns) {
        rpt::Object h = Memo(QString::fromLatin1(c.heading), QRectF(px(c.left), 0, px(c.width), kHeaderHeight),
                             QString::fromLatin1(c.heading) == QLatin1String("Memo4") ? Tahoma(13) : Arial(13),
                             kCentre);
        h.frame.setAll(true);
        h.shrinkToFit = true;
        header.objects.push_back(h);
        rpt::Object d = Memo(QString::fromLatin1(c.cell), QRectF(px(c.left), 0, px(c.cellWidth), kRowHeight),
                             Arial(13), c.align);
        d.field = QString::fromLatin1(c.field);
        if (d.field.isEmpty()) {
            d.text = QStringLiteral("[LINE#]");
            d.format = QStringLiteral("#");
        }
        d.wordWrap = false;
        d.shrinkToFit = true;
        data.objects.push_back(d);
        data.objects.push_back(Line(QRectF(px(c.left), 0, 0, kRowHeight)));
    }
    data.objects.push_back(Line(QRectF(px(kTableRight), 0, 0, kRowHeight)));
    data.objects.push_back(Line(QRectF(px(kTableLeft), kRowHeight, px(kTableRight - kTableLeft), 0)));
    rpt::Band footer = MakeBand(QStringLiteral("Footer1"), rpt::BandKind::Footer, 1);
    rpt::Object line12 = Line(QRectF(px(kTableLeft), 0, px(kTableRight - kTableLeft), 0));
    line12.name = QStringLiteral("Line12");
    footer.objects.push_back(line12);
    data.bands.push_back(header);
    data.bands.push_back(footer);
    page.bands.push_back(data);

    rpt::Object line11 = Line(QRectF(0, 0.5, kPrintWidth, 0));
    line11.name = QStringLiteral("Line11");
    page.bands.push_back(
        PageFooterBand(8, line11, Memo(QStringLiteral("Memo19"), QRectF(0, 1.5, 140, 5), Arial(12), kCentre),
                       Memo(QStringLiteral("Memo20"), QRectF(140, 1.5, kPrintWidth - 140, 5), Arial(12), kRight)));

    MChanTableReport.pages.push_back(page);
}

void TChanTableReport::SetColumns(std::vector<TFreqAndChann> columns, const ChannelTable* channels)
{
    FColumns = std::move(columns);
    FChannels = channels;
    // The count has to follow FColumns; filling the public vector directly would leave the number
    // of rows unchanged. channels is kept as a pointer and must outlive the printing.
    MChanTableReportDataset.count = static_cast<int>(FColumns.size());
}

QVariant TChanTableReport::MChanTableReportGetValue(const QString& varName) const
{
    // recNo counts from 0; outside the rows there is no value.
    const int r = MChanTableReportDataset.recNo;
    if (r < 0 || r >= static_cast<int>(FColumns.size()))
        return QVariant();
    const QString text = ChanTableFieldValue(FColumns[static_cast<std::size_t>(r)], varName, FChannels,
                                             FContext.decimalSeparator);
    if (text.isNull())
        return QVariant();
    return text;
}

void TChanTableReport::MChanTableReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{
        {QStringLiteral("Memo21")}, {QStringLiteral("Memo19")}, {QStringLiteral("Memo20")}, true, true};
    if (o.kind != rpt::ObjectKind::Text)
        return;
    // Applies to the cells as well; they then match no name below and keep their text.
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("Memo5")) {
        o.text = TranslateText("Table of radio signal");
        return;
    }
    for (const ChanColumn& c : kColumns) {
        if (o.name == QLatin1String(c.heading)) {
            o.text = *c.headingText ? TranslateText(c.headingText) : ReportLevelHeading(FContext.levelUnit);
            return;
        }
    }
}
