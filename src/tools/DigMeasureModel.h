#pragma once
// What the digital measurement windows do, without their widgets: the lists
// of plans, frequencies, channels and names and the tuning chosen in them,
// the delayed start, the measuring cycle of device requests, and every text,
// lamp and gauge the window shows. TDigMeasureModel is the QAM window's,
// TDigMeasureModel2 the COFDM window's; the windows hold one, forward their
// controls' events and the device thread's handlers to it and show its view.
//
// Everything runs on the user-interface thread. The device thread reaches
// the model only through OnNextRequest, OnRequestDone and OnLinkLost, which
// it calls synchronously; the results are read in them from the device
// object's result records.
#include "device/RQDeviceInterface.h"
#include "tools/ConstellModel.h"
#include "tools/DigFields.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ChannelTable;

enum class TDigLampColor { Default, Red, Green };

enum class TDigMessage {
    ConnectLoss,      // "Connect loss"
    SymbolRateRange,  // "TAddFreqForm::MSG10"
    TuningError,      // "Demodulator tuning error! ..."
};

// The result fields of the windows (the QAM window has the first nine).
enum TDigField : int {
    dfShowMod = 0,   // detected modulation
    dfShowSym,       // detected symbol rate (QAM)
    dfTuneErr,       // tuning error, MHz
    dfMer,
    dfNM,            // noise margin
    dfBer,           // BER (QAM), pre-BER (COFDM)
    dfBer2,          // post-BER (COFDM)
    dfErrors,        // error counter
    dfPeriod,        // accumulation period
    dfSpectrum,      // the detected COFDM parameters
    dfChWidth,
    dfCarriers,
    dfInterval,
    dfHier,
    dfCodeRateHP,
    dfCodeRateLP,
    DigFieldCount
};

enum TDigGauge : int {
    dgTuneErr1 = 0,  // right half of the tuning-error bar (positive)
    dgTuneErr2,      // left half (its maximum means no negative deviation)
    dgMer,
    dgErr,           // BER, pre-BER
    dgErr2,          // post-BER
    DigGaugeCount
};

// How a list shows: its items, or (disabled) "Auto" or "-" in place of
// them. The index stays behind the text, so the list never loses its value.
enum class TDigListLook { Items, Auto, Dash };

struct TDigListState {
    int index = 0;
    bool enabled = true;
    TDigListLook look = TDigListLook::Items;
};

// Everything the window shows.
struct TDigView {
    // ---- selection
    QStringList plans;
    int plan = -1;
    QStringList freqs, chans, names;   // one row each per frequency
    int freq = -1;
    bool nameVisible = false;          // the name list and its caption
    // The selection panels; the COFDM window disables them while the
    // demodulator is tuned after opening.
    bool selectionEnabled = true;
    // ---- QAM window
    TDigListState modul;
    QString symbolRate;
    bool symbolRateEnabled = false;
    // ---- COFDM window
    TDigListState modSet;
    std::array<TDigListState, DigFields::CofdmListCount> params{};
    bool tuningPanelVisible = false;
    int tuningProgress = 0;
    // ---- lamp and synchronisation bar
    QString lampCaption;
    TDigLampColor lampColor = TDigLampColor::Default;
    bool syncVisible = true;
    int syncMax = 7;
    int syncProgress = 0;
    // ---- results
    std::array<QString, DigFieldCount> text{};
    std::array<int, DigGaugeCount> gauge{};
    std::array<int, DigGaugeCount> gaugeMax{};
    // The sample reads keep failing: the constellation area says so in
    // place of its picture, until samples come again.
    bool samplesMissing = false;
    // ---- timers
    bool periodTimer = false;   // Timer1: the period shown every second
    bool startArmed = false;    // Timer2: a start pending
};

// The values of the COFDM window's module that outlive one window: the
// modulation item after the last modulation click (-1 at program start) and
// the status reads in a row with signal but without lock.
struct TDigMeasureStatics {
    int LastModSetIndex = -1;
    int UnlockedPolls = 0;
    void Reset() { *this = TDigMeasureStatics(); }
};
TDigMeasureStatics& DigMeasure2Statics();

