#pragma once
// The prompt of the firmware loader that asks the user to switch the meter
// on in its update mode: a small stay-on-top window with one button. The
// loader shows it (modeless) when its port has opened and closes it at the
// meter's first frame.
#include <QDialog>

#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

class TShowMsgFrm : public QDialog {
    Q_OBJECT
public:
    // translate and paint are the program's window translation and common
    // background (either may be empty).
    TShowMsgFrm(QWidget* owner, const std::function<void(QWidget*)>& translate,
                std::function<void(QWidget*, QPainter&)> paint);

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(QWidget*, QPainter&)> m_paint;
};

// The one prompt, created on first use by a loader window and gone with it.
extern QPointer<TShowMsgFrm> ShowMsgFrm;
