/*
 * Lays out a landscape table of one frequency plan and turns the packed bits of its points into
 * cell texts. The constructor builds the template once and ties it to the dataset; SetPlan then
 * has to run before printing, because it stores the plan and sets the row count. For a cell the
 * dataset callback passes the field name to FreqPlanReportGetValue, which picks the point at recNo
 * and hands it to FreqPlanFieldValue. Title and headings take another path:
 * FreqPlanReportBeforePrint writes them into the memos by name.
 */
#include "reports/FreqPlanReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ReportBuild.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr double kPrintWidth = 262.0; // A4 landscape less 25 + 10 mm
constexpr double kHeaderHeight = 11.3;
constexpr double kRowHeight = 5.0;

// Stands for a setting that does not apply to the point or whose code has no name here. A null
// text is something else: it marks an unknown field, a missing row or a missing channel table.
const QString kDash = QStringLiteral("-");

struct Column {
    const char* heading;
    const char* headingText;
    const char* cell;
    const char* field; // empty: the line number
    double width;
    double cellWidth;  // 0: the whole column
    Qt::Alignment align;
};

// Columns from left to right. The widths add up to 262.1 mm, which fills kPrintWidth, so widening
// one column means narrowing another.
const Column kColumns[] = {
    {"Memo1", "Num.", "Memo100", "", 8.1, 0, kCentre},
    {"Memo14", "Channel", "Memo110", "CHAN", 12.4, 0, kCentre},
    {"Memo7", "Name", "Memo120", "COMMENT", 18.8, 0, kCentre},
    {"Memo2", "Frequency, MHz", "Memo130", "FREQ", 17.1, 15.4, kRight},
    {"Memo10", "Type", "Memo140", "TYPE", 9.3, 0, kCentre},
    {"Memo11", "dF noise, MHz", "Memo16", "FREQ2", 18.2, 17.0, kRight},
    {"Memo13", "Width, MHz", "Memo17", "FREQ3", 22.2, 20.2, kRight},
    {"Memo21", "Modulation", "Memo3", "MOD", 25.0, 0, kCentre},
    {"Memo23", "SR, kBaud", "Memo4", "SR", 14.4, 0, kCentre},
    {"Memo24", "Spectr", "Memo6", "Spek", 13.4, 0, kCentre},
    {"Memo25", "Chan. width, MHz", "Memo8", "Width", 15.5, 0, kCentre},
    {"Memo26", "Carriers", "Memo9", "Carriers", 15.5, 0, kCentre},
    {"Memo27", "Guard interval", "Memo19", "Ginterval", 15.5, 0, kCentre},
    {"Memo28", "Hierarchion mode", "Memo20", "mode", 20.6, 0, kCentre},
    {"Memo29", "Code rate (HP)", "Memo22", "HP", 17.5, 0, kCentre},
    {"Memo30", "Code rate (LP)", "Memo31", "LP", 18.6, 0, kCentre},
};

// The code comes from a three-bit group and can be 0 to 7, while the table has five entries: 2
// gives 3/4, 5 to 7 give the dash.
QString codeRate(int code)
{
    static const char* const rates[] = {"1/2", "2/3", "3/4", "5/6", "7/8"};
    return code >= 0 && code < 5 ? QString::fromLatin1(rates[code]) : kDash;
}

} // namespace

