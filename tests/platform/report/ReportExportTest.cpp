// The export writers on a small laid-out report, each file read back: the
// CSV decoded, the RTF parsed, the Excel workbook unzipped and its sheet
// read, the pictures opened; and every writer into a folder that refuses
// the file.
#include "common/RtfRead.h"
#include "common/TestSupport.h"
#include "common/WriteFailure.h"
#include "common/XlsxRead.h"
#include "platform/AnsiCodec.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Builds a small report in memory, lays it out with Prepare and hands the resulting pages to the
// export code, then compares what comes back with sizes and texts worked out by hand. SmallReport
// owns both the report and the data sets its bands point to, so it has to be alive while Prepare
// runs; the tests keep it until they end. Expected values in the tests follow from its millimetre
// rectangles and its value formulas, so a change there moves numbers in many places. PrintTo
// stands outside the unnamed namespace because googletest finds it by the argument's own
// namespace, and failures then show a QString as readable text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace rpt;

// Each awkward character troubles some format: quotes have to be doubled in CSV, braces and the
// backslash are RTF syntax, and the Cyrillic letters are outside ASCII. In memory the text ends
// with one backslash and a 2.
const char* const kTitle = "Отчёт \"test\" {1}\\2";

// The value is read as UTF-8, so Cyrillic and the micro sign survive, while the name must stay
// within Latin-1. The rectangle is in millimetres: relative to the band for objects put in a band,
// on the paper itself where a test puts the object straight on a page.
Object text(const char* name, QRectF rect, const char* value = "", double points = 9)
{
    Object o;
    o.name = QString::fromLatin1(name);
    o.rect = rect;
    o.text = QString::fromUtf8(value);
    o.font = QFont(QStringLiteral("DejaVu Sans"));
    o.font.setPointSizeF(points);
    return o;
}

