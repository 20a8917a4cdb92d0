/*
 * Shows the graph's markers as a three-column list with a tool bar and a pop-up menu, and lets the
 * user select them, edit a frequency or move the graph to one. The marker model inside the graph
 * owns the data: its signals rebuild the rows or copy the selection into the list, and a click in
 * the list writes the selection back to the model. m_syncing is set while the code itself changes
 * the list, so that those changes are not taken for clicks. SetGraph has to be called before rows
 * can appear; until then the row and marker handlers return early.
 */
#include "displays/LabelsFrm.h"

#include "displays/GraphScreen.h"
#include "displays/LableFEdit.h"
#include "displays/MarkerModel.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {


// Row painting: every text right-aligned in a box as wide as its column's
// reference text ("11", "000.000", "000"), the box centred in the column;
// grid lines between the cells.
class MarkerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class's painting is not called, so the cell shows just the background, the text and
    // the grid lines, without a focus frame.
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor bg = selected ? opt.palette.color(QPalette::Highlight)
                                   : opt.palette.color(QPalette::Base);
        const QColor fg = selected ? opt.palette.color(QPalette::HighlightedText)
                                   : opt.palette.color(QPalette::WindowText);
        p->save();
        p->fillRect(opt.rect, bg);
        static const char* const refs[] = {"11", "000.000", "000"};
        // Keeps the lookup inside the three reference texts whatever column the index carries.
        const int col = std::clamp(index.column(), 0, 2);
        const int ref = opt.fontMetrics.horizontalAdvance(QString::fromLatin1(refs[col]));
        // In a column 28 wide with a reference text 14 wide, the margin is 7 and the text's right
        // edge lies 21 from the left. When the column is narrower than the reference text, the
        // margin stays 0 instead of going negative.
        const int right = opt.rect.left() + std::max(0, (opt.rect.width() - ref) / 2) + ref;
        const QRect box(opt.rect.left() + 1, opt.rect.top(), right - opt.rect.left() - 1,
                        opt.rect.height());
        p->setPen(fg);
        p->setFont(opt.font);
        p->drawText(box, Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
        p->setPen(opt.palette.color(QPalette::Mid));
        // Each cell draws just its right and bottom edge; the neighbours' lines close the other
        // two sides.
        p->drawLine(opt.rect.right(), opt.rect.top(), opt.rect.right(), opt.rect.bottom());
        p->drawLine(opt.rect.left(), opt.rect.bottom(), opt.rect.right(), opt.rect.bottom());
        p->restore();
    }
};

// Small tool bar pictures drawn here: a marker flag with a sign, a target.
QIcon flagIcon(char sign)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF tri[] = {QPointF(1, 2), QPointF(11, 2), QPointF(6, 10)};
    p.setBrush(QColor(255, 255, 0));
    p.setPen(QColor(200, 0, 200));
    p.drawPolygon(tri, 3);
    // '+' gives a green sign of two strokes; any other character gives the single red stroke of a
    // minus.
    p.setPen(QPen(sign == '+' ? QColor(0, 128, 0) : QColor(200, 0, 0), 2));
    p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
    if (sign == '+')
        p.drawLine(QPointF(12, 9.5), QPointF(12, 15.5));
    return QIcon(pm);
}

QIcon targetIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 160), 1.5));
    p.drawEllipse(QPointF(7, 7), 5, 5);
    p.drawLine(QPointF(11, 11), QPointF(15, 15));
    const QPointF tri[] = {QPointF(4.5, 5), QPointF(9.5, 5), QPointF(7, 9)};
    p.setBrush(QColor(255, 255, 0));
    p.setPen(QColor(200, 0, 200));
    p.drawPolygon(tri, 3);
    return QIcon(pm);
}

} // namespace

