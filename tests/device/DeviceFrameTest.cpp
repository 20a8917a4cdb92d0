/*
 * Checks the byte format of the device link on plain buffers, with no port or device object
 * involved. One group builds request frames and compares them byte for byte; another verifies the
 * check byte of answers and converts their four-byte header both ways. The command table is then
 * tested for unique entries, length bounds and pacing, and last comes the text form of bytes in
 * the traffic list. The tests share no state, so their order does not matter.
 */
#include "device/DeviceFrame.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QByteArray hex(const char* text)
{
    // fromHex skips the blanks between digit pairs, and an empty text gives an empty array, which
    // stands for a command without parameters.
    return QByteArray::fromHex(text);
}

struct FrameCase {
    TDeviceCommand command;
    const char* params;
    const char* frame;
};

// GoogleTest finds this by argument-dependent lookup and shows the expected frame when a case
// fails, instead of a dump of the struct's raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.frame;
}

class FrameExamples : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameExamples, BuildsTheExactBytes)
{
    const FrameCase& c = GetParam();
    // The expected text goes through hex() and back because toHex writes lower case while the
    // cases use upper case.
    EXPECT_EQ(TDeviceFrame::Make(c.command, hex(c.params)).bytes.toHex(' '), hex(c.frame).toHex(' '));
}

// The length field counts the command, the parameters and the check byte. With parameter 05 that
// is 3, and the check is 01^03^00^12^05 = 15, leaving out the leading 55.
INSTANTIATE_TEST_SUITE_P(Frames, FrameExamples,
                         ::testing::Values(FrameCase{dcDeviceState, "", "55 01 02 00 11 12"},
                                           FrameCase{dcModuleData, "", "55 01 02 00 0F 0C"},
                                           FrameCase{dcChanLoggerHeader, "05", "55 01 03 00 12 05 15"},
                                           FrameCase{dcSpecLoggerPage, "03 46 00 5A 00",
                                                     "55 01 07 00 0A 03 46 00 5A 00 13"}));

TEST(DeviceFrame, LengthFieldOfALongFrameIsLittleEndian)
{
    // 384 parameter bytes push the length to 386 = 0x0182, so both length bytes are nonzero and a
    // swapped order would show.
    const TDeviceFrame f = TDeviceFrame::Make(dcWriteTvSystemData, QByteArray(64 + 8 * 40, '\x01'));
    ASSERT_EQ(f.size(), 6 + 64 + 320);
    EXPECT_EQ(uint8_t(f.bytes[2]), (386 & 0xFF));
    EXPECT_EQ(uint8_t(f.bytes[3]), 386 >> 8);
    uint8_t x = 0;
    for (int i = 1; i < f.size() - 1; ++i)
        x ^= uint8_t(f.bytes[i]);
    EXPECT_EQ(uint8_t(f.bytes[f.size() - 1]), x);
}

TEST(DeviceAnswer, CheckCoversHeaderBytesOneToThreeAndTheDataOnly)
{
    // Header byte 0 and data byte 0 may hold anything.
    for (uint8_t first : {0x00, 0x7F, 0xFF}) {
        for (uint8_t status : {0x00, 0x42, 0xFF}) {
            uint8_t header[4] = {first, 0x18, 0x05, 0x00};
            uint8_t data[5] = {status, 0x03, 0x01, 0x02, 0};
            // The status byte enters the XOR but header byte 0 does not, so changing first must
            // not alter the result.
            data[4] = uint8_t(0x18 ^ 0x05 ^ 0x00 ^ status ^ 0x03 ^ 0x01 ^ 0x02);
            EXPECT_TRUE(AnswerCheckOk(header, data, 5));
            data[2] ^= 0x01;
            EXPECT_FALSE(AnswerCheckOk(header, data, 5));
        }
    }
    // 1^2^3 is 0, so a bare XOR comparison would accept this header; empty data has to be rejected
    // for its length.
    const uint8_t header[4] = {0, 1, 2, 3};
    EXPECT_FALSE(AnswerCheckOk(header, nullptr, 0));
}

TEST(DeviceAnswer, HeaderIsReadAndWrittenLittleEndian)
{
    const uint8_t bytes[4] = {0x11, 0x90, 0x34, 0x12};
    const TDeviceAnswerHeader h = TDeviceAnswerHeader::FromBytes(bytes);
    EXPECT_EQ(h.first, 0x11);
    EXPECT_EQ(h.deviceType, 0x90);
    EXPECT_EQ(h.length, 0x1234);
    uint8_t out[4] = {};
    h.ToBytes(out);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 4), QByteArray(reinterpret_cast<const char*>(bytes), 4));
}

TEST(DeviceCommandTable, EveryCommandOnceWithSoundBounds)
{
    std::size_t count = 0;
    const TDeviceCommandInfo* table = DeviceCommandTable(count);
    ASSERT_EQ(count, 33u);
    std::set<int> seen;
    for (std::size_t i = 0; i < count; ++i) {
        const TDeviceCommandInfo& c = table[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(seen.insert(c.command).second);
        // Compares addresses: the lookup must return the table's own entry, not an equal copy.
        EXPECT_EQ(FindDeviceCommand(c.command), &c);
        // Status and check byte at least, and never the whole 16-bit range.
        EXPECT_GE(c.minLength, 2);
        EXPECT_LE(c.minLength, c.maxLength);
        EXPECT_LE(c.maxLength, 4096);
    }
    EXPECT_EQ(FindDeviceCommand(0x07), nullptr);
    EXPECT_EQ(FindDeviceCommand(0x00), nullptr);
}

TEST(DeviceCommandTable, PacingFollowsTheKindOfCommand)
{
    struct Row { uint8_t cmd; TPacing pacing; };
    for (const Row& r : {Row{dcSpectrum, TPacing::None}, Row{dcChannelLevels, TPacing::None},
                         Row{dcChannelScan, TPacing::None}, Row{dcDeviceState, TPacing::Paced},
                         Row{dcPlanHeader, TPacing::Paced}, Row{dcWriteLoggerRequest, TPacing::Wait},
                         Row{dcWriteLoggerData, TPacing::Wait}, Row{dcDeleteLoggerPage, TPacing::Wait},
                         Row{dcWriteTvSystemRequest, TPacing::Wait},
                         Row{dcWriteTvSystemData, TPacing::Wait}}) {
        // Ends the test before the next line could dereference a null entry.
        ASSERT_NE(FindDeviceCommand(r.cmd), nullptr);
        EXPECT_EQ(FindDeviceCommand(r.cmd)->pacing, r.pacing) << int(r.cmd);
    }
    // Fixed layouts the later commands rely on.
    EXPECT_EQ(FindDeviceCommand(dcChannelScan)->minLength, 10);
    EXPECT_EQ(FindDeviceCommand(dcChannelScan)->maxLength, 10);
    EXPECT_EQ(FindDeviceCommand(dcChannelLevels)->maxLength, 596);
    EXPECT_EQ(FindDeviceCommand(dcQuadratures)->maxLength, 1029);
}

TEST(TrafficLine, TwoUppercaseDigitsAndABlankPerByte)
{
    const uint8_t bytes[] = {0x55, 0x01, 0x0A, 0x00, 0xfe};
    // A length of 4 leaves out the fifth byte, which shows that the count decides where the line
    // ends.
    EXPECT_EQ(TrafficLine("Header of the answer (0):", bytes, 4), "Header of the answer (0): 55 01 0A 00 ");
    EXPECT_EQ(TrafficLine("X", bytes + 4, 1), "X FE ");
    EXPECT_EQ(TrafficLine("Empty", nullptr, 0), "Empty ");
}

} // namespace
