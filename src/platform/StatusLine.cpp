#include "platform/StatusLine.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

#include <algorithm>

TStatusLine::TStatusLine(QObject* parent, int intervalMs, std::function<qint64()> clockMs)
    : QObject(parent), m_interval(intervalMs), m_clock(std::move(clockMs))
{
    if (!m_clock) {
        m_elapsed.start();
        m_clock = [this] { return m_elapsed.elapsed(); };
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { Flush(); });
}

TStatusLine::Change& TStatusLine::changeOf(QWidget* widget)
{
    for (Change& c : m_pending)
        if (c.widget == widget)
            return c;
    m_pending.push_back(Change{widget, {}, {}, {}, {}});
    return m_pending.back();
}

const TStatusLine::Change* TStatusLine::findChange(const QWidget* widget) const
{
    for (const Change& c : m_pending)
        if (c.widget == widget)
            return &c;
    return nullptr;
}

void TStatusLine::SetText(QLabel* panel, const QString& text)
{
    if (!panel || Text(panel) == text)
        return;
    changeOf(panel).text = text;
    askPaint();
}

void TStatusLine::SetTextColor(QLabel* panel, const QColor& colour)
{
    if (!panel || TextColor(panel) == colour)
        return;
    changeOf(panel).colour = colour;
    askPaint();
}

void TStatusLine::SetToolTip(QWidget* panel, const QString& tip)
{
    if (!panel)
        return;
    const Change* c = findChange(panel);
    if ((c && c->tip ? *c->tip : panel->toolTip()) == tip)
        return;
    // A hint is not painted: it goes in with the next paint.
    changeOf(panel).tip = tip;
}

void TStatusLine::SetValue(QProgressBar* gauge, int value)
{
    if (!gauge || Value(gauge) == value)
        return;
    changeOf(gauge).value = value;
    askPaint();
}

QString TStatusLine::Text(const QLabel* panel) const
{
    const Change* c = findChange(panel);
    return c && c->text ? *c->text : panel->text();
}

QColor TStatusLine::TextColor(const QLabel* panel) const
{
    const Change* c = findChange(panel);
    return c && c->colour ? *c->colour : panel->palette().color(QPalette::WindowText);
}

int TStatusLine::Value(const QProgressBar* gauge) const
{
    const Change* c = findChange(gauge);
    return c && c->value ? *c->value : gauge->value();
}

void TStatusLine::askPaint()
{
    if (m_timer.isActive())
        return;
    m_timer.start(std::max(0, MsToNextPaint()));
}

int TStatusLine::MsToNextPaint() const
{
    if (m_pending.empty())
        return -1;
    if (!m_lastFlush)
        return 0;
    return int(std::clamp<qint64>(*m_lastFlush + m_interval - now(), 0, m_interval));
}

void TStatusLine::JobEnded()
{
    if (!m_pending.empty())
        m_timer.start(0);
}

void TStatusLine::Flush()
{
    m_timer.stop();
    std::vector<Change> changes;
    changes.swap(m_pending);
    if (!changes.empty())
        m_lastFlush = now();
    for (const Change& c : changes) {
        QWidget* w = c.widget.data();
        if (!w)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (c.colour) {
                QPalette pal = label->palette();
                pal.setColor(QPalette::WindowText, *c.colour);
                label->setPalette(pal);
            }
            if (c.text)
                label->setText(*c.text);
        }
        if (c.tip)
            w->setToolTip(*c.tip);
        if (auto* gauge = qobject_cast<QProgressBar*>(w); gauge && c.value && gauge->value() != *c.value) {
            // A gauge repaints itself at once when its bar grows; here it
            // is painted with the rest.
            gauge->setUpdatesEnabled(false);
            gauge->setValue(*c.value);
            gauge->setUpdatesEnabled(true);
        }
    }
}

bool TStatusLine::PaintIfDue()
{
    if (m_pending.empty() || (m_lastFlush && now() - *m_lastFlush < m_interval))
        return false;
    // The widgets that change, and the nearest widget that holds them all.
    QWidget* common = nullptr;
    for (const Change& c : m_pending) {
        QWidget* w = c.widget.data();
        if (!w)
            continue;
        if (!common) {
            common = w;
            continue;
        }
        while (common && common != w && !common->isAncestorOf(w))
            common = common->parentWidget();
    }
    Flush();
    if (common)
        common->repaint();
    return true;
}

// ---------------------------------------------------------------- panels

TStatusPanel::TStatusPanel(QWidget* parent, int baseWidth)
    : QWidget(parent), m_label(new QLabel(this)), m_base(baseWidth)
{
    m_label->installEventFilter(this);
    m_hint = neededSize();
}

TStatusPanel* TStatusPanel::Of(const QLabel* label)
{
    return label ? dynamic_cast<TStatusPanel*>(label->parentWidget()) : nullptr;
}

QSize TStatusPanel::neededSize() const
{
    const QString text = m_label->text();
    const auto it = m_sizes.constFind(text);
    if (it != m_sizes.cend())
        return *it;
    const QSize s = m_label->sizeHint();
    const QSize need(std::max(m_base, s.width()), s.height());
    if (m_sizes.size() >= 512)
        m_sizes.clear();
    m_sizes.insert(text, need);
    return need;
}

void TStatusPanel::fit()
{
    const QSize need = neededSize();
    if (need == m_hint)
        return;
    m_hint = need;
    updateGeometry();
    // The bar takes the new size at once, as it would for a label of its own.
    if (QWidget* bar = parentWidget(); bar && bar->layout() && isVisible())
        bar->layout()->activate();
}

QSize TStatusPanel::minimumSizeHint() const
{
    return m_hint;
}

QSize TStatusPanel::sizeHint() const
{
    return minimumSizeHint();
}

bool TStatusPanel::event(QEvent* e)
{
    // The label asks for a layout with every text it gets; the bar is laid
    // out again only when the box needs another size.
    if (e->type() == QEvent::LayoutRequest) {
        fit();
        return true;
    }
    return QWidget::event(e);
}

bool TStatusPanel::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_label) {
        switch (e->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::ContentsRectChange:
            m_sizes.clear();
            fit();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TStatusPanel::resizeEvent(QResizeEvent* e)
{
    m_label->setGeometry(QRect(QPoint(0, 0), e->size()));
    QWidget::resizeEvent(e);
}

// ---------------------------------------------------------------- gauge

TStatusGauge::TStatusGauge(QWidget* parent) : QProgressBar(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStatusGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    qDrawShadePanel(&p, r, palette(), true, 1);
    const QRect inside = r.adjusted(1, 1, -1, -1);
    const qint64 span = qint64(maximum()) - minimum();
    const qint64 done = std::clamp<qint64>(qint64(value()) - minimum(), 0, span);
    const int filled = span > 0 ? int(inside.width() * done / span) : 0;
    const QRect bar(inside.left(), inside.top(), filled, inside.height());
    p.fillRect(inside, palette().brush(QPalette::Base));
    p.fillRect(bar, palette().brush(QPalette::Highlight));
    if (!isTextVisible())
        return;
    const QString t = text();
    p.setPen(palette().color(QPalette::Text));
    p.drawText(inside, Qt::AlignCenter, t);
    p.setClipRect(bar);
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(inside, Qt::AlignCenter, t);
}
