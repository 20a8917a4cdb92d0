// The constellation: the sliding sample window of each modulation, the hit
// map and its keys, the density classes, the fading, the grid, and the
// picture (a PNG of each modulation goes to TARVEL_SCREENSHOT_DIR).
#include "tools/ConstDiagramm.h"
#include "tools/ConstellModel.h"
#include "tools/ConstellPaint.h"

#include "RqDigital.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// n samples, all at one position.
std::vector<uint8_t> samplesAt(int n, int8_t i, int8_t q)
{
    std::vector<uint8_t> s;
    for (int k = 0; k < n; ++k) {
        s.push_back(uint8_t(i));
        s.push_back(uint8_t(q));
    }
    return s;
}

// The emulator's samples of a modulation: n of them from sample k on.
std::vector<uint8_t> emulated(int modulation, int n, int k = 0)
{
    std::vector<uint8_t> s;
    for (int j = 0; j < n; ++j) {
        const auto [i, q] = emu::DigitalResponder::samplePoint(modulation, k + j);
        s.push_back(uint8_t(i));
        s.push_back(uint8_t(q));
    }
    return s;
}

void add(ConstellModel& m, const std::vector<uint8_t>& s)
{
    for (std::size_t k = 0; k < s.size() / 2;) {
        const int n = int(std::min<std::size_t>(s.size() / 2 - k, 100));
        m.AddSamples(n, 0, s.data() + 2 * k);
        k += std::size_t(n);
    }
}

TEST(Constellation, TheWindowKeepsTheLatestSamplesOfItsModulation)
{
    struct Case {
        int code;
        std::size_t kept;
        int divisor;
    };
    const Case cases[] = {{1, 1800, 20}, {2, 2000, 18}, {3, 3000, 10}, {4, 4000, 8}, {5, 8000, 8},
                          {6, 8000, 8},  {7, 8000, 8},  {8, 8000, 8},  {0, 0, 0},   {-1, 0, 0},
                          {9, 0, 0},     {200, 0, 0}};
    for (const Case& c : cases) {
        ConstellModel m(c.code >= 6 ? 256 : 128);
        m.SetModulation(c.code, 0);
        add(m, emulated(c.code >= 1 && c.code <= 8 ? c.code : 3, 9000));
        EXPECT_EQ(m.Samples().size(), c.kept) << c.code;
        EXPECT_EQ(m.DensityDivisor(c.code), c.divisor) << c.code;
        if (c.kept == 0) {
            EXPECT_EQ(m.PositionCount(), 0u) << c.code;
        }
    }
    // The oldest go first.
    ConstellModel m;
    m.SetModulation(1, 0);
    add(m, samplesAt(1800, 1, 1));
    add(m, samplesAt(10, 2, 2));
    ASSERT_EQ(m.Samples().size(), 1800u);
    EXPECT_EQ(m.Samples().front(), std::make_pair(int8_t(1), int8_t(1)));
    EXPECT_EQ(m.Samples().back(), std::make_pair(int8_t(2), int8_t(2)));
    EXPECT_EQ(m.HitCount(m.KeyOf(1, 1)), 1790u);
    EXPECT_EQ(m.HitCount(m.KeyOf(2, 2)), 10u);
}

TEST(Constellation, KeysCountsAndTheSamplesThatAreSkipped)
{
    ConstellModel qam(128);
    qam.SetModulation(1, 0);
    EXPECT_EQ(qam.KeyOf(29, 5), (93u << 16) + 69u);
    // Every real sample counts, the one with I = 30 too: the answer's head
    // is not handed over as a sample.
    const std::vector<uint8_t> s = {30, 5, 29, 5, 29, 5, 63, 63, uint8_t(-64), uint8_t(-64),
                                    64, 0, 0, uint8_t(-65), 127, 127, uint8_t(-128), 0};
    qam.AddSamples(9, 0, s.data());
    EXPECT_EQ(qam.HitCount(qam.KeyOf(30, 5)), 1u);
    EXPECT_EQ(qam.HitCount(qam.KeyOf(29, 5)), 2u);
    EXPECT_EQ(qam.HitCount(qam.KeyOf(63, 63)), 1u);
    EXPECT_EQ(qam.HitCount(qam.KeyOf(-64, -64)), 1u);
    // Outside -64..63 the QAM plot has no room: skipped.
    EXPECT_EQ(qam.PositionCount(), 4u);

    ConstellModel cofdm(256);
    cofdm.SetModulation(8, 0);
    cofdm.AddSamples(9, 0, s.data());
    EXPECT_EQ(cofdm.KeyOf(-128, 127), (0u << 16) + 255u);
    EXPECT_EQ(cofdm.PositionCount(), 8u);
}

