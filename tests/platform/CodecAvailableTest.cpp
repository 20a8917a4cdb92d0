/*
 * Checks that Qt itself can decode Windows-1251, without going through any codec class of the
 * program.
 */
#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(Codec, Windows1251IsAvailable)
{
    QStringDecoder dec("windows-1251");
    ASSERT_TRUE(dec.isValid()) << "Qt has no Windows-1251 converter (built without ICU?)";
    const QByteArray bytes("\xcf\xf0\xe8\xe2\xe5\xf2", 6);
    EXPECT_EQ(QString(dec(bytes)), QString::fromUtf8("Привет"));
}
