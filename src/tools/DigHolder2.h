#pragma once
// The digital measurement window of the COFDM instruments: the plan and
// channel selection, the modulation with its seven COFDM parameters beside
// the values the demodulator detects, the lock lamp, the tuning error, MER,
// noise margin, pre- and post-BER, the error counter, and the
// constellation; for its first seconds the "Demodulator tuning" panel.
#include "tools/DigWindow.h"

#include <array>

class QProgressBar;

class TDigMeasureForm2 : public TDigWindowBase {
    Q_OBJECT
public:
    // owner: the main window; device: the device thread object.
    TDigMeasureForm2(QWidget* owner, TRQDeviceInterface* device);
    ~TDigMeasureForm2() override;

    TDigMeasureCore& Model() override { return *m_model; }
    TDigMeasureModel2& CofdmModel() { return *m_model; }

    QFrame* Panel8 = nullptr;
    QComboBox* ModSetComboBox = nullptr;
    QComboBox* CarriersSetComboBox = nullptr;
    QComboBox* GuardIntSetComboBox = nullptr;
    QComboBox* HierSetComboBox = nullptr;
    QComboBox* SpectrumSetComboBox = nullptr;
    QComboBox* CodeRateLPSetComboBox = nullptr;
    QComboBox* CodeRateHPSetComboBox = nullptr;
    QComboBox* ChnlWidthSetComboBox = nullptr;
    QLineEdit* SpectrumShowEdit = nullptr;
    QLineEdit* ChWidthEdit = nullptr;
    QLineEdit* CarriersEdit = nullptr;
    QLineEdit* IntervalEdit = nullptr;
    QLineEdit* HierEdit = nullptr;
    QLineEdit* CodeRateHPEdit = nullptr;
    QLineEdit* CodeRateLPEdit = nullptr;
    QLineEdit* BerShow2 = nullptr;
    TCGauge* ErrGauge2 = nullptr;
    QFrame* DemodulMessagePanel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer3 = nullptr;

    // The list of a COFDM parameter.
    QComboBox* ParamList(DigFields::CofdmList list) const { return m_lists[list]; }

    void Refresh() override;

    void ModulComboBoxClick(int index);
    void SpectrumSetComboBoxClick(DigFields::CofdmList list, int index);
    void HierSetComboBoxClick(int index);
    void Timer3Timer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceTuningPanel();

    std::unique_ptr<TDigMeasureModel2> m_model;
    std::array<QComboBox*, DigFields::CofdmListCount> m_lists{};
};
