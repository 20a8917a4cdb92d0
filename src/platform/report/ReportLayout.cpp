/*
 * Runs a report template once and places filled copies of its bands on pages. Each visible
 * template page goes through runPage, which starts a page, sends bands through the flow and closes
 * with the footers. Bands become instances first (collectChain), with closures run and texts
 * measured, and are placed afterwards (placeBlock, place), since a break depends on their heights.
 * The cursor m_y, the column and the lower limit m_bottom are shared by all steps. Page numbers
 * are filled in at placing, page totals after the last page.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportPaint.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <utility>

namespace rpt {

namespace {

// Slack in millimetres for sums of heights, so that rounding does not push out a band that fits
// exactly.
constexpr double kEps = 1e-6;
// Rows one dataset may give before the run is taken for a runaway.
constexpr int kMaxRows = 1'000'000;

const QString kPageMacro = QStringLiteral("[PAGE#]");
const QString kTotalPagesMacro = QStringLiteral("[TOTALPAGES#]");
const QString kLineMacro = QStringLiteral("[LINE#]");

// Wrapped text heights at 96 dots an inch, the scale of the design.
class TextMeasure {
public:
    TextMeasure() : m_reference(1, 1, QImage::Format_ARGB32_Premultiplied)
    {
        // 3780 dots a metre are 96 an inch (3780 * 0.0254 = 96.01). Measuring against this image
        // keeps the breaks independent of the screen's resolution.
        m_reference.setDotsPerMeterX(3780);
        m_reference.setDotsPerMeterY(3780);
    }
    double heightMm(const Object& o)
    {
        const QFontMetricsF fm(o.font, &m_reference);
        // The insets come off both sides before wrapping and are added back to the height below.
        // The width stays at least 1 pixel, and the very tall rectangle leaves the height free to
        // grow.
        const double widthPx = std::max(1.0, MmToDesignPx(o.rect.width()) - 2 * TextInsetXPx);
        const QRectF r = fm.boundingRect(QRectF(0, 0, widthPx, 1e7), TextFlags(o), o.text);
        return DesignPxToMm(r.height() + 2 * TextInsetYPx);
    }

    // Makes the font smaller until the text fits (see Object::shrinkToFit).
    void shrink(Object& o, bool widthOnly)
    {
        constexpr double kSmallest = 6.0;
        constexpr double kStep = 0.25;
        const double widthPx = std::max(1.0, MmToDesignPx(o.rect.width()) - 2 * TextInsetXPx);
        const double heightPx = std::max(1.0, MmToDesignPx(o.rect.height()) - 2 * TextInsetYPx);
        const int flags = TextFlags(o);
        for (;;) {
            const QFontMetricsF fm(o.font, &m_reference);
            const QRectF r = fm.boundingRect(QRectF(0, 0, widthPx, 1e7), flags, o.text);
            // With widthOnly the height is ignored, because the object may still grow downwards;
            // only a piece too wide to wrap then shrinks the font.
            const bool fits = r.width() <= widthPx + 0.01 && (widthOnly || r.height() <= heightPx + 0.01);
            const double size = o.font.pointSizeF();
            // A font set in pixels reports a negative point size and is left as it is. Otherwise
            // the size falls by steps of 0.25, as 10 to 9.75, and stops at 6 even if the text
            // still does not fit.
            if (fits || size <= kSmallest || size < 0)
                return;
            o.font.setPointSizeF(std::max(kSmallest, size - kStep));
        }
    }

private:
    QImage m_reference;
};

// One instance of a band, its objects already filled.
struct Instance {
    const Band* band = nullptr;
    bool visible = true;
    // Placed from the left margin whatever the current column, and recorded as column 0.
    bool pageWide = false;
    int row = -1;
    double height = 0;
    std::vector<Object> objects;
    std::vector<char> macros; // per object: its text may hold page macros
    // A detail row: the header of its detail band, printed again above it
    // when the row starts a new page or column (as the header asks).
    const Band* detailHeader = nullptr;
};

// Serves a single run: run() moves the result out at its end, and the cursor and lists are not
// reset for another.
class Layout {
public:
    explicit Layout(Report& report) : m_report(report) {}

    PreparedReport run()
    {
        m_out.name = m_report.name;
        // Runs before the pages are read, so its changes to the template take effect in this run.
        if (m_report.onBeginDoc)
            m_report.onBeginDoc();
        for (const Page& page : m_report.pages) {
            if (!page.visible)
                continue;
            runPage(page);
        }
        resolveTotalPages();
        return std::move(m_out);
    }

private:
    void runPage(const Page& page)
    {
        m_page = &page;
        m_title = nullptr;
        m_pageHeaders.clear();
        m_pageFooters.clear();
        // Bands are held by address from here on, so the template's band lists must not be rebuilt
        // while the page is laid out. The lists must be full before startPage, which reserves the
        // footers and prints the title and headers.
        for (const Band& b : page.bands) {
            if (b.kind == BandKind::ReportTitle && !m_title)
                m_title = &b;
            else if (b.kind == BandKind::PageHeader)
                m_pageHeaders.push_back(&b);
            else if (b.kind == BandKind::PageFooter)
                m_pageFooters.push_back(&b);
        }
        startPage(true);
        for (const Band& b : page.bands) {
            switch (b.kind) {
            case BandKind::ReportTitle:
            case BandKind::PageHeader:
            case BandKind::PageFooter:
                break;
            case BandKind::MasterData:
            case BandKind::DetailData:
                runData(b);
                break;
            default:
                placeChainInFlow(b, -1, nullptr);
                break;
            }
        }
        endPage();
        m_page = nullptr;
    }

    // ---- pages and columns

    void startPage(bool firstOfTemplatePage)
    {
        // Checked before a page is added, so exactly MaxPreparedPages pages are still allowed.
        if (static_cast<int>(m_out.pages.size()) >= MaxPreparedPages)
            throw ReportError("The report has too many pages.");
        LaidPage p;
        p.paper = m_page->paper;
        p.templatePage = m_page->name;
        m_out.pages.push_back(std::move(p));
        m_y = m_page->marginTop;
        m_column = 0;
        // The footers are filled only when the page ends, so their design heights are reserved
        // now. Paper 297 high with a margin of 10 and footers of 15 puts m_bottom at 272.
        double footer = 0;
        for (const Band* b : m_pageFooters)
            footer += chainDesignHeight(*b);
        m_bottom = m_page->paper.height() - m_page->marginBottom - footer;
        if (firstOfTemplatePage && m_title)
            placeChainAt(*m_title, true);
        for (const Band* b : m_pageHeaders)
            placeChainAt(*b, true);
        // Taken after the title and page headers, so that later columns start below them.
        m_columnTop = m_y;
    }

    void endPage()
    {
        if (m_out.pages.empty())
            return;
        // All footers are collected before one is placed, since their real total height decides
        // where the first begins. This moves the cursor, so nothing more may flow onto the page
        // afterwards.
        std::vector<Instance> chain;
        for (const Band* b : m_pageFooters)
            collectChain(*b, -1, nullptr, true, chain);
        double total = 0;
        for (const Instance& i : chain)
            total += i.height;
        m_y = m_page->paper.height() - m_page->marginBottom - total;
        for (Instance& i : chain)
            place(i);
    }

    void newColumnOrPage()
    {
        bool newPage = false;
        if (m_column + 1 < m_page->columns) {
            ++m_column;
            m_y = m_columnTop;
        } else {
            endPage();
            startPage(false);
            newPage = true;
        }
        // Reprinted headers are placed without a fit test, so they cannot cause another break from
        // within this one. A header asked for on new columns comes on a new page too, while one
        // asked for on new pages only is skipped in the next column of the same page.
        for (const Band* h : m_reprint) {
            if (h->reprintOnNewColumn || (newPage && h->reprintOnNewPage))
                placeChainAt(*h, false);
        }
    }

    bool atColumnTop() const { return m_y <= m_columnTop + kEps; }
    bool fits(double height) const { return m_y + height <= m_bottom + kEps; }
    double columnRoom() const { return m_bottom - m_columnTop; }

    // Breaks to the next column or page unless the height fits here; at the
    // top of a column a band that is too tall is placed anyway.
    void ensureRoom(double height)
    {
        if (!fits(height) && !atColumnTop())
            newColumnOrPage();
    }

    // ---- instances

    static double chainDesignHeight(const Band& band)
    {
        // A hidden band takes its child bands with it, as in collectChain.
        if (!band.visible)
            return 0;
        double h = band.height;
        for (const Band& c : band.bands) {
            if (c.kind == BandKind::Child)
                h += chainDesignHeight(c);
        }
        return h;
    }

    Instance makeInstance(const Band& band, int row, const DataSet* data, bool pageWide)
    {
        Instance inst;
        inst.band = &band;
        inst.row = row;
        inst.pageWide = pageWide;
        // The closure starts from the template's own flag and can turn it either way for this
        // instance. A hidden band returns before its objects are touched, so their closures do not
        // run.
        bool visible = band.visible;
        if (m_report.onBeforePrintBand)
            m_report.onBeforePrintBand(band, visible);
        inst.visible = visible;
        if (!visible)
            return inst;
        inst.objects.reserve(band.objects.size());
        inst.macros.reserve(band.objects.size());
        double height = band.height;
        bool measured = false;
        for (const Object& source : band.objects) {
            // A copy, so that what the closure and the filling change holds for this instance
            // alone.
            Object o = source;
            if (m_report.onBeforePrint)
                m_report.onBeforePrint(o);
            if (!o.visible)
                continue;
            bool macros = false;
            if (o.kind == ObjectKind::Text) {
                if (!o.field.isEmpty()) {
                    // Bands printed without data, such as headers, get an empty text here. A
                    // field's value is not searched for macros, so data that happens to contain
                    // [PAGE#] prints unchanged.
                    o.text = data ? FormatValue(data->value(o.field), o.format, m_report.decimalSeparator) : QString();
                } else if (o.text.contains(u'[')) {
                    // Rows count from 0, so the first prints 1; a band outside the data has row -1
                    // and prints 0.
                    if (o.text.contains(kLineMacro))
                        o.text.replace(kLineMacro, QString::number(row + 1));
                    // The page is not known yet, so these two macros are only noted here and
                    // replaced in place().
                    macros = o.text.contains(kPageMacro) || o.text.contains(kTotalPagesMacro);
                }
                // Shrinking comes before measuring, because the height must be that of the final
                // font. If the object can grow with its band, only the width has to fit.
                if (o.shrinkToFit && !o.text.isEmpty())
                    m_measure.shrink(o, band.stretch && o.stretch != Stretch::None);
                if (band.stretch && o.stretch == Stretch::ActualHeight) {
                    o.rect.setHeight(std::max(o.rect.height(), m_measure.heightMm(o)));
                    measured = true;
                }
            }
            // An object at 2 mm that grew to 12 mm stretches a band of 10 mm to 14; the band does
            // not become lower than its design.
            if (band.stretch)
                height = std::max(height, o.rect.bottom());
            inst.objects.push_back(std::move(o));
            inst.macros.push_back(macros ? 1 : 0);
        }
        // A second pass, because the full height is known only after the last object. Moving the
        // bottom edge keeps each object's top in place.
        if (measured || band.stretch) {
            for (Object& o : inst.objects) {
                if (o.stretch == Stretch::MaxHeight)
                    o.rect.setBottom(height);
            }
        }
        inst.height = height;
        return inst;
    }

    // A band and the child bands that follow it.
    void collectChain(const Band& band, int row, const DataSet* data, bool pageWide, std::vector<Instance>& out)
    {
        // Hiding a band hides its whole chain: the return below comes before the children are
        // looked at.
        Instance inst = makeInstance(band, row, data, pageWide);
        if (!inst.visible)
            return;
        out.push_back(std::move(inst));
        for (const Band& c : band.bands) {
            if (c.kind == BandKind::Child)
                collectChain(c, row, data, pageWide, out);
        }
    }

    // Placed where the cursor stands, without a break (titles, page headers,
    // reprinted headers).
    void placeChainAt(const Band& band, bool pageWide)
    {
        std::vector<Instance> chain;
        collectChain(band, -1, nullptr, pageWide, chain);
        for (Instance& i : chain)
            place(i);
    }

    void placeChainInFlow(const Band& band, int row, const DataSet* data)
    {
        std::vector<Instance> chain;
        collectChain(band, row, data, false, chain);
        placeBlock(chain, 0, false);
    }

    // Places instances in the flow. The first `lead` instances (a header with
    // the first row) and, with keepTogether, the whole block move to a fresh
    // column or page together when they fit there.
    void placeBlock(std::vector<Instance>& block, std::size_t lead, bool keepTogether)
    {
        if (block.empty())
            return;
        double leadHeight = 0;
        double total = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            total += block[i].height;
            // The index runs up to and including lead, which adds the first row to the header's
            // instances. With heights 8, 6, 6 and lead 1, 14 mm must stay together, or all 20 with
            // keepTogether.
            if (i <= lead)
                leadHeight += block[i].height;
        }
        const double together = keepTogether ? std::max(total, leadHeight) : leadHeight;
        // Moving helps only if the cursor is not already at the top and a whole column could hold
        // the group. A larger group starts here and breaks between its instances.
        if (!fits(together) && !atColumnTop() && together <= columnRoom() + kEps)
            newColumnOrPage();
        for (Instance& i : block) {
            // ensureRoom does not tell whether it broke, so the page count and column are compared
            // before and after. A new page also resets the column, hence newColumn is limited to
            // the same page.
            const std::size_t pages = m_out.pages.size();
            const int column = m_column;
            ensureRoom(i.height);
            const bool newPage = m_out.pages.size() != pages;
            const bool newColumn = !newPage && m_column != column;
            if (i.detailHeader
                && ((newPage && i.detailHeader->reprintOnNewPage) || (newColumn && i.detailHeader->reprintOnNewColumn)))
                placeChainAt(*i.detailHeader, false);
            place(i);
        }
    }

    void place(Instance& inst)
    {
        const double x0 = m_page->marginLeft + (inst.pageWide ? 0.0 : m_column * m_page->columnStep());
        const double y0 = m_y;
        const int pageIndex = static_cast<int>(m_out.pages.size()) - 1;
        // The last page is looked up on each call, since adding pages can move the vector's
        // contents.
        LaidPage& page = m_out.pages.back();
        for (std::size_t k = 0; k < inst.objects.size(); ++k) {
            // The objects are moved out, so an instance can be placed only once. The index k pairs
            // each object with its macro flag.
            page.items.push_back(LaidItem{std::move(inst.objects[k]), inst.band->name, inst.band->kind, inst.row,
                                          inst.pageWide ? 0 : m_column});
            LaidItem& item = page.items.back();
            // From band coordinates to paper coordinates: an object at 5, 2 in a band placed at
            // 10, 50 lands at 15, 52.
            item.object.rect.translate(x0, y0);
            if (inst.macros[k]) {
                // Counts from 1 through the whole report and does not restart with a template
                // page.
                item.object.text.replace(kPageMacro, QString::number(pageIndex + 1));
                // Kept as page and item indexes, because pointers would go stale as the vectors
                // grow.
                if (item.object.text.contains(kTotalPagesMacro))
                    m_totalPagesItems.emplace_back(pageIndex, page.items.size() - 1);
            }
        }
        m_y += inst.height;
    }

    // ---- data bands

    void runData(const Band& band)
    {
        const Band* header = nullptr;
        const Band* footer = nullptr;
        for (const Band& c : band.bands) {
            if (c.kind == BandKind::Header && !header)
                header = &c;
            else if (c.kind == BandKind::Footer && !footer)
                footer = &c;
        }
        DataSet* data = band.dataset;
        DataSet once; // a data band without dataset prints one row
        once.count = 1;
        if (!data)
            data = &once;
        data->first();
        if (data->eof()) {
            if (band.printHeaderIfEmpty) {
                if (header)
                    placeChainInFlow(*header, -1, nullptr);
                if (footer)
                    placeChainInFlow(*footer, -1, nullptr);
            }
            return;
        }
        // The header waits for the first row that really prints and goes into the same block, so
        // it never stands above nothing. While rows stay hidden it is collected anew for each, and
        // its closures run again.
        bool headerPending = header != nullptr;
        int rows = 0;
        while (!data->eof()) {
            if (++rows > kMaxRows)
                throw ReportError("A dataset of the report gives no end of its rows.");
            std::vector<Instance> block;
            std::size_t lead = 0;
            if (headerPending) {
                collectChain(*header, -1, nullptr, false, block);
                lead = block.size();
            }
            // Marks where the row begins behind the header, to see whether it produced anything
            // and to cut it off again.
            const std::size_t masterAt = block.size();
            collectChain(band, data->recNo, data, false, block);
            const bool masterShown = block.size() > masterAt;
            if (masterShown) {
                bool anyDetail = false;
                bool detailRows = false;
                for (const Band& d : band.bands) {
                    if (d.kind == BandKind::DetailData) {
                        anyDetail = true;
                        // The call stands left of the ||, so every detail band is collected even
                        // after one had rows.
                        detailRows = collectDetail(d, block) || detailRows;
                    }
                }
                // Drops the master row with everything collected after it; the block is then no
                // longer than lead and is not placed.
                if (anyDetail && !detailRows && !band.printIfDetailEmpty)
                    block.resize(masterAt);
            }
            if (block.size() > lead) {
                placeBlock(block, lead, band.keepTogether);
                if (headerPending) {
                    headerPending = false;
                    if (header->reprintOnNewPage || header->reprintOnNewColumn)
                        m_reprint.push_back(header);
                }
            }
            data->next();
        }
        // Taken off before the footer is placed, so a break for the footer or for later bands does
        // not repeat this header.
        if (!headerPending && header && (header->reprintOnNewPage || header->reprintOnNewColumn))
            m_reprint.erase(std::remove(m_reprint.begin(), m_reprint.end(), header), m_reprint.end());
        // If a header is still pending, no row was printed and the footer is left out as well.
        if (footer && !headerPending)
            placeChainInFlow(*footer, -1, nullptr);
    }

    // The rows of a detail band after one master row; true when it had rows.
    bool collectDetail(const Band& detail, std::vector<Instance>& block)
    {
        DataSet* data = detail.dataset;
        // Unlike a master band, a detail band without a dataset gives no rows instead of one.
        if (!data)
            return false;
        // Rewound for each master row, since the previous one read it to its end.
        data->first();
        if (data->eof())
            return false;
        const Band* header = nullptr;
        for (const Band& c : detail.bands) {
            if (c.kind == BandKind::Header) {
                collectChain(c, -1, nullptr, false, block);
                // Every header prints above the rows, but only the first is repeated after a
                // break.
                if (!header)
                    header = &c;
            }
        }
        int rows = 0;
        while (!data->eof()) {
            if (++rows > kMaxRows)
                throw ReportError("A dataset of the report gives no end of its rows.");
            const std::size_t first = block.size();
            collectChain(detail, data->recNo, data, false, block);
            // Only the first instance of the row's chain carries the header, so a break before one
            // of its child bands does not repeat it. A hidden row adds nothing and is passed over.
            if (first < block.size())
                block[first].detailHeader = header;
            data->next();
        }
        for (const Band& c : detail.bands) {
            if (c.kind == BandKind::Footer)
                collectChain(c, -1, nullptr, false, block);
        }
        // True as soon as the dataset had a row, even if the closures hid them all.
        return true;
    }

    void resolveTotalPages()
    {
        // The count is final only after the last template page, so run() calls this last.
        const QString total = QString::number(m_out.pages.size());
        for (const auto& [page, item] : m_totalPagesItems)
            m_out.pages[static_cast<std::size_t>(page)].items[item].object.text.replace(kTotalPagesMacro, total);
    }

    Report& m_report;
    PreparedReport m_out;
    const Page* m_page = nullptr;
    const Band* m_title = nullptr;
    std::vector<const Band*> m_pageHeaders;
    std::vector<const Band*> m_pageFooters;
    // Headers of the data bands now running, in the order they are reprinted after a break.
    std::vector<const Band*> m_reprint;
    std::vector<std::pair<int, std::size_t>> m_totalPagesItems;
    // The cursor: the distance in mm from the paper's top at which the next instance is placed.
    double m_y = 0;
    double m_columnTop = 0;
    double m_bottom = 0;
    int m_column = 0;
    TextMeasure m_measure;
};

} // namespace

PreparedReport Prepare(Report& report)
{
    Layout layout(report);
    return layout.run();
}

} // namespace rpt
