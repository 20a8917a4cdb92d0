#pragma once
// A window that shows one chart: it paints the chart over its whole client
// area, pans it with a mouse button when panning is on (each axis asks
// AllowScroll first), and hands its mouse and wheel events to its owner with
// the chart's layout at hand for the value under the mouse.
#include "platform/plot/Plot.h"

#include <QWidget>

#include <functional>

class TPlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit TPlotWidget(QWidget* parent = nullptr);

    plot::Plot& chart() { return m_plot; }
    const plot::Plot& chart() const { return m_plot; }
    // The layout of the chart at the widget's present size.
    plot::PlotLayout currentLayout() const;

    // Panning with this button while it is held (none: no panning).
    Qt::MouseButton panButton = Qt::NoButton;
    plot::AllowScrollFn AllowScroll;
    // After panning moved an axis (the owner reads the new ranges).
    std::function<void()> OnScrolled;

    std::function<void(QMouseEvent*)> OnMouseDown;
    std::function<void(QMouseEvent*)> OnMouseUp;
    std::function<void(QMouseEvent*)> OnMouseMove;
    // True when the wheel event was handled.
    std::function<bool(QWheelEvent*)> OnWheel;
    // Drawn over the chart, in the widget's painting and in grabs.
    std::function<void(QPainter&, const QRect&)> AfterDraw;
    std::function<void()> OnResize;

    // The chart as a picture of the widget's size, with AfterDraw.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    plot::Plot m_plot;
    bool m_panning = false;
    QPointF m_panFrom;
};
