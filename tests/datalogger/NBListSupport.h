#pragma once
// Shared pieces of the Data Logger window tests: a fixed font, language,
// decimal separator and channel table for each test; window options whose
// message boxes and questions record what they were asked; and a meter on the
// emulator, identified by the main window's stand-in, that the window takes
// over as the main window's "Data Logger" command hands it over.
#include "datalogger/NBListForm.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "EventDeadline.h"

#include <QDir>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace nblisttest {

// What the window's message boxes and questions were asked, and the answers
// the questions give in turn (Yes when none is left).
struct Recorder {
    QStringList notes;
    QStringList errors;
    QStringList questions;
    std::deque<bool> answers;
    struct PageTable {
        int key = 0;
        bool fromFile = false;
        int points = 0;
    };
    std::vector<PageTable> pageTables;
    int spectrumReports = 0;
    int errorReports = 0;
    QStringList finds;
};

inline TNBListOptions RecordingOptions(const std::shared_ptr<Recorder>& r, const QString& model = QString())
{
    TNBListOptions o;
    o.ModelText = [model] { return model; };
    o.Notify = [r](QWidget*, const QString& text) { r->notes << text; };
    o.ShowError = [r](QWidget*, const QString& text) { r->errors << text; };
    o.AskYesNo = [r](QWidget*, const QString& text) {
        r->questions << text;
        if (r->answers.empty())
            return true;
        const bool a = r->answers.front();
        r->answers.pop_front();
        return a;
    };
    return o;
}

// Reports as the report window would take them.
inline void RecordReports(TNBListOptions& o, const std::shared_ptr<Recorder>& r)
{
    o.ShowPageTable = [r](TNotebookChan09& page, int key, const TFreqPlanMap&, bool fromFile) {
        r->pageTables.push_back({key, fromFile, int(page.Points.size())});
    };
    o.ShowSpectrumDiagram = [r](TGraphDisplay*) { ++r->spectrumReports; };
    o.ShowErrorReport = [r](TNotebookChan09&, int, const TFreqPlanMap&, bool, const TCheckRecords&) {
        ++r->errorReports;
    };
    o.ShowFind = [r](QTreeWidget* list, const QString& title) { r->finds << list->objectName() + ':' + title; };
}

// Channels of the emulator's TV system plans: 8 MHz apart from 49.75 MHz.
inline std::vector<TFreqAndChann> TestChannels()
{
    std::vector<TFreqAndChann> e;
    for (int i = 0; i < 60; ++i) {
        TFreqAndChann c;
        c.FreqIndex = 398 + 64 * i;
        c.Bandwidth = 64;
        c.Name = QString::number(i + 2);
        e.push_back(c);
    }
    return e;
}

// Font, language, decimal separator, level unit and the program's channel
// table of one test; everything is put back afterwards.
class Scope {
public:
    explicit Scope(const QString& language = QString(), QLocale locale = QLocale::c())
    {
        m_font = UIFontName;
        m_locale = QLocale();
        m_unit = LevelUnit;
        m_unattended = UnattendedStore;
        m_pages = MaxLoggerPages;
        UIFontName = QStringLiteral("DejaVu Sans");
        QLocale::setDefault(locale);
        SetLanguage(language);
        LevelUnit = 0;
        FreqAndChannTable().SetEntries(TestChannels(), QStringLiteral("Test"));
    }
    ~Scope()
    {
        UIFontName = m_font;
        QLocale::setDefault(m_locale);
        LevelUnit = m_unit;
        UnattendedStore = m_unattended;
        MaxLoggerPages = m_pages;
        FreqAndChannTable().SetEntries({}, QString());
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    static void SetLanguage(const QString& language)
    {
        if (language.isEmpty())
            SetLanguageTable(QString(), nullptr);
        else
            LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), language);
        TranslateGlobalTexts();
    }

private:
    QString m_font;
    QLocale m_locale;
    int m_unit = 0;
    bool m_unattended = true;
    int m_pages = 112;
};

// Where the pictures of a test go: TARVEL_SCREENSHOT_DIR, else a temporary folder.
inline QString PictureFolder(const QTemporaryDir& tmp)
{
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString f = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(f);
    return f;
}

// The texts of a list's rows: caption and cells joined by '|'.
inline QStringList RowTexts(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows << cells.join(u'|');
    }
    return rows;
}

inline QStringList Captions(const QTreeWidget* list)
{
    QStringList c;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        c << list->topLevelItem(i)->text(0);
    return c;
}

inline QTreeWidgetItem* RowOf(QTreeWidget* list, int key)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == QString::number(key))
            return list->topLevelItem(i);
    }
    return nullptr;
}

