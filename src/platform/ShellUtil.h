#pragma once
// What the program needs of the desktop: the documents folder, folders,
// opening help pages and addresses, starting an outside program.
#include <QString>
#include <QStringList>

#include <optional>

namespace ShellUtil {

// The user's documents folder; nothing when the system has none.
std::optional<QString> documentsFolder();
// Creates a folder with its parents; true when it exists afterwards.
bool forceDirectories(const QString& path);
// Opens a help page, a local file or an address with the desktop's program.
// Only http, https and file addresses (and local paths) are opened; anything
// else is refused and returns false.
bool openDocument(const QString& pathOrUrl);

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    QString errorText;
};
// Starts a program with an argument list (never through a shell) and waits
// for it to end, at most timeoutMs (negative: no limit).
ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutMs = -1);

} // namespace ShellUtil
