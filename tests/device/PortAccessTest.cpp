// A port the device thread cannot open: for its permissions (a device node
// this user may not open) or because another program holds it (a port
// locked by another open). The status says which, the owner gets one message
// it can act on however often the thread retries, and once the cause is gone
// the meter is identified.
#include "FakeOwner.h"
#include "FastTiming.h"
#include "RqEmulator.h"
#include "RqProfiles.h"

#include "device/DeviceGlobals.h"
#include "device/RQDeviceInterface.h"
#include "platform/PortAccess.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes this process's right to open a device node away, and gives it back.
// A user who owns the node loses it by the node's mode (the owner's bits
// count for the owner, whatever the group's say). Root passes any mode, so
// as root the node goes to root and a group, and the process acts as the
// unprivileged user "nobody" (its effective user) until the cause is gone.
class PermissionDenial {
public:
    explicit PermissionDenial(const QString& path) : m_path(path.toLocal8Bit())
    {
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0) {
            m_why = "the device node cannot be examined";
            return;
        }
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
        if (::geteuid() != 0) {
            if (::chmod(m_path.constData(), 0060) != 0) {
                m_why = "the mode of the device node cannot be changed";
                return;
            }
            m_changed = true;
        } else {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t user = nobody ? nobody->pw_uid : 65534;
            const group* dialout = ::getgrnam("dialout");
            const group* tty = ::getgrnam("tty");
            const gid_t gid = dialout ? dialout->gr_gid : tty ? tty->gr_gid : st.st_gid;
            if (::chown(m_path.constData(), 0, gid) != 0 || ::chmod(m_path.constData(), 0660) != 0) {
                m_why = "the device node cannot be given to root";
                return;
            }
            m_changed = true;
            if (::seteuid(user) != 0) {
                m_why = "this root process cannot act as the user nobody (no CAP_SETUID)";
                return;
            }
            m_switched = true;
        }
        // The cause must really bind: an open by this process fails for it.
        const int fd = ::open(m_path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            m_why = "the device node still opens (a capability lets this process through)";
        } else if (errno != EACCES && errno != EPERM) {
            m_why = "the open failed for another reason than its permissions";
        }
    }
    ~PermissionDenial() { lift(); }
    PermissionDenial(const PermissionDenial&) = delete;
    PermissionDenial& operator=(const PermissionDenial&) = delete;

    // Empty when the node is denied to this process; else why it is not.
    const char* why() const { return m_why; }
    // Whether the node is kept from this user by a group it is not in (as
    // root); otherwise by the node's mode for its owner.
    bool byMembership() const { return m_switched; }

    void lift()
    {
        if (m_switched && ::seteuid(0) == 0)
            m_switched = false;
        if (m_changed) {
            if (::geteuid() == 0 && ::chown(m_path.constData(), m_uid, m_gid) != 0)
                ADD_FAILURE() << "the owner of the device node could not be restored";
            if (::chmod(m_path.constData(), m_mode) != 0)
                ADD_FAILURE() << "the mode of the device node could not be restored";
            m_changed = false;
        }
    }

private:
    QByteArray m_path;
    const char* m_why = "";
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    bool m_changed = false;
    bool m_switched = false;
};

QString groupOf(const QString& path)
{
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return {};
    const group* g = ::getgrgid(st.st_gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
}

QString currentUser()
{
    const passwd* p = ::getpwuid(::geteuid());
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(::geteuid());
}

enum class Cause { Permission, Busy, Missing };

struct Case {
    const char* name;
    Cause cause;
    const char* status; // what follows the port's name in the status
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class PortCannotBeOpened : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(emulator.ok()) << emulator.error().toStdString();
        responder = std::make_unique<emu::ProfileResponder>(emulator, emu::profileFor(24));
        device = std::make_unique<TRQDeviceInterface>(emu::FastTiming(400));
        owner = std::make_unique<emu::FakeOwner>(*device);
    }
    void TearDown() override
    {
        if (owner) {
            EXPECT_TRUE(owner->Shutdown());
        }
        owner.reset();
        device.reset();
    }

    emu::RqEmulator emulator;
    std::unique_ptr<emu::ProfileResponder> responder;
    std::unique_ptr<TRQDeviceInterface> device;
    std::unique_ptr<emu::FakeOwner> owner;
};

} // namespace

