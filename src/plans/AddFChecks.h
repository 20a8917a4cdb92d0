#pragma once
// The checks, key filters and channel rules of the frequency point dialog
// without its window.
//
// Every number the dialog takes is cut toward zero to the step the meter
// stores: a frequency to 125 kHz (after whole kHz), a noise offset to
// 125 kHz, a width to 250 kHz; the symbol rate is taken as typed. Ranges:
// frequency 5 .. 900 MHz (after the cut), width 1 .. 8 MHz (a width outside
// is set to the nearer limit and taken), noise offset -8 .. +8 MHz, symbol
// rate 1000 .. 7200 kBaud.
//
// A check either shows its message whatever the check was run by (Shown), or
// reports it as an error (Raised), which the dialog shows when the box is
// left and keeps quiet about when OK runs the check.
#include "displays/ChannelTable.h"
#include "plans/PlanRows.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace AddFreq {

constexpr double kMinFreqMHz = 5;
constexpr double kMaxFreqMHz = 900;
constexpr double kMinWidthMHz = 1;
constexpr double kMaxWidthMHz = 8;
constexpr double kMaxNoiseMHz = 8;
constexpr int kMinSymbolRate = 1000;
constexpr int kMaxSymbolRate = 7200;
constexpr int kDefaultSymbolRate = 7000;

struct Check {
    enum class Result { Ok, Empty, NotANumber, OutOfRange, NoChannel };
    Result result = Result::Ok;
    bool accepted = true;
    // The box's text after the check; empty: the box keeps its text.
    QString text;
    // Translated; empty: nothing is said.
    QString message;
    // The message is an error of the check (quiet under OK); else it is
    // shown whatever ran the check.
    bool raised = false;
    bool beep = false;
    // The focus goes back to the box.
    bool refocus = false;
    // The frequency check: the channel-table entry of the frequency, -1
    // when it lies in none (or was not looked up).
    int channel = -1;
};

// The frequency box against the channel table.
Check CheckFrequency(const QString& text, const ChannelTable& table, QChar sep);
Check CheckWidth(const QString& text, QChar sep);
Check CheckNoiseShift(const QString& text, QChar sep);
// digital / modulation: the type and the modulation item; an analogue point
// or modulation "-" has no symbol rate to check.
Check CheckSymbolRate(const QString& text, bool digital, int modulation, QChar sep);

// The collision test of OK: the translated refusal, empty when the frequency
// may be taken. A row at exactly the box's frequency collides, and so does a
// row in the band of the channel the frequency lies in; a row at
// editedPointFreq (the point being edited, 0 when adding) is left out.
QString Collision(const TPlanViewRows& rows, const QString& freqText, double editedPointFreq,
                  const ChannelTable& table, QChar sep);

// ---- key filters
enum class NumberBox { Freq, Noise, Width };
struct KeyDecision {
    enum class Kind {
        Pass,           // the key goes in (insert is what goes in)
        Refuse,         // refused with the beep
        RefuseQuietly,  // refused without a sound
        Enter,          // the focus moves on
    };
    Kind kind = Kind::Pass;
    QChar insert;
    // The box's limit of typed characters from now on; -1 unchanged.
    int maxLength = -1;
    // The caret goes to the start before the key goes in.
    bool caretToStart = false;
};
// The frequency, noise offset and width boxes. caretAtStart / selection:
// where the caret is and whether text is selected.
KeyDecision NumberKey(NumberBox box, const QString& text, QChar key, bool enter, bool backspace,
                      bool caretAtStart, bool selection, QChar sep);
// The symbol rate box (Enter: check it, then move on).
KeyDecision SymbolRateKey(const QString& text, QChar key, bool enter, bool backspace, QChar sep);
// The name box: everything but : \ / * ? < > | and the double quote.
KeyDecision NameKey(QChar key, bool enter, bool backspace);
constexpr int kNameLength = 6;

// ---- texts
QString FreqText(double mhz, QChar sep);      // "0.000"
QString NoiseText(double mhz, QChar sep);     // "+0.000", negative "0.000"
QString RateText(double kbaud);               // "0"

// The frequency a channel gives a point of that type: the carrier for an
// analogue point, the middle of the band for a digital one.
QString ChannelFreqText(const TFreqAndChann& channel, bool digital, QChar sep);
// Switching the type of a point on a channel: a digital point at the
// channel's carrier moves to its middle, an analogue point at its middle to
// its carrier; any other frequency stays (nothing).
std::optional<QString> TypeSwitchedFreq(const QString& freqText, const TFreqAndChann& channel, bool digital,
                                        QChar sep);

// ---- list items from row texts
// The item whose text is in `items`, else `otherwise` (-1: the list stays).
int ItemOf(const QString& text, const QStringList& items, int otherwise);
// The modulation item of a "Modulation" text, 0 when none.
int ModulationItem(const QString& text);
const QStringList& ModulationItems();

} // namespace AddFreq

namespace AddFreq {

// What the point dialog holds after OK: the list items (-1: none) and the
// box texts.
struct DialogValues {
    int Type = 0;            // 0 analogue, 1 digital
    bool ChannelSelected = false;
    QString Freq, Name, Noise, Width, SymbolRate;
    int Modulation = 0;
    int Spectrum = 0, ChanWidth = 0, Carriers = 0, Guard = 0, Hierarchy = 0, HpRate = 0, LpRate = 0;
};
// A point row's cells from the dialog. The channel is the one the frequency
// lies in, empty when the dialog has no channel selected; an analogue point
// has "-" behind its width, as a point read from the meter shows.
PlanView::Cells FillPlanRow(const DialogValues& v, const ChannelTable& table, QChar sep);

} // namespace AddFreq
