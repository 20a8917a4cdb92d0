#include "datalogger/NBListForm.h"

#include "datalogger/ChanPageCheck.h"
#include "datalogger/ChanTableView.h"
#include "datalogger/FindEng.h"
#include "datalogger/LoggerPages.h"
#include "device/DeviceErrors.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "displays/DisplayDeviceLink.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>

TNBList* NBList = nullptr;
bool UnattendedStore = true;
bool LoggerOpenedOnline = false;
int LoggerLevelOffset = 0;
int BadChannelCount = 0;

namespace {

// The item data of a page list row: whether its page's date bytes form a
// date (a row that shows "???" is neither shown nor asked for).
constexpr int kDateValidRole = TNBList::DateValidRole;
// The plan number the Plan cell of the instrument channel list stands for.
constexpr int kPlanNumberRole = Qt::UserRole + 11;
// How often the window looks whether it still holds the instrument.
constexpr int kOwnershipCheckMs = 200;

// The grid lines of the page lists.
class TGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(208, 208, 208));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

// Rows ordered by the number in their caption.
class TPageListItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return LoggerLists::CompareCaptions(text(0), other.text(0)) < 0;
    }
};

QFont windowFont()
{
    QFont f;
    const QString family = UIFontName.isEmpty() ? QStringLiteral("Tahoma") : UIFontName;
    f.setFamily(QFontDatabase::families().contains(family) ? family : QFont().family());
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

// The translated names of the series RQ-32 models.
bool isSeries32ModelText(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && (t == TranslateText("RQ32C") || t == TranslateText("RQ32A") || t == TranslateText("RQ32T"));
}

bool isSeries32Type(int type)
{
    return type == 144 || type == 145 || type == 146;
}

DisplayDeviceLink graphLink(TRQDeviceInterface* device)
{
    DisplayDeviceLink link;
    if (device) {
        link.dataAtten = [device] { return device->FDataAtten.load(); };
        link.scanNext = [device] { return device->FScanNext.load(); };
        link.setScanRange = [device](float lower, float upper) { device->SetScanRange(lower, upper); };
        link.tvSystem = [device] { return device->TvSystemCopy(); };
    } else {
        link.dataAtten = [] { return 0; };
        link.scanNext = [] { return 40; };
        link.setScanRange = [](float lower, float upper) {
            if (!(lower < upper))
                throw EDeviceError(TranslateText("Incorrect borders of scanning"));
        };
    }
    return link;
}

QStringList rowTexts(const LoggerLists::TListRow& row, int columns)
{
    QStringList t;
    t << row.Caption;
    for (int i = 0; i < row.SubItems.size() && t.size() < columns; ++i)
        t << row.SubItems.at(i);
    return t;
}

} // namespace

// ---------------------------------------------------------------- construction

TNBList::TNBList(QWidget* owner, TNBListOptions options, TRQDeviceInterface* device, const TFreqPlanMap* plans,
                 TSpecPageMap* specPages, TChanPageMap* chanPages)
    : QDialog(owner), FDevice(device), FOptions(std::move(options)), FExchange(device, *this), m_planSource(plans)
{
    setObjectName(QStringLiteral("NBList"));
    setWindowTitle(QStringLiteral("Data Logger"));
    setFont(windowFont());
    setSizeGripEnabled(true);

    // 1. No page shown, no batch; the template offsets.
    FBatchMode = false;
    buildControls();
    buildActions();

    // 2. The channel table with the MER and BER columns.
    FShowMerBer = true;
    SetUpChanTableWidget(ListView2, ::LevelUnit);

    // 3. The gauge counts percent.
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    WriteOverflow = false;

    // 4. An RQ-32 online has no spectrum pages and no dates on its channel pages.
    const bool series32 = FDevice && isSeries32Type(FDevice->FDeviceType) && LinkAlive;
    PageControl1->setTabEnabled(1, !series32);
    PageControl1->setTabVisible(1, !series32);
    m_devChanDate = !series32;
    ListView->setColumnCount(m_devChanDate ? 5 : 4);

    // 6. The device, its write queue emptied.
    if (FDevice) {
        FDevice->ClearWriteQueue();
        FDevice->FWriteRefused.clear();
    }

    // 7. The embedded graph.
    FGraph = new TGraphDisplay(PreviewPanel, graphLink(FDevice), true);
    PreviewPanel->layout()->addWidget(FGraph);
    FGraph->SetFreqWindow(40, 7200);
    FGraph->ActionAddLabelMode->setShortcut(QKeySequence());
    if (FOptions.ChanNamesShown)
        FGraph->FChanNamesSource = FOptions.ChanNamesShown;
    // The graph's exports print the main window's texts and the title of
    // the page shown.
    FGraph->FHeaderInfo = [this] {
        ExportHeaderInfo info = FOptions.HeaderInfo ? FOptions.HeaderInfo() : ExportHeaderInfo();
        info.pageTitle = Panel13 ? Panel13->text().trimmed() : QString();
        return info;
    };

    // 8. The range selector under it, hidden, with the pointer rules.
    FRangePanel = new TFreqSelPanel(PreviewPanel);
    FRangePanel->setFixedHeight(38);
    PreviewPanel->layout()->addWidget(FRangePanel);
    FRangePanel->hide();
    FRangePanel->FLeftPointer->FOnTrack = [this](int o, int* n, bool s) { ClampLeftPointer(o, n, s); };
    FRangePanel->FRightPointer->FOnTrack = [this](int o, int* n, bool s) { ClampRightPointer(o, n, s); };
    FRangePanel->FLeftPointer->OnMouseUp = [this](TDFPointer* p) { OnRangeDrop(p); };
    FRangePanel->FRightPointer->OnMouseUp = [this](TDFPointer* p) { OnRangeDrop(p); };
    FRangePanel->SetSelection(40, 7200, false);

    // 9. The colours of the main spectrum display.
    applyColors();

    // 10. The graph hidden again; the date columns of the file lists.
    FGraph->hide();
    ChanFileListView->header()->resizeSection(2, 80);
    SpFileListView->header()->resizeSection(2, 80);

    // 11. The date columns of the instrument lists.
    const QString model = FOptions.ModelText ? FOptions.ModelText() : QString();
    if (!isSeries32ModelText(model) && LinkAlive) {
        if (m_devChanDate)
            ListView->header()->resizeSection(3, 70);
        SpListView->header()->resizeSection(2, 85);
    }

    // 13. The device's maps, and the snapshot of its channel pages.
    FDevSpecPages = specPages;
    FDevChanPages = chanPages;
    refreshPlans();
    if (FDevChanPages)
        FExchange.FChanPages = *FDevChanPages;

    // 12. The tab once (it reads the list of the tab when the thread idles).
    m_currentTab = PageControl1->currentIndex();
    PageControl1Change();

    // 14. The first range, the online flag.
    FExchange.FReqFMin = 5;
    FExchange.FReqFMax = 5;
    LoggerOpenedOnline = FExchange.LoggerOpenedOnline;

    m_ownership = new QTimer(this);
    m_ownership->setInterval(kOwnershipCheckMs);
    connect(m_ownership, &QTimer::timeout, this, [this] { checkOwnership(); });

    FormCreate();
}

TNBList::~TNBList()
{
    FormDestroy();
}

