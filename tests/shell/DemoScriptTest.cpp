// The demonstration script (scripts/demo, behind `scripts/run --demo`): it
// starts the meter emulator and the program against it in a home of its own
// whose Tarvel.ini names the emulator's port, leaves the user's home as it
// was, keeps the interface language, and ends the emulator with the program,
// also when the user presses Ctrl+C in the terminal.
//
// The program the script starts is a stand-in in a build folder of links: it
// records what it was given (home, settings, port, the emulator's process)
// and then either starts the real program with its start check or waits to
// be interrupted.
#include "common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <unistd.h>

namespace {

std::map<QString, QString> keyValues(const QByteArray& bytes)
{
    std::map<QString, QString> out;
    for (QString line : QString::fromUtf8(bytes).split(u'\n')) {
        line.remove(u'\r');
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

// Every file under a folder with its bytes.
std::map<QString, QByteArray> tree(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(folder).relativeFilePath(path)] = QFileInfo(path).isDir() ? QByteArray("<dir>")
                                                                            : testsupport::readFile(path);
    }
    return out;
}

bool emulatorRunning(const QString& pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "rq-emulator";
}

class DemoScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        home = base.path() + "/user";
        tmp = base.path() + "/tmp";
        out = base.path() + "/out";
        build = base.path() + "/build";
        ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(out) && QDir().mkpath(build));
        // The user's own settings and a document of theirs.
        ASSERT_TRUE(testsupport::writeFile(home + "/Documents/ZOKTEV/Tarvel/Tarvel.ini",
                                           "[Settings]\r\nPortName=/dev/ttyUSB0\r\n\r\n"));
        ASSERT_TRUE(testsupport::writeFile(home + "/Documents/ZOKTEV/Tarvel/roof.nbc", "page"));
        ASSERT_TRUE(testsupport::writeFile(base.path() + "/registry.conf", "[Tarvel]\nLocalInterfaceName=en\n"));
        before = tree(home);
        ASSERT_TRUE(QFile::link(testsupport::binDir() + "/rq-emulator", build + "/rq-emulator"));
    }

    // The stand-in program: `then` is what it does after recording.
    void writeProgram(const QString& then)
    {
        const QString script = QStringLiteral(
            "#!/bin/sh\n"
            "out='%1'\n"
            "ini=\"$HOME/Documents/ZOKTEV/Tarvel/Tarvel.ini\"\n"
            "port=$(sed -n 's/^PortName=\\(.*\\)\\r$/\\1/p' \"$ini\")\n"
            "{\n"
            "  echo \"home=$HOME\"\n"
            "  echo \"args=$*\"\n"
            "  echo \"port=$port\"\n"
            "  [ -c \"$port\" ] && echo 'live=1'\n"
            "  for d in /proc/[0-9]*; do\n"
            "    if [ \"$(cut -d' ' -f4 \"$d/stat\" 2>/dev/null)\" = \"$PPID\" ] &&\n"
            "       [ \"$(cat \"$d/comm\" 2>/dev/null)\" = rq-emulator ]; then echo \"emulator=${d#/proc/}\"; fi\n"
            "  done\n"
            "} >\"$out/seen.tmp\"\n"
            "cp \"$ini\" \"$out/Tarvel.ini\"\n"
            "mv \"$out/seen.tmp\" \"$out/seen.txt\"\n"
            "%2\n")
                                   .arg(out, then);
        ASSERT_TRUE(testsupport::writeFile(build + "/tarvel", script.toUtf8()));
        ASSERT_TRUE(QFile::setPermissions(build + "/tarvel", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void start(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("TMPDIR", tmp);
        env.insert("BUILD_DIR", build);
        env.insert("TARVEL_REGISTRY", base.path() + "/registry.conf");
        env.insert("TARVEL_START_REPORT", out + "/start-report.txt");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("XDG_CONFIG_HOME");
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        // A group of its own, as a terminal gives a command, so that Ctrl+C
        // can reach every process of it.
        script.setChildProcessModifier([] { ::setpgid(0, 0); });
        script.start(testsupport::sourceDir() + "/scripts/demo", args);
        ASSERT_TRUE(script.waitForStarted(10000));
    }

    // Ends when the script ends; its output.
    std::string finish()
    {
        if (!script.waitForFinished(90000)) {
            ::kill(-pid_t(script.processId()), SIGKILL);
            script.waitForFinished();
            ADD_FAILURE() << "the script did not end";
        }
        return script.readAll().toStdString();
    }

    // What the work folder and the user's home hold after the script.
    void checkLeftNothing(const std::string& output)
    {
        EXPECT_EQ(QDir(tmp).entryList({"tarvel-demo.*", "rq-emulator-*"}, QDir::AllEntries | QDir::Hidden), QStringList())
            << output;
        EXPECT_EQ(tree(home), before) << "the user's home changed\n" << output;
    }

    QTemporaryDir base;
    QString home, tmp, out, build;
    std::map<QString, QByteArray> before;
    QProcess script;
};

} // namespace

TEST_F(DemoScript, StartsTheProgramAgainstTheEmulatorInAHomeOfItsOwnAndEndsTheEmulatorWithIt)
{
    writeProgram(QStringLiteral("exec '%1/tarvel' \"$@\"").arg(testsupport::binDir()));
    start({"145", "ShowTechMenu"});
    const std::string output = finish();
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(script.exitCode(), 0) << output;

    const auto seen = keyValues(testsupport::readFile(out + "/seen.txt"));
    ASSERT_FALSE(seen.empty()) << "the program was not started\n" << output;
    const QString demoHome = seen.at("home");
    EXPECT_TRUE(demoHome.startsWith(tmp + "/tarvel-demo.") && demoHome.endsWith("/home")) << demoHome.toStdString();
    EXPECT_EQ(seen.at("args"), "ShowTechMenu");
    // The emulator's port link lies in the same work folder.
    const QString port = seen.at("port");
    EXPECT_TRUE(port.startsWith(demoHome.chopped(4) + "rq-emulator-")) << port.toStdString();
    EXPECT_EQ(seen.count("live"), 1u) << "the port was not there while the program ran";
    EXPECT_NE(output.find("meter type 145 on " + port.toStdString()), std::string::npos) << output;
    // The settings the program found: the port, and the console's word that
    // the emulator was started with.
    EXPECT_EQ(testsupport::readFile(out + "/Tarvel.ini"),
              "\xEF\xBB\xBF[Settings]\r\nPortName=" + port.toUtf8() + "\r\nConsoleUnlockWord=demo\r\n\r\n");

    // The real program started from that home, in the language set for the
    // whole system.
    const auto report = keyValues(testsupport::readFile(out + "/start-report.txt"));
    ASSERT_FALSE(report.empty()) << output;
    EXPECT_EQ(report.at("language"), "en");
    EXPECT_EQ(report.at("mainWindow"), "1");
    EXPECT_EQ(report.at("modal"), "") << "a message stopped the start";

    ASSERT_EQ(seen.count("emulator"), 1u) << output;
    EXPECT_FALSE(emulatorRunning(seen.at("emulator"))) << output;
    checkLeftNothing(output);
}

TEST_F(DemoScript, CtrlCWhileTheProgramRunsEndsTheEmulatorAndRemovesTheWorkFolder)
{
    writeProgram(QStringLiteral("touch \"$out/ready\"\nsleep 60"));
    start({});
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(out + "/ready") && script.state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(out + "/ready")) << script.readAll().toStdString();
    const auto seen = keyValues(testsupport::readFile(out + "/seen.txt"));
    ASSERT_EQ(seen.count("emulator"), 1u);
    EXPECT_TRUE(emulatorRunning(seen.at("emulator")));
    EXPECT_NE(seen.at("home").indexOf("/tarvel-demo."), -1);

    ::kill(-pid_t(script.processId()), SIGINT);
    const std::string output = finish();
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(script.exitCode(), 130) << output;
    EXPECT_FALSE(emulatorRunning(seen.at("emulator"))) << output;
    checkLeftNothing(output);
}

TEST_F(DemoScript, AnUnknownMeterTypeStartsNothing)
{
    writeProgram(QStringLiteral("exit 0"));
    start({"99"});
    const std::string output = finish();
    EXPECT_EQ(script.exitCode(), 2) << output;
    EXPECT_NE(output.find("no meter type 99"), std::string::npos) << output;
    EXPECT_FALSE(QFileInfo::exists(out + "/seen.txt"));
    checkLeftNothing(output);
}