TEST(Constellation, CountsAreClampedAndANegativeCountAddsNothing)
{
    const std::vector<uint8_t> s = samplesAt(300, 3, 3);
    struct Case {
        int count1;
        int count2;
        unsigned added;
    };
    for (const Case& c : {Case{-5, 3, 3}, Case{200, 0, 127}, Case{127, 127, 254}, Case{-128, -128, 0},
                          Case{0, 0, 0}}) {
        ConstellModel m(256);
        m.SetModulation(8, 0);
        m.AddSamples(c.count1, c.count2, s.data());
        EXPECT_EQ(m.HitCount(m.KeyOf(3, 3)), c.added) << c.count1 << " " << c.count2;
    }
}

TEST(Constellation, DensityClassesOfQam16)
{
    ConstellModel m;
    m.SetModulation(1, 0);
    EXPECT_EQ(m.Scale(), 3.0);
    EXPECT_EQ(m.GridDivisions(), 4);
    // 12 hits: 12 x 1000 / 20 = 600, red; 9: 450, green; 3: 150, the darkest.
    struct Case {
        unsigned hits;
        int cls;
    };
    for (const Case& c : {Case{12, 3}, Case{9, 2}, Case{3, 0}, Case{4, 1}, Case{7, 1}, Case{8, 2}, Case{11, 2},
                          Case{1, 0}})
        EXPECT_EQ(m.DensityClass(c.hits), c.cls) << c.hits;
    add(m, samplesAt(12, 10, 10));
    add(m, samplesAt(9, -10, 10));
    add(m, samplesAt(3, 10, -10));
    std::vector<int> classes;
    m.ForEachPoint([&](double, double, int cls) { classes.push_back(cls); });
    EXPECT_EQ(classes.size(), 3u);
    const QImage img = [&] {
        QImage p = ConstellPaint::NewPicture();
        ConstellPaint::DrawBackground(p, m, Qt::lightGray);
        return p;
    }();
    const auto pixelOf = [&](int8_t i, int8_t q) {
        return img.pixelColor(int(14 + (i + 64) * 3.0), int(14 + (q + 64) * 3.0));
    };
    EXPECT_EQ(pixelOf(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(pixelOf(-10, 10), QColor(60, 180, 0));
    EXPECT_EQ(pixelOf(10, -10), QColor(60, 60, 0));
    // A point is two pixels each way, from (x - 1, y - 1).
    const int x = int(14 + 74 * 3.0);
    const int y = int(14 + 74 * 3.0);
    EXPECT_EQ(img.pixelColor(x - 1, y - 1), QColor(255, 0, 0));
    EXPECT_NE(img.pixelColor(x + 1, y), QColor(255, 0, 0));
    EXPECT_NE(img.pixelColor(x - 2, y), QColor(255, 0, 0));
}

TEST(Constellation, FadingTakesHitsOffAndRemovesThePositionsItEmpties)
{
    ConstellModel m;
    m.SetModulation(3, 0);
    add(m, samplesAt(25, 1, 1));
    add(m, samplesAt(10, 2, 2));
    add(m, samplesAt(3, 3, 3));
    m.DecayHits(10);
    const auto hits = m.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], std::make_pair(m.KeyOf(1, 1), 15u));
    // The window is untouched: the next read counts it all again.
    EXPECT_EQ(m.Samples().size(), 38u);
    m.AddSamples(0, 0, nullptr);
    EXPECT_EQ(m.HitCount(m.KeyOf(2, 2)), 10u);
    // Clearing empties the window, the positions stay until the next read.
    m.ClearSamples();
    EXPECT_EQ(m.PositionCount(), 3u);
    m.AddSamples(0, 0, nullptr);
    EXPECT_EQ(m.PositionCount(), 0u);
}

