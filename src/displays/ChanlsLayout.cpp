#include "displays/ChanlsLayout.h"

#include "platform/TextFormat.h"

#include <algorithm>

using TextFormat::MulDiv;

int ChanlsDivisionStep(int h0, int ph)
{
    if (ph <= 0)
        return 0;
    const int rows = Chanls::kRowStep;
    int s = ((h0 * rows * 3) / ph) / 2 + 1;
    if (2 * s > rows)
        s = rows;
    else if (4 * s > rows)
        s = rows / 2;
    return s < 1 ? 0 : s;
}

int ChanlsNameThreshold(const ChanlsModel& m, int atten, int levelUnit)
{
    int base = 0;
    switch (atten) {
    case 0: base = 400; break;
    case 20: base = 500; break;
    case 40: base = 700; break;
    default: {
        // An unknown attenuation names every column.
        int lowest = 1300;
        for (int i = 0; i < m.FColumnCount; ++i)
            lowest = std::min<int>(lowest, m.FColumns[static_cast<std::size_t>(i)].Level);
        return lowest;
    }
    }
    return base - Chanls::UnitOffset(levelUnit);
}

int ChanlsMajorStep(int plotWidth, int width000)
{
    if (width000 <= 0)
        return 0;
    const int n = (plotWidth / width000) / 2;
    if (n >= 17)
        return 50;
    if (n >= 9)
        return 100;
    if (n >= 5)
        return 200;
    if (n >= 3)
        return 400;
    return 0;
}

QString ChanlsBarName(const QString& name)
{
    const qsizetype blank = name.indexOf(u' ');
    return blank < 0 ? name : name.mid(blank + 1);
}

int ChanlsLevelLabelRoom(const ChanlsFrame& f, int pointerWidth)
{
    return f.L - pointerWidth - 1 - DisplayFrame::kClear;
}

namespace {

// A rectangle given Windows style (right and bottom exclusive).
QRect winRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QString levelLabel(int k, int levelUnit, QChar sep)
{
    const int top = Chanls::kAxisMax / 10 - 10 * k;
    switch (levelUnit) {
    case 1: return QString::number(top - 60);
    case 2: return TextFormat::FormatTenths(QString(), top * 10 - 1088, sep);
    default: return QString::number(top);
    }
}

} // namespace

QString ChanlsWidestLevelLabel(int levelUnit, QChar sep)
{
    // The labels are 10 dB apart from the axis top: the widest is the
    // longest text of the 13 possible ones.
    QString widest;
    for (int k = 0; k <= Chanls::kRowStep; ++k) {
        const QString t = levelLabel(k, levelUnit, sep);
        if (t.size() > widest.size())
            widest = t;
    }
    return widest;
}