void TNBList::FormDestroy()
{
    if (m_busyCursor) {
        m_busyCursor = false;
        QApplication::restoreOverrideCursor();
    }
    if (m_ownership)
        m_ownership->stop();
    // The slots that still hold the window's handlers are emptied (the main
    // window has put its own back into the others).
    FExchange.ReleaseSlots();
    // The search dialog outlives the window.
    if (FindForm)
        FindForm->Release(this);
    if (FRangePanel) {
        for (TDFPointer* p : {FRangePanel->FLeftPointer, FRangePanel->FRightPointer}) {
            if (p) {
                p->FOnTrack = nullptr;
                p->OnMouseUp = nullptr;
            }
        }
    }
    if (NBList == this)
        NBList = nullptr;
}

QLabel* TNBList::captionPanel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setMinimumHeight(20);
    l->setAutoFillBackground(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QTreeWidget* TNBList::makeList(QWidget* parent, const char* name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setIndentation(0);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSortingEnabled(false);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    t->header()->setSectionsClickable(false);
    t->header()->setStretchLastSection(false);
    t->setItemDelegate(new TGridDelegate(t));
    t->installEventFilter(this);
    t->viewport()->installEventFilter(this);
    return t;
}

void TNBList::buildControls()
{
    resize(893, 566);
    setMinimumSize(681, 486);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(false);
    v->addWidget(PageControl1, 1);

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
        t->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return t;
    };

    // A tab's sheet with the splitter between its page lists and the page shown.
    const auto tabSplitter = [this](QWidget*& sheet, const char* sheetName, const char* splitterName) {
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
        caption = captionPanel(w, captionName, text);
        bar = toolBar(w, barName);
        list = makeList(w, listName);
        w->layout()->addWidget(caption);
        w->layout()->addWidget(bar);
        w->layout()->addWidget(list);
        return w;
    };
    // The lists on the left, the page shown taking the rest of the width.
    const auto addTab = [this](QWidget* sheet, QSplitter* tab, QWidget* lists, QWidget* page, const QString& title) {
        tab->addWidget(lists);
        tab->addWidget(page);
        tab->setStretchFactor(0, 0);
        tab->setStretchFactor(1, 1);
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
    Panel8Splitter->addWidget(Panel3);
    Panel8Splitter->addWidget(Panel10);
    Panel8Splitter->setStretchFactor(0, 3);
    Panel8Splitter->setStretchFactor(1, 2);

    Panel7 = panel(Panel8, "Panel7");
    Panel1 = captionPanel(Panel7, "Panel1", QStringLiteral("Template of check"));
    ListView1 = makeList(Panel7, "ListView1");
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Parameter"), QStringLiteral("Value")});
    ListView1->header()->resizeSection(0, 35);
    ListView1->header()->resizeSection(1, 200);
    ListView1->header()->setStretchLastSection(true);
    for (int i = 0; i < CheckCriterionCount; ++i) {
        auto* item = new QTreeWidgetItem(ListView1, {QString::number(i + 1), QString(), QString()});
        item->setTextAlignment(0, Qt::AlignCenter);
    }
    // The twelve rows without a scroll bar.
    ListView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        const int rowHeight = ListView1->sizeHintForRow(0) > 0 ? ListView1->sizeHintForRow(0)
                                                               : ListView1->fontMetrics().height() + 4;
        ListView1->setFixedHeight(ListView1->header()->sizeHint().height() + CheckCriterionCount * rowHeight + 6);
    }
    Panel7->layout()->addWidget(Panel1);
    Panel7->layout()->addWidget(ListView1);
    static_cast<QVBoxLayout*>(Panel8->layout())->addWidget(Panel7);

    NBTableVF = panel(ChannelsSplitter, "NBTableVF");
    Panel11 = captionPanel(NBTableVF, "Panel11", QString());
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
    static_cast<QVBoxLayout*>(Panel18->layout())->addWidget(PreviewPanel, 1);
    addTab(TabSheet2, SpectrumsSplitter, Panel6, Panel18, QStringLiteral("Spectrums"));

    // ---- the page lists' columns
    ListView->setColumnCount(5);
    ListView->setHeaderLabels({QStringLiteral("Num."), QStringLiteral("Name"), QStringLiteral("Plan"),
                               QStringLiteral("Date/Time"), QStringLiteral("?")});
    ListView->header()->resizeSection(0, 38);
    ListView->header()->resizeSection(1, 110);
    ListView->header()->resizeSection(2, 70);
    ListView->header()->resizeSection(3, 70);
    ListView->header()->resizeSection(4, 20);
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
    MsgPan = new QLabel(StatusPanel);
    MsgPan->setObjectName(QStringLiteral("MsgPan"));
    MsgPan->setFrameShape(QFrame::Panel);
    MsgPan->setFrameShadow(QFrame::Sunken);
    MsgPan->setMinimumHeight(20);
    Panel4 = new QWidget(StatusPanel);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* g = new QHBoxLayout(Panel4);
    g->setContentsMargins(0, 0, 0, 0);
    CGauge1 = new QProgressBar(Panel4);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setTextVisible(true);
    CGauge1->setFixedWidth(160);
    g->addWidget(CGauge1);
    Panel5 = new QLabel(StatusPanel);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Panel);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->setMinimumWidth(130);
    s->addWidget(MsgPan, 1);
    s->addWidget(Panel4);
    s->addWidget(Panel5);
    v->addWidget(StatusPanel);

    // ---- events
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_currentTab)
            return;
        if (!PageControl1Changing()) {
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(m_currentTab);
            return;
        }
        m_currentTab = index;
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
            if (!item || !item->isSelected())
                item = sel.isEmpty() ? nullptr : sel.front();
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

void TNBList::buildActions()
{
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    auto action = [this](const char* name, const char* text, QStyle::StandardPixmap icon) {
        TAction* a = ActionList1->add(QString::fromLatin1(name), QString::fromUtf8(text));
        a->setParent(this);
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
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        where->addAction(a);
    };
    key(ActionRefreshList, this, QKeySequence(Qt::CTRL | Qt::Key_R));
    key(ActionFind, this, QKeySequence(Qt::CTRL | Qt::Key_F));
    key(ActionLoadFromFile, this, QKeySequence(Qt::CTRL | Qt::Key_O));
    key(ActionShowCF, Panel10, QKeySequence(Qt::CTRL | Qt::Key_P));
    key(ActionShowFF, Panel2, QKeySequence(Qt::CTRL | Qt::Key_P));
    key(ActionSaveAs, Panel3, QKeySequence(Qt::CTRL | Qt::Key_S));
    key(ActionSaveAsCF, Panel10, QKeySequence(Qt::CTRL | Qt::Key_S));
    key(ActionSaveAsF, Panel9, QKeySequence(Qt::CTRL | Qt::Key_S));
    key(ActionSaveAsFF, Panel2, QKeySequence(Qt::CTRL | Qt::Key_S));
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
        for (TAction* a : items) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
        ActionList1->watchMenu(m);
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
    ActionApply->OnUpdate = [this](TAction* a) { a->setEnabled(FExchange.FPendingPage != 0 && idle()); };
    ActionCancel->OnUpdate = [this](TAction* a) { a->setEnabled(FExchange.ChangesPending() && idle()); };
    const auto reportUpdate = [this, selected](TAction* a) {
        const bool sel = SpectrumsTabActive() ? selected(SpListView) || selected(SpFileListView)
                                              : selected(ListView) || selected(ChanFileListView);
        a->setEnabled(sel && idle());
    };
    ActionShow->OnUpdate = reportUpdate;
    ActionShowER->OnUpdate = [this, selected](TAction* a) {
        a->setEnabled(!SpectrumsTabActive() && (selected(ListView) || selected(ChanFileListView)) && idle());
    };
    ActionShowCF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(ChanFileListView)); };
    ActionShowFF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(SpFileListView)); };
    ActionDelete->OnUpdate = [this, selected](TAction* a) {
        a->setEnabled(selected(SpectrumsTabActive() ? SpFileListView : ChanFileListView));
    };
    ActionSaveAs->OnUpdate = [this](TAction* a) { ActionSaveAsUpdate(a); };
    ActionSaveAsF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(SpListView) && idle()); };
    ActionSaveAsCF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(ChanFileListView)); };
    ActionSaveAsFF->OnUpdate = [this, selected](TAction* a) { a->setEnabled(selected(SpFileListView)); };
    ActionFind->OnUpdate = [this](TAction* a) { a->setEnabled(CurrentDeviceList()->topLevelItemCount() > 0); };

    const auto run = [this](TAction* a, void (TNBList::*handler)()) {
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
    for (const auto& a : ActionList1->actions()) {
        if (a)
            a->Update();
    }
}

