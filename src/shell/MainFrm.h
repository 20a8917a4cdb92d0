#pragma once
// The main window: the frame of the program. It owns what lives as long as
// the program (the options with the settings file, the markers window, the
// device thread, the channel and spectrum displays), builds and wires them in
// a fixed order, starts the device thread last and stops it again without a
// hang when the program ends. Its menus, actions, status panels, settings and
// colours are here too; its side of the device exchange is in
// MainFrmDevice.cpp.
#include "platform/ActionList.h"
#include "platform/ColorText.h"
#include "shell/ProgressThrottle.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MemIniFile;
class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class TStatusLine;
class QListWidget;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolButton;
class TChanalsDisplay;
class TFPointer;
class TLabelsForm;
class TGraphDisplay;
class TInstrumentLoan;
class TInstrumentOwner;
struct TBorrowContext;
class TOptionsForm;
class TRepForm;
class TRQDeviceInterface;
class TMainDeviceHost;
class QMenuBar;
struct MainWindowSettings;
struct TChannelLevels;
struct TDeviceRequestBlock;
struct TDeviceStatus;
struct TTvSysInfo;

// Colours of the colour style in use, set by ApplyColorStyle and read by
// other windows (user-interface thread only).
extern TColor ThemeFormColor;
extern TColor GlobalLineColor1;
extern TColor GlobalLineColor2;
extern TColor GlobalLineColor3;
extern TColor GlobalBgndColorChanal;
extern TColor GlobalBgndColorSp;
extern TColor GlobalBgndFonChanal;

