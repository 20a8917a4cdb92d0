#pragma once
// How the plan manager's two lists draw their rows, and a list header whose
// captions wrap onto more lines instead of being cut.
//
// The point list (and the replace dialog's list): column 0 holds the row
// number right-aligned in a box of the width of "33" centred in the column;
// columns 1 to 5 are right-aligned on the right edge of a template text
// centred in the column ("s33", "channel", "000.000", "A", "+0.000"), so that
// the values of one column line up, decimal points included; a lone "-"
// stands in the middle; columns 6 to 15 are centred.
//
// The plan list: the number as in column 0 above, the name left-aligned 4
// pixels into its column, the point count right-aligned on the right edge of
// "33" centred in its column.
//
// Selected rows take the highlight colours; every cell has grid lines.
#include <QHeaderView>
#include <QStyledItemDelegate>

class QFontMetrics;

namespace PlanListDrawing {

// The template of a point list column (empty where the text is centred).
QString PointColumnTemplate(int column, const QString& cellText);
// Where the text of a point list cell ends on the right, as an offset from
// the cell's left edge; -1 for a centred column.
int PointTextRight(int column, int cellWidth, const QString& cellText, const QFontMetrics& fm);
// The right edge of a number box in column 0 (of either list).
int NumberBoxRight(int columnWidth, const QFontMetrics& fm);

} // namespace PlanListDrawing

// The point list's rows.
class TPlanViewDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The plan list's rows.
class TPlanListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A horizontal header that wraps its captions at blanks, as high as its
// longest caption needs.
class TWrapHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TWrapHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
};
