/*
 * Paints a ConstellModel into a 32-bit QImage. DrawBackground lays down the face colour, the plot
 * square and the grid from GridLines, then calls DrawPoints, which writes the coloured squares
 * straight into the image memory. DrawPoints on its own erases nothing, so positions that have
 * left the model stay visible until the next DrawBackground. DrawNotice blanks the plot square for
 * a text and leaves the margin as it was.
 */
#include "tools/ConstellPaint.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ConstellPaint {

namespace {

constexpr int kLeft = ConstellModel::kMargin;
constexpr int kTop = ConstellModel::kMargin;
constexpr int kRight = kLeft + ConstellModel::kPlotSize;
constexpr int kBottom = kTop + ConstellModel::kPlotSize;

constexpr QRgb kDensity[4] = {qRgb(60, 60, 0), qRgb(150, 120, 0), qRgb(60, 180, 0), qRgb(255, 0, 0)};

} // namespace

// A class outside 0..3 takes the nearest end's colour, so the -1 of DensityClass gives the colour
// of class 0.
QColor DensityColor(int cls)
{
    return QColor::fromRgb(kDensity[cls < 0 ? 0 : cls > 3 ? 3 : cls]);
}

QColor GridColor()
{
    return QColor(50, 50, 60);
}

QImage NewPicture()
{
    return QImage(ConstellModel::kPictureSize, ConstellModel::kPictureSize, QImage::Format_RGB32);
}

std::vector<int> GridLines(const ConstellModel& model)
{
    std::vector<int> lines;
    const int code = model.Modulation();
    const int divisions = model.GridDivisions();
    if (code < 0 || divisions <= 0)
        return lines;
    if (code < 6) {
        // Even division from the left edge: 8 divisions give a step of 48 and lines at 14, 62 and
        // on to 350, with none at the right edge.
        const int step = ConstellModel::kPlotSize / divisions;
        for (int i = 0; i < divisions; ++i)
            lines.push_back(kLeft + i * step);
    } else if (code <= 8) {
        const double centre = kLeft + ConstellModel::kPlotSize / 2;
        // Lines go outwards in pairs from the centre at 206. Code 7 without hierarchy (offset
        // 40.5, step 81) gives a = 247 and b = 166, then 328 and 85.
        const double a = std::trunc(centre + model.GridOffset() + 0.5);
        const double b = std::trunc(centre - model.GridOffset() + 0.5);
        for (int i = 0; i < divisions / 2; ++i) {
            lines.push_back(int(std::trunc(a + i * model.GridStep())));
            lines.push_back(int(std::trunc(b - i * model.GridStep())));
        }
    }
    return lines;
}

void DrawBackground(QImage& picture, const ConstellModel& model, const QColor& face)
{
    if (picture.size() != QSize(ConstellModel::kPictureSize, ConstellModel::kPictureSize)
        || picture.format() != QImage::Format_RGB32)
        picture = NewPicture();
    picture.fill(face);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(kLeft, kTop, ConstellModel::kPlotSize, ConstellModel::kPlotSize), Qt::black);
        QPen outline(Qt::black);
        outline.setWidth(2);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(kLeft - 1, kTop - 1, ConstellModel::kPlotSize + 1, ConstellModel::kPlotSize + 1));
        const std::vector<int> lines = GridLines(model);
        if (!lines.empty()) {
            QPen grid(GridColor());
            grid.setWidth(0);
            p.setPen(grid);
            const int code = model.Modulation();
            for (int x : lines) {
                // The horizontal line at the same distance from the top.
                const int y = x - kLeft + kTop;
                if (code < 6) {
                    // drawLine includes both ends: these lines run from 15 to 396, one pixel short
                    // of the plot's first and last pixels, while those of the other branch span 14
                    // to 397.
                    p.drawLine(x, kTop + 1, x, kBottom - 2);
                    p.drawLine(kLeft + 1, y, kRight - 2, y);
                } else {
                    p.drawLine(x, kTop, x, kBottom - 1);
                    p.drawLine(kLeft, y, kRight - 1, y);
                }
            }
        }
    }
    // The painter ended with the block above, so none is open on the image while DrawPoints writes
    // its pixels directly.
    DrawPoints(picture, model);
}

void DrawPoints(QImage& picture, const ConstellModel& model)
{
    const int w = picture.width();
    const int h = picture.height();
    if (picture.format() != QImage::Format_RGB32 || w <= 0 || h <= 0)
        return;
    // bits() detaches an image that shares its data, so other copies of the picture keep their
    // pixels.
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    model.ForEachPoint([&](double px, double py, int cls) {
        // At scale 1.5 a px of 1.5 gives x = 15.5 and columns 14 and 15. A px of 0 gives columns
        // 13 and 14, so that square reaches one pixel into the margin.
        const double x = kLeft + px;
        const double y = kTop + py;
        // The square from (x - 1, y - 1) to (x + 1, y + 1), its far edges
        // left out: two pixels each way.
        const int x0 = int(std::trunc(x - 1));
        const int y0 = int(std::trunc(y - 1));
        const int x1 = int(std::trunc(x + 1));
        const int y1 = int(std::trunc(y + 1));
        const QRgb c = kDensity[cls];
        // The clipping guards raw memory: with range 256 and scale 3 a position can lie at 765,
        // far outside the 412 pixels.
        for (int yy = std::max(y0, 0); yy < std::min(y1, h); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(bits + yy * stride);
            for (int xx = std::max(x0, 0); xx < std::min(x1, w); ++xx)
                line[xx] = c;
        }
    });
}

QColor NoticeColor()
{
    return QColor(200, 200, 200);
}

void DrawNotice(QImage& picture, const QString& text, const QFont& font)
{
    // Unlike DrawBackground, a picture of another size or format is left untouched, not replaced.
    if (picture.size() != QSize(ConstellModel::kPictureSize, ConstellModel::kPictureSize)
        || picture.format() != QImage::Format_RGB32)
        return;
    QPainter p(&picture);
    const QRect plot(kLeft, kTop, ConstellModel::kPlotSize, ConstellModel::kPlotSize);
    p.fillRect(plot, Qt::black);
    p.setFont(font);
    p.setPen(NoticeColor());
    // 48 pixels on each side leave the text a square of 288.
    const int margin = ConstellModel::kPlotSize / 8;
    p.drawText(plot.adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace ConstellPaint
