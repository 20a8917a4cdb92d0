/*
 * Converts between texts and Windows-1251 bytes through a pair of tables that are built together
 * on first use and then only read. Bytes from 0x80 on are looked up in one table and characters in
 * the other, which is filled from the first, so encoding and decoding agree. File contents are
 * first sorted by their opening bytes: a UTF-8 or UTF-16LE mark chooses that decoding, and what
 * has neither ends in the Windows-1251 path, after a UTF-8 check in decodeUtf8File().
 */
#include "platform/AnsiCodec.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// Windows-1251 as two tables built once from Qt's converter, so that every
// conversion is a plain table look-up and unmappable characters become '?'.
struct Tables {
    // False when Qt has no such converter: each byte then stands for the character of the same
    // number, as in Latin-1.
    bool ok = false;
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;
};

const Tables& tables()
{
    static const Tables t = [] {
        Tables r;
        QStringDecoder dec("windows-1251", QStringDecoder::Flag::Stateless);
        r.ok = dec.isValid();
        for (int b = 0; b < 256; ++b) {
            char16_t u = static_cast<char16_t>(b);
            if (r.ok && b >= 0x80) {
                const char byte = static_cast<char>(b);
                const QString s = dec(QByteArrayView(&byte, 1));
                u = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
            }
            r.toUnicode[static_cast<std::size_t>(b)] = u;
            // The replacement character stays out of the reverse table so that encodeChar()
            // answers '?' for it, and a character that two bytes share keeps the lower byte.
            if (u != 0xFFFD && !r.fromUnicode.contains(u))
                r.fromUnicode.insert(u, static_cast<char>(b));
        }
        return r;
    }();
    return t;
}

QString decodeAnsi(const char* data, qsizetype size)
{
    const Tables& t = tables();
    // The bytes below 0x80 are their own characters: all are widened at once,
    // then only the runs of eight bytes that hold a byte from 0x80 on (rare
    // in the files, most of which are ASCII) are looked up in the table.
    QString out = QString::fromLatin1(data, size);
    char16_t* const dst = reinterpret_cast<char16_t*>(out.data());
    const auto* const src = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, src + i, sizeof eight);
        // Tests the top bit of eight bytes at once, so byte order does not matter. Of 11 bytes,
        // one block goes through here and the last three through the loop below.
        if (eight & 0x8080808080808080u)
            for (qsizetype k = i; k < i + 8; ++k)
                dst[k] = t.toUnicode[src[k]];
    }
    for (; i < size; ++i)
        dst[i] = t.toUnicode[src[i]];
    return out;
}

} // namespace

namespace AnsiCodec {

bool available()
{
    return tables().ok;
}

QString decode(const QByteArray& bytes)
{
    return decodeAnsi(bytes.constData(), bytes.size());
}

char encodeChar(char16_t u)
{
    if (u < 0x80)
        return static_cast<char>(u);
    const Tables& t = tables();
    const auto it = t.fromUnicode.constFind(u);
    return it == t.fromUnicode.constEnd() ? '?' : it.value();
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(encodeChar(c.unicode()));
    return out;
}

QString decodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // An odd last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString out;
        out.resize(units);
        for (qsizetype i = 0; i < units; ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[3 + 2 * i]);
            // The low byte comes first: 10 04 gives 0x0410.
            out[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        return out;
    }
    return decodeAnsi(bytes.constData(), bytes.size());
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() has to be asked after it.
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

QString decodeUtf8File(const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF")
                     || (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
                         && static_cast<unsigned char>(bytes[1]) == 0xFE);
    if (!bom && isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decodeFile(bytes);
}

QByteArray encodeUtf8Bom(const QString& text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray encodeUtf16LeBom(const QString& text)
{
    QByteArray out;
    out.reserve(2 + 2 * text.size());
    out.append('\xFF');
    out.append('\xFE');
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

} // namespace AnsiCodec
