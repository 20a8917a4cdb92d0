/*
 * Edits one TV system record, FTvSys, through two header fields and a channel list, and exchanges
 * it with the device or a file. The record holds the data: the list is refilled from it after
 * channels change, and rows are mapped back to channels through TvSysEdit::ListRows. For a
 * transfer the editor puts its own handlers into the device's two slots, m_transfer decides what a
 * request is answered with and what an end means, and a timer follows a write. Sending, saving and
 * reporting first have to pass the header and channel checks. A lost link closes the editor
 * together with its open dialogs, and ShowModal reports it afterwards.
 */
#include "plans/TVSytemForm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ScreenCursor.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "plans/PlanRebuild.h"
#include "plans/TChanUnit.h"
#include "plans/TvSystemFile.h"
#include "plans/TypedKey.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kTimerMs = 60;

// The editor's handlers in the device's slots. Named types, so that the
// editor can tell its own handlers from those of the main window when it
// goes (std::function::target).
struct RequestHandler {
    TTVSySEd* ed;
    void operator()(TDeviceRequestBlock* b) const { ed->OnTvSysRequest(b); }
};
struct DoneHandler {
    TTVSySEd* ed;
    void operator()(int item) const { ed->OnTvSysDone(item); }
};

template <class Handler, class Slot>
bool holds(const Slot& slot, const TTVSySEd* ed)
{
    // target() gives a pointer only when the slot stores exactly this type. An empty slot, another
    // kind of handler and the handler of another editor therefore all count as not held.
    const Handler* h = slot.template target<Handler>();
    return h && h->ed == ed;
}

QChar sep()
{
    return TextFormat::SystemDecimalSeparator();
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QWidget* panel(QWidget* parent, const char* name)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

// A plain sign for the actions the style has no picture of.
QIcon signIcon(bool plus, const QColor& colour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect(2, 7, 12, 3), colour);
    if (plus)
        p.fillRect(QRect(7, 2, 3, 12), colour);
    return QIcon(pm);
}

// The rows of the channel list, drawn as the editor draws them: the
// frequency right-aligned a little past the middle of its column, the other
// columns right-aligned half a margin from their right edge (the margin being
// what is left of the column beside the text "33").
class ChannelRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->save();
        // The base class does not paint here, so background, text and grid all come from this
        // method. The Active colour group keeps the selected row in its full colour when the
        // window is inactive or the list is disabled during a write.
        p->fillRect(option.rect, selected ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Base));
        p->setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text));
        const int w = option.fontMetrics.horizontalAdvance(QStringLiteral("33"));
        // With "33" 14 pixels wide, a first column of 90 gives h = (90 - 14) / 2 = 38, and its
        // text ends 14 + 38 = 52 pixels from the left. In a column of 140, h is 63 and the text
        // ends 63 pixels before the right edge.
        const int h = (option.rect.width() - w) / 2;
        const QString text = index.data(Qt::DisplayRole).toString().trimmed();
        QRect r = option.rect;
        if (index.column() == 0)
            r.setRight(option.rect.left() + w + h);
        else
            r.setRight(option.rect.right() - h);
        p->drawText(r, int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine), text);
        // The grid lines.
        p->setPen(pal.color(QPalette::Mid));
        // Each cell draws only its bottom and right edges, so neighbouring cells do not double a
        // line.
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        p->drawLine(option.rect.topRight(), option.rect.bottomRight());
        p->restore();
    }
};

QString tvsFilter()
{
    return TranslateText("TV systems files (*.tvs)|*.tvs");
}

} // namespace

// ---------------------------------------------------------------- construction

