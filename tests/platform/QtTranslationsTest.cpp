// Qt's own texts from the catalogue of a language code.
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, OnlyALanguageCodeNamesACatalogue)
{
    ASSERT_TRUE(LoadQtTranslations("ru")) << QtTranslationsFolder().toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
    // Whatever the code, the catalogue loaded before is gone.
    for (const char* code : {"", "../ru", "ru/../../x", "xx", "ru.qm"}) {
        EXPECT_FALSE(LoadQtTranslations(code)) << code;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes") << code;
        ASSERT_TRUE(LoadQtTranslations("ru"));
    }
    LoadQtTranslations(QString());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

} // namespace
