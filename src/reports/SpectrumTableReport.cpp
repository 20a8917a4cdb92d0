/*
 * Builds two report templates, a table of spectrum levels and a list of markers, and supplies
 * their cells while they are laid out. Each constructor assembles the page once from bands and
 * memos, and the setters later change only the data and the row count. During layout the dataset's
 * record number picks the row, the value callback returns that row's cell, and the before-print
 * callback fills in headings and fonts by memo name. So FContext and the data must be set before a
 * layout begins, and a memo's name in the constructor must match the one tested in the callbacks.
 */
#include "reports/SpectrumTableReport.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ReportBuild.h"

namespace {

constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr double kPrintWidth = 175.0; // A4 less 25 + 10 mm

// The title bands both templates share: a bold title, then the TV system
// line (spectrum table only) and the sub-heading, each growing with its text.
rpt::Band titleBands(const char* titleMemo, const char* subMemo, bool tvs, double subPx)
{
    using namespace rptb;
    std::vector<rpt::Band> children;
    if (tvs) {
        children.push_back(TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, 6,
                                    Memo(QStringLiteral("TVS"), QRectF(kPrintWidth / 2, 0.5, kPrintWidth / 2, 5),
                                         Arial(13), Qt::AlignRight | Qt::AlignTop),
                                    TextFit::Grows));
    }
    children.push_back(TextBand(QStringLiteral("Child2"), rpt::BandKind::Child, 8,
                                Memo(QString::fromLatin1(subMemo), QRectF(0, 1, kPrintWidth, 5), Arial(subPx),
                                     Qt::AlignHCenter | Qt::AlignTop),
                                TextFit::Grows));
    // The heading and the sub-heading use the full print width, while the TV system line takes
    // only the right half, from 87.5 mm.
    const rpt::Object heading =
        Rounded(Memo(QString::fromLatin1(titleMemo), QRectF(0, 1, kPrintWidth, 8), Arial(16, true), kCentre));
    return WithChildren(TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 10, heading,
                                 TextFit::Grows),
                        std::move(children));
}

// The footer text takes 140 mm and the page number the remaining 35 mm, which together fill the
// print width. With rule set, the separator is a memo named Memo18; otherwise it is a plain line.
rpt::Band pageFooter(const char* footerMemo, const char* pageMemo, bool rule)
{
    using namespace rptb;
    return PageFooterBand(
        8, rule ? RuleMemo(QStringLiteral("Memo18"), kPrintWidth, Arial(13)) : Line(QRectF(0, 1, kPrintWidth, 0)),
        Memo(QString::fromLatin1(footerMemo), QRectF(0, 2, 140, 5), Arial(12), kCentre),
        Memo(QString::fromLatin1(pageMemo), QRectF(140, 2, kPrintWidth - 140, 5), Arial(12), kRight));
}

// The spectrum table: three columns of 58.3 mm.
constexpr double kFreqColumn = 58.3;
// Frequency and level take 54 mm of the 58.3 mm column, so 4.3 mm stay free as the gap to the next
// column. Three columns make 174.9 mm, just inside the print width.
constexpr double kFreqWidth = 27.0;
constexpr double kLevelWidth = 27.0;
constexpr double kFreqHeader = 8.5;
constexpr double kFreqRow = 4.0;

// The marker list: two columns of 87.5 mm.
constexpr double kLabelsColumn = 87.5;
constexpr double kNumWidth = 14.0;
constexpr double kLabelFreqWidth = 32.0;
constexpr double kLabelLevelWidth = 32.0;
constexpr double kLabelsHeader = 6.0;
constexpr double kLabelsRow = 5.0;

} // namespace

