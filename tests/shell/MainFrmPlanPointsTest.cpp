// Points of the meter's plans edited through the main window's "Channel
// plans" command against the emulator (offscreen), with the real point
// dialog and replace question: an analogue channel and a digital point are
// added, one point is edited, three rows are copied into another plan where
// one of their channels already is, and the changes are applied; the meter
// then holds exactly the rows the window showed, in order.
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
#include "plans/AddFForm.h"
#include "plans/FreqPlans.h"
#include "plans/PastChan.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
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

// A row as the meter stores its point: the packed frequency and the name.
struct StoredPoint {
    int freq = 0;
    QByteArray name;
    bool operator==(const StoredPoint&) const = default;
};
void PrintTo(const StoredPoint& p, std::ostream* os)
{
    *os << "{" << p.freq << " " << p.name.toStdString() << "}";
}

std::vector<StoredPoint> RowsOf(const QTreeWidget* view)
{
    std::vector<StoredPoint> out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = view->topLevelItem(i);
        const int index = int(std::lround(r->text(3).toDouble() * 8));
        const int packed = (index / 8) | ((index % 8) << 10) | (r->text(4) == "D" ? 0x8000 : 0);
        out.push_back({packed, r->text(2).toLatin1()});
    }
    return out;
}

std::vector<StoredPoint> MeterPlan(const emu::ProfileResponder& profile, int slot)
{
    std::vector<StoredPoint> out;
    if (const auto plan = const_cast<emu::ProfileResponder&>(profile).plans().plan(slot))
        for (const emu::PlanPoint& p : plan->points)
            out.push_back({int(p.freq), p.name});
    return out;
}

class MainWindowPlanPoints : public shelltest::WorkFolderTest {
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
        LastModulationIndex = -1;
    }
    void TearDown() override
    {
        w.reset();
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        ChannalBuffer.Clear();
        shelltest::WorkFolderTest::TearDown();
    }
    void Open()
    {
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(120));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        ASSERT_TRUE(PumpedWait([&] { return !w->TypePanel->text().isEmpty(); }, emu::kEventDeadlineMs));
        ASSERT_TRUE(PumpedWait([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); },
                               emu::kEventDeadlineMs));
    }
    static void SelectPlan(TFreqPlanEditor& e, int row)
    {
        e.PlanListView->clearSelection();
        e.PlanListView->topLevelItem(row)->setSelected(true);
    }
    // Adds a point through the dialog, as the script fills it.
    static void AddPoint(TFreqPlanEditor& e, std::function<void(TAddFreqForm&)> fill)
    {
        e.PlanView->clearSelection();
        WhenShown<TAddFreqForm>([fill](TAddFreqForm& d) {
            fill(d);
            d.Button1->click();
        });
        e.ActionFreqAdd->trigger();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    QStringList messages;
    QStringList errors;
    std::function<void(QWidget*, const QString&)> savedInfo;
    std::function<void(QWidget*, const QString&)> savedError;
};

} // namespace

TEST_F(MainWindowPlanPoints, AddedEditedAndPastedPointsReachTheMeterInFrequencyOrder)
{
    Open();
    const std::vector<StoredPoint> before2 = MeterPlan(*profile, 2);
    ASSERT_FALSE(before2.empty());
    std::vector<StoredPoint> shown1;
    std::vector<StoredPoint> shown2;
    QString analogFreq;
    QString digitalFreq;
    QStringList question;
    bool idle = false;
    WhenShown<TFreqPlanEditor>([&](TFreqPlanEditor& e) {
        SelectPlan(e, 0);
        const int count1 = e.PlanView->topLevelItemCount();
        // The first channel plan 1 has no point on, analogue, as proposed.
        AddPoint(e, [&](TAddFreqForm& d) { analogFreq = d.FreqEdit->text(); });
        ASSERT_EQ(e.PlanView->topLevelItemCount(), count1 + 1);
        // The next free one, digital (moved to the channel's middle), QAM 64.
        AddPoint(e, [&](TAddFreqForm& d) {
            d.TypeComboBox->setCurrentIndex(1);
            d.TypeComboBoxClick(true);
            d.TypeComboBoxChange();
            d.ModulationCombo->setCurrentIndex(3);
            d.ModulationComboClick(true);
            d.SymbolRateEdit->setText("6900");
            digitalFreq = d.FreqEdit->text();
        });
        ASSERT_EQ(e.PlanView->topLevelItemCount(), count1 + 2);
        // The analogue point renamed.
        const QList<QTreeWidgetItem*> found = e.PlanView->findItems(analogFreq, Qt::MatchExactly, 3);
        ASSERT_EQ(found.size(), 1);
        e.PlanView->clearSelection();
        found.front()->setSelected(true);
        WhenShown<TAddFreqForm>([](TAddFreqForm& d) {
            d.NaimenEdit->setText("EDIT1");
            d.Button1->click();
        });
        e.ActionEditFreq->trigger();
        // The three lowest rows into plan 2, which has the digital point's channel.
        e.PlanView->clearSelection();
        for (int i = 0; i < 3; ++i)
            e.PlanView->topLevelItem(i)->setSelected(true);
        e.ActionCopyChannels->trigger();
        shown1 = RowsOf(e.PlanView);
        SelectPlan(e, 1);
        WhenShown<TReplaceChan>([&](TReplaceChan& r) {
            question << r.View->topLevelItem(0)->text(0) << r.View->topLevelItem(1)->text(0)
                     << r.View->topLevelItem(1)->text(3);
            r.Button1->click();
        });
        e.ActionPasteChannel->trigger();
        shown2 = RowsOf(e.PlanView);
        e.ToolButton15->click();
        idle = PumpedWait([&] { return e.Model().DeviceIdle() && !e.Model().Busy(); }, emu::kEventDeadlineMs);
        e.reject();
    });
    w->ActionChangePlans->Execute();
    ASSERT_TRUE(idle);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(question, (QStringList{"Old channel", "New channel", digitalFreq}));
    // Plan 1: its points, the two new ones, the edit.
    EXPECT_EQ(MeterPlan(*profile, 1), shown1);
    ASSERT_GE(shown1.size(), 3u);
    EXPECT_EQ(shown1[0].name, "EDIT1");
    EXPECT_EQ(shown1[0].freq, int(std::lround(analogFreq.toDouble() * 8)) / 8 |
                                  (int(std::lround(analogFreq.toDouble() * 8)) % 8) << 10);
    // Plan 2: two rows more, one replaced, in frequency order.
    EXPECT_EQ(MeterPlan(*profile, 2), shown2);
    EXPECT_EQ(shown2.size(), before2.size() + 2);
    const auto eighths = [](int packed) { return (packed & 0x3FF) * 8 + ((packed >> 10) & 0x1F); };
    for (std::size_t i = 1; i < shown2.size(); ++i)
        EXPECT_LT(eighths(shown2[i - 1].freq), eighths(shown2[i].freq)) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::find(shown2.begin(), shown2.end(), shown1[std::size_t(i)]), shown2.end()) << i;
    // The meter's TV system point of plan 2 that was replaced is gone.
    const std::optional<emu::Plan> meter2 = profile->plans().plan(2);
    ASSERT_TRUE(meter2);
    const int digitalIndex = int(std::lround(digitalFreq.toDouble() * 8));
    int onDigitalChannel = 0;
    for (const emu::PlanPoint& p : meter2->points) {
        onDigitalChannel += std::abs(eighths(p.freq) - digitalIndex) < 32;
    }
    EXPECT_EQ(onDigitalChannel, 1);
}
