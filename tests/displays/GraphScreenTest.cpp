#include "common/TestSupport.h"
#include "displays/ChannelTable.h"
#include "displays/GraphScreen.h"
#include "platform/ProgramState.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// A device link whose scan range, data attenuation and sweep position the
// test controls.
struct FakeDevice {
    int atten = 0;
    int scanNext = 40;
    bool refuse = false;
    int rangeCalls = 0;
    float lower = 0, upper = 0;
    DisplayDeviceLink link()
    {
        DisplayDeviceLink l;
        l.dataAtten = [this] { return atten; };
        l.scanNext = [this] { return scanNext; };
        l.setScanRange = [this](float lo, float hi) {
            ++rangeCalls;
            if (refuse)
                throw std::runtime_error("Incorrect borders of scanning");
            lower = lo;
            upper = hi;
        };
        return l;
    }
};

// A spectrum with a noise floor and the carriers of every channel of a table.
void fillSynthetic(SpectrumModel& m, const ChannelTable& t)
{
    unsigned seed = 12345;
    for (int i = 0; i < Spectrum::kPoints; ++i) {
        seed = seed * 1103515245u + 12345u;
        m.FSpectrum[static_cast<std::size_t>(i)] = 150 + static_cast<int>((seed >> 16) % 60);
    }
    for (int c = 0; c < t.FChanCount(); ++c) {
        const TFreqAndChann& e = t.Entry(c);
        const int peak = 650 + (c * 37) % 200;
        for (int d = -6; d <= 6; ++d) {
            const int v = e.FreqIndex - 40 + d, s = e.FreqIndex - 10 + e.AudioOffset - 40 + d;
            const int drop = 25 * d * d;
            if (v >= 0 && v < Spectrum::kPoints)
                m.FSpectrum[static_cast<std::size_t>(v)] = std::max(m.FSpectrum[static_cast<std::size_t>(v)], peak - drop);
            if (s >= 0 && s < Spectrum::kPoints)
                m.FSpectrum[static_cast<std::size_t>(s)] = std::max(m.FSpectrum[static_cast<std::size_t>(s)], peak - 120 - drop);
        }
    }
}

// The offset the graph adds to live levels before placing them.
int GraphLevelOffsetForTest()
{
    return Spectrum::UnitOffset(LevelUnit);
}

class GraphWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        LevelUnit = 0;
        FreqAndChannTable().LoadFile(
            TvSystemFileName(testsupport::sourceDir() + QStringLiteral("/data/TvSystems"), 0));
        graph = std::make_unique<TGraphDisplay>(nullptr, dev.link(), false);
        graph->resize(1000, 460);
        graph->UpdateSweepX();
    }
    QImage render(qreal dpr = 1.0, QRect dirty = QRect(), QImage base = QImage())
    {
        QImage img = base.isNull()
                         ? QImage(graph->size() * dpr, QImage::Format_ARGB32_Premultiplied)
                         : base;
        img.setDevicePixelRatio(dpr);
        QPainter p(&img);
        graph->DrawGraph(p, dirty.isNull() ? graph->rect() : dirty);
        return img;
    }
    // The smallest rectangle that holds every pixel in which two pictures differ.
    static QRect differingPixels(const QImage& a, const QImage& b)
    {
        QRect diff;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    diff |= QRect(x, y, 1, 1);
        return diff;
    }
    FakeDevice dev;
    std::unique_ptr<TGraphDisplay> graph;
};

TEST(GraphWindowBuild, RefusesAMissingDevice)
{
    EXPECT_THROW(TGraphDisplay(nullptr, DisplayDeviceLink{}, false), std::invalid_argument);
}

TEST_F(GraphWindow, CopiesDifferInMenuAndToolBar)
{
    EXPECT_NE(graph->PopupMenu1, nullptr);
    TGraphDisplay embedded(nullptr, dev.link(), true);
    EXPECT_EQ(embedded.PopupMenu1, nullptr);
    EXPECT_FALSE(embedded.Panel1->isVisible());
    EXPECT_EQ(embedded.FData.FFreqMin, 40);
    EXPECT_EQ(embedded.FData.FFreqMax, 7200);
    EXPECT_EQ(embedded.FData.FGridDivs, 12);
    // The embedded copy's sweep bar stays at the left margin.
    embedded.resize(800, 300);
    dev.scanNext = 3000;
    embedded.UpdateSweepX();
    EXPECT_EQ(embedded.FSweepX, 48);
    graph->UpdateSweepX();
    EXPECT_EQ(graph->FSweepX, graph->FreqIndexToX(3128));
}

