// Draws the program's icon (a level meter with a spectrum trace on its
// screen) into PNG files of the hicolor theme: DrawIcon OUTDIR SIZE...
// writes OUTDIR/<S>x<S>/apps/tarvel.png for each size.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The trace: a noise floor with a few carriers, as the meter's spectrum shows
// a cable; x and the result run from 0 to 1 (1 = top of the screen).
double trace(double x)
{
    // Each carrier has its place on the x axis, the distance from there at which it falls to 1/e
    // of its peak, and the peak itself. The marker in draw() repeats one of these places as a
    // plain number.
    const struct {
        double at, width, height;
    } carriers[] = {{0.16, 0.035, 0.55}, {0.34, 0.03, 0.78}, {0.52, 0.04, 0.62}, {0.71, 0.03, 0.86}, {0.87, 0.035, 0.48}};
    // The floor ripples between 0.05 and 0.11, so the trace never touches the bottom of the plot.
    double level = 0.08 + 0.03 * std::sin(x * 57.0) * std::sin(x * 13.0);
    for (const auto& c : carriers) {
        const double d = (x - c.at) / c.width;
        // The larger value wins instead of the sum, so neighbouring carriers cannot push the trace
        // above the tallest peak, 0.86. At x = 0.37, one width from the carrier at 0.34, this
        // gives 0.78 / e, about 0.29.
        level = std::max(level, c.height * std::exp(-d * d));
    }
    return level;
}

// Everything is laid out on a canvas of 256 x 256 units, which the painter's scale maps to the
// wanted size. Shapes are painted from back to front, so their order matters.
QImage draw(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without this fill the corners around the case would
    // show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // The meter's case.
    const QRectF body(16, 20, 224, 216);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(0x4A, 0x55, 0x66));
    shell.setColorAt(1, QColor(0x22, 0x29, 0x33));
    p.setPen(QPen(QColor(0x14, 0x18, 0x1E), 6));
    p.setBrush(shell);
    p.drawRoundedRect(body, 30, 30);

    // The screen with its grid.
    const QRectF screen(36, 40, 184, 128);
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0, QColor(0x0C, 0x3A, 0x2C));
    glass.setColorAt(1, QColor(0x06, 0x1E, 0x17));
    p.setPen(QPen(QColor(0x9A, 0xA8, 0xB8), 4));
    p.setBrush(glass);
    p.drawRoundedRect(screen, 10, 10);
    if (size >= 48) {
        p.setPen(QPen(QColor(0x2E, 0x6E, 0x58), 2));
        for (int i = 1; i < 4; ++i) {
            const double y = screen.top() + screen.height() * i / 4;
            p.drawLine(QPointF(screen.left() + 6, y), QPointF(screen.right() - 6, y));
        }
        for (int i = 1; i < 6; ++i) {
            const double x = screen.left() + screen.width() * i / 6;
            p.drawLine(QPointF(x, screen.top() + 6), QPointF(x, screen.bottom() - 6));
        }
    }

    // The spectrum trace, filled below.
    const QRectF plot = screen.adjusted(10, 12, -10, -8);
    QPainterPath line;
    const int steps = 160;
    for (int i = 0; i <= steps; ++i) {
        const double x = double(i) / steps;
        // y grows downwards in the image, so the level is taken off the bottom. The plot runs from
        // y = 52 to 160, so a peak of 0.86 lands at about 67.
        const QPointF pt(plot.left() + x * plot.width(), plot.bottom() - trace(x) * plot.height());
        if (i == 0)
            line.moveTo(pt);
        else
            line.lineTo(pt);
    }
    // The fill works on a copy closed along the bottom edge; the original path stays open, so the
    // stroke drawn later does not outline the sides and the base.
    QPainterPath area = line;
    area.lineTo(plot.bottomRight());
    area.lineTo(plot.bottomLeft());
    area.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0xE0, 0x8C, 90));
    p.drawPath(area);
    // Small icons get a wider pen to stay readable: at size 32, 8 units make one whole pixel where
    // 5 would make 0.6.
    p.setPen(QPen(QColor(0x7C, 0xFF, 0xB0), size >= 48 ? 5 : 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);

    // The marker on the highest carrier.
    const double mx = plot.left() + 0.71 * plot.width();
    // The 0.71 above is the place of the tallest carrier in trace(); if that carrier moves, the
    // marker must move with it.
    p.setPen(QPen(QColor(0xFF, 0xC8, 0x3C), size >= 48 ? 4 : 7));
    p.drawLine(QPointF(mx, plot.top() - 4), QPointF(mx, plot.bottom()));

    // The keys and the knob below the screen.
    p.setPen(QPen(QColor(0x14, 0x18, 0x1E), 3));
    const QColor keys[] = {QColor(0xD8, 0x4A, 0x3A), QColor(0xE8, 0xB4, 0x30), QColor(0x5A, 0x9C, 0xE0)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(keys[i]);
        p.drawRoundedRect(QRectF(40 + i * 44, 186, 34, 28), 7, 7);
    }
    // The gradient's centre lies a little up and left of the knob's, which makes the knob look lit
    // from there.
    QRadialGradient knob(QPointF(194, 196), 26);
    knob.setColorAt(0, QColor(0xE4, 0xE8, 0xEE));
    knob.setColorAt(1, QColor(0x80, 0x8A, 0x96));
    p.setBrush(knob);
    p.drawEllipse(QPointF(196, 200), 22, 22);
    p.setPen(QPen(QColor(0x30, 0x36, 0x40), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(196, 200), QPointF(208, 186));
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // atoi gives 0 for text that is no number, and the range check then refuses it. Sizes are
        // checked one at a time, so icons of earlier arguments are already written when a later
        // one is bad.
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "bad icon size %s\n", argv[i]);
            return 2;
        }
        // arg() replaces both %1 marks at once: size 48 gives OUTDIR/48x48/apps.
        const QString dir = out + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !draw(size).save(dir + QStringLiteral("/tarvel.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the icon of size %d into %s\n", size, qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
