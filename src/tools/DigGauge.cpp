/*
 * Draws a flat two-colour gauge and a row of labels to go with it. TCGauge takes value and range
 * from QProgressBar but replaces its painting, using FilledWidth for the bar's length; TGaugeScale
 * spreads its labels evenly over its own width.
 */
#include "tools/DigGauge.h"

#include <QPainter>

#include <algorithm>

TCGauge::TCGauge(QWidget* parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    setMinimumHeight(12);
    setMaximumHeight(14);
}

void TCGauge::SetForeColor(const QColor& c)
{
    ForeColor = c;
    update();
}

void TCGauge::SetBackColor(const QColor& c)
{
    BackColor = c;
    update();
}

int TCGauge::FilledWidth(int value, int minimum, int maximum, int width)
{
    if (maximum <= minimum || width <= 0)
        return 0;
    // Clamping also covers the value below the minimum that a reset QProgressBar holds. The 64-bit
    // product cannot overflow, and the division rounds down: 285 of 0..700 over 200 pixels fills
    // 81.
    const long long v = std::clamp(value, minimum, maximum) - minimum;
    return int(v * width / (maximum - minimum));
}

void TCGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect frame = rect();
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    p.fillRect(inner, BackColor);
    const int filled = FilledWidth(value(), minimum(), maximum(), inner.width());
    if (filled > 0)
        p.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), ForeColor);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
}

TGaugeScale::TGaugeScale(const QStringList& labels, QWidget* parent)
    : QWidget(parent),
      m_labels(labels)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TGaugeScale::sizeHint() const
{
    int w = 0;
    for (const QString& l : m_labels)
        w += fontMetrics().horizontalAdvance(l) + 6;
    return {w, fontMetrics().height()};
}

QSize TGaugeScale::minimumSizeHint() const
{
    return sizeHint();
}

void TGaugeScale::paintEvent(QPaintEvent*)
{
    if (m_labels.isEmpty())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const int n = int(m_labels.size());
    const int w = width();
    for (int i = 0; i < n; ++i) {
        const int tw = fontMetrics().horizontalAdvance(m_labels[i]);
        // A single label is centred, which also avoids dividing by zero. Five labels over 200
        // pixels centre on 0, 49, 99, 149 and 199.
        const int centre = n == 1 ? w / 2 : i * (w - 1) / (n - 1);
        // The outer labels are pushed inwards to stay whole; the inner max keeps the upper bound
        // from falling below 0, which std::clamp does not allow.
        const int x = std::clamp(centre - tw / 2, 0, std::max(0, w - tw));
        p.drawText(QRect(x, 0, tw, height()), Qt::AlignLeft | Qt::AlignVCenter, m_labels[i]);
    }
}
