#include "plans/FreqPlans.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "plans/AddFForm.h"
#include "plans/InBoxQ.h"
#include "plans/PastChan.h"
#include "plans/PlanChannels.h"
#include "plans/PlanListDrawing.h"
#include "plans/PlanRebuild.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The window's handlers in the device's slots. Named types, so that the
// window can tell its own handlers from those of the main window when it
// goes (std::function::target).
struct RequestHandler {
    TFreqPlanEditor* w;
    void operator()(TDeviceRequestBlock* b) const { w->OnPlanRequest(b); }
};
struct ExtraRequestHandler {
    TFreqPlanEditor* w;
    void operator()(TDeviceRequestBlock* b) const { w->OnExtraPlanRequest(b); }
};
struct DoneHandler {
    TFreqPlanEditor* w;
    void operator()(int item) const { w->EndDeviceJob(item); }
};
struct StatusHandler {
    TFreqPlanEditor* w;
    void operator()(TDeviceStatus* s) const { w->OnPlanStatus(s); }
};

template <class Handler, class Slot>
bool holds(const Slot& slot, const TFreqPlanEditor* w)
{
    const Handler* h = slot.template target<Handler>();
    return h && h->w == w;
}

constexpr int kDefaultWidths[] = {56, 56, 70, 95, 40, 90, 95, 100, 90, 75, 120, 80, 85, 90, 85, 85};

QLabel* titlePanel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    pal.setColor(QPalette::WindowText, QColor(0, 255, 255));
    l->setPalette(pal);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setContentsMargins(6, 3, 6, 3);
    return l;
}

QTreeWidget* list(QWidget* parent, const char* name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSortingEnabled(false);
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    return t;
}

// A label whose text the window sets itself.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("tarvelNoTranslate", true);
    return l;
}

} // namespace

