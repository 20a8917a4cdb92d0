#pragma once
// Reads back the document information of a PDF file for tests, as a viewer
// finds it: the last trailer's /Info reference, the object's last
// definition in the file, and its strings (literal or hexadecimal, in
// UTF-16 with a byte order mark or in single bytes).
#include <QByteArray>
#include <QMap>
#include <QString>

#include <stdexcept>

namespace testsupport {

inline QString PdfString(const QByteArray& raw)
{
    if (raw.size() >= 2 && uchar(raw[0]) == 0xFE && uchar(raw[1]) == 0xFF) {
        QString text;
        for (qsizetype i = 2; i + 1 < raw.size(); i += 2)
            text += QChar(char16_t(uchar(raw[i]) << 8 | uchar(raw[i + 1])));
        return text;
    }
    return QString::fromLatin1(raw);
}

// The entries of the document information that hold strings, by key
// ("Title", "Author", ...).
inline QMap<QString, QString> ReadPdfInfo(const QByteArray& pdf)
{
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (trailer < 0)
        throw std::runtime_error("no trailer");
    const qsizetype infoAt = pdf.indexOf("/Info", trailer);
    if (infoAt < 0)
        throw std::runtime_error("no /Info in the trailer");
    qsizetype i = infoAt + 5;
    while (i < pdf.size() && pdf[i] == ' ')
        ++i;
    QByteArray number;
    while (i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '9')
        number += pdf[i++];
    const qsizetype object = pdf.lastIndexOf("\n" + number + " 0 obj");
    if (number.isEmpty() || object < 0)
        throw std::runtime_error("no information object");
    const qsizetype end = pdf.indexOf("endobj", object);
    const QByteArray body = pdf.mid(object, end - object);
    QMap<QString, QString> info;
    for (qsizetype k = body.indexOf('/'); k >= 0 && k < body.size(); k = body.indexOf('/', k + 1)) {
        qsizetype j = k + 1;
        QByteArray key;
        while (j < body.size() && ((body[j] >= 'A' && body[j] <= 'Z') || (body[j] >= 'a' && body[j] <= 'z')))
            key += body[j++];
        while (j < body.size() && body[j] == ' ')
            ++j;
        if (j >= body.size())
            break;
        QByteArray raw;
        if (body[j] == '(') {
            int depth = 1;
            for (++j; j < body.size() && depth > 0; ++j) {
                const char c = body[j];
                if (c == '\\' && j + 1 < body.size()) {
                    const char e = body[++j];
                    raw += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                    continue;
                }
                if (c == '(')
                    ++depth;
                if (c == ')' && --depth == 0)
                    break;
                raw += c;
            }
        } else if (body[j] == '<' && j + 1 < body.size() && body[j + 1] != '<') {
            const qsizetype close = body.indexOf('>', j);
            raw = QByteArray::fromHex(body.mid(j + 1, close - j - 1));
            j = close;
        } else {
            continue;
        }
        info.insert(QString::fromLatin1(key), PdfString(raw));
        k = j;
    }
    return info;
}

} // namespace testsupport
