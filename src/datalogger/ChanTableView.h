#pragma once
// The channel table in a list view: one top-level item per table row, the
// row's mark in a data role of column 0, and the delegate that paints the
// rows: every text right-aligned near the middle of its column, and the cell
// that failed the check red with white text unless the row is selected.
#include "datalogger/ChanPageTable.h"

#include <QStyledItemDelegate>

#include <vector>

class QTreeWidget;

// The data role of column 0 that holds the row's mark (0, or the column of
// the failed cell: ctcLevel, ctcVA, ctcCN).
inline constexpr int ChanTableMarkRole = Qt::UserRole + 1;

// The sample text whose width sets where a column's texts end: they are
// right-aligned so that a text as wide as the sample sits in the middle.
QString ChanTableSampleText(int column);

class TChanTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Prepares a tree widget as the channel table: the eleven columns with their
// captions for the level unit, no tree decoration, whole-row selection and
// the delegate.
void SetUpChanTableWidget(QTreeWidget* view, int levelUnit);
// Replaces the items by the rows (painting suspended while they are added).
void FillChanTableWidget(QTreeWidget* view, const std::vector<TChanTableRow>& rows);
// Copies the rows' marks into the items after a check and repaints.
void ShowChanTableMarks(QTreeWidget* view, const std::vector<TChanTableRow>& rows);
