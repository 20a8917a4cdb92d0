#pragma once
// The table exports of the channel diagram without a window: the Unicode
// table (.txt) and the ';' table (.csv), built as the complete bytes of the
// file from plain column records that the diagram fills.
#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One column of the diagram as the tables show it.
struct DiagramExportColumn {
    int freqIndex = 0;      // 1/8 MHz
    QString channel;        // short name of the channel whose band holds the frequency; may be empty
    QString planPoint;      // name of the plan point; empty when the columns do not come from a plan
    bool digital = false;
    int level = 0;          // 0.1 dB in the unit in use
    std::uint16_t vaRatio = 0xFFFF; // 0.1 dB, 0xFFFF = not measured
    std::uint16_t cnRatio = 0xFFFF; // 0.1 dB, 0xFFFF = not measured
};

struct DiagramExportContext {
    QString title;      // the application title
    QDateTime now;      // time of the export
    QString deviceType; // the main window's device type panel
    // The main window's serial number label; an empty one is shown as the
    // translated "ErrorSerial" in the header only.
    QString serial;
    // Name of the plan the main window scans with, when the instrument's plan
    // map holds it; nothing otherwise.
    std::optional<QString> planName;
    QString tvSystem;   // the main window's TV system panel
    int levelUnit = 0;
    QChar decimalSeparator = u'.';
    QChar timeSeparator = u':';
};

namespace DiagramExport {

// The serial number the header shows.
QString HeaderSerial(const QString& serial);

// The values shared by both tables.
QString LevelText(const DiagramExportColumn& c, QChar sep);
QString VAText(const DiagramExportColumn& c, QChar sep);
QString CNText(const DiagramExportColumn& c, QChar sep);

// UTF-16LE with a byte-order mark.
QByteArray BuildText(const std::vector<DiagramExportColumn>& columns, const DiagramExportContext& c);
// Windows-1251, fields separated by ';'.
QByteArray BuildCsv(const std::vector<DiagramExportColumn>& columns, const DiagramExportContext& c);

} // namespace DiagramExport
