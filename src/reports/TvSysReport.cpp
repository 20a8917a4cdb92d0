/*
 * Builds the table report of a single TV system and supplies its rows while it is laid out. The
 * constructor makes the page template from kColumns, and the same array later serves to find the
 * headings by object name. SetSystem chooses the system and the row count; during a run the begin
 * handler resets the channel cursor, the dataset's next handler advances it, and the value handler
 * turns the channel under it into text through TVSysFieldValue. FContext supplies the font and the
 * decimal separator, and both are read at run time.
 */
#include "reports/TvSysReport.h"

#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "reports/ReportDesign.h"

// Shift and mask also agree below zero: -3 gives -1 + 5 * 0.125 = -0.375, just as 389 gives 48 + 5
// * 0.125 = 48.625.
double EighthsToMHz(int x)
{
    return (x >> 3) + (x & 7) * 0.125;
}

QString TVSysFieldValue(const TTvSysInfo& system, const TSysChannel& channel, const QString& field,
                        QChar decimalSeparator)
{
    // Three decimals show every 1/8 MHz step exactly, since the smallest fraction is 0.125.
    const auto mhz = [decimalSeparator](double v) {
        return TextFormat::FormatFloat(QStringLiteral("0.000"), v, decimalSeparator);
    };
    const double carrier = EighthsToMHz(channel.Freq);
    if (field == QLatin1String("COMMENT"))
        return channel.nameText().trimmed();
    if (field == QLatin1String("FREQ"))
        return mhz(carrier);
    if (field == QLatin1String("FBAND")) {
        // The vision carrier lies 1.25 MHz above the channel's lower edge.
        const double lower = carrier - 1.25;
        // With Freq 386 (48.25 MHz) and Band 64 (8 MHz) the lower edge is 47, so the text is
        // "47.000 - 55.000".
        return mhz(lower) + QStringLiteral(" - ") + mhz(lower + EighthsToMHz(channel.Band));
    }
    if (field == QLatin1String("WIDTH"))
        return mhz(EighthsToMHz(channel.Band));
    // The offset belongs to the system, not the channel, so each row prints the same value.
    if (field == QLatin1String("SHIFT"))
        return mhz(EighthsToMHz(system.AudioShift));
    // A null string marks an unknown field; TVSysReportGetValue tests for it with isNull.
    return QString();
}

namespace {

using ReportDesign::Memo;
using rptb::Line;

// One entry describes two objects: the heading cell, as wide as the column, and the data cell
// below it. dataWidth is smaller than width, so right-aligned text stops short of the next
// vertical line.
struct Column {
    const char* heading;
    const char* headingText;
    const char* data;
    const char* field;
    double left;
    double width;
    double dataWidth;
    const char* format;
};

// Columns of the table, mm from the left margin.
constexpr Column kColumns[] = {
    {"Memo7", "Channel", "Memo120", "COMMENT", 0, 25.1, 22.1, ""},
    {"Memo2", "F signal, MHz", "Memo1", "FREQ", 25.1, 33.5, 27.8, ""},
    {"Memo10", "Strip", "Memo140", "FBAND", 58.7, 38.6, 36.0, ""},
    {"Memo11", "Channel width, MHz", "Memo16", "WIDTH", 97.2, 38.9, 27.8, "%3.3f"},
    {"Memo13", "Audio carrier, MHz", "Memo17", "SHIFT", 136.1, 38.9, 28.0, "%3.3f"},
};
// Must stay equal to the end of the last column, 136.1 + 38.9, because the closing lines of each
// row are drawn from it.
constexpr double kTableWidth = 175.0;
constexpr double kRowHeight = 5.0;
constexpr double kHeaderHeight = 9.0;

} // namespace

