// The firmware image file and the boot frames: the check sum, which files
// are refused, what a good file gives, and the page frame.
#include "tools/BootImage.h"

#include "BootEmulator.h"
#include "common/TestSupport.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the bytes as unsigned without copying them. The pointer belongs to the array and holds
// only while that array lives and stays unchanged.
const std::uint8_t* u8(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

TEST(BootCrc, KnownValues)
{
    struct Case {
        QByteArray data;
        std::uint16_t initial;
        std::uint16_t crc;
    };
    // The sum is the plain remainder of the data, so "abc" gives 0x1EE4. Two zero bytes at the end
    // push that remainder through the register and give the XMODEM value 0x9DD6; the same holds
    // for 0xBEEF and 0x31C3.
    const Case cases[] = {
        {QByteArray("abc"), 0, 0x1EE4},
        {QByteArray("123456789"), 0, 0xBEEF},
        {QByteArray(), 0, 0x0000},
        {QByteArray(), 0x1234, 0x1234},          // no bytes: the initial value
        {QByteArray("abc\0\0", 5), 0, 0x9DD6},   // the usual XMODEM value of "abc"
        {QByteArray("123456789\0\0", 11), 0, 0x31C3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BootCrc16(c.initial, u8(c.data), std::uint16_t(c.data.size())), c.crc) << c.data.toHex().constData();
        // The emulator's function takes no initial value, so the two can be compared only where
        // the case starts from 0.
        if (c.initial == 0) {
            EXPECT_EQ(emu::BootCheckSum(c.data), c.crc) << "the emulator's own check sum agrees";
        }
    }
}

TEST(BootFrameLayout, RoundTripAndCheckSum)
{
    // Each field gets a value of its own, so two fields swapped in the layout would show in the
    // checks below.
    emu::BootIdentity id;
    id.programVersion = 0x1203;
    id.hardwareId = 0xA1B2;
    id.hardwareVersion = 7;
    id.hardwareVariant = 0xFF;
    const QByteArray bytes = emu::BootEmulator::Frame(2, id, 0x5123);
    ASSERT_EQ(bytes.size(), qsizetype(TBootFrame::kSize));
    const TBootFrame f = TBootFrame::readFrom(u8(bytes));
    EXPECT_EQ(f.Type, 2);
    EXPECT_EQ(f.ProgramVersion, 0x1203);
    EXPECT_EQ(f.HardwareId, 0xA1B2);
    EXPECT_EQ(f.HardwareVersion, 7);
    EXPECT_EQ(f.HardwareVariant, 0xFF);
    EXPECT_EQ(f.Page, 0x5123);
    // The page number is the low 12 bits of the field: 0x5123 gives 0x123, while the upper 5 stays
    // visible in Page.
    EXPECT_EQ(f.PageNumber(), 0x123);
    EXPECT_TRUE(f.CrcMatches());
    EXPECT_EQ(f.bytes(), bytes);
    TBootFrame g = f;
    // Changing a field leaves the stored sum as it was, so the frame no longer matches until Seal
    // computes it anew.
    g.Page = 0x0124;
    EXPECT_FALSE(g.CrcMatches());
    g.Seal();
    EXPECT_TRUE(g.CrcMatches());
}

// ---------------------------------------------------------------- image checks

class BootImageFile : public ::testing::Test {
protected:
    // The language table is shared by all tests; with none set, the error texts come out in
    // English as the tests expect them.
    void SetUp() override { SetLanguageTable(QString(), nullptr); }
    // With the default parameters the image has 4 pages of 24 bytes after a header of 26, which is
    // 26 + 4 * 24 = 122 bytes.
    static QByteArray image(const emu::BootImageParams& s = {}) { return emu::BuildBootImage(s); }
};

TEST_F(BootImageFile, DamagedImagesAreRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    emu::BootImageParams odd;
    // A page is 8 header bytes and then 16-bit words; 23 - 8 = 15 bytes would end in half a word.
    odd.pageSize = 23;
    emu::BootImageParams tiny;
    tiny.pageSize = 6;
    emu::BootImageParams tooManyHw;
    // One more than the twenty versions that WellFormedImagesAreRead accepts.
    tooManyHw.hardwareVersions.assign(21, 3);
    emu::BootImageParams tooManyPages;
    // A frame has 12 bits for the page number, 0 to 4095, so 4096 pages is the most it can
    // address. The page size of 8 is valid by itself, which leaves the page count as the only
    // reason to refuse.
    tooManyPages.pageCount = 4097;
    tooManyPages.pageSize = 8;
    QByteArray wrongMagic = image();
    wrongMagic[9] = 'X';
    QByteArray lowerMagic = image();
    lowerMagic[0] = 'b';
    QByteArray hugePages = image();
    hugePages[12] = char(0xFF); // PageCount 65535 + the rest of the header as it was
    hugePages[13] = char(0xFF);
    const Case cases[] = {
        {"empty", QByteArray()},
        {"25 bytes", image().left(25)},
        {"byte 9 not zero", wrongMagic},
        {"magic in other case", lowerMagic},
        {"21 hardware versions", image(tooManyHw)},
        {"odd page size", image(odd)},
        {"page size below 8", image(tiny)},
        {"more pages than a frame can number", image(tooManyPages)},
        {"last page cut short", image().chopped(1)},
        {"one page missing", image().chopped(24)},
        {"a byte too many", image() + QByteArray(1, '\0')},
        {"header claims 65535 pages", hugePages},
        {"header only", image().left(26)},
    };
    // Whatever the damage, the caller gets the same exception type and the same text. An accepted
    // image is reported by name and the loop goes on to the next case.
    for (const Case& c : cases) {
        try {
            ParseBootImage(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const EBootFileFormat& e) {
            EXPECT_STREQ(e.what(), "Bad file format.") << c.name;
        }
    }
}

TEST_F(BootImageFile, RefusalIsTranslated)
{
    auto table = std::make_shared<MemIniFile>();
    // The English text is the key in the table, so the message in the code and the key here have
    // to be the same to the letter.
    table->setText(QStringLiteral("[ru]\r\nBad file format.=Неверный формат файла.\r\n"));
    SetLanguageTable(QStringLiteral("ru"), table);
    try {
        // One byte short of the 26-byte header, so the contents do not matter.
        ParseBootImage(QByteArray(25, 'x'));
        ADD_FAILURE() << "accepted";
    } catch (const EBootFileFormat& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Неверный формат файла."));
    }
    // Takes the Russian table out again, since it would otherwise stay in force for whatever runs
    // next.
    SetLanguageTable(QString(), nullptr);
}

TEST_F(BootImageFile, WellFormedImagesAreRead)
{
    struct Case {
        const char* name;
        int pages;
        int pageSize;
        std::vector<std::uint16_t> hw;
        std::vector<std::uint16_t> sw;
    };
    // The edges of what is accepted: a page of 8 bytes has no words, one of 520 has (520 - 8) / 2
    // = 256, and both the version lists and the page list may be empty.
    const Case cases[] = {
        {"usual", 5, 24, {3, 4}, {0x1203, 0x1210}},
        {"page of a header only", 3, 8, {1}, {0x0001}},
        {"no versions", 2, 10, {}, {}},
        {"twenty hardware versions", 1, 520, std::vector<std::uint16_t>(20, 9), {0x2000}},
        {"no pages", 0, 24, {3}, {0x1203}},
    };
    for (const Case& c : cases) {
        emu::BootImageParams s;
        s.pageCount = c.pages;
        s.pageSize = c.pageSize;
        s.hardwareVersions = c.hw;
        s.softwareVersions = c.sw;
        s.hardwareId = 0x0132;
        s.hardwareVariant = 5;
        const TBootImage img = ParseBootImage(emu::BuildBootImage(s));
        EXPECT_EQ(img.FPageSize, c.pageSize) << c.name;
        EXPECT_EQ(img.FHardwareId, 0x0132) << c.name;
        EXPECT_EQ(img.FHardwareVariant, 5) << c.name;
        EXPECT_EQ(img.FHardwareVersions, c.hw) << c.name;
        EXPECT_EQ(img.FSoftwareVersions, c.sw) << c.name;
        // Fatal on a mismatch, because the loop below reads pages by index up to the expected
        // count.
        ASSERT_EQ(img.PageCount(), c.pages) << c.name;
        for (int k = 0; k < c.pages; ++k) {
            const QByteArray want = emu::BootPageBytes(s, k);
            const TVarLoadPage& p = img.FPages.at(k);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p.Header.data()), 8), want.left(8)) << c.name << k;
            ASSERT_EQ(p.Words.size(), std::size_t(c.pageSize - 8) / 2) << c.name;
            // Words are stored low byte first from byte 8 on: word 0 is made of bytes 8 and 9,
            // word 1 of bytes 10 and 11. The casts to unsigned keep a byte above 0x7F from
            // spreading its sign into the upper half.
            for (std::size_t w = 0; w < p.Words.size(); ++w)
                EXPECT_EQ(p.Words[w], std::uint16_t(std::uint8_t(want[qsizetype(8 + 2 * w)])
                                                    | (std::uint8_t(want[qsizetype(9 + 2 * w)]) << 8)))
                    << c.name << " page " << k << " word " << w;
        }
    }
}

