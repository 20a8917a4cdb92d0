#pragma once
// The serial ports of the system, as the options dialog offers them: the
// stable names under /dev/serial/by-id first, then the USB adapters (ttyUSB*),
// the modem-class devices (ttyACM*) and the built-in ports (ttyS*) that have a
// device behind them in /sys/class/tty. A tty that a by-id name already stands
// for is not listed twice.
#include <QString>
#include <QStringList>

struct PortListRoots {
    QString byIdDir = QStringLiteral("/dev/serial/by-id");
    QString sysTtyDir = QStringLiteral("/sys/class/tty");
};

// by-id entries as full paths, the others as bare names ("ttyUSB0"), which the
// serial port layer maps to /dev. Within a group the order is natural
// (ttyUSB2 before ttyUSB10).
QStringList SerialPortNames(const PortListRoots& roots = {});

// Whether two port names (bare names map to /dev as the serial port layer
// maps them; links are followed) stand for the same character device: a
// by-id alias is the same port as the tty it points to.
bool SameSerialDevice(const QString& a, const QString& b);
// Whether a port could be used now: a character device that opens for
// reading and writing, or that is busy (held by a program for its own use,
// as this program's device link holds its port). A pseudo-terminal or a
// Bluetooth serial device that the list does not name is found so.
bool SerialDeviceOpens(const QString& port);
