// The channel plan window with the real device thread on the emulator, its
// handlers installed as the "Channel plans" command installs them: the
// meter's plans listed, read again (with the additional plans where the meter
// keeps them), a plan added, points and a plan removed, the changes written
// and read back equal to what the meter holds; a full memory; the contact
// lost in the middle of a write and of a read; the window closed in the
// middle of a read and of a write.
#include "PlanManagerSupport.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "PlanRecords.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"

#include "device/DeviceFrame.h"
#include "device/RQDeviceInterface.h"
#include "platform/ActionList.h"
#include "platform/AnsiCodec.h"
#include "shell/Painting.h"
#include "shell/Transl.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSplitter>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

using namespace pmtest;

namespace {

class PlanDevice : public ::testing::Test {
protected:
    void Start(std::uint8_t type, int readConstantMs = 2000)
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(type));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(readConstantMs));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] {
            return owner->identified >= 1 && owner->statuses.contains("Reading of device data is complete");
        }));
    }
    void TearDown() override
    {
        w.reset();
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
        EXPECT_EQ(emulator.badFrames(), 0);
    }

    // What the "Channel plans" command does up to showing the window: the
    // thread idle first, then the window, its handlers and column widths.
    void OpenWindow(TFreqPlanServices services = {})
    {
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        ASSERT_EQ(device->FRequest.Code.load(), 0);
        if (!services.Notify)
            services = RecordingServices(rec);
        w = std::make_unique<TFreqPlanEditor>(nullptr, device.get(), services);
        w->InstallDeviceHandlers();
        static const int widths[] = {100, 90, 75, 120, 80, 85, 90, 85, 85};
        for (int i = 0; i < 9; ++i)
            w->PlanView->setColumnWidth(7 + i, widths[i]);
        w->show();
    }
    bool WaitIdle(int ms = 30000)
    {
        return owner->WaitUntil([&] { return w->Model().DeviceIdle() && !w->Model().Busy(); }, ms);
    }
    bool WaitClosed(int ms = 30000)
    {
        return owner->WaitUntil([&] { return !w->isVisible(); }, ms);
    }
    // The plans the program should hold of the emulator's.
    TFreqPlanMap MeterHolds() const
    {
        return emu::ProgramPlansOf(profile->plans().plans());
    }
    // A plan as the emulator keeps it.
    static emu::Plan EmulatorPlan(const TNotebookFreqPlan010& plan)
    {
        emu::Plan e;
        e.name = AnsiCodec::encode(plan.nameText());
        for (const TNotebookFreqPlan010Point& p : plan.Points) {
            emu::PlanPoint q;
            q.freq = p.Freq;
            q.noise = p.NoiseShift;
            q.band = p.Band;
            q.name = AnsiCodec::encode(p.nameText());
            q.modulation = p.Tuning.Modulation;
            q.params = p.Tuning.Params;
            e.points.push_back(q);
        }
        return e;
    }
    int Count(std::uint8_t command, std::size_t from = 0) const
    {
        int n = 0;
        const auto frames = emulator.frames();
        for (std::size_t i = from; i < frames.size(); ++i)
            n += frames[i].command == command;
        return n;
    }
    void SelectPlan(int number)
    {
        w->PlanListView->clearSelection();
        for (int i = 0; i < w->PlanListView->topLevelItemCount(); ++i)
            if (w->PlanListView->topLevelItem(i)->text(0) == QString::number(number))
                w->PlanListView->topLevelItem(i)->setSelected(true);
    }
    void RemovePoints(int number, std::initializer_list<int> rows)
    {
        SelectPlan(number);
        for (int r : rows)
            w->PlanView->topLevelItem(r)->setSelected(true);
        w->ActionFreqRemove->trigger();
    }

    Scope scope;
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    std::unique_ptr<TFreqPlanEditor> w;
};

} // namespace

