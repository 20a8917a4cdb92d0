/*
 * Builds one timestamped log line and writes it to a stream. WriteLogLine supplies the current
 * time and the separators of the default locale, while LogLineBytes depends on its arguments alone
 * for time and separators.
 */
#include "device/LogLine.h"

#include "device/DeviceErrors.h"
#include "platform/AnsiCodec.h"

#include <QIODevice>
#include <QLocale>

namespace {

// The first separator of a date or time format of the system.
QChar separatorOf(const QString& format, QChar fallback)
{
    for (QChar c : format) {
        // Letters, quotes and spaces are skipped, so "dd.MM.yyyy" yields the dot.
        if (!c.isLetter() && c != u'\'' && !c.isSpace())
            return c;
    }
    return fallback;
}

QString digits(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

QByteArray LogLineBytes(const QDateTime& when, const QString& text, QChar dateSeparator, QChar timeSeparator)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The time separator also follows the seconds and the milliseconds, as in "09:05:02:045:
    // text".
    const QString line = digits(d.day(), 2) + dateSeparator + digits(d.month(), 2) + dateSeparator +
                         digits(d.year(), 4) + u' ' + digits(t.hour(), 2) + timeSeparator + digits(t.minute(), 2) +
                         timeSeparator + digits(t.second(), 2) + timeSeparator + digits(t.msec(), 3) +
                         timeSeparator + u' ' + text + QStringLiteral("\r\n");
    return AnsiCodec::encode(line);
}

void WriteLogLine(QIODevice* stream, const QString& text)
{
    if (!stream)
        return;
    const QLocale locale;
    const QByteArray bytes = LogLineBytes(QDateTime::currentDateTime(), text,
                                          separatorOf(locale.dateFormat(QLocale::ShortFormat), u'/'),
                                          separatorOf(locale.timeFormat(QLocale::ShortFormat), u':'));
    // A short write counts as a failure just like -1, so callers must expect the exception; a null
    // stream is ignored silently.
    if (stream->write(bytes) != bytes.size())
        throw EInOutError(stream->errorString());
}