TFreqPlanEditor::TFreqPlanEditor(QWidget* owner, TRQDeviceInterface* device, TFreqPlanServices services)
    : QDialog(owner), FDevice(device), m_services(std::move(services))
{
    setObjectName(QStringLiteral("FreqPlanEditor"));
    setWindowTitle(QStringLiteral("Channel plans"));
    buildControls();
    buildActions();

    FreqPlansModel::Hooks hooks;
    hooks.Notify = [this](const QString& text) { notify(text); };
    hooks.Close = [this] {
        // Not inside the device thread's call: the window closes from its
        // own event loop.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    };
    hooks.InstallRequestHandler = [this](bool extra) { installRequestHandler(extra); };
    m_model.SetHooks(std::move(hooks));
    m_model.SetDecimalSeparator(TextFormat::SystemDecimalSeparator());

    // The copy of the plans, taken once the thread idles (the opener waits
    // for that before it makes the window).
    const bool live = LinkAlive;
    m_model.Open(device, device ? device->PlansCopy() : TFreqPlanMap(), live, MaxPlanCount);

    // The form's creation: the common font, the translation.
    QFont f = font();
    if (!UIFontName.isEmpty() && QFontDatabase::families().contains(UIFontName))
        f.setFamily(UIFontName);
    setFont(f);
    if (m_services.TranslateWindow)
        m_services.TranslateWindow(this);
    FAddWithoutDialog = false;
    SyncFromModel();
}

TFreqPlanEditor::~TFreqPlanEditor()
{
    // A window that goes while its handlers are still installed leaves the
    // slots empty rather than pointing at nothing; the main window's own
    // handlers are left alone.
    if (FDevice) {
        if (holds<RequestHandler>(FDevice->OnNeedRequest, this) ||
            holds<ExtraRequestHandler>(FDevice->OnNeedRequest, this))
            FDevice->OnNeedRequest = nullptr;
        if (holds<DoneHandler>(FDevice->OnJobDone, this))
            FDevice->OnJobDone = nullptr;
        if (holds<StatusHandler>(FDevice->OnStatusChanged, this))
            FDevice->OnStatusChanged = nullptr;
    }
    for (QTreeWidget* t : {PlanListView, PlanView})
        if (t)
            t->disconnect(this);
}

// ---------------------------------------------------------------- building

void TFreqPlanEditor::buildControls()
{
    setMinimumSize(720, 420);
    resize(1180, 620);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    root->addWidget(Splitter1, 1);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    Panel3 = titlePanel(Panel1, "Panel3", QStringLiteral(" List of plans  "));
    left->addWidget(Panel3);
    ToolBar1 = new QToolBar(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(18, 18));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    left->addWidget(ToolBar1);
    PlanListView = list(Panel1, "PlanListView");
    PlanListView->setColumnCount(3);
    PlanListView->setHeaderLabels({QStringLiteral("Num."), QStringLiteral("Name"), QStringLiteral("Points ")});
    PlanListView->setItemDelegate(new TPlanListDelegate(PlanListView));
    PlanListView->header()->setStretchLastSection(false);
    PlanListView->header()->setSectionsClickable(false);
    PlanListView->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    PlanListView->setColumnWidth(0, 40);
    PlanListView->setColumnWidth(2, 77);
    left->addWidget(PlanListView, 1);
    Panel7 = new QWidget(Panel1);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* p7 = new QHBoxLayout(Panel7);
    p7->setContentsMargins(0, 0, 0, 0);
    Label4 = new QLabel(QStringLiteral(" Total plans: "), Panel7);
    Label4->setObjectName(QStringLiteral("Label4"));
    NumPlans = valueLabel(Panel7, "NumPlans");
    p7->addWidget(Label4);
    p7->addWidget(NumPlans);
    p7->addStretch(1);
    Label4->hide();
    NumPlans->hide();
    left->addWidget(Panel7);

    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    Panel6 = titlePanel(Panel2, "Panel6", QString());
    Panel6->setProperty("tarvelNoTranslate", true);
    Panel6->setMinimumHeight(Panel3->sizeHint().height());
    right->addWidget(Panel6);
    ToolBar2 = new QToolBar(Panel2);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(18, 18));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    right->addWidget(ToolBar2);
    PlanView = list(Panel2, "PlanView");
    PlanView->setHeader(new TWrapHeader(PlanView));
    PlanView->setColumnCount(PlanView::kCellCount + 1);
    QStringList captions;
    for (const char* c : PlanView::ColumnCaptions())
        captions << QString::fromUtf8(c);
    PlanView->setHeaderLabels(captions);
    PlanView->setItemDelegate(new TPlanViewDelegate(PlanView));
    PlanView->header()->setStretchLastSection(false);
    PlanView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int c = 0; c <= PlanView::kCellCount; ++c)
        PlanView->setColumnWidth(c, kDefaultWidths[c]);
    right->addWidget(PlanView, 1);
    Panel8 = new QWidget(Panel2);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto* p8 = new QHBoxLayout(Panel8);
    p8->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral(" Total frequencies: "), Panel8);
    Label2->setObjectName(QStringLiteral("Label2"));
    NumFreqs = valueLabel(Panel8, "NumFreqs");
    p8->addWidget(Label2);
    p8->addWidget(NumFreqs);
    p8->addStretch(1);
    Label2->hide();
    NumFreqs->hide();
    right->addWidget(Panel8);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({270, 900});

    StatusPanel = new QWidget(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* status = new QHBoxLayout(StatusPanel);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(3);
    MsgPan = valueLabel(StatusPanel, "MsgPan");
    MsgPan->setFrameShape(QFrame::StyledPanel);
    MsgPan->setFrameShadow(QFrame::Sunken);
    MsgPan->setMinimumWidth(200);
    status->addWidget(MsgPan, 1);
    Panel4 = new QWidget(StatusPanel);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    CGauge1 = new QProgressBar(Panel4);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->setRange(0, 100);
    CGauge1->setValue(0);
    CGauge1->setTextVisible(true);
    CGauge1->setFixedWidth(160);
    p4->addWidget(CGauge1);
    status->addWidget(Panel4);
    Panel5 = valueLabel(StatusPanel, "Panel5");
    Panel5->setFrameShape(QFrame::StyledPanel);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->setAlignment(Qt::AlignCenter);
    {
        QPalette pal = Panel5->palette();
        pal.setColor(QPalette::WindowText, QColor(Qt::red));
        Panel5->setPalette(pal);
        QFont f = Panel5->font();
        f.setBold(true);
        Panel5->setFont(f);
    }
    Panel5->setMinimumWidth(150);
    status->addWidget(Panel5);
    root->addWidget(StatusPanel);

    connect(PlanListView, &QTreeWidget::itemSelectionChanged, this, [this] { planSelectionChanged(); });
    connect(PlanView, &QTreeWidget::itemSelectionChanged, this, [this] { pointSelectionChanged(); });
    connect(PlanListView, &QTreeWidget::itemDoubleClicked, this, [this] { ActionPlanEdit->Execute(); });
    connect(PlanView, &QTreeWidget::itemDoubleClicked, this, [this] { ActionEditFreq->Execute(); });
    PlanListView->installEventFilter(this);
    PlanView->installEventFilter(this);
}

