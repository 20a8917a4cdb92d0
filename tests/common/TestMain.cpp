#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
