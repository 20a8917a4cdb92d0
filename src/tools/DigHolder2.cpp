/*
 * Builds the COFDM measurement window and keeps it in step with TDigMeasureModel2, which holds the
 * state. The parameter rows come from one table, and their lists are reachable both through
 * m_lists, indexed by CofdmList, and through named pointers to the same widgets. A choice in a
 * list goes to the model and ends in Refresh, which writes the view back. Timer3 drives the tuning
 * panel until the model reports that phase over. The model has to exist before its view is read
 * for the gauge ranges, and the widgets before FormCreate and the timer start.
 */
#include "tools/DigHolder2.h"

#include "platform/Language.h"
#include "tools/ConstDiagramm.h"
#include "tools/DigGauge.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DigFields;

TDigMeasureForm2::TDigMeasureForm2(QWidget* owner, TRQDeviceInterface* device)
    : TDigWindowBase(owner, device, "DigMeasureForm2")
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(8);

    QWidget* plot = BuildPlotPanel();
    // The model keeps the FConstellation pointer it gets here, so the plot panel has to be built
    // first.
    m_model = std::make_unique<TDigMeasureModel2>(device, FConstellation);

    QGridLayout* bar = BuildSelectionPanel();
    bar->addWidget(SpeedButton4, 1, 4);
    bar->setColumnStretch(5, 1);
    root->addWidget(Panel10);

    // The modulation and its parameters, each beside the value detected.
    const FieldPanel modulation = NewFieldPanel("Panel8");
    Panel8 = modulation.panel;
    QGridLayout* params = modulation.grid;
    ModSetComboBox = NewList("ModSetComboBox", 120, true);
    ModSetComboBox->addItems(CofdmModulationItems());
    ShowModEdit = NewField("ShowModEdit", 110);
    struct Row {
        const char* caption;
        const char* list;
        CofdmList which;
        const char* field;
        QLineEdit** edit;
    };
    // The order here is the order on the screen and need not follow CofdmList. Each CofdmList
    // value needs a row, because a missing one would leave a null entry in m_lists that Refresh
    // dereferences. The last column points to the member that receives the new field.
    const Row rows[] = {
        {"Spectrum:", "SpectrumSetComboBox", clSpectrum, "SpectrumShowEdit", &SpectrumShowEdit},
        {"Chan. width, MHz:", "ChnlWidthSetComboBox", clWidth, "ChWidthEdit", &ChWidthEdit},
        {"Carriers:", "CarriersSetComboBox", clCarriers, "CarriersEdit", &CarriersEdit},
        {"Guard interval:", "GuardIntSetComboBox", clGuard, "IntervalEdit", &IntervalEdit},
        {"Hierarchion mode:", "HierSetComboBox", clHierarchy, "HierEdit", &HierEdit},
        {"Code rate (HP):", "CodeRateHPSetComboBox", clCodeRateHP, "CodeRateHPEdit", &CodeRateHPEdit},
        {"Code rate (LP):", "CodeRateLPSetComboBox", clCodeRateLP, "CodeRateLPEdit", &CodeRateLPEdit},
    };
    params->addWidget(NewCaption("Modulation:"), 0, 0);
    params->addWidget(ModSetComboBox, 0, 1);
    params->addWidget(ShowModEdit, 0, 2);
    int r = 1;
    for (const Row& row : rows) {
        QComboBox* list = NewList(row.list, 120, true);
        // The items stand in the order of the parameter's values, so a list index is the value
        // itself, which the model packs into the tuning as it is.
        list->addItems(CofdmItems(row.which));
        m_lists[row.which] = list;
        *row.edit = NewField(row.field, 110);
        params->addWidget(NewCaption(row.caption), r, 0);
        params->addWidget(list, r, 1);
        params->addWidget(*row.edit, r, 2);
        ++r;
    }
    params->setRowStretch(r, 1);
    CarriersSetComboBox = m_lists[clCarriers];
    GuardIntSetComboBox = m_lists[clGuard];
    HierSetComboBox = m_lists[clHierarchy];
    SpectrumSetComboBox = m_lists[clSpectrum];
    CodeRateLPSetComboBox = m_lists[clCodeRateLP];
    CodeRateHPSetComboBox = m_lists[clCodeRateHP];
    ChnlWidthSetComboBox = m_lists[clWidth];
    connect(ModSetComboBox, &QComboBox::activated, this, &TDigMeasureForm2::ModulComboBoxClick);
    // The hierarchy has a handler of its own because it also decides whether the LP code rate can
    // be set. The others share one handler, and the lambda captures the list by value since the
    // loop variable is gone when the signal comes.
    for (int i = 0; i < CofdmListCount; ++i) {
        const auto list = CofdmList(i);
        if (list == clHierarchy)
            connect(m_lists[list], &QComboBox::activated, this, &TDigMeasureForm2::HierSetComboBoxClick);
        else
            connect(m_lists[list], &QComboBox::activated, this,
                    [this, list](int index) { SpectrumSetComboBoxClick(list, index); });
    }

    const auto [left, grid] = NewFieldPanel("Panel2");
    int row = 0;
    grid->addWidget(BuildLockPanel(), row++, 0, 1, 3);
    TuneErr = NewField("TuneErr", 90);
    AddFieldRow(grid, row, "Tuning error, MHz:", TuneErr);
    grid->addWidget(BuildTuneErrorRow({QStringLiteral("-0.5"), QStringLiteral("0"), QStringLiteral("0.5")}), row++,
                    0, 1, 3);
    MerShow = NewField("MerShow", 90);
    AddFieldRow(grid, row, "MER, dB:", MerShow);
    MERGauge = NewGauge("MERGauge", View().gaugeMax[dgMer]);
    MERGauge->SetForeColor(QColor(0, 160, 0));
    QStringList dbs;
    // Eight labels from 0 to 35 dB. The gauge counts tenths of a dB, so its full scale of 350
    // falls on the last label.
    for (int d = 0; d <= 35; d += 5)
        dbs << QString::number(d);
    AddGaugeRows(grid, row, MERGauge, dbs);
    NMEdit = NewField("NMEdit", 90);
    AddFieldRow(grid, row, "N/M, dB:", NMEdit);
    QStringList decades;
    // Seven labels from -2 to -8 bound six decades, matching the 6 the model passes to BerGauge
    // for both error gauges.
    for (int d = 2; d <= 8; ++d)
        decades << QStringLiteral("-%1").arg(d);
    BerShow = NewField("BerShow", 90);
    AddFieldRow(grid, row, "preBER:", BerShow);
    ErrGauge = NewGauge("ErrGauge", View().gaugeMax[dgErr]);
    ErrGauge->SetForeColor(QColor(0, 160, 0));
    AddGaugeRows(grid, row, ErrGauge, decades);
    BerShow2 = NewField("BerShow2", 90);
    AddFieldRow(grid, row, "postBER:", BerShow2);
    ErrGauge2 = NewGauge("ErrGauge2", View().gaugeMax[dgErr2]);
    ErrGauge2->SetForeColor(QColor(0, 160, 0));
    AddGaugeRows(grid, row, ErrGauge2, decades);
    BuildCounterRows(grid, row);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    auto* body = new QHBoxLayout;
    body->setSpacing(10);
    body->addWidget(Panel8, 0, Qt::AlignTop);
    body->addWidget(left);
    body->addWidget(plot, 0, Qt::AlignTop);
    root->addLayout(body);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Shown over the window while the demodulator is tuned.
    DemodulMessagePanel = new QFrame(this);
    // The panel is a child of the window but in no layout, so it floats over the other widgets and
    // PlaceTuningPanel has to position it.
    DemodulMessagePanel->setObjectName(QStringLiteral("DemodulMessagePanel"));
    DemodulMessagePanel->setFrameShape(QFrame::Panel);
    DemodulMessagePanel->setFrameShadow(QFrame::Raised);
    DemodulMessagePanel->setAutoFillBackground(true);
    auto* tuning = new QVBoxLayout(DemodulMessagePanel);
    tuning->setContentsMargins(16, 12, 16, 12);
    auto* caption = NewCaption("Demodulator tuning", DemodulMessagePanel);
    caption->setAlignment(Qt::AlignCenter);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    tuning->addWidget(caption);
    ProgressBar1 = new QProgressBar(DemodulMessagePanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // TuningTick ends the phase at a progress of 7, so the bar is full on the last tick. Seven
    // ticks of 666 ms take about 4.7 seconds.
    ProgressBar1->setRange(0, 7);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    tuning->addWidget(ProgressBar1);
    // Child widgets appear together with their window unless hidden explicitly.
    DemodulMessagePanel->setVisible(false);

    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(666);
    connect(Timer3, &QTimer::timeout, this, &TDigMeasureForm2::Timer3Timer);

    FormCreate();
    Timer3->start();
}