// A meter of one type on the emulator, identified by the main window's
// stand-in, and the Data Logger window opened on it as the main window's
// command opens it.
class NBListDevice : public ::testing::Test {
protected:
    void TearDown() override
    {
        CloseWindow();
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
            EXPECT_FALSE(owner->offUiThread);
        }
        owner.reset();
        device.reset();
    }

    void Start(uint8_t type, int readConstantMs = 2000)
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = emu::profileFor(type);
        identity = std::make_unique<emu::ProfileResponder>(emulator, profile);
        scan = std::make_unique<emu::ScanResponder>(emulator);
        logger = std::make_unique<emu::LoggerResponder>(emulator, profile);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(readConstantMs));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        ASSERT_TRUE(WaitIdentified(1));
        MaxLoggerPages = owner->maxLoggerPages;
    }

    // Identified, the device state read (its plans with it), and the thread
    // idle after it.
    bool WaitIdentified(int identified)
    {
        const auto ready = [&] {
            return owner->identified >= identified && owner->count("data") >= identified &&
                   owner->events.lastIndexOf("status:" + TxtStop.text()) > owner->events.lastIndexOf("data");
        };
        if (!owner->WaitUntil(ready, emu::kEventDeadlineMs)) {
            ADD_FAILURE() << owner->events.join(' ').toStdString();
            return false;
        }
        return true;
    }

    // What the main window's "Data Logger" command does: the window made,
    // its handlers in the slots (the request handler only with a live
    // link), the wait for the idle request, the folder, the flag, the
    // window shown.
    // idleOwner: the main window does not scan when the window is made (its
    // list is read while the command waits for the idle request).
    // afterInstall: runs once the window's handlers are in, before the wait
    // for the idle request.
    void OpenWindow(bool idleOwner = false, const std::function<void()>& beforeShow = {},
                    const std::function<void()>& afterInstall = {})
    {
        // The main window scans, as it does when the user opens the window.
        if (LinkAlive && !idleOwner) {
            const std::size_t blocks = owner->blocks.size();
            owner->SetStandingRequest(drSpectrum);
            ASSERT_TRUE(Wait([&] { return owner->blocks.size() > blocks; }));
        }
        rec = std::make_shared<Recorder>();
        TNBListOptions o = RecordingOptions(rec, owner ? owner->modelText : QString());
        RecordReports(o, rec);
        saved = {device->OnNeedRequest, device->OnJobDone, device->OnConnectionLost, device->OnStatusChanged};
        w = std::make_unique<TNBList>(nullptr, o, device.get(), &device->FPlans, &device->FSpecPages,
                                      &device->FChanPages);
        NBList = w.get();
        TNBList* win = w.get();
        if (LinkAlive)
            device->OnNeedRequest = [win](TDeviceRequestBlock* b) { win->OnListRequest(b); };
        device->OnConnectionLost = [win](int zero) { win->OnLinkLost(zero); };
        device->OnJobDone = [win](int item) { win->OnListsRead(item); };
        if (afterInstall)
            afterInstall();
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        w->FLastDir = QStringLiteral("/tmp/");
        UnattendedStore = false;
        w->resize(893, 566);
        if (beforeShow)
            beforeShow();
        w->show();
    }
    // The window closed by the user (or by itself), and the main window's
    // handlers back in the slots; then the window freed.
    void CloseWindow()
    {
        if (!w)
            return;
        if (w->isVisible())
            w->reject();
        if (!givenBack)
            GiveBack();
        w.reset();
        NBList = nullptr;
        UnattendedStore = true;
    }
    void GiveBack()
    {
        givenBack = true;
        if (!ownerReset) {
            device->OnNeedRequest = saved.request;
            device->OnJobDone = saved.done;
            device->OnConnectionLost = saved.lost;
            device->OnStatusChanged = saved.status;
        }
    }

    bool Wait(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs) { return owner->WaitUntil(done, ms); }
    // The window's exchange has nothing under way.
    bool WaitIdle(int ms = 30000)
    {
        return Wait([&] { return w->FExchange.Idle() && w->FExchange.CurrentPhase() != TLoggerExchange::Phase::List; },
                    ms);
    }
    bool WaitChannelList() { return WaitIdle() && w->ListView->topLevelItemCount() > 0; }
    // Selects one row of a list (as a click does) and waits until nothing
    // is under way.
    bool Select(QTreeWidget* list, int key)
    {
        QTreeWidgetItem* item = RowOf(list, key);
        if (!item)
            return false;
        list->clearSelection();
        list->setCurrentItem(item);
        return WaitIdle();
    }

    std::vector<int> ChanPagesInUse() const
    {
        std::vector<int> n;
        for (const auto& [number, page] : logger->chanPages()) {
            if (!page.header.isEmpty() && page.header.at(0) != 0)
                n.push_back(number);
        }
        return n;
    }
    QStringList ChanPageCaptions() const
    {
        QStringList c;
        for (int n : ChanPagesInUse())
            c << QString::number(n);
        return c;
    }

    struct Slots {
        TRQDeviceInterface::NeedRequestEvent request;
        TRQDeviceInterface::JobDoneEvent done;
        TRQDeviceInterface::ConnectionLostEvent lost;
        TRQDeviceInterface::StatusChangedEvent status;
    };

    Scope scope;
    emu::RqEmulator emulator;
    emu::DeviceProfile profile;
    std::unique_ptr<emu::ProfileResponder> identity;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::LoggerResponder> logger;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::shared_ptr<Recorder> rec;
    std::unique_ptr<TNBList> w;
    Slots saved;
    bool givenBack = false;
    // The main window's stand-in took the instrument back itself (a reset
    // of the link): nothing is given back.
    bool ownerReset = false;
};

} // namespace nblisttest
