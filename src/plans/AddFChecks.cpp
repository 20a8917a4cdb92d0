/*
 * Judges what is typed into a dialog for a plan's frequency point and turns its values into a plan
 * row, without touching a widget: answers come back as Check, KeyDecision or text. The key
 * functions decide on one keypress, the Check functions on the whole text, usually in the order
 * empty, not a number, rounding, range, with the nearer limit offered as text. Collision then
 * compares a frequency with the other rows, and FillPlanRow builds the cells. The same decimal
 * separator must be passed throughout, since it is used both to read and to write numbers.
 */
#include "plans/AddFChecks.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "plans/PlanChannels.h"

#include <cmath>
#include <initializer_list>
#include <vector>

namespace AddFreq {

namespace {

std::optional<double> numberOf(const QString& text, QChar sep)
{
    return TextFormat::UnitTextToFloat(text, sep);
}

// Cut toward zero to whole kHz, then to a multiple of step kHz.
double cutTo(double mhz, int stepKHz)
{
    // 100.3 MHz in steps of 125 becomes 100300 kHz, 802 whole steps and so 100.25. Both the cast
    // and the integer division cut toward zero, so -0.3 becomes -0.25 and not -0.375.
    const long long khz = static_cast<long long>(std::trunc(mhz * 1000));
    return double((khz / stepKHz) * stepKHz) / 1000;
}

QString notANumber(const QString& text)
{
    return TranslateText("'%1' is not a valid floating point value").arg(text);
}

} // namespace

QString FreqText(double mhz, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), mhz, sep);
}

// Zero counts as positive and gets the plus sign; a negative number brings its own minus.
QString NoiseText(double mhz, QChar sep)
{
    return TextFormat::FormatFloat(mhz >= 0 ? QStringLiteral("+0.000") : QStringLiteral("0.000"), mhz, sep);
}

QString RateText(double kbaud)
{
    return TextFormat::FormatFloat(QStringLiteral("0"), kbaud, u'.');
}

Check CheckFrequency(const QString& text, const ChannelTable& table, QChar sep)
{
    Check c;
    if (text.trimmed().isEmpty()) {
        c.result = Check::Result::Empty;
        c.accepted = false;
        c.beep = true;
        c.raised = true;
        c.message = TranslateText("Frequency is not specified, specify!");
        return c;
    }
    const std::optional<double> typed = numberOf(text, sep);
    if (!typed) {
        c.result = Check::Result::NotANumber;
        c.accepted = false;
        c.beep = true;
        c.refocus = true;
        return c;
    }
    // 125 kHz is 1/8 MHz, the step of a FreqIndex, so f * 8 below is a whole number: 100.25 gives
    // 802.
    const double f = cutTo(*typed, 125);
    c.text = FreqText(f, sep);
    // The range is tested on the cut value, not on the typed one.
    if (f < kMinFreqMHz || f > kMaxFreqMHz) {
        c.result = Check::Result::OutOfRange;
        c.accepted = false;
        c.message = TranslateText("TAddFreqForm::MSG1") + u' ' + QString::number(int(kMinFreqMHz)) +
                    QStringLiteral(" - ") + QString::number(int(kMaxFreqMHz)) + u' ' + TranslateText("MHz.");
        // Replaces the cut value by the nearer limit as a proposal; the entry itself is still not
        // accepted.
        c.text = FreqText(f < kMinFreqMHz ? kMinFreqMHz : kMaxFreqMHz, sep);
        return c;
    }
    c.channel = table.ChannelAtFreq(int(std::trunc(f * 8)));
    // Here c.text keeps the cut frequency, since no limit could be offered in its place.
    if (c.channel < 0) {
        c.result = Check::Result::NoChannel;
        c.accepted = false;
        c.message = TranslateText("Sampling frequency does not belong to any of the channels!");
    }
    return c;
}

