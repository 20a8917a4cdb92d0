#pragma once
// The user-interface font at a pixel size, for windows that lay out their
// texts in pixels.
#include <QFont>

// UIFontName (Tahoma while none is set) where the system has that family,
// else the system's font; sans-serif, at the pixel size given.
QFont UIFontAtPixelSize(int pixelSize);
