/*
 * Checks how TV systems are read from and written to .tvs files, on real files in a temporary
 * folder. A file is a nine-byte magic followed by blocks, each a 64-byte header and as many 8-byte
 * channel records as its count says. The helpers build such bytes by hand, so that a test can lie
 * about a count or cut a record short, and the results are compared with the loaded system or the
 * exact error text. LoadTvsFile keeps the file's order, LoadTvsTemplate sorts, and both must leave
 * the caller's system untouched when they fail.
 */
#include "plans/TvSystemFile.h"
#include "plans/TvsTemplate.h"

#include "PlanTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace TvSystemFile;

// The count is written as given and need not match the channels a test puts behind it; the damaged
// files depend on that. The parameters are filled so that a header read from here differs from an
// empty one.
QByteArray Header(int count, std::uint8_t audio = 52, const char* name = "Sys")
{
    TTvSysInfo s;
    s.ChanCount = static_cast<std::uint8_t>(count);
    s.AudioShift = audio;
    s.Params.fill(0x11);
    s.setNameText(QString::fromLatin1(name));
    return s.headerBytes();
}

// Gives the 8-byte record as it stands in a file. The reserved byte comes before the band in the
// arguments, so a test that wants another width has to pass the 0 as well, as in Channel(400, "n",
// 0, 11).
QByteArray Channel(std::uint16_t freq, const char* name, std::uint8_t reserved = 0, std::uint8_t band = 64)
{
    TSysChannel c;
    c.Freq = freq;
    c.Band = band;
    c.Reserved = reserved;
    c.setNameText(QString::fromLatin1(name));
    QByteArray b(8, '\0');
    c.writeTo(reinterpret_cast<std::uint8_t*>(b.data()));
    return b;
}

class TvSystemFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString put(const QString& name, const QByteArray& bytes)
    {
        // A failed write is reported with EXPECT because ASSERT returns without a value and cannot
        // be used in a function that returns one.
        const QString p = dir.filePath(name);
        EXPECT_TRUE(testsupport::writeFile(p, bytes));
        return p;
    }
};

TEST_F(TvSystemFileTest, SavedFileLayoutAndRoundTrip)
{
    TTvSysInfo sys = plantest::SampleTvSystem(5);
    std::reverse(sys.Channels.begin(), sys.Channels.end()); // saving sorts them
    sys.ChanCount = 99;                                       // saving refreshes it
    // After the reversal index 0 holds the highest channel, which the sort in SaveTvsFile moves to
    // the end; that is why the name is looked for in the file's last record.
    sys.Channels[0].setNameText(QStringLiteral("ABCD"));      // four characters, no terminator
    const QString a = dir.filePath("a.tvs");
    QString error;
    ASSERT_TRUE(SaveTvsFile(a, sys, &error)) << error.toStdString();
    EXPECT_EQ(sys.ChanCount, 5);
    EXPECT_TRUE(std::is_sorted(sys.Channels.begin(), sys.Channels.end(), CompareSysChannels));

    const QByteArray bytes = testsupport::readFile(a);
    // Magic, one header and five records make 113 bytes; nothing else is stored, neither padding
    // nor a checksum.
    ASSERT_EQ(bytes.size(), 9 + 64 + 8 * 5);
    // The length is given because the ninth byte is a zero, at which a QByteArray made from a
    // plain string would stop.
    EXPECT_EQ(bytes.left(9), QByteArray("TTVSySEd\0", 9));
    EXPECT_EQ(bytes.mid(9, 64), sys.headerBytes());
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[9]), 5);
    EXPECT_EQ(bytes.right(8).mid(4), QByteArray("ABCD")); // the highest channel, last

    TTvSysInfo back;
    ASSERT_TRUE(LoadTvsFile(a, back, &error)) << error.toStdString();
    EXPECT_EQ(back, sys); // the 45 parameter bytes and the reserved bytes included
    EXPECT_EQ(back.nameText(), QStringLiteral("ОИРТ D/K кабель"));
    EXPECT_EQ(back.Channels.back().nameText(), QStringLiteral("ABCD"));
    const QString b = dir.filePath("b.tvs");
    ASSERT_TRUE(SaveTvsFile(b, back));
    // Loading and saving again must reproduce the file byte for byte, so nothing may be normalised
    // on the way.
    EXPECT_EQ(testsupport::readFile(b), bytes);

    // 16 characters of system name: 16 bytes and a zero; 17 stored bytes read as 17.
    sys.setNameText(QStringLiteral("0123456789ABCDEFXYZ"));
    ASSERT_TRUE(SaveTvsFile(a, sys));
    // The name fills the last 17 bytes of the header, from offset 47. "XYZ" is cut off, since
    // saving keeps the last byte for the zero.
    EXPECT_EQ(testsupport::readFile(a).mid(9 + 47, 17), QByteArray("0123456789ABCDEF\0", 17));
    QByteArray seventeen = testsupport::readFile(a);
    // Overwrites that closing zero, the last header byte. The reader has to stop at the end of the
    // field, or it would run on into the first channel.
    seventeen[9 + 63] = 'Z';
    ASSERT_TRUE(LoadTvsFile(put("17.tvs", seventeen), back));
    EXPECT_EQ(back.nameText(), QStringLiteral("0123456789ABCDEFZ"));
}

