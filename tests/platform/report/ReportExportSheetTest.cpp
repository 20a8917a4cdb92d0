// The text writers as an office program takes their files: the columns of
// a table without the spacers its title and footer would add, names without
// their padding, signed numbers, the report's lines as cell and paragraph
// borders, the page setup of the sheet and the sections of the RTF file,
// and the document information of the PDF file; each file read back.
#include "common/PdfRead.h"
#include "common/RtfRead.h"
#include "common/TestSupport.h"
#include "common/XlsxRead.h"
#include "platform/AnsiCodec.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace rpt;

LaidItem text(BandKind band, QRectF rect, const char* value, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    LaidItem i;
    i.bandKind = band;
    i.object.rect = rect;
    i.object.text = QString::fromUtf8(value);
    i.object.font = QFont(QStringLiteral("DejaVu Sans"));
    i.object.font.setPointSizeF(9);
    i.object.align = align;
    return i;
}

LaidItem line(BandKind band, QRectF rect, double width = 1, QColor color = Qt::black)
{
    LaidItem i;
    i.bandKind = band;
    i.object.kind = ObjectKind::Line;
    i.object.rect = rect;
    i.object.frame.width = width;
    i.object.frame.color = color;
    return i;
}

PreparedReport onePage(std::vector<LaidItem> items, QSizeF paper = A4Portrait)
{
    PreparedReport r;
    r.name = QStringLiteral("Sheet");
    LaidPage page;
    page.paper = paper;
    page.items = std::move(items);
    r.pages.push_back(std::move(page));
    return r;
}

ExportInfo info()
{
    ExportInfo i;
    i.title = QStringLiteral("Plan 7");
    i.author = QStringLiteral("Tarvel");
    i.subject = QStringLiteral("ZOKTEV, Tarvel");
    i.creator = QStringLiteral("Tarvel");
    return i;
}

testsupport::XlsxSheet sheetOf(const PreparedReport& r)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("sheet.xlsx"));
    EXPECT_EQ(WriteXlsx(r, file, info()), QString());
    return testsupport::ReadXlsx(testsupport::readFile(file));
}

