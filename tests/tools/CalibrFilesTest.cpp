/*
 * Checks the files of calibration tables: building them as tab-separated text or CSV, writing them
 * to disk, and reading the text form back. Levels are whole hundredths of a dB, so a table that is
 * written and parsed can be compared exactly. A file has four heading lines before its rows, and
 * the parser either takes the whole file or returns empty tables with a reason. The fixture sets
 * the language, because headings and messages are translated; tests that load none get the English
 * texts.
 */
#include "tools/CalibrFiles.h"

#include "common/TestSupport.h"
#include "platform/AnsiCodec.h"
#include "platform/Language.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The shipped language files, for texts as the user sees them.
class CalibrTableFiles : public ::testing::Test {
protected:
    void useLanguage(const char* lang) { LoadLanguage(testsupport::binDir() + "/Locale", lang); }
    // Without this the language of one test would reach the next: BoundsOfLinesAndTables loads
    // none and expects an English reason.
    void TearDown() override { SetLanguageTable(QString(), nullptr); }
};

CalibrFileContext context(QChar sep)
{
    CalibrFileContext c;
    c.title = QStringLiteral("Tarvel");
    // A fixed time, since it is printed in the second heading line and the tests compare whole
    // files byte for byte.
    c.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    c.decimalSeparator = sep;
    return c;
}

CalibrTables twoRows()
{
    // Levels are in hundredths of a dB. 1270 and -1280 are the ends of what a signed byte of
    // tenths can hold: 127 and -128 times 10.
    CalibrTables t;
    t.curves[0] = {{5, -100}, {6, 1270}};
    t.curves[1] = {{5, 50}, {6, -1280}};
    t.curves[2] = {{5, 1270}, {6, 0}};
    return t;
}

// Tables like a complete reading: 896 points each, tenths of a dB.
CalibrTables fullTables()
{
    CalibrTables t;
    // Rounding comes before the factor of 10, so each level is a multiple of 10 hundredths. For k
    // = 2 the rounded value lies between -30 and 10, which is -3.00 to 1.00 dB.
    for (int k = 0; k < 3; ++k)
        for (int f = 5; f <= 900; ++f)
            t.curves[static_cast<std::size_t>(k)].push_back(
                CalibrPoint{double(f), 10 * static_cast<int>(std::lround(20 * std::sin(f / 70.0 + k) - 5 * k))});
    return t;
}

// Puts the four heading lines before the given rows. The fourth is just a word, which works
// because the parser does not compare the column headings with any text.
QByteArray file(const QByteArray& body)
{
    return QByteArray("Tarvel\r\nThe table of calibration from 05.03.2024 14:07:09\r\n\r\nheadings\r\n") + body;
}

} // namespace

TEST_F(CalibrTableFiles, LevelsWithTwoDecimals)
{
    // -5 is the case to watch: its whole part is 0, and 0 has no sign, so the minus must be
    // written separately to get -0,05.
    struct Case {
        int centiDb;
        QChar sep;
        const char* text;
    } const cases[] = {{-100, u'.', "-1.00"}, {1270, u',', "12,70"}, {-1280, u'.', "-12.80"}, {0, u'.', "0.00"},
                       {-5, u',', "-0,05"}, {123456, u'.', "1234.56"}, {7, u'.', "0.07"}};
    for (const Case& c : cases)
        EXPECT_EQ(CalibrFiles::FormatLevel(c.centiDb, c.sep), QString::fromLatin1(c.text)) << c.centiDb;
}

