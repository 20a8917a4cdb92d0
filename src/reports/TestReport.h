#pragma once
// The test table report: the grid of the temperature and dynamic tests
// window as a table under a title, made only to be saved as a spreadsheet.
// It has no report kind and no sub-heading and is never shown in the
// preview. Its rows are the grid's data rows; the values are numbers, so
// the left column prints in the general format ("%g") and the right one
// with one decimal ("%1.1f").
#include "reports/ReportFamily.h"
#include "tools/TempTestModel.h"

#include <QVariant>

class TTestReport : public TReportFamily {
public:
    TTestReport();
    TTestReport(const TTestReport&) = delete;
    TTestReport& operator=(const TTestReport&) = delete;

    std::vector<rpt::Report*> Templates() override { return {&frxTestReport}; }

    // The grid printed (not owned; valid while the report is laid out) and
    // the dataset's record count: its data rows.
    void SetGrid(const TTestTableGrid* grid);

    // Handlers of the template.
    void frxUserDataSet4First();
    void frxUserDataSet4Next();
    // "l" and "r": the cells of the current row as numbers; a cell that is
    // not a number stops the report with an error naming its row.
    QVariant frxUserDataSet4GetValue(const QString& varName) const;
    void frxTestReportBeforePrint(rpt::Object& o);

    rpt::Report frxTestReport;
    rpt::DataSet frxUserDataSet4;
    const TTestTableGrid* FGrid = nullptr;
    // The grid row of the current record (1 for the first data row).
    int TestReportRow = 1;
};
