// The technician mode of the firmware loader: the serial number field of
// the source image, stamping it, the image tool that builds the ".bsk" file
// (a stand-in script here), and the run that follows without prompts.
#include "LoaderTestSupport.h"

#include "tools/SerialImage.h"

#include <QFile>
#include <QLineEdit>

namespace {

using namespace loadertest;

// Opens a six-digit field, while an eight-digit field opens with four hyphens. Marker and digits
// together take 12 bytes either way: 6 + 6 or 4 + 8.
const QByteArray kSixMarker("\xED\xEE\xEC\xE5\xF0\x3A", 6);

// A source image with a serial number field at SerialOffset.
QByteArray sourceImage(const QByteArray& field, int size = kDefaultSerialOffset + 64)
{
    // The filler byte belongs to neither marker, so an image made with an empty field counts as
    // having none. The default size leaves 64 bytes from the field's offset on; a field that fits
    // replaces as many filler bytes and the size stays the same.
    QByteArray b(size, '\x11');
    if (!field.isEmpty())
        b.replace(kDefaultSerialOffset, field.size(), field);
    return b;
}

bool writeScript(const QString& path, const QByteArray& body)
{
    if (!testsupport::writeFile(path, "#!/bin/sh\n" + body))
        return false;
    // setPermissions() replaces the whole set, so reading and writing are named beside execution:
    // the shell has to read the script, and later cases overwrite it.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(SerialNumbers, PlusOne)
{
    // An eight-digit number keeps its eight digits, and the shorter ones here are filled up to
    // six: 12345 gives 012346, and seven zeros give the six-digit 000001. A carry is not cut off,
    // so 99999999 grows to nine digits.
    const std::pair<const char*, const char*> cases[] = {
        {"00000099", "00000100"}, {"000099", "000100"}, {"", "000001"},
        {"12345", "012346"},      {"99999999", "100000000"}, {"0000000", "000001"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(IncrementSerial(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(SerialNumbers, FieldMarkers)
{
    // Only the leading bytes decide, not the digits behind them: "----12" passes although just two
    // digits follow. A marker must be complete, so three hyphens or five of the six bytes are
    // Unknown.
    EXPECT_EQ(SerialMarkerOf(kSixMarker), SerialMarker::SixDigits);
    EXPECT_EQ(SerialMarkerOf("----12"), SerialMarker::EightDigits);
    EXPECT_EQ(SerialMarkerOf("---x12"), SerialMarker::Unknown);
    EXPECT_EQ(SerialMarkerOf(kSixMarker.left(5)), SerialMarker::Unknown);
    EXPECT_EQ(SerialMarkerOf(QByteArray()), SerialMarker::Unknown);
}

TEST(SerialNumbers, Stamping)
{
    struct Case {
        const char* name;
        QByteArray source;
        const char* serial;
        QByteArray field;   // the 12 bytes afterwards; empty when refused
        const char* refusal;
    };
    // Refusals come in two kinds. With a marker present, the number of digits must suit it;
    // without one, or when the file ends three bytes into the field, the format itself is refused.
    const Case cases[] = {
        {"six digits", sourceImage(kSixMarker + "000000"), "123456", kSixMarker + "123456", ""},
        {"eight digits", sourceImage("----00000000"), "00000100", "----00000100", ""},
        {"six digits into an eight-digit field", sourceImage("----00000000"), "123456", {},
         "Неверная длина серийного номера."},
        {"eight digits into a six-digit field", sourceImage(kSixMarker), "12345678", {},
         "Неверная длина серийного номера."},
        {"no marker", sourceImage(QByteArray()), "123456", {}, "Неправильный формат файла."},
        {"file ends before the field", sourceImage(QByteArray(), kDefaultSerialOffset + 3), "123456", {},
         "Неправильный формат файла."},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prog.bin"));
        ASSERT_TRUE(testsupport::writeFile(path, c.source));
        const SerialStampResult r = StampSerialNumber(path, kDefaultSerialOffset, QString::fromLatin1(c.serial));
        // The stamp is made in the file itself, so both outcomes are judged by reading it back.
        const QByteArray after = testsupport::readFile(path);
        if (c.field.isEmpty()) {
            EXPECT_FALSE(r.ok) << c.name;
            EXPECT_EQ(r.message, QString::fromUtf8(c.refusal)) << c.name;
            EXPECT_EQ(after, c.source) << c.name << ": unchanged";
        } else {
            EXPECT_TRUE(r.ok) << c.name << ": " << r.message.toStdString();
            EXPECT_EQ(after.mid(kDefaultSerialOffset, 12), c.field) << c.name;
            EXPECT_EQ(after.size(), c.source.size()) << c.name;
            // Stamping may touch the field only: the file's size and everything in front of the
            // field must stay as they were.
            EXPECT_EQ(after.left(kDefaultSerialOffset), c.source.left(kDefaultSerialOffset)) << c.name;
        }
    }
}

// ---------------------------------------------------------------- the image tool

class ImageTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected messages are the untranslated ones, so a table left by another test must
        // not be in force.
        SetLanguageTable(QString(), nullptr);
        // Only the path is set here; no script is written, so a test that adds none has a missing
        // tool.
        tool = dir.filePath(QStringLiteral("Utils/Kestrimon"));
        good = emu::BuildBootImage(emu::BootImageParams{});
        // Kept outside the BSK folder, so that imageFolder() lists just the image and whatever a
        // run leaves beside it.
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("made.bsk")), good));
        image = dir.filePath(QStringLiteral("BSK/ResultBSK.bsk"));
        ASSERT_TRUE(testsupport::writeFile(image, "old image"));
    }
    // The files of the image's folder.
    QStringList imageFolder() const
    {
        // Hidden files are listed too, so that a leftover with a leading dot is noticed.
        return QDir(QFileInfo(image).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString tool;
    QString image;
    QByteArray good;
};

TEST_F(ImageTool, OutcomesOfARun)
{
    struct Case {
        const char* name;
        QByteArray script;
        bool ok;
        const char* message; // start of the message
    };
    const QString made = dir.filePath(QStringLiteral("made.bsk"));
    // The scripts find the output path in their second argument. The failing one first copies a
    // perfectly good image, so its exit status alone must cause the refusal. The killed one ends
    // by a signal and has no exit status of its own, so just the start of its message is given.
    const Case cases[] = {
        {"writes the image", "cp '" + made.toLocal8Bit() + "' \"$2\"\n", true, ""},
        {"fails", "cp '" + made.toLocal8Bit() + "' \"$2\"\nexit 3\n", false, "The image tool failed, exit status: 3"},
        {"writes nothing", "exit 0\n", false, "The image tool wrote no image."},
        {"writes a damaged image", "echo garbage > \"$2\"\n", false, "The image tool wrote a damaged image."},
        {"is killed", "kill -9 $$\n", false, "The image tool failed"},
    };
    for (const Case& c : cases) {
        // A successful case replaces the image, so the old one is put back before each run.
        ASSERT_TRUE(testsupport::writeFile(image, "old image"));
        ASSERT_TRUE(writeScript(tool, c.script));
        const ImageToolResult r = BuildImageWithTool(tool, image);
        EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.message.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(r.message.startsWith(QString::fromLatin1(c.message))) << c.name << ": " << r.message.toStdString();
        }
        EXPECT_EQ(testsupport::readFile(image), c.ok ? good : QByteArray("old image")) << c.name;
        // Holds after success and failure alike: the file the tool wrote has either become the
        // image or been removed.
        EXPECT_EQ(imageFolder(), QStringList{QStringLiteral("ResultBSK.bsk")}) << c.name << ": no file left behind";
    }
}

TEST_F(ImageTool, MissingTool)
{
    const ImageToolResult r = BuildImageWithTool(tool, image);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("The image tool is missing: ") + tool);
}

TEST_F(ImageTool, ArgumentsReachTheToolAsTheyStand)
{
    // Quotes, blanks and shell characters in the path are no command.
    image = dir.filePath(QStringLiteral("it's \"new\"; touch HACKED/rq 32.bsk"));
    const QString args = dir.filePath(QStringLiteral("args.txt"));
    // Writes one argument per line, so a blank inside the path does not split it and the lines can
    // be counted. The copy that follows lets the run succeed.
    ASSERT_TRUE(writeScript(tool, "printf '%s\\n' \"$@\" > '" + args.toLocal8Bit() + "'\ncp '"
                                      + dir.filePath(QStringLiteral("made.bsk")).toLocal8Bit() + "' \"$2\"\n"));
    // The folder in this path does not exist yet and holds no old image, so the call has to create
    // it before the tool can write there.
    const ImageToolResult r = BuildImageWithTool(tool, image);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QStringList got = QString::fromLocal8Bit(testsupport::readFile(args)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], QStringLiteral("-a"));
    // The tool gets another file in the same folder, not the image's own path. That is how a
    // failed run can leave the old image untouched.
    EXPECT_EQ(QFileInfo(got[1]).absolutePath(), QFileInfo(image).absolutePath());
    EXPECT_TRUE(got[1].endsWith(QStringLiteral("-rq 32.bsk"))) << "a fresh file beside the image";
    EXPECT_EQ(got[2], QStringLiteral("BOOT_FILE"));
    EXPECT_EQ(got[3], QStringLiteral("9"));
    EXPECT_EQ(testsupport::readFile(image), good);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("HACKED"))));
}