// Gives one cell as text. A null string means there is no such value, either because the index
// lies outside the stored points or because the field is unknown; the dataset callback turns that
// into an empty variant.
QString FreqTableFieldValue(const TSpectrumLevels& levels, int freqIndex, int attenuation, const QString& field,
                            QChar separator)
{
    // Frequency indexes step by 0.125 MHz from zero, so index 800 prints as 100.000.
    if (field == QLatin1String("FREQ"))
        return TextFormat::FormatFloat(QStringLiteral("0.000"), freqIndex * 0.125, separator);
    if (field == QLatin1String("LEVEL")) {
        // The levels array starts at kFreqIndexMin, not at index 0, so the index is shifted before
        // it is checked and used.
        const int k = freqIndex - Spectrum::kFreqIndexMin;
        if (k < 0 || k >= Spectrum::kPoints)
            return QString();
        // Levels are held in tenths and the attenuation in whole dB, hence the factor of ten: a
        // stored 653 with 20 dB gives 853, printed as 85.3. The sum is made in 64 bits, so a large
        // attenuation cannot overflow the multiplication.
        const long long tenths = static_cast<long long>(levels[static_cast<std::size_t>(k)]) + 10LL * attenuation;
        return TextFormat::FormatTenths(QStringLiteral("0.0"), static_cast<int>(tenths), separator);
    }
    return QString();
}

// ---------------------------------------------------------------- spectrum table

TFreqTableReport::TFreqTableReport()
{
    using namespace rptb;
    FreqTableReportDS.name = QStringLiteral("FreqTableReportDS");
    // The callbacks capture this, and the data band below keeps the dataset's address, so the
    // object must stay where it was constructed.
    FreqTableReportDS.onValue = [this](const QString& field) { return FreqTableReportGetValue(field); };

    FreqTableReport.name = QStringLiteral("FreqTableReport");
    FreqTableReport.onBeginDoc = [this] {
        FreqTableReport.decimalSeparator = FContext.decimalSeparator;
        // The rows take the common font here, once, not in each of their
        // up to 7161 instances.
        for (const char* cell : {"Memo7", "Memo4"}) {
            // The cells are found by name, so renaming Memo7 or Memo4 below would leave them
            // without the common font, as the before-print handler skips cells that have a field.
            if (rpt::Object* o = FreqTableReport.find(QString::fromLatin1(cell)))
                SetReportFont(*o, FContext);
        }
    };
    FreqTableReport.onBeforePrint = [this](rpt::Object& o) { FreqTableReportBeforePrint(o); };

    rpt::Page page = MakePage(rpt::A4Portrait, 25, 10, 10, 20);
    page.columns = 3;
    page.columnWidth = kFreqColumn;
    page.bands.push_back(titleBands("RoundRect1", "Memo1", true, 11));

    rpt::Band data = MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, kFreqRow);
    data.dataset = &FreqTableReportDS;
    rpt::Band header = MakeBand(QStringLiteral("Header1"), rpt::BandKind::Header, kFreqHeader);
    // Both flags are needed, as the rows run through three columns on a page and each column needs
    // its own headings.
    header.reprintOnNewPage = true;
    header.reprintOnNewColumn = true;
    rpt::Object freqHeading = Memo(QStringLiteral("Memo3"), QRectF(0, 0, kFreqWidth, kFreqHeader), Arial(12, true),
                                   kCentre);
    freqHeading.frame.setAll(true);
    freqHeading.shrinkToFit = true;
    // Copied after the frame and shrink settings are made, so that both headings look alike; only
    // the name and the place differ.
    rpt::Object levelHeading = freqHeading;
    levelHeading.name = QStringLiteral("Memo6");
    levelHeading.rect = QRectF(kFreqWidth, 0, kLevelWidth, kFreqHeader);
    header.objects.push_back(freqHeading);
    header.objects.push_back(levelHeading);
    // The cell is 4 mm narrower than its heading, and the level cell 6 mm, so the right-aligned
    // digits end short of the column's edge.
    rpt::Object freq = Memo(QStringLiteral("Memo7"), QRectF(0, 0, kFreqWidth - 4, kFreqRow), Arial(12), kRight);
    freq.field = QStringLiteral("FREQ");
    freq.format = QStringLiteral("%3.3f");
    freq.wordWrap = false;
    rpt::Object level = Memo(QStringLiteral("Memo4"), QRectF(kFreqWidth, 0, kLevelWidth - 6, kFreqRow), Arial(12),
                             kRight);
    level.field = QStringLiteral("LEVEL");
    level.format = QStringLiteral("%2.1f");
    level.wordWrap = false;
    data.objects.push_back(freq);
    data.objects.push_back(level);
    // Bands are added by value, so the header must be complete before it joins the data band, and
    // the data band before it joins the page.
    data.bands.push_back(header);
    page.bands.push_back(data);
    page.bands.push_back(pageFooter("Memo8", "Memo9", false));
    FreqTableReport.pages.push_back(page);
}

