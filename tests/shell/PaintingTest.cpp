#include "shell/Painting.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Hls {
    int h, l, s;
};

Hls toHls(TColor c)
{
    Hls r{};
    RGBToHLS(c, r.h, r.l, r.s);
    return r;
}

TEST(RGBToHLS, WorkedExamples)
{
    const struct {
        TColor colour;
        Hls expected;
    } cases[] = {
        {0xFFFFFF, {160, 240, 0}},  // white
        {0x000000, {160, 0, 0}},    // black
        {0x0000FF, {0, 120, 240}},  // pure red
        {0x00FF00, {80, 120, 240}}, // pure green
        {0xFF0000, {160, 120, 240}},// pure blue
        {0x808080, {160, 120, 0}},  // grey: hue undefined
        {0xFF00FF, {200, 120, 240}},// magenta
        {0x800000, {160, 60, 240}}, // navy
        {0xF0CAA6, {141, 191, 171}},// sky blue (166, 202, 240)
    };
    for (const auto& c : cases) {
        const Hls got = toHls(c.colour);
        EXPECT_EQ(got.h, c.expected.h) << std::hex << c.colour;
        EXPECT_EQ(got.l, c.expected.l) << std::hex << c.colour;
        EXPECT_EQ(got.s, c.expected.s) << std::hex << c.colour;
    }
}

TEST(HLSToRGB, WorkedExamples)
{
    EXPECT_EQ(HLSToRGB(160, 120, 0), 0x7F7F7Fu); // 120 * 255 div 240 = 127
    EXPECT_EQ(HLSToRGB(0, 120, 240), 0x0000FFu); // pure red
    EXPECT_EQ(HLSToRGB(80, 120, 240), 0x00FF00u);
    EXPECT_EQ(HLSToRGB(160, 120, 240), 0xFF0000u);
    EXPECT_EQ(HLSToRGB(0, 0, 240), 0x000000u);
    // Full lightness is white whatever the hue and saturation.
    for (int hue : {0, 37, 80, 160, 239, 240})
        for (int sat : {0, 1, 120, 240})
            EXPECT_EQ(HLSToRGB(hue, 240, sat), 0xFFFFFFu) << hue << " " << sat;
}

TEST(HueToRGB, Segments)
{
    EXPECT_EQ(HueToRGB(0, 240, 0), 0);
    EXPECT_EQ(HueToRGB(0, 240, 20), 120);
    EXPECT_EQ(HueToRGB(0, 240, 40), 240);
    EXPECT_EQ(HueToRGB(0, 240, 119), 240);
    EXPECT_EQ(HueToRGB(0, 240, 140), 120);
    EXPECT_EQ(HueToRGB(0, 240, 160), 0);
    EXPECT_EQ(HueToRGB(0, 240, -220), 120); // below zero: one turn added
    EXPECT_EQ(HueToRGB(0, 240, 260), 120);  // above 240: one turn taken off
    EXPECT_EQ(HueToRGB(0, 240, 240), 0);    // exactly 240 stays 240
}

TEST(HLSToRGB, RoundTripsThroughRGBToHLSClosely)
{
    for (TColor c : {TColor(0x0000FF), TColor(0x336699), TColor(0xC0DCC0), TColor(0x102030), TColor(0xA4A0A0)}) {
        const Hls v = toHls(c);
        const TColor back = HLSToRGB(v.h, v.l, v.s);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((back >> shift) & 0xFF), int((c >> shift) & 0xFF), 4) << std::hex << c;
    }
}

// A dark theme would put the bottom colour's lightness below zero; it must
// come out as black (or the darkest shade), never as a wrapped bright colour.
TEST(HLSToRGB, LightnessOutsideTheScaleIsClamped)
{
    EXPECT_EQ(HLSToRGB(0, -25, 240), 0x000000u);
    EXPECT_EQ(HLSToRGB(100, -45, 120), 0x000000u);
    EXPECT_EQ(HLSToRGB(160, -1, 0), 0x000000u);
    EXPECT_EQ(HLSToRGB(0, 270, 240), 0xFFFFFFu);
    EXPECT_EQ(HLSToRGB(160, 300, 0), 0xFFFFFFu);
}

TEST(GradientBands, HundredRowsShowHalfTheWay)
{
    const std::vector<GradientBand> bands = GradientBands(100, 0x000000, 0x0000C8); // red 0 -> 200
    ASSERT_EQ(bands.size(), 100u);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].top, int(i) * 2);
        EXPECT_EQ(bands[i].bottom, int(i) * 2 + 2);
    }
    // Band 49 is the last to start inside the window: 49 % of the way.
    EXPECT_LT(bands[49].top, 100);
    EXPECT_GE(bands[50].top, 100);
    EXPECT_EQ(bands[49].colour, TColor(200 * 49 / 100));
    EXPECT_EQ(bands[0].colour, 0u);
}

