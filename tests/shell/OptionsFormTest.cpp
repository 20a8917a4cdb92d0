/*
 * Drives the options dialog as a user would, through its widgets and click handlers, and compares
 * what is shown, what the form holds and what reaches the ini file. The form is given the ini path
 * and a function that lists the ports, and it carries the option fields itself, so a single object
 * serves for all three views. One test also measures the texts of the dialog pages and of the file
 * dialog in Russian. Changes apply to the form at once, but they reach the file with OK and are
 * undone by reloading on Cancel.
 */
#include "shell/Options.h"

#include "common/TestSupport.h"
#include "shell/ShellTestSupport.h"
#include "shell/Painting.h"
#include "shell/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

class OptionsFormTest : public shelltest::WorkFolderTest {
protected:
    // The second name is a long path on purpose: the list shows only its last part, while the full
    // path is what must be stored.
    static QStringList ports() { return {"ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}; }
};

// Every text of the window's visible controls fits its control, and nothing
// is left in English that the language file translates.
void expectNothingClipped(QWidget* window, const QString& where)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Controls on a tab page that is not current are hidden and skipped, so the caller has to
        // select each page in turn and check again.
        if (!w->isVisibleTo(window) || !w->isVisible())
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else
            continue;
        if (text.isEmpty())
            continue;
        // The size hint is the room the control needs for its text, so a smaller control would cut
        // the text off.
        EXPECT_GE(w->width(), w->sizeHint().width()) << where.toStdString() << ": " << text.toStdString();
        EXPECT_GE(w->height(), w->sizeHint().height()) << where.toStdString() << ": " << text.toStdString();
        // A text already translated has no entry of its own and comes back unchanged; an English
        // text that has an entry comes back different and fails here.
        EXPECT_EQ(TranslateText(text), text) << where.toStdString() << ": untranslated " << text.toStdString();
    }
    // Tab captions are neither labels nor buttons, so the loop above does not reach them.
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        EXPECT_LE(bar->sizeHint().width(), bar->width()) << where.toStdString() << ": tabs do not fit";
}

void saveShot(QWidget* w, const QString& name)
{
    // Pictures are saved only when this variable names a folder; an ordinary run writes none.
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name));
}

TEST_F(OptionsFormTest, RussianTextsFitOnEveryPage)
{
    // The language is loaded before the form is built. The check that follows stops the test if
    // the language file was not found, because the later comparisons would then mean nothing.
    LoadLanguage(testsupport::binDir() + "/Locale", "ru");
    ASSERT_EQ(TranslateText("Communication port"), "Порт связи");
    writeIni("[Settings]\r\nPortName=ttyUSB9\r\n");
    TOptionsForm form(nullptr, IniFileName, ports);
    // The theme as the main window sets it from the background colour.
    RGBToHLS(form.FColors[0].Color, ThemeHue, ThemeLightness, ThemeSaturation);
    // The default background has a lightness of about (215 + 206) * 240 / 510 = 198, so the cap
    // leaves it unchanged here.
    ThemeLightness = std::min(ThemeLightness, 210);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Настройки");
    EXPECT_EQ(form.PageControl1->tabText(1), "Режимы сканирования");
    EXPECT_EQ(form.StylesCombo->itemText(0), "Стандартный");
    EXPECT_EQ(form.ColorsListBox->item(7)->text(), "Фон каналов");
    EXPECT_EQ(form.PortNameCombo->itemText(0), "ttyUSB9 (не подключён)");
    EXPECT_EQ(form.PortNameCombo->itemText(2), "usb-FTDI_FT232R-if00-port0");
    for (int page = 0; page < form.PageControl1->count(); ++page) {
        form.PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        expectNothingClipped(&form, QString("options page %1").arg(page));
        saveShot(&form, QString("options-%1.png").arg(page));
    }

    TMyDialog dialog;
    dialog.FDirectory = WorkFolder;
    dialog.FFilter = TranslateText("All files (*.*)|*.*");
    dialog.FTitle = TranslateText("Open");
    dialog.show();
    QApplication::processEvents();
    expectNothingClipped(&dialog, "file dialog");
    // The filter text has the form caption|pattern, and only the caption is shown.
    EXPECT_EQ(dialog.FilterComboBox1->itemText(0), "Все файлы (*.*)");
    saveShot(&dialog, "file-dialog.png");
}

