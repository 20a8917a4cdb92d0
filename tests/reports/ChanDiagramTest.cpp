// The channel-level diagram report: the scale rules (x of a frequency, the
// row step, the frequency step, the level labels), the naming decisions with
// an injected text measurer, the bars and the digital overlay in colour and
// in black and white, and the report's texts, legend and colours.
#include "ReportTestSupport.h"

#include "reports/ChanDiagramPicture.h"
#include "reports/ChanDiagramReport.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

using namespace ChanDiagram;
using reporttest::ItemsNamed;
using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Seven pixels a character, 14 high (scale font); six and 11 (names).
TextMetrics fixedMetrics(int perChar, int height)
{
    // The two functions are the width and the height of a text, in that order. The width grows
    // with the character count, so "120" in the scale font is 3 * 7 = 21 wide; the height ignores
    // the text. Both capture their number by value and so stay valid after this function returns.
    return {[perChar](const QString& s) { return perChar * static_cast<int>(s.size()); },
            [height](const QString&) { return height; }};
}
// These sizes don't depend on the installed fonts, which is what lets the layout tests expect
// exact pixels.
const TextMetrics kScale = fixedMetrics(7, 14);
const TextMetrics kNames = fixedMetrics(6, 11);

Column column(int freqIndex, int level, const char* name, bool digital = false)
{
    Column c;
    c.freqIndex = freqIndex;
    c.level = level;
    c.name = QString::fromUtf8(name);
    c.digital = digital;
    return c;
}

TEST(ChanDiagram, XOfAFrequency)
{
    // The sizes are asserted first because the expected pixels in the cases below are worked out
    // from them.
    const Geometry g;
    ASSERT_EQ(g.PW(), 948);
    ASSERT_EQ(g.PH(), 437);
    ASSERT_EQ(g.Base(), 454);
    // Index 3620 is the rounding case: 947 * 3580 / 7160 = 473.5 becomes 474, and 63 + 474 = 537.
    // Index 7200 reaches the last plot pixel, 63 + 947 = 1010. Index 30 lies below the scale and
    // gives 62, left of the axis, so the result isn't clamped.
    struct Case {
        int freqIndex;
        int x;
    };
    // L + MulDiv(947, f - 40, 7160), halves away from zero.
    for (const Case& c : {Case{40, 63}, Case{41, 63}, Case{1000, 190}, Case{3620, 537}, Case{3770, 556},
                          Case{7200, 1010}, Case{30, 62}})
        EXPECT_EQ(X(g, c.freqIndex), c.x) << c.freqIndex;
}

TEST(ChanDiagram, RowAndFrequencySteps)
{
    // Twelve rows in 437 pixels are about 36 pixels high. A 14-pixel label fits beside each row,
    // while a 40-pixel one needs every second row. The last two cases are the edges: no rows gives
    // 1 and no plot height gives 12, the full row count, so neither ends in a step of 0.
    struct Row {
        int rows, textHeight, plotHeight, step;
    };
    for (const Row& r : {Row{12, 14, 437, 1}, Row{12, 40, 437, 2}, Row{12, 80, 437, 6}, Row{12, 200, 437, 12},
                         Row{0, 14, 437, 1}, Row{12, 14, 0, 12}})
        EXPECT_EQ(RowStep(r.rows, r.textHeight, r.plotHeight), r.step) << r.textHeight << " " << r.plotHeight;

    // As the label widens the step doubles from 50 up to 400, and the first change lies between 27
    // and 28 pixels. The result 0 means that no step fits. A label width of 0 gives the finest
    // step.
    struct Freq {
        int plotWidth, width000, step;
    };
    for (const Freq& f : {Freq{948, 23, 50}, Freq{948, 27, 50}, Freq{948, 28, 100}, Freq{948, 50, 100},
                          Freq{948, 56, 200}, Freq{948, 100, 400}, Freq{948, 158, 400}, Freq{948, 190, 0},
                          Freq{8, 21, 0}, Freq{948, 0, 50}})
        EXPECT_EQ(FreqStepMHz(f.plotWidth, f.width000), f.step) << f.width000;
}

