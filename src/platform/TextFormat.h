#pragma once
// Number and text helpers shared by the whole program. Every formatter takes
// the decimal separator as an argument: UI texts pass the system's
// (QLocale().decimalPoint()), data files the one their format names.
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace TextFormat {

// The decimal separator of texts the user reads (the system's), '.' when the
// system names none.
QChar SystemDecimalSeparator();

// a * b / c computed in 64 bits, rounded half away from zero. c == 0 gives -1
// (like the Windows function).
int MulDiv(int a, int b, int c);

// The decimal integer of a text, as QStringView::toInt(ok, 10) reads it (the
// same value and the same refusals); a text of plain digits, with or
// without a minus sign, is read from its digits without the locale's
// general conversion. The files hold thousands of such numbers.
int ToInt(QStringView text, bool* ok);

// Formats like the VCL FormatFloat for the patterns this program uses:
// "0", "00", "0.0", "0.00", "0.000", "#0.0", "#,##0.0" style patterns with
// literal text before or after them (e.g. "0.000 MHz"; quoted literals too).
// Rounds half away from zero; a negative value keeps its minus sign.
QString FormatFloat(const QString& pattern, double value, QChar decimalSeparator);
// The same for a value given as an integer count of tenths (levels in 0.1 dB):
// exact, never through a binary fraction ("-31.8", not "-31.799999").
QString FormatTenths(const QString& pattern, int tenths, QChar decimalSeparator);

// Padding like the VCL Format for "%7s" / "%-7s" / "%3d" / "%03d".
QString PadLeft(const QString& text, int width);
QString PadRight(const QString& text, int width);
QString FormatInt(int value, int width, bool zeroPad = false);

// The VCL's CommaText: items separated by commas, blanks or control
// characters; an item in double quotes may hold commas and blanks, "" inside
// quotes is one quote.
QStringList SplitCommaText(const QString& text);
QString JoinCommaText(const QStringList& items);
// The VCL's DelimitedText with a given delimiter and quote character; blanks
// and control characters (NUL too) also separate items unless strictDelimiter
// is set. Every character moves the splitter on: the items of a text of n
// characters are at most n + 1.
QStringList SplitDelimitedText(const QString& text, QChar delimiter, QChar quote = u'"',
                               bool strictDelimiter = false);

// Parses the leading number of a text such as "47.125 MHz" or "-3,5dB" with the
// given decimal separator. Blanks before the number are skipped. Returns
// nothing when the text does not start with a number.
std::optional<double> UnitTextToFloat(const QString& text, QChar decimalSeparator);

// A number typed with the given decimal separator, blanks around it allowed:
// nothing for an empty text, one that is no number, an infinity or NaN; with
// another separator than '.', a '.' makes it no number.
std::optional<double> TypedNumber(const QString& text, QChar decimalSeparator);

// The VCL's Trim: blanks and control characters (NUL too, every code up to
// the space) off both ends; what lies between them stays as it is.
QString TrimControls(const QString& text);

// A name that becomes part of a file name: \ / : * ? " < > |, control
// characters and a leading dot are replaced with "_".
QString SafeFileName(const QString& name);

} // namespace TextFormat
