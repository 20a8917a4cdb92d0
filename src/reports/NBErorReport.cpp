/*
 * Reports the result of a page check as a master list with one row per listed criterion and, in
 * the detailed template, a table of the channels that failed it. SetPage comes first and stores
 * copies of the page and the check records. While printing, the callbacks of ErorReportDSet move
 * FErrorRow and set the row count of ErorReportDset2, so a detail row is found by FErrorRow
 * together with that dataset's recNo. The value and before-print callbacks read this shared state
 * and have to run after the step to the criterion they print.
 */
#include "reports/NBErorReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ReportBuild.h"

#include <algorithm>
#include <vector>

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr double kPrintWidth = 185.0; // A4 less 20 + 5 mm
// The first ten criteria; the rest apply to digital channels and are listed when the page has any.
constexpr int kAnalogueCriteria = 10;

// Indexed by criterion number, so the order has to follow the criteria. A slot without a text
// would be null, and ErrorTypeText reads through the pointer untested.
const GlobalText* const kCriterionNames[CheckCriterionCount] = {
    &TxtErrMinLevel, &TxtErrMaxLevel, &TxtErrMinVA,   &TxtErrMaxVA,    &TxtErrMinCN,     &TxtErrDelta1000,
    &TxtErrDelta600, &TxtErrDelta300, &TxtErrDelta100, &TxtErrDeltaNear, &TxtErrDigLevel, &TxtErrMinCNDig,
};

bool validCriterion(int c)
{
    return c >= 0 && c < CheckCriterionCount;
}

// The records of one criterion, in list order.
std::vector<const TBadChannel*> recordsOf(const TCheckRecords& records, int criterion)
{
    // The pointers lead into records.BadChannels and hold just as long as that list is unchanged.
    std::vector<const TBadChannel*> out;
    for (const TBadChannel& b : records.BadChannels) {
        if (b.Criterion == criterion)
            out.push_back(&b);
    }
    return out;
}

// The level criteria whose values the check keeps in dBµV.
bool dBuVValue(int criterion)
{
    // For these ErrorDetail subtracts the unit's offset; the values of other criteria are printed
    // as they are kept.
    return criterion == ccVMin || criterion == ccVMax || criterion == ccLdigMax;
}

struct DetailColumn {
    const char* heading;
    const char* cell;
    const char* field;
    double left;
    double width;
};
// Left edges and widths in mm. Each column starts within 0.1 mm of the end of the one before, so a
// changed width means moving the columns to its right.
const DetailColumn kDetailColumns[] = {
    {"NumP", "Num", "Num", 20.1, 10.9},
    {"ChanalNum", "Channel", "Ch", 31.0, 28.2},
    {"NameP", "Name", "Name", 59.1, 28.3},
    {"FreqP", "Freq", "Freq", 87.5, 27.2},
    {"ValueP", "Value", "Value", 114.6, 31.8},
};

} // namespace

// The offset is what a level in tenths of dBµV loses on the way to the unit: 700 less 600 is 100,
// or 10 dBmV, and 700 less 1088 is -388, or -38.8 dBm. An unknown unit number keeps the previous
// unit.
TErrorUnit ErrorUnitFor(int levelUnit, const TErrorUnit& previous)
{
    switch (levelUnit) {
    case 0: return {TxtDBuV.text(), 0, QStringLiteral("0")};
    case 1: return {TxtDBmV.text(), 600, QStringLiteral("0")};
    case 2: return {TxtDBm.text(), 1088, QStringLiteral("0.0")};
    default: return previous;
    }
}

bool IsPairCriterion(int criterion)
{
    // Relies on the criteria from ccDeltaL1000 to ccDeltaNext having consecutive numbers.
    return criterion >= ccDeltaL1000 && criterion <= ccDeltaNext;
}

int ErrorCount(const TCheckRecords& records, int criterion)
{
    if (!validCriterion(criterion))
        return 0;
    // CheckResults counts channels, and a pair criterion marks two for one error: 6 gives 3.
    const int n = records.CheckResults[static_cast<std::size_t>(criterion)];
    return IsPairCriterion(criterion) ? n / 2 : n;
}

