/*
 * Tests the parsing of line settings, the mapping of port names to device paths, the errors of a
 * failed open and the wake event. No serial hardware is needed: the open is tried only on a plain
 * file and a missing one.
 */
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

using serial::LineSettings;

TEST(ModeText, ParsesTheLineSettings)
{
    // The last number is twice the stop bits, so that 1.5 fits a whole number: 1 gives 2, 1.5
    // gives 3 and 2 gives 4. Blanks around the fields are dropped and the parity letter becomes
    // lower case.
    struct Case { const char* text; LineSettings settings; };
    for (const Case& c : {Case{"19200,n,8,1", {19200, 'n', 8, 2}},
                          Case{"19200,n,8,2", {19200, 'n', 8, 4}},
                          Case{" 9600 , E , 7 , 1 ", {9600, 'e', 7, 2}},
                          Case{"1200,o,5,1.5", {1200, 'o', 5, 3}},
                          Case{"115200,m,6,1", {115200, 'm', 6, 2}},
                          Case{"4800,S,8,2", {4800, 's', 8, 4}}}) {
        const std::optional<LineSettings> s = serial::parseModeText(c.text);
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(*s, c.settings) << c.text;
    }
}

TEST(ModeText, RejectsMalformedTexts)
{
    // The texts with 4 and 9 data bits lie just outside the accepted 5 to 8.
    for (const char* text : {"", "19200", "19200,n,8", "19200,n,8,1,x", "fast,n,8,1", "0,n,8,1",
                             "19200,x,8,1", "19200,n,4,1", "19200,n,9,1", "19200,n,8,3",
                             "19200,nn,8,1"}) {
        EXPECT_FALSE(serial::parseModeText(text).has_value()) << text;
    }
}

TEST(PortName, MapsBareNamesUnderDev)
{
    // COM numbers start at 1 and ttyS numbers at 0, so COM12 becomes ttyS11. COM0 has no
    // counterpart and is taken as a plain device name.
    EXPECT_EQ(serial::devicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(serial::devicePath("com12"), "/dev/ttyS11");
    EXPECT_EQ(serial::devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serial::devicePath("/dev/serial/by-id/usb-X"), "/dev/serial/by-id/usb-X");
    EXPECT_EQ(serial::devicePath("COM"), "/dev/COM");
    EXPECT_EQ(serial::devicePath("COM0"), "/dev/COM0");
}

TEST(SerialPort, OpenOfAFileThatIsNoTerminalFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    serial::SerialPort port;
    EXPECT_FALSE(port.open(path));
    EXPECT_EQ(port.lastError(), ENOTTY);
    EXPECT_FALSE(port.open(dir.filePath("missing")));
    EXPECT_EQ(port.lastError(), ENOENT);
    EXPECT_FALSE(port.isOpen());
}

TEST(WakeEvent, StaysSignalledUntilCleared)
{
    serial::WakeEvent wake;
    EXPECT_FALSE(wake.isSignalled());
    wake.signal();
    EXPECT_TRUE(wake.isSignalled());
    // The event is already signalled, so this returns without using up the long limit.
    EXPECT_TRUE(wake.wait(60000));
    wake.clear();
    EXPECT_FALSE(wake.wait(1));
}

} // namespace
