#include "shell/NBListReports.h"

#include "datalogger/NBListForm.h"
#include "reports/Reports.h"
#include "platform/ActionList.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

namespace {

// The three check boxes hidden, the kind and the origin set: the protocol of
// the Data Logger's table reports.
bool prepareTableReport(int kind, bool fromFile)
{
    if (!RepForm)
        return false;
    RepForm->BlackWhite->setVisible(false);
    RepForm->CheckBox1->setVisible(false);
    RepForm->Detail->setVisible(false);
    RepForm->FFromFile = fromFile;
    RepForm->FReportKind = kind;
    return true;
}

} // namespace

TLoggerReportView LoggerReportViewOf(TNBList* window)
{
    TLoggerReportView view;
    if (!window)
        return view;
    // The caption over the graph carries the channel page's caption too.
    if (window->Panel13)
        view.PageCaption = window->Panel13->text();
    view.Table = &window->ChanTable();
    if (const QTreeWidget* list = window->ListView1) {
        for (int i = 0; i < CheckCriterionCount && i < list->topLevelItemCount(); ++i)
            view.TemplateValues[std::size_t(i)] = list->topLevelItem(i)->text(2);
    }
    return view;
}

void ShowLoggerPageTable(const TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile)
{
    if (!prepareTableReport(5, fromFile))
        return;
    RepForm->ShowNBCTable(&page, key, &plans, LoggerReportViewOf(NBList));
}

void ShowLoggerErrorReport(const TNotebookChan09& page, int key, const TFreqPlanMap& plans, bool fromFile,
                           const TCheckRecords& records)
{
    if (!prepareTableReport(10, fromFile))
        return;
    // The report copies what it prints when it opens; the records it gets
    // are the ones of this check, whatever the window's table holds.
    TLoggerReportView view = LoggerReportViewOf(NBList);
    TChanPageTable table = view.Table ? *view.Table : TChanPageTable{};
    table.Records = records;
    view.Table = &table;
    RepForm->ShowNBErorReport(&page, key, &plans, view);
}

void ConnectLoggerReports(TReportHost& host)
{
    host.loggerPageCaption = [] { return NBList && NBList->Panel13 ? NBList->Panel13->text() : QString(); };
    // While the window exists the rebuild is its own, whether or not its
    // action may run now (the main window's diagram never replaces it).
    host.dataLoggerReport = [] {
        if (!NBList)
            return false;
        NBList->ActionShow->Execute();
        return true;
    };
    host.dataLoggerErrorReport = [] {
        if (!NBList)
            return false;
        NBList->ActionShowER->Execute();
        return true;
    };
}