void TFreqPlanEditor::buildActions()
{
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    const auto act = [this](const char* name, const char* caption, const char* hint, void (TFreqPlanEditor::*run)(),
                            std::function<bool()> enabled) {
        TAction* a = ActionList1->add(QString::fromLatin1(name), QString::fromUtf8(caption));
        const QString h = QString::fromUtf8(hint ? hint : caption);
        a->setToolTip(h);
        a->setStatusTip(h);
        if (run)
            a->OnExecute = [this, run](TAction*) { (this->*run)(); };
        if (enabled)
            a->OnUpdate = [enabled](TAction* self) { self->setEnabled(enabled()); };
        addAction(a);
        return a;
    };
    const auto idle = [this] { return !m_model.Busy() && !m_model.Closed(); };
    const auto planRow = [this] {
        return m_model.SelectedPlans().empty() ? -1 : m_model.RowOfPlan(m_model.SelectedPlans().front());
    };
    const auto pointRow = [this] {
        return m_model.SelectedRows().empty() ? -1 : m_model.SelectedRows().front();
    };
    const auto planSelected = [this, idle] { return idle() && !m_model.SelectedPlans().empty(); };
    const auto points = [this] { return m_model.PointActionsAllowed(); };
    const auto pointSelected = [this, points] { return points() && !m_model.SelectedRows().empty(); };
    const auto roomForPlans = [this, idle] { return idle() && int(m_model.ListRows().size()) < m_model.Limit(); };

    ActionPlanFirst = act("ActionPlanFirst", "First", "To first plan", nullptr, [idle, planRow] { return idle() && planRow() > 0; });
    ActionPlanFirst->OnExecute = [this](TAction*) { selectPlanRow(0); };
    ActionPlanPrior = act("ActionPlanPrior", "Previous", "On the previous plan", nullptr,
                          [idle, planRow] { return idle() && planRow() > 0; });
    ActionPlanPrior->OnExecute = [this, planRow](TAction*) { selectPlanRow(planRow() - 1); };
    const auto notLastPlan = [this, idle, planRow] {
        return idle() && planRow() >= 0 && planRow() < int(m_model.ListRows().size()) - 1;
    };
    ActionPlanNext = act("ActionPlanNext", "Next", "To next plan", nullptr, notLastPlan);
    ActionPlanNext->OnExecute = [this, planRow](TAction*) { selectPlanRow(planRow() + 1); };
    ActionPlanLast = act("ActionPlanLast", "Last", "To last plan", nullptr, notLastPlan);
    ActionPlanLast->OnExecute = [this](TAction*) { selectPlanRow(int(m_model.ListRows().size()) - 1); };
    ActionPlanAdd = act("ActionPlanAdd", "Add new plan...", nullptr, &TFreqPlanEditor::ActionPlanAddExecute, roomForPlans);
    ActionPlanRemove = act("ActionPlanRemove", "Delete plan", nullptr, &TFreqPlanEditor::ActionPlanRemoveExecute, planSelected);
    ActionPlanEdit = act("ActionPlanEdit", "Plan parameters", nullptr, &TFreqPlanEditor::ActionPlanEditExecute, planSelected);
    ActionLoadPlan = act("ActionLoadPlan", "Load plan from file", nullptr, &TFreqPlanEditor::ActionLoadPlanExecute, roomForPlans);
    ActionSavePlan = act("ActionSavePlan", "Save plan to file", nullptr, &TFreqPlanEditor::ActionSavePlanExecute, planSelected);

    ActionFreqFirst = act("ActionFreqFirst", "First", "On the first frequency point", nullptr,
                          [points, pointRow] { return points() && pointRow() > 0; });
    ActionFreqFirst->OnExecute = [this](TAction*) { selectPointRow(0); };
    ActionFreqPrior = act("ActionFreqPrior", "Prior", "On the previous frequency point", nullptr,
                          [points, pointRow] { return points() && pointRow() > 0; });
    ActionFreqPrior->OnExecute = [this, pointRow](TAction*) { selectPointRow(pointRow() - 1); };
    const auto notLastPoint = [this, points, pointRow] {
        return points() && pointRow() >= 0 && pointRow() < int(m_model.Rows().size()) - 1;
    };
    ActionFreqNext = act("ActionFreqNext", "Next", "On the following frequency point", nullptr, notLastPoint);
    ActionFreqNext->OnExecute = [this, pointRow](TAction*) { selectPointRow(pointRow() + 1); };
    ActionFreqLast = act("ActionFreqLast", "Last", "On the last frequency point", nullptr, notLastPoint);
    ActionFreqLast->OnExecute = [this](TAction*) { selectPointRow(int(m_model.Rows().size()) - 1); };
    ActionFreqAdd = act("ActionFreqAdd", "Add...", "Adding frequency point", &TFreqPlanEditor::ActionFreqAddExecute,
                        [this, points] { return points() && m_model.Rows().size() < std::size_t(TNotebookFreqPlan010::kMaxPoints); });
    ActionEditFreq = act("ActionEditFreq", "Edit...", "Editing properties of the frequency point",
                         &TFreqPlanEditor::ActionEditFreqExecute, pointSelected);
    ActionFreqRemove = act("ActionFreqRemove", "Delete...", "Deleting frequency point",
                           &TFreqPlanEditor::ActionFreqRemoveExecute,
                           [this, pointSelected] { return pointSelected() && m_model.Rows().size() > 1; });
    ActionFreqRemove->setShortcut(QKeySequence(Qt::Key_Delete));
    ActionFreqRemove->setShortcutContext(Qt::WidgetShortcut);
    ActionCopyChannels = act("ActionCopyChannels", "Copy", "", &TFreqPlanEditor::ActionCopyChannelsExecute,
                             [this, pointSelected] { return pointSelected() && ToolBar2->isEnabled(); });
    ActionCopyChannels->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    ActionPasteChannel = act("ActionPasteChannel", "Paste", "", &TFreqPlanEditor::ActionPasteChannelExecute,
                             [this, points] { return points() && ChannalBuffer.Count() > 0 && ToolBar2->isEnabled(); });
    ActionPasteChannel->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    ActionSelectAll = act("ActionSelectAll", "Select All", "", &TFreqPlanEditor::ActionSelectAllExecute, nullptr);
    ActionSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    ActionApply = act("ActionApply", "Apply changes", nullptr, &TFreqPlanEditor::ActionApplyExecute, nullptr);
    ActionCancel = act("ActionCancel", "Cancel changes", nullptr, &TFreqPlanEditor::ToolButton16Click,
                       [this, idle] { return idle() && !m_model.Offline() && m_model.Transfer().Cancel; });
    ActionShowReport = act("ActionShowReport", "Preview and printing...", nullptr,
                           &TFreqPlanEditor::ActionShowReportExecute, planSelected);
    ActionShowReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionRefresh = act("ActionRefresh", "Refresh the list of plans", nullptr, &TFreqPlanEditor::ActionRefreshExecute,
                        [this] { return m_model.RefreshAllowed(); });

    QStyle* s = style();
    ActionPlanEdit->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ActionPlanAdd->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    ActionPlanRemove->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ActionRefresh->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    ActionLoadPlan->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    ActionSavePlan->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ActionShowReport->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ActionEditFreq->setIcon(s->standardIcon(QStyle::SP_FileDialogInfoView));
    ActionFreqAdd->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ActionFreqRemove->setIcon(s->standardIcon(QStyle::SP_DialogDiscardButton));

    const auto named = [](QToolBar* bar, QAction* a, const char* name) {
        bar->addAction(a);
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (b)
            b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    const auto button = [this](QToolBar* bar, const char* name, const char* text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(text));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    ToolButton22 = named(ToolBar1, ActionPlanEdit, "ToolButton22");
    ToolButton11 = named(ToolBar1, ActionPlanAdd, "ToolButton11");
    ToolButton12 = named(ToolBar1, ActionPlanRemove, "ToolButton12");
    m_transferSeparator = ToolBar1->addSeparator();
    ToolButton15 = button(ToolBar1, "ToolButton15", "Apply changes", QStyle::SP_DialogApplyButton);
    ToolButton15->setEnabled(false);
    ToolButton20 = named(ToolBar1, ActionRefresh, "ToolButton20");
    ToolButton16 = button(ToolBar1, "ToolButton16", "Cancel changes", QStyle::SP_DialogCancelButton);
    ToolBar1->addSeparator();
    ToolButton23 = named(ToolBar1, ActionLoadPlan, "ToolButton23");
    ToolButton24 = named(ToolBar1, ActionSavePlan, "ToolButton24");
    ToolButton1 = named(ToolBar1, ActionShowReport, "ToolButton1");
    ToolButton21 = named(ToolBar2, ActionEditFreq, "ToolButton21");
    ToolButton13 = named(ToolBar2, ActionFreqAdd, "ToolButton13");
    ToolButton14 = named(ToolBar2, ActionFreqRemove, "ToolButton14");
    connect(ToolButton15, &QToolButton::clicked, this, [this] { ToolButton15Click(); });
    connect(ToolButton16, &QToolButton::clicked, this, [this] { ToolButton16Click(); });

    PlanPopupMenu1 = new QMenu(this);
    PlanPopupMenu1->setObjectName(QStringLiteral("PlanPopupMenu1"));
    PlanPopupMenu1->addAction(ActionPlanEdit);
    PlanPopupMenu1->addAction(ActionPlanAdd);
    PlanPopupMenu1->addAction(ActionPlanRemove);
    PlanPopupMenu1->addAction(ActionRefresh);
    PlanPopupMenu1->addSeparator();
    PlanPopupMenu1->addAction(ActionLoadPlan);
    PlanPopupMenu1->addAction(ActionSavePlan);
    PlanPopupMenu1->addSeparator();
    MenuItem5 = PlanPopupMenu1->addAction(QStringLiteral("Apply changes"));
    MenuItem5->setObjectName(QStringLiteral("MenuItem5"));
    MenuItem5->setEnabled(false);
    MenuItem6 = PlanPopupMenu1->addAction(QStringLiteral("Cancel changes"));
    MenuItem6->setObjectName(QStringLiteral("MenuItem6"));

    FreqPopupMenu = new QMenu(this);
    FreqPopupMenu->setObjectName(QStringLiteral("FreqPopupMenu"));
    FreqPopupMenu->addAction(ActionEditFreq);
    FreqPopupMenu->addAction(ActionFreqAdd);
    FreqPopupMenu->addAction(ActionFreqRemove);
    FreqPopupMenu->addSeparator();
    ActionApply1 = FreqPopupMenu->addAction(QStringLiteral("Apply changes"));
    ActionApply1->setObjectName(QStringLiteral("ActionApply1"));
    ActionApply1->setEnabled(false);
    ActionCancel1 = FreqPopupMenu->addAction(QStringLiteral("Cancel changes"));
    ActionCancel1->setObjectName(QStringLiteral("ActionCancel1"));
    FreqPopupMenu->addAction(ActionCopyChannels);
    FreqPopupMenu->addAction(ActionPasteChannel);
    for (QAction* a : {MenuItem5, ActionApply1})
        connect(a, &QAction::triggered, this, [this] { ToolButton15Click(); });
    for (QAction* a : {MenuItem6, ActionCancel1})
        connect(a, &QAction::triggered, this, [this] { ActionCancel->Execute(); });
    ActionList1->watchMenu(PlanPopupMenu1);
    ActionList1->watchMenu(FreqPopupMenu);

    connect(PlanListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PlanPopupMenu1->popup(PlanListView->viewport()->mapToGlobal(at)); });
    connect(PlanView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FreqPopupMenu->popup(PlanView->viewport()->mapToGlobal(at)); });
}

