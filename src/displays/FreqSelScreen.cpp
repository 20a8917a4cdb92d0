/*
 * Paints a frequency scale and keeps two child pointers, their value panels and the stored range
 * in step with it. Frequencies are counted in eighths of a MHz, so 40 is 5 MHz and 7200 is 900
 * MHz. The setters store a value, place a pointer through FreqSel::PointerLeft and invalidate the
 * scale. DrawScale then takes the selection bands from the pointers' pixel positions, not from
 * FSelFrom and FSelTo, so a pointer moved by a drag handler is tinted where it stands.
 */
#include "displays/FreqSelScreen.h"

#include "displays/ValuePanel.h"

#include "displays/FreqSelScale.h"
#include "platform/ProgramState.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

// ---- pointer ---------------------------------------------------------------

TDFPointer::TDFPointer(TFreqSelPanel* panel, bool isLeft) : QWidget(panel), m_isLeft(isLeft)
{
    setObjectName(isLeft ? QStringLiteral("LeftPointer") : QStringLiteral("RightPointer"));
    resize(FreqSel::kPointerWidth, FreqSel::kPointerHeight);
    setCursor(Qt::PointingHandCursor);
    FHotX = FreqSel::kHotX;
}

void TDFPointer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::white);
    // The full triangle goes down first in mid grey, then its left half is painted over it in
    // light grey. The apex at x = 8 matches the default of FHotX.
    const QPoint whole[] = {{8, 0}, {16, 8}, {0, 8}};
    p.setBrush(QColor(128, 128, 128));
    p.drawPolygon(whole, 3);
    const QPoint half[] = {{0, 8}, {8, 0}, {8, 8}};
    p.setBrush(QColor(192, 192, 192));
    p.drawPolygon(half, 3);
}

void TDFPointer::mouseMoveEvent(QMouseEvent* e)
{
    // Mouse moves reach the pointer only while a button holds it (a drag).
    if (!(e->buttons() & Qt::LeftButton) || !FOnTrack)
        return;
    // The event position is relative to the pointer, so x() is added to get panel coordinates.
    // With the pointer at 100, a width of 17 and the mouse at 12, the proposal is 12 + 100 - 8 =
    // 104.
    int newLeft = e->position().toPoint().x() + x() - width() / 2;
    FOnTrack(x(), &newLeft, (e->modifiers() & Qt::ShiftModifier) != 0);
}

void TDFPointer::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    if (OnMouseUp)
        OnMouseUp(this);
}

// ---- selector --------------------------------------------------------------

TFreqSelPanel::TFreqSelPanel(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FreqSelPanel"));
    // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(468, 38);
    QFont f(UIFontName.isEmpty() ? QStringLiteral("Tahoma") : UIFontName);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    setFont(f);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->resize(125, 14);
    LeftFL = MakeValuePanel(this, "LeftFL", 25, 19, QStringLiteral("500"));
    RightFL = MakeValuePanel(this, "RightFL", 25, 19, QStringLiteral("500"));

    FMarginLeft = FreqSel::kMarginLeft;
    FMarginRight = FreqSel::kMarginRight;
    FMarginTop = FreqSel::kMarginTop;
    FMarginBottom = FreqSel::kMarginBottom;
    FScaleY = FreqSel::kScaleY;
    FLeftPointer = new TDFPointer(this, true);
    FLeftPointer->move(FMarginLeft, FScaleY + 2);
    FRightPointer = new TDFPointer(this, false);
    FRightPointer->move(width() - FMarginRight - FRightPointer->width(), FScaleY + 2);
    SetFontColor(FFontColor);
    SetBackgroundColor(FBgColor);

    FMinLimit = 40;
    FMaxLimit = 7200;
    // Comes last because it places the pointers and value panels from the limits and margins,
    // which must all exist by now.
    FormResize(false);
}

TFreqSelPanel::~TFreqSelPanel()
{
    // Deleting a child takes it off the parent's child list, so ~QWidget does not delete it again.
    delete FLeftPointer;
    FLeftPointer = nullptr;
    delete FRightPointer;
    FRightPointer = nullptr;
}

void TFreqSelPanel::placeLeft()
{
    FLeftPointer->move(FreqSel::PointerLeft(FSelFrom, true, width()), FLeftPointer->y());
    LeftFL->move(FLeftPointer->x() - LeftFL->width() / 2, LeftFL->y());
}

void TFreqSelPanel::placeRight()
{
    FRightPointer->move(FreqSel::PointerLeft(FSelTo, false, width()), FRightPointer->y());
    RightFL->move(FRightPointer->x() - 3, RightFL->y());
}

void TFreqSelPanel::SetSelFrom(int f)
{
    FSelFrom = std::max(f, FMinLimit);
    placeLeft();
    InvalidateScale();
}

void TFreqSelPanel::SetSelTo(int f)
{
    FSelTo = f;
    placeRight();
    InvalidateScale();
}

void TFreqSelPanel::SetMinLimit(int f)
{
    // Stored before SetSelFrom, which clamps against it: lowering the limit from 40 to 20 the
    // other way round would leave the start at 40. A new limit also resets the start of the
    // selection to that limit.
    FMinLimit = f;
    SetSelFrom(f);
    FormResize(false);
}

void TFreqSelPanel::SetMaxLimit(int f)
{
    FMaxLimit = f;
    SetSelTo(f);
    // Recomputes FRightX, the limit position DrawScale uses for its band.
    FormResize(false);
}

// Without force, a range inside the limits such as 100 .. 7000 is just stored and the scale
// repainted; the pointers keep their pixel positions.
void TFreqSelPanel::SetSelection(int from, int to, bool force)
{
    // A clamped lower end moves both pointers; a clamped upper end only the
    // right one: the left pointer stays where the drag left it.
    bool move = force || from < FMinLimit;
    FSelFrom = std::max(from, FMinLimit);
    if (move)
        placeLeft();
    move = move || to > FMaxLimit;
    FSelTo = std::min(to, FMaxLimit);
    if (move)
        placeRight();
    InvalidateScale();
}

