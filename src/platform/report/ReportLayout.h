#pragma once
// Lays a report template out into pages, once. The result holds every object
// instance where it lands, so that the preview, the printer, PDF and images
// draw it without running the report again, and so that text writers can walk
// the objects by page, band and row.
#include "platform/report/ReportTemplate.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace rpt {

// One object instance on a page: the object as the before-print handler left
// it, with its rectangle in millimetres from the paper's top-left corner and
// its texts final ([PAGE#], [TOTALPAGES#] and [LINE#] replaced, fields
// filled).
struct LaidItem {
    Object object;
    QString bandName;
    BandKind bandKind = BandKind::MasterData;
    int row = -1;    // the dataset row of a data band (0-based), else -1
    int column = 0;  // newspaper column
};

struct LaidPage {
    QSizeF paper; // mm
    QString templatePage;
    std::vector<LaidItem> items;

    bool landscape() const { return paper.width() > paper.height(); }
};

struct PreparedReport {
    QString name;
    std::vector<LaidPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// A report that cannot be laid out (a runaway dataset).
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the begin-document closure, then every visible template page with its
// bands, datasets and before-print closures. Exceptions of the closures pass
// through; nothing is kept of a failed run. Bands without stretching objects
// are placed at their design height without measuring any text.
PreparedReport Prepare(Report& report);

// The most pages one report may have.
inline constexpr int MaxPreparedPages = 5000;

} // namespace rpt