QString FreqPlanFieldValue(const TNotebookFreqPlan010Point& p, const QString& field, const TPlanFieldContext& c)
{
    const bool digital = p.IsDigital();
    const int modulation = p.Tuning.Modulation;
    // Params has two readings: a plain symbol rate for modulations 1 to 5, a group of bit fields
    // for 6 to 8. The modulation has to be tested before it is used.
    const int params = p.Tuning.Params;
    const QChar sep = c.DecimalSeparator;
    if (field == QLatin1String("CHAN")) {
        if (!c.Channels)
            return QString();
        return c.Channels->ChannelShortName(c.Channels->ChannelAtFreq(p.FreqIndex())).trimmed();
    }
    if (field == QLatin1String("TYPE"))
        return digital ? TxtD.text() : TxtA.text();
    if (field == QLatin1String("FREQ"))
        return TextFormat::FormatFloat(QStringLiteral("0.000"), p.FreqIndex() * 0.125, sep);
    // The shift is sign and magnitude, not two's complement: bit 7 is the sign and the low seven
    // bits count steps of 0.125 MHz. So 0x8A is minus 10 steps and prints as -1.250.
    if (field == QLatin1String("FREQ2")) {
        const bool negative = (p.NoiseShift & 0x80) != 0;
        return (negative ? u'-' : u'+')
               + TextFormat::FormatFloat(QStringLiteral("0.000"), (p.NoiseShift & 0x7F) * 0.125, sep);
    }
    if (field == QLatin1String("FREQ3"))
        return digital ? TextFormat::FormatFloat(QStringLiteral("0.000"), p.Band * 0.125, sep) : kDash;
    if (field == QLatin1String("COMMENT"))
        return p.nameText().trimmed();
    if (field == QLatin1String("MOD")) {
        static const char* const names[] = {"QAM16",      "QAM32",       "QAM64",      "QAM128",
                                            "QAM256",     "COFDM-QPSK",  "COFDM-QAM16", "COFDM-QAM64"};
        return modulation >= 1 && modulation <= 8 ? QString::fromLatin1(names[modulation - 1]) : kDash;
    }
    if (field == QLatin1String("SR"))
        return digital && modulation >= 1 && modulation <= 5 ? QString::number(params) : kDash;

    static const QString cofdmFields[] = {QStringLiteral("Spek"),     QStringLiteral("Width"),
                                          QStringLiteral("Carriers"), QStringLiteral("Ginterval"),
                                          QStringLiteral("mode"),     QStringLiteral("HP"),
                                          QStringLiteral("LP")};
    // Unknown names have to leave here with a null text; past this point an unmatched name would
    // be answered as LP.
    if (std::find(std::begin(cofdmFields), std::end(cofdmFields), field) == std::end(cofdmFields))
        return QString();
    if (modulation < 6 || modulation > 8 || !digital)
        return kDash;
    // Bits of Params for COFDM: 0-1 carriers, 2-3 guard interval, 4-5 hierarchy, 6 inversion, 7-9
    // LP rate, 10-12 HP rate, 13-14 channel width. For example 0x440D reads as 8k carriers, guard
    // 1/4, no hierarchy, normal spectrum, HP 2/3 and width 8.
    const int hierarchy = (params >> 4) & 3;
    if (field == QLatin1String("Spek"))
        return (params & 0x40) ? TxtInv.text() : TxtNorm.text();
    if (field == QLatin1String("Width")) {
        static const char* const widths[] = {"6", "7", "8", "-"};
        return QString::fromLatin1(widths[(params >> 13) & 3]);
    }
    if (field == QLatin1String("Carriers")) {
        static const char* const carriers[] = {"2k", "8k", "4k"};
        // Code 3 has no entry, so it is caught before the table is read.
        const int code = params & 3;
        return code < 3 ? TranslateText(carriers[code]) : kDash;
    }
    if (field == QLatin1String("Ginterval")) {
        static const char* const guards[] = {"1/32", "1/16", "1/8", "1/4"};
        return TranslateText(guards[(params >> 2) & 3]);
    }
    if (field == QLatin1String("mode")) {
        // The codes are not the alpha values: code 3 means 4. Entry 0 just keeps the index
        // aligned, as code 0 returns the dash first.
        static const char* const alphas[] = {"", "=1", "=2", "=4"};
        return hierarchy == 0 ? kDash : c.AlphaText + QString::fromLatin1(alphas[hierarchy]);
    }
    if (field == QLatin1String("HP"))
        return codeRate((params >> 10) & 7);
    // LP: only hierarchical QAM16 and QAM64 carry a low-priority stream.
    if ((modulation == 7 || modulation == 8) && hierarchy != 0)
        return codeRate((params >> 7) & 7);
    return kDash;
}

QString FreqPlanTitle(const TNotebookFreqPlan010& plan, int planNumber)
{
    return TranslateText("Frequency plan") + u' ' + QString::number(planNumber) + QStringLiteral(": '")
           + plan.nameText().trimmed() + u'\'';
}

