#pragma once
// What the digital measurement windows and the constellation diagram take
// from the rest of the program; the shell installs its own window
// translation, background and theme colour. Unset members do nothing (the
// window keeps its English texts and the style's background).
#include <QColor>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

struct TDigServices {
    // Translates a whole window (the shell's TranslateForm).
    static std::function<void(QWidget* window)> TranslateWindow;
    // Paints the common background of a window.
    static std::function<void(QWidget* window, QPainter& painter)> PaintBackground;
    // The colour of the diagram's form (the program's theme colour).
    static std::function<QColor()> ThemeColor;
    // A message box with the application title: with the error icon, or a
    // plain one. Replaced in tests.
    static std::function<void(QWidget* parent, const QString& text, bool error)> ShowMessage;
    // The system beep.
    static std::function<void()> Beep;
    // Ends the hourglass of the opening: the default cursor.
    static std::function<void()> DefaultCursor;
};