// The caption a menu-bar title shows: the text before its first "(".
QString MenuTitleCaption(const QString& caption);
// Window geometry from the settings file, made to fit the screen: a window
// larger than the screen shrinks to it (not below the minimum size) and one
// that would lie off screen is moved back onto it.
QRect FitWindowToScreen(const QRect& wanted, const QRect& screen, const QSize& minimum);
// The program's own small dialog for the choice of a channel table: the
// prompt (and, when not empty, the reason it asks) above the list of the
// tables; OK only while the list holds one. The chosen table's number, or
// nothing when cancelled.
std::optional<int> RunTemplateDialog(QWidget* owner, const QString& prompt, const QString& reason,
                                     const QStringList& names, const QList<int>& numbers);

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // What the constructor builds; tests leave out the device thread.
    struct Parts {
        bool deviceThread = true;
        // Creates the device thread object; the default makes the real one.
        std::function<TRQDeviceInterface*()> makeDevice;
        // Folder of the channel tables; empty: the one beside the program.
        QString tvSystemsFolder;
    };
    explicit TForm1(QWidget* parent = nullptr);
    TForm1(QWidget* parent, Parts parts);
    ~TForm1() override;

    // Why the constructor could not build the window (a part failed, such as
    // a damaged channel table); empty when it could. The program then ends
    // with this message instead of showing a half-built window.
    QString ConstructionError() const { return m_constructionError; }

    // ---- fields other windows use
    int FSavedRequest = 0;
    int FSelectedPlan = 0;
    int FStandingRequest = 0;
    TRQDeviceInterface* FDevice = nullptr;
    TGraphDisplay* FGraphDisplay = nullptr;
    QString FFileName;
    QWidget* FLabelsForm = nullptr; // the markers window, when it exists
    TOptionsForm* FOptions = nullptr;
    int FChannelPrefixLen = 0;
    bool FStorePortFailed = false;
    std::vector<int> FRequestQueue;
    bool FChannelScanBusy = false;

    // ---- components read or written from outside
    QMenuBar* MainMenu1 = nullptr;
    QLabel* TypePanel = nullptr;   // model of the connected instrument
    QLabel* SerialN = nullptr;     // serial numbers
    QLabel* ComNamePan = nullptr;  // port
    QLabel* MsgPan = nullptr;      // status text
    QLabel* AttPan = nullptr;      // attenuation of the last status
    QProgressBar* CGauge1 = nullptr;
    // What the status panels and the gauge show, painted at a bounded rate
    // (the device thread's statuses are never painted inside its calls).
    TStatusLine& StatusLine() { return *m_statusLine; }
    QLabel* Panel1 = nullptr;      // TV system name
    QComboBox* dB = nullptr;       // level unit
    QComboBox* ChanBox = nullptr;  // channel
    QComboBox* LeftFreqChanger = nullptr;
    QComboBox* RightFreqChanger = nullptr;
    QComboBox* ChanSourceList = nullptr; // hidden
    QListWidget* ListBox2 = nullptr; // traffic list
    QWidget* LabelsPanel = nullptr;
    QWidget* ChanlsPanel = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel20 = nullptr;    // test panel of the technological mode
    QSplitter* Splitter1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // continuous scanning
    QToolButton* SpeedButton2 = nullptr; // one scan
    QToolButton* SpeedButton3 = nullptr; // stop
    QToolButton* SpeedButton4 = nullptr; // reload
    QToolButton* Att0 = nullptr;
    QToolButton* Att10 = nullptr;
    QToolButton* Att20 = nullptr;
    QTimer* TermoTimer = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* TeshnologyMenu = nullptr;
    QAction* INISetting1 = nullptr;   // hidden menu item
    QAction* INISettingKey = nullptr; // its shortcut Ctrl+Alt+I
    QAction* Loader1 = nullptr;

    TActionList* ActionList1 = nullptr;
    TAction* ActionOpenFile = nullptr;
    TAction* ActionSaveFile = nullptr;
    TAction* ActionSaveAs = nullptr;
    TAction* ActionShowOptions = nullptr;
    TAction* ActionExit = nullptr;
    TAction* ActionSelectPlan = nullptr;
    TAction* ActionShowChanDiagramm = nullptr;
    TAction* ActionShowChanTable = nullptr;
    TAction* ActionShowFreqDiagramm = nullptr;
    TAction* ActionShowFreqTable = nullptr;
    TAction* ActionShowLabels = nullptr;
    TAction* ActionShowFreqLabels = nullptr;
    TAction* ActionScan = nullptr;
    TAction* ActionhScan = nullptr;
    TAction* ActionRepScan = nullptr;
    TAction* ActionHRepScan = nullptr;
    TAction* ActionStop = nullptr;
    TAction* ActionHStop = nullptr;
    TAction* ActionReload = nullptr;
    TAction* ActionChangePlans = nullptr;
    TAction* ActionShowNBList = nullptr;
    TAction* ActionDigitalMeasure = nullptr;
    TAction* ActionTVSystems = nullptr;
    TAction* ActionShowDevInfo = nullptr;
    TAction* ActionShowCalibr = nullptr;
    TAction* ActionGetDynamicTest = nullptr;
    TAction* ActionGetTempTable = nullptr;
    TAction* ActionShowTemper = nullptr;
    TAction* ActionStoreNBList = nullptr;
    TAction* ActionContent = nullptr;
    TAction* ActionAbout = nullptr;
    TAction* ActionDvbC = nullptr;
    TAction* ActionDvbT = nullptr;

    // ---- create and destroy handlers
    void FormCreate();
    void FormDestroy();

    // ---- settings and colours
    bool SaveSettings(MemIniFile* ini);
    bool LoadSettings(MemIniFile* ini);
    // Puts what is in force (the window's keys, the diagram's window, the
    // options) into the settings object, without writing the file.
    void StoreStateInSettings();
    // After the INI editor saved keys ("Section/Key"): the windows that hold
    // them take them, nothing else changes.
    void ApplyEditedSettings(const QStringList& writtenKeys);
    void ApplyColorStyle();
    void ActionShowOptionsExecute();
    // The main window's own colour (the lightened theme colour).
    TColor WindowColor() const { return m_windowColor; }
    TColor FontColor() const { return m_fontColor; }

    // ---- scan state used by every command
    int GetAttenuation() const;
    void SetStandingRequest(int code);
    // Sets the standing request to idle and, while the link is alive, waits
    // (pumping events) until the device thread has taken it.
    void WaitRequestTaken(unsigned timeoutMs);
    // Applies the two frequency boxes to both displays; sender gets the focus
    // on an error (may be null).
    void ApplyBand(QWidget* sender);
    // Shows a frequency index (1/8 MHz) in a frequency box.
    static QString FrequencyText(int freqIndex);

    // ---- commands
    void ActionContentExecute();
    void ActionAboutExecute();
    void INISetting1Click();
    void ActionShowLabelsExecute();
    void ActionShowLabelsUpdate();
    // Shows or hides the markers panel with its window, the graph's flags and
    // the command's check mark.
    void SetLabelsPanelVisible(bool visible);
    void ActionShowFreqDiagrammExecute();
    void ActionShowFreqTableExecute();
    void ActionShowChanDiagrammExecute();
    void ActionShowChanTableExecute();
    void ActionShowFreqLabelsExecute();
    void ActionShowFreqLabelsUpdate();
    // The report window's view of this window (MainFrmReports.cpp); the
    // services are installed before the report window is made.
    static void InstallReportWindowServices();
    void ConnectReportWindow(TRepForm* reports);
    void ActionChangePlansUpdate();
    void ActionExitExecute();
    void ActionStopExecute();
    void ActionScanUpdate();
    void ActionRepScanUpdate();
    void ActionStopUpdate();
    void AttClick(QToolButton* button);
    // Writes the traffic list to debuglog.txt in the work folder.
    void ListBox2Click();
    // The closing handlers: true when the window may close.
    bool FormCloseQuery();
    void FormClose();

    // ---- the scan cycle and the results (MainFrmScan.cpp)
    // The regular request handler: the queue, then the standing request.
    void OnNextRequest(TDeviceRequestBlock* block);
    // End of a step: the next standing request by the scan mode.
    void EndScan(int item);
    // After the device state: the channel table, the plan, the range boxes.
    void AfterScan(int zero);
    void OnChannelLevels(const uint8_t* levels, int count);
    void OnMarkerLevels(int marker, const uint8_t* levels, int position, int zero);
    void OnSpectrumChunk(int start, const uint8_t* levels, int count, int atten);
    void OnChannelScanItem(uint8_t channel, TChannelLevels levels);
    // Measures the ratios the channel levels left open, waiting (pumped, at
    // most three minutes) for the last column.
    void StartChannelScan();
    // Shows the current plan (or TV system) in the channel display.
    void ShowPlanName();
    void ActionScanExecute();
    void ActionRepScanExecute();
    void ActionReloadExecute();
    void ActionSelectPlanExecute();
    // The "TV systems" command (MainFrmTvSystems.cpp): the TV system editor
    // on the device thread's TV system, with the instrument lent to it.
    void ActionTVSystemsExecute();
    // Every second: in store mode a port that cannot be opened ends the program.
    void Timer1Timer();
    // Scan mode of the options; continuous scanning (SpeedButton1 down).
    int ScanMode() const;
    bool ContinuousScan() const;
    // Ends the program with an exit code (tests replace it).
    static std::function<void(int code)> ExitProgram;

    // ---- the device link (MainFrmDevice.cpp)
    // The handlers the main window installs in the device thread's slots.
    void InstallDeviceHandlers();
    // The main window's handler back into each of these slots (TDeviceSlot
    // bits): the identification's while one is pending, else the regular ones.
    void ReinstallHandlers(unsigned which);
    // The main window as the owner that lends the instrument (MainFrmLoan.cpp):
    // every window that takes the instrument goes through it.
    TInstrumentOwner& InstrumentOwner();
    // The serial-number refresh runs (the instrument is lent to it).
    bool SerialRefreshRunning() const { return m_serialLoan != nullptr; }
    // The meter on the port has been identified in full (its model, plans,
    // TV system, additional plans and device state read) since the link was
    // last rebuilt or its contact last lost.
    bool MeterIdentified() const;
    // Clears the slots the main window fills (closing, destruction).
    void ClearDeviceHandlers(bool all);
    void ResetDeviceLink();
    // Stops the device thread (never blocks the event loop) and frees it.
    void StopDeviceThread();
    // Whether the traffic list shows (kept for the device thread).
    bool TrafficListVisible() const { return m_trafficVisible.load(); }
    void AppendTrafficLine(const QString& line);

    // Where the help page of a language lies, and how it is opened (tests
    // replace the opener).
    static QString HelpFileName(const QString& language);
    static std::function<bool(const QString& file)> OpenHelpFile;
    // An information box with the application title; tests replace it.
    static std::function<void(QWidget* owner, const QString& text)> ShowInfoMessage;
    // A warning box with the application title; tests replace it.
    static std::function<void(QWidget* owner, const QString& text)> ShowWarningMessage;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void construct(const Parts& parts);
    void buildComponents();
    void buildActions();
    void buildMenus();
    void buildToolPanel(QWidget* parent);
    void buildStatusBar();
    void bindDisplayMenus();
    void setTrafficListVisible(bool on);
    void refillUnitBox();
    void fitHeaders();
    void fillChannelBox();
    void showRangeBoxes();
    // Runs a command and shows what it throws (EAbort-like stops stay silent).
    void guarded(const std::function<void()>& command);

    // Device handlers (MainFrmDevice.cpp).
    friend class TMainDeviceHost;
    void OnInitialRequest(TDeviceRequestBlock* block);
    // The identification's completion handler: the end of its own step only.
    void OnIdentificationDone(int item);
