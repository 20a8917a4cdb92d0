/*
 * Opens the settings editor TSetIni on a settings file in a temporary work folder and checks what
 * its tables show and what Save (Button1Click) and Cancel (Button2Click) leave in memory and on
 * disk. The first fixture hands the editor a MemIniFile with no window behind it. The second opens
 * it from a TForm1, so the values come from the running program and a save has to reach that
 * program too. Both rely on the globals WorkFolder and IniFileName, which the base fixture points
 * at the temporary folder, so a settings file must be written before the editor or window that
 * reads it is built.
 */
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
    // Two keys are stored and the rest are left out, so 2 and 99000 below must come from the file,
    // while 1300, 1000 and the Save folder can come from nothing but the editor's defaults.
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
    // WorkFolder ends with a slash, so the folder name is appended without one.
    EXPECT_EQ(editor.Value("Dirs", "LastNBDir"), WorkFolder + "Save/");
    // Keys cannot be edited, values can.
    EXPECT_FALSE(editor.SetPar->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(editor.SetPar->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(SetIniTest, CancelLeavesFileAndSettingsAsTheyWere)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\n");
    // The raw bytes are kept, so the comparison at the end also notices a changed byte order mark
    // or line end, which decoded values would hide.
    const QByteArray before = testsupport::readFile(IniFileName);
    MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
    const QString textBefore = ini.text();
    {
        // The inner scope destroys the editor before the comparisons below, so they also cover
        // whatever its destructor does to the settings.
        TSetIni editor(nullptr, &ini);
        editor.show();
        editor.SetValue("Settings", "PortName", "ttyS3");
        editor.Button2Click();
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(editor.Value("Settings", "PortName"), "ttyUSB0"); // shown anew from the settings
    }
    // The text in memory is compared as well as the file: a cancelled edit left in memory would
    // reach the disk with the next write of the same MemIniFile.
    EXPECT_EQ(ini.text(), textBefore);
    EXPECT_EQ(testsupport::readFile(IniFileName), before);
}

TEST_F(SetIniTest, SaveWritesOnlyTheEditedKeys)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\nColorStyle=0\r\n");
    MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
    TSetIni editor(nullptr, &ini);
    QStringList reported;
    // The callback receives the saved keys as "section/key". The list expected below holds the two
    // edits and none of the keys that were merely shown.
    editor.OnSaved = [&](const QStringList& keys) { reported = keys; };
    editor.SetValue("Settings", "Width", "1024");
    // The Cyrillic path checks that a value outside ASCII survives the way through the UTF-8 file
    // and back.
    editor.SetValue("Dirs", "LastFileDir", "/srv/измерения/");
    editor.Button1Click();
    EXPECT_EQ(reported, (QStringList{"Settings/Width", "Dirs/LastFileDir"}));

    // A second MemIniFile reads the file again, so the checks see what reached the disk and not
    // what the editor's own copy holds. The empty defaults keep a missing key from passing as a
    // saved one.
    const MemIniFile disk(IniFileName);
    EXPECT_EQ(disk.readString("Settings", "Width", ""), "1024");
    EXPECT_EQ(disk.readString("Dirs", "LastFileDir", ""), "/srv/измерения/");
    EXPECT_EQ(disk.readString("Settings", "PortName", ""), "ttyUSB0");
    // Keys that were only shown with the editor's defaults stay missing.
    EXPECT_FALSE(disk.valueExists("Settings", "Height"));
    // No key of this section was edited, so not even its header may appear in the file.
    EXPECT_FALSE(disk.sectionExists("CHDSettings"));
    EXPECT_FALSE(disk.valueExists("Dirs", "LastNBDir"));
}

TEST_F(SetIniTest, ASavedValueIsNotUndoneByTheNextSaveOfTheOptions)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\n");
    TOptionsData options(IniFileName, [] { return QStringList{"ttyUSB0"}; });
    // Editor and options work on the same MemIniFile, owned by options. It is declared first and
    // therefore outlives the editor.
    TSetIni editor(nullptr, options.FIni.get());
    // Reloading after each save brings the new value into the fields of options. Without it
    // FPortName would keep ttyUSB0, and the next SaveOptions could write that over the edit.
    editor.OnSaved = [&](const QStringList&) { options.LoadOptions(); };

    // The options change a setting after the editor was filled...
    options.FTempTestFreqkHz = 200000;
    // This save puts 200000 into the shared settings while the editor's table still shows the
    // value it was filled with. The editor's save below must therefore leave that stale cell
    // alone.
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

