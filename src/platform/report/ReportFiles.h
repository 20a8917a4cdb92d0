#pragma once
// Writing the report files: every writer makes the file's bytes first and
// then lets them replace the file named as a complete new file; failures come
// back as a text that names the file.
#include <QByteArray>
#include <QString>

namespace rpt {

// "It was not possible to open a file!" and "It was not possible to write
// down the data", translated, with the file name.
QString OpenFailure(const QString& fileName);
QString WriteFailure(const QString& fileName);

// Writes bytes as a complete new file (unbuffered, so that a write cut short
// is seen). Empty on success, else the reason with the file name.
QString SaveFileBytes(const QByteArray& bytes, const QString& fileName);

} // namespace rpt
