// The spectrum page file: round trips through the spectrum graph's page
// file writer and this reader, the hand-written files, damaged files, and
// opening files as pages under their keys.
#include "datalogger/LoggerPages.h"
#include "datalogger/PageFileTestSupport.h"
#include "datalogger/SpecPageFile.h"
#include "displays/SpectrumExport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace pagefiletest;

// A page of lo .. hi MHz with a level for every 1/8 MHz.
TNotebookSpectrum09 SpectrumPage(int lo, int hi, std::uint8_t atten = 0)
{
    // The bounds must be whole MHz with lo not above hi. The date and time are fixed, and a test
    // that needs another year, or its own levels, sets them on the result.
    TNotebookSpectrum09 page;
    page.FMin = std::uint16_t(lo);
    page.FMax = std::uint16_t(hi);
    page.Atten = atten;
    page.Day = 28;
    page.Month = 2;
    page.Year = 10;
    page.Hour = 23;
    page.Minute = 59;
    page.setNameText(QStringLiteral("Подъезд 3"));
    // Both ends have a level, so 470 .. 480 gives 81 of them. The step 37 shares no factor with
    // 1024, so the first 1024 levels all differ and a row lost or shifted on the way shows up in
    // the comparison.
    for (int i = 0; i <= (hi - lo) * 8; ++i)
        page.Levels.push_back(std::uint16_t((i * 37) % 1024));
    return page;
}

// Builds the file's bytes in memory, so the round trips need no disk. The logger variant is the
// layout ReadSpecPageNbf takes.
QByteArray WriteNbf(const SpectrumModel& m)
{
    SpectrumExportContext c;
    c.title = QStringLiteral("Tarvel");
    c.loggerVariant = true;
    return SpectrumExport::BuildTabText(m, c);
}

// The file name matters even though nothing is opened: the page gets its name from it. A failed
// read is reported by EXPECT, since ASSERT cannot be used in a function that returns a value, and
// the test then goes on with whatever page it has.
TNotebookSpectrum09Ext Read(const QByteArray& bytes, const QString& fileName = QStringLiteral("/x/spectrum.nbf"))
{
    TNotebookSpectrum09Ext page;
    QString reason;
    EXPECT_TRUE(ReadSpecPageNbf(bytes, fileName, page, &reason)) << reason.toStdString();
    return page;
}

// The file ends with a line break, so the split leaves an empty piece after it. Removing that
// piece makes the list hold just the lines; bytes without a closing break would lose their last
// real line here.
QStringList Lines(const QByteArray& bytes)
{
    QStringList l = AnsiCodec::decode(bytes).split(QStringLiteral("\r\n"));
    l.removeLast();
    return l;
}

