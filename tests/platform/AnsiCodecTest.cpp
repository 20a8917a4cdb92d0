/*
 * Pins the conversion between Windows-1251 bytes and QString in both directions. Short texts are
 * compared with known byte values, file decoding is tried with and without a byte order mark, and
 * a sweep over the upper 128 byte values checks that the place in a text makes no difference.
 */
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

TEST(AnsiCodec, ConverterIsAvailable)
{
    ASSERT_TRUE(AnsiCodec::available())
        << "Qt has no Windows-1251 converter: every exchanged file would be misread";
}

TEST(AnsiCodec, CyrillicRoundTripsByteForByte)
{
    const QByteArray bytes("\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8 \xB5 \xB9", 13);
    const QString text = AnsiCodec::decode(bytes);
    EXPECT_EQ(text, QString::fromUtf8("Привет Ёё µ №"));
    EXPECT_EQ(AnsiCodec::encode(text), bytes);
}

TEST(AnsiCodec, UnmappableCharactersBecomeQuestionMarks)
{
    // The euro sign has a byte of its own, 0x88, while the Chinese character has none. The literal
    // is split because \x88b would be read as one escape.
    EXPECT_EQ(AnsiCodec::encode(QString::fromUtf8("a\u4e2d€b")), QByteArray("a?\x88" "b"));
}

TEST(AnsiCodec, FileDecodingHonoursByteOrderMarks)
{
    EXPECT_EQ(AnsiCodec::decodeFile(QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Ж=ж").toUtf8()),
              QString::fromUtf8("Ж=ж"));
    EXPECT_EQ(AnsiCodec::decodeFile(AnsiCodec::encodeUtf16LeBom(QString::fromUtf8("Ж1"))),
              QString::fromUtf8("Ж1"));
    // With no mark the bytes are taken as Windows-1251.
    EXPECT_EQ(AnsiCodec::decodeFile(QByteArray("\xC6")), QString::fromUtf8("Ж"));
    const QByteArray u16 = AnsiCodec::encodeUtf16LeBom(QStringLiteral("A"));
    // The length is given because the last byte is zero.
    EXPECT_EQ(u16, QByteArray("\xFF\xFE" "A\0", 4));
}

// A byte decodes alike wherever it stands in a longer text (in a run of
// eight or in the rest after the last run), and the ASCII around it stays.
TEST(AnsiCodec, EveryByteDecodesAlikeAtEveryPlace)
{
    const QByteArray ascii("abcdefghijklmnopqrs");
    for (int b = 0x80; b < 0x100; ++b) {
        const QString alone = AnsiCodec::decode(QByteArray(1, char(b)));
        ASSERT_EQ(alone.size(), 1);
        // With 19 letters, places 0 to 15 fill two runs of eight and 16 to 18 are the rest.
        for (qsizetype at = 0; at < ascii.size(); ++at) {
            QByteArray bytes = ascii;
            bytes[at] = char(b);
            QString expected = QString::fromLatin1(ascii);
            expected[at] = alone.at(0);
            ASSERT_EQ(AnsiCodec::decode(bytes), expected) << "byte " << b << " at " << at;
        }
    }
    EXPECT_EQ(AnsiCodec::decode(QByteArray(1, '\xC6')), QString::fromUtf8("Ж"));
    EXPECT_EQ(AnsiCodec::encodeChar(u'Ж'), '\xC6');
    EXPECT_EQ(AnsiCodec::encodeChar(u'A'), 'A');
    EXPECT_EQ(AnsiCodec::encodeChar(u'\u4e2d'), '?');
}
