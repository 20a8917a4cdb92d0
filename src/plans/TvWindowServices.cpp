/*
 * Routes window services through the callbacks that are set; without one, messages, questions and
 * beeps fall back to Qt, while translation and background do nothing.
 */
#include "plans/TvWindowServices.h"

#include "platform/ProgramState.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

namespace TvWindow {

void ShowError(const TTvWindowServices& s, QWidget* owner, const QString& text)
{
    if (s.ShowError) {
        s.ShowError(owner, text);
        return;
    }
    // Only the fallback beeps here; a ShowError callback has to make its own sound.
    QApplication::beep();
    QMessageBox::critical(owner, ApplicationTitle, text);
}

void Notify(const TTvWindowServices& s, QWidget* owner, const QString& text)
{
    if (s.Notify) {
        s.Notify(owner, text);
        return;
    }
    QMessageBox::information(owner, ApplicationTitle, text);
}

bool Ask(const TTvWindowServices& s, QWidget* owner, const QString& text)
{
    if (s.Ask)
        return s.Ask(owner, text);
    return QMessageBox::question(owner, ApplicationTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void Beep(const TTvWindowServices& s)
{
    if (s.Beep)
        s.Beep();
    else
        QApplication::beep();
}

void Translate(const TTvWindowServices& s, QWidget* window)
{
    if (s.TranslateWindow)
        s.TranslateWindow(window);
}

void PaintBackground(const TTvWindowServices& s, QWidget* window)
{
    if (!s.PaintBackground)
        return;
    // Qt allows a painter on a widget only during its paint event, so call this from there; the
    // painter ends on return, before the caller opens another.
    QPainter p(window);
    s.PaintBackground(window, p);
}

} // namespace TvWindow
