/*
 * Checks the start of the program at two levels. Command line, work folder and interface language
 * are tested by calling their functions in this process; the rest runs the real program as a child
 * process with a home folder of its own and judges it by exit code, standard error, the files it
 * leaves and a start report. The in-process tests change globals and an environment variable,
 * which they put back at their end. The child tests all take their environment from
 * programEnvironment(), which keeps the user's own folders out of play.
 */
#include "shell/StartUp.h"

#include "common/TestSupport.h"
#include "platform/ProgramState.h"
#include "EventDeadline.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

TEST(CommandLine, SwitchesAsTheStartUpReadsThem)
{
    // The expected fields stand in the order of the checks below; an empty string means that the
    // value was not given.
    struct Case {
        QStringList args;
        bool tech, store;
        const char* port;
        const char* folder;
        bool firmware;
        const char* file;
    };
    // Switches are matched with their exact case, and a later one overrides an earlier one value
    // by value. In "-store A B -store C" the first switch sets port A and folder B; the second
    // replaces the port with C but has no folder to offer, so B stays. In "-store -t fw.bsk" the
    // port is "-t" and the folder "fw.bsk", and then "-t" is read once more as a switch with
    // "fw.bsk" as its file.
    const Case cases[] = {
        {{}, false, false, "", "", false, ""},
        {{"-store", "ttyUSB0"}, false, true, "ttyUSB0", "", false, ""},
        {{"-store"}, false, true, "", "", false, ""},
        {{"-store", "COM3", "/tmp/out"}, false, true, "COM3", "/tmp/out", false, ""},
        {{"-t"}, false, false, "", "", true, ""},
        {{"-t", "image.bsk", "ShowTechMenu"}, true, false, "", "", true, "image.bsk"},
        {{"showtechmenu", "-T", "-Store"}, false, false, "", "", false, ""},
        // The values after "-store" are examined as switches too.
        {{"-store", "-t", "fw.bsk"}, false, true, "-t", "fw.bsk", true, "fw.bsk"},
        {{"-t", "a.bsk", "-t", "b.bsk"}, false, false, "", "", true, "b.bsk"},
        {{"-store", "A", "B", "-store", "C"}, false, true, "C", "B", false, ""},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(cl.techMenu, c.tech);
        EXPECT_EQ(cl.store, c.store);
        EXPECT_EQ(cl.storePort, c.port);
        EXPECT_EQ(cl.storeFolder, c.folder);
        EXPECT_EQ(cl.techFirmware, c.firmware);
        EXPECT_EQ(cl.techFirmwareFile, c.file);
    }
}

TEST(StartUp, WorkFolderInsideTheDocuments)
{
    // This test has no fixture, so it saves and restores the two globals that PrepareWorkFolder
    // sets.
    const QString savedWork = WorkFolder;
    const QString savedIni = IniFileName;
    QTemporaryDir docs;
    QStringList messages;
    StartUpEnvironment env;
    // The folder lookup and the message are passed in as functions, so the test needs neither the
    // user's documents folder nor a message box.
    env.documentsFolder = [&] { return std::optional<QString>(docs.path()); };
    env.showMessage = [&](const QString& m) { messages << m; };
    ASSERT_TRUE(PrepareWorkFolder(env));
    EXPECT_EQ(WorkFolder, docs.path() + "/ZOKTEV/Tarvel/");
    EXPECT_EQ(IniFileName, WorkFolder + "Tarvel.ini");
    EXPECT_TRUE(QFileInfo(WorkFolder).isDir());
    EXPECT_TRUE(messages.isEmpty());

    // An empty optional stands for a system without a documents folder. The call must then return
    // false and give exactly one message.
    env.documentsFolder = [] { return std::optional<QString>(); };
    EXPECT_FALSE(PrepareWorkFolder(env));
    EXPECT_EQ(messages, QStringList{"My Documents not found!"});
    WorkFolder = savedWork;
    IniFileName = savedIni;
}

namespace {

QProcessEnvironment programEnvironment(const QString& home)
{
    // Starts from the current environment and changes what decides the folders. With the XDG
    // variables removed, the documents folder follows from HOME alone; the offscreen platform lets
    // Qt run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The tests create no file of this name, so the child finds no stored interface language.
    env.insert("TARVEL_REGISTRY", home + "/no-registry.conf");
    return env;
}

} // namespace

