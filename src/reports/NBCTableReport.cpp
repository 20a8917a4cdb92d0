/*
 * Prints one measured page as a table by joining, at the same index, the plan point, the measured
 * point and its added digital values. The constructor builds both templates over one dataset;
 * SetPage has to run before printing, as it stores the copies, sets the row count and picks the
 * template. A cell's text runs from NBCTableReportGetValue through NBCTableFieldValue and, for the
 * numeric columns, on to asNumberIfItReads. NBCTableReportBeforePrint fills in the title and the
 * headings.
 */
#include "reports/NBCTableReport.h"

#include "datalogger/LoggerPages.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ReportBuild.h"

#include <algorithm>

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr double kPrintWidth = 175.0; // A4 less 25 + 10 mm
constexpr double kRowHeight = 5.0;

// The fields whose cells carry a numeric display format: a text of theirs
// that reads as a number is handed on as that number.
bool numericField(const QString& field)
{
    // BER is not listed, so the text from Logger::FormatBer reaches the cell as it is.
    return field == QLatin1String("FREQ") || field == QLatin1String("LEVEL") || field == QLatin1String("VA")
           || field == QLatin1String("CN") || field == QLatin1String("MER");
}

// Undoes the padding and the local separator: with a comma as separator, " 474,000" becomes the
// number 474. A text that does not read as a number, such as "--" or "no lock", comes back
// unchanged with its padding.
QVariant asNumberIfItReads(const QString& text, QChar separator)
{
    QString t = text.trimmed();
    if (separator != u'.')
        t.replace(separator, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && !t.isEmpty() && (t.at(0).isDigit() || t.at(0) == u'-'))
        return v;
    return text;
}

// One table column with a set of widths and formats for each template; full stands for
// NBCTableReport, short for NBCTableReport2.
struct Column {
    const char* heading;
    const char* headingText; // translated; empty: kept (BER) or the level heading
    const char* cell;
    const char* field;       // empty: the line number
    double fullWidth, shortWidth;
    double fullCell, shortCell; // 0: the whole column
    Qt::Alignment align;
    const char* fullFormat;
    const char* shortFormat;
    bool fullOnly;
};

// The full widths add up to 174.9 mm and the short ones to 175.0, so both templates fill
// kPrintWidth; the two columns marked fullOnly have a short width of 0.
const Column kColumns[] = {
    {"Memo1", "Num.", "Memo100", "", 8.2, 11.1, 0, 0, kCentre, "", "", false},
    {"Memo14", "Channel", "Memo110", "CHAN", 14.0, 16.0, 0, 0, kRight, "", "", false},
    {"Memo25", "Name", "Memo120", "NAME", 17.1, 20.9, 0, 0, kRight, "", "", false},
    {"Memo2", "Frequency, MHz", "Memo130", "FREQ", 25.1, 30.8, 20.1, 24.7, kRight, "%3.3f", "%3.3f", false},
    {"Memo19", "Type", "Memo140", "TYP", 11.1, 13.6, 0, 0, kCentre, "", "", false},
    {"Memo6", "", "Memo150", "LEVEL", 22.1, 27.1, 16.1, 19.7, kRight, "%g", "%2.1f", false},
    {"Memo7", "V/A, dB", "Memo160", "VA", 22.3, 27.3, 18.1, 22.2, kRight, "%d", "%2.1f", false},
    {"Memo10", "С/N, dB", "Memo170", "CN", 23.0, 28.2, 18.6, 22.8, kRight, "%d", "%2.1f", false},
    {"Memo21", "MER, dB", "Memo8", "MER", 16.0, 0, 0, 0, kRight, "%g", "", true},
    {"Memo24", "", "Memo9", "BER", 16.0, 0, 0, 0, kRight, "", "", true},
};

