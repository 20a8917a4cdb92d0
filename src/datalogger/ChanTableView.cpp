/*
 * Sets up, fills and paints the channel table. Setting up comes first, as it makes the columns and
 * installs the delegate; filling then creates one item per row with its texts and its mark. After
 * a later check the marks alone are copied again, and the delegate reads them at the next paint.
 * The sample texts serve both the column widths and the place where texts end, so changing one
 * moves both.
 */
#include "datalogger/ChanTableView.h"

#include "datalogger/LoggerPages.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

QString ChanTableSampleText(int column)
{
    switch (column) {
    case ctcNum: return QStringLiteral("33");
    case ctcChannel: return QStringLiteral("s33");
    case ctcName: return QStringLiteral("chann");
    case ctcFrequency: return QStringLiteral("+666.666");
    case ctcType: return QStringLiteral("A");
    case ctcLevel:
    case ctcVA:
    case ctcCN: return QStringLiteral("66.6");
    default: return Logger::NoLockText();
    }
}

void TChanTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = index.column();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    QColor background = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor foreground = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    // The mark is kept once per row, in column 0, so each cell looks it up there. 0 means no
    // failed cell but is also the index of that column, hence the separate test for it.
    const int mark = index.siblingAtColumn(ctcNum).data(ChanTableMarkRole).toInt();
    if (!selected && mark != 0 && mark == column) {
        background = Qt::red;
        foreground = Qt::white;
    }

    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, background);
    if (column >= ctcNum && column <= ctcBER) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics fm(option.font);
        const int sample = fm.horizontalAdvance(ChanTableSampleText(column));
        const QRect cell = option.rect;
        // The text ends where a centred sample would end; a wider text grows
        // to the left, and moves right as far as the cell allows before it
        // would lose its first characters.
        constexpr int kMargin = 3;
        // With a cell from 0 to 99 and a sample 40 wide, texts end at 30 + 40 = 70. A text 80 wide
        // moves the end to 83; one 120 wide would need 123, is held at 96 and loses its beginning
        // to the clip rectangle.
        int right = cell.left() + (cell.width() - sample) / 2 + sample;
        right = std::max(right, cell.left() + kMargin + fm.horizontalAdvance(text));
        right = std::min(right, cell.right() - kMargin);
        const QRect area(cell.left(), cell.top(), std::max(0, right - cell.left()), cell.height());
        painter->setFont(option.font);
        painter->setPen(foreground);
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, text);
    }
    painter->restore();
}

void SetUpChanTableWidget(QTreeWidget* view, int levelUnit)
{
    view->setColumnCount(ChanTableColumnCount);
    view->setHeaderLabels(ChanTableColumnCaptions(levelUnit));
    view->setRootIsDecorated(false);
    view->setIndentation(0);
    view->setUniformRowHeights(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(false);
    // A repeated set-up, for another level unit say, keeps the delegate already there. The view
    // does not own a delegate it is given, so the view is made its parent to have it deleted.
    if (!qobject_cast<TChanTableDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new TChanTableDelegate(view));
    QHeaderView* header = view->header();
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Each column holds its caption and twice its sample text; the names of
    // plan points up to ten characters; MER and BER at least 65 and 75
    // pixels and the translated "no lock".
    const QFontMetrics fm(view->font());
    const QStringList captions = ChanTableColumnCaptions(levelUnit);
    for (int column = ctcNum; column <= ctcBER; ++column) {
        const int sample = fm.horizontalAdvance(ChanTableSampleText(column));
        // A caption 30 wide with a sample 28 wide gives max(46, 56) = 56; in MER and BER the
        // sample counts once, so 30 and 50 give max(46, 66) = 66.
        int width = std::max(fm.horizontalAdvance(captions[column]) + 16, column < ctcMER ? 2 * sample : sample + 16);
        if (column == ctcName)
            width = std::max(width, fm.horizontalAdvance(QStringLiteral("0123456789")) + 16);
        if (column == ctcMER)
            width = std::max(width, 65);
        if (column == ctcBER)
            width = std::max(width, 75);
        view->setColumnWidth(column, width);
    }
    view->setColumnWidth(ctcFiller, 2);
}

void FillChanTableWidget(QTreeWidget* view, const std::vector<TChanTableRow>& rows)
{
    view->setUpdatesEnabled(false);
    view->clear();
    // The items are built outside the view and handed over in one call, after which the view owns
    // them. Pointers to the former items are invalid once it has been cleared.
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const TChanTableRow& row : rows) {
        auto* item = new QTreeWidgetItem;
        for (int column = ctcNum; column <= ctcBER; ++column)
            item->setText(column, row.Cell(column));
        item->setData(ctcNum, ChanTableMarkRole, row.OverlayIndex);
        items << item;
    }
    view->addTopLevelItems(items);
    view->setUpdatesEnabled(true);
}

void ShowChanTableMarks(QTreeWidget* view, const std::vector<TChanTableRow>& rows)
{
    // Items and rows are paired by index, and the shorter of the two sets the end. Since no item
    // is replaced, selection and scroll position survive.
    const int n = std::min(view->topLevelItemCount(), int(rows.size()));
    for (int i = 0; i < n; ++i)
        view->topLevelItem(i)->setData(ctcNum, ChanTableMarkRole, rows[std::size_t(i)].OverlayIndex);
    view->viewport()->update();
}
