#pragma once
// What the two digital measurement windows share: the selection bar of plan,
// frequency, channel and name, the lock lamp with its synchronisation bar,
// the result fields and gauges, the error counter, the embedded
// constellation, the timers, and the device thread's three handlers. Each
// window holds its model (DigMeasureModel.h), forwards every event to it and
// shows the model's view afterwards.
//
// The command that opens a window creates it with the main window as owner
// and the device thread object, installs OnRequestDone in the device's
// completion slot and OnLinkLost in its link-lost slot, and runs it modally;
// the window installs its own request handler with its first start. It
// leaves the slots to the command: the command puts its own handlers back
// when the window has closed.
#include "tools/DigMeasureModel.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TCGauge;
class TConstellDGR;
class TGaugeScale;

class TDigWindowBase : public QDialog {
    Q_OBJECT
public:
    ~TDigWindowBase() override;

    // ---- the device thread's handlers
    void OnNextRequest(TDeviceRequestBlock* block);
    void OnRequestDone(int item);
    void OnLinkLost(int zero);

    TRQDeviceInterface* FDevice = nullptr;
    TConstellDGR* FConstellation = nullptr;
    virtual TDigMeasureCore& Model() = 0;
    const TDigView& View() { return Model().View(); }
    int FRequestCode() { return Model().RequestCode(); }

    // ---- components
    QFrame* Panel10 = nullptr;
    QComboBox* PlanComboBox = nullptr;
    QComboBox* FComboBox = nullptr;
    QComboBox* ChanComboBox = nullptr;
    QComboBox* CNameComboBox = nullptr;
    QLabel* Label41 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QLabel* LockPanel = nullptr;
    TCGauge* SyncCGauge = nullptr;
    QLineEdit* ShowModEdit = nullptr;
    QLineEdit* TuneErr = nullptr;
    TCGauge* TuneErrGauge2 = nullptr;
    TCGauge* TuneErrGauge1 = nullptr;
    QLineEdit* MerShow = nullptr;
    TCGauge* MERGauge = nullptr;
    QLineEdit* NMEdit = nullptr;
    QLineEdit* BerShow = nullptr;
    TCGauge* ErrGauge = nullptr;
    QLineEdit* ErrorsCounter = nullptr;
    QLineEdit* PeriodLevel = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QFrame* Panel1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    // Shows the model's view in the controls.
    virtual void Refresh();

    // ---- form handlers
    void FormShow();
    void PlanComboBoxClick(int index);
    void FComboBoxClick(int index);
    void ChanComboBoxClick(int index);
    void CNameComboBoxClick(int index);
    void ClearErrCounter();
    void Timer1Timer();
    void Timer2Timer();

protected:
    TDigWindowBase(QWidget* owner, TRQDeviceInterface* device, const char* name);
    // Wires the model's events and runs FormCreate; the derived window
    // calls it when its model and controls exist.
    void FormCreate();

    // Builders of the shared pieces.
    QLineEdit* NewField(const char* name, int width);
    QLabel* NewCaption(const char* text, QWidget* parent = nullptr);
    QComboBox* NewList(const char* name, int width, bool fixedItems);
    TCGauge* NewGauge(const char* name, int maximum);
    void BuildSelectionBar(QGridLayout* grid);
    // Panel10 with the selection bar; the window adds its own columns to
    // the grid that comes back.
    QGridLayout* BuildSelectionPanel();
    // A framed panel of rows and its grid.
    struct FieldPanel {
        QFrame* panel;
        QGridLayout* grid;
    };
    FieldPanel NewFieldPanel(const char* name);
    // The lamp, the tuning error bar, MER and noise margin, the counter.
    QWidget* BuildLockPanel();
    QWidget* BuildTuneErrorRow(const QStringList& scale);
    // Rows of the results panel (caption, field, a third column for the
    // button): a caption and its field; a gauge with its scale under it.
    void AddFieldRow(QGridLayout* grid, int& row, const char* caption, QWidget* field);
    void AddGaugeRows(QGridLayout* grid, int& row, QWidget* gauge, const QStringList& scale);
    // The error counter and the period with the "Reset" button.
    void BuildCounterRows(QGridLayout* grid, int& row);
    QWidget* BuildPlotPanel();

    virtual void ShowDialogMessage(TDigMessage message);
    virtual QString MessageText(TDigMessage message) const;

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Sets a list's items when they differ, and its row.
    static void SetItems(QComboBox* box, const QStringList& items, int current);
    static void SetText(QLineEdit* edit, const QString& text);

private:
    bool m_created = false;
};