// ---------------------------------------------------------------- the model shown

void TFreqPlanEditor::SyncFromModel()
{
    if (m_syncing)
        return;
    syncList();
    syncView();
    syncControls();
    UpdateActions();
}

void TFreqPlanEditor::syncList()
{
    if (m_listSeen == m_model.ListRevision()) {
        syncPlanSelection();
        return;
    }
    m_listSeen = m_model.ListRevision();
    m_syncing = true;
    {
        const QSignalBlocker block(PlanListView);
        PlanListView->clear();
        for (const TPlanListRow& r : m_model.ListRows()) {
            auto* item = new QTreeWidgetItem(PlanListView);
            item->setText(0, QString::number(r.Number));
            item->setText(1, r.Name);
            item->setText(2, QString::number(r.Points));
            item->setData(0, Qt::UserRole, r.Number);
        }
    }
    NumPlans->setText(QString::number(m_model.ListRows().size()));
    m_syncing = false;
    m_planSelSeen = ~0u;
    syncPlanSelection();
}

void TFreqPlanEditor::syncPlanSelection()
{
    if (m_planSelSeen == m_model.PlanSelectionRevision())
        return;
    m_planSelSeen = m_model.PlanSelectionRevision();
    m_syncing = true;
    const QSignalBlocker block(PlanListView);
    const auto& sel = m_model.SelectedPlans();
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < PlanListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PlanListView->topLevelItem(i);
        const bool on = std::find(sel.begin(), sel.end(), item->data(0, Qt::UserRole).toInt()) != sel.end();
        item->setSelected(on);
        if (on && !current)
            current = item;
    }
    if (current) {
        PlanListView->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        PlanListView->scrollToItem(current);
    }
    m_syncing = false;
}

