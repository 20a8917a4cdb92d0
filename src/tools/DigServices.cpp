/*
 * Defines the replaceable hooks: three start empty, and calling an empty std::function throws,
 * while the other three have working defaults.
 */
#include "tools/DigServices.h"

#include "platform/ProgramState.h"
#include "platform/ScreenCursor.h"

#include <QApplication>
#include <QMessageBox>

std::function<void(QWidget* window)> TDigServices::TranslateWindow;
std::function<void(QWidget* window, QPainter& painter)> TDigServices::PaintBackground;
std::function<QColor()> TDigServices::ThemeColor;

std::function<void(QWidget* parent, const QString& text, bool error)> TDigServices::ShowMessage =
    [](QWidget* parent, const QString& text, bool error) {
        QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, ApplicationTitle, text,
                        QMessageBox::Ok, parent);
        // Blocks the caller in a nested event loop, so timers can still fire before it returns.
        box.exec();
    };

// The lambda body runs only when called, so static initialisation needs no QApplication.
std::function<void()> TDigServices::Beep = [] { QApplication::beep(); };

std::function<void()> TDigServices::DefaultCursor = [] { SetScreenCursor(TScreenCursor::Default); };