Check CheckWidth(const QString& text, QChar sep)
{
    Check c;
    if (text.trimmed().isEmpty()) {
        c.result = Check::Result::Empty;
        c.accepted = false;
        c.beep = true;
        c.raised = true;
        c.message = TranslateText("TAddFreqForm::MSG3");
        return c;
    }
    const std::optional<double> typed = numberOf(text, sep);
    if (!typed) {
        c.result = Check::Result::NotANumber;
        c.accepted = false;
        c.beep = true;
        c.refocus = true;
        c.raised = true;
        c.message = TranslateText("TAddFreqForm::MSG5") + u' ' + text + TranslateText("'.");
        return c;
    }
    // Widths go in steps of 250 kHz: 7.9 becomes 7.75.
    const double w = cutTo(*typed, 250);
    c.text = FreqText(w, sep);
    if (w >= kMinWidthMHz && w <= kMaxWidthMHz)
        return c;
    // Outside the range the nearer limit is taken.
    c.result = Check::Result::OutOfRange;
    // Unlike the frequency and noise checks, this case does not clear accepted.
    c.beep = true;
    c.refocus = true;
    c.message = TranslateText("TAddFreqForm::MSG4") +
                TextFormat::FormatFloat(QStringLiteral(" 0.000"), kMinWidthMHz, sep) + QStringLiteral(" - ") +
                FreqText(kMaxWidthMHz, sep) + u' ' + TxtMHz.text() + u'.';
    c.text = FreqText(w < kMinWidthMHz ? kMinWidthMHz : kMaxWidthMHz, sep);
    return c;
}

Check CheckNoiseShift(const QString& text, QChar sep)
{
    Check c;
    // Set in advance for all the failures below; only the successful return takes it back.
    c.raised = true;
    if (text.trimmed().isEmpty()) {
        c.result = Check::Result::Empty;
        c.accepted = false;
        c.beep = true;
        c.message = TranslateText("dF noise is not indicated, specify!");
        return c;
    }
    const std::optional<double> typed = numberOf(text, sep);
    if (!typed) {
        c.result = Check::Result::NotANumber;
        c.accepted = false;
        c.message = notANumber(text);
        return c;
    }
    // The sign survives the cut, and the range is the same on both sides of zero.
    const double v = cutTo(*typed, 125);
    c.text = NoiseText(v, sep);
    if (v >= -kMaxNoiseMHz && v <= kMaxNoiseMHz) {
        c.raised = false;
        return c;
    }
    c.result = Check::Result::OutOfRange;
    c.accepted = false;
    c.beep = true;
    c.text = NoiseText(v < 0 ? -kMaxNoiseMHz : kMaxNoiseMHz, sep);
    c.message = TranslateText("Incorrect value of dF noise! It should be in a band:") + u' ' +
                FreqText(-kMaxNoiseMHz, sep) + u' ' + TranslateText("to") +
                TextFormat::FormatFloat(QStringLiteral(" 0.000"), kMaxNoiseMHz, sep) + u' ' + TxtMHz.text();
    return c;
}

Check CheckSymbolRate(const QString& text, bool digital, int modulation, QChar sep)
{
    Check c;
    // An analogue channel, or modulation item 0 ("-"), has no symbol rate, so the text is not even
    // read and may hold anything.
    if (!digital || modulation == 0)
        return c;
    const std::optional<double> r = numberOf(text, sep);
    if (!r) {
        c.result = Check::Result::NotANumber;
        c.accepted = false;
        c.raised = true;
        c.message = notANumber(text);
        return c;
    }
    // A good rate is neither rounded nor rewritten; c.text is set only when a limit is proposed.
    if (*r >= kMinSymbolRate && *r <= kMaxSymbolRate)
        return c;
    c.result = Check::Result::OutOfRange;
    c.accepted = false;
    c.beep = true;
    c.raised = true;
    c.text = RateText(*r < kMinSymbolRate ? kMinSymbolRate : kMaxSymbolRate);
    c.message = TranslateText("TAddFreqForm::MSG10");
    return c;
}

QString Collision(const TPlanViewRows& rows, const QString& freqText, double editedPointFreq,
                  const ChannelTable& table, QChar sep)
{
    // Text that is no number collides with nothing; reporting it is left to CheckFrequency.
    const std::optional<double> y = numberOf(freqText, sep);
    if (!y)
        return QString();
    for (const TPlanViewRow& r : rows) {
        const std::optional<double> x = numberOf(r.Cells[PlanView::colFreq], sep);
        if (!x)
            continue;
        // Same frequency as another row. A point saved at its old frequency must not collide with
        // itself, hence the second condition. Both sides are parsed numbers, so equal texts
        // compare equal.
        if (*x == *y && *y != editedPointFreq)
            return TranslateText("Channel") + u' ' + r.Cells[PlanView::colNo] + u' ' +
                   TranslateText("is already used.");
        // The edited point's own row does not block its channel, so the point may move within it.
        if (*x == editedPointFreq)
            continue;
        for (int j = 0; j < table.FChanCount(); ++j) {
            const TFreqAndChann& e = table.Entry(j);
            // The channel's band starts 10 steps, or 1.25 MHz, below its FreqIndex: index 394 with
            // Bandwidth 64 covers 48.0 to 56.0 MHz.
            const double low = (e.FreqIndex - 10) / 8.0;
            const double high = (e.FreqIndex - 10 + e.Bandwidth) / 8.0;
            // The upper edge is left out, so a frequency on the border of two adjoining channels
            // counts for the upper one only.
            const auto in = [low, high](double v) { return v >= low && v < high; };
            // Two different frequencies still collide when one channel holds both.
            if (in(*x) && in(*y))
                return table.ChannelDisplayName(j) + u' ' + TranslateText("is already used.");
        }
    }
    return QString();
}