TEST_F(PlanDevice, PlansAreReadEditedWrittenAndReadBackAsTheMeterHoldsThem)
{
    Start(120);
    OpenWindow();
    EXPECT_TRUE(w->Panel5->text().isEmpty());
    EXPECT_EQ(w->Model().Plans(), MeterHolds());
    EXPECT_EQ(w->Model().Limit(), 32);

    // Read again: every slot, then every additional plan.
    const std::size_t mark = emulator.frames().size();
    w->ActionRefresh->trigger();
    EXPECT_TRUE(w->Model().Busy());
    EXPECT_FALSE(w->PlanListView->isEnabled());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count(0x04, mark), 32);
    EXPECT_EQ(Count(0x17, mark), 32);
    EXPECT_EQ(w->Model().Plans(), MeterHolds());
    EXPECT_TRUE(w->PlanListView->isEnabled());
    EXPECT_EQ(device->FRequest.Item, 1);

    // A plan in the free slot 4, two points fewer in plan 1, plan 2 gone.
    rec->queries.push_back({QStringLiteral("ADDED"), QStringLiteral("4"), true});
    w->ActionPlanAdd->trigger();
    ASSERT_EQ(w->Model().Plans().at(4).PointCount, 1);
    RemovePoints(1, {0, 1});
    rec->answers.push_back(true);
    SelectPlan(2);
    w->ActionPlanRemove->trigger();
    EXPECT_EQ(ChangedNumbers(ChangedPlans), (std::vector<int>{4, 1, 2}));
    const TFreqPlanMap edited = w->Model().Plans();
    ASSERT_TRUE(w->ToolButton15->isEnabled());
    w->ToolButton15->click();
    EXPECT_TRUE(w->Model().Busy());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(rec->notes.isEmpty()) << rec->notes.join('\n').toStdString();
    EXPECT_EQ(ChangedPlans.Count, 0);
    EXPECT_FALSE(w->ToolButton15->isEnabled());
    EXPECT_FALSE(w->ToolButton16->isEnabled());

    // The meter holds the edits, nothing else changed.
    const TFreqPlanMap meter = MeterHolds();
    EXPECT_EQ(meter.at(4).nameText(), "ADDED");
    EXPECT_EQ(meter.at(4).Points, edited.at(4).Points);
    EXPECT_EQ(meter.at(1).Points, edited.at(1).Points);
    EXPECT_FALSE(meter.count(2));
    for (const auto& [n, plan] : meter) {
        if (n != 1 && n != 4) {
            EXPECT_EQ(plan, edited.at(n)) << int(n);
        }
    }

    // Read back: the window holds what the meter holds.
    w->ActionRefresh->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(w->Model().Plans(), meter);
    EXPECT_EQ(w->Model().SavedPlans(), meter);

    // Closing leaves the device's map as the meter's.
    w->close();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(device->PlansCopy(), meter);
    EXPECT_GE(w->Tag(), 1);
}

TEST_F(PlanDevice, OnAMeterWithoutAdditionalPlansTheRefreshEndsAfterThePlans)
{
    Start(24);
    OpenWindow();
    const std::size_t mark = emulator.frames().size();
    w->ActionRefresh->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Count(0x04, mark), 32);
    EXPECT_EQ(Count(0x17, mark), 0);
    EXPECT_EQ(w->Model().Plans(), MeterHolds());
}

