#pragma once
// The channel page file (".nbc"): a channel page with its table and check
// template as 8-bit text in the ANSI code page; every line ends with CR LF.
//
//   1 the application title
//   2 "Channel Data Logger data from dd.mm.yyyy hh:nn:ss", or the text
//     "dd.mm.7777 hh:nn:ss" in place of the date for a page without date
//   3 (empty)  4 "=== Data table ==="  5 (empty)
//   6 "Frequency, MHz\tLevel, dBµV\tVideo/Audio, dB\tLevel/Noise, dB\tChannel\t\tType\t\tMER\t\tBER"
//   one row per table row, eight fields joined by two tabs: the frequency
//     cell, the level in dBµV (a "-" cell as it stands), the V/A, C/N and
//     name cells, "A" or "D", the MER and BER cells
//   (empty), "=== Check template ===", (empty)
//   twelve lines "caption\tvalue" (the whole-byte limits as signed numbers,
//     the 4-bit limits with their offsets added), "Chek errors\t" and the
//     check state as a signed number
// The file carries neither the page name nor a plan: a page opened from a
// file is named after the file and gets a plan rebuilt from its rows, under
// its own key.
//
// The reader also takes the files of the Russian program version (header
// "Данные записной книжки каналов ", " от " before the date, template marker
// "=== Ш"), whose rows carry no type, MER or BER. Numbers may use ',' or '.'.
#include "datalogger/PageFiles.h"
#include "device/FreqPlanRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Appends the fields of text to list. Every delimiter ends the field read so
// far and adds it, also when empty; a delimiter right after such a
// field-ending delimiter is skipped, so that a pair of delimiters separates
// like one; the last field is added only when it is not empty. "a\t\tb" and
// "a\tb" give a, b; "a\t\t\t\tb" gives a, "", b; "\t\tb" gives "", b.
void SplitFields(const QString& text, QStringList& list, QChar delimiter = u'\t');

// The text that stands in line 2 for the date of a page without date.
inline const QString NbcNoDateText = QStringLiteral("dd.mm.7777 hh:nn:ss");

// The bytes of the file; false with the translated reason (no page, a table
// without rows, date bytes that form no date, a level cell that is no
// number) before anything is written.
bool BuildChanPageNbc(const PageFiles::TShownChanPage& shown, const PageFiles::TPageFileContext& context,
                      QByteArray& bytes, QString* error = nullptr);

// Writes the file as a complete new file that replaces an existing one only
// when it was written whole; false with the translated reason in *error (an
// old file then stays as it was).
bool SaveChanPageNbc(const QString& fileName, const PageFiles::TShownChanPage& shown,
                     const PageFiles::TPageFileContext& context, QString* error = nullptr);

// A page read from a file with its rebuilt plan.
struct TChanPageFileData {
    // PointCount 0, PlanIndex 0 (set when the page gets its key), CheckState,
    // date and template from the file, Name the file's name cut to 17
    // characters, one point per row; FileName the file's name without folder
    // and extension.
    TNotebookChan09Ext Page;
    // PointCount the number of rows, no name, one point per row with only
    // Freq and Name (at most 6 characters) set.
    TNotebookFreqPlan010 Plan;
};

// Reads the bytes of a file named fileName; false with the translated reason
// (" Bad format!") and `out` unchanged when the file is damaged: larger than
// PageFiles::kMaxChanPageBytes or a line longer than PageFiles::kMaxLineChars,
// fewer than six lines, an unknown header, no date mark, a date that names no
// moment (a day the month does not have, a month, hour or minute out of
// range; a page without date is not checked), no rows or more rows than a
// plan holds, a row with too few fields or an unreadable frequency or C/N, no
// template marker, fewer than ten template lines, a template line without a
// tab or with an unreadable value. Values the program never writes refuse the
// file too: a frequency below 0 or above what a point's word holds (1023 MHz
// and 31 eighths), a level, C/N or V/A outside -128 .. 127, a MER outside
// 0 .. 255, a whole template byte or the check state outside -128 .. 127, a
// 4-bit limit outside its offset .. offset + 15.
bool ReadChanPageNbc(const QByteArray& bytes, const QString& fileName, TChanPageFileData& out,
                     QString* reason = nullptr, const PageFiles::TProgress& progress = {});

// Opens a channel page file as a page of `pages` with its plan in `plans`:
// - a file that cannot be read or is damaged, or a 256th page, is refused
//   with the whole message to show (path and reason) and changes nothing;
// - when a page of the same file name (without folder and extension,
//   compared whole and case-sensitive) is open, nothing is added and the
//   result names that page's key, with the message to show;
// - otherwise the page goes under the smallest free key 1..255, its
//   PlanIndex is key - 1, and its rebuilt plan replaces whatever the plan map
//   held under the page's plan key.
PageFiles::TPageFileLoad LoadChanPageFile(const QString& fileName, TFileChanPageMap& pages, TFreqPlanMap& plans,
                                          const PageFiles::TProgress& progress = {});