void TNBList::applyColors()
{
    const auto colour = [this](int i) { return ColorText::toQColor(FOptions.Colors[std::size_t(i)]); };
    FGraph->SetBackgroundColor(colour(0));
    FRangePanel->SetBackgroundColor(colour(0));
    FGraph->SetScaleFontColor(colour(6));
    FRangePanel->SetFontColor(colour(6));
    FGraph->FLineColor = colour(3);
    FRangePanel->SetLineColor(colour(3));
    FGraph->FGridColor = colour(4);
    FGraph->FGridColor2 = colour(4);
    FRangePanel->FGridColor = colour(4);
    FRangePanel->FGridColor2 = colour(4);
    FGraph->FScaleColor = colour(5);
    FGraph->FScaleColor2 = colour(5);
    FRangePanel->FScaleColor = colour(5);
    FRangePanel->FScaleColor2 = colour(5);
}

void TNBList::FormCreate()
{
    setWindowTitle(TxtDataLogger);
    PageControl1->setTabText(0, TxtChannels);
    PageControl1->setTabText(1, TxtSpectrums);
    Panel1->setText(QLatin1Char(' ') + TxtCheckTemplate);
    Panel14->setText(QLatin1Char(' ') + TxtSpectrumLoggerDevice);
    Panel15->setText(QLatin1Char(' ') + TxtSpectrumLoggerComputer);
    Panel16->setText(QLatin1Char(' ') + TxtChannelLoggerDevice);
    Panel17->setText(QLatin1Char(' ') + TxtChannelLoggerComputer);

    QStringList captions = ChanTableColumnCaptions(::LevelUnit);
    ListView2->setHeaderLabels(captions);

    QStringList dev{TxtNum, TxtName, TxtPlan};
    if (m_devChanDate)
        dev << TxtDateTime;
    dev << TxtErrorMark;
    ListView->setHeaderLabels(dev);
    ChanFileListView->setHeaderLabels({TxtNum, TxtName, TxtDateTime});
    ListView1->setHeaderLabels({QStringLiteral("№"), TranslateText("Parameter"), TranslateText("Value")});
    markFindColumns();

    ActionFind->setToolTip(TxtFind);
    ActionRefreshList->setToolTip(TxtRefreshPages);
    ActionShowER->setToolTip(TxtShowErrorReport);
    for (TAction* a : {ActionShow, ActionShowCF, ActionShowFF})
        a->setToolTip(TxtPreviewReport);
    for (TAction* a : {ActionSaveAs, ActionSaveAsF, ActionSaveAsCF, ActionSaveAsFF})
        a->setToolTip(TxtSavePageAs);
    ActionDelete->setToolTip(TxtCloseFile);
    ActionLoadFromFile->setToolTip(TxtOpenPageFromFile);
    ActionInsert->setToolTip(TranslateText("Adding page"));
    ActionDeletePage->setToolTip(TranslateText("Deleting page"));
    ActionWrite->setToolTip(TranslateText("ActionWrite"));
    ActionCancel->setToolTip(TranslateText("Cancel changes"));
    ActionApply->setToolTip(TranslateText("Apply changes"));

    // Menu items: caption and hint.
    const auto item = [](TAction* a, const QString& text) {
        a->setText(text);
        a->setToolTip(text);
    };
    item(ActionInsert, TxtAddingPage2);
    item(ActionDeletePage, TxtDeletingPage2);
    item(ActionRefreshList, TxtRefreshPages2);
    item(ActionFind, TxtFind);
    for (TAction* a : {ActionShow, ActionShowCF, ActionShowFF})
        item(a, TxtPreviewReport);
    for (TAction* a : {ActionSaveAs, ActionSaveAsF, ActionSaveAsCF, ActionSaveAsFF})
        item(a, TxtSavePageAs);
    item(ActionDelete, TxtCloseFile);
    item(ActionLoadFromFile, TxtOpenPageFromFile);
    ActionWrite->setText(TranslateText("ActionWrite"));
    ActionCancel->setText(TranslateText("Cancel changes"));
    ActionApply->setText(TranslateText("Apply changes"));
    ActionShowER->setText(TranslateText("ActionShowErorReport"));
    ActionShowER->setToolTip(TxtShowErrorReport);
}

void TNBList::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_shownOnce)
        guarded([this] { FormShow(); });
}

void TNBList::FormShow()
{
    // 1. The level column and the offset of the shown unit.
    const QString levelCaptions[] = {TxtLevelDBuV, TxtLevelDBmV, TxtLevelDBm};
    const int unit = std::clamp(::LevelUnit, 0, 2);
    if (QTreeWidgetItem* h = ListView2->headerItem())
        h->setText(ctcLevel, levelCaptions[unit]);
    LoggerLevelOffset = Logger::LoggerLevelOffsetFor(unit);
    // 2. The instrument list waits for its pages, unless they came while the
    // window was being opened.
    if (FExchange.ListsAsked() == 0 || FExchange.CurrentPhase() == TLoggerExchange::Phase::List) {
        const QSignalBlocker block(ListView);
        ListView->clear();
    }
    // 3. The parameters of the template list, its first row selected.
    const QStringList params = TemplateParameterCaptions(0);
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(1, params.value(i));
    if (!SpectrumsTabActive()) {
        const QSignalBlocker block(ListView1);
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        m_criterion = 0;
    }
    // 4., 5. The page list of the tab, once the instrument is identified.
    FExchange.FReqPage = 1;
    if (FOptions.ModelText && !FOptions.ModelText().isEmpty())
        ActionRefreshList->Execute();
    // 6. No values yet.
    clearTemplateValues();
    // 7. The level rows in the unit of the main window's box.
    const int box = LevelUnitIndex();
    if (box >= 0 && box <= 2) {
        const QStringList unitParams = TemplateParameterCaptions(box);
        for (int row : {0, 1, 10})
            ListView1->topLevelItem(row)->setText(1, unitParams.value(row));
    }
    // 8. The window's handlers, unless its exchange already runs on them: a
    // list read since it was made may have asked for a page, which only the
    // page phase's handlers carry through.
    if (FDevice && FExchange.CurrentPhase() != TLoggerExchange::Phase::Page &&
        FExchange.CurrentPhase() != TLoggerExchange::Phase::Write)
        FExchange.InstallListPhase(LinkAlive);
    SetBusyCursor(false);
    // 9. Online the instrument lists; offline the file lists alone.
    const bool online = LinkAlive;
    Panel3->setVisible(online);
    Panel9->setVisible(online);
    Panel5->setText(online ? QString() : TranslateText("Offline mode"));
    // 10. The window colour.
    if (FOptions.FormColor.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, FOptions.FormColor);
        setPalette(pal);
    }
    m_shownOnce = true;
    m_ownsInstrument = online && FDevice && FExchange.HoldsRequestSlot();
    if (FExchange.LoggerOpenedOnline && FDevice) {
        // The contact went while the window was being opened.
        if (!online)
            ContactLost();
        else
            m_ownership->start();
    }
}

