// The table reports of what the meter sent: the main window scans the
// emulator through the real serial code, then its report commands open the
// spectrum level table of a whole sweep, the channel table and the marker
// list; the plan report prints a plan the meter holds, and a channel page made
// of the plan and the levels measured prints as the Data Logger's page table
// and, after the Data Logger's check, as its error report. Each report is also
// written as a PDF file (into $TARVEL_REPORT_OUT when set, for a look) in
// Russian and in English.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "datalogger/ChanPageCheck.h"
#include "datalogger/LoggerPages.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/report/ReportPaint.h"
#include "reports/Reports.h"
#include "shell/ShellTestSupport.h"
#include "shell/Transl.h"
#include "EventDeadline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <memory>
#include <set>

namespace {

// Texts come in page order and, within a page, in item order. The tests rely on this when they
// match several lists by index: entry i of each belongs to the same row, even across page breaks.
// An unknown name gives an empty list.
QStringList textsNamed(const rpt::PreparedReport& r, const QString& name)
{
    QStringList out;
    for (const rpt::LaidPage& p : r.pages) {
        for (const rpt::LaidItem& i : p.items) {
            if (i.object.name == name)
                out << i.object.text;
        }
    }
    return out;
}

// Tenths of a decimal text ("-12.5" -> -125).
int tenths(QString s)
{
    s.replace(u',', u'.');
    return int(std::lround(s.trimmed().toDouble() * 10));
}

// Holds what the report tests share: the emulated meter, the main window and the report window.
// OpenAndScan brings the displays to a known, finished state. After that a test picks a language,
// gives a report command, and takes the laid-out report from Shown to compare its texts with the
// emulator or the displays. Report hooks, interface font and language are global, so SetUp saves
// the hooks and the font, and TearDown restores them and drops the language table.
class MainWindowReports : public shelltest::WorkFolderTest {
protected:
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        LinkAlive = false;
        savedError = TRepForm::ShowError;
        savedTranslate = TRepForm::TranslateWindow;
        savedFont = UIFontName;
        TRepForm::ShowError = [this](const QString& t) { messages << t; };
        TRepForm::TranslateWindow = [](QWidget* w) { TranslateForm(w); };
        profile = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(136));
        scan = std::make_unique<emu::ScanResponder>(emulator);
        // An unset or empty variable sends the PDF files to the test's temporary folder.
        out = qEnvironmentVariable("TARVEL_REPORT_OUT");
        if (out.isEmpty())
            out = tmp.path();
    }
    void TearDown() override
    {
        // RepForm points at the window that reports owns. It is cleared as soon as that window is
        // gone, before the main window is destroyed, so that nothing run on the way finds a
        // dangling pointer.
        reports.reset();
        RepForm = nullptr;
        w.reset();
        TRepForm::ShowError = savedError;
        TRepForm::TranslateWindow = savedTranslate;
        UIFontName = savedFont;
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
        shelltest::WorkFolderTest::TearDown();
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = emu::kEventDeadlineMs)
    {
        return PumpedWait(done, ms);
    }

    // The main window on the emulator with the attenuator at 20 dB, its
    // report window, and a single scan of 5 to 900 MHz done.
    void OpenAndScan()
    {
        writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=0\r\nAttenuation=20\r\n")
                     .arg(emulator.stablePath()));
        TForm1::Parts parts;
        parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
        w = std::make_unique<TForm1>(nullptr, parts);
        reports = std::make_unique<TRepForm>();
        // The global pointer has to be set as well as the connection made: Shown and the tests
        // reach the report window through RepForm.
        RepForm = reports.get();
        w->ConnectReportWindow(reports.get());
        w->show();
        // The type text alone is not enough: the plan tests index the device's plans with
        // FCurrentPlan, which is negative until a plan is known.
        ASSERT_TRUE(waitUntil([&] { return !w->TypePanel->text().isEmpty() && w->FDevice->FCurrentPlan.load() >= 0; }));
        ASSERT_TRUE(waitUntil([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); }));
        // Scanning starts without a command after identification. Waiting for its first level
        // request makes sure that there is a scan to stop, rather than one that starts after the
        // stop.
        ASSERT_TRUE(waitUntil([&] { return scan->asked().levelRequests >= 1; }));
        StopAndWaitIdle();
        // Setting the edit texts does not apply them; ApplyBand does. Frequencies are held in
        // steps of 1/8 MHz, so 5 MHz becomes 5 * 8 = 40 and 900 MHz becomes 900 * 8 = 7200.
        w->LeftFreqChanger->setEditText("5");
        w->RightFreqChanger->setEditText("900");
        w->ApplyBand(nullptr);
        ASSERT_EQ(w->FGraphDisplay->FData.FFreqMin, 40);
        ASSERT_EQ(w->FGraphDisplay->FData.FFreqMax, 7200);
        ASSERT_EQ(w->GetAttenuation(), 20);
        // Sweeps until the displays hold what the meter sends (a sweep cut
        // short by a slow line is followed by the next one), then stops.
        w->ActionRepScan->Execute();
        // Spectrum and channel columns must both be complete, since the tests print both. Whole
        // sweeps take longer than a single event, hence the longer deadline.
        ASSERT_TRUE(waitUntil([&] { return SpectrumIsTheMeters() && ColumnsMeasured(); }, 60000));
        StopAndWaitIdle();
        // Checked again because a sweep still under way when the condition came true could have
        // changed points before the stop took hold.
        ASSERT_TRUE(SpectrumIsTheMeters());
    }
    // Every point of the spectrum display: the meter's level behind the
    // 20 dB attenuator, less the attenuation (dBµV).
    bool SpectrumIsTheMeters() const
    {
        // Both ends belong to the band, which makes 7161 points, with index 40 stored at position
        // 0. Levels are in tenths, so the 20 dB attenuation is 200: a meter value of 650 has to be
        // held as 450.
        for (int k = 40; k <= 7200; ++k) {
            if (w->FGraphDisplay->FData.FSpectrum[std::size_t(k - 40)] != scan->spectrumAt(k, 1) - 200)
                return false;
        }
        return true;
    }
    // A level of 0 counts as not yet measured. A diagram without columns gives false too, so the
    // wait cannot end before the plan has reached the display.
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
        // Clearing the standing request prevents a repeat, but a request already handed to the
        // device may still be running. Its code drops to 0 when it is done, and only then do the
        // displays stay still for comparison.
        ASSERT_TRUE(waitUntil([&] { return w->FDevice->FRequest.Code.load() == 0; }));
    }
    // The report languages, each with the program's language file.
    void Language(const char* name)
    {
        // One fixed font keeps the layout independent of the interface font in use. The order of
        // the next two calls matters: the global texts, such as TxtMHz, are translated from the
        // table just loaded, and the tests build their expected texts from them.
        UIFontName = QStringLiteral("DejaVu Sans");
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(name));
        TranslateGlobalTexts();
    }
    // The report shown, checked to be the one asked for, written as a PDF.
    const rpt::PreparedReport& Shown(const char* templateName, int kind, const QString& file)
    {
        // Callers clear messages before the command, so any text found here comes from the report
        // just asked for. The result refers to the report window's own prepared report and is not
        // a copy; the tests read it before they close the window.
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(RepForm->isVisible());
        EXPECT_EQ(RepForm->FReportKind, kind);
        const rpt::PreparedReport* r = RepForm->Prepared();
        EXPECT_NE(r, nullptr);
        // Gives the function something to refer to when no report was prepared. It has no pages,
        // so the size checks in the tests fail instead of a null pointer being followed.
        static const rpt::PreparedReport none;
        if (!r)
            return none;
        EXPECT_EQ(r->name, QString::fromLatin1(templateName));
        // WritePdf returns an error text; an empty one means that the file was written.
        EXPECT_EQ(rpt::WritePdf(*r, out + u'/' + file + QStringLiteral(".pdf")), QString());
        return *r;
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> profile;
    std::unique_ptr<emu::ScanResponder> scan;
    std::unique_ptr<TForm1> w;
    std::unique_ptr<TRepForm> reports;
    QStringList messages;
    QString out;
    std::function<void(const QString&)> savedError;
    std::function<void(QWidget*)> savedTranslate;
    QString savedFont;
};

