#pragma once
// The rules of the program's own file dialog that need no window: filter
// lists, mask matching, the extension a filter forces, the name box's
// behaviour and what the OK button does.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace DialogRules {

struct FilterEntry {
    QString description;
    QString mask; // one or more patterns separated by ';'
};
// "description|mask|description|mask..." into its pairs. A description
// without a mask gets "*.*".
QList<FilterEntry> ParseFilter(const QString& filter);

// The patterns of a mask, trimmed, empty ones dropped.
QStringList MaskPatterns(const QString& mask);
// Whether a file name matches one of the patterns of a mask, without regard
// to case ("*.RQ" finds "a.rq"). An empty mask matches everything.
bool MatchesMask(const QString& fileName, const QString& mask);

// The name with the extension that the mask asks for: a name that already
// matches the mask is kept as it was typed (so "A.RQ" still opens "A.RQ"
// under "*.rq"); otherwise the extension of the mask's first pattern replaces
// the typed one ("data.txt" becomes "data.rq"). A name that carries an
// extension of the mask among its extensions ("a.rq.bak") is kept too, and a
// name whose only dot leads it (".hidden") gets the extension added. A pattern
// whose extension is itself a wildcard ("*.*", "*") forces nothing. Only the
// last part of a path is changed.
QString ApplyMaskExtension(const QString& path, const QString& mask);

// What the name box's change does: typing exactly the mask brings back the
// previous name; anything else becomes the name.
struct NameSync {
    QString fileName; // the dialog's new file name
    QString boxText;  // what the name box shows afterwards
};
NameSync SyncName(const QString& boxText, const QString& mask, const QString& fileName);

// The names of a multi-selection as the name box shows them: "a;b;c".
QString JoinSelection(const QStringList& names);

enum class OkAction {
    Accept,           // close with OK
    ConfirmOverwrite, // save mode, the file exists: ask, then close with OK
    NotFound,         // open mode, no such file: tell, stay open
    EmptyName,        // nothing typed: stay open
};
struct OkDecision {
    OkAction action = OkAction::EmptyName;
    QString fileName;  // full path with the filter's extension
    QString directory; // folder of the chosen file
};
// folder: the folder of the directory list; nameText: the name box (a name,
// several names joined by ';', or an absolute path); selectedCount: entries
// selected in the file list; fileExists tells whether a path names a file.
// Confirming an overwrite never deletes anything here: the caller's writer
// replaces the old file only once the new one is complete.
OkDecision DecideOk(const QString& folder, const QString& nameText, const QString& mask, bool saveMode,
                    int selectedCount, const std::function<bool(const QString&)>& fileExists);

} // namespace DialogRules