TEST_F(CalibrTableFiles, TextAndCsvTablesByteForByte)
{
    useLanguage("en");
    EXPECT_EQ(CalibrFiles::BuildText(twoRows(), context(u'.')),
              QByteArray("Tarvel\r\n"
                         "The table of calibration from 05.03.2024 14:07:09\r\n"
                         "\r\n"
                         "F, MHz\t\t0 dB\t\t\t20 dB\t\t\t40 dB\r\n"
                         "5\t\t-1.00\t\t\t0.50\t\t\t12.70\r\n"
                         "6\t\t12.70\t\t\t-12.80\t\t\t0.00\r\n"));
    EXPECT_EQ(CalibrFiles::BuildCsv(twoRows(), context(u',')),
              QByteArray("Tarvel\r\n"
                         "The table of calibration from;05.03.2024 14:07:09\r\n"
                         "\r\n"
                         "F, MHz;0 dB;20 dB;40 dB\r\n"
                         "5;\"-1,00\";\"0,50\";\"12,70\"\r\n"
                         "6;\"12,70\";\"-12,80\";\"0,00\"\r\n"));

    // Russian headings in the code page of the files.
    useLanguage("ru");
    // The builders return bytes in the ANSI code page, so they are decoded before being compared
    // with Unicode text.
    const QString text = AnsiCodec::decode(CalibrFiles::BuildText(twoRows(), context(u',')));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tarvel\r\nТаблица калибровки от 05.03.2024 14:07:09\r\n\r\n"
                                               "F, МГц\t\t0 дБ\t\t\t20 дБ\t\t\t40 дБ\r\n5\t\t-1,00")))
        << text.left(120).toStdString();
    const QString csv = AnsiCodec::decode(CalibrFiles::BuildCsv(twoRows(), context(u',')));
    EXPECT_TRUE(csv.contains(QStringLiteral("Таблица калибровки от;05.03.2024 14:07:09\r\n\r\nF, МГц;0 дБ;20 дБ;40 дБ\r\n")));
}

TEST_F(CalibrTableFiles, RowsPastAShorterCurveLeaveEmptyFields)
{
    // A reading stopped in table 1: the rows follow the 0 dB curve.
    CalibrTables t = twoRows();
    t.curves[1].resize(1);
    t.curves[2].clear();
    // The fraction is cut off, not rounded: 6.75 is written as 6, where rounding would give 7.
    t.curves[0][1].mhz = 6.75; // the integer part of the frequency
    const QByteArray text = CalibrFiles::BuildText(t, context(u'.'));
    // The tabs of missing levels are still written, so the columns stay in place. Such a table
    // cannot be loaded again: DamagedFilesAreRefusedWhole has the same row among its refused
    // cases.
    EXPECT_TRUE(text.endsWith("5\t\t-1.00\t\t\t0.50\t\t\t\r\n6\t\t12.70\t\t\t\t\t\t\r\n")) << text.toStdString();
    const QByteArray csv = CalibrFiles::BuildCsv(t, context(u'.'));
    EXPECT_TRUE(csv.endsWith("5;\"-1.00\";\"0.50\";\"\"\r\n6;\"12.70\";\"\";\"\"\r\n")) << csv.toStdString();
    // No curve at all: only the headings.
    const QByteArray empty = CalibrFiles::BuildText(CalibrTables{}, context(u'.'));
    // The four line ends are those of the title, the caption with the time, the blank line and the
    // column headings.
    EXPECT_EQ(empty.count("\r\n"), 4);
}

TEST_F(CalibrTableFiles, TextTableRoundTripWithEitherSeparator)
{
    useLanguage("ru");
    const CalibrTables t = fullTables();
    for (QChar written : {QChar(u','), QChar(u'.')}) {
        // ParseTable is not told which separator was used; it has to accept a comma and a point
        // alike.
        const CalibrLoadResult r = CalibrFiles::ParseTable(CalibrFiles::BuildText(t, context(written)));
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_EQ(r.tables, t) << "written with " << written.toLatin1();
        for (const CalibrCurve& c : r.tables.curves)
            EXPECT_EQ(c.size(), 896u);
    }
    // A file on disk, through the writer and the loader.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("calibr.txt"));
    ASSERT_EQ(CalibrFiles::WriteTable(path, CalibrFiles::BuildText(t, context(u','))), QString());
    const CalibrLoadResult r = CalibrFiles::LoadTable(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.tables, t);
    // The caption takes only the file name, not the folder.
    EXPECT_EQ(CalibrFiles::LoadedCaption(path), QStringLiteral("Калибровочная характеристика - calibr.txt"));
}

