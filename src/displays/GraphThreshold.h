#pragma once
// The threshold test of the technological mode without a window: after the
// blocks of a sweep the largest level of the frequency window is compared
// with a threshold, and every crossing becomes a dated line of the test
// protocol (Windows-1251, appended by the caller's writer).
#include "displays/SpectrumModel.h"

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QString>

#include <functional>

namespace GraphThreshold {

// The largest level over FreqIndex from .. to (both included), plus
// 10 x attDb, in 0.1 dB; the window is cut to 40 .. 7200.
int WindowMaximum(const SpectrumModel& m, int from, int to, int attDb);

// The separators of the system's date and time formats ('/' and ':' when
// they cannot be found).
QChar SystemDateSeparator();
QChar SystemTimeSeparator();

struct LineFormat {
    int levelUnit = 0;
    QChar decimalSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
};

// "dd/mm/yyyy hh:nn:ss " + the below- or above-threshold text + value + " " +
// unit + CR LF, as text.
QString ProtocolLine(bool below, int maxTenths, const QDateTime& when, const LineFormat& f);

// One check of the state machine. `below` is the display's below-threshold
// flag (false at the start of a test): a maximum under the threshold while
// the flag is clear writes a below-threshold line and sets it; a maximum over
// the threshold while the flag is set writes an above-threshold line and
// clears it; equality writes nothing. The line goes to `write` in
// Windows-1251; with no writer (no protocol open) the flag changes all the
// same and nothing is written. Returns true when the flag changed.
using ProtocolWriter = std::function<void(const QByteArray& bytes)>;
bool Check(int maxTenths, int thresholdDb, bool& below, const QDateTime& now,
           const LineFormat& f, const ProtocolWriter& write);

// A writer that appends to a protocol file (opened, appended and closed for
// every line, so nothing is lost when the program ends). Throws
// std::runtime_error with the translated "It was not possible to write down
// the data" when the line cannot be appended.
ProtocolWriter AppendToFile(const QString& fileName);

} // namespace GraphThreshold
