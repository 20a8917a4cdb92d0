/*
 * Paints three small controls and turns mouse drags on the two pointers into proposed positions. A
 * press opens the drag, each move computes a position in the parent's coordinates and hands it to
 * FOnTrack, and the release closes the drag. Every step starts again from the widget's present
 * position, so the handler has to move the pointer for the next step to follow the mouse. The flag
 * takes no part in this: it paints itself in one of two colour pairs and passes a press on.
 */
#include "displays/Pointers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {

void triangle(QPainter& p, const QPolygon& poly, const QColor& fill, const QColor& outline)
{
    p.setBrush(fill);
    if (outline.isValid())
        p.setPen(outline);
    else
        p.setPen(Qt::NoPen);
    p.drawPolygon(poly);
}

} // namespace

// ---- both pointers ------------------------------------------------------------

void TDragPointer::mousePressEvent(QMouseEvent* e)
{
    m_dragging = true;
    e->accept();
}

void TDragPointer::mouseReleaseEvent(QMouseEvent* e)
{
    // Cleared before the callback, so moves that arrive while the handler runs are no longer
    // tracked.
    m_dragging = false;
    e->accept();
    if (OnMouseUp)
        OnMouseUp(this);
}

// ---- frequency pointer ------------------------------------------------------

TFPointer::TFPointer(QWidget* parent) : TDragPointer(parent)
{
    setObjectName(QStringLiteral("FPointer"));
    resize(17, 20);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TFPointer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    triangle(p, QPolygon({QPoint(0, 8), QPoint(8, 0), QPoint(16, 8)}), QColor(128, 128, 128), Qt::white);
    // Covers the left half of the grey arrowhead with a lighter one.
    triangle(p, QPolygon({QPoint(0, 8), QPoint(8, 0), QPoint(8, 8)}), QColor(192, 192, 192), Qt::white);
}

void TFPointer::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging() || e->buttons() == Qt::NoButton || !FOnTrack)
        return;
    const int oldLeft = x();
    // Centres the pointer under the mouse: at left 100 with the mouse at 12 inside it, the
    // proposal is 100 + 12 - 8 = 104.
    int proposed = oldLeft + static_cast<int>(e->position().x()) - width() / 2;
    FOnTrack(oldLeft, proposed, (e->modifiers() & Qt::ShiftModifier) != 0);
}

// ---- level pointer ------------------------------------------------------------

TDBPointer::TDBPointer(QWidget* parent) : TDragPointer(parent)
{
    setObjectName(QStringLiteral("DBPointer"));
    resize(17, 17);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TDBPointer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    triangle(p, QPolygon({QPoint(8, 16), QPoint(16, 8), QPoint(8, 0)}), QColor(192, 192, 192), Qt::white);
    triangle(p, QPolygon({QPoint(8, 16), QPoint(16, 8), QPoint(8, 8)}), QColor(128, 128, 128), QColor());
}

void TDBPointer::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging() || e->buttons() == Qt::NoButton || !FOnTrack)
        return;
    const int d = static_cast<int>(e->position().y()) - height() / 2;
    if (d == 0)
        return;
    // Both values count from one row below the tip. At y 50 the old value is 59, and a mouse at 11
    // inside the pointer proposes 62.
    const int oldY = y() + FHotY + 1;
    int proposed = oldY + d;
    FOnTrack(oldY, proposed, FSnap);
}

// ---- flag -----------------------------------------------------------------------

TFLabelCh::TFLabelCh(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FLabelCh"));
    resize(9, 8);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TFLabelCh::SetActive(bool active)
{
    FActive = active;
    // Needed for the new colours to show; writing the public FActive directly does not request a
    // repaint.
    update();
}

void TFLabelCh::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height(), half = w / 2;
    const QColor fill = FActive ? QColor(255, 255, 0) : QColor(255, 0, 0);
    const QColor outline = FActive ? QColor(255, 0, 255) : QColor(128, 0, 0);
    p.setPen(fill);
    // Fills the flag with lines from both ends of the top edge towards the middle column; at 9 by
    // 8 pixels half is 4 and i runs from 1 to 3.
    for (int i = 1; i < h && i < half; ++i) {
        p.drawLine(i, 0, half, h - i);
        p.drawLine(w - i, 0, half, h - i);
    }
    p.drawLine(1, 1, w + 1, 1);
    p.drawLine(2, 2, w + 2, 2);
    p.setPen(outline);
    p.drawPolyline(QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(half, h), QPoint(0, 0)}));
    p.drawLine(half, h, half, h - 2);
}

void TFLabelCh::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (OnPress)
        OnPress();
}
