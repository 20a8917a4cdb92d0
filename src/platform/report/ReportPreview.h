#pragma once
// The preview of a laid-out report: its pages one under the other (two side
// by side in the many-pages mode) on a grey ground, at a zoom factor or
// fitted to the page width or to the whole page, with page navigation. The
// current page is the one the user navigated to, or the one that fills the
// upper part of the view after scrolling.
#include "platform/report/ReportLayout.h"

#include <QAbstractScrollArea>
#include <QRect>

#include <memory>
#include <vector>

namespace rpt {

class ReportPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Factor, PageWidth, WholePage, ManyPages };

    explicit ReportPreview(QWidget* parent = nullptr);

    // Shows a report from its first page; null shows nothing.
    void setReport(std::shared_ptr<const PreparedReport> report);
    const PreparedReport* report() const { return m_report.get(); }

    // 1.0 shows the paper at its real size on a screen of the widget's
    // resolution. setZoom switches to the factor mode; a zoom of 0 or less
    // leaves the zoom and its mode as they are.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);

    // The current page, 1-based; 0 without pages.
    int pageNo() const { return countPages() > 0 ? m_page + 1 : 0; }
    int pageCount() const { return countPages(); }
    void setPageNo(int pageNo);
    void first() { setPageNo(1); }
    void prior() { setPageNo(pageNo() - 1); }
    void next() { setPageNo(pageNo() + 1); }
    void last() { setPageNo(pageCount()); }

    // Where page index (0-based) lies in the scrolled content, pixels.
    QRect pageRect(int index) const;

    static constexpr double MinZoom = 0.05;
    static constexpr double MaxZoom = 10.0;
    static constexpr int Gap = 10;

signals:
    void pageChanged(int pageNo);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int countPages() const { return m_report ? m_report->pageCount() : 0; }
    double basePxPerMm() const;
    double fittedZoom() const;
    void relayout(bool keepPage);
    void updateScrollBars();
    void scrollToPage(int index);
    void pageFromScroll();

    std::shared_ptr<const PreparedReport> m_report;
    std::vector<QRect> m_rects;
    QSize m_content;
    double m_zoom = 1.0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_page = 0;
    bool m_scrolling = false; // the view is being scrolled by navigation
};

} // namespace rpt
