/*
 * Builds the main window without a device thread and checks its wiring, commands, settings,
 * geometry, colours, language and status display. The fixture collects information messages in a
 * list and supplies the report window. A test prepares the global state or the settings file
 * first, builds the window, drives its widgets or actions directly, and then reads widgets,
 * globals or the file back. Because much of the state is global (TechMenuMode, LinkAlive,
 * LevelUnit, the language table), a test that changes it has to leave it as the next one expects.
 * Two plain tests, on window placement and on menu captions, need no window.
 */
#include "shell/MainFrm.h"

#include "common/ShortcutKeys.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "device/RQDeviceInterface.h"
#include "platform/GlobalTexts.h"
#include "platform/ProgramState.h"
#include "platform/StatusLine.h"
#include "platform/ThreadBase.h"
#include "reports/Reports.h"
#include "shell/Options.h"
#include "shell/Painting.h"
#include "shell/SettingINI.h"
#include "shell/ShellTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Builds the main window without a device thread; messages are collected.
class MainWindowTest : public shelltest::WorkFolderTest {
protected:
    // Texts the window would have shown in an information box, in order. Tests use its size to
    // tell a refused command from one that went through silently.
    QStringList messages;
    // The handler that was installed before the test. The hook belongs to the class and not to a
    // window, so it outlives each window and has to be put back.
    std::function<void(QWidget*, const QString&)> savedInfo;
    // Owns the report window for the length of one test; the global RepForm is just a plain
    // pointer to it.
    std::unique_ptr<TRepForm> reports;

    // The base class goes first, since it provides the work folder the window is built on. The
    // message hook is in place before a test can build a window, so messages from the construction
    // are collected too and no box waits for a click.
    void SetUp() override
    {
        shelltest::WorkFolderTest::SetUp();
        savedInfo = TForm1::ShowInfoMessage;
        TForm1::ShowInfoMessage = [this](QWidget*, const QString& t) { messages << t; };
        reports = std::make_unique<TRepForm>();
        // The report commands reach their window through this global, so it must be set before a
        // command runs.
        RepForm = reports.get();
        LinkAlive = false;
    }
    // Undoes SetUp in reverse, the base class last. Windows are local to the tests and are already
    // gone here. TechMenuMode is cleared for the tests that set it, also when one of them stopped
    // early at a failed ASSERT.
    void TearDown() override
    {
        reports.reset();
        TForm1::ShowInfoMessage = savedInfo;
        TechMenuMode = false;
        shelltest::WorkFolderTest::TearDown();
    }
    // The settings file, TechMenuMode and the language must be set before this call: the tests
    // expect the finished window to reflect them. The window is not shown, so a test that needs a
    // layout or real visibility calls show() itself.
    static std::unique_ptr<TForm1> makeWindow()
    {
        TForm1::Parts parts;
        parts.deviceThread = false;
        return std::make_unique<TForm1>(nullptr, parts);
    }
};

TEST_F(MainWindowTest, BuildsAndWiresTheDisplaysInTheirPanels)
{
    auto w = makeWindow();
    ASSERT_NE(w->FOptions, nullptr);
    ASSERT_NE(w->FGraphDisplay, nullptr);
    ASSERT_NE(ChanalsDisplay, nullptr);
    EXPECT_EQ(OptionsForm, w->FOptions);
    EXPECT_EQ(ChanalsDisplay->parentWidget(), w->ChanlsPanel);
    EXPECT_EQ(w->FGraphDisplay->parentWidget(), w->Panel3);
    EXPECT_EQ(w->FStandingRequest, 15);
    EXPECT_TRUE(w->FRequestQueue.empty());
    EXPECT_FALSE(w->FStorePortFailed);
    // The length of the translated word plus one for the character after it: with the English
    // "Channel" that is 7 + 1 = 8. It has to follow the language and cannot be a constant.
    EXPECT_EQ(w->FChannelPrefixLen, TranslateText("Channel").length() + 1);
    EXPECT_EQ(w->minimumSize(), QSize(1000, 400));
    // The frequency boxes hold the channel names and show the window.
    EXPECT_EQ(w->LeftFreqChanger->count(), FreqAndChannTable().FChanCount());
    // The boxes are filled with channel names, but their current text is the border of the
    // displayed window as FrequencyText writes it.
    EXPECT_EQ(w->LeftFreqChanger->currentText(), TForm1::FrequencyText(ChanalsDisplay->FData.FFreqMin));
    EXPECT_EQ(w->RightFreqChanger->currentText(), TForm1::FrequencyText(ChanalsDisplay->FData.FFreqMax));
    // The spectrum display's pop-up menu carries the main window's reports.
    QMenu* n7 = w->FGraphDisplay->PopupMenu1->findChild<QMenu*>("N7");
    ASSERT_NE(n7, nullptr);
    // Its "Chart" and "Table" items run the main window's reports.
    for (const char* name : {"N15", "N2"}) {
        QAction* item = n7->findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isEnabled()) << name;
    }
    // Triggered as a click would do it. Kind 2 is the same report that ActionShowFreqDiagramm
    // prepares, which shows that the item leads to the main window's command.
    n7->findChild<QAction*>("N15")->trigger();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(RepForm->isVisible());
    EXPECT_EQ(RepForm->FReportKind, 2);
    RepForm->close();
    // The destructor must clear both globals. Otherwise they would point at deleted objects as
    // soon as the window is gone, and the next window would start from them.
    w.reset();
    EXPECT_EQ(ChanalsDisplay, nullptr);
    EXPECT_EQ(OptionsForm, nullptr);
}