TEST_F(GraphWindow, FreqWindowIsCheckedBeforeItIsStored)
{
    graph->SetFreqWindow(10, 3000);
    EXPECT_EQ(graph->FData.FFreqMin, 40);
    EXPECT_EQ(graph->FData.FFreqMax, 3000);
    EXPECT_FLOAT_EQ(dev.lower, 5.0f);
    EXPECT_FLOAT_EQ(dev.upper, 375.0f);

    // An empty window is refused before the device is asked.
    const int calls = dev.rangeCalls;
    EXPECT_THROW(graph->SetFreqWindow(7300, 7400), std::invalid_argument);
    EXPECT_EQ(dev.rangeCalls, calls);
    // A range the device refuses leaves the window as it was.
    dev.refuse = true;
    EXPECT_THROW(graph->SetFreqWindow(400, 800), std::runtime_error);
    EXPECT_EQ(graph->FData.FFreqMin, 40);
    EXPECT_EQ(graph->FData.FFreqMax, 3000);
}

TEST_F(GraphWindow, InvalidatedRectangles)
{
    const QRect r = graph->RangeRect(1000, 1128);
    EXPECT_EQ(r.left(), graph->FreqIndexToX(1000) - 5);
    EXPECT_EQ(r.right(), graph->FreqIndexToX(1128) + 5);
    EXPECT_EQ(r.top(), 18);
    EXPECT_EQ(r.bottom(), 460 - 40 + 5);
    // The sweep bar's rows, only where the bar moved since the last paint.
    render();
    EXPECT_TRUE(graph->LabelStripRect().isEmpty());
    dev.scanNext = 1000;
    graph->UpdateSweepX();
    const QRect s = graph->LabelStripRect();
    EXPECT_EQ(s.left(), graph->FreqIndexToX(168) - 1);
    EXPECT_EQ(s.right(), graph->FreqIndexToX(1128) + 1);
    EXPECT_EQ(s.top(), 460 - 40);
    EXPECT_EQ(s.height(), 4); // the axis line and the bar under it
    render(1.0, s);
    EXPECT_TRUE(graph->LabelStripRect().isEmpty());
}

TEST_F(GraphWindow, StripRepaintGivesTheSamePictureAsAFullPaint)
{
    fillSynthetic(graph->FData, FreqAndChannTable());
    graph->FChanNamesOn = true;
    dev.scanNext = 2040;
    graph->UpdateSweepX();
    QImage before = render();
    for (int i = 0; i < 128; ++i)
        graph->FData.FSpectrum[static_cast<std::size_t>(2000 + i)] = 900 - 3 * i;
    dev.scanNext = 2040 + 128;
    graph->UpdateSweepX();
    const QRect sweep = graph->LabelStripRect();
    ASSERT_FALSE(sweep.isEmpty());
    QImage strip = render(1.0, graph->RangeRect(2040, 2168), before);
    strip = render(1.0, sweep, strip);
    const QRect diff = differingPixels(render(), strip);
    EXPECT_TRUE(diff.isEmpty()) << "differs in " << diff.x() << "," << diff.y() << " "
                                << diff.width() << "x" << diff.height();
}

