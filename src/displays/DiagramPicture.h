#pragma once
// The legend line of the channel diagram's picture, drawn above the plot onto
// the picture of the diagram, and the BMP writer of the display pictures.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

struct DiagramLegend {
    int clientWidth = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    QColor analogColor;  // bars of analogue channels
    QColor digitalColor; // bars of digital channels
    QColor fontColor;    // the scale font colour
    QString planName;    // the text of the plan name label
    QString deviceType;  // the main window's device type panel
    QString serial;      // its serial number label
};

namespace DiagramPicture {

// Plan name at the right, the two colour samples with "Analog ;" and
// "Digital", then "Device: <type> <serial>", each with its top at the plot's
// top margin less its height.
void DrawLegend(QPainter& p, const QFont& font, const DiagramLegend& l);

// Saves a picture as a BMP file through a complete new file. Returns an empty
// text on success, else the translated failure ("It was not possible to
// open a file!" or "It was not possible to write down the data").
QString SaveBmp(const QImage& img, const QString& fileName);

} // namespace DiagramPicture