// ---------------------------------------------------------------- keys

KeyDecision NumberKey(NumberBox box, const QString& text, QChar key, bool enter, bool backspace, bool caretAtStart,
                      bool selection, QChar sep)
{
    KeyDecision d;
    // Either character counts as the decimal key, and sep is inserted for it whichever was
    // pressed.
    const bool point = key == u'.' || key == u',';
    const bool signed_ = text.contains(u'+') || text.contains(u'-');
    // While there is no separator, only the whole part is being typed, so it is limited: three
    // digits for a frequency, two for a width, two plus a sign for a noise shift. Otherwise
    // maxLength stays as constructed, except for the decimal key below.
    if (!text.contains(sep) && !point && !enter) {
        switch (box) {
        case NumberBox::Freq: d.maxLength = 3; break;
        case NumberBox::Noise: d.maxLength = signed_ ? 3 : 2; break;
        case NumberBox::Width: d.maxLength = 2; break;
        }
    }
    if (enter) {
        d.kind = KeyDecision::Kind::Enter;
        return d;
    }
    if (backspace || key.isDigit()) {
        d.insert = key;
        return d;
    }
    if ((key == u'+' || key == u'-') && box == NumberBox::Noise) {
        // The first sign goes to the front wherever the caret stands: '-' typed into 1.5 gives
        // -1.5.
        if (!signed_) {
            d.caretToStart = true;
            d.insert = key;
            return d;
        }
        // With a sign present, a new one is taken only when the selection begins at the start, as
        // it then replaces the old sign.
        if (caretAtStart && selection) {
            d.insert = key;
            return d;
        }
        d.kind = KeyDecision::Kind::RefuseQuietly;
        return d;
    }
    if (point) {
        // A second separator would make the text unreadable as a number.
        if (text.contains(sep)) {
            d.kind = KeyDecision::Kind::Refuse;
            return d;
        }
        d.insert = sep;
        // Leaves room for the separator and three decimals: "50" allows 6 characters, enough for
        // 50.125.
        d.maxLength = int(text.size()) + 4;
        return d;
    }
    d.kind = KeyDecision::Kind::Refuse;
    return d;
}

// Simpler than NumberKey: no length limit is set and a minus passes at any place. The value is
// judged later by CheckSymbolRate.
KeyDecision SymbolRateKey(const QString& text, QChar key, bool enter, bool backspace, QChar sep)
{
    KeyDecision d;
    if (enter) {
        d.kind = KeyDecision::Kind::Enter;
        return d;
    }
    if (backspace || key.isDigit() || key == u'-') {
        d.insert = key;
        return d;
    }
    if (key == u'.' || key == u',') {
        if (text.contains(sep))
            d.kind = KeyDecision::Kind::Refuse;
        else
            d.insert = sep;
        return d;
    }
    d.kind = KeyDecision::Kind::Refuse;
    return d;
}

KeyDecision NameKey(QChar key, bool enter, bool backspace)
{
    KeyDecision d;
    if (enter) {
        d.kind = KeyDecision::Kind::Enter;
        return d;
    }
    d.insert = key;
    // These are the characters Windows does not allow in file names. insert is already filled at
    // this point, so the caller must look at kind first. Backspace is let through before the test.
    if (!backspace && QStringLiteral(":\\/*?<>|\"").contains(key))
        d.kind = KeyDecision::Kind::Refuse;
    return d;
}

// ---------------------------------------------------------------- channels

QString ChannelFreqText(const TFreqAndChann& channel, bool digital, QChar sep)
{
    return FreqText(PlanChannels::PointIndex(channel, digital) / 8.0, sep);
}

// digital is the type switched to. Nothing is returned when the text is no number or the point is
// not at the old type's usual place, so a frequency chosen by hand is kept.
std::optional<QString> TypeSwitchedFreq(const QString& freqText, const TFreqAndChann& channel, bool digital,
                                        QChar sep)
{
    const std::optional<double> f = numberOf(freqText, sep);
    if (!f)
        return std::nullopt;
    // Switched to digital, a point at the carrier moves to the middle; switched
    // to analogue, a point at the middle moves to the carrier.
    const int from = PlanChannels::PointIndex(channel, !digital);
    // An exact comparison works because eighths have an exact binary form.
    if (*f != from / 8.0)
        return std::nullopt;
    return ChannelFreqText(channel, digital, sep);
}