QString ErrorCountWord(int count)
{
    if (count == 1)
        return TranslateText("NEror1");
    if (count >= 2 && count <= 4)
        return TranslateText("NEror2");
    return TranslateText("NErors");
}

QString ErrorTypeText(int criterion)
{
    if (!validCriterion(criterion))
        return QString();
    return QString::number(criterion + 1) + QStringLiteral(". ") + kCriterionNames[criterion]->text();
}

QString ErrorLimitText(const TCheckTemplate& tmpl, const std::array<QString, CheckCriterionCount>& values,
                       int criterion, const TErrorUnit& unit, QChar separator)
{
    const QString dB = TxtDB.text();
    // The limit comes from one of two places. Nine are whole numbers in the template, and of these
    // ccVMin and ccVMax are converted from dBµV: 60 gives 0 in dBmV and -48.8 in dBm. ccDeltaNext,
    // ccLNMin and ccLdigMax take the text passed in values and add a unit with no conversion.
    switch (criterion) {
    case ccVMin:
    case ccVMax:
        return TextFormat::FormatTenths(unit.Format, tmpl.Limit(criterion) * 10 - unit.OffsetTenths, separator) + u' '
               + unit.Text;
    case ccVAMin:
    case ccVAMax:
    case ccCNMin:
    case ccDeltaL1000:
    case ccDeltaL600:
    case ccDeltaL300:
    case ccDeltaL100:
        return QString::number(tmpl.Limit(criterion)) + u' ' + dB;
    case ccDeltaNext:
    case ccLNMin:
        return values[static_cast<std::size_t>(criterion)] + u' ' + dB;
    case ccLdigMax:
        return values[static_cast<std::size_t>(criterion)] + u' ' + unit.Text;
    default:
        return QString();
    }
}

QString ErrorValueHeading(int criterion, const TErrorUnit& unit)
{
    switch (criterion) {
    case ccVAMin:
    case ccVAMax:
        return TranslateText("Video / sound ratio") + QStringLiteral(", ") + TxtDB.text();
    case ccCNMin:
    case ccLNMin:
        return TranslateText("Signal/noise ratio") + QStringLiteral(", ") + TxtDB.text();
    default:
        return TranslateText("Signal level") + u',' + unit.Text;
    }
}

// Counts the records really listed, where ErrorCount takes the check's own counter; the dataset
// callbacks use the smaller of the two. Five records of a pair criterion make two rows.
int ErrorDetailRows(const TCheckRecords& records, int criterion)
{
    const int n = static_cast<int>(recordsOf(records, criterion).size());
    return IsPairCriterion(criterion) ? n / 2 : n;
}

std::optional<TErrorDetail> ErrorDetail(const TCheckRecords& records, int criterion, int row, const TErrorUnit& unit,
                                        QChar separator)
{
    if (!validCriterion(criterion) || row < 0)
        return std::nullopt;
    const std::vector<const TBadChannel*> list = recordsOf(records, criterion);
    TErrorDetail d;
    if (!IsPairCriterion(criterion)) {
        if (row >= static_cast<int>(list.size()))
            return std::nullopt;
        const TBadChannel& b = *list[static_cast<std::size_t>(row)];
        d.Ch = b.Channel;
        d.Name = b.Name;
        d.Freq = b.Freq;
        d.Num = QString::number(row + 1);
        // With dBmV a level of 650 tenths prints as 5; a ratio of 430 tenths prints as 43 in any
        // unit.
        d.Value = dBuVValue(criterion)
                      ? TextFormat::FormatTenths(unit.Format, b.ValueTenths - unit.OffsetTenths, separator)
                      : TextFormat::FormatTenths(QStringLiteral("0"), b.ValueTenths, separator);
        return d;
    }
    // A pair: the two channels compared, recorded one after the other.
    const std::size_t first = static_cast<std::size_t>(row) * 2;
    // Row 1 uses records 2 and 3. Testing the second index drops a last record that has no
    // partner.
    if (first + 1 >= list.size())
        return std::nullopt;
    const TBadChannel& a = *list[first];
    const TBadChannel& b = *list[first + 1];
    d.Ch = a.Channel + u'\n' + b.Channel;
    d.Name = a.Name + u'\n' + b.Name;
    d.Freq = a.Freq + u'\n' + b.Freq;
    // The spreads and steps are kept in the unit the table shows.
    d.Value = TextFormat::FormatTenths(unit.Format, a.ValueTenths, separator) + u'\n'
              + TextFormat::FormatTenths(unit.Format, b.ValueTenths, separator);
    // The blank second line gives this cell two lines like its neighbours.
    d.Num = QString::number(row + 1) + QStringLiteral("\n ");
    return d;
}

