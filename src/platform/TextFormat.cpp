/*
 * Formats numbers by pattern, pads text, splits and joins delimited lists, and reads numbers back
 * from text. FormatFloat and FormatTenths turn their value into a Decimal, a run of decimal digits
 * with a point position, and pass it to formatDecimal, which picks a pattern section, rounds to
 * that section's fraction digits and lets formatWithSection write the text. An empty pattern
 * bypasses formatDecimal. On the list side, SplitDelimitedText does the splitting, SplitCommaText
 * fixes its delimiter and quote, and JoinCommaText writes text that SplitCommaText reads back as
 * the same items.
 */
#include "platform/TextFormat.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace TextFormat {

QChar SystemDecimalSeparator()
{
    // The locale gives a string, but the formatters insert and compare one QChar, so only its
    // first UTF-16 unit is used.
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}


int ToInt(QStringView text, bool* ok)
{
    // Up to nine digits always fit an int; anything else (a sign other than
    // minus, blanks, other digits, more digits) goes the general way.
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    // The sign does not count towards the nine digits: "-999999999" still takes the short way. A
    // lone "-" leaves zero digits and goes to toInt, which refuses it.
    const qsizetype digits = n - (negative ? 1 : 0);
    if (digits >= 1 && digits <= 9) {
        int v = 0;
        bool plain = true;
        for (qsizetype i = negative ? 1 : 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') {
                plain = false;
                break;
            }
            v = v * 10 + int(c - u'0');
        }
        // v counts only when every character was a digit. For "12x" the partial 12 is dropped and
        // toInt judges the whole text from its start.
        if (plain) {
            if (ok)
                *ok = true;
            return negative ? -v : v;
        }
    }
    return text.toInt(ok, 10);
}

int MulDiv(int a, int b, int c)
{
    // The same -1 also reports an overflow and can be a true quotient, so a caller that must tell
    // these apart has to check its arguments.
    if (c == 0)
        return -1;
    // The product of two ints always fits 64 bits, so only the final quotient needs a range check.
    const std::int64_t product = std::int64_t(a) * std::int64_t(b);
    // C++ division cuts towards zero and the remainder takes the sign of the product. For -7 * 1 /
    // 2 the quotient is -3 and the remainder -1; twice 1 reaches 2, so the result becomes -4. The
    // direction comes from the signs of product and c, because a quotient of 0 has none: -1 * 1 /
    // 2 must still go to -1.
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    // Half away from zero: a remainder of at least half the divisor moves the
    // quotient one step further from zero.
    if (remainder != 0 && 2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -std::int64_t(c) : c))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    // Reached when the divisor is too small to bring the product back into range, as with the
    // lowest int times -1 divided by 1.
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}

namespace {

// A decimal number as a digit string: the value is
// digits[0 .. intDigits) "." digits[intDigits ..], with implied zeros where an
// index falls outside the string. Keeping the number in decimal digits makes
// the rounding exact.
struct Decimal {
    bool negative = false;
    QString digits;
    // The point position may lie outside the string: 0.05 has the digits 500000000000000 with
    // intDigits -1, and 1e20 has fifteen digits with intDigits 21.
    int intDigits = 0;

    // An empty digit string counts as zero too; round() leaves one when every digit is rounded
    // away.
    bool isZero() const
    {
        for (QChar ch : digits)
            if (ch != u'0')
                return false;
        return true;
    }

    QChar digitAt(int index) const
    {
        return index >= 0 && index < digits.size() ? digits.at(index) : QChar(u'0');
    }

