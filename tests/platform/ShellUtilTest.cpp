/*
 * Tests the look-up of the documents folder, the making of folders, the choice of addresses that
 * may be opened, and the running of programs. The documents tests swap the process's environment
 * for a temporary home and put it back afterwards. The others work in a temporary directory or
 * start small standard commands, so they need a Unix system with sh, printf and sleep.
 */
#include "platform/ShellUtil.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the process a home folder of its own for the documents look-up.
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // XDG_CONFIG_HOME takes precedence over the .config folder in the home, so changing HOME
        // alone could still lead to the real user's settings.
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        // An empty value counts as unset here, as the XDG rules treat the two alike.
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    QTemporaryDir home;
    QByteArray oldHome;
    QByteArray oldConfig;
};

TEST_F(DocumentsTest, NothingWhenTheFolderDoesNotExist)
{
    EXPECT_EQ(ShellUtil::documentsFolder(), std::nullopt);
}

TEST_F(DocumentsTest, TheFolderWhenItExists)
{
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    const std::optional<QString> docs = ShellUtil::documentsFolder();
    ASSERT_TRUE(docs.has_value());
    EXPECT_EQ(*docs, QDir::cleanPath(home.filePath("Documents")));
}

TEST(ForceDirectories, CreatesParentsAndFailsUnderAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(ShellUtil::forceDirectories(dir.filePath("ZOKTEV/Tarvel/Save")));
    EXPECT_TRUE(QFileInfo(dir.filePath("ZOKTEV/Tarvel/Save")).isDir());
    EXPECT_TRUE(ShellUtil::forceDirectories(dir.filePath("ZOKTEV"))); // already there
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("file"), "x"));
    // The parent is a plain file, which cannot hold a folder, so the call must report failure.
    EXPECT_FALSE(ShellUtil::forceDirectories(dir.filePath("file/sub")));
    EXPECT_FALSE(ShellUtil::forceDirectories(""));
}

TEST(DocumentUrl, OnlyLocalFilesAndWebAddresses)
{
    EXPECT_EQ(ShellUtil::documentUrl("/opt/help/index.html"), QUrl::fromLocalFile("/opt/help/index.html"));
    EXPECT_EQ(ShellUtil::documentUrl("https://example.com/a?b=1"), QUrl("https://example.com/a?b=1"));
    EXPECT_EQ(ShellUtil::documentUrl("HTTP://example.com"), QUrl("http://example.com"));
    EXPECT_EQ(ShellUtil::documentUrl("file:///tmp/x.html"), QUrl("file:///tmp/x.html"));
    // A relative path is resolved against the current folder of the process.
    const std::optional<QUrl> relative = ShellUtil::documentUrl("Locale/Help(en).html");
    ASSERT_TRUE(relative.has_value());
    EXPECT_TRUE(relative->isLocalFile());
    EXPECT_EQ(relative->toLocalFile(), QDir::current().absoluteFilePath("Locale/Help(en).html"));
    for (const char* refused : {"", "  ", "mailto:someone@example.com", "javascript:alert(1)", "ftp://example.com/x",
                                "smb://host/share", "http://", "data:text/html,hi", "file://"})
        EXPECT_EQ(ShellUtil::documentUrl(QString::fromLatin1(refused)), std::nullopt) << refused;
    EXPECT_FALSE(ShellUtil::openDocument("mailto:someone@example.com"));
}

TEST(RunAndWait, ArgumentsReachTheProgramUnchanged)
{
    // printf repeats its format for each argument, so every argument ends with its own bar. A
    // shell in between would split at the semicolon and replace $HOME.
    const ShellUtil::ProcessResult r = ShellUtil::runAndWait("printf", {"%s|", "a; echo b", "$HOME", "two words"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.standardOutput, "a; echo b|$HOME|two words|");
}

TEST(RunAndWait, ExitCodesFailuresAndTimeOut)
{
    const ShellUtil::ProcessResult three = ShellUtil::runAndWait("sh", {"-c", "exit 3"});
    EXPECT_TRUE(three.started);
    EXPECT_EQ(three.exitCode, 3);

    const ShellUtil::ProcessResult missing = ShellUtil::runAndWait("/nonexistent/tarvel-no-such-program", {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.errorText.isEmpty());

    // $$ is the shell's own process number, so the shell kills itself. A program ended by a signal
    // has no exit code, and -1 stands in for it.
    const ShellUtil::ProcessResult killed = ShellUtil::runAndWait("sh", {"-c", "kill -9 $$"});
    EXPECT_TRUE(killed.started);
    EXPECT_TRUE(killed.crashed);
    EXPECT_EQ(killed.exitCode, -1);

    // The program would run for 30 seconds; the limit of 100 ends the wait long before. It counts
    // as started, but again has no exit code.
    const ShellUtil::ProcessResult slow = ShellUtil::runAndWait("sleep", {"30"}, 100);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(slow.exitCode, -1);

    EXPECT_FALSE(ShellUtil::runAndWait("", {}).started);
}

} // namespace