// Builds the widgets and the two actions that belong to this window. The buttons that stand for
// graph or main window actions stay empty until SetGraph and SetMainActions fill them.
TLabelsForm::TLabelsForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("LabelsForm"));
    setWindowTitle(TranslateText("Markers"));
    m_actions = new TActionList(this);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto* bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    auto button = [this, bar](const char* name) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->addWidget(b);
        return b;
    };
    ToolButton1 = button("ToolButton1");
    ToolButton2 = button("ToolButton2");
    ToolButton4 = button("ToolButton4");
    ToolButton5 = button("ToolButton5");
    ToolButton6 = button("ToolButton6");
    ToolButton3 = button("ToolButton3");
    ToolButton3->hide(); // until the main window gives its report action
    bar->addStretch(1);
    SpeedButton1 = button("SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    SpeedButton1->setToolTip(TranslateText("Close markers window"));
    // With the main window's action at hand the click is passed on to it and nothing is hidden
    // here. Without it the window hides itself and reports that through FSetPanelVisible.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (m_showLabels) {
            m_showLabels->trigger();
            return;
        }
        hide();
        if (FSetPanelVisible)
            FSetPanelVisible(false);
    });

    Labels = new QTreeWidget(this);
    Labels->setObjectName(QStringLiteral("Labels"));
    Labels->setColumnCount(3);
    Labels->setRootIsDecorated(false);
    Labels->setUniformRowHeights(true);
    Labels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Labels->setSelectionBehavior(QAbstractItemView::SelectRows);
    Labels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    Labels->setItemDelegate(new MarkerRowDelegate(Labels));
    Labels->setContextMenuPolicy(Qt::CustomContextMenu);
    Labels->header()->setSectionsClickable(false);
    Labels->header()->setSectionsMovable(false);
    Labels->header()->setMinimumSectionSize(20);
    // Narrow column padding: the unit caption fits the third column.
    Labels->header()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 1px 1px; }"));
    Labels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* head = new QTreeWidgetItem;
    head->setText(0, TranslateText("№"));
    head->setText(1, TranslateText("F, MHz"));
    head->setText(2, TxtVDBuV);
    for (int c = 0; c < 3; ++c)
        head->setTextAlignment(c, Qt::AlignHCenter | Qt::AlignVCenter);
    Labels->setHeaderItem(head);
    Labels->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    Labels->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    Labels->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    // The last column's width is set in eventFilter, so the header must not stretch it as well.
    Labels->header()->setStretchLastSection(false);
    // The viewport is watched rather than the list, because its width also changes when the
    // vertical scroll bar comes or goes.
    Labels->viewport()->installEventFilter(this);
    Labels->setColumnWidth(0, 28);
    Labels->setColumnWidth(1, 65);

    ActionGoToLabel = m_actions->add(QStringLiteral("ActionGoToLabel"), TranslateText("Show a marker"));
    ActionGoToLabel->setToolTip(TranslateText("Show a marker"));
    ActionGoToLabel->setIcon(targetIcon());
    // Needs a graph and a selected marker, since the action works on the first selected row.
    ActionGoToLabel->OnUpdate = [this](TAction* a) {
        a->setEnabled(m_graph && m_graph->FLabels.HasSelection());
    };
    ActionGoToLabel->OnExecute = [this](TAction*) { ActionGoToLabelExecute(); };
    ActionEditFreq = m_actions->add(QStringLiteral("ActionEditFreq"), TranslateText("Edit frequency..."));
    ActionEditFreq->setToolTip(TranslateText("Edit frequency..."));
    ActionEditFreq->OnUpdate = [this](TAction* a) {
        a->setEnabled(m_graph && m_graph->FLabels.HasSelection());
    };
    ActionEditFreq->OnExecute = [this](TAction*) { ActionEditFreqExecute(); };
    ToolButton4->setDefaultAction(ActionGoToLabel);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_actions->watchMenu(PopupMenu1);
    connect(Labels, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Labels->viewport()->mapToGlobal(pos)); });
    connect(Labels, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { ActionEditFreq->Execute(); });
    // The signal also fires when the code selects or removes rows. Without the m_syncing test a
    // half-copied selection would be written back to the model.
    connect(Labels, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_syncing)
            LabelsClick();
    });

    Button1 = new QPushButton(TranslateText("Refresh"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, [this] { OnLabelsListChange(this); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    lay->addWidget(ToolBar1);
    lay->addWidget(Labels, 1);
}

// The graph must not be null. The call may be repeated, and SetMainActions does so: the menu is
// emptied and filled anew, and the connections are not doubled.
void TLabelsForm::SetGraph(TGraphDisplay* graph)
{
    m_graph = graph;
    ToolButton1->setDefaultAction(graph->ActionAddLabelMode);
    ToolButton2->setDefaultAction(graph->ActionDeleteLabel);
    ToolButton5->setDefaultAction(graph->ActionLoadLabels);
    ToolButton6->setDefaultAction(graph->ActionSaveLabelsAs);
    // The icons are set on the graph's own actions, so they appear both on the buttons and in the
    // menu below.
    graph->ActionAddLabelMode->setIcon(flagIcon('+'));
    graph->ActionDeleteLabel->setIcon(flagIcon('-'));
    graph->ActionLoadLabels->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    graph->ActionSaveLabelsAs->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    // Clearing deletes just the actions the menu owns, such as its separators; the graph's and
    // this window's actions live on and are added again.
    PopupMenu1->clear();
    PopupMenu1->addAction(ActionEditFreq);
    PopupMenu1->setDefaultAction(ActionEditFreq);
    PopupMenu1->addAction(graph->ActionAddLabelMode);
    PopupMenu1->addAction(graph->ActionDeleteLabel);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(graph->ActionSaveLabelsAs);
    PopupMenu1->addAction(graph->ActionLoadLabels);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(ActionGoToLabel);
    if (m_showFreqLabels) {
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(m_showFreqLabels);
    }

    // Qt can recognise a repeated connection only for member functions, not for lambdas, which is
    // why these two go to named slots.
    connect(&graph->FLabels, &MarkerModel::markersChanged, this, &TLabelsForm::rebuildRows,
            Qt::UniqueConnection);
    connect(&graph->FLabels, &MarkerModel::selectionChanged, this,
            &TLabelsForm::syncSelectionToList, Qt::UniqueConnection);
    rebuildRows();
}

// Works before or after SetGraph. A null showFreqLabels leaves ToolButton3 as it is and adds no
// menu entry; a null showLabels makes the close button hide the window directly.
void TLabelsForm::SetMainActions(QAction* showFreqLabels, QAction* showLabels)
{
    m_showFreqLabels = showFreqLabels;
    m_showLabels = showLabels;
    if (showFreqLabels) {
        ToolButton3->setDefaultAction(showFreqLabels);
        ToolButton3->show();
    }
    // Rebuilds the pop-up menu, which gets its showFreqLabels entry only there.
    if (m_graph)
        SetGraph(m_graph);
}

QString TLabelsForm::frequencyText(int freqIndex) const
{
    // There are eight index steps to a MHz: 40 is 5.000, 805 is 100.625 and 7200 is 900.000.
    return TextFormat::FormatFloat(QStringLiteral("0.000"), freqIndex / 8.0, TextFormat::SystemDecimalSeparator());
}

QString TLabelsForm::levelText(int level) const
{
    // Levels are kept in tenths, so 563 is shown as 56.3.
    return TextFormat::FormatTenths(QStringLiteral("0.0"), level, TextFormat::SystemDecimalSeparator());
}

// Brings the list in line with the model, so that list row r stands for model row r. The other
// methods rely on that match when they pass row numbers between the two.
void TLabelsForm::rebuildRows()
{
    if (!m_graph)
        return;
    const MarkerModel& model = m_graph->FLabels;
    // Deleting a selected row changes the list's selection, and that must not reach the model as a
    // click.
    m_syncing = true;
    // Only what changed is written: each changed cell repaints its own row,
    // and the list, its header and its scroll bar stay as they are.
    // Rows that come or go are laid out by the list at once.
    while (Labels->topLevelItemCount() > model.Count())
        delete Labels->takeTopLevelItem(Labels->topLevelItemCount() - 1);
    if (Labels->topLevelItemCount() < model.Count()) {
        QList<QTreeWidgetItem*> added;
        for (int r = Labels->topLevelItemCount(); r < model.Count(); ++r)
            added.append(new QTreeWidgetItem);
        Labels->addTopLevelItems(added);
    }
    // The numbers a row's texts were written from.
    constexpr int kFreqRole = Qt::UserRole + 1, kLevelRole = Qt::UserRole + 2, kSepRole = Qt::UserRole + 3;
    const QChar sep = TextFormat::SystemDecimalSeparator();
    for (int r = 0; r < model.Count(); ++r) {
        const Marker& m = model.At(r);
        QTreeWidgetItem* item = Labels->topLevelItem(r);
        item->setText(0, QString::number(m.number));
        const int level = m_graph->LabelLevel(m);
        // The separator is part of both texts, so a changed one forces both to be written. A new
        // row has no stored values, so it differs here and gets its texts too.
        const bool sameSep = item->data(0, kSepRole) == QVariant(sep);
        if (!sameSep || item->data(1, kFreqRole) != QVariant(m.freqIndex)) {
            item->setText(1, frequencyText(m.freqIndex));
            item->setData(1, kFreqRole, m.freqIndex);
        }
        // The level comes from the graph and can change while the marker stays the same, so it is
        // compared apart from the frequency.
        if (!sameSep || item->data(2, kLevelRole) != QVariant(level)) {
            item->setText(2, levelText(level));
            item->setData(2, kLevelRole, level);
        }
        // Stored after both comparisons, as they depend on the previous separator.
        item->setData(0, kSepRole, sep);
    }
    m_syncing = false;
    // New rows start unselected and existing rows may now stand for other markers, so the
    // selection is copied again.
    syncSelectionToList();
}

void TLabelsForm::syncSelectionToList()
{
    if (!m_graph)
        return;
    const MarkerModel& model = m_graph->FLabels;
    m_syncing = true;
    // Bounded by both counts, because the list and the model may differ in length until the rows
    // are rebuilt.
    for (int r = 0; r < Labels->topLevelItemCount() && r < model.Count(); ++r)
        Labels->topLevelItem(r)->setSelected(model.At(r).selected);
    if (const int cur = model.CurrentRow(); cur >= 0 && cur < Labels->topLevelItemCount()) {
        // NoUpdate moves just the current row; the default would replace the multiple selection
        // copied above.
        Labels->setCurrentItem(Labels->topLevelItem(cur), 0, QItemSelectionModel::NoUpdate);
        Labels->scrollToItem(Labels->topLevelItem(cur));
    }
    m_syncing = false;
}

void TLabelsForm::LabelsClick()
{
    if (!m_graph)
        return;
    // The whole list is read before the model is touched. If SetCurrentRow led to a
    // selectionChanged signal, syncSelectionToList would put the model's old selection back into
    // the rows, and reading them later would lose the user's choice.
    std::vector<bool> rows;
    for (int r = 0; r < Labels->topLevelItemCount(); ++r)
        rows.push_back(Labels->topLevelItem(r)->isSelected());
    m_graph->FLabels.SetCurrentRow(Labels->indexOfTopLevelItem(Labels->currentItem()));
    m_graph->FLabels.SetSelection(rows);
    // The graph's marker painting depends on which markers are selected, so it has to be redrawn.
    m_graph->update();
}

void TLabelsForm::RefreshValues()
{
    // Looked up here: the main window makes this window and fills it from
    // its settings before start-up translates the program-wide texts.
    const GlobalText& caption = ::LevelUnit == 1 ? TxtVDBmV : ::LevelUnit == 2 ? TxtVDBm : TxtVDBuV;
    // Unit 1 takes the dBmV caption, unit 2 the dBm one, and any other value falls back to dBuV.
    Labels->headerItem()->setText(2, TranslateText(caption.english()));
    rebuildRows();
}

// The full refresh after markers were changed: colours, caption, rows, the window's visibility and
// the order of the markers. The window appears as soon as there is a marker and hides when the
// last one is gone.
void TLabelsForm::OnLabelsListChange(QObject*)
{
    if (!m_graph)
        return;
    if (FListColor) {
        QPalette pal = Labels->palette();
        pal.setColor(QPalette::Base, FListColor());
        Labels->setPalette(pal);
    }
    RefreshValues();
    const bool any = m_graph->FLabels.Count() > 0;
    setVisible(any);
    if (FSetPanelVisible)
        FSetPanelVisible(any);
    // Nothing below rebuilds the rows, so a new order reaches the list only through the model's
    // signals.
    m_graph->FLabels.SortByFrequency();
    if (any)
        setFixedWidth(168);
}

void TLabelsForm::ClearLabels()
{
    if (m_graph)
        m_graph->FLabels.Clear();
}

int TLabelsForm::FirstFreeLabelNumber() const
{
    // Without a graph no number is taken yet, so numbering starts at 1.
    return m_graph ? m_graph->FLabels.FirstFreeLabelNumber() : 1;
}

void TLabelsForm::ActionGoToLabelExecute()
{
    // With several markers selected the first selected row counts; -1 stands for no graph or no
    // selection.
    const int row = m_graph ? m_graph->FLabels.FirstSelectedRow() : -1;
    if (row < 0)
        return;
    const FreqWindow w = GoToLabelWindow(m_graph->FLabels.At(row).freqIndex);
    // An exception must not escape into Qt's event handling, so a failed window change ends as a
    // message to the user.
    try {
        // The handler replaces the direct call; when it is set, the graph is not touched from
        // here.
        if (FOnGoToWindow)
            FOnGoToWindow(w.from, w.to);
        else
            m_graph->SetFreqWindow(w.from, w.to);
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
    }
}

void TLabelsForm::ActionEditFreqExecute()
{
    const int row = m_graph ? m_graph->FLabels.FirstSelectedRow() : -1;
    if (row < 0)
        return;
    TEditF dialog(this);
    dialog.Freq->setText(frequencyText(m_graph->FLabels.At(row).freqIndex));
    dialog.Freq->selectAll();
    // FExecDialog, when set, runs in place of the modal loop and must return the same result
    // codes.
    const int result = FExecDialog ? FExecDialog(dialog) : dialog.exec();
    // 1 is QDialog::Accepted. The dialog is already closed when the text is checked, so after a
    // wrong entry the user has to open it again.
    if (result == 1)
        ApplyFrequencyText(dialog.Freq->text());
}

// Gives the first selected marker the typed frequency. On false nothing was changed, and an error
// was shown unless there was no row to edit.
bool TLabelsForm::ApplyFrequencyText(const QString& text)
{
    const int row = m_graph ? m_graph->FLabels.FirstSelectedRow() : -1;
    if (row < 0)
        return false;
    // The same separator serves for reading the text and for writing the limits, so the message
    // shows numbers in the form the user has to type.
    const QChar sep = TextFormat::SystemDecimalSeparator();
    const MarkerFreqEdit::Parsed parsed = MarkerFreqEdit::Parse(text, sep);
    switch (parsed.result) {
    case MarkerFreqEdit::Result::NotANumber:
        showError(TranslateText("Incorrect value of frequency is entered: '") + text
                  + QStringLiteral("'!"));
        return false;
    case MarkerFreqEdit::Result::OutOfRange:
        // The limits read 5.000-900.000 MHz, which are the indexes 40 and 7200 at eight steps to a
        // MHz.
        showError(TranslateText("Value of frequency should be in a range:") + u' '
                  + TextFormat::FormatFloat(QStringLiteral("0.000"), 5, sep) + u'-'
                  + TextFormat::FormatFloat(QStringLiteral("0.000"), 900, sep) + u' ' + TxtMHz.text());
        return false;
    case MarkerFreqEdit::Result::Ok:
        break;
    }
    // The marker is addressed by its id, not its row, as a new frequency can move it to another
    // row.
    m_graph->FLabels.SetFreqIndex(m_graph->FLabels.At(row).id, parsed.freqIndex);
    // Sorts the markers again, since the edited one may now belong elsewhere.
    OnLabelsListChange(this);
    return true;
}

void TLabelsForm::showError(const QString& text)
{
    // With a handler set, neither the beep nor the message box appears, so the call does not wait
    // for the user.
    if (FErrorBox) {
        FErrorBox(text);
        return;
    }
    QApplication::beep();
    QMessageBox::critical(this, ApplicationTitle, text);
}

void TLabelsForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The callback gets the open painter and has to fill the whole window, because the palette
    // colour is not drawn first.
    if (PaintBackground)
        PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
}

// A viewport 160 wide leaves 160 - 28 - 65 = 67 for the level column, and never less than 20. The
// horizontal scroll bar is off, so setting the width does not resize the viewport again. The event
// is passed on, so the list still handles its own resize.
bool TLabelsForm::eventFilter(QObject* watched, QEvent* event)
{
    // The level column fills the rest of the list's width.
    if (watched == Labels->viewport() && event->type() == QEvent::Resize)
        Labels->setColumnWidth(2, std::max(20, Labels->viewport()->width() - Labels->columnWidth(0)
                                                   - Labels->columnWidth(1)));
    return QWidget::eventFilter(watched, event);
}

void TLabelsForm::closeEvent(QCloseEvent* e)
{
    // The close is refused and turned into hiding, so the window keeps its rows and connections
    // and can be shown again.
    e->ignore();
    hide();
}
