// The plan manager's controls: the plan list, the point list and their
// tool bars, the transfer panel, and the actions with their update rules.
#include "plans/FreqPlans.h"

#include "plans/PlanListDrawing.h"
#include "platform/ActionList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Widths in pixels for columns 0 to 15 of the point list. buildControls() reads this table from
// index 0 up to and including kCellCount, so a column added to the point list needs an entry here
// too, or the loop reads past the end.
constexpr int kDefaultWidths[] = {56, 56, 70, 95, 40, 90, 95, 100, 90, 75, 120, 80, 85, 90, 85, 85};

// Makes the coloured heading strip above each of the two lists. The parent widget owns the label;
// the caller puts it into a layout and may change its text later.
QLabel* titlePanel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // A label does not paint its own background by default, so without this the Window colour set
    // below would not show.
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

// Sets up what both lists have in common: flat rows without a tree, whole-row selection of several
// rows, and no editing in place. Columns, header and delegate differ, so the caller adds them.
QTreeWidget* list(QWidget* parent, const char* name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    // The view takes the height of one row for all of them, which keeps long lists quick. A
    // delegate that gave rows different heights would be drawn wrongly.
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The First, Previous, Next and Last actions count rows in the model's order. Sorting in the
    // view would make a row index mean a different plan or point.
    t->setSortingEnabled(false);
    // Makes the list emit customContextMenuRequested instead of handling the right click itself;
    // buildActions() connects that signal to the popup menus.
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

// ---------------------------------------------------------------- building

void TFreqPlanEditor::buildControls()
{
    // The controls are built from the outside in: the splitter with its two panes, then the status
    // line. buildActions() fills the tool bars and uses the lists made here, so it has to run
    // afterwards.
    setMinimumSize(720, 420);
    resize(1180, 620);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Keeps the user from dragging either pane down to nothing.
    Splitter1->setChildrenCollapsible(false);
    // The splitter takes all spare height; the status line, added at the end without a stretch,
    // keeps its natural height.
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
    // A view does not take ownership of its delegate, so the list is passed as parent and deletes
    // it.
    PlanListView->setItemDelegate(new TPlanListDelegate(PlanListView));
    PlanListView->header()->setStretchLastSection(false);
    PlanListView->header()->setSectionsClickable(false);
    // The name column takes the width the two fixed columns leave. In a pane of 270 pixels that is
    // 270 - 40 - 77 = 153, less the frame and a scroll bar. The column must already exist when its
    // mode is set, so the column count comes first.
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
    // An explicit hide lasts when the window is shown, so the total stays out of sight although
    // the label and its value exist. The total under the point list is treated the same way.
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
    // This title has no text yet and would come out lower than its neighbour. Taking the height of
    // Panel3, which already has its bold font and margins, keeps the two headings level.
    Panel6->setMinimumHeight(Panel3->sizeHint().height());
    right->addWidget(Panel6);
    ToolBar2 = new QToolBar(Panel2);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(18, 18));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    right->addWidget(ToolBar2);
    PlanView = list(Panel2, "PlanView");
    // The header is replaced before captions, stretch and widths are set, because those settings
    // belong to the header object and would be lost with the old one. The view takes ownership of
    // the new header.
    PlanView->setHeader(new TWrapHeader(PlanView));
    // Before "::" the compiler looks only for scopes and types, so PlanView::kCellCount means the
    // scope of that name, while "PlanView->" is the member pointer to the list. The extra column
    // makes the valid indices 0 to kCellCount.
    PlanView->setColumnCount(PlanView::kCellCount + 1);
    QStringList captions;
    for (const char* c : PlanView::ColumnCaptions())
        captions << QString::fromUtf8(c);
    PlanView->setHeaderLabels(captions);
    PlanView->setItemDelegate(new TPlanViewDelegate(PlanView));
    PlanView->header()->setStretchLastSection(false);
    // The default widths add up to 1312 pixels, more than the 900 asked for this pane, so sideways
    // scrolling is normal here. Scrolling by pixel avoids jumps of a whole column.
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
    // Fixes the order in the splitter: plan list at index 0, point list at index 1. The stretch
    // factors and sizes below go by these indices.
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    // When the window is resized, the point list gains or loses the width and the plan list keeps
    // its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({270, 900});

    StatusPanel = new QWidget(this);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    auto* status = new QHBoxLayout(StatusPanel);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(3);
    // OnPlanStatus() writes the device's status text here. The label takes the spare width of the
    // status line, beside the fixed progress bar.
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
    // The same range to which OnPlanStatus() clamps the progress, so the value can be read as a
    // percentage.
    CGauge1->setRange(0, 100);
    // A new progress bar starts in a reset state below its minimum and shows no text; setting 0
    // gives it a real value.
    CGauge1->setValue(0);
    CGauge1->setTextVisible(true);
    CGauge1->setFixedWidth(160);
    p4->addWidget(CGauge1);
    status->addWidget(Panel4);
    // FormShow() puts the offline notice here and empties the label when the link is live. The
    // minimum width keeps its place in the status line while it is empty.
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

    // These closures use the window's members. The lists are child widgets and are destroyed after
    // those members, which is why the destructor disconnects both lists first.
    connect(PlanListView, &QTreeWidget::itemSelectionChanged, this, [this] { planSelectionChanged(); });
    connect(PlanView, &QTreeWidget::itemSelectionChanged, this, [this] { pointSelectionChanged(); });
    // The action does not exist yet at this point. The closure captures the window and reads the
    // pointer only on a double click, when buildActions() has long run.
    connect(PlanListView, &QTreeWidget::itemDoubleClicked, this, [this] { ActionPlanEdit->Execute(); });
    connect(PlanView, &QTreeWidget::itemDoubleClicked, this, [this] { ActionEditFreq->Execute(); });
    // eventFilter() catches the Delete key in both lists and removes plans or points depending on
    // which list had the key, so the lists themselves never see it.
    PlanListView->installEventFilter(this);
    PlanView->installEventFilter(this);
}

