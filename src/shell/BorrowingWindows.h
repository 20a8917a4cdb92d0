#pragma once
// The windows that borrow the instrument from the main window: what the main
// window's commands need of each kind (its handlers for the device thread's
// slots and the fields the command copies in and out), and one maker per
// kind. A kind with an empty maker (tests leave some so) has a command that
// touches nothing. A window is plugged in by giving
// its maker here (an adapter in the shell that wraps the window of its own
// subsystem), nothing else changes.
//
// Every call is made on the user-interface thread; the handlers are called
// by the device thread through its synchronous calls, while it waits. A
// window puts handlers of its own only into the slots its command gives it
// (the command takes them back from exactly those), and it is freed only
// after the main window's handlers are back.
#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TOptionsForm;
class TRQDeviceInterface;
struct TDeviceRequestBlock;
struct TDeviceStatus;

// What a maker gets: the main window as owner, the options, the device
// thread object (never null when a maker is called).
struct TBorrowContext {
    QWidget* owner = nullptr;
    TOptionsForm* options = nullptr;
    TRQDeviceInterface* device = nullptr;
};

// A window shown modally for as long as it holds the instrument.
class TBorrowingWindow {
public:
    virtual ~TBorrowingWindow() = default;
    // Shows the window modally and returns its modal result when it closes.
    virtual int Exec() = 0;
};

// The channel plan manager.
class TPlanManagerWindow : public TBorrowingWindow {
public:
    virtual void OnPlanRequest(TDeviceRequestBlock* block) = 0;
    virtual void EndDeviceJob(int item) = 0;
    virtual void OnStatus(TDeviceStatus* status) = 0;
    // Width in pixels of a column of the point list (PlanView).
    virtual void SetPlanViewColumnWidth(int column, int width) = 0;
    // The folder of its plan files (FPlanDir).
    virtual QString PlanDir() const = 0;
    virtual void SetPlanDir(const QString& dir) = 0;
    // How many times its changes were applied (Tag).
    virtual int Tag() const = 0;
    // The link was lost while it wrote plans: the meter's plans are read
    // again (the link is rebuilt, so the next identification reads them).
    virtual bool PlansNeedReading() const { return false; }
};

// The Data Logger window.
class TDataLoggerWindow : public TBorrowingWindow {
public:
    virtual void OnListRequest(TDeviceRequestBlock* block) = 0;
    virtual void OnListsRead(int item) = 0;
    virtual void OnLinkLost(int zero) = 0;
    // The start folder of its file dialogs (FLastDir).
    virtual QString LastDir() const = 0;
    virtual void SetLastDir(const QString& dir) = 0;
};

// The calibration characteristic window.
class TCalibrationWindow : public TBorrowingWindow {
public:
    // Puts the window's handlers into the request, data block and job-done
    // slots (the command has set the table position already). By default
    // the three below; a window that tells its own handlers from others'
    // in the slots installs those instead, once.
    virtual void InstallHandlers(TRQDeviceInterface& device);
    virtual void OnNextRequest(TDeviceRequestBlock* block) = 0;
    virtual void OnDataBlock(int start, const uint8_t* data, int count, int tag) = 0;
    virtual void EndScan(int item) = 0;
    virtual QString LastDir() const = 0;
    virtual void SetLastDir(const QString& dir) = 0;
};

// A digital measuring window (QAM or COFDM). It puts its own request
// handler into the device thread's slot when the user starts a measurement.
class TDigitalWindow : public TBorrowingWindow {
public:
    virtual void OnRequestDone(int item) = 0;
    virtual void OnLinkLost(int zero) = 0;
};

// The temperature and dynamic test window: the temperature test (readings
// at a frequency and attenuator, a row for every new maximum), the
// temperature table and the dynamic test table.
class TTestWindow : public TBorrowingWindow {
public:
    // The temperature test.
    virtual void OnNextRequest(TDeviceRequestBlock* block) = 0;
    virtual void OnTemperatureRow(const uint8_t* temperature, const uint8_t* level) = 0;
    // Called by the window when the user changes the attenuator, so that
    // the next reading starts a new maximum.
    virtual void SetResetMaximum(std::function<void()> reset) = 0;
    // The test frequency in MHz; the frequency field (Edit1) shows it as
    // "0.000".
    virtual void SetTestFrequency(double mhz) = 0;
    // The text of the frequency field as the user left it.
    virtual QString FrequencyText() const = 0;
    // The attenuator list (ComboBox1: 0, 20, 40 dB).
    virtual int AttenuatorIndex() const = 0;
    virtual void SetAttenuatorIndex(int index) = 0;
    // The two tables.
    virtual void OnTempTableRequest(TDeviceRequestBlock* block) = 0;
    virtual void OnDynamicTableRequest(TDeviceRequestBlock* block) = 0;
    virtual void OnTempTable(const uint8_t* table, int length) = 0;
    virtual void OnDynamicTable(const uint8_t* table, int length) = 0;
    // Hides the top panel with the frequency and the attenuator (Panel2).
    virtual void HideTopPanel() = 0;
};

// The firmware loader. It opens the port itself while the device thread is
// parked with its port closed, and releases it before its Exec() returns.
class TLoaderWindow : public TBorrowingWindow {};

template <class W>
using TBorrowMaker = std::function<std::unique_ptr<W>(const TBorrowContext& context)>;

// One maker per kind; the command of an empty maker does nothing.
struct TBorrowingWindowMakers {
    TBorrowMaker<TPlanManagerWindow> PlanManager;
    TBorrowMaker<TDataLoggerWindow> DataLogger;
    TBorrowMaker<TCalibrationWindow> Calibration;
    TBorrowMaker<TDigitalWindow> DigitalQam;
    TBorrowMaker<TDigitalWindow> DigitalCofdm;
    // The temperature mode: true for the temperature test and the
    // temperature table, false for the dynamic test.
    std::function<std::unique_ptr<TTestWindow>(const TBorrowContext& context, bool temperature)> TestWindow;
    TBorrowMaker<TLoaderWindow> Loader;
};

// The program's makers (user-interface thread only); tests replace them.
TBorrowingWindowMakers& BorrowingWindowMakers();

// The window of its kind that is open, null when none is; read by other
// windows while it is shown.
extern TDataLoggerWindow* OpenLoggerWindow;
extern TTestWindow* OpenTestWindow;

// Cleared while the Data Logger command shows its window (and put back
// afterwards): while it is set, the Data Logger window saves pages without
// dialogs under automatic names. True at start.
extern bool UnattendedStore; // defined with the Data Logger window, which reads it

// The temperature test's frequency field (MHz, the user's decimal
// separator) as whole kHz, rounded: "100.7" is 100700. Nothing when the text
// is not a number or lies beyond what the settings can hold.
std::optional<int> TestFrequencyKHz(const QString& text, QChar decimalSeparator);
