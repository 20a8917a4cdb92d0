// The Data Logger requests run by the device thread's own loop over the
// emulator, with the Data Logger window's stand-in as the owner of the
// instrument: every page of each model, a write read back, deletions, the
// full memory, a cable pulled during a list and during page reads, a meter
// that goes silent, the window closed and the thread stopped in the middle of
// a job.
#include "FakeOwner.h"
#include "FastTiming.h"
#include "LoggerTestSupport.h"
#include "LoggerWindow.h"
#include "RqEmulator.h"
#include "RqLogger.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "EventDeadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using logtest::chanPagesInUse;
using logtest::digitalBytes;
using logtest::headerOf;
using logtest::keysOf;
using emu::LoggerWindow;
using logtest::pointBytes;
using logtest::specHeaderOf;
using logtest::specPagesInUse;

class LoggerThread : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (window)
            window->Release();
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
            EXPECT_FALSE(owner->offUiThread);
        }
        window.reset();
        owner.reset();
        device.reset();
    }

    // A meter of the type, identified by the main window's stand-in; then
    // the Data Logger window takes the instrument over.
    void Start(uint8_t type, const Timing& timing = emu::FastTiming(2000))
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = emu::profileFor(type);
        identity = std::make_unique<emu::ProfileResponder>(emulator, profile);
        scan = std::make_unique<emu::ScanResponder>(emulator);
        logger = std::make_unique<emu::LoggerResponder>(emulator, profile);
        device = std::make_unique<TRQDeviceInterface>(timing);
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        window = std::make_unique<LoggerWindow>(*device);
        owner->Start();
        ASSERT_TRUE(Borrow());
    }

    // Waits for an identification after the last one and lends the
    // instrument to the window.
    bool Borrow(int identified = 1)
    {
        // Identified, the device state read, and the thread idle after it
        // (so that no completion of the main window's requests is still on
        // its way).
        const auto ready = [&] {
            return owner->identified >= identified && owner->count("data") >= identified &&
                   owner->events.lastIndexOf("status:Stop") > owner->events.lastIndexOf("data");
        };
        if (!owner->WaitUntil(ready, emu::kEventDeadlineMs)) {
            ADD_FAILURE() << owner->events.join(' ').toStdString();
            return false;
        }
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        window->Install();
        return true;
    }

    // Runs the job the window has asked for to its end.
    bool Finish(int ms = 30000)
    {
        return owner->WaitUntil([&] { return window->pending == 0; }, ms);
    }

    void List(int code)
    {
        window->AskList(code);
        ASSERT_TRUE(Finish()) << code;
    }

    void ReadChanPage(int n)
    {
        window->AskPage(drChanLoggerPage, n);
        ASSERT_TRUE(Finish()) << n;
    }

    void ReadSpecPage(int n)
    {
        const TNotebookSpectrum09& page = device->FSpecPages[int8_t(n)];
        window->AskPage(drSpecLoggerPage, n, page.FMin, page.FMax);
        ASSERT_TRUE(Finish()) << n;
    }

    // The main window's stand-in has taken the instrument back with a reset
    // of the link (its handlers replace the window's).
    bool WaitReset(int resets)
    {
        if (!owner->WaitUntil([&] { return owner->resets > resets; }))
            return false;
        window->Forget();
        return true;
    }

    emu::RqEmulator emulator;
    emu::DeviceProfile profile;
    std::unique_ptr<emu::ProfileResponder> identity;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::LoggerResponder> logger;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::unique_ptr<LoggerWindow> window;
};

class LoggerThreadTypes : public LoggerThread, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(LoggerThreadTypes, ListAndReadEveryPage)
{
    Start(GetParam());
    List(drChanLoggerHeaders);
    const emu::LoggerChanPages chan = logger->chanPages();
    ASSERT_EQ(keysOf(device->FChanPages), chanPagesInUse(chan));
    for (int n : chanPagesInUse(chan)) {
        SCOPED_TRACE(n);
        ReadChanPage(n);
        const TNotebookChan09& page = device->FChanPages[uint8_t(n)];
        EXPECT_EQ(headerOf(page), chan.at(n).header);
        EXPECT_EQ(pointBytes(page), chan.at(n).points);
        EXPECT_EQ(digitalBytes(page), chan.at(n).digital);
        EXPECT_EQ(window->done.back(), n);
    }
    EXPECT_EQ(logger->asked().extraPages > 0, profile.digitalPageValues);