// The callbacks capture this and the data band keeps the address of the dataset member; in a
// copied object both would still lead to the first one. No plan is needed yet, as texts are
// fetched when the report asks for them.
TFreqPlanReport::TFreqPlanReport()
{
    using namespace rptb;
    FreqPlanReportDSet.name = QStringLiteral("FreqPlanReportDSet");
    FreqPlanReportDSet.onValue = [this](const QString& field) -> QVariant {
        const QString text = FreqPlanReportGetValue(field);
        if (text.isNull())
            return QVariant();
        return text;
    };

    FreqPlanReport_88.name = QStringLiteral("FreqPlanReport_88");
    // Reads the separator when a document begins, so a change of FContext after construction still
    // reaches the report.
    FreqPlanReport_88.onBeginDoc = [this] { FreqPlanReport_88.decimalSeparator = FContext.decimalSeparator; };
    FreqPlanReport_88.onBeforePrint = [this](rpt::Object& o) { FreqPlanReportBeforePrint(o); };

    rpt::Page page = MakePage(rpt::A4Landscape, 25, 10, 10, 10);
    page.bands.push_back(WithChildren(
        TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 8,
                 Memo(QStringLiteral("Memo50"), QRectF(0, 0.5, kPrintWidth, 7), Tahoma(16, true), kCentre),
                 TextFit::Grows),
        {TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, 10.6,
                  Memo(QStringLiteral("TVS"), QRectF(kPrintWidth / 2, 2, kPrintWidth / 2, 6), Tahoma(13),
                       Qt::AlignRight | Qt::AlignVCenter),
                  TextFit::OneLine),
         TextBand(QStringLiteral("Child2"), rpt::BandKind::Child, 14,
                  Memo(QStringLiteral("Memo5"), QRectF(0, 2, kPrintWidth, 6), Tahoma(13),
                       Qt::AlignHCenter | Qt::AlignTop),
                  TextFit::Grows)}));

    std::vector<TableColumn> columns;
    for (const Column& c : kColumns) {
        TableColumn t;
        t.heading = QString::fromLatin1(c.heading);
        t.cell = QString::fromLatin1(c.cell);
        t.field = QString::fromLatin1(c.field);
        if (t.field.isEmpty())
            t.cellText = QStringLiteral("[LINE#]");
        t.width = c.width;
        t.cellWidth = c.cellWidth;
        t.cellAlign = c.align;
        columns.push_back(t);
    }
    rpt::Band data = MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, kRowHeight);
    data.keepTogether = true;
    data.dataset = &FreqPlanReportDSet;
    rpt::Band header = MakeBand(QStringLiteral("Header1"), rpt::BandKind::Header, kHeaderHeight);
    header.reprintOnNewPage = true;
    AddHeadings(header, columns, Arial(12));
    AddCells(data, columns, Arial(12));
    rpt::Band footer = MakeBand(QStringLiteral("Footer1"), rpt::BandKind::Footer, 1);
    // push_back stores copies, so header and footer go into the data band, and that into the page,
    // after their contents are complete.
    data.bands.push_back(header);
    data.bands.push_back(footer);
    page.bands.push_back(data);

    page.bands.push_back(
        PageFooterBand(8, RuleMemo(QStringLiteral("Memo18"), kPrintWidth, Arial(12)),
                       Memo(QStringLiteral("Memo12"), QRectF(30, 2, 200, 5), Arial(12), kCentre),
                       Memo(QStringLiteral("Memo15"), QRectF(kPrintWidth - 30, 2, 30, 5), Arial(12), kRight)));
    FreqPlanReport_88.pages.push_back(page);
}

void TFreqPlanReport::SetPlan(const TNotebookFreqPlan010& plan, int planNumber, const ChannelTable* channels,
                              const QString& alphaText)
{
    FPlan = plan;
    FPlanNumber = planNumber;
    FChannels = channels;
    FAlphaText = alphaText;
    // Counts the stored copy, so the row count agrees with the points that FreqPlanReportGetValue
    // will index. The channel table is kept by pointer and has to outlive the printing.
    FreqPlanReportDSet.count = static_cast<int>(FPlan.Points.size());
}

QString TFreqPlanReport::FreqPlanReportGetValue(const QString& varName) const
{
    // The two plan fields come before the row test, so they can be read with no current row.
    if (varName == QLatin1String("PLANNAME"))
        return FPlan.nameText().trimmed();
    if (varName == QLatin1String("PLANINDEX"))
        return QString::number(FPlanNumber);
    const int r = FreqPlanReportDSet.recNo;
    if (r < 0 || r >= static_cast<int>(FPlan.Points.size()))
        return QString();
    TPlanFieldContext c;
    c.Channels = FChannels;
    c.DecimalSeparator = FContext.decimalSeparator;
    c.AlphaText = FAlphaText;
    return FreqPlanFieldValue(FPlan.Points[static_cast<std::size_t>(r)], varName, c);
}

void TFreqPlanReport::FreqPlanReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo5")}, {QStringLiteral("Memo12")}, {QStringLiteral("Memo15")},
                                     true, false};
    if (o.kind != rpt::ObjectKind::Text)
        return;
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("Memo50")) {
        o.text = FreqPlanTitle(FPlan, FPlanNumber);
        return;
    }
    // Whole names are compared, so Memo1 does not catch the cell Memo100. Headings are translated
    // here, at print time; the data cells match no entry and keep their text.
    for (const Column& c : kColumns) {
        if (o.name == QLatin1String(c.heading)) {
            o.text = TranslateText(c.headingText);
            return;
        }
    }
}
