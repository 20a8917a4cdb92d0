/*
 * Runs the window that reads, shows, loads and saves the calibration curves. Handlers pass the
 * input of the user or the device to the model, and showCurves or showRanges then copies the
 * model's state to the chart. Device data arrives through three slots that InstallDeviceHandlers
 * fills; the constructor does not call it. The frequency range can be set in the two boxes or with
 * the two pointers of the range panel, and either way updates the other's display. The destructor
 * takes back the callbacks that still point to this window.
 */
#include "tools/CalibrForm.h"

#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "displays/FreqSelScreen.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"
#include "platform/TextFormat.h"
#include "platform/UiFont.h"
#include "platform/plot/PlotWidget.h"
#include "tools/CalibrFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The window's handlers in the device's slots. Named types, so that the
// window can tell its own handlers from those of the main window when it
// goes (std::function::target).
struct RequestHandler {
    // A plain pointer without ownership: the handler is usable as long as the window lives, so it
    // must not stay in a slot after the destructor.
    TCalibrFrm* frm;
    void operator()(TDeviceRequestBlock* b) const { frm->OnNextRequest(b); }
};
struct BlockHandler {
    TCalibrFrm* frm;
    void operator()(int start, const std::uint8_t* data, int count, int table) const
    {
        frm->OnDataBlock(start, data, count, table);
    }
};
struct DoneHandler {
    TCalibrFrm* frm;
    void operator()(int item) const { frm->EndScan(item); }
};

// True when the slot holds this handler type for this very window. An empty slot or another kind
// of callable gives a null target, and comparing frm tells two windows of this class apart.
template <class Handler, class Slot>
bool holds(const Slot& slot, const TCalibrFrm* frm)
{
    const Handler* h = slot.template target<Handler>();
    return h && h->frm == frm;
}

// Keeps the untranslated text in a property, so that FormCreate translates from the source and not
// from what the label shows at that moment.
QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setProperty("tarvelSrcText", QString::fromUtf8(text));
    return l;
}

QComboBox* box(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    // Without NoInsert, Enter in the edit field would add the typed frequency to the list of
    // channel names.
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    // Channel names and numbers: no texts to translate.
    c->setProperty("tarvelNoTranslate", true);
    return c;
}

void setTextColor(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

} // namespace

// The device may be null; the methods that use it check for that. The options are moved into
// m_options, so the parameter is empty of use after the initialiser list. The order of the calls
// below matters: the controls must exist before they are wired, coloured and filled.
TCalibrFrm::TCalibrFrm(QWidget* owner, TCalibrOptions options, TRQDeviceInterface* device)
    : QDialog(owner), FDevice(device), m_options(std::move(options))
{
    setObjectName(QStringLiteral("CalibrFrm"));
    setWindowTitle(QStringLiteral("Calibrating characteristic"));
    buildControls();

    FRangePanel->FLeftPointer->FOnTrack = [this](int o, int* n, bool s) { OnLeftTrack(o, n, s); };
    FRangePanel->FRightPointer->FOnTrack = [this](int o, int* n, bool s) { OnRightTrack(o, n, s); };
    FRangePanel->FLeftPointer->OnMouseUp = [this](TDFPointer* p) { OnPointerDrop(p); };
    FRangePanel->FRightPointer->OnMouseUp = [this](TDFPointer* p) { OnPointerDrop(p); };

    // Comes before FormCreate because CalibrChart::Setup, called in here, creates the series whose
    // titles FormCreate sets.
    applyColors();
    // The panel and the model each hold the range, so both get the same full range at the start.
    FRangePanel->SetSelection(Calibr::kFreqIndexMin, Calibr::kFreqIndexMax, true);
    m_model.SetRange(Calibr::kFreqIndexMin, Calibr::kFreqIndexMax);
    showRanges();
    fillRangeBoxes();
    FormCreate();
}

