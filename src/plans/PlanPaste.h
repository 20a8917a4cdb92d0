#pragma once
// The program's own clipboard of plan rows and the paste of its rows into a
// plan's point list, without a window.
//
// Copying takes the texts of the selected rows (not their points), up to the
// 112 points a plan holds; a selection of more rows is refused and leaves the
// buffer as it was. Pasting inserts each copied row where its frequency
// belongs. A copied row whose channel ("No.") is already in the plan asks
// whether to replace the row there or to skip the copied one; the answers
// "Replace all" and "Skip all" hold for the rest of that paste. A copied row
// without a channel goes only into an empty plan, and a row whose frequency
// is no number is never pasted. The place of a row is found after the row it
// replaces has gone, so the list stays in frequency order.
#include "plans/PlanRows.h"

#include <QChar>
#include <QString>

#include <functional>
#include <vector>

// One copied row: the texts of its cells "No." .. "Code rate (LP)".
struct ChanItem {
    PlanView::Cells Text;
};

struct TChannalBuffer {
    static constexpr int kCapacity = 112;
    bool SkipAll = false;
    bool ReplaceAll = false;
    std::vector<ChanItem> Items;
    int Count() const { return int(Items.size()); }
    // The texts gone, both flags cleared.
    void Clear();
};

// The program's one buffer; the plan manager empties it when it closes.
extern TChannalBuffer ChannalBuffer;

namespace PlanPaste {

enum class CopyResult {
    Nothing, // no row selected: the buffer as it was
    Copied,
    TooMany, // more rows selected than the buffer holds: the buffer as it was
};
CopyResult CopyPlanRows(TChannalBuffer& buffer, const TPlanViewRows& rows, const std::vector<int>& selected);

// Whether the buffered rows may be pasted into a plan of rowCount rows: the
// plan holds at most 112 points afterwards.
bool PasteFits(const TChannalBuffer& buffer, int rowCount);

// The answer of the replace question; closing it otherwise is Skip.
enum class ReplaceAnswer { Replace, ReplaceAll, Skip, SkipAll };
// Asked with the copied row's texts and the row of the plan with its channel.
using AskReplace = std::function<ReplaceAnswer(const PlanView::Cells& copied, const TPlanViewRow& existing)>;

struct PasteResult {
    int inserted = 0;
    int replaced = 0;  // of the inserted ones, those that took a row's place
    int skipped = 0;   // a channel already in the plan, or no channel
    int refused = 0;   // no number for a frequency
};
// Inserts the buffered rows, in buffer order, into rows (captions 1 .. n
// afterwards). Clears both flags first.
PasteResult PastePlanRows(TChannalBuffer& buffer, TPlanViewRows& rows, const AskReplace& ask, QChar sep);

} // namespace PlanPaste