int TFreqSelPanel::XToFreqIndex(int x) const
{
    return FreqSel::XToFreqIndex(x, width());
}

void TFreqSelPanel::InvalidateScale()
{
    // QRect built from two points includes both, hence the - 1: a width of 468 with margins of 20
    // gives columns 20 to 447.
    update(QRect(QPoint(FMarginLeft, FMarginTop),
                 QPoint(width() - FMarginRight - 1, height() - FMarginBottom - 1)));
}

void TFreqSelPanel::SetBackgroundColor(const QColor& c)
{
    FBgColor = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    update();
}

void TFreqSelPanel::SetLineColor(const QColor& c)
{
    FLineColor = c;
}

void TFreqSelPanel::SetFontColor(const QColor& c)
{
    // DrawScale uses this colour for the scale's numbers too, which take it up at their next
    // paint.
    FFontColor = c;
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, c);
    Label1->setPalette(pal);
}

QColor TFreqSelPanel::SelectionTint(const QColor& bg)
{
    // Halving and adding 128 keeps each channel within 128 .. 255, so no mask is needed; black
    // becomes mid grey (128, 128, 128).
    return QColor(bg.red() / 2 + 128, bg.green() / 2 + 128, bg.blue() / 2 + 128);
}

QColor TFreqSelPanel::LimitTint(const QColor& bg)
{
    // The sums can pass 255 and then wrap instead of saturating: red 255 gives 127 + 240 = 367,
    // which becomes 111. Black gives (240, 64, 150).
    return QColor((bg.red() / 2 + 240) & 0xFF, (bg.green() / 2 + 64) & 0xFF,
                  (bg.blue() / 2 + 150) & 0xFF);
}

void TFreqSelPanel::FormResize(bool realResize)
{
    if (RoundCorners) {
        QPainterPath path;
        path.addRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 3, 3);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    // A resize can arrive before both pointers exist; DrawScale tests the left one for the same
    // reason.
    if (FLeftPointer && FRightPointer) {
        FLeftPointer->move(FLeftPointer->x(), FScaleY + 2);
        FRightPointer->move(FRightPointer->x(), FScaleY + 2);
        FLeftX = FreqSel::PointerLeft(FMinLimit, true, width());
        FRightX = FreqSel::PointerLeft(FMaxLimit, false, width());
        // Forced, because the same frequencies fall on other pixels once the width has changed.
        SetSelection(FSelFrom, FSelTo, true);
    }
    if (realResize)
        update();
}

void TFreqSelPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FormResize(true);
}

void TFreqSelPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FBgColor);
    DrawScale(p);
}

void TFreqSelPanel::DrawScale(QPainter& p)
{
    const int W = width(), H = height();
    const int P = FreqSel::ScaleWidth(W);
    if (P <= 0 || H - FMarginTop - FMarginBottom <= 0)
        return;
    p.save();
    p.setFont(font());
    const QFontMetrics fm(font(), this);
    const int hT = fm.height();
    const int step = FreqSel::LabelStep(P, fm.horizontalAdvance(QStringLiteral("000")));
    if (step == 0) {
        p.restore();
        return;
    }
    const int y = FScaleY;
    // Lines as the VCL draws them: the end point left out.
    auto band = [&](int x1, int x2, const QColor& c) {
        if (x2 > x1)
            p.fillRect(QRect(x1, y - 4, x2 - x1, 9), c);
    };
    if (FLeftPointer && FLeftPointer->isVisible()) {
        const QColor light = SelectionTint(FBgColor), limit = LimitTint(FBgColor);
        const int pw2 = FLeftPointer->width() / 2;
        // The right end of a band is exclusive, so the + 1 includes the column of the left tip;
        // the other band starts on the right tip's column.
        band(FMarginLeft, FLeftPointer->x() + FLeftPointer->FHotX + 1, light);
        band(FRightPointer->x() + FRightPointer->FHotX, W - FMarginRight, light);
        // Limit bands go over the selection bands. FLeftX and FRightX are left edges of a pointer,
        // and half a pointer's width turns them into its centre.
        band(FMarginLeft, FLeftX + pw2, limit);
        band(FRightX + pw2, W - FMarginRight, limit);
    }
    p.setPen(FScaleColor);
    p.drawLine(FMarginLeft, y, W - FMarginRight - 1, y);
    for (int m = 5; m <= 900; ++m) {
        const int kind = FreqSel::TickKind(m, step);
        if (kind == 0)
            continue;
        const int x = FreqSel::MhzToX(m, W);
        p.setPen(FScaleColor);
        if (kind == 3) {
            p.drawLine(x, y - 4, x, y + 4);
            const QString label = QString::number(m);
            p.setPen(FFontColor);
            // drawText wants the baseline, so the ascent is added to the text's top, which lies hT
            // + 4 px above the scale line.
            p.drawText(QPoint(x - fm.horizontalAdvance(label) / 2, y - hT - 4 + fm.ascent()), label);
        } else if (kind == 2) {
            p.drawLine(x, y - 3, x, y + 3);
        } else {
            p.drawLine(x, y - 2, x, y + 2);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(palette().color(QPalette::Light));
    // A one-pixel pen draws a rectangle one pixel wider than its size, so W - 7 from column 3 ends
    // on column W - 4, and the outer ring ends on W - 3.
    p.drawRoundedRect(QRect(3, 3, W - 7, H - 7), 3, 3);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRoundedRect(QRect(2, 2, W - 5, H - 5), 3, 3);
    p.restore();
}
