#pragma once
// The TV system file "*.tvs" without a window: a byte format, little-endian.
//   0      9 bytes  "TTVSySEd" and a zero byte
//   9     64 bytes  the TV system header, its count byte = n
//   73    8n bytes  n channel records, ascending by frequency
//   …               further blocks (header and records) up to the end of the
//                   file: never written, accepted when read; the channels of
//                   all blocks in file order, the header of the last one.
// A system holds at most 112 channels: the writer refuses more, the reader
// refuses a file that gives more, a file of more than 256 headers, and a
// channel outside the limits of SysChannelLimits (a carrier below 6.25 MHz
// or above 901.25 MHz less the width, a width outside 1.5 .. 20 MHz).
// Readers fill a temporary record and hand it over only when the whole file
// was read.
#include "device/TvSystemRecord.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace TvSystemFile {

inline const QByteArray kMagic = QByteArray("TTVSySEd\0", 9);
// The reader's message for a file without the magic; it is not translated.
inline const QString kBadFormat = QStringLiteral("Некорректный формат");

enum class ReadStatus {
    Ok,
    CannotOpen, // the file cannot be opened (missing, no permission, a folder)
    Damaged,    // wrong magic, cut short, too many channels or blocks, a channel outside the limits
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    // Why, when not Ok: for CannotOpen the platform's message naming the
    // file, for Damaged the reason alone.
    QString reason;
    TTvSysInfo system;  // what was read, when Ok
};

// Reads the blocks after the magic; the stream is positioned at its start.
ReadResult ReadStream(QIODevice& stream);
ReadResult ReadBytes(const QByteArray& bytes);
ReadResult ReadFile(const QString& fileName);

// The message box texts: the translated lead, the file name, the translated
// "Reason:" and the reason, on lines of their own.
QString SaveFailureText(const QString& fileName, const QString& reason);
QString OpenFailureText(const QString& fileName, const QString& reason);

} // namespace TvSystemFile

// Writes the header of `record` with its count byte set to the number of
// channels, then every channel in vector order. False with the reason in
// *error (the record unchanged) when it holds more than 112 channels or the
// stream takes fewer bytes than given.
bool WriteTvsBody(TTvSysInfo& record, QIODevice& stream, QString* error = nullptr);

// Sorts the record's channels (CompareSysChannels; the record stays sorted)
// and writes magic and body as a complete new file that replaces an existing
// one only when written. False with the whole message box text in *error;
// an old file is then left as it was.
bool SaveTvsFile(const QString& fileName, TTvSysInfo& record, QString* error = nullptr);

// Reads a file into `target` (channels in file order, the last header). False
// with the message in *error and `target` unchanged: for a file that cannot
// be opened the platform's message naming the file, for a damaged one the
// whole message box text. *status says which.
bool LoadTvsFile(const QString& fileName, TTvSysInfo& target, QString* error = nullptr,
                 TvSystemFile::ReadStatus* status = nullptr);
