#pragma once
// Small helpers shared by the tests of every folder.
#include "emulator/lib/EventDeadline.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <Qt>

#include <functional>

class QWidget;

namespace testsupport {

// Folder of the built program (the data files lie beside it).
QString binDir();
// Folder of the sources (for fixtures kept in the tree).
QString sourceDir();
// Whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// Runs fn, and ends the test program with a message on standard error when
// the program's memory grows by more than maxGrowthBytes meanwhile, or when fn
// has not returned by the deadline: a reader that stays on one character of
// its input fails here at once instead of taking the machine's memory.
void RunBounded(const std::function<void()>& fn, qint64 maxGrowthBytes = qint64(256) << 20,
                int deadlineMs = 120000);

// Presses and releases a key with its modifiers as the window system does,
// and leaves the keyboard free. (Qt's simulated release of a modifier carries
// that modifier itself, so after a simulated Ctrl+key Qt would go on
// reporting Ctrl as held, and a later click would select as with Ctrl.)
void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers);
// Lets go of every modifier that Qt reports as held.
void ReleaseModifiers();

// Runs queued calls and events for ms: the look of a test that something does
// not happen (a frame sent, a call made, a port opened). It stays short, and
// is sound on any machine: what happens meanwhile fails the test, and a slow
// machine only sees less of the time, so it may miss a fault but never make
// one up.
void WatchFor(int ms);

// Waits until a worker thread has queued a synchronous call, running neither
// queued calls nor events (so the call stays unserved); false after ms.
bool WaitForUnservedCall(int ms = emu::kEventDeadlineMs);

} // namespace testsupport
