// The Data Logger window with the real device thread on the emulator, opened
// as the main window's command opens it: the page lists of each model, every
// page read and shown (with the digital values where the model keeps them),
// spectrum pages, deletion and the write, Cancel and a refresh with changes
// pending, the full memory, a cable pulled in the middle of the list, a meter
// going silent, the window closed in the middle of a job, pages with damaged
// headers, and the main window's stand-in taking the instrument back and
// scanning again afterwards.
#include "NBListSupport.h"

#include "common/ShortcutKeys.h"
#include "common/StatusPaints.h"

#include "device/DeviceFrame.h"
#include "displays/FreqSelScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace nblisttest;

namespace {

QByteArray withDate(QByteArray header, int mi, int h, int d, int mo, int y)
{
    const int v[] = {mi, h, d, mo, y};
    for (int i = 0; i < 5; ++i)
        header[3 + i] = char(v[i]);
    return header;
}

// Holds the meter's answers to one command from the moment it is armed
// until it is opened; the test's end opens it in any case, so that the
// emulator's thread never waits on a test that has gone.
class AnswerGate {
public:
    explicit AnswerGate(bool armed) : m_state(std::make_shared<State>())
    {
        m_state->armed = armed;
    }
    ~AnswerGate() { Open(); }
    AnswerGate(const AnswerGate&) = delete;
    AnswerGate& operator=(const AnswerGate&) = delete;

    // The command's handler, holding its answers while the gate is armed.
    emu::Handler Around(emu::Handler answer) const
    {
        return [state = m_state, answer = std::move(answer)](const emu::Request& r) {
            std::unique_lock lock(state->mutex);
            if (state->armed && !state->open) {
                state->held = true;
                state->opened.wait(lock, [&] { return state->open; });
            }
            lock.unlock();
            return answer(r);
        };
    }
    void Arm()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->armed = true;
    }
    void Open()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->opened.notify_all();
    }
    // An answer is being held.
    bool Holding() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->held && !m_state->open;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool armed = false;
        bool held = false;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};

class NBListDeviceTypes : public NBListDevice, public ::testing::WithParamInterface<uint8_t> {};

// The rows the channel table must show for an emulator page: as many as the
// page's plan and the page both have, none when the meter has no such plan.
int expectedRows(const emu::LoggerChanPage& page, emu::ProfileResponder& identity)
{
    const int plan = uint8_t(page.header.at(1)) + 1;
    const std::optional<emu::Plan> p = identity.plans().plan(plan);
    if (!p || p->points.empty())
        return 0;
    return std::min(int(p->points.size()), int(uint8_t(page.header.at(0))));
}

} // namespace

TEST_P(NBListDeviceTypes, ListsAndShowsEveryPage)
{
    const uint8_t type = GetParam();
    Start(type);
    const bool series32 = type >= 144;
    const bool digital = type == 120 || type == 136 || type == 145 || type == 146;
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    EXPECT_EQ(Captions(w->ListView), ChanPageCaptions());
    // An RQ-32 online: no spectrum pages, no dates on its channel pages.
    EXPECT_EQ(w->PageControl1->isTabVisible(1), !series32);
    EXPECT_EQ(w->ListView->columnCount(), series32 ? 4 : 5);
    EXPECT_EQ(w->ListView->headerItem()->text(w->ListView->columnCount() - 1), "?");
    EXPECT_EQ(w->Panel5->text(), "");
    EXPECT_TRUE(w->Panel3->isVisible());

    const emu::LoggerChanPages pages = logger->chanPages();
    for (int n : ChanPagesInUse()) {
        SCOPED_TRACE(n);
        const emu::LoggerChanPage& page = pages.at(n);
        ASSERT_TRUE(Select(w->ListView, n));
        ASSERT_EQ(w->ListView2->topLevelItemCount(), expectedRows(page, *identity));
        if (w->ListView2->topLevelItemCount() == 0)
            continue;
        // The first row's level as the meter sent it ("-" when not measured).
        const int level = int8_t(page.points.at(0));
        EXPECT_EQ(w->ListView2->topLevelItem(0)->text(ctcLevel).trimmed(),
                  level == 0 ? QString("-") : QString::number(level));
        EXPECT_TRUE(w->Panel11->text().startsWith("Page of Data Logger " + QString::number(n) + ": '"));
        EXPECT_EQ(w->FShown.Origin, TNBList::TPageOrigin::Device);
        EXPECT_EQ(w->FShown.Key, n);
        EXPECT_FALSE(w->ListView1->topLevelItem(0)->text(2).isEmpty()) << "the template is shown";
    }
    const emu::LoggerResponder::Asked asked = logger->asked();
    EXPECT_EQ(asked.chanPages, int(ChanPagesInUse().size()));
    // Request 36 only on the models that keep digital values, once per page.
    EXPECT_EQ(asked.extraPages, digital ? asked.chanPages : 0);
    // A page whose points are known is shown again without a request.
    ASSERT_TRUE(Select(w->ListView, 1));
    EXPECT_EQ(logger->asked().chanPages, asked.chanPages);
    EXPECT_TRUE(rec->errors.isEmpty()) << rec->errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Models, NBListDeviceTypes, ::testing::Values(uint8_t(24), uint8_t(136), uint8_t(146)));

