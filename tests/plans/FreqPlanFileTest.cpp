/*
 * Checks how frequency plans are written to .fpf files and read back, down to the bytes, and how
 * such files are imported and named. A plan goes through an INI text in Windows-1251, with one
 * comma separated line for each point. Tests that need a real file put one into a temporary folder
 * and load it, while others work on the INI object or on a single point line. Plans that already
 * hold data are passed to the loader, because a refused file must leave its target as it was and
 * an accepted one must replace the old points.
 */
#include "plans/FreqPlanFile.h"

#include "PlanTestSupport.h"
#include "platform/AnsiCodec.h"
#include "platform/MemIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace FreqPlanFile;
using plantest::Point;

// A new fixture, and with it a new folder, is made for each test, so file names can repeat between
// tests. The folder and its files go when the fixture is destroyed.
class FreqPlanFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // A plan file as bytes: the Russian names in Windows-1251.
    QString writeRaw(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        // This has to be an EXPECT: an ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_TRUE(testsupport::writeFile(p, bytes));
        return p;
    }
};

// A file as the format describes it, typed by hand: CP1251 section and key
// names, CR LF, an empty line after each section.
const QByteArray kHandWritten =
    "[\xCE\xE1\xF9\xE8\xE5 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB]\r\n" // [Общие параметры]
    "\xC2\xE5\xF0\xF1\xE8\xFF=2.0\r\n"                                 // Версия
    "\xCF\xF0\xE8\xE1\xEE\xF0=RQ311\r\n"                               // Прибор
    "\xC8\xC4=%COMMIT%\r\n"                                            // ИД
    "\r\n"
    "[\xCF\xEB\xE0\xED]\r\n"                                           // [План]
    "\xCD\xE0\xE8\xEC\xE5\xED\xEE\xE2\xE0\xED\xE8\xE5=\xCA\xE0\xE1\xE5\xEB\xFC\r\n" // Наименование=Кабель
    "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xF2\xEE\xF7\xE5\xEA=4\r\n"           // Количество точек=4
    "\r\n"
    "[\xCF\xEB\xE0\xED.\xC4\xE0\xED\xED\xFB\xE5]\r\n"                  // [План.Данные]
    "0=33074,48,64,\"21\",3,6900\r\n"
    "1=2137,-120,0,\"\xCF\xE5\xF0\xE2\xFB\xE9 \xEA\xE0\xED\xE0\xEB\"\r\n" // 4 fields: "Первый канал"
    "2=8000,0,0,\"A,B\",7\r\n"                                         // 5 fields
    "3=  33274 , 0 ,64,\"x\"\"y\",8,abc\r\n"                           // blanks; a 6th field not a number
    "\r\n";

TEST_F(FreqPlanFileTest, HandWrittenFileOpens)
{
    TNotebookFreqPlan010 plan;
    QString error;
    ASSERT_TRUE(LoadPlanFpf(writeRaw("hand.fpf", kHandWritten), plan, &error)) << error.toStdString();
    EXPECT_EQ(plan.nameText(), QStringLiteral("Кабель"));
    EXPECT_EQ(plan.PointCount, 4);
    ASSERT_EQ(plan.Points.size(), 4u);
    const TNotebookFreqPlan010Point& p0 = plan.Points[0];
    EXPECT_EQ(p0.Freq, 33074);
    EXPECT_TRUE(p0.IsDigital());
    // The frequency word packs three things: 32768 marks a digital point, the whole MHz sit in the
    // low ten bits and the eighths are counted in steps of 1024. So 33074 is 32768 + 306, a
    // digital point at 306 MHz, and its index in eighths is 306 * 8 = 2448.
    EXPECT_EQ(p0.FreqIndex(), 306 * 8);
    EXPECT_EQ(p0.NoiseShift, 48);
    EXPECT_EQ(p0.Band, 64);
    EXPECT_EQ(p0.nameText(), QStringLiteral("21"));
    EXPECT_EQ(p0.Tuning.Modulation, 3);
    EXPECT_EQ(p0.Tuning.Params, 6900);
    // "-120" gives back the byte 0x88; a name is cut to 7 characters; four
    // fields give modulation and parameter word 0.
    EXPECT_EQ(plan.Points[1].NoiseShift, 0x88);
    EXPECT_EQ(plan.Points[1].nameText(), QStringLiteral("Первый "));
    EXPECT_EQ(plan.Points[1].Tuning, TDigitalTuning{});
    EXPECT_EQ(plan.Points[2].nameText(), QStringLiteral("A,B"));
    EXPECT_EQ(plan.Points[2].Tuning.Modulation, 7);
    EXPECT_EQ(plan.Points[2].Tuning.Params, 0);
    EXPECT_EQ(plan.Points[3].nameText(), QStringLiteral("x\"y"));
    // Only the sixth field is forgiving: abc there reads as 0. Text that is no number in the band
    // or modulation field makes the whole line fail, as the damaged files below show.
    EXPECT_EQ(plan.Points[3].Tuning.Params, 0);
}

