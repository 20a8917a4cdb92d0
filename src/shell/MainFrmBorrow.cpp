// The main window's commands that lend the instrument to a window of their
// own: channel plans, Data Logger, calibration table, digital measuring, the
// temperature test, the temperature table, the dynamic test, the firmware
// loader and the device information. Each takes the instrument through the
// one hand-over routine (InstrumentLoan) with the terms of its command, puts
// its window's handlers into the slots the window serves, and gets back the
// main window's handlers (and, where its terms say so, the band and the
// standing request) whatever way the window ends. Also the choice of a
// channel template when no instrument is connected, and the mouse-down of
// the channel panel.
#include "shell/MainFrm.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/ChannelTable.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "shell/BorrowingWindows.h"
#include "shell/InfoMod.h"
#include "shell/InstrumentLoan.h"
#include "plans/SelectTV.h"
#include "shell/Options.h"
#include "shell/TvSystemsWindowLink.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// The hourglass while the instrument is taken and the window made; the
// window itself is shown with the usual cursor.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { end(); }
    void end()
    {
        if (m_on) {
            m_on = false;
            QApplication::restoreOverrideCursor();
        }
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_on = true;
};

// Sets a program-wide window pointer for as long as it lives.
template <class W>
class OpenWindow {
public:
    OpenWindow(W*& global, W* window) : m_global(global) { m_global = window; }
    ~OpenWindow() { m_global = nullptr; }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

private:
    W*& m_global;
};

// Mouse-downs on the channel panel itself.
class ChanlsPanelFilter : public QObject {
public:
    ChanlsPanelFilter(TForm1* form, QObject* panel) : QObject(panel), m_form(form), m_panel(panel) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_panel && event->type() == QEvent::MouseButtonPress)
            m_form->ChanlsPanelMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return false;
    }

private:
    TForm1* m_form;
    QObject* m_panel;
};

} // namespace

std::function<std::optional<int>(QWidget* owner, const QString& prompt, const QStringList& names,
                                 const QList<int>& numbers)>
    TForm1::ChooseTemplate = [](QWidget* owner, const QString& prompt, const QStringList& names,
                                const QList<int>& numbers) -> std::optional<int> {
        if (!Form1)
            return RunTemplateDialog(owner, prompt, QString(), names, numbers);
        // A standard table, or a "*.tvs" file read into the device thread's copy (-1).
        return ::ChooseChannelTemplate(owner, Form1->FDevice, TvSystemWindowServices(Form1, Form1->FOptions),
                                       prompt, names, numbers);
    };

void TForm1::bindBorrowingCommands()
{
    auto on = [this](TAction* a, void (TForm1::*command)()) {
        a->OnExecute = [this, command](TAction*) { guarded([this, command] { (this->*command)(); }); };
    };
    on(ActionChangePlans, &TForm1::wwwwwwwwww);
    on(ActionShowNBList, &TForm1::ActionShowNBListExecute);
    on(ActionShowCalibr, &TForm1::ActionShowCalibrExecute);
    on(ActionDigitalMeasure, &TForm1::ActionDigitalMeasureExecute);
    on(ActionShowTemper, &TForm1::ActionShowTemperExecute);
    on(ActionGetTempTable, &TForm1::ActionGetTempTableExecute);
    on(ActionGetDynamicTest, &TForm1::ActionGetDynamicTestExecute);
    on(ActionShowDevInfo, &TForm1::ActionShowDevInfoExecute);
    ActionShowCalibr->OnUpdate = [this](TAction*) { ActionShowCalibrUpdate(); };
    ActionShowTemper->OnUpdate = [this](TAction*) { ActionShowTemperUpdate(); };
    ActionGetTempTable->OnUpdate = [this](TAction*) { ActionGetTempTableUpdate(); };
    ActionGetDynamicTest->OnUpdate = [this](TAction*) { ActionGetDynamicTestUpdate(); };
    connect(Loader1, &QAction::triggered, this, [this] { guarded([this] { Loader1Click(); }); });
    ChanlsPanel->installEventFilter(new ChanlsPanelFilter(this, ChanlsPanel));
}

TBorrowContext TForm1::borrowContext() const
{
    TBorrowContext c;
    c.owner = const_cast<TForm1*>(this);
    c.options = FOptions;
    c.device = FDevice;
    return c;
}