// A whole sweep block by block, as the scan paints it: after each block's
// strip and the sweep bar's moved end the picture is the full paint's, from
// the block at the plot's left edge to the one at its right edge (where a
// strip crosses the plot's frame and the level axis).
TEST_F(GraphWindow, EveryBlockOfASweepRepaintedByItsStripGivesTheFullPicture)
{
    fillSynthetic(graph->FData, FreqAndChannTable());
    graph->FChanNamesOn = true;
    dev.scanNext = Spectrum::kFreqIndexMin;
    graph->UpdateSweepX();
    QImage shown = render();
    int block = 0;
    for (int start = Spectrum::kFreqIndexMin; start <= Spectrum::kFreqIndexMax; start += Spectrum::kBlockSize, ++block) {
        const int count = std::min(Spectrum::kBlockSize, Spectrum::kFreqIndexMax + 1 - start);
        for (int i = 0; i < count; ++i)
            graph->FData.FSpectrum[static_cast<std::size_t>(start - Spectrum::kFreqIndexMin + i)] =
                std::int32_t(300 + (i * 37 + block * 11) % 500);
        dev.scanNext = start + count;
        graph->UpdateSweepX();
        const QRect sweep = graph->LabelStripRect();
        shown = render(1.0, graph->RangeRect(start, start + count), shown);
        if (!sweep.isEmpty())
            shown = render(1.0, sweep, shown);
        const QRect diff = differingPixels(render(), shown);
        ASSERT_TRUE(diff.isEmpty()) << "block at " << start << " differs in " << diff.x() << "," << diff.y() << " "
                                    << diff.width() << "x" << diff.height();
    }
}

// A single point far above and far below a flat floor, on a plot with seven
// points to a column: the curve reaches its full height and depth.
TEST_F(GraphWindow, SinglePointSpikeAndDipKeepTheirFullHeight)
{
    graph->FData.FSpectrum.fill(600);
    const int spike = 3000, dip = 5000;
    graph->FData.FSpectrum[static_cast<std::size_t>(spike)] = 1150;
    graph->FData.FSpectrum[static_cast<std::size_t>(dip)] = 50;
    const QImage img = render();
    std::vector<QPoint> pts;
    CurvePoints(graph->FData, graph->Frame(), GraphLevelOffsetForTest(), spike, spike, pts);
    const QPoint top = pts.at(0);
    CurvePoints(graph->FData, graph->Frame(), GraphLevelOffsetForTest(), dip, dip, pts);
    const QPoint bottom = pts.at(0);
    CurvePoints(graph->FData, graph->Frame(), GraphLevelOffsetForTest(), 0, 0, pts);
    const int floor = pts.at(0).y();
    ASSERT_LT(top.y() + 50, floor);
    ASSERT_GT(bottom.y() - 50, floor);
    const QRgb line = graph->FLineColor.rgb();
    EXPECT_EQ(img.pixel(top), line);
    EXPECT_EQ(img.pixel(bottom), line);
    for (int y = top.y(); y <= floor; ++y)
        EXPECT_EQ(img.pixel(top.x(), y), line) << "spike column, row " << y;
    for (int y = floor; y <= bottom.y(); ++y)
        EXPECT_EQ(img.pixel(bottom.x(), y), line) << "dip column, row " << y;
}

