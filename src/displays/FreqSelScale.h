#pragma once
// The scale of the frequency range selector without a window: the whole band
// 5 .. 900 MHz between two margins, the pointer positions for a FreqIndex and
// back, and the step of the scale labels.
namespace FreqSel {

constexpr int kMarginLeft = 20;
constexpr int kMarginRight = 20;
constexpr int kMarginTop = 2;
constexpr int kMarginBottom = 1;
constexpr int kScaleY = 22;
constexpr int kPointerWidth = 17;
constexpr int kPointerHeight = 20;
constexpr int kHotX = 8;

// Width of the scale for a client width.
inline int ScaleWidth(int clientWidth) { return clientWidth - kMarginLeft - kMarginRight; }

// x of a whole megahertz 5 .. 900.
int MhzToX(int mhz, int clientWidth);
// Left edge of a pointer whose tip shows FreqIndex f; the left pointer
// rounds down, the right one up.
int PointerLeft(int freqIndex, bool leftPointer, int clientWidth);
// FreqIndex under x (not clamped). A scale too narrow to map (one pixel or
// less) maps as if it were two pixels wide rather than dividing by zero.
int XToFreqIndex(int x, int clientWidth);
// The label step in MHz for a scale of `scaleWidth` px and a text width of
// "000"; 0 when the scale is too narrow for labels (nothing is drawn then).
int LabelStep(int scaleWidth, int textWidth000);

// What tick a megahertz gets for a label step: 3 = label tick (with label),
// 2 = hundreds, 1 = tens, 0 = none.
int TickKind(int mhz, int labelStep);

} // namespace FreqSel
