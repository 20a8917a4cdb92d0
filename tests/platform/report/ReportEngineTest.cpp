// The report layer headless: texts by object name, page breaks of long
// tables, newspaper columns, master-detail, stretching bands, value formats,
// and the drawing onto images and PDF files.
#include "common/TestSupport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPaint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <ostream>

#include <sys/resource.h>
#include <unistd.h>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace rpt;

Object text(const char* name, QRectF rect, const char* value = "")
{
    Object o;
    o.name = QString::fromLatin1(name);
    o.rect = rect;
    o.text = QString::fromUtf8(value);
    o.font = QFont(QStringLiteral("DejaVu Sans"));
    o.font.setPointSizeF(9);
    return o;
}

Object field(const char* name, QRectF rect, const char* fieldName)
{
    Object o = text(name, rect);
    o.field = QString::fromLatin1(fieldName);
    return o;
}

Band band(const char* name, BandKind kind, double height, std::vector<Object> objects = {})
{
    Band b;
    b.name = QString::fromLatin1(name);
    b.kind = kind;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

// A dataset of n rows whose field "N" is the row number.
struct Rows {
    explicit Rows(int n, const char* name = "Rows")
    {
        data.name = QString::fromLatin1(name);
        data.count = n;
        data.onValue = [this](const QString& f) -> QVariant {
            if (f == QLatin1String("N"))
                return data.recNo;
            return QVariant();
        };
    }
    DataSet data;
};

// A4 portrait, 10 mm margins: a title of 20 mm, a page header of 10 mm, a
// page footer of 10 mm, a table header of 8 mm and rows of 5 mm.
struct Table {
    Table(int rows, int columns = 1) : rowsData(rows)
    {
        Page page;
        page.columns = columns;
        page.bands.push_back(band("Title", BandKind::ReportTitle, 20, {text("TitleMemo", {0, 0, 190, 20}, "Title")}));
        page.bands.push_back(band("PageHeader", BandKind::PageHeader, 10, {text("PageTop", {0, 0, 190, 10}, "Top")}));
        Band data = band("Data", BandKind::MasterData, 5, {field("Cell", {0, 0, 30, 5}, "N")});
        data.dataset = &rowsData.data;
        Band header = band("Header", BandKind::Header, 8, {text("Heading", {0, 0, 30, 8}, "N")});
        header.reprintOnNewPage = true;
        header.reprintOnNewColumn = columns > 1;
        data.bands.push_back(header);
        data.bands.push_back(band("Footer", BandKind::Footer, 6, {text("Total", {0, 0, 30, 6}, "End")}));
        page.bands.push_back(data);
        page.bands.push_back(band("PageFooter", BandKind::PageFooter, 10,
                                  {text("PageNo", {0, 0, 60, 10}, "Page [PAGE#] of [TOTALPAGES#]")}));
        report.name = QStringLiteral("Table");
        report.pages.push_back(page);
    }
    Rows rowsData;
    Report report;
};

std::vector<const LaidItem*> named(const LaidPage& page, const char* name)
{
    std::vector<const LaidItem*> out;
    for (const LaidItem& i : page.items) {
        if (i.object.name == QLatin1String(name))
            out.push_back(&i);
    }
    return out;
}

QStringList textsNamed(const PreparedReport& r, const char* name)
{
    QStringList out;
    for (const LaidPage& p : r.pages) {
        for (const LaidItem* i : named(p, name))
            out << i->object.text;
    }
    return out;
}

// Rows per page of Table: the first page holds 297 - 20 (margins) - 20
// (title) - 10 (page header) - 10 (page footer) = 237 mm; a header (8) and
// 45 rows (225) fill it. Later pages have 257 mm: a header and 49 rows.
TEST(ReportLayout, LongTableBreaksIntoPages)
{
    struct Case {
        int rows;
        std::vector<int> rowsPerPage;
        bool footerOnLastPage;
    };
    const Case cases[] = {
        {1, {1}, true},
        {45, {45, 0}, false},  // the footer (6 mm) no longer fits under row 45
        {44, {44}, true},
        {46, {45, 1}, true},
        {45 + 49 + 49 + 3, {45, 49, 49, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        Table t(c.rows);
        const PreparedReport r = Prepare(t.report);
        ASSERT_EQ(r.pageCount(), int(c.rowsPerPage.size()));
        int row = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            const LaidPage& page = r.pages[size_t(p)];
            const auto cells = named(page, "Cell");
            EXPECT_EQ(int(cells.size()), c.rowsPerPage[size_t(p)]) << "page " << p + 1;
            // The header is reprinted on top of every page that has rows.
            const auto heads = named(page, "Heading");
            EXPECT_EQ(heads.size(), cells.empty() ? 0u : 1u);
            for (const LaidItem* cell : cells) {
                EXPECT_EQ(cell->object.text, QString::number(row));
                EXPECT_EQ(cell->row, row);
                ++row;
                // Above the page footer, below the header.
                EXPECT_LE(cell->object.rect.bottom(), 297 - 10 - 10 + 1e-9);
                EXPECT_GE(cell->object.rect.top(), heads[0]->object.rect.bottom() - 1e-9);
            }
            EXPECT_EQ(named(page, "PageNo")[0]->object.text,
                      QStringLiteral("Page %1 of %2").arg(p + 1).arg(r.pageCount()));
        }
        EXPECT_EQ(row, c.rows);
        EXPECT_EQ(textsNamed(r, "TitleMemo").size(), 1);
        EXPECT_EQ(textsNamed(r, "PageTop").size(), r.pageCount());
        ASSERT_EQ(textsNamed(r, "Total").size(), 1);
        EXPECT_EQ(named(r.pages.back(), "Total").size(), 1u);
        EXPECT_EQ(!named(r.pages.front(), "Total").empty(), c.footerOnLastPage && r.pageCount() == 1);
    }
}

TEST(ReportLayout, EmptyDatasetPrintsNoHeaderNoFooter)
{
    Table t(0);
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(textsNamed(r, "TitleMemo").size(), 1);
    EXPECT_TRUE(textsNamed(r, "Heading").isEmpty());
    EXPECT_TRUE(textsNamed(r, "Total").isEmpty());
    EXPECT_EQ(textsNamed(r, "PageNo"), QStringList{"Page 1 of 1"});
}

TEST(ReportLayout, EmptyDatasetCanKeepItsHeaderAndFooter)
{
    Table t(0);
    t.report.findBand(QStringLiteral("Data"))->printHeaderIfEmpty = true;
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(textsNamed(r, "Heading"), QStringList{"N"});
    EXPECT_EQ(textsNamed(r, "Total"), QStringList{"End"});
    EXPECT_TRUE(textsNamed(r, "Cell").isEmpty());
    // With rows the flag changes nothing.
    Table full(3);
    full.report.findBand(QStringLiteral("Data"))->printHeaderIfEmpty = true;
    EXPECT_EQ(textsNamed(Prepare(full.report), "Heading").size(), 1);
}

// A table that starts low on a page: 12 mm are left under 55 rows of 5 mm
// of an earlier table (267 mm of room between the margins and the page
// footer), room for the 8 mm header but not for the header with its first
// row. Both go to the next page.
TEST(ReportLayout, TableHeaderNeverStandsAloneAtTheFootOfAPage)
{
    Table t(3);
    Page& page = t.report.pages[0];
    page.bands.erase(page.bands.begin(), page.bands.begin() + 2); // no title, no page header
    Rows filler(51, "Filler");
    Band before = band("Before", BandKind::MasterData, 5, {field("Earlier", {0, 0, 30, 5}, "N")});
    before.dataset = &filler.data;
    page.bands.insert(page.bands.begin(), before);
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(named(r.pages[0], "Earlier").size(), 51u);
    EXPECT_TRUE(named(r.pages[0], "Heading").empty()) << "the header alone under the earlier rows";
    ASSERT_EQ(named(r.pages[1], "Heading").size(), 1u);
    EXPECT_DOUBLE_EQ(named(r.pages[1], "Heading")[0]->object.rect.top(), 10);
    EXPECT_EQ(named(r.pages[1], "Cell").size(), 3u);
}

// The page footer ends on the bottom margin of every page: its 10 mm stand
// from 277 to 287 mm, under the rows.
TEST(ReportLayout, PageFooterStandsOnTheBottomMargin)
{
    Table t(60);
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 2);
    for (const LaidPage& p : r.pages) {
        const auto footer = named(p, "PageNo");
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_DOUBLE_EQ(footer[0]->object.rect.top(), 277);
        EXPECT_DOUBLE_EQ(footer[0]->object.rect.bottom(), 287);
        for (const LaidItem* cell : named(p, "Cell"))
            EXPECT_LE(cell->object.rect.bottom(), 277 + 1e-9);
    }
}

// Texts that do not fit their boxes get a smaller font, down to 6 points;
// texts that fit keep theirs.
TEST(ReportLayout, ShrinkToFit)
{
    struct Case {
        const char* what;
        const char* text;
        double width;
        double height;
        bool wrap;
        bool stretch; // the band and the object stretch: the width alone counts
        bool smaller;
        bool smallest;
    };
    const Case cases[] = {
        {"fits", "Name", 30, 6, true, false, false, false},
        {"a word wider than the box", "Frequencies", 18, 6, true, false, true, false},
        {"two lines in one line's height", "Level, dBuV", 14, 5, true, false, true, false},
        {"a line without wrap", "Video/audio ratio, dB", 32, 5, false, false, true, false},
        {"nothing fits", "Ridiculously long heading", 2, 2, true, false, true, true},
        {"stretching: more lines are fine", "Level, dBuV", 14, 5, true, true, false, false},
        {"stretching: a word still must fit", "Frequencies", 18, 5, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Object o = text("Cell", {0, 0, c.width, c.height}, c.text);
        o.shrinkToFit = true;
        o.wordWrap = c.wrap;
        if (c.stretch)
            o.stretch = Stretch::ActualHeight;
        Band b = band("Data", BandKind::MasterData, c.height, {o});
        b.stretch = c.stretch;
        Page page;
        page.bands.push_back(b);
        Report report;
        report.pages.push_back(page);
        const PreparedReport r = Prepare(report);
        const auto cells = named(r.pages[0], "Cell");
        ASSERT_EQ(cells.size(), 1u);
        const double size = cells[0]->object.font.pointSizeF();
        EXPECT_EQ(size < 9, c.smaller) << size;
        EXPECT_EQ(size == 6, c.smallest) << size;
        EXPECT_GE(size, 6);
        EXPECT_EQ(cells[0]->object.text, QString::fromLatin1(c.text));
    }
}

TEST(ReportLayout, NewspaperColumnsFlowDownThenAcross)
{
    // Three columns of 63.3 mm: 45 rows in each column of the first page.
    Table t(100, 3);
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 1);
    const LaidPage& page = r.pages[0];
    const auto cells = named(page, "Cell");
    ASSERT_EQ(cells.size(), 100u);
    const auto heads = named(page, "Heading");
    ASSERT_EQ(heads.size(), 3u); // one per column
    const double step = 190.0 / 3;
    for (int i = 0; i < 100; ++i) {
        const int column = i / 45;
        EXPECT_EQ(cells[size_t(i)]->column, column) << i;
        EXPECT_NEAR(cells[size_t(i)]->object.rect.left(), 10 + column * step, 1e-9) << i;
    }
    // Every column starts at the same height, under its header.
    EXPECT_DOUBLE_EQ(cells[0]->object.rect.top(), cells[45]->object.rect.top());
    EXPECT_DOUBLE_EQ(cells[0]->object.rect.top(), cells[90]->object.rect.top());
    // The title and the page header span the page.
    EXPECT_DOUBLE_EQ(named(page, "TitleMemo")[0]->object.rect.left(), 10);
}

TEST(ReportLayout, TextsByObjectName)
{
    Table t(3);
    int beginDocs = 0;
    t.report.onBeginDoc = [&] { ++beginDocs; };
    std::map<QString, int> seen;
    t.report.onBeforePrint = [&](Object& o) {
        ++seen[o.name];
        if (o.name == QLatin1String("TitleMemo"))
            o.text = QStringLiteral("Report of [LINE#] [PAGE#]/[TOTALPAGES#]");
        if (o.name == QLatin1String("PageTop"))
            o.visible = false;
    };
    // A row whose data holds a macro prints it as it is.
    t.rowsData.data.onValue = [&](const QString&) -> QVariant { return QStringLiteral("[PAGE#] %1").arg(t.rowsData.data.recNo); };
    const PreparedReport r = Prepare(t.report);
    EXPECT_EQ(beginDocs, 1);
    EXPECT_EQ(seen["TitleMemo"], 1);
    EXPECT_EQ(seen["Cell"], 3);
    EXPECT_EQ(seen["Heading"], 1);
    EXPECT_EQ(seen["PageNo"], 1);
    EXPECT_EQ(textsNamed(r, "TitleMemo"), QStringList{"Report of 0 1/1"});
    EXPECT_TRUE(textsNamed(r, "PageTop").isEmpty());
    EXPECT_EQ(textsNamed(r, "Cell"), QStringList({"[PAGE#] 0", "[PAGE#] 1", "[PAGE#] 2"}));
    // The template itself keeps its design texts.
    EXPECT_EQ(t.report.find("TitleMemo")->text, "Title");
}

TEST(ReportLayout, LineNumbersCountTheRowsOfTheirBand)
{
    Table t(4);
    t.report.findBand("Data")->objects.push_back(text("Line", {40, 0, 20, 5}, "#[LINE#]"));
    const PreparedReport r = Prepare(t.report);
    EXPECT_EQ(textsNamed(r, "Line"), QStringList({"#1", "#2", "#3", "#4"}));
}

TEST(ReportLayout, HiddenBandInstancesAndPages)
{
    Table t(6);
    t.report.onBeforePrintBand = [&](const Band& b, bool& visible) {
        if (b.name == QLatin1String("Data") && t.rowsData.data.recNo % 2 == 1)
            visible = false;
    };
    PreparedReport r = Prepare(t.report);
    EXPECT_EQ(textsNamed(r, "Cell"), QStringList({"0", "2", "4"}));
    // A hidden template page is left out; a second visible one starts a page.
    Page second;
    second.name = QStringLiteral("Page2");
    second.paper = A4Landscape;
    second.bands.push_back(band("Only", BandKind::MasterData, 10, {text("Single", {0, 0, 50, 10}, "once")}));
    t.report.pages.push_back(second);
    r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_TRUE(r.pages[1].landscape());
    EXPECT_EQ(r.pages[1].templatePage, "Page2");
    EXPECT_EQ(textsNamed(r, "Single"), QStringList{"once"});
    t.report.findPage("Page2")->visible = false;
    EXPECT_EQ(Prepare(t.report).pageCount(), 1);
}

// A master band of groups whose detail rows are counted by the master's
// next handler, as the error report sets its detail count.
struct MasterDetail {
    explicit MasterDetail(std::vector<int> detailCounts) : counts(std::move(detailCounts))
    {
        master.name = QStringLiteral("Groups");
        master.count = int(counts.size());
        master.onFirst = [this] { detail.count = counts.empty() ? 0 : counts[0]; };
        master.onNext = [this] {
            detail.count = master.recNo < int(counts.size()) ? counts[size_t(master.recNo)] : 0;
        };
        master.onValue = [this](const QString&) -> QVariant { return QStringLiteral("G%1").arg(master.recNo); };
        detail.name = QStringLiteral("Items");
        detail.onValue = [this](const QString&) -> QVariant {
            return QStringLiteral("G%1.%2").arg(master.recNo).arg(detail.recNo);
        };
        Page page;
        Band m = band("Master", BandKind::MasterData, 10, {field("Group", {0, 0, 50, 10}, "G")});
        m.dataset = &master;
        Band d = band("Detail", BandKind::DetailData, 5, {field("Item", {10, 0, 50, 5}, "I")});
        d.dataset = &detail;
        d.bands.push_back(band("DetailHead", BandKind::Header, 6, {text("ItemsHead", {10, 0, 50, 6}, "Items")}));
        m.bands.push_back(d);
        page.bands.push_back(m);
        report.pages.push_back(page);
    }
    std::vector<int> counts;
    DataSet master;
    DataSet detail;
    Report report;
};

TEST(ReportLayout, MasterDetail)
{
    MasterDetail md({2, 0, 3});
    const PreparedReport r = Prepare(md.report);
    ASSERT_EQ(r.pageCount(), 1);
    QStringList order;
    for (const LaidItem& i : r.pages[0].items)
        order << i.object.text;
    EXPECT_EQ(order, QStringList({"G0", "Items", "G0.0", "G0.1", "G1", "G2", "Items", "G2.0", "G2.1", "G2.2"}));
    // A group without items is left out when the master asks so.
    md.report.findBand("Master")->printIfDetailEmpty = false;
    EXPECT_EQ(textsNamed(Prepare(md.report), "Group"), QStringList({"G0", "G2"}));
}

TEST(ReportLayout, KeepTogetherMovesAGroupToTheNextPage)
{
    // 277 mm of room: 16 groups of 16 mm without items fill 256 mm; the
    // next group of 16 + 6 + 3 x 5 = 37 mm no longer fits whole.
    std::vector<int> counts(16, 0);
    counts.push_back(3);
    MasterDetail md(counts);
    md.report.findBand("Master")->height = 16;
    md.report.findBand("Master")->objects[0].rect.setHeight(16);
    PreparedReport r = Prepare(md.report);
    ASSERT_EQ(r.pageCount(), 2);
    // Split: the group starts on page 1, its items go on on page 2.
    EXPECT_EQ(named(r.pages[0], "Group").size(), 17u);
    EXPECT_EQ(named(r.pages[1], "Item").size(), 3u);
    md.report.findBand("Master")->keepTogether = true;
    r = Prepare(md.report);
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(named(r.pages[0], "Group").size(), 16u);
    EXPECT_EQ(named(r.pages[1], "Group").size(), 1u);
    EXPECT_EQ(named(r.pages[1], "Item").size(), 3u);
    EXPECT_DOUBLE_EQ(named(r.pages[1], "Group")[0]->object.rect.top(), 10);
}

TEST(ReportLayout, DetailHeaderAgainOnTheNextPageOfItsRows)
{
    // 277 mm of room: a group (10), its header (6) and 52 items (260) fill
    // the first page; the items after them go on under their header again.
    MasterDetail md({60, 2});
    for (const bool reprint : {false, true}) {
        md.report.findBand("DetailHead")->reprintOnNewPage = reprint;
        const PreparedReport r = Prepare(md.report);
        ASSERT_EQ(r.pageCount(), 2);
        EXPECT_EQ(named(r.pages[0], "Item").size(), 52u);
        EXPECT_EQ(named(r.pages[0], "ItemsHead").size(), 1u);
        const auto heads = named(r.pages[1], "ItemsHead");
        // Page 2: the rest of group 0 (under its header again, if asked),
        // then group 1 with its own header.
        ASSERT_EQ(heads.size(), reprint ? 2u : 1u);
        const auto items = named(r.pages[1], "Item");
        ASSERT_EQ(items.size(), 10u);
        EXPECT_EQ(items[0]->object.text, "G0.52");
        if (reprint) {
            EXPECT_DOUBLE_EQ(heads[0]->object.rect.top(), 10);
            EXPECT_DOUBLE_EQ(items[0]->object.rect.top(), heads[0]->object.rect.bottom());
        }
    }
}

TEST(ReportLayout, StretchingBandGrowsWithItsText)
{
    Report report;
    Page page;
    Rows rows(2);
    Band b = band("Data", BandKind::MasterData, 5, {field("Text", {0, 0, 40, 5}, "T"), text("Frame", {40, 0, 10, 5})});
    b.objects[0].stretch = Stretch::ActualHeight;
    b.objects[1].stretch = Stretch::MaxHeight;
    b.stretch = true;
    b.dataset = &rows.data;
    rows.data.onValue = [&](const QString&) -> QVariant {
        return rows.data.recNo == 0 ? QStringLiteral("short")
                                    : QStringLiteral("a much longer text that wraps over several lines of the memo");
    };
    page.bands.push_back(b);
    report.pages.push_back(page);
    PreparedReport r = Prepare(report);
    const auto texts = named(r.pages[0], "Text");
    const auto frames = named(r.pages[0], "Frame");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_DOUBLE_EQ(texts[0]->object.rect.height(), 5);
    EXPECT_GT(texts[1]->object.rect.height(), 10);
    EXPECT_DOUBLE_EQ(frames[1]->object.rect.height(), texts[1]->object.rect.height());
    // Without stretching the band keeps its height whatever the text.
    report.findBand("Data")->stretch = false;
    r = Prepare(report);
    EXPECT_DOUBLE_EQ(named(r.pages[0], "Text")[1]->object.rect.height(), 5);
    EXPECT_DOUBLE_EQ(named(r.pages[0], "Text")[1]->object.rect.top(), 15);
}

TEST(ReportLayout, RunawayDatasetIsRefused)
{
    Table t(0);
    t.rowsData.data.onEof = [] { return false; };
    EXPECT_THROW(Prepare(t.report), ReportError);
    // Nor does a handler's exception leave anything behind.
    Table u(3);
    u.report.onBeforePrint = [](Object& o) {
        if (o.name == QLatin1String("Total"))
            throw std::runtime_error("broken");
    };
    EXPECT_THROW(Prepare(u.report), std::runtime_error);
}

TEST(ReportLayout, ValueFormats)
{
    struct Case {
        QVariant value;
        const char* format;
        QChar separator;
        const char* text;
    };
    const Case cases[] = {
        {8.0, "%3.3f", u'.', "8.000"},
        {8.0, "%3.3f", u',', "8,000"},
        {471.25, "%2.1f", u'.', "471.3"}, // half away from zero, as every number of the program
        {-3.5, "%1.1f", u',', "-3,5"},
        {7, "%d", u'.', "7"},
        {7.6, "%d", u'.', "8"},
        {42, "%5d", u'.', "   42"},
        {42, "%-5d|", u'.', "42"}, // not a format it knows: the plain value
        {0.000025, "%g", u'.', "2.5e-05"},
        {12.0, "%g", u',', "12"},
        // Texts stay as they are, whatever the format.
        {QStringLiteral("8,000"), "%3.3f", u'.', "8,000"},
        {QStringLiteral("no lock"), "%d", u'.', "no lock"},
        {2.5, "", u',', "2,5"},
        {QVariant(), "%d", u'.', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue(c.value, QString::fromLatin1(c.format), c.separator), QString::fromLatin1(c.text))
            << c.format << " " << c.text;
}

// ---------------------------------------------------------------- drawing

TEST(ReportPaint, PageImageShowsTextsFramesAndLines)
{
    Report report;
    Page page;
    page.paper = QSizeF(100, 50);
    page.marginLeft = page.marginTop = 0;
    Object framed = text("Framed", {10, 10, 40, 10}, "XXXX");
    framed.frame.setAll(true);
    framed.fill = QColor(255, 255, 0);
    Object rule;
    rule.name = QStringLiteral("Rule");
    rule.kind = ObjectKind::Line;
    rule.rect = QRectF(60, 30, 30, 0);
    rule.frame.width = 2;
    rule.frame.color = QColor(255, 0, 0);
    page.bands.push_back(band("B", BandKind::ReportTitle, 50, {framed, rule}));
    report.pages.push_back(page);
    const PreparedReport r = Prepare(report);
    const QImage img = RenderPageImage(r.pages[0], 96);
    ASSERT_EQ(img.size(), QSize(378, 189)); // 100 x 50 mm at 96 dpi
    const double k = 96 / 25.4;
    // The frame's top edge, the fill inside, the dark text pixels.
    EXPECT_EQ(img.pixelColor(int(30 * k), int(10 * k)), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(int(11 * k), int(19 * k)), QColor(255, 255, 0));
    int dark = 0;
    for (int x = int(10 * k) + 3; x < int(50 * k) - 2; ++x) {
        for (int y = int(10 * k) + 2; y < int(20 * k) - 2; ++y)
            dark += qGray(img.pixel(x, y)) < 100;
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(img.pixelColor(int(75 * k), int(30 * k)), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(int(75 * k), int(40 * k)), QColor(Qt::white));
}

// A recorded drawing lands on the same part of the page at every resolution.
TEST(ReportPaint, RecordedPictureFillsItsRectangleAtEveryResolution)
{
    auto picture = std::make_shared<QPicture>();
    {
        QPainter p(picture.get());
        p.fillRect(QRect(0, 0, 200, 100), Qt::white);
        p.fillRect(QRect(100, 0, 100, 100), Qt::black);
    }
    picture->setBoundingRect(QRect(0, 0, 200, 100));
    Report report;
    Page page;
    page.paper = QSizeF(100, 50);
    page.marginLeft = page.marginTop = 0;
    Object o;
    o.name = QStringLiteral("Picture1");
    o.kind = ObjectKind::Picture;
    o.rect = QRectF(20, 10, 40, 20);
    o.picture = picture;
    page.bands.push_back(band("B", BandKind::ReportTitle, 50, {o}));
    report.pages.push_back(page);
    const PreparedReport r = Prepare(report);
    for (double dpi : {96.0, 300.0, 600.0}) {
        SCOPED_TRACE(dpi);
        const QImage img = RenderPageImage(r.pages[0], dpi);
        const double k = dpi / 25.4;
        // The white left half, the black right half, nothing beyond.
        EXPECT_EQ(img.pixelColor(int(25 * k), int(20 * k)), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(int(45 * k), int(20 * k)), QColor(Qt::black));
        EXPECT_EQ(img.pixelColor(int(58 * k), int(28 * k)), QColor(Qt::black));
        EXPECT_EQ(img.pixelColor(int(62 * k), int(20 * k)), QColor(Qt::white));
        EXPECT_EQ(img.pixelColor(int(45 * k), int(32 * k)), QColor(Qt::white));
    }
}

int pdfPageCount(const QByteArray& pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

TEST(ReportPaint, PdfHasOnePageAPageInItsOwnOrientation)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Table t(200);
    Page landscape;
    landscape.name = QStringLiteral("Wide");
    landscape.paper = A4Landscape;
    landscape.bands.push_back(band("Only", BandKind::MasterData, 10, {text("Single", {0, 0, 50, 10}, "once")}));
    t.report.pages.push_back(landscape);
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 6);
    const QString file = tmp.filePath("table.pdf");
    ASSERT_EQ(WritePdf(r, file, {"Table", "Tarvel", "ZOKTEV, Tarvel", "Tarvel"}), QString());
    const QByteArray pdf = testsupport::readFile(file);
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdfPageCount(pdf), 6);
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595.000000 842.000000]")) << "portrait A4";
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 842.000000 595.000000]")) << "landscape A4";
    EXPECT_TRUE(pdf.contains("ZOKTEV, Tarvel"));
    // Only some pages, as a printer's page range asks.
    QPdfWriter partial(tmp.filePath("range.pdf"));
    EXPECT_TRUE(PaintReport(r, partial, 2, 3));
    EXPECT_FALSE(PaintReport(r, partial, 7, 0));
}

