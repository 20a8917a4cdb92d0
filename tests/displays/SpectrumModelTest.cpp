/*
 * Checks the arithmetic of SpectrumModel: the mapping between frequency index and pixel, the level
 * and frequency windows, and the loading of stored pages. An index is an eighth of a MHz, so the
 * band 5 .. 900 MHz is 40 .. 7200, and element i of FSpectrum holds index i + 40.
 * LoadStoredSpectrum clears the array and then places its values by their start in MHz;
 * ClearSpectrum also ends the stored state. The tests concentrate on the edges, where rounding,
 * clipping and the repeated last point matter.
 */
#include "displays/SpectrumModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A plot 700 px wide inside the standard margins.
constexpr int kWidth700 = 700 + 48 + 29;

// 700 pixels make 699 steps, so both ends of the band fall exactly on a pixel.
TEST(SpectrumModel, MappingOfTheWholeBandOnA700PxPlot)
{
    SpectrumModel m;
    const GraphMargins g;
    EXPECT_EQ(m.FreqIndexToX(40, kWidth700, g), 48);
    EXPECT_EQ(m.FreqIndexToX(7200, kWidth700, g), 48 + 699);
    // MulDiv rounds half away from zero: 3580 steps are the middle, 349.5 px.
    EXPECT_EQ(m.FreqIndexToX(40 + 3580, kWidth700, g), 48 + 350);
    EXPECT_EQ(m.XToFreqIndex(48, kWidth700, g), 40);
    EXPECT_EQ(m.XToFreqIndex(48 + 699, kWidth700, g), 7200);
    // One pixel spans 7160 / 699, about 10.2 indices. A round trip may lose half of that plus the
    // rounding to a whole index, which 6 covers.
    for (int f = 40; f <= 7200; f += 37)
        EXPECT_LE(std::abs(m.XToFreqIndex(m.FreqIndexToX(f, kWidth700, g), kWidth700, g) - f), 6) << f;
    // Not clamped: a point left of the plot lies below the window.
    EXPECT_LT(m.XToFreqIndex(0, kWidth700, g), 40);
}

// With 20 pixel steps for 10 indices, dx -1 is 39.5 and gives 40, and dx -3 is 38.5 and gives 39:
// halves go up on both sides of the edge, unlike MulDiv's rounding.
TEST(SpectrumModel, PixelToFrequencyRoundsHalvesUp)
{
    // The window 40 .. 50 on a plot of 21 px: every pixel is half a step.
    SpectrumModel m;
    m.StoreFreqWindow(40, 50);
    const GraphMargins g;
    const int width = 21 + 48 + 29;
    struct Case {
        int dx;   // pixels right of the plot's left edge
        int freq; // FreqIndex under it
    };
    for (const Case& c : {Case{0, 40}, Case{1, 41}, Case{2, 41}, Case{3, 42}, Case{19, 50}, Case{20, 50},
                          Case{-1, 40}, Case{-2, 39}, Case{-3, 39}})
        EXPECT_EQ(m.XToFreqIndex(48 + c.dx, width, g), c.freq) << c.dx;
    // And back: half a step is half a pixel, rounded away from zero.
    EXPECT_EQ(m.FreqIndexToX(41, width, g), 48 + 2);
    EXPECT_EQ(m.FreqIndexToX(50, width, g), 48 + 20);
}

TEST(SpectrumModel, LevelsAtTheEdgesOfTheBand)
{
    SpectrumModel m;
    // Each element holds its position plus one, so a wrong offset shows and 0 cannot be mistaken
    // for a point of the band.
    for (std::size_t i = 0; i < m.FSpectrum.size(); ++i)
        m.FSpectrum[i] = static_cast<int>(i) + 1;
    struct Case {
        int freq;
        int level;
    };
    // 5 MHz, the next step, 900 MHz (the last point), and outside: the floor 0.
    for (const Case& c : {Case{40, 1}, Case{41, 2}, Case{7199, 7160}, Case{7200, 7161}, Case{39, 0}, Case{7201, 0}})
        EXPECT_EQ(m.LevelAt(c.freq), c.level) << c.freq;
}

// One pixel leaves zero pixel steps, which would be the divisor on the way back to an index.
TEST(SpectrumModel, MappingSurvivesAPlotOfOnePixel)
{
    SpectrumModel m;
    const GraphMargins g;
    const int w = g.L + g.R + 1;
    EXPECT_EQ(m.FreqIndexToX(40, w, g), g.L);
    (void)m.XToFreqIndex(100, w, g); // no division by zero
}

TEST(SpectrumModel, DivisionTable)
{
    struct Case {
        int span;
        int divs;
    };
    const Case cases[] = {{100, 10}, {200, 10}, {500, 10}, {1000, 10}, {300, 6}, {600, 6},
                          {400, 8},  {800, 8},  {700, 7},  {900, 9},   {1100, 11}, {1200, 12},
                          {1300, 13}};
    for (const Case& c : cases) {
        SpectrumModel m;
        m.SetLevelWindow(100, 100 + c.span);
        EXPECT_EQ(m.FGridDivs, c.divs) << c.span;
        EXPECT_EQ(m.FLevelSpan, c.span);
    }
    SpectrumModel m;
    m.SetLevelWindow(0, 1200);
    EXPECT_EQ(m.FGridDivs, 12);
    m.SetLevelWindow(200, 900); // 700
    m.SetLevelWindow(0, 1250);  // not in the table: the divisions stay
    EXPECT_EQ(m.FGridDivs, 7);
    EXPECT_EQ(m.FLevelMin, 0);
    EXPECT_EQ(m.FLevelMax, 1250);
}

