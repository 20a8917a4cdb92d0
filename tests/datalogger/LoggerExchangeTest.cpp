// The Data Logger window's exchange on its own, with a device thread object
// that is not running (its handlers are called directly, as its synchronous
// calls call them): what it hands out, what it refuses and what it tells the
// window.
#include "datalogger/LoggerExchange.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/Language.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

class FakeHost : public TLoggerExchangeHost {
public:
    bool SpectrumsTabActive() const override { return spectrums; }
    void ListAsked(int code) override { events << QStringLiteral("asked:%1").arg(code); }
    void ChannelListRead() override { events << "channels"; }
    void SpectrumListRead() override { events << "spectrums"; }
    void ChannelPageRead(int page) override { events << QStringLiteral("page:%1").arg(page); }
    void SpectrumPageRead(int page) override { events << QStringLiteral("spectrum:%1").arg(page); }
    void PagesWritten() override { events << "written"; }
    void ChangesCancelled() override { events << "cancelled"; }
    void ShowProgress(const QString&, int) override {}
    void SetBusyCursor(bool) override {}
    void ShowMessage(const QString& text) override { messages << text; }
    bool AskYesNo(const QString& text) override
    {
        messages << text;
        return answer;
    }
    void ListLost() override { events << "list-lost"; }
    void ContactLost() override { events << "contact-lost"; }
    void FirstListWanted() override
    {
        events << "first-list";
        if (onFirstList)
            onFirstList();
    }

    std::function<void()> onFirstList;
    bool spectrums = false;
    bool answer = true;
    QStringList events;
    QStringList messages;
};

class Exchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = LinkAlive;
        LinkAlive = true;
        device = std::make_unique<TRQDeviceInterface>();
        ex = std::make_unique<TLoggerExchange>(device.get(), host);
    }
    void TearDown() override
    {
        ex.reset();
        device.reset();
        LinkAlive = saved;
        WriteOverflow = false;
    }
    // A page of n points under its number; without points when read is false.
    void page(int number, int points, bool read)
    {
        TNotebookChan09& p = device->FChanPages[uint8_t(number)];
        p.PointCount = uint8_t(points);
        if (read)
            p.Points.assign(std::size_t(points), TNotebookChan09Point{60, 40, 10});
    }

    bool saved = false;
    FakeHost host;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<TLoggerExchange> ex;
};

TEST_F(Exchange, APageWhosePointsAreMissingIsNotWrittenAndTheUserIsTold)
{
    // Page 5 is known by its header only (it was never read).
    page(5, 12, false);
    ex->FChanPages = device->FChanPages;
    ex->SetPendingPage(5);
    ASSERT_TRUE(ex->Write(5));
    EXPECT_EQ(ex->FRequest, drWriteLoggerPage);
    EXPECT_EQ(ex->CurrentPhase(), TLoggerExchange::Phase::Write);
    // The write job refuses it before anything goes out and ends; its
    // completion reaches the window's handler.
    device->WriteLoggerPage();
    EXPECT_EQ(device->FWritePageCount, 0);
    EXPECT_EQ(host.messages, QStringList{"These pages were not written into the meter: 5"});
    EXPECT_TRUE(device->FWriteRefused.empty());
    EXPECT_EQ(ex->FPendingPage, 0);
    EXPECT_EQ(ex->CurrentPhase(), TLoggerExchange::Phase::Page);
    EXPECT_EQ(ex->FChanPages, device->FChanPages);
}

TEST_F(Exchange, ApplyNeverTurnsTheBufferIntoAPage)
{
    page(3, 2, true);
    device->FPageBuffer.PointCount = 7;
    device->FPageBuffer.Points.resize(7);
    // A pending number the map does not hold gets nothing.
    ex->SetPendingPage(9);
    EXPECT_FALSE(ex->Apply());
    EXPECT_EQ(device->FChanPages.count(9), 0u);
    // A page it holds is copied into the buffer.
    ex->SetPendingPage(3);
    EXPECT_TRUE(ex->Apply());
    EXPECT_EQ(device->FPageBuffer, device->FChanPages.at(3));
    // Busy: nothing.
    device->FRequest.Code = drChanLoggerPage;
    EXPECT_FALSE(ex->Apply());
    EXPECT_FALSE(ex->Cancel());
    EXPECT_FALSE(ex->Write(3));
    EXPECT_TRUE(ex->DeletePages({3}).empty());
    EXPECT_EQ(device->FChanPages.count(3), 1u);
}

