// The Data Logger window's controls: the tabs, the page lists and their
// tool bars, the template list, the status line, and the actions with their
// menus and update rules.
#include "datalogger/NBListForm.h"

#include "datalogger/ChanPageCheck.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"
#include "platform/PageControl.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The grid lines of the page lists.
class TGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell is drawn first and the lines go over it, so a selected row's background does not
    // hide them. Each cell draws only its right and bottom edge; the neighbours supply the other
    // two, which keeps the lines one pixel wide.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // The view uses one painter for many cells, so the pen must be put back or it would leak
        // into the next cell.
        painter->save();
        painter->setPen(QColor(208, 208, 208));
        // The corners of a QRect lie inside it: a cell from x = 0 with width 50 has its right edge
        // at 49, so the line stays in the cell.
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

// The label belongs to its parent, but the caller still has to put it into a layout. The name is
// read as Latin-1 and must be plain ASCII or Latin-1, while the text may be any Unicode.
QLabel* TNBList::captionPanel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setMinimumHeight(20);
    // The label fills its own area, so a background painted by the window does not show through
    // behind the caption.
    l->setAutoFillBackground(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Makes a tree widget behave as a flat table and hooks it to this window's event filter. The grid,
// the key handling and the pop-up menu of a list all depend on settings made here, so a list built
// by hand has none of them.
QTreeWidget* TNBList::makeList(QWidget* parent, const char* name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setIndentation(0);
    // Lets the view measure one row and use its height for the rest, which holds only as long as
    // no row is made taller than the others.
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The rows stay where the code puts them. ListView1SelectItem relies on this, since it uses a
    // row's index as the criterion.
    t->setSortingEnabled(false);
    // Only with this policy does the list send customContextMenuRequested, which buildActions
    // connects to the pop-up menus.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    t->header()->setSectionsClickable(false);
    // Off, so that the last column keeps its set width and another column can take the spare room;
    // ListView1 switches it on again.
    t->header()->setStretchLastSection(false);
    // The view does not take ownership of a delegate; the parent given here deletes it together
    // with the list.
    t->setItemDelegate(new TGridDelegate(t));
    // Key presses and focus changes arrive at the list, mouse releases and size changes at its
    // viewport. Without the second filter the click and resize handlers would never run.
    t->installEventFilter(this);
    t->viewport()->installEventFilter(this);
    return t;
}

// Builds both tabs with the same local helpers, then the columns and the status line, and connects
// the signals last, so that adding the first tab or filling a list starts no handler. Must run
// before buildActions, which places its actions on the tool bars, panels and lists made here.
void TNBList::buildControls()
{
    resize(893, 566);
    setMinimumSize(681, 486);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(false);
    // The stretch of 1 gives the tabs all spare height; the status line added at the end keeps its
    // own.
    v->addWidget(PageControl1, 1);

    // Every panel gets a vertical box layout without margins. The casts to QVBoxLayout further
    // down rely on that, so another layout type here would break them.
    const auto panel = [](QWidget* parent, const char* name) {
        auto* w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        return w;
    };
    const auto toolBar = [](QWidget* parent, const char* name) {
        auto* t = new QToolBar(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->setMovable(false);
        t->setIconSize(QSize(16, 16));
        // The buttons show no text; what they do is told by the tool tips that buildActions sets.
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return t;
    };

    // A tab's sheet with the splitter between its page lists and the page shown.
    const auto tabSplitter = [this](QWidget*& sheet, const char* sheetName, const char* splitterName) {
        // The sheet is passed by reference and so fills the window's member, while the splitter is
        // the result. The sheet becomes a tab only when addTab is called.
        sheet = new QWidget(PageControl1);
        sheet->setObjectName(QString::fromLatin1(sheetName));
        auto* l = new QHBoxLayout(sheet);
        l->setContentsMargins(2, 2, 2, 2);
        auto* s = new QSplitter(Qt::Horizontal, sheet);
        s->setObjectName(QString::fromLatin1(splitterName));
        l->addWidget(s);
        return s;
    };
    // The left side of a tab: the splitter between the instrument's list and
    // the list of files.
    const auto listColumn = [&panel](QSplitter* tab, const char* name, QSplitter*& lists, const char* splitterName) {
        QWidget* w = panel(tab, name);
        w->setMinimumWidth(300);
        lists = new QSplitter(Qt::Vertical, w);
        lists->setObjectName(QString::fromLatin1(splitterName));
        // Neither list can be dragged down to nothing; the minimum height that listPanel sets is
        // the smallest it gets.
        lists->setChildrenCollapsible(false);
        w->layout()->addWidget(lists);
        return w;
    };
    // A page list under its caption and tool bar.
    const auto listPanel = [this, &panel, &toolBar](QSplitter* lists, const char* name, QLabel*& caption,
                                                    const char* captionName, const QString& text, QToolBar*& bar,
                                                    const char* barName, QTreeWidget*& list, const char* listName) {
        QWidget* w = panel(lists, name);
        w->setMinimumHeight(100);
        // Caption, bar and list are references to the window's members and are set here. The panel
        // itself is the result, and the caller adds it to the splitter.
        caption = captionPanel(w, captionName, text);
        bar = toolBar(w, barName);
        list = makeList(w, listName);
        // The order of these three calls is the order from top to bottom.
        w->layout()->addWidget(caption);
        w->layout()->addWidget(bar);
        w->layout()->addWidget(list);
        return w;
    };
    // The lists on the left, the page shown taking the rest of the width.
    const auto addTab = [this](QWidget* sheet, QSplitter* tab, QWidget* lists, QWidget* page, const QString& title) {
        // addWidget moves a widget that is already in the splitter to its end. The lists therefore
        // get index 0 and the page index 1, whichever was created first, and the stretch factors
        // below count on these indexes.
        tab->addWidget(lists);
        tab->addWidget(page);
        tab->setStretchFactor(0, 0);
        tab->setStretchFactor(1, 1);
        // Starting widths only; the splitter adapts them to the width it really has. Together they
        // come close to the window's initial 893 pixels.
        tab->setSizes({400, 490});
        PageControl1->addTab(sheet, title);
    };

    // ---- Channels
    ChannelsSplitter = tabSplitter(TabSheet1, "TabSheet1", "Splitter1");
    Panel8 = listColumn(ChannelsSplitter, "Panel8", Panel8Splitter, "Splitter2");
    Panel3 = listPanel(Panel8Splitter, "Panel3", Panel16, "Panel16", QStringLiteral(" Channel Data Logger (device)"),
                       ToolBar2, "ToolBar2", ListView, "ListView");
    Panel10 = listPanel(Panel8Splitter, "Panel10", Panel17, "Panel17",
                        QStringLiteral(" Channel Data Logger (computer)"), ToolBar3, "ToolBar3", ChanFileListView,
                        "ChanFileListView");
    // Adding them in this order puts the instrument's list above the list of files, and gives them
    // the indexes that the stretch factors use.
    Panel8Splitter->addWidget(Panel3);
    Panel8Splitter->addWidget(Panel10);
    // Spare height is shared 3 to 2: of 100 extra pixels the upper list gets about 60 and the
    // lower one about 40.
    Panel8Splitter->setStretchFactor(0, 3);
    Panel8Splitter->setStretchFactor(1, 2);

    Panel7 = panel(Panel8, "Panel7");
    Panel1 = captionPanel(Panel7, "Panel1", QStringLiteral("Template of check"));
    ListView1 = makeList(Panel7, "ListView1");
    // One criterion at a time: the selected row becomes m_criterion, so the multiple selection
    // from makeList does not fit here.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Parameter"), QStringLiteral("Value")});
    ListView1->header()->resizeSection(0, 35);
    ListView1->header()->resizeSection(1, 200);
    ListView1->header()->setStretchLastSection(true);
    // Passing the list to the constructor appends the row. The first column counts from 1 for the
    // reader, while the row's index, which the check uses, counts from 0. Parameter and value stay
    // empty here.
    for (int i = 0; i < CheckCriterionCount; ++i) {
        auto* item = new QTreeWidgetItem(ListView1, {QString::number(i + 1), QString(), QString()});
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    // The twelve rows without a scroll bar.
    ListView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        // sizeHintForRow can give a value that is no height when the row cannot be measured; the
        // font's height plus 4 then stands in.
        const int rowHeight = ListView1->sizeHintForRow(0) > 0 ? ListView1->sizeHintForRow(0)
                                                               : ListView1->fontMetrics().height() + 4;
        // With the scroll bars off, a row that does not fit could not be reached, so the height is
        // fixed to hold them all. A header of 24 and twelve rows of 20 pixels give 24 + 240 + 6 =
        // 270.
        ListView1->setFixedHeight(ListView1->header()->sizeHint().height() + CheckCriterionCount * rowHeight + 6);
    }
    Panel7->layout()->addWidget(Panel1);
    Panel7->layout()->addWidget(ListView1);
    // Added after the splitter that listColumn has already put into Panel8, so the template list
    // comes below the two page lists.
    static_cast<QVBoxLayout*>(Panel8->layout())->addWidget(Panel7);

    NBTableVF = panel(ChannelsSplitter, "NBTableVF");
    Panel11 = captionPanel(NBTableVF, "Panel11", QString());
    // Not made by makeList, so it has neither the grid delegate nor the event filter, and its keys
    // and clicks do not pass through eventFilter.
    ListView2 = new QTreeWidget(NBTableVF);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NBTableVF->layout()->addWidget(Panel11);
    NBTableVF->layout()->addWidget(ListView2);
    addTab(TabSheet1, ChannelsSplitter, Panel8, NBTableVF, QStringLiteral("Channels"));

    // ---- Spectrums
    SpectrumsSplitter = tabSplitter(TabSheet2, "TabSheet2", "Splitter3");
    Panel6 = listColumn(SpectrumsSplitter, "Panel6", Panel6Splitter, "Splitter4");
    Panel9 = listPanel(Panel6Splitter, "Panel9", Panel14, "Panel14", QStringLiteral("Spectrum Data Logger (device)"),
                       ToolBar1, "ToolBar1", SpListView, "SpListView");
    Panel2 = listPanel(Panel6Splitter, "Panel2", Panel15, "Panel15", QStringLiteral(" Spectrum Data Logger (computer)"),
                       ToolBar4, "ToolBar4", SpFileListView, "SpFileListView");
    Panel6Splitter->addWidget(Panel9);
    Panel6Splitter->addWidget(Panel2);
    Panel18 = panel(SpectrumsSplitter, "Panel18");
    Panel13 = captionPanel(Panel18, "Panel13", QString());
    PreviewPanel = panel(Panel18, "PreviewPanel");
    Panel18->layout()->addWidget(Panel13);
    // The cast is needed for the stretch argument, which QLayout::addWidget does not have; it
    // holds because panel() creates this layout. The preview takes the height that the caption
    // leaves.
    static_cast<QVBoxLayout*>(Panel18->layout())->addWidget(PreviewPanel, 1);
    addTab(TabSheet2, SpectrumsSplitter, Panel6, Panel18, QStringLiteral("Spectrums"));

    // ---- the page lists' columns
    ListView->setColumnCount(5);
    // The order must match the cells of a channel row: the page key as caption, then name, plan,
    // date and check result.
    ListView->setHeaderLabels({QStringLiteral("Num."), QStringLiteral("Name"), QStringLiteral("Plan"),
                               QStringLiteral("Date/Time"), QStringLiteral("?")});
    ListView->header()->resizeSection(0, 38);
    ListView->header()->resizeSection(1, 110);
    ListView->header()->resizeSection(2, 70);
    ListView->header()->resizeSection(3, 70);
    ListView->header()->resizeSection(4, 20);
    // Name takes what the other columns leave, whatever width was set for it above. In a client
    // area 400 pixels wide that is 400 - 38 - 70 - 70 - 20 = 202.
    ListView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ChanFileListView->setColumnCount(3);
    ChanFileListView->setHeaderLabels({QStringLiteral("Num."), QStringLiteral("Name"), QStringLiteral("Date/Time")});
    ChanFileListView->header()->resizeSection(0, 38);
    ChanFileListView->header()->setStretchLastSection(false);
    ChanFileListView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (QTreeWidget* l : {SpListView, SpFileListView}) {
        l->setColumnCount(5);
        l->setHeaderLabels({QStringLiteral("Num."), QStringLiteral("Name"), QStringLiteral("Date/Time"),
                            QStringLiteral("Fmin"), QStringLiteral("Fmax")});
        l->header()->resizeSection(0, 38);
    }
    // No column of the spectrum lists stretches by itself. These widths are starting values; the
    // event filter calls SpListViewResize whenever the viewport of one of these lists changes its
    // size.
    SpListView->header()->resizeSection(1, 93);
    SpListView->header()->resizeSection(2, 85);
    SpFileListView->header()->resizeSection(1, 84);
    SpFileListView->header()->resizeSection(2, 80);
    SpFileListView->header()->resizeSection(4, 55);

    // ---- status line
    StatusPanel = new QWidget(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* s = new QHBoxLayout(StatusPanel);
    s->setContentsMargins(2, 1, 2, 1);
    s->setSpacing(2);
    StatusLine = new TStatusLine(this);
    auto* msgBox = new TStatusPanel(StatusPanel, 0);
    // The frame and the minimum height go to the label inside msgBox, but it is msgBox that is put
    // into the layout below.
    MsgPan = msgBox->Label();
    MsgPan->setObjectName(QStringLiteral("MsgPan"));
    MsgPan->setFrameShape(QFrame::Panel);
    MsgPan->setFrameShadow(QFrame::Sunken);
    MsgPan->setMinimumHeight(20);
    // The panel paints the window's background behind it itself: a new
    // status text repaints the panel alone.
    msgBox->SetBackdrop(this, [this](QPainter& p, const QRect&) { paintBackground(p); });
    Panel4 = new QWidget(StatusPanel);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* g = new QHBoxLayout(Panel4);
    g->setContentsMargins(0, 0, 0, 0);
    CGauge1 = new TStatusGauge(Panel4);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setTextVisible(true);
    CGauge1->setFixedWidth(160);
    g->addWidget(CGauge1);
    Panel5 = new QLabel(StatusPanel);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Panel);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->setMinimumWidth(130);
    // The message takes the width that the gauge and Panel5 leave.
    s->addWidget(msgBox, 1);
    s->addWidget(Panel4);
    s->addWidget(Panel5);
    v->addWidget(StatusPanel);

    // ---- events
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // m_currentTab holds the last tab that was accepted, so a signal for that same tab has
        // nothing to do.
        if (index == m_currentTab)
            return;
        if (!PageControl1Changing()) {
            // The signal comes after the tab has already switched, so a refusal has to switch
            // back. Blocking keeps that return from being announced as another change.
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(m_currentTab);
            return;
        }
        // Set before the handlers run, so that a signal for the same tab arriving during them ends
        // at the first test.
        m_currentTab = index;
        // Index 1 is the Spectrums tab, because its sheet was added second.
        if (index == 1)
            TabSheet2Show();
        guarded([this] { PageControl1Change(); });
    });
    // A list's selection shows its current row, or the first selected one
    // when the current row is not selected.
    const auto onSelection = [this](QTreeWidget* list, void (TNBList::*handler)(QTreeWidgetItem*, bool)) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list, handler] {
            if (m_selecting)
                return;
            const QList<QTreeWidgetItem*> sel = list->selectedItems();
            QTreeWidgetItem* item = list->currentItem();
            // Ctrl+click on a selected row takes it out of the selection but leaves it current, so
            // the current row alone does not tell what to show.
            if (!item || !item->isSelected())
                item = sel.isEmpty() ? nullptr : sel.front();
            // With nothing selected no handler runs. Clearing the display is left to the click
            // handlers, which look at the selections when the mouse button is released.
            if (item)
                guarded([this, handler, item] { (this->*handler)(item, true); });
        });
    };
    onSelection(ListView, &TNBList::ListViewSelectItem);
    onSelection(SpListView, &TNBList::SpListViewSelectItem);
    onSelection(ListView1, &TNBList::ListView1SelectItem);
    onSelection(ChanFileListView, &TNBList::ChanFileListViewSelectItem);
    onSelection(SpFileListView, &TNBList::SpFileListViewSelectItem);
    connect(SpListView, &QTreeWidget::itemDoubleClicked, this, [this] { guarded([this] { ShowSpecPageProps(); }); });
}