// Grid lines, ticks and the frame on exactly the pixels the layout gives,
// the first and the last included, and nothing beyond them.
TEST_F(GraphWindow, LinesLandOnThePixelsTheLayoutGives)
{
    const QColor plot(0, 0, 0), grid(0, 250, 0), frame(250, 0, 0), axis(0, 0, 250), scale(250, 0, 250);
    graph->SpectrumPlotColor = plot;
    graph->FLineColor = plot;
    graph->FGridColor = grid;
    graph->FGridColor2 = frame;
    graph->FScaleColor2 = axis;
    graph->FScaleColor = scale;
    graph->FBgColor = QColor(40, 40, 40);
    graph->FData.FSpectrum.fill(-10000); // the curve on the bottom row
    const QImage img = render();
    const GraphLayout& lay = graph->Layout();
    const GraphFrame fr = graph->Frame();
    const int L = fr.m.L, R = fr.m.R, T = fr.m.T, B = fr.m.B, W = fr.W, H = fr.H;
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    struct Px {
        const char* what;
        int x, y;
        QColor colour;
    };
    std::vector<Px> cases = {
        {"frame, top left", L + 1, T, frame},
        {"frame, right column", W - R, (T + H - B) / 2 + 3, frame},
        {"right of the frame", W - R + 1, (T + H - B) / 2 + 3, QColor(40, 40, 40)},
        {"level axis, first row", L - 1, T, axis},
        {"level axis, last row", L - 1, H - B - 1, axis},
        {"frequency axis, last pixel", W - R - 1, H - B, scale},
        {"right of the frequency axis", W - R, H - B, QColor(40, 40, 40)},
    };
    for (const VLine& l : lay.vGrid) {
        cases.push_back({"grid line, first row", l.x, l.y1 + 1, grid});
        cases.push_back({"grid line, last row", l.x, l.y2, grid});
    }
    for (const HLine& l : lay.hGrid)
        if (l.y < H - B - 1)
            cases.push_back({"grid row, last pixel", l.x2, l.y, grid});
    for (const HLine& t : lay.levelTicks) {
        cases.push_back({"level tick, first pixel", t.x1, t.y, axis});
        cases.push_back({"left of a level tick", t.x1 - 1, t.y, QColor(40, 40, 40)});
    }
    for (const VLine& t : lay.freqTicks) {
        cases.push_back({"frequency tick, last pixel", t.x, t.y2, scale});
        if (t.x >= graph->FSweepX) // the sweep bar lies under the first ones
            cases.push_back({"under a frequency tick", t.x, t.y2 + 1, QColor(40, 40, 40)});
    }
    for (const Px& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
}

TEST_F(GraphWindow, SharpAtFractionalPixelRatios)
{
    fillSynthetic(graph->FData, FreqAndChannTable());
    for (qreal dpr : {1.0, 1.25, 1.5}) {
        const QImage img = render(dpr);
        // Inside the plot only the plot colour, the grid and the curve appear:
        // no blended edge pixels.
        QSet<QRgb> colours;
        const QRect plot(qCeil(50 * dpr), qCeil(20 * dpr), qFloor(900 * dpr), qFloor(380 * dpr));
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                colours.insert(img.pixel(x, y));
        EXPECT_LE(colours.size(), 3) << dpr;
        EXPECT_TRUE(colours.contains(qRgb(255, 255, 0))) << dpr;
        EXPECT_TRUE(colours.contains(qRgb(192, 192, 192))) << dpr;
    }
}

TEST_F(GraphWindow, StoredPageIsDrawnWithoutUnitOffsetOrAttenuation)
{
    // A live level of -600 in dBmV sits at 0 dBuV; a stored page's 0 is 0 dBuV
    // whatever the unit and the attenuation of the live data.
    const int savedUnit = LevelUnit;
    LevelUnit = 1;
    dev.atten = 20;
    graph->FData.ClearSpectrum(1);
    const QImage live = render();
    std::vector<std::uint16_t> zeros(7161, 0);
    graph->LoadStoredSpectrum(zeros.data(), 5, 7161, 0, QDateTime::currentDateTime());
    dev.atten = 0;
    LevelUnit = 0;
    graph->FData.ClearSpectrum(0);
    const QImage plain = render();
    LevelUnit = 1;
    dev.atten = 20;
    graph->LoadStoredSpectrum(zeros.data(), 5, 7161, 0, QDateTime::currentDateTime());
    const QImage stored = render();
    // The curves lie on the same line (labels of the unit differ, so compare the plot).
    const QRect plot(49, 19, 900, 400);
    EXPECT_TRUE(stored.copy(plot) == plain.copy(plot));
    EXPECT_FALSE(live.copy(plot) == plain.copy(plot)); // 20 dB of attenuation raise the live curve
    LevelUnit = savedUnit;
}

// Renders the graph of table 000 with a synthetic spectrum into a PNG
// (TARVEL_SCREENSHOT_DIR, else a temporary folder) for a person to look at.
TEST_F(GraphWindow, Screenshot)
{
    fillSynthetic(graph->FData, FreqAndChannTable());
    graph->FChanNamesOn = true;
    graph->SpectrumPlotColor = QColor(0, 0, 64);
    graph->FGradientTop = QColor(70, 90, 130);
    graph->FGradientBottom = QColor(20, 30, 50);
    dev.scanNext = 4000;
    graph->UpdateSweepX();
    graph->Label1->setText(QStringLiteral("F=471.250 MHz  L=72.5 dBµV"));
    QTemporaryDir tmp;
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    for (const auto& [from, to, name] :
         {std::tuple{40, 7200, "graph-full.png"}, std::tuple{3600, 4400, "graph-uhf.png"}}) {
        graph->SetFreqWindow(from, to);
        graph->show();
        const QImage img = graph->grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(folder + u'/' + QString::fromLatin1(name)));
    }
}

} // namespace
