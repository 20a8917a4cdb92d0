// The report window's export of the shown report into a file, its editor of
// the report sub-heading, and the test table report it lays out for the
// tests window's spreadsheet.
#include "reports/Reports.h"

#include "displays/GraphScreen.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"
#include "reports/RepHEdit.h"
#include "reports/TestReport.h"

#include <QFileInfo>

std::function<int(TRepHeaderEdit& dialog)> TRepForm::RunHeaderEdit = [](TRepHeaderEdit& dialog) {
    return dialog.exec();
};

namespace {

// The reports of one picture: their filter list offers the formats that
// keep a picture.
bool pictureReport(const rpt::Report* report)
{
    if (!report)
        return false;
    for (const char* name :
         {"FreqDiagrammReport", "FreqDiagrammReportNL", "ChanalsDiagrammReport", "CalibrFreqDiagrammReport"}) {
        if (report->name == QLatin1String(name))
            return true;
    }
    return false;
}

// Closes the wait window on every way out.
class WaitWindow {
public:
    explicit WaitWindow(const std::function<void(bool)>& waiting) : m_waiting(waiting) {}
    ~WaitWindow() { close(); }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;
    void show()
    {
        if (m_waiting)
            m_waiting(true);
    }
    // Once: the export's own end, or the way out.
    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        if (m_waiting)
            m_waiting(false);
    }

private:
    const std::function<void(bool)>& m_waiting;
    bool m_closed = false;
};

} // namespace

void TRepForm::ExportClick()
{
    const double zoom = frPreview1->zoom();
    rpt::Report* shown = FCurrentReport;
    const std::shared_ptr<const rpt::PreparedReport> prepared = m_prepared;
    if (!shown || !prepared)
        return;
    WaitWindow wait(FHost.waiting);
    QString fileName;
    try {
        const QString filter =
            pictureReport(shown) ? TranslateText("ReportFilter3") : TranslateText("ReportFilter");
        const std::optional<std::pair<QString, QString>> choice =
            FHost.chooseSaveFile ? FHost.chooseSaveFile(TranslateText("Save"), filter) : std::nullopt;
        if (!choice)
            return;
        fileName = choice->first;
        const QString& mask = choice->second;
        const rpt::ExportFormat format = rpt::FormatOfMask(mask);
        if (format == rpt::ExportFormat::None)
            return;
        if (format == rpt::ExportFormat::Csv && shown->name == QLatin1String("FreqTableReport")) {
            // The spectrum table as the display writes it; the preview stays.
            if (!FGraphDisplay) {
                if (ShowError)
                    ShowError(TranslateText("It was not possible to write down the data") + QStringLiteral(" '") +
                              fileName + u'\'');
                return;
            }
            FGraphDisplay->ExportCsv(fileName); // reports its own failure
            return;
        }
        if (format == rpt::ExportFormat::Csv || format == rpt::ExportFormat::Xlsx)
            wait.show();
        if (format == rpt::ExportFormat::Jpeg)
            SavedPreviewZoom = zoom;
        rpt::ExportInfo info;
        info.title = rpt::ReportTitleText(*prepared);
        info.author = ApplicationTitleSource;
        info.creator = ApplicationTitleSource;
        info.subject = QStringLiteral("ZOKTEV, Tarvel");
        info.decimalSeparator = TextFormat::SystemDecimalSeparator();
        const QString error = rpt::ExportReport(*prepared, format, fileName, info);
        wait.close();
        if (!error.isEmpty()) {
            // The preview keeps what it shows; the user learns which file
            // was not written.
            if (ShowError)
                ShowError(TranslateText("The report could not be saved:") + u' ' + error);
            return;
        }
        // Built anew, so that its dates and texts are those of now; the CSV
        // and JPEG exports keep the user's zoom.
        ShowReport(shown);
        if (format == rpt::ExportFormat::Csv || format == rpt::ExportFormat::Jpeg)
            frPreview1->setZoom(zoom);
        frPreview11Resize();
    } catch (const std::exception& e) {
        wait.close();
        ShowReport(shown);
        if (ShowError) {
            QString text = TranslateText("The report could not be saved:") + u' ' + QString::fromUtf8(e.what());
            if (!fileName.isEmpty())
                text += QStringLiteral(" '") + fileName + u'\'';
            ShowError(text);
        }
    }
}

void TRepForm::EditTextClick()
{
    if (FReportKind < 0 || FReportKind >= ReportKindCount)
        return;
    try {
        TRepHeaderEdit dialog(this);
        dialog.SetText(FHost.reportString ? FHost.reportString(FReportKind) : QString());
        if (!RunHeaderEdit || RunHeaderEdit(dialog) != QDialog::Accepted)
            return;
        if (FHost.setReportString)
            FHost.setReportString(FReportKind, dialog.Text());
    } catch (const std::exception& e) {
        if (ShowError)
            ShowError(QString::fromUtf8(e.what()));
        return;
    }
    SavedPreviewZoom = frPreview1->zoom();
    if (FCurrentReport)
        ShowReport(FCurrentReport);
}

rpt::PreparedReport TRepForm::PrepareTestReport(const TTestTableGrid& grid)
{
    TestReport->FContext = makeContext();
    TestReport->FContext.subHeading.clear();
    TestReport->SetGrid(&grid);
    struct Release {
        TTestReport* report;
        ~Release() { report->SetGrid(nullptr); }
    } release{TestReport};
    return rpt::Prepare(TestReport->frxTestReport);
}