// Creates the actions first, then gives them shortcuts, places on tool bars and in menus, update
// rules and handlers. One action can stand in several places, and its single rule and handler
// serve them all. At the end every rule runs once, so it must already be able to read the lists
// and the device state.
void TNBList::buildActions()
{
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    auto action = [this](const char* name, const char* text, QStyle::StandardPixmap icon) {
        TAction* a = ActionList1->add(QString::fromLatin1(name), QString::fromUtf8(text));
        a->setParent(this);
        // The text serves as the tool tip too; ActionInsert and ActionShowER get another one
        // below.
        a->setToolTip(QString::fromUtf8(text));
        a->setIcon(style()->standardIcon(icon));
        return a;
    };
    ActionRefreshList = action("ActionRefreshList", "Refresh the list of pages", QStyle::SP_BrowserReload);
    ActionInsert = action("ActionInsert", "Add", QStyle::SP_FileIcon);
    ActionInsert->setToolTip(QStringLiteral("Adding page"));
    ActionDeletePage = action("ActionDeletePage", "Deleting page", QStyle::SP_TrashIcon);
    ActionWrite = action("ActionWrite", "ActionWrite", QStyle::SP_ArrowUp);
    ActionApply = action("ActionApply", "Apply changes", QStyle::SP_DialogApplyButton);
    ActionCancel = action("ActionCancel", "Cancel changes", QStyle::SP_DialogCancelButton);
    ActionShow = action("ActionShow", "Preview and printing of the report...", QStyle::SP_FileDialogContentsView);
    ActionShowER = action("ActionShowER", "ActionShowErorReport", QStyle::SP_MessageBoxWarning);
    ActionShowER->setToolTip(QStringLiteral("ShowErorReport"));
    ActionShowCF = action("ActionShowCF", "Preview and printing of the report...", QStyle::SP_FileDialogContentsView);
    ActionShowFF = action("ActionShowFF", "Preview and printing of the report...", QStyle::SP_FileDialogContentsView);
    ActionLoadFromFile = action("ActionLoadFromFile", "Open page from the file", QStyle::SP_DialogOpenButton);
    ActionDelete = action("ActionDelete", "Close file", QStyle::SP_DialogCloseButton);
    ActionSaveAs = action("ActionSaveAs", "Save page as...", QStyle::SP_DialogSaveButton);
    ActionSaveAsF = action("ActionSaveAsF", "Save page as...", QStyle::SP_DialogSaveButton);
    ActionSaveAsCF = action("ActionSaveAsCF", "Save page as...", QStyle::SP_DialogSaveButton);
    ActionSaveAsFF = action("ActionSaveAsFF", "Save page as...", QStyle::SP_DialogSaveButton);
    ActionFind = action("ActionFind", "Find...", QStyle::SP_FileDialogDetailedView);

    // Shortcuts: those the window shares act where the focus is, so that the
    // same key never names two enabled actions at once.
    const auto key = [](TAction* a, QWidget* where, const QKeySequence& k) {
        a->setShortcut(k);
        // The shortcut works only while the focus is in the given widget or one of its children,
        // and only because the action is added to that widget. This lets Ctrl+S mean four
        // different actions, one for each page list.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        where->addAction(a);
    };
    // These three are tied to the window itself and so work wherever the focus is in it.
    key(ActionRefreshList, this, QKeySequence(Qt::CTRL | Qt::Key_R));
    key(ActionFind, this, QKeySequence(Qt::CTRL | Qt::Key_F));
    key(ActionLoadFromFile, this, QKeySequence(Qt::CTRL | Qt::Key_O));
    key(ActionShowCF, Panel10, QKeySequence(Qt::CTRL | Qt::Key_P));
    key(ActionShowFF, Panel2, QKeySequence(Qt::CTRL | Qt::Key_P));
    key(ActionSaveAs, Panel3, QKeySequence(Qt::CTRL | Qt::Key_S));
    key(ActionSaveAsCF, Panel10, QKeySequence(Qt::CTRL | Qt::Key_S));
    key(ActionSaveAsF, Panel9, QKeySequence(Qt::CTRL | Qt::Key_S));
    key(ActionSaveAsFF, Panel2, QKeySequence(Qt::CTRL | Qt::Key_S));
    // ActionApply is on none of the tool bars and menus built here; ApplyPending runs it from
    // code.
    addAction(ActionApply);

    // Tool bars.
    ToolBar2->addAction(ActionInsert);
    ToolBar2->addSeparator();
    ToolBar2->addAction(ActionDeletePage);
    ToolBar2->addSeparator();
    ToolBar2->addAction(ActionWrite);
    ToolBar2->addAction(ActionCancel);
    ToolBar2->addAction(ActionRefreshList);
    ToolBar2->addAction(ActionSaveAs);
    ToolBar2->addSeparator();
    ToolBar2->addAction(ActionShow);
    ToolBar2->addAction(ActionShowER);
    ToolBar3->addSeparator();
    // ActionDelete and ActionLoadFromFile stand on ToolBar4 as well. They have one enabled state
    // for both tabs, which is why the rule and the handler of ActionDelete ask which tab is shown.
    ToolBar3->addAction(ActionDelete);
    ToolBar3->addSeparator();
    ToolBar3->addAction(ActionLoadFromFile);
    ToolBar3->addAction(ActionSaveAsCF);
    ToolBar3->addAction(ActionShowCF);
    ToolBar3->addAction(ActionShowER);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionRefreshList);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionShow);
    ToolBar1->addAction(ActionSaveAsF);
    ToolBar4->addAction(ActionLoadFromFile);
    ToolBar4->addSeparator();
    ToolBar4->addAction(ActionDelete);
    ToolBar4->addSeparator();
    ToolBar4->addAction(ActionSaveAsFF);
    ToolBar4->addAction(ActionShowFF);

    // Pop-up menus.
    const auto menu = [this](const char* name, QTreeWidget* list, std::initializer_list<TAction*> items) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        // A null entry in the list stands for a separator.
        for (TAction* a : items) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
        ActionList1->watchMenu(m);
        // For a scrolling view the position is given in viewport coordinates. Mapping it from the
        // list itself would shift the menu by the height of the header.
        connect(list, &QWidget::customContextMenuRequested, m,
                [m, list](const QPoint& p) { m->popup(list->viewport()->mapToGlobal(p)); });
        return m;
    };
    ChanPopupMenu = menu("ChanPopupMenu", ListView,
                         {ActionInsert, ActionDeletePage, ActionRefreshList, nullptr, ActionSaveAs, ActionShow});
    ChanFilePopupMenu = menu("ChanFilePopupMenu", ChanFileListView,
                             {ActionLoadFromFile, ActionDelete, ActionSaveAsCF, nullptr, ActionShowCF});
    SpectrumPopupMenu = menu("SpectrumPopupMenu", SpListView, {ActionRefreshList, nullptr, ActionSaveAsF, ActionShow});
    FreqFilePopupMenu = menu("FreqFilePopupMenu", SpFileListView,
                             {ActionLoadFromFile, ActionDelete, nullptr, ActionSaveAsFF, ActionShowFF});

    // Update rules: "idle" is a device thread object whose request code is 0.
    const auto selected = [](const QTreeWidget* l) { return !l->selectedItems().isEmpty(); };
    // A list can come only over an open port: a request handed to a thread
    // without one would stay in force with nobody to take it.
    ActionRefreshList->OnUpdate = [this](TAction* a) { a->setEnabled(idle() && FDevice->IsConnected()); };
    // An insertion adds a row to the instrument's list, so the number of rows must still be below
    // the limit.
    ActionInsert->OnUpdate = [this](TAction* a) { a->setEnabled(ListView->topLevelItemCount() < MaxLoggerPages && idle()); };
    // The deletion takes the rows of the instrument channel list: only where
    // that list is shown.
    ActionDeletePage->OnUpdate = [this, selected](TAction* a) {
        a->setEnabled(!SpectrumsTabActive() && selected(ListView) && idle());
    };
    // Apply, Cancel and Write change the device thread's maps and queue:
    // only while it is idle, and Write only while the meter answers.
    ActionWrite->OnUpdate = [this](TAction* a) {
        a->setEnabled(FExchange.ChangesPending() && idle() && LinkAlive);
    };
    // Apply asks for a page waiting in FPendingPage, where 0 means none; Cancel and Write ask for
    // any change still pending.
    ActionApply->OnUpdate = [this](TAction* a) { a->setEnabled(FExchange.FPendingPage != 0 && idle()); };
    ActionCancel->OnUpdate = [this](TAction* a) { a->setEnabled(FExchange.ChangesPending() && idle()); };
    const auto reportUpdate = [this, selected](TAction* a) {
        // A row in either list of the shown tab is enough, since ActionShowExecute turns to the
        // page from a file when the instrument's list gives none. A selection on the hidden tab
        // does not count.
        const bool sel = SpectrumsTabActive() ? selected(SpListView) || selected(SpFileListView)
                                              : selected(ListView) || selected(ChanFileListView);
        a->setEnabled(sel && idle());
    };
    ActionShow->OnUpdate = reportUpdate;
    ActionShowER->OnUpdate = [this, selected](TAction* a) {
        // This action has no counterpart for spectra: its host is filled from the two channel
        // lists only.
        a->setEnabled(!SpectrumsTabActive() && (selected(ListView) || selected(ChanFileListView)) && idle());
    };
    // No idle test here: ActionShowCFExecute reads only the pages and plans that the window keeps
    // for opened files, not those of the instrument.
    ActionShowCF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(ChanFileListView)); };
    ActionShowFF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(SpFileListView)); };
    ActionDelete->OnUpdate = [this, selected](TAction* a) {
        // Chooses the list in the same way as ActionDeleteExecute, so the button is enabled
        // exactly for the rows that would be closed.
        a->setEnabled(selected(SpectrumsTabActive() ? SpFileListView : ChanFileListView));
    };
    ActionSaveAs->OnUpdate = [this](TAction* a) { ActionSaveAsUpdate(a); };
    ActionSaveAsF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(SpListView) && idle()); };
    ActionSaveAsCF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(ChanFileListView)); };
    ActionSaveAsFF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(SpFileListView)); };
    ActionFind->OnUpdate = [this](TAction* a) { a->setEnabled(CurrentDeviceList()->topLevelItemCount() > 0); };

    const auto run = [this](TAction* a, void (TNBList::*handler)()) {
        // Handlers run inside guarded, as the list events do, whether a button, a menu, a shortcut
        // or code starts the action. The member pointer is copied into the callback, since run
        // returns long before it is used.
        a->OnExecute = [this, handler](TAction*) { guarded([this, handler] { (this->*handler)(); }); };
    };
    run(ActionRefreshList, &TNBList::ActionRefreshListExecute);
    run(ActionInsert, &TNBList::ActionInsertExecute);
    run(ActionDeletePage, &TNBList::ActionDeletePageExecute);
    run(ActionWrite, &TNBList::ActionWriteExecute);
    run(ActionApply, &TNBList::ActionApplyExecute);
    run(ActionCancel, &TNBList::ActionCancelExecute);
    run(ActionShow, &TNBList::ActionShowExecute);
    run(ActionShowER, &TNBList::ActionShowERExecute);
    run(ActionShowCF, &TNBList::ActionShowCFExecute);
    run(ActionShowFF, &TNBList::ActionShowFFExecute);
    run(ActionLoadFromFile, &TNBList::ActionLoadFromFileExecute);
    run(ActionDelete, &TNBList::ActionDeleteExecute);
    run(ActionSaveAs, &TNBList::ActionSaveAsExecute);
    run(ActionSaveAsF, &TNBList::ActionSaveAsFExecute);
    run(ActionSaveAsCF, &TNBList::ActionSaveAsCFExecute);
    run(ActionSaveAsFF, &TNBList::ActionSaveAsFFExecute);
    run(ActionFind, &TNBList::ActionFindExecute);
    // Run once now, so that the buttons do not start out enabled before the first regular update.
    // The rules must all be assigned by this point.
    for (const auto& a : ActionList1->actions()) {
        if (a)
            a->Update();
    }
}