// A plan-like table: a title, a TV system line that starts inside the
// second column, framed headings, rows of a padded name, a signed offset
// and a level, and a page footer that starts inside the first column.
PreparedReport mixedColumns()
{
    std::vector<LaidItem> items = {
        text(BandKind::ReportTitle, {10, 10, 190, 8}, "Plan 7"),
        text(BandKind::Child, {50, 20, 150, 5}, "TV System: 'B/G'", Qt::AlignRight | Qt::AlignVCenter),
    };
    const char* headings[] = {"Name", "dF, MHz", "Level"};
    for (int c = 0; c < 3; ++c) {
        LaidItem h = text(BandKind::Header, {10 + 30.0 * c, 30, 30, 6}, headings[c]);
        h.object.frame.setAll(true);
        items.push_back(h);
    }
    const char* rows[][3] = {{"   K21", "+0.500", "-12.5"}, {"    K22", "-0.500", "0.0"}, {"K23", "-0.000", "12"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            items.push_back(text(BandKind::MasterData, {10 + 30.0 * c, 36 + 5.0 * r, 30, 5}, rows[r][c],
                                 Qt::AlignRight | Qt::AlignVCenter));
    }
    items.push_back(text(BandKind::PageFooter, {25, 280, 100, 5}, "Device: RQ311"));
    items.push_back(text(BandKind::PageFooter, {160, 280, 30, 5}, "Page 1", Qt::AlignRight | Qt::AlignVCenter));
    return onePage(items);
}

TEST(ReportExportSheet, CsvColumnsAreTheTablesWithTrimmedNamesAndSignsAsPrinted)
{
    const QString csv = AnsiCodec::decode(CsvBytes(mixedColumns()));
    EXPECT_EQ(csv.split(QStringLiteral("\r\n")),
              QStringList({"Plan 7", ";TV System: 'B/G'", "Name;dF, MHz;Level", "K21;+0.500;-12.5", "K22;-0.500;0.0",
                           "K23;-0.000;12", "Device: RQ311;;;Page 1", ""}));
}

TEST(ReportExportSheet, ExcelColumnsAreTheTablesWithSignedNumbersInTheirFormats)
{
    const testsupport::XlsxSheet sheet = sheetOf(mixedColumns());
    const auto cell = [&sheet](const char* ref) { return sheet.cells.value(QString::fromLatin1(ref)); };
    // Rows 2, 4 and 9: the gaps of the page above the TV system line, the
    // headings and the page footer.
    EXPECT_EQ(cell("A1").text, "Plan 7");
    EXPECT_EQ(cell("B3").text, "TV System: 'B/G'");
    EXPECT_EQ(cell("A5").text, "Name");
    EXPECT_EQ(cell("B5").text, "dF, MHz");
    EXPECT_EQ(cell("C5").text, "Level");
    EXPECT_EQ(cell("A6").text, "K21");
    EXPECT_EQ(cell("A7").text, "K22");
    struct Case {
        const char* ref;
        double value;
        const char* format;
    };
    const Case numbers[] = {
        {"B6", 0.5, "+0.000;-0.000"}, {"B7", -0.5, "0.000"}, {"B8", 0, "-0.000"},
        {"C6", -12.5, "0.0"},        {"C7", 0, "0.0"},      {"C8", 12, "0"},
    };
    for (const Case& c : numbers) {
        const testsupport::XlsxCell n = cell(c.ref);
        ASSERT_TRUE(n.number.has_value()) << c.ref << " " << n.text.toStdString();
        EXPECT_DOUBLE_EQ(*n.number, c.value) << c.ref;
        EXPECT_EQ(n.numberFormat, QString::fromLatin1(c.format)) << c.ref;
    }
    EXPECT_EQ(cell("A10").text, "Device: RQ311");
    EXPECT_EQ(cell("D10").text, "Page 1");
    EXPECT_EQ(sheet.columnWidths.size(), 4);
    // A gap takes an empty row of its height, at most 5 mm.
    EXPECT_NEAR(sheet.rowHeights.value(2), 2 * 72 / 25.4, 0.01);
    EXPECT_NEAR(sheet.rowHeights.value(4), 5 * 72 / 25.4, 0.01);
    EXPECT_NEAR(sheet.rowHeights.value(9), 5 * 72 / 25.4, 0.01);
    EXPECT_EQ(sheet.maxRow, 10);
}

TEST(ReportExport, TextsThatReadAsSignedNumbers)
{
    struct Case {
        const char* text;
        bool number;
        double value;
        int decimals;
        bool plus;
        bool minus;
    };
    const Case cases[] = {
        {"+0.500", true, 0.5, 3, true, false}, {"-0.000", true, 0, 3, false, true},
        {"-0.5", true, -0.5, 1, false, true},  {"+12", true, 12, 0, true, false},
        {"+", false, 0, 0, false, false},      {"+-1", false, 0, 0, false, false},
        {"++1", false, 0, 0, false, false},    {"+007", false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        const std::optional<NumberText> n = ReadNumberText(QString::fromLatin1(c.text), u'.');
        ASSERT_EQ(n.has_value(), c.number) << c.text;
        if (!n)
            continue;
        EXPECT_DOUBLE_EQ(n->value, c.value) << c.text;
        EXPECT_EQ(n->decimals, c.decimals) << c.text;
        EXPECT_EQ(n->plus, c.plus) << c.text;
        EXPECT_EQ(n->minus, c.minus) << c.text;
    }
}

// Two rows of a table drawn with lines (down the cells' edges at 10, 30
// and 60 mm and under each row), a legend's red line of 2 px beside its
// text inside a row, and a page footer under a rule drawn as the frame of
// an empty text, 10 mm above the footer's text.
PreparedReport ruledTable()
{
    std::vector<LaidItem> items;
    for (int r = 0; r < 2; ++r) {
        const double y = 20 + 5.0 * r;
        items.push_back(text(BandKind::MasterData, {10, y, 20, 5}, r ? "K2" : "K1"));
        items.push_back(text(BandKind::MasterData, {30, y, 30, 5}, r ? "6.0" : "5.0"));
        for (double x : {10.0, 30.0, 60.0})
            items.push_back(line(BandKind::MasterData, {x, y, 0, 5}));
        items.push_back(line(BandKind::MasterData, {10, y + 5, 50, 0}));
    }
    items.push_back(line(BandKind::MasterData, {12, 42.5, 10, 0}, 2, Qt::red));
    items.push_back(text(BandKind::MasterData, {25, 40, 35, 5}, "Analog"));
    LaidItem rule = text(BandKind::PageFooter, {10, 270, 180, 1}, "");
    rule.object.frame.bottom = true;
    items.push_back(rule);
    items.push_back(text(BandKind::PageFooter, {25, 281, 125, 5}, "Device: RQ311"));
    items.push_back(text(BandKind::PageFooter, {160, 281, 30, 5}, "Page 1"));
    return onePage(items);
}

TEST(ReportExportSheet, ExcelCarriesTheLinesAsCellBorders)
{
    const testsupport::XlsxSheet sheet = sheetOf(ruledTable());
    const auto cell = [&sheet](const char* ref) { return sheet.cells.value(QString::fromLatin1(ref)); };
    // Columns at 10, 12 (where the legend's line starts), 25, 30, 60 (the
    // table's right side) and 160.
    ASSERT_EQ(sheet.columnWidths.size(), 6);
    EXPECT_EQ(cell("A1").text, "K1");
    EXPECT_TRUE(sheet.merges.contains("A1:C1"));
    EXPECT_EQ(cell("D2").number, 6.0);
    for (const char* ref : {"A1", "A2"}) {
        EXPECT_EQ(cell(ref).left.style, "thin") << ref;
        EXPECT_EQ(cell(ref).right.style, "thin") << ref;
        EXPECT_EQ(cell(ref).bottom.style, "thin") << ref;
    }
    for (const char* ref : {"D1", "D2"}) {
        EXPECT_TRUE(cell(ref).left.on()) << ref;
        EXPECT_TRUE(cell(ref).right.on()) << ref;
        EXPECT_TRUE(cell(ref).bottom.on()) << ref;
    }
    EXPECT_FALSE(cell("E1").bottom.on()) << "the line under the row ends at the table's side";
    // The legend's line (after an empty row for the gap above it) under the
    // cell it runs along, in its colour and width; not under its text.
    EXPECT_EQ(cell("B4").bottom.style, "medium");
    EXPECT_EQ(cell("B4").bottom.color, "FFFF0000");
    EXPECT_EQ(cell("C4").text, "Analog");
    EXPECT_FALSE(cell("C4").bottom.on());
    // The footer's rule along the top of its row, all across.
    for (const char* ref : {"A6", "B6", "C6", "F6"})
        EXPECT_TRUE(cell(ref).top.on()) << ref;
    EXPECT_EQ(cell("F6").text, "Page 1");
}

TEST(ReportExportSheet, RtfCarriesTheLinesAsCellAndParagraphBorders)
{
    const testsupport::RtfDocument doc = testsupport::ParseRtf(RtfBytes(ruledTable(), info()));
    ASSERT_EQ(doc.pages.size(), 1);
    const testsupport::RtfPage& page = doc.pages[0];
    ASSERT_EQ(page.rows.size(), 4);
    for (int r = 0; r < 2; ++r) {
        const testsupport::RtfRow& row = page.rows[r];
        ASSERT_EQ(row.cells.size(), 3) << r;
        EXPECT_EQ(row.cells[0], r ? "K2" : "K1");
        for (int c = 0; c < 2; ++c) {
            EXPECT_TRUE(row.borders[c].left && row.borders[c].right && row.borders[c].bottom) << r << c;
            EXPECT_EQ(row.borders[c].left->width, 15) << "1 px";
        }
        EXPECT_FALSE(row.borders[2].bottom) << "the line under the row ends at the table's side";
    }
    // The legend's line: the top border of a thin paragraph in a cell of
    // its own, 2.5 mm down the row, red, 2 px.
    const testsupport::RtfRow& legend = page.rows[2];
    int marks = 0;
    for (int c = 0; c < legend.cells.size(); ++c) {
        if (!legend.paragraphTop[c])
            continue;
        ++marks;
        EXPECT_EQ(doc.colors.value(legend.paragraphTop[c]->color), QColor(Qt::red));
        EXPECT_EQ(legend.paragraphTop[c]->width, 30);
        EXPECT_EQ(legend.paragraphSpaceBefore[c], 142);
        EXPECT_EQ(legend.cellx[c] - (c ? legend.cellx[c - 1] : 0), 567) << "10 mm from 12 to 22 mm";
        EXPECT_TRUE(legend.cells[c].isEmpty());
    }
    EXPECT_EQ(marks, 1);
    // The footer's rule between the rows, as wide as its frame.
    ASSERT_EQ(page.rules.size(), 1);
    EXPECT_EQ(page.rules[0].rowsBefore, 3);
    EXPECT_EQ(page.rules[0].leftIndent, 0);
    EXPECT_EQ(page.rules[0].rightIndent, 850) << "from 190 mm to the 5 mm margin of the 210 mm paper";
    EXPECT_EQ(page.rows[3].cells.last(), "Page 1");
}

// The sections of the RTF file keep to their pages: each opens with a
// paragraph (a table at the top of a section after a break runs past the
// section's page in an office program), its rows as wide as the page's
// widest, texts in sizes never above their own.
TEST(ReportExportSheet, RtfSectionsOpenWithAParagraphAndHoldRowsOfOneWidth)
{
    PreparedReport r;
    for (int p = 0; p < 3; ++p) {
        PreparedReport one = onePage({
            text(BandKind::Header, {10, 10, 40, 7}, "Channel"),
            text(BandKind::MasterData, {10, 17, 20, 5}, "K1"),
            text(BandKind::MasterData, {30, 17, 30, 5}, "5.0"),
            text(BandKind::PageFooter, {160, 281, 30, 5}, "Page"),
        });
        r.pages.push_back(one.pages[0]);
    }
    r.pages[1].items[1].object.font.setPointSizeF(8.75);
    const QByteArray bytes = RtfBytes(r, info());
    EXPECT_TRUE(bytes.contains("\\fs17\\cf")) << "8.75 pt as 8.5";
    const testsupport::RtfDocument doc = testsupport::ParseRtf(bytes);
    ASSERT_EQ(doc.pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const testsupport::RtfPage& page = doc.pages[p];
        ASSERT_EQ(page.rows.size(), 3) << p;
        EXPECT_GE(page.rows[0].paragraphsBefore, 1) << "page " << p + 1;
        EXPECT_LE(page.marginTop, 567) << p;
        for (const testsupport::RtfRow& row : page.rows)
            EXPECT_EQ(row.cellx.last(), 10205) << "page " << p + 1 << ": to 190 mm";
    }
}

TEST(ReportExportSheet, ExcelPageSetupFitsTheColumnsToThePageWidth)
{
    struct Case {
        QSizeF paper;
        const char* orientation;
    };
    for (const Case& c : {Case{A4Portrait, "portrait"}, Case{A4Landscape, "landscape"}}) {
        const testsupport::XlsxSheet sheet = sheetOf(onePage({
            text(BandKind::ReportTitle, {25, 12, 100, 8}, "Title"),
            text(BandKind::MasterData, {25, 30, 40, 5}, "K1"),
            text(BandKind::MasterData, {65, 30, 120, 5}, "5.0"),
            text(BandKind::PageFooter, {25, c.paper.height() - 20, 40, 5}, "Page 1"),
        }, c.paper));
        SCOPED_TRACE(c.orientation);
        EXPECT_TRUE(sheet.page.fitToPage);
        EXPECT_EQ(sheet.page.fitToWidth, 1);
        EXPECT_EQ(sheet.page.fitToHeight, 0) << "as many pages down as the rows take";
        EXPECT_EQ(sheet.page.paperSize, 9);
        EXPECT_EQ(sheet.page.orientation, QString::fromLatin1(c.orientation));
        // The report's own margins: 25 mm left, 12 mm top, 15 mm below.
        EXPECT_NEAR(sheet.page.marginLeft, 25 / 25.4, 1e-6);
        EXPECT_NEAR(sheet.page.marginRight, (c.paper.width() - 185) / 25.4, 1e-6);
        EXPECT_NEAR(sheet.page.marginTop, 12 / 25.4, 1e-6);
        EXPECT_NEAR(sheet.page.marginBottom, 15 / 25.4, 1e-6);
    }
}

TEST(ReportExportSheet, PdfDocumentInformationHoldsTitleAuthorAndSubject)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("plan.pdf"));
    PreparedReport r = mixedColumns();
    ExportInfo i = info();
    i.title = QStringLiteral("Частотный план 7");
    ASSERT_EQ(ExportReport(r, ExportFormat::Pdf, file, i), QString());
    const QByteArray pdf = testsupport::readFile(file);
    const QMap<QString, QString> document = testsupport::ReadPdfInfo(pdf);
    EXPECT_EQ(document.value("Title"), "Частотный план 7");
    EXPECT_EQ(document.value("Author"), "Tarvel");
    EXPECT_EQ(document.value("Subject"), "ZOKTEV, Tarvel");
    EXPECT_EQ(document.value("Creator"), "Tarvel");
    EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
    // Without an author or subject the file stays as the writer made it.
    const QByteArray plain("%PDF-1.4\n...trailer\n<< /Size 3 /Info 1 0 R /Root 2 0 R >>\nstartxref\n9\n%%EOF\n");
    EXPECT_EQ(AddDocumentInfo(plain, PdfInfo{QStringLiteral("T"), {}, {}, {}}), plain);
    EXPECT_EQ(AddDocumentInfo("not a PDF", PdfInfo{{}, QStringLiteral("A"), {}, {}}), QByteArray("not a PDF"));
}

TEST(ReportExportSheet, TitleOfAReportIsItsTitleBandsFirstText)
{
    PreparedReport r = mixedColumns();
    EXPECT_EQ(ReportTitleText(r), "Plan 7");
    r.pages[0].items[0].object.text = QStringLiteral("  Levels in the range:\n 470.000-478.000 MHz ");
    EXPECT_EQ(ReportTitleText(r), "Levels in the range: 470.000-478.000 MHz");
    r.pages[0].items.erase(r.pages[0].items.begin());
    EXPECT_EQ(ReportTitleText(r), "Sheet") << "no title band: the report's name";
    EXPECT_EQ(ReportTitleText(PreparedReport{}), QString());
}

} // namespace