TEST_F(PlanDevice, AFullMemoryIsReportedThePlansAreReadAgainAndTheUserMayTryAgain)
{
    Start(145);
    OpenWindow();
    RemovePoints(1, {0});
    // Room for what the meter holds with plan 1 as edited, none for a new plan.
    const std::uint8_t type = 145;
    profile->plans().setMemory(profile->plans().memoryUsed() -
                               emu::PlanResponder::sizeWordOf(*profile->plans().plan(1), type) +
                               emu::PlanResponder::sizeWordOf(EmulatorPlan(w->Model().Plans().at(1)), type));
    rec->queries.push_back({QStringLiteral("NO ROOM"), QStringLiteral("4"), true});
    w->ActionPlanAdd->trigger();
    EXPECT_EQ(ChangedNumbers(ChangedPlans), (std::vector<int>{1, 4}));
    const TFreqPlanMap edited = w->Model().Plans();
    const std::size_t mark = emulator.frames().size();
    w->ToolButton15->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(rec->notes, QStringList{"Not enough memory to record the frequency plan!"});
    // Plan 1 went in before plan 4 was refused; the plans were read again.
    EXPECT_EQ(MeterHolds().at(1).Points, edited.at(1).Points);
    EXPECT_FALSE(MeterHolds().count(4));
    EXPECT_GE(Count(0x04, mark), 16);
    EXPECT_EQ(w->Model().SavedPlans(), MeterHolds());
    // The edits stay for another try; cancel is there too.
    EXPECT_EQ(w->Model().Plans(), edited);
    EXPECT_EQ(ChangedNumbers(ChangedPlans), (std::vector<int>{1, 4}));
    EXPECT_TRUE(w->ToolButton15->isEnabled());
    EXPECT_TRUE(w->ToolButton16->isEnabled());
    EXPECT_FALSE(WriteOverflow);
    // Cancel gives back what the meter holds.
    w->ToolButton16->click();
    EXPECT_EQ(w->Model().Plans(), MeterHolds());
    EXPECT_EQ(device->PlansCopy(), MeterHolds());
    EXPECT_FALSE(w->ToolButton15->isEnabled());
}

TEST_F(PlanDevice, AContactLostDuringApplyClosesTheWindowAndAsksForTheMetersPlansAgain)
{
    Start(120, 300);
    OpenWindow();
    const TFreqPlanMap before = w->Model().Plans();
    RemovePoints(1, {0});
    RemovePoints(2, {0});
    // Plan 1 goes in, then the meter stops answering.
    emulator.setFault(0x05, emu::Fault{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 1});
    w->ToolButton15->click();
    ASSERT_TRUE(WaitClosed());
    ASSERT_EQ(rec->notes.size(), 1);
    EXPECT_EQ(rec->notes[0], "Connect loss freq plan\nSome of the plans may have been written into the meter already.");
    EXPECT_TRUE(w->PlansNeedReading());
    EXPECT_FALSE(LinkAlive);
    // The device's map is the one taken before the write; the meter itself
    // holds plan 1 as edited.
    EXPECT_EQ(device->PlansCopy(), before);
    EXPECT_NE(MeterHolds().at(1), before.at(1));
    EXPECT_EQ(device->FRequest.Code.load(), 0);
}

TEST_F(PlanDevice, AMeterThatFallsSilentDuringARefreshClosesTheWindowWithThePlansAsBefore)
{
    Start(144, 300);
    OpenWindow();
    const TFreqPlanMap before = w->Model().Plans();
    emulator.setFault(0x04, emu::Fault{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1, 3});
    w->ActionRefresh->trigger();
    ASSERT_TRUE(WaitClosed());
    ASSERT_EQ(rec->notes.size(), 1);
    EXPECT_EQ(rec->notes[0], "Connect loss freq plan");
    EXPECT_FALSE(w->PlansNeedReading());
    EXPECT_EQ(device->PlansCopy(), before);
}

TEST_F(PlanDevice, ClosedInTheMiddleOfARefreshTheWindowStopsTheReadAndPutsThePlansBack)
{
    Start(136);
    OpenWindow();
    const TFreqPlanMap before = w->Model().Plans();
    emulator.setWirePace(true);
    const std::size_t mark = emulator.frames().size();
    w->ActionRefresh->trigger();
    ASSERT_TRUE(owner->WaitUntil([&] { return Count(0x04, mark) >= 3; }));
    w->close();
    ASSERT_TRUE(WaitClosed());
    emulator.setWirePace(false);
    const int asked = Count(0x04, mark);
    EXPECT_LT(asked, 32);
    EXPECT_EQ(device->PlansCopy(), before);
    EXPECT_EQ(device->FRequest.Code.load(), 0);
    EXPECT_EQ(device->FRequest.Item, 1);
    // No plan is read any more, pass after pass.
    const unsigned taken = device->RequestsTaken();
    ASSERT_TRUE(owner->WaitUntil([&] { return device->RequestsTaken() >= taken + 5; }));
    EXPECT_EQ(Count(0x04, mark), asked);
}

