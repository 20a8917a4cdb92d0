/*
 * Builds request frames, takes answer headers apart and checks answers, beside a constant table
 * that bounds the data length of each command. Requests and answers use the same XOR sum over
 * different ranges: a request is summed in one buffer, while an answer is summed over a header and
 * a data part held apart. The hexadecimal helpers turn such bytes into text for traffic lines.
 * Nothing here keeps state between calls.
 */
#include "device/DeviceFrame.h"

#include <array>
#include <chrono>

namespace {

using P = TPacing;

// L bounds come from each answer layout (status byte, payload, check byte);
// variable answers are bounded by the largest count their layout can carry,
// verdict and check-only answers by a small margin over their usual size.
// Anything outside is a garbled header, rejected before the data is read.
constexpr TDeviceCommandInfo kCommands[] = {
    {dcSpectrum, "dcSpectrum", 7, 18, 258, P::None, true},               // 2 + 16 per MHz, 16 MHz
    {dcChannelLevels, "dcChannelLevels", 5, 2, 596, P::None, true},      // 2 + 6 per channel
    {dcPlanHeader, "dcPlanHeader", 3, 20, 20, P::Paced, false},
    {dcPlanPoints, "dcPlanPoints", 3, 2, 4096, P::Paced, false},         // named points
    {dcWritePlan, "dcWritePlan", 5, 3, 16, P::Wait, true},               // verdict
    {dcWritePlanData, "dcWritePlanData", -1, 2, 16, P::Wait, false},
    {dcChanLoggerPage, "dcChanLoggerPage", 3, 3, 418, P::Paced, false},  // count; 2 + 35 + 3 * 127
    {dcSpecLoggerPage, "dcSpecLoggerPage", 7, 12, 202, P::Paced, false}, // 2 + 10 per MHz, 1..20 MHz
    {dcCalibration, "dcCalibration", 7, 2, 42, P::Paced, false},         // 2 + 40
    {dcTemperatureTest, "dcTemperatureTest", 7, 5, 5, P::Paced, false},
    {dcTemperatureTable, "dcTemperatureTable", 4, 2, 63, P::Paced, false},  // 2 + 61 rows
    {dcDynamicTable, "dcDynamicTable", 4, 2, 68, P::Paced, false},          // 2 + 66 rows
    {dcModuleData, "dcModuleData", 2, 7, 7, P::Paced, false},
    {dcBaseModuleData, "dcBaseModuleData", 2, 12, 25, P::Paced, false},  // two base modules
    {dcDeviceState, "dcDeviceState", 2, 5, 5, P::Paced, false},
    {dcChanLoggerHeader, "dcChanLoggerHeader", 3, 38, 38, P::Paced, false},
    {dcSpecLoggerHeader, "dcSpecLoggerHeader", 3, 30, 30, P::Paced, false},
    {dcWriteLoggerRequest, "dcWriteLoggerRequest", 5, 3, 16, P::Wait, false},
    {dcWriteLoggerData, "dcWriteLoggerData", -1, 2, 16, P::Wait, false},
    {dcDeleteLoggerPage, "dcDeleteLoggerPage", 4, 3, 16, P::Wait, false},
    {dcExtraPlan, "dcExtraPlan", 3, 2, 768, P::Paced, false},            // 3 + 3 * 255
    {dcReadTvSystem, "dcReadTvSystem", 2, 66, 962, P::Paced, false},     // 66 + 8 * 112 channels
    {dcWriteTvSystemRequest, "dcWriteTvSystemRequest", 2, 3, 16, P::Wait, false},
    {dcWriteTvSystemData, "dcWriteTvSystemData", -1, 2, 16, P::Wait, false},
    {dcDigitalStart, "dcDigitalStart", 12, 3, 16, P::Paced, false},
    {dcDigitalData, "dcDigitalData", 2, 13, 13, P::Paced, false},
    {dcQuadratures, "dcQuadratures", 3, 3, 1029, P::Paced, false},        // head of 2, pairs, check
    {dcWriteExtraPlan, "dcWriteExtraPlan", 5, 3, 16, P::Wait, true},
    {dcWriteExtraPlanData, "dcWriteExtraPlanData", -1, 2, 16, P::Wait, false},
    {dcDigitalStatus, "dcDigitalStatus", 2, 12, 12, P::Paced, false},
    {dcExtraLoggerPage, "dcExtraLoggerPage", 3, 3, 768, P::Paced, false}, // flag; 3 + 3 * 255
    {dcQuadratures2, "dcQuadratures2", 2, 5, 1029, P::Paced, false},      // head of 4, pairs, check
    {dcChannelScan, "dcChannelScan", 5, 10, 10, P::None, true},
};

} // namespace

