#include "platform/PortList.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

void naturalSort(QStringList& list)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::sort(list.begin(), list.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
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
        const QFileInfoList links =
            idDir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& link : links) {
            byId << idDir.absoluteFilePath(link.fileName());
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
            if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); }))
                continue;
            if (covered.contains(name) || !hasRealDevice(roots.sysTtyDir, name))
                continue;
            group << name;
        }
        naturalSort(group);
        result << group;
    }
    return result;
}
