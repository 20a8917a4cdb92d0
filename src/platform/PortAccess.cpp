/*
 * Gathers what is needed to explain a failed open of a serial port. classifyOpenError() sorts the
 * errno, and examinePortAccess() reads the device node and asks about its group twice:
 * listedMember() asks the group database, processHasGroup() the credentials of the running
 * process. The two answers can differ, for example when the user was added to the group after
 * logging in. No state is kept between calls.
 */
#include "platform/PortAccess.h"

#include <QFileInfo>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace serial {

OpenFailure classifyOpenError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return OpenFailure::Permission;
    case EBUSY:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

namespace {

QString groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// The user's name and primary group; the number when the user has no entry.
QString userName(uid_t uid, gid_t* primary)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
        *primary = found->pw_gid;
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

bool listedMember(const QString& user, gid_t primary, gid_t gid)
{
    if (primary == gid)
        return true;
    const QByteArray name = user.toLocal8Bit();
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // With too little room the call returns -1 and puts the needed number into count: a user in 70
    // groups fails with 64 places and succeeds on the second call with 70.
    if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0) {
        groups.resize(std::size_t(count));
        if (::getgrouplist(name.constData(), primary, groups.data(), &count) < 0)
            return false;
    }
    for (int i = 0; i < count; ++i) {
        if (groups[std::size_t(i)] == gid)
            return true;
    }
    return false;
}

bool processHasGroup(gid_t gid)
{
    // getgroups() need not include the effective group, so that one is compared separately.
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[std::size_t(i)] == gid)
            return true;
    }
    return false;
}

} // namespace

PortAccess examinePortAccess(const QString& path)
{
    PortAccess a;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    a.device = canonical.isEmpty() ? path : canonical;
    // Set beforehand because userName() leaves it untouched when the user has no entry.
    gid_t primary = ::getegid();
    a.user = userName(::geteuid(), &primary);
    struct stat st {};
    // Returning here leaves owner and group empty, mode 0 and the flags false; device and user are
    // already filled.
    if (::stat(a.device.toLocal8Bit().constData(), &st) != 0)
        return a;
    gid_t ownersGroup = 0;
    a.owner = userName(st.st_uid, &ownersGroup);
    a.group = groupName(st.st_gid);
    a.mode = st.st_mode & 07777;
    a.groupMayUse = (st.st_mode & S_IRGRP) && (st.st_mode & S_IWGRP);
    a.memberListed = listedMember(a.user, primary, st.st_gid);
    a.memberNow = processHasGroup(st.st_gid);
    return a;
}

} // namespace serial