// The main window idle when the window is made: the list is read while the
// command waits, and the first page is asked for before the window shows.
// Showing it must not take the page read off the handlers that finish it.
TEST_F(NBListDevice, AListReadBeforeTheWindowShowsGoesOnToItsFirstPage)
{
    // The meter holds back its answer to the first page read until the
    // window shows, so the window shows while the read is under way however
    // fast the machine runs (a read that ended before would make the window
    // read the list anew when it shows). The thread waits for that answer as
    // long as it takes.
    Start(136, emu::kEventDeadlineMs);
    owner->SetStandingRequest(drIdle);
    AnswerGate gate(true);
    emulator.setHandler(0x08, gate.Around(emulator.handler(0x08)));
    OpenWindow(true, [&] {
        ASSERT_TRUE(Wait([&] {
            const auto frames = emulator.frames();
            const auto pageRead = [](const emu::ReceivedFrame& f) { return f.command == 0x08; };
            return w->FExchange.FRequest == drChanLoggerPage && std::any_of(frames.begin(), frames.end(), pageRead);
        }));
    });
    gate.Open();
    ASSERT_TRUE(WaitChannelList());
    EXPECT_EQ(w->FShown.Key, 1);
    EXPECT_GT(w->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(logger->asked().chanPages, 1);
    EXPECT_EQ(logger->asked().extraPages, 1);
}

// The main window's sweep ends after the window's handlers are in, before
// the thread has taken the window's idle request: the end of the sweep is
// not the end of a list the window asked for. The window reads its list all
// the same, and the sweep does not go on under the window's handlers.
TEST_F(NBListDevice, TheEndOfTheMainWindowsSweepIsNoListRead)
{
    // The thread waits for the held answer as long as it takes.
    Start(24, emu::kEventDeadlineMs);
    // A sweep of one block: every block the meter answers ends a sweep.
    device->SetScanRange(100, 110);
    AnswerGate gate(false);
    emulator.setHandler(dcSpectrum, gate.Around(emulator.handler(dcSpectrum)));
    const std::size_t blocks = owner->blocks.size();
    owner->SetStandingRequest(drSpectrum);
    ASSERT_TRUE(Wait([&] { return owner->blocks.size() > blocks; }));
    gate.Arm();
    const std::size_t afterGate = owner->blocks.size();
    // The meter holds its answer to a block while the window is made.
    ASSERT_TRUE(Wait([&] { return gate.Holding(); }));
    // Once the window's handlers are in, before the command waits for the
    // idle request, the block and with it the sweep ends.
    OpenWindow(true, {}, [&] {
        // The window has set the range of its own display; the block held
        // is the last of the main window's sweep all the same.
        device->SetScanRange(100, 110);
        const unsigned taken = device->RequestsTaken();
        gate.Open();
        ASSERT_TRUE(Wait([&] { return owner->blocks.size() > afterGate; }));
        // The end of the sweep comes right after its block, before the
        // thread takes its next request.
        ASSERT_TRUE(Wait([&] { return device->RequestsTaken() != taken; }));
    });
    ASSERT_TRUE(WaitChannelList()) << "the window must read its list";
    EXPECT_EQ(Captions(w->ListView), ChanPageCaptions());
    const std::size_t afterList = owner->blocks.size();
    emulator.clearRecords();
    testsupport::WatchFor(300);
    const auto frames = emulator.frames();
    EXPECT_TRUE(std::none_of(frames.begin(), frames.end(),
                             [](const emu::ReceivedFrame& f) { return f.command == dcSpectrum; }))
        << "the sweep goes on under the window";
    EXPECT_EQ(owner->blocks.size(), afterList);
}

TEST_F(NBListDevice, PlanMissingShowsItsNumberAndAnEmptyTable)
{
    Start(24);
    // Page 7 uses plan 4, which the meter does not hold (every fourth slot
    // is empty).
    emu::LoggerChanPages pages = logger->chanPages();
    pages[7].header[1] = 3;
    logger->setChanPages(pages);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    EXPECT_EQ(RowOf(w->ListView, 7)->text(2), "4");
    ASSERT_TRUE(Select(w->ListView, 7));
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(w->FShown.Key, 7);
}

TEST_F(NBListDevice, SpectrumPagesAreReadOnSelectionAndShown)
{
    Start(136);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(w->SpListView->topLevelItemCount() > 0);
    EXPECT_TRUE(w->ToolBar1->isEnabled());
    EXPECT_EQ(Captions(w->SpListView), (QStringList{"1", "2", "3", "7", "110"}));
    // The page without date has an empty date cell.
    EXPECT_EQ(RowOf(w->SpListView, 3)->text(2), "");
    const emu::LoggerSpecPages pages = logger->specPages();
    const int blocks = logger->asked().specBlocks;
    for (int n : {2, 7}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(Select(w->SpListView, n));
        const emu::LoggerSpecPage& p = pages.at(n);
        const TNotebookSpectrum09& shown = w->FDevSpecPages->at(int8_t(n));
        ASSERT_EQ(shown.Levels, p.levels);
        EXPECT_EQ(w->FGraph->FData.FFreqMin, p.fmin * 8);
        EXPECT_EQ(w->FGraph->FData.FFreqMax, p.fmax * 8);
        EXPECT_EQ(w->FRangePanel->FMinLimit, std::max(40, p.fmin * 8));
        EXPECT_EQ(w->FRangePanel->FMaxLimit, std::min(7200, p.fmax * 8));
        // The graph holds the levels with 20 dB per attenuator step.
        const int k = p.fmin * 8 + 5;
        EXPECT_EQ(w->FGraph->FData.FSpectrum[std::size_t(k - 40)], int(p.levels[5]) + 200 * p.atten);
        EXPECT_TRUE(w->Panel13->text().startsWith("Spectrum page " + QString::number(n)));
    }
    // 5 .. 900 MHz in 45 blocks of 20 MHz, 90 .. 110 MHz in two.
    EXPECT_EQ(logger->asked().specBlocks, blocks + 45 + 2);
    // Shown again from what was read.
    ASSERT_TRUE(Select(w->SpListView, 2));
    EXPECT_EQ(logger->asked().specBlocks, blocks + 45 + 2);
}

TEST_F(NBListDevice, DeletingTwoPagesAndWritingDeletesThemInTheMeter)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(Select(w->ListView, 2));
    RowOf(w->ListView, 7)->setSelected(true);
    EXPECT_FALSE(w->ActionWrite->Update());
    ASSERT_TRUE(w->ActionDeletePage->Execute());
    EXPECT_EQ(rec->questions, QStringList{"To remove page(s) of a Data Logger?"});
    EXPECT_EQ(RowOf(w->ListView, 2), nullptr);
    EXPECT_EQ(RowOf(w->ListView, 7), nullptr);
    // The page shown went with its row.
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(w->FShownPage(), nullptr);
    EXPECT_EQ(w->FExchange.FPendingPage, 2);
    EXPECT_EQ(logger->asked().deletes.size(), 0u) << "nothing reaches the meter before the write";

    ASSERT_TRUE(w->ActionWrite->Execute());
    ASSERT_TRUE(WaitIdle());
    const auto deletes = logger->asked().deletes;
    EXPECT_EQ(deletes, (std::vector<std::pair<int, int>>{{2, 2}, {2, 7}}));
    EXPECT_EQ(logger->chanPages().count(2) + logger->chanPages().count(7), 0u);
    EXPECT_FALSE(w->FExchange.ChangesPending());
    EXPECT_FALSE(w->ActionWrite->Update());
    EXPECT_EQ(w->FExchange.FChanPages, device->FChanPages);
    // A fresh list agrees, and nothing is asked first.
    ASSERT_TRUE(w->ActionRefreshList->Execute());
    ASSERT_TRUE(WaitChannelList());
    EXPECT_TRUE(rec->questions.size() == 1);
    EXPECT_EQ(Captions(w->ListView), ChanPageCaptions());
    EXPECT_FALSE(Captions(w->ListView).contains("2"));
}

