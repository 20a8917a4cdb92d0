// Pictures of the main window and its two displays after a scan against the
// emulator, in both languages, in dBuV and dBm, at the default size and with
// the displays 300 px high, for a person to look at. Written only when
// $TARVEL_SCREENSHOT_DIR names a folder; skipped otherwise.
#include "shell/MainFrm.h"
#include "FastTiming.h"

#include "RqEmulator.h"
#include "RqProfiles.h"
#include "RqScan.h"
#include "common/TestSupport.h"
#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChanlsScreen.h"
#include "displays/GraphScreen.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/ThreadBase.h"
#include "shell/ShellTestSupport.h"
#include "EventDeadline.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSplitter>

#include <memory>

namespace {

// The window is a member, so TearDown also destroys it when a failed assertion leaves a test
// early.
class DisplayPictures : public shelltest::WorkFolderTest {
protected:
    void TearDown() override
    {
        // The window goes first, while the base fixture's set-up still stands.
        w.reset();
        shelltest::WorkFolderTest::TearDown();
    }
    // Declared before the window, so it is destroyed after it.
    emu::RqEmulator emulator;
    std::unique_ptr<TForm1> w;
};

TEST_F(DisplayPictures, BothDisplaysInBothLanguagesAndUnits)
{
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    ASSERT_TRUE(emulator.ok());
    // Two types in two languages make four rounds of twelve pictures: five for each unit, then the
    // narrow and the lost one.
    for (int type : {24, 145}) {
        for (const char* lang : {"ru", "en"}) {
            SCOPED_TRACE(lang);
            emu::ProfileResponder profile(emulator, emu::profileFor(uint8_t(type)));
            emu::ScanResponder scan(emulator);
            LoadLanguage(testsupport::binDir() + "/Locale", QString::fromLatin1(lang));
            // The language must be in place before the window is built below.
            TranslateGlobalTexts();
            LinkAlive = false;
            writeIni(QString("[Settings]\r\nPortName=%1\r\n[ScanSettings]\r\nScanMode=0\r\n").arg(emulator.stablePath()));
            TForm1::Parts parts;
            parts.makeDevice = [] { return new TRQDeviceInterface(emu::FastTiming(2000)); };
            w = std::make_unique<TForm1>(nullptr, parts);
            w->resize(1231, 581);
            w->show();
            // A filled type panel is the sign of contact; the lost-contact step below waits for it
            // to empty again.
            ASSERT_TRUE(PumpedWait([&] { return !w->TypePanel->text().isEmpty(); }, emu::kEventDeadlineMs));
            ASSERT_TRUE(PumpedWait([&] { return w->FRequestQueue.empty() && w->ActionChangePlans->isEnabled(); },
                                   emu::kEventDeadlineMs));
            // Whatever request is still running is stopped and waited out, so that the scan starts
            // from an idle device.
            w->ActionStop->Execute();
            PumpedWait([&] { return w->FDevice->FRequest.Code.load() == 0; }, emu::kEventDeadlineMs);
            w->ActionScan->Execute();
            // The scan counts as finished only when the window has no standing request and the
            // device's code is back to 0.
            ASSERT_TRUE(PumpedWait([&] { return w->FStandingRequest == 0 && w->FDevice->FRequest.Code.load() == 0; },
                                   emu::kEventDeadlineMs));
            // The condition never holds, so this is a fixed pause of 100 ms that lets the window
            // catch up before it is grabbed.
            PumpedWait([] { return false; }, 100);
            const QString tag = QString("%1-%2").arg(type).arg(lang);
            for (int unit : {0, 2}) {
                w->dB->setCurrentIndex(unit);
                // Called directly because a combo box already at index 0 emits no change signal
                // when it is set to 0 again.
                w->dBChange();
                PumpedWait([] { return false; }, 50);
                const QString u = unit == 0 ? "dBuV" : "dBm";
                w->grab().save(QDir(dir).filePath(QString("main-%1-%2.png").arg(tag, u)));
                ChanalsDisplay->grab().save(QDir(dir).filePath(QString("chan-%1-%2.png").arg(tag, u)));
                w->FGraphDisplay->grab().save(QDir(dir).filePath(QString("graph-%1-%2.png").arg(tag, u)));
                // Kept so that the next unit's main picture starts from the same splitter sizes,
                // not from the 300 px ones.
                const QList<int> saved = w->Splitter1->sizes();
                w->Splitter1->setSizes({300, 300});
                PumpedWait([] { return false; }, 50);
                ChanalsDisplay->grab().save(QDir(dir).filePath(QString("chan300-%1-%2.png").arg(tag, u)));
                w->FGraphDisplay->resize(w->FGraphDisplay->width(), 300);
                PumpedWait([] { return false; }, 50);
                w->FGraphDisplay->grab().save(QDir(dir).filePath(QString("graph300-%1-%2.png").arg(tag, u)));
                w->Splitter1->setSizes(saved);
            }
            // The narrowest window with the markers panel shown.
            w->resize(1000, 581);
            w->FGraphDisplay->AddLabel(3770, 0);
            PumpedWait([] { return false; }, 50);
            w->grab().save(QDir(dir).filePath(QString("narrow-%1.png").arg(tag)));
            // The status line after a lost contact.
            w->ActionRepScan->Execute();
            // Gives the repeated scan time to get going, so that the line drops in the middle of
            // it.
            PumpedWait([] { return false; }, 100);
            emulator.hangUp();
            PumpedWait([&] { return w->TypePanel->text().isEmpty(); }, emu::kEventDeadlineMs);
            PumpedWait([] { return false; }, 300);
            w->grab().save(QDir(dir).filePath(QString("lost-%1.png").arg(tag)));
            // The same emulator serves the next round, which could not make contact with the line
            // still closed.
            ASSERT_TRUE(emulator.reopen());
            // Destroyed while this round's responders still exist and before the next round
            // changes the language.
            w.reset();
        }
    }
    // Language and texts are global to the process, so tests that run later get the empty Russian
    // table back.
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
    TranslateGlobalTexts();
}

} // namespace

namespace {

TEST_F(DisplayPictures, MainWindowAtItsDefaultSize)
{
    const QString dir = qEnvironmentVariable("TARVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP();
    for (bool tech : {false, true}) {
        for (const char* lang : {"ru", "en"}) {
            LoadLanguage(testsupport::binDir() + "/Locale", QString::fromLatin1(lang));
            TranslateGlobalTexts();
            TechMenuMode = tech;
            LinkAlive = false;
            TForm1::Parts parts;
            // No emulator is set up in this test; the window is built without its device thread
            // and shows its state before any contact.
            parts.deviceThread = false;
            w = std::make_unique<TForm1>(nullptr, parts);
            w->show();
            for (int width : {1231, 1000}) {
                w->resize(width, 581);
                PumpedWait([] { return false; }, 50);
                // The placeholders are filled by number, not by position: language, menu mode,
                // then width, as in "default1231-ru-plain.png". Two modes, two languages and two
                // widths give eight pictures.
                w->grab().save(QDir(dir).filePath(QString("default%3-%1-%2.png").arg(lang).arg(tech ? "tech" : "plain").arg(width)));
            }
            w.reset();
        }
    }
    // The menu mode is global as well and would otherwise stay on after the last round.
    TechMenuMode = false;
    SetLanguageTable("ru", shelltest::languageTable("[ru]\r\n"));
    TranslateGlobalTexts();
}

} // namespace
