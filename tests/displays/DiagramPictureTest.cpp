/*
 * Draws the diagram's legend into an off-screen image, checks single pixels of it, then saves it
 * as BMP and reads it back. The second colour sample is looked up from the measured width of the
 * word "Analog", so the check follows the font in use. The texts are reset first, because that
 * width is right only for the built-in word.
 */
#include "displays/DiagramPicture.h"
#include "platform/GlobalTexts.h"
#include "platform/ProgramState.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DiagramPicture, LegendAboveThePlot)
{
    ResetGlobalTexts();
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    DiagramLegend l;
    l.clientWidth = 700;
    l.marginLeft = 50;
    l.marginRight = 20;
    l.marginTop = 30;
    l.analogColor = QColor(0, 255, 0);
    l.digitalColor = QColor(0, 128, 255);
    l.fontColor = QColor(255, 255, 0);
    l.planName = QStringLiteral("Plan 1: Main");
    l.deviceType = QStringLiteral("RQ311");
    l.serial = QStringLiteral("12345");
    QImage img(700, 60, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        // The block ends the painter before the image is read and saved.
        QPainter p(&img);
        DiagramPicture::DrawLegend(p, font, l);
    }
    const int wA = QFontMetrics(font).horizontalAdvance(QStringLiteral("Analog"));
    // Colour samples: 10 px from +25 (end point left out), two rows.
    for (int y : {23, 24}) {
        EXPECT_EQ(img.pixelColor(75, y), l.analogColor);
        EXPECT_EQ(img.pixelColor(84, y), l.analogColor);
        EXPECT_NE(img.pixelColor(85, y), l.analogColor);
        EXPECT_EQ(img.pixelColor(50 + wA + 50, y), l.digitalColor);
        EXPECT_EQ(img.pixelColor(50 + wA + 59, y), l.digitalColor);
    }
    EXPECT_NE(img.pixelColor(75, 25), l.analogColor);
    // Texts end above the plot.
    int yellowBelow = 0, yellowAbove = 0; // drawn pixels
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 700; ++x)
            (y >= 30 ? yellowBelow : yellowAbove) += img.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_EQ(yellowBelow, 0);
    // The two colour samples make up at most 2 * 10 * 2 = 40 pixels, so more than 100 shows that
    // text was drawn too.
    EXPECT_GT(yellowAbove, 100);

    QTemporaryDir tmp;
    // With the variable set the pictures outlive the test; otherwise they vanish with the
    // temporary folder.
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    EXPECT_EQ(DiagramPicture::SaveBmp(img, folder + QStringLiteral("/diagram-legend.bmp")), QString());
    EXPECT_TRUE(QImage(folder + QStringLiteral("/diagram-legend.bmp")).save(folder + QStringLiteral("/diagram-legend.png")));
    // The missing subfolder makes the save fail, and the error text is the return value.
    EXPECT_EQ(DiagramPicture::SaveBmp(img, folder + QStringLiteral("/missing/x.bmp")),
              QStringLiteral("It was not possible to open a file!"));
}
