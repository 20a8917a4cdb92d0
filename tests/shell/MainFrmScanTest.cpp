// The main window with its device thread scanning the emulator: the
// identification sequence, a single and a continuous scan in each scan mode
// with the displays compared against what the emulator sent, Stop, and a loss
// of contact in the middle of a sweep with the recovery.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "shell/ShellTestSupport.h"
#include "common/StatusPaints.h"
#include "common/TestSupport.h"
#include "platform/AnsiCodec.h"
#include "EventDeadline.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

Timing shortTiming()
{
    return emu::FastTiming(2000);
}

class MainWindowScan : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
    }
    void TearDown() override
    {
        w.reset();
        shelltest::WorkFolderTest::TearDown();
    }
    void Open(int scanMode, int atten = 0, const Timing& timing = shortTiming())
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=%2\r\nAttenuation=%3\r\n")
                     .arg(emulator.stablePath())
                     .arg(scanMode)
                     .arg(atten));
        TForm1::Parts parts;
        parts.makeDevice = [timing] { return new TRQDeviceInterface(timing); };
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        // Identified, the device state read (its TV system loaded), and
        // the identification sequence handed out.
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FDevice->FCurrentPlan.load() >= 0; }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }

    // Stops and waits until the thread idles. Stop is pressed until it
    // takes: it is not available in the moment between two requests.
    void StopAndWaitIdle()
    {
        ASSERT_TRUE(waitUntil(shelltest::StopPressed(*w)));
        ASSERT_EQ(w->FStandingRequest, 0);
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0 && w->MsgPan->text() == " Stop"; }));
    }
    // The spectrum display holds, for every index, the emulator's level less
    // 10 x attenuation (dBuV).
    ::testing::AssertionResult SpectrumMatches(int atten)
    {
        const int att = atten / 20;
        for (int k = 40; k <= 7200; ++k) {
            const int want = scan->spectrumAt(k, att) - 10 * atten;
            if (w->FGraphDisplay->FData.FSpectrum[std::size_t(k - 40)] != want)
                return ::testing::AssertionFailure() << "index " << k;
        }
        return ::testing::AssertionSuccess();
    }
    // The ratios the display shows for what the meter sent.
    static int Ratio(uint16_t carrier, uint16_t other)
    {
        return other == emu::kNotMeasured ? 0xFFFF : carrier - other;
    }
    // The diagram's columns are the points of the plan the scan asked for
    // (the meter's current plan), each with the levels the meter sent.
    ::testing::AssertionResult ChannelsMatch()
    {
        const int plan = scan->asked().lastPlanByte;
        if (plan != 2)
            return ::testing::AssertionFailure() << "plan " << plan << " was asked, not the meter's plan 2";
        const auto points = scan->pointsOf(plan);
        const auto sent = scan->planLevels(plan, false);
        if (ChanalsDisplay->FColumnCount() != int(points.size()))
            return ::testing::AssertionFailure() << ChanalsDisplay->FColumnCount() << " columns for "
                                                 << points.size() << " points";
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const TFreqAndChann& c = ChanalsDisplay->Column(int(i));
            const auto& l = sent[i];
            if (c.FreqIndex != points[i].freqIndex || c.Level != l[0] || c.CNRatio != Ratio(l[0], l[1]) ||
                c.VARatio != Ratio(l[0], l[2]))
                return ::testing::AssertionFailure() << "column " << i;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const auto& f : emulator.frames())
            out.push_back(f.command);
        return out;
    }
    void ClearDisplays()
    {
        w->FGraphDisplay->FData.FSpectrum.fill(-1);
        for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i)
            ChanalsDisplay->Column(i).Level = -1;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
};

