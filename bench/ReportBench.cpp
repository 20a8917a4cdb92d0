// The spectrum level table as a report: 7161 rows (every 1/8 MHz from 5 to
// 900 MHz, levels of the emulator's spectrum) laid out by the report layer in
// three newspaper columns and written to PDF, beside QTextDocument printing
// the same rows as an HTML table to PDF. Both run in every round, one after
// the other; the counters give both times and the ratio of ours to
// QTextDocument (goal: 1 or less). The parts benchmark splits ours into the
// layout and the PDF writing. The export benchmark writes the laid-out table
// as RTF, CSV and Excel beside the PDF of the same pages, each round both,
// and gives the ratio of the export to the PDF (goal: 1 or less).
#include "platform/TextFormat.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"

#ifdef TARVEL_BENCH_EMULATOR
#include "RqScan.h"
#endif

#include <QElapsedTimer>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Indices count steps of 1/8 MHz, and both ends belong to the table, so the loop over them gives
// 7200 - 40 + 1 = 7161 rows.
constexpr int kFirst = 40;  // 5 MHz
constexpr int kLast = 7200; // 900 MHz

// The cells are kept as finished text: number formatting happens before any timed loop, and both
// sides of a comparison print identical strings.
struct Row {
    QString freq;
    QString level;
};

// Without the emulator the levels come from a fixed formula, so every run gets the same rows.
// Index 40 gives 130 + 1480 % 600 = 410, and the values stay within 130 to 729.
std::vector<Row> spectrumRows()
{
    std::vector<Row> rows;
    rows.reserve(kLast - kFirst + 1);
#ifdef TARVEL_BENCH_EMULATOR
    const std::vector<emu::ScanChannel> channels = emu::ScanResponder::defaultChannels();
#endif
    for (int f = kFirst; f <= kLast; ++f) {
#ifdef TARVEL_BENCH_EMULATOR
        const int level = emu::ScanResponder::spectrumAt(channels, f, 0);
#else
        const int level = 130 + (f * 37) % 600;
#endif
        // The division must be by 8.0: index 41 is 5.125 MHz, while an integer division would give
        // eight neighbouring rows the same frequency. A step of 0.125 needs the three decimals of
        // the format.
        rows.push_back({TextFormat::FormatFloat(QStringLiteral("0.000"), f / 8.0, u'.'),
                        TextFormat::FormatTenths(QStringLiteral("0.0"), level, u'.')});
    }
    return rows;
}

// Starts a text object with the settings shared by the whole table: rect is in millimetres within
// its band, pt is the font size in points. The caller then sets either a fixed text or a dataset
// field, and a frame where one is wanted.
rpt::Object memo(const char* name, QRectF rect, double pt, Qt::Alignment align)
{
    rpt::Object o;
    o.name = QString::fromLatin1(name);
    o.rect = rect;
    o.font = QFont(QStringLiteral("DejaVu Sans"));
    o.font.setPointSizeF(pt);
    o.align = align;
    // Without wrapping a cell keeps to one line, which suits the fixed row height of 4 mm.
    o.wordWrap = false;
    return o;
}

