/*
 * Steps through dataset rows by way of optional closures, finds objects, bands and pages by name,
 * and formats numbers with a printf-like pattern. The searches go depth first in stored order and
 * return pointers into the template's own vectors, so a pointer is good only until the vector
 * holding it changes. Rows are read as first(), then value() and next() until eof().
 */
#include "platform/report/ReportTemplate.h"

#include <QRegularExpression>

#include <cmath>

namespace rpt {

void DataSet::first()
{
    // The counter is reset before the closure runs, so onFirst already sees row 0.
    recNo = 0;
    if (onFirst)
        onFirst();
}

void DataSet::next()
{
    ++recNo;
    if (onNext)
        onNext();
}

bool DataSet::eof() const
{
    // recNo counts from 0: with a count of 3 and no closure, rows 0 to 2 are read and recNo 3 ends
    // the loop.
    return onEof ? onEof() : recNo >= count;
}

QVariant DataSet::value(const QString& field) const
{
    return onValue ? onValue(field) : QVariant();
}

namespace {

template <typename Container>
Object* findObjectIn(Container& bands, const QString& name)
{
    for (Band& b : bands) {
        if (Object* o = b.find(name))
            return o;
    }
    return nullptr;
}

template <typename Container>
Band* findBandIn(Container& bands, const QString& name)
{
    for (Band& b : bands) {
        if (Band* found = b.findBand(name))
            return found;
    }
    return nullptr;
}

} // namespace

Object* Band::find(const QString& objectName)
{
    // The band's own objects win over those of nested bands; among equal names the first found is
    // returned.
    for (Object& o : objects) {
        if (o.name == objectName)
            return &o;
    }
    return findObjectIn(bands, objectName);
}

Band* Band::findBand(const QString& bandName)
{
    if (name == bandName)
        return this;
    return findBandIn(bands, bandName);
}

double Page::columnStep() const
{
    if (columns <= 1)
        return printWidth();
    // With 190 mm between the margins, two columns and no columnWidth, the step is 95 mm.
    return columnWidth > 0 ? columnWidth : printWidth() / columns;
}

Band* Page::findBand(const QString& bandName)
{
    return findBandIn(bands, bandName);
}

Object* Report::find(const QString& objectName)
{
    for (Page& p : pages) {
        if (Object* o = findObjectIn(p.bands, objectName))
            return o;
    }
    return nullptr;
}

Band* Report::findBand(const QString& bandName)
{
    for (Page& p : pages) {
        if (Band* b = p.findBand(bandName))
            return b;
    }
    return nullptr;
}

Page* Report::findPage(const QString& pageName)
{
    for (Page& p : pages) {
        if (p.name == pageName)
            return &p;
    }
    return nullptr;
}

QString FormatValue(const QVariant& value, const QString& format, QChar decimalSeparator)
{
    const auto plain = [&] {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3.
            QString t = QString::number(value.toDouble(), 'g', 15);
            return decimalSeparator == u'.' ? t : t.replace(u'.', decimalSeparator);
        }
        return value.toString();
    };
    const int type = value.typeId();
    const bool numeric = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong
                         || type == QMetaType::ULongLong || type == QMetaType::Double
                         || type == QMetaType::Float || type == QMetaType::Short || type == QMetaType::UShort;
    if (format.isEmpty() || !numeric)
        return plain();
    // "%08.3f" is captured as zero flag, width 8, precision 3 and f.
    static const QRegularExpression conversion(QStringLiteral("^%(-?)(0?)(\\d{0,2})(?:\\.(\\d{1,2}))?([diufeEgGs])$"));
    const QRegularExpressionMatch m = conversion.match(format.trimmed());
    if (!m.hasMatch())
        return plain();
    const QChar conv = m.captured(5).at(0);
    if (conv == u's')
        return plain();
    const bool leftJustify = !m.captured(1).isEmpty();
    const bool zeroPad = !m.captured(2).isEmpty() && !leftJustify;
    const int width = m.captured(3).toInt();
    const bool hasPrecision = !m.captured(4).isEmpty();
    const int precision = hasPrecision ? m.captured(4).toInt() : 6;
    const double d = value.toDouble();
    // Infinity and NaN leave here because llround has no defined result for them.
    if (!std::isfinite(d))
        return plain();
    QString out;
    if (conv == u'd' || conv == u'i' || conv == u'u')
        out = QString::number(std::llround(d));
    else if (conv == u'f')
        out = QString::number(d, 'f', precision);
    else if (conv == u'e' || conv == u'E')
        out = QString::number(d, conv.toLatin1(), precision);
    else
        out = QString::number(d, conv == u'G' ? 'G' : 'g', precision == 0 ? 1 : precision);
    if (decimalSeparator != u'.')
        out.replace(u'.', decimalSeparator);
    if (out.size() < width) {
        const qsizetype pad = width - out.size();
        if (leftJustify)
            out += QString(pad, u' ');
        else if (zeroPad) {
            // Zeros go behind the sign: -3.5 through "%08.2f" is "-3.50", then "-0003.50".
            const qsizetype at = out.startsWith(u'-') ? 1 : 0;
            out.insert(at, QString(pad, u'0'));
        } else
            out.prepend(QString(pad, u' '));
    }
    return out;
}

} // namespace rpt
