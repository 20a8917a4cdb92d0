/*
 * Maps mouse positions near the plot's edges to zones, and zones to steps of the visible frequency
 * and level window. PressZone decides what a press does and CursorZone which cursor number a
 * position gets through ZoneCursor; both share the band geometry and the frequency test. ApplyZone
 * changes the caller's Window in place and reports which axis really moved. The remaining
 * functions build readout and menu texts.
 */
#include "displays/GraphNavigation.h"

#include "platform/GlobalTexts.h"
#include "platform/TextFormat.h"

#include <algorithm>

namespace GraphNav {

namespace {

// The bands of both tests; only the level bands' outer bounds differ.
struct Bands {
    int L, R, T, B, W, H, s;
    bool levelX(int x) const { return L + 2 * s < x && x < W - R - 2 * s; }
    bool freqY(int y) const { return T - 17 < y && y < H - B - 17; }
};

Bands bandsFor(int W, int H, const GraphMargins& m)
{
    return {m.L, m.R, m.T, m.B, W, H, ZoneSize(H, m)};
}

Zone freqZone(const Bands& b, int x, int y)
{
    if (!b.freqY(y))
        return Zone::None;
    const int L = b.L, R = b.R, W = b.W, s = b.s;
    // Neighbouring bands exclude their common column: with L = 50 and s = 27, StartDown covers 68
    // .. 93 and StartUp 95 .. 120, while 94 belongs to neither.
    if (L + 17 < x && x < L + s + 17)
        return Zone::StartDown;
    if (L + s + 17 < x && x < L + 2 * s + 17)
        return Zone::StartUp;
    // The right-hand bands end at W - L - s and W - L (the left margin), so
    // they are 2 px narrower than the left-hand ones.
    if (W - R - 2 * s - 17 < x && x < W - L - s)
        return Zone::EndDown;
    if (W - R - s - 17 < x && x < W - L)
        return Zone::EndUp;
    return Zone::None;
}

} // namespace

int ZoneSize(int clientHeight, const GraphMargins& m)
{
    const int q = clientHeight - m.T - m.B;
    // A plot 300 px high gives 10 + 17 = 27; one of 12 px gives 6 + 17 = 23, so the bands shrink
    // with a low plot.
    return std::min(10, q / 2) + 17;
}

Zone PressZone(int x, int y, int W, int H, const GraphMargins& m)
{
    const Bands b = bandsFor(W, H, m);
    const int T = b.T, yb = H - b.B, s = b.s;
    // Level bands are tested first and win where they overlap a frequency band.
    if (b.levelX(x)) {
        // With s = 27 the two upper bands cover T + 18 .. T + 26 and T + 28 .. T + 36.
        if (T + 17 < y && y < T + s)
            return Zone::TopUp;
        if (T + s < y && y < T + 2 * s - 17)
            return Zone::TopDown;
        if (yb - s < y && y < yb - 17)
            return Zone::BottomDown;
        if (yb - 2 * s + 17 < y && y < yb - s)
            return Zone::BottomUp;
    }
    return freqZone(b, x, y);
}

Zone CursorZone(int x, int y, int W, int H, const GraphMargins& m)
{
    const Bands b = bandsFor(W, H, m);
    const int T = b.T, yb = H - b.B, s = b.s;
    if (b.levelX(x)) {
        // Inclusive bounds here: with s = 27, TopUp covers T + 17 .. T + 27 and TopDown T + 28 ..
        // T + 37, with no row between them.
        if (T + 17 <= y && y <= T + s)
            return Zone::TopUp;
        if (T + s < y && y <= T + 2 * s - 17)
            return Zone::TopDown;
        if (yb - 2 * s + 17 <= y && y < yb - s)
            return Zone::BottomUp;
        if (yb - s <= y && y < yb - 17)
            return Zone::BottomDown;
    }
    return freqZone(b, x, y);
}

int ZoneCursor(Zone z)
{
    switch (z) {
    case Zone::TopUp:
    case Zone::BottomUp: return 6;
    case Zone::TopDown:
    case Zone::BottomDown: return 7;
    case Zone::StartDown:
    case Zone::EndDown: return 8;
    case Zone::StartUp:
    case Zone::EndUp: return 9;
    case Zone::None: break;
    }
    return 0;
}

void ClampFreqEdges(Window& w)
{
    // Each edge is clamped alone and leaves one index for the other; the order of the two must
    // come from the caller.
    w.fmin = std::clamp(w.fmin, Spectrum::kFreqIndexMin, Spectrum::kFreqIndexMax - 1);
    w.fmax = std::clamp(w.fmax, Spectrum::kFreqIndexMin + 1, Spectrum::kFreqIndexMax);
}

StepResult ApplyZone(Zone z, bool repeat, Window& w)
{
    const Window before = w;
    const int fstep = repeat ? kFreqStepRepeat : kFreqStepPress;
    switch (z) {
    case Zone::TopUp:
        w.lmax = std::min(::LevelScaleMax, w.lmax + kLevelStep);
        break;
    case Zone::TopDown:
        // A step that would reach or cross the lower limit is refused whole, not shortened, so the
        // level span cannot become empty.
        if (const int top = std::min(::LevelScaleMax, w.lmax - kLevelStep); top > w.lmin)
            w.lmax = top;
        break;
    case Zone::BottomDown:
        w.lmin = std::max(::LevelScaleMin, w.lmin - kLevelStep);
        break;
    case Zone::BottomUp:
        if (const int bottom = std::max(::LevelScaleMin, w.lmin + kLevelStep); bottom < w.lmax)
            w.lmin = bottom;
        break;
    case Zone::StartDown:
    case Zone::StartUp:
        w.fmin = std::max(0, w.fmin + (z == Zone::StartUp ? fstep : -fstep));
        // The edge being moved gives way and the other stays: StartUp stops at fmax -
        // kMinFreqSpan.
        if (w.fmax - w.fmin < kMinFreqSpan)
            w.fmin = w.fmax - kMinFreqSpan;
        break;
    case Zone::EndDown:
    case Zone::EndUp:
        w.fmax = std::max(0, w.fmax + (z == Zone::EndUp ? fstep : -fstep));
        if (w.fmax - w.fmin < kMinFreqSpan)
            w.fmax = w.fmin + kMinFreqSpan;
        break;
    case Zone::None: break;
    }
    // Comes after the span correction, which can itself push an edge beyond the band.
    ClampFreqEdges(w);
    // Compared after all clamping, so a press at a limit reports no change.
    return {w.lmin != before.lmin || w.lmax != before.lmax,
            w.fmin != before.fmin || w.fmax != before.fmax};
}

QString ReadoutText(int freqIndex, int levelTenths, int levelUnit, QChar sep)
{
    QString unit;
    switch (levelUnit) {
    case 0: unit = TxtDBuV; break;
    case 1: unit = TxtDBmV; break;
    case 2: unit = TxtDBm; break;
    // An unknown unit gives an empty readout, without the frequency.
    default: return {};
    }
    return QStringLiteral("F=") + TextFormat::FormatFloat(QStringLiteral("0.000 "), freqIndex / 8.0, sep)
           + TxtMHz.text() + QStringLiteral("    L=")
           + TextFormat::FormatTenths(QStringLiteral("0.0 "), levelTenths, sep) + unit;
}

QString MenuItemText(const QString& caption)
{
    const qsizetype p = caption.indexOf(u'(');
    // Cuts at the first parenthesis and keeps a space before it: "Zoom (Z)" becomes "Zoom ".
    return p < 0 ? caption : caption.left(p);
}

} // namespace GraphNav
