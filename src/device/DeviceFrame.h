#pragma once
// The instrument's frames. A request is
//   55 01 LL LL cmd params... X
// with LL (little-endian) the count of bytes from cmd to X and X the XOR of
// every byte after 55. An answer is a 4-byte header (byte 1 the device type
// in the base module answer, bytes 2..3 the data length L) followed by L data
// bytes: a status byte, the payload and a check byte, the XOR of header bytes
// 1..3 and every data byte before it.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

enum TDeviceCommand : uint8_t {
    dcSpectrum = 0x01,
    dcChannelLevels = 0x02,
    dcPlanHeader = 0x03,
    dcPlanPoints = 0x04,
    dcWritePlan = 0x05,
    dcWritePlanData = 0x06,
    dcChanLoggerPage = 0x08,
    dcSpecLoggerPage = 0x0A,
    dcCalibration = 0x0B,
    dcTemperatureTest = 0x0C,
    dcTemperatureTable = 0x0D,
    dcDynamicTable = 0x0E,
    dcModuleData = 0x0F,
    dcBaseModuleData = 0x10,
    dcDeviceState = 0x11,
    dcChanLoggerHeader = 0x12,
    dcSpecLoggerHeader = 0x13,
    dcWriteLoggerRequest = 0x14,
    dcWriteLoggerData = 0x15,
    dcDeleteLoggerPage = 0x16,
    dcExtraPlan = 0x17,
    dcReadTvSystem = 0x19,
    dcWriteTvSystemRequest = 0x1A,
    dcWriteTvSystemData = 0x1B,
    dcDigitalStart = 0x1C,
    dcDigitalData = 0x1D,
    dcQuadratures = 0x1E,
    dcWriteExtraPlan = 0x1F,
    dcWriteExtraPlanData = 0x20,
    dcDigitalStatus = 0x21,
    dcExtraLoggerPage = 0x22,
    dcQuadratures2 = 0x26,
    dcChannelScan = 0x2F,
};

// How a command stands to the 50 ms pause after good answers.
enum class TPacing {
    None,     // scan commands: neither wait nor set the pause
    Wait,     // writes and deletions: wait for the pause, do not start it
    Paced,    // reads: wait for the pause and start it after a good answer
};

// One row of the command table: the Length field of the request (-1 when it
// depends on the data), the bounds of L from the answer layout, the pacing,
// and whether a short write is a failure of its own.
struct TDeviceCommandInfo {
    TDeviceCommand command;
    const char* name;
    int requestLength;
    uint16_t minLength;
    uint16_t maxLength;
    TPacing pacing;
    bool checkWrite;
};

// The row of a command; nullptr for a byte that is no command.
const TDeviceCommandInfo* FindDeviceCommand(uint8_t command);
// Every row, in command order.
const TDeviceCommandInfo* DeviceCommandTable(std::size_t& count);

// Sizes of the fixed parts of the frames.
constexpr std::size_t kFrameOverhead = 6;      // 55 01 LL LL cmd ... X
constexpr std::size_t kAnswerHeaderSize = 4;
constexpr uint8_t kFrameStart = 0x55;
constexpr uint8_t kFrameAddress = 0x01;

// A request frame.
struct TDeviceFrame {
    QByteArray bytes;

    // Builds the frame of a command with its parameters.
    static TDeviceFrame Make(TDeviceCommand command, const QByteArray& params = {});
    TDeviceCommand Command() const { return TDeviceCommand(uint8_t(bytes.at(4))); }
    int size() const { return int(bytes.size()); }
};

// The fixed answer header, read and written byte by byte.
struct TDeviceAnswerHeader {
    static constexpr std::size_t kFirstOffset = 0;   // 1 byte, not examined
    static constexpr std::size_t kTypeOffset = 1;    // 1 byte, device type
    static constexpr std::size_t kLengthOffset = 2;  // 2 bytes, L little-endian
    static_assert(kLengthOffset + 2 == kAnswerHeaderSize, "the answer header is four bytes");

    uint8_t first = 0;
    uint8_t deviceType = 0;
    uint16_t length = 0;

    static TDeviceAnswerHeader FromBytes(const uint8_t* header);
    void ToBytes(uint8_t* header) const;
};

// XOR of header bytes 1..3 and data bytes 0..L-2, the value data[L-1] must hold.
uint8_t AnswerCheck(const uint8_t* header, const uint8_t* data, std::size_t length);
// True when the data part of L bytes (L >= 1) carries a good check byte.
bool AnswerCheckOk(const uint8_t* header, const uint8_t* data, std::size_t length);

// Two uppercase hexadecimal digits and a blank per byte ("55 01 0A 00 ").
QString HexBytes(const uint8_t* data, std::size_t count);
// A traffic line: the head, a blank, then the bytes as HexBytes.
QString TrafficLine(const QString& head, const uint8_t* data, std::size_t count);

// Monotonic milliseconds, for pacing (never wraps in practice).
uint64_t TickCount();
