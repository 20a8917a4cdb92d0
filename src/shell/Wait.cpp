/*
 * Builds a small non-modal tool window with one centred label and paints the shell's background
 * behind it.
 */
#include "shell/Wait.h"

#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

TWaiting* Waiting = nullptr;

TWaiting::TWaiting(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Waiting"));
    setWindowTitle(QStringLiteral("Save..."));
    setModal(false);
    setCursor(Qt::WaitCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    Label1 = new QLabel(QStringLiteral("Wait..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    // Translated before sizing, so that the size hint already measures the translated label.
    TranslateForm(this);
    // Room for a 148 by 17 label plus the 6 pixel margins on both sides, so 160 by 29.
    setMinimumSize(148 + 12, 17 + 12);
    resize(minimumSizeHint().expandedTo(minimumSize()));
}

void TWaiting::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    PaintFormBackground(this, painter);
    QDialog::paintEvent(event);
}
