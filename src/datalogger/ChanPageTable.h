#pragma once
// The channel table of the Data Logger window: one row of texts per point of
// a channel page and its plan, and the twelve values of the page's check
// template as the template list shows them.
//
// The row texts are the interchange of the subsystem: the check, the text
// export, the page file writer and the CSV export read these texts back, not
// the page record, so their formats (below) bind all of them.
//
// Nothing here needs a window: the window mirrors the rows in its list view
// (ChanTableView.h) and paints the red cell of a failing row from
// TChanTableRow::OverlayIndex.
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>
#include <vector>

class ChannelTable;

// Columns of the channel table (list view column indices).
enum TChanTableColumn : int {
    ctcNum = 0,       // row caption: the row number
    ctcChannel = 1,   // channel of the current TV system at the point's frequency
    ctcName = 2,      // the plan point's name
    ctcFrequency = 3, // MHz, "0.000" right-aligned in 7
    ctcType = 4,      // TxtA or TxtD
    ctcLevel = 5,     // level in the unit, right-aligned in 3; "-" not measured
    ctcVA = 6,        // video/audio ratio, right-aligned in 3; "-" digital
    ctcCN = 7,        // carrier/noise ratio, right-aligned in 2
    ctcMER = 8,       // digital: dB or "no lock"; else "-"
    ctcBER = 9,       // digital: "0.0E+00", "NAN" or "no lock"; else "-"
    ctcFiller = 10,   // empty filler column, no text
};
inline constexpr int ChanTableColumnCount = 11;
// Every row has exactly these sub-items: columns 1 .. 9.
inline constexpr int ChanTableSubItemCount = 9;

// One row of the table.
struct TChanTableRow {
    QString Caption;                                      // column 0
    std::array<QString, ChanTableSubItemCount> SubItems;  // columns 1 .. 9
    // 0: no mark; else the column whose cell failed the check (ctcLevel,
    // ctcVA or ctcCN). Only the check sets it.
    int OverlayIndex = 0;

    // The text of a column: 0 the caption, 1 .. 9 the sub-items, else empty.
    QString Cell(int column) const;
    // The same, trimmed of blanks (what the check and the exports read).
    QString TrimmedCell(int column) const { return Cell(column).trimmed(); }
};

// One failure found by the check of a channel page.
struct TBadChannel {
    QString Channel; // the row's Channel text, trimmed
    QString Name;    // the row's Name text, trimmed
    QString Freq;    // the row's Frequency text, trimmed; with Criterion it identifies a record
    // The measured value that failed: the level in dBµV for criteria 0, 1 and
    // 10; the V/A for 2 and 3, the C/N for 4 and 11; the level as the table
    // shows it (in its unit) for 5 to 9.
    double Value = 0.0;
    // The same value in exact tenths (for texts that must not show a binary
    // fraction).
    int ValueTenths = 0;
    int Criterion = 0; // 0 .. 11
    bool operator==(const TBadChannel&) const = default;
};

// The records and counters of the last check run.
struct TCheckRecords {
    // In the order found: a full run holds criterion 0's records first and
    // criterion 11's last; criteria 5 to 9 write theirs in pairs.
    std::vector<TBadChannel> BadChannels;
    // Records written for each criterion in its last run.
    std::array<int, CheckCriterionCount> CheckResults{};

    int BadChannelCount() const { return int(BadChannels.size()); }
    // No records, every counter 0.
    void Clear();
};

// The table as shown, with what the check needs of the page.
struct TChanPageTable {
    std::vector<TChanTableRow> Rows;
    // A page is shown (also when its plan is missing and the table is empty).
    bool HasPage = false;
    // The shown page's check template, taken when the table was built.
    TCheckTemplate Template;
    // The check's records and counters; every build starts them afresh.
    TCheckRecords Records;
};

// A missing page or plan map; what() is the translated text (UTF-8).
class TChanTableError : public std::runtime_error {
public:
    explicit TChanTableError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// What the row texts depend on besides the page and its plan.
struct TChanTableContext {
    // Names the frequencies; null gives empty Channel cells. The channel
    // table of the TV system chosen in the main window, whichever
    // instrument or file the page came from.
    const ChannelTable* Channels = nullptr;
    int LevelUnit = 0; // 0 dBµV, 1 dBmV, 2 dBm (another value: dBµV)
    QChar DecimalSeparator = u'.';
    // Without it the MER and BER cells hold "-".
    bool ShowMerBer = true;
    // The type texts; empty: the current translations of TxtA and TxtD.
    QString TypeAnalogue;
    QString TypeDigital;
};

// Builds the table of a page from its plan (found in plans under
// TNotebookChan09::PlanKey()):
// - the check records and counters start empty;
// - a null page or plan map throws TChanTableError with the translated
//   "TNBTableVF::Build: Bad params!"; the table is then empty and shows no
//   page;
// - a page whose plan is not in the map gives an empty table (the page is
//   shown);
// - otherwise the page's AddPoints are brought to the length of its Points
//   (this changes the page) and one row is made per step through the plan's
//   points, the page's points and its digital values side by side, until
//   the shortest of them ends.
void BuildChanTable(TChanPageTable& table, TNotebookChan09* page, const TFreqPlanMap* plans,
                    const TChanTableContext& context);
// The rows of one page, as BuildChanTable makes them (the page's AddPoints
// are fitted first).
std::vector<TChanTableRow> ChanTableRows(TNotebookChan09& page, const TNotebookFreqPlan010& plan,
                                         const TChanTableContext& context);
// Removes every row (the shown page has gone).
void ClearChanTable(TChanPageTable& table);

// The value texts of the twelve template list rows, in criterion order:
// VMin, VMax and LdigMax in the level unit (the shortest decimal text: 60,
// 0, -48.8), the other limits in dB with their offsets added. With a level
// unit outside 0 .. 2 rows 0, 1 and 10 keep the text they had.
void ShowTemplate(const TCheckTemplate& tmpl, int levelUnit, QChar decimalSeparator,
                  std::array<QString, CheckCriterionCount>& values);

// The column captions of the table for a level unit: TxtNum, TxtChannel,
// TxtName, TxtFrequencyMHz, TxtType, the level caption of the unit, TxtVA,
// TxtCN, "MER, dB", "BER" and the empty filler, translated.
QStringList ChanTableColumnCaptions(int levelUnit);
// The parameter captions of the twelve template list rows for a level unit
// (rows 0, 1 and 10 name the unit), translated.
QStringList TemplateParameterCaptions(int levelUnit);
