#pragma once
// What the TV system editor, its channel dialog and the channel template
// choice take of the rest of the program: the program's file dialog (opening
// in the options' last folder of files and remembering the folder chosen),
// the translation and background of windows, message boxes with the
// application title, the main window's plan caption and the report window.
// The shell fills it; tests give their own. Unset members fall back to plain
// message boxes, and an unset file dialog chooses nothing.
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;
struct TTvSysInfo;

// One use of the program's file dialog.
struct TTvFileRequest {
    QString title;
    QString filter;   // pairs of description and mask, separated by '|'
    QString fileName; // proposed name
    bool save = false;
};

struct TTvWindowServices {
    // The chosen file, nothing when cancelled.
    std::function<std::optional<QString>(QWidget* owner, const TTvFileRequest& request)> ChooseFile;
    // Translates a window's texts from their English sources.
    std::function<void(QWidget* window)> TranslateWindow;
    // The program's window background.
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;
    // The beep and an error box with the application title.
    std::function<void(QWidget* owner, const QString& text)> ShowError;
    // A plain message box with the application title.
    std::function<void(QWidget* owner, const QString& text)> Notify;
    // A question with Yes and No; true for Yes.
    std::function<bool(QWidget* owner, const QString& text)> Ask;
    // The beep of a refused key.
    std::function<void()> Beep;
    // The main window shows its current plan or TV system again.
    std::function<void()> ShowPlanName;
    // The TV system report of a record; returns once the report window has
    // closed (the record must stay as it is while it is shown). Unset: the
    // command does nothing.
    std::function<void(QWidget* owner, const TTvSysInfo& system)> ShowReport;
};

// The members above with their fallbacks.
namespace TvWindow {
void ShowError(const TTvWindowServices& s, QWidget* owner, const QString& text);
void Notify(const TTvWindowServices& s, QWidget* owner, const QString& text);
bool Ask(const TTvWindowServices& s, QWidget* owner, const QString& text);
void Beep(const TTvWindowServices& s);
void Translate(const TTvWindowServices& s, QWidget* window);
// Paints the program's background, or nothing special without one.
void PaintBackground(const TTvWindowServices& s, QWidget* window);
} // namespace TvWindow
