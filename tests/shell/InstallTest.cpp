// The installed program: `cmake --install` into a fresh prefix gives a tree
// from which the program starts and finds its language files, help pages and
// channel tables, with its desktop entry and icon in the desktop's places.
#include "common/TestSupport.h"
#include "EventDeadline.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

// "key=value" lines of a file.
std::map<QString, QString> keyValues(const QByteArray& bytes)
{
    std::map<QString, QString> out;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

QString run(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        *exitCode = -1;
        return QString::fromLocal8Bit(p.readAll()) + QStringLiteral("\n(did not end)");
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        // A blank in the prefix: the desktop entry must quote the path. Stripped,
        // as a package installs it (and the copy stays small).
        prefix = base.path() + QStringLiteral("/inst all");
        int rc = 0;
        const QString out = run(QStringLiteral(TARVEL_CMAKE_COMMAND),
                                {QStringLiteral("--install"), testsupport::binDir(), QStringLiteral("--strip"),
                                 QStringLiteral("--prefix"), prefix},
                                &rc);
        ASSERT_EQ(rc, 0) << out.toStdString();
    }

    void checkTree();
    void checkStart();

    QTemporaryDir base;
    QString prefix;
};

} // namespace

// One install (the program is large) serves both checks.
TEST_F(Installed, TreeHoldsTheProgramItsDataTheDesktopEntryAndTheIconAndTheProgramStartsFromIt)
{
    checkTree();
    checkStart();
}

void Installed::checkTree()
{
    const QFileInfo program(prefix + "/bin/tarvel");
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    const QString share = prefix + "/share/tarvel/";
    for (const char* f : {"Locale/ru.lng", "Locale/en.lng", "Locale/Help(ru).html", "Locale/Help(en).html",
                          "TvSystems/000.ini"})
        EXPECT_TRUE(QFileInfo(share + f).isFile()) << f;
    EXPECT_EQ(QDir(share + "TvSystems").entryList({"*.ini"}, QDir::Files).size(),
              QDir(testsupport::sourceDir() + "/data/TvSystems").entryList({"*.ini"}, QDir::Files).size());
    for (const char* size : {"16x16", "32x32", "48x48", "256x256"}) {
        const QString icon = prefix + "/share/icons/hicolor/" + size + "/apps/tarvel.png";
        EXPECT_TRUE(QFileInfo(icon).isFile()) << size;
        EXPECT_TRUE(testsupport::readFile(icon).startsWith("\x89PNG")) << size;
    }

    const QString desktop = prefix + "/share/applications/tarvel.desktop";
    const QByteArray text = testsupport::readFile(desktop);
    ASSERT_FALSE(text.isEmpty());
    const auto entry = keyValues(text);
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(entry.at("Exec"), "\"" + prefix + "/bin/tarvel\"");
    EXPECT_EQ(entry.at("Icon"), "tarvel");
    EXPECT_EQ(entry.at("Terminal"), "false");
    for (const char* key : {"Name", "Name[ru]", "Comment", "Comment[ru]", "GenericName", "GenericName[ru]", "Categories"})
        EXPECT_FALSE(entry.count(key) == 0 || entry.at(key).isEmpty()) << key;
    EXPECT_TRUE(entry.at("Comment[ru]").contains(QString::fromUtf8("измерител"))) << entry.at("Comment[ru]").toStdString();

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) {
        std::cout << "desktop-file-validate is not installed: the entry is checked by this test only\n";
    } else {
        int rc = 0;
        const QString out = run(validator, {desktop}, &rc);
        EXPECT_EQ(rc, 0) << out.toStdString();
        // Hints (suggestions) are no faults; errors and warnings are.
        EXPECT_FALSE(out.contains("error:") || out.contains("warning:")) << out.toStdString();
    }

}

void Installed::checkStart()
{
    const QString home = base.path() + "/home";
    // No port that exists: the start must not touch a real serial port.
    ASSERT_TRUE(testsupport::writeFile(home + "/Documents/ZOKTEV/Tarvel/Tarvel.ini",
                                       QString("[Settings]\r\nPortName=%1/no-port\r\n").arg(base.path()).toUtf8()));
    const QString report = base.path() + "/start-report.txt";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_CONFIG_HOME");
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // No system-wide language setting: the program's own default, Russian.
    env.insert("TARVEL_REGISTRY", home + "/no-registry.conf");
    env.insert("TARVEL_START_REPORT", report);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Started from elsewhere than its folder, as a desktop menu starts it.
    p.setWorkingDirectory(home);
    p.start(prefix + "/bin/tarvel", {});
    ASSERT_TRUE(p.waitForStarted(emu::kEventDeadlineMs));
    const bool ended = p.waitForFinished(120000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    const std::string output = p.readAll().toStdString();
    ASSERT_TRUE(ended) << "the program did not end after its start check\n" << output;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(p.exitCode(), 0) << output;

    const auto r = keyValues(testsupport::readFile(report));
    ASSERT_FALSE(r.empty()) << "no start report\n" << output;
    EXPECT_EQ(r.at("data"), QDir::cleanPath(prefix + "/share/tarvel") + "/");
    EXPECT_EQ(r.at("language"), "ru");
    EXPECT_EQ(r.at("languageFile"), "1");
    EXPECT_EQ(r.at("sample"), QString::fromUtf8(": порт недоступен"));
    EXPECT_EQ(r.at("tvSystems").toInt(),
              QDir(testsupport::sourceDir() + "/data/TvSystems").entryList({"*.ini"}, QDir::Files).size());
    EXPECT_EQ(r.at("help"), "1");
    EXPECT_EQ(r.at("mainWindow"), "1");
    EXPECT_EQ(r.at("modal"), "") << "a message stopped the start";
}