ChanlsLayout ComputeChanlsLayout(const ChanlsLayoutInput& in, const TextMetrics& tm,
                                 const TextMetrics& nm)
{
    ChanlsLayout lay;
    const ChanlsFrame& f = in.frame;
    const ChanlsModel& m = *in.model;
    const int L = f.L, R = f.R, T = f.T, B = f.B, W = f.W, H = f.H;
    const int PW = f.PW(), PH = f.PH();
    const int U = Chanls::UnitOffset(in.levelUnit);

    // The flag over its column (hidden when the column is not one of the diagram's).
    if (m.validColumn(in.flagColumn)) {
        const TFreqAndChann& c = m.FColumns[static_cast<std::size_t>(in.flagColumn)];
        lay.flagVisible = true;
        lay.flagPos = QPoint(ChanlsMap::ColumnX(f, c.FreqIndex) - in.flagWidth / 2,
                             ChanlsMap::LevelToY(f, c.Level + U - Chanls::kAxisMin) - in.flagHeight - 2);
    }
    if (PW <= 0 || PH <= 0)
        return lay;
    lay.valid = true;
    lay.plot = f.plotRect();

    // The unit caption over the level labels, clear of the top pointer and
    // inside the window frame (drawn with the frequency scale, below).
    const int h0 = tm.height(QStringLiteral("0"));
    const TextMetrics& cm = in.captionMetrics ? *in.captionMetrics : tm;
    const int unitWidth = cm.width(in.unitText), unitHeight = cm.height(in.unitText);
    const QRect unitRect(std::max(DisplayFrame::kClear, L - in.pointerWidth - 1 - unitWidth),
                         std::max(4, T - unitHeight), unitWidth, unitHeight);

    // Grid and level labels: left of the level pointers, which can stand at
    // any level, and right of the window frame.
    const TextMetrics& lm = in.labelMetrics ? *in.labelMetrics : tm;
    const int hL = lm.height(QStringLiteral("0"));
    lay.divisionStep = ChanlsDivisionStep(h0, PH);
    if (const int s = lay.divisionStep; s > 0) {
        for (int k = 0; k <= Chanls::kRowStep; k += s) {
            const int y = MulDiv(PH - 1, k, Chanls::kRowStep) + T;
            if (y > T + PH)
                break;
            lay.gridY.push_back(y);
            const QString label = levelLabel(k, in.levelUnit, in.decimalSeparator);
            const int w = lm.width(label);
            int ty = y - hL / 2 - 1;
            if (k == 0)
                ty = std::max(y, unitRect.bottom() + 2); // under the unit caption with a row between
            else if (k == Chanls::kRowStep)
                ty = y - hL;
            lay.levelLabels.push_back({QRect(std::max(DisplayFrame::kClear, L - in.pointerWidth - 1 - w), ty, w, hL),
                                       label, 0, true});
            lay.levelTicks.push_back({L - 2, L - 1, y});
        }
    }

    // Bars.
    const int YB = ChanlsMap::BottomRow(f);
    lay.baselineRight = L;
    for (int i = 0; i < m.FColumnCount; ++i) {
        const TFreqAndChann& c = m.FColumns[static_cast<std::size_t>(i)];
        const int x = ChanlsMap::ColumnX(f, c.FreqIndex);
        const int v = std::min(Chanls::kAxisMax, c.Level + U - Chanls::kAxisMin);
        const int top = std::min(ChanlsMap::BarY(f, v), YB);
        lay.bars.push_back({x, std::max(top, T), YB, c.IsDigital != 0});
        lay.baselineRight = std::max(lay.baselineRight, x + 1);
    }

    // Dots and names over the carriers that reach the threshold.
    lay.nameThreshold = ChanlsNameThreshold(m, in.atten, in.levelUnit);
    int prevX = L;
    QRect lastDrawn;
    QRect lastCandidate;
    std::vector<QRect> drawn; // where the written names stand
    auto levelY = [&](int i) {
        return ChanlsMap::BarY(f, m.FColumns[static_cast<std::size_t>(i)].Level + U);
    };
    for (int i = 0; i < m.FColumnCount; ++i) {
        const TFreqAndChann& c = m.FColumns[static_cast<std::size_t>(i)];
        if (c.Level < lay.nameThreshold)
            continue;
        const QString name = ChanlsBarName(c.Name);
        const int th = nm.height(name), tw = nm.width(name);
        const int x = ChanlsMap::ColumnX(f, c.FreqIndex);
        const int e = levelY(i);
        const bool hasPrev = i > 0, hasNext = i + 1 < m.FColumnCount;
        const int d = lastCandidate.isEmpty() ? 0 : lastCandidate.height() / 2;
        const QRect candidate = winRect(x - th / 2 - 1 - d, e - tw - 2, x + th / 2 + 1 + d, e - 2);
        lastCandidate = candidate;
        lay.dots.push_back(winRect(x - 1, e - 2, x + 3, e + 2));

        bool neighbours = true;
        if (hasPrev && x - prevX < 6)
            neighbours = neighbours && e <= levelY(i - 1);
        if (hasNext) {
            const int xn = ChanlsMap::ColumnX(f, m.FColumns[static_cast<std::size_t>(i + 1)].FreqIndex);
            if (xn - x < 6)
                neighbours = neighbours && e <= levelY(i + 1);
        }
        // Where the name would stand (higher over the flag's column); it
        // stays inside the plot, under its top line, and a gap away from
        // every name written before it.
        const int baseY = i == in.flagColumn ? e - 4 - in.flagHeight : e - 2;
        const QRect place = candidate.translated(0, baseY - (e - 2));
        const QRect spaced = place.adjusted(-kChanlsNameGap, -kChanlsNameGap, kChanlsNameGap, kChanlsNameGap);
        const bool clear = place.top() > T
                           && std::none_of(drawn.begin(), drawn.end(), [&](const QRect& r) { return r.intersects(spaced); });
        if (!candidate.intersects(lastDrawn) && T < e && e < H - B && neighbours && clear) {
            lay.names.push_back({name, QPoint(x - th / 2, baseY), place});
            lastDrawn = candidate;
            drawn.push_back(place);
        }
        prevX = x;
    }

    // Frequency scale.
    lay.majorStepMHz = ChanlsMajorStep(PW, tm.width(QStringLiteral("000")));
    if (lay.majorStepMHz == 0)
        return lay;
    lay.freqScale = true;
    const int ya = H - B + 4;
    lay.axisY = ya;
    lay.unitCaption = {unitRect, in.unitText, 0};
    // The unit right of the axis end, moved left as far as needed to stay inside the window.
    const int mhzWidth = tm.width(in.mhzText);
    const int mhzLeft = std::min(W - R + 1, W - DisplayFrame::kClear - mhzWidth);
    lay.mhzCaption = {QRect(mhzLeft, ya + 8, mhzWidth, h0), in.mhzText, 0};
    for (int mhz = 5; mhz <= 900; ++mhz) {
        const int x = MulDiv(PW - 1, mhz - 5, 895) + L;
        if (mhz % lay.majorStepMHz == 0) {
            lay.freqTicks.push_back({x, ya - 4, ya + 4});
            if (mhz < 870) {
                const QString t = QString::number(mhz);
                const int w = tm.width(t);
                lay.freqLabels.push_back({QRect(x - w / 2, ya + 8, w, h0), t, 0});
            }
        } else if (mhz % 100 == 0) {
            lay.freqTicks.push_back({x, ya - 3, ya + 3});
        } else if (mhz % 10 == 0) {
            lay.freqTicks.push_back({x, ya - 2, ya + 2});
        }
    }
    return lay;
}
