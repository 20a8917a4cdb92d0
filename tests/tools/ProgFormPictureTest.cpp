// The loader window as the user sees it during an upload, in Russian and in
// English: translated texts that fit their controls, and pictures of the
// window and of its prompt for a person to look at.
#include "LoaderTestSupport.h"

#include "platform/GlobalTexts.h"
#include "shell/OptionsFile.h"
#include "shell/Painting.h"
#include "shell/Transl.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using namespace loadertest;

// The literals are UTF-8, so the Cyrillic ones would come out garbled through fromLatin1().
QString pick(bool russian, const char* ru, const char* en)
{
    return QString::fromUtf8(russian ? ru : en);
}

// Folder for pictures a person looks at: TARVEL_SCREENSHOT_DIR, else a
// temporary folder.
QString pictureFolder(const QTemporaryDir& tmp)
{
    // Without the variable the pictures land in the fixture's temporary folder and vanish with it
    // when the test ends.
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    return folder;
}

class LoaderPictures : public LoaderWindow, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        LoaderWindow::SetUp();
        // Has to follow the base set-up, which clears the language table and would undo the
        // loading. The global texts are translated from the table loaded here, so they come after
        // it.
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(GetParam()));
        TranslateGlobalTexts();
        // The theme as the main window sets it from the standard background.
        saved = {ThemeHue, ThemeLightness, ThemeSaturation};
        // Writes straight into the three theme globals, which is why their old values are copied
        // to saved first.
        RGBToHLS(ColorTable[0].builtIn, ThemeHue, ThemeLightness, ThemeSaturation);
        // Caps the lightness: 230 becomes 210, while 180 stays as it is.
        ThemeLightness = std::min(ThemeLightness, 210);
    }
    void TearDown() override
    {
        // The base class destroys the form first, so no window is left using the texts and theme
        // values that are put back below.
        LoaderWindow::TearDown();
        ResetGlobalTexts();
        ThemeHue = saved[0];
        ThemeLightness = saved[1];
        ThemeSaturation = saved[2];
    }
    std::array<int, 3> saved{};
    void makeTranslatedForm()
    {
        // Unlike makeForm(), this adds the translation and painting callbacks and does not record
        // progress, so the progress list stays empty in these tests.
        TFirmwareLoaderServices s = services();
        s.translateWindow = [](QWidget* w) { TranslateForm(w); };
        s.paintBackground = [](QWidget* w, QPainter& p) { PaintFormBackground(w, p); };
        form = std::make_unique<TFormProgFrm>(nullptr, std::move(s));
        form->show();
    }
    // Every shown label, button and the progress caption shows its whole text.
    void expectTextsFit(QWidget* window)
    {
        // isVisibleTo() skips controls on hidden panels. A wrapped label is skipped because its
        // whole text is meant to be wider than the label; its height has to be checked separately,
        // as is done for the prompt.
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(window) || l->text().isEmpty() || l->wordWrap())
                continue;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                << GetParam() << ": " << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\"";
        }
        // Buttons that carry only an icon have no text and are passed over.
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(window) || b->text().isEmpty())
                continue;
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                << GetParam() << ": " << b->objectName().toStdString();
        }
    }
};

TEST_P(LoaderPictures, DuringAnUpload)
{
    const bool russian = QString::fromLatin1(GetParam()) == u"ru";
    // The meter falls silent at page 7, which holds the window in the middle of the upload while
    // it is grabbed and its texts are compared.
    boot.setFaults(emu::BootFaults{7, -1});
    makeTranslatedForm();
    form->SetHardwareCheckOff(true);
    ASSERT_TRUE(startRun());
    TShowMsgFrm* prompt = ShowMsgFrm.data();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(waitFor([&] { return prompt->isVisible() && prompt->width() > 0; }));
    const QString folder = pictureFolder(tmp);
    EXPECT_TRUE(prompt->grab().save(folder + QStringLiteral("/loader-prompt-%1.png").arg(GetParam())));
    // One comparison serves both languages: the Russian beginning must be there for ru and must be
    // missing for en.
    EXPECT_EQ(prompt->Label1->text().startsWith(QStringLiteral("Включён")), russian);
    // The Russian caption is in Cyrillic letters, which look like the Latin ones but compare
    // unequal.
    EXPECT_EQ(prompt->Button1->text(), pick(russian, "ОК", "OK"));
    expectTextsFit(prompt);
    EXPECT_GE(prompt->Label1->height(), prompt->Label1->heightForWidth(prompt->Label1->width()))
        << "the prompt's text has room for all its lines";

    boot.powerOn();
    ASSERT_TRUE(waitFor([&] { return boot.silent() && form->ProgressBar1->value() == 7; }));
    EXPECT_TRUE(form->grab().save(folder + QStringLiteral("/loader-upload-%1.png").arg(GetParam())));

    EXPECT_EQ(form->windowTitle(), russian ? QStringLiteral("Обновление ПО - 'rq32.bsk'")
                                           : QStringLiteral("Software Update - 'rq32.bsk'"));
    EXPECT_EQ(form->Label11->text(), pick(russian, "Порт:", "Port:"));
    EXPECT_EQ(form->Label4->text(),
              pick(russian, "Проверка версии отменена", "Version check is cancelled"));
    EXPECT_EQ(form->Label1->text(), pick(russian, "Ход обновления:", "Updating progress:"));
    EXPECT_EQ(form->BitBtn1->text(), pick(russian, "Стоп", "Stop"));
    EXPECT_EQ(form->ComboBox1->toolTip(), pick(russian, "Порт связи", "Communication port"));
    EXPECT_EQ(form->CLMemo->count(), 2);
    EXPECT_EQ(form->FileNameEdit->text(), imagePath) << "a path is not a text to translate";
    expectTextsFit(form.get());
    // The button acts as Stop during a run. The run ends inside the click, so caption and message
    // are checked without waiting.
    form->BitBtn1->click();
    EXPECT_EQ(form->BitBtn1->text(), pick(russian, "Пуск", "Start"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].startsWith(QStringLiteral("Загрузка программы в прибор выполнена не полностью!")), russian);
}

TEST_P(LoaderPictures, TechnicianMode)
{
    // Set before the window is built, since the form is expected to show its technician panel from
    // the start. TearDown clears the mode again.
    TechFirmwareMode = true;
    makeTranslatedForm();
    form->SN->setText(QStringLiteral("00000100"));
    EXPECT_TRUE(form->TechPanel->isVisibleTo(form.get()));
    EXPECT_TRUE(form->grab().save(pictureFolder(tmp) + QStringLiteral("/loader-technician-%1.png").arg(GetParam())));
    EXPECT_EQ(form->SpeedButton2->toolTip().startsWith(QStringLiteral("Увеличить")),
              QString::fromLatin1(GetParam()) == u"ru");
    expectTextsFit(form.get());
}

// The generator puts the language code into the test name, as in
// Languages/LoaderPictures.DuringAnUpload/ru, instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Languages, LoaderPictures, ::testing::Values("ru", "en"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
