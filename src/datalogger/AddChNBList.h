#pragma once
// The dialog "New page of a Data Logger": the number, name, plan and date of a
// new channel page of the meter. The choices and checks are NewChanPage.h;
// the Data Logger window makes the page from what the dialog returns.
#include "device/FreqPlanRecord.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

class TAddChanPageF : public QDialog {
    Q_OBJECT
public:
    // plans: the meter's plans; usedNumbers: the captions of the instrument
    // list's rows; maxPages: the meter's number of channel pages.
    TAddChanPageF(QWidget* owner, const TFreqPlanMap& plans, const QStringList& usedNumbers, int maxPages);

    QLabel* Label1 = nullptr; // number
    QLabel* Label2 = nullptr; // name
    QLabel* Label3 = nullptr; // plan
    QLabel* Label4 = nullptr; // date and time
    QComboBox* NumberCombo = nullptr;
    QLineEdit* NameEdit = nullptr;
    QComboBox* PlanCombo = nullptr;
    QDateTimeEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel

    // The date picker and its label (hidden for the RQ-32 models, whose
    // channel pages keep no date).
    void SetDateShown(bool shown);
    bool DateShown() const { return m_dateShown; }

    // What was chosen.
    std::optional<int> Number() const;
    QString Name() const;
    std::optional<int> PlanNumber() const;
    std::optional<QDateTime> When() const;

    // The handlers: OK checks and closes; a refused character of the name
    // (typed) beeps and is not taken.
    void Button1Click();
    bool NameEditKeyPress(QChar key);

    // A failed check: the beep and the message window (tests replace it).
    std::function<void(QWidget* owner, const QString& text)> ShowMessage;
    std::function<void(QWidget* window, QPainter& p)> PaintBackground;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void nameEdited(const QString& text);
    bool m_dateShown = true;
    bool m_cleaning = false;
};