void TFreqPlanEditor::syncView()
{
    if (m_viewSeen == m_model.ViewRevision()) {
        syncRowSelection();
        return;
    }
    m_viewSeen = m_model.ViewRevision();
    m_syncing = true;
    {
        const QSignalBlocker block(PlanView);
        PlanView->setUpdatesEnabled(false);
        PlanView->clear();
        QList<QTreeWidgetItem*> items;
        const TPlanViewRows& rows = m_model.Rows();
        items.reserve(qsizetype(rows.size()));
        for (const TPlanViewRow& r : rows) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, r.Index);
            for (int c = 0; c < PlanView::kCellCount; ++c)
                item->setText(c + 1, r.Cells[std::size_t(c)]);
            items << item;
        }
        PlanView->addTopLevelItems(items);
        PlanView->setUpdatesEnabled(true);
    }
    NumFreqs->setText(QString::number(m_model.Rows().size()));
    const int shown = m_model.ShownPlan();
    Panel6->setText(shown != 0 && m_model.RowOfPlan(shown) >= 0
                        ? u' ' + TxtChannelPlan.text() + QStringLiteral(" '") + planName(shown).trimmed() + u'\''
                        : QString());
    m_syncing = false;
    m_rowSelSeen = ~0u;
    syncRowSelection();
}

void TFreqPlanEditor::syncRowSelection()
{
    if (m_rowSelSeen == m_model.RowSelectionRevision())
        return;
    m_rowSelSeen = m_model.RowSelectionRevision();
    m_syncing = true;
    const QSignalBlocker block(PlanView);
    const auto& sel = m_model.SelectedRows();
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < PlanView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PlanView->topLevelItem(i);
        const bool on = std::find(sel.begin(), sel.end(), i) != sel.end();
        item->setSelected(on);
        if (on && !current)
            current = item;
    }
    if (current) {
        PlanView->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        PlanView->scrollToItem(current);
    }
    m_syncing = false;
}

void TFreqPlanEditor::syncControls()
{
    if (m_controlsSeen == m_model.ControlRevision())
        return;
    m_controlsSeen = m_model.ControlRevision();
    const bool busy = m_model.Busy();
    for (QWidget* w : {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(ToolBar2),
                       static_cast<QWidget*>(PlanListView), static_cast<QWidget*>(PlanView)})
        w->setEnabled(!busy);
    setBusyCursor(busy);
    const bool live = !m_model.Offline();
    const TPlanTransferState& t = m_model.Transfer();
    const bool apply = live && t.Apply && !busy;
    const bool cancel = live && t.Cancel && !busy;
    ToolButton15->setEnabled(apply);
    MenuItem5->setEnabled(apply);
    ActionApply1->setEnabled(apply);
    ToolButton16->setEnabled(cancel);
    MenuItem6->setEnabled(cancel);
    ActionCancel1->setEnabled(cancel);
    ActionCancel->setEnabled(cancel);
}

