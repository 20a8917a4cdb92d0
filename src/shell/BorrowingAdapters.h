#pragma once
// The device tools' windows as the main window's borrowing commands see
// them: the calibration characteristic window, the two digital measurement
// windows, the temperature and dynamic tests window and the firmware loader,
// each wrapped in the interface of its kind (BorrowingWindows.h).
#include <QString>

struct TBorrowingWindowMakers;
struct TFirmwareLoaderServices;
class TOptionsData;

// Fills the makers of those windows.
void PlugToolWindows(TBorrowingWindowMakers& makers);

// What the loader takes of the program: the settings store of the options
// and its file, the main window's port, the program's file dialog (opening
// in the folder of the image last used), window translation and background.
// options may be null: no settings, no port.
TFirmwareLoaderServices FirmwareLoaderServices(TOptionsData* options);
