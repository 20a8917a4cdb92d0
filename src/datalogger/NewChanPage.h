#pragma once
// What the page dialogs of the Data Logger decide without a window: the
// numbers and plans a new channel page may take, the characters its name may
// hold, the page made for them, and the checks of the new-page and the
// page-properties dialogs with the field at fault.
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace NewChanPage {

// The longest name a new page takes (the 17 name bytes keep a terminating
// zero).
inline constexpr int MaxNameLength = 16;

// The page numbers 1 .. maxPages as decimal texts, without those that a row
// of the instrument list already carries as caption.
QStringList FreeNumbers(int maxPages, const QStringList& usedCaptions);

// One entry of the plan list: "(", the plan number, ") " and the trimmed plan
// name; plans with an empty name are not offered.
struct TPlanEntry {
    QString Text;
    int Number = 0;
};
std::vector<TPlanEntry> PlanEntries(const TFreqPlanMap& plans);

// The characters a page name may not hold: " * / : < > ? \ | and control
// characters (they could not become part of a file name).
bool NameCharRefused(QChar c);
// A text as the name box keeps it: refused characters dropped, at most
// MaxNameLength characters (a paste goes through the same rule as typing).
QString CleanName(const QString& text);

// The new page for a plan: PointCount the number of plan points, PlanIndex
// plan number - 1, check state 0, the name, the date (minute, hour, day,
// month, year - 2000) when one is given, else date bytes 0; the standard
// check template 60/80/10/20/43 with the 4-bit fields 0x55, 0x25, 0x01 and
// 5 (spreads 15, 12, 10, 7, 3; LdigMax 70; L/Nmin 31); one unmeasured point
// per plan point and no digital values.
TNotebookChan09 MakePage(const TNotebookFreqPlan010& plan, int planNumber, const QString& name,
                         const std::optional<QDateTime>& when);

// The field of a dialog that a failed check puts the focus on.
enum class TField { None, Name, Number, Plan, Attenuator, Frequency };

struct TCheck {
    TField Field = TField::None;
    QString Message; // translated; empty when every check passed
    bool ok() const { return Field == TField::None; }
};

// The new-page dialog's checks, in order: a name (trimmed), a number, a plan.
TCheck CheckNewPage(const QString& name, bool numberChosen, bool planChosen);
// The page-properties dialog's checks, in order: a number, a name (trimmed),
// an attenuator, a start below the end.
TCheck CheckSpecPageProps(bool numberChosen, const QString& name, bool attenuatorChosen, int startMHz, int endMHz);

} // namespace NewChanPage