TEST(ImageToolSettings, SourceFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // Has to come before the settings file is written: this is the default used without one.
    EXPECT_EQ(ImageToolSourceFile(folder), folder + QStringLiteral("Utils/bin/prog.bin"));
    ASSERT_TRUE(testsupport::writeFile(folder + QStringLiteral("Utils/Kestrimon.ini"),
                                       "[Files]\r\nSourceFile=/opt/rq/prog.bin\r\n"));
    // The path from the settings replaces the default entirely, without the program folder in
    // front, and the carriage return at the line's end is not part of it.
    EXPECT_EQ(ImageToolSourceFile(folder), QStringLiteral("/opt/rq/prog.bin"));
}

// ---------------------------------------------------------------- the window

class TechnicianMode : public LoaderWindow {
protected:
    void SetUp() override
    {
        LoaderWindow::SetUp();
        // Has to follow the base set-up, which switches the mode off.
        TechFirmwareMode = true;
        source = tmp.filePath(QStringLiteral("src/prog.bin"));
        ASSERT_TRUE(testsupport::writeFile(tmp.filePath(QStringLiteral("Utils/Kestrimon.ini")),
                                           "[Files]\r\nSourceFile=" + source.toLocal8Bit() + "\r\n"));
        ASSERT_TRUE(testsupport::writeFile(source, sourceImage("----00000000")));
        built = tmp.filePath(QStringLiteral("built.bsk"));
        ASSERT_TRUE(testsupport::writeFile(built, emu::BuildBootImage(params)));
        // Written by the script alone, so its mere existence also shows that the tool has run.
        args = tmp.filePath(QStringLiteral("args.txt"));
        // Kept without the interpreter line, which writeScript() adds, so a test can append
        // commands such as an exit status and write the script anew.
        toolBody = "printf '%s\\n' \"$@\" > '" + args.toLocal8Bit() + "'\ncp '" + built.toLocal8Bit() + "' \"$2\"\n";
        ASSERT_TRUE(writeScript(tmp.filePath(QStringLiteral("Utils/Kestrimon")), toolBody));
        // The two stored numbers differ in value as well as length, so a test can tell which of
        // them the window picked.
        ini.writeString(QStringLiteral("Common"), QStringLiteral("SN8"), QStringLiteral("00000099"));
        ini.writeString(QStringLiteral("Common"), QStringLiteral("SN6"), QStringLiteral("000777"));
        // The image on disk is an old one; the tool makes the new one.
        ASSERT_TRUE(testsupport::writeFile(imagePath, "an old image"));
    }

public:
    // Public because the set-up functions in SourceProblems get a TechnicianMode&, and a derived
    // test class may not reach protected members through a reference to its base.
    QString source, built, args;
    QByteArray toolBody;
};

