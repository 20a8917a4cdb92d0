/*
 * Builds the QAM measurement window and passes what the user does on to TDigMeasureModel, which
 * holds the state shown. An action calls the model and then Refresh, which copies the model's view
 * back into the widgets. The constructor keeps a fixed order: the plot panel, the model, the
 * remaining widgets, and FormCreate at the end. The symbol rate box has an event filter of its
 * own, so that the model judges a key before the line edit takes it, and judges the whole text
 * when the field is left.
 */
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
    // Model() dereferences m_model, so nothing that asks for the model or its view may run above
    // this line. The gauges further down take their ranges from it.
    m_model = std::make_unique<TDigMeasureModel>(device, FConstellation);

    QGridLayout* bar = BuildSelectionPanel();
    ModulComboBox = NewList("ModulComboBox", 90, true);
    for (const QString& item : DigFields::QamModulationItems())
        ModulComboBox->addItem(item);
    SRateComboBox = NewList("SRateComboBox", 90, false);
    SRateComboBox->setEditable(true);
    // Without this, Enter in an editable combo box would add the typed rate to its list.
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
    // Activated comes only from a choice by the user, also when the current item is chosen again.
    // Picking the same modulation twice therefore arms the start again if a row is selected.
    connect(ModulComboBox, &QComboBox::activated, this, &TDigMeasureForm::ModulComboBoxClick);
    // Unlike textChanged, textEdited is not emitted when Refresh writes the model's text into the
    // field, so that text does not come back as input.
    connect(SRateComboBox->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model->SetSymbolRateText(text); });

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    const auto [left, grid] = NewFieldPanel("Panel2");
    int row = 0;
    grid->addWidget(BuildLockPanel(), row++, 0, 1, 3);
    ShowModEdit = NewField("ShowModEdit", 90);
    ShowSymEdit = NewField("ShowSymEdit", 90);
    TuneErr = NewField("TuneErr", 90);
    AddFieldRow(grid, row, "Modulation:", ShowModEdit);
    AddFieldRow(grid, row, "Symbol rate, kBaud:", ShowSymEdit);
    AddFieldRow(grid, row, "Tuning error, MHz:", TuneErr);
    grid->addWidget(BuildTuneErrorRow({QStringLiteral("-0.5"), QStringLiteral("0"), QStringLiteral("0.5")}), row++,
                    0, 1, 3);
    MerShow = NewField("MerShow", 90);
    AddFieldRow(grid, row, "MER, dB:", MerShow);
    MERGauge = NewGauge("MERGauge", View().gaugeMax[dgMer]);
    MERGauge->SetForeColor(QColor(0, 160, 0));
    AddGaugeRows(grid, row, MERGauge,
                 {QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                  QStringLiteral("40")});
    NMEdit = NewField("NMEdit", 90);
    AddFieldRow(grid, row, "N/M, dB:", NMEdit);
    BerShow = NewField("BerShow", 90);
    AddFieldRow(grid, row, "BER:", BerShow);
    ErrGauge = NewGauge("ErrGauge", View().gaugeMax[dgErr]);
    ErrGauge->SetForeColor(QColor(0, 160, 0));
    QStringList decades;
    // Eight labels from -2 to -9 bound seven decades, the number the model hands to BerGauge for
    // this window. The two must change together.
    for (int d = 2; d <= 9; ++d)
        decades << QStringLiteral("-%1").arg(d);
    AddGaugeRows(grid, row, ErrGauge, decades);
    BuildCounterRows(grid, row);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    body->addWidget(left);
    body->addWidget(plot, 0, Qt::AlignTop);
    root->addLayout(body);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Once m_model is set, Refresh no longer returns early and uses the lists and fields
    // unchecked, so whatever may lead to it has to wait until they are all built.
    FormCreate();
}

// The model is destroyed with the members, before the QWidget base deletes the child widgets, so
// the filter comes off while both still exist.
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
    // Writing the text moves the cursor to the end and drops the selection, which would disturb
    // someone typing in the middle of the number. It is written only when the model holds a
    // different text.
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
    // The text is handed over once more so that the model judges exactly what the field shows. It
    // may replace a rate out of range by the nearest limit, and Refresh then shows that.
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
    // The window is the context of the call, so the call is dropped if the window is destroyed
    // before the event loop gets to it.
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
        // The filter runs before the line edit has taken the key, so this is the text without it.
        m_model->SetSymbolRateText(SRateComboBox->currentText());
        const DigFields::RateKey k = m_model->SymbolRateKey(text.at(0));
        Refresh();
        if (k == DigFields::RateKey::Pass)
            return false;
        if (k == DigFields::RateKey::Reject && TDigServices::Beep)
            TDigServices::Beep();
        // Swallowed: a rejected key must not reach the text, and the model has already acted on
        // Enter.
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup does not count as leaving the field, so a
        // half-typed rate is not judged or corrected then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SRateComboBoxExit();
    }
    return TDigWindowBase::eventFilter(watched, event);
}