// Keeps only the pointer: the levels must stay valid until the layout is done. Both bounds are
// included, so 800 to 808 gives nine rows, 100.000 to 101.000 MHz. Null levels or reversed bounds
// give no rows.
void TFreqTableReport::SetSpectrum(const TSpectrumLevels* levels, int freqMin, int freqMax, int attenuation)
{
    FLevels = levels;
    FFreqMin = freqMin;
    FFreqMax = freqMax;
    FLevelOffset = attenuation;
    FreqTableReportDS.count = levels && freqMax >= freqMin ? freqMax - freqMin + 1 : 0;
}

QVariant TFreqTableReport::FreqTableReportGetValue(const QString& varName) const
{
    if (!FLevels)
        return QVariant();
    const int r = FreqTableReportDS.recNo;
    if (r < 0 || r >= FreqTableReportDS.count)
        return QVariant();
    // Row 0 is the lower bound of the range, and each further row is the next frequency index.
    const QString text = FreqTableFieldValue(*FLevels, FFreqMin + r, FLevelOffset, varName, FContext.decimalSeparator);
    if (text.isNull())
        return QVariant();
    return text;
}

void TFreqTableReport::FreqTableReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{
        {QStringLiteral("Memo1")}, {QStringLiteral("Memo8")}, {QStringLiteral("Memo9")}, true, false};
    // The rows' cells have their font already (begin-document).
    if (o.kind != rpt::ObjectKind::Text || !o.field.isEmpty())
        return;
    // The font is set before the common memos are handled, because that step returns early for
    // them.
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    const QChar sep = FContext.decimalSeparator;
    // The title is in two lines, the second being the range itself: bounds 800 and 808 print as
    // 100.000-101.000 and the unit.
    if (o.name == QLatin1String("RoundRect1")) {
        o.text = TranslateText("The table of levels in frequency range:") + QStringLiteral("\n ")
                 + TextFormat::FormatFloat(QStringLiteral("0.000"), FFreqMin * 0.125, sep) + u'-'
                 + TextFormat::FormatFloat(QStringLiteral("0.000"), FFreqMax * 0.125, sep) + u' ' + TxtMHz.text();
    } else if (o.name == QLatin1String("Memo3")) {
        o.text = TranslateText("Frequency, MHz");
    } else if (o.name == QLatin1String("Memo6")) {
        o.text = ReportLevelHeading(FContext.levelUnit);
    }
}

// ---------------------------------------------------------------- marker list