TEST(Constellation, GeometryOfEachModulationAndHierarchy)
{
    struct Case {
        int code;
        int kind;
        int divisions;
        double scale;
        double offset;
        double step;
    };
    const Case cases[] = {
        {-1, 0, 2, 3.0, 180, 360}, {0, 0, 2, 3.0, 180, 360},  {1, 0, 4, 3.0, 81, 162},
        {3, 0, 8, 3.0, 39, 78},    {6, 0, 2, 1.5, 90, 180},   {7, 0, 4, 1.5, 40.5, 81},
        {7, 2, 4, 1.5, 57, 57},    {7, 3, 4, 1.5, 72, 36},    {8, 0, 8, 1.5, 19.5, 39},
        {8, 1, 8, 1.5, 19.5, 39},  {8, 2, 8, 1.5, 33, 33},    {8, 3, 8, 1.5, 51, 24},
    };
    for (const Case& c : cases) {
        ConstellModel m(256);
        m.SetModulation(c.code, c.kind);
        EXPECT_EQ(m.GridDivisions(), c.divisions) << c.code;
        EXPECT_EQ(m.Scale(), c.scale) << c.code;
        EXPECT_DOUBLE_EQ(m.GridOffset(), c.offset) << c.code << " " << c.kind;
        EXPECT_DOUBLE_EQ(m.GridStep(), c.step) << c.code << " " << c.kind;
    }
    // Codes 2, 4 and 5 keep the offset and step before them.
    ConstellModel m;
    m.SetModulation(1, 0);
    m.SetModulation(4, 0);
    EXPECT_EQ(m.GridDivisions(), 16);
    EXPECT_DOUBLE_EQ(m.GridOffset(), 81);

    // COFDM QAM64 without hierarchy: lines at +-19.5, 58.5, 97.5 and 136.5
    // from the centre (206), each rounded then truncated.
    ConstellModel c8(256);
    c8.SetModulation(8, 0);
    std::vector<int> lines = ConstellPaint::GridLines(c8);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<int>{70, 109, 148, 187, 226, 265, 304, 343}));
    // QAM 16: four cells of 96 pixels from the plot's edge.
    ConstellModel q16;
    q16.SetModulation(1, 0);
    EXPECT_EQ(ConstellPaint::GridLines(q16), (std::vector<int>{14, 110, 206, 302}));
}

TEST(Constellation, TheSameCodeChangesOnlyTheGridAChangedCodeStartsEmpty)
{
    ConstellModel m(256);
    m.SetModulation(8, 0);
    add(m, emulated(8, 500));
    const int redraws = m.RedrawCount();
    m.SetModulation(8, 3);
    EXPECT_EQ(m.RedrawCount(), redraws);
    EXPECT_EQ(m.Hierarchy(), 3);
    EXPECT_DOUBLE_EQ(m.GridOffset(), 51);
    EXPECT_EQ(m.Samples().size(), 500u);
    // No lock (code -1), then code 0 with stale positions: nothing is kept
    // or drawn, and no divisor is needed.
    m.SetModulation(-1, 0);
    EXPECT_EQ(m.PositionCount(), 0u);
    EXPECT_TRUE(m.Samples().empty());
    add(m, emulated(8, 100));
    EXPECT_EQ(m.PositionCount(), 0u);
    m.SetModulation(0, 0);
    m.DecayHits(10);
    int drawn = 0;
    m.ForEachPoint([&](double, double, int) { ++drawn; });
    EXPECT_EQ(drawn, 0);
    QImage img = ConstellPaint::NewPicture();
    ConstellPaint::DrawBackground(img, m, Qt::gray);
    EXPECT_EQ(img.pixelColor(200, 100), QColor(Qt::black));
}

