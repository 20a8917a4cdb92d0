// The calibration window with the real device thread on the emulator: the
// handlers installed as the "Calibration table" command installs them, the
// three tables read in turn and compared with what the meter holds, reading
// again (also in the middle of a table), garbled answers, a meter that goes
// silent with the port open and comes back, the window closed in the middle
// of a reading, a file loaded during a reading, and the window as users see
// it in both languages.
#include "CalibrFormSupport.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"

#include "device/DeviceFrame.h"
#include "device/RQDeviceInterface.h"
#include "displays/FreqSelScreen.h"
#include "platform/ActionList.h"
#include "platform/plot/PlotWidget.h"
#include "tools/CalibrFiles.h"
#include "EventDeadline.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

using namespace calibrtest;

namespace {

class CalibrDevice : public ::testing::Test {
protected:
    // readConstantMs: how long the device thread waits for an answer that
    // does not come.
    void Start(int readConstantMs = 2000)
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        tables = std::make_unique<emu::TablesResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(readConstantMs));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->actionsEnabled; }));
    }
    void TearDown() override
    {
        w.reset();
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
    }

    // What the "Calibration table" command does up to showing the window.
    void OpenWindow()
    {
        owner->WaitRequestTaken(emu::kEventDeadlineMs);
        ASSERT_EQ(device->FRequest.Code.load(), 0);
        rec = std::make_shared<Recorder>();
        w = std::make_unique<TCalibrFrm>(nullptr, RecordingOptions(rec), device.get());
        w->InstallDeviceHandlers();
        w->show();
    }
    bool WaitReadingDone()
    {
        return owner->WaitUntil([&] { return w->FRequestCode() == 0 && !device->OnNeedRequest; }, 30000);
    }
    bool WaitPoints(int table, std::size_t points)
    {
        return owner->WaitUntil([&] { return w->Model().Tables().curves[std::size_t(table)].size() >= points; });
    }
    // The main window's handlers back in the slots (the end of the command):
    // its standing request is idle here; what it is handed is counted.
    void RestoreOwnerSlots()
    {
        device->OnNeedRequest = [this](TDeviceRequestBlock* b) {
            ++ownerRequests;
            b->Code = drIdle;
        };
        device->OnDataBlock = [this](int, const std::uint8_t*, int, int) { ++ownerBlocks; };
        device->OnJobDone = [this](int) { ++ownerDone; };
    }
    // The curves equal the meter's tables, one point per MHz from 5 to 900.
    static CalibrTables EmulatorTables()
    {
        CalibrTables t;
        for (int k = 0; k < 3; ++k) {
            const std::vector<int8_t> v = emu::TablesResponder::calibrationTable(k);
            for (std::size_t i = 0; i < v.size(); ++i)
                t.curves[std::size_t(k)].push_back(CalibrPoint{double(5 + i), v[i] * 10});
        }
        return t;
    }
    void ExpectMetersTables()
    {
        const CalibrTables expected = EmulatorTables();
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const CalibrCurve& c = w->Model().Tables().curves[k];
            ASSERT_EQ(c.size(), 896u);
            for (std::size_t i = 0; i < c.size(); ++i)
                ASSERT_EQ(c[i], expected.curves[k][i]) << i;
            const plot::Series& s = w->Chart1->chart().series[k];
            ASSERT_EQ(s.points.size(), 896u);
            EXPECT_EQ(s.points.front().x, 5);
            EXPECT_EQ(s.points.back().x, 900);
            EXPECT_DOUBLE_EQ(s.points[100].y, expected.curves[k][100].centiDb / 100.0);
        }
    }
    int CalibrationBlocks() const { return tables->asked().calibrationBlocks; }

    Scope scope;
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::TablesResponder> tables;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::shared_ptr<Recorder> rec;
    std::unique_ptr<TCalibrFrm> w;
    int ownerRequests = 0;
    int ownerBlocks = 0;
    int ownerDone = 0;
};

} // namespace

