/*
 * Converts colours between red-green-blue bytes and integer hue, lightness and saturation, and
 * paints the vertical gradient behind the windows. A background paint turns the shared theme
 * values into a lighter top and a darker bottom colour with HLSToRGB, then fills horizontal bands
 * whose colours step from the first toward the second. GradientBands and PaintGradient share the
 * same band arithmetic, so the listed layout matches what is painted. The theme values are read
 * afresh on each background paint, so a change shows at the next one.
 */
#include "shell/Painting.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>

// While all three are 0 the saturation is 0 too, so the gradient starts at the grey 30 * 255 / 240
// = 31 and moves toward black.
int ThemeHue = 0;
int ThemeLightness = 0;
int ThemeSaturation = 0;

namespace {

constexpr int kMaxBands = 250;

int red(TColor c) { return int(c & 0xFF); }
int green(TColor c) { return int((c >> 8) & 0xFF); }
int blue(TColor c) { return int((c >> 16) & 0xFF); }

// Moves a channel from t toward b by percent (integer steps, truncated
// toward t).
int blend(int t, int b, int percent)
{
    return t > b ? t - (t - b) * percent / 100 : t + (b - t) * percent / 100;
}

} // namespace

void RGBToHLS(TColor colour, int& hue, int& lightness, int& saturation)
{
    const int r = red(colour);
    const int g = green(colour);
    const int b = blue(colour);
    const int cMax = std::max({r, g, b});
    const int cMin = std::min({r, g, b});

    // Adding RGBMAX, half the divisor, rounds to nearest: pure red gives (255 * 240 + 255) / 510 =
    // 120.
    lightness = ((cMax + cMin) * HLSMAX + RGBMAX) / (2 * RGBMAX);
    // Greys must leave here, since the hue steps below divide by cMax - cMin; black and white
    // would also make a saturation divisor 0.
    if (cMax == cMin) {
        saturation = 0;
        hue = HLSUndefinedHue;
        return;
    }
    if (lightness <= HLSMAX / 2)
        saturation = ((cMax - cMin) * HLSMAX + (cMax + cMin) / 2) / (cMax + cMin);
    else
        saturation = ((cMax - cMin) * HLSMAX + (2 * RGBMAX - cMax - cMin) / 2) / (2 * RGBMAX - cMax - cMin);

    const int spread = cMax - cMin;
    const std::uint16_t rDelta = std::uint16_t(((cMax - r) * (HLSMAX / 6) + spread / 2) / spread);
    const std::uint16_t gDelta = std::uint16_t(((cMax - g) * (HLSMAX / 6) + spread / 2) / spread);
    const std::uint16_t bDelta = std::uint16_t(((cMax - b) * (HLSMAX / 6) + spread / 2) / spread);

    // The largest channel picks the third of the circle, and the other two deltas shift the hue by
    // up to 40 either way.
    if (r == cMax)
        hue = int(bDelta) - int(gDelta);
    else if (g == cMax)
        hue = HLSMAX / 3 + int(rDelta) - int(bDelta);
    else
        hue = 2 * HLSMAX / 3 + int(gDelta) - int(rDelta);
    // Reds leaning to blue come out negative: red 255, green 0, blue 128 gives 20 - 40 = -20,
    // which wraps to 220.
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
}

// One channel's level around the hue circle: it climbs from p to q over 0..40, stays at q up to
// 120, falls back to p by 160 and rests there. Only one turn is corrected, enough for the shifts
// of 80 that HLSToRGB adds to a hue in 0..240.
std::uint16_t HueToRGB(int p, int q, int hue)
{
    if (hue < 0)
        hue += HLSMAX;
    if (hue > HLSMAX)
        hue -= HLSMAX;
    if (hue < HLSMAX / 6)
        return std::uint16_t(p + ((q - p) * hue + HLSMAX / 12) / (HLSMAX / 6));
    if (hue < HLSMAX / 2)
        return std::uint16_t(q);
    if (hue < 2 * HLSMAX / 3)
        return std::uint16_t(p + ((q - p) * (2 * HLSMAX / 3 - hue) + HLSMAX / 12) / (HLSMAX / 6));
    return std::uint16_t(p);
}