// Channels add up over the blocks while a later header replaces the earlier one. Two blocks of 3
// and 2 therefore give five channels but a count of 2 and a shift of 52, so ChanCount cannot be
// taken for the number of channels after a load.
TEST_F(TvSystemFileTest, BlocksAndEdgesOfTheFormat)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<std::uint16_t> freqs; // file order
        int countByte;
        std::uint8_t audio;
    };
    const QByteArray magic = kMagic;
    const Case cases[] = {
        {"only the magic", magic, {}, 0, 0},
        {"two blocks of 3 and 2", magic + Header(3, 40) + Channel(800, "a") + Channel(600, "b") + Channel(700, "c")
                                      + Header(2, 52) + Channel(500, "d") + Channel(900, "e"),
         {800, 600, 700, 500, 900}, 2, 52},
        {"a header with count 0 before the next", magic + Header(0, 1) + Header(1, 2) + Channel(400, "x"), {400}, 1, 2},
        {"a block of 112", [&] {
             QByteArray b = magic + Header(112);
             // These channels lie 0.125 MHz apart, are 8 MHz wide and share one name, yet the file
             // loads. Reading does not test for overlaps or repeated names.
             for (int i = 0; i < 112; ++i)
                 b += Channel(static_cast<std::uint16_t>(400 + i), "c");
             return b;
         }(), [] {
             std::vector<std::uint16_t> f;
             for (int i = 0; i < 112; ++i)
                 f.push_back(static_cast<std::uint16_t>(400 + i));
             return f;
         }(), 112, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with two channels, so that anything left over from before the load would show in
        // the comparison.
        TTvSysInfo sys = plantest::SampleTvSystem(2);
        QString error;
        ASSERT_TRUE(LoadTvsFile(put("t.tvs", c.bytes), sys, &error)) << error.toStdString();
        std::vector<std::uint16_t> freqs;
        for (const TSysChannel& ch : sys.Channels)
            freqs.push_back(ch.Freq);
        EXPECT_EQ(freqs, c.freqs);
        EXPECT_EQ(sys.ChanCount, c.countByte);
        EXPECT_EQ(sys.AudioShift, c.audio);
        if (c.freqs.empty()) {
            EXPECT_EQ(sys, TTvSysInfo{});
        }
    }
}

// The reason a channel outside the meter's range gives: its name, carrier
// and width in MHz.
QString outside(const char* name, int freq, int band)
{
    // Mirrors the reader's message with both numbers in MHz to three decimals: outside("lo", 49,
    // 64) ends in 6.125 / 8.000.
    return QStringLiteral("A channel lies outside 5..900 MHz or is not 1.5..20 MHz wide: \"%1\" %2 / %3")
        .arg(QLatin1String(name))
        .arg(freq / 8.0, 0, 'f', 3)
        .arg(band / 8.0, 0, 'f', 3);
}