// A4 portrait: a bold title over two lines, a framed table header printed
// again on every page, rows of a channel name, a level with one decimal
// and a code, a picture after the rows and a page footer with the number.
struct SmallReport {
    // The value callback captures this and the bands keep the addresses of data and one. A copied
    // or moved SmallReport would still refer to the first one, so build it in place and do not
    // pass it around by value.
    explicit SmallReport(int rows)
    {
        data.name = QStringLiteral("Rows");
        data.count = rows;
        // Answers for the record that recNo stands on at the time of the call. recNo counts from
        // zero, so n is the row number as printed, from 1.
        data.onValue = [this](const QString& f) -> QVariant {
            const int n = data.recNo + 1;
            if (f == QLatin1String("C"))
                return QStringLiteral("K%1").arg(n);
            // Odd rows are negative and even rows positive, with one decimal throughout: row 1
            // gives -0.5, row 2 gives 1.0, row 60 gives 30.0. The whole values show whether an
            // export keeps the trailing zero.
            if (f == QLatin1String("L"))
                return QString::number(n % 2 ? -n * 0.5 : n * 0.5, 'f', 1);
            // The first code has leading zeros, which would be lost if it were taken for a number;
            // the later ones are plain integers, 20 for row 2 and 600 for row 60.
            if (f == QLatin1String("Q"))
                return n == 1 ? QStringLiteral("007") : QString::number(n * 10);
            return QVariant();
        };
        Page page;
        Band title;
        title.name = QStringLiteral("Title");
        title.kind = BandKind::ReportTitle;
        // Two millimetres more than the title object needs. The workbook test expects that rest as
        // an empty row of its own between the title and the header.
        title.height = 14;
        Object t = text("Memo1", QRectF(0, 0, 120, 12), "", 12);
        t.text = QString::fromUtf8(kTitle) + QStringLiteral("\nSecond line");
        t.font.setBold(true);
        title.objects.push_back(t);
        page.bands.push_back(title);

        Band header;
        header.name = QStringLiteral("Header");
        header.kind = BandKind::Header;
        header.height = 7;
        header.reprintOnNewPage = true;
        Object h1 = text("H1", QRectF(0, 0, 40, 7), "Channel");
        Object h2 = text("H2", QRectF(40, 0, 30, 7), "Level, dBµV");
        Object h3 = text("H3", QRectF(70, 0, 30, 7), "Code");
        // The loop works through pointers to the locals and has to come before they are put into
        // header.objects, which takes copies; a later change to h1 would not reach the band.
        for (Object* h : {&h1, &h2, &h3}) {
            h->frame.setAll(true);
            h->align = Qt::AlignCenter;
        }
        header.objects = {h1, h2, h3};

        Band rowsBand;
        rowsBand.name = QStringLiteral("Data");
        rowsBand.kind = BandKind::MasterData;
        rowsBand.height = 5;
        rowsBand.dataset = &data;
        Object c = text("C", QRectF(0, 0, 40, 5));
        c.field = QStringLiteral("C");
        Object l = text("L", QRectF(40, 0, 30, 5));
        l.field = QStringLiteral("L");
        l.align = Qt::AlignRight | Qt::AlignVCenter;
        Object q = text("Q", QRectF(70, 0, 30, 5));
        q.field = QStringLiteral("Q");
        rowsBand.objects = {c, l, q};
        // The header is nested in the data band rather than placed on the page, and both push_back
        // calls copy, so the header must be complete here and rowsBand complete before it goes
        // into the page.
        rowsBand.bands.push_back(header);
        page.bands.push_back(rowsBand);

        Band picture;
        picture.name = QStringLiteral("Picture");
        picture.kind = BandKind::MasterData;
        picture.height = 22;
        // Only the address is stored, so the name and count may be set afterwards, as long as that
        // happens before Prepare. With one record the picture is printed once.
        picture.dataset = &one;
        one.name = QStringLiteral("One");
        one.count = 1;
        Object p;
        p.name = QStringLiteral("Picture1");
        p.kind = ObjectKind::Picture;
        // The left edge of 10 mm falls inside the first column, which runs from 0 to 40, so the
        // grid test can check that a picture opens no column of its own.
        p.rect = QRectF(10, 1, 40, 20);
        // The pixels have the same 2:1 shape as the 40 by 20 mm object, and a single colour makes
        // the middle pixel easy to check after export.
        QImage image(160, 80, QImage::Format_RGB32);
        image.fill(Qt::red);
        p.image = image;
        picture.objects.push_back(p);
        page.bands.push_back(picture);

        Band footer;
        footer.name = QStringLiteral("PageFooter");
        footer.kind = BandKind::PageFooter;
        footer.height = 8;
        // [PAGE#] comes out as the page number, so the tests look for "Page 1" and "Page 2". The
        // left edge at 150 mm makes the fourth and last text column.
        footer.objects.push_back(text("Memo15", QRectF(150, 1, 40, 6), "Page [PAGE#]"));
        page.bands.push_back(footer);
        report.name = QStringLiteral("SmallReport");
        report.pages.push_back(page);
    }

    // Declared before the report, and therefore destroyed after it, so the pointers in its bands
    // do not outlive what they point to.
    DataSet data;
    DataSet one;
    Report report;
};

// The point as separator matches QString::number, which writes the levels with a point whatever
// the locale. With a comma here "-0.5" would count as text and the workbook checks on numbers
// would fail.
ExportInfo info()
{
    ExportInfo i;
    i.author = QStringLiteral("Tarvel");
    i.creator = QStringLiteral("Tarvel");
    i.subject = QStringLiteral("ZOKTEV, Tarvel");
    i.title = QStringLiteral("Small");
    i.decimalSeparator = u'.';
    return i;
}

// The mask has to match exactly, in lower case: "*.RTF" gives None, and so does "*.xls" although
// "*.xlsx" is known.
TEST(ReportExport, MasksChooseTheFormat)
{
    const std::pair<const char*, ExportFormat> cases[] = {
        {"*.rtf", ExportFormat::Rtf}, {"*.csv", ExportFormat::Csv},   {"*.xlsx", ExportFormat::Xlsx},
        {"*.pdf", ExportFormat::Pdf}, {"*.jpg", ExportFormat::Jpeg},  {"*.bmp", ExportFormat::Bmp},
        {"*.xls", ExportFormat::None}, {"*.RTF", ExportFormat::None}, {"*.*", ExportFormat::None},
        {"", ExportFormat::None},
    };
    for (const auto& [mask, format] : cases)
        EXPECT_EQ(FormatOfMask(QString::fromLatin1(mask)), format) << mask;
}