TTVSySEd::TTVSySEd(QWidget* owner, TRQDeviceInterface* device, TTvWindowServices services)
    : QDialog(owner)
    , FDevice(device)
    , m_services(std::move(services))
    , m_transfer(LinkAlive.load())
{
    setObjectName(QStringLiteral("TVSySEd"));
    setWindowTitle(QStringLiteral("TV system editor"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The order is fixed: buildActions fills the tool bar that buildControls creates, and
    // FormCreate translates, measures and fills what both have made.
    buildControls();
    buildActions();
    FormCreate();
}

TTVSySEd::~TTVSySEd()
{
    Timer1->stop();
    NameEdit->removeEventFilter(this);
    ShiftEdit->removeEventFilter(this);
    // An editor that goes while its handlers are still installed leaves the
    // slots empty rather than pointing at nothing; the main window's own
    // handlers are left alone.
    if (FDevice) {
        if (holds<RequestHandler>(FDevice->OnNeedRequest, this))
            FDevice->OnNeedRequest = nullptr;
        if (holds<DoneHandler>(FDevice->OnJobDone, this))
            FDevice->OnJobDone = nullptr;
    }
    // The hourglass of a transfer still running would otherwise stay on after the editor has gone.
    SetScreenCursor(TScreenCursor::Default);
}

void TTVSySEd::buildControls()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);

    Panel1 = panel(this, "Panel1");
    auto* h1 = new QHBoxLayout(Panel1);
    h1->setContentsMargins(2, 2, 2, 2);
    Label4 = label(Panel1, "Label4", "TV system:");
    NameEdit = new QLineEdit(Panel1);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(int(TTvSysInfo::kNameMaxChars));
    NameEdit->setProperty("tarvelNoTranslate", true);
    h1->addWidget(Label4);
    h1->addWidget(NameEdit, 1);
    v->addWidget(Panel1);

    Panel6 = panel(this, "Panel6");
    auto* h6 = new QHBoxLayout(Panel6);
    h6->setContentsMargins(2, 2, 2, 2);
    Label3 = label(Panel6, "Label3", "Audio carrier, MHz:");
    ShiftEdit = new QLineEdit(Panel6);
    ShiftEdit->setObjectName(QStringLiteral("ShiftEdit"));
    ShiftEdit->setProperty("tarvelNoTranslate", true);
    ShiftEdit->setFixedWidth(ShiftEdit->fontMetrics().horizontalAdvance(QStringLiteral("000.0000")) + 16);
    h6->addWidget(Label3);
    h6->addWidget(ShiftEdit);
    h6->addStretch(1);
    v->addWidget(Panel6);

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    v->addWidget(ToolBar2);

    FreqView = new QTreeWidget(this);
    FreqView->setObjectName(QStringLiteral("FreqView"));
    FreqView->setColumnCount(3);
    FreqView->setHeaderLabels({QStringLiteral("F signal, MHz"), QStringLiteral("Channel width, MHz"),
                               QStringLiteral("Name")});
    FreqView->setRootIsDecorated(false);
    FreqView->setUniformRowHeights(true);
    FreqView->setItemsExpandable(false);
    FreqView->setSelectionMode(QAbstractItemView::SingleSelection);
    FreqView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FreqView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FreqView->setSortingEnabled(false);
    FreqView->setAllColumnsShowFocus(true);
    FreqView->header()->setSectionsClickable(false);
    FreqView->header()->setSectionsMovable(false);
    FreqView->header()->setStretchLastSection(true);
    FreqView->setColumnWidth(0, 90);
    FreqView->setColumnWidth(1, 140);
    FreqView->setItemDelegate(new ChannelRowDelegate(FreqView));
    connect(FreqView, &QTreeWidget::itemDoubleClicked, this, [this] { ActionEditChan->Execute(); });
    // Several actions depend on the selected row, so each change of the selection sets them anew.
    connect(FreqView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
    v->addWidget(FreqView, 1);

    Panel8 = panel(this, "Panel8");
    auto* h8 = new QHBoxLayout(Panel8);
    h8->setContentsMargins(4, 2, 4, 2);
    Label2 = label(Panel8, "Label2", "Total channels:");
    NumFreqs = label(Panel8, "NumFreqs", "0");
    NumFreqs->setProperty("tarvelNoTranslate", true);
    OfflineLabel = label(Panel8, "OfflineLabel", "Offline mode");
    QFont bold = OfflineLabel->font();
    bold.setBold(true);
    OfflineLabel->setFont(bold);
    QPalette red = OfflineLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    OfflineLabel->setPalette(red);
    OfflineLabel->hide();
    h8->addWidget(Label2);
    h8->addWidget(NumFreqs);
    h8->addStretch(1);
    h8->addWidget(OfflineLabel);
    v->addWidget(Panel8);

    // The box in the middle of the list while a write runs.
    auto* box = new QFrame(this);
    // The box belongs to no layout, because it has to lie over the list; FormShow gives it its
    // size and place.
    box->setObjectName(QStringLiteral("Panel3"));
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Raised);
    box->setAutoFillBackground(true);
    Panel3 = box;
    auto* v3 = new QVBoxLayout(Panel3);
    v3->setContentsMargins(12, 8, 12, 10);
    Label1 = label(Panel3, "Label1", "Saving to device...");
    Label1->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(Panel3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar uses the range of m_transfer, so Progress() can be set as its value without scaling.
    ProgressBar1->setRange(0, TvSysEdit::Transfer::kProgressMax);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    v3->addWidget(Label1);
    v3->addWidget(ProgressBar1);
    Panel3->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    NameEdit->installEventFilter(this);
    ShiftEdit->installEventFilter(this);
}

void TTVSySEd::buildActions()
{
    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    QStyle* st = style();
    struct Def {
        // The address of the member that receives the action, so that one loop can create all of
        // them and store each in its own field.
        TAction** action;
        const char* name;
        const char* caption;
        const char* hint;
        QIcon icon;
        void (TTVSySEd::*execute)();
    };
    // The order of the entries is the order of the buttons. ActionShowReport has to stay last,
    // because UpdateActions takes it as the sign that all the others exist.
    const Def defs[] = {
        {&ActionFirstChan, "ActionFirstChan", "First", "To first channel", st->standardIcon(QStyle::SP_MediaSkipBackward),
         &TTVSySEd::ActionFirstChanExecute},
        {&ActionPrevChan, "ActionPrevChan", "Previous", "To previous channel",
         st->standardIcon(QStyle::SP_MediaSeekBackward), &TTVSySEd::ActionPrevChanExecute},
        {&ActionNextChan, "ActionNextChan", "Next", "To next channel", st->standardIcon(QStyle::SP_MediaSeekForward),
         &TTVSySEd::ActionNextChanExecute},
        {&ActionLastChan, "ActionLastChan", "Last", "To last channel", st->standardIcon(QStyle::SP_MediaSkipForward),
         &TTVSySEd::ActionLastChanExecute},
        {&ActionAddChan, "ActionAddChan", "Add new channel", "Add new channel", signIcon(true, QColor(0, 128, 0)),
         &TTVSySEd::ActionAddChanExecute},
        {&ActionDelChan, "ActionDelChan", "Delete plan", "Delete channel", signIcon(false, QColor(192, 0, 0)),
         &TTVSySEd::ActionDelChanExecute},
        {&ActionEditChan, "ActionEditChan", "Edit", "Editing properties of the channel",
         st->standardIcon(QStyle::SP_FileDialogDetailedView), &TTVSySEd::ActionEditChanExecute},
        {&ActionNew, "ActionNew", "ActionNew", "Create new TV system", st->standardIcon(QStyle::SP_FileIcon),
         &TTVSySEd::ActionNewExecute},
        {&ActionSaveToDevice, "ActionSaveToDevice", "Sending to device...", "Send to device",
         st->standardIcon(QStyle::SP_ArrowUp), &TTVSySEd::ActionSaveToDeviceExecute},
        {&ActionLoadFromDevice, "ActionLoadFromDevice", "Load from device", "Load from device",
         st->standardIcon(QStyle::SP_ArrowDown), &TTVSySEd::ActionLoadFromDeviceExecute},
        {&ActionLoadTVSys, "ActionLoadTVSys", "Load from file", "Load TV system from file",
         st->standardIcon(QStyle::SP_DialogOpenButton), &TTVSySEd::ActionLoadTVSysExecute},
        {&ActionSaveTVsys, "ActionSaveTVsys", "Save to file", "Save TV system to file",
         st->standardIcon(QStyle::SP_DialogSaveButton), &TTVSySEd::ActionSaveTVsysExecute},
        {&ActionShowReport, "ActionShowReport", "Preview and printing...", "Preview and printing...",
         st->standardIcon(QStyle::SP_FileDialogContentsView), &TTVSySEd::ActionShowReportExecute},
    };
    for (const Def& d : defs) {
        TAction* a = ActionList1->add(QString::fromLatin1(d.name), QString::fromUtf8(d.caption));
        a->setToolTip(QString::fromUtf8(d.hint));
        a->setIcon(d.icon);
        // The table ends with this function while the handlers live on, so the lambda captures a
        // copy of the method pointer and not the entry.
        const auto execute = d.execute;
        a->OnExecute = [this, execute](TAction*) { (this->*execute)(); };
        a->OnUpdate = [this](TAction*) { UpdateActions(); };
        *d.action = a;
        ToolBar2->addAction(a);
        // The members are compared after this entry's own has been set. Those of later entries are
        // still null and cannot match, so a separator follows exactly these three buttons.
        if (a == ActionLastChan || a == ActionEditChan || a == ActionLoadFromDevice)
            ToolBar2->addSeparator();
    }
    ActionShowReport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionShowReport->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionShowReport);
}