TEST(SpectrumModel, ClearSpectrumFillsTheFloorOfTheUnit)
{
    SpectrumModel m;
    for (const auto& [unit, floor] : {std::pair{0, 0}, {1, -600}, {2, -1088}, {7, 0}}) {
        // 123 is none of the floors, so a point left unwritten is noticed.
        m.FSpectrum.fill(123);
        m.ClearSpectrum(unit);
        for (int v : m.FSpectrum)
            ASSERT_EQ(v, floor) << unit;
    }
}

TEST(SpectrumModel, FreqWindowIsClampedAndChecked)
{
    int from = 10, to = 9000;
    EXPECT_TRUE(SpectrumModel::ClampFreqWindow(from, to));
    EXPECT_EQ(from, 40);
    EXPECT_EQ(to, 7200);
    from = 7300, to = 7400;
    EXPECT_FALSE(SpectrumModel::ClampFreqWindow(from, to));
    from = 500, to = 500;
    EXPECT_FALSE(SpectrumModel::ClampFreqWindow(from, to));
}

// The bar is drawn 128 indices, or 16 MHz, ahead: index 40 stands at 168. It is held between the
// left margin and width - R, here 748, one pixel past the plot's last.
TEST(SpectrumModel, SweepBarStaysInsideThePlot)
{
    SpectrumModel m;
    const GraphMargins g;
    EXPECT_EQ(m.SweepX(40, kWidth700, g), m.FreqIndexToX(168, kWidth700, g));
    EXPECT_EQ(m.SweepX(7200, kWidth700, g), kWidth700 - g.R);
    m.StoreFreqWindow(4000, 5000);
    EXPECT_EQ(m.SweepX(40, kWidth700, g), g.L);
}

class StoredSpectrum : public ::testing::Test {
protected:
    std::vector<std::uint16_t> levels(int n, int base = 500)
    {
        std::vector<std::uint16_t> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(base + i % 100);
        return v;
    }
    SpectrumModel m;
};

// Of the 7200 values 7161 fit. The fourth argument adds 200 tenths per step, here one step. The
// returned end is start plus count and is not cut to the band.
TEST_F(StoredSpectrum, FullBandFillsEveryPointWithoutRepeat)
{
    m.ClearSpectrum(1);
    const auto v = levels(7200);
    const auto r = m.LoadStoredSpectrum(v.data(), 5, 7200, 1, QDateTime::currentDateTime());
    for (int i = 0; i < Spectrum::kPoints; ++i)
        ASSERT_EQ(m.FSpectrum[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i)] + 200) << i;
    EXPECT_TRUE(m.FStoredDbuV);
    EXPECT_EQ(r.from, 40);
    EXPECT_EQ(r.to, 40 + 7200);
}

TEST_F(StoredSpectrum, TopOfTheBandWritesTheLastIndexOnly)
{
    const auto v = levels(10);
    // 900 MHz is element 900 * 8 - 40 = 7160, the last one, so nine values and the repeat fall
    // outside.
    m.LoadStoredSpectrum(v.data(), 900, 10, 0, {});
    EXPECT_EQ(m.FSpectrum[7160], 500);
    for (int i = 0; i < 7160; ++i)
        ASSERT_EQ(m.FSpectrum[static_cast<std::size_t>(i)], 0);
}

TEST_F(StoredSpectrum, LastPointIsRepeatedOnce)
{
    const auto v = levels(8);
    m.LoadStoredSpectrum(v.data(), 100, 8, 2, {});
    // The first element is 760, so the eight values end at 767, the repeat is 768 and the floor
    // follows.
    const int first = 100 * 8 - 40;
    EXPECT_EQ(m.FSpectrum[first + 7], 507 + 400);
    EXPECT_EQ(m.FSpectrum[first + 8], 507 + 400);
    EXPECT_EQ(m.FSpectrum[first + 9], 0);
    EXPECT_EQ(m.FSpectrum[first - 1], 0);
}

TEST_F(StoredSpectrum, PointsBelowTheArrayAreDropped)
{
    // v[0] .. v[7] fall on elements -8 .. -1, so v[8] = 508 is the first value that lands.
    const auto v = levels(16);
    m.LoadStoredSpectrum(v.data(), 4, 16, 0, {}); // 4 MHz = index -8
    EXPECT_EQ(m.FSpectrum[0], 508);
    EXPECT_EQ(m.FSpectrum[7], 515);
    EXPECT_EQ(m.FSpectrum[8], 515); // the repeat
    EXPECT_EQ(m.FSpectrum[9], 0);
    // Wholly below: nothing written, nothing repeated.
    m.LoadStoredSpectrum(v.data(), 1, 16, 0, {});
    for (int x : m.FSpectrum)
        ASSERT_EQ(x, 0);
}

TEST_F(StoredSpectrum, CountZeroOnlyClears)
{
    m.FSpectrum.fill(77);
    // With no values to read the pointer may be null.
    m.LoadStoredSpectrum(nullptr, 100, 0, 0, {});
    for (int x : m.FSpectrum)
        ASSERT_EQ(x, 0);
    m.LoadStoredSpectrum(nullptr, 100, -5, 0, {});
}

TEST_F(StoredSpectrum, ClearingReturnsToLiveData)
{
    const auto v = levels(4);
    m.LoadStoredSpectrum(v.data(), 100, 4, 0, {});
    EXPECT_TRUE(m.FStoredDbuV);
    m.ClearSpectrum(0);
    EXPECT_FALSE(m.FStoredDbuV);
}

} // namespace
