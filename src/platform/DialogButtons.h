#pragma once
// The OK and Cancel buttons that dialogs end with, side by side after a
// stretch (or one above the other, above a stretch). OK is the dialog's
// default button: Enter presses it. Escape stays with the dialog (its
// reject). What a button does is the caller's to connect.
#include <Qt>

class QBoxLayout;
class QPushButton;
class QString;
class QWidget;

struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // The buttons with their stretch, for the caller to place.
    QBoxLayout* layout = nullptr;
};

// Whether Enter with the focus on Cancel presses Cancel (as a focused button
// takes Enter) or still OK.
enum class EnterOnCancel { PressesOk, PressesCancel };

// The buttons are children of parent and carry the object names given. Their
// captions are "OK" and "Cancel" in the current language, translated again
// from English with the window.
OkCancelButtons MakeOkCancelButtons(QWidget* parent, const QString& okName, const QString& cancelName,
                                    EnterOnCancel enterOnCancel, Qt::Orientation orientation = Qt::Horizontal);
