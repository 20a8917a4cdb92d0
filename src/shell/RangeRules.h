#pragma once
// The rules behind the main window's frequency range boxes, level unit and
// the channel diagram's pointers, without a window: parsing the box texts,
// clamping and checking the window, the zoom onto a channel, the unit
// conversion, the key filter of the boxes, the wheel step, the pointer
// constraints and the rounding to a step.
#include <QChar>
#include <QString>

#include <optional>

namespace RangeRules {

constexpr int kFreqMin = 40;    // 5 MHz
constexpr int kFreqMax = 7200;  // 900 MHz
constexpr int kMinWidth = 48;   // 6 MHz
constexpr int kZoomWidth = 128; // 16 MHz

// The leading number of a text ("47.125 MHz" -> 47.125) with the given
// decimal separator; nothing when the text does not start with a number.
std::optional<double> LeadingNumber(const QString& text, QChar separator);
// MHz to the nearest FreqIndex (halves up, as the boxes round).
int MHzToFreqIndex(double mhz);

// The window's edges after clamping and the check of its width.
struct Band {
    enum class Check { Ok, TooNarrow, UpsideDown };
    int from = kFreqMin;
    int to = kFreqMax;
    Check check = Check::Ok;
};
Band CheckBand(int from, int to);

// The 16-MHz window around a channel (carrier and bandwidth in 1/8 MHz).
int ZoomStart(int carrier, int bandwidth);
// The level window of a zoom onto a column: level in the unit in use, the
// window on the diagram's dBuV axis.
struct LevelWindow {
    int min = 0;
    int max = 0;
};
LevelWindow ZoomLevels(int level, bool digital, int levelUnit, int attenuationDb);

// A level (0.1 dB) from one unit into another (0 dBuV, 1 dBmV, 2 dBm).
int ConvertLevel(int value, int fromUnit, int toUnit);
// A column level in 16-bit arithmetic.
qint16 ConvertColumnLevel(qint16 value, int fromUnit, int toUnit);
// A marker's level text ("52.3") converted, formatted "#0.0" with the
// separator; the text unchanged when it is not a number.
QString ConvertLevelText(const QString& text, int fromUnit, int toUnit, QChar separator);

// The key filter of the range boxes.
struct KeyDecision {
    bool accept = true;       // false: swallowed with a beep
    QChar key;                // the key to insert (the separator for '.' and ',')
    std::optional<int> maxLength; // a new maximum length of the text
    bool apply = false;       // Enter on a non-empty text: apply the range
};
KeyDecision FilterKey(const QString& text, QChar key, bool enter, bool backspace, QChar separator);

// The wheel over a range box showing a frequency: the new edge (FreqIndex).
int WheelEdge(bool lowerBox, int delta, int freqMin, int freqMax);

// The nearest multiple of step; ties go to the upper multiple. Correct for
// negative values too (-4 with step 8 gives 0, -5 gives -8).
int RoundToStep(int value, int step);
// A level on the 10-dB grid: a remainder above 50 rounds up, up to 50 down.
int RoundLevelTo10dB(int level);

// The geometry the pointer rules read.
struct PointerFrame {
    int clientWidth = 0;
    int clientHeight = 0;
    int marginLeft = 48;
    int marginRight = 29;
    int marginTop = 18;
    int marginBottom = 30;
    int leftLeft = 0;       // left frequency pointer's Left
    int rightLeft = 0;      // right frequency pointer's Left
    int freqWidth = 17;     // width of a frequency pointer
    int hotX = 8;
    int maxTop = 0;         // upper level pointer's Top
    int minTop = 0;         // lower level pointer's Top
    int levelHeight = 17;   // height of a level pointer
    int hotY = 8;
};
// The new Left of the dragged frequency pointer (shift moves the pair).
int ConstrainLeftFreq(const PointerFrame& f, int oldLeft, int newLeft, bool shift);
int ConstrainRightFreq(const PointerFrame& f, int oldLeft, int newLeft, bool shift);
// The new Top of the dragged level pointer; nothing when it does not move.
std::optional<int> ConstrainUpperLevel(const PointerFrame& f, int oldY, int newY, int snap);
std::optional<int> ConstrainLowerLevel(const PointerFrame& f, int oldY, int newY, int snap);

} // namespace RangeRules
