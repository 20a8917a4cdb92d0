/*
 * Turns laid-out pages into the pieces that text and table writers need. It decides which objects
 * count, draws one object alone, and converts straight line objects and the frames of empty texts
 * into rules in page millimetres. RulesOfPage gathers the rules; the overlap tests and the two
 * edge searches then match them to rows and cells. No function keeps state between calls. RowsDown
 * and PlaceRule rely on rows ordered by their tops.
 */
#include "platform/report/ReportExportCommon.h"

#include "platform/report/ReportPaint.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>

namespace rpt::exportcommon {

namespace {

// A line shorter than this across is taken as running straight (mm).
constexpr double kStraight = 0.3;

} // namespace

bool IsPicture(const Object& o)
{
    // Either of the two image sources is enough, and the pointer is tested before it is followed.
    return o.kind == ObjectKind::Picture && (!o.image.isNull() || (o.picture && !o.picture->isNull()));
}

bool Exported(const LaidItem& item)
{
    const Object& o = item.object;
    if (!o.visible)
        return false;
    if (o.kind == ObjectKind::Text)
        return !o.text.isEmpty();
    return IsPicture(o);
}

double PointSize(const QFont& f)
{
    // A font set in points reports a pixel size of -1, so the pixel branch runs just for fonts set
    // in pixels. At 96 dots an inch, 16 pixels give 16 * 72 / 96 = 12 points.
    if (f.pixelSize() > 0)
        return f.pixelSize() * 72.0 / DesignDpi;
    return f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
}

QImage ItemImage(const Object& o, double dpi)
{
    // The object is drawn through the normal page painter on a page exactly its own size, hence
    // the move to the corner. The changes are made to a copy, so the caller's object keeps its
    // place and frame.
    LaidPage page;
    page.paper = o.rect.size();
    LaidItem item;
    item.object = o;
    item.object.rect.moveTopLeft(QPointF(0, 0));
    item.object.frame = Frame();
    page.items.push_back(item);
    return RenderPageImage(page, dpi);
}

QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool InTableBand(BandKind kind)
{
    switch (kind) {
    case BandKind::Header:
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::Footer:
        return true;
    default:
        return false;
    }
}

QString CellText(const QString& text)
{
    if (text.contains(u'\n') || text.contains(u'\r'))
        return text;
    return text.trimmed();
}

Pen PenOf(const Frame& frame)
{
    return Pen{frame.width, frame.color, frame.style};
}

PageRules RulesOfPage(const LaidPage& page)
{
    PageRules rules;
    for (const LaidItem& item : page.items) {
        const Object& o = item.object;
        if (!o.visible || o.frame.style == Qt::NoPen)
            continue;
        // A line drawn leftwards or upwards has a negative width or height, which would pass the
        // "shorter than kStraight" tests below; normalizing prevents that.
        const QRectF r = o.rect.normalized();
        const bool table = InTableBand(item.bandKind);
        if (o.kind == ObjectKind::Text && o.text.isEmpty() && o.frame.any()) {
            // A frame without a text (a rule drawn as the frame of an
            // empty text): its sides.
            const Pen pen = PenOf(o.frame);
            // A rounded frame gives all four sides, whichever side flags are set.
            const bool box = o.frame.rounded;
            if (o.frame.top || box)
                rules.horizontal.push_back({r.top(), r.left(), r.right(), pen, table});
            if (o.frame.bottom || box)
                rules.horizontal.push_back({r.bottom(), r.left(), r.right(), pen, table});
            if (o.frame.left || box)
                rules.vertical.push_back({r.left(), r.top(), r.bottom(), pen, table});
            if (o.frame.right || box)
                rules.vertical.push_back({r.right(), r.top(), r.bottom(), pen, table});
            continue;
        }
        // A text that has words also ends here: its frame makes no rule.
        if (o.kind != ObjectKind::Line)
            continue;
        if (r.height() < kStraight && r.width() >= kStraight)
            rules.horizontal.push_back({r.center().y(), r.left(), r.right(), PenOf(o.frame), table});
        else if (r.width() < kStraight && r.height() >= kStraight)
            rules.vertical.push_back({r.center().x(), r.top(), r.bottom(), PenOf(o.frame), table});
    }
    return rules;
}

bool RunsDown(const VerticalRule& rule, const RowSpan& row)
{
    // The overlap is negative when the two lie apart. For a row from 10 to 20, a rule from 0 to 15
    // overlaps by 5, just half, and counts; a rule ending at 14 does not.
    const double overlap = std::min(rule.y2, row.bottom) - std::max(rule.y1, row.top);
    return overlap > 0 && overlap >= 0.5 * (row.bottom - row.top) - 1e-6;
}

std::vector<std::size_t> RowsDown(const VerticalRule& rule, const std::vector<RowSpan>& rows)
{
    // Rows that start below the rule's end are left out at once; rows above
    // its start only after their tallest could reach it.
    double tallest = 0;
    for (const RowSpan& r : rows)
        tallest = std::max(tallest, r.bottom - r.top);
    // With a rule starting at 100 and a tallest row of 12, a row whose top lies above 88 must end
    // before 100, so the search skips it. The binary search needs the order by top.
    const auto from = std::lower_bound(rows.begin(), rows.end(), rule.y1 - tallest,
                                       [](const RowSpan& r, double y) { return r.top < y; });
    std::vector<std::size_t> out;
    for (auto it = from; it != rows.end() && it->top < rule.y2; ++it) {
        if (RunsDown(rule, *it))
            out.push_back(std::size_t(it - rows.begin()));
    }
    return out;
}

bool RunsAlong(const HorizontalRule& rule, double left, double right)
{
    const double overlap = std::min(rule.x2, right) - std::max(rule.x1, left);
    if (overlap <= 0)
        return false;
    // Half of either one is enough. A rule from 10 to 30 covers a fifth of a cell from 0 to 100
    // but lies wholly in it, so it counts; so does a long rule across a narrow cell.
    return overlap >= 0.5 * (right - left) - 1e-6 || overlap >= 0.5 * (rule.x2 - rule.x1) - 1e-6;
}

RulePlace PlaceRule(const std::vector<RowSpan>& rows, double y, double tolerance)
{
    // Bottom edges get a full pass before the tops: with rows 0 to 10 and 10 to 20, y = 10 is the
    // bottom of the first row, not the top of the second.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (std::abs(rows[i].bottom - y) <= tolerance)
            return {RulePlace::Bottom, int(i)};
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (std::abs(rows[i].top - y) <= tolerance)
            return {RulePlace::Top, int(i)};
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].top < y && y < rows[i].bottom)
            return {RulePlace::Inside, int(i)};
    }
    // The first row that starts below y is the row below only because the rows are ordered by top.
    int below = int(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].top > y) {
            below = int(i);
            break;
        }
    }
    return {RulePlace::Between, below};
}

RulePlace NearestEdge(const std::vector<RowSpan>& rows, double y)
{
    RulePlace best{RulePlace::Between, int(rows.size())};
    double distance = 1e18;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A bottom edge wins a tie with the top of the row below.
        const double bottom = std::abs(rows[i].bottom - y);
        // An edge must be nearer by more than the rounding slack to replace the best one, so on a
        // tie the edge met first stays. Without rows the result remains Between with row 0.
        if (bottom < distance - 1e-6) {
            distance = bottom;
            best = {RulePlace::Bottom, int(i)};
        }
        const double top = std::abs(rows[i].top - y);
        if (top < distance - 1e-6) {
            distance = top;
            best = {RulePlace::Top, int(i)};
        }
    }
    return best;
}

} // namespace rpt::exportcommon
