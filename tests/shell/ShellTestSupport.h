#pragma once
// Shared set-up of the shell tests: a temporary work folder with its settings
// file, a language table, and a user's script run inside a modal window.
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace shelltest {

inline std::shared_ptr<const MemIniFile> languageTable(const QString& text)
{
    auto ini = std::make_shared<MemIniFile>();
    ini->setText(text);
    return ini;
}

// A wait's condition that presses the main window's Stop until no request
// stands any more: Stop is offered only while a request runs, so a press
// between two requests of a continuous scan does nothing.
template <class Form>
std::function<bool()> StopPressed(Form& w)
{
    return [&w] { return w.ActionStop->Execute() || w.FStandingRequest == 0; };
}

class WorkFolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString savedWork, savedIni;
    int savedUnit = 0;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        savedWork = WorkFolder;
        savedIni = IniFileName;
        savedUnit = LevelUnit;
        WorkFolder = tmp.path() + '/';
        IniFileName = WorkFolder + "Tarvel.ini";
        SetLanguageTable("ru", languageTable("[ru]\r\n"));
    }
    void TearDown() override
    {
        WorkFolder = savedWork;
        IniFileName = savedIni;
        // The level unit box of a main window sets the program's unit.
        LevelUnit = savedUnit;
        SetLanguageTable(QString(), nullptr);
        ResetGlobalTexts();
    }
    // The settings file as the program wrote it (decoded).
    MemIniFile fileOnDisk() const { return MemIniFile(IniFileName); }
    void writeIni(const QString& text) const
    {
        MemIniFile ini;
        ini.setFileName(IniFileName);
        ini.setEncoding(MemIniFile::Encoding::Utf8Bom);
        ini.setText(text);
        ASSERT_TRUE(ini.updateFile());
    }
};

// Runs a script once a modal window of class T shows (so from inside its own
// event loop, as a user works in it) and closes the window afterwards if the
// script left it open.
template <class T>
class OnModalShown {
public:
    explicit OnModalShown(std::function<void(T*)> script) : m_script(std::move(script))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    bool ran() const { return m_ran; }

private:
    void poll()
    {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        m_timer.stop();
        m_ran = true;
        QPointer<T> window(w);
        m_script(w);
        if (T* still = window.data(); still && still->isVisible())
            still->close();
    }

    std::function<void(T*)> m_script;
    QTimer m_timer;
    bool m_ran = false;
};

} // namespace shelltest
