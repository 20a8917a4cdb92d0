#pragma once
// What the links between the main window and the windows it opens share: the
// main window's message boxes, its file dialog opening in the options' last
// folder of files, and a report of the report window shown from a modal
// window.
#include "shell/MainFrm.h"

#include <functional>
#include <optional>

class QString;
class QWidget;
class TOptionsData;
class TRepForm;

// The main window's error and information boxes; nothing is shown where the
// main window has none.
void ShowMainError(QWidget* owner, const QString& text);
void ShowMainInfo(QWidget* owner, const QString& text);

// The main window's file dialog, opening in the request's folder or, when it
// names none, in the options' last folder of files; a file chosen makes its
// folder the last one. options may be null: the dialog then starts where its
// last use left it. Nothing without a dialog or when the user cancels.
std::optional<TForm1::FileChoice> ChooseFileInLastFolder(TOptionsData* options, QWidget* owner,
                                                         TForm1::FileRequest request);
std::optional<TForm1::FileChoice> ChooseFileInLastFolder(TOptionsData* options, QWidget* owner, const QString& title,
                                                         const QString& filter, const QString& fileName, bool save);

// Shows report kind of the report window from a modal window: show fills the
// report window and shows it, which is modal itself until the user closes
// it; this returns once it has closed, so that what it prints stays as it is
// meanwhile. Without a report window it does nothing.
void ShowReportModally(QWidget* owner, int kind, const std::function<void(TRepForm& reports)>& show);