TEST_F(CalibrDevice, ReadsTheThreeTablesInTurnThenLeavesTheMeterIdle)
{
    Start();
    OpenWindow();
    EXPECT_EQ(device->FTablePos, 5);
    ASSERT_TRUE(WaitReadingDone());
    ExpectMetersTables();
    EXPECT_EQ(w->windowTitle(), "Calibrating characteristic");
    // 23 blocks a table (22 of 40 values, one of 16); the table ends once each.
    EXPECT_EQ(CalibrationBlocks(), 69);
    EXPECT_EQ(device->FRequest.Code.load(), 0);
    // The reading's statuses went to the main window, which kept its handler.
    EXPECT_TRUE(owner->statuses.contains("Scanning of the table of a calibration (2) OK"));
    // The device thread idles: no table is asked for any more.
    const QString stop = TranslateText("Stop");
    ASSERT_TRUE(owner->WaitUntil([&] { return !owner->statuses.isEmpty() && owner->statuses.last() == stop; }));
    EXPECT_EQ(CalibrationBlocks(), 69);

    // "Read from device" replaces the curves, from 5 MHz again.
    w->ActionRefresh->trigger();
    EXPECT_EQ(w->FRequestCode(), 16);
    EXPECT_TRUE(w->Model().Tables().curves[0].empty());
    EXPECT_TRUE(w->Chart1->chart().series[0].points.empty());
    ASSERT_TRUE(WaitReadingDone());
    ExpectMetersTables();
    EXPECT_EQ(CalibrationBlocks(), 138);
}

TEST_F(CalibrDevice, ReadingAgainInTheMiddleOfATableStartsOverAt5MHz)
{
    Start();
    OpenWindow();
    ASSERT_TRUE(WaitPoints(1, 200));
    w->ActionRefresh->trigger();
    EXPECT_TRUE(w->Model().Tables().curves[1].empty());
    ASSERT_TRUE(WaitReadingDone());
    // Nothing of the first reading is left, table 0 starts at 5 MHz.
    ExpectMetersTables();
}

TEST_F(CalibrDevice, GarbledAndShortAnswersAreAskedForAgain)
{
    Start();
    OpenWindow();
    ASSERT_TRUE(WaitPoints(0, 120));
    emulator.setFault(dcCalibration, emu::Fault{emu::FaultKind::BadCheck, 0, 0, 0xFFFF, 2});
    ASSERT_TRUE(WaitPoints(1, 120));
    emulator.setFault(dcCalibration, emu::Fault{emu::FaultKind::CutData, 10, 0, 0xFFFF, 1});
    ASSERT_TRUE(WaitPoints(2, 120));
    emulator.setFault(dcCalibration, emu::Fault{emu::FaultKind::GarbageBefore, 3, 0, 0xFFFF, 1});
    ASSERT_TRUE(WaitReadingDone());
    // No block twice, none missing.
    ExpectMetersTables();
    EXPECT_GT(CalibrationBlocks(), 69);
}

TEST_F(CalibrDevice, AMeterThatGoesSilentAndComesBackCompletesTheTables)
{
    Start(400);
    OpenWindow();
    ASSERT_TRUE(WaitPoints(1, 80));
    const int lost = owner->linkLost;
    emulator.setFault(dcCalibration, emu::Fault{emu::FaultKind::NoAnswer, 0, 0, 0xFFFF, -1});
    // The device thread reports the loss of contact to the main window.
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->linkLost > lost; }));
    const std::size_t got = w->Model().Tables().curves[1].size();
    EXPECT_LT(got, 896u);
    EXPECT_EQ(w->FRequestCode(), 17);
    EXPECT_EQ(w->Model().Tables().curves[0].size(), 896u);
    EXPECT_TRUE(w->Model().Tables().curves[2].empty());
    // The window stays usable meanwhile.
    w->LeftFreqChanger->setEditText("100");
    w->RightFreqChanger->setEditText("300");
    EXPECT_TRUE(w->ApplyRange(w->RightFreqChanger, true));

    emulator.clearFaults();
    ASSERT_TRUE(WaitReadingDone());
    ExpectMetersTables();
}

TEST_F(CalibrDevice, ClosingTheWindowInTheMiddleOfAReading)
{
    Start();
    OpenWindow();
    ASSERT_TRUE(WaitPoints(0, 80));
    // The user closes the window; the command frees it and puts the main
    // window's handlers back, without the event loop in between.
    w->close();
    w.reset();
    EXPECT_FALSE(device->OnNeedRequest);
    EXPECT_FALSE(device->OnDataBlock);
    EXPECT_FALSE(device->OnJobDone);
    RestoreOwnerSlots();
    // The device thread goes on with the main window's idle request.
    ASSERT_TRUE(owner->WaitUntil([&] { return ownerRequests >= 2; }));
    const int blocks = CalibrationBlocks();
    ASSERT_TRUE(owner->WaitUntil([&] { return ownerRequests >= 6; }));
    EXPECT_EQ(CalibrationBlocks(), blocks);
    EXPECT_EQ(device->FRequest.Code.load(), 0);
    EXPECT_LE(ownerBlocks, 1); // at most the block that was on its way

    // The next calibration command reads whole tables from 5 MHz.
    OpenWindow();
    ASSERT_TRUE(WaitReadingDone());
    ExpectMetersTables();
}