TEST_F(TechnicianMode, PlusOneStampsBuildsAndUploads)
{
    // An instrument of another make: in this mode nothing is checked.
    emu::BootIdentity id;
    id.hardwareVersion = 200;
    id.programVersion = 0x0001;
    boot.setIdentity(id);
    makeForm();
    EXPECT_TRUE(form->TechPanel->isVisibleTo(form.get()));
    EXPECT_EQ(form->SN->text(), QStringLiteral("00000099")) << "an eight-digit field shows SN8";
    // Raising the number, stamping the source and running the tool all happen inside this click,
    // so the files are compared right after it. Only the upload needs the event loop.
    form->SpeedButton2->click();
    EXPECT_EQ(form->SN->text(), QStringLiteral("00000100"));
    EXPECT_EQ(testsupport::readFile(source).mid(kDefaultSerialOffset, 12), QByteArray("----00000100"));
    EXPECT_EQ(testsupport::readFile(imagePath), emu::BuildBootImage(params)) << "the tool's image replaced the old one";
    EXPECT_EQ(form->FileNameEdit->text(), imagePath) << "the full path is kept";
    const QStringList got = QString::fromLocal8Bit(testsupport::readFile(args)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], QStringLiteral("-a"));
    // Start followed by itself, with no prompt.
    ASSERT_TRUE(waitFor([] { return promptVisible(); }));
    EXPECT_TRUE(questions.isEmpty());
    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return !running(); }));
    EXPECT_EQ(messages, QStringList{kSuccess});
    EXPECT_EQ(ini.readString(QStringLiteral("Common"), QStringLiteral("SN8"), QString()), QStringLiteral("00000100"));
    // The check before this one reads the store in memory; a second MemIniFile on the same file
    // shows what has reached the disk.
    EXPECT_EQ(MemIniFile(ini.fileName()).readString(QStringLiteral("Common"), QStringLiteral("SN8"), QString()),
              QStringLiteral("00000100"))
        << "written to the file at once";
}