TDigMeasureForm2::~TDigMeasureForm2()
{
    // The timer is a child that the QWidget base deletes only after m_model is gone. Stopped here,
    // it cannot tick in between.
    Timer3->stop();
}

void TDigMeasureForm2::Refresh()
{
    if (!m_model)
        return;
    TDigWindowBase::Refresh();
    const TDigView& v = m_model->View();
    {
        const QSignalBlocker block(ModSetComboBox);
        ModSetComboBox->setCurrentIndex(v.modSet.index);
    }
    ModSetComboBox->setEnabled(v.modSet.enabled);
    for (int i = 0; i < CofdmListCount; ++i) {
        QComboBox* list = m_lists[std::size_t(i)];
        const TDigListState& s = v.params[std::size_t(i)];
        const QSignalBlocker block(list);
        // "Auto" and "-" are not items of the list. They are shown as placeholder text, which a
        // combo box displays only while its index is -1. The index in the model is not touched, so
        // the value returns when the look changes back to Items.
        if (s.look == TDigListLook::Items) {
            list->setCurrentIndex(s.index);
        } else {
            list->setPlaceholderText(s.look == TDigListLook::Auto ? TranslateText("Auto") : QStringLiteral("-"));
            list->setCurrentIndex(-1);
        }
        list->setEnabled(s.enabled);
    }
    // Disabling the panel disables the lists in it whatever their own state, and the states set
    // above apply again once the panel is enabled.
    Panel8->setEnabled(v.selectionEnabled);
    SetText(SpectrumShowEdit, v.text[dfSpectrum]);
    SetText(ChWidthEdit, v.text[dfChWidth]);
    SetText(CarriersEdit, v.text[dfCarriers]);
    SetText(IntervalEdit, v.text[dfInterval]);
    SetText(HierEdit, v.text[dfHier]);
    SetText(CodeRateHPEdit, v.text[dfCodeRateHP]);
    SetText(CodeRateLPEdit, v.text[dfCodeRateLP]);
    SetText(BerShow2, v.text[dfBer2]);
    ErrGauge2->setValue(v.gauge[dgErr2]);
    // QProgressBar ignores a value beyond its maximum, so the progress is cut here instead.
    ProgressBar1->setValue(std::min(v.tuningProgress, ProgressBar1->maximum()));
    if (DemodulMessagePanel->isVisible() != v.tuningPanelVisible) {
        DemodulMessagePanel->setVisible(v.tuningPanelVisible);
        if (v.tuningPanelVisible) {
            PlaceTuningPanel();
            DemodulMessagePanel->raise();
        }
    }
}