// Compares the printed table with the emulator's own spectrum and not with the display, so an
// attenuation handled wrongly on the way in or out shows up. The sweep is made once and printed in
// both languages.
TEST_F(MainWindowReports, SpectrumTableOfAWholeSweepHoldsTheLevelsTheMeterSent)
{
    OpenAndScan();
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Language(language);
        messages.clear();
        ASSERT_TRUE(w->ActionShowFreqTable->Execute());
        const rpt::PreparedReport& r = Shown("FreqTableReport", 3, QStringLiteral("spectrum-table-") + language);
        const QStringList freqs = textsNamed(r, "Memo7");
        const QStringList levels = textsNamed(r, "Memo4");
        // One row for each step, both ends included: 7200 - 40 + 1 = 7161.
        ASSERT_EQ(freqs.size(), 7161);
        ASSERT_EQ(levels.size(), 7161);
        // Every step with the level the meter measured behind the 20 dB
        // attenuator, the attenuation added back.
        for (int k = 40; k <= 7200; ++k) {
            const int i = k - 40;
            // Turns the printed MHz back into a step index: "5.125" gives 41, which must stand in
            // row 1. This proves the order of the rows as well as their values.
            ASSERT_EQ(std::lround(freqs[i].toDouble() * 8), k) << freqs[i].toStdString();
            ASSERT_EQ(tenths(levels[i]), scan->spectrumAt(k, 1)) << "index " << k << ": " << levels[i].toStdString();
        }
        // Three newspaper columns on every full page.
        std::set<double> columns;
        // The second page is taken as a full one. Rows in the same newspaper column share a left
        // edge, so the number of different edges is the number of columns.
        for (const rpt::LaidItem& i : r.pages[1].items) {
            if (i.object.name == QLatin1String("Memo7"))
                columns.insert(i.object.rect.left());
        }
        EXPECT_EQ(columns.size(), 3u);
        EXPECT_EQ(textsNamed(r, "RoundRect1").first(),
                  TranslateText("The table of levels in frequency range:") + "\n 5.000-900.000 " + TxtMHz.text());
        RepForm->close();
        // The next language's command may only be given once the device has left its parked state.
        ASSERT_TRUE(waitUntil([&] { return !w->FDevice->Parked(); }));
    }
}