class TDigMeasureCore {
public:
    struct Events {
        // The view changed (the window shows it anew).
        std::function<void()> changed;
        // Timer2: (re)start the one-second wait before the start; stop it.
        std::function<void()> armStart;
        std::function<void()> disarmStart;
        // Timer1 on or off.
        std::function<void(bool on)> periodTimer;
        std::function<void(TDigMessage message)> message;
        // The window is to close.
        std::function<void()> close;
        // The hourglass of the opening ends.
        std::function<void()> defaultCursor;
    };

    // constellation may be null (nothing is drawn).
    TDigMeasureCore(TRQDeviceInterface* device, TConstellTarget* constellation, bool cofdm);
    virtual ~TDigMeasureCore();
    TDigMeasureCore(const TDigMeasureCore&) = delete;
    TDigMeasureCore& operator=(const TDigMeasureCore&) = delete;

    Events events;
    // Milliseconds of a steady clock (replaceable in tests).
    std::function<qint64()> clock;
    // The separator of the shown numbers (the system's by default).
    QChar decimalSeparator;
    // The channel table of the current TV system.
    const ChannelTable* channels;

    bool Cofdm() const { return m_cofdm; }
    TRQDeviceInterface* Device() const { return m_device; }

    // ---- the window's life
    // The window is made: translations, error counter, the plan list, the
    // plan preselection and its start.
    void Create();
    // The window is shown.
    virtual void Show() {}

    // ---- the user
    void PlanClick(int index);
    void FreqClick(int index);
    void ChanClick(int index);
    void NameClick(int index);
    // The "Reset" button.
    void ClearErrCounter();

    // ---- timers
    // Timer2: the start after the last change.
    void StartTimerFired();
    // Timer1: the accumulation period.
    void PeriodTick();

    // ---- the device thread
    // Hands out the request code. A sample read (37) that was handed out
    // and not completed failed: the cycle goes on with the error figures
    // (33) instead of asking for the samples again, so that they never wait
    // for the samples.
    void OnNextRequest(TDeviceRequestBlock* block);
    void OnRequestDone(int item);
    void OnLinkLost(int zero);

    // ---- state
    const TDigView& View() const { return m_view; }
    int RequestCode() const { return m_requestCode; }
    // A start was made and its first completion is still to come.
    bool GoPending() const { return m_goTag; }
    bool GoEnabled() const { return m_goEnabled; }
    // The plan key of each plan list item (item 0, "All TV channels", has
    // none: 0).
    const std::vector<int>& PlanKeyTable() const { return m_planKeys; }
    // The plan point or channel table entry of each frequency row.
    const std::vector<int>& FreqObjects() const { return m_freqObjects; }
    // The error counter's sum.
    qint64 ErrorCount() const { return m_errorCount; }
    // The tuning the next start sends (valid while a frequency is chosen).
    virtual TDigitalTuning Tuning() const = 0;

    // ---- the measuring cycle's pieces
    void ActionGoUpdate();
    // Sends the tuning and hands the device the start request; false when
    // nothing could be started (no frequency, no valid symbol rate).
    bool ActionGoExecute();
    void ScheduleStart();
    void ClearDisplay();

protected:
    qint64 Now() const { return clock ? clock() : 0; }
    void Changed();
    // Whether "All TV channels" is the chosen list (plan item 0).
    bool AllChannels() const { return m_view.plan == 0; }
    // The plan point of frequency row i; null beyond the plan or for the
    // channel table.
    const TNotebookFreqPlan010Point* PointOfRow(int row) const;
    void SetLamp(const QString& caption, TDigLampColor colour);
    void SetGauge(TDigGauge g, int value);
    void SetPeriodTimer(bool on);
    // A frame of status with lock gained: the bar hidden, the lamp "lock",
    // the period restarted, the sample window emptied.
    void ShowLockGained();
    // Whether the lamp does not show lock, so that a locked status gains it.
    bool LockNotShown() const { return m_view.syncVisible || !m_lockShown; }
    // The bar from status byte 10 (a maximum of 0 keeps the previous one).
    void ShowSyncProgress(const TDigitalStatus& status);
    // The texts the error rates share: MER, period, noise margin.
    void ShowMerAndMargin(const TDigitalData& data, const TDigitalStatus& status, float marginBer);
    QString Fmt(const char* pattern, double v) const;

