#pragma once
// The window "Information about device": what the connected instrument says
// about itself (base module or device, channel module, the plan, TV system
// and audio carrier selected in it). While it is open it holds the
// instrument and asks the device thread for the module data, the base module
// data and the device state in turn, refreshing its groups after each
// answer. It never talks to the port itself: every read is a request of the
// device thread, and its fields are filled inside the thread's calls.
#include "shell/InfoData.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TRQDeviceInterface;
struct TDeviceRequestBlock;

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    // device may be null (the window then shows what it was given).
    TInfoForm(QWidget* owner, TRQDeviceInterface* device);

    // Handler of the device thread's OnNeedRequest slot.
    void OnNextRequest(TDeviceRequestBlock* block);
    // Handler of its OnJobDone slot.
    void OnRequestDone(int item);

    void ShowBaseModule();
    void ShowModuleData();
    void ShowDeviceSettings();
    // Lays the groups out for the connected device type (as the thread held
    // it when the window was made).
    void ArrangeForDevice();

    void FormCreate();
    void FormShow();

    // The request handed out at the next pass (23, 24, 25 or 0).
    int FPendingRequest() const { return m_cycle.Pending(); }
    TRQDeviceInterface* FDevice = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* BaseMod = nullptr;
    QLineEdit* BaseSer = nullptr;
    QLineEdit* BaseSoft = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* ChType = nullptr;
    QLineEdit* ChMod = nullptr;
    QLineEdit* ChSerial = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* FPlan = nullptr;
    QLineEdit* TVSys = nullptr;
    QLineEdit* AudioEd = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Takes the identity as the device thread holds it (the thread waits or
    // idles whenever this runs).
    TDeviceIdentity identity() const;
    TInfoFields fields() const;
    void setFields(const TInfoFields& f);
    // Places the groups, labels, edits and the button for the layout of the
    // device and the widths the translated labels need.
    void placeControls();

    // The identity as the thread held it when the window was made.
    TDeviceIdentity m_opening;
    DeviceInfo::TInfoCycle m_cycle;
    DeviceInfo::TInfoLayout m_layout;
};

// The window in use, null when none is open.
extern TInfoForm* InfoForm;