    // Rounds to the given number of fraction digits, half away from zero.
    void round(int fractionDigits)
    {
        // Index of the first digit to drop. 2.675 to two places has intDigits 1, so keep is 3; the
        // digit there is 5, the string is cut to 267 and its last digit raised, giving 2.68.
        const int keep = intDigits + fractionDigits;
        if (keep >= digits.size())
            return;
        // The first dropped digit is then an implied zero before the string, so the value cannot
        // round up. With keep equal to 0 the first stored digit still decides: 0.6 to no places
        // becomes 1.
        if (keep < 0) {
            digits.clear();
            return;
        }
        const bool up = digits.at(keep) >= u'5';
        digits.truncate(keep);
        if (!up)
            return;
        int i = keep - 1;
        // Carries through the nines. 9.96 to one place is cut to 99, both turn to 0, and the 1 put
        // in front makes 100; intDigits grows to 2 so that it reads 10.0.
        while (i >= 0 && digits.at(i) == u'9') {
            digits[i] = u'0';
            --i;
        }
        if (i >= 0) {
            digits[i] = QChar(digits.at(i).unicode() + 1);
        } else {
            digits.prepend(u'1');
            ++intDigits;
        }
    }
};

Decimal decimalFromDouble(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // FormatFloat answers NaN and infinities before it comes here, so this branch serves zero. A
    // negative zero keeps its flag, which formatDecimal ignores for a zero value.
    if (magnitude == 0.0 || !std::isfinite(magnitude)) {
        d.digits = QStringLiteral("0");
        d.intDigits = 1;
        return d;
    }
    // A whole number of up to fifteen digits is its own digits (the progress
    // texts format one per step): the same fifteen digits as below, without
    // the conversion.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        // Below 1e15 the cast is exact and yields at most fifteen digits, so the padding length
        // cannot be negative. 42 becomes 42 and thirteen zeros with intDigits 2.
        d.digits = QString::number(static_cast<qint64>(magnitude));
        d.intDigits = int(d.digits.size());
        d.digits += QString(15 - d.digits.size(), u'0');
        return d;
    }
    // Fifteen significant digits, as many as a double holds reliably: a value
    // such as 2.675 (stored as 2.67499999...) then rounds as written.
    const QString text = QString::number(magnitude, 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype ePos = text.indexOf(u'e');
    QString mantissa = text.left(ePos);
    mantissa.remove(u'.');
    d.digits = mantissa;
    // The mantissa has one digit before its point, hence the added 1: 47.125 is written
    // 4.71250000000000e+01, which gives intDigits 2.
    d.intDigits = text.mid(ePos + 1).toInt() + 1;
    return d;
}

Decimal decimalFromTenths(int tenths)
{
    Decimal d;
    d.negative = tenths < 0;
    // Widened before the sign is turned, since the lowest int has no positive counterpart in an
    // int.
    const std::int64_t magnitude = tenths < 0 ? -std::int64_t(tenths) : std::int64_t(tenths);
    d.digits = QString::number(magnitude);
    // The last digit is the tenth: -318 gives 318 with intDigits 2, and 5 gives intDigits 0, where
    // the leading zero comes from the section's minIntDigits.
    d.intDigits = int(d.digits.size()) - 1;
    return d;
}

// One section of a pattern, parsed.
struct Section {
    QString prefix;
    QString suffix;
    // A section without any digit mark, point or comma prints only its literal text, and the value
    // is left out.
    bool hasNumber = false;
    // Counts the '0' marks before the point; a '#' there asks for no digit.
    int minIntDigits = 0;
    int minFracDigits = 0;
    int maxFracDigits = 0;
    bool thousands = false;
};

// Splits at ';' outside quotes and leaves the quotes in place, because parseSection needs them to
// tell literals from digit marks. The result has at least one section, even for an empty pattern,
// so formatDecimal can read the first without a check.
QStringList splitSections(const QString& pattern)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar ch : pattern) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    sections << current;
    return sections;
}

