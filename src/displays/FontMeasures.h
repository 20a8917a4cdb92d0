#pragma once
// Font measures as the layout functions of the displays take them.
#include "displays/GraphLayout.h"

#include <QFontMetrics>

// The measures of a font as the layout functions take them.
inline TextMetrics MetricsOf(const QFontMetrics& fm)
{
    return {[fm](const QString& s) { return fm.horizontalAdvance(s); },
            [fm](const QString&) { return fm.height(); }};
}