void TTVSySEd::FormCreate()
{
    // Translation comes first, because the column widths below are measured from the translated
    // captions.
    TvWindow::Translate(m_services, this);
    // The columns are 90 and 140 pixels wide, wider where a translated
    // caption needs more.
    const QFontMetrics header = FreqView->header()->fontMetrics();
    // A caption 150 pixels wide makes the second column 150 + 16 = 166 wide; one of 100 needs only
    // 116, so the column keeps its 140.
    const int widths[] = {90, 140};
    for (int col = 0; col < 2; ++col)
        FreqView->setColumnWidth(col, std::max(widths[col], header.horizontalAdvance(FreqView->headerItem()->text(col)) + 16));
    FillChannelList();
    showHeaderFields();
    resize(440, 520);
    setFixedSize(size());
    UpdateActions();
}

// ---------------------------------------------------------------- showing and closing

void TTVSySEd::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TTVSySEd::FormShow()
{
    SetScreenCursor(TScreenCursor::Default);
    const bool offline = !LinkAlive.load();
    // Whether the link was there when the editor was shown is remembered in m_transfer.
    // Timer1Timer uses it later to decide whether a write that cannot end closes the editor.
    m_transfer.SetOffline(offline);
    OfflineLabel->setVisible(offline);
    // The progress box in the middle of the list.
    Panel3->adjustSize();
    // The list has its final geometry only after the layout has run, so the box is placed here and
    // not in FormCreate. Over a list 432 pixels wide it becomes 288 wide, unless its own contents
    // need more.
    const QRect list = FreqView->geometry();
    const int width = std::max(Panel3->sizeHint().width(), list.width() * 2 / 3);
    Panel3->resize(width, Panel3->sizeHint().height());
    Panel3->move(list.center() - QPoint(Panel3->width() / 2, Panel3->height() / 2));
    Panel3->raise();
    UpdateActions();
}

