#pragma once
// Program-wide state set at start-up and read everywhere. Everything here is
// written on the user-interface thread only; the flags that the device thread
// writes too (the link flag, the plan slot count) live with the device link.
#include <QString>

#include <atomic>

// Start-up switches of the command line.
extern bool TechMenuMode;        // "ShowTechMenu"
extern bool StoreMode;           // "-store": unattended Data Logger export, nothing shown
extern QString StorePortName;    // port used in store mode
extern QString StoreFolder;      // folder that receives the exported pages
extern bool TechFirmwareMode;    // "-t": technician mode of the firmware loader
extern QString TechFirmwareFile; // its firmware image

// The work folder in the user's documents (ends with '/') and the settings file in it.
extern QString WorkFolder;
extern QString IniFileName;

// Level unit of the main window: 0 dBµV, 1 dBmV, 2 dBm. Read by the displays
// while they paint, on the user-interface thread.
extern int LevelUnit;
// Font of every window and report text; docked windows with rounded corners.
extern QString UIFontName;
extern bool RoundCorners;
// Channel Data Logger pages of the connected instrument (112 or 130).
extern int MaxLoggerPages;
// Test protocol file of the technological mode.
extern QString TestReportFile;

// The application title: the caption of every message box. Its English text
// is "Tarvel"; window translation passes it through the language look-up.
extern QString ApplicationTitle;
inline const QString ApplicationTitleSource = QStringLiteral("Tarvel");

inline const QString ProgramVersion = QStringLiteral("2.0.32");
// Bounds, in 0.1 dB, of every level window.
inline constexpr int LevelScaleMin = 0;
inline constexpr int LevelScaleMax = 1200;

// The command line switches as start-up reads them.
struct CommandLine {
    bool techMenu = false;
    bool store = false;
    QString storePort;
    QString storeFolder;
    bool techFirmware = false;
    QString techFirmwareFile;
};
// Examines the arguments (without the program name) from first to last, each
// compared whole and case-sensitively with the switches.
CommandLine ParseCommandLine(const QStringList& arguments);
// Puts the switches into the program-wide variables.
void ApplyCommandLine(const CommandLine& cl);

// The folder of the executable (language files and channel tables lie beside it;
// an installed program also looks in ../share/tarvel/).
QString ProgramDataFolder();
