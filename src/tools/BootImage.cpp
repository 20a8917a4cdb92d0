/*
 * Reads a boot image file into a TBootImage and builds the checksummed frames that carry its
 * pages. ReadBootImage loads the bytes, ParseBootImage checks the header's limits and the exact
 * length before it takes the lists and pages, and BuildPageFrame later looks a page up by its
 * number. Two-byte values are little-endian in the file and in the frames alike. BootCrc16 serves
 * both the short frames and the page frames.
 */
#include "tools/BootImage.h"

#include "platform/Language.h"

#include <QFile>

namespace {

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void putLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

const std::uint8_t* bytesOf(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// The largest well-formed image: every count at its limit.
constexpr qint64 kMaxImageFileSize = qint64(TBootFileHeader::kSize)
                                     + 2 * (qint64(kMaxHardwareVersions) + 0xFFFF + 1)
                                     + qint64(kMaxBootPages) * kMaxBootPageSize;

} // namespace

// Shifts the message in at the low end, high bit of each byte first, and applies the polynomial
// 0x1021 whenever a one leaves bit 15. No sixteen zero bits are appended, so the result differs
// from the common XMODEM form: from initial 0, the bytes 0x12 0x34 give just 0x1234.
std::uint16_t BootCrc16(std::uint16_t initial, const std::uint8_t* bytes, std::uint16_t count)
{
    unsigned reg = initial;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned b = bytes[i];
        for (int bit = 7; bit >= 0; --bit) {
            const bool out = (reg & 0x8000) != 0;
            reg = ((reg << 1) | ((b >> bit) & 1)) & 0xFFFF;
            if (out)
                reg ^= 0x1021;
        }
    }
    return static_cast<std::uint16_t>(reg);
}

// ---------------------------------------------------------------- image file

const std::array<std::uint8_t, TBootFileHeader::kMagicSize> TBootFileHeader::kMagic = {
    'B', 'O', 'O', 'T', '_', 'F', 'I', 'L', 'E', 0};

// out must have room for bytes 0 to 25. Writing by offset keeps the layout free of padding and of
// the machine's byte order; readFrom must use the same offsets.
void TBootFileHeader::writeTo(std::uint8_t* out) const
{
    for (std::size_t i = 0; i < kMagicSize; ++i)
        out[i] = Magic[i];
    putLe16(out + 10, Reserved10);
    putLe16(out + 12, PageCount);
    putLe16(out + 14, PageSize);
    putLe16(out + 16, Reserved16);
    putLe16(out + 18, HardwareId);
    out[20] = Reserved20;
    out[21] = HardwareVariant;
    putLe16(out + 22, HardwareCount);
    putLe16(out + 24, SoftwareCount);
}

// Takes the fields as they are; ParseBootImage judges them and makes sure beforehand that enough
// bytes are there.
TBootFileHeader TBootFileHeader::readFrom(const std::uint8_t* in)
{
    TBootFileHeader h;
    for (std::size_t i = 0; i < kMagicSize; ++i)
        h.Magic[i] = in[i];
    h.Reserved10 = le16(in + 10);
    h.PageCount = le16(in + 12);
    h.PageSize = le16(in + 14);
    h.Reserved16 = le16(in + 16);
    h.HardwareId = le16(in + 18);
    h.Reserved20 = in[20];
    h.HardwareVariant = in[21];
    h.HardwareCount = le16(in + 22);
    h.SoftwareCount = le16(in + 24);
    return h;
}

EBootFileFormat::EBootFileFormat()
    : std::runtime_error(TranslateText("Bad file format.").toStdString())
{
}

qint64 BootImageFileSize(const TBootFileHeader& h)
{
    // With 2 hardware versions, 3 software versions and 4 pages of 256 bytes this is the header
    // plus 2 * 6 plus 1024 bytes. The 64-bit arithmetic keeps large counts, such as 65535 pages of
    // 65535 bytes, from overflowing.
    return qint64(TBootFileHeader::kSize) + 2 * (qint64(h.HardwareCount) + h.SoftwareCount + 1)
           + qint64(h.PageCount) * h.PageSize;
}