public:
    void OnDeviceIdentified(int item);
    void OnStatus(TDeviceStatus* status);

private:
    void OnLinkLost(int zero);
    // The loss of contact as the main window takes it, whatever the state
    // of its commands: every scan stops, and (unless another window holds
    // the instrument) the meter is identified again.
    void stopEveryScan();
    void beginIdentification();
    // The contact was lost while another window held the instrument: the
    // main window takes it back as after a loss of its own.
    void takeBackAfterLoss();
    // The status line says "Loss of contact" (in red, as a loss reported
    // again blinks).
    void showLossOfContact();
    // The device thread is about to open its port (or failed to): the link
    // is rebuilt for the identification, except under a window that holds
    // the instrument.
    void linkReconnecting();
    void createDeviceThread(const Parts& parts);
    void startDeviceThread();
    void releaseDevicePause();
    // The port in the options differs from the one in use: the link is rebuilt.
    void portChanged();
    // What the displays read of the device thread (fallbacks without one).
    int deviceDataAtten() const;
    int deviceScanNext() const;
    void setDeviceScanRange(float lower, float upper);
    TTvSysInfo deviceTvSystem() const;
    bool deviceConnected() const;
    int deviceRequestCode() const;
    // The device's current channel plan, -1 for none.
    int currentPlanNumber() const;

    QMenu* m_specMenu = nullptr;
    QMenu* m_markersMenu = nullptr;
    int m_wantedSplitter = 200;
    bool m_placedSplitter = false;
    void placeSplitter();
    MainWindowSettings currentWindowSettings() const;

    TColor m_windowColor = 0xC0C0C0;
    TColor m_fontColor = 0;
    std::atomic<bool> m_trafficVisible{false};
    bool m_closing = false;
    bool m_destroyed = false;
    QString m_constructionError;
    ProgressThrottle m_progressPaint;
    TStatusLine* m_statusLine = nullptr; // a child of the window
    void constructionFailed(const std::exception& e);
    TMainDeviceHost* m_host = nullptr; // owned, freed with the thread
    // Attenuation of the data the request handler saw last.
    int m_lastDataAtten = 0;
    // The instrument lent (MainFrmLoan.cpp): set while a loan holds it, the
    // count of the standing request's changes, the identification pending.
    friend class TMainInstrumentOwner;
    int m_lent = 0;
    unsigned m_standingChanges = 0;
    bool m_identifying = true;
    // The identification has come from the meter and its reads are being
    // handed out; once they all are, the meter is identified in full.
    bool m_identificationPending = false;
    bool m_identified = false;
    // The contact has been lost and the meter not identified again since.
    bool m_awaitingMeter = false;
    // Connection attempts let pass while the instrument was lent.
    unsigned m_reconnectsWhileLent = 0;
    // The device thread found an old module (store mode ends on it).
    bool m_unsupportedSeen = false;
    std::unique_ptr<TInstrumentOwner> m_loanOwner;
    // The serial-number refresh: its loan, and whether its request went out.
    std::unique_ptr<TInstrumentLoan> m_serialLoan;
    bool m_serialAsked = false;
    bool m_serialStarting = false;
    void beginSerialRefresh();
    void serialRefreshRequest(TDeviceRequestBlock* block);
    void serialRefreshDone();
    void endSerialRefresh();
    // A channel scan starts with the next request handed out.
    bool m_channelScanStart = false;
    // The two scan commands: continuous or one scan.
    void startScan(bool continuous);
    // The file commands enabled once levels have come.
    void enableFileCommands();

    // ==== The displays, the range and unit controls, the diagram's pointers
    // and the measurement files (MainFrmDisplays.cpp, MainFrmRange.cpp,
    // MainFrmFiles.cpp).
