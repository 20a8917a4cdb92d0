#pragma once
// The chart of the calibration characteristic: three line series (0, 20 and
// 40 dB attenuator) over the frequency axis in MHz and the level axis in dB,
// coloured from the options' colour table; the mouse read-out and the
// picture file. Drawn by the program's own chart, without a window.
#include "platform/plot/Plot.h"
#include "tools/CalibrModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

// The colours of the options' colour table that the chart uses.
struct CalibrLook {
    QColor chartBack = Qt::black;          // "Background sp": chart, wall and legend
    QColor grid = QColor(128, 128, 128);   // "Grid a graphics"
    QColor scale = QColor(255, 255, 0);    // "Scale": axis lines, ticks, the frame
    QColor scaleFont = QColor(255, 255, 0); // "Font of a scale": labels and legend
    QFont font;                            // labels and legend (pixel size)
    QChar decimalSeparator = u'.';
};

namespace CalibrChart {

// Series index = table number.
QColor CurveColor(int table);
// "0 dB", "20 dB", "40 dB", translated.
QString CurveTitle(int table);

// Axes, legend and the three empty series.
void Setup(plot::Plot& p, const CalibrLook& look);
// The curves, the frequency range and the level range of the model.
void Show(plot::Plot& p, const CalibrModel& m);
void ShowTables(plot::Plot& p, const CalibrTables& t);
void ShowRanges(plot::Plot& p, const CalibrModel& m);

// The read-out of the mouse position: the frequency and the level as their
// axes format them, with their units.
QString ReadOut(const plot::Plot& p, double mhz, double db);

// The chart as a picture of the given size, saved as a BMP file through a
// complete new file. Empty on success, else the translated failure.
QString SavePicture(const plot::Plot& p, QSize size, const QString& fileName,
                    const std::function<void(QPainter&, const QRect&)>& afterDraw = {});

} // namespace CalibrChart
