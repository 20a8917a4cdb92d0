#pragma once
// The report window: the one place where the program previews and prints
// reports. Callers prepare it (which check boxes show, the report kind, the
// data flags) and call one entry point; the entry point hands its data to the
// report family and shows the family's template, laid out once, in the
// preview. While the window is visible the device thread is paused, so the
// data printed cannot change under the report.
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"
#include "platform/report/ReportLayout.h"
#include "reports/LoggerReportView.h"
#include "reports/ReportTexts.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPrinter;
class QToolButton;
class QTreeWidget;
class TAction;
class TActionList;
class TCalibrReport;
class TChanDiagramReport;
class TFreqDiagramReport;
class TGraphDisplay;
class TRepHeaderEdit;
class TChanTableReport;
class TFreqPlanReport;
class TFreqTableReport;
class TLabelsReport;
class TNBCTableReport;
class TNBErorReport;
class TReportFamily;
class TTestReport;
class TThreadBase;
class TTVSysReport;
struct TTestTableGrid;
struct TTvSysInfo;

namespace plot {
class Plot;
}
namespace rpt {
class ReportPreview;
}

// The preview zoom that ShowReport applies; every handler that rebuilds the
// shown report saves the preview's zoom here first. 0 at program start.
extern double SavedPreviewZoom;
// TranslateText("alpha"), set when the report window is made.
extern QString AlphaText;

// What the report window reads of the rest of the program; the shell
// installs it. Unset members read as empty.
struct TReportHost {
    std::function<QString()> deviceModel;    // the main window's model panel
    std::function<QString()> serialNumbers;  // its serial number label
    std::function<QString()> tvSystemName;   // its TV system panel
    std::function<QString(int kind)> reportString; // the sub-heading of a report kind
    std::function<void()> saveReportStrings;
    std::function<TThreadBase*()> deviceThread;
    // The name of a plan of the instrument, for the channel reports' TV
    // system line; empty when there is no such plan.
    std::function<QString(int plan)> planName;
    // A colour of the options' colour table (0x00BBGGRR); unset: the defaults.
    std::function<std::uint32_t(int index)> optionColor;
    // The page caption of the Data Logger window, which heads the title of
    // a spectrum page's diagram.
    std::function<QString()> loggerPageCaption;
    // Runs the Data Logger window's page report or error report again; false
    // when no Data Logger window exists.
    std::function<bool()> dataLoggerReport;
    std::function<bool()> dataLoggerErrorReport;
    // The main window's spectrum diagram report.
    std::function<void()> mainSpectrumReport;
    // Keeps an edited sub-heading of a report kind.
    std::function<void(int kind, const QString& text)> setReportString;
    // The program's save dialog (its folder follows the last saved file):
    // title and filter in, the chosen file and its filter's mask out;
    // nothing when cancelled.
    std::function<std::optional<std::pair<QString, QString>>(const QString& title, const QString& filter)>
        chooseSaveFile;
    // Shows or closes the wait window.
    std::function<void(bool shown)> waiting;
};

class TRepForm : public QWidget {
    Q_OBJECT
public:
    explicit TRepForm(QWidget* owner = nullptr);
    ~TRepForm() override;

    // ---- controls
    QWidget* Panel4 = nullptr;
    QToolButton* ZoomButton = nullptr;
    QToolButton* ToolButton5 = nullptr;  // first page
    QToolButton* ToolButton6 = nullptr;  // previous page
    QFrame* NumPanel = nullptr;
    QLabel* PNumPanel = nullptr;
    QToolButton* ToolButton7 = nullptr;  // next page
    QToolButton* ToolButton8 = nullptr;  // last page
    QToolButton* ToolButton10 = nullptr; // print
    QToolButton* ToolButton3 = nullptr;  // export
    QToolButton* ToolButton4 = nullptr;  // sub-heading editor
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* Detail = nullptr;
    QCheckBox* BlackWhite = nullptr;
    rpt::ReportPreview* frPreview1 = nullptr;
    QMenu* ZoomPopupMenu = nullptr;
    QAction* N2001 = nullptr;
    QAction* N1501 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* MenuItem3 = nullptr;
    QAction* MenuItem4 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    TActionList* ActionList1 = nullptr;
    TAction* ActionToFirst = nullptr;
    TAction* ActionPriorPage = nullptr;
    TAction* ActionNextPage = nullptr;
    TAction* ActionToLastPage = nullptr;
    TAction* ActionPrint = nullptr;

    // ---- what the callers set before an entry point
    int FReportKind = 0;
    bool FFromFile = false;
    int FPlan = -1; // the channel reports' plan number; -1 for none
    TGraphDisplay* FGraphDisplay = nullptr;
    int FLevelOffset = 0;
    QTreeWidget* FMarkerList = nullptr;
    TReportHost FHost;

    // ---- the report shown
    rpt::Report* FCurrentReport = nullptr;
    const rpt::PreparedReport* Prepared() const { return m_prepared.get(); }
    // The template of that name; null when there is none.
    rpt::Report* FindTemplate(const QString& name) const;