// The expected texts are read from the live displays, which stay still because OpenAndScan has
// stopped the scan. Both reports use the one report window, so the channel table is closed before
// the markers window opens its list.
TEST_F(MainWindowReports, ChannelTableAndMarkersAsTheDisplaysShowThem)
{
    OpenAndScan();
    TGraphDisplay* g = w->FGraphDisplay;
    // Added out of order on purpose, so that the sorting is tested. In MHz they are 3770 / 8 =
    // 471.25, 1000 / 8 = 125 and 6000 / 8 = 750, which is why the first printed marker must be
    // 125.000.
    for (int f : {3770, 1000, 6000})
        g->AddLabel(f, 0);
    TLabelsForm* markers = w->LabelsForm();
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->Labels->topLevelItemCount(), 3);
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Language(language);
        messages.clear();
        ASSERT_TRUE(w->ActionShowChanTable->Execute());
        {
            const rpt::PreparedReport& r = Shown("MChanTableReport", 1, QStringLiteral("channel-table-") + language);
            const int n = ChanalsDisplay->FColumnCount();
            ASSERT_GT(n, 5);
            const QStringList level = textsNamed(r, "Memo15");
            const QStringList cn = textsNamed(r, "Memo17");
            const QStringList chan = textsNamed(r, "Memo11");
            const QStringList name = textsNamed(r, "Memo12");
            ASSERT_EQ(level.size(), n);
            for (int i = 0; i < n; ++i) {
                const TFreqAndChann& c = ChanalsDisplay->Column(i);
                EXPECT_NE(c.Level, 0) << "the meter measured column " << i;
                EXPECT_EQ(tenths(level[i]), c.Level) << i;
                // 0xFFFF marks a column without a carrier-to-noise value; its printed text is left
                // unchecked.
                if (c.CNRatio != 0xFFFF) {
                    EXPECT_EQ(tenths(cn[i]), c.CNRatio) << i;
                }
                // The column holds only a frequency index, so the expected name is looked up in
                // the channel table, as the meter's TV system defines it.
                EXPECT_EQ(chan[i], FreqAndChannTable().ChannelShortName(FreqAndChannTable().ChannelAtFreq(c.FreqIndex)));
                EXPECT_EQ(name[i], c.PlanName.trimmed());
            }
            // The TV system line names the plan the meter scans with.
            EXPECT_EQ(textsNamed(r, "TVS").first(), TxtTvSystemPrefix.text() + w->Panel1->text() + "'\n"
                                                         + TranslateText("Channel plan: '") + "PLAN 1'");
            RepForm->close();
        }
        // The markers window's own report button.
        ASSERT_TRUE(markers->ToolButton3->isEnabled());
        // QAbstractButton::click does nothing on a disabled button, hence the check before it. The
        // handler runs within the call, so the report can be examined right after.
        markers->ToolButton3->click();
        {
            const rpt::PreparedReport& r = Shown("LabelsReport", 4, QStringLiteral("markers-") + language);
            const QStringList n = textsNamed(r, "Memo3");
            const QStringList f = textsNamed(r, "Memo4");
            const QStringList l = textsNamed(r, "Memo6");
            ASSERT_EQ(n.size(), 3);
            for (int i = 0; i < 3; ++i) {
                const QTreeWidgetItem* item = markers->Labels->topLevelItem(i);
                EXPECT_EQ(n[i], item->text(0));
                EXPECT_EQ(f[i], item->text(1));
                EXPECT_EQ(l[i], item->text(2));
            }
            // In the markers window's order: by frequency.
            EXPECT_EQ(f.first(), "125.000");
            RepForm->close();
        }
    }
}

