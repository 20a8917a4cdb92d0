#include "platform/StatusLine.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <unordered_map>

TStatusLine::TStatusLine(QObject* parent, int intervalMs, std::function<qint64()> clockMs)
    : QObject(parent), m_interval(intervalMs), m_clock(std::move(clockMs))
{
    if (!m_clock) {
        m_elapsed.start();
        m_clock = [this] { return m_elapsed.elapsed(); };
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { onTimer(); });
}

TStatusLine::Change& TStatusLine::changeOf(QWidget* widget)
{
    for (Change& c : m_pending)
        if (c.widget == widget)
            return c;
    m_pending.push_back(Change{widget, {}, {}, {}, {}, {}});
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

void TStatusLine::AskUpdate(QWidget* widget, const QRect& area)
{
    if (!widget || area.isEmpty())
        return;
    changeOf(widget).area += area;
    askPaint();
}

bool TStatusLine::statusPending() const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [](const Change& c) { return c.statusChange(); });
}

bool TStatusLine::areasPending() const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [](const Change& c) { return !c.area.isEmpty(); });
}

int TStatusLine::msToStatusPaint() const
{
    if (!m_lastFlush)
        return 0;
    return int(std::clamp<qint64>(*m_lastFlush + m_interval - now(), 0, m_interval));
}

void TStatusLine::askPaint()
{
    const int ms = std::max(0, MsToNextPaint());
    // A timer already set goes off no later than this change needs.
    if (m_timer.isActive() && m_timer.remainingTime() <= ms)
        return;
    m_timer.start(ms);
    m_timerForAreas = !statusPending() || ms < msToStatusPaint();
}

int TStatusLine::MsToNextPaint() const
{
    if (m_pending.empty())
        return -1;
    // A status at its interval; areas wait for one at most the settle time.
    if (!statusPending())
        return m_settle;
    const int status = msToStatusPaint();
    return areasPending() ? std::min(status, m_settle) : status;
}

void TStatusLine::JobEnded()
{
    if (!m_pending.empty()) {
        m_timer.start(0);
        m_timerForAreas = false;
    }
}

void TStatusLine::onTimer()
{
    // Set for areas, the timer puts in a status only once its interval has
    // passed; the areas go in now.
    if (m_timerForAreas && statusPending() && msToStatusPaint() > 0) {
        flushAreas();
        askPaint();
        return;
    }
    Flush();
}

void TStatusLine::apply(const Change& c)
{
    QWidget* w = c.widget.data();
    if (!w)
        return;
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
    if (!c.area.isEmpty())
        w->update(c.area);
}

void TStatusLine::flushAreas()
{
    for (Change& c : m_pending) {
        if (c.area.isEmpty())
            continue;
        if (QWidget* w = c.widget.data())
            w->update(c.area);
        c.area = QRegion();
    }
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [](const Change& c) { return !c.statusChange() && c.area.isEmpty(); }),
                    m_pending.end());
}

void TStatusLine::Flush()
{
    m_timer.stop();
    m_timerForAreas = false;
    if (statusPending())
        m_lastFlush = now();
    std::vector<Change> changes;
    changes.swap(m_pending);
    for (const Change& c : changes)
        apply(c);
}

bool TStatusLine::PaintIfDue()
{
    if (m_pending.empty() || (m_lastFlush && now() - *m_lastFlush < m_interval))
        return false;
    // The panels that change, and the nearest widget that holds them all;
    // an area of another widget is painted by itself.
    QWidget* common = nullptr;
    std::vector<std::pair<QPointer<QWidget>, QRegion>> areas;
    for (const Change& c : m_pending) {
        QWidget* w = c.widget.data();
        if (!w)
            continue;
        if (!c.area.isEmpty())
            areas.emplace_back(w, c.area);
        if (!c.statusChange())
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
    for (const auto& [w, region] : areas)
        if (w)
            w->repaint(region);
    return true;
}

// ---------------------------------------------------------------- panels

namespace {

// A sunken panel one pixel wide, as qDrawShadePanel draws it: the top and
// left edges in the dark colour, the bottom and right ones in the light
// colour. At one device pixel per pixel the edges are filled as rectangles,
// the same pixels at a fraction of the cost of stroked lines.
void drawSunkenPanel(QPainter& p, const QRect& r, const QPalette& pal)
{
    if (r.width() < 2 || r.height() < 2 || p.device()->devicePixelRatioF() != 1.0) {
        qDrawShadePanel(&p, r, pal, true, 1);
        return;
    }
    const QColor dark = pal.color(QPalette::Dark), light = pal.color(QPalette::Light);
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), dark);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), dark);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), light);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height() - 1), light);
}

// The label of a panel. Given a backdrop, and in the style whose bars and
// labels it knows (Fusion: its bar paints nothing under a panel), it is
// opaque: it paints what lies behind it, then itself. A panel label as the
// bars make it (plain one-line text, a sunken panel frame one pixel wide,
// enabled) it paints itself with the same pixels that style paints a label
// with, from text layouts it keeps (the texts of a job come again and
// again); any other label paints itself as a label.
class TStatusLabel : public QLabel {
public:
    explicit TStatusLabel(QWidget* parent) : QLabel(parent) {}

    // A text wider than the panel is shown with its middle left out.
    void SetElided(bool elided)
    {
        m_elided = elided;
        update();
    }

