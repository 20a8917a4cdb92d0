#pragma once
// The digital measurement window of the QAM instruments: plan, frequency,
// channel, name, modulation and symbol rate; the lock lamp, the detected
// modulation and symbol rate, the tuning error, MER, noise margin, BER, the
// error counter with its period, and the constellation.
#include "tools/DigWindow.h"

class QEvent;

class TDigMeasureForm : public TDigWindowBase {
    Q_OBJECT
public:
    // owner: the main window; device: the device thread object.
    TDigMeasureForm(QWidget* owner, TRQDeviceInterface* device);
    ~TDigMeasureForm() override;

    TDigMeasureCore& Model() override { return *m_model; }
    TDigMeasureModel& QamModel() { return *m_model; }

    QComboBox* ModulComboBox = nullptr;
    QComboBox* SRateComboBox = nullptr;
    QLineEdit* ShowSymEdit = nullptr;

    void Refresh() override;

    void ModulComboBoxClick(int index);
    void SRateComboBoxExit();

protected:
    void ShowDialogMessage(TDigMessage message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TDigMeasureModel> m_model;
};
