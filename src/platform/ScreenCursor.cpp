/*
 * Merges an assigned value and a count of live guards into one cursor state; each change updates
 * its source, then calls showCursor.
 */
#include "platform/ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace {

// The value SetScreenCursor assigned.
bool g_assigned = false;
// The guards alive.
int g_guards = 0;
// Whether this unit holds an override cursor of the application.
bool g_shown = false;

void showCursor()
{
    const bool hourglass = g_assigned || g_guards > 0;
    // Qt keeps override cursors on a stack, so one is pushed or popped only when the state flips;
    // a second push would need a second restore.
    if (hourglass == g_shown)
        return;
    g_shown = hourglass;
    if (hourglass)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

void SetScreenCursor(TScreenCursor cursor)
{
    g_assigned = cursor == TScreenCursor::Hourglass;
    showCursor();
}

TScreenCursor ScreenCursor()
{
    return g_shown ? TScreenCursor::Hourglass : TScreenCursor::Default;
}

BusyCursor::BusyCursor()
{
    ++g_guards;
    showCursor();
}

BusyCursor::~BusyCursor()
{
    end();
}

void BusyCursor::end()
{
    if (!m_on)
        return;
    m_on = false;
    --g_guards;
    showCursor();
}