// The handlers capture this and the data band points at the member dataset, so the object has to
// stay where it was constructed.
TTVSysReport::TTVSysReport()
{
    TVSysDataset.name = QStringLiteral("TVSysDataset");
    TVSysDataset.onNext = [this] { TVSysDatasetNext(); };
    TVSysDataset.onValue = [this](const QString& field) { return TVSysReportGetValue(field); };

    TVSysReport.name = QStringLiteral("TVSysReport");
    TVSysReport.onBeginDoc = [this] { TVSysReportBeginDoc(); };
    TVSysReport.onBeforePrint = [this](rpt::Object& o) { TVSysReportBeforePrint(o); };

    rpt::Page page = rptb::MakePage(rpt::A4Portrait, 25, 10, 10, 20);
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    page.bands.push_back(rptb::WithChildren(
        rptb::TextBand(QStringLiteral("ReportTitle1"), rpt::BandKind::ReportTitle, 12,
                       rptb::Rounded(Memo("RoundRect1", QRectF(0, 1, kTableWidth, 9), 16, centred, true)),
                       rptb::TextFit::OneLine),
        {rptb::TextBand(QStringLiteral("Child1"), rpt::BandKind::Child, 10.8,
                        Memo("Memo5", QRectF(0, 0.5, kTableWidth, 9.8), 11, Qt::AlignHCenter | Qt::AlignTop),
                        rptb::TextFit::Grows)}));

    rpt::Band header = rptb::MakeBand(QStringLiteral("Header1"), rpt::BandKind::Header, kHeaderHeight);
    // A table that runs over several pages repeats its headings on each.
    header.reprintOnNewPage = true;
    rpt::Band data = rptb::MakeBand(QStringLiteral("MasterData1"), rpt::BandKind::MasterData, kRowHeight);
    data.keepTogether = true;
    data.dataset = &TVSysDataset;
    for (const Column& c : kColumns) {
        rpt::Object h = Memo(c.heading, QRectF(c.left, 0, c.width, kHeaderHeight), 13, centred);
        h.text = QString::fromLatin1(c.headingText);
        h.frame.setAll(true);
        header.objects.push_back(h);
        rpt::Object d = Memo(c.data, QRectF(c.left, 0, c.dataWidth, kRowHeight), 13,
                             Qt::AlignRight | Qt::AlignVCenter);
        d.field = QString::fromLatin1(c.field);
        d.format = QString::fromLatin1(c.format);
        // The row height is fixed at 5 mm, so a long text must not wrap onto a second line.
        d.wordWrap = false;
        data.objects.push_back(d);
        // Each column draws only its left border; the two lines after the loop close the row on
        // the right and at the bottom.
        data.objects.push_back(Line(QRectF(c.left, 0, 0, kRowHeight)));
    }
    data.objects.push_back(Line(QRectF(kTableWidth, 0, 0, kRowHeight)));
    data.objects.push_back(Line(QRectF(0, kRowHeight, kTableWidth, 0)));
    // The band is added as a copy, so the loop has to fill the header first.
    data.bands.push_back(header);
    data.bands.push_back(rptb::MakeBand(QStringLiteral("Footer1"), rpt::BandKind::Footer, 1));
    page.bands.push_back(data);

    rpt::Object rule = Memo("Memo18", QRectF(0, 0, kTableWidth, 1), 13, Qt::AlignLeft | Qt::AlignTop);
    rule.frame.bottom = true;
    page.bands.push_back(rptb::PageFooterBand(
        9, rule, Memo("Memo12", QRectF(0, 2, 130, 5), 13, Qt::AlignLeft | Qt::AlignVCenter),
        Memo("Memo15", QRectF(130, 2, kTableWidth - 130, 5), 13, Qt::AlignRight | Qt::AlignVCenter)));

    TVSysReport.pages.push_back(page);
}

// The row count is taken here, so call this again if the system's channel list changes. Null gives
// an empty table. The system must live until the report is built.
void TTVSysReport::SetSystem(const TTvSysInfo* system)
{
    FTvSystem = system;
    TVSysDataset.count = system ? static_cast<int>(system->Channels.size()) : 0;
    FTvChannelCursor = 0;
}

void TTVSysReport::TVSysReportBeginDoc()
{
    TVSysReport.decimalSeparator = FContext.decimalSeparator;
    // Without the reset a second run would go on from where the first one left the cursor.
    if (FTvSystem)
        FTvChannelCursor = 0;
}

void TTVSysReport::TVSysDatasetNext()
{
    ++FTvChannelCursor;
}

QVariant TTVSysReport::TVSysReportGetValue(const QString& varName) const
{
    // Guards the index below: the cursor can stand past the last channel once the next handler has
    // run for every row.
    if (!FTvSystem || FTvChannelCursor < 0 || FTvChannelCursor >= static_cast<int>(FTvSystem->Channels.size()))
        return QVariant();
    const QString text = TVSysFieldValue(*FTvSystem, FTvSystem->Channels[static_cast<std::size_t>(FTvChannelCursor)],
                                         varName, FContext.decimalSeparator);
    if (text.isNull())
        return QVariant();
    return text;
}

void TTVSysReport::TVSysReportBeforePrint(rpt::Object& o)
{
    static const TCommonMemos common{{QStringLiteral("Memo5")}, {QStringLiteral("Memo12")}, {QStringLiteral("Memo15")}};
    if (o.kind != rpt::ObjectKind::Text)
        return;
    // The font is set before the early returns below, so every text object gets it, including the
    // data cells that nothing else here changes.
    SetReportFont(o, FContext);
    if (ApplyCommonMemo(o, common, FContext))
        return;
    for (const Column& c : kColumns) {
        if (o.name == QLatin1String(c.heading)) {
            // Headings are translated as they print, not in the constructor, so they follow the
            // language in force at that moment.
            o.text = TranslateText(c.headingText);
            return;
        }
    }
    if (o.name == QLatin1String("RoundRect1")) {
        const QString name = FTvSystem ? FTvSystem->nameText().trimmed() : QString();
        // The opening apostrophe is part of the text looked up for translation, and only the
        // closing one is added here. Without a system the name between them is empty.
        o.text = TranslateText("TV system: '") + name + u'\'';
    }
}