TEST_F(NBListDevice, CancelBringsThePagesBackAndForgetsTheirDeletion)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    const QStringList before = RowTexts(w->ListView);
    ASSERT_TRUE(Select(w->ListView, 3));
    ASSERT_TRUE(w->ActionDeletePage->Execute());
    ASSERT_EQ(device->FWritePageCount, 1);
    ASSERT_TRUE(w->ActionCancel->Execute());
    EXPECT_EQ(RowTexts(w->ListView), before);
    EXPECT_EQ(w->FExchange.FPendingPage, 0);
    // The deletion is forgotten with it: nothing is left to write.
    EXPECT_EQ(device->FWritePageCount, 0);
    EXPECT_FALSE(w->ActionWrite->Update());
    EXPECT_FALSE(w->ActionCancel->Update());
    // The first row is shown again.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->FShown.Key, 1);
    EXPECT_GT(w->ListView2->topLevelItemCount(), 0);
    EXPECT_TRUE(logger->asked().deletes.empty());
}

TEST_F(NBListDevice, RefreshWithChangesPendingAsksFirst)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(Select(w->ListView, 2));
    ASSERT_TRUE(w->ActionDeletePage->Execute());
    const int headers = logger->asked().chanHeaders;
    // No: the changes stay, nothing is read.
    rec->answers = {false};
    ASSERT_TRUE(w->ActionRefreshList->Execute());
    EXPECT_EQ(rec->questions.size(), 2);
    EXPECT_EQ(w->FExchange.FPendingPage, 2);
    EXPECT_EQ(RowOf(w->ListView, 2), nullptr);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(logger->asked().chanHeaders, headers);
    // Yes: they are given up and the list is read again.
    ASSERT_TRUE(w->ActionRefreshList->Execute());
    ASSERT_TRUE(WaitChannelList());
    EXPECT_GT(logger->asked().chanHeaders, headers);
    EXPECT_NE(RowOf(w->ListView, 2), nullptr);
    EXPECT_EQ(device->FWritePageCount, 0);
    EXPECT_FALSE(w->FExchange.ChangesPending());
}