Section parseSection(const QString& text)
{
    Section s;
    bool afterPoint = false;
    bool pointSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        QString literal;
        if (ch == u'\'' || ch == u'"') {
            const qsizetype end = text.indexOf(ch, i + 1);
            // A quote that is not closed runs to the end of the text.
            const qsizetype stop = end < 0 ? text.size() : end;
            literal = text.mid(i + 1, stop - i - 1);
            // Leaves i on the closing quote; the loop's own step moves past it.
            i = stop;
        } else if (ch == u'0' || ch == u'#') {
            s.hasNumber = true;
            if (afterPoint) {
                ++s.maxFracDigits;
                // The last '0' fixes the minimum, '#' marks before it included: "0.0##" needs one
                // fraction digit and allows three, while "0.0#0" needs all three.
                if (ch == u'0')
                    s.minFracDigits = s.maxFracDigits;
            } else if (ch == u'0') {
                ++s.minIntDigits;
            }
            continue;
        } else if (ch == u'.') {
            s.hasNumber = true;
            if (!pointSeen)
                afterPoint = pointSeen = true;
            continue;
        } else if (ch == u',') {
            s.hasNumber = true;
            if (!afterPoint)
                s.thousands = true;
            continue;
        } else {
            literal = ch;
        }
        // Once a digit mark, point or comma was seen, literals go to the suffix, even when more
        // digit marks follow.
        if (s.hasNumber)
            s.suffix += literal;
        else
            s.prefix += literal;
    }
    return s;
}

// Writes the digits without rounding: those beyond maxFracDigits are simply left out, so d must
// already be rounded to that many places.
QString formatWithSection(const Section& s, Decimal d, bool withMinus, QChar decimalSeparator)
{
    QString result;
    if (withMinus)
        result += u'-';
    result += s.prefix;
    if (s.hasNumber) {
        QString intPart;
        for (int i = 0; i < d.intDigits; ++i)
            intPart += d.digitAt(i);
        while (intPart.size() > 1 && intPart.at(0) == u'0')
            intPart.remove(0, 1);
        // A zero integer part is emptied, and minIntDigits alone decides how many zeros come back:
        // 0.5 gives ".5" under "#.0" and "0.5" under "0.0".
        if (intPart == u"0")
            intPart.clear();
        while (intPart.size() < s.minIntDigits)
            intPart.prepend(u'0');
        // Grouping follows the zero padding, so padded zeros are grouped as well: 5 under "0,000"
        // gives "0,005".
        if (s.thousands) {
            const QChar thousandSeparator = decimalSeparator == u'.' ? QChar(u',') : QChar(u' ');
            // Works from the right, so an insertion does not shift the places still to come:
            // 1234567 gets separators at 4 and then at 1.
            for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3)
                intPart.insert(pos, thousandSeparator);
        }
        QString fraction;
        for (int i = 0; i < s.maxFracDigits; ++i)
            fraction += d.digitAt(d.intDigits + i);
        // Drops zeros only down to the minimum. When nothing remains, the separator is left out
        // too: 2 under "0.#" gives "2".
        while (fraction.size() > s.minFracDigits && fraction.endsWith(u'0'))
            fraction.chop(1);
        result += intPart;
        if (!fraction.isEmpty())
            result += decimalSeparator + fraction;
    }
    result += s.suffix;
    return result;
}

QString formatDecimal(const QString& pattern, Decimal d, QChar decimalSeparator)
{
    const QStringList texts = splitSections(pattern);
    const Section positive = parseSection(texts.at(0));
    // A negative value uses the second section without a minus sign when the
    // pattern has one; otherwise the first section with a minus sign.
    const bool ownNegative = d.negative && texts.size() > 1 && !texts.at(1).isEmpty();
    const Section section = ownNegative ? parseSection(texts.at(1)) : positive;

    // Rounding must come before the zero test: -0.04 under "0.0" turns into zero only here, and
    // then prints as "0.0" without a minus. The section itself is chosen by the sign before
    // rounding.
    d.round(section.maxFracDigits);
    if (d.isZero()) {
        // A value that rounds to zero carries no sign.
        if (texts.size() > 2 && !texts.at(2).isEmpty())
            return formatWithSection(parseSection(texts.at(2)), d, false, decimalSeparator);
        return formatWithSection(positive, d, false, decimalSeparator);
    }
    // The minus goes in front of the whole section, its literal prefix included.
    return formatWithSection(section, d, d.negative && !ownNegative, decimalSeparator);
}

} // namespace

