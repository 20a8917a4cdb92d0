#pragma once
// What the channel plan manager takes of the shell: the program's file dialog
// (several files at once for loading) opening in the options' last folder of
// files and remembering the folder chosen, the translation and background of
// windows, the main window's message and question boxes, and its model panel
// and serial number label. The "Channel plans" command makes the window with
// these services.
#include "plans/FreqPlans.h"
#include "shell/BorrowingWindows.h"

#include <memory>

class TForm1;
class TOptionsData;

// options and form may be null: the dialog then starts where its last use
// left it, and the plan files name no model.
TFreqPlanServices PlanManagerServices(TOptionsData* options, TForm1* form);

// The plan report (kind 6) of the report window, shown from the modal plan
// window: modal itself until the user closes it; the plan is read while it
// is shown.
void ShowFreqPlanReport(QWidget* owner, const TNotebookFreqPlan010& plan, int number);

// The window of the "Channel plans" command: the plan window with the
// shell's services, made with the main window as owner.
std::unique_ptr<TPlanManagerWindow> MakePlanManagerWindow(const TBorrowContext& context);