TEST_F(TvSystemFileTest, DamagedFilesChangeNothing)
{
    const QByteArray magic = kMagic;
    // Both blocks are within the limit by themselves, 100 and 13; it is their sum of 113 that has
    // to be refused.
    QByteArray twoBlocks = magic + Header(100);
    for (int i = 0; i < 100; ++i)
        twoBlocks += Channel(static_cast<std::uint16_t>(400 + i), "c");
    twoBlocks += Header(13);
    for (int i = 0; i < 13; ++i)
        twoBlocks += Channel(static_cast<std::uint16_t>(600 + i), "d");
    // The 200 records are really present, so the count is what fails here and not the end of the
    // data.
    QByteArray count200 = magic + Header(200);
    for (int i = 0; i < 200; ++i)
        count200 += Channel(static_cast<std::uint16_t>(400 + i), "c");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString reason;
    };
    // The channel limits are in eighths: a carrier at 49 starts its band at 39, below the 40 that
    // make 5 MHz, and 7147 with a width of 64 ends at 7201, above 7200. Widths from 12 to 160
    // pass. 257 headers are one more than is accepted, even if they are empty.
    const Case cases[] = {
        {"magic differs", QByteArray("TTVSySEe\0", 9) + Header(0), kBadFormat},
        {"ninth byte not zero", QByteArray("TTVSySEdX", 9) + Header(0), kBadFormat},
        {"shorter than the magic", QByteArray("TTVS"), kBadFormat},
        {"empty", QByteArray(), kBadFormat},
        {"cut inside a header", magic + Header(0).left(30), QStringLiteral("Stream read error")},
        {"cut inside a channel", magic + Header(2) + Channel(400, "a") + Channel(500, "b").left(5),
         QStringLiteral("Stream read error")},
        {"count above the records", magic + Header(3) + Channel(400, "a"), QStringLiteral("Stream read error")},
        {"count 200", count200, QStringLiteral("A TV system holds at most 112 channels: 200")},
        {"113 in two blocks", twoBlocks, QStringLiteral("A TV system holds at most 112 channels: 113")},
        {"a channel at 65535", magic + Header(2) + Channel(400, "a") + Channel(65535, "far"), outside("far", 65535, 64)},
        {"a channel 255 eighths wide", magic + Header(1) + Channel(400, "w", 0, 255), outside("w", 400, 255)},
        {"a carrier below 6.25 MHz", magic + Header(1) + Channel(49, "lo"), outside("lo", 49, 64)},
        {"a band beyond 900 MHz", magic + Header(1) + Channel(7147, "hi"), outside("hi", 7147, 64)},
        {"1.375 MHz wide", magic + Header(1) + Channel(400, "n", 0, 11), outside("n", 400, 11)},
        {"20.125 MHz wide", magic + Header(1) + Channel(400, "n", 0, 161), outside("n", 400, 161)},
        {"more headers than a file has", [&] {
             QByteArray b = magic;
             for (int i = 0; i < 257; ++i)
                 b += Header(0);
             return b;
         }(),
         kBadFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = put("bad.tvs", c.bytes);
        TTvSysInfo sys = plantest::SampleTvSystem(3);
        const TTvSysInfo before = sys;
        QString error;
        // Set to Ok beforehand, so that Damaged can only come from the call.
        ReadStatus status = ReadStatus::Ok;
        EXPECT_FALSE(LoadTvsFile(p, sys, &error, &status));
        EXPECT_EQ(status, ReadStatus::Damaged);
        EXPECT_EQ(error, OpenFailureText(p, c.reason));
        EXPECT_EQ(sys, before);

        // The template loader must report the same status and text as LoadTvsFile and likewise
        // leave the system as it was.
        const TvsTemplateResult t = LoadTvsTemplate(p, sys);
        EXPECT_EQ(t.status, ReadStatus::Damaged);
        EXPECT_EQ(t.message, error);
        EXPECT_EQ(sys, before);
    }
    EXPECT_EQ(OpenFailureText(QStringLiteral("/x/y.tvs"), QStringLiteral("why")),
              QStringLiteral("It was not possible to open the file:\n/x/y.tvs\n\nReason:\nwhy"));
}

// The ends of the limits read: the lowest and highest bands, the narrowest
// and the widest channel, and 256 headers.
TEST_F(TvSystemFileTest, ChannelsAtTheLimitsRead)
{
    // Carrier 50 starts at exactly 5 MHz, 7146 ends at exactly 900 MHz, and widths 12 and 160 are
    // 1.5 and 20 MHz. The 255 empty headers added below bring the number to 256 and must not drop
    // the four channels read before them.
    QByteArray b = QByteArray(kMagic) + Header(4) + Channel(50, "lo") + Channel(7146, "hi") + Channel(400, "n", 0, 12)
                   + Channel(600, "w", 0, 160);
    for (int i = 0; i < 255; ++i)
        b += Header(0);
    TTvSysInfo sys;
    QString error;
    ASSERT_TRUE(LoadTvsFile(put("edges.tvs", b), sys, &error)) << error.toStdString();
    EXPECT_EQ(sys.Channels.size(), 4u);
}