public:
    // The program's file dialog as the main window's commands use it; tests
    // replace it. The result is the chosen file with its filter's mask, or
    // nothing when cancelled.
    struct FileRequest {
        QString title;
        QString filter;
        QString fileName;
        QString directory;
        bool save = false;
    };
    struct FileChoice {
        QString fileName;
        QString mask;
    };
    static std::function<std::optional<FileChoice>(QWidget* owner, const FileRequest& request)> ChooseFile;
    // Beep and error box with the application title; tests replace it.
    static std::function<void(QWidget* owner, const QString& text)> ShowErrorMessage;
    // The choice of a channel table when no instrument is connected: the
    // table names and numbers in; the chosen number, -1 for the instrument's
    // copy, or nothing when cancelled. Tests replace it.
    static std::function<std::optional<int>(QWidget* owner, const QStringList& names, const QList<int>& numbers)>
        ChooseTvTable;

    // The markers window docked in LabelsPanel (null before it exists).
    TLabelsForm* LabelsForm() const;
    // The diagram's "Save as...": text table, ';' table or picture by the
    // chosen type, after the instrument measured what is missing.
    void ChanSaveAsExecute();
    // Writes one diagram export by its mask ("*.txt", "*.csv", "*.bmp");
    // false after the failure was shown.
    bool ExportDiagram(const QString& fileName, const QString& mask);
    // The diagram panel's height for a proposed one (whole 10-dB rows).
    int SnapDiagramHeight(int proposed);

    // Range boxes, channel box, unit.
    void LeftFreqChangerClick(QComboBox* sender);
    // The key filter of the range boxes: false when the key is refused
    // (after a beep); key may be replaced by the decimal separator.
    bool LeftFreqChangerKeyPress(QComboBox* sender, QChar& key, bool enter);
    // The wheel over a focused range box; false when no range box has the focus.
    bool FormMouseWheel(int delta);
    void OnApplyTVSystem(QObject* sender);
    void ChanBoxChange();
    void ActionShowSpChanExecute();
    void dBChange();

    // The diagram's pointers.
    void ConstrainLeftFreqPointer(int oldLeft, int& newLeft, bool shift);
    void ConstrainRightFreqPointer(int oldLeft, int& newLeft, bool shift);
    void ConstrainLevelPointer1(int oldY, int& newY, int snap);
    void ConstrainLevelPointer2(int oldY, int& newY, int snap);
    void PlaceLeftFreqLabel(int newLeft);
    void PlaceRightFreqLabel(int newLeft);
    void EndTrackingLeft(QObject* sender);
    void EndTrackingDBPointer1(QObject* sender);
    void EndTrackingDBPointer2(QObject* sender);

    // Measurement files.
    void ActionSaveAsExecute();
    void ActionSaveFileExecute();
    void ActionSaveFileUpdate();
    void ActionOpenFileExecute();
    void ActionOpenFileUpdate();
    // Writes the whole measurement through a complete new file; false after
    // the failure was shown (the old file is then as it was).
    bool SaveMeasurementFile(const QString& fileName);
    // Reads a measurement file; false after the failure was shown. A file
    // refused by its checks changes nothing shown.
    bool LoadMeasurementFile(const QString& fileName);
    void ShowProgress(const QString& text, int percent);