// The editor as the main window opens it: what it shows and what a Save
// changes in the running program.
#include "device/DeviceGlobals.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/ProgramState.h"
#include "shell/MainFrm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QToolButton>

namespace {

// Runs a main window on the temporary settings file and collects its messages in a list instead of
// showing them. The window sits in a unique_ptr so that a test can end it with w.reset() and then
// look at what the exit wrote.
class IniEditorInTheMainWindow : public shelltest::WorkFolderTest {
protected:
    // The two message functions are static members of TForm1 and outlive a test, so the originals
    // are kept here and put back in TearDown.
    std::function<void(QWidget*, const QString&)> savedInfo, savedError;
    QStringList messages;
    std::unique_ptr<TForm1> w;

    void SetUp() override
    {
        // The base goes first because it saves LevelUnit, which is set to 0 below, and sets the
        // paths the window will read.
        shelltest::WorkFolderTest::SetUp();
        savedInfo = TForm1::ShowInfoMessage;
        savedError = TForm1::ShowErrorMessage;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        TForm1::ShowErrorMessage = [this](QWidget*, const QString& t) { messages << t; };
        LinkAlive = false;
        LevelUnit = 0;
    }
    void TearDown() override
    {
        // The window writes settings when it is destroyed. It has to go while IniFileName still
        // names the temporary file and the message functions still fill the list; after the base
        // TearDown it would write to the restored path.
        w.reset();
        TForm1::ShowInfoMessage = savedInfo;
        TForm1::ShowErrorMessage = savedError;
        LevelUnit = 0;
        shelltest::WorkFolderTest::TearDown();
    }
    void makeWindow()
    {
        TForm1::Parts parts;
        parts.deviceThread = false;
        w = std::make_unique<TForm1>(nullptr, parts);
        w->show();
        QApplication::processEvents();
    }
    // Triggers the menu action and returns the global SetIni it leaves behind. Callers check the
    // pointer for null and do not delete it.
    TSetIni* openEditor()
    {
        w->INISetting1->trigger();
        return SetIni;
    }
    // A state that differs from the settings file in every holder.
    void changeEverything()
    {
        // Index 2 of the unit box should give LevelUnit 2, which a later test checks after a save.
        w->dB->setCurrentIndex(2);
        w->dBChange();
        w->AttClick(w->Att20);
        // These sizes come back as Width 1111 and Height 555 in the editor, and the frequency
        // window below as FminIndex 400 and FmaxIndex 3000.
        w->resize(1111, 555);
        w->FOptions->FLastFileDir = "/srv/measurements/";
        w->FOptions->FTempTestFreqkHz = 123000;
        ChanalsDisplay->SetFreqWindow(400, 3000, true);
        QApplication::processEvents();
    }
};

TEST_F(IniEditorInTheMainWindow, ShowsWhatIsInForceAndItsOwnDefaultsOnlyWhereTheProgramHasNone)
{
    // The stored numbers differ from those set by changeEverything(), so a row shows which source
    // won: Width is 1300 in the file, but the editor must show 1111 from the live window.
    writeIni("[Settings]\r\nWidth=1300\r\n[CHDSettings]\r\nFminIndex=1000\r\nFmaxIndex=1500\r\n");
    makeWindow();
    changeEverything();
    TSetIni* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* section;
        const char* key;
        QString shown;
    } cases[] = {
        {"Settings", "Width", "1111"},
        {"Settings", "Height", "555"},
        {"Settings", "ColorStyle", "0"},
        {"Settings", "PortName", w->FOptions->FPortName},
        {"Settings", "TempTestFreqkHz", "123000"},
        {"Settings", "TempTestAtt", "0"},
        {"Settings", "Debug", "0"},
        {"ScanSettings", "Attenuation", "40"},
        {"ScanSettings", "ScanMode", "0"},
        {"CHDSettings", "FminIndex", "400"},
        {"CHDSettings", "FmaxIndex", "3000"},
        {"Dirs", "LastFileDir", "/srv/measurements/"},
        {"Dirs", "LastNBDir", WorkFolder + "Save/"},
        // Keys no other part of the program reads show the editor's own defaults.
        {"Settings", "ShowTechMenu", "0"},
        {"Settings", "GraphBgndColor", "clBlack"},
        {"Settings", "Language", "ru"},
        {"ScanSettings", "UpdateDiagramm", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor->Value(c.section, c.key), c.shown) << c.section << '/' << c.key;
    // Runs only when the variable names a folder, and then saves pictures of the editor in the
    // current language and in Russian. The checks do not depend on it.
    if (const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QApplication::processEvents();
        editor->grab().save(QDir(dir).filePath("IniEditor.png"));
        LoadLanguage(testsupport::binDir() + "/Locale", "ru");
        TSetIni ru(w.get(), w->FOptions->FIni.get());
        ru.show();
        QApplication::processEvents();
        ru.grab().save(QDir(dir).filePath("IniEditor-ru.png"));
        // The language table is global, so the fixture's empty one is put back before the test
        // goes on.
        SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
    }
    // Saving what is shown puts it on disk.
    editor->Button1Click();
    // No cell was edited, yet the live values must be in the file now: Width went from 1300 to
    // 1111. A default of the editor's own, such as ShowTechMenu, still stays out.
    const MemIniFile disk = fileOnDisk();
    EXPECT_EQ(disk.readString("Settings", "Width", ""), "1111");
    EXPECT_EQ(disk.readString("CHDSettings", "FminIndex", ""), "400");
    EXPECT_EQ(disk.readString("Settings", "TempTestFreqkHz", ""), "123000");
    EXPECT_FALSE(disk.valueExists("Settings", "ShowTechMenu"));
}

// The window's state differs from the file when the save happens. If the save made the program
// reload everything from old stored values, the unit, size, folder and frequency window checked
// below would jump back.
TEST_F(IniEditorInTheMainWindow, SavingOneKeyChangesThatKeyAndNothingElse)
{
    makeWindow();
    changeEverything();
    TSetIni* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetValue("Settings", "TempTestFreqkHz", "200000");
    editor->Button1Click();
    EXPECT_EQ(w->FOptions->FTempTestFreqkHz, 200000);
    EXPECT_EQ(LevelUnit, 2);
    EXPECT_EQ(w->dB->currentIndex(), 2);
    EXPECT_EQ(w->GetAttenuation(), 40);
    EXPECT_EQ(w->size(), QSize(1111, 555));
    EXPECT_EQ(w->FOptions->FLastFileDir, "/srv/measurements/");
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, 400);
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMax, 3000);
    EXPECT_EQ(fileOnDisk().readInteger("Settings", "TempTestFreqkHz", 0), 200000);
    // At exit the program keeps what was typed.
    w.reset();
    // The exit writes the options again, so an old 123000 left in the window would show up here.
    EXPECT_EQ(fileOnDisk().readInteger("Settings", "TempTestFreqkHz", 0), 200000);
}