// A write that breaks off midway: a read-only folder, or for root (who
// writes there anyway) a full disk, the file size limit of this process.
template <typename Write>
bool failingWrite(const QString& folder, Write write)
{
    if (geteuid() != 0) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const bool failed = write();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return failed;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool failed = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    return failed;
}

TEST(ReportPaint, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    Table t(100);
    const PreparedReport r = Prepare(t.report);
    const QString folder = tmp.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/old.pdf";
    const QString image = folder + "/old.bmp";
    ASSERT_TRUE(testsupport::writeFile(file, "old contents"));
    ASSERT_TRUE(testsupport::writeFile(image, "old picture"));
    QString error;
    QString imageError;
    EXPECT_TRUE(failingWrite(folder, [&] { return !(error = WritePdf(r, file)).isEmpty(); }));
    EXPECT_TRUE(failingWrite(folder, [&] { return !(imageError = WritePageImages(r, image, "BMP")).isEmpty(); }));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_TRUE(imageError.contains(image)) << imageError.toStdString();
    EXPECT_EQ(testsupport::readFile(file), "old contents");
    EXPECT_EQ(testsupport::readFile(image), "old picture");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"old.bmp", "old.pdf"}));
    // No pages: nothing written, a reason given.
    EXPECT_FALSE(WritePdf(PreparedReport{}, tmp.filePath("none.pdf")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("none.pdf")));
}