TEST_F(MainWindowScan, IdentificationSequenceThenTheSerialNumbersAndTheContinuousCycle)
{
    Open(0);
    // The program starts scanning continuously: the first end of a step
    // reads the serial numbers, as a request of the device thread.
    ASSERT_TRUE(waitUntil([&] { return !w->SerialN->text().isEmpty(); }));
    EXPECT_TRUE(w->SerialN->text().startsWith("Serial number: "));
    EXPECT_TRUE(w->SerialN->text().contains('/'));
    // Channel levels, marker levels, spectrum, and round again.
    ClearDisplays();
    emulator.clearRecords();
    ASSERT_TRUE(waitUntil([&] {
        const auto c = Commands();
        return std::count(c.begin(), c.end(), uint8_t(dcChannelLevels)) >= 2 &&
               std::count(c.begin(), c.end(), uint8_t(dcSpectrum)) >= 56;
    }));
    StopAndWaitIdle();
    EXPECT_TRUE(SpectrumMatches(0));
    EXPECT_TRUE(ChannelsMatch());
}

TEST_F(MainWindowScan, ContinuousScanInEachModeFillsTheDisplaysItScans)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Open(mode, 20);
        StopAndWaitIdle();
        ClearDisplays();
        emulator.clearRecords();
        w->ActionRepScan->Execute();
        ASSERT_TRUE(w->SpeedButton1->isChecked());
        const int first = mode == 2 ? dcSpectrum : dcChannelLevels;
        ASSERT_TRUE(waitUntil([&] {
            const auto c = Commands();
            const bool spectrum = mode == 1 || std::count(c.begin(), c.end(), uint8_t(dcSpectrum)) >= 57;
            const bool levels = mode == 2 || std::count(c.begin(), c.end(), uint8_t(dcChannelLevels)) >= 2;
            return spectrum && levels;
        }));
        const auto c = Commands();
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.front(), first);
        StopAndWaitIdle();
        if (mode != 1) {
            EXPECT_TRUE(SpectrumMatches(20));
        } else {
            EXPECT_EQ(std::count(c.begin(), c.end(), uint8_t(dcSpectrum)), 0);
        }
        if (mode != 2) {
            EXPECT_TRUE(ChannelsMatch());
        } else {
            EXPECT_EQ(std::count(c.begin(), c.end(), uint8_t(dcChannelLevels)), 0);
        }
        w.reset();
    }
}

// With the meter idle, a command that waits for the idle request taken (the
// opening of a file, a loan of the instrument) does not wait out the
// thread's idle pause: here five seconds, longer than the wait's own three.
TEST_F(MainWindowScan, WaitingForTheIdleRequestEndsTheThreadsIdlePause)
{
    Timing t = shortTiming();
    t.idleSleepMs = 5000;
    Open(2, 0, t);
    StopAndWaitIdle();
    const unsigned taken = w->FDevice->RequestsTaken();
    w->WaitRequestTaken(3000);
    EXPECT_NE(w->FDevice->RequestsTaken(), taken);
    EXPECT_EQ(w->FDevice->FRequest.Code.load(), drIdle);
}

// A sweep hands a status for every block. The status bar paints them from
// the event loop in their order, never inside the device thread's call, and
// the last status of the job (the idle "Stop") is painted at its end. The
// meter answers at the pace of the line, as in the field: a sweep of the
// emulator at full speed can end within one paint interval, and then the
// bar rightly paints nothing (its last text is the one it shows already).
TEST_F(MainWindowScan, StatusTextsArePaintedInOrderOutsideTheDeviceThreadsCallsAndTheLastAtTheEnd)
{
    Open(2);
    StopAndWaitIdle();
    emulator.setWirePace(true);
    testsupport::StatusPaints paints(w->MsgPan);
    const auto handler = w->FDevice->OnStatusChanged;
    w->FDevice->OnStatusChanged = [&paints, handler](TDeviceStatus* s) {
        paints.given << u' ' + s->Text;
        paints.inCall = true;
        handler(s);
        paints.inCall = false;
    };
    w->ActionScan->Execute();
    ASSERT_TRUE(waitUntil([&] {
        return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0 && paints.given.size() > 56 &&
               paints.given.last() == " Stop";
    }));
    ASSERT_TRUE(waitUntil([&] { return paints.lastIsShown(); })) << paints.painted.join('|').toStdString();
    EXPECT_EQ(paints.paintsInCall, 0);
    EXPECT_EQ(paints.outOfOrder, 0) << paints.painted.join('|').toStdString();
    EXPECT_EQ(paints.given.filter(" Scanning ").size(), 56);
    EXPECT_FALSE(paints.painted.filter(" Scanning ").isEmpty()) << paints.painted.join('|').toStdString();
    w->FDevice->OnStatusChanged = handler;
}