TEST(ChanDiagram, LevelLabelsAndNameThreshold)
{
    // Row k counts down from the top, 10 dB a row, and the unit's offset is taken off last. In
    // unit 2, row 1 is 120 - 10 - 108.8 = 1.2. Whole values are printed without a decimal, and the
    // separator matters just for the others.
    struct Label {
        int k, unit;
        QChar sep;
        const char* text;
    };
    for (const Label& l : {Label{0, 0, u'.', "120"}, Label{12, 0, u'.', "0"}, Label{0, 1, u'.', "60"},
                           Label{6, 1, u'.', "0"}, Label{12, 1, u'.', "-60"}, Label{0, 2, u'.', "11.2"},
                           Label{1, 2, u'.', "1.2"}, Label{2, 2, u'.', "-8.8"}, Label{12, 2, u'.', "-108.8"},
                           Label{0, 2, u',', "11,2"}})
        EXPECT_EQ(LevelLabel(l.k, 1200, l.unit, l.sep), QString::fromLatin1(l.text)) << l.k << " " << l.unit;

    // The larger value is chosen first and the offset subtracted afterwards. For 300 in unit 1
    // that is 300 - 600 = -300; for -500 in unit 2, 20 dBuV wins and gives 200 - 1088 = -888.
    struct Threshold {
        int lowest, unit, h;
    };
    // The larger of 20 dBuV and the lowest column, less the unit's offset.
    for (const Threshold& t : {Threshold{150, 0, 200}, Threshold{350, 0, 350}, Threshold{-100, 1, -400},
                               Threshold{300, 1, -300}, Threshold{-500, 2, -888}, Threshold{1300, 0, 1300}})
        EXPECT_EQ(NameThreshold(t.lowest, t.unit), t.h) << t.lowest << " " << t.unit;
}

// DecideName is tested alone here, with made-up positions. Each case changes little from "alone",
// where both neighbours are far off, so that one rule decides the outcome.
TEST(ChanDiagram, NamingDecisions)
{
    const QRect box(100, 100, 13, 30);
    struct Case {
        const char* what;
        // The box of the name written last, or empty when there is none to collide with. The boxes
        // 100 .. 112 and 105 .. 117 overlap across, and the rows 100 .. 129 and 90 .. 119 overlap
        // down.
        std::optional<QRect> last;
        // The distance x - xLast is signed. An xLast of 400 against an x of 200 gives -200, which
        // is below the limit and so counts as near.
        int x, xLast;
        std::optional<int> xNext;
        // Pixel rows grow downwards, so the higher dot has the smaller y. A y equal to the top or
        // the bottom of the plot already counts as outside, with All as well.
        int y;
        // An empty value means that there is no column on that side. That side then can't suppress
        // the name, even when xLast is just 4 pixels away.
        std::optional<int> yPrev, yNext;
        // With All the overlap isn't tested and the distance that counts as near to the previous
        // column shrinks: 4 pixels is no longer near, 2 pixels still is.
        bool all;
        Naming naming;
    };
    const Case cases[] = {
        {"alone", {}, 200, 63, 300, 200, 300, 300, false, Naming::Written},
        {"overlaps the last name", QRect(105, 90, 13, 30), 200, 63, 300, 200, 300, 300, false, Naming::Collides},
        {"overlap not tested with All", QRect(105, 90, 13, 30), 200, 63, 300, 200, 300, 300, true, Naming::Written},
        {"dot on the plot's top", {}, 200, 63, 300, 18, 300, 300, false, Naming::OutsidePlot},
        {"dot on the plot's bottom", {}, 200, 63, 300, 470, 300, 300, true, Naming::OutsidePlot},
        {"near previous, lower than it", {}, 200, 196, 300, 210, 200, 300, false, Naming::Neighbour},
        {"near previous, as high", {}, 200, 196, 300, 200, 200, 300, false, Naming::Written},
        {"near next, lower than it", {}, 200, 63, 205, 210, 300, 200, false, Naming::Neighbour},
        {"near next, higher", {}, 200, 63, 205, 190, 300, 200, false, Naming::Written},
        {"near both, higher than one only", {}, 200, 196, 205, 190, 180, 200, false, Naming::Neighbour},
        {"near both, highest", {}, 200, 196, 205, 170, 180, 200, false, Naming::Written},
        {"5 px is near, 6 px is not", {}, 200, 194, 300, 250, 200, 300, false, Naming::Written},
        {"4 px is near without All", {}, 200, 196, 300, 250, 200, 300, false, Naming::Neighbour},
        {"4 px is not near with All", {}, 200, 196, 300, 250, 200, 300, true, Naming::Written},
        {"2 px is near with All", {}, 200, 198, 300, 250, 200, 300, true, Naming::Neighbour},
        {"first column: no previous", {}, 200, 196, 300, 250, {}, 300, false, Naming::Written},
        {"last column: no next", {}, 200, 63, {}, 250, 300, {}, false, Naming::Written},
        {"columns out of order count as near", {}, 200, 400, 300, 250, 200, 300, false, Naming::Neighbour},
    };
    for (const Case& c : cases) {
        NameCase n;
        n.box = box;
        n.last = c.last;
        n.x = c.x;
        n.xLast = c.xLast;
        n.xNext = c.xNext;
        n.y = c.y;
        n.yPrev = c.yPrev;
        n.yNext = c.yNext;
        // Top and bottom are the same for all the cases; the two cases about the plot's edges put
        // y exactly on them.
        n.top = 18;
        n.bottom = 470;
        EXPECT_EQ(DecideName(n, c.all), c.naming) << c.what;
    }
}

