/*
 * Builds the list of serial ports and answers questions about single ones. SerialPortNames() takes
 * the by-id links first and notes which tty each stands for, then goes through the tty folder by
 * prefix, leaving out covered names and placeholders; each group is sorted by naturalLess().
 * SameSerialDevice() and SerialDeviceOpens() do not use that list: both go through
 * characterDevice(), which asks the file system anew at each call.
 */
#include "platform/PortList.h"

#include "platform/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares runs of digits by their value, everything else character by
// character, so ttyUSB2 comes before ttyUSB10 whatever the locale.
bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const QString na = a.mid(i, ei - i), nb = b.mid(j, ej - j);
            // Without leading zeros the longer run is the larger number, so no conversion is
            // needed and long serial numbers cannot overflow: 2 is shorter than 10, and 007 equals
            // 7.
            const QString ta = na.size() > 1 ? QString(na).remove(QRegularExpression(QStringLiteral("^0+"))) : na;
            const QString tb = nb.size() > 1 ? QString(nb).remove(QRegularExpression(QStringLiteral("^0+"))) : nb;
            if (ta.size() != tb.size())
                return ta.size() < tb.size();
            if (ta != tb)
                return ta < tb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One name is used up, and the one with less left comes first: ttyS precedes ttyS0. Names that
    // differ only in leading zeros, such as a07 and a7, count as equal.
    return a.size() - i < b.size() - j;
}

void naturalSort(QStringList& list)
{
    std::sort(list.begin(), list.end(), naturalLess);
}

// A built-in 8250 driver registers ttyS0..ttyS31 whether or not a UART is
// there; those placeholders hang off the "serial8250" platform device, while a
// real port has a device of its own (pnp, pci, ...).
bool hasRealDevice(const QString& sysTtyDir, const QString& name)
{
    const QFileInfo device(sysTtyDir + '/' + name + QStringLiteral("/device"));
    if (!device.exists())
        return false;
    if (name.startsWith(QLatin1String("ttyS"))) {
        const QString target = QFileInfo(device.canonicalFilePath()).fileName();
        if (target == QLatin1String("serial8250"))
            return false;
    }
    return true;
}

} // namespace

QStringList SerialPortNames(const PortListRoots& roots)
{
    QStringList byId;
    QSet<QString> covered; // tty names that a by-id link points to
    const QDir idDir(roots.byIdDir);
    if (idDir.exists()) {
        // QDir::System is needed because the links lead to device nodes, which are not regular
        // files.
        const QFileInfoList links =
            idDir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& link : links) {
            byId << idDir.absoluteFilePath(link.fileName());
            // A link to /dev/ttyUSB0 puts ttyUSB0 into covered, and the loop below then skips that
            // tty.
            const QString target = link.symLinkTarget();
            if (!target.isEmpty())
                covered.insert(QFileInfo(target).fileName());
        }
    }
    naturalSort(byId);

    QStringList result = byId;
    const QDir ttyDir(roots.sysTtyDir);
    const QStringList entries = ttyDir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        QStringList group;
        for (const QString& name : entries) {
            if (!name.startsWith(QLatin1String(prefix)))
                continue;
            const QString rest = name.mid(int(qstrlen(prefix)));
            // Only digits may follow the prefix: ttyS0 passes, while ttySAC0 leaves AC0 and is
            // skipped.
            if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); }))
                continue;
            if (covered.contains(name) || !hasRealDevice(roots.sysTtyDir, name))
                continue;
            group << name;
        }
        // Sorted group by group, so the order of the prefixes stays the order of the result.
        naturalSort(group);
        result << group;
    }
    return result;
}

namespace {

// The device number of a character device behind a port name, nothing when
// the name stands for none.
std::optional<dev_t> characterDevice(const QString& port)
{
    const QByteArray path = QFile::encodeName(serial::devicePath(port));
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return std::nullopt;
    // st_rdev is the device the node stands for; st_dev would be the file system that holds the
    // node. As stat() follows links, an alias gives the number of its tty.
    return st.st_rdev;
}

} // namespace

bool SameSerialDevice(const QString& a, const QString& b)
{
    const std::optional<dev_t> da = characterDevice(a);
    const std::optional<dev_t> db = characterDevice(b);
    // Two names without a device are not the same port, hence the test of both before the
    // comparison.
    return da && db && *da == *db;
}

bool SerialDeviceOpens(const QString& port)
{
    if (!characterDevice(port))
        return false;
    const QByteArray path = QFile::encodeName(serial::devicePath(port));
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port
    // from becoming the controlling terminal of the process.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;
    ::close(fd);
    return true;
}