QString ErrorReportTitle(int pageKey, const TNotebookChan09& page, bool fromFile, const QString& deviceModel)
{
    QString title = TranslateText("Report about erors") + u' ' + QString::number(pageKey) + TranslateText(", '")
                    + page.nameText().trimmed() + u'\'';
    if (LoggerReportHasDate(page, fromFile, deviceModel))
        title += QStringLiteral(" \n") + LoggerReportDate(page);
    return title;
}

// ---------------------------------------------------------------- templates

namespace {

// detail selects NBErorReport with its nested table; without it details is not used and the rows
// are half as high.
void buildTemplate(rpt::Report& report, bool detail, rpt::DataSet* master, rpt::DataSet* details)
{
    using namespace rptb;
    report.name = detail ? QStringLiteral("NBErorReport") : QStringLiteral("NBErorReportND");
    rpt::Page page = MakePage(rpt::A4Portrait, 20, 5, 10, 10);
    const double tvsWidth = detail ? 92.9 : 63.5;
    page.bands.push_back(WithChildren(
        TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 8,
                 Memo(QStringLiteral("Memo1"), QRectF(0, 0.5, kPrintWidth, 7), Tahoma(16, true), kCentre),
                 TextFit::Grows),
        {TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, 10.6,
                  Memo(QStringLiteral("TVS"), QRectF(kPrintWidth - tvsWidth, 2, tvsWidth, 6), Tahoma(13),
                       Qt::AlignRight | Qt::AlignVCenter),
                  TextFit::OneLine),
         TextBand(QStringLiteral("Child2"), rpt::BandKind::Child, 11,
                  Memo(QStringLiteral("Memo13"), QRectF(0, 1, kPrintWidth, 5), Tahoma(11),
                       Qt::AlignHCenter | Qt::AlignTop),
                  TextFit::Grows)}));

    const double masterHeight = detail ? 10 : 5;
    rpt::Band data = MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, masterHeight);
    data.dataset = master;
    data.stretch = true;
    data.keepTogether = true;
    // Keeps the row of a criterion that has no errors, so the list shows it with a count of 0.
    data.printIfDetailEmpty = true;
    const QFont font = Tahoma(13, detail);
    const double y = detail ? 2.5 : 0;
    // Appends to the data band, so the calls have to come before that band is copied into the
    // page.
    const auto cell = [&](const char* name, double left, double width, const char* field, Qt::Alignment align) {
        rpt::Object o = Memo(QString::fromLatin1(name), QRectF(left, y, width, 5), font, align);
        o.field = QString::fromLatin1(field);
        o.stretch = rpt::Stretch::ActualHeight;
        data.objects.push_back(o);
    };
    // The count sits in Memo6 in both layouts. The detailed one has the matching word after it,
    // the other a fixed text in front. Those two memos have no field; NBErorReportBeforePrint
    // writes them.
    if (detail) {
        cell("Memo2", 0.3, 125.9, "TypeEror", Qt::AlignLeft | Qt::AlignVCenter);
        cell("Memo3", 126.3, 21.4, "ConstValue", kCentre);
        cell("Memo6", 148.1, 7.8, "NEror", kRight);
        cell("NErors", 155.5, 17.9, "", kRight);
    } else {
        cell("Memo2", 0.5, 118.1, "TypeEror", Qt::AlignLeft | Qt::AlignVCenter);
        cell("Memo3", 119.1, 21.0, "ConstValue", kCentre);
        cell("Memo4", 140.2, 33.7, "", Qt::AlignLeft | Qt::AlignVCenter);
        cell("Memo6", 173.8, 10.7, "NEror", kRight);
    }

    if (detail) {
        rpt::Band rows = MakeBand(QStringLiteral("DetailData1"), rpt::BandKind::DetailData, 5);
        rows.dataset = details;
        rows.stretch = true;
        rpt::Band header = MakeBand(QStringLiteral("DetailHeader1"), rpt::BandKind::Header, 9.8);
        header.stretch = true;
        header.reprintOnNewPage = true;
        for (const DetailColumn& c : kDetailColumns) {
            rpt::Object h = Memo(QString::fromLatin1(c.heading), QRectF(c.left, 0, c.width, 9.8), Tahoma(12), kCentre);
            h.frame.setAll(true);
            h.stretch = rpt::Stretch::MaxHeight;
            h.shrinkToFit = true;
            header.objects.push_back(h);
            rpt::Object d = Memo(QString::fromLatin1(c.cell), QRectF(c.left, 0, c.width, 5), Tahoma(12), kCentre);
            d.field = QString::fromLatin1(c.field);
            d.frame.setAll(true);
            d.shrinkToFit = true;
            // The name grows with its text; the other cells take its height.
            d.stretch = QLatin1String(c.cell) == QLatin1String("Name") ? rpt::Stretch::ActualHeight
                                                                        : rpt::Stretch::MaxHeight;
            rows.objects.push_back(d);
        }
        // The value heading may need two lines: it sets the header's height.
        header.find(QStringLiteral("ValueP"))->stretch = rpt::Stretch::ActualHeight;
        // Nested from the inside out, because push_back stores copies: header into rows, rows into
        // data, data into the page.
        rows.bands.push_back(header);
        data.bands.push_back(rows);
    }
    page.bands.push_back(data);

    page.bands.push_back(
        PageFooterBand(8, Line(QRectF(0, 1, kPrintWidth, 0)),
                       Memo(QStringLiteral("Memo12"), QRectF(0, 2, kPrintWidth - 25, 5), Tahoma(12), kCentre),
                       Memo(QStringLiteral("Memo5"), QRectF(kPrintWidth - 25, 2, 25, 5), Tahoma(12), kRight)));
    report.pages.push_back(page);
}

} // namespace

