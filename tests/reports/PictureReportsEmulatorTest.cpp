// The picture reports of what the meter sent through the real serial code:
// the main window scans the emulator, then its report commands print the
// channel-level diagram and the spectrum diagram with its markers; the
// calibration window reads the meter's three tables and its preview prints
// them. Each report is written as a PDF file in Russian and English, in
// colour and in black and white (into $TARVEL_REPORT_OUT when set, for a
// look).
#include "ReportTestSupport.h"

#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "RqTables.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ActionList.h"
#include "platform/TextFormat.h"
#include "platform/ThreadBase.h"
#include "platform/plot/PlotWidget.h"
#include "platform/report/ReportPaint.h"
#include "reports/CalibrReport.h"
#include "reports/ChanDiagramReport.h"
#include "reports/FreqDiagramReport.h"
#include "reports/Reports.h"
#include "shell/CalibrWindowLink.h"
#include "shell/MainFrm.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"
#include "shell/Transl.h"
#include "EventDeadline.h"

#include <QAction>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <memory>

namespace {

using reporttest::ItemsNamed;
using reporttest::TextsNamed;

// Tenths of a decimal text ("-12.5" -> -125).
int tenths(QString s)
{
    s.replace(u',', u'.');
    return int(std::lround(s.trimmed().toDouble() * 10));
}

// Where the PDF files go.
QString outputFolder(const QTemporaryDir& tmp)
{
    const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
    return out.isEmpty() ? tmp.path() : out;
}

void useLanguage(const char* name)
{
    UIFontName = QStringLiteral("DejaVu Sans");
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(name));
    TranslateGlobalTexts();
}

class MainWindowPictures : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
        savedError = TRepForm::ShowError;
        savedFont = UIFontName;
        TRepForm::ShowError = [this](const QString& t) { messages << t; };
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(136));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        out = outputFolder(tmp);
    }
    void TearDown() override
    {
        reports.reset();
        RepForm = nullptr;
        w.reset();
        TRepForm::ShowError = savedError;
        UIFontName = savedFont;
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
        shelltest::WorkFolderTest::TearDown();
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }

    // The main window on the emulator with the attenuator at 20 dB and its
    // report window; sweeps of 5 to 900 MHz until both displays hold what
    // the meter sends.
    void OpenAndScan()
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=0\r\nAttenuation=20\r\n")
                     .arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        w->ConnectReportWindow(reports.get());
        w->show();
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FDevice->FCurrentPlan.load() >= 0; }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
        StopAndWaitIdle();
        w->LeftFreqChanger->setEditText("5");
        w->RightFreqChanger->setEditText("900");
        w->ApplyBand(nullptr);
        ASSERT_EQ(w->GetAttenuation(), 20);
        w->ActionRepScan->Execute();
        ASSERT_TRUE(waitUntil([&] { return SpectrumIsTheMeters() && ColumnsMeasured(); }, 60000));
        StopAndWaitIdle();
    }
    bool SpectrumIsTheMeters() const
    {
        for (int k = 40; k <= 7200; ++k) {
            if (w->FGraphDisplay->FData.FSpectrum[std::size_t(k - 40)] != scan->spectrumAt(k, 1) - 200)
                return false;
        }
        return true;
    }
    static bool ColumnsMeasured()
    {
        for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i) {
            if (ChanalsDisplay->Column(i).Level == 0)
                return false;
        }
        return ChanalsDisplay->FColumnCount() > 0;
    }
    void StopAndWaitIdle()
    {
        ASSERT_TRUE(waitUntil(shelltest::StopPressed(*w)));
        ASSERT_EQ(w->FStandingRequest, 0);
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
    }
    // The report shown, checked to be the one asked for, written as a PDF.
    const rpt::PreparedReport& Shown(const char* templateName, int kind, const QString& file)
    {
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(RepForm->isVisible());
        EXPECT_EQ(RepForm->FReportKind, kind);
        // The device thread rests while the report shows.
        EXPECT_TRUE(waitUntil([&] { return w->FDevice->Parked(); }));
        const rpt::PreparedReport* r = RepForm->Prepared();
        static const rpt::PreparedReport none;
        if (!r) {
            ADD_FAILURE() << "no report";
            return none;
        }
        EXPECT_EQ(r->name, QString::fromLatin1(templateName));
        EXPECT_EQ(rpt::WritePdf(*r, out + u'/' + file + QStringLiteral(".pdf")), QString());
        return *r;
    }
    // The report window as the user sees it, the whole page in view.
    void Grab(const QString& name)
    {
        if (qEnvironmentVariable("TARVEL_REPORT_OUT").isEmpty())
            return;
        TranslateForm(RepForm);
        RepForm->showNormal();
        RepForm->resize(1200, 800);
        QApplication::processEvents();
        RepForm->N2->trigger();
        QApplication::processEvents();
        RepForm->grab().save(out + u'/' + name + QStringLiteral(".png"));
    }
    void CloseReport()
    {
        RepForm->close();
        ASSERT_TRUE(waitUntil([&] { return !w->FDevice->Parked(); }));
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
    QStringList messages;
    QString out;
    std::function<void(const QString&)> savedError;
    QString savedFont;
};

