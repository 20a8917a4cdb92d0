#pragma once
// The TV system channel dialog: the carrier frequency, width and name of one
// channel. The TV system editor presets the three fields, shows the dialog
// modally and, when it closes with OK, reads the fields back into its channel.
// The dialog checks and corrects the two numbers (ChanEdChecks); the name is
// limited by its key filter, and the editor checks names against the other
// channels.
#include "plans/TvWindowServices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TRQDeviceInterface;
struct TSysChannel;
struct TTvSysInfo;

class TChanEdForm : public QDialog {
    Q_OBJECT
public:
    // The editor passes itself, its record, the channel edited (null for a
    // new one) and the device thread; the dialog keeps them and reads none.
    TChanEdForm(QWidget* owner, TTvSysInfo* system, TSysChannel* channel, TRQDeviceInterface* device,
                TTvWindowServices services);
    ~TChanEdForm() override;

    TTvSysInfo* FTvSys = nullptr;
    TSysChannel* FChannel = nullptr;
    TRQDeviceInterface* FDevice = nullptr;

    QLabel* Label1 = nullptr;
    QLineEdit* FreqEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* BandwEdit = nullptr;
    QLabel* NameL = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPushButton* CheckButton = nullptr;
    QPushButton* Button2 = nullptr;

    void FormCreate();
    // The key filters; false when the key is refused. key may become the
    // decimal separator.
    bool FreqEditKeyPress(QLineEdit* edit, QChar& key, bool enter, bool backspace);
    bool NameEditKeyPress(QChar key, bool enter, bool backspace);
    // The checks on leaving a field: the message, the corrected value and the
    // focus back on the field. True when the field passed.
    bool FreqEditExit();
    bool BandwEditExit();
    void NameEditExit() {}
    // OK: the width, then the frequency, each corrected and focused without
    // a message when it fails; closes with OK when both pass.
    void CheckButtonClick();
    // Whether leaving a field for `to` (for that reason) checks it: never
    // toward Cancel, nor when the window itself loses the focus.
    bool ChecksLeavingFor(QWidget* to, Qt::FocusReason reason) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void focusField(QLineEdit* edit);
    TTvWindowServices m_services;
    // The focus moves because a check puts it back: leaving is no exit then.
    bool m_refocusing = false;
};
