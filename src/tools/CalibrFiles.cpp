/*
 * Turns calibration curves into the bytes of a text or CSV table, and the bytes of a text table
 * back into curves. Both builders walk the points of curve 0, so that curve alone decides how many
 * rows are written and which frequencies they carry. Loading goes from raw bytes through decoding,
 * line splitting and number parsing, and the first bad line discards the rows gathered before it.
 * Failures travel as text in the result or return value; nothing here opens a message or keeps
 * state between calls.
 */
#include "tools/CalibrFiles.h"

#include "displays/SpectrumExport.h"

#include "platform/AnsiCodec.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace CalibrFiles {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Levels beyond this (dB) are no corrections; they would overflow the curve.
constexpr double kLevelBound = 1e6;

QString badFormat()
{
    return TranslateText(" Bad format!");
}

// Cuts the fraction instead of rounding: 863.9 is written as "863", so a saved table does not
// bring fractional frequencies back.
QString mhzText(double mhz)
{
    return QString::number(std::trunc(mhz), 'f', 0);
}

// The level of row i of a curve, empty past its end.
QString levelAt(const CalibrCurve& c, std::size_t i, QChar sep)
{
    return i < c.size() ? FormatLevel(c[i].centiDb, sep) : QString();
}

// The lines of a text as the class library's string list splits them: CR
// LF, CR or LF end a line; a break at the very end adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    // Tells whether the current line has a character yet. It keeps "a\r\n" at one line, while
    // "a\r\n\r\nb" still gives three, the middle one empty.
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == u'\r' || ch == u'\n') {
            lines << current;
            current.clear();
            open = false;
            // The LF of a CR LF pair must be skipped here, or it would end a second, empty line.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            continue;
        }
        current += ch;
        open = true;
    }
    if (open)
        lines << current;
    return lines;
}

// Reads with '.' as decimal point whatever the system's settings are. Infinity and NaN parse as
// valid doubles, so they are refused separately.
std::optional<double> number(const QString& field)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(field, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QString FormatLevel(int centiDb, QChar separator)
{
    // The sign is handled apart from the digits because integer division loses it: -5 / 100 is 0,
    // yet the result must be "-0.05". Widening before llabs also keeps the smallest int
    // representable.
    const long long magnitude = std::llabs(static_cast<long long>(centiDb));
    QString text = QString::number(magnitude / 100) + separator
                   + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QChar(u'0'));
    if (centiDb < 0)
        text.prepend(u'-');
    return text;
}

QByteArray BuildText(const CalibrTables& t, const CalibrFileContext& c)
{
    const QChar sep = c.decimalSeparator;
    QString text;
    text += c.title + kCrLf;
    text += TranslateText("The table of calibration from") + u' '
            + SpectrumExport::FormatDateTime(c.now, c.timeSeparator) + kCrLf;
    text += kCrLf;
    text += TranslateText("TCalibrFrm::MSG4") + kCrLf;
    const CalibrCurve& c0 = t.curves[0];
    text.reserve(text.size() + static_cast<qsizetype>(c0.size()) * 32);
    for (std::size_t i = 0; i < c0.size(); ++i)
        text += mhzText(c0[i].mhz) + QStringLiteral("\t\t") + levelAt(c0, i, sep) + QStringLiteral("\t\t\t")
                + levelAt(t.curves[1], i, sep) + QStringLiteral("\t\t\t") + levelAt(t.curves[2], i, sep) + kCrLf;
    return AnsiCodec::encode(text);
}