    void SetBackdrop(QWidget* window, TStatusPanel::Backdrop backdrop)
    {
        m_window = window;
        m_backdrop = std::move(backdrop);
        takeStyle();
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!m_backdrop || !m_window || !m_knownStyle) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        // Being opaque, the label fills its own background too.
        const QBrush fill = palette().brush(backgroundRole());
        if (!autoFillBackground() || !fill.isOpaque()) {
            const QPoint at = mapTo(m_window, QPoint(0, 0));
            p.translate(-at);
            m_backdrop(p, e->rect().translated(at));
            p.translate(at);
        }
        if (autoFillBackground())
            p.fillRect(e->rect(), fill);
        if (!paintsItself(p)) {
            p.end();
            QLabel::paintEvent(e);
            return;
        }
        drawSunkenPanel(p, frameRect(), palette());
        drawText(p);
    }

    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_layouts.clear();
        if (e->type() == QEvent::StyleChange)
            takeStyle();
        QLabel::changeEvent(e);
    }

private:
    void takeStyle()
    {
        m_knownStyle = style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
        setAttribute(Qt::WA_OpaquePaintEvent, m_backdrop && m_window && m_knownStyle);
    }

    bool paintsItself(const QPainter& p) const
    {
        const QString& t = text();
        return isEnabled() && frameShape() == QFrame::Panel && frameShadow() == QFrame::Sunken && lineWidth() == 1
            && margin() == 0 && indent() < 0 && !wordWrap() && !hasSelectedText()
            && textFormat() != Qt::RichText && textFormat() != Qt::MarkdownText
            && (textFormat() == Qt::PlainText || !Qt::mightBeRichText(t)) && pixmap().isNull() && !movie()
            && !t.contains(u'\n') && !t.contains(u'\t') && !t.contains(QChar::LineSeparator)
            && p.device()->devicePixelRatioF() == 1.0 && layoutDirection() == Qt::LeftToRight;
    }

    // The text where a label puts it: in the contents, half an 'x' in from
    // the side it is aligned to, the line centred or flush as aligned.
    void drawText(QPainter& p)
    {
        const QString& t = text();
        if (t.isEmpty())
            return;
        QRect r = contentsRect();
        const Qt::Alignment align = QStyle::visualAlignment(Qt::LeftToRight, alignment());
        if (const int m = fontMetrics().horizontalAdvance(u'x') / 2; m > 0) {
            if (align & Qt::AlignLeft)
                r.setLeft(r.left() + m);
            if (align & Qt::AlignRight)
                r.setRight(r.right() - m);
            if (align & Qt::AlignTop)
                r.setTop(r.top() + m);
            if (align & Qt::AlignBottom)
                r.setBottom(r.bottom() - m);
        }
        QTextLayout* layout = &layoutOf(t);
        if (m_elided && layout->lineAt(0).naturalTextWidth() > r.width()) {
            const QString shown = fontMetrics().elidedText(t, Qt::ElideMiddle, r.width());
            layout = &layoutOf(shown);
        }
        const QTextLine line = layout->lineAt(0);
        const qreal height = line.height();
        const qreal advance = line.horizontalAdvance();
        qreal yoff = 0, xoff = 0;
        if (align & Qt::AlignBottom)
            yoff = r.height() - height;
        else if (align & Qt::AlignVCenter)
            yoff = (r.height() - height) / 2;
        if (align & Qt::AlignRight)
            xoff = r.width() - advance;
        else if (align & Qt::AlignHCenter)
            xoff = (r.width() - advance) / 2;
        const QRectF bounds(r.x() + xoff, r.y() + yoff, line.naturalTextWidth(), height);
        p.setPen(palette().color(foregroundRole()));
        const bool clip = !QRectF(r).contains(bounds);
        if (clip) {
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
        }
        line.draw(&p, QPointF(r.x() + xoff, r.y() + yoff));
        if (clip)
            p.restore();
    }

    QTextLayout& layoutOf(const QString& t)
    {
        // Laid out for the screen's resolution: on another screen anew.
        if (const int dpi = logicalDpiY(); dpi != m_layoutDpi) {
            m_layouts.clear();
            m_layoutDpi = dpi;
        }
        auto it = m_layouts.find(t);
        if (it != m_layouts.end())
            return *it->second;
        if (m_layouts.size() >= 256)
            m_layouts.clear();
        auto layout = std::make_unique<QTextLayout>(t, font(), this);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        return *m_layouts.emplace(t, std::move(layout)).first->second;
    }

    QPointer<QWidget> m_window;
    TStatusPanel::Backdrop m_backdrop;
    bool m_knownStyle = false;
    bool m_elided = false;
    int m_layoutDpi = 0;
    std::unordered_map<QString, std::unique_ptr<QTextLayout>> m_layouts;
};

} // namespace

TStatusPanel::TStatusPanel(QWidget* parent, int baseWidth)
    : QWidget(parent), m_label(new TStatusLabel(this)), m_base(baseWidth)
{
    m_label->installEventFilter(this);
    m_hint = neededSize();
}

void TStatusPanel::SetBackdrop(QWidget* window, Backdrop backdrop)
{
    static_cast<TStatusLabel*>(m_label)->SetBackdrop(window, std::move(backdrop));
}

void TStatusPanel::SetMaxWidth(int width)
{
    m_max = std::max(0, width);
    static_cast<TStatusLabel*>(m_label)->SetElided(m_max > 0);
    m_sizes.clear();
    fit();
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
    int width = std::max(m_base, s.width());
    if (m_max > 0)
        width = std::min(width, std::max(m_base, m_max));
    const QSize need(width, s.height());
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

QString TStatusGauge::text() const
{
    return isTextVisible() ? QProgressBar::text() : QString();
}

bool TStatusGauge::event(QEvent* e)
{
    const bool done = QProgressBar::event(e);
    // The style's polish of a progress bar takes the attribute away; the
    // gauge paints every pixel of itself, so a step of progress need not
    // repaint the bar and the window under it.
    if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return done;
}

void TStatusGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    drawSunkenPanel(p, r, palette());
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