TEST_F(MainWindowScan, SingleScanInEachModeStopsAfterItsPass)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Open(mode);
        StopAndWaitIdle();
        ClearDisplays();
        emulator.clearRecords();
        w->ActionScan->Execute();
        EXPECT_FALSE(w->SpeedButton1->isChecked());
        ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
        // Nothing is sent after the pass.
        testsupport::WatchFor(50);
        const auto c = Commands();
        const long spectra = std::count(c.begin(), c.end(), uint8_t(dcSpectrum));
        const long levels = std::count(c.begin(), c.end(), uint8_t(dcChannelLevels));
        // Mode 0: the spectrum, then the channel levels; 1: the levels; 2: the spectrum.
        EXPECT_EQ(spectra, mode == 1 ? 0 : 56);
        EXPECT_EQ(levels, mode == 2 ? 0 : 1);
        if (mode == 0) {
            ASSERT_EQ(c.size(), 57u);
            EXPECT_EQ(c.back(), dcChannelLevels);
        }
        if (mode != 1) {
            EXPECT_TRUE(SpectrumMatches(0));
        }
        w.reset();
    }
}

TEST_F(MainWindowScan, LossOfContactInTheMiddleOfASweepAndRecovery)
{
    Open(2);
    StopAndWaitIdle();
    emulator.clearRecords();
    w->ActionRepScan->Execute();
    ASSERT_TRUE(waitUntil([&] { return Commands().size() >= 10; }));
    emulator.hangUp();
    ASSERT_TRUE(waitUntil([&] { return w->TypePanel->text().isEmpty(); }));
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
    // Scanning again after the recovery fills the whole spectrum.
    ClearDisplays();
    emulator.clearRecords();
    w->ActionRepScan->Execute();
    ASSERT_TRUE(waitUntil([&] {
        const auto c = Commands();
        return std::count(c.begin(), c.end(), uint8_t(dcSpectrum)) >= 57;
    }));
    StopAndWaitIdle();
    EXPECT_TRUE(SpectrumMatches(0));
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath("MainWindowScan.png"));
}

// The adapter pulled out while the main window idles: the loss is told at
// once, the meter is identified again when it is plugged in, and the first
// scan asked for afterwards scans (it is not the one that finds the port
// gone, which a loss would stop).
TEST_F(MainWindowScan, ACablePulledAndPluggedInAgainWhileIdleScansWhenAsked)
{
    Open(2);
    StopAndWaitIdle();
    emulator.hangUp();
    // The loss is told while nothing is asked.
    ASSERT_TRUE(waitUntil([&] { return w->TypePanel->text().isEmpty(); }));
    EXPECT_FALSE(w->MeterIdentified());
    ASSERT_TRUE(emulator.reopen());
    ASSERT_TRUE(waitUntil([&] { return w->MeterIdentified() && w->ActionChangePlans->isEnabled(); }));
    // The meter waits for the user; one press scans.
    EXPECT_EQ(w->FStandingRequest, 0);
    emulator.clearRecords();
    w->ActionRepScan->Execute();
    ASSERT_TRUE(waitUntil([&] {
        const auto c = Commands();
        return std::count(c.begin(), c.end(), uint8_t(dcSpectrum)) >= 57;
    })) << w->MsgPan->text().toStdString();
    StopAndWaitIdle();
}