TEST_F(IniEditorInTheMainWindow, AFailedSettingsWriteIsToldAtStartInTheEditorAndAtExit)
{
    // A plain file takes the place of a folder, so no file can be created below it and each write
    // of the settings fails.
    ASSERT_TRUE(testsupport::writeFile(WorkFolder + "blocker", "x"));
    IniFileName = WorkFolder + "blocker/Tarvel.ini";
    // Gives the event loop several rounds between two steps, so that events left by one step are
    // handled before the next one begins.
    auto nextPass = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    makeWindow();
    EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString(); // the first start's style
    nextPass();
    TSetIni* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetValue("Settings", "TempTestAtt", "1");
    editor->Button1Click();
    // The count runs over the whole test: one message from the start, one from this save and one
    // from the exit make 3. Information and error messages land in the same list, so an extra one
    // of either kind breaks the count.
    EXPECT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    nextPass();
    // The end of the program writes twice (the window's settings, the
    // options): one message.
    w.reset();
    EXPECT_EQ(messages.size(), 3) << messages.join('\n').toStdString();
    for (const QString& m : messages)
        EXPECT_TRUE(m.startsWith(TranslateText("Cannot save the settings:"))) << m.toStdString();
}

TEST_F(IniEditorInTheMainWindow, WhatIsTypedComesIntoForceAndStaysAfterExit)
{
    // Each row is a key, the text typed for it and a question to the running window whether the
    // value is in use. The CHDSettings rows ask both the channel display and the graph display,
    // since one key has to reach the two.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        std::function<bool(TForm1&)> inForce;
    } cases[] = {
        {"ScanSettings", "Attenuation", "20", [](TForm1& f) { return f.GetAttenuation() == 20; }},
        {"ScanSettings", "ScanMode", "2", [](TForm1& f) { return f.FOptions->GetScanMode() == 2; }},
        {"Settings", "Height", "450", [](TForm1& f) { return f.height() == 450; }},
        {"Settings", "Debug", "1", [](TForm1& f) { return f.FOptions->FDebug && f.TrafficListVisible(); }},
        {"Settings", "TempTestAtt", "2", [](TForm1& f) { return f.FOptions->FTempTestAtt == 2; }},
        {"Settings", "ColorStyle", "1", [](TForm1& f) { return f.FOptions->FColorStyle == 1; }},
        {"Settings", "PortName", "ttyUSB7", [](TForm1& f) { return f.FOptions->FPortName == "ttyUSB7"; }},
        {"Dirs", "SavePlanDir", "/srv/plans/", [](TForm1& f) { return f.FOptions->FSavePlanDir == "/srv/plans/"; }},
        {"CHDSettings", "FminIndex", "800",
         [](TForm1& f) { return ChanalsDisplay->FData.FFreqMin == 800 && f.FGraphDisplay->FData.FFreqMin == 800; }},
        {"CHDSettings", "Umax", "900",
         [](TForm1& f) { return ChanalsDisplay->FData.FLevelMax == 900 && f.FGraphDisplay->FData.FLevelMax == 900; }},
    };
    for (const Case& c : cases) {
        // Every row starts without a settings file and with a new window, so a value saved by the
        // row before cannot make this one pass.
        QFile::remove(IniFileName);
        makeWindow();
        TSetIni* editor = openEditor();
        ASSERT_NE(editor, nullptr);
        editor->SetValue(c.section, c.key, c.value);
        editor->Button1Click();
        EXPECT_TRUE(c.inForce(*w)) << c.section << '/' << c.key;
        EXPECT_EQ(fileOnDisk().readString(c.section, c.key, ""), c.value) << c.section << '/' << c.key;
        w.reset();
        // The check is repeated after the exit because the window writes its own state then. A
        // part of the program that had missed the edit would put its old value back.
        EXPECT_EQ(fileOnDisk().readString(c.section, c.key, ""), c.value) << "after exit: " << c.section << '/' << c.key;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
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
        // The language is loaded before the editor is built, so its captions are made from this
        // table.
        LoadLanguage(testsupport::binDir() + "/Locale", lang);
        MemIniFile ini(IniFileName, MemIniFile::Encoding::Utf8Bom);
        TSetIni editor(nullptr, &ini);
        editor.show();
        // Widths are reliable only after the window is shown and its layout events have run.
        QApplication::processEvents();
        const QTabBar* bar = editor.Dirs->tabBar();
        int tabs = 0;
        for (int i = 0; i < bar->count(); ++i) {
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                << bar->tabText(i).toStdString();
            tabs += bar->tabRect(i).width();
        }
        // Together the tabs must fit the bar, so none is pushed out of sight.
        EXPECT_LE(tabs, bar->width());
        for (QTableWidget* t : {editor.SetPar, editor.Scan, editor.CHDSet, editor.Dir}) {
            // A table on a hidden page need not have its final size, so its page is brought to the
            // front and laid out before it is measured.
            editor.Dirs->setCurrentWidget(t);
            QApplication::processEvents();
            for (int r = 0; r < t->rowCount(); ++r) {
                // Column 1 holds the value and gets what column 0 leaves of the viewport. With a
                // viewport of 600 pixels and a key column of 200, a text up to 400 pixels wide
                // passes.
                const int text = t->fontMetrics().horizontalAdvance(t->item(r, 1)->text());
                EXPECT_GE(t->viewport()->width() - t->columnWidth(0), text) << t->item(r, 1)->text().toStdString();
            }
        }
    }
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
}

} // namespace
