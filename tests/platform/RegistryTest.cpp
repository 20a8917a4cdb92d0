/*
 * Tests how the interface language is read from a settings file whose path comes from an
 * environment variable. The fixture points the variable at a file in a temporary directory, a test
 * writes the text it needs, and the reads that follow must reflect it. The outcomes are kept apart
 * by state: Missing falls back to Russian, Empty gives no language, and Set gives the value
 * itself.
 */
#include "platform/Registry.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Points the registry stand-in at a file of the test's own and restores the
// environment afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
        // is needed to restore the right one.
        hadOld = qEnvironmentVariableIsSet("TARVEL_REGISTRY");
        old = qgetenv("TARVEL_REGISTRY");
        path = dir.filePath("Tarvel.conf");
        qputenv("TARVEL_REGISTRY", path.toLocal8Bit());
    }
    void TearDown() override
    {
        if (hadOld)
            qputenv("TARVEL_REGISTRY", old);
        else
            qunsetenv("TARVEL_REGISTRY");
    }
    void write(const char* text) { ASSERT_TRUE(testsupport::writeFile(path, QByteArray(text))); }

    QTemporaryDir dir;
    QString path;
    bool hadOld = false;
    QByteArray old;
};

TEST_F(RegistryTest, EnvironmentNamesTheFile)
{
    EXPECT_EQ(Registry::settingsPath(), path);
    // TearDown puts the variable back, whatever the test did to it.
    qunsetenv("TARVEL_REGISTRY");
    EXPECT_EQ(Registry::settingsPath(), "/etc/xdg/ZOKTEV/Tarvel.conf");
}

TEST_F(RegistryTest, NoFileMeansRussian)
{
    EXPECT_EQ(Registry::readLocalInterfaceName().state, Registry::ValueState::Missing);
    EXPECT_EQ(Registry::interfaceLanguage(), "ru");
}

TEST_F(RegistryTest, FileWithoutTheSectionMeansRussian)
{
    write("[Other]\nLocalInterfaceName=en\n");
    EXPECT_EQ(Registry::readLocalInterfaceName().state, Registry::ValueState::Missing);
    EXPECT_EQ(Registry::interfaceLanguage(), "ru");
}

TEST_F(RegistryTest, SectionWithoutTheValueMeansNoLanguage)
{
    for (const char* text : {"[Tarvel]\nOther=1\n", "[Tarvel]\nLocalInterfaceName=\n", "[Tarvel]\nLocalInterfaceName\n"}) {
        write(text);
        EXPECT_EQ(Registry::readLocalInterfaceName().state, Registry::ValueState::Empty) << text;
        EXPECT_EQ(Registry::interfaceLanguage(), "") << text;
    }
}

TEST_F(RegistryTest, ValueIsTheLanguage)
{
    // The second text has a byte order mark, CRLF line ends, a comment, lower-case names and
    // blanks around the value. In the third, the key of another section is ignored, the quotes are
    // dropped and the first of two values wins.
    const struct {
        const char* text;
        const char* language;
    } cases[] = {
        {"[Tarvel]\nLocalInterfaceName=en\n", "en"},
        {"\xEF\xBB\xBF[tarvel]\r\n; comment\r\nlocalinterfacename = de \r\n", "de"},
        {"[First]\nLocalInterfaceName=xx\n[Tarvel]\nLocalInterfaceName=\"en\"\nLocalInterfaceName=ru\n", "en"},
    };
    for (const auto& c : cases) {
        write(c.text);
        const Registry::LanguageValue v = Registry::readLocalInterfaceName();
        EXPECT_EQ(v.state, Registry::ValueState::Set) << c.text;
        EXPECT_EQ(v.value, QString::fromLatin1(c.language)) << c.text;
        EXPECT_EQ(Registry::interfaceLanguage(), QString::fromLatin1(c.language));
    }
}

} // namespace