    if (profile.spectrumPages) {
        List(drSpecLoggerHeaders);
        const emu::LoggerSpecPages spec = logger->specPages();
        ASSERT_EQ(keysOf(device->FSpecPages), specPagesInUse(spec));
        for (int n : specPagesInUse(spec)) {
            SCOPED_TRACE(n);
            ReadSpecPage(n);
            const TNotebookSpectrum09& page = device->FSpecPages[int8_t(n)];
            EXPECT_EQ(page.headerBytes(), specHeaderOf(spec.at(n)));
            EXPECT_EQ(page.Levels, spec.at(n).levels);
        }
    }
    EXPECT_FALSE(window->events.contains("lost"));
    EXPECT_FALSE(window->closed);
    EXPECT_TRUE(std::all_of(window->progress.begin(), window->progress.end(), [](int p) { return p >= 0 && p <= 100; }));
}

INSTANTIATE_TEST_SUITE_P(Types, LoggerThreadTypes, ::testing::Values(24, 120, 136, 144, 145, 146));

TEST_F(LoggerThread, WrittenPageReadsBackAndDeletedPagesLeaveTheLists)
{
    Start(120);
    List(drChanLoggerHeaders);
    List(drSpecLoggerHeaders);
    TNotebookChan09 page;
    page.PointCount = 3;
    page.PlanIndex = 1;
    page.Year = NoDateYear;
    page.setNameText("Written");
    page.Points = {{61, 44, 12}, {0, 0, 0}, {-3, 20, -9}};
    window->AskWrite([this, page] {
        device->FChanPages[9] = page;
        device->QueuePageWrite(9);
        // Page 2 deleted in the window.
        device->FChanPages.erase(2);
        device->QueuePageDelete(2);
    });
    ASSERT_TRUE(Finish());
    EXPECT_EQ(device->FWritePageCount, 0);
    EXPECT_TRUE(device->FWriteRefused.empty());

    List(drChanLoggerHeaders);
    EXPECT_EQ(device->FChanPages.count(2), 0u);
    ReadChanPage(9);
    EXPECT_EQ(headerOf(device->FChanPages[9]), headerOf(page));
    EXPECT_EQ(device->FChanPages[9].Points, page.Points);

    window->AskDelete(drDeleteSpecPage, 7);
    ASSERT_TRUE(Finish());
    List(drSpecLoggerHeaders);
    EXPECT_EQ(device->FSpecPages.count(7), 0u);
    EXPECT_EQ(keysOf(device->FSpecPages), (std::vector<int>{1, 2, 3, 110}));
    const auto deletes = logger->asked().deletes;
    EXPECT_EQ(deletes, (std::vector<std::pair<int, int>>{{2, 2}, {3, 7}}));
}

TEST_F(LoggerThread, FullMemoryIsReportedAndThePageStaysQueued)
{
    Start(24);
    logger->setCapacity(logger->used());
    WriteOverflow = false;
    window->AskWrite([this] {
        TNotebookChan09 page;
        page.PointCount = 1;
        page.Points = {{50, 40, 10}};
        device->FChanPages[50] = page;
        device->QueuePageWrite(50);
    });
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(WriteOverflow.load());
    WriteOverflow = false;
    // The link-lost handler hears of it before the completion; the link
    // itself is alive.
    const qsizetype lostAt = window->events.indexOf("lost");
    ASSERT_GE(lostAt, 0);
    EXPECT_EQ(window->events.value(lostAt + 1).left(5), "done:");
    EXPECT_TRUE(LinkAlive.load());
    EXPECT_EQ(device->FWritePageCount, 1);
    EXPECT_EQ(device->FWritePages[0], 50);
    EXPECT_EQ(logger->asked().pageData, 0);
    // The instrument still answers.
    List(drChanLoggerHeaders);
    EXPECT_EQ(device->FChanPages.count(50), 0u);
}

TEST_F(LoggerThread, CablePulledDuringTheListKeepsTheListBefore)
{
    Start(24);
    List(drChanLoggerHeaders);
    const TChanPageMap before = device->FChanPages;
    const int resets = owner->resets;
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::CutThenHangUp, 12, 0, 0xFFFF, 1, 20});
    window->AskList(drChanLoggerHeaders);
    ASSERT_TRUE(WaitReset(resets));
    // The window hears of the loss as of a silent meter's: its link-lost
    // handler, then its request handler without a link, which ends its job.
    const qsizetype lostAt = window->events.indexOf("lost");
    ASSERT_GE(lostAt, 0);
    EXPECT_EQ(window->events.indexOf("closed", lostAt), lostAt + 1);
    EXPECT_EQ(window->done.size(), 1u) << "the job never completed";
    EXPECT_EQ(device->FChanPages, before);

    // The cable back in: identified again, the list runs through.
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(Borrow(2));
    List(drChanLoggerHeaders);
    EXPECT_EQ(device->FChanPages, before);
}