TCalibrFrm::~TCalibrFrm()
{
    // Closing moves the focus, which must not apply a range any more.
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger, DBComboBox})
        c->disconnect(this);
    // A window that goes while its handlers are still installed leaves the
    // slots empty rather than pointing at nothing; the main window's own
    // handlers are left alone.
    if (FDevice) {
        // Each slot is tested on its own, since another owner may have taken over some of them and
        // not others.
        if (holds<RequestHandler>(FDevice->OnNeedRequest, this))
            FDevice->OnNeedRequest = nullptr;
        if (holds<BlockHandler>(FDevice->OnDataBlock, this))
            FDevice->OnDataBlock = nullptr;
        if (holds<DoneHandler>(FDevice->OnJobDone, this))
            FDevice->OnJobDone = nullptr;
    }
    if (FRangePanel) {
        // The callbacks capture this window, so they are emptied before the panel goes and cannot
        // be called while it is being torn down.
        for (TDFPointer* p : {FRangePanel->FLeftPointer, FRangePanel->FRightPointer}) {
            if (p) {
                p->FOnTrack = nullptr;
                p->OnMouseUp = nullptr;
            }
        }
        // Deleted here while this object's members still exist; left to the parent's clean-up, the
        // panel would outlive them. Deleting a child also removes it from its parent, so it is not
        // deleted twice.
        delete FRangePanel;
        FRangePanel = nullptr;
    }
}

// ---------------------------------------------------------------- controls

