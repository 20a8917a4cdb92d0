#pragma once
// The marker frequency dialog: one box for a frequency in MHz with a key
// filter (digits, one decimal separator, three decimals), OK and Cancel.
#include <QDialog>

#include <functional>

class QLabel;
class QPainter;
class QLineEdit;
class QPushButton;
class QWidget;

class TEditF : public QDialog {
    Q_OBJECT
public:
    explicit TEditF(QWidget* owner);

    QLabel* Label1 = nullptr;
    QLineEdit* Freq = nullptr;
    QPushButton* Button3 = nullptr; // OK
    QPushButton* Button4 = nullptr; // Cancel
    QWidget* Panel6 = nullptr;

    // The background painter the main window installs for its dialogs
    // (unset: the palette's window colour).
    static inline std::function<void(QWidget* form, QPainter& p)> PaintBackground;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;
};