TEST_F(OptionsFormTest, CancelUndoesEveryChangeAndOkKeepsThem)
{
    TOptionsForm form(nullptr, IniFileName, ports);
    int applied = 0;
    form.ApplyColorStyle = [&] { ++applied; };
    // Takes the place of the modal colour dialog, which would wait for a user, and always answers
    // black.
    form.ColorChooser = [](const QColor&) { return QColor(0, 0, 0); };
    form.show();
    EXPECT_EQ(form.ShownPortName(), "ttyUSB0");

    // Change everything, then cancel.
    form.PortNameCombo->setCurrentIndex(1);
    // Setting the index in code is not a user's choice, so the handler is called by hand.
    form.PortNameComboClick(1);
    form.RadioGroup1Buttons->button(2)->click();
    form.ColorsListBox->setCurrentRow(0);
    form.SpeedButton1Click(); // black from the colour dialog: lightened to grey 96
    EXPECT_EQ(form.FColors[0].Color, 0x606060u);
    EXPECT_GE(applied, 1);
    form.Button2Click();
    EXPECT_FALSE(form.isVisible());
    // Cancel reloads the options from the file, which still holds the default background because
    // nothing was saved.
    EXPECT_EQ(form.FColors[0].Color, 0xD6D7CEu);
    EXPECT_EQ(form.FPortName, "ttyUSB0");
    EXPECT_EQ(form.GetScanMode(), 0);

    // The same changes confirmed with OK reach the file.
    form.show();
    form.PortNameComboClick(1);
    form.RadioGroup1Buttons->button(2)->click();
    form.ColorsListBox->setCurrentRow(0);
    form.ColorComboBox1->setCurrentIndex(1); // black from the colour box: grey 85
    form.ColorComboBox1Click(1);
    EXPECT_EQ(form.FColors[0].Color, 0x555555u);
    form.Button1Click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only OK turns the selected port into the configured one; after Cancel it was still ttyUSB0.
    EXPECT_EQ(form.FPortName, ports().at(1));
    EXPECT_EQ(form.GetScanMode(), 2);
    const MemIniFile disk(IniFileName);
    EXPECT_EQ(disk.readString("Settings", "PortName", ""), ports().at(1));
    EXPECT_EQ(disk.readInteger("ScanSettings", "ScanMode", -1), 2);
    EXPECT_EQ(disk.readString("ColorStyles.0", "GraphBgndColor", ""), "$00555555");
}

TEST_F(OptionsFormTest, ShowingTheColourOfARowIsNotAChoice)
{
    TOptionsForm form(nullptr, IniFileName, ports);
    int applied = 0;
    form.ApplyColorStyle = [&] { ++applied; };
    form.show();
    // Counting starts after the form is shown, so a style applied while opening it does not
    // matter.
    applied = 0;
    for (int row = 0; row < ColorCount; ++row)
        form.ColorsListBox->setCurrentRow(row);
    // Selecting a row makes the colour box show that row's colour. If this were taken for a pick,
    // merely looking through the list would apply colours and could lighten the background.
    EXPECT_EQ(applied, 0);
    // Row 5 holds black, a standard colour of the box.
    form.ColorsListBox->setCurrentRow(5);
    EXPECT_EQ(form.ColorComboBox1->currentIndex(), 1);
    // Row 0 holds a colour of its own: shown as the custom entry.
    form.ColorsListBox->setCurrentRow(0);
    EXPECT_EQ(form.ColorComboBox1->currentIndex(), 0);
    EXPECT_EQ(form.ColorComboBox1->currentData().toUInt(), 0xD6D7CEu);
}

} // namespace

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

TEST_F(OptionsFormTest, PortListMarksOnlyAPortThatCannotBeUsedAsUnavailable)
{
    // The master is held open until the loop ends, so the slave named in the first case can really
    // be opened. The second case names a path in the temporary folder where no device exists.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString pty = QString::fromLocal8Bit(::ptsname(master));
    struct Case {
        QString configured;
        bool unavailable;
    } cases[] = {{pty, false}, {tmp.filePath("ttyUSB77"), true}};
    for (const Case& c : cases) {
        writeIni("[Settings]\r\nPortName=" + c.configured + "\r\n");
        TOptionsForm form(nullptr, IniFileName, ports);
        // Called directly to fill the controls; the window itself is shown only later, for the
        // picture.
        form.FormShow();
        ASSERT_EQ(form.ShownPortName(), c.configured);
        const QString text = form.PortNameCombo->currentText();
        // The marker is looked up through TranslateText, so the check works in whichever language
        // is loaded.
        EXPECT_EQ(text.contains(TranslateText("unavailable")), c.unavailable) << text.toStdString();
        // Neither name is listed, so both cases show the configured port plus the two listed ones;
        // only the marker differs.
        EXPECT_EQ(form.PortNameCombo->count(), 3) << text.toStdString();
        form.show();
        QApplication::processEvents();
        saveShot(&form, c.unavailable ? "Options-port-unavailable.png" : "Options-port-pty.png");
    }
    ::close(master);
}

} // namespace