// The level unit is left at its default, so levels passed here are tenths of a dBuV unless a test
// changes levelUnit afterwards.
Input inputOf(std::vector<Column> columns, bool blackWhite = false, bool all = false)
{
    Input in;
    in.columns = std::move(columns);
    in.blackWhite = blackWhite;
    in.allChannels = all;
    in.frequencyCaption = QStringLiteral("Frequency, MHz");
    in.levelCaption = QStringLiteral("Level, dBuV");
    in.unitText = QStringLiteral("dBuV");
    return in;
}

// Returns the fills of one ink that cover pixel column x, in the order they were laid out.
// QRect::right() is the last pixel inside, so both ends count: a fill 2 wide at 566 is found for
// 566 and for 567.
std::vector<QRect> fillsOf(const Layout& l, Ink ink, int x)
{
    std::vector<QRect> out;
    for (const Fill& f : l.fills) {
        if (f.ink == ink && f.rect.left() <= x && f.rect.right() >= x)
            out.push_back(f.rect);
    }
    return out;
}

// A null result means that the column was never considered for a name, as happens below the level
// threshold. A column that was considered and refused still has an entry, whose naming holds the
// reason. The pointer leads into the layout, so the layout must outlive it.
const NamedColumn* nameOf(const Layout& l, int column)
{
    for (const NamedColumn& n : l.names) {
        if (n.column == column)
            return &n;
    }
    return nullptr;
}

