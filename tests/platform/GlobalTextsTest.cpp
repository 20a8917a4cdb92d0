/*
 * Checks that the shared texts change only when TranslateGlobalTexts runs, not when the language
 * table is set. The reset at both ends keeps the test independent of others.
 */
#include "platform/GlobalTexts.h"

#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

TEST(GlobalTexts, EnglishUntilTranslatedThenFollowTheLanguage)
{
    ResetGlobalTexts();
    auto ru = std::make_shared<MemIniFile>();
    // The second key and its value both end in an apostrophe, which D/K' closes below.
    ru->setText(QString::fromUtf8("[ru]\nMHz=МГц\nTV System: '=ТВ система: '\n"));
    SetLanguageTable("ru", ru);
    EXPECT_EQ(TxtMHz.text(), "MHz") << "read before the first translation";
    EXPECT_EQ(QString(TxtDBuV), QString::fromUtf8("dBµV"));

    TranslateGlobalTexts();
    EXPECT_EQ(TxtMHz.text(), QString::fromUtf8("МГц"));
    EXPECT_EQ(TxtTvSystemPrefix + QStringLiteral("D/K'"), QString::fromUtf8("ТВ система: 'D/K'"));
    // The table has no entry for this text, so it stays English.
    EXPECT_EQ(TxtScanning.text(), "Scanning");

    SetLanguageTable("en", nullptr);
    EXPECT_EQ(TxtMHz.text(), QString::fromUtf8("МГц")) << "only a new translation changes them";
    TranslateGlobalTexts();
    EXPECT_EQ(TxtMHz.text(), "MHz");
    ResetGlobalTexts();
    SetLanguageTable(QString(), nullptr);
}