// The spectrum table's shape: A4 portrait, three columns of 58.3 mm, the
// title block, a header on every page and column, rows of 4 mm.
struct SpectrumTable {
    // Builds the whole template around its own dataset. The value callback captures this and the
    // data band stores the address of the member dataset, so the object has to stay where it was
    // built: a copy would still refer to the first one. It must also be alive whenever the report
    // is prepared.
    explicit SpectrumTable(const std::vector<Row>& rows) : data(rows)
    {
        dataset.name = QStringLiteral("FreqTableDataset");
        dataset.count = int(data.size());
        // Answers for the record that recNo points at, so recNo has to lie between 0 and count -
        // 1; there is no range check. Any field name other than FREQ yields the level.
        dataset.onValue = [this](const QString& field) -> QVariant {
            const Row& r = data[std::size_t(dataset.recNo)];
            return field == QLatin1String("FREQ") ? r.freq : r.level;
        };
        rpt::Page page;
        // A4 is 210 mm wide, so margins of 25 and 10 leave 175 mm. The title objects span exactly
        // that, and three columns of 58.3 mm take 174.9 mm of it.
        page.marginLeft = 25;
        page.marginRight = 10;
        page.marginTop = 10;
        page.marginBottom = 20;
        page.columns = 3;
        page.columnWidth = 58.3;
        const Qt::Alignment centre = Qt::AlignCenter;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        rpt::Band title;
        title.name = QStringLiteral("ReportTitle1");
        title.kind = rpt::BandKind::ReportTitle;
        title.height = 22;
        rpt::Object heading = memo("RoundRect1", {0, 1, 175, 8}, 12, centre);
        heading.text = QStringLiteral("Spectrum levels");
        heading.frame.rounded = true;
        title.objects.push_back(heading);
        rpt::Object tvs = memo("TVS", {0, 10, 175, 5}, 8, centre);
        tvs.text = QStringLiteral("TV System: 'B/G'");
        title.objects.push_back(tvs);
        rpt::Object sub = memo("Memo1", {0, 15, 175, 6}, 8, centre);
        sub.text = QStringLiteral("Head end 3");
        title.objects.push_back(sub);
        // The band goes in by value, so it has to be complete at this point. The same holds
        // further down: the header must be finished before it joins the data band, and the data
        // band before it joins the page.
        page.bands.push_back(title);

        rpt::Band master;
        master.name = QStringLiteral("MasterData1");
        master.kind = rpt::BandKind::MasterData;
        master.height = 4;
        master.dataset = &dataset;
        // Frequency and level take 25 mm each, which leaves 8.3 mm of the 58.3 mm column empty as
        // the gap to the next one. The header cells use the same offsets and widths to stand above
        // their values.
        rpt::Object f = memo("Memo7", {0, 0, 25, 4}, 8, right);
        f.field = QStringLiteral("FREQ");
        rpt::Object l = memo("Memo4", {25, 0, 25, 4}, 8, right);
        l.field = QStringLiteral("LEVEL");
        master.objects = {f, l};
        rpt::Band header;
        header.name = QStringLiteral("Header1");
        header.kind = rpt::BandKind::Header;
        header.height = 6;
        header.reprintOnNewPage = true;
        header.reprintOnNewColumn = true;
        rpt::Object h1 = memo("Memo3", {0, 0, 25, 6}, 8, centre);
        h1.text = QStringLiteral("Frequency, MHz");
        h1.frame.setAll(true);
        rpt::Object h2 = memo("Memo6", {25, 0, 25, 6}, 8, centre);
        h2.text = QStringLiteral("Level, dBµV");
        h2.frame.setAll(true);
        header.objects = {h1, h2};
        // The header is nested in the data band instead of being a band of the page, which ties it
        // to the rows it heads.
        master.bands.push_back(header);
        page.bands.push_back(master);

        rpt::Band footer;
        footer.name = QStringLiteral("PageFooter1");
        footer.kind = rpt::BandKind::PageFooter;
        footer.height = 8;
        // The two footer objects share the full width: 130 + 45 = 175 mm.
        rpt::Object line = memo("Memo8", {0, 1, 130, 6}, 8, Qt::AlignLeft | Qt::AlignVCenter);
        line.text = QStringLiteral("Tarvel    Device: RQ311 1234/5678   05.03.24 14:07:09");
        rpt::Object number = memo("Memo9", {130, 1, 45, 6}, 8, right);
        number.text = QStringLiteral("Page [PAGE#]");
        footer.objects = {line, number};
        page.bands.push_back(footer);
        report.name = QStringLiteral("FreqTableReport");
        report.pages.push_back(page);
    }
    // Only a reference: the caller's rows must outlive the table, so a temporary vector must not
    // be passed in.
    const std::vector<Row>& data;
    rpt::DataSet dataset;
    rpt::Report report;
};

// Puts the same heading lines and rows into one HTML string. Texts are inserted without escaping,
// so cells must not contain characters such as < or &.
QString htmlTable(const std::vector<Row>& rows)
{
    QString html;
    // The markup of a row is 55 characters, so 64 leaves 9 for its two texts. This is only an
    // estimate; the string grows if rows are longer.
    html.reserve(int(rows.size()) * 64);
    // QTextDocument repeats a thead on each page a table runs over, the counterpart of our
    // reprinted header.
    html += QStringLiteral("<h3 align=\"center\">Spectrum levels</h3><p align=\"center\">TV System: 'B/G'<br>"
                           "Head end 3</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"1\">"
                           "<thead><tr><th>Frequency, MHz</th><th>Level, dBµV</th></tr></thead>");
    for (const Row& r : rows)
        html += QStringLiteral("<tr><td align=\"right\">") + r.freq + QStringLiteral("</td><td align=\"right\">")
                + r.level + QStringLiteral("</td></tr>");
    html += QStringLiteral("</table>");
    return html;
}

bool printHtml(const QString& html, const QString& file)
{
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // QMarginsF takes left, top, right, bottom, so these are the same margins as in SpectrumTable.
    // The font below is likewise that of our cells, at 8 points.
    writer.setPageMargins(QMarginsF(25, 10, 10, 20), QPageLayout::Millimeter);
    QTextDocument doc;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8);
    doc.setDefaultFont(f);
    doc.setHtml(html);
    doc.print(&writer);
    return doc.pageCount() > 0;
}

