#pragma once
// A write that cannot succeed, as the field has them: into a read-only
// folder, or, for root (who writes there anyway), with the file size limit
// of this process so small that the write breaks off midway.
#include <QFile>
#include <QString>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// Runs write() while the folder refuses new files; returns what it returns.
template <typename Write>
auto WithUnwritableFolder(const QString& folder, Write write)
{
    if (geteuid() != 0) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        auto result = write();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return result;
    }
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    auto result = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    return result;
}

} // namespace testsupport
