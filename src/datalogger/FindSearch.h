#pragma once
// The search of the Data Logger's find dialog without a window: the letter
// case rule, the match of one cell and one search step through the cells of
// a column, from a position that moves on with every step.
#include <QString>
#include <QStringList>

namespace FindSearch {

// Only the Latin letters a .. z become upper case; every other character
// (Cyrillic letters too) stays as it is.
QString UpperAscii(const QString& text);

// Whether a cell matches the sample: the whole cell with wholeWord, else
// anywhere in it; letters compared as they are with matchCase, else through
// UpperAscii.
bool CellMatches(const QString& cell, const QString& sample, bool wholeWord, bool matchCase);

struct TStep {
    // The row found, -1 when none.
    int Found = -1;
    // Where the next step begins: the row after the one found, or the
    // number of rows when the step reached the end.
    int Position = 0;
};

// One search step through the cells of a column (one per row), from
// position: a position at or beyond the end (the previous step reached it,
// or rows have gone since) starts again at the first row; a negative one
// at the first row too.
TStep Step(const QStringList& cells, int position, const QString& sample, bool wholeWord, bool matchCase);

} // namespace FindSearch
