#include "platform/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace {

// Whether this helper holds an override cursor of the application.
bool g_hourglass = false;

} // namespace

void SetScreenCursor(TScreenCursor cursor)
{
    const bool hourglass = cursor == TScreenCursor::Hourglass;
    if (hourglass == g_hourglass)
        return;
    g_hourglass = hourglass;
    if (hourglass)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

TScreenCursor ScreenCursor()
{
    return g_hourglass ? TScreenCursor::Hourglass : TScreenCursor::Default;
}