TEST_F(NBListDevice, FullMemoryKeepsTheUnwrittenPageQueuedAndPending)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    // Page 1 deleted, then page 40 written again: the meter has no room
    // for page 40 even without page 1.
    const int page1 = emu::LoggerResponder::reservedSize(12, 24);
    logger->setCapacity(logger->used() - page1 - 1);
    ASSERT_TRUE(Select(w->ListView, 1));
    ASSERT_TRUE(w->ActionDeletePage->Execute());
    ASSERT_TRUE(Select(w->ListView, 40));
    ASSERT_TRUE(w->ActionWrite->Execute());
    ASSERT_TRUE(Wait([&] { return !rec->notes.isEmpty(); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rec->notes, QStringList{"Not enough memory to record the page!"});
    EXPECT_EQ(logger->asked().deletes, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_FALSE(WriteOverflow.load());
    // Page 40 stays queued and pending; page 1 is gone for good (a Cancel
    // does not bring it back).
    EXPECT_EQ(device->FWritePageCount, 1);
    EXPECT_EQ(device->FWritePages[0], 40);
    EXPECT_TRUE(w->FExchange.ChangesPending());
    EXPECT_TRUE(w->ActionWrite->Update());
    EXPECT_EQ(w->FExchange.FChanPages.count(1), 0u);
    // The window reads pages again.
    EXPECT_EQ(w->FExchange.CurrentPhase(), TLoggerExchange::Phase::Page);
    ASSERT_TRUE(Select(w->ListView, 2));
    EXPECT_EQ(w->FShown.Key, 2);
    EXPECT_GT(w->ListView2->topLevelItemCount(), 0);

    // With room, the next write takes it.
    logger->setCapacity(32000);
    const int data = logger->asked().pageData;
    ASSERT_TRUE(Select(w->ListView, 40));
    ASSERT_TRUE(w->ActionWrite->Execute());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(logger->asked().pageData, data + 1);
    EXPECT_FALSE(w->FExchange.ChangesPending());
    EXPECT_EQ(rec->notes.size(), 1);
}

TEST_F(NBListDevice, CablePulledInTheMiddleOfTheListClosesTheWindowAndTheMainWindowScansAgain)
{
    Start(136);
    const TChanPageMap before = device->FChanPages;
    const int resets = owner->resets;
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::CutThenHangUp, 12, 0, 0xFFFF, 1, 20});
    OpenWindow();
    // The port went away: the main window took the instrument back.
    ASSERT_TRUE(Wait([&] { return owner->resets > resets; }));
    ownerReset = true;
    ASSERT_TRUE(Wait([&] { return !w->isVisible(); }));
    EXPECT_EQ(rec->notes, QStringList{"Connect loss autotest"});
    EXPECT_EQ(device->FChanPages, before) << "nothing half-read is stored";
    EXPECT_EQ(w->ListView->topLevelItemCount(), 0);
    CloseWindow();

    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(WaitIdentified(2));
    const std::size_t blocks = owner->blocks.size();
    owner->SetStandingRequest(drSpectrum);
    ASSERT_TRUE(Wait([&] { return owner->blocks.size() > blocks + 2; }));
}

