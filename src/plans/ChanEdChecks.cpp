/*
 * Judges the texts of a channel's width and frequency fields: a text is parsed, cut to its step
 * and held against the limits, and the verdict carries the message and the replacement texts for
 * the caller to apply. Nothing here touches a widget. The frequency check needs the width text as
 * well, because the width sets the upper limit. The key filters judge a single character against
 * the text already in the field.
 */
#include "plans/ChanEdChecks.h"

#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "plans/PlanRebuild.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

// None of the checks below reads this flag, so their verdicts are the same whether it is set or
// not.
bool ChanEdStrictCheck = false;

namespace ChanEd {

namespace {

QString fixed(double v, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), v, sep);
}

// The shortest text that reads back as v ("893.25"), with the separator.
QString shortest(double v, QChar sep)
{
    QString s = QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest);
    if (sep != u'.')
        s.replace(u'.', sep);
    return s;
}

// Leaves before and after empty, so a text that cannot be parsed stays in its field for the user
// to correct.
FieldCheck notANumber(const QString& text)
{
    FieldCheck c;
    c.outcome = FieldCheck::Outcome::NotANumber;
    c.message = TranslateText("'%1' is not a valid floating point value").arg(text);
    return c;
}

// Keeps a cut value inside what a double converts from without overflow.
double bounded(double v)
{
    return std::clamp(v, -1.0e9, 1.0e9);
}

} // namespace

FieldCheck CheckWidth(const QString& widthText, QChar sep)
{
    const std::optional<double> parsed = PlanRebuild::ParseNumber(widthText, sep);
    if (!parsed)
        return notANumber(widthText);
    // Cuts toward zero, never rounds, and the range test sees the cut value: 20.2 becomes 20 and
    // passes, 1.49 becomes 1.25 and fails, with 1.5 as the replacement.
    const double b = std::trunc(bounded(*parsed) * 4) / 4;
    FieldCheck c;
    c.before = fixed(b, sep);
    if (b < kMinWidthMHz || b > kMaxWidthMHz) {
        c.outcome = FieldCheck::Outcome::Fail;
        c.message = TranslateText("Check band in TV sys");
        c.after = fixed(std::clamp(b, kMinWidthMHz, kMaxWidthMHz), sep);
    }
    return c;
}

FieldCheck CheckFrequency(const QString& freqText, const QString& widthText, QChar sep)
{
    const std::optional<double> f = PlanRebuild::ParseNumber(freqText, sep);
    if (!f)
        return notANumber(freqText);
    const std::optional<double> width = PlanRebuild::ParseNumber(widthText, sep);
    if (!width)
        return notANumber(widthText);
    // The width counts as typed, not cut to its step: 8 gives a top of 893.25.
    const double top = kTopMHz - *width;
    double corrected = std::trunc(bounded(*f) * 8) / 8;
    if (corrected >= kMinCarrierMHz && corrected > top)
        corrected = top;
    // The lower limit comes last so that it wins when a huge width pushes top below it: width 900
    // gives top 1.25, and a typed 10 ends at 6.25.
    if (corrected < kMinCarrierMHz)
        corrected = kMinCarrierMHz;
    FieldCheck c;
    // The typed value is judged, not the cut one: with width 8, 893.3 fails although its cut,
    // 893.25, lies on the limit.
    if (*f < kMinCarrierMHz) {
        c.outcome = FieldCheck::Outcome::Fail;
        c.message = TranslateText("Channel start frequency has to be above or equal 6.250 MHz.");
        c.after = fixed(corrected, sep);
    } else if (*f > top) {
        c.outcome = FieldCheck::Outcome::Fail;
        c.message = TranslateText("Channel end frequency has to be less or equal") + u' ' + shortest(top, sep) + u' ' +
                    TranslateText("MHz") + QStringLiteral(", ") + TranslateText("BandWidth") + u' ' + widthText +
                    u' ' + TranslateText("MHz") + u'.';
        c.after = fixed(corrected, sep);
    }
    return c;
}

KeyDecision NumberKey(const QString& text, QChar key, bool frequency, QChar sep, bool enter, bool backspace)
{
    KeyDecision d;
    const bool point = !enter && !backspace && (key == u'.' || key == u',');
    d.maxLength = int(text.size()) + 1;
    if (!text.contains(sep) && !point)
        d.maxLength = frequency ? 3 : 2;
    if (enter || backspace)
        return d;
    if (key >= u'0' && key <= u'9') {
        d.insert = key;
        return d;
    }
    if (point && !text.contains(sep)) {
        d.insert = sep;
        // Room for the separator and three more characters: "893" gets a limit of 7. The next key
        // computes its own limit from the text it finds.
        d.maxLength = int(text.size()) + 4;
        return d;
    }
    d.accept = false;
    return d;
}

bool NameKeyAccepted(const QString& text, QChar key, bool enter, bool backspace)
{
    if (enter || backspace || (key >= u'0' && key <= u'9'))
        return true;
    return (key == u'S' || key == u's') && text.isEmpty();
}

} // namespace ChanEd
