// The unattended store of the Data Logger's channel pages: the command
// "StoreNBList" (F8), which lends the instrument to a Data Logger window that
// is never shown and has it save every channel page of the meter as a CSV
// file, and the store mode of the command line ("-store PORT FOLDER"), in
// which the store timer runs that command once the meter has been identified
// and the program then ends with its exit code:
//   0  every listed page was saved, or the meter holds none;
//   1  the port cannot be opened (the main window's Timer1);
//   2  anything else: no identification, no list, a page not read or not
//      written, a lost contact, the time of the store ran out.
// Store mode shows no window at all: its messages go to standard error.
#include "shell/MainFrm.h"

#include "datalogger/NBListForm.h"
#include "datalogger/PageSave.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"
#include "platform/ThreadBase.h"
#include "shell/InstrumentLoan.h"
#include "shell/NBListWindowLink.h"
#include "shell/Options.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>

namespace {

// The time the whole store may take, from start-up: the identification,
// the list and every page.
constexpr int kDefaultStoreTimeoutSec = 600;
constexpr int kMinStoreTimeoutSec = 1;
constexpr int kMaxStoreTimeoutSec = 24 * 3600;

} // namespace

std::function<void(const QString& text)> TForm1::StoreMessage = [](const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
};

void TForm1::bindStoreCommand()
{
    ActionStoreNBList->OnExecute = [this](TAction*) { guarded([this] { ActionStoreNBListExecute(); }); };
    TimerStoreLNB = new QTimer(this);
    TimerStoreLNB->setObjectName(QStringLiteral("TimerStoreLNB"));
    TimerStoreLNB->setInterval(1000);
    connect(TimerStoreLNB, &QTimer::timeout, this, [this] { TimerStoreLNBTimer(); });
    TimerStoreLNB->start();
}

int TForm1::StoreTimeoutSec() const
{
    const int s = FOptions && FOptions->FIni
                      ? FOptions->FIni->readInteger(QStringLiteral("Settings"), QStringLiteral("StoreTimeout"),
                                                    kDefaultStoreTimeoutSec)
                      : kDefaultStoreTimeoutSec;
    return std::clamp(s, kMinStoreTimeoutSec, kMaxStoreTimeoutSec);
}

void TForm1::armStoreDeadline()
{
    if (!StoreMode || m_storeDeadline.has_value())
        return;
    // The time of the store runs from start-up; when it is over before the
    // meter has been identified, the program ends then, not at the next
    // tick of the store timer.
    m_storeDeadline = QDeadlineTimer(qint64(StoreTimeoutSec()) * 1000);
    auto* end = new QTimer(this);
    end->setSingleShot(true);
    end->setTimerType(Qt::PreciseTimer);
    connect(end, &QTimer::timeout, this, [this] { TimerStoreLNBTimer(); });
    end->start(int(std::min<qint64>(m_storeDeadline->remainingTime(), std::numeric_limits<int>::max())));
}

void TForm1::TimerStoreLNBTimer()
{
    // Only the store mode has a use for it: outside it the program is not
    // woken by it every second.
    if (!StoreMode) {
        TimerStoreLNB->stop();
        return;
    }
    if (m_storeStarted)
        return;
    armStoreDeadline();
    const auto giveUp = [this](const QString& text) {
        m_storeStarted = true;
        TimerStoreLNB->stop();
        if (StoreMessage)
            StoreMessage(text);
        storeFinish(2);
    };
    // An old module answers but is never identified: waiting for it would
    // only run the time out.
    if (m_unsupportedSeen) {
        giveUp(TranslateText("Device is not supported"));
        return;
    }
    // Only a meter that has been identified in full can be asked for its
    // pages (after a loss in the middle of its identification, once it has
    // been identified again); the Data Logger command is enabled without
    // one too, for the files.
    const bool identified = ActionShowNBList->isEnabled() && MeterIdentified();
    if (!identified) {
        if (m_storeDeadline->hasExpired())
            giveUp(TranslateText("The meter did not answer"));
        return;
    }
    m_storeStarted = true;
    ActionShowNBList->setEnabled(false);
    TimerStoreLNB->stop();
    try {
        ActionStoreNBListExecute();
    } catch (const std::exception& e) {
        if (StoreMessage)
            StoreMessage(QString::fromUtf8(e.what()));
        m_storeResult = 2;
    }
    storeFinish(m_storeResult < 0 ? 2 : m_storeResult);
}

void TForm1::storeFinish(int code)
{
    // The device thread ends before the program does: nothing of it runs
    // on while the process goes down.
    StopDeviceThread();
    if (ExitProgram)
        ExitProgram(code);
}

