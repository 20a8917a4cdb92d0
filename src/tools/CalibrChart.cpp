/*
 * Draws the calibration tables as a plot: one line series per table, frequency in MHz along the
 * bottom and correction in dB up the left. Setup must come first, because it creates the series
 * that ShowTables fills by position. Show then takes curves and axis ranges from the model, while
 * ReadOut and SavePicture only read the plot.
 */
#include "tools/CalibrChart.h"

#include "displays/DiagramPicture.h"

#include "platform/Language.h"

#include <algorithm>

namespace CalibrChart {

QColor CurveColor(int table)
{
    switch (table) {
    case 0:
        return QColor(255, 0, 0);
    case 1:
        return QColor(0, 255, 0);
    default:
        return QColor(0, 0, 255);
    }
}

QString CurveTitle(int table)
{
    static const char* const titles[] = {"0 dB", "20 dB", "40 dB"};
    // An index outside the titles takes the nearest one: 5 gives "40 dB".
    return TranslateText(titles[std::clamp(table, 0, 2)]);
}

void Setup(plot::Plot& p, const CalibrLook& look)
{
    p.backgroundColor = look.chartBack;
    p.wallColor = look.chartBack;
    p.framePen = QPen(look.scale);
    p.decimalSeparator = look.decimalSeparator;
    for (plot::Axis* a : {&p.bottomAxis, &p.leftAxis}) {
        a->axisPen = QPen(look.scale);
        a->tickPen = QPen(look.scale);
        a->minorTickPen = QPen(look.scale);
        a->gridPen = QPen(look.grid, 0, Qt::DotLine);
        a->labelFont = look.font;
        a->labelColor = look.scaleFont;
        a->title.clear();
    }
    p.bottomAxis.setRange(Calibr::kFirstMHz, Calibr::kLastMHz);
    p.bottomAxis.increment = 0;
    // A starting range only; ShowRanges replaces it with the model's limits.
    p.leftAxis.setRange(-12, 12);
    p.leftAxis.increment = Calibr::kLevelIncrement;
    p.legend.visible = true;
    p.legend.font = look.font;
    p.legend.textColor = look.scaleFont;
    p.legend.color = look.chartBack;
    // Emptied first, so a repeated Setup does not add a second set of curves.
    p.series.clear();
    for (int t = 0; t < Calibr::kTableCount; ++t)
        p.addSeries(plot::Series::line(CurveTitle(t), CurveColor(t)));
}

void ShowTables(plot::Plot& p, const CalibrTables& t)
{
    // Ends with the shorter list, so a plot without series stays as it is.
    for (std::size_t i = 0; i < t.curves.size() && i < p.series.size(); ++i) {
        plot::Series& s = p.series[i];
        s.clear();
        s.points.reserve(t.curves[i].size());
        // Levels are stored in hundredths of a dB: -250 is drawn at -2.5.
        for (const CalibrPoint& pt : t.curves[i])
            s.add(pt.mhz, pt.centiDb / 100.0);
    }
}

void ShowRanges(plot::Plot& p, const CalibrModel& m)
{
    // The model counts frequency in eighths of a MHz: 20 becomes 2.5, the fraction kept by
    // dividing by 8.0.
    p.bottomAxis.setRange(m.FreqFrom() / 8.0, m.FreqTo() / 8.0);
    p.leftAxis.setRange(m.LevelMin(), m.LevelMax());
}

void Show(plot::Plot& p, const CalibrModel& m)
{
    ShowTables(p, m.Tables());
    ShowRanges(p, m);
}

QString ReadOut(const plot::Plot& p, double mhz, double db)
{
    // The unit of a correction is dB: it is a difference of levels.
    return p.bottomAxis.labelText(mhz, p.decimalSeparator) + u' ' + TranslateText(" MHz") + u' '
           + p.leftAxis.labelText(db, p.decimalSeparator) + u' ' + TranslateText(" dB");
}

QString SavePicture(const plot::Plot& p, QSize size, const QString& fileName,
                    const std::function<void(QPainter&, const QRect&)>& afterDraw)
{
    return DiagramPicture::SaveBmp(p.toImage(size, afterDraw), fileName);
}

} // namespace CalibrChart