TEST(StartUp, RealProgramMakesItsWorkFolder)
{
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(programEnvironment(home.path()));
    p.start(testsupport::binDir() + "/tarvel", {});
    ASSERT_TRUE(p.waitForStarted(emu::kEventDeadlineMs));
    const QString work = home.path() + "/Documents/ZOKTEV/Tarvel";
    QElapsedTimer t;
    t.start();
    // The wait ends as soon as the folder appears, after 30 seconds, or when the program stops, so
    // a crash at the start fails at once instead of using up the time.
    while (!QFileInfo(work).isDir() && t.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo(work).isDir());
    EXPECT_EQ(p.state(), QProcess::Running) << "the main window keeps the program running";
    // Nothing would close the main window here, so the program is ended by force and waited for
    // before its home folder is removed.
    p.kill();
    p.waitForFinished(10000);
}

TEST(StartUp, NoDocumentsFolderEndsWithExitCodeZero)
{
    QTemporaryDir base;
    const QString home = base.path() + "/no-such-home";
    QProcess p;
    p.setProcessEnvironment(programEnvironment(home));
    // Store mode shows no message box, so the message goes to standard error.
    p.start(testsupport::binDir() + "/tarvel", {"-store", "ttyS0", base.path()});
    // A message box would wait for a click that never comes, and this limit would turn it into a
    // failure.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A missing documents folder ends with code 0, unlike a port that cannot be opened, which
    // gives 1 in a test below.
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("My Documents not found!"));
    // The program must not create the missing home folder on its way out.
    EXPECT_FALSE(QFileInfo::exists(home));
}

namespace {

// "key=value" lines of a start report.
std::map<QString, QString> startReport(const QString& file)
{
    std::map<QString, QString> out;
    for (const QString& line : QString::fromUtf8(testsupport::readFile(file)).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        // The line is split at its first equals sign, so "a=b=c" gives key "a" and value "b=c".
        // Lines without the sign (-1) or with nothing before it (0) are skipped.
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

// A copy of the program in base/bin beside a channel table 000 of the given
// text, with a settings file that names no port that exists.
struct ProgramCopy {
    // The paths below are initialized before this body runs. The checks are EXPECT and not ASSERT
    // because a constructor cannot use the return inside ASSERT.
    explicit ProgramCopy(const QByteArray& table)
    {
        // Creating Locale also creates bin, which the copy on the next line needs.
        EXPECT_TRUE(QDir().mkpath(bin + "/Locale"));
        EXPECT_TRUE(QFile::copy(testsupport::binDir() + "/tarvel", bin + "/tarvel"));
        EXPECT_TRUE(testsupport::writeFile(bin + "/TvSystems/000.ini", table));
        // HSize=321 is a mark: a later check looks for it to see that a run kept the stored
        // settings.
        EXPECT_TRUE(testsupport::writeFile(
            ini, QString("[Settings]\r\nPortName=%1/no-port\r\nWidth=1111\r\nHeight=777\r\n[CHDSettings]\r\nHSize=321\r\n")
                     .arg(base.path())
                     .toUtf8()));
    }
    // Must stay the first member, since bin and home are built from its path and ini from home, in
    // the order of declaration.
    QTemporaryDir base;
    QString bin = base.path() + "/bin";
    QString home = base.path() + "/home";
    QString ini = home + "/Documents/ZOKTEV/Tarvel/Tarvel.ini";
    QString table() const { return bin + "/TvSystems/000.ini"; }
};

} // namespace

// The table read at every start may be damaged: the program names the file
// and starts without channels. In store mode the message goes to standard
// error and the store goes on (here to a port that does not exist).
TEST(StartUp, ADamagedChannelTableIsNamedAndTheProgramStartsWithoutChannels)
{
    // Num announces two channels, but there is one line and it has a name without the four
    // frequencies that a whole table carries.
    ProgramCopy copy("[Common]\r\nNum=2\r\nName=Broken\r\n[Channels]\r\n0=only a name\r\n");
    QProcess p;
    p.setProcessEnvironment(programEnvironment(copy.home));
    p.start(copy.bin + "/tarvel", {"-store", copy.base.path() + "/no-port", copy.base.path() + "/out"});
    // A start that hangs after the bad table shows up here as a timeout.
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program must end, not wait half-built";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1) << "the port cannot be opened";
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.contains(copy.table())) << err.toStdString();
    EXPECT_TRUE(err.contains("Bad TVIni format!")) << err.toStdString();
    // The settings the window read are kept.
    const QByteArray after = testsupport::readFile(copy.ini);
    // The value must still be in the file after the run, so the damaged table has not cost the
    // user the stored settings.
    EXPECT_TRUE(after.contains("HSize=321")) << after.toStdString();

    // On the desktop the message box names the file once the window is up.
    const QString report = copy.base.path() + "/report.txt";
    QProcessEnvironment env = programEnvironment(copy.home);
    // With this variable set the program writes its state to the file and then ends by itself with
    // code 0; without it the main window would keep it running.
    env.insert("TARVEL_START_REPORT", report);
    QProcess desk;
    desk.setProcessEnvironment(env);
    desk.start(copy.bin + "/tarvel", {});
    ASSERT_TRUE(desk.waitForFinished(60000));
    EXPECT_EQ(desk.exitCode(), 0);
    const auto r = startReport(report);
    // The report must hold something before the at() calls, which throw for a missing key.
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.at("mainWindow"), "1");
    EXPECT_EQ(r.at("channels"), "0");
    EXPECT_NE(r.at("modal"), "") << "the message box is up";
    EXPECT_TRUE(r.at("damagedTable").contains(copy.table())) << r.at("damagedTable").toStdString();
}