int TTVSySEd::ShowModal()
{
    const int result = exec();
    // The notice waits until exec() has returned. The editor is hidden by then, so the message
    // belongs to the parent window.
    if (m_lostLink)
        TvWindow::Notify(m_services, parentWidget(), TranslateText("Connect loss TV system"));
    return result;
}

void TTVSySEd::paintEvent(QPaintEvent*)
{
    TvWindow::PaintBackground(m_services, this);
}

bool TTVSySEd::closeAllowed()
{
    // Each path returns true: a running write delays the closing but does not forbid it. A second
    // attempt to close during the wait finds m_closing set and goes through without starting
    // another wait.
    if (!m_transfer.Writing() || !LinkAlive.load() || m_closing)
        return true;
    // A write runs: the window closes once it has ended, the link has gone,
    // or nothing can report its end any more.
    m_closing = true;
    SetScreenCursor(TScreenCursor::Hourglass);
    // The end of the write changes m_transfer through OnTvSysDone, so the condition asks for the
    // state anew each time. Without writeCanEnd() the wait would have no end once the handler is
    // out of its slot or the device thread has finished.
    PumpedWait([this] { return !m_transfer.Writing() || !LinkAlive.load() || !writeCanEnd(); }, -1);
    SetScreenCursor(TScreenCursor::Default);
    m_closing = false;
    return true;
}

// Escape and the window's close button both arrive here through QDialog. closeForLostLink calls
// done() instead and so does not wait for a write.
void TTVSySEd::reject()
{
    if (closeAllowed())
        QDialog::reject();
}

// ---------------------------------------------------------------- hand-over

void TTVSySEd::InstallDeviceHandlers()
{
    if (!FDevice)
        return;
    // The handlers found in the slots are overwritten and not remembered, so the editor cannot put
    // them back itself.
    FDevice->OnJobDone = DoneHandler{this};
    FDevice->OnNeedRequest = RequestHandler{this};
}

void TTVSySEd::OnTvSysRequest(TDeviceRequestBlock* block)
{
    // The answer says separately whether the block gets a request code, whether the editor's
    // handler leaves the slot and whether the link counts as lost. Several of these can apply to
    // one call.
    const TvSysEdit::Transfer::RequestAnswer a = m_transfer.OnRequest(LinkAlive.load());
    if (a.setCode && block)
        block->Code = a.code;
    // The slot is emptied only while it holds this editor's handler, so one installed by somebody
    // else in the meantime stays.
    if (a.unhook && FDevice && holds<RequestHandler>(FDevice->OnNeedRequest, this))
        FDevice->OnNeedRequest = nullptr;
    if (!LinkAlive.load())
        SetScreenCursor(TScreenCursor::Default);
    if (a.lost)
        closeForLostLink();
    UpdateActions();
}

void TTVSySEd::closeForLostLink()
{
    // Set before the dialogs are rejected: runChannelDialog reads the flag when its dialog returns
    // and then drops the edit. ShowModal reads it too, for its notice.
    m_lostLink = true;
    Timer1->stop();
    Panel3->hide();
    if (FGiveBackInstrument)
        FGiveBackInstrument();
    // Dialogs the user has open over the editor go with it.
    for (QDialog* d : findChildren<QDialog*>()) {
        // findChildren also returns dialogs that are not open, and those need no answer.
        if (d->isVisible())
            d->reject();
    }
    // Ends the modal loop once this call has returned to it.
    done(QDialog::Rejected);
}

void TTVSySEd::OnTvSysDone(int)
{
    const int code = FDevice ? FDevice->FRequest.Code.load() : drIdle;
    // The slot reports only that a job ended; m_transfer tells from its own state and the request
    // code whether that was the editor's read or write. An ignored end leaves record and list as
    // they are.
    switch (m_transfer.OnDone(FDevice != nullptr, LinkAlive.load(), code)) {
    case TvSysEdit::Transfer::Done::ReadEnded:
        // The device's copy replaces the whole edited record, including changes that were neither
        // sent nor saved.
        ShowTvSystem(FDevice->TvSystemCopy());
        break;
    case TvSysEdit::Transfer::Done::WriteEnded:
        writeFinished();
        break;
    case TvSysEdit::Transfer::Done::Ignored:
        break;
    }
    SetScreenCursor(TScreenCursor::Default);
    UpdateActions();
}

