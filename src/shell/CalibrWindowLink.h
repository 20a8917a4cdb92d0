#pragma once
// What the calibration characteristic window takes of the shell: the colours
// of the options, the program's file dialog opening in the options' last
// folder of files (and remembering the folder chosen), the translation and
// background of windows, and the main window's message boxes. The
// "Calibration table" command builds the window with it.
#include "tools/CalibrForm.h"

class TOptionsData;

// options may be null: default colours, and the dialog starts where its last
// use left it.
TCalibrOptions CalibrWindowOptions(TOptionsData* options);