TEST(ChanDiagram, BarsDotsAndNames)
{
    const Layout l = LayOut(inputOf({column(3770, 700, "21"), column(3834, 600, "22", true), column(4000, 100, "X")}),
                            kScale, kNames);
    ASSERT_TRUE(l.drawn);
    EXPECT_EQ(l.rowStep, 1);
    EXPECT_EQ(l.freqStepMHz, 50);
    // The polyline: from the baseline's left end up and down every bar.
    ASSERT_EQ(l.barPath.size(), 13u);
    // The 13 points are this start and four for each of the three bars: foot, top left, top right
    // and foot again. The frequency 3770 has x 556, and its bar stands at 558 and 559, the right
    // half of the 4-pixel dot that begins at 556.
    EXPECT_EQ(l.barPath[0], QPoint(63, 454));
    EXPECT_EQ(l.barPath[1], QPoint(558, 454));
    EXPECT_EQ(l.barPath[2], QPoint(558, 196));
    EXPECT_EQ(l.barPath[3], QPoint(559, 196));
    EXPECT_EQ(l.barPath[4], QPoint(559, 454));
    // A channel at 10 dBuV: a bar, but neither dot nor name.
    EXPECT_EQ(l.nameThreshold, 200);
    // Two dots for three columns: the digital column has one like the analogue, and the column
    // under the threshold has none.
    ASSERT_EQ(l.dots.size(), 2u);
    EXPECT_EQ(l.dots[0].rect, QRect(556, 196, 4, 4));
    EXPECT_EQ(nameOf(l, 2), nullptr);
    // Column 21 named upwards from just above its dot.
    const NamedColumn* n = nameOf(l, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->naming, Naming::Written);
    // The text is looked up by its content, because the same list also holds the scale labels and
    // the captions.
    const auto text = std::find_if(l.texts.begin(), l.texts.end(), [](const Text& t) { return t.text == "21"; });
    ASSERT_NE(text, l.texts.end());
    EXPECT_TRUE(text->upright);
    EXPECT_TRUE(text->nameFont);
    EXPECT_EQ(text->origin, QPoint(550, 193));
    // Labels 120 .. 0 right of the axis; frequencies 50 .. 850.
    QStringList labels, freqs;
    // The layout doesn't mark what a text is for, so the labels are recognised by place: level
    // labels begin left of the axis at 63, frequency labels share the row 500 - 30 - 11 + 8 = 467.
    for (const Text& t : l.texts) {
        if (!t.upright && !t.centred && t.origin.x() < 63)
            labels << t.text;
        if (!t.upright && !t.centred && t.origin.y() == 500 - 30 - 11 + 8)
            freqs << t.text;
    }
    // Twelve rows at a step of 1 have 13 lines, as both ends are labelled. From 50 to 850 in steps
    // of 50 there are 17 frequencies.
    EXPECT_EQ(labels.size(), 13);
    EXPECT_EQ(labels.first(), "120");
    EXPECT_EQ(labels.last(), "0");
    EXPECT_EQ(freqs.size(), 17);
    EXPECT_EQ(freqs.first(), "50");
    EXPECT_EQ(freqs.last(), "850");
}

