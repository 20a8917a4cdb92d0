#pragma once
// The check report text of a channel page (".txt"): what the window shows of
// the page, as a plain text in UTF-16LE with a byte order mark, CR LF.
//
//   the application title
//   "Page of Data Logger '<name>' " [+ "from dd.mm.yyyy hh:nn:ss"]
//   "Device: <type> <serial>"
//   "Result of check <Erors+ | Erors- | Not check>"   (the instrument's result)
//   "TV System: '<name>'."
//   (empty)
//   "=== Data table ===", (empty)
//   the column captions ("TNBChan.MSG1_1") and "%18s\t%10s" MER, BER
//   "\t", 32 blanks, the unit line of the level unit and "%25s " dB
//   per table row: "%3d\t%4s\t%7s\t%10s %3s\t %3s       %6s             %6s"
//     (number, channel, name, frequency, type, level, V/A, C/N) and
//     "%26s%12s" (MER, BER), the cells trimmed
//   (empty), "=== Check template ===", (empty)
//   twelve lines "%-25s   %3s": caption and value of the template
// Widths count UTF-16 code units. Texts in quotes pass through the language
// look-up. A page without date (year byte 0x91, or read from an RQ-32
// instrument) gets no date on its second line.
#include "datalogger/PageFiles.h"

#include <QByteArray>
#include <QString>

// The bytes of the report; false with the translated reason (no page, a
// table without rows, date bytes that form no date), before anything is
// written.
bool BuildChanPageText(const PageFiles::TShownChanPage& shown, const PageFiles::TPageFileContext& context,
                       QByteArray& bytes, QString* error = nullptr);

// Writes the report as a complete new file that replaces an existing one
// only when it was written whole; false with the translated reason in *error
// (an old file then stays as it was).
bool SaveChanPageText(const QString& fileName, const PageFiles::TShownChanPage& shown,
                      const PageFiles::TPageFileContext& context, QString* error = nullptr);
