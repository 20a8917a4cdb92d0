#pragma once
// The small "Wait..." window shown on top while a long export runs.
#include <QDialog>

class QLabel;

class TWaiting : public QDialog {
    Q_OBJECT
public:
    explicit TWaiting(QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The one instance, made at start-up and living as long as the program.
extern TWaiting* Waiting;
