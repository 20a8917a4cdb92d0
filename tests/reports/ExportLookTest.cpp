// Not a check: the reports of the program laid out from their own families
// (the spectrum level table of a whole sweep, the emulator's TV system, a
// Data Logger page, a channel plan, the channel diagram picture and the
// tests window's table) and written in every text format beside their PDF
// into $TARVEL_REPORT_OUT, so that they can be opened in an office program
// and compared with the PDF page by page.
#include "ReportTestSupport.h"

#include "datalogger/ChanPageTable.h"
#include "datalogger/LoggerTestSupport.h"
#include "platform/report/ReportExport.h"
#include "reports/ChanDiagramReport.h"
#include "reports/FreqPlanReport.h"
#include "reports/NBCTableReport.h"
#include "reports/SpectrumTableReport.h"
#include "reports/TestReport.h"
#include "reports/TvSysReport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using loggertest::A;
using loggertest::D;
using reporttest::LanguageScope;

// Writes one laid-out report in four formats, so the office files and the PDF come from the same
// pages. An empty answer from ExportReport counts as success, and EXPECT lets the other formats be
// written after one has failed. The name goes into the path without a suffix and has to differ
// between calls, or a later report would land on the files of an earlier one.
void writeAll(const rpt::PreparedReport& r, const QString& folder, const QString& name, const QString& title)
{
    rpt::ExportInfo info;
    info.title = title;
    info.author = QStringLiteral("Tarvel");
    info.subject = QStringLiteral("ZOKTEV, Tarvel");
    info.creator = QStringLiteral("Tarvel");
    for (const auto& [format, suffix] :
         {std::pair{rpt::ExportFormat::Rtf, ".rtf"}, std::pair{rpt::ExportFormat::Csv, ".csv"},
          std::pair{rpt::ExportFormat::Xlsx, ".xlsx"}, std::pair{rpt::ExportFormat::Pdf, ".pdf"}})
        EXPECT_EQ(rpt::ExportReport(r, format, folder + u'/' + name + QString::fromLatin1(suffix), info), QString())
            << name.toStdString() << suffix;
}