TEST_F(BootImageFile, HeaderRoundTrip)
{
    const QByteArray bytes = image();
    const TBootFileHeader h = TBootFileHeader::readFrom(u8(bytes));
    EXPECT_EQ(h.Magic, TBootFileHeader::kMagic);
    EXPECT_EQ(h.PageCount, 4);
    EXPECT_EQ(h.PageSize, 24);
    EXPECT_EQ(BootImageFileSize(h), bytes.size());
    // The buffer has exactly the size of the header. Comparing all 26 bytes catches a field that
    // is read but not written back, even one not checked above.
    QByteArray back(26, '\0');
    h.writeTo(reinterpret_cast<std::uint8_t*>(back.data()));
    EXPECT_EQ(back, bytes.left(26));
}

TEST_F(BootImageFile, ReadFromDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rq32.bsk"));
    ASSERT_TRUE(testsupport::writeFile(path, image()));
    EXPECT_EQ(ReadBootImage(path).PageCount(), 4);
    // A file that cannot be read names itself.
    try {
        ReadBootImage(dir.filePath(QStringLiteral("missing.bsk")));
        ADD_FAILURE() << "read a missing file";
    } catch (const std::runtime_error& e) {
        // Only the file name is looked for, so the wording around it is free to change.
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("missing.bsk")));
    }
}