void TCalibrFrm::buildControls()
{
    resize(780, 540);
    setMinimumSize(560, 360);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    v->addWidget(ToolBar1);

    Label3 = label(ToolBar1, "Label3", " Fmin, MHz:");
    LeftFreqChanger = box(ToolBar1, "LeftFreqChanger", true);
    Label2 = label(ToolBar1, "Label2", "Fmax, MHz:");
    RightFreqChanger = box(ToolBar1, "RightFreqChanger", true);
    Label1 = label(ToolBar1, "Label1", "dB:");
    DBComboBox = box(ToolBar1, "DBComboBox", false);
    // "12" has to stay first: FormShow selects index 0 to show it.
    DBComboBox->addItems({QStringLiteral("12"), QStringLiteral("6"), QStringLiteral("3")});
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger})
        c->setMinimumWidth(150);
    DBComboBox->setMinimumWidth(56);
    ToolBar1->addWidget(Label3);
    ToolBar1->addWidget(LeftFreqChanger);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(Label2);
    ToolBar1->addWidget(RightFreqChanger);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(Label1);
    ToolBar1->addWidget(DBComboBox);
    ToolBar1->addSeparator();

    ActionList1 = new TActionList(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    // Creates one action with its shortcut and tool button. It is added to the window as well as
    // to the toolbar, so the shortcut does not depend on the toolbar being visible.
    auto action = [this](const char* name, const char* text, QKeySequence key, QStyle::StandardPixmap icon) {
        TAction* a = ActionList1->add(QString::fromLatin1(name), QString::fromUtf8(text));
        a->setParent(this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setIcon(style()->standardIcon(icon));
        addAction(a);
        ToolBar1->addAction(a);
        return a;
    };
    ActionLoadFromFile = action("ActionLoadFromFile", "Load from the file", QKeySequence(Qt::CTRL | Qt::Key_O),
                                QStyle::SP_DialogOpenButton);
    ActionSaveAsData = action("ActionSaveAsData", "Save in the file", QKeySequence(Qt::CTRL | Qt::Key_S),
                              QStyle::SP_DialogSaveButton);
    ActionPreview = action("ActionPreview", "Preview of the diagram...", QKeySequence(Qt::CTRL | Qt::Key_P),
                           QStyle::SP_FileDialogContentsView);
    ActionRefresh = action("ActionRefresh", "Read from device", QKeySequence(Qt::CTRL | Qt::Key_R),
                           QStyle::SP_BrowserReload);
    ActionLoadFromFile->OnExecute = [this](TAction*) { ActionLoadFromFileExecute(); };
    ActionSaveAsData->OnExecute = [this](TAction*) { ActionSaveAsDataExecute(); };
    ActionPreview->OnExecute = [this](TAction*) { ActionPreviewExecute(); };
    ActionRefresh->OnExecute = [this](TAction*) { ActionRefreshExecute(); };

    Chart1 = new TPlotWidget(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setMinimumHeight(200);
    v->addWidget(Chart1, 1);
    // Lies on top of the chart without a layout, so its size has to be adjusted by hand whenever
    // its text changes.
    FreqLabel = new QLabel(Chart1);
    FreqLabel->setObjectName(QStringLiteral("FreqLabel"));
    FreqLabel->setAttribute(Qt::WA_TranslucentBackground);
    FreqLabel->move(12, 8);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(38);
    auto* p = new QVBoxLayout(Panel1);
    p->setContentsMargins(0, 0, 0, 0);
    FRangePanel = new TFreqSelPanel(Panel1);
    p->addWidget(FRangePanel);
    FRangePanel->show();
    v->addWidget(Panel1);

    // The hidden labels in the colours of the curves.
    ULabel0 = label(this, "ULabel0", "0 dB");
    ULabel20 = label(this, "ULabel20", "20 dB");
    ULabel40 = label(this, "ULabel40", "40 dB");
    for (QLabel* l : {ULabel0, ULabel20, ULabel40})
        l->hide();

    // The right button pans the chart, which leaves the left one free for the clicks on the level
    // axis in Chart1MouseUp.
    Chart1->panButton = Qt::RightButton;
    Chart1->AllowScroll = [this](const plot::Axis&, bool horizontal, double newMin, double newMax) {
        return Chart1AllowScroll(horizontal, newMin, newMax);
    };
    // The chart has already moved its own axis here. The model must take over the new limits, or
    // the next showRanges would put the old ones back.
    Chart1->OnScrolled = [this] {
        const plot::Axis& a = Chart1->chart().leftAxis;
        m_model.SetLevelRange(a.min, a.max);
    };
    Chart1->OnMouseDown = [this](QMouseEvent* e) { Chart1MouseDown(e->button()); };
    Chart1->OnMouseUp = [this](QMouseEvent* e) { Chart1MouseUp(e->button(), e->position()); };
    Chart1->OnMouseMove = [this](QMouseEvent* e) { Chart1MouseMove(e->position()); };
    // Just the sign of the turn counts: one event is one step, however large its delta. The event
    // is reported as handled even when the model refuses the step.
    Chart1->OnWheel = [this](QWheelEvent* e) {
        const int d = e->angleDelta().y();
        if (d != 0)
            Chart1MouseWheel(d > 0);
        return true;
    };
    Chart1->AfterDraw = [this](QPainter& painter, const QRect& r) { Chart1AfterDraw(painter, r); };
    Chart1->OnResize = [this] { Chart1Resize(); };

    // A choice in the list applies the range; the box's own "activation"
    // when the focus leaves a text that names an item does not.
    connect(LeftFreqChanger, &QComboBox::activated, this, [this] {
        if (m_leavingBox != LeftFreqChanger)
            LeftFreqChangerClick(LeftFreqChanger);
    });
    connect(RightFreqChanger, &QComboBox::activated, this, [this] {
        if (m_leavingBox != RightFreqChanger)
            LeftFreqChangerClick(RightFreqChanger);
    });
    connect(DBComboBox, &QComboBox::activated, this, [this] { DBComboBoxClick(); });
    // In an editable box the inner line edit receives the keys and the focus, so the filter sits
    // there. The level box is not editable and is watched itself.
    LeftFreqChanger->lineEdit()->installEventFilter(this);
    RightFreqChanger->lineEdit()->installEventFilter(this);
    DBComboBox->installEventFilter(this);
}

void TCalibrFrm::applyColors()
{
    // The highest index used below is 8, read without a range check here, so the colour table
    // needs at least nine entries. Entry 8 colours both the panel's line and the chart's
    // background.
    const auto colour = [this](int i) { return ColorText::toQColor(m_options.Colors[std::size_t(i)]); };
    FRangePanel->SetBackgroundColor(colour(0));
    FRangePanel->SetLineColor(colour(8));
    FRangePanel->FGridColor = colour(4);
    FRangePanel->FGridColor2 = colour(4);
    FRangePanel->FScaleColor = colour(5);
    FRangePanel->FScaleColor2 = colour(5);
    FRangePanel->SetFontColor(colour(6));

    m_look.chartBack = colour(8);
    m_look.grid = colour(4);
    m_look.scale = colour(5);
    m_look.scaleFont = colour(6);
    m_look.font = UIFontAtPixelSize(11);
    m_look.decimalSeparator = TextFormat::SystemDecimalSeparator();
    // Takes the look as it is now, so the fields of m_look must be filled before this call.
    CalibrChart::Setup(Chart1->chart(), m_look);
    setTextColor(FreqLabel, m_look.scaleFont);
    FreqLabel->setFont(m_look.font);
    setTextColor(ULabel0, CalibrChart::CurveColor(0));
    setTextColor(ULabel20, CalibrChart::CurveColor(1));
    setTextColor(ULabel40, CalibrChart::CurveColor(2));
}

void TCalibrFrm::fillRangeBoxes()
{
    const QStringList names = FreqAndChannTable().DisplayNames();
    const QChar sep = TextFormat::SystemDecimalSeparator();
    for (QComboBox* c : {LeftFreqChanger, RightFreqChanger}) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(names);
    }
    // The texts are set after the lists are filled, because adding items to an empty box selects
    // the first one and would put a channel name into the edit field.
    LeftFreqChanger->setEditText(CalibrModel::FormatMHz(Calibr::kFreqIndexMin, sep));
    RightFreqChanger->setEditText(CalibrModel::FormatMHz(Calibr::kFreqIndexMax, sep));
}

void TCalibrFrm::showCurves()
{
    // Copies the curves and leaves the axes alone. update() merely schedules the painting, so
    // several data blocks in a row can share one repaint.
    CalibrChart::ShowTables(Chart1->chart(), m_model.Tables());
    Chart1->update();
}

void TCalibrFrm::showRanges()
{
    // Copies the axis ranges and leaves the curves alone. It has to follow a change of range in
    // the model, or the chart keeps the old axes.
    CalibrChart::ShowRanges(Chart1->chart(), m_model);
    Chart1->update();
}

void TCalibrFrm::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TCalibrFrm::FormCreate()
{
    // A translator from the options replaces the whole built-in branch, the window title included.
    // The legend titles are set after either branch, as they belong to the chart and are not
    // widgets.
    if (m_options.TranslateWindow) {
        m_options.TranslateWindow(this);
    } else {
        setWindowTitle(TranslateText(windowTitle()));
        for (QLabel* l : {Label3, Label2, Label1, ULabel0, ULabel20, ULabel40})
            l->setText(TranslateText(l->property("tarvelSrcText").toString()));
        // The actions have no source property: their present text serves as the source, which is
        // right when this runs from the constructor.
        for (TAction* a : {ActionLoadFromFile, ActionSaveAsData, ActionPreview, ActionRefresh})
            a->setText(TranslateText(a->text()));
    }
    // The legend's titles.
    for (int t = 0; t < Calibr::kTableCount && t < int(Chart1->chart().series.size()); ++t)
        Chart1->chart().series[std::size_t(t)].title = CalibrChart::CurveTitle(t);
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Without the test, that would set the level box back to "12".
void TCalibrFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TCalibrFrm::FormShow()
{
    // "12" is shown; the level axis keeps its range.
    const QSignalBlocker block(DBComboBox);
    DBComboBox->setCurrentIndex(0);
}

void TCalibrFrm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_options.PaintBackground)
        m_options.PaintBackground(this, p);
    else
        p.fillRect(rect(), palette().window());
}