void TNBList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FOptions.PaintBackground)
        FOptions.PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
}

void TNBList::done(int result)
{
    m_closing = true;
    if (m_ownership)
        m_ownership->stop();
    QDialog::done(result);
}

void TNBList::hideEvent(QHideEvent* e)
{
    // A window hidden (not minimised) is on its way out: the main window
    // takes its instrument back, which is no loss of contact.
    if (!e->spontaneous()) {
        m_closing = true;
        if (m_ownership)
            m_ownership->stop();
    }
    QDialog::hideEvent(e);
}

void TNBList::closeEvent(QCloseEvent* e)
{
    m_closing = true;
    if (m_ownership)
        m_ownership->stop();
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- messages

void TNBList::notify(const QString& text)
{
    if (FOptions.Notify)
        FOptions.Notify(this, text);
    else
        QMessageBox::information(this, ApplicationTitle, text);
}

void TNBList::notifyLater(const QString& text)
{
    // Not inside the device thread's call: the box waits until it returned.
    QMetaObject::invokeMethod(this, [this, text] { notify(text); }, Qt::QueuedConnection);
}

void TNBList::showError(const QString& text)
{
    if (FOptions.ShowError) {
        FOptions.ShowError(this, text);
        return;
    }
    QApplication::beep();
    QMessageBox::critical(this, ApplicationTitle, text);
}

void TNBList::notAvailable()
{
    notify(TranslateText("This command is not available yet."));
}

void TNBList::guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- the exchange's host

bool TNBList::SpectrumsTabActive() const
{
    return PageControl1 && PageControl1->currentIndex() == 1;
}

void TNBList::ListAsked(int)
{
    ToolBar1->setEnabled(false);
}

void TNBList::ListLost()
{
    FContactLost = true;
    // No list is coming: its tool bar works again (a refresh tries once more).
    ToolBar1->setEnabled(true);
}

void TNBList::ChannelListRead()
{
    const QTreeWidgetItem* cur = singleSelected(ListView);
    const int remembered = cur ? ListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    {
        const QSignalBlocker block(ListView);
        ListView->clear();
    }
    refreshPlans();
    FillDevChanList();
    if (ListView->topLevelItemCount() == 0 && UnattendedStore)
        FNoPages = true;
    reselect(ListView, remembered);
}

void TNBList::SpectrumListRead()
{
    const QTreeWidgetItem* cur = singleSelected(SpListView);
    const int remembered = cur ? SpListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    FillDevSpecList();
    reselect(SpListView, remembered);
    ToolBar1->setEnabled(true);
}

void TNBList::reselect(QTreeWidget* list, int row)
{
    if (row >= 0 && row < list->topLevelItemCount()) {
        const QSignalBlocker block(list);
        list->setCurrentItem(list->topLevelItem(row));
    }
    showSelectedOrFirst(list);
}

void TNBList::showSelectedOrFirst(QTreeWidget* list)
{
    QTreeWidgetItem* sel = singleSelected(list);
    if (sel) {
        // A page that cannot be shown is not the device thread's failure.
        guarded([this, list, sel] { listSelectItem(list, sel); });
    } else if (list->topLevelItemCount() > 0) {
        // Selecting the first row shows it through the selection event.
        list->setCurrentItem(list->topLevelItem(0));
    } else if (list == ListView) {
        if (FShown.Origin == TPageOrigin::Device)
            clearChanTable();
    }
    if (QTreeWidgetItem* s = singleSelected(list)) {
        list->scrollToItem(s);
        if (isVisible())
            list->setFocus();
    }
}

void TNBList::ChannelPageRead(int page)
{
    if (!FDevChanPages)
        return;
    QTreeWidgetItem* sel = singleSelected(ListView);
    if (otherRowSelected(ListView, sel, page))
        return;
    const auto it = FDevChanPages->find(uint8_t(page));
    if (it == FDevChanPages->end() || it->second.Points.empty()) {
        // The page did not come.
        clearChanTable();
        clearTemplateValues();
        return;
    }
    if (sel)
        ShowChanPage(TPageOrigin::Device, page);
}

void TNBList::SpectrumPageRead(int page)
{
    if (!FDevSpecPages)
        return;
    if (otherRowSelected(SpListView, singleSelected(SpListView), page))
        return;
    const auto it = FDevSpecPages->find(int8_t(page));
    if (it == FDevSpecPages->end() || it->second.Levels.empty())
        return;
    try {
        FGraph->show();
        FRangePanel->show();
        showSpecPage(it->second, TPageOrigin::Device, page);
    } catch (const std::exception&) {
        // The spectrum stays as it was.
    }
}

bool TNBList::otherRowSelected(QTreeWidget* list, QTreeWidgetItem* selected, int page)
{
    const std::optional<int> selectedKey = selected ? RowKey(selected) : std::nullopt;
    if (!selected || !selectedKey || *selectedKey == page)
        return false;
    // The user chose another row while this page was read: that one is
    // shown (or asked for) once the thread is idle.
    QMetaObject::invokeMethod(this, [this, list] {
        if (QTreeWidgetItem* s = singleSelected(list))
            guarded([this, list, s] { listSelectItem(list, s); });
    }, Qt::QueuedConnection);
    return true;
}

void TNBList::PagesWritten()
{
    if (!SpectrumsTabActive() && ListView->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* s = singleSelected(ListView))
            guarded([this, s] { ListViewSelectItem(s, true); });
    } else if (SpListView->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* s = singleSelected(SpListView))
            guarded([this, s] { SpListViewSelectItem(s, true); });
    }
}

void TNBList::ChangesCancelled()
{
    const QTreeWidgetItem* cur = singleSelected(ListView);
    const int remembered = cur ? ListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(cur)) : -1;
    FillDevChanList();
    // The page shown may have changed with the map: it is shown again.
    if (FShown.Origin == TPageOrigin::Device)
        clearChanTable();
    reselect(ListView, remembered);
}

void TNBList::ShowProgress(const QString& text, int percent)
{
    if (FBatchMode)
        return;
    const QString t = QLatin1Char(' ') + text;
    if (MsgPan->text() != t) {
        MsgPan->setText(t);
        MsgPan->repaint();
    }
    CGauge1->setValue(std::clamp(percent, 0, 100));
}

