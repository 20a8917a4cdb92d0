/*
 * Runs the real loader window against an emulated boot loader, with its message, question and file
 * dialogs replaced by callbacks that record what they are given. SetUp writes one image to disk
 * and gives the same parameters to the emulator, so file and meter agree until a test changes one
 * of them. A test sets the answers and faults it wants, calls makeForm() and startRun(), switches
 * the emulator on and waits for the run to end. The recorded lists and the settings store then
 * show what the window did.
 */
#pragma once
// Shared set-up of the firmware loader window tests: a temporary program
// folder with an image, the program's settings store on a file in it, the
// boot-loader emulator playing a meter of that image, and recording
// stand-ins for the message box, the Yes/No box and the file dialog.
#include "tools/ProgForm.h"
#include "tools/ShowMsg.h"

#include "BootEmulator.h"
#include "common/TestSupport.h"
#include "platform/ActionList.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/SerialPort.h"
#include "platform/ThreadBase.h"
#include "EventDeadline.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

namespace loadertest {

inline constexpr int kDeadlineMs = emu::kEventDeadlineMs;

inline bool visible(const QWidget* w)
{
    return w != nullptr && w->isVisible();
}

inline bool promptVisible()
{
    // ShowMsgFrm can be null while no prompt exists; visible() turns that into false, so this may
    // be polled at any time.
    return visible(ShowMsgFrm.data());
}

inline bool waitFor(const std::function<bool()>& done, int ms = kDeadlineMs)
{
    return PumpedWait(done, ms);
}

inline const QString kNotComplete =
    QStringLiteral("Program loading into device is made not completely! It is necessary to repeat programming.");
inline const QString kSuccess = QStringLiteral(
    "Loading is successfully completed! Disconnect power supply of the instrument for 10-20 seconds, then again switch "
    "on. Execute check of operation of the device.");
inline const QString kSuccessCheckOff = QStringLiteral(
    "Loading is successfully completed! However the loaded software has not been completely compatible with previous "
    "version. Execute check of device operation.");

class LoaderWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(boot.ok()) << boot.error().toStdString();
        // Language and technician mode are globals of the whole test program. They are set here
        // and again in TearDown, so no test inherits them from the one before.
        SetLanguageTable(QString(), nullptr);
        TechFirmwareMode = false;
        TechFirmwareFile.clear();
        // Sixteen pages leave room for the tests whose meter falls silent with the progress bar at
        // 5 or 7.
        params.pageCount = 16;
        params.pageSize = 40;
        useImage(params);
        ini.setFileName(tmp.filePath(QStringLiteral("Tarvel.ini")));
        ini.setEncoding(MemIniFile::Encoding::Utf8Bom);
        ini.writeString(QStringLiteral("Common"), QStringLiteral("FileName"), imagePath);
    }
    void TearDown() override
    {
        form.reset();
        TechFirmwareMode = false;
        TechFirmwareFile.clear();
        SetLanguageTable(QString(), nullptr);
    }

    // The image on disk and the meter that expects it.
    void useImage(const emu::BootImageParams& s)
    {
        params = s;
        imagePath = tmp.filePath(QStringLiteral("rq32.bsk"));
        ASSERT_TRUE(testsupport::writeFile(imagePath, emu::BuildBootImage(params)));
        boot.setImage(params);
        // The identity comes from the same parameters as the image, so the two match. A test of a
        // foreign meter has to call setIdentity() after this.
        boot.setIdentity(emu::CompatibleIdentity(params));
    }

    TFirmwareLoaderServices services()
    {
        TFirmwareLoaderServices s;
        s.settings = &ini;
        s.saveSettings = [this](QString& error) {
            ++saves;
            if (ini.updateFile())
                return true;
            error = ini.lastError();
            return false;
        };
        // Only an unset mainPort falls back to the emulator's port; an empty name counts as set
        // and is passed on.
        s.mainPortName = mainPort.value_or(boot.portPath());
        s.portLister = [this] { return systemPorts; };
        s.chooseImageFile = [this](const QString& title, const QString& filter) {
            dialogs << title + u'|' + filter;
            return dialogAnswer;
        };
        s.askYesNo = [this](const QString& text) {
            questions << text;
            // Runs before the answer is taken, so the hook can still push one into answers.
            if (duringQuestion)
                duringQuestion();
            // Answers are used up in order, and after the last one the reply is Yes: with only
            // false queued, the first question gets No and the second Yes.
            if (answers.empty())
                return true;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        };
        s.showMessage = [this](const QString& text) { messages << text; };
        // File names such as Utils/bin/prog.bin are appended directly, and QTemporaryDir::path()
        // ends without a slash.
        s.programFolder = tmp.path() + u'/';
        return s;
    }

    void makeForm()
    {
        form = std::make_unique<TFormProgFrm>(nullptr, services());
        // Connected after construction, so values set by the constructor are not recorded; a value
        // set twice in a row appears once.
        QObject::connect(form->ProgressBar1, &QProgressBar::valueChanged, [this](int v) { progress.push_back(v); });
        form->show();
    }

    // Start, the switch-off prompt answered, and the port opened (the
    // prompt to switch the meter on is shown).
    bool startRun()
    {
        form->BitBtn1->click();
        return waitFor([] { return promptVisible(); });
    }
    bool running() const { return form && form->RunActive(); }
    bool buttonShowsStop() const { return form->BitBtn1Action == form->ActionStop; }
    // True when another program could open the loader's port now.
    bool bootPortFree() const
    {
        serial::SerialPort p;
        return p.open(boot.portPath());
    }

    QTemporaryDir tmp;
    emu::BootEmulator boot;
    emu::BootImageParams params;
    QString imagePath;
    MemIniFile ini;
    int saves = 0;
    std::optional<QString> mainPort;
    QStringList systemPorts;
    QStringList dialogs;
    std::optional<QString> dialogAnswer;
    QStringList questions;
    std::deque<bool> answers;
    std::function<void()> duringQuestion;
    QStringList messages;
    std::vector<int> progress;
    // Declared last and therefore destroyed first: its callbacks point to the members above.
    std::unique_ptr<TFormProgFrm> form;
};

} // namespace loadertest
