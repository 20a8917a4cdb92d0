/*
 * Checks the about box's version text and links, and the wait window's texts and window flags. The
 * fixture swaps the static OpenAddress hook for one that records addresses, so a click on a label
 * ends in the opened list and no browser starts. Each test installs its own language table before
 * it makes its window; TearDown puts back the hook and clears the table.
 */
#include "shell/AboutForm.h"

#include "platform/ProgramState.h"
#include "shell/ShellTestSupport.h"
#include "shell/Wait.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>

namespace {

class AboutFormTest : public ::testing::Test {
protected:
    QStringList opened;
    std::function<bool(const QString&)> saved;
    void SetUp() override
    {
        saved = TAboutBox::OpenAddress;
        // Reports success to the box. The lambda holds this, so the hook must be put back before
        // the fixture is gone.
        TAboutBox::OpenAddress = [this](const QString& a) {
            opened << a;
            return true;
        };
    }
    void TearDown() override
    {
        TAboutBox::OpenAddress = saved;
        SetLanguageTable(QString(), nullptr);
    }
    // Sends only the release, without a press before it; that is enough for the labels to react.
    static void click(QWidget* w)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(AboutFormTest, ShowsTheProgramVersionAndOpensTranslatedWebAddressesOnly)
{
    // The addresses themselves are the keys of the table, so a language file can replace them.
    SetLanguageTable("ru", shelltest::languageTable(
                               QString("[ru]\r\n%1=https://ru.zoktev.example/\r\n%2=file:///etc/passwd\r\n")
                                   .arg(TAboutBox::HomePageAddress, TAboutBox::ArchiveAddress)));
    TAboutBox box;
    box.show();
    EXPECT_EQ(box.Label2->text(), ProgramVersion);
    EXPECT_EQ(box.Label2->text(), "2.0.32");

    click(box.Label1);
    EXPECT_EQ(opened, QStringList{"https://ru.zoktev.example/"});
    // The archive address that the language file turns into a local file is refused.
    click(box.Label3);
    click(box.Label4);
    click(box.Label5);
    EXPECT_EQ(opened.size(), 1);
    box.LinkClick();
    EXPECT_EQ(opened.last(), TAboutBox::ModelPageAddress);

    for (const char* bad : {"javascript:alert(1)", "ftp://x.example/", "https://", "mailto:a@b.example"})
        EXPECT_TRUE(TAboutBox::CheckedAddress(bad).isEmpty()) << bad;

    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        box.grab().save(QDir(dir).filePath("about.png"));
}

TEST_F(AboutFormTest, WaitWindowIsTranslatedAndStaysOnTop)
{
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\nWait...=Подождите...\r\nSave...=Сохранение...\r\n"));
    TWaiting w;
    EXPECT_EQ(w.Label1->text(), "Подождите...");
    EXPECT_EQ(w.windowTitle(), "Сохранение...");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.isModal());
}

} // namespace