TEST_P(PortCannotBeOpened, StatusSaysWhyAndTheMessageComesOnce)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    // The port is named by a link, as /dev/serial/by-id names an adapter:
    // the message names the device node behind it. (The link lies in a
    // folder of this test that the user "nobody" may not enter, so a denied
    // node is named by its own path.)
    QString port = c.cause == Cause::Permission ? emulator.portPath() : emulator.stablePath();
    const QString node = QFileInfo(emulator.portPath()).canonicalFilePath();
    std::unique_ptr<PermissionDenial> denial;
    serial::SerialPort holder;
    switch (c.cause) {
    case Cause::Permission:
        denial = std::make_unique<PermissionDenial>(emulator.portPath());
        if (*denial->why())
            GTEST_SKIP() << "no device node this process cannot open: " << denial->why();
        break;
    case Cause::Busy:
        ASSERT_TRUE(holder.open(emulator.portPath())) << holder.lastError();
        break;
    case Cause::Missing:
        port = dir.path() + "/missing";
        break;
    }
    owner->portName = port;
    owner->Start();
    const QString status = port + c.status;
    const bool retried = owner->WaitUntil([&] { return owner->statuses.count(status) >= 4; });
    const QString group = groupOf(node);
    const QString user = currentUser();
    const bool byMembership = denial && denial->byMembership();
    // Back to full rights before anything can end the test.
    if (denial)
        denial->lift();
    ASSERT_TRUE(retried) << owner->statuses.join('\n').toStdString();

    if (c.cause == Cause::Missing) {
        EXPECT_TRUE(owner->portProblems.isEmpty()) << owner->portProblems.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(owner->portProblems.size(), 1) << owner->portProblems.join('\n').toStdString();
    const QString& text = owner->portProblems.front();
    EXPECT_TRUE(text.contains(port)) << text.toStdString();
    EXPECT_TRUE(text.contains(node)) << text.toStdString();
    if (c.cause == Cause::Permission) {
        EXPECT_TRUE(text.contains("group " + group)) << group.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("user " + user)) << user.toStdString() << ": " << text.toStdString();
        if (byMembership) {
            EXPECT_TRUE(text.contains("usermod -aG " + group + ' ' + user)) << text.toStdString();
        }
    } else {
        EXPECT_TRUE(text.contains("another program")) << text.toStdString();
    }
    // The message comes with the first failed attempt, before its status.
    const int told = int(owner->events.indexOf("port-problem"));
    EXPECT_LT(told, int(owner->events.indexOf("status:" + status)));

    // The cause gone, the next attempt opens the port.
    holder.close();
    ASSERT_TRUE(owner->WaitUntil([&] { return owner->identified >= 1; }));
    EXPECT_EQ(owner->portProblems.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Causes, PortCannotBeOpened,
                         ::testing::Values(Case{"Permission", Cause::Permission, ": no permission to open the port"},
                                           Case{"Busy", Cause::Busy, ": port is in use by another program"},
                                           Case{"Missing", Cause::Missing, ": port is unavailable"}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(OpenFailure, KindOfTheSystemsError)
{
    const struct {
        int error;
        serial::OpenFailure kind;
    } cases[] = {
        {EACCES, serial::OpenFailure::Permission}, {EPERM, serial::OpenFailure::Permission},
        {EBUSY, serial::OpenFailure::Busy},        {ENOENT, serial::OpenFailure::Other},
        {ENOTTY, serial::OpenFailure::Other},      {ENXIO, serial::OpenFailure::Other},
        {0, serial::OpenFailure::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serial::classifyOpenError(c.error), c.kind) << c.error;
}
