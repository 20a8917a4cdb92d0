#pragma once
// The calibration table files without a window: the text table (.txt, TAB
// separated) and the CSV table (.csv, ";" separated, quoted levels) built as
// the complete bytes of the file, and the loader of the text table.
//
// Both tables are Windows-1251 text with CR LF line ends. Lines 1 to 4 are
// the application title, a line with the date and time, an empty line and
// the column headings; then one row per point of the 0 dB curve: the whole
// MHz and the three levels with two decimals in the given separator.
#include "tools/CalibrModel.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

struct CalibrFileContext {
    QString title;               // the application title
    QDateTime now;               // time of the save
    QChar decimalSeparator = u'.';
    QChar timeSeparator = u':';
};

struct CalibrLoadResult {
    bool ok = false;
    CalibrTables tables;
    // The failure's text (translated), for the loader's message.
    QString reason;
};

namespace CalibrFiles {

// A correction in 0.01 dB as "0.00" with the separator ("-1.05", "12.70").
QString FormatLevel(int centiDb, QChar separator);

// A row past the end of a shorter curve leaves that level's field empty.
QByteArray BuildText(const CalibrTables& t, const CalibrFileContext& c);
QByteArray BuildCsv(const CalibrTables& t, const CalibrFileContext& c);

// Writes a table as a complete new file that replaces an old one only when
// everything was written. Empty on success, else the translated failure.
QString WriteTable(const QString& fileName, const QByteArray& bytes);

// The largest text table the loader reads: lines of at most kMaxLineChars
// characters (a row is written in under 50; the heading lines are the
// program's title and texts), at most kMaxRows rows (the meter's tables have
// Calibr::kPointsPerTable), so at most kMaxFileBytes bytes.
constexpr int kMaxLineChars = 1024;
constexpr int kMaxRows = 4096;
constexpr qint64 kMaxFileBytes = qint64(4 + kMaxRows) * (kMaxLineChars + 2);

// Reads a text table. The first line must name the program; lines 2 to 4
// are skipped; every further line holds four numbers (frequency and the
// three levels) separated by TABs or blanks, with ',' or '.' as decimal
// separator. A file that fails in any line, or is larger than the bounds
// above, gives no table at all.
CalibrLoadResult ParseTable(const QByteArray& bytes);
CalibrLoadResult LoadTable(const QString& fileName);

// The caption of the window after a table was loaded from a file.
QString LoadedCaption(const QString& fileName);
// The message of a failed load.
QString LoadFailureMessage(const QString& fileName, const QString& reason);

} // namespace CalibrFiles
