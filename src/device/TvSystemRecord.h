#pragma once
// The instrument's TV system: a 64-byte header (channel count, audio-carrier
// offset, instrument parameters, system name) followed by 8-byte channel
// records. The byte images below are the one definition of both layouts, as
// they travel to and from the instrument and as the TV system files hold them.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One channel of a TV system.
struct TSysChannel {
    static constexpr std::size_t kSize = 8;
    static constexpr std::size_t kNameSize = 4;

    std::uint16_t Freq = 0;      // vision carrier, FreqIndex (1/8 MHz)
    std::uint8_t Band = 0;       // channel width, 1/8 MHz
    std::uint8_t Reserved = 0;   // passed on unchanged
    std::array<std::uint8_t, kNameSize> Name{}; // ANSI, zero-terminated when shorter than 4

    // Byte image at offset 0: Freq (LE), Band, Reserved, Name[4].
    void writeTo(std::uint8_t* out) const;
    static TSysChannel readFrom(const std::uint8_t* in);

    // The name up to the first zero byte, at most 4 bytes, decoded.
    QString nameText() const;
    // Encodes text into the 4 name bytes (cut to 4 bytes, zero-filled).
    void setNameText(const QString& text);

    bool operator==(const TSysChannel&) const = default;
};
static_assert(sizeof(std::uint16_t) + 2 * sizeof(std::uint8_t) + TSysChannel::kNameSize
                  == TSysChannel::kSize,
              "channel record is 8 bytes");

// The limits every channel of a TV system keeps, in 1/8 MHz: the vision
// carrier at least 6.25 MHz and at most 901.25 MHz minus the width, so that
// the band (from 1.25 MHz below the carrier) lies within 5 .. 900 MHz; the
// width 1.5 .. 20 MHz. The channel dialog lets no other channel be made, and
// the channel tables and TV system files refuse one.
namespace SysChannelLimits {
inline constexpr int kMinCarrier = 50;  // 6.25 MHz
inline constexpr int kTop = 7210;       // 901.25 MHz: carrier + width at most
inline constexpr int kMinWidth = 12;    // 1.5 MHz
inline constexpr int kMaxWidth = 160;   // 20 MHz
constexpr bool Holds(int carrier, int width)
{
    return width >= kMinWidth && width <= kMaxWidth && carrier >= kMinCarrier && carrier + width <= kTop;
}
} // namespace SysChannelLimits

// Sort order of channels: ascending unsigned frequency.
bool CompareSysChannels(const TSysChannel& a, const TSysChannel& b);

// A whole TV system: the header fields and the channel vector.
struct TTvSysInfo {
    static constexpr std::size_t kHeaderSize = 64;
    static constexpr std::size_t kParamsSize = 45;
    static constexpr std::size_t kNameSize = 17;
    static constexpr std::size_t kNameMaxChars = 16;
    // The most channels a system holds: the channel table shows no more, and
    // nothing more is loaded, saved or sent.
    static constexpr std::size_t kMaxChannels = 112;

    std::uint8_t ChanCount = 0;   // offset 0: channels following the header
    std::uint8_t AudioShift = 0;  // offset 1: audio carrier above vision, 1/8 MHz
    std::array<std::uint8_t, kParamsSize> Params{}; // offset 2: instrument parameters, kept as received
    std::array<std::uint8_t, kNameSize> Name{};     // offset 47: zero-terminated ANSI name
    std::vector<TSysChannel> Channels;

    // The 64-byte header image as it stands (ChanCount as held).
    void writeHeader(std::uint8_t* out) const;
    void readHeader(const std::uint8_t* in);
    QByteArray headerBytes() const;

    // The system name up to the first zero byte (at most 17 bytes), decoded.
    QString nameText() const;
    // Encodes text into the name: at most 16 bytes and a terminating zero.
    void setNameText(const QString& text);

    bool operator==(const TTvSysInfo&) const = default;
};
static_assert(2 * sizeof(std::uint8_t) + TTvSysInfo::kParamsSize + TTvSysInfo::kNameSize
                  == TTvSysInfo::kHeaderSize,
              "TV system header is 64 bytes");