void TNBList::SetBusyCursor(bool busy)
{
    if (busy == m_busyCursor)
        return;
    m_busyCursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TNBList::ShowMessage(const QString& text)
{
    notifyLater(text);
}

bool TNBList::AskYesNo(const QString& text)
{
    if (FOptions.AskYesNo)
        return FOptions.AskYesNo(this, text);
    return QMessageBox::question(this, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void TNBList::ContactLost()
{
    FContactLost = true;
    if (m_closing)
        return;
    m_closing = true;
    if (m_ownership)
        m_ownership->stop();
    SetBusyCursor(false);
    closeLater();
}

void TNBList::closeLater()
{
    // The message and the closing wait until the device thread's call has
    // returned.
    QMetaObject::invokeMethod(this, [this] {
        notify(TranslateText("Connect loss autotest"));
        done(QDialog::Rejected);
    }, Qt::QueuedConnection);
}

void TNBList::FirstListWanted()
{
    ActionRefreshList->Execute();
}

void TNBList::checkOwnership()
{
    // A port that went away makes the main window take the instrument back
    // (it rebuilds the link with its own handlers): the window has lost
    // contact as surely as after three failed answers.
    if (m_closing || !m_shownOnce || !FDevice || !FExchange.LoggerOpenedOnline)
        return;
    if (!m_ownsInstrument) {
        m_ownsInstrument = FExchange.HoldsRequestSlot();
        return;
    }
    if (!FExchange.HoldsRequestSlot())
        ContactLost();
}

// ---------------------------------------------------------------- tabs

bool TNBList::PageControl1Changing() const
{
    return idle() || !LinkAlive;
}

void TNBList::PageControl1Change()
{
    if (!NBTableVF || !FGraph)
        return;
    if (SpectrumsTabActive()) {
        NBTableVF->hide();
        FGraph->show();
        FRangePanel->show();
    } else {
        NBTableVF->show();
        FGraph->hide();
        FRangePanel->hide();
    }
    PreviewPanel->update();
    Panel13->clear();
    ActionRefreshList->Execute();
}

void TNBList::TabSheet2Show()
{
    const QStringList captions{TxtNum, TxtName, TxtDateTime, TxtFmin, TxtFmax};
    SpListView->setHeaderLabels(captions);
    SpFileListView->setHeaderLabels(captions);
    markFindColumns();
}

// ---------------------------------------------------------------- actions

void TNBList::ActionRefreshListExecute()
{
    FExchange.RefreshList(SpectrumsTabActive());
}

void TNBList::ActionWriteExecute()
{
    std::optional<int> page;
    if (QTreeWidgetItem* s = firstSelected(ListView))
        page = RowKey(s).value_or(0);
    FExchange.Write(page);
}

void TNBList::ActionApplyExecute()
{
    FExchange.Apply();
}

void TNBList::ActionCancelExecute()
{
    FExchange.Cancel();
}

bool TNBList::ApplyPending()
{
    if (FExchange.FPendingPage != 0)
        ActionApply->Execute();
    return true;
}

void TNBList::ActionDeletePageExecute()
{
    ApplyPending();
    const QList<QTreeWidgetItem*> sel = ListView->selectedItems();
    if (sel.isEmpty())
        return;
    if (!AskYesNo(TranslateText("To remove page(s) of a Data Logger?")))
        return;
    // The rows in list order.
    std::vector<std::pair<int, QTreeWidgetItem*>> rows;
    for (QTreeWidgetItem* item : sel)
        rows.emplace_back(ListView->indexOfTopLevelItem(item), item);
    std::sort(rows.begin(), rows.end());
    std::vector<int> numbers;
    for (const auto& r : rows) {
        const std::optional<int> key = RowKey(r.second);
        if (key && *key >= 1 && *key <= 255)
            numbers.push_back(*key);
    }
    const std::vector<int> removed = FExchange.DeletePages(numbers);
    bool shownGone = false;
    {
        const QSignalBlocker block(ListView);
        for (int n : removed) {
            for (int i = ListView->topLevelItemCount() - 1; i >= 0; --i) {
                if (RowKey(ListView->topLevelItem(i)) == n)
                    delete ListView->takeTopLevelItem(i);
            }
            if (FShown.Origin == TPageOrigin::Device && FShown.Key == n)
                shownGone = true;
        }
        ListView->clearSelection();
    }
    // The page shown is gone with its rows.
    if (shownGone || ListView->topLevelItemCount() == 0) {
        clearChanTable();
        Panel11->clear();
        Panel13->clear();
    }
}

void TNBList::ActionShowExecute()
{
    // The spectrum diagram shows what the graph shows, whichever list the
    // page came from.
    if (SpectrumsTabActive())
        return ActionShowFFExecute();
    if (QTreeWidgetItem* s = singleSelected(ListView); s && FDevChanPages) {
        const int key = RowKey(s).value_or(0);
        const auto it = FDevChanPages->find(uint8_t(key));
        if (key >= 1 && key <= 255 && it != FDevChanPages->end()) {
            if (!FOptions.ShowPageTable)
                return notAvailable();
            FOptions.ShowPageTable(it->second, key, m_plans, false);
            return;
        }
    }
    // No page of the meter selected: the page from a file.
    ActionShowCFExecute();
}

void TNBList::ActionShowCFExecute()
{
    QTreeWidgetItem* s = singleSelected(ChanFileListView);
    if (!s)
        return;
    const int key = RowKey(s).value_or(-1);
    const auto it = FFileChanPages.find(key);
    if (it == FFileChanPages.end())
        return;
    if (!FOptions.ShowPageTable)
        return notAvailable();
    FOptions.ShowPageTable(it->second, key, FFilePlans, true);
}

void TNBList::ActionShowFFExecute()
{
    if (!FOptions.ShowSpectrumDiagram)
        return notAvailable();
    FOptions.ShowSpectrumDiagram(FGraph);
}

void TNBList::ActionShowERExecute()
{
    TErrorReportHost host;
    host.ChannelsTabActive = !SpectrumsTabActive();
    if (QTreeWidgetItem* s = singleSelected(ListView))
        host.SelectedDevicePage = s->text(0);
    if (QTreeWidgetItem* s = singleSelected(ChanFileListView))
        host.SelectedFilePage = s->text(0);
    host.DevicePages = FDevChanPages;
    host.DevicePlans = &m_plans;
    host.FilePages = &FFileChanPages;
    host.FilePlans = &FFilePlans;
    host.SetBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    bool unavailable = false;
    host.ShowErrorReport = [this, &unavailable](TNotebookChan09& page, int key, const TFreqPlanMap& plans,
                                                bool fromFile, const TCheckRecords& records) {
        if (!FOptions.ShowErrorReport) {
            unavailable = true;
            return;
        }
        FOptions.ShowErrorReport(page, key, plans, fromFile, records);
    };
    host.ShowMessage = [this](const QString& text) { notify(text); };
    ::ActionShowERExecute(m_table, checkContext(), host);
    BadChannelCount = m_table.Records.BadChannelCount();
    ShowChanTableMarks(ListView2, m_table.Rows);
    if (unavailable)
        notAvailable();
}

void TNBList::ActionFindExecute()
{
    if (!FOptions.ShowFind)
        return;
    if (!SpectrumsTabActive()) {
        if (ChanFileListView->hasFocus())
            FOptions.ShowFind(ChanFileListView, TranslateText("Search on open files"));
        else
            FOptions.ShowFind(ListView, TranslateText("Search in the Channel Data Logger"));
    } else {
        if (SpFileListView->hasFocus())
            FOptions.ShowFind(SpFileListView, TranslateText("Search on open files"));
        else
            FOptions.ShowFind(SpListView, TranslateText("Search in the Spectrum Data Logger"));
    }
}

void TNBList::ActionDeleteExecute()
{
    const bool spectrums = SpectrumsTabActive();
    QTreeWidget* list = spectrums ? SpFileListView : ChanFileListView;
    const QList<QTreeWidgetItem*> sel = list->selectedItems();
    bool shownGone = false;
    {
        const QSignalBlocker block(list);
        for (QTreeWidgetItem* item : sel) {
            const int key = RowKey(item).value_or(-1);
            if (spectrums) {
                FFileSpecPages.erase(key);
                // The key is free for the next file opened: the graph must
                // not be taken for that file's page.
                if (FShownSpec.Origin == TPageOrigin::File && FShownSpec.Key == key)
                    shownGone = true;
            } else {
                FFileChanPages.erase(key);
                FFilePlans.erase(uint8_t(key));
                if (FShown.Origin == TPageOrigin::File && FShown.Key == key)
                    shownGone = true;
            }
            delete item;
        }
    }
    if (!spectrums && (shownGone || ChanFileListView->topLevelItemCount() == 0)) {
        if (shownGone || FShown.Origin == TPageOrigin::File)
            clearChanTable();
        if (shownGone)
            m_chanFileTag = 0;
    }
    if (spectrums && (shownGone || SpFileListView->topLevelItemCount() == 0)) {
        FGraph->ClearSpectrum();
        FShownSpec = {};
        FGraph->update();
    }
}

void TNBList::ActionInsertExecute()
{
    ActionApplyExecute();
    AddChanPage();
}

// ---------------------------------------------------------------- keys and clicks

bool TNBList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            if (watched == ListView) {
                ActionDeletePage->Execute();
                return true;
            }
            if (watched == ChanFileListView || watched == SpFileListView) {
                ActionDelete->Execute();
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == ListView)
            guarded([this] { ListViewEnter(); });
        else if (watched == ChanFileListView)
            guarded([this] { ChanFileListViewEnter(); });
        else if (watched == SpListView)
            guarded([this] { SpListViewEnter(); });
        else if (watched == SpFileListView)
            guarded([this] { SpFileListViewEnter(); });
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ListView->viewport())
            guarded([this] { ListViewClick(); });
        else if (watched == ChanFileListView->viewport())
            guarded([this] { ChanFileListViewClick(); });
        else if (watched == SpListView->viewport())
            guarded([this] { SpListViewClick(); });
        else if (watched == SpFileListView->viewport())
            guarded([this] { SpFileListViewClick(); });
        else if (watched == ListView1->viewport())
            guarded([this] { ListView1Click(); });
    } else if (event->type() == QEvent::Resize) {
        // The list's client area has its new size.
        if (watched == SpListView->viewport())
            SpListViewResize(SpListView);
        else if (watched == SpFileListView->viewport())
            SpListViewResize(SpFileListView);
    }
    return QDialog::eventFilter(watched, event);
}