TEST(ReportExportLook, FilesForALook)
{
    const QString out = qEnvironmentVariable("TARVEL_REPORT_OUT");
    // With the variable unset or empty the test is skipped, so an ordinary run leaves no files
    // behind.
    if (out.isEmpty())
        GTEST_SKIP();
    LanguageScope english(QStringLiteral("en"));
    const TReportContext context = reporttest::TestContext();
    {
        // The family gets a bare pointer to these levels, so they are declared ahead of it and
        // destroyed after it.
        auto levels = std::make_unique<TSpectrumLevels>();
        // The levels climb by one from 100 to 799 and start again after 700 points, so a cell out
        // of place shows as a break in the count.
        for (int i = 0; i < Spectrum::kPoints; ++i)
            (*levels)[std::size_t(i)] = 100 + i % 700;
        TFreqTableReport family;
        family.FContext = context;
        // Both ends are in steps of 1/8 MHz: 40 is 5 MHz and 7200 is 900 MHz.
        family.SetSpectrum(levels.get(), 40, 7200, 0);
        writeAll(rpt::Prepare(family.FreqTableReport), out, QStringLiteral("spectrum-table"),
                 QStringLiteral("Spectrum table"));
    }
    {
        const TTvSysInfo sys = reporttest::ReadEmulatorTvSystem();
        TTVSysReport family;
        family.FContext = context;
        family.SetSystem(&sys);
        writeAll(rpt::Prepare(family.TVSysReport), out, QStringLiteral("tv-system"), QStringLiteral("TV system"));
    }
    {
        loggertest::PageAndPlans pp = loggertest::makePage({A(474.25, 60), D(482, 55), D(490, 50), A(498.25, 61)});
        TLoggerReportView view;
        view.PageCaption = QStringLiteral("3 'Mux'");
        TNBCTableReport family;
        family.FContext = context;
        // SetPage returns the template to print, so the pointer is taken anew after each call
        // instead of being kept.
        rpt::Report* shown = family.SetPage(pp.page, pp.plans.at(1), false, view, nullptr);
        writeAll(rpt::Prepare(*shown), out, QStringLiteral("logger-page"), QStringLiteral("Logger page"));
        // With the window's table: the columns of the digital values too.
        TChanPageTable table;
        // BuildChanTable takes a pointer it may write through; working on a copy keeps pp.page as
        // it was for the second SetPage.
        TNotebookChan09 page = pp.page;
        BuildChanTable(table, &page, &pp.plans, TChanTableContext());
        view.Table = &table;
        shown = family.SetPage(pp.page, pp.plans.at(1), false, view, nullptr);
        writeAll(rpt::Prepare(*shown), out, QStringLiteral("logger-page-full"), QStringLiteral("Logger page"));
    }
    {
        TNotebookFreqPlan010 plan;
        plan.setNameText(QStringLiteral("Head end"));
        // Twelve points 8 MHz apart, from 48.25 to 136.25 MHz. Points 0, 3, 6 and 9 are digital
        // with modulation byte 3, the others analogue with byte 0, so both kinds of row appear.
        for (int i = 0; i < 12; ++i) {
            TNotebookFreqPlan010Point p;
            p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(int((48.25 + 8 * i) * 8), i % 3 == 0);
            p.Tuning.Modulation = std::uint8_t(i % 3 == 0 ? 3 : 0);
            p.Tuning.Params = 6875;
            // The top bit is the sign and the rest counts 1/8 MHz: 4 is +0.500 MHz and 0x84 is
            // -0.500 MHz.
            p.NoiseShift = std::uint8_t(i % 2 ? 4 : 0x84);
            plan.Points.push_back(p);
        }
        // The count is a field of its own beside the vector, so it has to be set to the number of
        // points pushed.
        plan.PointCount = 12;
        TFreqPlanReport family;
        family.FContext = context;
        family.SetPlan(plan, 7, nullptr, QStringLiteral("Roof"));
        writeAll(rpt::Prepare(family.FreqPlanReport_88), out, QStringLiteral("plan"), QStringLiteral("Plan"));
    }
    {
        TChanDiagramReport family;
        family.FContext = context;
        TChanDiagramSource source;
        // Channels 21 to 32 from 471.25 MHz (3770 / 8), 64 steps or 8 MHz apart, with levels
        // rising from 600 to 787.
        for (int k = 0; k < 12; ++k) {
            ChanDiagram::Column c;
            c.freqIndex = 3770 + 64 * k;
            c.digital = k % 3 == 0;
            c.name = QString::number(21 + k);
            c.level = 600 + 17 * k;
            source.columns.push_back(c);
        }
        // The callback holds source by reference and hands out a copy when called, so source has
        // to be filled and in scope while Prepare runs.
        family.FSource = [&source] { return source; };
        writeAll(rpt::Prepare(family.ChanalsDiagrammReport), out, QStringLiteral("channel-diagram"),
                 QStringLiteral("Channel diagram"));
    }
    {
        TTestTableGrid grid;
        grid.caption = QStringLiteral("Dynamic tests");
        grid.heading0 = QStringLiteral("Level, dBµV");
        grid.heading1 = QStringLiteral("Deviation, dB");
        // Levels run from 95 down to 56, and the deviation cycles through seven values from -0.3
        // to 0.3. Dividing by 10.0 keeps the fraction, which an integer division would lose.
        for (int i = 0; i < 40; ++i)
            grid.rows.emplace_back(QString::number(95 - i), QString::number(((i % 7) - 3) / 10.0, 'f', 1));
        TTestReport family;
        family.FContext = context;
        family.SetGrid(&grid);
        writeAll(rpt::Prepare(family.frxTestReport), out, QStringLiteral("test-table"), QStringLiteral("Test table"));
    }
}

} // namespace