TEST_F(MainWindowTest, TechnologicalPartsOnlyInTheTechnologicalMode)
{
    for (bool tech : {false, true}) {
        // Set before the window is built, so each round needs a new window.
        TechMenuMode = tech;
        auto w = makeWindow();
        EXPECT_EQ(w->TeshnologyMenu->menuAction()->isVisible(), tech);
        EXPECT_EQ(w->ActionShowTemper->isVisible(), tech);
        EXPECT_EQ(w->ActionGetTempTable->isVisible(), tech);
        // The window is not shown here, so isVisible() would be false in both rounds.
        // isVisibleTo() tells whether the panel would appear together with the window.
        EXPECT_EQ(w->Panel20->isVisibleTo(w.get()), tech);
    }
}

TEST_F(MainWindowTest, MenusHoldTheirCommandsWithTheirShortcuts)
{
    auto w = makeWindow();
    const QList<QAction*> titles = w->MainMenu1->actions();
    // Compared by object name, as the captions change with the language.
    QStringList names;
    for (QAction* a : titles)
        names << a->menu()->objectName();
    EXPECT_EQ(names, QStringList({"N1", "N4", "N9", "N12", "TeshnologyMenu", "N15"}));
    struct Case {
        TAction* action;
        QKeySequence key;
    };
    const Case cases[] = {
        {w->ActionOpenFile, QKeySequence("Ctrl+O")},   {w->ActionSaveFile, QKeySequence("Ctrl+S")},
        {w->ActionShowOptions, QKeySequence("Ctrl+N")}, {w->ActionExit, QKeySequence("Alt+F4")},
        {w->ActionSelectPlan, QKeySequence("F2")},      {w->ActionChangePlans, QKeySequence("F4")},
        {w->ActionShowNBList, QKeySequence("F5")},      {w->ActionDigitalMeasure, QKeySequence("F6")},
        {w->ActionTVSystems, QKeySequence("F7")},       {w->ActionContent, QKeySequence("F1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.action->shortcut(), c.key) << c.action->objectName().toStdString();
    // The item has its shortcut although it is hidden from the menu; that the key still works is
    // checked in a test of its own below.
    EXPECT_EQ(w->INISetting1->shortcut(), QKeySequence("Ctrl+Alt+I"));
    EXPECT_FALSE(w->INISetting1->isVisible());
    QMenu* file = titles[0]->menu();
    EXPECT_EQ(file->actions().first(), w->ActionOpenFile);
    EXPECT_EQ(file->actions().last(), w->ActionExit);
}

// The update rule: menus that open, tool buttons on idle, and every
// execution run the update handlers; an execution of a disabled action by
// code does nothing.
TEST_F(MainWindowTest, UpdateRuleDecidesEveryCommand)
{
    auto w = makeWindow();
    struct Case {
        const char* name;
        QString model;
        bool linkAlive;
        bool calibration;
        bool plans;
    };
    const Case cases[] = {
        {"no instrument", "", false, false, true},
        {"instrument identified", "RQ32C", true, true, true},
    };
    // The link flag and the plans command start from values that the update has to change, or has
    // to leave alone, so that the result shows what the handler did.
    for (const Case& c : cases) {
        // The model text in this panel is what the update goes by: with "RQ32C" in it the link
        // counts as alive.
        w->TypePanel->setText(c.model);
        w->ActionShowCalibr->setEnabled(true);
        w->ActionChangePlans->setEnabled(false);
        // Starts as the opposite of the expected value, so the check below passes only if the
        // handler has recomputed it.
        LinkAlive = !c.linkAlive;
        // Opening the Device menu runs the update of its commands.
        QMenu* device = w->findChild<QMenu*>("N12");
        // The signal is emitted directly, so no menu pops up. The handlers run before emit
        // returns, and the results can be read at once.
        emit device->aboutToShow();
        EXPECT_EQ(LinkAlive.load(), c.linkAlive) << c.name;
        EXPECT_EQ(w->ActionShowCalibr->isEnabled(), c.calibration) << c.name;
        // With a link the handler leaves the actions as the link set them.
        EXPECT_EQ(w->ActionChangePlans->isEnabled(), !c.linkAlive) << c.name;
        // Opening the File menu recomputes the link flag too.
        LinkAlive = !c.linkAlive;
        emit w->findChild<QMenu*>("N1")->aboutToShow();
        EXPECT_EQ(LinkAlive.load(), c.linkAlive) << c.name;
    }

    // Without a connected port the scan commands are disabled: an execution
    // by code runs no handler and changes nothing.
    w->SetStandingRequest(15);
    // Execute() returns whether the handler ran. It updates the action first, finds it disabled
    // and returns false, so the standing request keeps its 15.
    EXPECT_FALSE(w->ActionStop->Execute());
    EXPECT_EQ(w->FStandingRequest, 15);
    EXPECT_FALSE(w->ActionStop->isEnabled());
    EXPECT_FALSE(w->ActionHStop->isEnabled());
    // The tool buttons' actions are updated on idle.
    w->ActionhScan->setEnabled(true);
    w->show();
    // Runs the idle pass by hand instead of waiting for the event loop. The action was enabled
    // just before, so finding it disabled proves that the pass reached it.
    w->ActionList1->runIdleUpdates();
    EXPECT_FALSE(w->ActionhScan->isEnabled());
    // "Frequency markers" needs a marker.
    EXPECT_FALSE(w->ActionShowFreqLabels->Execute());
    EXPECT_TRUE(messages.isEmpty());
    // An enabled command runs its handler once.
    EXPECT_TRUE(w->ActionShowFreqDiagramm->Execute());
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_NE(RepForm, nullptr);
    EXPECT_TRUE(RepForm->isVisible());
    EXPECT_EQ(RepForm->FReportKind, 2);
    RepForm->close();
}

// "Loss of contact" reported again and again blinks red and normal, also
// now that the status bar paints at its own rate: three in a row show red,
// normal, red, the port and attenuation panels and the gauge with them.
TEST_F(MainWindowTest, RepeatedLossOfContactBlinksRedAndNormal)
{
    auto w = makeWindow();
    w->show();
    // Taken from the window's own palette, because the normal text colour depends on the theme.
    const QColor normal = w->palette().color(QPalette::WindowText);
    TDeviceStatus s;
    s.Text = TxtLossOfContact.text();
    s.PortName = "/dev/ttyUSB0";
    s.Progress = 40;
    std::vector<QColor> colours;
    for (int i = 0; i < 3; ++i) {
        w->OnStatus(&s);
        // The status bar paints later than OnStatus() returns. Without waiting, the next status
        // could replace one that was never painted, and the colour read would belong to the wrong
        // step.
        ASSERT_TRUE(PumpedWait([&] { return !w->StatusLine().Pending(); }, 5000));
        colours.push_back(w->MsgPan->palette().color(QPalette::WindowText));
    }
    EXPECT_EQ(colours, (std::vector<QColor>{QColor(Qt::red), normal, QColor(Qt::red)}));
    EXPECT_EQ(w->MsgPan->text(), " " + TxtLossOfContact.text());
    EXPECT_EQ(w->ComNamePan->text(), "/dev/ttyUSB0");
    EXPECT_EQ(w->AttPan->text(), " 0 " + TxtDB.text());
    EXPECT_EQ(w->CGauge1->value(), 40);
    // Another status is shown in the normal colour.
    s.Text = TxtStop.text();
    // The third status left the panel red, so the normal colour here comes from the change of text
    // and not from a leftover.
    w->OnStatus(&s);
    ASSERT_TRUE(PumpedWait([&] { return !w->StatusLine().Pending(); }, 5000));
    EXPECT_EQ(w->MsgPan->palette().color(QPalette::WindowText), normal);
}

// The two timers of the store mode wake a program outside it once and then
// stop: a program left alone is woken only by what it waits for.
TEST_F(MainWindowTest, TheStoreModesTimersStopOutsideIt)
{
    // A precondition: in the store mode the timers have work to do, and the wait below would prove
    // nothing.
    ASSERT_FALSE(StoreMode);
    auto w = makeWindow();
    w->show();
    // Both timers may be active right after the start; what counts is that they stop by themselves
    // within ten seconds. On a failure the two printed values tell which one still runs.
    ASSERT_TRUE(PumpedWait([&] { return !w->Timer1->isActive() && !w->TimerStoreLNB->isActive(); }, 10000))
        << w->Timer1->isActive() << w->TimerStoreLNB->isActive();
}

TEST_F(MainWindowTest, MissingWindowSettingsGiveTheDefaults)
{
    // The file exists but has none of the window's keys, so each value has to come from its
    // default.
    writeIni("[Common]\r\nX=1\r\n");
    auto w = makeWindow();
    // 900 wide is below the minimum width; the screen may move the window.
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    // The expected rectangle goes through the same function as the window's, since the position
    // depends on the screen the test runs on. The width is raised from 900 to 1000 and the height
    // of 550 stays.
    EXPECT_EQ(QRect(w->pos(), w->size()), FitWindowToScreen(QRect(210, 160, 900, 550), screen, {1000, 400}));
    EXPECT_EQ(w->size(), QSize(1000, 550));
    EXPECT_EQ(w->GetAttenuation(), 0);
    EXPECT_TRUE(w->Att0->isChecked());
    EXPECT_EQ(w->dB->currentIndex(), 0);
    EXPECT_EQ(LevelUnit, 0);
    w->show();
    // The splitter has its real sizes only after the window was shown and the layout events were
    // handled.
    QApplication::processEvents();
    EXPECT_EQ(w->Splitter1->sizes().value(0), 200);
}

TEST_F(MainWindowTest, AttenuationAndUnitFromTheSettings)
{
    struct Case {
        int stored;
        int expected;
    };
    // 20 and 40 are taken as stored. 30 is no step of the attenuator, so it falls back to 0 and is
    // not rounded to a neighbour.
    for (const Case c : {Case{20, 20}, Case{40, 40}, Case{30, 0}, Case{0, 0}}) {
        writeIni(QString("[ScanSettings]\r\nAttenuation=%1\r\nUnit=2\r\n").arg(c.stored));
        auto w = makeWindow();
        EXPECT_EQ(w->GetAttenuation(), c.expected) << c.stored;
        EXPECT_EQ(w->dB->currentIndex(), 2);
        EXPECT_EQ(LevelUnit, 2);
        w.reset();
        // The window copied Unit=2 into this global. It is put back after the window is gone, so
        // that the next round has to read it from the file again and later tests start from 0.
        LevelUnit = 0;
    }
}

TEST_F(MainWindowTest, SettingsWrittenWhenTheWindowGoes)
{
    {
        auto w = makeWindow();
        // The button's name is not the stored number: Att20 is saved as 40.
        w->AttClick(w->Att20);
        w->resize(1100, 600);
    }
    // Read after the block has destroyed the window. It was never closed, so the destructor alone
    // must have written the file.
    const MemIniFile ini = fileOnDisk();
    EXPECT_EQ(ini.readInteger("ScanSettings", "Attenuation", -1), 40);
    EXPECT_EQ(ini.readInteger("Settings", "Width", -1), 1100);
    EXPECT_EQ(ini.readInteger("Settings", "Height", -1), 600);
    EXPECT_EQ(ini.readInteger("ScanSettings", "Unit", -1), 0);
    EXPECT_TRUE(ini.sectionExists("ColorStyles.0"));
}

TEST(FitWindowToScreen, SavedGeometryIsBroughtOntoTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize min(1000, 400);
    struct Case {
        QRect wanted;
        QRect expected;
    };
    // The size is settled first, raised to the minimum or cut to the screen, and then the position
    // is moved until the rectangle fits. For the second case the size stays 1000 x 550, so x
    // becomes 1280 - 1000 = 280 and y becomes 800 - 550 = 250. In the last case the size grows to
    // 1000 x 400 and the corner at 10, 10 still fits.
    const Case cases[] = {
        {QRect(210, 160, 1000, 550), QRect(210, 160, 1000, 550)},  // fits: unchanged
        {QRect(3000, 2000, 1000, 550), QRect(280, 250, 1000, 550)}, // off to the right and below
        {QRect(-5000, -300, 1000, 550), QRect(0, 0, 1000, 550)},    // off to the left and above
        {QRect(0, 0, 4000, 3000), QRect(0, 0, 1280, 800)},          // larger than the screen
        {QRect(10, 10, 200, 100), QRect(10, 10, 1000, 400)},        // below the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitWindowToScreen(c.wanted, screen, min), c.expected);
}

TEST_F(MainWindowTest, VeryLightBackgroundGivesTheWhitestWindowAndTheme210)
{
    auto w = makeWindow();
    // Lightness 220 of 240: grey 0xEAEAEA.
    const TColor light = 0xEAEAEA;
    int h = 0, l = 0, s = 0;
    RGBToHLS(light, h, l, s);
    // Guards the choice of colour: 220 + 30 = 250 passes the top of the scale at 240, so this case
    // really takes the branch for very light colours.
    ASSERT_GE(l + GradientLighten, HLSMAX);
    w->FOptions->FColors[0].Color = light;
    // Changing FColors has no effect by itself; the colours reach the window and the theme globals
    // through this call.
    w->ApplyColorStyle();
    EXPECT_EQ(ThemeLightness, 210);
    // The lightness is capped at HLSMAX and does not run past it, while hue and saturation are
    // kept.
    EXPECT_EQ(w->WindowColor(), HLSToRGB(h, HLSMAX, s));
    EXPECT_EQ(ThemeFormColor, w->WindowColor());

    // A darker one: the window is 30 steps lighter than the colour.
    const TColor mid = 0x808080;
    RGBToHLS(mid, h, l, s);
    w->FOptions->FColors[0].Color = mid;
    // A TColor keeps red in its lowest byte, so 0x0000FF is red and comes out as QColor(255, 0,
    // 0). Entry 3 feeds the spectrum line and GlobalLineColor3, entry 6 the text of the model
    // panel.
    w->FOptions->FColors[3].Color = 0x0000FF;
    w->FOptions->FColors[6].Color = 0x00FF00;
    w->ApplyColorStyle();
    EXPECT_EQ(ThemeLightness, l);
    // The middle grey has a lightness of about 120 of 240, so the window gets about 150 and no cap
    // applies.
    EXPECT_EQ(w->WindowColor(), HLSToRGB(h, l + GradientLighten, s));
    // Here the form colour of the theme is the chosen colour itself; in the very light case above
    // it was the window colour.
    EXPECT_EQ(ThemeFormColor, mid);
    EXPECT_EQ(w->FGraphDisplay->FLineColor, QColor(255, 0, 0));
    EXPECT_EQ(GlobalLineColor3, TColor(0x0000FF));
    EXPECT_EQ(w->TypePanel->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

// The text is cut at the opening parenthesis, and the blank before it stays: "Spectrum (Alt+S)"
// gives "Spectrum " with its trailing space. The mnemonic mark is dropped, and a title with
// neither is returned unchanged.
TEST(MenuTitleCaption, PartInParenthesesIsNotShown)
{
    EXPECT_EQ(MenuTitleCaption("File"), "File");
    EXPECT_EQ(MenuTitleCaption("Spectrum (Alt+S)"), "Spectrum ");
    EXPECT_EQ(MenuTitleCaption("&Device"), "Device");
    EXPECT_EQ(MenuTitleCaption("?"), "?");
}

TEST_F(MainWindowTest, LastMenuTitleFillsTheRestOfTheBarWithTheWindowColour)
{
    auto w = makeWindow();
    w->show();
    QApplication::processEvents();
    const QImage bar = w->MainMenu1->grab().toImage();
    const QRect last = w->MainMenu1->actionGeometry(w->MainMenu1->actions().last());
    // Samples 40 pixels to the right of the last title, where the bar has no text. If the bar ends
    // sooner, the point stays 3 pixels inside its edge so that pixel() gets a valid position.
    const int x = std::min(bar.width() - 3, last.right() + 40);
    EXPECT_EQ(QColor(bar.pixel(x, bar.height() / 2)), ColorText::toQColor(w->WindowColor()));
}

TEST_F(MainWindowTest, ReportCommandsPrepareTheReportWindow)
{
    auto w = makeWindow();
    // blackWhite and allChannels say whether the command should offer that check box, kind which
    // report it should select.
    struct Case {
        TAction* action;
        bool blackWhite;
        bool allChannels;
        int kind;
    };
    const Case cases[] = {
        {w->ActionShowFreqDiagramm, true, false, 2},
        {w->ActionShowFreqTable, false, false, 3},
        {w->ActionShowChanDiagramm, true, true, 0},
    };
    w->AttClick(w->Att10);
    for (const Case& c : cases) {
        // Both boxes start checked, so that finding one unchecked afterwards shows that the
        // command reset it.
        RepForm->BlackWhite->setChecked(true);
        RepForm->CheckBox1->setChecked(true);
        // "All Chanal" as a channel diagram shown before leaves it.
        RepForm->CheckBox1->setVisible(true);
        // None of the expected kinds, so a value left from the round before cannot pass for a
        // result.
        RepForm->FReportKind = -1;
        const qsizetype before = messages.size();
        ASSERT_TRUE(c.action->Execute());
        EXPECT_EQ(messages.size(), before) << c.kind;
        EXPECT_TRUE(RepForm->isVisible()) << c.kind;
        // isHidden() asks for the box's own flag, which the command sets, whatever the state of
        // the widgets around it.
        EXPECT_EQ(!RepForm->BlackWhite->isHidden(), c.blackWhite) << c.kind;
        // The reset is checked just for a box the command offers; nothing is required of the state
        // of a hidden one.
        if (c.blackWhite) {
            EXPECT_FALSE(RepForm->BlackWhite->isChecked());
        }
        EXPECT_EQ(!RepForm->CheckBox1->isHidden(), c.allChannels) << c.kind;
        if (c.allChannels) {
            EXPECT_FALSE(RepForm->CheckBox1->isChecked());
        }
        EXPECT_TRUE(RepForm->Detail->isHidden());
        EXPECT_EQ(RepForm->FReportKind, c.kind);
        ASSERT_NE(RepForm->Prepared(), nullptr) << c.kind;
        // Closed so that the visibility check of the next round, and the one after the loop, is
        // about that command alone.
        RepForm->close();
    }
    // The channel table report keeps the standing request.
    w->SetStandingRequest(14);
    // The command is enabled and its handler runs, yet it opens no report window at this point and
    // leaves the request at 14.
    ASSERT_TRUE(w->ActionShowChanTable->Execute());
    EXPECT_EQ(w->FStandingRequest, 14);
    EXPECT_FALSE(RepForm->isVisible());
}

TEST_F(MainWindowTest, HelpOpensThePageOfTheLanguage)
{
    QStringList opened;
    auto saved = TForm1::OpenHelpFile;
    // Stands in for opening the page: it records the path and reports success, so no browser
    // starts.
    TForm1::OpenHelpFile = [&opened](const QString& f) {
        opened << f;
        return true;
    };
    auto w = makeWindow();
    for (const QString& lang : {QString("ru"), QString("en"), QString(), QString("de")}) {
        SetLanguageTable(lang, shelltest::languageTable("[" + lang + "]\r\n"));
        opened.clear();
        ASSERT_TRUE(w->ActionContent->Execute());
        ASSERT_EQ(opened.size(), 1) << lang.toStdString();
        // The Russian page is for "ru" alone; any other language here, such as "de", gets the
        // English one.
        const QString expected = lang == "ru" ? "Help(ru).html" : "Help(en).html";
        EXPECT_TRUE(opened[0].endsWith("Locale/" + expected)) << opened[0].toStdString();
        // The path must lead to a page that is really there, not just have the right name.
        EXPECT_TRUE(QFile::exists(opened[0]));
    }
    TForm1::OpenHelpFile = saved;
}

TEST_F(MainWindowTest, TooNarrowFrequencyWindowIsRefused)
{
    auto w = makeWindow();
    // Kept to show that a refused window changes nothing, not even the border that was valid by
    // itself.
    const int from = ChanalsDisplay->FData.FFreqMin;
    const int to = ChanalsDisplay->FData.FFreqMax;
    struct Case {
        const char* left;
        const char* right;
        const char* reason;
    };
    const Case cases[] = {
        {"100", "103", "Increase width of a frequency range."},
        {"500", "100", "The bottom border cannot be more top!"},
    };
    for (const Case& c : cases) {
        messages.clear();
        w->LeftFreqChanger->setEditText(c.left);
        w->RightFreqChanger->setEditText(c.right);
        // Reads both boxes and checks them together. 100 to 103 is in the right order but too
        // narrow, 500 to 100 is reversed, and each gives its own reason.
        w->ApplyBand(nullptr);
        ASSERT_EQ(messages.size(), 1);
        // Just the end is compared, as the message may carry other text before the translated
        // reason.
        EXPECT_TRUE(messages[0].endsWith(TranslateText(c.reason)));
        EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, from);
        EXPECT_EQ(ChanalsDisplay->FData.FFreqMax, to);
    }
    // A good window reaches both displays; the boxes show frequencies.
    messages.clear();
    // The boxes take MHz, with or without the unit behind the number, while FData counts in
    // eighths of a MHz: 100 becomes 800 and 200 becomes 1600.
    w->LeftFreqChanger->setEditText("100");
    w->RightFreqChanger->setEditText("200 MHz");
    w->ApplyBand(nullptr);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ChanalsDisplay->FData.FFreqMin, 800);
    EXPECT_EQ(w->FGraphDisplay->FData.FFreqMax, 1600);
    EXPECT_EQ(w->RightFreqChanger->currentText(), TForm1::FrequencyText(1600));
}

TEST_F(MainWindowTest, ClosingWritesTheTrafficList)
{
    auto w = makeWindow();
    w->show();
    // Filled by hand, since no device thread is there to add traffic.
    w->ListBox2->addItem("Frame: 01 02");
    w->ListBox2->addItem("Header of the answer (1): 03");
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    // The list is not shown to the user in this test, and its lines are written all the same, one
    // per item with CR LF at the end.
    EXPECT_FALSE(w->ListBox2->isVisibleTo(w.get()));
    EXPECT_EQ(testsupport::readFile(WorkFolder + "debuglog.txt"),
              QByteArray("Frame: 01 02\r\nHeader of the answer (1): 03\r\n"));
}

TEST_F(MainWindowTest, IniEditorIsMadeAnewAtEachUseAndNotModal)
{
    auto w = makeWindow();
    w->INISetting1->trigger();
    TSetIni* editor = SetIni;
    ASSERT_NE(editor, nullptr);
    // Becomes null by itself when the editor is destroyed, so it can be asked safely afterwards;
    // the plain pointer could not.
    QPointer<TSetIni> first = editor;
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    // Closing just hides the editor. It is replaced when the command is used again.
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    w->INISetting1->trigger();
    // Delivers the pending deferred deletions, which would otherwise wait for the event loop.
    // Without it the old editor could still exist at the check below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(SetIni, nullptr);
    // A save reaches the main window's settings at once.
    SetIni->SetValue("ScanSettings", "Attenuation", "20");
    // Saves as the button does. The attenuation is read back from the window with no restart
    // between.
    SetIni->Button1Click();
    EXPECT_EQ(w->GetAttenuation(), 20);
}

TEST_F(MainWindowTest, HugeNumbersInTheSettingsFileLeaveAUsableWindow)
{
    // The limits of a 32-bit int. Used as they are, sums such as left plus width would overflow.
    writeIni("[Settings]\r\nSpliter=2147483647\r\nLeft=2147483647\r\nTop=-2147483648\r\n"
             "Width=2147483647\r\nHeight=2147483647\r\n");
    auto w = makeWindow();
    w->show();
    QApplication::processEvents();
    // Both displays keep their room, and the window lies on the screen.
    EXPECT_GE(w->ChanlsPanel->height(), w->ChanlsPanel->minimumHeight());
    EXPECT_GE(w->Panel3->height(), w->Panel3->minimumHeight());
    EXPECT_TRUE(ChanalsDisplay->isVisible());
    EXPECT_TRUE(w->FGraphDisplay->isVisible());
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.intersects(w->geometry()));
    // What is saved back is in range.
    ASSERT_TRUE(w->SaveSettings(w->FOptions->FIni.get()));
    const MemIniFile disk = fileOnDisk();
    for (const char* key : {"Spliter", "Left", "Top", "Width", "Height"}) {
        const int v = disk.readInteger("Settings", key, 0);
        EXPECT_GE(v, -32768) << key;
        EXPECT_LE(v, 32767) << key;
    }
    // Being in range is not enough for the splitter: a position beyond its height would leave no
    // room for the lower display.
    EXPECT_LE(disk.readInteger("Settings", "Spliter", 0), w->Splitter1->height());
}

TEST_F(MainWindowTest, CtrlAltIOpensTheIniEditorAlsoWithItsItemHidden)
{
    for (bool tech : {false, true}) {
        TechMenuMode = tech;
        auto w = makeWindow();
        w->show();
        w->activateWindow();
        // Key shortcuts go to the active window, so the key press has to wait until the window
        // system has activated it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        ASSERT_EQ(SetIni, nullptr);
        testsupport::KeyClick(w.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_NE(SetIni, nullptr) << "technological mode " << tech;
        EXPECT_TRUE(SetIni->isVisible());
        EXPECT_FALSE(w->INISetting1->isVisible()); // the menu item itself stays hidden
        // The window takes the editor with it and clears SetIni, on which the check at the start
        // of the next round relies.
        w.reset();
        EXPECT_EQ(SetIni, nullptr);
    }
}

TEST_F(MainWindowTest, TrafficListShownWithTheDebugSetting)
{
    for (int debug : {0, 1}) {
        // Written before the window is built, which takes the setting over; hence a new window for
        // each value.
        writeIni(QString("[Settings]\r\nDebug=%1\r\n").arg(debug));
        auto w = makeWindow();
        EXPECT_EQ(w->ListBox2->isVisibleTo(w.get()), debug == 1);
        EXPECT_EQ(w->TrafficListVisible(), debug == 1);
    }
}

TEST_F(MainWindowTest, RussianTextsFitAndAreTranslated)
{
    // The language table comes first, then the global texts that are made from it, then the
    // window. A window built earlier would have the captions of the old language.
    LoadLanguage(testsupport::binDir() + "/Locale", "ru");
    TranslateGlobalTexts();
    auto w = makeWindow();
    w->show();
    QApplication::processEvents();
    QStringList titles;
    for (QAction* a : w->MainMenu1->actions())
        titles << a->text();
    EXPECT_EQ(titles.mid(0, 4), QStringList({"Файл", "Каналы", "Спектр", "Прибор"}));
    for (TAction* a : {w->ActionExit, w->ActionChangePlans, w->ActionShowLabels, w->ActionContent})
        EXPECT_NE(a->text(), TranslateText(a->objectName())) << a->objectName().toStdString();
    for (QLabel* l : w->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        // sizeHint() is the width the text needs in the current font; a narrower label would cut
        // it.
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        // A tool panel header fits inside its group, not cut off at the group's edge.
        if (l->objectName().endsWith("Header")) {
            EXPECT_LE(l->geometry().right(), l->parentWidget()->rect().right()) << l->text().toStdString();
        }
    }
    EXPECT_TRUE(w->LeftFreqChanger->currentText().endsWith(TxtMHz.text()));
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    // The picture is an extra for looking at and is saved just when the variable names a folder;
    // no check depends on it.
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath("MainWindow.png"));
    w.reset();
    // Replaces the loaded table by one without entries and translates the global texts again, so
    // that later tests do not see Russian texts. The window is destroyed before its language is
    // taken away.
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
    TranslateGlobalTexts();
}

} // namespace

#include <QLineEdit>
#include <QStatusBar>
#include <QProgressBar>
#include <QStatusTipEvent>

namespace {

// At the default size and at the smallest width, in both languages, with and
// without the technological menu: every control of the tool panel and the
// status bar keeps its text whole, the range boxes keep their arrows, and a
// hint shown in the status bar hides none of its panels.
TEST_F(MainWindowTest, ToolPanelAndStatusBarKeepTheirTextsWhole)
{
    for (bool tech : {false, true}) {
        for (const char* lang : {"ru", "en"}) {
            LoadLanguage(testsupport::binDir() + "/Locale", lang);
            TranslateGlobalTexts();
            TechMenuMode = tech;
            auto w = makeWindow();
            w->show();
            // Deliberately long texts: the panels must hold a full port path with its message, a
            // two-part serial number and a two-digit attenuation.
            w->MsgPan->setText(" /tmp/rq-emulator-LqDlDg/port" + TranslateText(": port is unavailable"));
            w->SerialN->setText(TranslateText("Serial number: ") + "0A1B2C/3D4E5F");
            w->AttPan->setText(" 40 " + TxtDB.text());
            // 1000 is the window's minimum width and so the tightest case.
            for (int width : {1231, 1000}) {
                // Adds language, mode and width to each failure inside the loop, which would
                // otherwise not tell the round it came from.
                SCOPED_TRACE(std::string(lang) + (tech ? " tech " : " ") + std::to_string(width));
                w->resize(width, 581);
                QApplication::processEvents();
                for (QComboBox* c : {w->dB, w->ChanBox})
                    EXPECT_GE(c->width(), c->sizeHint().width()) << c->objectName().toStdString();
                for (QComboBox* c : {w->LeftFreqChanger, w->RightFreqChanger}) {
                    const QLineEdit* e = c->lineEdit();
                    // Measured with the box's own font, plus 4 pixels for the margins of the line
                    // edit.
                    EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(c->currentText()) + 4)
                        << c->currentText().toStdString();
                    // The line edit must leave at least 15 pixels of the box free, or the
                    // drop-down arrow would be squeezed out.
                    EXPECT_GE(c->width() - e->width(), 15) << "the arrow of " << c->objectName().toStdString();
                }
                QList<QLabel*> labels = w->findChild<QWidget*>("ToolPanel")->findChildren<QLabel*>();
                labels += w->statusBar()->findChildren<QLabel*>();
                for (QLabel* l : labels) {
                    if (!l->isVisible() || l->text().isEmpty())
                        continue;
                    // Two separate ways to lose text: a label narrower than its text, and one wide
                    // enough that runs past the edge of its parent.
                    EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
                    EXPECT_LE(l->geometry().right(), l->parentWidget()->rect().right()) << l->text().toStdString();
                }
                // A hint (a tool button or menu item under the mouse) in the status bar.
                QStatusTipEvent tip("Continuous scanning of the spectrum");
                // Sent to the window as Qt does for an action under the mouse. A temporary message
                // can cover ordinary status bar widgets, so the panels are checked while it shows.
                QApplication::sendEvent(w.get(), &tip);
                QApplication::processEvents();
                const QList<QWidget*> panels = {w->ComNamePan, w->MsgPan, w->AttPan, w->CGauge1, w->TypePanel, w->SerialN};
                for (QWidget* p : panels)
                    EXPECT_TRUE(p->isVisible()) << p->objectName().toStdString();
                QStatusTipEvent none{QString()};
                QApplication::sendEvent(w.get(), &none);
            }
        }
    }
    // The mode and the language are global, so both are put back after the last round.
    TechMenuMode = false;
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
    TranslateGlobalTexts();
}

// The English texts are spelled right; the keys stay as the program has them.
TEST_F(MainWindowTest, EnglishCaptionsOfTheScanCommands)
{
    LoadLanguage(testsupport::binDir() + "/Locale", "en");
    TranslateGlobalTexts();
    auto w = makeWindow();
    // Compared with the literal text, not with TranslateText(), because the spelling in the
    // language table is itself under test.
    EXPECT_EQ(w->findChild<QLabel*>("ScanHeader")->text(), "Scanning");
    EXPECT_EQ(w->ActionRepScan->text(), "Continuous scanning");
    w.reset();
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
    TranslateGlobalTexts();
}

} // namespace

// Every key of the main window and of its spectrum display reaches its
// command, whatever showed the command last (most show in menus only).
TEST_F(MainWindowTest, EveryShortcutRunsItsCommand)
{
    auto w = makeWindow();
    w->show();
    // The helper returns one "action key" entry for each shortcut that ran its command. Joined
    // into one string, a missing, additional or moved key shows up in the same comparison. Whoever
    // adds or changes a shortcut has to update this list, which is sorted by action name; an
    // action with two keys, like ActionESCaddLable, appears twice.
    EXPECT_EQ(testsupport::ExpectShortcutsRunTheirCommands(w.get()).join(", ").toStdString(),
              "ActionAddLabelMode F10, ActionChangePlans F4, ActionContent F1, "
              "ActionDeleteLabel Del, ActionDigitalMeasure F6, "
              "ActionESCaddLable Esc, ActionESCaddLable F12, ActionExit Alt+F4, "
              "ActionOpenFile Ctrl+O, ActionSaveFile Ctrl+S, ActionSelectPlan F2, "
              "ActionShowNBList F5, ActionShowOptions Ctrl+N, ActionStoreNBList F8, "
              "ActionTVSystems F7");
}