TNBErorReport::TNBErorReport()
{
    ErorReportDSet.name = QStringLiteral("ErorReportDSet");
    // The master dataset drives the report: these two callbacks keep FErrorRow in step with its
    // rows.
    ErorReportDSet.onFirst = [this] { ErorReportDSetFirst(); };
    ErorReportDSet.onNext = [this] { ErorReportDSetNext(); };
    ErorReportDset2.name = QStringLiteral("ErorReportDset2");
    const auto value = [this](const QString& field) -> QVariant {
        const QString text = NBErorReportGetValue(field);
        if (text.isNull())
            return QVariant();
        return text;
    };
    // One function serves both datasets, since master and detail fields have different names.
    ErorReportDSet.onValue = value;
    ErorReportDset2.onValue = value;
    for (rpt::Report* r : {&NBErorReport, &NBErorReportND}) {
        buildTemplate(*r, r == &NBErorReport, &ErorReportDSet, &ErorReportDset2);
        r->onBeginDoc = [this, r] {
            r->decimalSeparator = FContext.decimalSeparator;
            FErrorRow = 0;
        };
        r->onBeforePrint = [this](rpt::Object& o) { NBErorReportBeforePrint(o); };
    }
    // Gives ErrorUnitFor a usable previous unit in case the first pass meets an unknown unit
    // number.
    FErrorUnit = ErrorUnitFor(0, FErrorUnit);
}