QString FormatFloat(const QString& pattern, double value, QChar decimalSeparator)
{
    if (pattern.isEmpty()) {
        // Without a pattern, up to fifteen significant digits are written, with an exponent for
        // very large or small values. This comes before the tests below, so NaN and infinities
        // appear here as QString::number writes them.
        QString text = QString::number(value, 'g', 15);
        text.replace(u'.', decimalSeparator);
        return text;
    }
    // Must precede the conversion, since decimalFromDouble turns NaN and infinities into zero.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return formatDecimal(pattern, decimalFromDouble(value), decimalSeparator);
}

QString FormatTenths(const QString& pattern, int tenths, QChar decimalSeparator)
{
    if (pattern.isEmpty()) {
        // Stands for an empty pattern: 50 gives "5", 5 gives "0.5" and -318 gives "-31.8". No
        // rounding is needed, as the value has just one fraction digit.
        Section general;
        general.hasNumber = true;
        general.minIntDigits = 1;
        general.maxFracDigits = 1;
        Decimal d = decimalFromTenths(tenths);
        return formatWithSection(general, d, d.negative && !d.isZero(), decimalSeparator);
    }
    return formatDecimal(pattern, decimalFromTenths(tenths), decimalSeparator);
}

QString PadLeft(const QString& text, int width)
{
    // Text longer than width is returned whole, not cut.
    return text.rightJustified(width, u' ');
}

QString PadRight(const QString& text, int width)
{
    return text.leftJustified(width, u' ');
}

QString FormatInt(int value, int width, bool zeroPad)
{
    if (!zeroPad)
        return PadLeft(QString::number(value), width);
    const std::int64_t wide = value;
    QString digits = QString::number(wide < 0 ? -wide : wide);
    // The minus takes one place of the width, and the zeros go between it and the digits: -5 in
    // width 3 gives "-05".
    const int digitWidth = value < 0 ? width - 1 : width;
    digits = digits.rightJustified(digitWidth, u'0');
    return value < 0 ? u'-' + digits : digits;
}

namespace {

// A blank or control character, NUL included: outside quotes each ends an
// item and a run of them is skipped, so the splitter moves past every one;
// the trim takes them off both ends.
bool isBlank(QChar ch)
{
    return ch.unicode() <= 0x20;
}

// Reads a quoted item starting at the opening quote; a doubled quote inside
// stands for one quote. Leaves pos after the closing quote (or at the end when
// the quote is never closed).
QString extractQuoted(const QString& text, qsizetype& pos, QChar quote)
{
    QString item;
    ++pos;
    while (pos < text.size()) {
        const QChar ch = text.at(pos);
        if (ch == quote) {
            // Looks one character ahead, so a quote at the very end of the text can only be the
            // closing one.
            if (pos + 1 < text.size() && text.at(pos + 1) == quote) {
                item += quote;
                pos += 2;
                continue;
            }
            ++pos;
            return item;
        }
        item += ch;
        ++pos;
    }
    return item;
}

} // namespace

QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote, bool strictDelimiter)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    auto skipBlanks = [&] {
        if (!strictDelimiter)
            while (pos < n && isBlank(text.at(pos)))
                ++pos;
    };
    skipBlanks();
    while (pos < n) {
        const qsizetype itemStart = pos;
        QString item;
        // A quote opens a quoted item only as the item's first character. Text right behind a
        // closing quote starts a new item: "a"b gives a and b.
        if (text.at(pos) == quote) {
            item = extractQuoted(text, pos, quote);
        } else {
            // Stops without consuming the delimiter. At a delimiter the item is therefore empty,
            // which is how "a,,b" yields an empty middle item.
            while (pos < n && text.at(pos) != delimiter && (strictDelimiter || !isBlank(text.at(pos))))
                ++pos;
            item = text.mid(itemStart, pos - itemStart);
        }
        items << item;
        skipBlanks();
        if (pos < n && text.at(pos) == delimiter) {
            // A delimiter as the last character has one more, empty item after it, which the loop
            // would not reach: "a," gives a and an empty item.
            if (pos + 1 == n)
                items << QString();
            ++pos;
            skipBlanks();
        }
        // Every item moves on by one character at least: no character can
        // hold the splitter in place.
        if (pos == itemStart)
            ++pos;
    }
    return items;
}

QStringList SplitCommaText(const QString& text)
{
    return SplitDelimitedText(text, u',', u'"', false);
}

QString JoinCommaText(const QStringList& items)
{
    // An empty text would read back as no items at all, so a single empty item is written as a
    // pair of quotes. With two or more items the commas already mark the empty ones.
    if (items.size() == 1 && items.at(0).isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    for (const QString& item : items) {
        bool needsQuotes = false;
        for (QChar ch : item) {
            // These are the characters at which SplitCommaText would end an item or treat it as
            // quoted.
            if (ch.unicode() <= 0x20 || ch == u'"' || ch == u',') {
                needsQuotes = true;
                break;
            }
        }
        if (needsQuotes) {
            QString quoted = item;
            // Inner quotes are doubled before the outer ones are added, so that the outer pair
            // stays single.
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts << u'"' + quoted + u'"';
        } else {
            parts << item;
        }
    }
    return parts.join(u',');
}

// Copies the leading number into a text with '.' as separator, so that the C locale can read it
// whatever the user's settings are. Exponents are not taken: "1e5" gives 1.
std::optional<double> UnitTextToFloat(const QString& text, QChar decimalSeparator)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && text.at(pos).isSpace())
        ++pos;
    QString number;
    if (pos < n && (text.at(pos) == u'-' || text.at(pos) == u'+'))
        number += text.at(pos++);
    bool anyDigit = false;
    while (pos < n && text.at(pos) >= u'0' && text.at(pos) <= u'9') {
        number += text.at(pos++);
        anyDigit = true;
    }
    // The separator counts only with a digit behind it: "5." gives 5, and ".5" is accepted without
    // a leading digit.
    if (pos < n && text.at(pos) == decimalSeparator) {
        qsizetype fracPos = pos + 1;
        QString fraction;
        while (fracPos < n && text.at(fracPos) >= u'0' && text.at(fracPos) <= u'9')
            fraction += text.at(fracPos++);
        if (!fraction.isEmpty()) {
            number += u'.' + fraction;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Unlike UnitTextToFloat, the whole trimmed text must be a number, so a unit behind it is refused,
// while an exponent is allowed.
std::optional<double> TypedNumber(const QString& text, QChar decimalSeparator)
{
    QString plain = text.trimmed();
    if (plain.isEmpty())
        return std::nullopt;
    if (decimalSeparator != u'.') {
        // Tested before the replacement, after which a typed '.' could no longer be told from the
        // separator.
        if (plain.contains(u'.'))
            return std::nullopt;
        plain.replace(decimalSeparator, u'.');
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString TrimControls(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    // Stops at b, so a text of nothing but blanks ends with b equal to e and gives an empty
    // result.
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// Takes one part of a file name, not a path, since slashes are replaced too. The length stays the
// same, different names can give the same result ("a:b" and "a?b"), and an empty name stays empty.
QString SafeFileName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString result = name;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar ch = result.at(i);
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || forbidden.contains(ch))
            result[i] = u'_';
    }
    if (result.startsWith(u'.'))
        result[0] = u'_';
    return result;
}

} // namespace TextFormat
