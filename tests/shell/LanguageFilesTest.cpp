#include "common/TestSupport.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/MemIniFile.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// The shipped language files: Windows-1251, one section named after the
// language, and a Russian translation of every program-wide text.
TEST(LanguageFiles, ShippedFilesAreWellFormed)
{
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        const QByteArray bytes = testsupport::readFile(testsupport::binDir() + "/Locale/" + lang + ".lng");
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "language files carry no BOM";
        EXPECT_EQ(AnsiCodec::encode(AnsiCodec::decode(bytes)), bytes) << "only Windows-1251 characters";
        MemIniFile ini;
        ini.setBytes(bytes);
        EXPECT_EQ(ini.sections(), QStringList{lang});
        // A key listed twice would hide the second translation.
        QStringList keys = ini.keys(lang);
        for (QString& k : keys)
            k = k.toCaseFolded();
        keys.sort();
        for (qsizetype i = 1; i < keys.size(); ++i)
            EXPECT_NE(keys[i - 1], keys[i]) << "repeated key " << keys[i].toStdString();
    }
}

TEST(LanguageFiles, EveryGlobalTextHasARussianTranslation)
{
    MemIniFile ru(testsupport::binDir() + "/Locale/ru.lng");
    static const char* const english[] = {
#define TEXT_ENGLISH(name, english) english,
        TARVEL_GLOBAL_TEXTS(TEXT_ENGLISH)
#undef TEXT_ENGLISH
    };
    for (const char* e : english) {
        if (QString(e) == "?")
            continue; // the error mark is a sign, not a word
        EXPECT_TRUE(ru.valueExists("ru", QString::fromUtf8(e))) << e;
    }
}

#include <QDir>
#include <QFile>
#include <QHash>

// Units keep their texts in fragments of their own; a text two units share
// must be translated the same way in both, since only the first one ships.
TEST(LanguageFiles, SharedTextsAgreeAcrossUnits)
{
    for (const char* lang : {"ru", "en"}) {
        const QDir dir(testsupport::sourceDir() + "/data/Locale/" + lang);
        QHash<QString, QPair<QString, QString>> seen; // key -> (value, fragment)
        for (const QString& name : dir.entryList({"*.txt"}, QDir::Files, QDir::Name)) {
            const QString text = QString::fromUtf8(testsupport::readFile(dir.filePath(name)));
            for (const QString& raw : text.split(u'\n')) {
                const QString line = raw.trimmed();
                const qsizetype eq = line.indexOf(u'=');
                if (line.isEmpty() || line.startsWith(u';') || eq <= 0)
                    continue;
                const QString key = line.left(eq).trimmed().toCaseFolded();
                const QString value = line.mid(eq + 1).trimmed();
                const auto it = seen.constFind(key);
                if (it == seen.constEnd())
                    seen.insert(key, {value, name});
                else
                    EXPECT_EQ(it->first, value) << lang << ": \"" << key.toStdString() << "\" in "
                                                << it->second.toStdString() << " and " << name.toStdString();
            }
        }
    }
}