TEST_F(MainWindowScan, ChannelScanFillsTheRatiosTheLevelsLeftOpen)
{
    Open(1);
    StopAndWaitIdle();
    auto channels = scan->channels();
    for (auto& c : channels)
        c.noiseMissing = true;
    scan->setChannels(channels);
    const int plan = w->FDevice->FCurrentPlan;
    ASSERT_EQ(plan, 2);
    w->ActionScan->Execute();
    ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
    ASSERT_TRUE(w->FDevice->FLevelsMissing);
    EXPECT_EQ(ChanalsDisplay->Column(3).CNRatio, 0xFFFF);
    emulator.clearRecords();
    w->StartChannelScan();
    EXPECT_FALSE(w->FChannelScanBusy);
    const auto c = Commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), uint8_t(dcChannelScan)), ChanalsDisplay->FColumnCount());
    const auto sent = scan->planLevels(plan, true);
    ASSERT_EQ(int(sent.size()), ChanalsDisplay->FColumnCount());
    for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i) {
        const auto& l = sent[std::size_t(i)];
        ASSERT_NE(l[1], emu::kNotMeasured) << i;
        ASSERT_EQ(ChanalsDisplay->Column(i).CNRatio, l[0] - l[1]) << i;
        ASSERT_EQ(ChanalsDisplay->Column(i).Level, l[0]) << i;
        ASSERT_EQ(ChanalsDisplay->Column(i).VARatio, Ratio(l[0], l[2])) << i;
    }
}

TEST_F(MainWindowScan, ChannelScanWhoseAnswersStopEndsWithoutTheLongWait)
{
    Open(1);
    StopAndWaitIdle();
    w->FDevice->FLevelsMissing = true;
    emulator.setFault(dcChannelScan, {emu::FaultKind::NoAnswer, 0, 0, 0, -1});
    emulator.clearRecords();
    w->StartChannelScan();
    EXPECT_FALSE(w->FChannelScanBusy);
    // The silent answer ends the scan at once: one channel-scan request,
    // not the three-minute wait for answers that never come.
    const auto c = Commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), uint8_t(dcChannelScan)), 1);
}

TEST_F(MainWindowScan, ScanWithoutALiveLinkRebuildsTheLinkAndScansOnceTheMeterIsIdentified)
{
    Open(0);
    StopAndWaitIdle();
    LinkAlive = false;
    emulator.clearRecords();
    ClearDisplays();
    ASSERT_TRUE(w->ActionScan->Execute());
    // The link is rebuilt and the one scan asked for stands meanwhile.
    EXPECT_FALSE(w->MeterIdentified());
    EXPECT_EQ(w->FStandingRequest, drSpectrum);
    // Once the meter is identified again that scan runs without a second
    // press: the spectrum, then the channel levels, then idle.
    ASSERT_TRUE(waitUntil([&] {
        const auto c = Commands();
        return std::count(c.begin(), c.end(), uint8_t(dcChannelLevels)) >= 1;
    }));
    ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
    const auto c = Commands();
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.front(), uint8_t(dcModuleData));
    EXPECT_GE(std::count(c.begin(), c.end(), uint8_t(dcBaseModuleData)), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), uint8_t(dcSpectrum)), 56);
    EXPECT_TRUE(w->MeterIdentified());
    EXPECT_TRUE(SpectrumMatches(0));
}

} // namespace

