#pragma once
// The program's start: command line, work folder, language, the windows that
// live for the whole run, the message loop.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct StartUpEnvironment {
    // The user's documents folder, nothing when the system has none.
    std::function<std::optional<QString>()> documentsFolder;
    // Shows a start-up message (a message box, or standard error in store mode).
    std::function<void(const QString&)> showMessage;
};

// The real environment of the desktop.
StartUpEnvironment DesktopEnvironment();

// Steps before any window: the work folder and the settings file name. False
// (after the message "My Documents not found!") when there is no documents folder.
bool PrepareWorkFolder(const StartUpEnvironment& env);
// The language from the registry stand-in, its language file and Qt's own
// texts in it.
void LoadInterfaceLanguage();

// Runs the whole program; returns the process exit code.
int RunProgram(int argc, char** argv);
