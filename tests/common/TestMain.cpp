#include "common/TestSupport.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/QtTranslations.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The translations of the program-wide texts, as one text.
QString allGlobalTexts()
{
    return QStringList{
#define TARVEL_GLOBAL_TEXT_NOW(name, english) name.text(),
        TARVEL_GLOBAL_TEXTS(TARVEL_GLOBAL_TEXT_NOW)
#undef TARVEL_GLOBAL_TEXT_NOW
    }.join(u'|');
}

// The program-wide settings that tests set for themselves.
struct Settings {
    bool techMenu, store, techFirmware;
    QString storePort, storeFolder, techFirmwareFile, workFolder, iniFileName, language, qtYes, globalTexts;
    QByteArray registry;
    int levelUnit;

    static Settings now()
    {
        return {TechMenuMode,
                StoreMode,
                TechFirmwareMode,
                StorePortName,
                StoreFolder,
                TechFirmwareFile,
                WorkFolder,
                IniFileName,
                LanguageName(),
                QCoreApplication::translate("QPlatformTheme", "&Yes"),
                allGlobalTexts(),
                qgetenv("TARVEL_REGISTRY"),
                LevelUnit};
    }
    // The names of what differs from `before`.
    QStringList changedSince(const Settings& b) const
    {
        QStringList c;
        const auto check = [&c](bool same, const char* name) {
            if (!same)
                c << QString::fromLatin1(name);
        };
        check(techMenu == b.techMenu, "TechMenuMode");
        check(store == b.store, "StoreMode");
        check(techFirmware == b.techFirmware, "TechFirmwareMode");
        check(storePort == b.storePort, "StorePortName");
        check(storeFolder == b.storeFolder, "StoreFolder");
        check(techFirmwareFile == b.techFirmwareFile, "TechFirmwareFile");
        check(workFolder == b.workFolder, "WorkFolder");
        check(iniFileName == b.iniFileName, "IniFileName");
        check(language == b.language, "the language");
        check(qtYes == b.qtYes, "Qt's translation");
        check(globalTexts == b.globalTexts, "the global texts");
        check(registry == b.registry, "TARVEL_REGISTRY");
        check(levelUnit == b.levelUnit, "LevelUnit");
        return c;
    }
    void restore() const
    {
        TechMenuMode = techMenu;
        StoreMode = store;
        TechFirmwareMode = techFirmware;
        StorePortName = storePort;
        StoreFolder = storeFolder;
        TechFirmwareFile = techFirmwareFile;
        WorkFolder = workFolder;
        IniFileName = iniFileName;
        LevelUnit = levelUnit;
        if (LanguageName() != language)
            SetLanguageTable(language, nullptr);
        if (QCoreApplication::translate("QPlatformTheme", "&Yes") != qtYes)
            LoadQtTranslations(QString());
        if (allGlobalTexts() != globalTexts)
            ResetGlobalTexts();
        if (registry.isNull())
            qunsetenv("TARVEL_REGISTRY");
        else
            qputenv("TARVEL_REGISTRY", registry);
    }
};

std::vector<QWidget*> visibleWindows()
{
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown.push_back(w);
    return shown;
}

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle());
}

// Every test leaves the keyboard, the mouse, the windows and the program-wide
// settings as it found them; one that does not fails here, and they are put
// back, so that the tests after it run as they would alone (CTest runs each
// on its own; a run of a whole program, shuffled or not, must agree with it).
class LeftBehind : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_settings = Settings::now();
        m_windows.clear();
        for (QWidget* w : visibleWindows())
            m_windows.emplace_back(w);
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
            ADD_FAILURE() << "the test left keyboard modifiers held: 0x" << std::hex
                          << int(QGuiApplication::keyboardModifiers());
            testsupport::ReleaseModifiers();
        }
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            ADD_FAILURE() << "the test left mouse buttons held: 0x" << std::hex << int(QGuiApplication::mouseButtons());
        for (QWidget* w : visibleWindows()) {
            bool before = false;
            for (const QPointer<QWidget>& p : m_windows)
                before = before || p.data() == w;
            if (before)
                continue;
            ADD_FAILURE() << "the test left a window open: " << describe(w).toStdString();
            w->hide();
        }
        const QStringList changed = Settings::now().changedSince(m_settings);
        if (!changed.isEmpty()) {
            ADD_FAILURE() << "the test left program-wide settings changed: " << changed.join(", ").toStdString();
            m_settings.restore();
        }
    }

private:
    Settings m_settings{};
    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Every test program gets a home of its own (CTest runs each test as a
    // program of its own, many at a time): nothing a test writes under the
    // home or the desktop's folders meets another test's files.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tarvel-test-home-XXXXXX"));
    if (home.isValid()) {
        const auto set = [&home](const char* name, const QString& sub) {
            const QString path = sub.isEmpty() ? home.path() : home.filePath(sub);
            QDir().mkpath(path);
            setenv(name, QFile::encodeName(path).constData(), 1);
        };
        set("HOME", QString());
        set("XDG_CONFIG_HOME", QStringLiteral(".config"));
        set("XDG_DATA_HOME", QStringLiteral(".local/share"));
        set("XDG_CACHE_HOME", QStringLiteral(".cache"));
        set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftBehind);
    return RUN_ALL_TESTS();
}
