#pragma once
// The checks and key filters of the TV system channel dialog without its
// window: a channel's vision carrier lies at least 6.25 MHz and at most
// 901.25 MHz minus its width, so that its band (from 1.25 MHz below the
// carrier) stays within 5 .. 900 MHz; the width is 1.5 .. 20 MHz on a
// 0.25 MHz step.
#include <QChar>
#include <QString>

namespace ChanEd {

constexpr double kMinCarrierMHz = 6.25;
constexpr double kTopMHz = 901.25;
constexpr double kMinWidthMHz = 1.5;
constexpr double kMaxWidthMHz = 20;

// A check of one field.
struct FieldCheck {
    enum class Outcome { Pass, Fail, NotANumber };
    Outcome outcome = Outcome::Pass;
    QString message; // translated, unless Pass
    // The field's text before the message is shown, and after it; empty:
    // the field keeps its text.
    QString before;
    QString after;
    bool passed() const { return outcome == Outcome::Pass; }
};

// The width cut down to a 0.25 MHz step (the field always shows it); outside
// 1.5 .. 20 MHz "Check band in TV sys" and the width limited to that range.
FieldCheck CheckWidth(const QString& widthText, QChar sep);
// The carrier against the width the width field holds: below 6.25 MHz, or
// above 901.25 MHz minus the width, a message and the carrier cut to a
// 1/8 MHz step and limited to the range; a valid carrier stays as typed.
FieldCheck CheckFrequency(const QString& freqText, const QString& widthText, QChar sep);

// The key filter of the frequency and width fields.
struct KeyDecision {
    bool accept = true; // false: refused with the beep
    QChar insert;       // the character that goes in; null for Enter and Backspace
    int maxLength = 0;  // the field's length limit for this key
};
// Enter, digits and Backspace pass; '.' and ',' become the system's separator
// once (a second one is refused); every other key is refused. Without a
// separator the whole part is at most 3 digits (frequency) or 2 (width).
KeyDecision NumberKey(const QString& text, QChar key, bool frequency, QChar sep, bool enter, bool backspace);

// The name field: digits, and one S or s into an empty field; at most 3
// characters typed.
constexpr int kNameMaxTyped = 3;
bool NameKeyAccepted(const QString& text, QChar key, bool enter, bool backspace);

} // namespace ChanEd

// Set by the dialog's OK, cleared by every key typed into the frequency or
// width field: while it is set, a failed check only corrects and focuses its
// field and shows no message of its own.
extern bool ChanEdStrictCheck;