TEST(ReportExport, TextsThatReadAsNumbers)
{
    struct Case {
        const char* text;
        QChar sep;
        bool number;
        double value;
        int decimals;
    };
    // A text counts as a number only in the plain form with the given separator: "-1,0" with a
    // comma is -1 with one decimal, while "12.3" with a comma is text. Leading zeros, a missing
    // digit on either side of the separator, exponents, spaces and non-ASCII digits are refused
    // too. The zeros in the refused cases are fillers that are not compared.
    const Case cases[] = {
        {"25", u'.', true, 25, 0},       {"-10", u'.', true, -10, 0},    {"12.3", u'.', true, 12.3, 1},
        {"-1,0", u',', true, -1, 1},     {"0", u'.', true, 0, 0},        {"0.125", u'.', true, 0.125, 3},
        {"-0.5", u'.', true, -0.5, 1},   {"12.3", u',', false, 0, 0},    {"007", u'.', false, 0, 0},
        {"1.", u'.', false, 0, 0},       {".5", u'.', false, 0, 0},      {"1e3", u'.', false, 0, 0},
        {"K1", u'.', false, 0, 0},       {"", u'.', false, 0, 0},        {"-", u'.', false, 0, 0},
        {" 5", u'.', false, 0, 0},       {"1 000", u'.', false, 0, 0},   {"٣", u'.', false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<NumberText> n = ReadNumberText(QString::fromUtf8(c.text), c.sep);
        ASSERT_EQ(n.has_value(), c.number) << c.text;
        if (n) {
            EXPECT_DOUBLE_EQ(n->value, c.value) << c.text;
            EXPECT_EQ(n->decimals, c.decimals) << c.text;
        }
    }
}

TEST(ReportExport, GridKeepsColumnsUnderTheirHeadings)
{
    // Sixty rows of 5 mm make 300 mm, more than the 297 mm of an A4 sheet, so the rows must run
    // over to a second page.
    SmallReport s(60);
    const PreparedReport r = Prepare(s.report);
    ASSERT_EQ(r.pageCount(), 2);
    const TextGrid g = BuildTextGrid(r);
    // Left edges 0, 40, 70 and the footer's 150 (mm from the paper's
    // corner, so 10 mm on); a picture makes no column.
    const std::vector<double> lefts = {10, 50, 80, 160};
    // Stops the test on a wrong count, because the loop below indexes columnLefts by the expected
    // size.
    ASSERT_EQ(g.columnLefts.size(), lefts.size());
    for (std::size_t i = 0; i < lefts.size(); ++i)
        EXPECT_NEAR(g.columnLefts[i], lefts[i], 0.01) << i;
    ASSERT_EQ(g.pageFirstRow.size(), 2u);
    EXPECT_EQ(g.pageFirstRow[0], 0);
    // The title covers the columns inside its 120 mm; a heading stops
    // before the next heading's column.
    for (const GridCell& c : g.cells) {
        const QString name = c.item->object.name;
        if (name == QLatin1String("Memo1")) {
            // On paper the title runs from 10 to 130 mm. The left edges 10, 50 and 80 lie within
            // that and 160 does not, hence columns 0 to 2.
            EXPECT_EQ(c.column, 0);
            EXPECT_EQ(c.lastColumn, 2);
        } else if (name == QLatin1String("H1")) {
            // H1 ends at 50 mm, exactly where the second column starts. Touching that edge must
            // not count as covering the column.
            EXPECT_EQ(c.column, 0);
            EXPECT_EQ(c.lastColumn, 0);
        } else if (name == QLatin1String("H2")) {
            EXPECT_EQ(c.column, 1);
            EXPECT_EQ(c.lastColumn, 1);
        } else if (name == QLatin1String("Picture1")) {
            EXPECT_EQ(c.column, 0); // placed inside the first column
        }
    }
}

TEST(ReportExport, CsvHoldsEveryTextRowByRow)
{
    SmallReport s(60);
    const PreparedReport r = Prepare(s.report);
    const QByteArray bytes = CsvBytes(r);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QString csv = AnsiCodec::decode(bytes);
    // Encoding the decoded text again has to give the same bytes, which shows that nothing was
    // lost or replaced in decoding.
    EXPECT_EQ(AnsiCodec::encode(csv), bytes) << "Windows-1251";
    // The title keeps its two lines inside quotes, its quotes doubled.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\"Отчёт \"\"test\"\" {1}\\2\r\nSecond line\"\r\n")))
        << csv.left(60).toStdString();
    // Skips the quoted title, whose own line break would otherwise be split as if it ended a row.
    // The 7 is the length of the searched text: four letters, the quote, CR and LF. The file ends
    // with a line break, so the split leaves one empty last piece, which is taken off next.
    QStringList lines = csv.mid(csv.indexOf(QStringLiteral("line\"\r\n")) + 7).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());
    // Columns: 0 channel, 1 level, 2 code, 3 page number.
    EXPECT_EQ(lines.value(0), "Channel;Level, dBµV;Code");
    // Three fields although the grid has four columns: a row stops at its last text and gets no
    // semicolons for the empty page number column. The comma in the level heading needs no quotes,
    // as the separator is a semicolon.
    EXPECT_EQ(lines.value(1), "K1;-0.5;007");
    EXPECT_EQ(lines.value(2), "K2;1.0;20");
    EXPECT_EQ(lines.count("Channel;Level, dBµV;Code"), 2) << "the header again on page 2";
    EXPECT_TRUE(lines.contains(";;;Page 1"));
    EXPECT_TRUE(lines.contains(";;;Page 2"));
    EXPECT_TRUE(lines.contains("K60;30.0;600"));
    // Counts over both pages, so a row lost or repeated at the page break shows up. Headings and
    // footers do not start with K.
    int dataRows = 0;
    for (const QString& l : lines)
        dataRows += l.startsWith(u'K') ? 1 : 0;
    EXPECT_EQ(dataRows, 60);
}

