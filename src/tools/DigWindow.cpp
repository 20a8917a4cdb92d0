/*
 * Builds the controls of a modal measuring dialog and keeps them in step with a model that the
 * derived window supplies through Model(). The derived window makes its model, calls the builders
 * and then FormCreate, which ties the model's events to the timers, the message display and
 * closing. From then on list picks, the reset button, timer ticks and device callbacks go to the
 * model, and Refresh copies View() into the controls. Refresh does nothing until FormCreate has
 * set m_created; after that it expects the lists, lamp, gauges and constellation to exist.
 */
#include "tools/DigWindow.h"

#include "platform/Language.h"
#include "tools/ConstDiagramm.h"
#include "tools/DigGauge.h"
#include "tools/DigServices.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The lamp's colours: red for "no signal" and "Channel not select!", green
// for "lock".
QColor LampColour(TDigLampColor c)
{
    switch (c) {
    case TDigLampColor::Red: return QColor(255, 0, 0);
    case TDigLampColor::Green: return QColor(0, 128, 0);
    case TDigLampColor::Default:
    default: return QColor(128, 128, 128);
    }
}

// Texts the program fills in itself are not translated with the window.
void KeepText(QObject* o)
{
    o->setProperty("tarvelNoTranslate", true);
}

} // namespace

// Model() is still pure virtual while this constructor runs, so nothing here may ask for the model
// or its view; that work waits for FormCreate. The timers are set up but not started. The device
// pointer is stored and not deleted by this class.
TDigWindowBase::TDigWindowBase(QWidget* owner, TRQDeviceInterface* device, const char* name)
    : QDialog(owner),
      FDevice(device)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QStringLiteral("Digital measuring window"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    // Timer1 repeats until it is stopped, while Timer2 fires once per start, so each delayed start
    // has to be armed again.
    Timer2->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TDigWindowBase::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TDigWindowBase::Timer2Timer);
}

// The derived part, and with it the Model() override, is already gone here. Both timer slots call
// Model(), so no tick may arrive from this point on.
TDigWindowBase::~TDigWindowBase()
{
    Timer1->stop();
    Timer2->stop();
}

QLineEdit* TDigWindowBase::NewField(const char* name, int width)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setAlignment(Qt::AlignCenter);
    e->setFixedWidth(width);
    KeepText(e);
    return e;
}

// Without a parent the caption starts as a child of the window; adding it to a panel's grid later
// moves it under that panel.
QLabel* TDigWindowBase::NewCaption(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent ? parent : this);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// With fixedItems true the entries stay open to translation along with the window; with false they
// are marked to be left as they are.
QComboBox* TDigWindowBase::NewList(const char* name, int width, bool fixedItems)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setContextMenuPolicy(Qt::NoContextMenu);
    c->setMinimumWidth(width);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMaxVisibleItems(20);
    // Lists of plan, channel and point names hold the program's data.
    if (!fixedItems)
        KeepText(c);
    return c;
}

TCGauge* TDigWindowBase::NewGauge(const char* name, int maximum)
{
    auto* g = new TCGauge(this);
    g->setObjectName(QString::fromLatin1(name));
    g->setRange(0, maximum);
    g->setValue(0);
    return g;
}

// Widgets added to this grid become children of Panel10, so disabling that one frame in Refresh
// also disables whatever columns the derived window adds.
QGridLayout* TDigWindowBase::BuildSelectionPanel()
{
    Panel10 = new QFrame(this);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    auto* bar = new QGridLayout(Panel10);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setHorizontalSpacing(8);
    bar->setVerticalSpacing(2);
    BuildSelectionBar(bar);
    return bar;
}

TDigWindowBase::FieldPanel TDigWindowBase::NewFieldPanel(const char* name)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return {panel, grid};
}

