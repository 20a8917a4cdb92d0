#pragma once
// What every report family puts into the objects all templates share: the
// user's sub-heading, the TV system line, the footer line with the device
// and the date, the page number and the level headings. Each template names
// its own memos for them; the texts are the same everywhere.
#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The report kinds, also the indices of the report sub-headings.
enum TReportKind {
    rkChanalsDiagramm = 0,
    rkChanTable = 1,
    rkFreqDiagramm = 2,
    rkFreqTable = 3,
    rkLabels = 4,
    rkNBCTable = 5,
    rkFreqPlan = 6,
    rkCalibrFreqDiagramm = 7,
    rkLoggerSpectrum = 8,
    rkTVSys = 9,
    rkNBErors = 10,
};
inline constexpr int ReportKindCount = 11;

// What the report window reads of the program before a report is built.
struct TReportContext {
    QString subHeading;    // the user's sub-heading of the report kind shown
    QString tvSystemName;  // the main window's TV system panel
    QString planName;      // channel reports: the plan named in the title; empty for none
    QString deviceModel;   // the main window's model panel
    QString serialNumbers; // its serial number label
    QDateTime now;
    int levelUnit = 0;     // 0 dBµV, 1 dBmV, 2 dBm
    QString fontFamily;    // the common font of report texts
    QChar decimalSeparator = u'.';
};

// The memos of one template that take the common texts.
struct TCommonMemos {
    QStringList subHeading;
    QStringList footer;
    QStringList pageNumber;
    bool tvs = false;      // the template has a "TVS" memo
    bool planLine = false; // ... which names the plan on a second line (channel reports)
};

// The common font: UIFontName where it is installed, else the system's
// sans-serif family.
QString ReportFontFamily();

// TxtProgName, 4 blanks, TxtDevice, the model, the serial numbers, 3 blanks
// and the date and time "dd.mm.yy hh:nn:ss".
QString ReportFooterLine(const TReportContext& c);
// TxtTvSystemPrefix + the TV system + "'", with the line
// "Channel plan: '<plan>'" when asked and a plan is named.
QString ReportTvsText(const TReportContext& c, bool planLine);
// "Page [PAGE#]", translated; the layout puts in the number.
QString ReportPageText();
// TxtLevelDBuV, TxtLevelDBmV or TxtLevelDBm.
QString ReportLevelHeading(int levelUnit);

// Sets the font family of a memo to the common font.
void SetReportFont(rpt::Object& o, const TReportContext& c);
// Fills o when its name is one of the common memos; true when it was.
bool ApplyCommonMemo(rpt::Object& o, const TCommonMemos& memos, const TReportContext& c);