TEST(ReportExport, RtfReadsBackAsTheRowsOfEachPage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SmallReport s(60);
    const PreparedReport r = Prepare(s.report);
    const QString file = tmp.filePath("small.rtf");
    // The writers return the error as text, and an empty string means success.
    ASSERT_EQ(WriteRtf(r, file, info()), QString());
    const QByteArray bytes = testsupport::readFile(file);
    for (const char c : bytes)
        ASSERT_LT(uint8_t(c), 0x80) << "RTF is 7-bit text";
    testsupport::RtfDocument doc;
    // The reader reports malformed RTF by throwing; the handler turns that into a test failure
    // with the reader's message.
    try {
        doc = testsupport::ParseRtf(bytes);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(doc.generator, "Tarvel");
    EXPECT_EQ(doc.author, "Tarvel");
    EXPECT_EQ(doc.subject, "ZOKTEV, Tarvel");
    EXPECT_TRUE(doc.fonts.contains("DejaVu Sans"));
    // RTF measures in twips, 1440 to the inch. A4 is 210 by 297 mm: 210 / 25.4 * 1440 = 11905.5,
    // rounded to 11906, and 297 mm gives 16838.
    EXPECT_EQ(doc.paperWidth, 11906);
    EXPECT_EQ(doc.paperHeight, 16838);
    ASSERT_EQ(doc.pages.size(), 2);
    for (const testsupport::RtfPage& p : doc.pages) {
        EXPECT_EQ(p.width, 11906);
        EXPECT_EQ(p.height, 16838);
        EXPECT_FALSE(p.landscape);
        for (const testsupport::RtfRow& row : p.rows) {
            // In RTF a negative row height means exactly that height, while a positive one is a
            // minimum that the text may stretch, which would shift everything below it on the
            // page.
            EXPECT_LT(row.height, 0) << "rows of exact height";
            EXPECT_EQ(row.cells.size(), row.cellx.size());
            for (int i = 1; i < row.cellx.size(); ++i)
                EXPECT_GT(row.cellx[i], row.cellx[i - 1]);
        }
    }
    // Every row ends at the right edge of the page's widest row (the page
    // footer's, at 200 mm): an empty cell fills the rest.
    const QList<testsupport::RtfRow>& first = doc.pages[0].rows;
    ASSERT_GE(first.size(), 3);
    EXPECT_EQ(first[0].cells, QStringList({QString::fromUtf8(kTitle) + "\nSecond line", QString()}));
    EXPECT_EQ(first[1].cells, QStringList({"Channel", "Level, dBµV", "Code", QString()}));
    EXPECT_EQ(first[2].cells, QStringList({"K1", "-0.5", "007", QString()}));
    // Cell edges at the objects' edges: 40, 70 and 100 mm from the margin.
    EXPECT_EQ(first[1].cellx, QList<int>({2268, 3969, 5669, 10772}));
    // The footer text starts 150 mm in, so an empty cell leads up to it. It ends at the page's
    // widest edge itself, so no filler follows.
    EXPECT_EQ(doc.pages[0].rows.last().cells, QStringList({QString(), "Page 1"}));
    const QList<testsupport::RtfRow>& second = doc.pages[1].rows;
    EXPECT_EQ(second[0].cells, QStringList({"Channel", "Level, dBµV", "Code", QString()}));
    EXPECT_EQ(second.last().cells, QStringList({QString(), "Page 2"}));
    int dataRows = 0;
    for (const testsupport::RtfPage& p : doc.pages) {
        for (const testsupport::RtfRow& row : p.rows)
            dataRows += !row.cells.isEmpty() && row.cells[0].startsWith(u'K') ? 1 : 0;
    }
    EXPECT_EQ(dataRows, 60);
    // The picture: a PNG of the object's size.
    ASSERT_EQ(doc.pictures.size(), 1);
    const QImage png = QImage::fromData(doc.pictures[0].png, "PNG");
    ASSERT_FALSE(png.isNull());
    // The object's 40 by 20 mm in twips, not the size in pixels: 40 / 25.4 * 1440 = 2267.7,
    // rounded to 2268, and half of that for the height.
    EXPECT_EQ(doc.pictures[0].widthGoal, 2268);
    EXPECT_EQ(doc.pictures[0].heightGoal, 1134);
    EXPECT_EQ(png.pixelColor(png.width() / 2, png.height() / 2), QColor(Qt::red));
}

TEST(ReportExport, RtfOfALandscapePageAndTextsThatNeedEscapes)
{
    // Pages are put together by hand without Prepare, so the rectangles are positions on the paper
    // and no band or margin moves them.
    PreparedReport r;
    LaidPage page;
    page.paper = A4Landscape;
    LaidItem a;
    a.object = text("A", QRectF(20, 20, 60, 10), "a\\b{c}\td");
    LaidItem b;
    b.object = text("B", QRectF(100, 20, 60, 10), "Ё€𝄞");
    // Both objects share the same top and height, which is why a single row is expected.
    page.items = {a, b};
    r.pages.push_back(page);
    const testsupport::RtfDocument doc = testsupport::ParseRtf(RtfBytes(r, {}));
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(doc.pages[0].landscape);
    EXPECT_EQ(doc.pages[0].width, 16838);
    ASSERT_EQ(doc.pages[0].rows.size(), 1);
    // An empty cell fills the gap between the two objects.
    EXPECT_EQ(doc.pages[0].rows[0].cells, QStringList({"a\\b{c}\td", QString(), QString::fromUtf8("Ё€𝄞")}));
}

TEST(ReportExport, ExcelWorkbookReadsBackWithNumbersAsNumbers)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SmallReport s(60);
    const PreparedReport r = Prepare(s.report);
    const QString file = tmp.filePath("small.xlsx");
    ASSERT_EQ(WriteXlsx(r, file, info()), QString());
    const QByteArray bytes = testsupport::readFile(file);
    ASSERT_TRUE(bytes.startsWith("PK"));
    testsupport::XlsxSheet sheet;
    try {
        sheet = testsupport::ReadXlsx(bytes);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(sheet.name, "SmallReport");
    // value() gives a default cell for a reference that is absent, so a missing cell fails the
    // comparison instead of breaking the test.
    const auto cell = [&sheet](const char* ref) { return sheet.cells.value(QString::fromLatin1(ref)); };
    // The title's two lines in a row each, the 12 mm of its object shared.
    EXPECT_EQ(cell("A1").text, QString::fromUtf8(kTitle));
    EXPECT_EQ(cell("A2").text, "Second line");
    EXPECT_TRUE(cell("A1").bold);
    EXPECT_TRUE(cell("A2").bold);
    // Row heights in a workbook are in points, 72 to the inch: half of the 12 mm title is 6 mm,
    // about 17 points.
    EXPECT_NEAR(sheet.rowHeights.value(1), 6 * 72 / 25.4, 0.1);
    // Row 3 the 2 mm between the title and the header.
    EXPECT_NEAR(sheet.rowHeights.value(3), 2 * 72 / 25.4, 0.1);
    EXPECT_EQ(cell("A4").text, "Channel");
    EXPECT_EQ(cell("B4").text, "Level, dBµV");
    EXPECT_EQ(cell("C4").text, "Code");
    // Row 5: K1, -0.5 as a number of one decimal, "007" as a text.
    EXPECT_EQ(cell("A5").text, "K1");
    ASSERT_TRUE(cell("B5").number.has_value());
    EXPECT_DOUBLE_EQ(*cell("B5").number, -0.5);
    // The number format carries the decimals of the printed text. Without it a level such as 1.0
    // would be shown as 1, since the cell stores only the value.
    EXPECT_EQ(cell("B5").numberFormat, "0.0");
    EXPECT_FALSE(cell("C5").number.has_value());
    EXPECT_EQ(cell("C5").text, "007");
    ASSERT_TRUE(cell("C6").number.has_value());
    EXPECT_DOUBLE_EQ(*cell("C6").number, 20);
    EXPECT_EQ(cell("C6").numberFormat, "0");
    // The second page starts after a page break with its header again.
    ASSERT_EQ(sheet.rowBreaks.size(), 1);
    // Counted as CellName counts rows, this is the first row of the second page, so the row before
    // it holds the first page's footer. Column 3 is the fourth one, the page number's.
    const int breakRow = sheet.rowBreaks[0];
    EXPECT_EQ(sheet.cells.value(testsupport::CellName(breakRow, 0)).text, "Channel");
    EXPECT_EQ(sheet.cells.value(testsupport::CellName(breakRow - 1, 3)).text, "Page 1");
    int dataRows = 0;
    // The report fills four columns, so a reference beginning with A can only be column A and not
    // AA or later.
    for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it)
        dataRows += it.key().startsWith(u'A') && it->text.startsWith(u'K') ? 1 : 0;
    EXPECT_EQ(dataRows, 60);
    // Row heights follow the objects: a data row is 5 mm.
    EXPECT_NEAR(sheet.rowHeights.value(5), 5 * 72 / 25.4, 0.1);
    // The picture goes with the workbook.
    const QMap<QString, QByteArray> zip = testsupport::ReadZip(bytes);
    ASSERT_TRUE(zip.contains("xl/media/image1.png"));
    EXPECT_FALSE(QImage::fromData(zip.value("xl/media/image1.png"), "PNG").isNull());
    EXPECT_TRUE(zip.value("docProps/core.xml").contains("Tarvel"));
}