TEST_F(CalibrTableFiles, LinesOfAnyFormThatHoldFourNumbers)
{
    // A row needs at least four numbers; blanks and tabs in any run separate them, and a fifth
    // field is ignored. 0.125 dB is 12.5 hundredths and must become 13, so halves are rounded away
    // from zero rather than cut. The last row may lack a line end.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<CalibrPoint> curve0;
        std::vector<CalibrPoint> curve2;
    } const cases[] = {
        {"only the headings", file(""), {}, {}},
        {"blanks and tabs", file("  5 \t -1.5   2,25\t\t3\r\n"), {{5, -150}}, {{5, 300}}},
        {"quoted fields", file("\"7\"\t\"1,5\"\t\"2\"\t\"-0.01\"\r\n"), {{7, 150}}, {{7, -1}}},
        {"LF and CR line ends", file("5\t1\t2\t3\n6\t4\t5\t6\r7\t7\t8\t9"), {{5, 100}, {6, 400}, {7, 700}},
         {{5, 300}, {6, 600}, {7, 900}}},
        {"more than four fields", file("5\t1\t2\t3\t4\r\n"), {{5, 100}}, {{5, 300}}},
        {"hundredths kept", file("5\t0.125\t2\t3\r\n"), {{5, 13}}, {{5, 300}}},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + file("5\t1\t2\t3\r\n"), {{5, 100}}, {{5, 300}}},
    };
    for (const Case& c : cases) {
        const CalibrLoadResult r = CalibrFiles::ParseTable(c.bytes);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.reason.toStdString();
        EXPECT_EQ(r.tables.curves[0], c.curve0) << c.name;
        EXPECT_EQ(r.tables.curves[2], c.curve2) << c.name;
        // Curve 1 is checked by length alone: each row must add one point to all three curves.
        EXPECT_EQ(r.tables.curves[1].size(), c.curve0.size()) << c.name;
    }
}

TEST_F(CalibrTableFiles, DamagedFilesAreRefusedWhole)
{
    useLanguage("ru");
    const QString bad = QStringLiteral("Неверный формат!");
    // One bad row is enough to refuse the file, even after good ones. An empty line between rows
    // counts as bad, although a line end after the last row does not. 1e300 is a valid number, but
    // its hundredths would not fit an int.
    struct Case {
        const char* name;
        QByteArray bytes;
    } const cases[] = {
        {"empty", QByteArray()},
        {"one line", QByteArray("Tarvel\r\n")},
        {"three lines", QByteArray("Tarvel\r\nx\r\n\r\n")},
        {"first line without the program", QByteArray("Other\r\nx\r\n\r\nh\r\n5\t1\t2\t3\r\n")},
        {"three numbers", file("5\t1\t2\t3\r\n6\t1\t2\r\n")},
        {"not a number", file("5\t1\t2\t3\r\n6\t1\tabc\t3\r\n")},
        {"a frequency that is no number", file("x\t1\t2\t3\r\n")},
        {"an empty line", file("5\t1\t2\t3\r\n\r\n6\t1\t2\t3\r\n")},
        {"two separators", file("5\t1.2.3\t2\t3\r\n")},
        {"beyond any level", file("5\t1e300\t2\t3\r\n")},
        {"not finite", file("5\tinf\t2\t3\r\n")},
        {"a partial table as written", file("5\t\t-1.00\t\t\t0.50\t\t\t\r\n")},
    };
    for (const Case& c : cases) {
        const CalibrLoadResult r = CalibrFiles::ParseTable(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.reason, bad) << c.name;
        // Nothing of a damaged file reaches the curves.
        EXPECT_EQ(r.tables, CalibrTables{}) << c.name;
    }

    // The loader's message names the file and the reason.
    EXPECT_EQ(CalibrFiles::LoadFailureMessage(QStringLiteral("/x/a.txt"), bad),
              QStringLiteral("Не удалось открыть файл:\n/x/a.txt\n\nПричина:\nНеверный формат!"));
    QTemporaryDir dir;
    const CalibrLoadResult missing = CalibrFiles::LoadTable(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.reason.isEmpty());
    // A folder exists as a path but cannot be read as a table, so it must fail like a missing
    // file.
    const CalibrLoadResult folder = CalibrFiles::LoadTable(dir.path());
    EXPECT_FALSE(folder.ok);
}

