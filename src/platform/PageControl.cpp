/*
 * Filters the layout requests that reach the tab widget. event() compares a fresh snapshot from
 * layoutKey() with the one kept in m_laidOut, and when the places agree it hands the request to
 * QWidget::event(), past QTabWidget's own handling. Hiding or a style or font change drops the
 * snapshot, so the next request goes through in full.
 */
#include "platform/PageControl.h"

#include <QEvent>
#include <QTabBar>

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {}

TPageControl::LayoutKey TPageControl::layoutKey() const
{
    LayoutKey k;
    k.size = size();
    k.barHint = tabBar()->sizeHint();
    k.barMinimum = tabBar()->minimumSizeHint();
    // The tab widget's own hints are made from its pages' hints.
    k.hint = sizeHint();
    k.minimum = minimumSizeHint();
    k.count = count();
    k.current = currentIndex();
    return k;
}

bool TPageControl::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::LayoutRequest:
        if (isVisible()) {
            const LayoutKey k = layoutKey();
            if (m_laidOut && m_laidOut->samePlaces(k)) {
                // Nothing moves; the parent hears of new needs.
                const bool needs = k.hint != m_laidOut->hint || k.minimum != m_laidOut->minimum;
                // Stored although nothing moves, so the same changed hints do not call
                // updateGeometry() again at the next request.
                m_laidOut = k;
                if (needs)
                    updateGeometry();
                return QWidget::event(e);
            }
            m_laidOut = k;
        } else {
            m_laidOut.reset();
        }
        break;
    case QEvent::Hide:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        m_laidOut.reset();
        break;
    default:
        break;
    }
    return QTabWidget::event(e);
}