TEST(ChanDiagram, DigitalBarsSolidInColourDashedInBlackAndWhite)
{
    // The digital bar of 60 dBuV at 3834: x 566 and 567, top 233, base 454.
    const auto layout = [](bool bw) {
        // The one column is digital and its level of 600 puts the top at 233; both modes are laid
        // out from the same input, so the fills differ through the mode alone.
        return LayOut(inputOf({column(3834, 600, "22", true)}, bw), kScale, kNames);
    };
    const Layout colour = layout(false);
    // In colour the bar is two fills one pixel wide, and the left one sits a pixel lower than the
    // right.
    EXPECT_EQ(fillsOf(colour, Ink::Digital, 566), std::vector<QRect>{QRect(566, 234, 1, 221)});
    EXPECT_EQ(fillsOf(colour, Ink::Digital, 567), std::vector<QRect>{QRect(567, 233, 1, 221)});
    EXPECT_TRUE(fillsOf(colour, Ink::White, 566).empty());

    const Layout bw = layout(true);
    // A white bar over the full height goes under the dashes and makes the gaps. Without it the
    // black polyline would show between them.
    EXPECT_EQ(fillsOf(bw, Ink::White, 566), std::vector<QRect>{QRect(566, 233, 2, 221)});
    // Dashes are 10 high and repeat every 15 rows, which leaves gaps of 5. The last of the 15
    // starts at 233 + 210 = 443 and ends at 452, so row 453 stays white.
    const std::vector<QRect> dashes = fillsOf(bw, Ink::Digital, 566);
    ASSERT_EQ(dashes.size(), 15u); // d = 10, 25 .. 220 below 221
    for (std::size_t i = 0; i < dashes.size(); ++i)
        EXPECT_EQ(dashes[i], QRect(566, 233 + 15 * int(i), 2, 10)) << i;

    // Drawn: grey dashes and white gaps over the black analogue polyline.
    for (bool blackWhite : {false, true}) {
        SCOPED_TRACE(blackWhite);
        // QImage leaves its pixels uninitialised, so the colours read below have to come from
        // Paint.
        QImage img(kWidth, kHeight, QImage::Format_RGB32);
        QPainter p(&img);
        Colors colors;
        colors.digital = QColor(0x55, 0x55, 0x55);
        Paint(p, blackWhite ? bw : colour, Geometry(), colors, CanvasFont(QStringLiteral("DejaVu Sans"), 9),
              CanvasFont(QStringLiteral("DejaVu Sans"), 8));
        // The painter is finished before the image's pixels are read.
        p.end();
        // Row 238 lies in the first dash, 233 .. 242, and row 245 in the gap after it, 243 .. 247.
        // Row 453 is the bar's lowest and falls behind the last dash. In colour all three are
        // solid.
        EXPECT_EQ(QColor(img.pixel(566, 238)), colors.digital);
        EXPECT_EQ(QColor(img.pixel(566, 245)), blackWhite ? QColor(Qt::white) : colors.digital);
        EXPECT_EQ(QColor(img.pixel(567, 453)), blackWhite ? QColor(Qt::white) : colors.digital);
        EXPECT_EQ(QColor(img.pixel(300, 454)), QColor(Qt::black)); // the baseline
    }
}

TEST(ChanDiagram, AdjacentChannelsFourPixelsApart)
{
    // Columns at 3770 and 3800 have their dots 4 pixels apart.
    ASSERT_EQ(X(Geometry(), 3800) - X(Geometry(), 3770), 4);
    // With All, 4 pixels to the previous column is no longer near, but 4 pixels to the next one
    // still is. That is why the lower column loses its name when it stands on the left (700, 800)
    // and keeps it on the right (800, 700).
    struct Case {
        int left, right;
        bool all;
        Naming leftNaming, rightNaming;
    };
    const Case cases[] = {
        // Without "All Chanal" the taller one is named; of two as high the
        // first, whose box the second then overlaps.
        {700, 800, false, Naming::Neighbour, Naming::Written},
        {800, 700, false, Naming::Written, Naming::Neighbour},
        {700, 700, false, Naming::Written, Naming::Collides},
        // With it both when the left one is not the lower.
        {800, 700, true, Naming::Written, Naming::Written},
        {700, 700, true, Naming::Written, Naming::Written},
        {700, 800, true, Naming::Neighbour, Naming::Written},
    };
    for (const Case& c : cases) {
        const Layout l = LayOut(inputOf({column(3770, c.left, "21"), column(3800, c.right, "S22")}, false, c.all),
                                kScale, kNames);
        // Refused names are kept in the list too, so both columns have an entry whatever was
        // decided.
        ASSERT_EQ(l.names.size(), 2u);
        EXPECT_EQ(l.names[0].naming, c.leftNaming) << c.left << " " << c.right << " " << c.all;
        EXPECT_EQ(l.names[1].naming, c.rightNaming) << c.left << " " << c.right << " " << c.all;
    }
}