rpt::Report* TNBErorReport::SetPage(const TNotebookChan09& page, const TNotebookFreqPlan010& plan, int pageKey,
                                    bool fromFile, const TLoggerReportView& view, bool detail)
{
    FLoggerPage = page;
    FLoggerPage.FitAddPoints();
    FPageKey = pageKey;
    FFromFile = fromFile;
    FRecords = view.Table ? view.Table->Records : TCheckRecords();
    FTemplateValues = view.TemplateValues;
    // One digital channel is enough to add the digital criteria. The type cells of the window's
    // table decide when there is one, compared with the text TxtD; otherwise the plan is asked, as
    // far as the page has points. The plan is not kept after this.
    bool digital = false;
    if (view.Table) {
        for (const TChanTableRow& row : view.Table->Rows)
            digital = digital || row.TrimmedCell(ctcType) == TxtD.text();
    } else {
        const std::size_t n = std::min(plan.Points.size(), page.Points.size());
        for (std::size_t i = 0; i < n; ++i)
            digital = digital || plan.Points[i].IsDigital();
    }
    ErorReportDSet.count = digital ? CheckCriterionCount : kAnalogueCriteria;
    // Stays at 0 until ErorReportDSetFirst sets it for the first criterion.
    ErorReportDset2.count = 0;
    FErrorRow = 0;
    return detail ? &NBErorReport : &NBErorReportND;
}

void TNBErorReport::ErorReportDSetFirst()
{
    FErrorRow = 0;
    // The unit is fixed once at the start of a pass, so all rows of it agree.
    FErrorUnit = ErrorUnitFor(FContext.levelUnit, FErrorUnit);
    // With a counter of 5 and 3 listed records the row still says 5 errors, and 3 detail rows
    // follow.
    ErorReportDset2.count = std::min(ErrorCount(FRecords, FErrorRow), ErrorDetailRows(FRecords, FErrorRow));
}

void TNBErorReport::ErorReportDSetNext()
{
    ++FErrorRow;
    // The step after the last criterion can leave FErrorRow out of range, where
    // NBErorReportGetValue answers with null texts.
    if (FErrorRow < CheckCriterionCount)
        ErorReportDset2.count = std::min(ErrorCount(FRecords, FErrorRow), ErrorDetailRows(FRecords, FErrorRow));
    else
        ErorReportDset2.count = 0;
}

QString TNBErorReport::NBErorReportGetValue(const QString& varName) const
{
    if (!validCriterion(FErrorRow))
        return QString();
    if (varName == QLatin1String("TypeEror"))
        return ErrorTypeText(FErrorRow);
    if (varName == QLatin1String("NEror"))
        return QString::number(ErrorCount(FRecords, FErrorRow));
    if (varName == QLatin1String("ConstValue"))
        return ErrorLimitText(FLoggerPage.Template, FTemplateValues, FErrorRow, FErrorUnit, FContext.decimalSeparator);
    // The master fields are answered above, since they need no detail row. From here the row is
    // built anew for each field asked, and a recNo past the rows gives a null text.
    const auto d = ErrorDetail(FRecords, FErrorRow, ErorReportDset2.recNo, FErrorUnit, FContext.decimalSeparator);
    if (!d)
        return QString();
    if (varName == QLatin1String("Ch"))
        return d->Ch;
    if (varName == QLatin1String("Name"))
        return d->Name;
    if (varName == QLatin1String("Freq"))
        return d->Freq;
    if (varName == QLatin1String("Value"))
        return d->Value;
    if (varName == QLatin1String("Num"))
        return d->Num;
    return QString();
}

void TNBErorReport::NBErorReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo13")}, {QStringLiteral("Memo12")}, {QStringLiteral("Memo5")},
                                     true, false};
    if (o.kind != rpt::ObjectKind::Text)
        return;
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    // ValueP and NErors depend on FErrorRow, so their text changes from one criterion to the next
    // and cannot be fixed in the template.
    if (o.name == QLatin1String("Memo1"))
        o.text = ErrorReportTitle(FPageKey, FLoggerPage, FFromFile, FContext.deviceModel);
    else if (o.name == QLatin1String("NumP"))
        o.text = TxtNum.text();
    else if (o.name == QLatin1String("ChanalNum"))
        o.text = TxtChannel.text();
    else if (o.name == QLatin1String("NameP"))
        o.text = TxtName.text();
    else if (o.name == QLatin1String("FreqP"))
        o.text = TxtFrequencyMHz.text();
    else if (o.name == QLatin1String("ValueP"))
        o.text = ErrorValueHeading(FErrorRow, FErrorUnit);
    else if (o.name == QLatin1String("Memo4"))
        o.text = TranslateText("Number of errors");
    else if (o.name == QLatin1String("NErors"))
        o.text = ErrorCountWord(ErrorCount(FRecords, FErrorRow));
}