// ---------------------------------------------------------------- messages

void TCalibrFrm::showError(const QString& text)
{
    // The hook takes over completely, the sound included; the beep below belongs to the built-in
    // box.
    if (m_options.ShowError) {
        m_options.ShowError(this, text);
        return;
    }
    beep();
    QMessageBox::critical(this, ApplicationTitle, text);
}

// Makes no sound of its own, unlike the fallback in showError; ApplyRange beeps before it calls
// this.
void TCalibrFrm::notify(const QString& text)
{
    if (m_options.Notify)
        m_options.Notify(this, text);
    else
        QMessageBox::information(this, ApplicationTitle, text);
}

void TCalibrFrm::beep()
{
    if (m_options.Beep)
        m_options.Beep();
    else
        QApplication::beep();
}

// ---------------------------------------------------------------- the device

void TCalibrFrm::InstallDeviceHandlers()
{
    // Replaces whatever the three slots held, without keeping it. The position is set first, so
    // that a request made as soon as OnNeedRequest is filled starts at kFirstMHz.
    if (!FDevice)
        return;
    FDevice->FTablePos = Calibr::kFirstMHz;
    FDevice->OnNeedRequest = RequestHandler{this};
    FDevice->OnDataBlock = BlockHandler{this};
    FDevice->OnJobDone = DoneHandler{this};
}

// Called when the device wants its next job. The model chooses the code, and its two flags are
// carried out here because the table position and the slot belong to the device. The block must
// not be null.
void TCalibrFrm::OnNextRequest(TDeviceRequestBlock* block)
{
    const CalibrNextRequest r = m_model.NextRequest();
    block->Code = r.code;
    if (!FDevice)
        return;
    if (r.restartTable)
        FDevice->FTablePos = Calibr::kFirstMHz;
    // The reading is over: the device thread stays idle. The slot holds
    // this handler, which ends here without touching anything of its own.
    if (r.unhook)
        FDevice->OnNeedRequest = nullptr;
}