TEST_F(MainWindowPictures, ChannelDiagramOfTheMetersLevels)
{
    OpenAndScan();
    const int n = ChanalsDisplay->FColumnCount();
    ASSERT_GT(n, 10);
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        messages.clear();
        ASSERT_TRUE(w->ActionShowChanDiagramm->Execute());
        EXPECT_FALSE(RepForm->BlackWhite->isHidden());
        EXPECT_FALSE(RepForm->CheckBox1->isHidden());
        // Shown from the main window, which is not modal: the report is not either.
        EXPECT_EQ(RepForm->windowModality(), Qt::NonModal);
        const rpt::PreparedReport& r = Shown("ChanalsDiagrammReport", 0, QStringLiteral("channel-diagram-") + language);
        Grab(QStringLiteral("preview-channel-diagram-") + language);
        ASSERT_EQ(r.pageCount(), 1);
        // The meter scans with a plan of its own: the plan's title and names.
        ASSERT_GE(RepForm->FPlan, 0);
        EXPECT_EQ(TextsNamed(r, "RoundRect1"), QStringList{TranslateText("Level diagram")});
        EXPECT_TRUE(TextsNamed(r, "TVS").value(0).contains(TranslateText("Channel plan: '")));
        const TChanDiagramReport& family = *RepForm->ChanDiagramReport;
        ASSERT_TRUE(family.LastLayout().drawn);
        ASSERT_EQ(family.LastInput().columns.size(), std::size_t(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(family.LastInput().columns[std::size_t(i)].level, ChanalsDisplay->Column(i).Level) << i;
        }
        int written = 0;
        for (const ChanDiagram::NamedColumn& c : family.LastLayout().names) {
            const TFreqAndChann& col = ChanalsDisplay->Column(c.column);
            EXPECT_EQ(c.text, col.Name + QStringLiteral("  '") + col.PlanName + u'\'');
            written += c.naming == ChanDiagram::Naming::Written;
        }
        EXPECT_GT(written, 3);

        // Black and white, and every channel named, rebuilt in the open window.
        RepForm->BlackWhite->click();
        EXPECT_EQ(ItemsNamed(RepForm->Prepared()->pages[0], "Line2")[0]->object.frame.style, Qt::DotLine);
        Shown("ChanalsDiagrammReport", 0, QStringLiteral("channel-diagram-bw-") + language);
        RepForm->CheckBox1->click();
        const rpt::PreparedReport& all = Shown("ChanalsDiagrammReport", 0,
                                               QStringLiteral("channel-diagram-all-") + language);
        (void)all;
        int allWritten = 0;
        for (const ChanDiagram::NamedColumn& c : RepForm->ChanDiagramReport->LastLayout().names)
            allWritten += c.naming == ChanDiagram::Naming::Written;
        EXPECT_GE(allWritten, written);
        // Back to colour: the table's colours again.
        RepForm->BlackWhite->click();
        EXPECT_EQ(ItemsNamed(RepForm->Prepared()->pages[0], "Line2")[0]->object.frame.style, Qt::SolidLine);
        EXPECT_EQ(ReportAnalogColor, ColorText::toQColor(w->FOptions->FColors[1].Color));
        CloseReport();
    }
}

