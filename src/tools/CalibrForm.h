#pragma once
// The calibration characteristic window: the meter's three tables of level
// corrections (attenuator at 0, 20 and 40 dB, one value per whole MHz from 5
// to 900 MHz) as three curves, read from the meter through the device thread
// (requests 16, 17, 18, then idle), with the range boxes and the range
// selector for the frequency axis, the level box, the wheel, right-drag and
// axis clicks for the level axis, the read-out of the mouse position, and the
// table files. The main window opens it modally from its "Calibration table"
// command: it installs the window's handlers in the device thread's slots
// (InstallDeviceHandlers), shows it, and puts its own handlers back.
//
// The logic lives in CalibrModel (reading, ranges, pointer rules, level
// axis), CalibrChart (the chart) and CalibrFiles (the files); this window
// shows their state and hands them its events.
#include "platform/ColorText.h"
#include "tools/CalibrChart.h"
#include "tools/CalibrFiles.h"
#include "tools/CalibrModel.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMouseEvent;
class QPainter;
class QToolBar;
class QWheelEvent;
class QWidget;
class TAction;
class TActionList;
class TDFPointer;
class TFreqSelPanel;
class TPlotWidget;
class TRQDeviceInterface;
struct TDeviceRequestBlock;

// One use of the program's file dialog.
struct TCalibrFileRequest {
    QString title;
    QString filter;   // pairs of description and mask, separated by '|'
    QString fileName; // proposed name
    bool save = false;
};
struct TCalibrFileChoice {
    QString fileName;
    QString mask; // the mask of the chosen filter entry, "*.txt"
};

// What the window takes of the options dialog and of the main window. The
// shell fills it (colours of the options, its file dialog, its translation
// and painting); tests give their own. Unset closures fall back to plain
// behaviour, an unset file dialog leaves save and open without effect.
struct TCalibrOptions {
    // The options' colour table, by index: 0 "Background a graphics",
    // 4 "Grid a graphics", 5 "Scale", 6 "Font of a scale", 8 "Background sp".
    std::array<TColor, 10> Colors{0xD6D7CE, 0x0042F0, 0x715200, 0x00FFFF, 0x3F3E25,
                                  0x000000, 0x727272, 0x000000, 0x000000, 0x595959};
    // The program's file dialog; it opens in the options' last folder of
    // files and remembers the folder of the chosen file. Nothing: cancelled.
    std::function<std::optional<TCalibrFileChoice>(QWidget* owner, const TCalibrFileRequest& request)> ChooseFile;
    // Translates the window's texts from their English sources.
    std::function<void(QWidget* window)> TranslateWindow;
    // The program's window background.
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;
    // A beep and an error box with the application title.
    std::function<void(QWidget* owner, const QString& text)> ShowError;
    // A message box with the application title.
    std::function<void(QWidget* owner, const QString& text)> Notify;
    // The beep of a refused key or value.
    std::function<void()> Beep;
    // The report of the chart's curves (the report window's calibration
    // report); unset: the command does nothing.
    std::function<void(const plot::Plot& chart)> ShowPreview;
};

class TCalibrFrm : public QDialog {
    Q_OBJECT
public:
    // device may be null: the window then shows and saves files only.
    TCalibrFrm(QWidget* owner, TCalibrOptions options, TRQDeviceInterface* device);
    ~TCalibrFrm() override;

    // ---- hand-over of the instrument
    // What the "Calibration table" command does after creating the window:
    // the table position back to 5 MHz and the window's three handlers in
    // the device's slots (request, data block, end of a job). Nothing
    // without a device.
    void InstallDeviceHandlers();
    // The device thread's handlers (user-interface thread, while the device
    // thread waits).
    void OnNextRequest(TDeviceRequestBlock* block);
    void OnDataBlock(int start, const std::uint8_t* data, int count, int table);
    void EndScan(int item);

    // ---- fields
    TRQDeviceInterface* FDevice = nullptr;
    TFreqSelPanel* FRangePanel = nullptr;
    // A folder the main window copies in from the options before showing
    // the window and copies back afterwards; the window leaves it alone.
    QString FLastCalibrDir;
    // The request in progress: 16, 17, 18, or 0 when the reading is over.
    int FRequestCode() const { return m_model.RequestCode(); }
    const CalibrModel& Model() const { return m_model; }

    // ---- controls
    QToolBar* ToolBar1 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* LeftFreqChanger = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* RightFreqChanger = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* DBComboBox = nullptr;
    TPlotWidget* Chart1 = nullptr;
    QLabel* FreqLabel = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* ULabel0 = nullptr;
    QLabel* ULabel20 = nullptr;
    QLabel* ULabel40 = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ActionLoadFromFile = nullptr;
    TAction* ActionSaveAsData = nullptr;
    TAction* ActionPreview = nullptr;
    TAction* ActionRefresh = nullptr;

    // ---- handlers
    void FormCreate();
    void FormShow();
    void LeftFreqChangerClick(QComboBox* sender);
    // The key filter of the three boxes: false when the key is refused
    // (after a beep); key may become the decimal separator. Enter applies
    // the range.
    bool LeftFreqChangerKeyPress(QComboBox* sender, QChar& key, bool enter, bool backspace);
    void DBComboBoxClick();
    bool Chart1AllowScroll(bool horizontal, double newMin, double newMax) const;
    bool Chart1MouseWheel(bool forward);
    void Chart1MouseMove(QPointF pos);
    void Chart1MouseDown(Qt::MouseButton button);
    void Chart1MouseUp(Qt::MouseButton button, QPointF pos);
    void Chart1AfterDraw(QPainter& p, const QRect& r) const;
    void Chart1Resize();
    void ActionRefreshExecute();
    void ActionPreviewExecute();
    void ActionSaveAsDataExecute();
    void ActionLoadFromFileExecute();

    // The range boxes applied; false when refused (beep, message, focus).
    bool ApplyRange(QComboBox* sender, bool fromChannels);
    // The range selector's pointers.
    void OnLeftTrack(int oldLeft, int* newLeft, bool shift);
    void OnRightTrack(int oldLeft, int* newLeft, bool shift);
    void OnPointerDrop(TDFPointer* sender);
    void MoveLeftPointer(int x);
    void MoveRightPointer(int x);

    // ---- files; false after the failure was shown
    bool SaveText(const QString& path);
    bool SaveCsv(const QString& path);
    bool SavePicture(const QString& path);
    bool LoadTable(const QString& path);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyColors();
    void fillRangeBoxes();
    void showCurves();
    void showRanges();
    void setCaption(const QString& caption);
    CalibrPointerFrame pointerFrame() const;
    CalibrFileContext fileContext() const;
    bool writeTable(const QString& path, const QByteArray& bytes);
    void showError(const QString& text);
    void notify(const QString& text);
    void beep();
    QComboBox* boxOf(QObject* watched) const;

    TCalibrOptions m_options;
    // The range box whose edit field is losing the focus.
    QComboBox* m_leavingBox = nullptr;
    CalibrModel m_model;
    CalibrLook m_look;
};
