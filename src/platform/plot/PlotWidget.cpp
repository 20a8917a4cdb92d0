/*
 * Paints one chart over the whole widget and turns drags with panButton into pans of it. A press
 * stores the start point, each move pans by the step since the last one, and a release ends the
 * drag.
 */
#include "platform/plot/PlotWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TPlotWidget::TPlotWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so render() has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

plot::PlotLayout TPlotWidget::currentLayout() const
{
    return m_plot.layout(QRectF(rect()));
}

QImage TPlotWidget::picture() const
{
    return m_plot.toImage(size(), AfterDraw);
}

void TPlotWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_plot.render(p, QRectF(rect()));
    if (AfterDraw)
        AfterDraw(p, rect());
}

void TPlotWidget::mousePressEvent(QMouseEvent* e)
{
    if (panButton != Qt::NoButton && e->button() == panButton) {
        m_panning = true;
        m_panFrom = e->position();
    }
    if (OnMouseDown)
        OnMouseDown(e);
}

void TPlotWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_panning && e->button() == panButton)
        m_panning = false;
    if (OnMouseUp)
        OnMouseUp(e);
}

void TPlotWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (m_panning && (e->buttons() & panButton)) {
        const QPointF to = e->position();
        if (m_plot.pan(currentLayout(), m_panFrom, to, AllowScroll)) {
            update();
            if (OnScrolled)
                OnScrolled();
        }
        // Moves on even when pan() returns false, so the next step measures only new movement.
        m_panFrom = to;
    }
    if (OnMouseMove)
        OnMouseMove(e);
}

void TPlotWidget::wheelEvent(QWheelEvent* e)
{
    if (OnWheel && OnWheel(e)) {
        e->accept();
        return;
    }
    QWidget::wheelEvent(e);
}

void TPlotWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (OnResize)
        OnResize();
}
