#pragma once
// The firmware image file ("*.bsk") and the frames of the meter's boot loader:
// the byte layouts (the one definition of each), the check sum of the boot
// protocol, reading a whole image into memory and making the page frame that
// answers a page request.
//
// Image file, little-endian: a 26-byte header, HardwareCount compatible
// hardware versions, SoftwareCount compatible program versions, one spare
// 16-bit value, then PageCount pages of PageSize bytes each (an 8-byte page
// header and the page's 16-bit words).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

// The check sum of the boot protocol: a 16-bit division register with the
// polynomial 0x1021 that takes the data bits, most significant first, into
// bit 0; nothing appended to the data, nothing XORed at the end (the value
// of the usual XMODEM check sum equals this one over the data followed by two
// zero bytes). "abc" gives 0x1EE4, "123456789" 0xBEEF; no bytes give initial.
std::uint16_t BootCrc16(std::uint16_t initial, const std::uint8_t* bytes, std::uint16_t count);

// The 26-byte header of an image file.
struct TBootFileHeader {
    static constexpr std::size_t kSize = 26;
    static constexpr std::size_t kMagicSize = 10;
    // "BOOT_FILE" with its terminating zero.
    static const std::array<std::uint8_t, kMagicSize> kMagic;

    std::array<std::uint8_t, kMagicSize> Magic{}; // 0-9
    std::uint16_t Reserved10 = 0;                 // 10-11, not used
    std::uint16_t PageCount = 0;                  // 12-13
    std::uint16_t PageSize = 0;                   // 14-15, the 8-byte page header included
    std::uint16_t Reserved16 = 0;                 // 16-17, not used
    std::uint16_t HardwareId = 0;                 // 18-19
    std::uint8_t Reserved20 = 0;                  // 20, not used
    std::uint8_t HardwareVariant = 0;             // 21
    std::uint16_t HardwareCount = 0;              // 22-23, at most 20
    std::uint16_t SoftwareCount = 0;              // 24-25

    void writeTo(std::uint8_t* out) const;
    static TBootFileHeader readFrom(const std::uint8_t* in);
    bool operator==(const TBootFileHeader&) const = default;
};
static_assert(TBootFileHeader::kMagicSize + 7 * sizeof(std::uint16_t) + 2 * sizeof(std::uint8_t)
                  == TBootFileHeader::kSize,
              "image header is 26 bytes");

// One page of the image: its 8 header bytes exactly as in the file and its
// (PageSize - 8) / 2 words.
struct TVarLoadPage {
    static constexpr std::size_t kHeaderSize = 8;
    std::array<std::uint8_t, kHeaderSize> Header{};
    std::vector<std::uint16_t> Words;
    bool operator==(const TVarLoadPage&) const = default;
};

// A whole image as the loader holds it.
struct TBootImage {
    std::uint16_t FHardwareId = 0;
    std::uint8_t FHardwareVariant = 0;
    int FPageSize = 0; // 0: no image
    std::vector<std::uint16_t> FHardwareVersions; // file order
    std::vector<std::uint16_t> FSoftwareVersions; // file order
    std::map<int, TVarLoadPage> FPages;           // page number from 0, file order

    int PageCount() const { return int(FPages.size()); }
    bool Loaded() const { return FPageSize > 0; }
};

// The most hardware versions an image may list.
inline constexpr int kMaxHardwareVersions = 20;
// The page field of the frames holds the page number in bits 0-11.
inline constexpr int kMaxBootPages = 0x1000;
// The check sum of a page frame counts its bytes in 16 bits: 3 + PageSize.
inline constexpr int kMaxBootPageSize = 0xFFFF - 3 - 1;

// Raised for an image that fails its checks; the text is translated.
class EBootFileFormat : public std::runtime_error {
public:
    EBootFileFormat();
};

// The size a well-formed image of this header has.
qint64 BootImageFileSize(const TBootFileHeader& h);
// Reads an image from its file bytes. An image is refused with
// EBootFileFormat ("Bad file format.") when it is shorter than its header,
// its magic is wrong, it lists more than 20 hardware versions, its page size
// is odd, below 8 or too large for a frame, it has more pages than the frame
// can number, or its size is not exactly that of its header's counts.
TBootImage ParseBootImage(const QByteArray& file);
// The same from a file; a file that cannot be read raises std::runtime_error
// with the path and the system's reason.
TBootImage ReadBootImage(const QString& path);

// A line of the compatible hardware list: variant.id.version in decimal.
QString HardwareVersionText(std::uint8_t variant, std::uint16_t id, std::uint16_t version);
// A program version: its four 4-bit digits from the top, "1.2.0.3" for 0x1203.
QString SoftwareVersionText(std::uint16_t version);

// ---------------------------------------------------------------- frames

inline constexpr std::uint8_t kBootStart = 0x55;

enum TBootFrameType : std::uint8_t {
    bftPageAcknowledged = 1,
    bftPageRequest = 2,
    bftPageData = 3, // the PC's page frame
    bftDefective = 4,
};

// The 12-byte frame the meter's boot loader sends.
struct TBootFrame {
    static constexpr std::size_t kSize = 12;
    static constexpr std::uint8_t kFirstLoading = 0xFF; // HardwareVariant of a meter with no program yet

    std::uint8_t Start = kBootStart;  // 0
    std::uint8_t Type = 0;            // 1
    std::uint16_t ProgramVersion = 0; // 2-3
    std::uint16_t HardwareId = 0;     // 4-5
    std::uint8_t HardwareVersion = 0; // 6
    std::uint8_t HardwareVariant = 0; // 7
    std::uint16_t Page = 0;           // 8-9: bits 0-11 page number, 12-15 flags
    std::uint16_t Crc = 0;            // 10-11: BootCrc16(0, bytes 1..9)

    int PageNumber() const { return Page & 0x0FFF; }
    bool CrcMatches() const;
    // Sets Crc from the other fields.
    void Seal();

    void writeTo(std::uint8_t* out) const;
    static TBootFrame readFrom(const std::uint8_t* in);
    QByteArray bytes() const;
    bool operator==(const TBootFrame&) const = default;
};
static_assert(4 * sizeof(std::uint8_t) + 4 * sizeof(std::uint16_t) == TBootFrame::kSize,
              "boot frame is 12 bytes");

// The page frame answering a request: 0x55, 0x03, the request's page field
// unchanged (page number and flag bits), the page's PageSize bytes as they
// stand in the file, and BootCrc16 over every byte from byte 1 to the last
// word byte. PageSize + 6 bytes. The page must be in the image.
QByteArray BuildPageFrame(const TBootImage& image, std::uint16_t pageField);