TEST(SpecPageFileRoundTrip, PageComesBackWithTheLevelsAtTheInput)
{
    struct Case {
        const char* what;
        int lo, hi;
        std::uint8_t atten;
        std::uint8_t year;
    };
    // The attenuator is a code and not a number of dB: 1 stands for 20 dB and 2 for 40 dB. The
    // range 5 .. 900 reaches both limits the reader accepts.
    const Case cases[] = {
        {"470 .. 480 MHz", 470, 480, 0, 10},
        {"attenuator 20 dB", 470, 480, 1, 10},
        {"attenuator 40 dB, whole range", 5, 900, 2, 10},
        {"no date", 100, 101, 0, NoDateYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNotebookSpectrum09 page = SpectrumPage(c.lo, c.hi, c.atten);
        page.Year = c.year;
        const QByteArray bytes = WriteNbf(SpecPageModel(page));
        const QStringList lines = Lines(bytes);
        // Five header lines come before the rows: 470 .. 480 MHz gives 5 + 80 + 1 = 86 lines.
        EXPECT_EQ(lines.size(), 5 + (c.hi - c.lo) * 8 + 1);
        if (c.year == NoDateYear) {
            // A page without date is written with the year 1889 but keeps its day and time. The
            // reader has to turn that year back into NoDateYear, or the comparison of the date
            // bytes below fails.
            EXPECT_EQ(lines[1], QStringLiteral("Data of the spectrum diagram from 28.02.1889 23:59:00"));
        }
        const TNotebookSpectrum09Ext back = Read(bytes, QStringLiteral("/x/Подъезд 3.nbf"));
        EXPECT_EQ(back.FMin, page.FMin);
        EXPECT_EQ(back.FMax, page.FMax);
        // The attenuation is already added to the levels in the file, so the page read back has
        // none. For that reason the loop below compares DisplayLevel and not the stored levels,
        // which differ as soon as the attenuator was on.
        EXPECT_EQ(back.Atten, 0);
        EXPECT_EQ(back.headerBytes().mid(4, 5), page.headerBytes().mid(4, 5)) << "the date bytes";
        EXPECT_EQ(back.nameText(), QStringLiteral("Подъезд 3"));
        EXPECT_EQ(back.FileName, QStringLiteral("Подъезд 3"));
        // The loop indexes both pages by the size of the first, so a difference in size has to end
        // the test here.
        ASSERT_EQ(back.Levels.size(), page.Levels.size());
        for (std::size_t i = 0; i < page.Levels.size(); ++i)
            ASSERT_EQ(back.DisplayLevel(i), page.DisplayLevel(i)) << i;
    }
}

TEST(SpecPageFileRoundTrip, ANarrowedWindowIsWhatComesBack)
{
    const TNotebookSpectrum09 page = SpectrumPage(470, 480);
    SpectrumModel m = SpecPageModel(page);
    // The window is counted in steps of 1/8 MHz. From 472 to 475 MHz that is 3 * 8 + 1 = 25
    // levels, and they begin at index (472 - 470) * 8 = 16 and end at (475 - 470) * 8 = 40 of the
    // full page.
    m.StoreFreqWindow(472 * 8, 475 * 8);
    const QByteArray bytes = WriteNbf(m);
    EXPECT_EQ(Lines(bytes).size(), 5 + 25);
    const TNotebookSpectrum09Ext back = Read(bytes);
    EXPECT_EQ(back.FMin, 472);
    EXPECT_EQ(back.FMax, 475);
    ASSERT_EQ(back.Levels.size(), 25u);
    EXPECT_EQ(back.Levels.front(), page.Levels[16]);
    EXPECT_EQ(back.Levels.back(), page.Levels[40]);

    // A window that does not start on a whole MHz: the header names whole
    // MHz, and the file still reads.
    m.StoreFreqWindow(472 * 8 + 3, 475 * 8 + 5);
    // The window is now 472.375 .. 475.625 MHz, or steps 3779 to 3805, which makes 27 rows. Whole
    // MHz bounds cannot give that number exactly, so the reader's check of the row count has to
    // leave room for it.
    EXPECT_EQ(Read(WriteNbf(m)).Levels.size(), 27u);
}

TEST(SpecPageFileWriter, PageFileMatchesTheHandWrittenFile)
{
    TNotebookSpectrum09 page = SpectrumPage(470, 471, 1);
    // Nine levels for the nine steps of 1 MHz. Levels are in tenths of a dB, so the attenuator's
    // 20 dB adds 200: 253 is read back as 453 and 1023 as 1223.
    page.Levels = {253, 254, 0, 1000, 1023, 321, 320, 319, 799};
    const QByteArray expected = Golden("spectrum-page.nbf");
    // Compares with a fixed file, because a round trip alone would not notice a mistake that
    // writer and reader share.
    EXPECT_TRUE(SameBytes(expected, WriteNbf(SpecPageModel(page))));
    const TNotebookSpectrum09Ext back = Read(expected);
    EXPECT_EQ(back.Levels, (TNotebookSpectrum09PointSet{453, 454, 200, 1200, 1223, 521, 520, 519, 999}));
    EXPECT_EQ(back.Atten, 0);
}

TEST(SpecPageFileReader, HandWrittenFiles)
{
    // 65535, or 6553.5 dB, is the largest level that fits; one tenth more is among the damaged
    // files below.
    const std::vector<std::uint16_t> levels = {453, 453, 0, 1200, 65535, 521, 520, 519, 999};
    struct Case {
        const char* file;
        std::uint8_t year, month, day, hour, minute;
    };
    const Case cases[] = {
        {"spectrum-nodate.nbf", NoDateYear, 1, 1, 0, 0},
        {"spectrum-russian.nbf", 10, 2, 28, 23, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const TNotebookSpectrum09Ext page = Read(Golden(c.file), GoldenPath(c.file));
        EXPECT_EQ(page.FMin, 470);
        EXPECT_EQ(page.FMax, 471);
        EXPECT_EQ(page.Levels, levels);
        EXPECT_EQ(page.Year, c.year);
        EXPECT_EQ(page.Month, c.month);
        EXPECT_EQ(page.Day, c.day);
        EXPECT_EQ(page.Hour, c.hour);
        EXPECT_EQ(page.Minute, c.minute);
        EXPECT_EQ(page.Atten, 0);
    }
    // The year 7777, and an unreadable one.
    QStringList lines = Lines(Golden("spectrum-nodate.nbf"));
    // Day and month are letters here, and the file is still accepted as one without date.
    lines[1] = QStringLiteral("Data of the spectrum diagram from dd.mm.7777 hh:nn:ss");
    EXPECT_EQ(Read(Bytes(lines)).Year, NoDateYear);
    // A year that is no number does not make the file bad: the page gets year byte 0, which
    // differs from having no date.
    lines[1] = QStringLiteral("Data of the spectrum diagram from 01.01.year 00:00:00");
    EXPECT_EQ(Read(Bytes(lines)).Year, 0);
    // A name longer than the name field.
    EXPECT_EQ(Read(Golden("spectrum-nodate.nbf"), QStringLiteral("/x/abcdefghijklmnopqrstu.nbf")).nameText(),
              QStringLiteral("abcdefghijklmnopq"));
}

// A damaged file is refused with " Bad format!" and leaves what the caller
// holds as it was.
TEST(SpecPageFileReader, DamagedFilesAreRefused)
{
    const QStringList g = Lines(Golden("spectrum-nodate.nbf"));
    auto with = [&g](qsizetype line, const QString& text) {
        QStringList l = g;
        l[line] = text;
        return Bytes(l);
    };
    auto range = [&](const char* text) { return with(3, QString::fromUtf8(text)); };
    QStringList emptyAmong = g;
    emptyAmong.insert(8, QString());
    QStringList emptyAfter = g;
    emptyAfter << QString();
    // A page of 470 .. 480 MHz whose file lost its last 3 MHz.
    QStringList cut = Lines(WriteNbf(SpecPageModel(SpectrumPage(470, 480))));
    // 24 rows are 3 MHz, so 57 rows are left while the range line still promises 81.
    cut = cut.mid(0, cut.size() - 24);
    QStringList tooMany = g;
    // Eight more rows make 17, the number a range of 2 MHz would have, while the header says 1
    // MHz.
    for (int i = 0; i < 8; ++i)
        tooMany << g.last();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"two lines", Bytes(g.mid(0, 2))},
        {"no range line", Bytes(g.mid(0, 3))},
        {"an unknown header", with(1, QStringLiteral("Channel Data Logger data from 01.01.2009 00:00:00"))},
        {"no lower bound", range("Frequency range 470.000 MHz to 471.000 MHz")},
        {"no upper bound", range("Frequency range from 470.000 MHz till 471.000 MHz")},
        {"no unit", range("Frequency range from 470.000 to 471.000")},
        {"a lower bound below 5 MHz", range("Frequency range from 4.000 MHz to 471.000 MHz")},
        {"an upper bound above 900 MHz", range("Frequency range from 470.000 MHz to 901.000 MHz")},
        {"bounds the wrong way round", range("Frequency range from 471.000 MHz to 470.000 MHz")},
        {"equal bounds", range("Frequency range from 470.000 MHz to 470.000 MHz")},
        {"equal bounds and the one row they would have", [&] {
             // With equal bounds one row is the right number, so the row count finds nothing wrong
             // here and the file has to be refused for its bounds.
             QStringList l = g.mid(0, 6);
             l[3] = QStringLiteral("Frequency range from 470.000 MHz to 470.000 MHz");
             return Bytes(l);
         }()},
        {"unreadable bounds", range("Frequency range from abc.000 MHz to 471.000 MHz")},
        {"a negative level", with(7, QStringLiteral("470.250\t\t-0.50"))},
        {"a level beyond 16 bits", with(7, QStringLiteral("470.250\t\t6553.60"))},
        {"an unreadable level", with(7, QStringLiteral("470.250\t\tloud"))},
        {"a row without level", with(7, QStringLiteral("470.250"))},
        {"an empty line among the rows", Bytes(emptyAmong)},
        {"an empty line after the rows", Bytes(emptyAfter)},
        {"rows missing at the end", Bytes(cut)},
        {"rows beyond the range", Bytes(tooMany)},
        {"an empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNotebookSpectrum09Ext out;
        // Values that no file here contains, so that a reader which clears or fills the page
        // before it has checked the whole file is caught.
        out.FileName = QStringLiteral("kept");
        out.Levels = {1, 2, 3};
        QString reason;
        EXPECT_FALSE(ReadSpecPageNbf(c.bytes, QStringLiteral("/x/s.nbf"), out, &reason));
        EXPECT_EQ(reason, QStringLiteral("Bad format!"));
        EXPECT_EQ(out.FileName, QStringLiteral("kept"));
        EXPECT_EQ(out.Levels, (TNotebookSpectrum09PointSet{1, 2, 3}));
    }
}

TEST(SpecPageFileOpen, KeysAlreadyOpenPagesAndThe256thPage)
{
    QTemporaryDir dir;
    const auto copy = [&dir](const QString& relative) {
        const QString path = dir.filePath(relative);
        EXPECT_TRUE(testsupport::writeFile(path, Golden("spectrum-nodate.nbf")));
        return path;
    };
    TFileSpecPageMap pages;
    QStringList statuses;
    const auto progress = [&statuses](const QString& s, int) { statuses << s; };
    const PageFiles::TPageFileLoad first = LoadSpecPageFile(copy(QStringLiteral("стояк.nbf")), pages, progress);
    ASSERT_EQ(first.Result, PageFiles::TPageFileLoad::Opened) << first.Message.toStdString();
    EXPECT_EQ(first.Key, 1);
    EXPECT_EQ(statuses.first(), QStringLiteral("Opening of a file"));
    EXPECT_EQ(statuses.last(), QStringLiteral("Stop"));
    ASSERT_EQ(LoadSpecPageFile(copy(QStringLiteral("b.nbf")), pages).Key, 2);

    const TFileSpecPageMap before = pages;
    // Same file name, another folder: pages are told apart by name and not by path. The answer
    // carries the key of the page already open, and the map stays as it is.
    const PageFiles::TPageFileLoad again = LoadSpecPageFile(copy(QStringLiteral("x/стояк.nbf")), pages);
    EXPECT_EQ(again.Result, PageFiles::TPageFileLoad::AlreadyOpen);
    EXPECT_EQ(again.Key, 1);
    EXPECT_EQ(again.Message, QStringLiteral("Page \"стояк\" it is already open!"));
    EXPECT_EQ(pages, before);

    // Cut after 200 bytes. The user's message joins the full path and the reader's reason, and no
    // key is taken for the failed page.
    const QString damaged = dir.filePath(QStringLiteral("damaged.nbf"));
    ASSERT_TRUE(testsupport::writeFile(damaged, Golden("spectrum-nodate.nbf").left(200)));
    const PageFiles::TPageFileLoad bad = LoadSpecPageFile(damaged, pages);
    EXPECT_EQ(bad.Message, QStringLiteral("It was not possible to open the file:\n") + damaged
                               + QStringLiteral("\n\nReason:\nBad format!"));
    EXPECT_EQ(pages, before);

    // Fills every key up to the last, renaming the two open pages as well. No page is then called
    // "c", so the next load cannot end as already open and must fail for want of a free key.
    for (int key = 1; key <= Logger::LastFileKey; ++key)
        pages[key].FileName = QString::number(key);
    const TFileSpecPageMap full = pages;
    const PageFiles::TPageFileLoad last = LoadSpecPageFile(copy(QStringLiteral("c.nbf")), pages);
    EXPECT_EQ(last.Result, PageFiles::TPageFileLoad::Failed);
    EXPECT_TRUE(last.Message.endsWith(QStringLiteral("All 255 places for pages from files are in use")));
    EXPECT_EQ(pages, full);
}

} // namespace