TEST(ChanDiagram, PlanNamesLevelUnitsAndEmptyOrDegeneratePictures)
{
    // Unit 1 lies 60 dB below dBuV, so 700 - 600 = 100, or 10 dBmV, is the same level as the 70
    // dBuV it is compared with further down.
    Input in = inputOf({column(3770, 700 - 600, "21")});
    in.levelUnit = 1;
    in.planNames = true;
    in.columns[0].planName = QStringLiteral("P1");
    const Layout dbmv = LayOut(in, kScale, kNames);
    ASSERT_EQ(dbmv.names.size(), 1u);
    // The plan's name follows the channel's after two spaces, in quotes.
    EXPECT_EQ(dbmv.names[0].text, "21  'P1'");
    // The bar stands where the same level in dBuV stands.
    const Layout dbuv = LayOut(inputOf({column(3770, 700, "21")}), kScale, kNames);
    EXPECT_EQ(dbmv.barPath, dbuv.barPath);
    EXPECT_EQ(dbmv.dots[0].rect, dbuv.dots[0].rect);

    // Without columns: frame, grid, axes and the frequency caption, no level caption.
    const Layout none = LayOut(inputOf({}), kScale, kNames);
    ASSERT_TRUE(none.drawn);
    // Channel names and the level caption are the upright texts, so a count of 0 shows that both
    // are gone.
    const auto upright = std::count_if(none.texts.begin(), none.texts.end(), [](const Text& t) { return t.upright; });
    EXPECT_EQ(upright, 0);
    EXPECT_EQ(std::count_if(none.texts.begin(), none.texts.end(),
                            [](const Text& t) { return t.text == "Frequency, MHz"; }),
              1);

    Input narrow = inputOf({column(3770, 700, "21")});
    narrow.geometry.W = 100; // 8 pixels of plot: not three frequency labels
    // A label such as "850" is 3 * 7 = 21 wide, for which FreqStepMHz gives 0 on a plot of 8
    // pixels. The layout then reports that it isn't drawn.
    EXPECT_FALSE(LayOut(narrow, kScale, kNames).drawn);
    Input low = inputOf({column(3770, 700, "21")});
    low.geometry.H = 60; // no plot height
    EXPECT_FALSE(LayOut(low, kScale, kNames).drawn);
}

TEST(ChanDiagramReport, PensOfTheTwoModes)
{
    // TColor keeps red in the lowest byte, so 0x0042F0 is red F0, green 42 and blue 00. A second
    // colour of 0 is replaced by the grey that black and white also uses, and in that mode both
    // colours passed in are ignored.
    struct Case {
        bool bw;
        TColor c1, c2;
        QColor analog, digital;
    };
    const QColor grey(0x55, 0x55, 0x55);
    for (const Case& c : {Case{false, 0x0042F0, 0x715200, QColor(0xF0, 0x42, 0x00), QColor(0x00, 0x52, 0x71)},
                          Case{false, 0x0042F0, 0, QColor(0xF0, 0x42, 0x00), grey},
                          Case{true, 0x0042F0, 0x715200, Qt::black, grey}}) {
        const TChanDiagramPens p = ChanDiagramPens(c.bw, c.c1, c.c2);
        EXPECT_EQ(p.analog, c.analog) << c.bw;
        EXPECT_EQ(p.digital, c.digital) << c.bw;
    }
}

class ChanDiagramLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        family.FContext.subHeading = QStringLiteral("Head end 3");
        family.FContext.tvSystemName = QStringLiteral("B/G");
        family.FContext.deviceModel = QStringLiteral("RQ318");
        family.FContext.serialNumbers = QStringLiteral("1234/5678");
        family.FContext.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        family.FContext.fontFamily = QStringLiteral("DejaVu Sans");
        // The report asks for its data through this callback, so a test changes source and
        // prepares again without rebuilding the report.
        family.FSource = [this] { return source; };
        source.columns = {column(3770, 700, "21"), column(3834, 600, "22", true)};
    }
    rpt::PreparedReport prepare() { return rpt::Prepare(family.ChanalsDiagrammReport); }

    TChanDiagramReport family;
    TChanDiagramSource source;
};