TEST_F(LoggerThread, CablePulledDuringASpectrumPageStoresNoHalfPage)
{
    Start(136);
    List(drSpecLoggerHeaders);
    const TSpecPageMap before = device->FSpecPages;
    const int resets = owner->resets;
    // Page 2 is 45 blocks; the cable comes out in the eleventh.
    emulator.setFault(dcSpecLoggerPage, {emu::FaultKind::CutThenHangUp, 60, 0, 0xFFFF, 1, 10});
    window->AskPage(drSpecLoggerPage, 2, 5, 900);
    ASSERT_TRUE(WaitReset(resets));
    EXPECT_TRUE(window->done.size() == 1u);
    EXPECT_EQ(device->FSpecPages, before);
    EXPECT_TRUE(device->FSpecPages[2].Levels.empty());

    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(Borrow(2));
    ReadSpecPage(2);
    EXPECT_EQ(device->FSpecPages[2].Levels, logger->specPages().at(2).levels);
}

TEST_F(LoggerThread, CablePulledDuringTheDigitalValuesLeavesThePage)
{
    Start(146);
    List(drChanLoggerHeaders);
    const TChanPageMap before = device->FChanPages;
    const int resets = owner->resets;
    emulator.setFault(dcExtraLoggerPage, {emu::FaultKind::CutThenHangUp, 9});
    window->AskPage(drChanLoggerPage, 40);
    ASSERT_TRUE(WaitReset(resets));
    EXPECT_EQ(device->FChanPages, before);
    EXPECT_EQ(logger->asked().chanPages, 1);
}

TEST_F(LoggerThread, MeterGoingSilentDuringTheListEndsTheJob)
{
    Start(24, emu::FastTiming(300));
    emulator.setFault(dcChanLoggerHeader, {emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 30});
    window->AskList(drChanLoggerHeaders);
    // Three failures in a row are a loss of contact: the window closes its
    // job when it is next asked for a request.
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(window->closed);
    EXPECT_TRUE(window->events.contains("lost"));
    EXPECT_TRUE(window->done.empty());
    EXPECT_TRUE(device->FChanPages.empty());
    EXPECT_TRUE(owner->WaitUntil([&] { return device->FRequest.Code == drIdle; }));
}

TEST_F(LoggerThread, WindowClosedInTheMiddleOfAPageStoresNothing)
{
    Start(24);
    List(drSpecLoggerHeaders);
    int blocks = 0;
    window->onStatus = [&](TDeviceStatus* s) {
        if (s->Text.startsWith("Scanning of page 2 ") && ++blocks == 10)
            window->Close();
    };
    window->AskPage(drSpecLoggerPage, 2, 5, 900);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(window->closed);
    ASSERT_TRUE(owner->WaitUntil([&] { return window->statuses.endsWith("Stop"); }));
    EXPECT_TRUE(window->done.size() == 1u);
    EXPECT_TRUE(device->FSpecPages[2].Levels.empty());
    EXPECT_LE(logger->asked().specBlocks, 11);

    // Asked again, the page starts over and comes whole.
    window->onStatus = nullptr;
    window->closed = false;
    ReadSpecPage(2);
    EXPECT_EQ(device->FSpecPages[2].Levels, logger->specPages().at(2).levels);
    EXPECT_LE(logger->asked().specBlocks, 11 + 45);
}

TEST_F(LoggerThread, StopInTheMiddleOfAWriteEndsTheThreadAndKeepsTheRestQueued)
{
    Start(24);
    // The user stops as the sixth page is about to be announced.
    window->onStatus = [&](TDeviceStatus* s) {
        if (s->Text == "Inquiring for Data Logger page recording 65...")
            device->RequestStop();
    };
    window->AskWrite([this] {
        for (int n = 60; n < 80; ++n) {
            TNotebookChan09 page;
            page.PointCount = 127;
            page.Points.assign(127, {70, 40, 10});
            device->FChanPages[uint8_t(n)] = page;
            device->QueuePageWrite(n);
        }
    });
    ASSERT_TRUE(device->WaitFor(emu::kEventDeadlineMs));
    EXPECT_TRUE(device->Finished());
    // Five pages went out; the sixth and those after it are still queued.
    EXPECT_EQ(logger->asked().pageData, 5);
    EXPECT_EQ(device->FWritePageCount, 15);
    EXPECT_EQ(device->FWritePages[0], 65);
    EXPECT_TRUE(window->done.empty());
}

} // namespace
