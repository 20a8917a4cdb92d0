// The answer cursor over plan payloads: every read stays inside the buffer,
// names end at their zero byte or after 16 characters, and a point's name
// never reaches the tuning bytes of its record.
#include "device/ByteCursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes a std::string and not a C string, so that zero bytes inside the data survive.
std::vector<uint8_t> bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Reads up to the first zero, so it relies on the one ReadName leaves at index 16 even when the
// read fails.
std::string nameOf(const ByteCursor::WireName& n)
{
    return std::string(reinterpret_cast<const char*>(n.data()));
}

TEST(ByteCursor, EmptyPayloadFailsEveryReadAndLeavesZeros)
{
    const std::vector<uint8_t> empty;
    ByteCursor c(empty, 0);
    EXPECT_EQ(c.Check(0), -1);
    // The targets start with values other than zero, so the checks show that a failed read clears
    // them and does not merely leave them alone.
    uint8_t b = 7;
    EXPECT_EQ(c.ReadByte(b), -1);
    EXPECT_EQ(b, 0);
    ByteCursor::WireName name;
    name.fill(0x41);
    EXPECT_EQ(c.ReadName(name), -1);
    EXPECT_EQ(name[16], 0);
    TNotebookFreqPlan010Point p;
    p.Freq = 0x1234;
    p.Tuning.Modulation = 5;
    EXPECT_EQ(c.ReadPlanPoint(p), -1);
    EXPECT_EQ(p, TNotebookFreqPlan010Point{});
    EXPECT_EQ(c.Pos, 0);
    EXPECT_EQ(c.ItemsRead, 0);
}

struct NameCase {
    const char* name;
    std::string data;
    int result;
    std::string text;
    int pos;
};

class CursorName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CursorName, EndsAtItsZeroOrAfterSixteenCharacters)
{
    const NameCase& t = GetParam();
    const std::vector<uint8_t> data = bytes(t.data);
    ByteCursor c(data, 1);
    ByteCursor::WireName name{};
    EXPECT_EQ(c.ReadName(name), t.result);
    EXPECT_EQ(nameOf(name), t.text);
    EXPECT_EQ(c.Pos, t.pos);
    EXPECT_EQ(name[16], 0);
}

// The explicit lengths keep the zero bytes in the data. A name's zero is consumed too, so "ABC"
// leaves the cursor at 4. With seventeen characters the 17th byte is read where the zero should
// be: the result is -1, but the first 16 characters are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, CursorName,
    ::testing::Values(NameCase{"Short", std::string("ABC\0rest", 8), 0, "ABC", 4},
                      NameCase{"Empty", std::string("\0", 1), 0, "", 1},
                      NameCase{"SixteenCharacters", std::string("0123456789ABCDEF\0", 17), 0, "0123456789ABCDEF", 17},
                      NameCase{"SeventeenCharacters", "0123456789ABCDEFG", -1, "0123456789ABCDEF", 17},
                      NameCase{"NoZeroBeforeTheEnd", "ABCD", -1, "ABCD", 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ByteCursor, PointNeedsItsFourFixedBytes)
{
    // Three bytes: nothing moves.
    const std::vector<uint8_t> three = {0xDA, 0x05, 0x84};
    ByteCursor c3(three, 1);
    TNotebookFreqPlan010Point p;
    EXPECT_EQ(c3.ReadPlanPoint(p), -1);
    EXPECT_EQ(c3.Pos, 0);
    EXPECT_EQ(p, TNotebookFreqPlan010Point{});
    // Four bytes and no name: the fields are read, the point is not whole.
    const std::vector<uint8_t> four = {0xDA, 0x85, 0x84, 0x40};
    ByteCursor c4(four, 1);
    EXPECT_EQ(c4.ReadPlanPoint(p), -1);
    // Unlike the case of three bytes, the cursor has moved past the fixed part although the read
    // failed. The frequency is stored low byte first: DA 85 gives 0x85DA.
    EXPECT_EQ(c4.Pos, 4);
    EXPECT_EQ(p.Freq, 0x85DA);
    EXPECT_EQ(p.NoiseShift, 0x84);
    EXPECT_EQ(p.Band, 0x40);
    EXPECT_EQ(c4.ItemsRead, 0);
}

TEST(ByteCursor, PointsOneAfterTheOtherAndLongNamesCutToTen)
{
    std::string data("\xDA\x05\x04\x00S21\0", 8);
    // The literals are joined from pieces because a hex escape takes in all hex digits that
    // follow, so \x40 would swallow the "0123".
    data += std::string("\x58\x8A\x84\x40", 4) + "0123456789ABCD" + std::string(1, '\0');
    data += std::string("\x10\x00\x00\x00", 4) + "XY";   // no zero byte: dropped
    const std::vector<uint8_t> payload = bytes(data);
    // Nine points are declared but two are whole; the declared number stays 9 whatever is read.
    ByteCursor c(payload, 9);
    TNotebookFreqPlan010Point p;
    ASSERT_EQ(c.ReadPlanPoint(p), 0);
    EXPECT_EQ(p.Freq, 0x05DA);
    EXPECT_EQ(p.nameText(), "S21");
    ASSERT_EQ(c.ReadPlanPoint(p), 0);
    EXPECT_EQ(p.Freq, 0x8A58);
    EXPECT_TRUE(p.IsDigital());
    EXPECT_EQ(p.FreqIndex(), 4802);
    EXPECT_EQ(p.nameText(), "0123456789");
    EXPECT_EQ(p.Name[10], 0);
    // The tuning bytes stay zero: the name never runs into them.
    EXPECT_EQ(p.Tuning, TDigitalTuning{});
    // The long name was consumed to its zero although ten characters were kept, so this read
    // starts at the third record. It fails for want of a zero, is not counted, and leaves the
    // cursor at the end, byte 33.
    EXPECT_EQ(c.ReadPlanPoint(p), -1);
    EXPECT_EQ(c.ItemsRead, 2);
    EXPECT_EQ(c.DeclaredCount, 9);
    EXPECT_EQ(std::size_t(c.Pos), payload.size());
}

} // namespace
