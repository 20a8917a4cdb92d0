/*
 * Checks the conversions of a TColor to and from text and to and from QColor. Text goes out as a
 * standard name where one exists and otherwise as $ with eight hex digits, while reading accepts
 * more forms than writing produces. Text that cannot be read gives nullopt instead of a default
 * colour.
 */
#include "platform/ColorText.h"

#include <gtest/gtest.h>

using namespace ColorText;

namespace {

TEST(ColorText, StandardNamesBothWays)
{
    // Red is the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000.
    const struct {
        TColor value;
        const char* name;
    } cases[] = {
        {0x000000, "clBlack"},   {0x000080, "clMaroon"},  {0x008000, "clGreen"},     {0x008080, "clOlive"},
        {0x800000, "clNavy"},    {0x800080, "clPurple"},  {0x808000, "clTeal"},      {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"},  {0x0000FF, "clRed"},     {0x00FF00, "clLime"},      {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"},    {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"},      {0xFFFFFF, "clWhite"},
        {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
        {0xFF00000F, "clBtnFace"}, {0xFF000005, "clWindow"}, {0x1FFFFFFF, "clNone"}, {0x20000000, "clDefault"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toText(c.value), QString::fromLatin1(c.name));
        EXPECT_EQ(fromText(QString::fromLatin1(c.name)), c.value) << c.name;
    }
}

TEST(ColorText, OtherColoursAsEightHexDigits)
{
    EXPECT_EQ(toText(0x00A0B0C0), "$00A0B0C0");
    EXPECT_EQ(toText(0x00000001), "$00000001");
    EXPECT_EQ(toText(0x00ABCDEF), "$00ABCDEF");
    // The last value has a non-zero top byte, which must survive the round trip too.
    for (TColor c : {TColor(0x00A0B0C0), TColor(1), TColor(0x00123456), TColor(0x02FFFFFF)})
        EXPECT_EQ(fromText(toText(c)), c);
}

TEST(ColorText, ReadsNamesWithoutCaseAndNumbersInEveryForm)
{
    EXPECT_EQ(fromText("CLRED"), 0x0000FFu);
    EXPECT_EQ(fromText(" clBlue "), 0xFF0000u);
    EXPECT_EQ(fromText("$ff"), 0xFFu);
    EXPECT_EQ(fromText("0x00FF00"), 0x00FF00u);
    EXPECT_EQ(fromText("16711680"), 0xFF0000u);
    // A negative number wraps to 32 bits.
    EXPECT_EQ(fromText("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(fromText("$FF00000F"), 0xFF00000Fu);
    // The long numbers are just out of range: nine hex digits, and 4294967296, which is one more
    // than 0xFFFFFFFF. A prefix without digits is refused as well.
    for (const char* bad : {"", "clNoSuchColour", "$", "$1G", "12a", "$123456789", "4294967296", "0x"})
        EXPECT_EQ(fromText(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(ColorText, QColorChannelOrder)
{
    const QColor c = toQColor(0x00332211);
    EXPECT_EQ(c.red(), 0x11);
    EXPECT_EQ(c.green(), 0x22);
    EXPECT_EQ(c.blue(), 0x33);
    EXPECT_EQ(fromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);
    EXPECT_EQ(fromQColor(toQColor(0x00C0DCC0)), 0x00C0DCC0u);
    EXPECT_EQ(toQColor(0x1FFFFFFF).alpha(), 0);  // clNone is transparent
    EXPECT_FALSE(toQColor(0x20000000).isValid()); // clDefault: the caller's own colour
    // An invalid QColor comes back as clDefault, so that value survives both directions.
    EXPECT_EQ(fromQColor(QColor()), 0x20000000u);
    EXPECT_TRUE(toQColor(0xFF00000F).isValid()); // a system colour gives a real colour
}

} // namespace
