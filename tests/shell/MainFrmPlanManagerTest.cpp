// The main window's "Channel plans" command with the real plan window against
// the emulator (offscreen): the window opens on the meter's plans with the
// command's column widths and plan folder, its edits reach the meter, its
// plan report shows in the report window over it, and the main window scans
// again afterwards; a contact lost while plans are written rebuilds the link,
// so that the next identification reads the meter's plans again.
#include "shell/MainFrm.h"

#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqPlans.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"
#include "platform/ThreadBase.h"
#include "plans/FreqPlans.h"
#include "reports/Reports.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Runs script once a modal window of type T is the active one.
template <class T>
void WhenShown(std::function<void(T&)> script)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        timer->deleteLater();
        script(*d);
    });
    timer->start();
}

class MainWindowPlanManager : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
        savedInfo = TForm1::ShowInfoMessage;
        savedError = TForm1::ShowErrorMessage;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { errors << t; };
    }
    void TearDown() override
    {
        w.reset();
        reports.reset();
        RepForm = nullptr;
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        shelltest::WorkFolderTest::TearDown();
    }
    void Open(int readConstantMs = 2000)
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(120));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[Dirs]\r\nSavePlanDir=%2\r\n")
                     .arg(emulator.stablePath(), tmp.path() + "/plans/"));
        TForm1::Parts parts;
        parts.makeDevice = [readConstantMs] { return new TRQDeviceInterface(emu::FastTiming(readConstantMs)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        TForm1::InstallReportWindowServices();
        reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        w->ConnectReportWindow(reports.get());
        w->show();
        ASSERT_TRUE(PumpedWait([&] { return !w->TypePanel->text().isEmpty(); }, emu::kEventDeadlineMs));
        ASSERT_TRUE(PumpedWait([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); },
                               emu::kEventDeadlineMs));
    }
    int Count(std::uint8_t command) const
    {
        int n = 0;
        for (const emu::ReceivedFrame& f : emulator.frames())
            n += f.command == command;
        return n;
    }
    static void RemoveFirstPoint(TFreqPlanEditor& e, int planRow)
    {
        e.PlanListView->clearSelection();
        e.PlanListView->topLevelItem(planRow)->setSelected(true);
        e.PlanView->topLevelItem(0)->setSelected(true);
        e.ActionFreqRemove->trigger();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
    QStringList messages;
    QStringList errors;
    std::function<void(QWidget*, const QString&)> savedInfo;
    std::function<void(QWidget*, const QString&)> savedError;
};

} // namespace

TEST_F(MainWindowPlanManager, TheCommandOpensThePlanWindowOnTheMetersPlansAndTakesTheMeterBack)
{
    Open();
    bool ran = false;
    bool sameAsDevice = false;
    int widthOf7 = 0;
    QString folder;
    bool reportShown = false;
    int reportKind = 0;
    WhenShown<TFreqPlanEditor>([&](TFreqPlanEditor& e) {
        ran = true;
        sameAsDevice = e.Model().Plans() == w->FDevice->PlansCopy();
        widthOf7 = e.PlanView->columnWidth(7);
        folder = e.FPlanDir;
        EXPECT_TRUE(e.Panel5->text().isEmpty());
        // The plan report, in the report window over the plan window.
        WhenShown<TRepForm>([&](TRepForm& r) {
            reportShown = true;
            reportKind = r.FReportKind;
            r.close();
        });
        e.ActionShowReport->trigger();
        // An edit written into the meter.
        RemoveFirstPoint(e, 0);
        e.ToolButton15->click();
        EXPECT_TRUE(PumpedWait([&] { return e.Model().DeviceIdle() && !e.Model().Busy(); }, emu::kEventDeadlineMs));
        e.FPlanDir = tmp.path() + "/other/";
        e.reject();
    });
    const TFreqPlanMap before = w->FDevice->PlansCopy();
    w->ActionChangePlans->Execute();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(sameAsDevice);
    EXPECT_EQ(widthOf7, 100);
    EXPECT_EQ(folder, tmp.path() + "/plans/");
    EXPECT_EQ(w->FOptions->FSavePlanDir, tmp.path() + "/other/");
    EXPECT_TRUE(reportShown);
    EXPECT_EQ(reportKind, 6);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // The meter holds the edit, and so does the device's map.
    const auto meter1 = profile->plans().plan(1);
    ASSERT_TRUE(meter1);
    EXPECT_EQ(int(meter1->points.size()), int(before.at(1).Points.size()) - 1);
    EXPECT_EQ(w->FDevice->PlansCopy().at(1).Points.size(), meter1->points.size());
    // The main window has the meter back.
    emulator.clearRecords();
    w->ActionScan->Execute();
    EXPECT_TRUE(PumpedWait([&] { return Count(0x01) + Count(0x02) >= 1; }, emu::kEventDeadlineMs));
}

TEST_F(MainWindowPlanManager, AContactLostWhilePlansAreWrittenHasTheMetersPlansReadAgain)
{
    Open(300);
    bool closed = false;
    WhenShown<TFreqPlanEditor>([&](TFreqPlanEditor& e) {
        RemoveFirstPoint(e, 0);
        RemoveFirstPoint(e, 1);
        // Plan 1 goes in, then the meter stops answering.
        emulator.setFault(0x05, emu::Fault{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 1});
        e.ToolButton15->click();
        closed = PumpedWait([&] { return !e.isVisible(); }, emu::kEventDeadlineMs);
        EXPECT_TRUE(e.PlansNeedReading());
    });
    w->ActionChangePlans->Execute();
    ASSERT_TRUE(closed);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("may have been written")) << messages.last().toStdString();
    // The meter answers again: it is identified anew and every plan is read.
    emulator.clearFaults();
    emulator.clearRecords();
    ASSERT_TRUE(PumpedWait([&] { return Count(0x0F) >= 1 && Count(0x04) >= 32 && w->FRequestQueue.empty(); }, 30000));
    const auto meter1 = profile->plans().plan(1);
    ASSERT_TRUE(meter1);
    EXPECT_EQ(w->FDevice->PlansCopy().at(1).Points.size(), meter1->points.size());
}