bool TTVSySEd::writeCanEnd() const
{
    // Without this handler in the slot the end of a write would be reported to somebody else or to
    // nobody, and m_transfer would stay in its writing state.
    if (!FDevice || !holds<DoneHandler>(FDevice->OnJobDone, this))
        return false;
    // Finished() counts only together with Started(), so a thread that has not been started yet is
    // not taken for one that has ended.
    return !FDevice->StopWanted() && !(FDevice->Started() && FDevice->Finished());
}

void TTVSySEd::setWriting(bool on)
{
    // The fields and the list are locked so that the user cannot change the system while it is
    // being sent; the tool bar follows through UpdateActions.
    for (QWidget* w : {static_cast<QWidget*>(NameEdit), static_cast<QWidget*>(ShiftEdit),
                       static_cast<QWidget*>(FreqView)})
        w->setEnabled(!on);
    Panel3->setVisible(on);
    if (on)
        Panel3->raise();
    UpdateActions();
}

void TTVSySEd::writeFinished()
{
    Timer1->stop();
    // The timer has stopped, so the last progress value has to be set here or the bar would stay
    // at its last tick.
    ProgressBar1->setValue(m_transfer.Progress());
    setWriting(false);
    // The channel table and the main window's caption follow the system
    // just written.
    try {
        if (ChanalsDisplay)
            ChanalsDisplay->BuildFromDeviceTVSystem();
        if (m_services.ShowPlanName)
            m_services.ShowPlanName();
    } catch (const std::exception& e) {
        // The write itself has succeeded by now. A failure of the windows that follow it is shown
        // as a message and does not leave through the device's callback.
        showError(QString::fromUtf8(e.what()));
    }
    SetScreenCursor(TScreenCursor::Default);
}

void TTVSySEd::Timer1Timer()
{
    // A tick may still arrive after the write has ended.
    if (!m_transfer.Writing()) {
        Timer1->stop();
        return;
    }
    if (!writeCanEnd()) {
        // Nobody serves the editor's slots any more: the port went and the
        // device thread put the owner's handlers back before connecting
        // again, so the write's end cannot come. An editor that had the link
        // closes as on a lost link; one opened without it stays.
        m_transfer.AbandonWrite();
        Timer1->stop();
        setWriting(false);
        SetScreenCursor(TScreenCursor::Default);
        if (!m_transfer.Offline())
            closeForLostLink();
        return;
    }
    // writeCanEnd() has returned true above, which includes that FDevice is not null. The bar is
    // touched only when Tick reports a change.
    if (m_transfer.Tick(LinkAlive.load(), FDevice->FFailCount.load()))
        ProgressBar1->setValue(m_transfer.Progress());
}

// ---------------------------------------------------------------- the record and the list

void TTVSySEd::ShowTvSystem(const TTvSysInfo& system)
{
    // The record is copied before it is sorted, so the caller's system, which may be the device's
    // copy, keeps its order. The sort is stable: channels that compare equal stay in the order in
    // which they came.
    FTvSys = system;
    std::stable_sort(FTvSys.Channels.begin(), FTvSys.Channels.end(), CompareSysChannels);
    showHeaderFields();
    FillChannelList();
}

void TTVSySEd::showHeaderFields()
{
    NameEdit->setText(FTvSys.nameText());
    ShiftEdit->setText(TvSysEdit::MHzText(TvSysEdit::EighthsToMHz(FTvSys.AudioShift), sep()));
}

void TTVSySEd::FillChannelList()
{
    // clear() would report a changed selection while the list is half built, so signals are
    // blocked and UpdateActions runs once at the end. The selection is lost here; a caller that
    // wants to keep it takes the row first and calls SelectRow afterwards.
    const QSignalBlocker block(FreqView);
    FreqView->setUpdatesEnabled(false);
    FreqView->clear();
    const QChar s = sep();
    QList<QTreeWidgetItem*> items;
    // Row n shows the channel whose index is entry n of ListRows. The methods that go from a row
    // to a channel use the same mapping, so the items must be added in exactly this order.
    for (std::size_t index : TvSysEdit::ListRows(FTvSys)) {
        const TSysChannel& c = FTvSys.Channels[index];
        auto* item = new QTreeWidgetItem;
        item->setText(0, TvSysEdit::MHzText(TvSysEdit::EighthsToMHz(c.Freq), s));
        // Band counts eighths of a megahertz: 64 * 0.125 is 8 MHz.
        item->setText(1, TvSysEdit::MHzText(c.Band * 0.125, s));
        item->setText(2, c.nameText());
        item->setData(0, Qt::UserRole, int(c.Freq));
        items << item;
    }
    FreqView->addTopLevelItems(items);
    FreqView->setUpdatesEnabled(true);
    showCount();
    UpdateActions();
}

void TTVSySEd::showCount()
{
    // The number comes from the record, not from the rows of the list.
    NumFreqs->setText(QString::number(FTvSys.Channels.size()));
}

int TTVSySEd::SelectedRow() const
{
    const QList<QTreeWidgetItem*> sel = FreqView->selectedItems();
    return sel.isEmpty() ? -1 : FreqView->indexOfTopLevelItem(sel.front());
}