// A NUL in a row is a blank between its fields and holds nothing; a line,
// or a table, longer than any the writer makes is refused, while the
// writer's largest table (the meter's 896 points at the widest levels a
// table takes) reads back.
TEST_F(CalibrTableFiles, BoundsOfLinesAndTables)
{
    CalibrLoadResult r;
    // The length is given because a QByteArray made from the bare literal would end at the NUL.
    // The 10 bytes are four digits, three tabs, the NUL, CR and LF.
    testsupport::RunBounded([&] { r = CalibrFiles::ParseTable(file(QByteArray("5\t1\0\t2\t3\r\n", 10))); });
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_EQ(r.tables.curves[0], (std::vector<CalibrPoint>{{5, 100}}));

    CalibrTables largest;
    for (int mhz = Calibr::kFirstMHz; mhz <= Calibr::kLastMHz; ++mhz)
        for (CalibrCurve& c : largest.curves)
            c.push_back({double(mhz), -99999999}); // -999999.99 dB, the widest a table takes
    const QByteArray written = CalibrFiles::BuildText(largest, context(u','));
    r = CalibrFiles::ParseTable(written);
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    // The loop includes both end frequencies, so the count is last minus first plus one: 900 - 5 +
    // 1 = 896.
    EXPECT_EQ(r.tables.curves[0].size(), std::size_t(Calibr::kPointsPerTable));

    // The filler is a fifth field, which a row may have, so only the length can cause the refusal:
    // the eight characters before it take the line past kMaxLineChars.
    const QByteArray longLine = file("5\t1\t2\t3\t" + QByteArray(CalibrFiles::kMaxLineChars, '4') + "\r\n");
    EXPECT_FALSE(CalibrFiles::ParseTable(longLine).ok);
    QByteArray rows;
    // The <= makes kMaxRows + 1 rows. All are at 5 MHz, so the accepted table below also shows
    // that repeated frequencies are allowed.
    for (int i = 0; i <= CalibrFiles::kMaxRows; ++i)
        rows += "5\t1\t2\t3\r\n";
    EXPECT_FALSE(CalibrFiles::ParseTable(file(rows)).ok) << "one row more than a table may hold";
    // One row is 9 bytes: four digits, three tabs, CR and LF. Cutting them off leaves exactly
    // kMaxRows rows.
    rows.chop(9);
    EXPECT_TRUE(CalibrFiles::ParseTable(file(rows)).ok);

    // A file larger than any table is not read whole.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    // The body alone has kMaxFileBytes bytes, so the heading lines put the file over the limit.
    ASSERT_TRUE(testsupport::writeFile(big, file(QByteArray(CalibrFiles::kMaxFileBytes, '\n'))));
    const CalibrLoadResult loaded = CalibrFiles::LoadTable(big);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.reason, QStringLiteral("Bad format!"));
}

TEST_F(CalibrTableFiles, WriterReplacesAFileOnlyWhenComplete)
{
    useLanguage("ru");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.csv"));
    ASSERT_TRUE(testsupport::writeFile(path, "old"));
    const QByteArray csv = CalibrFiles::BuildCsv(twoRows(), context(u','));
    EXPECT_EQ(CalibrFiles::WriteTable(path, csv), QString());
    // The old content must be gone completely, not just overwritten at the start.
    EXPECT_EQ(testsupport::readFile(path), csv);
    // A folder that does not exist: the translated failure, nothing written.
    EXPECT_EQ(CalibrFiles::WriteTable(dir.filePath(QStringLiteral("no/t.csv")), csv),
              QStringLiteral("Не удалось открыть файл!"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no/t.csv"))));
}