// A measurement saved after a scan against the emulator opens in a fresh
// window without an instrument with the levels as they were measured.
TEST_F(MainWindowScan, MeasurementFileSavedAfterAScanOpensAsScanned)
{
    QStringList errors;
    const auto savedError = TForm1::ShowErrorMessage;
    const auto savedChoose = TForm1::ChooseFile;
    const auto savedTable = TForm1::ChooseTvTable;
    TForm1::ShowErrorMessage = [&errors](QWidget*, const QString& t) { errors << t; };
    const QString file = tmp.path() + "/scan.RQ";
    TForm1::ChooseFile = [file](QWidget*, const TForm1::FileRequest&) {
        return std::optional<TForm1::FileChoice>(TForm1::FileChoice{file, "*.rq"});
    };
    TForm1::ChooseTvTable = [](QWidget*, const QStringList&, const QList<int>&) { return std::optional<int>(0); };

    Open(0, 20);
    ClearDisplays();
    emulator.clearRecords();
    ASSERT_TRUE(waitUntil([&] {
        const auto c = Commands();
        return std::count(c.begin(), c.end(), uint8_t(dcChannelLevels)) >= 2 &&
               std::count(c.begin(), c.end(), uint8_t(dcSpectrum)) >= 57;
    }));
    StopAndWaitIdle();
    ASSERT_TRUE(SpectrumMatches(20));
    const auto spectrum = w->FGraphDisplay->FData.FSpectrum;
    std::vector<int> levels;
    for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i)
        levels.push_back(ChanalsDisplay->Column(i).Level);
    ASSERT_TRUE(w->ActionSaveAs->Execute());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    w.reset();
    LinkAlive = false;

    TForm1::Parts parts;
    parts.deviceThread = false;
    w = std::make_unique<TForm1>(nullptr, parts);
    w->ActionOpenFile->Execute();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(w->FGraphDisplay->FData.FSpectrum, spectrum);
    std::vector<int> opened;
    for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i)
        opened.push_back(ChanalsDisplay->Column(i).Level);
    EXPECT_EQ(opened, levels);
    EXPECT_EQ(w->GetAttenuation(), 20);
    EXPECT_EQ(w->FGraphDisplay->DataAtten(), 20);

    TForm1::ShowErrorMessage = savedError;
    TForm1::ChooseFile = savedChoose;
    TForm1::ChooseTvTable = savedTable;
}

// Markers placed on the graph are read by the marker-level request of the
// continuous scan and their levels appear in the markers window.
TEST_F(MainWindowScan, MarkerLevelsOfTheContinuousScanReachTheMarkersWindow)
{
    Open(1); // channel levels and marker levels in turn
    StopAndWaitIdle();
    TGraphDisplay* g = w->FGraphDisplay;
    g->AddLabel(1000, 0);
    g->AddLabel(3777, 0);
    ASSERT_EQ(g->FLabels.Count(), 2);
    emulator.clearRecords();
    w->ActionRepScan->Execute();
    ASSERT_TRUE(waitUntil([&] {
        return g->FLabels.At(0).measuredDbuV.has_value() && g->FLabels.At(1).measuredDbuV.has_value();
    }));
    StopAndWaitIdle();
    for (int row = 0; row < 2; ++row) {
        const Marker& m = g->FLabels.At(row);
        EXPECT_EQ(*m.measuredDbuV, scan->spectrumAt(m.freqIndex, 0)) << m.freqIndex;
        EXPECT_EQ(g->LabelLevel(m), *m.measuredDbuV);
    }
    // The markers window lists them with their levels.
    TLabelsForm* form = w->LabelsForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Labels->topLevelItemCount(), 2);
    const QString level = form->Labels->topLevelItem(0)->text(2);
    EXPECT_FALSE(level.isEmpty());
}

namespace {

// The rows of an export: the fields of every line that begins with a number
// after the header, split at `sep`.
std::vector<QStringList> exportRows(const QString& text, const QRegularExpression& sep, int firstFields)
{
    std::vector<QStringList> rows;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        QStringList f = line.split(sep);
        for (QString& s : f)
            s = s.trimmed();
        f.removeAll(QString());
        if (f.size() >= firstFields && !f[0].isEmpty() && (f[0][0].isDigit()))
            rows.push_back(f);
    }
    return rows;
}