void BM_SpectrumTableReportPdf_vs_QTextDocument(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::vector<Row> rows = spectrumRows();
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("qtextdocument.pdf"));
    qint64 oursNs = 0;
    qint64 refNs = 0;
    qint64 rounds = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            // The inner block ends before the clock is read, so freeing the template and the
            // prepared pages counts as our time, just as printHtml frees its document within its
            // own call.
            SpectrumTable table(rows);
            const rpt::PreparedReport prepared = rpt::Prepare(table.report);
            pages = prepared.pageCount();
            // WritePdf returns an error text; empty means success.
            if (!rpt::WritePdf(prepared, ours).isEmpty()) {
                state.SkipWithError("the report could not be written");
                return;
            }
        }
        oursNs += t.nsecsElapsed();
        t.restart();
        // The HTML is made in the round too: it is QTextDocument's input as
        // the template and dataset are ours.
        if (!printHtml(htmlTable(rows), theirs)) {
            state.SkipWithError("QTextDocument printed nothing");
            return;
        }
        refNs += t.nsecsElapsed();
        ++rounds;
    }
    // Guards the divisions below when no round was completed.
    if (rounds == 0)
        return;
    state.counters["rows"] = double(rows.size());
    state.counters["pages"] = pages;
    // Nanoseconds to mean milliseconds: 600,000,000 ns over 3 rounds gives 200.
    state.counters["ours_ms"] = double(oursNs) / double(rounds) / 1e6;
    state.counters["qtextdocument_ms"] = double(refNs) / double(rounds) / 1e6;
    // Goal: 1 or less.
    state.counters["ours/qtextdocument"] = double(oursNs) / double(refNs);
}
// The time the benchmark library itself reports covers both writers together; the counters tell
// them apart.
BENCHMARK(BM_SpectrumTableReportPdf_vs_QTextDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument 0 times the layout, argument 1 the PDF writing. The PDF case reuses pages laid out
// before the loop, so no layout time gets into it.
void BM_SpectrumTableReportParts(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::vector<Row> rows = spectrumRows();
    SpectrumTable table(rows);
    const rpt::PreparedReport prepared = rpt::Prepare(table.report);
    const QString file = dir.filePath(QStringLiteral("ours.pdf"));
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(rpt::Prepare(table.report).pageCount());
        else
            benchmark::DoNotOptimize(rpt::WritePdf(prepared, file).isEmpty());
    }
    state.SetLabel(state.range(0) == 0 ? "layout" : "pdf");
}
BENCHMARK(BM_SpectrumTableReportParts)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The export of the shown spectrum table, as the report window's "save"
// writes it, beside the PDF writer on the same laid-out pages.
void BM_SpectrumTableExport_vs_Pdf(benchmark::State& state)
{
    // Both arrays are indexed by the benchmark argument and must keep the same order. A further
    // format needs an entry in each and a higher upper end in DenseRange, which includes both its
    // ends.
    static const char* const names[] = {"rtf", "csv", "xlsx"};
    static const rpt::ExportFormat formats[] = {rpt::ExportFormat::Rtf, rpt::ExportFormat::Csv,
                                                rpt::ExportFormat::Xlsx};
    const int which = int(state.range(0));
    QTemporaryDir dir;
    const std::vector<Row> rows = spectrumRows();
    SpectrumTable table(rows);
    // Laid out once, outside the timing: both writers get the same finished pages, and the ratio
    // compares writing alone.
    const rpt::PreparedReport prepared = rpt::Prepare(table.report);
    const QString file = dir.filePath(QStringLiteral("export.") + QString::fromLatin1(names[which]));
    const QString pdf = dir.filePath(QStringLiteral("baseline.pdf"));
    rpt::ExportInfo info;
    info.creator = QStringLiteral("Tarvel");
    qint64 exportNs = 0;
    qint64 pdfNs = 0;
    qint64 rounds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!rpt::ExportReport(prepared, formats[which], file, info).isEmpty()) {
            state.SkipWithError("the export could not be written");
            return;
        }
        exportNs += t.nsecsElapsed();
        t.restart();
        // The PDF is written again in each round instead of being timed once, so that a slow spell
        // of the machine tends to affect both sums.
        if (!rpt::WritePdf(prepared, pdf).isEmpty()) {
            state.SkipWithError("the PDF could not be written");
            return;
        }
        pdfNs += t.nsecsElapsed();
        ++rounds;
    }
    if (rounds == 0)
        return;
    state.SetLabel(names[which]);
    state.counters["pages"] = prepared.pageCount();
    state.counters["export_ms"] = double(exportNs) / double(rounds) / 1e6;
    state.counters["pdf_ms"] = double(pdfNs) / double(rounds) / 1e6;
    // Goal: 1 or less.
    state.counters["export/pdf"] = double(exportNs) / double(pdfNs);
}
BENCHMARK(BM_SpectrumTableExport_vs_Pdf)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