void TFreqPlanEditor::buildActions()
{
    // Made first, because the helper below creates every action through it.
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    // Creates one action and wires it up. A null hint repeats the caption, as for "Delete plan". A
    // null run leaves OnExecute for the caller to assign, which the navigation actions need since
    // their handlers take a row. An empty enabled gives the action no update rule.
    const auto act = [this](const char* name, const char* caption, const char* hint, void (TFreqPlanEditor::*run)(),
                            std::function<bool()> enabled) {
        TAction* a = ActionList1->add(QString::fromLatin1(name), QString::fromUtf8(caption));
        const QString h = QString::fromUtf8(hint ? hint : caption);
        a->setToolTip(h);
        a->setStatusTip(h);
        if (run)
            a->OnExecute = [this, run](TAction*) { (this->*run)(); };
        // The rule is copied into the action and runs long after this method has returned. The
        // rules below therefore capture each other by value; a captured reference to a local
        // closure would dangle.
        if (enabled)
            a->OnUpdate = [enabled](TAction* self) { self->setEnabled(enabled()); };
        // Adding the action to the window itself makes its shortcut work there even if no tool bar
        // or menu holds it, as with ActionSelectAll.
        addAction(a);
        return a;
    };
    // The base condition for work on plans: no job under way and the model not closed. Most plan
    // rules below build on it.
    const auto idle = [this] { return !m_model.Busy() && !m_model.Closed(); };
    // The row of the first selected plan, or -1 without a selection. The selection holds plan
    // numbers, not positions, so RowOfPlan() translates: a plan numbered 7 may well stand in row
    // 2.
    const auto planRow = [this] {
        return m_model.SelectedPlans().empty() ? -1 : m_model.RowOfPlan(m_model.SelectedPlans().front());
    };
    // The selected points are already kept as row indices, so no translation is needed here; -1
    // again means no selection.
    const auto pointRow = [this] {
        return m_model.SelectedRows().empty() ? -1 : m_model.SelectedRows().front();
    };
    const auto planSelected = [this, idle] { return idle() && !m_model.SelectedPlans().empty(); };
    const auto points = [this] { return m_model.PointActionsAllowed(); };
    const auto pointSelected = [this, points] { return points() && !m_model.SelectedRows().empty(); };
    // With a limit of 10, nine plans still allow adding or loading and ten do not. The rule only
    // promises room for one more plan, not for every file chosen in a multiple load.
    const auto roomForPlans = [this, idle] { return idle() && int(m_model.ListRows().size()) < m_model.Limit(); };

    // The test "> 0" excludes both the first row and the -1 of an empty selection.
    ActionPlanFirst = act("ActionPlanFirst", "First", "To first plan", nullptr, [idle, planRow] { return idle() && planRow() > 0; });
    ActionPlanFirst->OnExecute = [this](TAction*) { selectPlanRow(0); };
    ActionPlanPrior = act("ActionPlanPrior", "Previous", "On the previous plan", nullptr,
                          [idle, planRow] { return idle() && planRow() > 0; });
    // The row is worked out when the action runs, not when it is built. The rule guarantees a row
    // of at least 1, so the index passed on is not negative.
    ActionPlanPrior->OnExecute = [this, planRow](TAction*) { selectPlanRow(planRow() - 1); };
    // With five plans, row 3 passes (3 < 4) and row 4 does not. The test for 0 or more is needed
    // because -1, no selection, would also be less than 4.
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
    // Adding stops once the plan holds kMaxPoints points.
    ActionFreqAdd = act("ActionFreqAdd", "Add...", "Adding frequency point", &TFreqPlanEditor::ActionFreqAddExecute,
                        [this, points] { return points() && m_model.Rows().size() < std::size_t(TNotebookFreqPlan010::kMaxPoints); });
    ActionEditFreq = act("ActionEditFreq", "Edit...", "Editing properties of the frequency point",
                         &TFreqPlanEditor::ActionEditFreqExecute, pointSelected);
    // Needs a selected point and more than one point in the plan, so the action is disabled on a
    // plan's only point. It counts the plan's points, not the selected ones.
    ActionFreqRemove = act("ActionFreqRemove", "Delete...", "Deleting frequency point",
                           &TFreqPlanEditor::ActionFreqRemoveExecute,
                           [this, pointSelected] { return pointSelected() && m_model.Rows().size() > 1; });
    // With the widget context the shortcut does not fire while a child such as the plan list has
    // the focus. Otherwise Delete there could remove points instead of plans; eventFilter() sorts
    // out the key for both lists.
    ActionFreqRemove->setShortcut(QKeySequence(Qt::Key_Delete));
    ActionFreqRemove->setShortcutContext(Qt::WidgetShortcut);
    ActionCopyChannels = act("ActionCopyChannels", "Copy", "", &TFreqPlanEditor::ActionCopyChannelsExecute,
                             [this, pointSelected] { return pointSelected() && ToolBar2->isEnabled(); });
    ActionCopyChannels->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    // Needs something in ChannalBuffer, which FormClose() empties, so copied points do not outlast
    // the window's closing.
    ActionPasteChannel = act("ActionPasteChannel", "Paste", "", &TFreqPlanEditor::ActionPasteChannelExecute,
                             [this, points] { return points() && ChannalBuffer.Count() > 0 && ToolBar2->isEnabled(); });
    ActionPasteChannel->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    ActionSelectAll = act("ActionSelectAll", "Select All", "", &TFreqPlanEditor::ActionSelectAllExecute, nullptr);
    ActionSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Has no update rule, and it runs ActionApplyExecute(), whereas the "Apply changes" button and
    // menu items below call ToolButton15Click(). Keep the two paths apart when changing either.
    ActionApply = act("ActionApply", "Apply changes", nullptr, &TFreqPlanEditor::ActionApplyExecute, nullptr);
    // Available only with a live link, no job running and a transfer state that allows cancelling.
    ActionCancel = act("ActionCancel", "Cancel changes", nullptr, &TFreqPlanEditor::ToolButton16Click,
                       [this, idle] { return idle() && !m_model.Offline() && m_model.Transfer().Cancel; });
    ActionShowReport = act("ActionShowReport", "Preview and printing...", nullptr,
                           &TFreqPlanEditor::ActionShowReportExecute, planSelected);
    ActionShowReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionRefresh = act("ActionRefresh", "Refresh the list of plans", nullptr, &TFreqPlanEditor::ActionRefreshExecute,
                        [this] { return m_model.RefreshAllowed(); });

    // The tool bars show icons only, so each action placed on one gets an icon here. The
    // navigation actions are on neither bar and have none.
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

    // Puts an action on a bar and names the button the bar makes for it. That button follows the
    // action's icon, hint and enabled state by itself.
    const auto named = [](QToolBar* bar, QAction* a, const char* name) {
        bar->addAction(a);
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (b)
            b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // Makes a button with no action of the window behind it, so its enabled state must be set on
    // the button. The bar wraps it in an action of its own, and visibility has to go through that
    // one, as FormShow() does with widgetForAction().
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
    // Kept in a member because FormShow() hides it offline together with the apply, refresh and
    // cancel buttons.
    m_transferSeparator = ToolBar1->addSeparator();
    ToolButton15 = button(ToolBar1, "ToolButton15", "Apply changes", QStyle::SP_DialogApplyButton);
    // Starts disabled, like the two "Apply changes" menu items below; none of the three has an
    // update rule.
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

    // The menus take the same action objects as the tool bars, so a change of state shows in both
    // places at once.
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
    // The apply and cancel entries are plain actions, separate for each menu, so MenuItem5 and
    // ActionApply1 have to be enabled individually.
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
    // These go through ActionCancel, whose handler is ToolButton16Click(), the method the cancel
    // button calls directly.
    for (QAction* a : {MenuItem6, ActionCancel1})
        connect(a, &QAction::triggered, this, [this] { ActionCancel->Execute(); });
    ActionList1->watchMenu(PlanPopupMenu1);
    ActionList1->watchMenu(FreqPopupMenu);

    // A scroll area reports the position relative to its viewport. Mapping it from the list itself
    // would put the menu too high by the height of the header. popup() returns at once and does
    // not block the caller.
    connect(PlanListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PlanPopupMenu1->popup(PlanListView->viewport()->mapToGlobal(at)); });
    connect(PlanView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FreqPopupMenu->popup(PlanView->viewport()->mapToGlobal(at)); });
}
