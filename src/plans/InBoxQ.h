#pragma once
// The plan query dialog: the name and number of a new plan, or the name of
// an existing one. For a new plan it offers the numbers 1 .. the plan
// manager's limit that no row of the plan list carries, and proposes the
// name "Plan N" with the first of them; for an existing plan only its own
// number. OK closes it only when a name and a number are given. The rules
// are in PlanQuery.h.
#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

class TInQueryFrm : public QDialog {
    Q_OBJECT
public:
    // number < 0: a new plan, the free numbers of 1 .. limit offered;
    // number >= 0: that plan, its number alone. planCaptions: the plan
    // numbers the plan list shows.
    TInQueryFrm(QWidget* owner, int number, const QStringList& planCaptions, int limit);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // A message box with the application title, and the beep of a refused
    // key (the plan manager passes its own; tests record them).
    std::function<void(QWidget* owner, const QString& text)> Notify;
    std::function<void()> Beep;
    // The common window background.
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;

    void FormCreate();
    // The name box's key filter: false when the key is refused (after a beep).
    bool Edit1KeyPress(QChar key);
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
