#pragma once
// The text exports of a spectrum without a window: the Unicode table (.txt),
// the CSV table (.csv) and the Data Logger's page file (.nbf), each built as
// the complete bytes of the file, and the writer that puts bytes into a file
// as a complete new file.
#include "displays/SpectrumModel.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

// What the header shows of the main window and the Data Logger.
struct ExportHeaderInfo {
    QString deviceType; // the main window's device type panel
    QString serial;     // its serial number label
    QString tvSystem;   // its TV system panel
    QString pageTitle;  // the title of the stored page shown (Data Logger's graph)
};

struct SpectrumExportContext {
    QString title;       // the application title
    QDateTime now;       // time of the export
    ExportHeaderInfo info;
    // The attenuation in dB added to the levels and written in the header.
    int attenuation = 0;
    int levelUnit = 0;
    // The Data Logger's header and rows (its own graph) instead of the main ones.
    bool loggerVariant = false;
    QChar decimalSeparator = u'.';
    QChar timeSeparator = u':';
};

namespace SpectrumExport {

// The levels of the rows in 0.1 dB of the unit in use: a stored page
// (0.1 dBuV with its attenuator) loses the unit offset, live data gets the
// attenuation added.
int RowLevel(const SpectrumModel& m, int freqIndex, const SpectrumExportContext& c);

// "dd.mm.yyyy hh:nn:ss" with the given time separator; empty for a null time.
QString FormatDateTime(const QDateTime& t, QChar timeSeparator);

// UTF-16LE with a byte-order mark.
QByteArray BuildText(const SpectrumModel& m, const SpectrumExportContext& c);
// Windows-1251, fields ended by ';'.
QByteArray BuildCsv(const SpectrumModel& m, const SpectrumExportContext& c);
// The page file: Windows-1251, decimal separator always ',', levels as held
// (0.1 dBuV), the English header lines the Data Logger finds its files by.
QByteArray BuildTabText(const SpectrumModel& m, const SpectrumExportContext& c);

// Writes bytes as a complete new file that replaces an existing one only when
// everything was written. Returns an empty text on success, else the
// translated failure: "It was not possible to open a file!" when the file
// cannot be created, "It was not possible to write down the data" when the
// bytes cannot be written.
QString WriteWholeFile(const QString& fileName, const QByteArray& bytes);

} // namespace SpectrumExport
