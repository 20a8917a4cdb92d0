// Qt's own texts (the stock buttons of a question, the common save dialog)
// in the interface language, at start-up and after a change of language.
#include "common/TestSupport.h"
#include "plans/TVSytemForm.h"
#include "platform/ActionList.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/QtTranslations.h"
#include "shell/ShellTestSupport.h"
#include "shell/StartUp.h"
#include "shell/Transl.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <ostream>

// Test failures show texts as texts.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class QtTexts : public ::testing::Test {
protected:
    void TearDown() override
    {
        LoadQtTranslations(QString());
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
        qunsetenv("TARVEL_REGISTRY");
    }
    // Starts in the language that the registry stand-in names.
    void StartIn(const char* language)
    {
        const QString reg = dir.filePath("Tarvel.conf");
        ASSERT_TRUE(testsupport::writeFile(reg, QByteArray("[Tarvel]\nLocalInterfaceName=") + language + "\n"));
        qputenv("TARVEL_REGISTRY", reg.toLocal8Bit());
        LoadInterfaceLanguage();
        ASSERT_EQ(LanguageName(), QString::fromLatin1(language));
    }
    // The buttons of the TV system editor's question "new TV system?",
    // answered No.
    static QStringList QuestionButtons()
    {
        TTVSySEd editor(nullptr, nullptr, TTvWindowServices{});
        QStringList texts;
        shelltest::OnModalShown<QMessageBox> user([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                texts << b->text();
            box->button(QMessageBox::No)->click();
        });
        editor.ActionNew->Execute();
        EXPECT_TRUE(user.ran());
        texts.sort();
        return texts;
    }
    // The captions of Qt's save dialog, as the test protocol's Start shows it.
    static QStringList SaveDialogTexts()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList texts;
        for (const char* name : {"lookInLabel", "fileNameLabel"}) {
            const auto* label = dialog.findChild<QLabel*>(name);
            texts << (label ? label->text() : QString());
        }
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Save, QDialogButtonBox::Cancel})
            texts << (buttons && buttons->button(b) ? buttons->button(b)->text() : QString());
        return texts;
    }

    QTemporaryDir dir;
};

TEST_F(QtTexts, StockButtonsAndTheSaveDialogSpeakTheInterfaceLanguage)
{
    StartIn("ru");
    EXPECT_EQ(QuestionButtons(), (QStringList{"&Да", "&Нет"}));
    EXPECT_EQ(SaveDialogTexts(), (QStringList{"Перейти к:", "&Имя файла:", "&Сохранить", "Отмена"}));
    // A change of language takes Qt's texts along.
    ChangeLanguage("en");
    EXPECT_EQ(QuestionButtons(), (QStringList{"&No", "&Yes"}));
    EXPECT_EQ(SaveDialogTexts(), (QStringList{"Look in:", "File &name:", "&Save", "Cancel"}));
    ChangeLanguage("ru");
    EXPECT_EQ(QuestionButtons(), (QStringList{"&Да", "&Нет"}));
    // A code with a region uses its language's texts.
    StartIn("ru_RU");
    EXPECT_EQ(QuestionButtons(), (QStringList{"&Да", "&Нет"}));
}

} // namespace
