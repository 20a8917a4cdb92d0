#pragma once
// The "Software Update" window: writes a firmware image into the meter
// through its boot loader. The user chooses the port and the image (whose
// compatibility lists it shows), starts a run and switches the meter on; the
// window opens its own port (TComConnector), serves the page requests
// (TIOUnit and the boot protocol of TBootSession), shows the progress and
// reports the result. In the technician mode (command line "-t") it also
// stamps a serial number into a source image and has the image tool build
// the ".bsk" file from it, without prompts or version checks.
//
// The main window opens it through RunFirmwareLoader, which pauses the
// device thread with its port closed for as long as the window exists.
#include "tools/BootProtocol.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class MemIniFile;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TAction;
class TActionList;
class TComConnector;
class TIOUnit;
class TLampShape;
class TPortCombo;
class TThreadBase;

// The activity lamp: a circle filled with its brush colour.
class TLampShape : public QWidget {
    Q_OBJECT
public:
    explicit TLampShape(QWidget* parent = nullptr);
    QColor brushColor() const { return m_color; }
    void setBrushColor(const QColor& c);
    // Green becomes yellow, any other colour green.
    void toggle();
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// The port list, refilled each time it drops down.
class TPortCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override;
};

// What the loader needs of the rest of the program; the shell fills it.
// Members left empty fall back to plain defaults (system dialogs, message
// boxes, the system's port list).
struct TFirmwareLoaderServices {
    // The program's one settings store (its section [Common] holds the
    // loader's keys) and the writing of it to its file. Without a store
    // nothing is read or written.
    MemIniFile* settings = nullptr;
    std::function<bool(QString& error)> saveSettings;
    // The port the main window uses; preselected, and listed when the
    // system's list lacks it.
    QString mainPortName;
    std::function<QStringList()> portLister;
    // The program's file dialog for opening an image: title and filter in,
    // the chosen path out (nothing after Cancel).
    std::function<std::optional<QString>(const QString& title, const QString& filter)> chooseImageFile;
    // The Yes/No box and the message box (application title as caption).
    std::function<bool(const QString& text)> askYesNo;
    std::function<void(const QString& text)> showMessage;
    // The program's window translation and common background.
    std::function<void(QWidget* window)> translateWindow;
    std::function<void(QWidget* window, QPainter& p)> paintBackground;
    // The folder of the program ("rq32.bsk" and the image tool lie there);
    // empty: ProgramDataFolder().
    QString programFolder;
};

class TFormProgFrm : public QDialog, private TBootHost {
    Q_OBJECT
public:
    TFormProgFrm(QWidget* owner, TFirmwareLoaderServices services);
    // Stops the threads, closes the port and writes PortIndex and FileName.
    ~TFormProgFrm() override;

    // ---- controls
    QLabel* Label11 = nullptr;
    TPortCombo* ComboBox1 = nullptr;
    QComboBox* PortNameCombo = nullptr; // hidden scratch list
    QLabel* Label3 = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label5 = nullptr;
    QListWidget* CLMemo = nullptr;
    QLabel* Label6 = nullptr;
    QListWidget* SCLMemo = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label1 = nullptr;
    TLampShape* Shape1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    // The action BitBtn1 carries: ActionStart, or ActionStop during a run.
    TAction* BitBtn1Action = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* TechPanel = nullptr;
    QLineEdit* SN = nullptr;
    QLabel* Label2 = nullptr; // the hidden label of TypeSN
    QComboBox* TypeSN = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ActionOpen = nullptr;
    TAction* ActionStart = nullptr;
    TAction* ActionStop = nullptr;

    // ---- state
    TComConnector* FConnector = nullptr;
    TIOUnit* FIOUnit = nullptr;
    TBootSession FSession;
    QString FSerial6;
    QString FSerial8;
    // The image the window reads: the full path.
    QString FImagePath;

    // ---- handlers
    void FormShow();
    void ComboBox1DropDown();
    // true when an image was chosen and loaded.
    bool ActionOpenExecute();
    void ActionProgramExecute();
    void ActionProgramStop();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void TypeSNSelect(int index);

    void OnConnectorOpen();
    void OnConnectorError();
    void OnConnectorClose();
    void StartIOUnit();
    // The end of a run (the last acknowledgement, Stop, a refusal); once per run.
    void FinishLoading() override;

    // Reads the image at FImagePath; false (after its message) when refused.
    bool LoadBootFile();
    void ReceiveData(TIOUnit* sender, std::vector<std::uint8_t>* rx);
    void SetHardwareCheckOff(bool off) { FSession.SetHardwareCheckOff(off); }
    void SetSoftwareCheckOff(bool off) { FSession.SetSoftwareCheckOff(off); }

    void MakeSerialImage();

    // The selected port name, empty when none.
    QString SelectedPort() const;
    bool RunActive() const { return FSession.RunActive(); }
    const TFirmwareLoaderServices& Services() const { return m_services; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // ---- what the boot protocol asks of the window
    bool AskYesNo(const QString& text) override { return askYesNo(text); }
    void ShowMessage(const QString& text) override { message(text); }
    bool SendToDevice(const QByteArray& bytes) override;
    void CloseUpdatePrompt() override { closePrompt(); }
    void ShowProgress(int position) override;
    void ToggleLamp() override;
    void ShowProgressCaption(const QString& text) override;
    void ShowCheckOff(bool hardware, bool off) override;
    void StopUpdate() override { ActionProgramStop(); }

    void buildControls();
    void FillPortList();
    void selectPort(const QString& name);
    void showRunButton(bool running);
    void closePrompt();
    bool confirmCloseDuringRun();
    QString programFolder() const;
    void message(const QString& text);
    bool askYesNo(const QString& text);
    void FormDestroy();

    TFirmwareLoaderServices m_services;
    bool m_closing = false;
};

// Opens the loader modally. While it is open the device thread (when given)
// is paused with its port closed; it goes on only after the window has been
// destroyed, so its port is free again by then. Returns the dialog's result.
int RunFirmwareLoader(QWidget* parent, TThreadBase* deviceThread, TFirmwareLoaderServices services);
