/*
 * Turns a sweep's largest level into a protocol line when it crosses the threshold. WindowMaximum
 * yields tenths of a dB, and Check compares them with the threshold and the caller's flag; on a
 * change it has ProtocolLine build the text, encodes it and passes it to the writer. The flag is
 * the only state and belongs to the caller, who must pass the same variable to each check.
 */
#include "displays/GraphThreshold.h"

#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace GraphThreshold {

namespace {

// Letters, quotes and spaces are skipped, so "dd.MM.yyyy" gives '.' and "h:mm AP" gives ':'.
QChar firstSeparator(const QString& format, QChar fallback)
{
    for (QChar c : format)
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    return fallback;
}

QString two(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

} // namespace

int WindowMaximum(const SpectrumModel& m, int from, int to, int attDb)
{
    from = std::max(from, Spectrum::kFreqIndexMin);
    to = std::min(to, Spectrum::kFreqIndexMax);
    int best = std::numeric_limits<int>::min();
    for (int f = from; f <= to; ++f)
        best = std::max(best, m.FSpectrum[static_cast<std::size_t>(f - Spectrum::kFreqIndexMin)]);
    // An empty window keeps the int minimum, which must not be shifted by the attenuation.
    if (best == std::numeric_limits<int>::min())
        return best;
    // attDb is in whole dB: a level of 563 with 10 dB gives 663, that is 66.3 dB.
    return best + 10 * attDb;
}

QChar SystemDateSeparator()
{
    return firstSeparator(QLocale().dateFormat(QLocale::ShortFormat), u'/');
}

QChar SystemTimeSeparator()
{
    return firstSeparator(QLocale().timeFormat(QLocale::ShortFormat), u':');
}

QString ProtocolLine(bool below, int maxTenths, const QDateTime& when, const LineFormat& f)
{
    const QDate d = when.date();
    const QTime t = when.time();
    QString unit;
    switch (f.levelUnit) {
    case 0: unit = TxtDBuV; break;
    case 1: unit = TxtDBmV; break;
    case 2: unit = TxtDBm; break;
    default: break;
    }
    QString line = two(d.day()) + f.dateSeparator + two(d.month()) + f.dateSeparator
                   + QString::number(d.year()).rightJustified(4, u'0') + u' ' + two(t.hour())
                   + f.timeSeparator + two(t.minute()) + f.timeSeparator + two(t.second()) + u' ';
    line += below ? QStringLiteral("Максимальное значение (ниже порога): ")
                  : QStringLiteral("Максимальное значение (выше порога): ");
    // General number format: 56.3, 60.
    line += TextFormat::FormatTenths(QString(), maxTenths, f.decimalSeparator);
    line += u' ' + unit + QStringLiteral("\r\n");
    return line;
}

bool Check(int maxTenths, int thresholdDb, bool& below, const QDateTime& now, const LineFormat& f,
           const ProtocolWriter& write)
{
    // Computed in 64 bits so a large threshold cannot overflow; 60 dB becomes 600, so 599 is below
    // and 601 above.
    const long long limit = 10LL * thresholdDb;
    bool lineBelow;
    if (maxTenths < limit && !below)
        lineBelow = true;
    else if (maxTenths > limit && below)
        lineBelow = false;
    else
        return false;
    // Set before the writer runs, so the flag stays changed even when the writer throws.
    below = lineBelow;
    if (write)
        write(AnsiCodec::encode(ProtocolLine(lineBelow, maxTenths, now, f)));
    return true;
}

ProtocolWriter AppendToFile(const QString& fileName)
{
    // The name is captured by value, as the writer outlives this call; flush brings buffered write
    // errors out here.
    return [fileName](const QByteArray& bytes) {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
            || file.write(bytes) != bytes.size() || !file.flush())
            throw std::runtime_error(
                TranslateText("It was not possible to write down the data").toStdString());
    };
}

} // namespace GraphThreshold