// Builds either template from the same table. With full set it adds the TVS line and the MER and
// BER columns, and takes the narrower widths that make room for them.
void buildTemplate(rpt::Report& report, const QString& name, bool full, rpt::DataSet* dataset)
{
    using namespace rptb;
    report.name = name;
    rpt::Page page = MakePage(rpt::A4Portrait, 25, 10, 10, 20);

    std::vector<rpt::Band> children;
    if (full) {
        children.push_back(TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, 10.6,
                                    Memo(QStringLiteral("TVS"), QRectF(kPrintWidth / 2, 2, kPrintWidth / 2, 6),
                                         Tahoma(13), Qt::AlignRight | Qt::AlignVCenter),
                                    TextFit::OneLine));
    }
    children.push_back(TextBand(QStringLiteral("Child2"), rpt::BandKind::Child, full ? 14 : 13,
                                Memo(QStringLiteral("Memo3"), QRectF(0, 2, kPrintWidth, 6), Tahoma(13),
                                     Qt::AlignHCenter | Qt::AlignTop),
                                TextFit::Grows));
    page.bands.push_back(WithChildren(
        TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 8,
                 Memo(QStringLiteral("Memo50"), QRectF(0, 0.5, kPrintWidth, 7), Tahoma(16, true), kCentre),
                 TextFit::Grows),
        std::move(children)));

    std::vector<TableColumn> columns;
    for (const Column& c : kColumns) {
        if (c.fullOnly && !full)
            continue;
        TableColumn t;
        t.heading = QString::fromLatin1(c.heading);
        t.cell = QString::fromLatin1(c.cell);
        t.field = QString::fromLatin1(c.field);
        if (t.field.isEmpty())
            t.cellText = QStringLiteral("[LINE#]");
        t.width = full ? c.fullWidth : c.shortWidth;
        t.cellWidth = full ? c.fullCell : c.shortCell;
        t.cellAlign = c.align;
        t.format = QString::fromLatin1(full ? c.fullFormat : c.shortFormat);
        columns.push_back(t);
    }
    rpt::Band data = MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, kRowHeight);
    data.keepTogether = true;
    data.dataset = dataset;
    rpt::Band header = MakeBand(QStringLiteral("Header1"), rpt::BandKind::Header, full ? 11.9 : 9);
    header.reprintOnNewPage = true;
    AddHeadings(header, columns, Tahoma(13));
    // BER has no heading text in the table, so it is set here once, after AddHeadings has made the
    // memo. The short template has no such memo, hence the test.
    if (rpt::Object* ber = header.find(QStringLiteral("Memo24")))
        ber->text = QStringLiteral("BER");
    AddCells(data, columns, Tahoma(13));
    data.bands.push_back(header);
    page.bands.push_back(data);

    page.bands.push_back(
        PageFooterBand(8, RuleMemo(QStringLiteral("Memo18"), kPrintWidth, Tahoma(13)),
                       Memo(QStringLiteral("Memo12"), QRectF(22, 2, 131, 5), Tahoma(12), kCentre),
                       Memo(QStringLiteral("Memo15"), QRectF(kPrintWidth - 22, 2, 22, 5), Tahoma(12), kRight)));
    report.pages.push_back(page);
}

} // namespace

QString NBCTableFieldValue(const TNotebookFreqPlan010Point& p, const TNotebookChan09Point& q,
                           const TNotebookChanAddPoint& r, const QString& field, const TNBCFieldContext& c)
{
    using TextFormat::PadLeft;
    const bool digital = p.IsDigital();
    const QChar sep = c.DecimalSeparator;
    if (field == QLatin1String("NAME"))
        return PadLeft(p.nameText().trimmed(), 8);
    if (field == QLatin1String("CHAN")) {
        // Without a channel table the column falls back to the point's name, padded to 8 instead
        // of 4.
        if (!c.Channels)
            return PadLeft(p.nameText().trimmed(), 8);
        return PadLeft(c.Channels->ChannelShortName(c.Channels->ChannelAtFreq(p.FreqIndex())).trimmed(), 4);
    }
    if (field == QLatin1String("FREQ"))
        return PadLeft(TextFormat::FormatFloat(QStringLiteral("0.000"), p.FreqIndex() * 0.125, sep), 8);
    if (field == QLatin1String("LEVEL")) {
        // Level is in whole dBµV. 70 prints as 70, as 10 in dBmV and as -38.8 in dBm: 70 * 10 -
        // 1088 is -388 tenths, and working in tenths keeps the 108.8 dB offset in whole numbers.
        const int level = q.Level;
        switch (c.LevelUnit) {
        case 0: return PadLeft(QString::number(level), 5);
        case 1: return PadLeft(QString::number(level - 60), 5);
        case 2: return PadLeft(TextFormat::FormatTenths(QStringLiteral("0.0"), level * 10 - 1088, sep), 5);
        default: return QString();
        }
    }
    if (field == QLatin1String("VA"))
        return PadLeft(digital ? QStringLiteral("--") : QString::number(q.VA), 5);
    if (field == QLatin1String("CN"))
        return PadLeft(QString::number(q.CN), 5);
    if (field == QLatin1String("TYP"))
        return digital ? TxtD.text() : TxtA.text();
    // MER and BER have three outcomes: a dash for an analogue point, "no lock" for a digital one
    // without lock, otherwise the value. The lock is tested before r.MER is read.
    if (field == QLatin1String("MER")) {
        if (!digital)
            return QStringLiteral("-");
        if (!r.HasLock())
            return QStringLiteral("no lock");
        return TextFormat::FormatFloat(QStringLiteral("0.0"), r.MER, sep);
    }
    if (field == QLatin1String("BER")) {
        if (!digital)
            return QStringLiteral("-");
        if (!r.HasLock())
            return QStringLiteral("no lock");
        return Logger::FormatBer(r.Ber(), sep);
    }
    return QString();
}

