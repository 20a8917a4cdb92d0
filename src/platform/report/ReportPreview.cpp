/*
 * Shows a report as sheets in a scrolling view. relayout() is the centre: it settles the zoom,
 * places a rectangle for each page in content pixels and sets the scroll ranges, and it runs again
 * whenever the report, zoom, mode or view size changes. paintEvent only shifts those rectangles by
 * the scroll position and has PaintPage fill them. Scrolling updates the current page, except
 * while m_scrolling marks a movement made by the class itself.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPaint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace rpt {

ReportPreview::ReportPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    // With the vertical bar always present, its appearing or vanishing cannot change the view's
    // width and so upset a zoom fitted to that width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void ReportPreview::setReport(std::shared_ptr<const PreparedReport> report)
{
    m_report = std::move(report);
    // The index is reset before the layout, because fittedZoom uses it to look up a page and the
    // new report may have fewer.
    m_page = 0;
    relayout(false);
    m_scrolling = true;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    m_scrolling = false;
    viewport()->update();
    // Sent even if the number is the same as before, since it now belongs to another report; it is
    // 0 when there are no pages.
    emit pageChanged(pageNo());
}

double ReportPreview::basePxPerMm() const
{
    const int dpi = logicalDpiX();
    return (dpi > 0 ? dpi : DesignDpi) / 25.4;
}

double ReportPreview::fittedZoom() const
{
    if (!m_report || m_report->pages.empty())
        return m_zoom;
    double widest = 0;
    double tallest = 0;
    for (const LaidPage& p : m_report->pages) {
        widest = std::max(widest, p.paper.width());
        tallest = std::max(tallest, p.paper.height());
    }
    const LaidPage& current = m_report->pages[static_cast<std::size_t>(m_page)];
    const double base = basePxPerMm();
    // A gap on both sides is taken off. With a view 820 pixels wide, 800 remain; an A4 page is
    // about 794 wide at 96 dpi, so the page-width zoom is about 1.008.
    const double vw = std::max(1, viewport()->width() - 2 * Gap);
    const double vh = std::max(1, viewport()->height() - 2 * Gap);
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return vw / (widest * base);
    case ZoomMode::WholePage:
        return std::min(vw / (current.paper.width() * base), vh / (current.paper.height() * base));
    case ZoomMode::ManyPages:
        // Two of the widest pages and the gap between them must fit across, and the tallest page
        // from top to bottom.
        return std::min((vw - Gap) / (2 * widest * base), vh / (tallest * base));
    case ZoomMode::Factor:
        break;
    }
    return m_zoom;
}

void ReportPreview::setZoom(double zoom)
{
    // Written as a negation so that NaN is rejected too.
    if (!(zoom > 0))
        return;
    m_mode = ZoomMode::Factor;
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    relayout(true);
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    relayout(true);
}

void ReportPreview::relayout(bool keepPage)
{
    const double before = m_zoom;
    if (m_mode != ZoomMode::Factor)
        m_zoom = std::clamp(fittedZoom(), MinZoom, MaxZoom);
    m_rects.clear();
    const int n = countPages();
    const double pxPerMm = basePxPerMm() * m_zoom;
    const int perRow = m_mode == ZoomMode::ManyPages ? 2 : 1;
    int y = Gap;
    int contentWidth = 0;
    std::vector<QSize> sizes;
    for (int i = 0; i < n; ++i) {
        const QSizeF paper = m_report->pages[static_cast<std::size_t>(i)].paper;
        sizes.emplace_back(std::max(1, int(std::lround(paper.width() * pxPerMm))),
                           std::max(1, int(std::lround(paper.height() * pxPerMm))));
    }
    // The first inner loop measures the row and the second places it, as centring needs the full
    // width beforehand. Two pages 300 pixels wide make a row of 610.
    for (int row = 0; row * perRow < n; ++row) {
        int rowWidth = 0;
        int rowHeight = 0;
        for (int k = 0; k < perRow && row * perRow + k < n; ++k) {
            const QSize s = sizes[static_cast<std::size_t>(row * perRow + k)];
            rowWidth += s.width() + (k > 0 ? Gap : 0);
            rowHeight = std::max(rowHeight, s.height());
        }
        contentWidth = std::max(contentWidth, rowWidth + 2 * Gap);
        // A row wider than the view starts at the gap, so its left part can still be reached by
        // scrolling.
        const int left = std::max(Gap, (viewport()->width() - rowWidth) / 2);
        int x = left;
        for (int k = 0; k < perRow && row * perRow + k < n; ++k) {
            const QSize s = sizes[static_cast<std::size_t>(row * perRow + k)];
            // Rectangles are added in page order, so the same index serves m_rects and the
            // report's pages.
            m_rects.emplace_back(QPoint(x, y), s);
            x += s.width() + Gap;
        }
        y += rowHeight + Gap;
    }
    m_content = QSize(contentWidth, n > 0 ? y : 0);
    // The new ranges must be set before scrolling to the page; a scroll bar cuts a value off at
    // its current range.
    updateScrollBars();
    if (keepPage && n > 0)
        scrollToPage(m_page);
    viewport()->update();
    if (m_zoom != before)
        emit zoomChanged(m_zoom);
}

void ReportPreview::updateScrollBars()
{
    const QSize view = viewport()->size();
    // A smaller range can move the scroll position by itself. The flag keeps that from changing
    // the current page.
    m_scrolling = true;
    verticalScrollBar()->setRange(0, std::max(0, m_content.height() - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    horizontalScrollBar()->setRange(0, std::max(0, m_content.width() - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    m_scrolling = false;
}

QRect ReportPreview::pageRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_rects.size()))
        return {};
    return m_rects[static_cast<std::size_t>(index)];
}

void ReportPreview::scrollToPage(int index)
{
    const QRect r = pageRect(index);
    if (r.isNull())
        return;
    m_scrolling = true;
    // Half a gap, 5 pixels of grey, stays visible above the page.
    verticalScrollBar()->setValue(r.top() - Gap / 2);
    m_scrolling = false;
}

void ReportPreview::setPageNo(int pageNo)
{
    const int n = countPages();
    if (n == 0)
        return;
    // Clamping lets prior() and next() run past either end without harm.
    const int index = std::clamp(pageNo, 1, n) - 1;
    const bool changed = index != m_page;
    // The page is fixed before scrolling and the scroll is flagged, so a last page too short to
    // reach the top of the view is still the current one.
    m_page = index;
    scrollToPage(index);
    viewport()->update();
    if (changed)
        emit pageChanged(this->pageNo());
}

void ReportPreview::pageFromScroll()
{
    const int n = countPages();
    if (n == 0)
        return;
    // The page that reaches into the upper third of the view.
    const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
    // The last page is the fallback when the probe lies below all of them. At scroll position 900
    // in a view 600 high the probe is 1100, and the first page ending there or lower, its gap
    // included, is taken.
    int index = n - 1;
    for (int i = 0; i < n; ++i) {
        if (m_rects[static_cast<std::size_t>(i)].bottom() + Gap >= probe) {
            index = i;
            break;
        }
    }
    if (index != m_page) {
        m_page = index;
        emit pageChanged(pageNo());
    }
}

void ReportPreview::scrollContentsBy(int, int)
{
    viewport()->update();
    if (!m_scrolling)
        pageFromScroll();
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(true);
}

void ReportPreview::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), QColor(128, 128, 128));
    if (!m_report)
        return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const double pxPerMm = basePxPerMm() * m_zoom;
    const QRect visible = event->rect().translated(scroll);
    for (std::size_t i = 0; i < m_rects.size(); ++i) {
        const QRect r = m_rects[i];
        // The 4 extra pixels cover the shadow, which lies 3 pixels to the right and below, so it
        // is repainted even when the sheet itself is outside the area.
        if (!r.adjusted(0, 0, 4, 4).intersects(visible))
            continue;
        const QRect at = r.translated(-scroll);
        p.fillRect(at.translated(3, 3), QColor(64, 64, 64));
        // PaintPage leaves the paper unfilled, so the white sheet is drawn here.
        p.fillRect(at, Qt::white);
        p.save();
        p.setClipRect(at);
        PaintPage(p, m_report->pages[i], at.topLeft(), pxPerMm);
        p.restore();
    }
}

} // namespace rpt
