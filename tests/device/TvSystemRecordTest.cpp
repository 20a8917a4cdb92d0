/*
 * Checks the byte images of a TV channel and a TV system header, and the order in which channels
 * are sorted. A record is filled, written to bytes and compared with fixed offsets, then read back
 * and compared with the original, so an error in either direction shows. The names get extra cases
 * for cutting, zero filling and encoding. No device is involved.
 */
#include "device/TvSystemRecord.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(TvSystemRecord, ChannelByteImage)
{
    TSysChannel c;
    c.Freq = 0x1234;
    c.Band = 0xA0;
    c.Reserved = 0x5A;
    c.setNameText(QStringLiteral("S123"));
    std::uint8_t b[TSysChannel::kSize] = {};
    c.writeTo(b);
    // Freq is stored low byte first, so 0x1234 gives 34 12.
    const std::uint8_t expected[] = {0x34, 0x12, 0xA0, 0x5A, 'S', '1', '2', '3'};
    EXPECT_TRUE(std::equal(b, b + 8, expected));
    EXPECT_EQ(TSysChannel::readFrom(b), c);
    // Four characters have no terminator and read back whole.
    EXPECT_EQ(TSysChannel::readFrom(b).nameText(), QStringLiteral("S123"));
    // A longer name is cut to four bytes; a shorter one is zero-filled.
    c.setNameText(QStringLiteral("ABCDEF"));
    EXPECT_EQ(c.nameText(), QStringLiteral("ABCD"));
    c.setNameText(QStringLiteral("21"));
    // b still holds the bytes of "S123", so the zeros at 6 and 7 must really be written.
    c.writeTo(b);
    EXPECT_EQ(b[6], 0);
    EXPECT_EQ(b[7], 0);
    EXPECT_EQ(c.nameText(), QStringLiteral("21"));
}

TEST(TvSystemRecord, HeaderByteImage)
{
    TTvSysInfo s;
    s.ChanCount = 3;
    s.AudioShift = 52;
    // Rising values show a shifted offset: Params fills bytes 2 to 46, so the last is 100 + 44 =
    // 144. The 17-byte name then ends the header at 64.
    for (std::size_t i = 0; i < s.Params.size(); ++i)
        s.Params[i] = static_cast<std::uint8_t>(100 + i);
    s.setNameText(QStringLiteral("D/K"));
    const QByteArray h = s.headerBytes();
    ASSERT_EQ(h.size(), 64);
    EXPECT_EQ(static_cast<std::uint8_t>(h[0]), 3);
    EXPECT_EQ(static_cast<std::uint8_t>(h[1]), 52);
    EXPECT_EQ(static_cast<std::uint8_t>(h[2]), 100);
    EXPECT_EQ(static_cast<std::uint8_t>(h[46]), 144);
    EXPECT_EQ(h.mid(47, 4), QByteArray("D/K\0", 4));
    TTvSysInfo back;
    back.readHeader(reinterpret_cast<const std::uint8_t*>(h.constData()));
    EXPECT_EQ(back, s);
}

TEST(TvSystemRecord, SystemNameLimits)
{
    TTvSysInfo s;
    s.setNameText(QStringLiteral("0123456789ABCDEFGHIJ"));
    EXPECT_EQ(s.nameText(), QStringLiteral("0123456789ABCDEF")); // 16 and a zero
    EXPECT_EQ(s.Name[16], 0);
    // A stored name of 17 non-zero bytes reads as 17 characters.
    s.Name.fill('x');
    EXPECT_EQ(s.nameText().size(), 17);
    // Names are Windows-1251 on the wire.
    s.setNameText(QStringLiteral("Канал"));
    EXPECT_EQ(s.Name[0], 0xCA);
    EXPECT_EQ(s.nameText(), QStringLiteral("Канал"));
}

TEST(TvSystemRecord, SortOrderIsUnsigned)
{
    TSysChannel a, b;
    // Taken as a signed 16-bit number, 0x8000 would be -32768 and sort first.
    a.Freq = 0x7FFF;
    b.Freq = 0x8000;
    EXPECT_TRUE(CompareSysChannels(a, b));
    EXPECT_FALSE(CompareSysChannels(b, a));
}

} // namespace
