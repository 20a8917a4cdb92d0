/*
 * Exercises an INI store that keeps a file's lines in order while answering look-ups by section
 * and key without regard to case. Text comes in through setText or a path given to the
 * constructor, is changed by the write and delete calls, and goes out through text(), bytes() or
 * updateFile(). The tests cover both ends of that path: how odd lines are read, and that a save
 * either replaces the file completely or leaves the old one alone.
 */
#include "platform/MemIniFile.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray ansi(const char* utf8)
{
    return AnsiCodec::encode(QString::fromUtf8(utf8));
}

} // namespace

TEST(MemIniFile, ReadsWithoutCaseKeepingFirstOccurrence)
{
    MemIniFile ini;
    // The first line stands before any section and so belongs to none. Key and key differ only in
    // case, so they are one key whose first value, 1, wins over 2.
    ini.setText(QString::fromUtf8("junk before=any\r\n[Общие]\r\n  ИД = %COMMIT%  \r\n; note\r\n"
                                  "Key=1\r\nkey=2\r\n[общие]\r\nother=3\r\n"));
    EXPECT_EQ(ini.readString(QString::fromUtf8("ОБЩИЕ"), QString::fromUtf8("ид"), "?"), "%COMMIT%");
    EXPECT_EQ(ini.readInteger(QString::fromUtf8("общие"), "KEY", 0), 1);
    // The repeated section is kept but never found before the first one.
    EXPECT_FALSE(ini.valueExists(QString::fromUtf8("Общие"), "other"));
    EXPECT_EQ(ini.sections().size(), 2);
    EXPECT_FALSE(ini.sectionExists("junk before"));
}

TEST(MemIniFile, EmptyValueIsNotTheDefault)
{
    MemIniFile ini;
    ini.setText("[S]\nA=\nB\n");
    EXPECT_EQ(ini.readString("S", "A", "def"), "");
    EXPECT_TRUE(ini.valueExists("S", "A"));
    // A line without "=" is kept, but it is no key.
    EXPECT_EQ(ini.readString("S", "B", "def"), "def");
    // Output is normalised: LF becomes CRLF and a blank line closes the section. Even B, which is
    // no key, is written back.
    EXPECT_EQ(ini.text(), "[S]\r\nA=\r\nB\r\n\r\n");
}

TEST(MemIniFile, TypedReads)
{
    MemIniFile ini;
    // Blanks around a number are ignored, $ and 0x both mark hex, and trailing letters as in 12a
    // or a number beyond the int range give the caller's default. $FFFFFFFF still fits 32 bits, so
    // it is taken as a bit pattern and reads as -1.
    ini.setText("[N]\ndec= -42 \nhex=$1F\nhx=0x10\nbad=12a\nfull=$FFFFFFFF\nf=3,25\nfd=3.25\nb=0\nbig=99999999999\n");
    EXPECT_EQ(ini.readInteger("N", "dec", 0), -42);
    EXPECT_EQ(ini.readInteger("N", "hex", 0), 31);
    EXPECT_EQ(ini.readInteger("N", "hx", 0), 16);
    EXPECT_EQ(ini.readInteger("N", "bad", 7), 7);
    EXPECT_EQ(ini.readInteger("N", "full", 0), -1);
    EXPECT_EQ(ini.readInteger("N", "big", 5), 5);
    EXPECT_DOUBLE_EQ(ini.readFloat("N", "f", 0, u','), 3.25);
    EXPECT_DOUBLE_EQ(ini.readFloat("N", "fd", 0, u','), 0.0) << "'.' is no separator when ',' is";
    EXPECT_DOUBLE_EQ(ini.readFloat("N", "fd", 0, u'.'), 3.25);
    EXPECT_FALSE(ini.readBool("N", "b", true));
    EXPECT_TRUE(ini.readBool("N", "missing", true));
}

TEST(MemIniFile, WritesKeepOrderAndAppendAtTheEnd)
{
    MemIniFile ini;
    ini.setText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    ini.writeString("a", "X", "10");     // replaced in place, original case kept
    ini.writeInteger("A", "w", 4);       // new key at the end of its section
    ini.writeString("C", "k", "v");      // new section at the end of the file
    ini.writeFloat("B", "f", 1.5, u',');
    EXPECT_EQ(ini.text(), "[A]\r\nx=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\nf=1,5\r\n\r\n[C]\r\nk=v\r\n\r\n");
    ini.eraseSection("b");
    ini.deleteKey("A", "Y");
    EXPECT_EQ(ini.text(), "[A]\r\nx=10\r\nw=4\r\n\r\n[C]\r\nk=v\r\n\r\n");
}

