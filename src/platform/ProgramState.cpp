/*
 * Holds the program-wide variables and fills those set by command line switches in two steps:
 * ParseCommandLine() collects the switches in a CommandLine without touching a global, and
 * ApplyCommandLine() copies them over. ProgramDataFolder() is independent of both and works from
 * the place of the executable.
 */
#include "platform/ProgramState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool TechMenuMode = false;
bool StoreMode = false;
QString StorePortName;
QString StoreFolder;
bool TechFirmwareMode = false;
QString TechFirmwareFile;
QString WorkFolder;
QString IniFileName;
int LevelUnit = 0;
QString UIFontName;
bool RoundCorners = false;
int MaxLoggerPages = 0;
QString TestReportFile;
QString ApplicationTitle = QStringLiteral("Tarvel");

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine cl;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("ShowTechMenu")) {
            cl.techMenu = true;
        } else if (a == QLatin1String("-store")) {
            // With "-store -t fw" the port becomes "-t" and the folder "fw", and the next pass
            // also takes "-t" as a switch with "fw" as its file.
            cl.store = true;
            // The port and the folder are taken, but the scan goes on right
            // after "-store", so they are examined as switches too.
            if (i + 1 < arguments.size())
                cl.storePort = arguments[i + 1];
            if (i + 2 < arguments.size())
                cl.storeFolder = arguments[i + 2];
        } else if (a == QLatin1String("-t")) {
            cl.techFirmware = true;
            if (i + 1 < arguments.size()) {
                cl.techFirmwareFile = arguments[i + 1];
                // Steps over the file name, so it is not compared with the switches.
                ++i;
            } else {
                cl.techFirmwareFile.clear();
            }
        }
    }
    return cl;
}

// Copies every field, so a switch that was not given resets its variable to false or empty.
void ApplyCommandLine(const CommandLine& cl)
{
    TechMenuMode = cl.techMenu;
    StoreMode = cl.store;
    StorePortName = cl.storePort;
    StoreFolder = cl.storeFolder;
    TechFirmwareMode = cl.techFirmware;
    TechFirmwareFile = cl.techFirmwareFile;
}

QString ProgramDataFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(exeDir + QStringLiteral("/Locale")))
        return exeDir + u'/';
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/tarvel"));
    if (QFileInfo::exists(shared + QStringLiteral("/Locale")))
        return shared + u'/';
    // With no Locale folder in either place the executable's folder is the answer, again ending
    // with '/'.
    return exeDir + u'/';
}