TEST_F(Exchange, RequestsHandedOutInThePagePhase)
{
    ex->InstallPagePhase();
    TDeviceRequestBlock b;
    // No list asked yet: the first list is wanted and nothing else happens.
    ex->OnPageRequest(&b);
    EXPECT_EQ(host.events, QStringList{"first-list"});
    EXPECT_EQ(b.Code.load(), 0);
    ASSERT_TRUE(ex->RefreshList(false));
    EXPECT_EQ(ex->FRequest, drChanLoggerHeaders);
    ex->OnListRequest(&b);
    EXPECT_EQ(b.Code.load(), drChanLoggerHeaders);
    EXPECT_EQ(b.Item, 1);
    b.Code = 0;
    ex->OnListsRead(1);
    EXPECT_EQ(ex->FRequest, 0);
    EXPECT_EQ(ex->CurrentPhase(), TLoggerExchange::Phase::Page);

    // A page read: its number and range.
    ex->AskSpectrumPage(7, 90, 110);
    ex->OnPageRequest(&b);
    EXPECT_EQ(b.Code.load(), drSpecLoggerPage);
    EXPECT_EQ(b.Item, 7);
    EXPECT_EQ(b.FreqFrom, 90);
    EXPECT_EQ(b.FreqTo, 110);
    EXPECT_TRUE(b.Restart);
    b.Restart = false;
    ex->OnPageRequest(&b);
    EXPECT_FALSE(b.Restart) << "the page starts from its first block once";

    // A leftover 11 without a page waiting for its digital values (a read
    // that failed, or a model without them) asks for the page again.
    ex->OnPageRead(7);
    ex->AskChannelPage(12);
    b.Code = drChanLoggerPage;
    ex->OnPageRequest(&b);
    EXPECT_EQ(b.Code.load(), drChanLoggerPage);
    device->FDeviceType = 136;
    ex->OnPageRequest(&b);
    EXPECT_EQ(b.Code.load(), drChanLoggerPage);

    // The contact lost after the window opened online: nothing more is asked.
    LinkAlive = false;
    ex->OnPageRequest(&b);
    EXPECT_EQ(b.Code.load(), 0);
    EXPECT_EQ(ex->FRequest, 0);
    EXPECT_TRUE(host.events.contains("contact-lost"));
}

// The main window's sweep was under way when the window took the
// instrument over: its end is no list of the window's, and its request does
// not stay in force under the window's handlers.
TEST_F(Exchange, TheEndOfAJobNotAskedForIsNoListAndItsRequestGivesWay)
{
    ex->InstallListPhase();
    ex->OnListsRead(0);
    EXPECT_EQ(ex->CurrentPhase(), TLoggerExchange::Phase::List);
    EXPECT_TRUE(host.events.isEmpty());

    // In the page phase before any list: the sweep gives way to nothing
    // while the window cannot ask for a list yet, then to the first list.
    // The block is the thread's own request, as the thread hands it over.
    ex->InstallPagePhase();
    TDeviceRequestBlock& b = device->FRequest;
    b.Code = drSpectrum;
    ex->OnPageRequest(&b);
    EXPECT_EQ(b.Code.load(), drIdle);
    host.onFirstList = [&] { EXPECT_TRUE(ex->RefreshList(false)); };
    b.Code = drSpectrum;
    ex->OnPageRequest(&b);
    EXPECT_EQ(b.Code.load(), drChanLoggerHeaders);
    EXPECT_EQ(b.Item, 1);
    EXPECT_EQ(ex->CurrentPhase(), TLoggerExchange::Phase::List);
}

TEST_F(Exchange, AWindowOpenedOfflineNeverClosesOnTheLink)
{
    LinkAlive = false;
    TLoggerExchange offline(device.get(), host);
    EXPECT_FALSE(offline.LoggerOpenedOnline);
    TDeviceRequestBlock b;
    b.Code = 14;
    offline.OnPageRequest(&b);
    EXPECT_FALSE(host.events.contains("contact-lost"));
    EXPECT_FALSE(offline.Write(1));
    EXPECT_FALSE(LinkAlive.load());
}

} // namespace
