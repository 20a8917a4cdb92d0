#pragma once
// The background every window paints: one vertical gradient between two
// shades of the theme colour, and the integer colour conversions between
// red-green-blue and hue-lightness-saturation that it and the colour settings
// use. The conversions and the band layout need no window.
#include "platform/ColorText.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class QMetaObject;
class QPainter;
class QSize;
class QWidget;

// Hue, lightness and saturation run over 0..HLSMAX; red, green, blue over
// 0..RGBMAX.
constexpr int HLSMAX = 240;
constexpr int RGBMAX = 255;
// The hue given for grey colours.
constexpr int HLSUndefinedHue = HLSMAX * 2 / 3;

// How much lighter the top and darker the bottom of a window's gradient is
// than the theme colour.
constexpr int GradientLighten = 30;
constexpr int GradientDarken = 45;

// The theme colour as hue, lightness and saturation; set by the main window
// whenever a colour style is applied, 0 until then. User-interface thread only.
extern int ThemeHue;
extern int ThemeLightness;
extern int ThemeSaturation;

void RGBToHLS(TColor colour, int& hue, int& lightness, int& saturation);
std::uint16_t HueToRGB(int p, int q, int hue);
// A lightness outside 0..HLSMAX is taken as the nearest end, so a dark theme
// (lightness below GradientDarken) gives black rather than a wrapped colour.
TColor HLSToRGB(int hue, int lightness, int saturation);

// Takes a class and a category text and does nothing.
inline void NoOpCategory(const QMetaObject* /*classReference*/, const QString& /*text*/) {}

// One band of the gradient: rows top .. bottom - 1 over the whole width.
struct GradientBand {
    int top = 0;
    int bottom = 0;
    TColor colour = 0;
};
// The bands for a window of the given height: min(height, 250) bands of
// height div n + 1 rows each, their colours moving from topColour toward
// bottomColour. Bands may start below the window; only the upper part of the
// gradient is therefore seen, and the bottom colour itself never.
std::vector<GradientBand> GradientBands(int height, TColor topColour, TColor bottomColour);

// Fills a canvas of the given size with the gradient; with an area, only
// what lies in it (the part a paint event asks for).
void PaintGradient(QPainter& painter, const QSize& size, TColor topColour, TColor bottomColour,
                   const QRect& area = QRect());
void PaintGradient(QWidget* form, QPainter& painter, TColor topColour, TColor bottomColour);

// The two colours of the common background, from the theme values.
TColor ThemeTopColour();
TColor ThemeBottomColour();

// What every window's paint event does: the common gradient over the
// widget's client area.
void PaintFormBackground(QWidget* form, QPainter& painter);
// The same for the part of the client area a paint event asks for.
void PaintFormBackground(QWidget* form, QPainter& painter, const QRect& area);