// Tenths of a decimal text with either separator ("-12.5" -> -125).
int tenths(QString s)
{
    s.replace(u',', u'.');
    return int(std::lround(s.toDouble() * 10));
}

// FreqIndex of a frequency text in MHz.
int eighths(QString s)
{
    s.replace(u',', u'.');
    return int(std::lround(s.toDouble() * 8));
}

QString utf16(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

} // namespace

// A scan against the emulator through the main window, then every export of
// both displays, read back: the levels are those the emulator sent.
TEST_F(MainWindowScan, ExportsOfBothDisplaysHoldTheLevelsTheEmulatorSent)
{
    QStringList errors;
    const auto savedError = TForm1::ShowErrorMessage;
    const auto savedChoose = TForm1::ChooseFile;
    std::optional<TForm1::FileChoice> next;
    TForm1::ShowErrorMessage = [&errors](QWidget*, const QString& t) { errors << t; };
    TForm1::ChooseFile = [&next](QWidget*, const TForm1::FileRequest&) { return next; };

    Open(0, 20);
    StopAndWaitIdle();
    emulator.clearRecords();
    w->ActionScan->Execute();
    ASSERT_TRUE(waitUntil([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; }));
    ASSERT_TRUE(SpectrumMatches(20));
    ASSERT_TRUE(ChannelsMatch());
    // A narrower window: the exports hold its points.
    w->LeftFreqChanger->setEditText("100");
    w->RightFreqChanger->setEditText("300");
    w->ApplyBand(nullptr);
    const int fmin = w->FGraphDisplay->FData.FFreqMin, fmax = w->FGraphDisplay->FData.FFreqMax;
    ASSERT_LT(fmin, fmax);
    const int plan = scan->asked().lastPlanByte;
    const auto points = scan->pointsOf(plan);
    const auto sent = scan->planLevels(plan, false);

    for (int unit : {0, 2}) {
        SCOPED_TRACE(unit);
        w->dB->setCurrentIndex(unit);
        w->dBChange();
        const int offset = unit == 2 ? 1088 : 0;
        for (const char* mask : {"*.txt", "*.csv", "*.bmp"}) {
            SCOPED_TRACE(mask);
            const QString ext = QString::fromLatin1(mask + 1);
            const QString spectrumFile = tmp.path() + "/spectrum" + QString::number(unit) + ext;
            const QString diagramFile = tmp.path() + "/diagram" + QString::number(unit) + ext;
            next = TForm1::FileChoice{spectrumFile, QString::fromLatin1(mask)};
            w->FGraphDisplay->ActionSaveAs->trigger();
            next = TForm1::FileChoice{diagramFile, QString::fromLatin1(mask)};
            w->ChanSaveAsExecute();
            ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
            const QByteArray sp = testsupport::readFile(spectrumFile), ch = testsupport::readFile(diagramFile);
            ASSERT_FALSE(sp.isEmpty());
            ASSERT_FALSE(ch.isEmpty());
            if (ext == ".bmp") {
                EXPECT_EQ(QImage(spectrumFile).size().width(), w->FGraphDisplay->width());
                EXPECT_EQ(QImage(diagramFile).size(), ChanalsDisplay->size());
                continue;
            }
            const bool text = ext == ".txt";
            // Spectrum: one row per point of the window, at the level the
            // meter measured (the attenuator added back), in the unit in use.
            const QRegularExpression sep(text ? QStringLiteral("[\t ]+") : QStringLiteral(";"));
            const auto rows = exportRows(text ? utf16(sp) : AnsiCodec::decode(sp), sep, 2);
            ASSERT_EQ(int(rows.size()), fmax - fmin + 1);
            for (int k = fmin; k <= fmax; ++k) {
                const QStringList& r = rows[std::size_t(k - fmin)];
                ASSERT_EQ(eighths(r[0]), k) << r.join('|').toStdString();
                ASSERT_EQ(tenths(r[1]), scan->spectrumAt(k, 1) - offset) << r.join('|').toStdString();
            }
            // Diagram: one row per column with its channel, level and ratios.
            const auto crows = exportRows(text ? utf16(ch) : AnsiCodec::decode(ch), sep, 6);
            ASSERT_EQ(int(crows.size()), ChanalsDisplay->FColumnCount());
            ASSERT_GE(crows.size(), sent.size());
            for (std::size_t i = 0; i < sent.size(); ++i) {
                const QStringList& r = crows[i];
                const auto& l = sent[i];
                const int freq = points[i].freqIndex;
                SCOPED_TRACE(r.join('|').toStdString());
                ASSERT_EQ(r[0].toInt(), int(i) + 1);
                EXPECT_EQ(r[1], FreqAndChannTable().ChannelShortName(FreqAndChannTable().ChannelAtFreq(freq)));
                // The last fields: frequency, type, level, V/A, C/N.
                const int n = int(r.size());
                EXPECT_EQ(eighths(r[n - 5]), freq);
                EXPECT_EQ(tenths(r[n - 3]), l[0] - offset);
                if (l[2] == emu::kNotMeasured) {
                    EXPECT_EQ(r[n - 2], "-");
                } else {
                    EXPECT_EQ(tenths(r[n - 2]), l[0] - l[2]);
                }
                EXPECT_EQ(tenths(r[n - 1]), l[0] - l[1]);
            }
        }
    }
    TForm1::ShowErrorMessage = savedError;
    TForm1::ChooseFile = savedChoose;
}