TEST_F(MainWindowPictures, SpectrumDiagramWithMarkersOfTheMetersSpectrum)
{
    OpenAndScan();
    w->LeftFreqChanger->setEditText("400");
    w->RightFreqChanger->setEditText("530");
    w->ApplyBand(nullptr);
    TGraphDisplay* g = w->FGraphDisplay;
    ASSERT_EQ(g->FData.FFreqMin, 3200);
    ASSERT_EQ(g->FData.FFreqMax, 4240);
    // A peak, its slope, a digital plateau, the floor beside a carrier, the
    // floor between channels, and one outside the window, taken from the
    // emulator's cable: the first analogue carrier and the first digital
    // channel of the window, and a frequency no channel reaches.
    const std::vector<emu::ScanChannel> cable = scan->channels();
    int peak = 0, plateau = 0, between = 0;
    for (const emu::ScanChannel& c : cable) {
        if (c.visionIndex < 3200 + 8 || c.visionIndex > 4240 - 48)
            continue;
        if (!c.digital && !peak)
            peak = c.visionIndex;
        if (c.digital && !plateau)
            plateau = c.visionIndex;
    }
    // The floor between channels: the lowest point of the window that no
    // channel covers.
    for (int k = 3200 + 8; k < 4240 - 8; ++k) {
        if (emu::ScanResponder::channelAt(cable, k) || std::abs(k - peak) < 16)
            continue;
        if (!between || scan->spectrumAt(k, 1) < scan->spectrumAt(between, 1))
            between = k;
    }
    ASSERT_TRUE(peak && plateau && between) << peak << ' ' << plateau << ' ' << between;
    const int at[] = {peak, peak - 2, plateau, peak + 4, between, 1000};
    for (int f : at)
        g->AddLabel(f, 0);
    w->SetLabelsPanelVisible(true);
    const SpectrumModel before = g->FData;
    const bool namesOn = g->FChanNamesOn;
    const QColor markerColor = g->MarkerColor;

    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        messages.clear();
        ASSERT_TRUE(w->ActionShowFreqDiagramm->Execute());
        EXPECT_TRUE(RepForm->CheckBox1->isHidden());
        const rpt::PreparedReport& r = Shown("FreqDiagrammReport", 2, QStringLiteral("spectrum-diagram-") + language);
        Grab(QStringLiteral("preview-spectrum-diagram-") + language);
        ASSERT_EQ(r.pageCount(), 1);
        // The markers in the window, in the list's order (the markers window
        // keeps it sorted by frequency), with the levels the meter measured.
        std::vector<Marker> inWindow;
        for (const Marker& m : g->FLabels.Markers()) {
            if (m.freqIndex >= 3200 && m.freqIndex <= 4240)
                inWindow.push_back(m);
        }
        ASSERT_EQ(inWindow.size(), 5u);
        const QStringList rows = TextsNamed(r, "Memo2").value(0).split(u'\n').mid(2);
        ASSERT_EQ(rows.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const Marker& m = inWindow[std::size_t(i)];
            const QStringList f = rows[i].simplified().split(u' ');
            ASSERT_EQ(f.size(), 3) << rows[i].toStdString();
            EXPECT_EQ(f[0].toInt(), m.number);
            EXPECT_EQ(std::lround(QString(f[1]).replace(u',', u'.').toDouble() * 8), m.freqIndex);
            EXPECT_EQ(tenths(f[2]), scan->spectrumAt(m.freqIndex, 1)) << m.freqIndex;
        }
        // The curve: every point of the window at the meter's level.
        const plot::Series& curve = RepForm->FreqDiagramReport->Chart2.series[FreqDiagram::kCurveSeries];
        ASSERT_EQ(curve.points.size(), std::size_t(4240 - 3200 + 1));
        for (int k = 3200; k <= 4240; ++k)
            ASSERT_EQ(std::lround(curve.points[std::size_t(k - 3200)].y * 10), scan->spectrumAt(k, 1)) << k;
        // The peak's label above it, the plateau's high above with an arrow.
        for (const FreqDiagram::PlacedMarker& p : RepForm->FreqDiagramReport->FMarkers) {
            if (p.freqIndex == peak) {
                EXPECT_EQ(p.place.series, FreqDiagram::MarkerSeries::Series3);
            }
            if (p.freqIndex == plateau) {
                EXPECT_EQ(p.place.series, FreqDiagram::MarkerSeries::Series7);
            }
        }
        // The channel strip names the channels of the window.
        EXPECT_GT(RepForm->FreqDiagramReport->StripBlocks.size(), 10u);
        EXPECT_EQ(TextsNamed(r, "RoundRect1").value(0),
                  TranslateText("Spectrum of radio signal in frequency range:") + QStringLiteral("  400")
                      + TextFormat::SystemDecimalSeparator() + "000-530" + TextFormat::SystemDecimalSeparator()
                      + "000 " + TxtMHz.text());

        RepForm->BlackWhite->click();
        Shown("FreqDiagrammReport", 2, QStringLiteral("spectrum-diagram-bw-") + language);
        EXPECT_TRUE(RepForm->FreqDiagramReport->Input().blackWhite);
        CloseReport();

        // Without markers in the window: the wide chart.
        w->SetLabelsPanelVisible(false);
        ASSERT_TRUE(w->ActionShowFreqDiagramm->Execute());
        Shown("FreqDiagrammReportNL", 2, QStringLiteral("spectrum-diagram-nl-") + language);
        CloseReport();
        w->SetLabelsPanelVisible(true);
    }
    // The report set nothing on the display it printed.
    EXPECT_EQ(g->FChanNamesOn, namesOn);
    EXPECT_EQ(g->MarkerColor, markerColor);
    EXPECT_EQ(g->FData.FSpectrum, before.FSpectrum);
    EXPECT_EQ(g->FData.FFreqMin, before.FFreqMin);
    EXPECT_EQ(g->FLabels.Count(), 6);
}

