#include "common/TestSupport.h"

#include "platform/ThreadBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace testsupport {

QString binDir()
{
    // The test programs are built beside the program and its data files.
    return QCoreApplication::applicationDirPath();
}

QString sourceDir()
{
    return QStringLiteral(TARVEL_SOURCE_DIR);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

void WatchFor(int ms)
{
    PumpedWait([] { return false; }, ms);
}

bool WaitForUnservedCall(int ms)
{
    QElapsedTimer t;
    t.start();
    while (QueuedSynchronizeCalls() == 0) {
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(1);
    }
    return true;
}

void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, key, modifiers);
    ReleaseModifiers();
}

void ReleaseModifiers()
{
    if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
        return;
    // A release that carries no modifier sets Qt's state back; a widget of
    // its own takes it, so no window of the test sees a key.
    QWidget sink;
    QTest::keyRelease(&sink, Qt::Key_Control, Qt::NoModifier);
}

} // namespace testsupport
