/*
 * Draws the constellation into an off-screen picture and copies it to the widget when painting.
 * Changes of samples or notice go through Redraw, which rebuilds the picture and requests a paint
 * of the plot square; a new modulation code or showing the widget repaints all of it.
 */
#include "tools/ConstDiagramm.h"

#include "tools/ConstellPaint.h"
#include "tools/DigServices.h"

#include <QPainter>
#include <QPaintEvent>

namespace {

int RangeFor(const QWidget* owner)
{
    return owner && owner->objectName() == QLatin1String("DigMeasureForm2") ? 256 : 128;
}

} // namespace

TConstellDGR::TConstellDGR(QWidget* owner)
    : QWidget(owner),
      m_model(RangeFor(owner))
{
    setObjectName(QStringLiteral("ConstellDGR"));
    // Qt then skips erasing the background, so paintEvent has to cover each exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(ConstellModel::kPictureSize, ConstellModel::kPictureSize);
    // The picture must exist before DrawBackground paints into it.
    FBitmap = ConstellPaint::NewPicture();
    DrawBackground();
}

TConstellDGR::~TConstellDGR() = default;

QRect TConstellDGR::PlotRect()
{
    return {ConstellModel::kMargin, ConstellModel::kMargin, ConstellModel::kPlotSize, ConstellModel::kPlotSize};
}

QSize TConstellDGR::sizeHint() const
{
    return {ConstellModel::kPictureSize, ConstellModel::kPictureSize};
}

QColor TConstellDGR::Face() const
{
    // An unset theme hook or an invalid colour falls back to the palette's button colour.
    if (TDigServices::ThemeColor) {
        const QColor c = TDigServices::ThemeColor();
        if (c.isValid())
            return c;
    }
    return palette().color(QPalette::Button);
}

void TConstellDGR::DrawBackground()
{
    ConstellPaint::DrawBackground(FBitmap, m_model, Face());
    // The notice goes on last, or the background would cover it.
    if (!m_notice.isEmpty())
        ConstellPaint::DrawNotice(FBitmap, m_notice, font());
}

void TConstellDGR::SetNotice(const QString& text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    Redraw();
}

void TConstellDGR::SetModulation(int code, int hierarchy)
{
    // Read before the model takes the new code, since the comparison below decides whether to
    // redraw.
    const int before = m_model.Modulation();
    m_model.SetModulation(code, hierarchy);
    if (code == before)
        return;
    DrawBackground();
    update();
}

void TConstellDGR::AddSamples(int count1, int count2, const uint8_t* samples)
{
    m_model.AddSamples(count1, count2, samples);
    Redraw();
}

void TConstellDGR::DecayHits(unsigned amount)
{
    // No redraw here; the picture keeps its state until the next one.
    m_model.DecayHits(amount);
}

void TConstellDGR::ClearSamples()
{
    m_model.ClearSamples();
    Redraw();
}

void TConstellDGR::Redraw()
{
    DrawBackground();
    update(PlotRect());
}

void TConstellDGR::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // Beyond the picture the form shows its own colour.
    p.fillRect(r, Face());
    // Source and target use the same rectangle, so the picture sits unscaled at the widget's
    // origin.
    p.drawImage(r.topLeft(), FBitmap, r);
}

void TConstellDGR::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DrawBackground();
}

void TConstellDGR::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    DrawBackground();
    update();
}