QByteArray BuildCsv(const CalibrTables& t, const CalibrFileContext& c)
{
    const QChar sep = c.decimalSeparator;
    // The quotes hold a level together for a reader that also splits at ',' when that is the
    // decimal separator. A missing level becomes an empty pair of quotes.
    const auto quoted = [](const QString& s) { return u'"' + s + u'"'; };
    QString text;
    text += c.title + kCrLf;
    text += TranslateText("TCalibrFrm::MSG1") + SpectrumExport::FormatDateTime(c.now, c.timeSeparator) + kCrLf;
    text += kCrLf;
    text += TranslateText("TCalibrFrm::MSG2") + kCrLf;
    const CalibrCurve& c0 = t.curves[0];
    text.reserve(text.size() + static_cast<qsizetype>(c0.size()) * 32);
    for (std::size_t i = 0; i < c0.size(); ++i)
        text += mhzText(c0[i].mhz) + u';' + quoted(levelAt(c0, i, sep)) + u';'
                + quoted(levelAt(t.curves[1], i, sep)) + u';' + quoted(levelAt(t.curves[2], i, sep)) + kCrLf;
    return AnsiCodec::encode(text);
}

QString WriteTable(const QString& fileName, const QByteArray& bytes)
{
    return SpectrumExport::WriteWholeFile(fileName, bytes);
}

CalibrLoadResult ParseTable(const QByteArray& bytes)
{
    CalibrLoadResult r;
    // LoadTable reads one byte more than the limit, so a file that is too large arrives with
    // kMaxFileBytes + 1 bytes and is refused before any decoding.
    if (bytes.size() > kMaxFileBytes) {
        r.reason = badFormat();
        return r;
    }
    QStringList lines = splitLines(AnsiCodec::decodeFile(bytes));
    // Four heading lines at least, the first naming the program; no more
    // rows and no longer lines than a table can have.
    const auto tooLong = [](const QString& line) { return line.size() > kMaxLineChars; };
    // The count is tested first because it guards lines.at(0). Exactly four lines pass and give a
    // successful load with empty curves.
    if (lines.size() < 4 || !lines.at(0).contains(ApplicationTitleSource) || lines.size() - 4 > kMaxRows
        || std::any_of(lines.cbegin(), lines.cend(), tooLong)) {
        r.reason = badFormat();
        return r;
    }
    lines.erase(lines.begin(), lines.begin() + 4);
    for (const QString& line : std::as_const(lines)) {
        QString s = line;
        // Either decimal separator.
        s.replace(u',', u'.');
        const QStringList fields = TextFormat::SplitDelimitedText(s, u'\t');
        if (fields.size() < 4) {
            r.reason = badFormat();
            r.tables.clear();
            return r;
        }
        // The row is collected here and stored after all four numbers pass, which keeps the three
        // curves equally long. Fields after the fourth are ignored.
        std::array<double, 4> v{};
        for (int i = 0; i < 4; ++i) {
            const std::optional<double> n = number(fields.at(i));
            // The bound applies to the levels, not to the frequency in field 0. A level of 1e6 dB
            // becomes 1e8 hundredths, which still fits an int.
            if (!n || (i > 0 && std::fabs(*n) > kLevelBound)) {
                r.reason = badFormat();
                r.tables.clear();
                return r;
            }
            v[static_cast<std::size_t>(i)] = *n;
        }
        // The three points share the row's frequency. Rounding matters: 1.15 * 100 is slightly
        // below 115 in binary, and plain truncation would store 114.
        for (std::size_t k = 0; k < 3; ++k)
            r.tables.curves[k].push_back(
                CalibrPoint{v[0], static_cast<int>(std::llround(v[k + 1] * 100))});
    }
    r.ok = true;
    return r;
}

CalibrLoadResult LoadTable(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        CalibrLoadResult r;
        r.reason = file.errorString();
        return r;
    }
    // A file larger than any table is not read whole.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // A read that breaks off can still return some bytes, which might parse as a shorter table, so
    // the error is checked before parsing.
    if (file.error() != QFileDevice::NoError) {
        CalibrLoadResult r;
        r.reason = file.errorString();
        return r;
    }
    return ParseTable(bytes);
}

QString LoadedCaption(const QString& fileName)
{
    return TranslateText("Calibration characteristic -") + u' ' + QFileInfo(fileName).fileName();
}

QString LoadFailureMessage(const QString& fileName, const QString& reason)
{
    return TranslateText("It was not possible to open the file:") + u'\n' + fileName + QStringLiteral("\n\n")
           + TranslateText("Reason:") + u'\n' + reason;
}

} // namespace CalibrFiles