void TForm1::ActionStoreNBListExecute()
{
    if (!FDevice || !FOptions)
        return;
    m_storeResult = -1;
    if (!m_storeDeadline.has_value() || !StoreMode)
        m_storeDeadline = QDeadlineTimer(qint64(StoreTimeoutSec()) * 1000);
    const QDeadlineTimer deadline = *m_storeDeadline;
    const auto tell = [this](const QString& text) {
        if (StoreMode) {
            if (StoreMessage)
                StoreMessage(text);
        } else if (ShowInfoMessage) {
            ShowInfoMessage(this, text);
        }
    };
    if (!LinkAlive) {
        if (StoreMode) {
            tell(TranslateText("The meter did not answer"));
            m_storeResult = 2;
            return;
        }
        if (!ChooseChannelTemplate(TranslateText("Select channel template for working with autotest manager.")))
            return;
    }

    // The window's messages: standard error in store mode, where no box may
    // wait for a user.
    TNBListOptions options = NBListWindowOptions(this);
    if (StoreMode) {
        options.Notify = [](QWidget*, const QString& text) {
            if (StoreMessage)
                StoreMessage(text);
        };
        options.ShowError = options.Notify;
        options.AskYesNo = [](QWidget*, const QString& text) {
            if (StoreMessage)
                StoreMessage(text);
            return false;
        };
        options.ChooseFiles = nullptr;
    }

    std::unique_ptr<TNBList> window;
    std::exception_ptr failure;
    int result = -1;
    {
        BusyCursor busy;
        try {
            LendInstrument(
                InstrumentOwner(), LoanTerms::StoreNBList(),
                [&](TRQDeviceInterface& d) {
                    window = std::make_unique<TNBList>(this, options, &d, &d.FPlans, &d.FSpecPages, &d.FChanPages);
                    NBList = window.get();
                    TNBList* w = window.get();
                    if (LinkAlive)
                        d.OnNeedRequest = [w](TDeviceRequestBlock* b) { w->OnListRequest(b); };
                    d.OnConnectionLost = [w](int zero) { w->OnLinkLost(zero); };
                    d.OnJobDone = [w](int item) { w->OnListsRead(item); };
                },
                [&](TInstrumentLoan&) {
                    TNBList& w = *window;
                    w.FLastDir = FOptions->FLastNBDir;
                    if (!UnattendedStore && !StoreMode) {
                        w.exec();
                        FOptions->FLastNBDir = w.FLastDir;
                        return;
                    }
                    if (!LinkAlive) {
                        tell(TranslateText("The meter did not answer"));
                        result = 2;
                        return;
                    }
                    // The thread idle, the list asked for.
                    SetStandingRequest(drIdle);
                    w.FExchange.FRequest = 0;
                    WaitRequestTaken(3000);
                    w.FNoPages = false;
                    w.FContactLost = false;
                    w.FStoreDeadline = deadline;
                    w.FLastSave = {};
                    PumpedWait([&] { return w.FExchange.Idle() || !LinkAlive || deadline.hasExpired(); }, -1);
                    if (LinkAlive && w.FExchange.Idle())
                        w.ActionRefreshListExecute();
                    // The list: all of it, or word that the meter holds none.
                    // A list shown from the window's own read is not yet the
                    // list asked for here: the read asked for ends first.
                    PumpedWait(
                        [&] {
                            return ((w.FNoPages || w.ListView->topLevelItemCount() > 0) && w.FExchange.Idle()) ||
                                   w.FContactLost || w.FExchange.ListsAsked() == 0 || deadline.hasExpired();
                        },
                        -1);
                    const int listed = w.ListView->topLevelItemCount();
                    const bool listRead = w.FNoPages || listed > 0;
                    if (!listRead) {
                        tell(deadline.hasExpired() ? TranslateText("The time for storing the pages ran out")
                                                   : TranslateText("The list of pages did not come from the meter"));
                        result = 2;
                        return;
                    }
                    if (listed > 0) {
                        w.ListView->selectAll();
                        w.ActionSaveAsExecute();
                    }
                    result = PageSave::StoreExitCode(listRead, listed, w.FLastSave);
                    // The folder the store uses: the one of the command line,
                    // else the last Data Logger folder (also when the meter
                    // holds no page and nothing was written).
                    const QString folder = StoreMode && !StoreFolder.isEmpty() ? StoreFolder : w.FLastDir;
                    if (StoreMode || result != 0)
                        tell(TranslateText("Pages stored:") + u' ' + QString::number(w.FLastSave.Saved) + u'/' +
                             QString::number(listed) + QStringLiteral(" (") + QDir::toNativeSeparators(folder) +
                             u')');
                    FOptions->FLastNBDir = w.FLastDir;
                });
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The window goes once the main window's handlers are back in its slots.
    window.reset();
    NBList = nullptr;
    m_storeResult = result;
    if (failure)
        std::rethrow_exception(failure);
}