void TFreqPlanEditor::UpdateActions()
{
    for (const auto& a : ActionList1->actions())
        if (a)
            a->Update();
}

QString TFreqPlanEditor::planName(int number) const
{
    const int i = m_model.RowOfPlan(number);
    return i < 0 ? QString() : m_model.ListRows()[std::size_t(i)].Name;
}

void TFreqPlanEditor::planSelectionChanged()
{
    if (m_syncing)
        return;
    std::vector<int> numbers;
    for (QTreeWidgetItem* item : PlanListView->selectedItems())
        numbers.push_back(item->data(0, Qt::UserRole).toInt());
    m_model.SelectPlans(numbers);
    // The list shows the user's selection already: only what followed from
    // it (another plan shown) is brought in, and the list's items are never
    // rebuilt from inside its own signal.
    m_planSelSeen = m_model.PlanSelectionRevision();
    SyncFromModel();
}

void TFreqPlanEditor::pointSelectionChanged()
{
    if (m_syncing)
        return;
    std::vector<int> rows;
    for (QTreeWidgetItem* item : PlanView->selectedItems())
        rows.push_back(PlanView->indexOfTopLevelItem(item));
    m_model.SelectRows(rows);
    m_rowSelSeen = m_model.RowSelectionRevision();
    UpdateActions();
}

void TFreqPlanEditor::selectPlanRow(int index)
{
    if (index < 0 || index >= int(m_model.ListRows().size()))
        return;
    m_model.SelectPlans({m_model.ListRows()[std::size_t(index)].Number});
    SyncFromModel();
}

void TFreqPlanEditor::selectPointRow(int index)
{
    m_model.SelectRows({index});
    SyncFromModel();
}