bool TForm1::ChooseChannelTemplate(const QString& prompt)
{
    // Every table file by its number, gaps and numbers past the count included.
    QStringList names;
    QList<int> numbers;
    if (ChanalsDisplay) {
        for (const TvSystemTableInfo& t : ListTvSystemTables(ChanalsDisplay->TvSystemsDir())) {
            names << t.name.trimmed();
            numbers << t.number;
        }
    }
    const std::optional<int> number = ChooseTemplate ? ChooseTemplate(this, prompt, names, numbers) : std::nullopt;
    if (!number)
        return false;
    // -1: the TV system read from a file into the device thread object.
    if (ChanalsDisplay)
        ChanalsDisplay->LoadTVSystem(*number);
    ShowPlanName();
    return true;
}

// ---------------------------------------------------------------- channel plans

void TForm1::wwwwwwwwww()
{
    const auto& make = BorrowingWindowMakers().PlanManager;
    if (!make)
        return;
    if (!FDevice || !FOptions)
        return;
    if (!LinkAlive && !ChooseChannelTemplate(TranslateText("Select channel template for working with channel plans manager.")))
        return;
    std::unique_ptr<TPlanManagerWindow> editor;
    std::exception_ptr failure;
    BusyCursor busy;
    try {
        // The manager takes its copy of the plans when it is made: only once
        // the thread has taken the idle request, so that no read of the
        // identification still changes them.
        LendInstrument(
            InstrumentOwner(), LoanTerms::ChannelPlans(),
            [&](TRQDeviceInterface& d) {
                editor = make(borrowContext());
                if (!editor)
                    return;
                d.FRequest.Item = 1;
                d.FItemCount = MaxPlanCount + 1;
                TPlanManagerWindow* e = editor.get();
                d.OnNeedRequest = [e](TDeviceRequestBlock* b) { e->OnPlanRequest(b); };
                d.OnJobDone = [e](int item) { e->EndDeviceJob(item); };
                d.OnStatusChanged = [e](TDeviceStatus* s) { e->OnStatus(s); };
            },
            [&](TInstrumentLoan&) {
                busy.end();
                if (!editor)
                    return;
                static const int widths[] = {100, 90, 75, 120, 80, 85, 90, 85, 85};
                for (int i = 0; i < 9; ++i)
                    editor->SetPlanViewColumnWidth(7 + i, widths[i]);
                editor->SetPlanDir(FOptions->FSavePlanDir);
                editor->Exec();
                FOptions->FSavePlanDir = editor->PlanDir();
                if (editor->Tag() != 0)
                    ShowPlanName();
                if (ChanalsDisplay && ChanalsDisplay->PlanNameLabel &&
                    ChanalsDisplay->PlanNameLabel->text() == TranslateText("Frequency plan: '") + u'\'') {
                    FDevice->FCurrentPlan = 0;
                    ShowPlanName();
                }
            });
    } catch (...) {
        failure = std::current_exception();
    }
    busy.end();
    // Plans were being written when the link was lost: what the meter holds
    // is unknown, so the meter is identified again and every plan read anew
    // (the loss has started that already when the instrument came back).
    const bool reread = editor && editor->PlansNeedReading();
    // The window goes once the main window's handlers are back in its slots.
    editor.reset();
    if (reread && !m_identifying && !m_closing && !m_destroyed)
        beginIdentification();
    guarded([this] { ListBox2Click(); });
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- Data Logger

void TForm1::ActionShowNBListExecute()
{
    const auto& make = BorrowingWindowMakers().DataLogger;
    if (!make)
        return;
    if (!FDevice || !FOptions)
        return;
    if (!LinkAlive && !ChooseChannelTemplate(TranslateText("Select channel template for working with autotest manager.")))
        return;
    std::unique_ptr<TDataLoggerWindow> window;
    std::exception_ptr failure;
    const bool unattended = UnattendedStore;
    BusyCursor busy;
    try {
        LendInstrument(
            InstrumentOwner(), LoanTerms::DataLogger(),
            [&](TRQDeviceInterface& d) {
                window = make(borrowContext());
                OpenLoggerWindow = window.get();
                if (!window)
                    return;
                TDataLoggerWindow* w = window.get();
                if (LinkAlive)
                    d.OnNeedRequest = [w](TDeviceRequestBlock* b) { w->OnListRequest(b); };
                // A loss of contact while the window is open goes to the
                // window alone (so does a full memory, which leaves the link
                // alive); the main window takes its own loss when the window
                // gives the instrument back.
                d.OnConnectionLost = [w](int zero) { w->OnLinkLost(zero); };
                d.OnJobDone = [w](int item) { w->OnListsRead(item); };
            },
            [&](TInstrumentLoan&) {
                busy.end();
                if (!window)
                    return;
                window->SetLastDir(FOptions->FLastNBDir);
                UnattendedStore = false;
                window->Exec();
                UnattendedStore = unattended;
                FOptions->FLastNBDir = window->LastDir();
            });
    } catch (...) {
        failure = std::current_exception();
    }
    busy.end();
    UnattendedStore = unattended;
    guarded([this] { ListBox2Click(); });
    window.reset();
    OpenLoggerWindow = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- calibration table

void TForm1::ActionShowCalibrUpdate()
{
    ActionShowCalibr->setEnabled(FDevice != nullptr);
}

void TForm1::ActionShowCalibrExecute()
{
    const auto& make = BorrowingWindowMakers().Calibration;
    if (!make)
        return;
    if (!FDevice || !FOptions)
        return;
    std::unique_ptr<TCalibrationWindow> window;
    BusyCursor busy;
    LendInstrument(
        InstrumentOwner(), LoanTerms::Calibration(),
        [&](TRQDeviceInterface& d) {
            window = make(borrowContext());
            if (!window)
                return;
            // The table is read from 5 MHz.
            d.FTablePos = 5;
            window->InstallHandlers(d);
        },
        [&](TInstrumentLoan&) {
            busy.end();
            if (!window)
                return;
            window->SetLastDir(FOptions->FLastCalibrDir);
            window->Exec();
            FOptions->FLastCalibrDir = window->LastDir();
        });
}

// ---------------------------------------------------------------- digital measuring

void TForm1::ActionDigitalMeasureExecute()
{
    if (!FDevice)
        return;
    // The COFDM window for the DVB-T models, the QAM window for the others.
    const uint8_t type = FDevice->FDeviceType;
    const bool cofdm = type == 136 || type == 146;
    const auto& make = cofdm ? BorrowingWindowMakers().DigitalCofdm : BorrowingWindowMakers().DigitalQam;
    if (!make)
        return;
    std::unique_ptr<TDigitalWindow> window;
    BusyCursor busy;
    LendInstrument(
        InstrumentOwner(), LoanTerms::DigitalMeasuring(),
        [&](TRQDeviceInterface& d) {
            // The window puts its own request handler in when the user
            // starts a measurement.
            d.OnNeedRequest = nullptr;
            window = make(borrowContext());
            if (!window)
                return;
            TDigitalWindow* w = window.get();
            d.OnJobDone = [w](int item) { w->OnRequestDone(item); };
            d.OnConnectionLost = [w](int zero) { w->OnLinkLost(zero); };
        },
        [&](TInstrumentLoan&) {
            busy.end();
            if (window)
                window->Exec();
        });
}

// ---------------------------------------------------------------- temperature and dynamic tests

bool TForm1::portOpen() const
{
    return FDevice && FDevice->IsConnected();
}

void TForm1::ActionShowTemperUpdate()
{
    ActionShowTemper->setEnabled(portOpen());
}

void TForm1::ActionGetTempTableUpdate()
{
    ActionGetTempTable->setEnabled(portOpen());
}

void TForm1::ActionGetDynamicTestUpdate()
{
    ActionGetDynamicTest->setEnabled(portOpen());
}

void TForm1::RestoreTempTestByte()
{
    if (FDevice)
        FDevice->FTemperatureMax = -100;
}

void TForm1::ActionShowTemperExecute()
{
    const auto& make = BorrowingWindowMakers().TestWindow;
    if (!make)
        return;
    if (!FDevice || !FOptions)
        return;
    std::unique_ptr<TTestWindow> window;
    std::optional<OpenWindow<TTestWindow>> open;
    std::exception_ptr failure;
    BusyCursor busy;
    try {
        // The main window stays idle afterwards: its standing request is not
        // given back.
        LendInstrument(
            InstrumentOwner(), LoanTerms::TemperatureTest(),
            [&](TRQDeviceInterface& d) {
                window = make(borrowContext(), true);
                if (!window)
                    return;
                open.emplace(OpenTestWindow, window.get());
                TTestWindow* w = window.get();
                d.OnTemperatureMaximum = [w](const uint8_t* t, const uint8_t* l) { w->OnTemperatureRow(t, l); };
                d.OnNeedRequest = [w](TDeviceRequestBlock* b) { w->OnNextRequest(b); };
                d.FTemperatureMax = -100;
                w->SetResetMaximum([this] { RestoreTempTestByte(); });
                // The readings of the technological mode stop meanwhile.
                EnableTermoTimer(false);
                w->SetTestFrequency(FOptions->FTempTestFreqkHz * 0.001);
                w->SetAttenuatorIndex(FOptions->FTempTestAtt);
            },
            [&](TInstrumentLoan&) {
                busy.end();
                if (!window)
                    return;
                window->Exec();
                // The frequency is kept to the kHz the user typed.
                const QString text = window->FrequencyText();
                const std::optional<int> kHz = TestFrequencyKHz(text, TextFormat::SystemDecimalSeparator());
                if (!kHz)
                    throw std::invalid_argument(
                        TranslateText("'%1' is not a valid floating point value").arg(text.trimmed()).toStdString());
                FOptions->FTempTestFreqkHz = *kHz;
                FOptions->FTempTestAtt = window->AttenuatorIndex();
            });
    } catch (...) {
        failure = std::current_exception();
    }
    busy.end();
    open.reset();
    window.reset();
    // This is what starts the timer of the technological mode.
    EnableTermoTimer(true);
    if (failure)
        std::rethrow_exception(failure);
}

void TForm1::runTestTable(bool temperature)
{
    const auto& make = BorrowingWindowMakers().TestWindow;
    if (!make)
        return;
    if (!FDevice)
        return;
    std::unique_ptr<TTestWindow> window;
    std::optional<OpenWindow<TTestWindow>> open;
    BusyCursor busy;
    // Neither the standing request nor the band is given back.
    LendInstrument(
        InstrumentOwner(), LoanTerms::TestTable(),
        [&](TRQDeviceInterface& d) {
            window = make(borrowContext(), temperature);
            if (!window)
                return;
            open.emplace(OpenTestWindow, window.get());
            TTestWindow* w = window.get();
            if (temperature) {
                d.OnTestTableRead = [w](const uint8_t* table, int length) { w->OnTempTable(table, length); };
                d.OnNeedRequest = [w](TDeviceRequestBlock* b) { w->OnTempTableRequest(b); };
            } else {
                d.OnTestTableRead = [w](const uint8_t* table, int length) { w->OnDynamicTable(table, length); };
                d.OnNeedRequest = [w](TDeviceRequestBlock* b) { w->OnDynamicTableRequest(b); };
            }
        },
        [&](TInstrumentLoan&) {
            busy.end();
            if (!window)
                return;
            window->HideTopPanel();
            window->Exec();
        });
}

void TForm1::ActionGetTempTableExecute()
{
    runTestTable(true);
}

void TForm1::ActionGetDynamicTestExecute()
{
    runTestTable(false);
}

// ---------------------------------------------------------------- firmware loader

void TForm1::Loader1Click()
{
    const auto& make = BorrowingWindowMakers().Loader;
    if (!make)
        return;
    if (!FDevice)
        return;
    std::unique_ptr<TLoaderWindow> window;
    BusyCursor busy;
    // Scanning stops, the thread parks with its port closed while the loader
    // uses the port; afterwards continuous scanning starts and the link is
    // rebuilt, whatever ran before.
    LendInstrument(
        InstrumentOwner(), LoanTerms::FirmwareLoader(), [&](TRQDeviceInterface&) { window = make(borrowContext()); },
        [&](TInstrumentLoan&) {
            busy.end();
            if (window)
                window->Exec();
        });
}

// ---------------------------------------------------------------- device information

void TForm1::ActionShowDevInfoExecute()
{
    if (!FDevice)
        return;
    std::unique_ptr<TInfoForm> form;
    std::optional<OpenWindow<TInfoForm>> open;
    BusyCursor busy;
    LendInstrument(
        InstrumentOwner(), LoanTerms::DeviceInformation(),
        [&](TRQDeviceInterface& d) {
            // Made once the thread idles: it opens with what the thread holds.
            form = std::make_unique<TInfoForm>(this, &d);
            open.emplace(InfoForm, form.get());
            TInfoForm* f = form.get();
            d.OnNeedRequest = [f](TDeviceRequestBlock* b) { f->OnNextRequest(b); };
            d.OnJobDone = [f](int item) { f->OnRequestDone(item); };
        },
        [&](TInstrumentLoan&) {
            busy.end();
            if (!form)
                return;
            form->ArrangeForDevice();
            form->exec();
        });
}

// ---------------------------------------------------------------- channel panel

void TForm1::ChanlsPanelMouseDown(int x)
{
    switch (x) {
    case 1:
        ActionRepScan->Execute();
        break;
    case 2:
        ActionScan->Execute();
        break;
    case 3:
        ActionShowNBList->Execute();
        break;
    default:
        break;
    }
}