TEST_F(TvSystemFileTest, FilesThatCannotBeOpened)
{
    TTvSysInfo sys = plantest::SampleTvSystem(3);
    const TTvSysInfo before = sys;
    // A missing file, a folder and an empty path. They count as CannotOpen with a message of their
    // own, apart from files that open but hold bad data.
    for (const QString& p : {dir.filePath("missing.tvs"), dir.path(), QString()}) {
        SCOPED_TRACE(p.toStdString());
        QString error;
        ReadStatus status = ReadStatus::Ok;
        EXPECT_FALSE(LoadTvsFile(p, sys, &error, &status));
        EXPECT_EQ(status, ReadStatus::CannotOpen);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open file"))) << error.toStdString();
        const TvsTemplateResult t = LoadTvsTemplate(p, sys);
        EXPECT_EQ(t.status, ReadStatus::CannotOpen);
        EXPECT_FALSE(t.ok());
        EXPECT_EQ(sys, before);
    }
}

TEST_F(TvSystemFileTest, SavingRefusesWhatCannotBeWritten)
{
    const QString p = put("old.tvs", "old");
    TTvSysInfo big = plantest::SampleTvSystem(113);
    const TTvSysInfo before = big;
    QString error;
    // The limit has to be checked before the file is opened for writing; otherwise the old
    // contents would be gone by the time the save is refused.
    EXPECT_FALSE(SaveTvsFile(p, big, &error));
    EXPECT_EQ(error, SaveFailureText(p, QStringLiteral("A TV system holds at most 112 channels: 113")));
    EXPECT_EQ(big, before);
    EXPECT_EQ(testsupport::readFile(p), QByteArray("old"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The body writer applies the limit too, and before its first byte, so that a stream is not
    // left with half a system.
    EXPECT_FALSE(WriteTvsBody(big, buffer, &error));
    EXPECT_TRUE(buffer.data().isEmpty());

    // A stream that takes nothing.
    TTvSysInfo sys = plantest::SampleTvSystem(2);
    // Not opened, so writing to it fails; the writer has to pass that on as false.
    QBuffer closed;
    EXPECT_FALSE(WriteTvsBody(sys, closed, &error));

    TTvSysInfo ok = plantest::SampleTvSystem(112);
    EXPECT_FALSE(SaveTvsFile(dir.filePath("no/folder/x.tvs"), ok, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("It was not possible to save the file:\n")));
    ASSERT_TRUE(SaveTvsFile(p, ok, &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(p).size(), 9 + 64 + 8 * 112);
}

TEST_F(TvSystemFileTest, TemplateSortsAndReplacesTheCopy)
{
    const QByteArray magic = kMagic;
    TTvSysInfo device = plantest::SampleTvSystem(4);
    // The frequencies of the two blocks interleave, so sorting within a block would not be enough
    // to get the order expected below.
    const QString p = put("t.tvs", magic + Header(3, 40, "First") + Channel(900, "c") + Channel(700, "b")
                                       + Channel(500, "a") + Header(2, 60, "Second") + Channel(800, "e")
                                       + Channel(600, "d"));
    const TvsTemplateResult r = LoadTvsTemplate(p, device);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    ASSERT_EQ(device.Channels.size(), 5u);
    std::vector<std::uint16_t> freqs;
    for (const TSysChannel& c : device.Channels)
        freqs.push_back(c.Freq);
    EXPECT_EQ(freqs, (std::vector<std::uint16_t>{500, 600, 700, 800, 900}));
    EXPECT_EQ(device.nameText(), QStringLiteral("Second"));
    EXPECT_EQ(device.AudioShift, 60);
    // The header is the last block's as stored, count 2 included, although five channels are now
    // held. Saving is what brings the count up to date.
    EXPECT_EQ(device.headerBytes(), Header(2, 60, "Second"));

    // Only the magic: an empty system, header all zero.
    ASSERT_TRUE(LoadTvsTemplate(put("m.tvs", magic), device).ok());
    EXPECT_EQ(device, TTvSysInfo{});
}

TEST_F(TvSystemFileTest, MessagesInRussian)
{
    plantest::ShippedLanguage ru("ru");
    // The reason is translated together with the text around it, although it is passed in as the
    // constant that the other tests compare in English.
    EXPECT_EQ(OpenFailureText(QStringLiteral("/x/y.tvs"), kBadFormat),
              QStringLiteral("Не удалось открыть файл:\n/x/y.tvs\n\nПричина:\nНекорректный формат"));
    EXPECT_TRUE(SaveFailureText(QStringLiteral("/x/y.tvs"), QStringLiteral("z")).startsWith(QStringLiteral("Не удалось сохранить файл:\n")));
}

} // namespace
