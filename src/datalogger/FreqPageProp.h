#pragma once
// The dialog "Page propertys" of a spectrum page: number, name, attenuator,
// frequency range and date. The Data Logger window shows it read-only for a
// page of the meter; its checks (NewChanPage.h) keep it open on what is
// missing or wrong.
#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSpinBox;

class TFreqPageForm : public QDialog {
    Q_OBJECT
public:
    explicit TFreqPageForm(QWidget* owner);

    QComboBox* ComboBox1 = nullptr;     // the page number
    QLineEdit* Edit1 = nullptr;         // the name, at most 17 characters
    QComboBox* AttComboBox = nullptr;   // 0, 20, 40 dB
    QSpinBox* StartComboBox = nullptr;  // whole MHz, 5 .. 900
    QSpinBox* EndComboBox = nullptr;
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;     // OK
    QPushButton* Button2 = nullptr;     // Cancel

    // Fills the dialog with a page: its number as the only entry, selected;
    // the attenuator entry of index atten (none for another value); the date
    // (none: the picker shows that it has none).
    void ShowPage(int number, const QString& name, int fminMHz, int fmaxMHz, int atten,
                  const std::optional<QDateTime>& when);
    // Every control but the buttons disabled.
    void SetReadOnly();

    // OK: the checks in order; the first that fails is shown in a message box
    // captioned "Error!" and the dialog stays open.
    void Button1Click();

    // The message box of a failed check (tests replace it).
    std::function<void(QWidget* owner, const QString& caption, const QString& text)> ShowMessage;
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;

protected:
    void paintEvent(QPaintEvent* e) override;
};
