/*
 * Runs the request cycle with the instrument and turns its answers into the view a window
 * displays. A change of plan, row or modulation clears the display and arms a delayed start. When
 * that fires, the tuning goes to the device and OnNeedRequest begins to ask for m_requestCode, and
 * each completed request then chooses the next code. The core holds this cycle and the shared
 * figures, while the QAM and COFDM classes supply the tuning, the fields and the step after the
 * samples. The entries of events are optional hooks, tested before they are called.
 */
#include "tools/DigMeasureModel.h"

#include "device/DeviceFloat.h"
#include "displays/ChannelTable.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <chrono>

using namespace DigFields;

namespace {

// The start waits this long after the last change; the error rates are read
// every two seconds.
constexpr qint64 kBerPeriodMs = 2000;
// Hits a position loses at every status read without lock.
constexpr unsigned kDecayPerRead = 10;
// Sample reads failing in a row before the constellation says so.
constexpr int kSampleFailuresTold = 2;

// A monotonic clock, so that setting the system time cannot shorten or stretch the deadlines and
// the measuring period. Only the difference of two readings means anything.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// One instance for the whole process, so the last modulation and the count of unlocked reads
// outlive a window and are found again by the next one.
TDigMeasureStatics& DigMeasure2Statics()
{
    static TDigMeasureStatics s;
    return s;
}

// ==================================================================== core

TDigMeasureCore::TDigMeasureCore(TRQDeviceInterface* device, TConstellTarget* constellation, bool cofdm)
    : clock(&SteadyMs),
      decimalSeparator(TextFormat::SystemDecimalSeparator()),
      channels(&FreqAndChannTable()),
      m_device(device),
      m_constellation(constellation),
      m_cofdm(cofdm),
      m_alive(std::make_shared<int>(0))
{
    // The plans as the window opens: nothing changes them while it is
    // shown, and the device thread never touches a copy.
    if (m_device)
        m_plans = m_device->PlansCopy();
    // The tuning gauges hold whole steps of the offset: 500 is four steps of 125 for QAM, 498 is
    // three steps of 166 for COFDM. ShowStatus uses the same factors. The QAM window has no second
    // error gauge, hence its 0.
    m_view.gaugeMax = cofdm ? std::array<int, DigGaugeCount>{498, 498, 350, 600, 600}
                            : std::array<int, DigGaugeCount>{500, 500, 400, 700, 0};
    // This gauge works in reverse: full means no error, and a negative offset is taken away from
    // the full value.
    m_view.gauge[dgTuneErr2] = m_view.gaugeMax[dgTuneErr2];
}

TDigMeasureCore::~TDigMeasureCore() = default;

void TDigMeasureCore::Changed()
{
    if (events.changed)
        events.changed();
}

QString TDigMeasureCore::Fmt(const char* pattern, double v) const
{
    return TextFormat::FormatFloat(QString::fromLatin1(pattern), v, decimalSeparator);
}

void TDigMeasureCore::Create()
{
    ClearErrCounter();
    // No request handler is installed yet, so nothing is sent.
    m_requestCode = drDigitalStart;
    // The plans and m_planKeys grow in step, so a list index also finds the key. Entry 0 stands
    // for all channels and its key is a filler that is not looked up.
    m_view.plans.clear();
    m_planKeys.clear();
    m_view.plans << TranslateText("All TV channels");
    m_planKeys.push_back(0);
    for (const auto& [key, plan] : m_plans) {
        if (plan.PointCount == 0)
            continue;
        m_view.plans << plan.nameText().trimmed();
        m_planKeys.push_back(int(key));
    }
    // The current plan of the device is looked up by its key: the list
    // skips empty plans and starts with "All TV channels".
    int preselect = 0;
    if (m_device && m_device->FCurrentPlan >= 0) {
        // The search starts behind the filler key, or a device plan with key 0 would be taken for
        // "All TV channels". A plan that was skipped as empty is not found and leaves entry 0
        // selected.
        const auto it = std::find(m_planKeys.begin() + 1, m_planKeys.end(), m_device->FCurrentPlan);
        if (it != m_planKeys.end())
            preselect = int(it - m_planKeys.begin());
    }
    m_view.plan = preselect;
    PlanClick(preselect);
}

// The lists hold only the digital points of a plan, so a row is translated through m_freqObjects.
// If point 0 is analogue and points 1 and 2 are digital, row 0 gives point 1. The result is null
// for "All TV channels", where a row stands for a channel table entry instead, and for any index
// out of range.
const TNotebookFreqPlan010Point* TDigMeasureCore::PointOfRow(int row) const
{
    if (AllChannels() || m_view.plan < 1 || m_view.plan >= int(m_planKeys.size()))
        return nullptr;
    if (row < 0 || row >= int(m_freqObjects.size()))
        return nullptr;
    const TNotebookFreqPlan010* plan = FindPlan(m_plans, m_planKeys[std::size_t(m_view.plan)]);
    const int k = m_freqObjects[std::size_t(row)];
    if (!plan || k < 0 || k >= int(plan->Points.size()))
        return nullptr;
    return &plan->Points[std::size_t(k)];
}

void TDigMeasureCore::PlanClick(int index)
{
    if (index < 0 || index >= m_view.plans.size())
        return;
    m_view.plan = index;
    ClearDisplay();
    m_view.nameVisible = index >= 1;
    m_view.freqs.clear();
    m_view.chans.clear();
    m_view.names.clear();
    m_freqObjects.clear();
    m_freqMHz.clear();
    m_view.freq = -1;
    bool digitalListed = false;
    if (index >= 1) {
        const TNotebookFreqPlan010* plan = FindPlan(m_plans, m_planKeys[std::size_t(index)]);
        if (plan) {
            for (std::size_t k = 0; k < plan->Points.size(); ++k) {
                const TNotebookFreqPlan010Point& p = plan->Points[k];
                // The names, channels, frequencies and the two index lists must stay equally long,
                // so an analogue point is skipped before anything is appended.
                if (!p.IsDigital())
                    continue;
                const QString chan = channels->ChannelShortName(channels->ChannelAtFreq(p.FreqIndex())).trimmed();
                m_view.chans << chan;
                const QString name = p.nameText().trimmed();
                m_view.names << (name.isEmpty() ? QStringLiteral("[") + chan + QStringLiteral("]") : name);
                m_view.freqs << Fmt("0.000", p.MHz());
                m_freqObjects.push_back(int(k));
                m_freqMHz.push_back(p.MHz());
                digitalListed = true;
            }
        }
        ClearDisplay();
        m_view.syncVisible = true;
        m_view.syncProgress = 0;
    } else {
        for (int j = 0; j < channels->FChanCount(); ++j) {
            const TFreqAndChann& e = channels->Entry(j);
            const QString name = e.Name.trimmed();
            m_view.chans << name;
            m_view.names << (name.isEmpty() ? QStringLiteral("[]") : name);
            // The channel's centre: a digital entry's band starts at its
            // frequency, an analogue one's 1.25 MHz below the carrier.
            double f = e.FreqIndex / 8.0 + e.Bandwidth / 16.0;
            // Both numbers count eighths of a MHz, so half the bandwidth is a sixteenth of its
            // number. Index 3792 and bandwidth 64 give 474 + 4 = 478 MHz for a digital entry and
            // 476.75 MHz for an analogue one.
            if (e.IsDigital == 0)
                f -= 1.25;
            m_view.freqs << Fmt("0.000", f);
            m_freqObjects.push_back(j);
            m_freqMHz.push_back(f);
        }
    }
    // This selects row 0 if there is one, so the ScheduleStart below finds a row to start with.
    // With an empty list it only clears the display.
    AfterPlanFilled(digitalListed);
    ScheduleStart();
    Changed();
}

void TDigMeasureCore::FreqClick(int index)
{
    if (index >= m_view.freqs.size())
        index = -1;
    // The row is set first because TakeOverRow may schedule a start itself, which needs it.
    // TakeOverRow in turn comes before ScheduleStart, so that the rate remembered as scheduled is
    // that of the new row.
    m_view.freq = index;
    ClearDisplay();
    TakeOverRow(index);
    ScheduleStart();
    Changed();
}

void TDigMeasureCore::ChanClick(int index)
{
    ScheduleStart();
    FreqClick(index);
}

void TDigMeasureCore::NameClick(int index)
{
    ScheduleStart();
    FreqClick(index);
}

void TDigMeasureCore::ScheduleStart()
{
    // The figures on display belong to the old tuning and go at once, even when no row is selected
    // and nothing can be started.
    ClearDisplay();
    if (m_view.freq < 0)
        return;
    m_goEnabled = true;
    // Every change postpones the start by another second.
    m_view.startArmed = true;
    if (events.armStart)
        events.armStart();
    Scheduled();
}

void TDigMeasureCore::StartTimerFired()
{
    // This may call ScheduleStart and arm the timer again. The disarming below undoes that, so the
    // timer does not fire a second time for the same change.
    ActionGoUpdate();
    if (m_goEnabled)
        ActionGoExecute();
    m_view.startArmed = false;
    if (events.disarmStart)
        events.disarmStart();
    Changed();
}

void TDigMeasureCore::ActionGoUpdate()
{
    // Code 0 is what OnLinkLost leaves behind. A window that was synchronising or locked at that
    // moment becomes ready to start again.
    if (m_requestCode == 0 && (m_view.syncVisible || m_view.lampColor == TDigLampColor::Green))
        ScheduleStart();
}

bool TDigMeasureCore::ActionGoExecute()
{
    if (!m_goEnabled || !m_device)
        return false;
    const int row = m_view.freq;
    // A refusal leaves m_goEnabled set, so a later attempt can still start. One reason for it is a
    // symbol rate that cannot be sent.
    if (row < 0 || row >= int(m_freqMHz.size()) || !TuningReady())
        return false;
    m_device->SetDigitalParams(0, float(m_freqMHz[std::size_t(row)]), Tuning());
    // The slot is emptied before the code changes and filled afterwards.
    m_device->OnNeedRequest = nullptr;
    m_requestCode = drDigitalStart;
    // The handler can stay in the device after this object is gone. The weak reference has expired
    // by then and the handler does nothing.
    std::weak_ptr<int> alive = m_alive;
    m_device->OnNeedRequest = [this, alive](TDeviceRequestBlock* block) {
        if (!alive.expired())
            OnNextRequest(block);
    };
    m_goEnabled = false;
    m_goTag = true;
    ClearErrCounter();
    m_berDeadline = Now() + kBerPeriodMs;
    return true;
}

void TDigMeasureCore::OnNextRequest(TDeviceRequestBlock* block)
{
    if (!block)
        return;
    // Samples were asked for, no completion came, and samples are due again: this is how a failed
    // read is recognised.
    if (m_askedCode == drQuadratures && !m_askCompleted && m_requestCode == drQuadratures) {
        // The samples failed (the thread tells a failure by not completing
        // the request): the error figures come next.
        ++m_sampleFailures;
        m_requestCode = drDigitalData;
        // The error figures requested in between do not reset the count. Only a completed sample
        // read or ClearDisplay does, so the second failure sets the flag although another request
        // lies between the two.
        if (m_sampleFailures >= kSampleFailuresTold && !m_view.samplesMissing) {
            m_view.samplesMissing = true;
            Changed();
        }
    }
    block->Code = m_requestCode;
    m_askedCode = m_requestCode;
    m_askCompleted = false;
}

void TDigMeasureCore::OnRequestDone(int)
{
    m_askCompleted = true;
    if (!m_device)
        return;
    // The first completion after a start, whichever request it closes, asks
    // for the start once more.
    if (m_goTag) {
        m_goTag = false;
        m_requestCode = drDigitalStart;
        return;
    }
    // Without a measurement the cycle stays on status reads, and the points already drawn lose
    // hits with each of them until they fade.
    if (!m_device->FDigitalStatus.Measuring()) {
        m_requestCode = drDigitalStatus;
        ShowStatus();
        if (m_constellation) {
            m_constellation->DecayHits(kDecayPerRead);
            m_constellation->Redraw();
        }
        Changed();
        return;
    }
    if (!m_view.periodTimer)
        SetPeriodTimer(true);
    const bool pastDeadline = m_berDeadline < Now();
    // For QAM the cycle is status, then samples again and again until the two seconds are over,
    // then error figures and back to status. For COFDM each sample read is followed by error
    // figures. A status read that completes after the deadline goes straight to the error figures.
    switch (m_requestCode) {
    case drDigitalStart:
        m_requestCode = drDigitalStatus;
        break;
    case drDigitalStatus:
        ShowStatus();
        m_requestCode = pastDeadline ? drDigitalData : drQuadratures;
        break;
    case drQuadratures:
        m_sampleFailures = 0;
        m_view.samplesMissing = false;
        ShowConstellation();
        m_requestCode = AfterSamples();
        break;
    case drDigitalData:
        // Counted from the answer, not from the request, so a slow device does not get the next
        // one sooner.
        m_berDeadline = Now() + kBerPeriodMs;
        m_requestCode = drDigitalStatus;
        ShowErrorRates();
        ShowStatus();
        break;
    default:
        break;
    }
    Changed();
}

void TDigMeasureCore::OnLinkLost(int)
{
    m_requestCode = 0;
    m_goEnabled = false;
    m_view.startArmed = false;
    if (events.disarmStart)
        events.disarmStart();
    SetPeriodTimer(false);
    Changed();
    // The message and the close come after the state is settled and shown. Closing is last, and
    // nothing of this object is used after it.
    if (events.message)
        events.message(TDigMessage::ConnectLoss);
    if (events.close)
        events.close();
}

void TDigMeasureCore::ClearErrCounter()
{
    // The period shown is the time since this moment, so the count and the period always restart
    // together.
    m_startTime = Now();
    m_errorCount = 0;
    ResetErrCounterTexts();
}

void TDigMeasureCore::PeriodTick()
{
    m_view.text[dfPeriod] = PeriodText(Now() - m_startTime);
    Changed();
}

void TDigMeasureCore::ClearDisplay()
{
    // The fields are emptied before the counter is reset, because the QAM reset writes "0" and a
    // zero period into two of them. The lamp and the synchronisation bar are left alone; callers
    // set those themselves.
    ClearFields();
    m_sampleFailures = 0;
    m_view.samplesMissing = false;
    m_view.gauge[dgTuneErr1] = 0;
    m_view.gauge[dgTuneErr2] = m_view.gaugeMax[dgTuneErr2];
    m_view.gauge[dgMer] = 0;
    m_view.gauge[dgErr] = 0;
    m_view.gauge[dgErr2] = 0;
    ClearErrCounter();
    SetPeriodTimer(false);
}

void TDigMeasureCore::SetLamp(const QString& caption, TDigLampColor colour)
{
    m_view.lampCaption = caption;
    m_view.lampColor = colour;
    // Any new lamp state lets the next locked status announce the lock again. ShowLockGained
    // therefore has to set the flag after its call of SetLamp.
    m_lockShown = false;
}

void TDigMeasureCore::SetGauge(TDigGauge g, int value)
{
    m_view.gauge[g] = std::clamp(value, 0, m_view.gaugeMax[g]);
}

void TDigMeasureCore::SetPeriodTimer(bool on)
{
    if (m_view.periodTimer == on)
        return;
    m_view.periodTimer = on;
    if (events.periodTimer)
        events.periodTimer(on);
}

void TDigMeasureCore::ShowLockGained()
{
    m_view.syncVisible = false;
    SetLamp(TranslateText("lock"), TDigLampColor::Green);
    m_lockShown = true;
    // The period counts from the lock, not from the start, and the samples collected earlier are
    // dropped because they were not taken under this lock.
    m_startTime = Now();
    if (m_constellation)
        m_constellation->ClearSamples();
}

void TDigMeasureCore::ShowSyncProgress(const TDigitalStatus& status)
{
    m_view.lampCaption.clear();
    m_lockShown = false;
    // A step count of zero keeps the last maximum. The progress is cut at it: 9 steps reached of 7
    // show as 7.
    if (status.SyncSteps() != 0)
        m_view.syncMax = status.SyncSteps();
    m_view.syncProgress = std::min(status.SyncReached(), m_view.syncMax);
}

void TDigMeasureCore::ShowMerAndMargin(const TDigitalData& data, const TDigitalStatus& status, float marginBer)
{
    // In tenths of a dB: 356 is shown as 35.6. Zero means that no figure is there yet, and the
    // noise margin then waits as well.
    const int mer = data.Mer();
    m_view.text[dfMer] = mer == 0 ? TranslateText("Sampling...")
                                  : TextFormat::FormatTenths(QStringLiteral("0.0"), mer, decimalSeparator);
    SetGauge(dgMer, mer);
    m_view.text[dfPeriod] = PeriodText(Now() - m_startTime);
    const int margin = data.NoiseMargin();
    if (mer == 0) {
        m_view.text[dfNM] = TranslateText("Sampling...");
    } else {
        m_view.text[dfNM] = status.Modulation() != 0
                                ? TextFormat::FormatTenths(QStringLiteral("0.0"), margin, decimalSeparator)
                                : TextFormat::FormatTenths(QStringLiteral("0.0"), 0, decimalSeparator);
        // With an error ratio above 0.0002 a positive margin is shown only as an upper bound: 12
        // tenths become "<1.2".
        if (marginBer > 0.0002f && margin > 0)
            m_view.text[dfNM].prepend(u'<');
    }
}

// ===================================================================== QAM

TDigMeasureModel::TDigMeasureModel(TRQDeviceInterface* device, TConstellTarget* constellation)
    : TDigMeasureCore(device, constellation, false)
{
    // This text is both what the field shows and the mark for "no rate given". The checks compare
    // the whole text with it, so it is translated once and kept.
    AutoText = TranslateText("Auto");
    m_view.modul.index = 0;
    m_view.symbolRate = AutoText;
    m_view.symbolRateEnabled = false;
}

void TDigMeasureModel::Show()
{
    if (events.defaultCursor)
        events.defaultCursor();
    ClearDisplay();
    Changed();
}

void TDigMeasureModel::AfterPlanFilled(bool digitalListed)
{
    if (!m_view.freqs.isEmpty()) {
        m_view.freq = 0;
        ModulClick(m_view.modul.index);
        FreqClick(0);
    }
    // The flag is false for "All TV channels" too, so changing to that entry sets the modulation
    // back to item 0 even though it has rows.
    if (!digitalListed) {
        m_view.modul.index = 0;
        ModulClick(0);
    }
}

void TDigMeasureModel::ModulClick(int index)
{
    const int count = int(QamModulationItems().size());
    m_view.modul.index = index >= 0 && index < count ? index : 0;
    const bool qam = m_view.modul.index != 0;
    // Any earlier rate is overwritten, so a caller with a rate of its own has to set it after this
    // call.
    m_view.symbolRate = qam ? Fmt("0", kDefaultSymbolRate) : AutoText;
    m_view.symbolRateEnabled = qam;
    ScheduleStart();
    Changed();
}

void TDigMeasureModel::TakeOverRow(int row)
{
    // There are no plan values to take over here, so the user's modulation stays and can be
    // changed.
    if (AllChannels()) {
        m_view.symbolRateEnabled = m_view.modul.index != 0;
        m_view.modul.enabled = true;
        return;
    }
    if (row < 0)
        return;
    if (const TNotebookFreqPlan010Point* p = PointOfRow(row)) {
        const int mod = p->Tuning.Modulation;
        // Codes above 5 are no QAM modulation, and such a point is measured with "Auto".
        if (mod > 5) {
            m_view.symbolRate = AutoText;
            ModulClick(0);
        } else {
            // The order matters: ModulClick puts the default rate in the field, and the plan's
            // rate then replaces it.
            ModulClick(mod);
            m_view.symbolRate = Fmt("0", p->Tuning.Params);
            if (mod == 0) {
                m_view.symbolRate = AutoText;
                ModulClick(0);
            }
        }
    }
    // In a plan the plan's values are used as they stand.
    m_view.modul.enabled = false;
    // A disabled field also tells RateOk to accept a rate outside the limits for typed ones.
    m_view.symbolRateEnabled = false;
}

void TDigMeasureModel::SetSymbolRateText(const QString& text)
{
    m_view.symbolRate = text;
}

DigFields::RateKey TDigMeasureModel::SymbolRateKey(QChar key)
{
    const RateKey k = DigFields::SymbolRateKey(key);
    if (k == RateKey::Enter) {
        // Enter starts a measurement even if the rate has not changed, which SymbolRateExit alone
        // would not do.
        if (SymbolRateExit())
            ScheduleStart();
        Changed();
    }
    return k;
}

bool TDigMeasureModel::SymbolRateExit()
{
    if (m_view.symbolRate == AutoText)
        return true;
    const int v = SymbolRateValue(m_view.symbolRate);
    if (v >= kMinSymbolRate && v <= kMaxSymbolRate) {
        // A rate typed and left without Enter is measured too.
        if (m_view.symbolRate != m_scheduledRate && m_view.freq >= 0) {
            ScheduleStart();
            Changed();
        }
        return true;
    }
    // The nearer limit takes the place of the rate, but nothing is scheduled. The corrected rate
    // is measured when the user confirms or leaves the field again.
    m_view.symbolRate = Fmt("0", v > kMaxSymbolRate ? kMaxSymbolRate : kMinSymbolRate);
    Changed();
    if (events.message)
        events.message(TDigMessage::SymbolRateRange);
    return false;
}

bool TDigMeasureModel::RateOk(int& rate) const
{
    rate = 0;
    // "Auto" is valid and is sent as rate 0.
    if (m_view.symbolRate == AutoText)
        return true;
    bool ok = false;
    const int v = m_view.symbolRate.trimmed().toInt(&ok);
    if (!ok)
        return false;
    // A plan's rate is sent as the plan holds it; a typed one only within
    // the limits of the field.
    if (m_view.symbolRateEnabled && (v < kMinSymbolRate || v > kMaxSymbolRate))
        return false;
    // The rate goes into a 16-bit field, where 70000 would turn into 4464, so a larger value is
    // refused here.
    if (v < 0 || v > 0xFFFF)
        return false;
    rate = v;
    return true;
}

bool TDigMeasureModel::TuningReady() const
{
    int rate = 0;
    return RateOk(rate);
}

TDigitalTuning TDigMeasureModel::Tuning() const
{
    int rate = 0;
    // The result can be ignored because ActionGoExecute has asked TuningReady before. On failure
    // the rate would stay 0.
    RateOk(rate);
    TDigitalTuning t;
    t.Modulation = uint8_t(m_view.modul.index);
    t.Params = uint16_t(rate);
    return t;
}

void TDigMeasureModel::ClearFields()
{
    for (TDigField f : {dfShowMod, dfShowSym, dfMer, dfNM, dfBer, dfTuneErr, dfErrors, dfPeriod})
        m_view.text[f].clear();
}

void TDigMeasureModel::Scheduled()
{
    m_scheduledRate = m_view.symbolRate;
}

void TDigMeasureModel::ResetErrCounterTexts()
{
    m_view.text[dfErrors] = QStringLiteral("0");
    m_view.text[dfPeriod] = PeriodText(0);
}

void TDigMeasureModel::ShowStatus()
{
    const TDigitalStatus& st = m_device->FDigitalStatus;
    const int lock = st[TDigitalStatus::kFlags] & 3;
    // A change in the two lock bits ends the measurement on display, so its figures, error count
    // and period start afresh.
    if (lock != m_lastLock) {
        ClearErrCounter();
        ClearDisplay();
    }
    m_lastLock = lock;
    if (m_view.freqs.isEmpty()) {
        ClearDisplay();
        m_view.syncVisible = false;
        m_view.syncProgress = 0;
        m_view.gauge[dgTuneErr2] = m_view.gaugeMax[dgTuneErr2];
        m_view.gauge[dgTuneErr1] = 0;
        SetLamp(TranslateText("Channel not select!"), TDigLampColor::Red);
        return;
    }
    if (st.Locked()) {
        // Done once per lock. Repeating it at every status read would keep restarting the period
        // and emptying the constellation.
        if (LockNotShown())
            ShowLockGained();
    } else {
        if (st.SignalPresent()) {
            m_view.syncVisible = true;
            ShowSyncProgress(st);
        }
        ClearDisplay();
    }
    if (!st.SignalPresent()) {
        SetLamp(TranslateText("no signal"), TDigLampColor::Red);
        m_view.syncVisible = false;
        ClearDisplay();
    }
    const int mod = st.Modulation();
    if (st.Measuring() && m_constellation)
        m_constellation->SetModulation(mod, 0);
    // Only a lamp already green lets the detected values appear; otherwise leftovers of an earlier
    // signal would stay.
    if (!m_view.syncVisible && m_view.lampColor == TDigLampColor::Green) {
        m_view.text[dfShowMod] = QamModulationName(mod);
        m_view.text[dfShowSym] = mod >= 1 && mod <= 5 ? Fmt("0", st.Params()) : QString();
        const int8_t e = st.FrequencyOffset();
        m_view.text[dfTuneErr] = QamTuneErrorText(e, decimalSeparator);
        // An offset of 2 fills the right gauge to 250 of 500, the place of 0.25 MHz on the scale.
        // An offset of -2 sets the left one to 500 - 250 = 250. SetGauge holds larger offsets at
        // the end of the scale.
        const int v = e * 125;
        if (v >= 0)
            SetGauge(dgTuneErr1, v);
        else
            SetGauge(dgTuneErr2, m_view.gaugeMax[dgTuneErr2] + v);
    } else {
        m_view.text[dfShowMod].clear();
        m_view.text[dfShowSym].clear();
        m_view.text[dfTuneErr].clear();
    }
}

void TDigMeasureModel::ShowErrorRates()
{
    const TDigitalData& d = m_device->FDigitalData;
    const TDigitalStatus& st = m_device->FDigitalStatus;
    m_errorCount += d.Errors();
    m_view.text[dfErrors] = QString::number(m_errorCount);
    const float ber = DecodeDeviceFloat(d[TDigitalData::kBerExponent], d[TDigitalData::kBerMantissa]);
    m_view.text[dfBer] = FormatBer(ber, decimalSeparator);
    // A ratio of exactly zero means the device has no figure yet. The errors are still added up
    // meanwhile, though their number is not shown.
    if (ber == 0.0f) {
        m_view.text[dfBer] = TranslateText("Sampling...");
        m_view.text[dfErrors] = TranslateText("Sampling...");
    } else if (m_view.text[dfBer].isEmpty()) {
        // Exponent byte 255: no ratio the field can show.
        m_view.text[dfBer] = QStringLiteral("---");
    }
    SetGauge(dgErr, BerGauge(ber, 7));
    ShowMerAndMargin(d, st, ber);
}

void TDigMeasureModel::ShowConstellation()
{
    if (!m_constellation)
        return;
    const TSamplePairs pairs = m_device->FQuadratures.QamSamples(50);
    m_constellation->AddSamples(pairs.count, 0, pairs.first);
}

int TDigMeasureModel::AfterSamples() const
{
    // Stays with the samples until the error figures are due, which keeps the constellation
    // filling quickly.
    return m_berDeadline < Now() ? drDigitalData : drQuadratures;
}

// =================================================================== COFDM

TDigMeasureModel2::TDigMeasureModel2(TRQDeviceInterface* device, TConstellTarget* constellation)
    : TDigMeasureCore(device, constellation, true)
{
    m_view.modSet.index = 0;
    const CofdmParams defaults = CofdmDefaults();
    for (int i = 0; i < CofdmListCount; ++i) {
        // The defaults are loaded although the lists show "Auto", so usable values are there as
        // soon as a modulation is chosen.
        m_view.params[std::size_t(i)].index = defaults[std::size_t(i)];
        m_view.params[std::size_t(i)].enabled = false;
        m_view.params[std::size_t(i)].look = TDigListLook::Auto;
    }
}

QString TDigMeasureModel2::ItemText(CofdmList list, int value) const
{
    const QStringList& items = CofdmItems(list);
    return value >= 0 && value < items.size() ? TranslateText(items[value]) : QString();
}

void TDigMeasureModel2::AfterPlanFilled(bool)
{
    // A modulation taken over from a plan must not carry on into the full channel list, so it goes
    // back to item 0 first.
    if (AllChannels()) {
        m_view.modSet.index = 0;
        ModulClick(0, false);
    }
    if (!m_view.freqs.isEmpty()) {
        m_view.freq = 0;
        ModulClick(m_view.modSet.index, false);
        FreqClick(0);
    } else {
        m_view.modSet.index = 0;
        ModulClick(0, false);
    }
}

void TDigMeasureModel2::TakeOverRow(int row)
{
    if (AllChannels()) {
        m_view.modSet.enabled = true;
        ModulClick(m_view.modSet.index, false);
        return;
    }
    if (row < 0)
        return;
    if (const TNotebookFreqPlan010Point* p = PointOfRow(row)) {
        const int mod = p->Tuning.Modulation;
        // QAM points and codes the window has no item for are measured
        // with "Auto".
        ModulClick(mod >= 6 && mod <= 8 ? mod - 5 : 0, false);
        if (mod >= 6 && mod <= 8) {
            const CofdmParams values = UnpackCofdm(p->Tuning.Params);
            for (int i = 0; i < CofdmListCount; ++i) {
                const auto list = CofdmList(i);
                const int v = values[std::size_t(i)];
                // A value outside the list keeps the list's default.
                m_view.params[std::size_t(i)].index = CofdmValueListed(list, v) ? v : CofdmDefault(list);
            }
            // Applied a second time because the state of the hierarchy and LP lists depends on the
            // values just loaded. Item 1, for one, forces the hierarchy to 0.
            ModulClick(mod - 5, false);
        }
    }
    // Comes last, since applying a modulation enables the lists again. In a plan they only display
    // its values.
    m_view.modSet.enabled = false;
    for (TDigListState& l : m_view.params)
        l.enabled = false;
}

void TDigMeasureModel2::ModulClick(int index, bool bySender)
{
    const int count = int(CofdmModulationItems().size());
    m_view.modSet.index = index >= 0 && index < count ? index : 0;
    ApplyModulation(bySender);
    Changed();
}

void TDigMeasureModel2::ApplyModulation(bool bySender)
{
    TDigMeasureStatics& statics = DigMeasure2Statics();
    const int item = m_view.modSet.index;
    if (item >= 1) {
        for (TDigListState& l : m_view.params) {
            l.look = TDigListLook::Items;
            l.enabled = true;
        }
        TDigListState& hier = m_view.params[clHierarchy];
        // Item 1 allows no hierarchy, so the list is fixed at 0 and disabled.
        hier.enabled = item != 1;
        if (item == 1)
            hier.index = 0;
    } else {
        for (TDigListState& l : m_view.params) {
            l.look = TDigListLook::Auto;
            l.enabled = false;
        }
    }
    // The defaults are loaded only when the user goes from "Auto" to a modulation. Going from one
    // modulation to another keeps the parameters already set.
    if (bySender && item > 0 && statics.LastModSetIndex <= 0) {
        const CofdmParams d = CofdmDefaults();
        for (int i = 0; i < CofdmListCount; ++i)
            m_view.params[std::size_t(i)].index = d[std::size_t(i)];
    }
    // Needs the final hierarchy index, so it follows the defaults. It is told not to schedule
    // because that happens just below.
    ApplyHierarchy(false);
    statics.LastModSetIndex = item;
    ScheduleStart();
}

void TDigMeasureModel2::ApplyHierarchy(bool bySender)
{
    const int item = m_view.modSet.index;
    if (item >= 1) {
        TDigListState& lp = m_view.params[clCodeRateLP];
        // The LP code rate counts only with a hierarchy other than 0. Otherwise the list shows a
        // dash but keeps its index. With "Auto" the look set by ApplyModulation stands.
        if (item != 1 && m_view.params[clHierarchy].index != 0) {
            lp.look = TDigListLook::Items;
            lp.enabled = true;
        } else {
            lp.look = TDigListLook::Dash;
            lp.enabled = false;
        }
    }
    if (bySender)
        ScheduleStart();
}

void TDigMeasureModel2::HierClick(int index, bool bySender)
{
    // An index outside the list is ignored and the old value kept.
    if (CofdmValueListed(clHierarchy, index))
        m_view.params[clHierarchy].index = index;
    ApplyHierarchy(bySender);
    Changed();
}

void TDigMeasureModel2::ParamClick(CofdmList list, int index)
{
    // The hierarchy also changes the LP list, so it takes its own path even when it comes in here.
    if (list == clHierarchy) {
        HierClick(index, true);
        return;
    }
    if (CofdmValueListed(list, index))
        m_view.params[list].index = index;
    ScheduleStart();
    Changed();
}

TDigitalTuning TDigMeasureModel2::Tuning() const
{
    TDigitalTuning t;
    const int item = m_view.modSet.index;
    // Item 2 is sent as code 7 with its parameters packed into one word. Lists that are disabled
    // or show a dash are packed with the index they hold. With "Auto" the tuning stays as
    // constructed.
    if (item >= 1 && item <= 3) {
        t.Modulation = uint8_t(item + 5);
        CofdmParams p{};
        for (int i = 0; i < CofdmListCount; ++i)
            p[std::size_t(i)] = m_view.params[std::size_t(i)].index;
        t.Params = PackCofdm(p);
    }
    return t;
}

void TDigMeasureModel2::TuningTick()
{
    if (!m_tuningRunning)
        return;
    ++m_view.tuningProgress;
    // The first tick opens the panel and locks the selection, and the seventh ends the phase.
    // Ticks after that return at once.
    if (m_view.tuningProgress == 1) {
        m_view.tuningPanelVisible = true;
        m_view.selectionEnabled = false;
    }
    if (m_view.tuningProgress >= 7) {
        m_tuningRunning = false;
        m_view.tuningPanelVisible = false;
        if (events.defaultCursor)
            events.defaultCursor();
        // A failed start ends in a message and the closing of the window. The selection stays
        // locked, and the method returns so that nothing is touched after the close.
        if (m_device && m_device->FDigitalStartResult == 1) {
            Changed();
            if (events.message)
                events.message(TDigMessage::TuningError);
            if (events.close)
                events.close();
            return;
        }
        m_view.selectionEnabled = true;
    }
    Changed();
}

void TDigMeasureModel2::ClearFields()
{
    for (TDigField f : {dfMer, dfNM, dfBer, dfBer2, dfTuneErr, dfErrors, dfPeriod, dfShowMod, dfSpectrum,
                        dfChWidth, dfCarriers, dfInterval, dfHier, dfCodeRateHP, dfCodeRateLP})
        m_view.text[f].clear();
}

void TDigMeasureModel2::ResetErrCounterTexts()
{
    // Left empty, where the QAM window shows zeros, until the next figures arrive.
    m_view.text[dfErrors].clear();
    m_view.text[dfPeriod].clear();
}

void TDigMeasureModel2::ShowStatus()
{
    const TDigitalStatus& st = m_device->FDigitalStatus;
    TDigMeasureStatics& statics = DigMeasure2Statics();
    const int lock = st[TDigitalStatus::kFlags] & 3;
    if (lock != m_lastLock)
        ClearErrCounter();
    m_lastLock = lock;
    if (m_view.freqs.isEmpty()) {
        ClearDisplay();
        m_view.syncVisible = false;
        m_view.syncProgress = 0;
        SetLamp(TranslateText("Channel not select!"), TDigLampColor::Red);
        return;
    }
    if (!st.SignalPresent()) {
        SetLamp(TranslateText("no signal"), TDigLampColor::Red);
        m_view.syncVisible = false;
        statics.UnlockedPolls = 0;
        // A text in the MER field is the sign that figures are on display. Testing it clears them
        // once instead of at every read without signal.
        if (!m_view.text[dfMer].isEmpty())
            ClearDisplay();
    } else if (st.Locked()) {
        if (LockNotShown()) {
            statics.UnlockedPolls = 0;
            ShowLockGained();
        }
    } else {
        ShowSyncProgress(st);
        if (!m_view.text[dfMer].isEmpty())
            ClearDisplay();
        // The bar shows from the twelfth such read in a row on.
        if (!m_view.syncVisible && statics.UnlockedPolls > 10)
            m_view.syncVisible = true;
        // The cap keeps the counter from overflowing while a signal stays unlocked for long.
        if (statics.UnlockedPolls < 1000000)
            ++statics.UnlockedPolls;
    }
    const bool locked = st.Measuring();
    const uint16_t word = st.Params();
    if (m_constellation)
        m_constellation->SetModulation(locked ? st.Modulation() : -1, (st[TDigitalStatus::kParams] >> 4) & 3);
    // The detected parameters and the offset count only during a measurement; until then the
    // fields keep what they have.
    if (!locked)
        return;
    const int mod = st.Modulation();
    if (mod >= 6 && mod <= 8) {
        const CofdmParams v = UnpackCofdm(word);
        m_view.text[dfShowMod] = TranslateText(CofdmModulationItems()[mod - 5]);
        m_view.text[dfSpectrum] = ItemText(clSpectrum, v[clSpectrum]);
        // A width or carrier value of 3 or more, like a code rate of 5 or more below, leaves the
        // field as it was.
        if (v[clWidth] < 3)
            m_view.text[dfChWidth] = ItemText(clWidth, v[clWidth]);
        if (v[clCarriers] < 3)
            m_view.text[dfCarriers] = ItemText(clCarriers, v[clCarriers]);
        m_view.text[dfInterval] = ItemText(clGuard, v[clGuard]);
        m_view.text[dfHier] = ItemText(clHierarchy, v[clHierarchy]);
        if (v[clCodeRateHP] < 5)
            m_view.text[dfCodeRateHP] = ItemText(clCodeRateHP, v[clCodeRateHP]);
        // Depends on the hierarchy text written just above: with its item 0 there is no LP stream
        // to show, and the field gets a dash.
        if (v[clCodeRateLP] < 5)
            m_view.text[dfCodeRateLP] = m_view.text[dfHier] == ItemText(clHierarchy, 0)
                                            ? QStringLiteral("-")
                                            : ItemText(clCodeRateLP, v[clCodeRateLP]);
    } else if (mod >= 1 && mod <= 5) {
        // A QAM signal reported to this window: its name, and "Auto" for
        // the COFDM parameters it has none of.
        m_view.text[dfShowMod] = QamModulationName(mod);
        for (TDigField f : {dfSpectrum, dfChWidth, dfCarriers, dfInterval})
            m_view.text[f] = TranslateText("Auto");
    } else {
        m_view.text[dfShowMod] = QStringLiteral("None");
    }
    const int8_t e = st.FrequencyOffset();
    const QString tune = CofdmTuneErrorText(e, decimalSeparator);
    // An empty text means that there is nothing to show for this offset, and the previous one
    // stays.
    if (!tune.isEmpty())
        m_view.text[dfTuneErr] = tune;
    // An offset of 1 sets the right gauge to 166 of 498, and -2 sets the left one to 498 - 332 =
    // 166.
    const int w = e * 166;
    if (w >= 0)
        SetGauge(dgTuneErr1, w);
    else
        SetGauge(dgTuneErr2, m_view.gaugeMax[dgTuneErr2] + w);
}

void TDigMeasureModel2::ShowErrorRates()
{
    const TDigitalData& d = m_device->FDigitalData;
    const TDigitalStatus& st = m_device->FDigitalStatus;
    const auto showBer = [this](TDigField field, TDigGauge gauge, uint8_t exponent, uint8_t mantissa) {
        const float ber = DecodeDeviceFloat(exponent, mantissa);
        // Both bytes zero mean no figure yet. An empty text from FormatBer means a ratio that
        // cannot be shown, which gets dashes.
        if (exponent == 0 && mantissa == 0) {
            m_view.text[field] = TranslateText("Sampling...");
        } else {
            m_view.text[field] = FormatBer(ber, decimalSeparator);
            if (m_view.text[field].isEmpty())
                m_view.text[field] = QStringLiteral("---");
        }
        SetGauge(gauge, BerGauge(ber, 6));
        return ber;
    };
    // The second pair of bytes holds the ratio before correction and goes to the first field. The
    // other pair is the one after correction, and it also decides the "<" of the noise margin.
    showBer(dfBer, dgErr, d[TDigitalData::kBer2Exponent], d[TDigitalData::kBer2Mantissa]);
    const float post = showBer(dfBer2, dgErr2, d[TDigitalData::kBerExponent], d[TDigitalData::kBerMantissa]);
    m_errorCount += d.Errors();
    m_view.text[dfErrors] = d[TDigitalData::kBerMantissa] != 0 || d[TDigitalData::kBerExponent] != 0
                                ? QString::number(m_errorCount)
                                : TranslateText("Sampling...");
    ShowMerAndMargin(d, st, post);
}

void TDigMeasureModel2::ShowConstellation()
{
    if (!m_constellation)
        return;
    const TQuadratures& q = m_device->FQuadratures;
    const TSamplePairs pairs = q.CofdmSamples();
    // The first group cannot be larger than the pairs present, so the rest never turns negative.
    // With 40 pairs, a count of 15 gives 15 and 25, and a count of 50 gives 40 and 0.
    const int c1 = std::min(q.CofdmCount1(), pairs.count);
    m_constellation->AddSamples(c1, pairs.count - c1, pairs.first);
}

int TDigMeasureModel2::AfterSamples() const
{
    // The deadline plays no part here: error figures follow every sample read, and a status read
    // follows them.
    return drDigitalData;
}