TEST(ReportExport, PdfJpegAndBmpOfEveryPage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SmallReport s(60);
    const PreparedReport r = Prepare(s.report);
    const QString pdf = tmp.filePath("small.pdf");
    ASSERT_EQ(ExportReport(r, ExportFormat::Pdf, pdf, info()), QString());
    const QByteArray pdfBytes = testsupport::readFile(pdf);
    ASSERT_TRUE(pdfBytes.startsWith("%PDF-"));
    // The character after "/Page" matters: a newline or a space ends the word, so the "/Type
    // /Pages" node of the page tree is not counted.
    EXPECT_EQ(pdfBytes.count("/Type /Page\n") + pdfBytes.count("/Type /Page "), 2);
    EXPECT_TRUE(pdfBytes.contains("ZOKTEV, Tarvel"));

    const QString bmp = tmp.filePath("small.bmp");
    ASSERT_EQ(ExportReport(r, ExportFormat::Bmp, bmp, info()), QString());
    const QString jpg = tmp.filePath("small.jpg");
    ASSERT_EQ(ExportReport(r, ExportFormat::Jpeg, jpg, info()), QString());
    // Picture formats give one file for each page, named by PageFileName with pages counted from
    // zero. At 96 dpi A4 is 210 / 25.4 * 96 = 793.7 by 1122.5 pixels, rounded up to 794 by 1123.
    for (int page = 0; page < 2; ++page) {
        const QImage whole(PageFileName(bmp, page));
        ASSERT_FALSE(whole.isNull()) << page;
        EXPECT_EQ(whole.size(), QSize(794, 1123)) << "A4 at 96 dpi";
        // The JPEG is cropped to what the page prints.
        const QImage cropped(PageFileName(jpg, page));
        ASSERT_FALSE(cropped.isNull()) << page;
        EXPECT_LT(cropped.width(), whole.width());
        EXPECT_LT(cropped.height(), whole.height());
    }
    // Index 2 would be a third page, and the report has two.
    EXPECT_FALSE(QFileInfo::exists(PageFileName(jpg, 2)));
}