void TNBList::ListViewClick()
{
    if (!ListView->selectedItems().isEmpty() || !ChanFileListView->selectedItems().isEmpty())
        return;
    clearChanTable();
    ListView1->clearSelection();
    Panel13->clear();
    clearTemplateValues();
}

void TNBList::ChanFileListViewClick()
{
    if (!ListView->selectedItems().isEmpty() || !ChanFileListView->selectedItems().isEmpty())
        return;
    clearChanTable();
    ListView1->clearSelection();
    Panel13->clear();
}

void TNBList::SpListViewClick()
{
    if (!SpListView->selectedItems().isEmpty() || !SpFileListView->selectedItems().isEmpty())
        return;
    resetRange();
}

void TNBList::SpFileListViewClick()
{
    SpListViewClick();
}

void TNBList::resetRange()
{
    FRangePanel->SetMinLimit(40);
    FRangePanel->SetMaxLimit(7200);
    FRangePanel->SetSelection(40, 7200, true);
    FGraph->ClearSpectrum();
    FShownSpec = {};
    FGraph->update();
    FGraph->repaint();
    Panel13->clear();
}

void TNBList::ListView1SelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!selected || !item)
        return;
    m_criterion = ListView1->indexOfTopLevelItem(item);
    CheckSelectedCriterion(m_table, m_criterion, checkContext());
    BadChannelCount = 0;
    ShowChanTableMarks(ListView2, m_table.Rows);
}

void TNBList::ListView1Click()
{
    if (!ListView1->selectedItems().isEmpty())
        return;
    checkTable(-1);
}

void TNBList::SpListViewResize(QTreeWidget* list)
{
    if (m_resizing || !list)
        return;
    m_resizing = true;
    const QString model = FOptions.ModelText ? FOptions.ModelText() : QString();
    const std::array<int, 5> w = LoggerLists::SpectrumColumnWidths(list->viewport()->width(),
                                                                   list->header()->sectionSize(0),
                                                                   isSeries32ModelText(model));
    for (int i = 1; i < 5; ++i)
        list->header()->resizeSection(i, w[std::size_t(i)]);
    list->header()->setSectionHidden(2, w[2] == 0);
    m_resizing = false;
}

// ---------------------------------------------------------------- the page lists

std::optional<int> TNBList::RowKey(const QTreeWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    return Logger::PageKeyFromCaption(item->text(0));
}

QTreeWidgetItem* TNBList::firstSelected(QTreeWidget* list) const
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    }
    return nullptr;
}

QTreeWidgetItem* TNBList::singleSelected(QTreeWidget* list) const
{
    const QList<QTreeWidgetItem*> sel = list->selectedItems();
    if (sel.size() == 1)
        return sel.front();
    if (FBatchMode && !sel.isEmpty()) {
        QTreeWidgetItem* cur = list->currentItem();
        return cur && cur->isSelected() ? cur : sel.front();
    }
    return nullptr;
}

void TNBList::fillList(QTreeWidget* list, const std::vector<LoggerLists::TListRow>& rows)
{
    const QSignalBlocker block(list);
    list->setUpdatesEnabled(false);
    list->clear();
    for (const LoggerLists::TListRow& row : rows)
        addListRow(list, row);
    list->sortItems(0, Qt::AscendingOrder);
    // Dates and plan names are never cut.
    const auto fit = [list](int column) {
        if (column >= list->columnCount() || list->header()->isSectionHidden(column))
            return;
        const QFontMetrics fm(list->font());
        int need = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            need = std::max(need, fm.horizontalAdvance(list->topLevelItem(i)->text(column)) + 12);
        list->header()->resizeSection(column, std::max(list->header()->sectionSize(column), need));
    };
    if (list == ListView) {
        fit(2);
        if (m_devChanDate)
            fit(3);
    } else if (list == ChanFileListView) {
        fit(2);
    }
    list->setUpdatesEnabled(true);
}

void TNBList::FillDevChanList()
{
    std::vector<LoggerLists::TListRow> rows;
    if (FDevChanPages) {
        for (const auto& [key, page] : *FDevChanPages)
            rows.push_back(LoggerLists::DevChanRow(key, page, m_plans, m_devChanDate));
    }
    fillList(ListView, rows);
    ActionRefreshList->setEnabled(true);
}

void TNBList::FillDevSpecList()
{
    std::vector<LoggerLists::TListRow> rows;
    if (FDevSpecPages) {
        for (const auto& [key, page] : *FDevSpecPages)
            rows.push_back(LoggerLists::DevSpecRow(key, page));
    }
    fillList(SpListView, rows);
}

void TNBList::FillFileChanList()
{
    std::vector<LoggerLists::TListRow> rows;
    for (const auto& [key, page] : FFileChanPages)
        rows.push_back(LoggerLists::FileChanRow(key, page));
    fillList(ChanFileListView, rows);
}

void TNBList::FillFileSpecList()
{
    std::vector<LoggerLists::TListRow> rows;
    for (const auto& [key, page] : FFileSpecPages)
        rows.push_back(LoggerLists::FileSpecRow(key, page));
    fillList(SpFileListView, rows);
}