TColor HLSToRGB(int hue, int lightness, int saturation)
{
    const int lum = std::clamp(lightness, 0, HLSMAX);
    int r = 0;
    int g = 0;
    int b = 0;
    if (saturation == 0) {
        r = g = b = lum * RGBMAX / HLSMAX;
    } else {
        // m2 is the highest channel level and m1 the lowest, with lum midway between them.
        // Lightness 120 with saturation 240 gives 240 and 0, so hue 0 becomes pure red.
        std::uint16_t m2 = 0;
        if (lum <= HLSMAX / 2)
            m2 = std::uint16_t((lum * (HLSMAX + saturation) + HLSMAX / 2) / HLSMAX);
        else
            m2 = std::uint16_t(lum + saturation - (lum * saturation + HLSMAX / 2) / HLSMAX);
        const std::uint16_t m1 = std::uint16_t(2 * lum - m2);
        r = (HueToRGB(m1, m2, hue + HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
        g = (HueToRGB(m1, m2, hue) * RGBMAX + HLSMAX / 2) / HLSMAX;
        b = (HueToRGB(m1, m2, hue - HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
    }
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

namespace {

// Band i of n, each g + 1 rows high (the last ones may lie below the canvas).
GradientBand bandAt(int i, int n, int g, TColor topColour, TColor bottomColour)
{
    // At most 99, as i stays below n. n must not be 0; both callers turn away empty heights first.
    const int percent = i * 100 / n;
    GradientBand band;
    band.top = i * (g + 1);
    band.bottom = band.top + g + 1;
    band.colour = TColor(blend(red(topColour), red(bottomColour), percent))
        | (TColor(blend(green(topColour), green(bottomColour), percent)) << 8)
        | (TColor(blend(blue(topColour), blue(bottomColour), percent)) << 16);
    return band;
}

int bandCount(int height)
{
    return std::min(height, kMaxBands);
}

} // namespace

std::vector<GradientBand> GradientBands(int height, TColor topColour, TColor bottomColour)
{
    std::vector<GradientBand> bands;
    if (height <= 0)
        return bands;
    const int n = bandCount(height);
    // The extra row per band makes the bands overrun the canvas: height 550 gives 250 bands of 3
    // rows, 750 in all, so the last visible band is 183, at 73 percent.
    const int g = height / n;
    bands.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        bands.push_back(bandAt(i, n, g, topColour, bottomColour));
    return bands;
}

void PaintGradient(QPainter& painter, const QSize& size, TColor topColour, TColor bottomColour, const QRect& area)
{
    const QRect canvas(QPoint(0, 0), size);
    // An invalid area, such as the default QRect, means the whole canvas; a valid one lying
    // outside it leaves nothing to paint.
    const QRect wanted = area.isValid() ? area & canvas : canvas;
    if (size.height() <= 0 || wanted.isEmpty())
        return;
    // Only the bands of the rows asked for: a status panel's strip is a few
    // bands of the window's 250.
    const int n = bandCount(size.height());
    const int g = size.height() / n;
    // QRect's bottom() is the last row inside it, so both divisions give band indexes: rows
    // 90..119 with 3-row bands need bands 30..39.
    const int first = wanted.top() / (g + 1);
    const int last = std::min(n - 1, wanted.bottom() / (g + 1));
    for (int i = first; i <= last; ++i) {
        const GradientBand band = bandAt(i, n, g, topColour, bottomColour);
        const QRect r = QRect(0, band.top, size.width(), band.bottom - band.top) & wanted;
        if (!r.isEmpty())
            painter.fillRect(r, QColor(red(band.colour), green(band.colour), blue(band.colour)));
    }
}

void PaintGradient(QWidget* form, QPainter& painter, TColor topColour, TColor bottomColour)
{
    if (form)
        PaintGradient(painter, form->size(), topColour, bottomColour);
}

TColor ThemeTopColour()
{
    return HLSToRGB(ThemeHue, ThemeLightness + GradientLighten, ThemeSaturation);
}

TColor ThemeBottomColour()
{
    return HLSToRGB(ThemeHue, ThemeLightness - GradientDarken, ThemeSaturation);
}

void PaintFormBackground(QWidget* form, QPainter& painter)
{
    PaintGradient(form, painter, ThemeTopColour(), ThemeBottomColour());
}

void PaintFormBackground(QWidget* form, QPainter& painter, const QRect& area)
{
    if (form)
        PaintGradient(painter, form->size(), ThemeTopColour(), ThemeBottomColour(), area);
}