void TCalibrFrm::OnDataBlock(int start, const std::uint8_t* data, int count, int table)
{
    // The model's answer decides whether the curves are copied again; after a false one the chart
    // keeps those it has.
    if (m_model.DataBlock(start, data, count, table))
        showCurves();
}

void TCalibrFrm::EndScan(int)
{
    // The finished job is identified by the code in the device's request, not by the argument.
    // JobDone must come first, since the request code tested next is the model's state after it; 0
    // there lets the title take the model's caption.
    if (FDevice) {
        m_model.JobDone(FDevice->FRequest.Code);
        if (m_model.RequestCode() == 0)
            setCaption(m_model.Caption());
    }
    Chart1->update();
    // Paints at once instead of waiting for the event loop.
    Chart1->repaint();
}

void TCalibrFrm::ActionRefreshExecute()
{
    m_model.Refresh();
    showCurves();
    // OnNextRequest empties this slot at the end of a reading, so a new one has to fill it again.
    // This comes after Refresh, so the first request already meets the renewed model.
    if (FDevice)
        FDevice->OnNeedRequest = RequestHandler{this};
}

void TCalibrFrm::ActionPreviewExecute()
{
    // Passes the window's own chart. Without the hook the action does nothing.
    if (m_options.ShowPreview)
        m_options.ShowPreview(Chart1->chart());
}

// ---------------------------------------------------------------- frequency range

void TCalibrFrm::LeftFreqChangerClick(QComboBox* sender)
{
    // Serves both boxes despite its name; the sender says which one was used.
    ApplyRange(sender, true);
}

// Hands both texts to the model as a pair, so a choice in one box can fail because of the other:
// with letters in the left box, a choice on the right beeps and moves the focus to the left. A
// refusal returns before the panel or the chart is touched. True means the range was applied.
bool TCalibrFrm::ApplyRange(QComboBox* sender, bool fromChannels)
{
    const QChar sep = TextFormat::SystemDecimalSeparator();
    const CalibrRangeResult r = m_model.ApplyRange(LeftFreqChanger->currentText(), RightFreqChanger->currentText(),
                                                   fromChannels, FreqAndChannTable(), sep);
    using S = CalibrRangeResult::Status;
    switch (r.status) {
    case S::LeftNotNumber:
        beep();
        LeftFreqChanger->setFocus();
        return false;
    case S::RightNotNumber:
        beep();
        RightFreqChanger->setFocus();
        return false;
    // Both texts are numbers here but do not fit together, so neither box is the wrong one. The
    // message explains it and the focus returns to the box that was used, if there is one.
    case S::UpsideDown:
    case S::TooNarrow:
        beep();
        notify(r.message);
        if (sender)
            sender->setFocus();
        return false;
    case S::Ok:
        break;
    }
    FRangePanel->SetSelection(r.from, r.to, true);
    showRanges();
    // The model returns a text where the box should show something else than it does; otherwise
    // the user's entry stays.
    if (r.leftText)
        LeftFreqChanger->setEditText(*r.leftText);
    if (r.rightText)
        RightFreqChanger->setEditText(*r.rightText);
    // Selecting the text lets the next typed character replace it. The level box has no line edit,
    // and it can be the sender through the key filter.
    if (sender && sender->lineEdit())
        sender->lineEdit()->selectAll();
    return true;
}

// True lets the key go on to the control; false means it was used up or refused. An applying key
// runs ApplyRange and is used up whether or not the range was accepted. Otherwise key may come
// back changed, which the caller must compare with what was typed.
bool TCalibrFrm::LeftFreqChangerKeyPress(QComboBox* sender, QChar& key, bool enter, bool backspace)
{
    const QChar sep = TextFormat::SystemDecimalSeparator();
    const CalibrKey k = CalibrModel::FilterKey(sender ? sender->currentText() : QString(), key, enter, backspace, sep);
    if (k.apply) {
        ApplyRange(sender, true);
        return false;
    }
    key = k.key;
    if (!k.accept) {
        beep();
        return false;
    }
    return true;
}

