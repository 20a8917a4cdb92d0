#include "tools/DigHolder.h"

#include "tools/ConstDiagramm.h"
#include "tools/DigGauge.h"
#include "tools/DigServices.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TDigMeasureForm::TDigMeasureForm(QWidget* owner, TRQDeviceInterface* device)
    : TDigWindowBase(owner, device, "DigMeasureForm")
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(8);

    // The constellation first: the model draws into it.
    QWidget* plot = BuildPlotPanel();
    m_model = std::make_unique<TDigMeasureModel>(device, FConstellation);

    Panel10 = new QFrame(this);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    auto* bar = new QGridLayout(Panel10);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setHorizontalSpacing(8);
    bar->setVerticalSpacing(2);
    BuildSelectionBar(bar);
    ModulComboBox = NewList("ModulComboBox", 90, true);
    for (const QString& item : DigFields::QamModulationItems())
        ModulComboBox->addItem(item);
    SRateComboBox = NewList("SRateComboBox", 90, false);
    SRateComboBox->setEditable(true);
    SRateComboBox->setInsertPolicy(QComboBox::NoInsert);
    SRateComboBox->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    SRateComboBox->lineEdit()->installEventFilter(this);
    SRateComboBox->setEnabled(false);
    bar->addWidget(NewCaption("Modulation:"), 0, 4);
    bar->addWidget(ModulComboBox, 1, 4);
    bar->addWidget(NewCaption("Symbol rate, kBaud:"), 0, 5);
    bar->addWidget(SRateComboBox, 1, 5);
    bar->addWidget(SpeedButton4, 1, 6);
    bar->setColumnStretch(7, 1);
    root->addWidget(Panel10);
    connect(ModulComboBox, &QComboBox::activated, this, &TDigMeasureForm::ModulComboBoxClick);
    connect(SRateComboBox->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model->SetSymbolRateText(text); });

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    auto* left = new QFrame(this);
    left->setObjectName(QStringLiteral("Panel2"));
    left->setFrameShape(QFrame::StyledPanel);
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(6);
    col->addWidget(BuildLockPanel());

    auto* found = new QGridLayout;
    found->setHorizontalSpacing(6);
    ShowModEdit = NewField("ShowModEdit", 90);
    ShowSymEdit = NewField("ShowSymEdit", 90);
    found->addWidget(NewCaption("Modulation:"), 0, 0);
    found->addWidget(ShowModEdit, 0, 1);
    found->addWidget(NewCaption("Symbol rate, kBaud:"), 1, 0);
    found->addWidget(ShowSymEdit, 1, 1);
    TuneErr = NewField("TuneErr", 90);
    found->addWidget(NewCaption("Tuning error, MHz:"), 2, 0);
    found->addWidget(TuneErr, 2, 1);
    found->setColumnStretch(2, 1);
    col->addLayout(found);
    col->addWidget(BuildTuneErrorRow({QStringLiteral("-0.5"), QStringLiteral("0"), QStringLiteral("0.5")}));

    auto* mer = new QGridLayout;
    mer->setHorizontalSpacing(6);
    MerShow = NewField("MerShow", 90);
    NMEdit = NewField("NMEdit", 90);
    mer->addWidget(NewCaption("MER, dB:"), 0, 0);
    mer->addWidget(MerShow, 0, 1);
    MERGauge = NewGauge("MERGauge", View().gaugeMax[dgMer]);
    MERGauge->SetForeColor(QColor(0, 160, 0));
    mer->addWidget(MERGauge, 1, 0, 1, 3);
    mer->addWidget(new TGaugeScale({QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("20"),
                                    QStringLiteral("30"), QStringLiteral("40")},
                                   left),
                   2, 0, 1, 3);
    mer->addWidget(NewCaption("N/M, dB:"), 3, 0);
    mer->addWidget(NMEdit, 3, 1);
    mer->setColumnStretch(2, 1);
    col->addLayout(mer);

    auto* ber = new QGridLayout;
    ber->setHorizontalSpacing(6);
    BerShow = NewField("BerShow", 90);
    ber->addWidget(NewCaption("BER:"), 0, 0);
    ber->addWidget(BerShow, 0, 1);
    ErrGauge = NewGauge("ErrGauge", View().gaugeMax[dgErr]);
    ErrGauge->SetForeColor(QColor(0, 160, 0));
    ber->addWidget(ErrGauge, 1, 0, 1, 3);
    QStringList decades;
    for (int d = 2; d <= 9; ++d)
        decades << QStringLiteral("-%1").arg(d);
    ber->addWidget(new TGaugeScale(decades, left), 2, 0, 1, 3);
    ber->setColumnStretch(2, 1);
    col->addLayout(ber);

    auto* counter = new QGridLayout;
    counter->setHorizontalSpacing(6);
    BuildCounterRows(counter, 0);
    counter->setColumnStretch(3, 1);
    col->addLayout(counter);
    col->addStretch(1);

    body->addWidget(left);
    body->addWidget(plot, 0, Qt::AlignTop);
    root->addLayout(body);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

TDigMeasureForm::~TDigMeasureForm()
{
    // No focus change of the closing window reaches the model.
    if (SRateComboBox && SRateComboBox->lineEdit())
        SRateComboBox->lineEdit()->removeEventFilter(this);
}

void TDigMeasureForm::Refresh()
{
    if (!m_model)
        return;
    TDigWindowBase::Refresh();
    const TDigView& v = m_model->View();
    {
        const QSignalBlocker block(ModulComboBox);
        ModulComboBox->setCurrentIndex(v.modul.index);
    }
    ModulComboBox->setEnabled(v.modul.enabled && v.selectionEnabled);
    if (SRateComboBox->currentText() != v.symbolRate) {
        const QSignalBlocker block(SRateComboBox);
        SRateComboBox->setEditText(v.symbolRate);
    }
    SRateComboBox->setEnabled(v.symbolRateEnabled && v.selectionEnabled);
    SetText(ShowSymEdit, v.text[dfShowSym]);
}

void TDigMeasureForm::ModulComboBoxClick(int index)
{
    m_model->ModulClick(index);
    Refresh();
}

void TDigMeasureForm::SRateComboBoxExit()
{
    m_model->SetSymbolRateText(SRateComboBox->currentText());
    m_model->SymbolRateExit();
    Refresh();
}

void TDigMeasureForm::ShowDialogMessage(TDigMessage message)
{
    if (message != TDigMessage::SymbolRateRange) {
        TDigWindowBase::ShowDialogMessage(message);
        return;
    }
    // The field keeps the focus with its text selected; the message comes
    // once the event that left the field is over.
    if (TDigServices::Beep)
        TDigServices::Beep();
    QTimer::singleShot(0, this, [this] {
        SRateComboBox->setFocus(Qt::OtherFocusReason);
        SRateComboBox->lineEdit()->selectAll();
        TDigWindowBase::ShowDialogMessage(TDigMessage::SymbolRateRange);
    });
}

bool TDigMeasureForm::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_model || watched != SRateComboBox->lineEdit())
        return TDigWindowBase::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty())
            return false; // moving and deleting keys
        m_model->SetSymbolRateText(SRateComboBox->currentText());
        const DigFields::RateKey k = m_model->SymbolRateKey(text.at(0));
        Refresh();
        if (k == DigFields::RateKey::Pass)
            return false;
        if (k == DigFields::RateKey::Reject && TDigServices::Beep)
            TDigServices::Beep();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SRateComboBoxExit();
    }
    return TDigWindowBase::eventFilter(watched, event);
}