// Every modulation as the emulator plays it, as a picture to look at.
TEST(Constellation, PicturesOfEachModulation)
{
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    for (int code = 1; code <= 8; ++code) {
        ConstellModel m(code >= 6 ? 256 : 128);
        m.SetModulation(code, 0);
        add(m, emulated(code, ConstellModel::WindowSize(code)));
        QImage img = ConstellPaint::NewPicture();
        ConstellPaint::DrawBackground(img, m, QColor(212, 208, 200));
        EXPECT_EQ(img.size(), QSize(412, 412));
        // Points land inside the plot square only.
        int points = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                const bool point = c == QColor(60, 60, 0) || c == QColor(150, 120, 0) || c == QColor(60, 180, 0)
                                   || c == QColor(255, 0, 0);
                if (point) {
                    ++points;
                    EXPECT_TRUE(TConstellDGR::PlotRect().contains(x, y)) << code << " " << x << "," << y;
                }
            }
        EXPECT_GT(points, 0) << code;
        if (!dir.isEmpty())
            img.save(QDir(dir).filePath(QStringLiteral("constellation-%1.png").arg(code)));
    }
}

TEST(Constellation, TheDiagramTakesItsRangeFromItsOwner)
{
    QWidget cofdm;
    cofdm.setObjectName(QStringLiteral("DigMeasureForm2"));
    QWidget qam;
    qam.setObjectName(QStringLiteral("DigMeasureForm"));
    TConstellDGR a(&cofdm);
    TConstellDGR b(&qam);
    EXPECT_EQ(a.Model().Range(), 256);
    EXPECT_EQ(b.Model().Range(), 128);
    EXPECT_EQ(a.Picture().size(), QSize(412, 412));
    // The empty square before the first modulation.
    EXPECT_EQ(a.Model().Modulation(), -1);
    EXPECT_EQ(a.Picture().pixelColor(206, 206), QColor(Qt::black));
    const std::vector<uint8_t> s = samplesAt(20, 0, 0);
    a.SetModulation(8, 0);
    a.AddSamples(20, 0, s.data());
    EXPECT_EQ(a.Picture().pixelColor(int(14 + 128 * 1.5), int(14 + 128 * 1.5)), QColor(255, 0, 0));
}

// A notice stands in place of the picture: no point is drawn while it is
// there, new samples are still kept, and without it they show again.
TEST(Constellation, ANoticeTakesThePlaceOfThePicture)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("DigMeasureForm2"));
    TConstellDGR d(&owner);
    d.SetModulation(8, 0);
    const std::vector<uint8_t> s = samplesAt(20, 0, 0);
    d.AddSamples(20, 0, s.data());
    const QPoint centre(int(14 + 128 * 1.5), int(14 + 128 * 1.5));
    ASSERT_EQ(d.Picture().pixelColor(centre), QColor(255, 0, 0));
    const auto countOf = [&d](const QColor& colour) {
        int n = 0;
        const QRect plot = TConstellDGR::PlotRect();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                n += d.Picture().pixelColor(x, y) == colour ? 1 : 0;
        return n;
    };

    d.SetNotice(QStringLiteral("The meter sends no constellation samples"));
    EXPECT_EQ(countOf(QColor(255, 0, 0)), 0);
    EXPECT_GT(countOf(ConstellPaint::NoticeColor()), 0);
    d.AddSamples(20, 0, s.data());
    EXPECT_EQ(d.Model().Samples().size(), 40u);
    EXPECT_EQ(countOf(QColor(255, 0, 0)), 0);

    d.SetNotice(QString());
    EXPECT_EQ(countOf(ConstellPaint::NoticeColor()), 0);
    EXPECT_EQ(d.Picture().pixelColor(centre), QColor(255, 0, 0));
}

} // namespace
