#pragma once
// Shared set-up of the shell tests: a temporary work folder with its settings
// file, and a language table.
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

inline std::shared_ptr<const MemIniFile> languageTable(const QString& text)
{
    auto ini = std::make_shared<MemIniFile>();
    ini->setText(text);
    return ini;
}

class WorkFolderTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString savedWork, savedIni;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        savedWork = WorkFolder;
        savedIni = IniFileName;
        WorkFolder = tmp.path() + '/';
        IniFileName = WorkFolder + "Tarvel.ini";
        SetLanguageTable("ru", languageTable("[ru]\r\n"));
    }
    void TearDown() override
    {
        WorkFolder = savedWork;
        IniFileName = savedIni;
        SetLanguageTable(QString(), nullptr);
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

} // namespace shelltest
