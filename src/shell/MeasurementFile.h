#pragma once
// The main window's own sections of a measurement file "*.RQ" without a
// window: [Common] (program version, device name, the check value, level
// unit, attenuation) and [Window] (state and bounds), their checks on
// reading, the completeness check of the spectrum data, and the folder
// walk that counts a folder.
#include <QString>

#include <optional>

class MemIniFile;

namespace MeasurementFile {

inline const QString kCommon = QStringLiteral("Common");
inline const QString kWindow = QStringLiteral("Window");
inline const QString kCheckValue = QStringLiteral("%COMMIT%");

struct Header {
    QString version;
    QString device;
    int unit = 0;        // 0 dBuV, 1 dBmV, 2 dBm
    int attenuation = 0; // dB: 0, 20 or 40
};

struct WindowBounds {
    int state = 0; // 0 normal, 1 minimised, 2 maximised
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Erase each section and write it again, in this order.
void WriteCommon(MemIniFile& ini, const Header& h);
void WriteWindow(MemIniFile& ini, const WindowBounds& w);

// What the checks found: the values to apply, or the key of the failure
// text and the offending entry.
struct HeaderRead {
    bool ok = false;
    QString errorKey; // "BAD_FILE_FORMAT"
    QString detail;   // e.g. "Unit=7"
    int unit = 0;
    int attenuation = 0;
    WindowBounds window; // the current bounds where the file has none
};
// Checks [Common] (the check value, Unit 0..2, Attenuation 0/20/40) and
// [Window] (state 0..2, a size of 1..32767 pixels, a position within
// -32768..32767). A missing value takes its default (Unit and Attenuation 0,
// the window's the current ones); a value that is there must be a number in
// its range.
HeaderRead ReadHeader(const MemIniFile& ini, const WindowBounds& current);

// Whether [Spectrogram.Data] holds every run of 16 points (9 in the last)
// with a number for each: a cut file misses its last runs.
bool SpectrumDataComplete(const MemIniFile& ini);

// Adds the sizes and counts of everything below folder (recursively) to the
// counters; they are never reset.
void CountFolderContents(const QString& folder, qint64& size, int& files, int& folders);

} // namespace MeasurementFile