QString NBCTableTitle(const QString& caption, const TNotebookChan09& page, bool fromFile, const QString& deviceModel)
{
    // The two tests of LoggerReportHasDate are made separately, because they end differently: here
    // the caption stays bare, while a page without date still gets the blank.
    if (!fromFile && IsSeries32Model(deviceModel))
        return caption;
    QString title = caption + u' ';
    if (page.Year != NoDateYear)
        title += u'\n' + LoggerReportDate(page);
    return title;
}

TNBCTableReport::TNBCTableReport()
{
    NBCTableReportDataSet.name = QStringLiteral("NBCTableReportDataSet");
    NBCTableReportDataSet.onValue = [this](const QString& field) -> QVariant {
        const QString text = NBCTableReportGetValue(field);
        if (text.isNull())
            return QVariant();
        // The cells' numeric formats reformat the texts that read as numbers.
        if (numericField(field))
            return asNumberIfItReads(text, FContext.decimalSeparator);
        return text;
    };
    // Both templates share the dataset and the callbacks. r is captured by value, so each report
    // gets its own separator and not that of the last one in the loop.
    for (rpt::Report* r : {&NBCTableReport, &NBCTableReport2}) {
        buildTemplate(*r, r == &NBCTableReport ? QStringLiteral("NBCTableReport") : QStringLiteral("NBCTableReport2"),
                      r == &NBCTableReport, &NBCTableReportDataSet);
        r->onBeginDoc = [this, r] { r->decimalSeparator = FContext.decimalSeparator; };
        r->onBeforePrint = [this](rpt::Object& o) { NBCTableReportBeforePrint(o); };
    }
}

rpt::Report* TNBCTableReport::SetPage(const TNotebookChan09& page, const TNotebookFreqPlan010& plan, bool fromFile,
                                      const TLoggerReportView& view, const ChannelTable* channels)
{
    FLoggerPage = page;
    // Gives the copy an added digital entry for each point; NBCTableReportGetValue indexes
    // AddPoints with no test of its own.
    FLoggerPage.FitAddPoints();
    FLoggerPlan = plan;
    FFromFile = fromFile;
    FPageCaption = view.PageCaption;
    FChannels = channels;
    // The shorter list sets the rows: 40 measured points with a plan of 38 give 38.
    NBCTableReportDataSet.count = static_cast<int>(std::min(FLoggerPage.Points.size(), FLoggerPlan.Points.size()));
    const bool merBer = view.Table && !view.Table->Rows.empty();
    return merBer ? &NBCTableReport : &NBCTableReport2;
}

QString TNBCTableReport::NBCTableReportGetValue(const QString& varName) const
{
    const int r = NBCTableReportDataSet.recNo;
    if (r < 0 || r >= NBCTableReportDataSet.count)
        return QString();
    const auto i = static_cast<std::size_t>(r);
    TNBCFieldContext c;
    c.Channels = FChannels;
    // Unit and separator are read anew for each value, so they follow FContext and not the state
    // at SetPage.
    c.LevelUnit = FContext.levelUnit;
    c.DecimalSeparator = FContext.decimalSeparator;
    return NBCTableFieldValue(FLoggerPlan.Points[i], FLoggerPage.Points[i], FLoggerPage.AddPoints[i], varName, c);
}

void TNBCTableReport::NBCTableReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo3")}, {QStringLiteral("Memo12")}, {QStringLiteral("Memo15")},
                                     true, false};
    if (o.kind != rpt::ObjectKind::Text)
        return;
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("Memo50")) {
        o.text = NBCTableTitle(FPageCaption, FLoggerPage, FFromFile, FContext.deviceModel);
        return;
    }
    // This heading depends on the level unit and is handled before the loop. With a unit outside 0
    // to 2 the memo keeps the text it has.
    if (o.name == QLatin1String("Memo6")) {
        if (FContext.levelUnit >= 0 && FContext.levelUnit <= 2)
            o.text = ReportLevelHeading(FContext.levelUnit);
        return;
    }
    for (const Column& c : kColumns) {
        // The test for an empty heading text leaves Memo24 with the BER set in the template.
        if (o.name == QLatin1String(c.heading) && *c.headingText) {
            o.text = TranslateText(c.headingText);
            return;
        }
    }
}