// The calibration window on the emulator: the three tables read through the
// device thread, then its preview.
class CalibrationPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFont = UIFontName;
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        tables = std::make_unique<emu::TablesResponder>(emulator);
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(2000));
        owner = std::make_unique<emu::FakeOwner>(*device);
        owner->portName = emulator.stablePath();
        owner->Start();
        ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1 && owner->actionsEnabled; }));
        reports = std::make_unique<TRepForm>();
        RepForm = reports.get();
        reports->FHost.deviceThread = [this]() -> TThreadBase* { return device.get(); };
        out = outputFolder(tmp);
    }
    void TearDown() override
    {
        w.reset();
        reports.reset();
        RepForm = nullptr;
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
        UIFontName = savedFont;
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }

    QTemporaryDir tmp;
    QString out;
    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<emu::TablesResponder> tables;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
    std::unique_ptr<TRepForm> reports;
    std::unique_ptr<TCalibrFrm> w;
    QStringList messages;
    QString savedFont;
};

TEST_F(CalibrationPictures, PreviewPrintsTheMetersThreeTables)
{
    owner->WaitRequestTaken(emu::kEventDeadlineMs);
    w = std::make_unique<TCalibrFrm>(nullptr, CalibrWindowOptions(nullptr), device.get());
    w->InstallDeviceHandlers();
    // Shown modally, as the main window's command shows it.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    ASSERT_TRUE(owner->WaitUntil([&] { return w->FRequestCode() == 0 && !device->OnNeedRequest; }, 30000));
    w->DBComboBox->setCurrentIndex(2); // +-3 dB
    w->DBComboBoxClick();
    const plot::Plot& shown = w->Chart1->chart();
    ASSERT_EQ(QApplication::activeModalWidget(), w.get());

    for (const char* language : {"ru", "en"}) {
        for (bool bw : {false, true}) {
            SCOPED_TRACE(std::string(language) + (bw ? " bw" : ""));
            useLanguage(language);
            // The state the box was left at decides; the box stays hidden.
            RepForm->BlackWhite->setChecked(bw);
            w->ActionPreview->trigger();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            ASSERT_TRUE(RepForm->isVisible());
            EXPECT_EQ(RepForm->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(RepForm->FReportKind, 7);
            EXPECT_TRUE(RepForm->BlackWhite->isHidden());
            EXPECT_TRUE(RepForm->CheckBox1->isHidden());
            EXPECT_TRUE(RepForm->Detail->isHidden());
            const rpt::PreparedReport* r = RepForm->Prepared();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->name, "CalibrFreqDiagrammReport");
            const plot::Plot& chart = RepForm->CalibrReport->Chart2;
            EXPECT_EQ(chart.leftAxis.min, -3);
            EXPECT_EQ(chart.leftAxis.max, 3);
            for (std::size_t t = 0; t < 3; ++t) {
                const std::vector<int8_t> meter = emu::TablesResponder::calibrationTable(int(t));
                ASSERT_EQ(chart.series[t].points.size(), meter.size()) << t;
                for (std::size_t i = 0; i < meter.size(); ++i)
                    ASSERT_DOUBLE_EQ(chart.series[t].points[i].y, shown.series[t].points[i].y) << t << " " << i;
                EXPECT_EQ(std::lround(chart.series[t].points[100].y * 10), meter[100]) << t;
                EXPECT_EQ(chart.series[t].pen.style(), CalibrCurvePen(int(t), bw).style());
            }
            EXPECT_TRUE(TextsNamed(*r, "RoundRect1").value(0).startsWith(TranslateText("Calibration characteristic from")));
            EXPECT_EQ(TextsNamed(*r, "Memo4"), QStringList{QStringLiteral("40 ") + TxtDB.text()});
            const QString file = out + QStringLiteral("/calibration-") + language + (bw ? "-bw" : "") + ".pdf";
            EXPECT_EQ(rpt::WritePdf(*r, file), QString());
            // The device thread rests while the report shows.
            EXPECT_TRUE(owner->WaitUntil([&] { return device->Parked(); }));
            RepForm->close();
            EXPECT_TRUE(owner->WaitUntil([&] { return !device->Parked(); }));
        }
    }
}

} // namespace
