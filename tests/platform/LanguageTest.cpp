/*
 * Checks how text is translated through one table shared by the whole process: SetLanguageTable
 * and LoadLanguage replace it, TranslateText reads it. Because the table outlives a test, the
 * fixture clears it in TearDown, so no language leaks into the next test. A text without a usable
 * entry comes back as itself, trimmed, and the last test swaps tables while a second thread keeps
 * reading.
 */
#include "platform/Language.h"

#include "platform/MemIniFile.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::shared_ptr<const MemIniFile> table(const char* utf8)
{
    auto ini = std::make_shared<MemIniFile>();
    ini->setText(QString::fromUtf8(utf8));
    return ini;
}

struct LanguageTest : ::testing::Test {
    void TearDown() override { SetLanguageTable(QString(), nullptr); }
};

} // namespace

TEST_F(LanguageTest, LookUpNeverFails)
{
    SetLanguageTable(QString(), nullptr);
    EXPECT_EQ(TranslateText("  Stop  "), "Stop");

    SetLanguageTable("ru", table("[ru]\nStop=Стоп\nScanning=NULL\n[en]\nOpen=Open it\n"));
    EXPECT_EQ(TranslateText(" Stop "), QString::fromUtf8("Стоп"));
    EXPECT_EQ(TranslateText("stop"), QString::fromUtf8("Стоп"));
    EXPECT_EQ(TranslateText("Scanning"), "Scanning") << "NULL means untranslated";
    EXPECT_EQ(TranslateText("Open"), "Open") << "another language's section is not used";
    EXPECT_EQ(TranslateText(QString()), "");

    SetLanguageTable("", table("[ru]\nStop=Стоп\n"));
    EXPECT_EQ(TranslateText("Stop"), "Stop");
}

TEST_F(LanguageTest, LoadsTheLanguageFileOrNothing)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("en.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[en]\r\nPROGNAME=Tarvel\r\n");
    f.close();
    LoadLanguage(dir.path(), "en");
    EXPECT_EQ(LanguageName(), "en");
    EXPECT_EQ(TranslateText("PROGNAME"), "Tarvel");
    // No de.lng exists here, so loading it must also drop the English table; were that kept,
    // PROGNAME would still read Tarvel.
    LoadLanguage(dir.path(), "de");
    EXPECT_EQ(TranslateText("PROGNAME"), "PROGNAME");
}

TEST_F(LanguageTest, ChangingLanguageWhileAnotherThreadTranslates)
{
    SetLanguageTable("ru", table("[ru]\nStop=Стоп\n[en]\nStop=Stop\n"));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            // A swap may fall between two calls, so both words are right; an empty or mixed text
            // would count as bad.
            const QString t = TranslateText("Stop");
            if (t != QString::fromUtf8("Стоп") && t != "Stop")
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i)
        SetLanguageTable(i % 2 ? "en" : "ru", table("[ru]\nStop=Стоп\n[en]\nStop=Stop\n"));
    // Set before join, or the reader would loop forever.
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}
