#pragma once
// The spectrum page file (".nbf"): a stored spectrum as 8-bit text in the
// ANSI code page, CR LF, ',' as the decimal separator:
//
//   1 the application title
//   2 "Data of the spectrum diagram from dd.mm.yyyy hh:nn:ss"
//   3 (empty)
//   4 "Frequency range from 470,000 MHz to 480,000 MHz"
//   5 "Frequency,MHz\tLevel, dBµV"
//   one row per 1/8 MHz from the lower to the upper bound: "470,125\t\t45,30"
//
// The spectrum graph writes it (its tab-text export, on the page it shows,
// over the window the user has chosen); this unit reads it back. A page
// without date is written with the year 1889 and comes back with the year
// byte 0x91. The levels are the ones at the instrument's input (the
// attenuator included), so a page read back has attenuator index 0.
//
// The reader also takes the files of the Russian program version (header
// "Данные спектральной диаграммы от ", with " от ", " до " and " МГц" in
// line 4), and numbers with '.'.
#include "datalogger/PageFiles.h"
#include "displays/SpectrumModel.h"

#include <QByteArray>
#include <QString>

// The lowest and highest frequency a spectrum page can span, MHz.
inline constexpr int SpecPageFMin = Spectrum::kFreqIndexMin / 8; // 5
inline constexpr int SpecPageFMax = Spectrum::kFreqIndexMax / 8; // 900

// The spectrum graph's data with a page shown over its whole range, as the
// Data Logger's graph holds it before the page is written.
SpectrumModel SpecPageModel(const TNotebookSpectrum09& page);

// Reads the bytes of a file named fileName into a page: FMin and FMax from
// line 4, the date from line 2, Atten 0, Name the file's name cut to 17
// characters, one level per row (0.1 dB, the level field times ten cut toward
// zero), FileName the file's name without folder and extension. False with
// the translated " Bad format!" and `out` unchanged when the file is damaged:
// larger than a file of the widest range, a header line longer than
// PageFiles::kMaxLineChars or a row longer than 64 characters, fewer than five
// lines, an unknown header, no date mark, a date that names no moment (a day
// the month does not have, a month, hour or minute out of range; a page of
// the no-date year is not checked), a range line without its bounds, bounds
// outside 5 .. 900 MHz or a lower bound not below the upper, a row without a
// readable level (an empty line among them), a negative level or one above
// 6553.5 dB, or a number of rows other than one per 1/8 MHz from the lower to
// the upper bound as written (a file cut short).
bool ReadSpecPageNbf(const QByteArray& bytes, const QString& fileName, TNotebookSpectrum09Ext& out,
                     QString* reason = nullptr, const PageFiles::TProgress& progress = {});

// Opens a spectrum page file as a page of `pages`:
// - a file that cannot be read or is damaged, or a 256th page, is refused
//   with the whole message to show (path and reason) and changes nothing;
// - when a page of the same file name (without folder and extension,
//   compared whole and case-sensitive) is open, nothing is added and the
//   result names that page's key, with the message to show (it names the
//   open page);
// - otherwise the page goes under the smallest free key 1..255.
PageFiles::TPageFileLoad LoadSpecPageFile(const QString& fileName, TFileSpecPageMap& pages,
                                          const PageFiles::TProgress& progress = {});