// ---------------------------------------------------------------- items

int ItemOf(const QString& text, const QStringList& items, int otherwise)
{
    // The match is exact and case-sensitive; with duplicates the first one counts.
    const int i = int(items.indexOf(text));
    return i >= 0 ? i : otherwise;
}

const QStringList& ModulationItems()
{
    // The order is part of the meaning, since the index serves as the modulation number: 0 is
    // none, 1 .. 5 are QAM, 6 .. 8 are COFDM. CheckSymbolRate and FillPlanRow test these numbers,
    // so a new item in between would shift them.
    static const QStringList items = {
        QStringLiteral("-"),          QStringLiteral("QAM 16"),      QStringLiteral("QAM 32"),
        QStringLiteral("QAM 64"),     QStringLiteral("QAM 128"),     QStringLiteral("QAM 256"),
        QStringLiteral("COFDM-QPSK"), QStringLiteral("COFDM-QAM16"), QStringLiteral("COFDM-QAM64"),
    };
    return items;
}

int ModulationItem(const QString& text)
{
    // An unknown text falls back to item 0, "-".
    return ItemOf(text, ModulationItems(), 0);
}

} // namespace AddFreq

namespace AddFreq {

// Fills the cells in stages and returns as soon as the rest does not apply: analogue after the
// common cells, QAM after the symbol rate, COFDM at the end.
PlanView::Cells FillPlanRow(const DialogValues& v, const ChannelTable& table, QChar sep)
{
    using namespace PlanView;
    Cells c;
    // Cells not reached before an early return keep this dash.
    c.fill(QStringLiteral("-"));
    if (v.ChannelSelected) {
        const std::optional<double> f = numberOf(v.Freq, sep);
        // The channel is looked up from the frequency text; if that is no number, the cell is
        // empty rather than "-".
        c[colNo] = f ? table.ChannelShortName(table.ChannelAtFreq(int(std::trunc(*f * 8)))).trimmed() : QString();
    } else {
        c[colNo].clear();
    }
    c[colName] = v.Name;
    c[colFreq] = v.Freq;
    c[colType] = v.Type != 0 ? TxtD.text() : TxtA.text();
    c[colNoise] = v.Noise;
    c[colBand] = v.Width;
    if (v.Type == 0)
        return c;
    const int m = v.Modulation;
    // The upper bound is the last index of ModulationItems(); another number leaves the dash.
    if (m >= 1 && m <= 8)
        c[colModulation] = ModulationItems()[m];
    if (m < 6) {
        if (m >= 1) {
            const std::optional<double> r = numberOf(v.SymbolRate, sep);
            // A rate that cannot be read is shown as 0.
            c[colSymbolRate] = RateText(r ? *r : 0);
        }
        return c;
    }
    const auto pick = [](int i, std::initializer_list<const char*> texts, const char* otherwise) {
        const std::vector<const char*> t(texts);
        // An index outside the list gives the fallback text, so an unset choice (-1) does no harm.
        return QString::fromLatin1(i >= 0 && i < int(t.size()) ? t[std::size_t(i)] : otherwise);
    };
    c[colSpectrum] = v.Spectrum != 0 ? TxtInv.text() : TxtNorm.text();
    c[colWidth] = pick(v.ChanWidth, {"6", "7", "8"}, "-");
    // The texts follow the index, not the size: 1 is 8k and 2 is 4k. Unlike the others this falls
    // back to 2k, not to a dash.
    c[colCarriers] = pick(v.Carriers, {"2k", "8k", "4k"}, "2k");
    c[colGuard] = pick(v.Guard, {"1/32", "1/16", "1/8", "1/4"}, "-");
    c[colHierarchy] = pick(v.Hierarchy, {"-", "alpha=1", "alpha=2", "alpha=4"}, "-");
    c[colHpRate] = pick(v.HpRate, {"1/2", "2/3", "3/4", "5/6", "7/8"}, "-");
    // A low-priority rate exists only in hierarchical transmission, which COFDM-QPSK (item 6)
    // cannot carry; otherwise the cell keeps its dash.
    if (m != 6 && v.Hierarchy != 0)
        c[colLpRate] = pick(v.LpRate, {"1/2", "2/3", "3/4", "5/6", "7/8"}, "-");
    return c;
}

} // namespace AddFreq