TEST_F(ChanDiagramLayout, TitlesWithAndWithoutAPlan)
{
    LanguageScope english(QStringLiteral("en"));
    struct Case {
        bool plan;
        const char* title;
        const char* tvs;
    };
    const Case cases[] = {
        {true, "Level diagram", "TV System: 'B/G'\nChannel plan: 'Roof'"},
        {false, "Carrier levels of all TV channels", "TV System: 'B/G'"},
    };
    for (const Case& c : cases) {
        source.planSet = c.plan;
        // The trailing blank is there to be trimmed: the title shows 'Roof'.
        family.FContext.planName = c.plan ? QStringLiteral("Roof ") : QString();
        const rpt::PreparedReport r = prepare();
        ASSERT_EQ(r.pageCount(), 1);
        EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{c.title});
        EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{c.tvs});
        EXPECT_EQ(TextsNamed(r, "Memo21"), QStringList{"Head end 3"});
        EXPECT_EQ(TextsNamed(r, "Memo2"), QStringList{"Analog"});
        EXPECT_EQ(TextsNamed(r, "Memo3"), QStringList{"Digital"});
        EXPECT_EQ(TextsNamed(r, "Memo9"), QStringList{"Page 1"});
        EXPECT_EQ(TextsNamed(r, "Memo8"), QStringList{"Tarvel    Device: RQ318 1234/5678   05.03.24 14:07:09"});
        const auto picture = ItemsNamed(r.pages[0], "Picture1");
        // Both assertions guard what follows, the index 0 and the dereferenced picture.
        ASSERT_EQ(picture.size(), 1u);
        ASSERT_TRUE(picture[0]->object.picture);
        EXPECT_EQ(picture[0]->object.picture->boundingRect(), QRect(0, 0, kWidth, kHeight));
        // The picture lies between the legend and the page footer.
        EXPECT_GT(picture[0]->object.rect.top(), ItemsNamed(r.pages[0], "Line1")[0]->object.rect.top());
        EXPECT_LT(picture[0]->object.rect.bottom(), ItemsNamed(r.pages[0], "Line11")[0]->object.rect.top());
        // LastLayout belongs to the Prepare just made. With a plan set, the name gets its quotes
        // even though the column has no plan name, hence the empty pair.
        EXPECT_EQ(family.LastLayout().names[0].text, c.plan ? "21  ''" : "21");
    }
}

TEST_F(ChanDiagramLayout, LegendFollowsBlackAndWhite)
{
    LanguageScope russian(QStringLiteral("ru"));
    // As TColor values these are pure red and pure green, since the low byte is red.
    source.color1 = 0x0000FF;
    source.color2 = 0x00FF00;
    // Black and white comes first, so the second pass shows that the legend gets its colours and
    // solid line back.
    for (bool bw : {true, false}) {
        source.blackWhite = bw;
        const rpt::PreparedReport r = prepare();
        const rpt::Object& line1 = ItemsNamed(r.pages[0], "Line1")[0]->object;
        const rpt::Object& line2 = ItemsNamed(r.pages[0], "Line2")[0]->object;
        EXPECT_EQ(line1.frame.color, bw ? QColor(Qt::black) : QColor(255, 0, 0)) << bw;
        EXPECT_EQ(line2.frame.color, bw ? QColor(0x55, 0x55, 0x55) : QColor(0, 255, 0)) << bw;
        EXPECT_EQ(line2.frame.style, bw ? Qt::DotLine : Qt::SolidLine) << bw;
        // The two shared colour variables follow the mode of the latest Prepare and match the
        // legend, so they change with every report that is prepared.
        EXPECT_EQ(ReportAnalogColor, line1.frame.color);
        EXPECT_EQ(ReportDigitalColor, line2.frame.color);
        EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{"Диаграмма уровней несущих всех ТВ каналов"});
        EXPECT_EQ(TextsNamed(r, "Memo2"), QStringList{"Аналоговый"});
    }
}

} // namespace