TBootImage ParseBootImage(const QByteArray& file)
{
    // Must come before readFrom, which would otherwise read past the end of a short file.
    if (file.size() < qsizetype(TBootFileHeader::kSize))
        throw EBootFileFormat();
    const std::uint8_t* p = bytesOf(file);
    const TBootFileHeader h = TBootFileHeader::readFrom(p);
    if (h.Magic != TBootFileHeader::kMagic || h.HardwareCount > kMaxHardwareVersions)
        throw EBootFileFormat();
    // Pages of an odd size or shorter than their own header would put every
    // later page and every frame out of step.
    if (h.PageSize < TVarLoadPage::kHeaderSize || h.PageSize % 2 != 0 || h.PageSize > kMaxBootPageSize)
        throw EBootFileFormat();
    if (h.PageCount > kMaxBootPages)
        throw EBootFileFormat();
    // Exactly the declared contents: a short file would give pages of
    // undefined bytes, a longer one is not the image its header describes.
    if (qint64(file.size()) != BootImageFileSize(h))
        throw EBootFileFormat();

    TBootImage image;
    std::size_t at = TBootFileHeader::kSize;
    image.FHardwareVersions.reserve(h.HardwareCount);
    for (int i = 0; i < h.HardwareCount; ++i, at += 2)
        image.FHardwareVersions.push_back(le16(p + at));
    image.FSoftwareVersions.reserve(h.SoftwareCount);
    for (int i = 0; i < h.SoftwareCount; ++i, at += 2)
        image.FSoftwareVersions.push_back(le16(p + at));
    at += 2; // the spare value between the lists and the pages
    // Cannot wrap below zero, because pages shorter than their header were refused above.
    const std::size_t words = (h.PageSize - TVarLoadPage::kHeaderSize) / 2;
    for (int k = 0; k < h.PageCount; ++k) {
        TVarLoadPage page;
        for (std::size_t i = 0; i < TVarLoadPage::kHeaderSize; ++i)
            page.Header[i] = p[at + i];
        at += TVarLoadPage::kHeaderSize;
        page.Words.resize(words);
        for (std::size_t w = 0; w < words; ++w, at += 2)
            page.Words[w] = le16(p + at);
        // The key is the page's position in the file, counted from 0; BuildPageFrame looks pages
        // up by it.
        image.FPages.emplace(k, std::move(page));
    }
    image.FHardwareId = h.HardwareId;
    image.FHardwareVariant = h.HardwareVariant;
    image.FPageSize = h.PageSize;
    return image;
}

TBootImage ReadBootImage(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error((path + QStringLiteral(": ") + f.errorString()).toStdString());
    // A file larger than any image is refused before it is read into memory.
    if (f.size() > kMaxImageFileSize)
        throw EBootFileFormat();
    const QByteArray bytes = f.readAll();
    // readAll returns what it has got even when reading fails, so the error state is asked
    // separately.
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error((path + QStringLiteral(": ") + f.errorString()).toStdString());
    return ParseBootImage(bytes);
}

QString HardwareVersionText(std::uint8_t variant, std::uint16_t id, std::uint16_t version)
{
    return QStringLiteral("%1.%2.%3").arg(variant).arg(id).arg(version);
}

QString SoftwareVersionText(std::uint16_t version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((version >> 12) & 0xF)
        .arg((version >> 8) & 0xF)
        .arg((version >> 4) & 0xF)
        .arg(version & 0xF);
}

// ---------------------------------------------------------------- frames

void TBootFrame::writeTo(std::uint8_t* out) const
{
    out[0] = Start;
    out[1] = Type;
    putLe16(out + 2, ProgramVersion);
    putLe16(out + 4, HardwareId);
    out[6] = HardwareVersion;
    out[7] = HardwareVariant;
    putLe16(out + 8, Page);
    putLe16(out + 10, Crc);
}

TBootFrame TBootFrame::readFrom(const std::uint8_t* in)
{
    TBootFrame f;
    f.Start = in[0];
    f.Type = in[1];
    f.ProgramVersion = le16(in + 2);
    f.HardwareId = le16(in + 4);
    f.HardwareVersion = in[6];
    f.HardwareVariant = in[7];
    f.Page = le16(in + 8);
    f.Crc = le16(in + 10);
    return f;
}

QByteArray TBootFrame::bytes() const
{
    QByteArray out(qsizetype(kSize), '\0');
    writeTo(reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

bool TBootFrame::CrcMatches() const
{
    std::array<std::uint8_t, kSize> b{};
    writeTo(b.data());
    // The checksum covers bytes 1 to 9, from Type through Page; the start byte and the checksum
    // itself stay out. Seal must use the same range.
    return BootCrc16(0, b.data() + 1, 9) == Crc;
}

// Call it after the other fields are set; a later change to a covered field needs a new Seal.
void TBootFrame::Seal()
{
    std::array<std::uint8_t, kSize> b{};
    writeTo(b.data());
    Crc = BootCrc16(0, b.data() + 1, 9);
}

QByteArray BuildPageFrame(const TBootImage& image, std::uint16_t pageField)
{
    // The low 12 bits choose the page, while the whole field is sent: 0x1005 takes page 5 and puts
    // 0x1005 into the frame.
    const auto it = image.FPages.find(pageField & 0x0FFF);
    if (it == image.FPages.end() || image.FPageSize < int(TVarLoadPage::kHeaderSize))
        throw std::out_of_range("page not in the image");
    const TVarLoadPage& page = it->second;
    // Start, type and page field take 4 bytes and the checksum 2, so a 256 byte page gives 262.
    // The page's words must fill exactly FPageSize less the page header, or the writes below would
    // not match this size.
    const std::size_t size = std::size_t(image.FPageSize) + 6;
    QByteArray out(qsizetype(size), '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(out.data());
    b[0] = kBootStart;
    b[1] = bftPageData;
    putLe16(b + 2, pageField);
    for (std::size_t i = 0; i < TVarLoadPage::kHeaderSize; ++i)
        b[4 + i] = page.Header[i];
    std::size_t at = 4 + TVarLoadPage::kHeaderSize;
    for (std::uint16_t w : page.Words) {
        putLe16(b + at, w);
        at += 2;
    }
    // at - 1 counts the bytes after the start byte: 259 for a 256 byte page, whose checksum then
    // goes to offset 260.
    const std::uint16_t crc = BootCrc16(0, b + 1, static_cast<std::uint16_t>(at - 1));
    putLe16(b + at, crc);
    return out;
}
