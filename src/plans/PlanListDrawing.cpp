/*
 * Draws the cells of the plan and point lists and a header whose titles wrap. Both delegates work
 * alike: prepareCell fills the cell and gives the text colour, then the text is placed against a
 * right edge computed from a sample text. Centring the sample rather than the text itself lines up
 * the last digits of a column while the block still looks centred. TWrapHeader derives its height
 * from the current section widths and announces a new geometry when one changes.
 */
#include "plans/PlanListDrawing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTreeView>

namespace PlanListDrawing {

namespace {

const QString kNumberTemplate = QStringLiteral("33");

} // namespace

QString PointColumnTemplate(int column, const QString& cellText)
{
    // A lone dash is its own sample, so it sits in the middle instead of at the digits' right
    // edge.
    if (cellText.trimmed() == QLatin1String("-"))
        return QStringLiteral("-");
    switch (column) {
    case 0: return kNumberTemplate;
    case 1: return QStringLiteral("s33");
    case 2: return QStringLiteral("channel");
    case 3: return QStringLiteral("000.000");
    case 4: return QStringLiteral("A");
    case 5: return QStringLiteral("+0.000");
    default: return QString();
    }
}

// Gives the right edge as a distance from the cell's left side. A cell 80 wide with a sample 50
// wide has an offset of 15 and an edge at 65. For columns above 5 the result is -1, which tells
// paint to centre the text.
int PointTextRight(int column, int cellWidth, const QString& cellText, const QFontMetrics& fm)
{
    if (column == 0)
        return NumberBoxRight(cellWidth, fm);
    if (column > 5)
        return -1;
    const int offset = (cellWidth - fm.horizontalAdvance(PointColumnTemplate(column, cellText))) / 2;
    return cellWidth - offset;
}

int NumberBoxRight(int columnWidth, const QFontMetrics& fm)
{
    const int w = fm.horizontalAdvance(kNumberTemplate);
    // For a width of 60 and a sample of 15: 45 / 2 = 22, plus 15, gives 37.
    return (columnWidth - w) / 2 + w;
}

} // namespace PlanListDrawing

namespace {

// The row's colours, the cell filled, and its grid lines.
QColor prepareCell(QPainter* p, const QStyleOptionViewItem& option, const QRect& r)
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    p->fillRect(r, option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    QColor grid = option.palette.color(QPalette::Mid);
    grid.setAlpha(110);
    p->setPen(grid);
    // Right and bottom edges are enough, as the neighbouring cells supply the other two.
    p->drawLine(r.topRight(), r.bottomRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    return option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
}

void drawRightAligned(QPainter* p, const QRect& cell, int right, const QString& text)
{
    // A text wider than its room runs on to the left, never out of the cell.
    const QRect box(cell.left(), cell.top(), std::max(0, right), cell.height());
    p->drawText(box.intersected(cell), Qt::AlignRight | Qt::AlignVCenter, text);
}

} // namespace

void TPlanViewDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The pen and font set below must not leak into the next cell, hence the matching restore.
    p->save();
    const QRect r = option.rect;
    p->setPen(prepareCell(p, option, r));
    p->setFont(option.font);
    const QFontMetrics fm(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int column = index.column();
    const int right = PlanListDrawing::PointTextRight(column, r.width(), text, fm);
    if (right < 0)
        p->drawText(r, Qt::AlignCenter, text);
    else
        drawRightAligned(p, r, right, text);
    p->restore();
}

void TPlanListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    const QRect r = option.rect;
    p->setPen(prepareCell(p, option, r));
    p->setFont(option.font);
    const QFontMetrics fm(option.font);
    // Trimmed, since blanks around the text would shift it away from the aligned edge.
    const QString text = index.data(Qt::DisplayRole).toString().trimmed();
    switch (index.column()) {
    case 0:
        drawRightAligned(p, r, PlanListDrawing::NumberBoxRight(r.width(), fm), text);
        break;
    case 1:
        p->drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    default:
        drawRightAligned(p, r, r.width() - (r.width() - fm.horizontalAdvance(QStringLiteral("33"))) / 2, text);
        break;
    }
    p->restore();
}

// ---------------------------------------------------------------- header

TWrapHeader::TWrapHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    // The style draws the captions: wrapped at blanks, never cut short.
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setTextElideMode(Qt::ElideNone);
    // A new width can change the number of title lines. updateGeometry drops the old size hint,
    // and geometriesChanged makes the view lay out the header and its rows again.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        updateGeometry();
        emit geometriesChanged();
    });
}

QSize TWrapHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const QFontMetrics fm(font());
    int height = fm.height() + 8;
    // Without a model there are no titles to measure, and the height stays at one line plus 8.
    if (model()) {
        for (int i = 0; i < count(); ++i) {
            if (isSectionHidden(i))
                continue;
            const QString text = model()->headerData(i, orientation(), Qt::DisplayRole).toString();
            const QRect room(0, 0, std::max(8, sectionSize(i) - 6), 1000);
            height = std::max(height, fm.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text).height() + 8);
        }
    }
    s.setHeight(height);
    return s;
}
