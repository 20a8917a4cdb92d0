#pragma once
// The main window: the frame of the program.
#include <QMainWindow>

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The one main window, null when none exists.
extern TForm1* Form1;
