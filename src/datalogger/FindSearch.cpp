/*
 * Finds the next matching cell by a plain scan that keeps no state: the caller passes in the
 * position it got from the previous step.
 */
#include "datalogger/FindSearch.h"

namespace FindSearch {

QString UpperAscii(const QString& text)
{
    QString t = text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            t[i] = QChar(char16_t(c - u'a' + u'A'));
    }
    return t;
}

bool CellMatches(const QString& cell, const QString& sample, bool wholeWord, bool matchCase)
{
    const QString c = matchCase ? cell : UpperAscii(cell);
    const QString s = matchCase ? sample : UpperAscii(sample);
    return wholeWord ? c == s : c.contains(s, Qt::CaseSensitive);
}

TStep Step(const QStringList& cells, int position, const QString& sample, bool wholeWord, bool matchCase)
{
    const int rows = int(cells.size());
    TStep step;
    // With five cells and matches in rows 2 and 4, steps from 0 return row 2 with position 3, then
    // row 4 with position 5; 5 is past the end, so the next begins at 0.
    step.Position = position < 0 || position >= rows ? 0 : position;
    while (step.Position < rows) {
        const int row = step.Position++;
        if (CellMatches(cells.at(row), sample, wholeWord, matchCase)) {
            step.Found = row;
            return step;
        }
    }
    return step;
}

} // namespace FindSearch
