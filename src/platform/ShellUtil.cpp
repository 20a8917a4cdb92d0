/*
 * Checks and creates folders, turns text into addresses fit for the desktop, and runs outside
 * programs to their end. Opening a document goes through the same conversion that callers can ask
 * for alone, so both refuse the same texts. The two ways of running a program share one
 * implementation, which blocks the calling thread until the program has ended, failed to start or
 * been killed.
 */
#include "platform/ShellUtil.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace ShellUtil {

std::optional<QString> documentsFolder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.isDir())
        return std::nullopt;
    return QDir::cleanPath(info.absoluteFilePath());
}

bool forceDirectories(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The result of mkpath is not used: the check on disk decides, so a plain file of that name
    // gives false.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

std::optional<QUrl> documentUrl(const QString& pathOrUrl)
{
    const QString text = pathOrUrl.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A path (absolute, or relative without a scheme) is a local file.
    if (QDir::isAbsolutePath(text))
        return QUrl::fromLocalFile(QDir::cleanPath(text));
    const QUrl url(text, QUrl::StrictMode);
    // The scheme is tested before validity: "my page.html" fails strict parsing for its space, yet
    // is a relative path, resolved against the current directory.
    if (url.scheme().isEmpty())
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"file") {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return std::nullopt;
        return url;
    }
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

bool openDocument(const QString& pathOrUrl)
{
    const std::optional<QUrl> url = documentUrl(pathOrUrl);
    if (!url)
        return false;
    return QDesktopServices::openUrl(*url);
}

ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutMs)
{
    return runAndWait(program, arguments, timeoutMs, {}, -1);
}

ProcessResult runAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
                         const std::function<void()>& betweenSteps, int stepMs)
{
    ProcessResult result;
    if (program.isEmpty()) {
        result.errorText = QStringLiteral("No program given");
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    // Starting and running share one budget: with 5000 ms and a start that took 200, 4800 are
    // left. The floor of 0 matters, as QProcess reads -1 as no limit.
    auto remaining = [&]() -> int {
        if (timeoutMs < 0)
            return -1;
        return int(std::max<qint64>(0, timeoutMs - clock.elapsed()));
    };
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(remaining())) {
        result.errorText = process.errorString();
        // A start that ran out of time may still be under way, so it is ended before the process
        // object goes.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        return result;
    }
    result.started = true;
    // Without a step the wait is one call; with one it is cut into steps.
    const auto waitForEnd = [&]() -> bool {
        if (!betweenSteps || stepMs <= 0)
            return process.waitForFinished(remaining());
        for (;;) {
            const int left = remaining();
            // With 2500 ms and steps of 1000 the waits are about 1000, 1000 and 500; the last one
            // returns without another betweenSteps call.
            const int step = left < 0 ? stepMs : std::min(left, stepMs);
            // waitForFinished also returns false for a process that has already ended, hence the
            // look at its state.
            if (process.waitForFinished(step) || process.state() == QProcess::NotRunning)
                return true;
            if (left >= 0 && left <= step)
                return false;
            betweenSteps();
        }
    };
    // A program that ended just at the limit counts as finished, not timed out. A killed one keeps
    // the output read so far and exitCode -1.
    if (!waitForEnd() && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
        result.timedOut = true;
        result.crashed = true;
        result.errorText = QStringLiteral("The program did not end in time");
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = result.crashed ? -1 : process.exitCode();
    if (result.crashed)
        result.errorText = process.errorString();
    return result;
}

} // namespace ShellUtil