// Captions go in row 0 and their lists in row 1, filling columns 0 to 3; a window that adds its
// own columns starts at 4.
void TDigWindowBase::BuildSelectionBar(QGridLayout* grid)
{
    PlanComboBox = NewList("PlanComboBox", 150, false);
    FComboBox = NewList("FComboBox", 90, false);
    ChanComboBox = NewList("ChanComboBox", 70, false);
    CNameComboBox = NewList("CNameComboBox", 110, false);
    Label41 = NewCaption("Channel name:");
    Label41->setObjectName(QStringLiteral("Label41"));
    grid->addWidget(NewCaption("Plan:"), 0, 0);
    grid->addWidget(PlanComboBox, 1, 0);
    grid->addWidget(NewCaption("Frequency,  MHz:"), 0, 1);
    grid->addWidget(FComboBox, 1, 1);
    grid->addWidget(NewCaption("Channel:"), 0, 2);
    grid->addWidget(ChanComboBox, 1, 2);
    grid->addWidget(Label41, 0, 3);
    grid->addWidget(CNameComboBox, 1, 3);
    SpeedButton4 = new QToolButton(this);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("Go"));
    SpeedButton4->setToolTip(QStringLiteral("Start measuring"));
    // Measuring is always started by the window itself.
    SpeedButton4->setVisible(false);
    SpeedButton4->setEnabled(false);
    // The activated signal comes from a user's pick and not from setCurrentIndex, so the rows
    // Refresh sets do not come back here as clicks.
    connect(PlanComboBox, &QComboBox::activated, this, &TDigWindowBase::PlanComboBoxClick);
    connect(FComboBox, &QComboBox::activated, this, &TDigWindowBase::FComboBoxClick);
    connect(ChanComboBox, &QComboBox::activated, this, &TDigWindowBase::ChanComboBoxClick);
    connect(CNameComboBox, &QComboBox::activated, this, &TDigWindowBase::CNameComboBoxClick);
}

// The lamp is a label with a layout inside it: the text is aligned to the top and the
// synchronisation gauge sits below it.
QWidget* TDigWindowBase::BuildLockPanel()
{
    LockPanel = new QLabel(this);
    LockPanel->setObjectName(QStringLiteral("LockPanel"));
    // Without this the label would not paint its Window palette colour, which is how Refresh
    // lights the lamp.
    LockPanel->setAutoFillBackground(true);
    LockPanel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LockPanel->setFrameShape(QFrame::Panel);
    LockPanel->setFrameShadow(QFrame::Sunken);
    LockPanel->setFixedHeight(46);
    QFont f = LockPanel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    LockPanel->setFont(f);
    KeepText(LockPanel);
    auto* lay = new QVBoxLayout(LockPanel);
    lay->setContentsMargins(8, 4, 8, 6);
    // The stretch takes the spare height and pushes the gauge to the bottom edge, clear of the
    // caption.
    lay->addStretch(1);
    SyncCGauge = new TCGauge(LockPanel);
    SyncCGauge->setObjectName(QStringLiteral("SyncCGauge"));
    // A starting range only; Refresh replaces the maximum with the view's syncMax.
    SyncCGauge->setRange(0, 7);
    SyncCGauge->SetForeColor(QColor(0, 0, 255));
    lay->addWidget(SyncCGauge);
    return LockPanel;
}

// Reads the gauge maxima from View(), so the model must exist before this is called. The two
// gauges touch, with no spacing between them, so that they read as one bar with its zero in the
// middle.
QWidget* TDigWindowBase::BuildTuneErrorRow(const QStringList& scale)
{
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(0);
    // The left half grows black from the centre for a negative error; the
    // right half black from the centre for a positive one.
    TuneErrGauge2 = NewGauge("TuneErrGauge2", View().gaugeMax[dgTuneErr2]);
    TuneErrGauge2->SetForeColor(Qt::white);
    TuneErrGauge2->SetBackColor(Qt::black);
    TuneErrGauge1 = NewGauge("TuneErrGauge1", View().gaugeMax[dgTuneErr1]);
    TuneErrGauge1->SetForeColor(Qt::black);
    TuneErrGauge1->SetBackColor(Qt::white);
    bars->addWidget(TuneErrGauge2);
    bars->addWidget(TuneErrGauge1);
    v->addLayout(bars);
    v->addWidget(new TGaugeScale(scale, box));
    return box;
}

// Uses one grid row and moves the caller's row counter past it, so calls can simply follow one
// another.
void TDigWindowBase::AddFieldRow(QGridLayout* grid, int& row, const char* caption, QWidget* field)
{
    grid->addWidget(NewCaption(caption), row, 0);
    grid->addWidget(field, row, 1, Qt::AlignLeft);
    ++row;
}

// Uses two rows across all three columns. Called with row 4 it puts the gauge in row 4 and the
// scale in row 5, and leaves the counter at 6.
void TDigWindowBase::AddGaugeRows(QGridLayout* grid, int& row, QWidget* gauge, const QStringList& scale)
{
    grid->addWidget(gauge, row++, 0, 1, 3);
    grid->addWidget(new TGaugeScale(scale, this), row++, 0, 1, 3);
}

