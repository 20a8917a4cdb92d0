#pragma once
// What the Data Logger window takes of the shell: the colours of the
// options, the main window's model panel, level unit box, TV system and
// serial number, its spectrum display's channel names, the report window,
// the translation and background of windows and the main window's message
// boxes. The "Data Logger" command builds the window with it.
#include "datalogger/NBListForm.h"

#include <functional>
#include <optional>

class QWidget;
class TForm1;

// The question with Yes and No the window asks (deleting pages, giving up
// changes), with the application title and the question icon; tests
// replace it.
extern std::function<bool(QWidget* owner, const QString& text)> NBListQuestion;

// The program's file dialog as the window uses it (MyDialog): the request's
// fields, the multi-selection of its file list and the state of its name
// box; tests replace it.
extern std::function<std::optional<TPageFileChoice>(QWidget* owner, const TPageFileRequest& request)>
    NBListChooseFiles;

// form may be null: default colours, no model, the program's level unit.
TNBListOptions NBListWindowOptions(TForm1* form);