// The meter names a TV system whose channel table file is damaged: after the
// identification the user is told which file it is, once, and the display
// holds no channels rather than the names of the table it had before.
TEST_F(MainWindowScan, DamagedTableOfTheMetersTvSystemIsToldOnceAndLeavesNoChannels)
{
    Open(0);
    StopAndWaitIdle();
    const int number = int(int8_t(w->FDevice->FDeviceTvSystem));
    ASSERT_GE(number, 0);
    ASSERT_GT(ChanalsDisplay->FChanCount(), 0);
    QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkpath("TvSystems"));
    const QString bad = dir.filePath(QString("TvSystems/%1.ini").arg(number, 3, 10, QChar('0')));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A channel at 2000 MHz, which no meter can tune to.
        f.write("[Common]\r\nName=X\r\nSeparator=.\r\nNum=1\r\n\r\n[Channels]\r\n"
                "0=1;2000.00;2008.00;2001.25;2007.75\r\n");
    }
    const QString savedDir = ChanalsDisplay->TvSystemsDir();
    ChanalsDisplay->SetTvSystemsDir(dir.filePath("TvSystems"));
    const auto savedError = TForm1::ShowErrorMessage;
    QStringList errors;
    TForm1::ShowErrorMessage = [&errors](QWidget*, const QString& t) { errors << t; };
    // The adapter pulled and plugged back twice while the meter is idle; the
    // next Scan finds the port hung up, and the meter is identified anew,
    // naming the same damaged table.
    for (int round = 0; round < 2; ++round) {
        emulator.clearRecords();
        ASSERT_TRUE(emulator.replug());
        w->ActionScan->Execute();
        ASSERT_TRUE(waitUntil([&] {
            const auto c = Commands();
            return std::count(c.begin(), c.end(), uint8_t(dcDeviceState)) >= 1;
        }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && ChanalsDisplay->FChanCount() == 0; }));
        StopAndWaitIdle();
    }
    TForm1::ShowErrorMessage = savedError;
    ChanalsDisplay->SetTvSystemsDir(savedDir);
    ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
    EXPECT_TRUE(errors[0].startsWith("The channel table file is damaged:")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QDir::toNativeSeparators(bad))) << errors[0].toStdString();
    EXPECT_EQ(ChanalsDisplay->FChanCount(), 0);
}