void TDigWindowBase::BuildCounterRows(QGridLayout* grid, int& row)
{
    ErrorsCounter = NewField("ErrorsCounter", 90);
    PeriodLevel = NewField("PeriodLevel", 90);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("Reset"));
    SpeedButton3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton3->setContextMenuPolicy(Qt::NoContextMenu);
    connect(SpeedButton3, &QToolButton::clicked, this, &TDigWindowBase::ClearErrCounter);
    // The button spans both field rows in column 2 and has to be placed before AddFieldRow moves
    // the counter. From row 6 it covers 6 and 7, the fields take the same two rows, and the
    // counter ends at 8.
    grid->addWidget(SpeedButton3, row, 2, 2, 1, Qt::AlignCenter);
    AddFieldRow(grid, row, "Errors counter:", ErrorsCounter);
    AddFieldRow(grid, row, "Accum. period:", PeriodLevel);
}

QWidget* TDigWindowBase::BuildPlotPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    auto* lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    FConstellation = new TConstellDGR(this);
    FConstellation->setParent(Panel1);
    lay->addWidget(FConstellation);
    return Panel1;
}

// The events are hooked up before Create() so that whatever it raises finds a handler. A message
// raised inside Create() still leaves the controls unfilled, because Refresh waits for m_created;
// the call at the end fills them for the first time.
void TDigWindowBase::FormCreate()
{
    TDigMeasureCore& m = Model();
    QPointer<TDigWindowBase> self(this);
    // Starting a timer that is already running begins its interval again, so arming twice puts the
    // start off to one second after the second call.
    m.events.armStart = [this] { Timer2->start(); };
    m.events.disarmStart = [this] { Timer2->stop(); };
    m.events.periodTimer = [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    };
    m.events.message = [this](TDigMessage msg) { ShowDialogMessage(msg); };
    // The guarded pointer turns null when the window is destroyed, so a close raised after that
    // does nothing.
    m.events.close = [self] {
        if (self)
            self->close();
    };
    m.events.defaultCursor = [] {
        if (TDigServices::DefaultCursor)
            TDigServices::DefaultCursor();
    };
    if (TDigServices::TranslateWindow)
        TDigServices::TranslateWindow(this);
    m.Create();
    m_created = true;
    Refresh();
}

// The symbol rate case passes a lookup name instead of an English sentence, so its wording comes
// from the translation. A value outside the three cases gives a null string.
QString TDigWindowBase::MessageText(TDigMessage message) const
{
    switch (message) {
    case TDigMessage::ConnectLoss: return TranslateText("Connect loss");
    case TDigMessage::SymbolRateRange: return TranslateText("TAddFreqForm::MSG10");
    case TDigMessage::TuningError:
        return TranslateText("Demodulator tuning error! Digital measurement mode can't be used.");
    }
    return {};
}

// The controls are refreshed first so that they show the model's state while the message is up.
// The last argument is false for a lost connection and true for the other messages. If no message
// service is installed, the text is not shown.
void TDigWindowBase::ShowDialogMessage(TDigMessage message)
{
    Refresh();
    if (TDigServices::ShowMessage)
        TDigServices::ShowMessage(this, MessageText(message), message != TDigMessage::ConnectLoss);
}

// Signals are blocked so that clearing and refilling do not report index changes. The list is
// rebuilt only when its texts differ, so a refresh on each timer tick leaves an unchanged list
// alone.
void TDigWindowBase::SetItems(QComboBox* box, const QStringList& items, int current)
{
    const QSignalBlocker block(box);
    QStringList shown;
    shown.reserve(box->count());
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    // A row outside the list becomes -1, no selection: with three items, rows 0 to 2 are kept and
    // 3 gives -1.
    box->setCurrentIndex(current >= 0 && current < items.size() ? current : -1);
}

// A null field is accepted, so a window may leave out a result field that it does not show.
void TDigWindowBase::SetText(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text)
        edit->setText(text);
}