TEST_F(CalibrDevice, ATableLoadedFromAFileEndsAReading)
{
    Start();
    QTemporaryDir tmp;
    CalibrTables file;
    for (int k = 0; k < 3; ++k)
        for (int f = 5; f <= 900; f += 5)
            file.curves[std::size_t(k)].push_back(CalibrPoint{double(f), (f % 30) * 10 - 100 * k});
    CalibrFileContext ctx;
    ctx.title = ApplicationTitle;
    ctx.now = QDateTime::currentDateTime();
    const QString path = tmp.filePath("stored.txt");
    ASSERT_TRUE(testsupport::writeFile(path, CalibrFiles::BuildText(file, ctx)));

    OpenWindow();
    ASSERT_TRUE(WaitPoints(0, 80));
    ASSERT_TRUE(w->LoadTable(path));
    EXPECT_EQ(w->Model().Tables(), file);
    ASSERT_TRUE(WaitReadingDone());
    const int blocks = CalibrationBlocks();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->statuses.last() == TranslateText("Stop"); }));
    EXPECT_EQ(CalibrationBlocks(), blocks);
    // Nothing of the meter's reading was added to the file's curves.
    EXPECT_EQ(w->Model().Tables(), file);
    EXPECT_EQ(w->windowTitle(), "Calibration characteristic - stored.txt");

    // Reading again gives the meter's tables alone.
    w->ActionRefresh->trigger();
    ASSERT_TRUE(WaitReadingDone());
    ExpectMetersTables();
}

TEST_F(CalibrDevice, TheWindowWithTheMetersTablesInBothLanguages)
{
    Start();
    QTemporaryDir tmp;
    const QString dir = PictureFolder(tmp);
    struct Case {
        const char* lang;
        const char* title;
        const char* fmin;
        const char* refresh;
        const char* legend;
        const char* left;
    } const cases[] = {
        {"ru", "Калибровочная характеристика", "Fmin, МГц:", "Прочитать из прибора", "20 дБ", "5,000 МГц"},
        {"en", "Calibration characteristic", "Fmin, MHz:", "Read from device", "20 dB", "5.000 MHz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Scope::SetLanguage(QString::fromLatin1(c.lang));
        QLocale::setDefault(QLocale(QString::fromLatin1(c.lang) == u"ru" ? "ru_RU" : "en_US"));
        OpenWindow();
        w->resize(900, 560);
        ASSERT_TRUE(WaitReadingDone());
        ExpectMetersTables();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(w->Label3->text(), QString::fromUtf8(c.fmin));
        EXPECT_EQ(w->ActionRefresh->text(), QString::fromUtf8(c.refresh));
        EXPECT_EQ(w->ActionRefresh->toolTip(), QString::fromUtf8(c.refresh));
        EXPECT_EQ(w->Chart1->chart().series[1].title, QString::fromUtf8(c.legend));
        EXPECT_EQ(w->LeftFreqChanger->currentText(), QString::fromUtf8(c.left));
        QApplication::processEvents();
        // Every label and box shows its whole text.
        for (QLabel* l : {w->Label3, w->Label2, w->Label1})
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
        for (QComboBox* b : {w->LeftFreqChanger, w->RightFreqChanger})
            EXPECT_GE(b->lineEdit()->width(), b->lineEdit()->fontMetrics().horizontalAdvance(b->currentText()));
        for (TAction* a : {w->ActionLoadFromFile, w->ActionSaveAsData, w->ActionPreview, w->ActionRefresh})
            EXPECT_TRUE(w->ToolBar1->widgetForAction(a)->isVisible()) << a->objectName().toStdString();

        // The read-out over the chart, as the mouse shows it.
        const plot::PlotLayout l = w->Chart1->currentLayout();
        const QPointF at = l.toPixel(300, 1.5);
        QMouseEvent move(QEvent::MouseMove, at, w->Chart1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w->Chart1, &move);
        EXPECT_TRUE(w->FreqLabel->text().endsWith(QString::fromUtf8(c.lang) == QStringLiteral("ru") ? "дБ" : "dB"));
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QString("CalibrFrm-%1.png").arg(c.lang))));

        // A narrower view: 100 .. 400 MHz, the level axis at 6 dB.
        w->LeftFreqChanger->setEditText("100");
        w->RightFreqChanger->setEditText("400");
        ASSERT_TRUE(w->ApplyRange(w->RightFreqChanger, true));
        w->DBComboBox->setCurrentIndex(1);
        emit w->DBComboBox->activated(1);
        EXPECT_EQ(w->Chart1->chart().bottomAxis.min, 100);
        EXPECT_EQ(w->Chart1->chart().leftAxis.max, 6);
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QString("CalibrFrm-narrow-%1.png").arg(c.lang))));
        w.reset();
        RestoreOwnerSlots();
    }
}