TEST_F(NBListDevice, SilentMeterDuringTheListLeavesTheWindowOpenAndARefreshReadsItLater)
{
    Start(24, 300);
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 20});
    OpenWindow();
    ASSERT_TRUE(Wait([&] { return !LinkAlive && w->FExchange.Idle(); }));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(rec->notes.isEmpty());
    EXPECT_EQ(w->ListView->topLevelItemCount(), 0);
    EXPECT_TRUE(w->ToolBar1->isEnabled());
    // The meter answers again.
    emulator.setFault(dcChanLoggerHeader, {});
    ASSERT_TRUE(w->ActionRefreshList->Execute());
    ASSERT_TRUE(WaitChannelList());
    EXPECT_EQ(Captions(w->ListView), ChanPageCaptions());
    EXPECT_TRUE(LinkAlive.load());
}

TEST_F(NBListDevice, SilentMeterWhileAPageIsReadClosesTheWindow)
{
    Start(24, 300);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    emulator.setFault(dcChanLoggerPage, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 0});
    RowOf(w->ListView, 40)->setSelected(false);
    w->ListView->setCurrentItem(RowOf(w->ListView, 40));
    ASSERT_TRUE(Wait([&] { return !w->isVisible(); }));
    EXPECT_EQ(rec->notes, QStringList{"Connect loss autotest"});
    EXPECT_EQ(w->FExchange.FRequest, 0);
    EXPECT_EQ(device->FRequest.Code.load(), 0);
    CloseWindow();
    emulator.setFault(dcChanLoggerPage, {});
    const std::size_t blocks = owner->blocks.size();
    owner->SetStandingRequest(drSpectrum);
    ASSERT_TRUE(Wait([&] { return owner->blocks.size() > blocks + 2; }));
}