void TDigWindowBase::Refresh()
{
    if (!m_created)
        return;
    const TDigView& v = View();
    // Frequency, channel and name are three views of one choice: all three lists take v.freq as
    // their row, so a pick in one moves the other two.
    SetItems(PlanComboBox, v.plans, v.plan);
    SetItems(FComboBox, v.freqs, v.freq);
    SetItems(ChanComboBox, v.chans, v.freq);
    SetItems(CNameComboBox, v.names, v.freq);
    CNameComboBox->setVisible(v.nameVisible);
    Label41->setVisible(v.nameVisible);
    Panel10->setEnabled(v.selectionEnabled);
    for (QComboBox* c : {PlanComboBox, FComboBox, ChanComboBox, CNameComboBox})
        c->setEnabled(v.selectionEnabled);

    if (LockPanel->text() != v.lampCaption)
        LockPanel->setText(v.lampCaption);
    QPalette pal = LockPanel->palette();
    pal.setColor(QPalette::Window, LampColour(v.lampColor));
    pal.setColor(QPalette::WindowText, QColor(255, 255, 0));
    LockPanel->setPalette(pal);
    SyncCGauge->setVisible(v.syncVisible);
    // The maximum is set before the value, and the value is capped to it: progress 9 with syncMax
    // 7 shows 7.
    SyncCGauge->setMaximum(v.syncMax);
    SyncCGauge->setValue(std::min(v.syncProgress, v.syncMax));

    SetText(ShowModEdit, v.text[dfShowMod]);
    SetText(TuneErr, v.text[dfTuneErr]);
    SetText(MerShow, v.text[dfMer]);
    SetText(NMEdit, v.text[dfNM]);
    SetText(BerShow, v.text[dfBer]);
    SetText(ErrorsCounter, v.text[dfErrors]);
    SetText(PeriodLevel, v.text[dfPeriod]);
    // Unlike the text fields, these gauges and the constellation are used without a null check, so
    // the derived window must have created them before FormCreate.
    TuneErrGauge1->setValue(v.gauge[dgTuneErr1]);
    TuneErrGauge2->setValue(v.gauge[dgTuneErr2]);
    MERGauge->setValue(v.gauge[dgMer]);
    ErrGauge->setValue(v.gauge[dgErr]);
    FConstellation->SetNotice(v.samplesMissing ? TranslateText("The meter sends no constellation samples")
                                               : QString());
}

// ---------------------------------------------------------------- handlers

void TDigWindowBase::OnNextRequest(TDeviceRequestBlock* block)
{
    // The flag is read before the model handles the request, so that a change can be seen
    // afterwards. The controls are refreshed only when it flips; results are shown from
    // OnRequestDone.
    const bool missing = View().samplesMissing;
    Model().OnNextRequest(block);
    if (View().samplesMissing != missing)
        Refresh();
}

void TDigWindowBase::OnRequestDone(int item)
{
    Model().OnRequestDone(item);
    Refresh();
}

// Does not refresh by itself. If the model answers with a message event, ShowDialogMessage does
// it.
void TDigWindowBase::OnLinkLost(int zero)
{
    Model().OnLinkLost(zero);
}

void TDigWindowBase::FormShow()
{
    Model().Show();
    Refresh();
}

// The index is the picked row. Refresh afterwards shows what the model made of the pick, even
// where that differs from the row the user chose. The other three lists work the same way.
void TDigWindowBase::PlanComboBoxClick(int index)
{
    Model().PlanClick(index);
    Refresh();
}

void TDigWindowBase::FComboBoxClick(int index)
{
    Model().FreqClick(index);
    Refresh();
}

void TDigWindowBase::ChanComboBoxClick(int index)
{
    Model().ChanClick(index);
    Refresh();
}

void TDigWindowBase::CNameComboBoxClick(int index)
{
    Model().NameClick(index);
    Refresh();
}

void TDigWindowBase::ClearErrCounter()
{
    Model().ClearErrCounter();
    Refresh();
}

// Runs while the model keeps the period timer switched on through its periodTimer event.
void TDigWindowBase::Timer1Timer()
{
    Model().PeriodTick();
    Refresh();
}

void TDigWindowBase::Timer2Timer()
{
    Model().StartTimerFired();
    Refresh();
}

// An installed painter replaces the dialog's own background completely; the child controls still
// paint themselves.
void TDigWindowBase::paintEvent(QPaintEvent* event)
{
    if (TDigServices::PaintBackground) {
        QPainter p(this);
        TDigServices::PaintBackground(this, p);
        return;
    }
    QDialog::paintEvent(event);
}

void TDigWindowBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps Model().Show() from running again in the middle of a
    // measurement.
    if (!event->spontaneous())
        FormShow();
}
