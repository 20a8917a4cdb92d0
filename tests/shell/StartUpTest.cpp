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

TEST(CommandLine, SwitchesAsTheStartUpReadsThem)
{
    struct Case {
        QStringList args;
        bool tech, store;
        const char* port;
        const char* folder;
        bool firmware;
        const char* file;
    };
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
    const QString savedWork = WorkFolder;
    const QString savedIni = IniFileName;
    QTemporaryDir docs;
    QStringList messages;
    StartUpEnvironment env;
    env.documentsFolder = [&] { return std::optional<QString>(docs.path()); };
    env.showMessage = [&](const QString& m) { messages << m; };
    ASSERT_TRUE(PrepareWorkFolder(env));
    EXPECT_EQ(WorkFolder, docs.path() + "/ZOKTEV/Tarvel/");
    EXPECT_EQ(IniFileName, WorkFolder + "Tarvel.ini");
    EXPECT_TRUE(QFileInfo(WorkFolder).isDir());
    EXPECT_TRUE(messages.isEmpty());

    env.documentsFolder = [] { return std::optional<QString>(); };
    EXPECT_FALSE(PrepareWorkFolder(env));
    EXPECT_EQ(messages, QStringList{"My Documents not found!"});
    WorkFolder = savedWork;
    IniFileName = savedIni;
}

namespace {

QProcessEnvironment programEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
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
    while (!QFileInfo(work).isDir() && t.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo(work).isDir());
    EXPECT_EQ(p.state(), QProcess::Running) << "the main window keeps the program running";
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
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("My Documents not found!"));
    EXPECT_FALSE(QFileInfo::exists(home));
}

TEST(StartUp, ADamagedChannelTableEndsTheProgramWithItsMessage)
{
    // A copy of the program beside a broken channel table 000.
    QTemporaryDir base;
    const QString bin = base.path() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin + "/Locale"));
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/tarvel", bin + "/tarvel"));
    ASSERT_TRUE(testsupport::writeFile(bin + "/TvSystems/000.ini",
                                       "[Common]\r\nNum=2\r\nName=Broken\r\n[Channels]\r\n0=only a name\r\n"));
    const QString home = base.path() + "/home";
    const QString ini = home + "/Documents/ZOKTEV/Tarvel/Tarvel.ini";
    ASSERT_TRUE(testsupport::writeFile(ini, "[Settings]\r\nWidth=1111\r\nHeight=777\r\n[CHDSettings]\r\nHSize=321\r\n"));
    QProcess p;
    p.setProcessEnvironment(programEnvironment(home));
    // Store mode shows no message box: the message goes to standard error.
    p.start(bin + "/tarvel", {"-store", "ttyS0", base.path() + "/out"});
    ASSERT_TRUE(p.waitForFinished(30000)) << "the program must end, not wait half-built";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("Bad TVIni format!"));
    // The settings the window never read are not overwritten.
    const QByteArray after = testsupport::readFile(ini);
    EXPECT_TRUE(after.contains("Width=1111")) << after.toStdString();
    EXPECT_TRUE(after.contains("Height=777")) << after.toStdString();
    EXPECT_TRUE(after.contains("HSize=321")) << after.toStdString();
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
    const Case cases[] = {
        {nullptr, "ru"},
        {"[Tarvel]\nOther=1\n", ""},
        {"[Tarvel]\nLocalInterfaceName=en\n", "en"},
        {"[Tarvel]\nLocalInterfaceName=../../etc/passwd\n", "../../etc/passwd"},
    };
    for (const Case& c : cases) {
        QFile::remove(reg);
        if (c.file) {
            ASSERT_TRUE(testsupport::writeFile(reg, c.file));
        }
        qputenv("TARVEL_REGISTRY", reg.toLocal8Bit());
        LoadInterfaceLanguage();
        EXPECT_EQ(LanguageName(), c.language);
    }
    // The shipped Russian file is found beside the program and used.
    QFile::remove(reg);
    LoadInterfaceLanguage();
    EXPECT_EQ(TranslateText("My Documents not found!"), QString::fromUtf8("Папка «Мои документы» не найдена!"));
    qunsetenv("TARVEL_REGISTRY");
    SetLanguageTable(QString(), nullptr);
    LoadQtTranslations(QString());
}
