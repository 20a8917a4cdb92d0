// The plan manager: its making and its end, its handlers in the device's
// slots, showing, painting and closing, and its messages.
#include "plans/FreqPlans.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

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
