#pragma once
// The page lists of the Data Logger window without a window: the texts of one
// row of each of the four lists (instrument channel pages, instrument
// spectrum pages, channel and spectrum pages opened from files), the order of
// the rows, the column widths of the spectrum lists, and the rules of the two
// pointers of the range selector under the spectrum graph.
//
// Every row's caption is the page's key in decimal; the lists are ordered by
// the number in the caption. A page whose date bytes form no date is listed
// with "???" in every cell after the caption, and the window neither shows
// nor asks for such a page. A page without date (year byte 0x91) has an empty
// date cell.
#include "device/FreqPlanRecord.h"
#include "device/LoggerPageRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace LoggerLists {

// What a page list shows for a page that has no valid date.
inline const QString BadDateText = QStringLiteral("???");

// "dd.mm.yy hh:nn".
QString ListDateText(const QDateTime& when);

struct TListRow {
    QString Caption;
    // The cells after the caption, in column order (the file channel list
    // carries one more than it shows: its check mark).
    QStringList SubItems;
    // The instrument channel list: the plan number its Plan cell stands for.
    int PlanNumber = 0;
    // The page's date bytes form a date (or the list shows no date).
    bool DateValid = true;
};

// A row of the instrument channel list: Name (trimmed), Plan (the trimmed
// name of the page's plan, or its number when the instrument has no such
// plan), Date/Time (only with the fifth column: an instrument of series
// RQ-31 online), and "+" / "-" / "" for the instrument's check result.
TListRow DevChanRow(std::uint8_t key, const TNotebookChan09& page, const TFreqPlanMap& plans, bool withDate);
// A row of the instrument spectrum list: Name as stored, Date/Time, Fmin, Fmax.
TListRow DevSpecRow(std::int8_t key, const TNotebookSpectrum09& page);
// A row of the file channel list: Name (trimmed), Date/Time (empty for a page
// without date), then "-" for a failed check and "+" otherwise (no column).
TListRow FileChanRow(int key, const TNotebookChan09Ext& page);
// A row of the file spectrum list: Name (trimmed), Date/Time, Fmin, Fmax.
TListRow FileSpecRow(int key, const TNotebookSpectrum09Ext& page);

// The order of two rows: the first caption's number minus the second's, a
// caption that is no number counting as 0.
int CompareCaptions(const QString& a, const QString& b);

// The range a spectrum page can be shown and asked for with: its bounds in
// whole MHz, the lower below the upper and inside the instrument's band.
bool SpecPageRangeValid(const TNotebookSpectrum09& page);

// Widths of the five columns of a spectrum list for its client width and the
// width of its first column: Date/Time 30 % (0 when hidden), Fmin and Fmax
// 20 % each, Name the rest.
std::array<int, 5> SpectrumColumnWidths(int clientWidth, int numberWidth, bool hideDate);

// ---------------------------------------------------------------- range selector

// The nearest multiple of step; ties go to the upper multiple.
int RoundToStep(int value, int step);

// The selector's geometry as the pointer rules read it (pointer positions are
// their left edges).
struct TRangeFrame {
    int ClientWidth = 0;
    int MarginLeft = 20;
    int MarginRight = 20;
    int LeftLimitX = 0;  // left edge of the left pointer at the lower limit
    int RightLimitX = 0; // left edge of the right pointer at the upper limit
    int Left = 0;        // the left pointer's left edge
    int Right = 0;       // the right pointer's left edge
    int LeftWidth = 17;
    int LeftHotX = 8;
    int RightHotX = 8;
};

struct TPointerMove {
    int NewLeft = 0;
    bool Changed = false;
    // With Shift the other pointer follows to this left edge.
    std::optional<int> OtherLeft;
};

// A drag step of the left or the right pointer from oldLeft to the proposed
// newLeft: kept inside the limits and the margins, never past the other
// pointer; with Shift both pointers move by the same amount and stop
// together when one of them meets its bound.
TPointerMove ClampLeftPointer(const TRangeFrame& f, int oldLeft, int newLeft, bool shift);
TPointerMove ClampRightPointer(const TRangeFrame& f, int oldLeft, int newLeft, bool shift);

} // namespace LoggerLists
