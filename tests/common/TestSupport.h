#pragma once
// Small helpers shared by the tests of every folder.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

// Folder of the built program (the data files lie beside it).
QString binDir();
// Folder of the sources (for fixtures kept in the tree).
QString sourceDir();
// Whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// Runs fn, and ends the test program with a message on standard error when
// the program's memory grows by more than maxGrowthBytes meanwhile, or when fn
// has not returned by the deadline: a reader that stays on one character of
// its input fails here at once instead of taking the machine's memory.
void RunBounded(const std::function<void()>& fn, qint64 maxGrowthBytes = qint64(256) << 20,
                int deadlineMs = 120000);

} // namespace testsupport