// Calls the report window directly, without the plan or Data Logger windows, and so has to prepare
// what those would hand over: the report kind, the visible options, the page, its table and the
// check results. The plan comes from the device and is compared with what the emulator sent. The
// page is built from the measured columns, and one table serves both Data Logger reports.
TEST_F(MainWindowReports, PlanPageAndErrorReportsOfWhatTheMeterHolds)
{
    OpenAndScan();
    const TFreqPlanMap plans = w->FDevice->PlansCopy();
    const int current = w->FDevice->FCurrentPlan;
    // Guards the at() below, which throws for a plan number that is not in the map.
    ASSERT_TRUE(plans.count(std::uint8_t(current)));
    const TNotebookFreqPlan010& plan = plans.at(std::uint8_t(current));
    const emu::Plan sent = *profile->plans().plan(current);
    // Equal counts let the tests use one index for the device's plan and the emulator's.
    ASSERT_EQ(plan.Points.size(), sent.points.size());

    // A channel page of the plan with the levels the meter measured, as the
    // Data Logger keeps it: whole dBµV; the first digital point has a MER
    // and a BER, the others none (short digital values).
    TNotebookChan09 page;
    // The page counts plans from 0 while the meter counts from 1, so plan 1 is stored as 0.
    page.PlanIndex = std::uint8_t(current - 1);
    page.setNameText(QStringLiteral("Hall B"));
    page.Minute = 7, page.Hour = 14, page.Day = 5, page.Month = 3, page.Year = 24;
    // Each column becomes one page point, so the counts must agree for point i of the page to
    // belong to point i of the plan.
    ASSERT_EQ(ChanalsDisplay->FColumnCount(), int(plan.Points.size()));
    for (int i = 0; i < ChanalsDisplay->FColumnCount(); ++i) {
        const TFreqAndChann& c = ChanalsDisplay->Column(i);
        // Tenths become whole units, halves rounded away from zero: 655 gives 66 and -125 gives
        // -13. The missing value 0xFFFF is replaced by 0 beforehand, as a tenth of it, about 6554,
        // does not fit into eight signed bits.
        const auto whole = [](int t) { return std::int8_t(std::lround(t / 10.0)); };
        page.Points.push_back({whole(c.Level), whole(c.CNRatio == 0xFFFF ? 0 : c.CNRatio),
                               whole(c.VARatio == 0xFFFF ? 0 : c.VARatio)});
    }
    // The count is stored apart from the list and has to be set after the list is filled.
    page.PointCount = std::uint8_t(page.Points.size());
    // The plan's first two digital points.
    std::vector<std::size_t> digitalPoints;
    // Bit 0x8000 of the packed frequency marks a digital point.
    for (std::size_t i = 0; i < sent.points.size(); ++i) {
        if (sent.points[i].freq & 0x8000)
            digitalPoints.push_back(i);
    }
    ASSERT_GE(digitalPoints.size(), 2u);
    // Fillers take the places before the first digital point, so that the entry pushed next gets
    // that point's index: with the point at index 4 they occupy 0 to 3. The list ends there, which
    // leaves the second digital point without an entry; it must print as "no lock".
    page.AddPoints.assign(digitalPoints[0], TNotebookChanAddPoint::NoMeasurement);
    page.AddPoints.push_back({36, 0x6F, 0x92});
    // At least one measured point has to break these limits, or the check further down finds
    // nothing and the error report has no rows to compare.
    page.Template.SetLimit(ccVMin, 60);
    page.Template.SetLimit(ccVMax, 80);
    page.Template.SetLimit(ccVAMin, 5);
    page.Template.SetLimit(ccVAMax, 30);
    page.Template.SetLimit(ccCNMin, 30);
    page.Template.SetLimit(ccDeltaL1000, 20);
    page.Template.SetLimit(ccDeltaNext, 6);
    page.Template.SetLimit(ccLdigMax, 80);
    page.Template.SetLimit(ccLNMin, 30);
    // The key 3 is the page number, repeated in the caption and in the calls that show the page.
    TChanPageMap pages{{3, page}};

    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        Language(language);
        messages.clear();
        // The plan manager's protocol.
        RepForm->BlackWhite->setVisible(false);
        // No command sets up the window here, so the test hides the options and sets the kind
        // itself; Shown compares that kind.
        RepForm->CheckBox1->setVisible(false);
        RepForm->Detail->setVisible(false);
        RepForm->FReportKind = 6;
        RepForm->ShowFreqPlan(&plan, current);
        {
            const rpt::PreparedReport& r = Shown("FreqPlanReport_88", 6, QStringLiteral("plan-") + language);
            EXPECT_EQ(textsNamed(r, "Memo50").first(), TranslateText("Frequency plan") + " 1: 'PLAN 1'");
            const QStringList names = textsNamed(r, "Memo120");
            const QStringList mods = textsNamed(r, "Memo3");
            const QStringList carriers = textsNamed(r, "Memo9");
            ASSERT_EQ(names.size(), int(sent.points.size()));
            for (std::size_t i = 0; i < sent.points.size(); ++i) {
                const emu::PlanPoint& p = sent.points[i];
                EXPECT_EQ(names[int(i)], QString::fromLatin1(p.name));
                const bool digital = p.freq & 0x8000;
                EXPECT_EQ(mods[int(i)], digital ? "COFDM-QAM64" : "-") << i;
                static const char* const carrierTexts[] = {"2k", "8k", "4k", "-"};
                // The two low bits of params choose the carrier text, for example 1 gives "8k" and
                // 3 gives "-". The mask also keeps the index inside the four entries. Analogue
                // points print a dash whatever their params hold.
                EXPECT_EQ(carriers[int(i)], digital ? TranslateText(carrierTexts[p.params & 3]) : QString("-")) << i;
            }
            RepForm->close();
        }

        // The Data Logger window's table of the page and its check.
        TChanPageTable table;
        TChanTableContext tc;
        tc.Channels = &FreqAndChannTable();
        // The order is fixed: the table is built from page and plan, the limits are turned into
        // texts, and then the check reads both and leaves its counts in table.Records.
        BuildChanTable(table, &pages.at(3), &plans, tc);
        TCheckContext cc;
        ShowTemplate(page.Template, 0, u'.', cc.TemplateValues);
        ASSERT_GT(CheckAllCriteria(table, cc), 0);
        TLoggerReportView view;
        view.PageCaption = QStringLiteral("3 'Hall B'");
        // The view keeps only a pointer, so the table has to live until both reports are done.
        view.Table = &table;
        view.TemplateValues = cc.TemplateValues;
        // A copy to compare with later: the page's short list of digital values must not be
        // lengthened in the map by printing it.
        const TNotebookChan09 held = pages.at(3);

        RepForm->FFromFile = false;
        RepForm->FReportKind = 5;
        RepForm->ShowNBCTable(&pages.at(3), 3, &plans, view);
        {
            const rpt::PreparedReport& r = Shown("NBCTableReport", 5, QStringLiteral("logger-page-") + language);
            const QStringList level = textsNamed(r, "Memo150");
            const QStringList mer = textsNamed(r, "Memo8");
            ASSERT_EQ(level.size(), int(page.Points.size()));
            for (std::size_t i = 0; i < page.Points.size(); ++i)
                EXPECT_EQ(level[int(i)].toInt(), page.Points[i].Level) << i;
            // The first digital point shows the MER of 36 entered above; the second has no entry
            // at all.
            EXPECT_EQ(mer[int(digitalPoints[0])], "36");
            EXPECT_EQ(mer[int(digitalPoints[1])], "no lock");
            EXPECT_EQ(textsNamed(r, "Memo50").first(), "3 'Hall B' \n" + TranslateText("from") + " 05.03.24 14:07");
            RepForm->close();
        }
        EXPECT_EQ(pages.at(3), held) << "the page in the map is not padded";

        // Uses the results the check left in the table; no second check is made.
        RepForm->FReportKind = 10;
        RepForm->ShowNBErorReport(&pages.at(3), 3, &plans, view);
        {
            const rpt::PreparedReport& r = Shown("NBErorReport", 10, QStringLiteral("logger-errors-") + language);
            EXPECT_EQ(textsNamed(r, "Memo2").size(), 12);
            const QStringList counts = textsNamed(r, "Memo6");
            // Criteria 5 to 9 leave two results for each line of the report, so their counts are
            // halved: 6 results print as 3. The other criteria print their count unchanged.
            for (int c = 0; c < CheckCriterionCount; ++c) {
                const int n = table.Records.CheckResults[std::size_t(c)];
                EXPECT_EQ(counts[c].toInt(), c >= 5 && c <= 9 ? n / 2 : n) << c;
            }
            int rows = 0;
            // Adds up the same halved or plain counts, because the report must have one numbered
            // row for each error it counts, over all criteria.
            for (int c = 0; c < CheckCriterionCount; ++c)
                rows += c >= 5 && c <= 9 ? table.Records.CheckResults[std::size_t(c)] / 2
                                         : table.Records.CheckResults[std::size_t(c)];
            EXPECT_EQ(textsNamed(r, "Num").size(), rows);
            RepForm->close();
        }
    }
}

} // namespace