private:
    void createLabelsForm();
    void wireDisplays();
    void wireRangeControls();
    void unwireDisplays();
    void colourLabelsForm();
    void showError(const QString& text);
    // Loads the channel table of the TV system the meter names; a damaged
    // file leaves the table empty and is told to the user.
    void loadMetersChannelTable(int number);
    QString m_toldTableError;
    std::optional<FileChoice> chooseFile(const FileRequest& request);
    // The file dialog for saving, with a title and a filter only.
    std::optional<FileChoice> chooseSaveFile(const QString& title, const QString& filter);
    // Runs the instrument's channel scan before an export or a save.
    void runChannelScanFirst();
    void setRangeTexts(int from, int to);
    int pointerFreq(const TFPointer* p) const;

    // ==== The windows that borrow the instrument (MainFrmBorrow.cpp): each
    // command lends the instrument to its window through InstrumentLoan and
    // takes it back whatever way the window ends. A kind without its maker
    // (BorrowingWindows.h) leaves its command without effect.
public:
    void wwwwwwwwww(); // "Channel plans"
    void ActionShowNBListExecute();
    void ActionShowCalibrExecute();
    void ActionShowCalibrUpdate();
    void ActionDigitalMeasureExecute();
    void ActionShowTemperExecute();
    void ActionShowTemperUpdate();
    void ActionGetTempTableExecute();
    void ActionGetTempTableUpdate();
    void ActionGetDynamicTestExecute();
    void ActionGetDynamicTestUpdate();
    void Loader1Click();
    void ActionShowDevInfoExecute();
    // The temperature test window's reset: the next reading starts a new
    // maximum.
    void RestoreTempTestByte();
    // A mouse-down in the channel panel at x: 1 continuous scanning, 2 one
    // scan, 3 the Data Logger.
    void ChanlsPanelMouseDown(int x);
    // The choice of a channel template when no instrument is connected: the
    // chosen table goes into the channel display. False when cancelled.
    bool ChooseChannelTemplate(const QString& prompt);
    // The dialog of that choice: the prompt, the table names and numbers in;
    // the chosen number, -1 for a TV system read from a file into the device
    // thread object, nothing when cancelled. Tests replace it.
    static std::function<std::optional<int>(QWidget* owner, const QString& prompt, const QStringList& names,
                                            const QList<int>& numbers)>
        ChooseTemplate;

    // ==== The unattended store (MainFrmStore.cpp): the command "StoreNBList"
    // and, in store mode, its timer and the program's exit code.
    QTimer* TimerStoreLNB = nullptr;
    void ActionStoreNBListExecute();
    // Every second: in store mode, once the meter is identified, the store
    // command runs once and the program ends with its exit code; without an
    // identification by the end of the store's time it ends with 2.
    void TimerStoreLNBTimer();
    // What the last store command came to: 0 or 2 (see PageSave.h), -1 when
    // it stored nothing (cancelled, or shown as the window).
    int StoreResult() const { return m_storeResult; }
    // The time the store mode may take from start-up, seconds: StoreTimeout
    // of section [Settings], 600 by default, 1 .. 86400.
    int StoreTimeoutSec() const;
    // The store mode's messages (standard error); tests replace it.
    static std::function<void(const QString& text)> StoreMessage;

