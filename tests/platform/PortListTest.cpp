/*
 * Tests the listing of serial ports on a fake tree of system folders, and the comparing and
 * opening of ports on real pseudo-terminals. The fixture builds the tree in a temporary directory,
 * tty and byId add entries to it, and SerialPortNames gets the tree's roots as its argument, so
 * the machine's own ports do not affect the expected lists. The pseudo-terminals give device paths
 * that can be opened without any hardware.
 */
#include "platform/PortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A fake /sys/class/tty and /dev/serial/by-id.
class PortListTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    PortListRoots roots;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        roots.sysTtyDir = tmp.filePath("sys/class/tty");
        // This folder is only named here; byId creates it with the first link.
        roots.byIdDir = tmp.filePath("dev/serial/by-id");
        QDir().mkpath(roots.sysTtyDir);
        QDir().mkpath(tmp.filePath("devices/serial8250"));
        QDir().mkpath(tmp.filePath("devices/pnp0"));
        QDir().mkpath(tmp.filePath("devices/usb1"));
    }
    // A tty entry; device: the folder its "device" link points to, empty for none.
    void tty(const QString& name, const QString& device)
    {
        const QString dir = roots.sysTtyDir + '/' + name;
        QDir().mkpath(dir);
        if (!device.isEmpty()) {
            ASSERT_TRUE(QFile::link(tmp.filePath("devices/" + device), dir + "/device"));
        }
    }
    void byId(const QString& name, const QString& target)
    {
        QDir().mkpath(roots.byIdDir);
        // The relative target is resolved from the link's own folder: from dev/serial/by-id,
        // "../../ttyUSB0" means dev/ttyUSB0 in the temporary tree. No such file is made there, so
        // the link dangles and must still be listed.
        ASSERT_TRUE(QFile::link("../../" + target, roots.byIdDir + '/' + name));
    }
};

TEST_F(PortListTest, ByIdFirstThenUsbAcmAndRealBuiltInPortsInNaturalOrder)
{
    tty("ttyUSB0", "usb1");
    tty("ttyUSB10", "usb1");
    tty("ttyUSB2", "usb1");
    tty("ttyACM0", "usb1");
    tty("ttyS0", "serial8250"); // a placeholder of the 8250 driver
    tty("ttyS1", "pnp0");       // a real UART
    tty("tty0", "");            // a virtual console
    tty("ttyUSB3", "");         // no device behind it
    tty("ttyUSBx", "usb1");     // not a port name
    byId("usb-FTDI_FT232R-if00-port0", "ttyUSB0");

    const QStringList ports = SerialPortNames(roots);
    // ttyUSB0 is missing because its by-id link already stands for it. The numbers compare as
    // numbers, so 2 comes before 10, where plain text order would put ttyUSB10 first.
    EXPECT_EQ(ports, (QStringList{roots.byIdDir + "/usb-FTDI_FT232R-if00-port0", "ttyUSB2", "ttyUSB10",
                                  "ttyACM0", "ttyS1"}));
}

TEST_F(PortListTest, MissingFoldersGiveAnEmptyList)
{
    roots.sysTtyDir = tmp.filePath("none");
    roots.byIdDir = tmp.filePath("none2");
    EXPECT_TRUE(SerialPortNames(roots).isEmpty());
}

// A pseudo-terminal pair: the slave's path is a port that opens.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The slave can be opened only after grantpt and unlockpt. If a step fails, the path stays
        // empty, which the test checks before using it.
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    // The slave is usable only while the master is open, so the object must outlive the checks on
    // its path.
    ~PseudoTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    // A copy would close the same descriptor a second time.
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;
    const QString& slave() const { return m_slave; }

private:
    int m_master = -1;
    QString m_slave;
};

TEST_F(PortListTest, PortsAreComparedAsDevicesAndProbedByOpening)
{
    PseudoTerminal a, b;
    ASSERT_FALSE(a.slave().isEmpty());
    ASSERT_FALSE(b.slave().isEmpty());
    const QString alias = tmp.filePath("usb-Meter-if00");
    ASSERT_TRUE(QFile::link(a.slave(), alias));
    const QString plain = tmp.filePath("plain.txt");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString missing = tmp.filePath("ttyUSB99");

    // Equal text is not enough: a missing path and a plain file do not even match themselves,
    // while a link matches the terminal it leads to.
    struct Same {
        QString x, y;
        bool same;
    } same[] = {
        {alias, a.slave(), true},  {a.slave(), a.slave(), true}, {alias, b.slave(), false},
        {missing, missing, false}, {plain, plain, false},         {"", a.slave(), false},
    };
    for (const Same& c : same)
        EXPECT_EQ(SameSerialDevice(c.x, c.y), c.same) << c.x.toStdString() << " / " << c.y.toStdString();

    struct Opens {
        QString port;
        bool opens;
    } opens[] = {{a.slave(), true}, {alias, true}, {missing, false}, {plain, false}};
    for (const Opens& c : opens)
        EXPECT_EQ(SerialDeviceOpens(c.port), c.opens) << c.port.toStdString();
}

} // namespace
