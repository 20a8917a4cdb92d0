#pragma once
// The picture of the constellation: a 412 x 412 image with the black plot
// square (14, 14, 398, 398), its outline, the grid of the modulation and one
// two-pixel square per sample position coloured by its density class.
#include "tools/ConstellModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <vector>

namespace ConstellPaint {

// The colours of the density classes 0..3: (60, 60, 0), (150, 120, 0),
// (60, 180, 0), (255, 0, 0).
QColor DensityColor(int cls);
// The grid lines' colour (50, 50, 60).
QColor GridColor();

// A picture of the right size and format for DrawBackground.
QImage NewPicture();
// Draws the whole picture: the face colour around the plot, the plot with
// its outline, the grid and the points. The image must be NewPicture()'s
// size; another size is made so.
void DrawBackground(QImage& picture, const ConstellModel& model, const QColor& face);
// Only the points, over what the picture holds.
void DrawPoints(QImage& picture, const ConstellModel& model);
// A text in place of the constellation: the plot square emptied and the
// text, wrapped, in its middle, light grey on black.
void DrawNotice(QImage& picture, const QString& text, const QFont& font);
// The colour of that text.
QColor NoticeColor();

// The grid lines' positions inside the picture (x of the vertical lines; the
// horizontal lines lie at the same distances from the top).
std::vector<int> GridLines(const ConstellModel& model);

} // namespace ConstellPaint