    // ---- entry points
    // Attaches, lays out and shows a template; null closes the window.
    void ShowReport(rpt::Report* report);
    // The same by template name; a name of no template leaves the window as
    // it was.
    void ShowReport(const QString& templateName);
    // The channel table report (kind 1) of the channel display's columns;
    // plan is the number of the plan the TV system line names (-1: none).
    void ShowChanTable(int plan);
    // The spectrum diagram (kind 2; kind 8 for the Data Logger's display)
    // of the display's frequency window, the attenuation in dB added to its
    // levels. The display is read while the device thread is paused.
    void ShowFreqDiagramm(TGraphDisplay* display, int attenuation);
    // The spectrum level table (kind 3) of the display's frequency window,
    // the attenuation in dB added to its levels.
    void ShowFreqTable(TGraphDisplay* display, int attenuation);
    // The marker list (kind 4): the rows of the markers window's list.
    void ShowLabels(QTreeWidget* markersList);
    // The Data Logger page table (kind 5) of a channel page with its plan
    // found in plans, and what the Data Logger window shows of it. Nothing
    // happens without a page or without its plan.
    void ShowNBCTable(const TNotebookChan09* page, int pageKey, const TFreqPlanMap* plans,
                      const TLoggerReportView& view = {});
    // The channel plan report (kind 6) of a plan and its number; nothing
    // happens without a plan.
    void ShowFreqPlan(const TNotebookFreqPlan010* plan, int planNumber);
    // The check error report (kind 10) of a page checked by the Data Logger
    // window (view.Table holds the check's records); nothing happens without
    // a page or without its plan.
    void ShowNBErorReport(const TNotebookChan09* page, int pageKey, const TFreqPlanMap* plans,
                          const TLoggerReportView& view = {});
    // The TV system report (kind 9) of a record that stays valid while the
    // window shows it.
    void ShowTVSys(const TTvSysInfo* tvSystem);
    TTVSysReport* TVSysReport = nullptr; // owned
    // The test table report of the tests window's grid, laid out for its
    // spreadsheet; never shown. Exceptions of the layout pass through.
    rpt::PreparedReport PrepareTestReport(const TTestTableGrid& grid);
    TTestReport* TestReport = nullptr; // owned
    // The other families (owned).
    TChanTableReport* ChanTableReport = nullptr;
    TFreqTableReport* FreqTableReport = nullptr;
    TLabelsReport* LabelsReport = nullptr;
    TNBCTableReport* NBCTableReport = nullptr;
    TFreqPlanReport* FreqPlanReport = nullptr;
    TNBErorReport* NBErorReport = nullptr;
    // The calibration report (kind 7) of the calibration window's chart.
    void ShowCalibrFreqDiagramm(const plot::Plot* chart);
    // The picture reports (owned).
    TChanDiagramReport* ChanDiagramReport = nullptr;
    TFreqDiagramReport* FreqDiagramReport = nullptr;
    TCalibrReport* CalibrReport = nullptr;

    // ---- handlers
    void FormCreate();
    void FormShow();
    void FormClose();
    void ZoomButtonClick();
    void N2001Click(int tag);
    void ActionToFirstExecute();
    void ActionPriorPageExecute();
    void ActionNextPageExecute();
    void ActionToLastPageExecute();
    void ActionPrintExecute();
    void frPreview11PageChanged(int pageNo);
    void frPreview11Resize();
    void BlackWhiteClick();
    void CheckBox1Click();
    void DetailClick();
    void ExportClick();
    void EditTextClick();

    // The zoom caption of a zoom factor: FormatFloat("###%", zoom * 100).
    static QString ZoomCaption(double zoom);

    // ---- what the program installs
    // The window's failures.
    static std::function<void(const QString& text)> ShowError;
    // Translates the window (the shell's window translation).
    static std::function<void(QWidget* window)> TranslateWindow;
    static std::function<void(QWidget* window, QPainter& p)> PaintBackground;
    // Lets the user choose the printer and pages; true to print.
    static std::function<bool(QPrinter& printer, QWidget* owner)> ChoosePrinter;
    // The time the footer lines print.
    static std::function<QDateTime()> Now;
    // Runs the sub-heading editor modally (tests replace it).
    static std::function<int(TRepHeaderEdit& dialog)> RunHeaderEdit;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void addFamily(std::unique_ptr<TReportFamily> family);
    template <typename Family>
    Family* addOwnFamily(std::unique_ptr<Family> family);
    TReportContext makeContext() const;
    void addPictureReports();
    void keepShownReport();
    void pauseDevice();
    void resumeDevice();
    void setCaption(QLabel* label, const QString& text);
    void setCaption(QToolButton* button, const QString& text);
    // Remembered at every shown report, so that a caller's protocol for a
    // name of no template leaves the window as it was.
    struct CallerState {
        bool blackWhiteVisible = false;
        bool blackWhiteChecked = false;
        bool checkBox1Visible = false;
        bool checkBox1Checked = false;
        bool detailVisible = false;
        int kind = 0;
        bool fromFile = false;
        int plan = -1;
    };
    CallerState callerState() const;
    void restoreCallerState(const CallerState& s);

    std::vector<std::unique_ptr<TReportFamily>> m_families;
    std::map<QString, rpt::Report*> m_templates;
    std::map<rpt::Report*, TReportFamily*> m_familyOf;
    std::shared_ptr<const rpt::PreparedReport> m_prepared;
    CallerState m_shownState;
    TThreadBase* m_pausedDevice = nullptr;
    bool m_devicePaused = false;
    QActionGroup* m_zoomGroup = nullptr;
    std::vector<QAction*> m_zoomItems;
};

// The one report window, made at start-up; null when none exists.
extern TRepForm* RepForm;