TEST(GradientBands, TallWindowUsesAtMost250Bands)
{
    const std::vector<GradientBand> bands = GradientBands(600, 0xFFFFFF, 0x000000);
    ASSERT_EQ(bands.size(), 250u);
    EXPECT_EQ(bands[0].bottom - bands[0].top, 3);
    EXPECT_LT(bands[199].top, 600);
    EXPECT_EQ(bands[200].top, 600); // from here on below the window
    EXPECT_TRUE(GradientBands(0, 0, 0).empty());
    EXPECT_EQ(GradientBands(1, 0x123456, 0).size(), 1u);
}

TEST(GradientBands, ChannelsMoveTowardTheBottomTruncatedTowardTheTop)
{
    // Red falls 250 -> 10, green rises 10 -> 250, blue stays.
    const std::vector<GradientBand> bands = GradientBands(3, 0x7F0AFA, 0x7FFA0A);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[1].colour & 0xFF, TColor(250 - 240 * 33 / 100));       // 171
    EXPECT_EQ((bands[1].colour >> 8) & 0xFF, TColor(10 + 240 * 33 / 100)); // 89
    EXPECT_EQ(bands[1].colour >> 16, 0x7Fu);
}

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { saved = {ThemeHue, ThemeLightness, ThemeSaturation}; }
    void TearDown() override
    {
        ThemeHue = saved.h;
        ThemeLightness = saved.l;
        ThemeSaturation = saved.s;
    }
    Hls saved{};
};

TEST_F(ThemeTest, LightThemeHasAWhiteTop)
{
    ThemeHue = 140;
    ThemeLightness = 210;
    ThemeSaturation = 100;
    EXPECT_EQ(ThemeTopColour(), 0xFFFFFFu);
    EXPECT_EQ(ThemeBottomColour(), HLSToRGB(140, 165, 100));
}

TEST_F(ThemeTest, BlackThemeGivesABlackBottomNotAWrappedColour)
{
    RGBToHLS(0x000000, ThemeHue, ThemeLightness, ThemeSaturation);
    EXPECT_EQ(ThemeBottomColour(), 0x000000u);
    EXPECT_EQ(ThemeTopColour(), HLSToRGB(160, 30, 0));
    // A dark red theme: lightness 20, so the bottom asks for -25.
    ThemeHue = 0;
    ThemeLightness = 20;
    ThemeSaturation = 240;
    EXPECT_EQ(ThemeBottomColour(), 0x000000u);
}

TEST_F(ThemeTest, PaintFormBackgroundFillsTheWidgetWithTheBands)
{
    ThemeHue = 0;
    ThemeLightness = 120;
    ThemeSaturation = 240;
    QWidget form;
    form.resize(40, 100);
    QImage image(form.size(), QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        QPainter painter(&image);
        PaintFormBackground(&form, painter);
    }
    const std::vector<GradientBand> bands = GradientBands(100, ThemeTopColour(), ThemeBottomColour());
    for (int y : {0, 1, 2, 51, 98, 99}) {
        const TColor expected = bands[std::size_t(y / 2)].colour;
        for (int x : {0, 39}) {
            const QColor got = image.pixelColor(x, y);
            EXPECT_EQ(ColorText::fromQColor(got), expected) << x << "," << y;
        }
    }
}

} // namespace

namespace {

// A part of the background is painted as the whole paints it there, and
// nothing around it: window heights below, at and above the 250 bands (one,
// two and several rows a band), parts at the top, across bands, at the
// bottom and partly off the window.
TEST_F(ThemeTest, PaintFormBackgroundOfAnAreaMatchesTheWholePaintThere)
{
    ThemeHue = 100;
    ThemeLightness = 120;
    ThemeSaturation = 200;
    for (int height : {7, 250, 581, 1000, 1333}) {
        QWidget form;
        form.resize(30, height);
        QImage whole(form.size(), QImage::Format_RGB32);
        whole.fill(Qt::green);
        {
            QPainter painter(&whole);
            PaintFormBackground(&form, painter);
        }
        for (const QRect area : {QRect(0, 0, 30, 1), QRect(3, 2, 10, 5), QRect(0, height / 2 - 3, 30, 7),
                                 QRect(5, height - 22, 20, 22), QRect(-4, height - 3, 50, 10)}) {
            QImage part(form.size(), QImage::Format_RGB32);
            part.fill(Qt::green);
            {
                QPainter painter(&part);
                PaintFormBackground(&form, painter, area);
            }
            const QRect inside = area & form.rect();
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < 30; ++x)
                    wrong += part.pixel(x, y) != (inside.contains(x, y) ? whole.pixel(x, y) : QColor(Qt::green).rgb());
            EXPECT_EQ(wrong, 0) << "height " << height << ", area " << area.x() << "," << area.y() << " "
                                << area.width() << "x" << area.height();
        }
    }
}

} // namespace
