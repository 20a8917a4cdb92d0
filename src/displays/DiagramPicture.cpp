/*
 * Paints the legend in the strip just above the plot and writes finished pictures to disk.
 * DrawLegend places everything from the margins and measured text widths, so translated words of
 * another length shift what follows them.
 */
#include "displays/DiagramPicture.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>

namespace DiagramPicture {

void DrawLegend(QPainter& p, const QFont& font, const DiagramLegend& l)
{
    p.save();
    p.setFont(font);
    const QFontMetrics fm(font);
    // Every text has the font's height (the line's height, whatever its letters).
    auto text = [&](int x, const QString& s) {
        const int h = fm.height();
        p.setPen(l.fontColor);
        p.drawText(QRect(x, l.marginTop - h, fm.horizontalAdvance(s) + 1, h),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
    };
    // Lines without their end point, as the painter of the diagram draws them.
    auto sample = [&](int x1, const QColor& c) {
        p.setPen(c);
        p.drawLine(x1, l.marginTop - 7, x1 + 9, l.marginTop - 7);
        p.drawLine(x1, l.marginTop - 6, x1 + 9, l.marginTop - 6);
    };
    // With L = 50, wA = 36 and wD = 40, the samples start at 75 and 136 and the texts at 90, 151
    // and 221. The " ;" is not counted in wA; it goes into the 10 pixels before the second sample.
    const QString analog = TxtAnalog.text(), digital = TxtDigital.text();
    const int wA = fm.horizontalAdvance(analog), wD = fm.horizontalAdvance(digital);
    const int L = l.marginLeft;
    if (!l.planName.isEmpty())
        text(l.clientWidth - fm.horizontalAdvance(l.planName) - l.marginRight - 10, l.planName);
    sample(L + 25, l.analogColor);
    text(L + 40, analog + QStringLiteral(" ;"));
    sample(L + wA + 50, l.digitalColor);
    text(L + wA + 65, digital);
    text(L + wA + wD + 95, TranslateText("Device:") + u' ' + l.deviceType + u' ' + l.serial);
    p.restore();
}

QString SaveBmp(const QImage& img, const QString& fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return TranslateText("It was not possible to open a file!");
    // commit() puts the new file in place of the old one. If encoding fails it is not reached, and
    // an existing file keeps its content.
    if (!img.save(&file, "BMP") || !file.commit())
        return TranslateText("It was not possible to write down the data");
    return {};
}

} // namespace DiagramPicture