TEST_F(NBListDevice, ClosingTheWindowInTheMiddleOfTheListGivesTheInstrumentBack)
{
    Start(24);
    const TChanPageMap before = device->FChanPages;
    // One header answer takes its time, so that the window is closed with
    // the list under way.
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::PauseMidAnswer, 10, 800, 0xFFFF, 1, 5});
    OpenWindow();
    ASSERT_TRUE(Wait([&] { return logger->asked().chanHeaders >= 6; }));
    ASSERT_NE(device->FRequest.Code.load(), 0);
    // While the list is read the tab stays, and nothing that changes the
    // pages is offered.
    EXPECT_FALSE(w->PageControl1Changing());
    w->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    for (TAction* a : {w->ActionRefreshList, w->ActionWrite, w->ActionCancel, w->ActionApply, w->ActionDeletePage,
                       w->ActionInsert})
        EXPECT_FALSE(a->Update()) << a->objectName().toStdString();
    CloseWindow();
    const std::size_t blocks = owner->blocks.size();
    owner->SetStandingRequest(drSpectrum);
    ASSERT_TRUE(Wait([&] { return owner->blocks.size() > blocks + 2; }));
    EXPECT_EQ(device->FChanPages, before);
}

// A page read that fails is asked for again (11, never a 36 in its place),
// and the digital values follow only once the points have come.
TEST_P(NBListDeviceTypes, AFailedPageReadIsAskedAgainAndDigitalValuesOnlyAfterThePoints)
{
    const uint8_t type = GetParam();
    const bool digital = type == 136 || type == 146;
    Start(type);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    const int pages = logger->asked().chanPages;
    const int extra = logger->asked().extraPages;
    emulator.setFault(dcChanLoggerPage, {emu::FaultKind::BadCheck, 0, 0, 0xFFFF, 1, 0});
    ASSERT_TRUE(Select(w->ListView, 40));
    EXPECT_EQ(logger->asked().chanPages, pages + 2);
    EXPECT_EQ(logger->asked().extraPages, extra + (digital ? 1 : 0));
    EXPECT_EQ(w->FShown.Key, 40);
    EXPECT_GT(w->ListView2->topLevelItemCount(), 0);
}

TEST_F(NBListDevice, PagesWithDamagedHeadersAreListedButNeitherShownNorAsked)
{
    Start(136);
    emu::LoggerChanPages chan = logger->chanPages();
    chan[7].header = withDate(chan[7].header, 0, 0, 31, 2, 24);
    logger->setChanPages(chan);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    EXPECT_EQ(RowOf(w->ListView, 7)->text(1), "???");
    const int pages = logger->asked().chanPages;
    ASSERT_TRUE(Select(w->ListView, 7));
    EXPECT_EQ(logger->asked().chanPages, pages);
    EXPECT_EQ(w->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(w->FShownPage(), nullptr);
    EXPECT_TRUE(rec->errors.isEmpty());
    // The no-date page is a page like any other.
    EXPECT_EQ(RowOf(w->ListView, 3)->text(3), "");
    ASSERT_TRUE(Select(w->ListView, 3));
    EXPECT_EQ(w->FShown.Key, 3);
}

TEST_F(NBListDevice, ReportCommandsTakeTheSelectedPage)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    ASSERT_TRUE(Select(w->ListView, 40));
    ASSERT_TRUE(w->ActionShow->Execute());
    ASSERT_EQ(rec->pageTables.size(), 1u);
    EXPECT_EQ(rec->pageTables[0].key, 40);
    EXPECT_FALSE(rec->pageTables[0].fromFile);
    EXPECT_EQ(rec->pageTables[0].points, 127);
    // The emulator's levels break the template: the error report follows.
    ASSERT_TRUE(w->ActionShowER->Execute());
    EXPECT_EQ(rec->errorReports, 1);
    EXPECT_GT(BadChannelCount, 0);
    // Without the report window the command does nothing.
    w->FOptions.ShowPageTable = nullptr;
    const QStringList notes = rec->notes;
    ASSERT_TRUE(w->ActionShow->Execute());
    EXPECT_EQ(rec->pageTables.size(), 1u);
    EXPECT_EQ(rec->notes, notes);
    EXPECT_TRUE(rec->errors.isEmpty());
    ASSERT_TRUE(w->ActionFind->Execute());
    EXPECT_EQ(rec->finds, QStringList{"ListView:Search in the Channel Data Logger"});
}