void TTVSySEd::SelectRow(int row)
{
    // topLevelItem gives null for a row past the end, so -1 and a row that is too large both clear
    // the selection. Callers may pass a computed row without checking it.
    QTreeWidgetItem* item = row >= 0 ? FreqView->topLevelItem(row) : nullptr;
    if (!item) {
        FreqView->clearSelection();
        UpdateActions();
        return;
    }
    FreqView->setCurrentItem(item);
    item->setSelected(true);
    FreqView->scrollToItem(item, QAbstractItemView::EnsureVisible);
    UpdateActions();
}

// The pointer leads into FTvSys.Channels, so it must be used before channels are added, removed or
// replaced. It is null when nothing is selected.
TSysChannel* TTVSySEd::SelectedChannel()
{
    const int row = SelectedRow();
    const std::vector<std::size_t> rows = TvSysEdit::ListRows(FTvSys);
    if (row < 0 || std::size_t(row) >= rows.size())
        return nullptr;
    return &FTvSys.Channels[rows[std::size_t(row)]];
}

void TTVSySEd::ReadChannelDialog(const TChanEdForm& dialog, TSysChannel& channel) const
{
    TvSysEdit::ReadChannelFields(channel, dialog.FreqEdit->text(), dialog.BandwEdit->text(), dialog.NameEdit->text(),
                                 sep());
}

// ---------------------------------------------------------------- checks

void TTVSySEd::showError(const QString& text)
{
    TvWindow::ShowError(m_services, this, text);
}

bool TTVSySEd::CheckTvSysHeader()
{
    const TvSysEdit::HeaderCheck r = TvSysEdit::CheckTvSysHeader(FTvSys, NameEdit->text(), ShiftEdit->text(), sep());
    if (r.ok) {
        // The field takes the text that the check returns, so it shows the value as the check
        // understood it.
        ShiftEdit->setText(r.shiftText);
        return true;
    }
    // The focus is set before the message appears, so the cursor is already in the wrong field
    // when the message is gone.
    if (r.focus == TvSysEdit::HeaderCheck::Field::Name)
        NameEdit->setFocus(Qt::OtherFocusReason);
    else
        ShiftEdit->setFocus(Qt::OtherFocusReason);
    showError(r.message);
    return false;
}

bool TTVSySEd::CheckTvSysChannels()
{
    // Taken before the list is refilled, because that clears the selection.
    const int selected = SelectedRow();
    const std::optional<TvSysEdit::BadChannel> bad = TvSysEdit::FindBadChannel(FTvSys);
    // Sorted without moving channels of one frequency, so the rows stay.
    FillChannelList();
    if (!bad) {
        SelectRow(selected);
        return true;
    }
    showError(bad->message);
    // The check reports an index into the record, which has to be turned into a row before it can
    // be selected.
    SelectRow(TvSysEdit::RowOfChannel(FTvSys, bad->index));
    FreqView->setFocus(Qt::OtherFocusReason);
    return false;
}

// ---------------------------------------------------------------- keys