TEST_F(TechnicianMode, AFailingToolStopsEverything)
{
    // The script still copies a valid image before it fails, so the run must be stopped by the
    // exit status and not by a damaged file.
    ASSERT_TRUE(writeScript(tmp.filePath(QStringLiteral("Utils/Kestrimon")), toolBody + "exit 1\n"));
    makeForm();
    form->SpeedButton3->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("The image tool failed, exit status: 1"));
    EXPECT_FALSE(running()) << "the old image is not sent";
    EXPECT_EQ(testsupport::readFile(imagePath), QByteArray("an old image"));
    EXPECT_EQ(ini.readString(QStringLiteral("Common"), QStringLiteral("SN8"), QString()), QStringLiteral("00000099"));
}

TEST_F(TechnicianMode, SourceProblems)
{
    struct Case {
        const char* name;
        std::function<void(TechnicianMode&)> setUp;
        QString message;
    };
    const Case cases[] = {
        {"no source", [](TechnicianMode& t) { QFile::remove(t.source); },
         QStringLiteral("Не найден файл программы \n'") + source + u'\''},
        {"no marker", [](TechnicianMode& t) { ASSERT_TRUE(testsupport::writeFile(t.source, sourceImage({}))); },
         QStringLiteral("Неправильный формат файла.")},
        {"a six-digit field and eight digits",
         [](TechnicianMode& t) { ASSERT_TRUE(testsupport::writeFile(t.source, sourceImage(kSixMarker + "000000"))); },
         QStringLiteral("Неверная длина серийного номера.")},
    };
    for (const Case& c : cases) {
        // The case before has removed or replaced the source, so each one starts from a valid
        // eight-digit field and then spoils it in its own way.
        ASSERT_TRUE(testsupport::writeFile(source, sourceImage("----00000000")));
        c.setUp(*this);
        messages.clear();
        // The window is made after the source has been changed, because the number it first shows
        // depends on the field found there.
        makeForm();
        // Overrides the number the window chose by itself. In the last case this sets eight digits
        // against a six-digit field, which the stored SN6 would have suited.
        form->SN->setText(QStringLiteral("12345678"));
        form->SpeedButton3->click();
        EXPECT_EQ(messages, QStringList{c.message}) << c.name;
        EXPECT_FALSE(QFileInfo::exists(args)) << c.name << ": the tool did not run";
        EXPECT_FALSE(running()) << c.name;
    }
}

TEST_F(TechnicianMode, TheCommandLineImageAndASixDigitField)
{
    const QString given = tmp.filePath(QStringLiteral("given.bin"));
    ASSERT_TRUE(testsupport::writeFile(given, sourceImage(kSixMarker + "000000")));
    // Wins over the source named in Kestrimon.ini, which SetUp has pointed at another existing
    // file with an eight-digit field. It has to be set before the window is made.
    TechFirmwareFile = given;
    makeForm();
    EXPECT_EQ(TechSourceFile, given);
    EXPECT_EQ(form->SN->text(), QStringLiteral("000777")) << "a six-digit field shows SN6";
    form->SpeedButton2->click();
    // 000777 plus one is 000778, written behind the six-byte marker; again 12 bytes in all.
    EXPECT_EQ(testsupport::readFile(given).mid(kDefaultSerialOffset, 12), kSixMarker + "000778");
}

} // namespace