void TDigMeasureForm2::PlaceTuningPanel()
{
    DemodulMessagePanel->adjustSize();
    QSize s = DemodulMessagePanel->sizeHint();
    // The panel is at least 260 wide. In a window of 900 by 600, a size hint of 200 by 80 becomes
    // 260 by 80 and is placed at (320, 260).
    s.setWidth(std::max(s.width(), 260));
    DemodulMessagePanel->resize(s);
    DemodulMessagePanel->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

void TDigMeasureForm2::resizeEvent(QResizeEvent* event)
{
    TDigWindowBase::resizeEvent(event);
    // A resize may arrive before the constructor has made the panel.
    if (DemodulMessagePanel && DemodulMessagePanel->isVisible())
        PlaceTuningPanel();
}

void TDigMeasureForm2::ModulComboBoxClick(int index)
{
    // The true marks a choice by the user. Coming from "Auto", it makes the model load the default
    // parameters.
    m_model->ModulClick(index, true);
    Refresh();
}

void TDigMeasureForm2::SpectrumSetComboBoxClick(CofdmList list, int index)
{
    // Serves every parameter list except the hierarchy; the argument says which one was used.
    m_model->ParamClick(list, index);
    Refresh();
}

void TDigMeasureForm2::HierSetComboBoxClick(int index)
{
    m_model->HierClick(index, true);
    Refresh();
}

void TDigMeasureForm2::Timer3Timer()
{
    m_model->TuningTick();
    // Asked after the tick, so that the timer stops on the same tick that ends the phase.
    if (!m_model->TuningPhase())
        Timer3->stop();
    Refresh();
}