void TNBList::addListRow(QTreeWidget* list, const LoggerLists::TListRow& row)
{
    const int columns = list->columnCount();
    auto* item = new TPageListItem(list, rowTexts(row, columns));
    item->setData(0, kDateValidRole, row.DateValid);
    if (row.PlanNumber != 0)
        item->setData(2, kPlanNumberRole, row.PlanNumber);
    // Check marks, numbers and dates centred; names on the left.
    item->setTextAlignment(0, Qt::AlignCenter);
    for (int c = 2; c < columns; ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    if (list == ListView)
        item->setTextAlignment(2, Qt::AlignLeft | Qt::AlignVCenter);
    // The file channel list keeps its check mark behind its columns.
    if (list == ChanFileListView && row.SubItems.size() > 2)
        item->setData(0, Qt::UserRole, row.SubItems.at(2));
}

void TNBList::markFindColumns()
{
    // Every data column can be searched; the error mark of the instrument
    // channel list cannot.
    for (QTreeWidget* list : {ListView, ChanFileListView, SpListView, SpFileListView}) {
        QTreeWidgetItem* header = list->headerItem();
        for (int c = 0; c < list->columnCount(); ++c) {
            const bool errorMark = list == ListView && c == list->columnCount() - 1;
            header->setData(c, FindColumnTagRole, errorMark ? 0 : 1);
        }
    }
}

void TNBList::setPageCaption(QLabel* panel, const QString& prefix, const QString& caption, const QString& name)
{
    panel->setText(prefix + QLatin1Char(' ') + caption + TranslateText(": '") + name + TranslateText("'"));
}

void TNBList::listSelectItem(QTreeWidget* list, QTreeWidgetItem* item)
{
    if (list == ListView)
        ListViewSelectItem(item, true);
    else if (list == ChanFileListView)
        ChanFileListViewSelectItem(item, true);
    else if (list == SpListView)
        SpListViewSelectItem(item, true);
    else if (list == SpFileListView)
        SpFileListViewSelectItem(item, true);
}

void TNBList::ListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!selected || !item || !NBTableVF || !FDevice || !idle())
        return;
    if (ListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    {
        const QSignalBlocker block(ChanFileListView);
        ChanFileListView->clearSelection();
    }
    const std::optional<int> key = RowKey(item);
    FExchange.FReqPage = key.value_or(1);
    if (!FDevChanPages || !key || *key < 0 || *key > 255)
        return;
    const auto it = FDevChanPages->find(uint8_t(*key));
    if (it == FDevChanPages->end())
        return;
    const TNotebookChan09& page = it->second;
    if (!item->data(0, kDateValidRole).toBool()) {
        // A page whose date bytes are damaged is neither shown nor read.
        clearChanTable();
        MsgPan->setText(QLatin1Char(' ') + TranslateText("The date of the page is not valid"));
    } else if (!page.Points.empty() || !LinkAlive) {
        ShowChanPage(TPageOrigin::Device, *key);
    } else {
        // Only the header is known: the device thread reads the page.
        clearChanTable();
        FExchange.AskChannelPage(*key);
    }
    setPageCaption(Panel11, TxtLoggerPage, item->text(0), page.nameText().trimmed());
    setPageCaption(Panel13, TxtLoggerPage, item->text(0), page.nameText().trimmed());
    m_chanFileTag = 0;
}

void TNBList::SpListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!selected || !item || !FGraph || !FDevice || !idle())
        return;
    if (SpListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    {
        const QSignalBlocker block(SpFileListView);
        SpFileListView->clearSelection();
    }
    const std::optional<int> key = RowKey(item);
    FExchange.FReqPage = key.value_or(1);
    setPageCaption(Panel13, TranslateText("Spectrum page"), item->text(0), item->text(1).trimmed());
    if (!FDevSpecPages || !key || *key < 1 || *key > TNotebookSpectrum09::kMaxPages)
        return;
    const auto it = FDevSpecPages->find(int8_t(*key));
    if (it == FDevSpecPages->end())
        return;
    const TNotebookSpectrum09& page = it->second;
    if (!item->data(0, kDateValidRole).toBool() || !LoggerLists::SpecPageRangeValid(page)) {
        // A damaged header is neither shown nor read.
        FGraph->ClearSpectrum();
        FShownSpec = {};
        FGraph->update();
        MsgPan->setText(QLatin1Char(' ') + TranslateText("The page is damaged and is not shown"));
        return;
    }
    if (!page.Levels.empty() || !LinkAlive) {
        showSpecPage(page, TPageOrigin::Device, *key);
    } else {
        FExchange.AskSpectrumPage(*key, page.FMin, page.FMax);
        FGraph->ClearSpectrum();
        FShownSpec = {};
    }
    FRangePanel->SetMinLimit(std::clamp(page.FMin * 8, 40, 7200));
    FRangePanel->SetMaxLimit(std::clamp(page.FMax * 8, 40, 7200));
    FGraph->SetFreqWindow(page.FMin * 8, page.FMax * 8);
    FGraph->update();
}

bool TNBList::instrumentBusy() const
{
    return FDevice && FDevice->IsConnected() && !idle();
}

void TNBList::ChanFileListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!item || !NBTableVF || !selected || instrumentBusy())
        return;
    if (ChanFileListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    {
        const QSignalBlocker block(ListView);
        ListView->clearSelection();
    }
    const int key = RowKey(item).value_or(-1);
    m_chanFileTag = key;
    if (!FFileChanPages.count(key))
        return;
    ShowChanPage(TPageOrigin::File, key);
    const QString text = TranslateText("Data Logger") + QStringLiteral(".  ") + TranslateText("File") + QLatin1Char(' ') +
                         item->text(0) + TranslateText(": '") + item->text(1).trimmed() + TranslateText("'");
    Panel11->setText(text);
    Panel13->setText(text);
}

void TNBList::SpFileListViewSelectItem(QTreeWidgetItem* item, bool selected)
{
    if (!item || !FGraph || !selected || SpFileListView->selectedItems().isEmpty() || instrumentBusy())
        return;
    if (SpFileListView->selectedItems().size() >= 2 && !FBatchMode)
        return;
    const int key = RowKey(item).value_or(0);
    {
        const QSignalBlocker block(SpListView);
        SpListView->clearSelection();
    }
    Panel13->setText(TranslateText("Page") + QLatin1Char(' ') + item->text(0) + TranslateText(": '") +
                     item->text(1).trimmed() + TranslateText("'"));
    const auto it = FFileSpecPages.find(key);
    if (it == FFileSpecPages.end())
        return;
    // A header that cannot be shown is left alone.
    if (!item->data(0, kDateValidRole).toBool() || !LoggerLists::SpecPageRangeValid(it->second)) {
        MsgPan->setText(QLatin1Char(' ') + TranslateText("The page is damaged and is not shown"));
        return;
    }
    showSpecPage(it->second, TPageOrigin::File, key);
    FRangePanel->SetMinLimit(std::clamp(it->second.FMin * 8, 40, 7200));
    FRangePanel->SetMaxLimit(std::clamp(it->second.FMax * 8, 40, 7200));
    FGraph->SetFreqWindow(it->second.FMin * 8, it->second.FMax * 8);
    Panel13->setText(TranslateText("Data Logger") + QStringLiteral(".  ") + TranslateText("File") + QLatin1Char(' ') +
                     item->text(0) + TranslateText(": '") + item->text(1) + TranslateText("'"));
}

void TNBList::showSpecPage(const TNotebookSpectrum09& page, TPageOrigin origin, int key)
{
    FShownSpec = {origin, key};
    const std::optional<QDateTime> when =
        Logger::SpecPageHasDate(page) ? Logger::PageDateTime(page) : std::optional<QDateTime>();
    FGraph->LoadStoredSpectrum(page.Levels.data(), page.FMin, int(page.Levels.size()), page.Atten,
                               when.value_or(QDateTime()));
    FGraph->update();
}

