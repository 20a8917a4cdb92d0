#pragma once
// The plan chooser: the channels of the TV system (row "0") and every channel
// plan of the instrument that has points; the chosen plan number comes back
// in the list's tag.
#include "device/FreqPlanRecord.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

class TSelScanPlanForm : public QDialog {
    Q_OBJECT
public:
    // plans may be null (the list then holds only row "0").
    TSelScanPlanForm(QWidget* owner, int currentPlan, const TFreqPlanMap* plans, int tvChannelCount);

    // The plan number of the selected row, 0 when none or not a number.
    int ChosenPlan() const { return m_tag; }

    void OKButtonClick();
    void PlanListViewDblClick();

    QTreeWidget* PlanListView = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void takeSelection();
    int m_tag = 0;
};