TEST(MemIniFile, PrivateProfileFlavourRemovesOuterQuotes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("000.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Common]\r\nName=\"D/K\"\r\nHalf=\"x\r\nSep=\",\"\r\n");
    f.close();
    // Both objects read the same file, so the flavour alone makes the difference: quotes are
    // removed only as a pair, which is why the lone quote in Half stays.
    MemIniFile plain(path);
    MemIniFile profile(path, MemIniFile::Encoding::Ansi, MemIniFile::Flavour::PrivateProfile);
    EXPECT_EQ(plain.readString("Common", "Name", ""), "\"D/K\"");
    EXPECT_EQ(profile.readString("Common", "Name", ""), "D/K");
    EXPECT_EQ(profile.readString("Common", "Half", ""), "\"x");
    EXPECT_EQ(profile.readString("Common", "Sep", ""), ",");
}

TEST(MemIniFile, FileRoundTripKeepsBytesAndReplacesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.fpf");
    // Already in the form the store writes, with CRLF and a blank line after the section, so a
    // load and save with no change must give the same bytes.
    const QByteArray original = ansi("[Общие параметры]\r\nИД=%COMMIT%\r\nИмя=Кабель 1\r\n\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    MemIniFile ini(path);
    EXPECT_EQ(ini.readString(QString::fromUtf8("общие ПАРАМЕТРЫ"), QString::fromUtf8("имя"), ""),
              QString::fromUtf8("Кабель 1"));
    ASSERT_TRUE(ini.updateFile()) << ini.lastError().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
}

TEST(MemIniFile, Utf8SettingsFileAndFailedWriteKeepsOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tarvel.ini");
    MemIniFile ini(path, MemIniFile::Encoding::Utf8Bom);
    ini.writeString("Dirs", "LastFileDir", QString::fromUtf8("/home/u/Документы/日本/"));
    ASSERT_TRUE(ini.updateFile());
    // Opened without naming an encoding, so the BOM alone must select UTF-8; 日本 has no place in
    // Windows-1251.
    MemIniFile back(path);
    EXPECT_EQ(back.readString("Dirs", "LastFileDir", ""), QString::fromUtf8("/home/u/Документы/日本/"));

    // The missing folders are not created on the way, so the write fails and lastError must hold a
    // message.
    MemIniFile bad(dir.filePath("no/such/folder/x.ini"));
    bad.writeString("S", "k", "v");
    EXPECT_FALSE(bad.updateFile());
    EXPECT_FALSE(bad.lastError().isEmpty());
}

#include <csignal>
#include <sys/resource.h>

// A disk that fills up in the middle of the write: the old file stays whole
// and the failure is reported (a buffered write would be cut and committed).
TEST(MemIniFile, WriteCutShortKeepsOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.fpf");
    MemIniFile ini(path);
    ini.writeString("S", "k", "old");
    ASSERT_TRUE(ini.updateFile());
    const QByteArray old = ini.bytes();
    // Each line takes at least 24 bytes (key, =, 20 letters, CRLF), so a hundred of them pass 2400
    // bytes, far over the 200 allowed below.
    for (int i = 0; i < 100; ++i)
        ini.writeString("S", QString::number(i), QString(20, u'x'));

    // Going over the file size limit raises SIGXFSZ, which ends the process by default; ignored,
    // it turns into a write error that updateFile can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 200; // the new file is larger than that
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The save alone runs under the limit. Limit and handler are restored before the checks, since
    // the limit holds for the whole process and would also cut other files, such as a test log.
    const bool written = ini.updateFile();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(ini.lastError().isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

TEST(MemIniFile, CommentLinesAreNoKeys)
{
    struct Case {
        const char* line;
        const char* key;
        const char* expected; // value read for key, "-" for none
        int keys;             // keys of the section
    } cases[] = {
        {";Key=1", "Key", "-", 1},
        {"  ; Key=1", "Key", "-", 1},
        {";[Other]", "x", "2", 1}, // a commented section line opens no section
        {"Key;1=3", "Key;1", "3", 2}, // a ';' inside a key line is part of it
        {"Key=a;b", "Key", "a;b", 2}, // and of a value
    };
    for (const Case& c : cases) {
        MemIniFile ini;
        // The line under test sits between the section header and x=2, so a line wrongly taken as
        // a section would hide x or add a name to sections().
        ini.setText(QStringLiteral("[S]\r\n%1\r\nx=2\r\n").arg(QString::fromLatin1(c.line)));
        EXPECT_EQ(ini.readString("S", c.key, "-"), c.expected) << c.line;
        EXPECT_EQ(ini.readString("S", "x", "-"), "2") << c.line;
        EXPECT_EQ(ini.keys("S").size(), c.keys) << c.line;
        EXPECT_EQ(ini.sections(), QStringList{"S"}) << c.line;
    }
}

TEST(MemIniFile, NeighboursOfADeletedKeyReadTheirOwnValues)
{
    MemIniFile ini;
    ini.setText("[S]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\n[T]\r\nb=20\r\n");
    ASSERT_EQ(ini.readString("S", "c", ""), "3"); // builds the look-up of the section
    // Removing b moves c from the third place to the second and d from the fourth to the third.
    // Look-up positions kept from before would then read a neighbour's value.
    ini.deleteKey("S", "b");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"S", "a", "1"}, {"S", "b", "-"}, {"S", "c", "3"}, {"S", "d", "4"}, {"T", "b", "20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "-"), c.expected) << c.section << '/' << c.key;
    // A key written after the deletion is found at its new place, the others stay.
    ini.writeString("S", "e", "5");
    ini.writeString("S", "c", "30");
    EXPECT_EQ(ini.text(), "[S]\r\na=1\r\nc=30\r\nd=4\r\ne=5\r\n\r\n[T]\r\nb=20\r\n\r\n");
    EXPECT_EQ(ini.readString("S", "e", "-"), "5");
    EXPECT_EQ(ini.readString("S", "d", "-"), "4");
}

TEST(MemIniFile, FloatsReadBackAtFullPrecision)
{
    // Some of these need 17 significant digits: 0.1 + 0.2 is 0.30000000000000004, and shorter text
    // would read back as 0.3. The comparison below is exact.
    const double values[] = {0.1 + 0.2, 1.0 / 3.0, 123456.789012345678, -2.5e17, 1e-300, 0.0, -7.125};
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        for (const double v : values) {
            MemIniFile ini;
            ini.writeFloat("F", "v", v, separator);
            MemIniFile back;
            back.setText(ini.text());
            // 42.0 is not among the values, so text that fails to parse cannot pass unnoticed.
            EXPECT_EQ(back.readFloat("F", "v", 42.0, separator), v)
                << ini.readString("F", "v", "").toStdString() << " separator " << char(separator.unicode());
        }
    }
}

TEST(MemIniFile, PrivateProfileQuotedEmptyValueIsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("001.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Trimming comes before quote removal, so the blanks inside Spaced survive. A single quote
    // cannot be both the opening and the closing one, so One keeps it.
    f.write("[Common]\r\nName=\"\"\r\nOne=\"\r\nSpaced=  \"  a  \"  \r\n");
    f.close();
    const MemIniFile profile(path, MemIniFile::Encoding::Ansi, MemIniFile::Flavour::PrivateProfile);
    EXPECT_EQ(profile.readString("Common", "Name", "def"), "");
    EXPECT_EQ(profile.readString("Common", "One", "def"), "\"");
    EXPECT_EQ(profile.readString("Common", "Spaced", "def"), "  a  ");
}

TEST(MemIniFile, SettingsFileWithoutBomIsUtf8WhenItIsValidUtf8)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"UTF-8 without a BOM", QString("[Dirs]\r\nLastFileDir=/home/u/Документы/\r\n").toUtf8(),
         QString("/home/u/Документы/")},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF" + QString("[Dirs]\r\nLastFileDir=/home/u/Документы/\r\n").toUtf8(),
         QString("/home/u/Документы/")},
        {"Windows-1251", ansi("[Dirs]\r\nLastFileDir=C:\\Документы\\\r\n"), QString("C:\\Документы\\")},
        {"plain ASCII", "[Dirs]\r\nLastFileDir=/srv/x/\r\n", QString("/srv/x/")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("Tarvel.ini");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        MemIniFile settings(path, MemIniFile::Encoding::Utf8Bom);
        EXPECT_EQ(settings.readString("Dirs", "LastFileDir", ""), c.expected) << c.name;
        // Written back, the path stays the same.
        ASSERT_TRUE(settings.updateFile());
        // The rewritten file is read afresh, so this proves the bytes on disk and not the object's
        // memory, whichever encoding the file began in.
        EXPECT_EQ(MemIniFile(path, MemIniFile::Encoding::Utf8Bom).readString("Dirs", "LastFileDir", ""), c.expected)
            << c.name;
    }
    // An exchanged file stays Windows-1251 even when its bytes happen to be valid UTF-8.
    const QString plan = dir.filePath("plan.fpf");
    QFile f(plan);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\r\nName=\xD0\x90\r\n"); // "А" in UTF-8, "РђЂ"-like in Windows-1251
    f.close();
    EXPECT_EQ(MemIniFile(plan).readString("S", "Name", ""), AnsiCodec::decode("\xD0\x90"));
}
