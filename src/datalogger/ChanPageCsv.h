#pragma once
// The CSV export of a channel page (".csv"), for spreadsheet programs: 8-bit
// text in the ANSI code page, no byte order mark, CR LF, the system's decimal
// separator.
//
//   1 the application title
//   2 "Page of Data Logger '<name>' " [+ "from dd.mm.yyyy hh:nn:ss"]
//   3 "Device: <type> <serial>"
//   4 "Result of check <Erors+ | Erors- | Not check>"
//   5 "TV System: '<name>'."
//   6 (empty)  7 "=== Data table ==="  8 (empty)
//   9 the column titles ("TChanalsDisplay::MSG2_1"), two blanks, "MER;BER"
//  10 the unit line of the level unit, four blanks, "dB"; every "?" of this
//     line is written as the byte 0xB5 (the micro sign)
//  then one line per table row: ten fields in double quotes separated by
//  ";", each right-aligned in 5, 13, 11, 12, 7, 14, 18, 18, 12, 12
//  characters (number, channel, name, frequency, type, level, V/A, C/N, MER,
//  BER; frequency, level and the ratios trimmed); a double quote inside a
//  field is doubled
//  then (empty), "=== Check template ===", (empty) and twelve lines
//  caption;;value (the level limits, in the unit) or caption;;;value.
// A page without date (year byte 0x91, or read from an RQ-32 instrument) gets
// no date on line 2.
#include "datalogger/PageFiles.h"

#include <QByteArray>
#include <QString>

// One table line, with its CR LF.
QString ChanPageCsvRow(int number, const TChanTableRow& row);

// The bytes of the export; false with the translated reason (no page, a
// table without rows, date bytes that form no date) before anything is
// written.
bool BuildChanPageCsv(const PageFiles::TShownChanPage& shown, const PageFiles::TPageFileContext& context,
                      QByteArray& bytes, QString* error = nullptr);

// Writes the export as a complete new file that replaces an existing one only
// when it was written whole; false with the translated reason in *error (an
// old file then stays as it was).
bool SaveChanPageCsv(const QString& fileName, const PageFiles::TShownChanPage& shown,
                     const PageFiles::TPageFileContext& context, QString* error = nullptr);
