#pragma once
// Moving around the spectrum without a window: the eight arrow zones along
// the edges of the plot, what a press (or a held press) in each does to the
// frequency and level windows, the cursor each shows, and the readout line
// "F=... L=..." under the mouse.
#include "displays/SpectrumModel.h"

#include <QChar>
#include <QString>

namespace GraphNav {

enum class Zone {
    None,
    TopUp,      // level window top +10 dB
    TopDown,    // level window top -10 dB
    BottomDown, // level window bottom -10 dB
    BottomUp,   // level window bottom +10 dB
    StartDown,  // frequency window start lower
    StartUp,    // frequency window start higher
    EndDown,    // frequency window end lower
    EndUp,      // frequency window end higher
};

// Steps: a level step is 10 dB; a frequency step is 5 index steps on the
// press and 30 on each repeat. The frequency window never gets narrower than
// 48 steps (6 MHz).
constexpr int kLevelStep = 100;
constexpr int kFreqStepPress = 5;
constexpr int kFreqStepRepeat = 30;
constexpr int kMinFreqSpan = 48;
// The repeat starts one second after the press and then runs every 16 ms:
// the rate a 1 ms timer really has on the desktop it was designed on. A real
// 1 ms repeat would race the window across the band in a moment.
constexpr int kFirstRepeatMs = 1000;
constexpr int kRepeatMs = 16;

// Size of the zones: min(10, plot height / 2) + 17 (27 normally).
int ZoneSize(int clientHeight, const GraphMargins& m = {});

// The zone a press at (x, y) acts in; bounds are strict and the zones are
// tested in the order of the enum, the first that holds wins.
Zone PressZone(int x, int y, int clientWidth, int clientHeight, const GraphMargins& m = {});
// The zone whose arrow the cursor shows at (x, y): the same bands, tested in
// the order top up, top down, bottom up, bottom down, ..., with the level
// bands closed on their outer sides.
Zone CursorZone(int x, int y, int clientWidth, int clientHeight, const GraphMargins& m = {});
// Cursor number of a zone: 6 up, 7 down, 8 left, 9 right arrow; 0 for none.
int ZoneCursor(Zone z);

// The windows a zone works on.
struct Window {
    int fmin = Spectrum::kFreqIndexMin;
    int fmax = Spectrum::kFreqIndexMax;
    int lmin = ::LevelScaleMin;
    int lmax = ::LevelScaleMax;
    bool operator==(const Window&) const = default;
};

struct StepResult {
    bool levelChanged = false; // the level window changed (set it and repaint)
    bool freqChanged = false;  // the frequency window changed
};

// Applies one press (repeat = false) or one repeat step of a zone, then
// clamps the frequency window to 40 .. 7199 / 41 .. 7200.
StepResult ApplyZone(Zone z, bool repeat, Window& w);
// The clamp every press and repeat ends with.
void ClampFreqEdges(Window& w);
// Whether the frequency window is wide enough to be passed on.
inline bool WideEnough(const Window& w) { return w.fmax - w.fmin >= kMinFreqSpan; }

// The readout "F=474.250 MHz    L=63.5 dBµV" for a FreqIndex and a level in
// 0.1 dB of the unit in use; empty for an unknown unit.
QString ReadoutText(int freqIndex, int levelTenths, int levelUnit, QChar decimalSeparator);

// The text of a pop-up item: its caption up to its first "(".
QString MenuItemText(const QString& caption);

} // namespace GraphNav