TEST(ReportPaint, OneImageFilePerPage)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    EXPECT_EQ(PageFileName("/a/report.jpg", 0), "/a/report.jpg");
    EXPECT_EQ(PageFileName("/a/report.jpg", 1), "/a/report.2.jpg");
    EXPECT_EQ(PageFileName("/a.b/report", 2), "/a.b/report.3");
    Table t(60);
    const PreparedReport r = Prepare(t.report);
    ASSERT_EQ(r.pageCount(), 2);
    for (const char* format : {"BMP", "JPG"}) {
        const QString file = tmp.filePath(QStringLiteral("page.") + QString::fromLatin1(format).toLower());
        ASSERT_EQ(WritePageImages(r, file, format, 50), QString()) << format;
        for (int i = 0; i < 2; ++i) {
            const QImage img(PageFileName(file, i));
            ASSERT_FALSE(img.isNull()) << format << i;
            EXPECT_EQ(img.size(), QSize(413, 585)) << format; // A4 at 50 dpi
        }
    }
}

} // namespace

namespace {

// Not a check: a three-column table and a master-detail report as PDF files
// in $TARVEL_REPORT_OUT, for looking at them.
TEST(ReportPaint, PicturesForALook)
{
    const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
    if (out.isEmpty())
        GTEST_SKIP();
    Table t(200, 3);
    for (Band& b : t.report.pages[0].bands) {
        for (Object& o : b.objects)
            o.frame.setAll(true);
        for (Band& c : b.bands)
            for (Object& o : c.objects)
                o.frame.setAll(true);
    }
    EXPECT_EQ(WritePdf(Prepare(t.report), out + "/columns.pdf"), QString());
    MasterDetail md({2, 0, 3, 1});
    for (const char* n : {"Group", "Item", "ItemsHead"})
        md.report.find(n)->frame.setAll(true);
    EXPECT_EQ(WritePdf(Prepare(md.report), out + "/master-detail.pdf"), QString());
}

} // namespace
