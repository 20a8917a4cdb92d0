#include "platform/ThreadBase.h"
#include "common/TestSupport.h"
#include "emulator/lib/EventDeadline.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// A worker whose loop body the test chooses.
class Worker : public TThreadBase {
public:
    std::function<void(Worker&)> body;
    std::atomic<int> parks{0};
    std::atomic<bool> closedPort{false};
    ~Worker() override
    {
        Terminate();
        WaitFor();
    }
    using TThreadBase::PausePoint;
    using TThreadBase::SleepFor;
    using TThreadBase::Synchronize;

protected:
    void Execute() override { body(*this); }
    void OnParked(bool closePort) override
    {
        ++parks;
        closedPort = closePort;
    }
};

} // namespace

TEST(ThreadBase, CreatedSuspendedUntilResumed)
{
    std::atomic<bool> ran{false};
    Worker w;
    w.body = [&](Worker&) { ran = true; };
    EXPECT_TRUE(w.WaitFor(0)) << "a thread never started has nothing to wait for";
    EXPECT_FALSE(ran);
    w.Resume();
    EXPECT_TRUE(w.WaitFor(emu::kEventDeadlineMs));
    EXPECT_TRUE(ran);
}

TEST(ThreadBase, SynchronizeRunsOnTheUserInterfaceThreadAndCarriesExceptionsBack)
{
    std::atomic<bool> onUi{false};
    std::atomic<int> value{0};
    std::string caught;
    Worker w;
    w.body = [&](Worker& self) {
        self.Synchronize([&] {
            onUi = IsUserInterfaceThread();
            value = 42;
        });
        try {
            self.Synchronize([] { throw std::runtime_error("handler failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    w.Resume();
    ASSERT_TRUE(w.WaitFor(emu::kEventDeadlineMs));
    EXPECT_TRUE(onUi);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(caught, "handler failed");
}

TEST(ThreadBase, SynchronizeOnTheUserInterfaceThreadRunsDirectly)
{
    Worker w;
    int ran = 0;
    w.Synchronize([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

TEST(ThreadBase, StopDropsACallThatHasNotStarted)
{
    std::atomic<bool> dropped{false};
    std::atomic<bool> handlerRan{false};
    Worker w;
    w.body = [&](Worker& self) {
        try {
            self.Synchronize([&] { handlerRan = true; });
        } catch (const EThreadStopped&) {
            dropped = true;
        }
    };
    w.Resume();
    // The user-interface thread is busy (it pumps nothing) while the worker
    // queues its call; then the stop comes first.
    ASSERT_TRUE(testsupport::WaitForUnservedCall());
    w.Terminate();
    ASSERT_TRUE(w.WaitFor(emu::kEventDeadlineMs));
    EXPECT_TRUE(dropped);
    ProcessSynchronizeQueue();
    QCoreApplication::processEvents();
    EXPECT_FALSE(handlerRan);
}

TEST(ThreadBase, StopWhileTheWorkerWaitsInACallDoesNotDeadlock)
{
    // The worker loops on synchronous calls; the user-interface thread stops
    // it from inside one of those calls' neighbours, then waits pumping.
    std::atomic<int> calls{0};
    Worker w;
    w.body = [&](Worker& self) {
        while (!self.Terminated()) {
            try {
                self.Synchronize([&] { ++calls; });
            } catch (const EThreadStopped&) {
                return;
            }
        }
    };
    w.Resume();
    ASSERT_TRUE(PumpedWait([&] { return calls > 5; }, emu::kEventDeadlineMs));
    w.Terminate();
    EXPECT_TRUE(w.WaitFor(emu::kEventDeadlineMs));
}

TEST(ThreadBase, SleepEndsAtOnceOnStop)
{
    std::atomic<bool> slept{true};
    Worker w;
    w.body = [&](Worker& self) { slept = self.SleepFor(60000); };
    w.Resume();
    // Mostly the stop finds the worker in its sleep; on a slow machine it
    // comes first, and the sleep then ends at once all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w.Terminate();
    EXPECT_TRUE(w.WaitFor(emu::kEventDeadlineMs));
    EXPECT_FALSE(slept);
}

TEST(ThreadBase, PausesNestAndParkBetweenPasses)
{
    std::atomic<int> passes{0};
    Worker w;
    w.body = [&](Worker& self) {
        while (!self.Terminated()) {
            self.PausePoint();
            ++passes;
            self.SleepFor(1);
        }
    };
    w.Resume();
    ASSERT_TRUE(w.RequestPause(true, emu::kEventDeadlineMs));
    EXPECT_TRUE(w.Parked());
    EXPECT_TRUE(w.closedPort);
    ASSERT_TRUE(w.RequestPause(false, emu::kEventDeadlineMs)); // nested
    const int frozen = passes;
    w.ReleasePause();
    // That nothing runs is seen in a short look: a pass made meanwhile fails
    // the test on any machine, a slow one only looks less long.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(passes, frozen) << "one pause is still held";
    w.ReleasePause();
    ASSERT_TRUE(PumpedWait([&] { return passes > frozen; }, emu::kEventDeadlineMs));
    EXPECT_FALSE(w.Parked());
    EXPECT_EQ(w.parks, 1);
    // A stop ends a pause as well.
    ASSERT_TRUE(w.RequestPause(false, emu::kEventDeadlineMs));
    w.Terminate();
    EXPECT_TRUE(w.WaitFor(emu::kEventDeadlineMs));
}

TEST(ThreadBase, AnExceptionLeavingExecuteIsReportedAndAStopIsNot)
{
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* failure; // "" for a normal end
    } cases[] = {
        {"runtime error", [] { throw std::runtime_error("port layer broke"); }, "port layer broke"},
        {"not a std::exception", [] { throw 42; }, "unknown exception"},
        {"stop", [] { throw EThreadStopped(); }, ""},
        {"normal end", [] {}, ""},
    };
    const auto saved = TThreadBase::ReportExecuteFailure;
    for (const Case& c : cases) {
        QStringList reported;
        TThreadBase::ReportExecuteFailure = [&](const QString& what) {
            EXPECT_TRUE(IsUserInterfaceThread());
            reported << what;
        };
        {
            Worker w;
            w.body = [&](Worker&) { c.body(); };
            w.Resume();
            ASSERT_TRUE(w.WaitFor(emu::kEventDeadlineMs)) << c.name;
            EXPECT_EQ(w.ExecuteFailure(), c.failure) << c.name;
        }
        // The report reaches the user-interface thread through its event loop.
        if (*c.failure)
            EXPECT_TRUE(PumpedWait([&] { return !reported.isEmpty(); }, emu::kEventDeadlineMs)) << c.name;
        else
            QCoreApplication::processEvents();
        EXPECT_EQ(reported, *c.failure ? QStringList{c.failure} : QStringList{}) << c.name;
    }
    TThreadBase::ReportExecuteFailure = saved;
}
