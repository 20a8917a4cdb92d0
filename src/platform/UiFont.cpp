/*
 * Picks an installed family by name, falls back to the default application font's family, and
 * sizes the result in pixels.
 */
#include "platform/UiFont.h"

#include "platform/ProgramState.h"

#include <QFontDatabase>
#include <QStringList>

QFont UIFontAtPixelSize(int pixelSize)
{
    QFont f;
    const QString family = UIFontName.isEmpty() ? QStringLiteral("Tahoma") : UIFontName;
    f.setFamily(QFontDatabase::families().contains(family) ? family : QFont().family());
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    return f;
}