TEST_F(PlanDevice, ClosedInTheMiddleOfAWriteTheWindowLetsTheWriteEndFirst)
{
    Start(146);
    OpenWindow();
    RemovePoints(1, {0});
    RemovePoints(2, {0});
    RemovePoints(3, {0});
    const TFreqPlanMap edited = w->Model().Plans();
    const std::size_t mark = emulator.frames().size();
    w->ToolButton15->click();
    ASSERT_TRUE(owner->WaitUntil([&] { return Count(0x06, mark) >= 1; }));
    w->close();
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(WaitClosed());
    // Every edit reached the meter, and the device's map is what it holds.
    for (int n : {1, 2, 3})
        EXPECT_EQ(MeterHolds().at(std::uint8_t(n)).Points, edited.at(std::uint8_t(n)).Points) << n;
    EXPECT_EQ(device->PlansCopy(), MeterHolds());
    EXPECT_EQ(ChangedPlans.Count, 0);
    EXPECT_TRUE(rec->notes.isEmpty());
}

// The window as users see it, in both languages: a plan of analogue and
// digital points (QAM and COFDM, one outside every channel) read from the
// meter, and the plan query dialog.
TEST_F(PlanDevice, PicturesOfTheWindowWithAPlanOfAnalogueAndDigitalPoints)
{
    Start(136);
    QTemporaryDir tmp;
    const QString folder = PictureFolder(tmp);
    // The theme the main window takes from the options' first colour.
    RGBToHLS(0xD6D7CE, ThemeHue, ThemeLightness, ThemeSaturation);
    struct ThemeBack {
        ~ThemeBack() { ThemeHue = ThemeLightness = ThemeSaturation = 0; }
    } themeBack;
    const TNotebookFreqPlan010 mixed =
        Plan("Кабель центр", {Point(1794, false, "S5"), Point(3770, false, "21"), Point(3856, true, "22 D", 64, 3, 6875),
                              Point(3898, false, "23"), Point(3984, true, "24 D", 64, 8, 0x5446),
                              Point(4026, false, "25"), Point(4112, true, "26 D", 64, 5, 6900),
                              Point(4880, true, "610", 56, 7, 0x6A55)});
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        Scope::SetLanguage(QString::fromLatin1(lang));
        TFreqPlanServices services = RecordingServices(rec);
        services.TranslateWindow = [](QWidget* window) { TranslateForm(window); };
        services.PaintBackground = [](QWidget* window, QPainter& p) { PaintFormBackground(window, p); };
        w.reset();
        OpenWindow(services);
        profile->plans().setPlan(1, EmulatorPlan(mixed));
        w->ActionRefresh->trigger();
        ASSERT_TRUE(WaitIdle());
        SelectPlan(1);
        w->PlanView->topLevelItem(2)->setSelected(true);
        w->resize(1620, 560);
        w->Splitter1->setSizes({300, 1320});
        QApplication::processEvents();
        EXPECT_EQ(w->Model().Plans().at(1).PointCount, 8);
        EXPECT_EQ(w->PlanView->topLevelItem(7)->text(1), "");
        for (TAction* a : {w->ActionFreqAdd, w->ActionEditFreq, w->ActionFreqRemove, w->ActionPlanRemove,
                           w->ActionRefresh, w->ActionSavePlan})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_FALSE(w->ToolButton15->isEnabled());
        EXPECT_FALSE(w->ToolButton16->isEnabled());
        const QImage image = w->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("plan-manager-%1.png").arg(QLatin1String(lang)))));

        TInQueryFrm query(w.get(), -1, w->Model().ListCaptions(), w->Model().Limit());
        query.PaintBackground = services.PaintBackground;
        query.show();
        QApplication::processEvents();
        EXPECT_TRUE(query.grab().toImage().save(
            QDir(folder).filePath(QStringLiteral("plan-query-%1.png").arg(QLatin1String(lang)))));
    }
}
