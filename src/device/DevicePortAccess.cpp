// A port that cannot be opened: its status, and for a lack of permission or
// a port held by another program one message the user can act on.
#include "device/RQDeviceInterface.h"

#include "platform/Language.h"
#include "platform/PortAccess.h"

// Gives back a short status on every call, but sends the user the long message only when the
// problem differs from the last one told. The error code alone picks the kind of failure; the
// device's access data is read only to word the message.
QString TRQDeviceInterface::PortOpenFailed(const QString& portName, int error)
{
    const serial::OpenFailure failure = serial::classifyOpenError(error);
    // Leaves before m_portProblemTold is touched, so a failure of this kind between two equal ones
    // does not make the message appear again.
    if (failure == serial::OpenFailure::Other)
        return portName + TranslateText(": port is unavailable");

    const QString path = serial::devicePath(portName);
    const bool permission = failure == serial::OpenFailure::Permission;
    // The key joins reason and path: a port that was "permission:" and is now "busy:" counts as a
    // new problem, and so does another port.
    const QString told = (permission ? QStringLiteral("permission:") : QStringLiteral("busy:")) + path;
    const QString status =
        portName + TranslateText(permission ? ": no permission to open the port" : ": port is in use by another program");
    // Repeated attempts on the same port end here with the status alone. Only the last key is
    // kept, so two ports failing in turn are each told again.
    if (told == m_portProblemTold)
        return status;
    m_portProblemTold = told;

    QString text;
    if (!permission) {
        text = TranslateText("The port %1 (%2) is in use by another program. Close that program or choose another port.")
                   .arg(portName, serial::examinePortAccess(path).device);
    } else {
        const serial::PortAccess a = serial::examinePortAccess(path);
        // Without a group name the membership advice below would have nothing to name, so this
        // case comes first.
        if (a.group.isEmpty()) {
            text = TranslateText("The port %1 cannot be opened: the user %2 has no permission to use the device %3.")
                       .arg(portName, a.user, a.device);
        } else if (a.groupMayUse && !a.memberListed) {
            // One arg() value fills each place with its number, so %2 and %4 also complete the
            // usermod command.
            text = TranslateText("The port %1 cannot be opened: the user %2 has no permission to use it. The device %3 "
                                 "belongs to the group %4, and the user must be a member of it: sudo usermod -aG %4 "
                                 "%2, then log out and log in again.")
                       .arg(portName, a.user, a.device, a.group);
        } else if (a.groupMayUse && !a.memberNow) {
            text = TranslateText("The port %1 cannot be opened: the user %2 has no permission to use it. The device %3 "
                                 "belongs to the group %4. The user is a member of it, but this session began before: "
                                 "log out and log in again.")
                       .arg(portName, a.user, a.device, a.group);
        } else {
            // Whatever keeps the user out, it is not a missing membership.
            text = TranslateText("The port %1 cannot be opened: the device %3 (owner %5, group %4, mode %6) does not let "
                                 "the user %2 read and write it. Ask the administrator for access to the device.")
                       .arg(portName, a.user, a.device, a.group, a.owner,
                            QStringLiteral("%1").arg(a.mode, 4, 8, QLatin1Char('0')));
        }
    }
    // The lambda holds text by reference, so it must have run before this function returns.
    HostCall([&text](TDeviceHost& host) { host.ReportPortProblem(text); });
    return status;
}