TEST(BootVersionTexts, Lists)
{
    // Each hex digit is one part of the version, written in decimal: 0xFA09 splits into F, A, 0, 9
    // and reads 15.10.0.9.
    EXPECT_EQ(SoftwareVersionText(0x1203), QStringLiteral("1.2.0.3"));
    EXPECT_EQ(SoftwareVersionText(0xFA09), QStringLiteral("15.10.0.9"));
    EXPECT_EQ(HardwareVersionText(2, 306, 4), QStringLiteral("2.306.4"));
}

// ---------------------------------------------------------------- page frame

TEST(BootPageFrame, LayoutAndCheckSum)
{
    struct Case {
        int pageSize;
        int page;
        std::uint16_t field;
        // Four pages unless a row says otherwise; the last row asks for page 0x101 = 257 and so
        // needs an image of 300.
        int pageCount = 4;
    };
    const Case cases[] = {
        {24, 0, 0x0000},
        {24, 3, 0xA003},  // flag bits come back unchanged
        {8, 1, 0xF001},   // no words: 14 bytes
        {520, 2, 0x1002},
        {24, 0x101, 0x0101, 300},  // a page number beyond one byte
    };
    for (const Case& c : cases) {
        emu::BootImageParams s;
        s.pageSize = c.pageSize;
        s.pageCount = c.pageCount;
        const TBootImage img = ParseBootImage(emu::BuildBootImage(s));
        const QByteArray f = BuildPageFrame(img, c.field);
        // Six bytes are added to the page: two leading bytes, the page field and the check sum. A
        // page of 24 bytes makes a frame of 30.
        ASSERT_EQ(f.size(), c.pageSize + 6) << c.pageSize;
        EXPECT_EQ(std::uint8_t(f[0]), 0x55);
        EXPECT_EQ(std::uint8_t(f[1]), 0x03);
        EXPECT_EQ(std::uint16_t(std::uint8_t(f[2]) | (std::uint8_t(f[3]) << 8)), c.field);
        EXPECT_EQ(f.mid(4, c.pageSize), emu::BootPageBytes(s, c.page)) << "the page as the file holds it";
        const std::uint16_t crc = std::uint16_t(std::uint8_t(f[f.size() - 2]) | (std::uint8_t(f[f.size() - 1]) << 8));
        // The sum leaves out the start byte 0x55 and itself. In a frame of 30 bytes it covers
        // bytes 1 to 27 and stands in bytes 28 and 29, low byte first.
        EXPECT_EQ(crc, emu::BootCheckSum(f.mid(1, f.size() - 3)));
    }
}

} // namespace