void TFreqPlanEditor::setBusyCursor(bool busy)
{
    // Assigned, not stacked: one state of the window.
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// ---------------------------------------------------------------- device handlers

void TFreqPlanEditor::InstallDeviceHandlers()
{
    if (!FDevice)
        return;
    FDevice->FRequest.Item = 1;
    FDevice->FItemCount = MaxPlanCount + 1;
    FDevice->OnNeedRequest = RequestHandler{this};
    FDevice->OnJobDone = DoneHandler{this};
    FDevice->OnStatusChanged = StatusHandler{this};
}

void TFreqPlanEditor::installRequestHandler(bool extra)
{
    if (!FDevice)
        return;
    if (extra)
        FDevice->OnNeedRequest = ExtraRequestHandler{this};
    else
        FDevice->OnNeedRequest = RequestHandler{this};
}

bool TFreqPlanEditor::handlerInstalled() const
{
    return FDevice && (holds<RequestHandler>(FDevice->OnNeedRequest, this) ||
                       holds<ExtraRequestHandler>(FDevice->OnNeedRequest, this));
}

void TFreqPlanEditor::OnPlanRequest(TDeviceRequestBlock* block)
{
    m_model.OnPlanRequest(block);
    SyncFromModel();
}

void TFreqPlanEditor::OnExtraPlanRequest(TDeviceRequestBlock* block)
{
    m_model.OnExtraPlanRequest(block);
    SyncFromModel();
}

void TFreqPlanEditor::EndDeviceJob(int)
{
    if (m_model.Closed())
        return;
    m_model.EndDeviceJob();
    SyncFromModel();
}

void TFreqPlanEditor::OnPlanStatus(TDeviceStatus* status)
{
    const QString text = u' ' + status->Text;
    if (MsgPan->text() != text) {
        MsgPan->setText(text);
        MsgPan->repaint();
    }
    CGauge1->setValue(std::clamp(status->Progress, 0, 100));
}

// ---------------------------------------------------------------- showing, painting, closing

void TFreqPlanEditor::FormShow()
{
    // The point list lays out its columns anew.
    PlanView->resize(PlanView->width() - 1, PlanView->height());
    PlanView->resize(PlanView->width() + 1, PlanView->height());
    unsetCursor();
    const bool live = !m_model.Offline();
    Panel5->setText(live ? QString() : TranslateText("Offline mode"));
    for (QToolButton* b : {ToolButton15, ToolButton20, ToolButton16}) {
        for (QAction* a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == b)
                a->setVisible(live);
    }
    m_transferSeparator->setVisible(live);
    SyncFromModel();
}

void TFreqPlanEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFreqPlanEditor::paintEvent(QPaintEvent* event)
{
    if (m_services.PaintBackground) {
        QPainter p(this);
        m_services.PaintBackground(this, p);
        return;
    }
    QDialog::paintEvent(event);
}

void TFreqPlanEditor::done(int result)
{
    if (!m_model.Closed()) {
        // A job in the device thread ends first: a read at the next pass, a
        // write once it is through (it is not broken off half-way). While
        // the window's handler is not served any more (the link was reset),
        // nothing is waited for.
        if (!m_model.RequestClose() && handlerInstalled() && FDevice->IsConnected() && !FDevice->Finished()) {
            m_closeDeferred = true;
            m_closeResult = result;
            setBusyCursor(true);
            return;
        }
        FormClose();
    }
    QDialog::done(m_closeDeferred ? m_closeResult : result);
}

void TFreqPlanEditor::FormClose()
{
    m_model.Close();
    ChannalBuffer.Clear();
    FAddWithoutDialog = false;
    SyncFromModel();
}

bool TFreqPlanEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == PlanListView) {
            ActionPlanRemove->Execute();
            return true;
        }
        if (watched == PlanView) {
            ActionFreqRemoveExecute();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- bookkeeping

void TFreqPlanEditor::FillPlanList()
{
    m_model.FillPlanList();
    SyncFromModel();
}

void TFreqPlanEditor::PlanListViewChange(int number)
{
    m_model.ShowPlan(number);
    m_model.ChangeControl(false);
    SyncFromModel();
}

void TFreqPlanEditor::SetEditedPlan(int number)
{
    m_model.SetEditedPlan(number);
}

void TFreqPlanEditor::ApplyPendingEdits()
{
    m_model.ApplyPendingEdits();
    SyncFromModel();
}

void TFreqPlanEditor::ActionApplyExecute()
{
    m_model.Apply();
    SyncFromModel();
}

void TFreqPlanEditor::RenumberRows()
{
    // The model keeps the rows numbered 1 .. n after every change.
    SyncFromModel();
}

// ---------------------------------------------------------------- plans

bool TFreqPlanEditor::runQuery(TInQueryFrm& dialog)
{
    dialog.Notify = m_services.Notify;
    dialog.Beep = m_services.Beep;
    dialog.PaintBackground = m_services.PaintBackground;
    if (m_services.RunQuery)
        return m_services.RunQuery(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void TFreqPlanEditor::ActionPlanAddExecute()
{
    m_model.ApplyPendingEdits();
    SyncFromModel();
    TInQueryFrm dialog(this, -1, m_model.ListCaptions(), m_model.Limit());
    bool added = false;
    if (runQuery(dialog) && dialog.ComboBox1->currentIndex() >= 0 && !m_model.Busy() && !m_model.Closed()) {
        bool ok = false;
        const int number = dialog.ComboBox1->currentText().toInt(&ok);
        if (ok && number >= 1 && number <= m_model.Limit() && m_model.RowOfPlan(number) < 0) {
            m_model.AddPlan(number, dialog.Edit1->text());
            SyncFromModel();
            FAddWithoutDialog = true;
            ActionFreqAdd->Execute();
            FAddWithoutDialog = false;
            // A plan that got no point is no plan.
            if (m_model.Rows().empty())
                m_model.DropNewPlan(number);
            else
                added = true;
        }
    }
    m_model.ChangeControl(added);
    m_model.ApplyPendingEdits();
    SyncFromModel();
}

void TFreqPlanEditor::ActionPlanEditExecute()
{
    if (m_model.SelectedPlans().empty())
        return;
    const int number = m_model.SelectedPlans().front();
    // A pending edit of another plan is applied before this one begins.
    m_model.ApplyPendingEdits();
    TInQueryFrm dialog(this, number, m_model.ListCaptions(), m_model.Limit());
    dialog.setWindowTitle(TranslateText("Channel plan parameters"));
    dialog.ComboBox1->setEnabled(false);
    dialog.Edit1->setText(planName(number));
    if (runQuery(dialog) && !m_model.Busy() && !m_model.Closed())
        m_model.RenamePlan(number, dialog.Edit1->text());
    SyncFromModel();
}

void TFreqPlanEditor::ActionPlanRemoveExecute()
{
    if (m_model.SelectedPlans().empty())
        return;
    // With a meter the removal is asked for; plans of files only are not.
    if (!m_model.Offline()) {
        const QString text = TranslateText("TFreqPlanEditor::MSG1");
        const bool ok = m_services.AskOkCancel
                            ? m_services.AskOkCancel(this, text, ApplicationTitle)
                            : QMessageBox::question(this, ApplicationTitle, text, QMessageBox::Ok | QMessageBox::Cancel) ==
                                  QMessageBox::Ok;
        if (!ok)
            return;
    }
    const std::vector<int> removed = m_model.RemoveSelectedPlans();
    SyncFromModel();
    if (FOnPlanRemoved)
        for (int n : removed)
            FOnPlanRemoved(n);
}

// ---------------------------------------------------------------- points

bool TFreqPlanEditor::runPointDialog(TAddFreqForm& dialog)
{
    if (m_services.RunPointDialog)
        return m_services.RunPointDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void TFreqPlanEditor::ActionFreqAddExecute()
{
    if (!m_model.PointActionsAllowed())
        return;
    if (FAddWithoutDialog) {
        FAddWithoutDialog = false;
        // A new plan's first point, as the point dialog prepares it; with no
        // channel to propose, the dialog asks for it.
        if (const std::optional<TPlanViewRow> row =
                PlanChannels::FirstPointRow(FreqAndChannTable(), m_model.Rows(), m_model.DecimalSeparator())) {
            m_model.AddPoint(*row);
            SyncFromModel();
            return;
        }
    }
    const int shown = m_model.ShownPlan();
    const std::vector<int>& selected = m_model.SelectedRows();
    const int rowIndex = selected.empty() ? -1 : selected.front();
    TAddFreqForm dialog(this, &m_model.Rows(), FreqAndChannTable(), m_model.DecimalSeparator(), m_services);
    dialog.TypeComboBox->setCurrentIndex(0);
    dialog.FillChannelList(rowIndex, false);
    dialog.PrepareAdd(rowIndex >= 0 ? &m_model.Rows()[std::size_t(rowIndex)] : nullptr);
    EditedPointFreq = 0;
    if (!runPointDialog(dialog) || m_model.Busy() || m_model.Closed() || m_model.ShownPlan() != shown)
        return;
    TPlanViewRow row;
    row.Cells = AddFreq::FillPlanRow(dialog.Values(), FreqAndChannTable(), m_model.DecimalSeparator());
    m_model.AddPoint(std::move(row));
    SyncFromModel();
}

void TFreqPlanEditor::ActionEditFreqExecute()
{
    if (!m_model.PointActionsAllowed() || m_model.SelectedRows().empty())
        return;
    const int shown = m_model.ShownPlan();
    const int rowIndex = m_model.SelectedRows().front();
    const TPlanViewRow edited = m_model.Rows()[std::size_t(rowIndex)];
    TAddFreqForm dialog(this, &m_model.Rows(), FreqAndChannTable(), m_model.DecimalSeparator(), m_services);
    dialog.PrepareEdit(edited, rowIndex);
    EditedPointFreq = PlanRebuild::ParseNumber(edited.Cells[PlanView::colFreq], m_model.DecimalSeparator()).value_or(0);
    const bool ok = runPointDialog(dialog);
    EditedPointFreq = 0;
    if (!ok || m_model.Busy() || m_model.Closed() || m_model.ShownPlan() != shown ||
        rowIndex >= int(m_model.Rows().size()))
        return;
    TPlanViewRow row = edited;
    row.Cells = AddFreq::FillPlanRow(dialog.Values(), FreqAndChannTable(), m_model.DecimalSeparator());
    row.Cells[PlanView::colName] = dialog.NaimenEdit->text();
    row.Cells[PlanView::colNo] = dialog.ChanCombo->currentText();
    m_model.ReplacePoint(rowIndex, row);
    SyncFromModel();
}

void TFreqPlanEditor::ActionFreqRemoveExecute()
{
    if (!m_model.PointActionsAllowed() || m_model.SelectedRows().empty())
        return;
    const QString refusal = m_model.RemoveSelectedPoints();
    SyncFromModel();
    if (!refusal.isEmpty())
        notify(refusal);
}

void TFreqPlanEditor::ActionCopyChannelsExecute()
{
    if (m_model.CopyRows(ChannalBuffer) == PlanPaste::CopyResult::TooMany)
        notify(TranslateText("Not more than 112 rows can be copied at once."));
    UpdateActions();
}

void TFreqPlanEditor::ActionPasteChannelExecute()
{
    if (ChannalBuffer.Count() <= 0 || !m_model.PointActionsAllowed())
        return;
    if (!m_model.PasteFits(ChannalBuffer)) {
        notify(QStringLiteral("Not enough space for insertion of channels."));
        return;
    }
    const PlanPaste::AskReplace ask = [this](const PlanView::Cells& copied, const TPlanViewRow& existing) {
        TReplaceChan dialog(this, copied, existing, m_services.PaintBackground);
        if (m_services.RunReplace)
            return m_services.RunReplace(dialog);
        dialog.exec();
        return dialog.Answer();
    };
    m_model.PasteRows(ChannalBuffer, ask);
    SyncFromModel();
}

void TFreqPlanEditor::ActionSelectAllExecute()
{
    if (!m_model.SelectedRows().empty() && m_model.PointActionsAllowed()) {
        std::vector<int> all(m_model.Rows().size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        m_model.SelectRows(all);
    } else if (!m_model.Busy()) {
        std::vector<int> all;
        for (const TPlanListRow& r : m_model.ListRows())
            all.push_back(r.Number);
        m_model.SelectPlans(all);
    }
    SyncFromModel();
}

// ---------------------------------------------------------------- transfer

void TFreqPlanEditor::ActionRefreshExecute()
{
    m_model.StartRefresh();
    SyncFromModel();
}

void TFreqPlanEditor::ToolButton15Click()
{
    m_model.StartWrite();
    SyncFromModel();
}

void TFreqPlanEditor::ToolButton16Click()
{
    m_model.Cancel();
    SyncFromModel();
}

// ---------------------------------------------------------------- messages

void TFreqPlanEditor::showError(const QString& text)
{
    if (m_services.ShowError) {
        m_services.ShowError(this, text);
        return;
    }
    QApplication::beep();
    QMessageBox::critical(this, ApplicationTitle, text);
}

void TFreqPlanEditor::notify(const QString& text)
{
    if (m_services.Notify) {
        m_services.Notify(this, text);
        return;
    }
    QMessageBox::information(this, ApplicationTitle, text);
}

std::optional<TFreqPlanFileChoice> TFreqPlanEditor::chooseFile(const TFreqPlanFileRequest& request)
{
    if (!m_services.ChooseFile)
        return std::nullopt;
    return m_services.ChooseFile(this, request);
}