// Searches the rows one by one. The row found is constant and lives as long as the program, so the
// pointer may be kept; a byte without a row, such as 0x07, gives nullptr, which must be tested
// before use.
const TDeviceCommandInfo* FindDeviceCommand(uint8_t command)
{
    for (const TDeviceCommandInfo& info : kCommands) {
        if (info.command == command)
            return &info;
    }
    return nullptr;
}

const TDeviceCommandInfo* DeviceCommandTable(std::size_t& count)
{
    // The count comes from the array itself, so a row added to the table needs no change here.
    count = std::size(kCommands);
    return kCommands;
}

TDeviceFrame TDeviceFrame::Make(TDeviceCommand command, const QByteArray& params)
{
    // The 2 stands for the command and check bytes: one parameter byte gives 3, the request length
    // in the dcPlanHeader row. The field has 16 bits, so the parameters must not exceed 65533
    // bytes.
    const std::size_t length = std::size_t(params.size()) + 2;
    TDeviceFrame frame;
    // The other 4 are the start byte, the address and the two length bytes, which the length field
    // does not count.
    frame.bytes.reserve(qsizetype(length + 4));
    frame.bytes.append(char(kFrameStart));
    frame.bytes.append(char(kFrameAddress));
    frame.bytes.append(char(length & 0xFF));
    frame.bytes.append(char((length >> 8) & 0xFF));
    // Lands at index 4, where Command() reads it back.
    frame.bytes.append(char(command));
    frame.bytes.append(params);
    uint8_t check = 0;
    // Starts at 1 to leave out the start byte. dcModuleData without parameters is 55 01 02 00 0F,
    // and 01 ^ 02 ^ 00 ^ 0F gives the check byte 0C.
    for (qsizetype i = 1; i < frame.bytes.size(); ++i)
        check ^= uint8_t(frame.bytes.at(i));
    frame.bytes.append(char(check));
    return frame;
}

TDeviceAnswerHeader TDeviceAnswerHeader::FromBytes(const uint8_t* header)
{
    TDeviceAnswerHeader h;
    h.first = header[kFirstOffset];
    h.deviceType = header[kTypeOffset];
    // Put together byte by byte, so the result does not depend on the byte order of the host: 12
    // 01 gives 0x0112, or 274.
    h.length = uint16_t(header[kLengthOffset] | (header[kLengthOffset + 1] << 8));
    return h;
}

void TDeviceAnswerHeader::ToBytes(uint8_t* header) const
{
    header[kFirstOffset] = first;
    header[kTypeOffset] = deviceType;
    header[kLengthOffset] = uint8_t(length & 0xFF);
    header[kLengthOffset + 1] = uint8_t(length >> 8);
}

uint8_t AnswerCheck(const uint8_t* header, const uint8_t* data, std::size_t length)
{
    uint8_t check = uint8_t(header[1] ^ header[2] ^ header[3]);
    // Written as i + 1 < length because length - 1 would wrap round for an unsigned length of 0;
    // here the loop is just skipped.
    for (std::size_t i = 0; i + 1 < length; ++i)
        check ^= data[i];
    return check;
}

bool AnswerCheckOk(const uint8_t* header, const uint8_t* data, std::size_t length)
{
    // The length is tested first, since data[length - 1] would lie outside the data when there is
    // none.
    return length >= 1 && AnswerCheck(header, data, length) == data[length - 1];
}

QString HexBytes(const uint8_t* data, std::size_t count)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text;
    // Three characters per byte, the trailing blank included.
    text.reserve(qsizetype(count * 3));
    for (std::size_t i = 0; i < count; ++i) {
        text.append(QLatin1Char(digits[data[i] >> 4]));
        text.append(QLatin1Char(digits[data[i] & 0x0F]));
        text.append(QLatin1Char(' '));
    }
    return text;
}

QString TrafficLine(const QString& head, const uint8_t* data, std::size_t count)
{
    return head + QLatin1Char(' ') + HexBytes(data, count);
}

uint64_t TickCount()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences between two calls
    // stay usable for pauses and deadlines.
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