// ---------------------------------------------------------------- the channel table

TNotebookChan09* TNBList::FShownPage()
{
    switch (FShown.Origin) {
    case TPageOrigin::Device:
        if (FDevChanPages && FShown.Key >= 0 && FShown.Key <= 255) {
            const auto it = FDevChanPages->find(uint8_t(FShown.Key));
            if (it != FDevChanPages->end())
                return &it->second;
        }
        return nullptr;
    case TPageOrigin::File: {
        const auto it = FFileChanPages.find(FShown.Key);
        return it == FFileChanPages.end() ? nullptr : &it->second;
    }
    case TPageOrigin::None:
        break;
    }
    return nullptr;
}

const TFreqPlanMap* TNBList::FShownPlans() const
{
    switch (FShown.Origin) {
    case TPageOrigin::Device:
        return &m_plans;
    case TPageOrigin::File:
        return &FFilePlans;
    case TPageOrigin::None:
        break;
    }
    return nullptr;
}

void TNBList::ShowChanPage(TPageOrigin origin, int key)
{
    FShown = {origin, key};
    buildShownTable();
}

void TNBList::buildShownTable()
{
    try {
        BuildChanTable(m_table, FShownPage(), FShownPlans(), chanTableContext());
        FillChanTableWidget(ListView2, m_table.Rows);
        showTemplate();
        BadChannelCount = 0;
        if (!ListView1->selectedItems().isEmpty())
            checkTable(m_criterion);
    } catch (const std::exception&) {
        clearChanTable();
        clearTemplateValues();
    }
}

void TNBList::clearChanTable()
{
    FShown = {};
    ClearChanTable(m_table);
    m_table.HasPage = false;
    FillChanTableWidget(ListView2, m_table.Rows);
    BadChannelCount = 0;
}

void TNBList::clearTemplateValues()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(2, QString());
}

void TNBList::showTemplate()
{
    if (!m_table.HasPage)
        return;
    std::array<QString, CheckCriterionCount> values;
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        values[std::size_t(i)] = ListView1->topLevelItem(i)->text(2);
    ShowTemplate(m_table.Template, LevelUnitIndex(), TextFormat::SystemDecimalSeparator(), values);
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(2, values[std::size_t(i)]);
}

TCheckContext TNBList::checkContext() const
{
    TCheckContext ctx;
    ctx.LevelOffset = LoggerLevelOffset;
    for (int i = 0; i < CheckCriterionCount && i < ListView1->topLevelItemCount(); ++i)
        ctx.TemplateValues[std::size_t(i)] = ListView1->topLevelItem(i)->text(2);
    ctx.DecimalSeparator = TextFormat::SystemDecimalSeparator();
    return ctx;
}

void TNBList::checkTable(int criterion)
{
    CheckChanTable(m_table, criterion, checkContext());
    BadChannelCount = m_table.Records.BadChannelCount();
    ShowChanTableMarks(ListView2, m_table.Rows);
}

// ---------------------------------------------------------------- the range selector

void TNBList::ClampLeftPointer(int oldLeft, int* newLeft, bool shift)
{
    trackRangePointer(true, oldLeft, newLeft, shift);
}

void TNBList::ClampRightPointer(int oldLeft, int* newLeft, bool shift)
{
    trackRangePointer(false, oldLeft, newLeft, shift);
}

void TNBList::trackRangePointer(bool left, int oldLeft, int* newLeft, bool shift)
{
    if (!newLeft)
        return;
    LoggerLists::TRangeFrame f;
    f.ClientWidth = FRangePanel->width();
    f.MarginLeft = FRangePanel->FMarginLeft;
    f.MarginRight = FRangePanel->FMarginRight;
    f.LeftLimitX = FRangePanel->FLeftX;
    f.RightLimitX = FRangePanel->FRightX;
    f.Left = FRangePanel->FLeftPointer->x();
    f.Right = FRangePanel->FRightPointer->x();
    f.LeftWidth = FRangePanel->FLeftPointer->width();
    f.LeftHotX = FRangePanel->FLeftPointer->FHotX;
    f.RightHotX = FRangePanel->FRightPointer->FHotX;
    const LoggerLists::TPointerMove m = left ? LoggerLists::ClampLeftPointer(f, oldLeft, *newLeft, shift)
                                             : LoggerLists::ClampRightPointer(f, oldLeft, *newLeft, shift);
    *newLeft = m.NewLeft;
    if (!m.Changed)
        return;
    // The pointer dragged first, then the other one that shift moves along.
    if (left) {
        MoveLeftLabel(m.NewLeft);
        if (m.OtherLeft)
            MoveRightLabel(*m.OtherLeft);
    } else {
        MoveRightLabel(m.NewLeft);
        if (m.OtherLeft)
            MoveLeftLabel(*m.OtherLeft);
    }
    FRangePanel->update(QRect(FRangePanel->FMarginLeft, FRangePanel->FMarginTop,
                              FRangePanel->width() - FRangePanel->FMarginLeft - FRangePanel->FMarginRight,
                              FRangePanel->height() - FRangePanel->FMarginTop - FRangePanel->FMarginBottom));
}

void TNBList::MoveLeftLabel(int x)
{
    moveRangeLabel(FRangePanel->FLeftPointer, FRangePanel->LeftFL, x);
}

void TNBList::MoveRightLabel(int x)
{
    moveRangeLabel(FRangePanel->FRightPointer, FRangePanel->RightFL, x);
}

void TNBList::moveRangeLabel(TDFPointer* p, QLabel* label, int x)
{
    p->move(x, p->y());
    const int f = LoggerLists::RoundToStep(FRangePanel->XToFreqIndex(x + p->FHotX), 8);
    label->move(x - 3, 1);
    label->setText(TextFormat::FormatFloat(QStringLiteral("0"), f * 0.125, u'.'));
    label->show();
    label->raise();
}

void TNBList::OnRangeDrop(TDFPointer*)
{
    guarded([this] {
        FRangePanel->LeftFL->hide();
        FRangePanel->RightFL->hide();
        const TDFPointer* l = FRangePanel->FLeftPointer;
        const TDFPointer* r = FRangePanel->FRightPointer;
        const int from = LoggerLists::RoundToStep(FRangePanel->XToFreqIndex(l->x() + l->FHotX), 8);
        const int to = std::min(LoggerLists::RoundToStep(FRangePanel->XToFreqIndex(r->x() + r->FHotX), 8),
                                FRangePanel->FMaxLimit);
        FRangePanel->SetSelection(from, to, false);
        FGraph->SetFreqWindow(from, to);
    });
}

// ---------------------------------------------------------------- services

QTreeWidget* TNBList::CurrentDeviceList() const
{
    return SpectrumsTabActive() ? SpListView : ListView;
}

std::vector<std::pair<QString, int>> TNBList::FillPlanNames() const
{
    std::vector<std::pair<QString, int>> names;
    for (const auto& [number, plan] : m_plans)
        names.emplace_back(plan.nameText().trimmed(), number);
    return names;
}

int TNBList::ChannelIndexAt(double mhz) const
{
    return FreqAndChannTable().ChannelAtFreq(int(mhz * 8));
}

int TNBList::LevelUnitIndex() const
{
    return FOptions.LevelUnitIndex ? FOptions.LevelUnitIndex() : ::LevelUnit;
}

void TNBList::refreshPlans()
{
    if (FDevice)
        m_plans = FDevice->PlansCopy();
    else if (m_planSource)
        m_plans = *m_planSource;
}
