#pragma once
// "Channel already exists": the question a paste asks when a copied row's
// channel is already in the plan. It shows the plan's row ("Old channel")
// above the copied one ("New channel") and answers Replace, Replace all,
// Skip or Skip all; closing it in any other way is Skip.
#include "plans/PlanPaste.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPainter;
class QPushButton;
class QTreeWidget;
class QWidget;

class TReplaceChan : public QDialog {
    Q_OBJECT
public:
    // The modal results of the four buttons.
    enum Answer { mrYes = 6, mrNo = 7, mrNoToAll = 9, mrYesToAll = 10 };

    TReplaceChan(QWidget* owner, const PlanView::Cells& copied, const TPlanViewRow& existing,
                 std::function<void(QWidget*, QPainter&)> paintBackground = {});

    QWidget* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    QTreeWidget* View = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr; // "Replace"
    QPushButton* Button2 = nullptr; // "Replace all"
    QPushButton* Button3 = nullptr; // "Skip"
    QPushButton* Button4 = nullptr; // "Skip all"

    // The answer the dialog closed with.
    PlanPaste::ReplaceAnswer Answer() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void(QWidget*, QPainter&)> m_paint;
};
