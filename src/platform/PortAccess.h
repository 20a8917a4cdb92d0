#pragma once
// Why a serial port could not be opened, in terms the user can act on: the
// permissions of the device node (its group, and whether the user is a
// member of it) or another program holding the port.
#include <QString>

namespace serial {

enum class OpenFailure {
    Permission, // the device's permissions keep this user out
    Busy,       // another program holds the port (exclusive use)
    Other,      // missing device, not a terminal, anything else
};

// The kind of an errno of SerialPort::open().
OpenFailure classifyOpenError(int error);

// What the device node says about who may use it.
struct PortAccess {
    QString device;            // the node itself (a link resolved), or the path as given
    QString owner;             // its owner's name, the number when it has none
    QString group;             // its group's name, the number when it has none
    unsigned mode = 0;         // its permission bits (0660 and the like)
    bool groupMayUse = false;  // the group has read and write permission
    QString user;              // the user the program runs as
    bool memberListed = false; // the user is listed as a member of the group
    bool memberNow = false;    // this process already has the group
};

// Reads the node's owner group and mode and the user's groups. For a path
// that cannot be examined, device is the path and group is empty.
PortAccess examinePortAccess(const QString& path);

} // namespace serial