// Ctrl+F once a page of the meter's list is selected: the search on that
// list. Its update ran last while the list was still empty, and no button
// shows it: the key itself asks the update rule.
TEST_F(NBListDevice, CtrlFSearchesTheMetersListOnceItHasRows)
{
    Start(24);
    OpenWindow();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    EXPECT_FALSE(w->ActionFind->isEnabled());
    ASSERT_TRUE(WaitChannelList());
    w->ListView->setFocus();
    ASSERT_TRUE(Select(w->ListView, 40));
    testsupport::ClickKeys(w.get(), Qt::CTRL | Qt::Key_F);
    EXPECT_EQ(rec->finds, QStringList{"ListView:Search in the Channel Data Logger"});
    EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
}

// Online the meter's lists are shown too: the keys of their parts.
TEST_F(NBListDevice, EveryShortcutRunsItsCommandOnline)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionFind Ctrl+F, ActionLoadFromFile Ctrl+O, "
              "ActionRefreshList Ctrl+R, ActionSaveAs Ctrl+S, ActionSaveAsCF Ctrl+S, "
              "ActionShowCF Ctrl+P");
    w->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionFind Ctrl+F, ActionLoadFromFile Ctrl+O, "
              "ActionRefreshList Ctrl+R, ActionSaveAsF Ctrl+S, "
              "ActionSaveAsFF Ctrl+S, ActionShowFF Ctrl+P");
}

// Every header read of a list reports its progress. The window's status
// panel paints the texts in their order from the event loop, never inside
// the device thread's call, and the last one (the idle "Stop") once the list
// is read. The meter answers at the pace of the line, so that the list
// takes several paint intervals however fast the machine.
TEST_F(NBListDevice, ListProgressIsPaintedInOrderOutsideTheDeviceThreadsCallsAndTheLastAtTheEnd)
{
    Start(24);
    OpenWindow();
    ASSERT_TRUE(WaitChannelList());
    const QString stop = u' ' + TxtStop.text();
    ASSERT_TRUE(Wait([&] { return w->MsgPan->text() == stop; }));
    emulator.setWirePace(true);
    testsupport::StatusPaints paints(w->MsgPan);
    w->ActionRefreshList->Execute();
    // The refresh has put the window's progress handler in.
    const auto handler = device->OnStatusChanged;
    device->OnStatusChanged = [&paints, handler](TDeviceStatus* s) {
        paints.given << u' ' + s->Text;
        paints.inCall = true;
        handler(s);
        paints.inCall = false;
    };
    ASSERT_TRUE(Wait([&] { return w->FExchange.Idle() && paints.given.size() > 1 && paints.given.last() == stop; }));
    ASSERT_TRUE(Wait([&] { return paints.lastIsShown(); })) << paints.painted.join('|').toStdString();
    EXPECT_EQ(paints.paintsInCall, 0);
    EXPECT_EQ(paints.outOfOrder, 0) << paints.painted.join('|').toStdString();
    EXPECT_EQ(paints.given.filter("Reading of page header").size(), 113);
    EXPECT_FALSE(paints.painted.filter("Reading of page header").isEmpty()) << paints.painted.join('|').toStdString();
    device->OnStatusChanged = handler;
}
