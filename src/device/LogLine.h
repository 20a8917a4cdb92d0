#pragma once
// One time-stamped line of a log: "dd/mm/yyyy hh:nn:ss:zzz: ", the text and
// CR LF, with the system's date and time separators in place of every slash
// and every colon of that pattern (the one after the milliseconds too), in
// the 8-bit code page.
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

class QIODevice;

// Appends the line for the present local time to stream; nothing when stream
// is null. Throws EInOutError when the stream does not take all of it.
void WriteLogLine(QIODevice* stream, const QString& text);

// The bytes of the line for a given time and separators.
QByteArray LogLineBytes(const QDateTime& when, const QString& text, QChar dateSeparator, QChar timeSeparator);