// The line that once made the program take all memory at start-up: a NUL in
// a channel line of table 000 ends an item like a blank, and the program
// starts with the whole table.
TEST(StartUp, ANulInTheChannelTableNeitherStopsNorGrowsTheProgram)
{
    // The NUL is put in by replacing "@", because a QByteArray made from a plain string ends at
    // the first NUL and would lose the rest of the table.
    ProgramCopy copy(QByteArray("[Common]\r\nNum=2\r\nName=B/G\r\n[Channels]\r\n"
                                "0=E2@;47.00;54.00;48.25;53.75\r\n1=E3;54.00;61.00;55.25;60.75\r\n")
                         .replace('@', '\0'));
    const QString report = copy.base.path() + "/report.txt";
    QProcessEnvironment env = programEnvironment(copy.home);
    env.insert("TARVEL_START_REPORT", report);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(copy.bin + "/tarvel", {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const auto r = startReport(report);
    ASSERT_FALSE(r.empty()) << p.readAllStandardError().toStdString();
    // Both channels must be there: the line with the NUL is neither dropped nor taken as damage.
    EXPECT_EQ(r.at("channels"), "2");
    EXPECT_EQ(r.at("damagedTable"), "");
    EXPECT_EQ(r.at("modal"), "");
}

#include "platform/Language.h"
#include "platform/QtTranslations.h"

TEST(StartUp, LanguageFromTheRegistryStandIn)
{
    QTemporaryDir dir;
    const QString reg = dir.filePath("Tarvel.conf");
    struct Case {
        const char* file; // nullptr: no file
        const char* language;
    };
    // Without a file the language is "ru", while a file that lacks the key gives an empty name. A
    // stored name is reported as it stands, even when it looks like a path.
    const Case cases[] = {
        {nullptr, "ru"},
        {"[Tarvel]\nOther=1\n", ""},
        {"[Tarvel]\nLocalInterfaceName=en\n", "en"},
        {"[Tarvel]\nLocalInterfaceName=../../etc/passwd\n", "../../etc/passwd"},
    };
    for (const Case& c : cases) {
        // Removes the file of the row before, so that a row with nullptr really runs without one.
        QFile::remove(reg);
        if (c.file) {
            ASSERT_TRUE(testsupport::writeFile(reg, c.file));
        }
        // The variable has to be set before the call that looks for the file.
        qputenv("TARVEL_REGISTRY", reg.toLocal8Bit());
        LoadInterfaceLanguage();
        EXPECT_EQ(LanguageName(), c.language);
    }
    // The shipped Russian file is found beside the program and used.
    QFile::remove(reg);
    LoadInterfaceLanguage();
    // With no file the name falls back to "ru" as in the first row, so the Russian text shows that
    // the table itself was loaded.
    EXPECT_EQ(TranslateText("My Documents not found!"), QString::fromUtf8("Папка «Мои документы» не найдена!"));
    // Variable, language table and Qt translations belong to the whole process, so all three are
    // reset for the tests that follow.
    qunsetenv("TARVEL_REGISTRY");
    SetLanguageTable(QString(), nullptr);
    LoadQtTranslations(QString());
}
