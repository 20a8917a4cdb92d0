#pragma once
// Font measures as the layout functions of the displays take them.
#include "displays/GraphLayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>

// The measures of a font as the layout functions take them.
inline TextMetrics MetricsOf(const QFontMetrics& fm)
{
    return {[fm](const QString& s) { return fm.horizontalAdvance(s); },
            [fm](const QString&) { return fm.height(); }};
}

// The font itself when `text` fits into `room` pixels, else the same face a
// pixel smaller at a time until it fits (not below 7 px): the level labels
// of a wide fallback face keep clear of the window frame and the pointers.
inline QFont FitFont(const QFont& font, const QString& text, int room, QPaintDevice* device)
{
    if (QFontMetrics(font, device).horizontalAdvance(text) <= room)
        return font;
    QFont f = font;
    int px = QFontMetrics(font, device).height();
    if (font.pixelSize() > 0)
        px = font.pixelSize();
    else if (device)
        px = std::max(1, qRound(font.pointSizeF() * device->logicalDpiY() / 72.0));
    for (--px; px >= 7; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f, device).horizontalAdvance(text) <= room)
            return f;
    }
    f.setPixelSize(7);
    return f;
}
