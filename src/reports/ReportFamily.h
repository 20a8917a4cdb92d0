#pragma once
// One family of reports: its templates with their datasets and handlers. The
// report window sets the context before every run of a template.
#include "platform/report/ReportTemplate.h"
#include "reports/ReportTexts.h"

#include <vector>

class TReportFamily {
public:
    virtual ~TReportFamily() = default;
    // The templates of the family; they live as long as the family.
    virtual std::vector<rpt::Report*> Templates() = 0;

    TReportContext FContext;
};
