#pragma once
// The keys that the INI editor shows, with the defaults it shows for keys the
// file lacks, and the saving of what was edited. Needs no window.
#include <QString>
#include <QStringList>

#include <vector>

class MemIniFile;

namespace SetIniRows {

struct Row {
    QString section;
    QString key;
    QString def;   // shown when the file lacks the key
    QString shown; // what the editor showed when it was filled
};

// The sections in page order: Settings, ScanSettings, CHDSettings, Dirs.
QStringList Sections();
// Every row in order, with its default (folders: WorkFolder + "Save/").
std::vector<Row> Keys();
// The rows with the values the file holds now (or the defaults).
std::vector<Row> Fill(const MemIniFile& ini);
// Writes the rows whose value differs from what was shown (values in row
// order) and then the whole file, edited or not. Rows that were not edited
// are left alone, so a key the file lacks keeps getting the program's own
// default, and a value changed meanwhile by another window is not undone.
// Returns "Section/Key" of each key written; ok tells whether the file was
// written.
QStringList SaveEdited(MemIniFile& ini, const std::vector<Row>& rows, const QStringList& values, bool* ok = nullptr);

} // namespace SetIniRows