bool TTVSySEd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ShiftEdit && event->type() == QEvent::KeyPress) {
        const TypedKey t = typedKey(static_cast<QKeyEvent*>(event));
        if (!t.typed)
            return false;
        QChar key = t.ch;
        if (!ShiftEditKeyPress(key, t.enter, t.backspace))
            return true;
        // Enter has done its work as the check of the field. It is swallowed so that it does not
        // travel on to the dialog.
        if (t.enter)
            return true;
        if (t.backspace)
            return false;
        // The event holds the character as typed, so a replaced one is inserted by hand and the
        // event stopped.
        if (key != t.ch) {
            ShiftEdit->insert(QString(key));
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

bool TTVSySEd::ShiftEditKeyPress(QChar& key, bool enter, bool backspace)
{
    const TvSysEdit::KeyDecision d = TvSysEdit::ShiftEditKey(ShiftEdit->text(), key, sep(), enter, backspace);
    // A negative length means that this key sets no new limit, and the one from an earlier key
    // stays in force.
    if (d.maxLength >= 0)
        m_shiftMaxLength = d.maxLength;
    if (d.enter) {
        const QString typed = ShiftEdit->text();
        // Text that is no number is reported here and the header check is skipped. True is
        // returned all the same: the key was handled, and false would stand for a refused one.
        if (!PlanRebuild::ParseNumber(typed, sep())) {
            showError(TranslateText("'%1' is not a valid floating point value").arg(typed));
            return true;
        }
        if (!CheckTvSysHeader()) {
            // The field is changed only when a limited text comes back; otherwise it keeps what
            // was typed, since the header check can also fail because of the name.
            if (const std::optional<QString> limited = TvSysEdit::LimitedShiftText(typed, sep()))
                ShiftEdit->setText(*limited);
        }
        return true;
    }
    if (!d.accept) {
        TvWindow::Beep(m_services);
        return false;
    }
    if (backspace)
        return true;
    // The length limit holds for typed characters only.
    if (int(ShiftEdit->text().size() - ShiftEdit->selectedText().size()) + 1 > m_shiftMaxLength)
        return false;
    key = d.insert;
    return true;
}

// ---------------------------------------------------------------- actions

TvSysEdit::EditorState TTVSySEd::editorState() const
{
    TvSysEdit::EditorState s;
    s.rows = FreqView->topLevelItemCount();
    s.selected = SelectedRow();
    s.writing = m_transfer.Writing();
    // A live link without a device object counts as no link, so the rules need to look at one flag
    // only.
    s.linkAlive = LinkAlive.load() && FDevice != nullptr;
    s.request = m_transfer.Request();
    return s;
}

void TTVSySEd::UpdateActions()
{
    // Null until buildActions has created the last entry of its table. A call before that would
    // meet other actions that are still null.
    if (!ActionShowReport)
        return;
    const TvSysEdit::ActionRules r = TvSysEdit::Rules(editorState());
    const std::pair<TAction*, bool> states[] = {
        {ActionFirstChan, r.first},       {ActionPrevChan, r.previous},       {ActionNextChan, r.next},
        {ActionLastChan, r.last},         {ActionAddChan, r.add},             {ActionDelChan, r.del},
        {ActionEditChan, r.edit},         {ActionNew, r.newSystem},           {ActionSaveToDevice, r.send},
        {ActionLoadFromDevice, r.loadDevice}, {ActionLoadTVSys, r.loadFile}, {ActionSaveTVsys, r.saveFile},
        {ActionShowReport, r.report},
    };
    for (const auto& [action, enabled] : states)
        action->setEnabled(enabled);
}

void TTVSySEd::ActionFirstChanExecute()
{
    SelectRow(0);
}

void TTVSySEd::ActionPrevChanExecute()
{
    // On the first row this asks for row -1, and SelectRow then clears the selection.
    SelectRow(SelectedRow() - 1);
}

void TTVSySEd::ActionNextChanExecute()
{
    // Without a selection this is -1 + 1 = 0, so the first row is selected.
    SelectRow(SelectedRow() + 1);
}

void TTVSySEd::ActionLastChanExecute()
{
    // An empty list gives 0 - 1 = -1, which selects nothing.
    SelectRow(FreqView->topLevelItemCount() - 1);
}

bool TTVSySEd::runChannelDialog(TChanEdForm& dialog)
{
    if (OnChannelDialog) {
        // The hook acts once the dialog runs, as a user would.
        QTimer::singleShot(0, &dialog, [this, &dialog] { OnChannelDialog(dialog); });
    }
    // After a lost link even an accepted dialog counts as cancelled, because the editor itself is
    // closing.
    return dialog.exec() == QDialog::Accepted && !m_lostLink;
}

void TTVSySEd::ActionAddChanExecute()
{
    TChanEdForm dialog(this, &FTvSys, nullptr, FDevice, m_services);
    // The proposal starts from the selected channel; without a selection it gets null. The texts
    // are set before the dialog runs, so its key filter and checks do not act on them yet.
    const TvSysEdit::ChannelProposal p = TvSysEdit::ProposeChannel(SelectedChannel(), sep());
    dialog.NameEdit->setText(p.name);
    dialog.FreqEdit->setText(p.freq);
    dialog.BandwEdit->setText(p.width);
    if (!runChannelDialog(dialog))
        return;
    if (FTvSys.Channels.size() >= TTvSysInfo::kMaxChannels) {
        // A read that ended meanwhile filled the list.
        return;
    }
    TSysChannel c;
    ReadChannelDialog(dialog, c);
    const int row = TvSysEdit::AddChannel(FTvSys, c);
    FillChannelList();
    // The row belongs to the refilled list, so it can be selected only after FillChannelList.
    SelectRow(row);
    FreqView->setFocus(Qt::OtherFocusReason);
}

void TTVSySEd::ActionEditChanExecute()
{
    const int row = SelectedRow();
    const std::vector<std::size_t> rows = TvSysEdit::ListRows(FTvSys);
    if (row < 0 || std::size_t(row) >= rows.size())
        return;
    const std::size_t index = rows[std::size_t(row)];
    // What the channel was when the dialog opened: a read that ends while it
    // is open replaces the system, and the edit then belongs to nothing.
    const TSysChannel before = FTvSys.Channels[index];
    const std::size_t count = FTvSys.Channels.size();
    TChanEdForm dialog(this, &FTvSys, &FTvSys.Channels[index], FDevice, m_services);
    const QChar s = sep();
    dialog.FreqEdit->setText(TvSysEdit::MHzText(TvSysEdit::EighthsToMHz(before.Freq), s));
    dialog.BandwEdit->setText(TvSysEdit::MHzText(before.Band * 0.125, s));
    dialog.NameEdit->setText(before.nameText().trimmed());
    if (!runChannelDialog(dialog))
        return;
    // The count is compared first, so the index is still within the list when the channel itself
    // is compared.
    if (FTvSys.Channels.size() != count || !(FTvSys.Channels[index] == before))
        return;
    ReadChannelDialog(dialog, FTvSys.Channels[index]);
    FillChannelList();
    // A new frequency may have moved the channel to another row, so the row is looked up again
    // from the index.
    SelectRow(TvSysEdit::RowOfChannel(FTvSys, index));
}

void TTVSySEd::ActionDelChanExecute()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Deleting also yields the row to select next, which refers to the shortened list and is
    // therefore applied after the refill.
    const int next = TvSysEdit::DeleteRow(FTvSys, row);
    FillChannelList();
    SelectRow(next);
}

void TTVSySEd::ActionNewExecute()
{
    // Deleting one channel goes without a question, but here the whole list is at stake.
    if (!TvWindow::Ask(m_services, this, TranslateText("Delete all channels and create new empty TV system?")))
        return;
    TvSysEdit::ClearSystem(FTvSys);
    FillChannelList();
}

void TTVSySEd::ActionSaveToDeviceExecute()
{
    // The second check runs only when the first has passed, so the user gets one message at a
    // time.
    if (!CheckTvSysHeader() || !CheckTvSysChannels())
        return;
    if (!FDevice || !LinkAlive.load())
        return;
    SetScreenCursor(TScreenCursor::Hourglass);
    // The system goes to the device thread before the request that sends it.
    FDevice->SetTvSystem(FTvSys);
    // When no write can start, only the cursor has to be put back: the timer, the lock and the
    // handlers come after this point.
    if (!m_transfer.StartWrite(LinkAlive.load())) {
        SetScreenCursor(TScreenCursor::Default);
        return;
    }
    ProgressBar1->setValue(0);
    setWriting(true);
    Timer1->start(kTimerMs);
    // The handlers are installed only after m_transfer has taken on the write, so the first
    // request they receive finds a transfer to answer for.
    FDevice->OnNeedRequest = RequestHandler{this};
    // The end of the write is reported to the editor (also when a read put
    // the main window's handler back meanwhile).
    FDevice->OnJobDone = DoneHandler{this};
    UpdateActions();
}

void TTVSySEd::ActionLoadFromDeviceExecute()
{
    // The device is tested first, so that m_transfer never enters its reading state with nobody
    // there to end it. The record stays as it is until OnTvSysDone reports the end, and the list
    // is not locked meanwhile.
    if (!FDevice || !m_transfer.StartRead(LinkAlive.load()))
        return;
    FDevice->OnNeedRequest = RequestHandler{this};
    FDevice->OnJobDone = DoneHandler{this};
    SetScreenCursor(TScreenCursor::Hourglass);
    UpdateActions();
}

void TTVSySEd::ActionLoadTVSysExecute()
{
    if (!m_services.ChooseFile)
        return;
    TTvFileRequest r;
    r.title = TranslateText("Open");
    r.filter = tvsFilter();
    r.save = false;
    const std::optional<QString> file = m_services.ChooseFile(this, r);
    // No value and an empty name both count as cancelled.
    if (!file || file->isEmpty())
        return;
    LoadTvsFile(*file);
}

void TTVSySEd::ActionSaveTVsysExecute()
{
    if (!CheckTvSysHeader() || !CheckTvSysChannels())
        return;
    if (!m_services.ChooseFile)
        return;
    TTvFileRequest r;
    r.title = TranslateText("Save");
    r.filter = tvsFilter();
    r.save = true;
    const std::optional<QString> file = m_services.ChooseFile(this, r);
    if (!file || file->isEmpty())
        return;
    SaveTvsFile(*file);
}

bool TTVSySEd::SaveTvsFile(const QString& fileName)
{
    QString error;
    const int selected = SelectedRow();
    // The leading :: selects the free function; without it the name would mean this method, which
    // takes other arguments.
    const bool ok = ::SaveTvsFile(fileName, FTvSys, &error);
    // Saved sorted; channels of one frequency keep their order, so the rows
    // stay where they were.
    FillChannelList();
    SelectRow(selected);
    // The error is shown after the list has been refilled and the row selected again, so a failed
    // save leaves the editor usable with the same row.
    if (!ok)
        showError(error);
    return ok;
}

bool TTVSySEd::LoadTvsFile(const QString& fileName)
{
    // The file is read into a local record, so a failed read leaves the edited system and its list
    // untouched.
    TTvSysInfo loaded;
    QString error;
    if (!::LoadTvsFile(fileName, loaded, &error)) {
        showError(error);
        return false;
    }
    ShowTvSystem(loaded);
    return true;
}

void TTVSySEd::ActionShowReportExecute()
{
    // The same two checks as for sending and saving, so the report shows a system that has passed
    // both.
    if (!CheckTvSysHeader() || !CheckTvSysChannels())
        return;
    if (!m_services.ShowReport)
        return;
    // The report prints a copy, so that nothing the editor does can change
    // it while it is shown.
    const TTvSysInfo shown = FTvSys;
    m_services.ShowReport(this, shown);
}
