#include "shell/SettingINI.h"

#include "common/TestSupport.h"
#include "shell/Options.h"
#include "shell/ShellTestSupport.h"

#include <QTabWidget>
#include <QTableWidget>

namespace {

class SetIniTest : public shelltest::WorkFolderTest {};

TEST_F(SetIniTest, ShowsStoredValuesAndItsOwnDefaults)
{
    writeIni("[Settings]\r\nTempTestAtt=2\r\nTempTestFreqkHz=99000\r\n");
    MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
    TSetIni editor(nullptr, &ini);
    EXPECT_EQ(editor.Dirs->count(), 4);
    EXPECT_EQ(editor.SetPar->rowCount(), 23);
    EXPECT_EQ(editor.Scan->rowCount(), 5);
    EXPECT_EQ(editor.CHDSet->rowCount(), 5);
    EXPECT_EQ(editor.Dir->rowCount(), 5);
    EXPECT_EQ(editor.Value("Settings", "TempTestAtt"), "2");
    EXPECT_EQ(editor.Value("Settings", "TempTestFreqkHz"), "99000");
    EXPECT_EQ(editor.Value("Settings", "Width"), "1300");
    EXPECT_EQ(editor.Value("CHDSettings", "FminIndex"), "1000");
    EXPECT_EQ(editor.Value("Dirs", "LastNBDir"), WorkFolder + "Save/");
    // Keys cannot be edited, values can.
    EXPECT_FALSE(editor.SetPar->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(editor.SetPar->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(SetIniTest, CancelLeavesFileAndSettingsAsTheyWere)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\n");
    const QByteArray before = testsupport::readFile(IniFileName);
    MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
    const QString textBefore = ini.text();
    {
        TSetIni editor(nullptr, &ini);
        editor.show();
        editor.SetValue("Settings", "PortName", "ttyS3");
        editor.Button2Click();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.Value("Settings", "PortName"), "ttyUSB0"); // shown anew from the settings
    }
    EXPECT_EQ(ini.text(), textBefore);
    EXPECT_EQ(testsupport::readFile(IniFileName), before);
}

TEST_F(SetIniTest, SaveWritesOnlyTheEditedKeys)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\nColorStyle=0\r\n");
    MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
    TSetIni editor(nullptr, &ini);
    QStringList reported;
    editor.OnSaved = [&](const QStringList& keys) { reported = keys; };
    editor.SetValue("Settings", "Width", "1024");
    editor.SetValue("Dirs", "LastFileDir", "/srv/измерения/");
    editor.Button1Click();
    EXPECT_EQ(reported, (QStringList{"Settings/Width", "Dirs/LastFileDir"}));

    const MemIniFile disk(IniFileName);
    EXPECT_EQ(disk.readString("Settings", "Width", ""), "1024");
    EXPECT_EQ(disk.readString("Dirs", "LastFileDir", ""), "/srv/измерения/");
    EXPECT_EQ(disk.readString("Settings", "PortName", ""), "ttyUSB0");
    // Keys that were only shown with the editor's defaults stay missing.
    EXPECT_FALSE(disk.valueExists("Settings", "Height"));
    EXPECT_FALSE(disk.sectionExists("CHDSettings"));
    EXPECT_FALSE(disk.valueExists("Dirs", "LastNBDir"));
}

TEST_F(SetIniTest, ASavedValueIsNotUndoneByTheNextSaveOfTheOptions)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\n");
    TOptionsData options(IniFileName, [] { return QStringList{"ttyUSB0"}; });
    TSetIni editor(nullptr, options.FIni.get());
    editor.OnSaved = [&](const QStringList&) { options.LoadOptions(); };

    // The options change a setting after the editor was filled...
    options.FTempTestFreqkHz = 200000;
    ASSERT_TRUE(options.SaveOptions());
    // ...and the editor saves another one.
    editor.SetValue("Settings", "PortName", "ttyUSB7");
    editor.Button1Click();
    ASSERT_TRUE(options.SaveOptions());

    const MemIniFile disk(IniFileName);
    EXPECT_EQ(disk.readString("Settings", "PortName", ""), "ttyUSB7");
    EXPECT_EQ(disk.readString("Settings", "TempTestFreqkHz", ""), "200000");
}

} // namespace

#include "platform/Language.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabBar>

namespace {

// Every tab caption and every value shows whole, in both languages, also a
// long by-id port name.
TEST_F(SetIniTest, TabsAndValuesAreShownWhole)
{
    writeIni("[Settings]\r\nPortName=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\r\n");
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        LoadLanguage(testsupport::binDir() + "/Locale", lang);
        MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
        TSetIni editor(nullptr, &ini);
        editor.show();
        QApplication::processEvents();
        const QTabBar* bar = editor.Dirs->tabBar();
        int tabs = 0;
        for (int i = 0; i < bar->count(); ++i) {
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                << bar->tabText(i).toStdString();
            tabs += bar->tabRect(i).width();
        }
        EXPECT_LE(tabs, bar->width());
        for (QTableWidget* t : {editor.SetPar, editor.Scan, editor.CHDSet, editor.Dir}) {
            editor.Dirs->setCurrentWidget(t);
            QApplication::processEvents();
            for (int r = 0; r < t->rowCount(); ++r) {
                const int text = t->fontMetrics().horizontalAdvance(t->item(r, 1)->text());
                EXPECT_GE(t->viewport()->width() - t->columnWidth(0), text) << t->item(r, 1)->text().toStdString();
            }
        }
    }
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
}

} // namespace
