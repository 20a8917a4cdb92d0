#pragma once
// What the TV system editor, its channel dialog and the channel template
// choice take of the shell: the program's file dialog opening in the
// options' last folder of files (and remembering the folder chosen), the
// translation and background of windows, the main window's message boxes,
// its plan caption, and the report window for the TV system report.
#include "plans/TvWindowServices.h"

#include <functional>

class TForm1;
class TOptionsData;

// form and options may be null: no plan caption, and the file dialog starts
// where its last use left it.
TTvWindowServices TvSystemWindowServices(TForm1* form, TOptionsData* options);

// The question of the windows (Yes and No, the application title); tests
// replace it.
extern std::function<bool(QWidget* owner, const QString& text)> TvSystemQuestion;

// Shows the TV system report of a record in the report window and returns
// once that window has closed; the editor waits meanwhile, so the record
// stays as it is while it is printed. Without a report window it says that
// reports are not available.
void ShowTvSystemReport(QWidget* owner, const TTvSysInfo& system);