TEST(ReportExport, CropKeepsAMarginAroundWhatIsDrawn)
{
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary that is destroyed at the end of the statement, so painting has
    // finished before the image is read.
    QPainter(&image).fillRect(QRect(30, 20, 10, 5), Qt::black);
    // Four pixels are added on each side: 10 + 8 = 18 wide and 5 + 8 = 13 high.
    EXPECT_EQ(CropToContent(image, 4).size(), QSize(18, 13));
    image.fill(Qt::white);
    EXPECT_EQ(CropToContent(image, 4).size(), image.size()) << "a white page stays whole";
    // This mark touches the top left corner, so the margin fits only to the right and below: 3 + 4
    // = 7 each way.
    QPainter(&image).fillRect(QRect(0, 0, 3, 3), Qt::black);
    EXPECT_EQ(CropToContent(image, 4).size(), QSize(7, 7)) << "the margin stops at the edge";
}

// Every writer into a folder that refuses the file: the failure names the
// file and the old file stays as it was.
TEST(ReportExport, FailedWriteNamesTheFileAndKeepsTheOldOne)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    SmallReport s(100);
    const PreparedReport r = Prepare(s.report);
    const QString folder = tmp.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::pair<ExportFormat, const char*> cases[] = {
        {ExportFormat::Rtf, "old.rtf"}, {ExportFormat::Csv, "old.csv"}, {ExportFormat::Xlsx, "old.xlsx"},
        {ExportFormat::Pdf, "old.pdf"}, {ExportFormat::Jpeg, "old.jpg"}, {ExportFormat::Bmp, "old.bmp"},
    };
    for (const auto& [format, name] : cases) {
        const QString file = folder + u'/' + QString::fromLatin1(name);
        // The old file has to be written while the folder still accepts files; only the export
        // call runs inside WithUnwritableFolder.
        ASSERT_TRUE(testsupport::writeFile(file, "old contents"));
        const QString error =
            testsupport::WithUnwritableFolder(folder, [&] { return ExportReport(r, format, file, info()); });
        EXPECT_TRUE(error.contains(file)) << name << ": " << error.toStdString();
        EXPECT_EQ(testsupport::readFile(file), "old contents") << name;
    }
    // One old file for each format and nothing else: a leftover temporary file or a page picture
    // would raise the count.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), int(std::size(cases))) << "no stray files";
    // A report without pages writes nothing and says why.
    for (const ExportFormat f : {ExportFormat::Rtf, ExportFormat::Csv, ExportFormat::Xlsx}) {
        // The format comes from the argument, so the name needs no extension. All three formats
        // use the same name, and each has to leave it absent.
        EXPECT_FALSE(ExportReport(PreparedReport{}, f, tmp.filePath("none"), info()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath("none")));
    }
}

// Not a check: the small report in every format in $TARVEL_REPORT_OUT, for
// looking at them.
TEST(ReportExport, FilesForALook)
{
    // Runs only when the variable is set and is reported as skipped otherwise. EXPECT lets the
    // remaining formats be written when one of them fails.
    const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
    if (out.isEmpty())
        GTEST_SKIP();
    SmallReport s(60);
    const PreparedReport r = Prepare(s.report);
    for (const auto& [format, name] :
         {std::pair{ExportFormat::Rtf, "small.rtf"}, std::pair{ExportFormat::Csv, "small.csv"},
          std::pair{ExportFormat::Xlsx, "small.xlsx"}, std::pair{ExportFormat::Pdf, "small.pdf"},
          std::pair{ExportFormat::Jpeg, "small.jpg"}, std::pair{ExportFormat::Bmp, "small.bmp"}})
        EXPECT_EQ(ExportReport(r, format, out + u'/' + QString::fromLatin1(name), info()), QString());
}

} // namespace