// Null for an object that is none of the three watched ones; eventFilter then leaves the event to
// the base class.
QComboBox* TCalibrFrm::boxOf(QObject* watched) const
{
    if (watched == LeftFreqChanger->lineEdit())
        return LeftFreqChanger;
    if (watched == RightFreqChanger->lineEdit())
        return RightFreqChanger;
    if (watched == DBComboBox)
        return DBComboBox;
    return nullptr;
}

bool TCalibrFrm::eventFilter(QObject* watched, QEvent* event)
{
    QComboBox* sender = boxOf(watched);
    if (!sender)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut && sender != DBComboBox) {
        // The edit field ends its editing while it handles this event.
        m_leavingBox = sender;
        // The box sends its "activation" while this focus event is still being handled, so the
        // mark must last until then. The zero timer clears it afterwards; left set, it would block
        // the next real choice from the list.
        QTimer::singleShot(0, this, [this] { m_leavingBox = nullptr; });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    const bool backspace = ke->key() == Qt::Key_Backspace;
    // Only typed characters are filtered: moving keys, Tab, Escape and the
    // editing shortcuts (Ctrl+C, Ctrl+V ...) keep their meaning.
    if (!enter && !backspace) {
        // Escape and Tab do carry a text, a control character, so the test for an empty text would
        // not let them through; isPrint does.
        if (ke->text().isEmpty() || !ke->text().at(0).isPrint()
            || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
    }
    const QChar typed = enter ? QChar(u'\r') : backspace ? QChar(u'\b') : ke->text().at(0);
    // The typed character is kept beside the copy, because a difference between them is the sign
    // that the filter replaced it.
    QChar key = typed;
    // Swallows the key. For Enter this also keeps the edit field and the dialog from acting on it
    // a second time.
    if (!LeftFreqChangerKeyPress(sender, key, enter, backspace))
        return true;
    // With ',' as the system's separator, a typed '.' can come back as ','. The new character is
    // inserted here and the original event swallowed, or the '.' would still reach the field.
    // insert() replaces a selection, just as typing does.
    if (key != typed) {
        // The decimal point typed as the system's separator.
        if (QLineEdit* edit = sender->lineEdit())
            edit->insert(QString(key));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- range pointers

CalibrPointerFrame TCalibrFrm::pointerFrame() const
{
    // A snapshot of the panel's geometry in pixels, so the model can work out a move without the
    // widgets. It is taken anew for each move, as the pointers and the panel's width change.
    CalibrPointerFrame f;
    f.clientWidth = FRangePanel->width();
    f.marginLeft = FRangePanel->FMarginLeft;
    f.marginRight = FRangePanel->FMarginRight;
    f.leftLeft = FRangePanel->FLeftPointer->x();
    f.rightLeft = FRangePanel->FRightPointer->x();
    f.leftWidth = FRangePanel->FLeftPointer->width();
    f.leftHotX = FRangePanel->FLeftPointer->FHotX;
    f.rightHotX = FRangePanel->FRightPointer->FHotX;
    return f;
}

// newLeft goes in as the wanted position and comes out as the one the model permits, written back
// even when nothing changed. If the model also gives a position for the other pointer, that one
// moves along.
void TCalibrFrm::OnLeftTrack(int oldLeft, int* newLeft, bool shift)
{
    if (!newLeft)
        return;
    const CalibrPointerMove m = CalibrModel::TrackLeft(pointerFrame(), oldLeft, *newLeft, shift);
    *newLeft = m.newLeft;
    if (!m.changed)
        return;
    MoveLeftPointer(m.newLeft);
    if (m.otherLeft)
        MoveRightPointer(*m.otherLeft);
    FRangePanel->InvalidateScale();
}

// The mirror of OnLeftTrack: the dragged pointer is placed first, then the left one if the model
// moves it too.
void TCalibrFrm::OnRightTrack(int oldLeft, int* newLeft, bool shift)
{
    if (!newLeft)
        return;
    const CalibrPointerMove m = CalibrModel::TrackRight(pointerFrame(), oldLeft, *newLeft, shift);
    *newLeft = m.newLeft;
    if (!m.changed)
        return;
    MoveRightPointer(m.newLeft);
    if (m.otherLeft)
        MoveLeftPointer(*m.otherLeft);
    FRangePanel->InvalidateScale();
}

// x is the left edge of the pointer's widget. The label and the box show the frequency as a
// preview; the model's range and the chart follow in OnPointerDrop. Setting the edit text does not
// send the box's activation, so no range is applied during the drag.
void TCalibrFrm::MoveLeftPointer(int x)
{
    TDFPointer* p = FRangePanel->FLeftPointer;
    p->move(x, p->y());
    const QString text = CalibrModel::PointerText(CalibrModel::PointerFreq(x, p->FHotX, FRangePanel->width()));
    FRangePanel->LeftFL->move(x - 3, 1);
    FRangePanel->LeftFL->setText(text);
    FRangePanel->LeftFL->show();
    FRangePanel->LeftFL->raise();
    LeftFreqChanger->setEditText(text);
}

void TCalibrFrm::MoveRightPointer(int x)
{
    TDFPointer* p = FRangePanel->FRightPointer;
    p->move(x, p->y());
    const QString text = CalibrModel::PointerText(CalibrModel::PointerFreq(x, p->FHotX, FRangePanel->width()));
    FRangePanel->RightFL->move(x - 3, 1);
    FRangePanel->RightFL->setText(text);
    FRangePanel->RightFL->show();
    FRangePanel->RightFL->raise();
    RightFreqChanger->setEditText(text);
}

// Ends a drag and makes the previewed range the real one. Both pointers are read, whichever was
// released, because the drag may have moved the other one as well.
void TCalibrFrm::OnPointerDrop(TDFPointer*)
{
    FRangePanel->LeftFL->hide();
    FRangePanel->RightFL->hide();
    const int w = FRangePanel->width();
    const TDFPointer* l = FRangePanel->FLeftPointer;
    const TDFPointer* r = FRangePanel->FRightPointer;
    const int c = CalibrModel::PointerFreq(l->x(), l->FHotX, w);
    const int d = CalibrModel::PointerFreq(r->x(), r->FHotX, w);
    FRangePanel->SetSelection(c, d, false);
    m_model.DropPointers(c, d);
    showRanges();
}

// ---------------------------------------------------------------- level axis and mouse

void TCalibrFrm::DBComboBoxClick()
{
    // The model gets the item's text, not its index. If it refuses, the axis stays as it is.
    if (m_model.SetLevelSpan(DBComboBox->currentText()))
        showRanges();
}

bool TCalibrFrm::Chart1AllowScroll(bool horizontal, double newMin, double newMax) const
{
    return CalibrModel::AllowScroll(horizontal, newMin, newMax);
}

bool TCalibrFrm::Chart1MouseWheel(bool forward)
{
    // False leaves the chart untouched, for example without a needless repaint.
    if (!m_model.Wheel(forward))
        return false;
    showRanges();
    return true;
}

// The hand shows while the right button pans. Pressing the left button meanwhile brings the normal
// cursor back.
void TCalibrFrm::Chart1MouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        Chart1->setCursor(Qt::PointingHandCursor);
    else if (button == Qt::LeftButton)
        Chart1->unsetCursor();
}

void TCalibrFrm::Chart1MouseUp(Qt::MouseButton button, QPointF pos)
{
    Chart1->unsetCursor();
    if (button != Qt::LeftButton)
        return;
    const plot::PlotLayout l = Chart1->currentLayout();
    // Left clicks count in the strip to the left of the plot area, where the level axis is.
    if (pos.x() >= l.plot.left())
        return;
    // y grows downwards, so true means the lower half: in a chart 400 pixels high, a click at y =
    // 300 is past 200 and gives true.
    if (m_model.AxisClick(pos.y() > Chart1->height() / 2.0))
        showRanges();
}

void TCalibrFrm::Chart1MouseMove(QPointF pos)
{
    const plot::PlotLayout l = Chart1->currentLayout();
    // Outside the plot area the last read-out stays visible.
    if (!l.inside(pos))
        return;
    const QPointF v = l.toValue(pos);
    FreqLabel->setText(CalibrChart::ReadOut(Chart1->chart(), v.x(), v.y()));
    FreqLabel->adjustSize();
    FreqLabel->repaint();
}

void TCalibrFrm::Chart1AfterDraw(QPainter& p, const QRect& r) const
{
    // Draws two frames one pixel apart for a raised edge: in a rectangle 100 pixels wide from 0,
    // the light one runs from 3 to 96 and the dark one from 2 to 97. It measures from r and not
    // from the widget, because SavePicture uses it on a picture too. The painter's state is
    // restored for the caller.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(palette().color(QPalette::Light));
    p.drawRoundedRect(QRect(r.left() + 3, r.top() + 3, r.width() - 7, r.height() - 7), 3, 3);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRoundedRect(QRect(r.left() + 2, r.top() + 2, r.width() - 5, r.height() - 5), 3, 3);
    p.restore();
}

void TCalibrFrm::Chart1Resize()
{
    // A mask does not grow with its widget, so it is built again at each resize; an old one would
    // cut off the new area.
    if (!RoundCorners)
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, Chart1->width() - 2, Chart1->height() - 2), 3, 3);
    Chart1->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// ---------------------------------------------------------------- files

CalibrFileContext TCalibrFrm::fileContext() const
{
    // The time is taken when the save starts. The time separator keeps its default ':'.
    CalibrFileContext c;
    c.title = ApplicationTitle;
    c.now = QDateTime::currentDateTime();
    c.decimalSeparator = TextFormat::SystemDecimalSeparator();
    return c;
}

// Reports a failure itself, so callers need no message of their own.
bool TCalibrFrm::writeTable(const QString& path, const QByteArray& bytes)
{
    const QString failure = CalibrFiles::WriteTable(path, bytes);
    if (failure.isEmpty())
        return true;
    showError(failure);
    return false;
}

bool TCalibrFrm::SaveText(const QString& path)
{
    return writeTable(path, CalibrFiles::BuildText(m_model.Tables(), fileContext()));
}

bool TCalibrFrm::SaveCsv(const QString& path)
{
    return writeTable(path, CalibrFiles::BuildCsv(m_model.Tables(), fileContext()));
}

bool TCalibrFrm::SavePicture(const QString& path)
{
    // The picture gets the chart's present size on the screen, and the callback adds the same
    // frame as in the window.
    const QString failure = CalibrChart::SavePicture(
        Chart1->chart(), Chart1->size(), path, [this](QPainter& p, const QRect& r) { Chart1AfterDraw(p, r); });
    if (failure.isEmpty())
        return true;
    showError(failure);
    return false;
}

bool TCalibrFrm::LoadTable(const QString& path)
{
    // The inner scope ends the busy cursor before a failure message can open.
    CalibrLoadResult r = [&path] {
        const BusyCursor busy;
        return CalibrFiles::LoadTable(path);
    }();
    // Leaves before the model is touched, so a failed load keeps the present curves and lets a
    // running reading go on.
    if (!r.ok) {
        showError(CalibrFiles::LoadFailureMessage(path, r.reason));
        return false;
    }
    // The file's curves alone: a reading still running ends.
    m_model.StopReading();
    // The tables are moved out of r, which must not be read for them afterwards. The caption goes
    // in with them, so the title below names the file the curves came from.
    m_model.SetTables(std::move(r.tables), CalibrFiles::LoadedCaption(path));
    setCaption(m_model.Caption());
    showCurves();
    return true;
}

void TCalibrFrm::ActionSaveAsDataExecute()
{
    if (!m_options.ChooseFile)
        return;
    TCalibrFileRequest request;
    request.title = TranslateText("Save");
    request.filter = TranslateText("GRAPH_SAVE_AS_FILTER");
    // The title serves as the suggested name, so it follows the last load or reading.
    request.fileName = windowTitle();
    request.save = true;
    const std::optional<TCalibrFileChoice> c = m_options.ChooseFile(this, request);
    if (!c || c->fileName.isEmpty())
        return;
    // The chosen filter decides the format, not the extension of the file name. Lower case makes
    // "*.TXT" match as well; a mask other than these three writes nothing.
    const QString mask = c->mask.toLower();
    if (mask == u"*.txt")
        SaveText(c->fileName);
    else if (mask == u"*.csv")
        SaveCsv(c->fileName);
    else if (mask == u"*.bmp")
        SavePicture(c->fileName);
}

void TCalibrFrm::ActionLoadFromFileExecute()
{
    if (!m_options.ChooseFile)
        return;
    TCalibrFileRequest request;
    request.title = TranslateText("Open");
    request.filter = TranslateText("Text file (*.txt)|*.txt");
    request.fileName = windowTitle() + QStringLiteral(".txt");
    request.save = false;
    const std::optional<TCalibrFileChoice> c = m_options.ChooseFile(this, request);
    // A cancelled dialog and an empty name both end here without a message. The mask is not looked
    // at, since the text table is the one format that can be loaded.
    if (!c || c->fileName.isEmpty())
        return;
    LoadTable(c->fileName);
}