    // What the two windows do differently.
    virtual void AfterPlanFilled(bool digitalListed) = 0;
    virtual void TakeOverRow(int row) = 0;
    virtual void ShowStatus() = 0;
    virtual void ShowErrorRates() = 0;
    virtual void ShowConstellation() = 0;
    // The request after a constellation read.
    virtual int AfterSamples() const = 0;
    virtual void ClearFields() = 0;
    virtual void ResetErrCounterTexts() = 0;
    // Extra checks of the tuning before a start (a symbol rate that is no
    // number); false skips the start.
    virtual bool TuningReady() const { return true; }
    // A start has just been scheduled.
    virtual void Scheduled() {}

    TRQDeviceInterface* m_device;
    TConstellTarget* m_constellation;
    bool m_cofdm;
    TDigView m_view;
    TFreqPlanMap m_plans;            // the device's plans as the window opened
    std::vector<int> m_planKeys;
    std::vector<int> m_freqObjects;
    std::vector<double> m_freqMHz;
    int m_requestCode = 0;
    bool m_goEnabled = false;
    bool m_goTag = false;
    qint64 m_berDeadline = 0;
    qint64 m_startTime = 0;
    int m_lastLock = 0;
    qint64 m_errorCount = 0;
    bool m_lockShown = false;
    // The request last handed out, and whether it completed since.
    int m_askedCode = 0;
    bool m_askCompleted = true;
    // Sample reads that failed in a row.
    int m_sampleFailures = 0;
    // Lets the request handler the model installs outlive it harmlessly.
    std::shared_ptr<int> m_alive;
};

// The QAM window's model.
class TDigMeasureModel : public TDigMeasureCore {
public:
    TDigMeasureModel(TRQDeviceInterface* device, TConstellTarget* constellation);

    // TranslateText("Auto"), set by Create.
    QString AutoText;

    void Show() override;
    void ModulClick(int index);
    // The symbol-rate field: its text as typed, a key, leaving it.
    void SetSymbolRateText(const QString& text);
    DigFields::RateKey SymbolRateKey(QChar key);
    // Leaving the field: true when the rate is in 1000..7200 kBaud (or
    // "Auto"); otherwise the nearer limit is written, the window beeps,
    // keeps the focus and shows TDigMessage::SymbolRateRange. A good rate
    // that is not the one measured with starts again.
    bool SymbolRateExit();
    TDigitalTuning Tuning() const override;

protected:
    void AfterPlanFilled(bool digitalListed) override;
    void TakeOverRow(int row) override;
    void ShowStatus() override;
    void ShowErrorRates() override;
    void ShowConstellation() override;
    int AfterSamples() const override;
    void ClearFields() override;
    void ResetErrCounterTexts() override;
    bool TuningReady() const override;
    void Scheduled() override;

private:
    bool RateOk(int& rate) const;
    // The rate text of the last start scheduled.
    QString m_scheduledRate;
};

// The COFDM window's model.
class TDigMeasureModel2 : public TDigMeasureCore {
public:
    TDigMeasureModel2(TRQDeviceInterface* device, TConstellTarget* constellation);

    // A modulation item chosen (bySender: by the user).
    void ModulClick(int index, bool bySender);
    // One of the spectrum, width, carriers, guard-interval and code-rate
    // lists chosen.
    void ParamClick(DigFields::CofdmList list, int index);
    void HierClick(int index, bool bySender);
    // Timer3: one step of the tuning phase after opening.
    void TuningTick();
    bool TuningPhase() const { return m_tuningRunning; }
    TDigitalTuning Tuning() const override;

protected:
    void AfterPlanFilled(bool digitalListed) override;
    void TakeOverRow(int row) override;
    void ShowStatus() override;
    void ShowErrorRates() override;
    void ShowConstellation() override;
    int AfterSamples() const override;
    void ClearFields() override;
    void ResetErrCounterTexts() override;

private:
    void ApplyModulation(bool bySender);
    void ApplyHierarchy(bool bySender);
    QString ItemText(DigFields::CofdmList list, int value) const;
    bool m_tuningRunning = true;
};
