#pragma once
// What the program needs of the desktop: the documents folder, folders,
// opening help pages and addresses, starting an outside program.
#include <QString>
#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <functional>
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
// The address openDocument would hand to the desktop: a local path becomes a
// file address; http and https addresses need a host; nothing for any other
// scheme (mailto:, javascript:, ...) or an empty text.
std::optional<QUrl> documentUrl(const QString& pathOrUrl);

struct ProcessResult {
    bool started = false;
    int exitCode = -1;
    bool crashed = false;  // ended abnormally, or killed after the time-out
    bool timedOut = false; // still running after timeoutMs, then killed
    QString errorText;
    QByteArray standardOutput;
    QByteArray standardError;
};
// Starts a program with an argument list (never through a shell) and waits
// for it to end, at most timeoutMs in all (negative: no limit). A program
// that is still running then is killed. exitCode is the program's own only
// when it ended normally.
ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutMs = -1);
// The same, waiting in steps of stepMs and calling betweenSteps after every
// step while the program still runs (a window repaints itself there).
ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                         const std::function<void()>& betweenSteps, int stepMs = 1000);

} // namespace ShellUtil