private:
    void bindStoreCommand();
    // In store mode: the store's time starts (at start-up).
    void armStoreDeadline();
    void storeFinish(int code);
    std::optional<QDeadlineTimer> m_storeDeadline;
    bool m_storeStarted = false;
    int m_storeResult = -1;

private:
    void bindBorrowingCommands();
    TBorrowContext borrowContext() const;
    void runTestTable(bool temperature);
    bool portOpen() const;

    // ==== The technological mode (MainFrmTech.cpp): the temperature
    // readout and its timer, the threshold test with its protocol, the
    // demodulator switch.
public:
    QWidget* Panel6 = nullptr;        // temperature readout (hidden)
    QLabel* Panel5 = nullptr;         // the temperature in degrees
    QLineEdit* porogEdit = nullptr;   // threshold of the test, dB of the level unit
    QToolButton* StartTestBtn = nullptr;
    QToolButton* StopTestBtn = nullptr;

    // Shows a temperature reading (a signed byte, degrees Celsius).
    void OnTemperature(const uint8_t* temperature, const uint8_t* level);
    // Every five seconds: one temperature reading slipped in between two
    // passes of the scan.
    void TermoTimerTimer();
    // Runs the temperature timer (only in the technological mode) or stops
    // it; the temperature test command stops it while its window is shown
    // and runs it again afterwards.
    void EnableTermoTimer(bool on);
    // The key filter of the threshold field: false when the key is refused
    // (after a beep). Enter takes the threshold.
    bool porogEditKeyPress(QChar key, bool enter);
    void StartTestBtnClick();
    void StopTestBtnClick();
    void DVBC1Click();
    void DVBT1Click();
    // The choice of the protocol file (a save dialog that appends, so it
    // asks no overwrite question); the chosen path or nothing. Tests
    // replace it.
    static std::function<std::optional<QString>(QWidget* owner, const QString& filter, const QString& fileName)>
        ChooseProtocolFile;

private:
    // A protocol file was chosen in this window (the dialog then proposes it).
    bool FProtocolChosen = false;
    void buildTechPanel();
    // What requests 20, 39 and 40 need of the window, copied for the thread.
    void prepareTechRequest(TDeviceRequestBlock* block);
    void switchDemodulator(int code);
    // The threshold field as a number; nothing after the error was shown.
    std::optional<double> readThreshold();
};

// The one main window, null when none exists.
extern TForm1* Form1;
