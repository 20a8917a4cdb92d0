/*
 * A modal choice of one channel plan, listed by number, name and point count. The constructor
 * fills the list, marks the current plan and stores its number in m_tag. OK and a double click
 * read the selection again through takeSelection and end with result 1. Cancel ends with 2 and
 * leaves m_tag at the value the constructor stored.
 */
#include "shell/SelectPlan.h"

#include "platform/DialogButtons.h"
#include "platform/Language.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TSelScanPlanForm::TSelScanPlanForm(QWidget* owner, int currentPlan, const TFreqPlanMap* plans, int tvChannelCount)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SelScanPlanForm"));
    setWindowTitle(QStringLiteral("Choice of the channel plan"));
    setFixedSize(298, 271);
    auto* v = new QVBoxLayout(this);
    PlanListView = new QTreeWidget(this);
    PlanListView->setObjectName(QStringLiteral("PlanListView"));
    PlanListView->setRootIsDecorated(false);
    PlanListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    PlanListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PlanListView->setHeaderLabels({QStringLiteral("Num."), QStringLiteral("Name"), QStringLiteral("Points")});
    PlanListView->setColumnWidth(0, 40);
    PlanListView->setColumnWidth(1, 150);
    PlanListView->header()->setStretchLastSection(true);
    v->addWidget(PlanListView);
    const OkCancelButtons buttons =
        MakeOkCancelButtons(this, QStringLiteral("OKButton"), QStringLiteral("Button2"), EnterOnCancel::PressesCancel);
    OKButton = buttons.ok;
    Button2 = buttons.cancel;
    v->addLayout(buttons.layout);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    // The result 2 differs from both QDialog::Accepted (1) and QDialog::Rejected (0), so callers
    // should test for 1.
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
    connect(PlanListView, &QTreeWidget::itemDoubleClicked, this, [this] { PlanListViewDblClick(); });
    TranslateForm(this);

    // The rows are added after TranslateForm, so plan names do not pass through it; this row's
    // name is translated by itself. Number 0 stands for all TV channels, not for a plan of the
    // map.
    auto* first = new QTreeWidgetItem(
        PlanListView, {QStringLiteral("0"), TranslateText("All TV channels"), QString::number(tvChannelCount)});
    QTreeWidgetItem* current = currentPlan == 0 ? first : nullptr;
    if (plans) {
        for (const auto& [number, plan] : *plans) {
            // Plans without points are not offered. If the current plan is one of them, or is not
            // in the map, no row is marked and m_tag starts at 0.
            if (plan.PointCount == 0)
                continue;
            auto* row = new QTreeWidgetItem(PlanListView, {QString::number(number), plan.nameText().trimmed(),
                                                           QString::asprintf("%u", unsigned(plan.PointCount))});
            if (int(number) == currentPlan)
                current = row;
        }
    }
    if (current) {
        PlanListView->setCurrentItem(current);
        current->setSelected(true);
        PlanListView->setFocus();
    }
    takeSelection();
}

void TSelScanPlanForm::takeSelection()
{
    const QList<QTreeWidgetItem*> rows = PlanListView->selectedItems();
    bool ok = false;
    const int n = rows.isEmpty() ? 0 : rows.first()->text(0).toInt(&ok);
    // Without a selected row or a readable number the choice falls back to 0, the same value as
    // the row for all TV channels.
    m_tag = ok ? n : 0;
}

void TSelScanPlanForm::OKButtonClick()
{
    takeSelection();
    done(1);
}

void TSelScanPlanForm::PlanListViewDblClick()
{
    // The selection must be read before done ends the dialog, so that m_tag is up to date when the
    // caller gets the result.
    takeSelection();
    done(1);
}

void TSelScanPlanForm::paintEvent(QPaintEvent*)
{
    // Its bottom colour is 30 steps darker, not the usual 45.
    QPainter p(this);
    PaintGradient(this, p, HLSToRGB(ThemeHue, ThemeLightness + GradientLighten, ThemeSaturation),
                  HLSToRGB(ThemeHue, ThemeLightness - 30, ThemeSaturation));
}