// Point lines split like a comma text.
TEST(FreqPlanPointLine, FieldsOfALine)
{
    struct Case {
        const char* line;
        std::uint16_t freq;
        std::uint8_t noise;
        std::uint8_t band;
        const char* name;
        std::uint8_t modulation;
        std::uint16_t params;
    };
    // Blanks and tabs around a field are dropped, but those inside quotes belong to the name. The
    // noise field is signed in the text and kept as a byte, so -1 is expected as 0xFF and -128 as
    // 0x80.
    const Case cases[] = {
        {"33074,48,64,\"21\",3,6900", 33074, 48, 64, "21", 3, 6900},
        {"  400 ,-1, 2 ,\"a, b\" , 4 , 5", 400, 0xFF, 2, "a, b", 4, 5},
        {"400,0,0,\"q\"\"\",6,", 400, 0, 0, "q\"", 6, 0},        // a comma at the end: an empty sixth field
        {"400,0,0,plain,6,7,8,9", 400, 0, 0, "plain", 6, 7},       // fields after the sixth are not read
        {"400,0,0,\"\",0,0", 400, 0, 0, "", 0, 0},
        {"400,0,0,\"ABCDEFGHIJ\",0,0", 400, 0, 0, "ABCDEFG", 0, 0}, // 7 characters taken
        {"\t400,\t-128,255,\"x\",255,65535", 400, 0x80, 255, "x", 255, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TNotebookFreqPlan010Point p;
        QString error;
        ASSERT_TRUE(ParsePointLine(QString::fromUtf8(c.line), p, &error)) << error.toStdString();
        EXPECT_EQ(p.Freq, c.freq);
        EXPECT_EQ(p.NoiseShift, c.noise);
        EXPECT_EQ(p.Band, c.band);
        EXPECT_EQ(p.nameText(), QString::fromUtf8(c.name));
        EXPECT_EQ(p.Tuning.Modulation, c.modulation);
        EXPECT_EQ(p.Tuning.Params, c.params);
    }
    // Written and split again: the same point, whatever its name holds.
    for (const char* name : {"a\"b", "\"", "x,y z", " lead", "Кан 5"}) {
        // These names hold what could break the line apart: quotes, a comma, a blank at the front.
        // They survive because the writer puts the name in quotes and doubles the quotes inside
        // it. They are also at most seven characters long, since a longer name would come back
        // cut.
        SCOPED_TRACE(name);
        const TNotebookFreqPlan010Point p = Point(3000, true, QString::fromUtf8(name), 0x88, 64, 8, 17933);
        TNotebookFreqPlan010Point back;
        ASSERT_TRUE(ParsePointLine(PointLine(p), back, nullptr)) << PointLine(p).toStdString();
        EXPECT_EQ(back, p);
    }
}

TEST_F(FreqPlanFileTest, WrittenFileHasTheFormatsBytes)
{
    TNotebookFreqPlan010 plan;
    // The blanks and the tab around the name must not reach the file: the expected bytes have the
    // bare name after the equals sign.
    plan.setNameText(QStringLiteral("  Кабель\t"));
    // The points are given in eighths of a MHz. The second one, 267 * 8 + 1, is 267 MHz and one
    // eighth, written as 267 + 1024 = 1291 without the digital mark. Its noise byte 0x88 is 136,
    // written as 136 - 256 = -120.
    plan.Points = {Point(306 * 8, true, QStringLiteral("21"), 48, 64, 3, 6900),
                   Point(267 * 8 + 1, false, QStringLiteral("a\"b"), 0x88, 0)};
    // The count is a field of its own and does not follow the size of the vector, so code that
    // fills Points has to set it too.
    plan.PointCount = 2;
    const QString p = path("out.fpf");
    QString error;
    ASSERT_TRUE(SavePlanFpf(p, plan, QStringLiteral("RQ311"), &error)) << error.toStdString();
    const QByteArray expected =
        "[\xCE\xE1\xF9\xE8\xE5 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB]\r\n"
        "\xC2\xE5\xF0\xF1\xE8\xFF=2.0\r\n"
        "\xCF\xF0\xE8\xE1\xEE\xF0=RQ311\r\n"
        "\xC8\xC4=%COMMIT%\r\n"
        "\r\n"
        "[\xCF\xEB\xE0\xED]\r\n"
        "\xCD\xE0\xE8\xEC\xE5\xED\xEE\xE2\xE0\xED\xE8\xE5=\xCA\xE0\xE1\xE5\xEB\xFC\r\n"
        "\xCA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xF2\xEE\xF7\xE5\xEA=2\r\n"
        "\r\n"
        "[\xCF\xEB\xE0\xED.\xC4\xE0\xED\xED\xFB\xE5]\r\n"
        "0=33074,48,64,\"21\",3,6900\r\n"
        "1=1291,-120,0,\"a\"\"b\",0,0\r\n"
        "\r\n";
    EXPECT_EQ(testsupport::readFile(p), expected);

    // A plan without points has no data section.
    TNotebookFreqPlan010 empty;
    empty.setNameText(QStringLiteral("Empty"));
    ASSERT_TRUE(SavePlanFpf(p, empty, QStringLiteral("RQ32A")));
    const QByteArray bytes = testsupport::readFile(p);
    EXPECT_TRUE(bytes.contains("=0\r\n"));
    EXPECT_FALSE(bytes.contains("[\xCF\xEB\xE0\xED.\xC4"));
    // The target starts with points and another name, so the load has to clear them. An empty plan
    // would pass even if the old points were kept.
    TNotebookFreqPlan010 back = plantest::RichPlan();
    ASSERT_TRUE(LoadPlanFpf(p, back));
    EXPECT_EQ(back.PointCount, 0);
    EXPECT_TRUE(back.Points.empty());
    EXPECT_EQ(back.nameText(), QStringLiteral("Empty"));
}

// Written and read back: the same plan, and written again the same bytes.
TEST_F(FreqPlanFileTest, RoundTripIsByteForByte)
{
    TNotebookFreqPlan010 plan = plantest::RichPlan();
    plan.setNameText(QStringLiteral("Кабельное ТВ 16с")); // 16 characters
    // The plan is filled to 112 points, the largest count the reader takes: 113 is refused in the
    // damaged files test. The added names stay under seven characters, because a cut name would
    // make the plan read back differ from the one saved.
    while (plan.Points.size() < 112)
        plan.Points.push_back(Point(static_cast<int>(600 * 8 + plan.Points.size()), plan.Points.size() % 2 == 0,
                                    QStringLiteral("Т%1").arg(plan.Points.size()), 0x85, 60, 5, 6875));
    plan.PointCount = 112;
    const QString a = path("a.fpf");
    const QString b = path("b.fpf");
    ASSERT_TRUE(SavePlanFpf(a, plan, QStringLiteral("RQ32C")));
    TNotebookFreqPlan010 back;
    QString error;
    ASSERT_TRUE(LoadPlanFpf(a, back, &error)) << error.toStdString();
    EXPECT_EQ(back, plan);
    ASSERT_TRUE(SavePlanFpf(b, back, QStringLiteral("RQ32C")));
    EXPECT_EQ(testsupport::readFile(a), testsupport::readFile(b));
}

TEST_F(FreqPlanFileTest, NamesAtTheirLimits)
{
    TNotebookFreqPlan010 plan;
    // The name of a point is cut on reading and not on writing, so a name of ten characters stands
    // whole in the file and loses its last three on the way back.
    plan.Points = {Point(400, false, QStringLiteral("ABCDEFGHIJ"))};
    plan.PointCount = 1;
    plan.setNameText(QStringLiteral("0123456789ABCDEF"));
    ASSERT_TRUE(SavePlanFpf(path("n.fpf"), plan, QString()));
    const QByteArray bytes = testsupport::readFile(path("n.fpf"));
    EXPECT_TRUE(bytes.contains("=0123456789ABCDEF\r\n"));
    EXPECT_TRUE(bytes.contains("\"ABCDEFGHIJ\"")); // written whole
    TNotebookFreqPlan010 back;
    ASSERT_TRUE(LoadPlanFpf(path("n.fpf"), back));
    EXPECT_EQ(back.nameText(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(back.Points[0].nameText(), QStringLiteral("ABCDEFG")); // read back cut to 7

    // A longer name in a file is cut to 16; blanks at its ends are not kept;
    // a missing name reads "New plan".
    MemIniFile ini;
    WritePlan(ini, plan, QString());
    // The name is written straight into the INI object, so that blanks and excess length reach the
    // reader. It removes the blanks first and then cuts to 16. The other way round, the two
    // leading blanks would use up part of the limit and leave only "A name of more".
    ini.writeString(kPlanSection, kNameKey, QStringLiteral("  A name of more than sixteen  "));
    ASSERT_TRUE(ReadPlan(ini, back, nullptr));
    EXPECT_EQ(back.nameText(), QStringLiteral("A name of more t"));
    ini.deleteKey(kPlanSection, kNameKey);
    ASSERT_TRUE(ReadPlan(ini, back, nullptr));
    EXPECT_EQ(back.nameText(), QStringLiteral("New plan"));
}

// Damaged files are refused with their reason and change nothing.
TEST_F(FreqPlanFileTest, DamagedFilesAreRefused)
{
    // Builds a file with just the check value, the name, the count and the point lines. Version
    // and device are left out, and the good file further down still loads without them. The count
    // is a text so that a case can give one that is no number or does not fit the lines.
    const auto fileWith = [](const QString& count, const QStringList& lines, const QString& id = kCheckValue) {
        MemIniFile ini;
        ini.writeString(kCommonSection, kIdKey, id);
        ini.writeString(kPlanSection, kNameKey, QStringLiteral("Bad"));
        ini.writeString(kPlanSection, kCountKey, count);
        for (int i = 0; i < lines.size(); ++i)
            ini.writeString(kDataSection, QString::number(i), lines[i]);
        return ini.bytes();
    };
    QStringList three;
    for (int i = 0; i < 3; ++i)
        three << QStringLiteral("%1,0,0,\"p\",0,0").arg(400 + i);
    // There are as many lines as the count says and their frequencies, 400 to 699, are all in
    // range, so only the limit on the number of points can refuse these files.
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("%1,0,0,\"p\",0,0").arg(400 + i % 400);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason; // a part of the message
    };
    // The reason matters as much as the refusal, since it shows which check spoke. The line
    // holding only 950 is reported as incomplete although 950 is also out of range, so the number
    // of fields is judged first. The check value is compared with its case, so %commit% is
    // refused.
    const Case cases[] = {
        {"count 300 with 300 lines", fileWith("300", many), "wrong number of points"},
        {"count 113", fileWith("113", many.mid(0, 113)), "wrong number of points"},
        {"count -1", fileWith("-1", {}), "wrong number of points"},
        {"count not a number", fileWith("3x", three), "'3x' is not a valid integer value"},
        {"count above the lines", fileWith("4", three), "does not match"},
        {"count below the lines", fileWith("2", three), "does not match"},
        {"lines with a gap", [&] {
             // Three lines under the keys 0, 1 and 5 agree with the count of 3, so counting alone
             // would let them through. The reader has to look for each number from 0 up, and it
             // reports 2 as the first one missing.
             MemIniFile ini;
             ini.setBytes(fileWith("3", {three[0], three[1]}));
             ini.writeString(kDataSection, QStringLiteral("5"), three[2]);
             return ini.bytes();
         }(),
         "missing or incomplete: 2"},
        {"a key twice", [&] {
             // The data section comes a second time and repeats key 0. A repeated key does not
             // count as a second point, so one point stands against a count of 2.
             MemIniFile ini;
             ini.setBytes(fileWith("2", {three[0]}));
             return ini.bytes() + "[\xCF\xEB\xE0\xED.\xC4\xE0\xED\xED\xFB\xE5]\r\n0=401,0,0,\"q\"\r\n";
         }(),
         "does not match"},
        {"three fields", fileWith("1", {"400,0,0"}), "missing or incomplete"},
        {"a line longer than any point", fileWith("1", {"400,0,0,\"p\"," + QString(kMaxPointLineChars, u'0')}),
         "too long"},
        {"one field", fileWith("1", {QString::number(950)}), "missing or incomplete"},
        {"a frequency of 950 MHz", fileWith("1", {"950,0,0,\"p\""}), "out of range"},
        {"4 MHz", fileWith("1", {"4,0,0,\"p\""}), "out of range"},
        {"eighths above 7", fileWith("1", {QString::number(400 + 9 * 1024) + ",0,0,\"p\""}), "out of range"},
        {"frequency word above 16 bits", fileWith("1", {"66000,0,0,\"p\""}), "out of range"},
        {"noise below a byte", fileWith("1", {"400,-129,0,\"p\""}), "out of range"},
        {"noise above a signed byte", fileWith("1", {"400,128,0,\"p\""}), "out of range"},
        {"band", fileWith("1", {"400,0,256,\"p\""}), "out of range"},
        {"modulation", fileWith("1", {"400,0,0,\"p\",300"}), "out of range"},
        {"parameter word", fileWith("1", {"400,0,0,\"p\",3,70000"}), "out of range"},
        {"band not a number", fileWith("1", {"400,0,x,\"p\""}), "'x' is not a valid integer value"},
        {"modulation not a number", fileWith("1", {"400,0,0,\"p\",QAM"}), "'QAM' is not a valid integer value"},
        {"check value", fileWith("3", three, "%commit%"), "BAD_FILE_FORMAT"},
        {"no check value", fileWith("3", three, QString()), "BAD_FILE_FORMAT"},
        {"not an INI file", QByteArray("\x00\x01\x02garbage", 10), "BAD_FILE_FORMAT"},
        {"empty file", QByteArray(), "BAD_FILE_FORMAT"},
        {"truncated", fileWith("3", three).left(fileWith("3", three).size() - 20), "does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A full plan is passed in and compared afterwards, so a reader that filled the target
        // before finding the fault would be caught.
        TNotebookFreqPlan010 plan = plantest::RichPlan();
        const TNotebookFreqPlan010 before = plan;
        QString error;
        EXPECT_FALSE(LoadPlanFpf(writeRaw("bad.fpf", c.bytes), plan, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_EQ(plan, before);
    }
    // The plain reading of each of those, for comparison, is sound.
    TNotebookFreqPlan010 plan;
    EXPECT_TRUE(LoadPlanFpf(writeRaw("good.fpf", fileWith("3", three)), plan));
    EXPECT_EQ(plan.Points.size(), 3u);

    // A missing file and a folder are refused too.
    QString error;
    EXPECT_FALSE(LoadPlanFpf(path("none.fpf"), plan, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.fpf")));
    EXPECT_FALSE(LoadPlanFpf(dir.path(), plan, &error));
    // The two failed loads reuse the plan filled by the good file, and its three points must still
    // be there.
    EXPECT_EQ(plan.Points.size(), 3u);
}

// The two ends of the range read: 5 MHz and 900 MHz are the meter's first
// and last frequencies; an eighth beyond either end does not.
TEST_F(FreqPlanFileTest, PointsAtBothEndsOfTheRangeRead)
{
    // Puts a frequency together as the file holds it, without the digital mark: 900 and one eighth
    // become 900 + 1024 = 1924.
    const auto line = [](int whole, int eighths) {
        return QStringLiteral("%1,0,64,\"e\",0,0").arg(whole + eighths * 1024);
    };
    for (const auto& [whole, eighths] : {std::pair{5, 0}, std::pair{900, 0}}) {
        SCOPED_TRACE(whole);
        MemIniFile ini;
        ini.writeString(kCommonSection, kIdKey, kCheckValue);
        ini.writeString(kPlanSection, kCountKey, QStringLiteral("1"));
        ini.writeString(kDataSection, QStringLiteral("0"), line(whole, eighths));
        TNotebookFreqPlan010 plan;
        QString error;
        ASSERT_TRUE(LoadPlanFpf(writeRaw("end.fpf", ini.bytes()), plan, &error)) << error.toStdString();
        ASSERT_EQ(plan.Points.size(), 1u);
        EXPECT_EQ(PackedFreq::FreqIndex(plan.Points[0].Freq), whole * 8);
    }
    // These are the nearest values outside the range: 4 and seven eighths is index 39, one below 5
    // * 8 = 40, and 900 and one eighth is index 7201, one above 7200.
    for (const auto& [whole, eighths] : {std::pair{4, 7}, std::pair{900, 1}}) {
        TNotebookFreqPlan010Point p;
        QString error;
        EXPECT_FALSE(ParsePointLine(line(whole, eighths), p, &error)) << whole;
        EXPECT_TRUE(error.contains(QStringLiteral("out of range"))) << error.toStdString();
    }
}

// A NUL or any other control character in a point line separates two fields
// as a blank does, and the reader goes past it: the line that once held the
// reader on its NUL while its memory grew now reads as the example point.
TEST_F(FreqPlanFileTest, ControlCharactersSeparateFieldsAndNeverHoldTheReader)
{
    // The length 11 has to be given because the replacement holds a NUL. Without it the array
    // would end at 0=33074 and the NUL would never get into the file.
    const QByteArray damaged = QByteArray(kHandWritten).replace("0=33074,48", QByteArray("0=33074\0,48", 11));
    // If the text to replace were not found, the data would stay undamaged and the test would pass
    // without testing anything, so the damage is confirmed first.
    ASSERT_TRUE(damaged.contains(QByteArray("33074\0,", 7)));
    TNotebookFreqPlan010 plan;
    QString error;
    bool read = false;
    // The result is carried out in a variable and asserted afterwards, because an ASSERT inside
    // the lambda would leave only the lambda and let the test go on.
    testsupport::RunBounded([&] { read = LoadPlanFpf(writeRaw("nul.fpf", damaged), plan, &error); });
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(plan.Points.size(), 4u);
    EXPECT_EQ(plan.Points[0], Point(306 * 8, true, QStringLiteral("21"), 48, 64, 3, 6900));

    // The first literal is split in two because a hex escape takes all the hex digits after it, so
    // the 400 would otherwise become part of the character. For these lines only the return of the
    // reader is tested, not what it read.
    for (const char* line : {"\x01""400,0,0,\"p\"", "400\x1f,0,0,\"p\"", "400,0,0,\"p\"\x7f,0"}) {
        SCOPED_TRACE(line);
        TNotebookFreqPlan010Point p;
        testsupport::RunBounded([&] { ParsePointLine(QString::fromLatin1(line), p, &error); });
    }
    TNotebookFreqPlan010Point p;
    // The line is joined from QChar values because a NUL in a plain C string would end it. The
    // NULs at both ends are passed over like blanks, so the frequency is still 400.
    testsupport::RunBounded(
        [&] { EXPECT_TRUE(ParsePointLine(QString(QChar(0)) + QStringLiteral("400,0,0,\"p\"") + QChar(0), p, &error)); });
    EXPECT_EQ(p.Freq, 400);
}

// The longest point line the writer makes (a name of ten quotes, each
// written doubled, every number at its widest) lies well inside the reader's
// bound and reads back (its name cut to seven characters, as always).
TEST(FreqPlanPointLine, TheWritersLongestLineReadsBack)
{
    const TNotebookFreqPlan010Point p = Point(7199, true, QString(10, u'"'), 0x80, 255, 255, 65535);
    const QString line = PointLine(p);
    // The 47 characters are the five fields beside the name at 5, 4, 3, 3 and 5 characters, the
    // name at 22 (ten doubled quotes and the two around them) and five commas: 20 + 22 + 5. The
    // noise byte 0x80 is at its widest as -128.
    EXPECT_EQ(line.size(), 47);
    EXPECT_LE(line.size(), kMaxPointLineChars / 10);
    TNotebookFreqPlan010Point back;
    QString error;
    ASSERT_TRUE(ParsePointLine(line, back, &error)) << error.toStdString();
    EXPECT_EQ(back, Point(7199, true, QString(kFileNameChars, u'"'), 0x80, 255, 255, 65535));
}

TEST_F(FreqPlanFileTest, MessagesInRussian)
{
    plantest::ShippedLanguage ru("ru");
    TNotebookFreqPlan010 plan;
    QString error;
    EXPECT_FALSE(LoadPlanFpf(writeRaw("x.fpf", "[x]\r\n"), plan, &error));
    EXPECT_EQ(error, TranslateText("BAD_FILE_FORMAT"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Неверный формат файла"))) << error.toStdString();
    MemIniFile ini;
    ini.writeString(kCommonSection, kIdKey, kCheckValue);
    ini.writeString(kPlanSection, kCountKey, QStringLiteral("300"));
    // The INI object has no point lines at all, yet the message is about the number of points and
    // not about a mismatch. The limit is therefore checked before the count is compared with the
    // lines.
    EXPECT_FALSE(ReadPlan(ini, plan, &error));
    EXPECT_EQ(error, QStringLiteral("Файл плана содержит недопустимое число точек: 300"));
}

TEST_F(FreqPlanFileTest, ImportTakesTheLowestFreeNumber)
{
    const QString file = path("imp.fpf");
    ASSERT_TRUE(SavePlanFpf(file, plantest::RichPlan(), QStringLiteral("RQ311")));

    // The first gap is taken, not the number after the highest one. 0 means that no number is
    // free, so callers must test for it before using the result as a plan number.
    EXPECT_EQ(LowestFreePlanNumber({"1", "2", "4"}, 16), 3);
    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen << QString::number(i);
    EXPECT_EQ(LowestFreePlanNumber(fifteen, 16), 16);
    EXPECT_EQ(LowestFreePlanNumber(fifteen + QStringList{"16"}, 16), 0);
    EXPECT_EQ(LowestFreePlanNumber({}, 0), 0);
    EXPECT_EQ(LowestFreePlanNumber({}, 300), 1);

    TFreqPlanMap plans;
    plans[1].PointCount = 1;
    plans[2].PointCount = 1;
    plans[4].PointCount = 1;
    // The slot is in the map but not in the list of numbers passed to the import, and the list
    // decides: 3 counts as free. The nines let the test see that the import fills in name, count
    // and points but leaves Spare as it was.
    plans[3].Spare = {9, 9, 9, 9, 9, 9}; // a removed plan: count 0, not listed
    ImportResult r = ImportPlanFiles(file, plans, {"1", "2", "4"}, 16);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.name, plantest::RichPlan().nameText());
    EXPECT_EQ(r.pointCount, static_cast<int>(plantest::RichPlan().Points.size()));
    EXPECT_EQ(plans[3].Points, plantest::RichPlan().Points);
    EXPECT_EQ(plans[3].PointCount, plantest::RichPlan().PointCount);
    EXPECT_EQ(plans[3].Spare[0], 9);

    // Every number taken: "No memory" and nothing overwritten.
    const TFreqPlanMap before = plans;
    // The list now names all 16 numbers although the map holds only four entries. The failure
    // comes from the list, and the copy taken before shows that no entry was added or changed.
    r = ImportPlanFiles(file, plans, fifteen + QStringList{"16"}, 16);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("No memory 16"));
    EXPECT_EQ(plans, before);
    // A refused file changes nothing either.
    r = ImportPlanFiles(writeRaw("bad.fpf", "[x]"), plans, {}, 16);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(plans, before);
}

TEST_F(FreqPlanFileTest, MultiSaveFileNamesStayInTheFolder)
{
    struct Case {
        const char* caption;
        const char* name;
        const char* file;
    };
    // Blanks around number and name are dropped, and characters that separate folders or are not
    // allowed in Windows file names become underscores, as do control characters. Dots stay, which
    // does no harm once the slashes are gone: ../../etc turns into the plain name 5-.._.._etc.fpf.
    const Case cases[] = {
        {"3", "Cable", "3-Cable.fpf"},
        {" 12 ", "Air ", "12-Air.fpf"},
        {"5", "../../etc", "5-.._.._etc.fpf"},
        {"6", "a/b\\c:d*e?f\"g<h>i|j", "6-a_b_c_d_e_f_g_h_i_j.fpf"},
        {"7", "tab\there", "7-tab_here.fpf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = MultiSaveFileName(dir.path(), QString::fromUtf8(c.caption), QString::fromUtf8(c.name),
                                            QStringLiteral("*.fpf"));
        EXPECT_EQ(f, dir.filePath(QString::fromUtf8(c.file)));
        // Comparing the folder as well shows that the name added no level above or below it.
        EXPECT_EQ(QFileInfo(f).absolutePath(), QDir(dir.path()).absolutePath());
    }
    // The ending comes from the file filter, so *.csv gives .csv.
    EXPECT_EQ(MultiSaveFileName(dir.path(), "3", "Cable", "*.csv"), dir.filePath("3-Cable.csv"));
}

} // namespace