TLabelsReport::TLabelsReport()
{
    using namespace rptb;
    LabelsReportDSet.name = QStringLiteral("LabelsReportDSet");
    LabelsReportDSet.onValue = [this](const QString& field) { return LabelsReportGetValue(field); };

    LabelsReport.name = QStringLiteral("LabelsReport");
    LabelsReport.onBeforePrint = [this](rpt::Object& o) { LabelsReportBeforePrint(o); };

    rpt::Page page = MakePage(rpt::A4Portrait, 25, 10, 10, 20);
    page.columns = 2;
    page.columnWidth = kLabelsColumn;
    page.bands.push_back(titleBands("RoundRect1", "Memo5", false, 11));

    rpt::Band data = MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, kLabelsRow);
    data.keepTogether = true;
    data.dataset = &LabelsReportDSet;
    // No rows: the headings alone.
    data.printHeaderIfEmpty = true;
    rpt::Band header = MakeBand(QStringLiteral("Header1"), rpt::BandKind::Header, kLabelsHeader);
    // Only the page flag is set here, unlike the spectrum table's header, which also sets the
    // column flag.
    header.reprintOnNewPage = true;
    // One row describes both the heading and the cell beneath it, which keeps their edges aligned.
    // The columns start at 0, 14 and 46 mm and end at 78 mm, leaving 9.5 mm of the 87.5 mm column
    // free.
    const struct {
        const char* heading;
        const char* cell;
        const char* field;
        double left;
        double width;
    } columns[] = {
        {"Memo7", "Memo3", "N", 0, kNumWidth},
        {"Memo1", "Memo4", "FREQ", kNumWidth, kLabelFreqWidth},
        {"Memo2", "Memo6", "LEVEL", kNumWidth + kLabelFreqWidth, kLabelLevelWidth},
    };
    for (const auto& c : columns) {
        rpt::Object h = Memo(QString::fromLatin1(c.heading), QRectF(c.left, 0, c.width, kLabelsHeader), Tahoma(12),
                             kCentre);
        h.frame.setAll(true);
        h.shrinkToFit = true;
        header.objects.push_back(h);
        rpt::Object d = Memo(QString::fromLatin1(c.cell), QRectF(c.left, 0, c.width, kLabelsRow), Tahoma(12), kCentre);
        d.field = QString::fromLatin1(c.field);
        d.frame.setAll(true);
        d.wordWrap = false;
        d.shrinkToFit = true;
        data.objects.push_back(d);
    }
    data.bands.push_back(header);
    page.bands.push_back(data);
    page.bands.push_back(pageFooter("Memo12", "Memo15", true));
    LabelsReport.pages.push_back(page);
}

// The report owns its rows, so the list they came from may change afterwards. The dataset's count
// must follow the vector, since it decides how many rows are laid out.
void TLabelsReport::SetMarkers(std::vector<TMarkerRow> rows)
{
    FMarkers = std::move(rows);
    LabelsReportDSet.count = static_cast<int>(FMarkers.size());
}

QVariant TLabelsReport::LabelsReportGetValue(const QString& varName) const
{
    const int r = LabelsReportDSet.recNo;
    if (r < 0 || r >= static_cast<int>(FMarkers.size()))
        return QVariant();
    const TMarkerRow& row = FMarkers[static_cast<std::size_t>(r)];
    if (varName == QLatin1String("N"))
        return row.N;
    if (varName == QLatin1String("FREQ"))
        return row.Freq;
    if (varName == QLatin1String("LEVEL"))
        return row.Level;
    return QVariant();
}

// Sets the font of the data cells too, as this report has no begin-document handler to do it once.
// Memo names count only within their own template: Memo1 is the sub-heading in the spectrum table
// but the frequency heading here. Cells with a field match none of the names below and keep their
// text.
void TLabelsReport::LabelsReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo5")}, {QStringLiteral("Memo12")}, {QStringLiteral("Memo15")}};
    if (o.kind != rpt::ObjectKind::Text)
        return;
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    if (o.name == QLatin1String("Memo7"))
        o.text = TranslateText("Num.");
    else if (o.name == QLatin1String("Memo1"))
        o.text = TranslateText("Frequency, MHz");
    else if (o.name == QLatin1String("Memo2"))
        o.text = ReportLevelHeading(FContext.levelUnit);
    else if (o.name == QLatin1String("RoundRect1"))
        o.text = TranslateText("Frequency markers title");
}
