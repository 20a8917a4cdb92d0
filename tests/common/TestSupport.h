#pragma once
// Small helpers shared by the tests of every folder.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Folder of the built program (the data files lie beside it).
QString binDir();
// Folder of the sources (for fixtures kept in the tree).
QString sourceDir();
// Whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace testsupport
