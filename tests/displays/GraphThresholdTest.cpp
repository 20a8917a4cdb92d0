/*
 * Feeds made-up window maxima to the threshold check and compares the protocol text that comes
 * out. Check takes a level in tenths of a dB and a limit in whole dB, updates the caller's below
 * flag, and hands an encoded line to the sink when that flag flips. The flag lives with the
 * caller, so calls must come in time order with the same variable. WindowMaximum yields such a
 * level from a spectrum, and AppendToFile yields a sink that adds to a file.
 */
#include "displays/GraphThreshold.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

GraphThreshold::LineFormat dottedFormat()
{
    GraphThreshold::LineFormat f;
    f.levelUnit = 0;
    f.decimalSeparator = u'.';
    f.dateSeparator = u'/';
    f.timeSeparator = u':';
    return f;
}

} // namespace

TEST(GraphThreshold, ExampleSequenceWritesTwoLines)
{
    ResetGlobalTexts();
    // Threshold 50 dB; window maxima 55, 45, 45, 56, 50 dB: a below line with
    // 45 and an above line with 56.
    const int maxima[] = {550, 450, 450, 560, 500};
    // The clock moves one second per maximum, so the second value (450) is stamped 09:05:02 and
    // the fourth (560) 09:05:04.
    QDateTime clock(QDate(2024, 3, 7), QTime(9, 5, 1));
    QByteArray protocol;
    bool below = false;
    int written = 0;
    for (int max : maxima) {
        written += GraphThreshold::Check(max, 50, below, clock, dottedFormat(),
                                         [&](const QByteArray& b) { protocol += b; });
        clock = clock.addSecs(1);
    }
    EXPECT_EQ(written, 2);
    EXPECT_FALSE(below);
    const QByteArray expected =
        AnsiCodec::encode(QStringLiteral("07/03/2024 09:05:02 Максимальное значение (ниже порога): 45 dBµV\r\n"
                                         "07/03/2024 09:05:04 Максимальное значение (выше порога): 56 dBµV\r\n"));
    EXPECT_EQ(protocol, expected);
    // Windows-1251 bytes: "М" is 0xCC, "µ" 0xB5.
    EXPECT_EQ(static_cast<unsigned char>(protocol.at(20)), 0xCC);
    EXPECT_TRUE(protocol.contains("45 dB\xB5V\r\n"));
}

TEST(GraphThreshold, FirstLineIsAlwaysBelowAndEqualityWritesNothing)
{
    bool below = false;
    QByteArray out;
    auto sink = [&](const QByteArray& b) { out += b; };
    const QDateTime t(QDate(2024, 1, 1), QTime(0, 0, 0));
    EXPECT_FALSE(GraphThreshold::Check(700, 50, below, t, dottedFormat(), sink)); // above from the start
    EXPECT_FALSE(GraphThreshold::Check(500, 50, below, t, dottedFormat(), sink)); // equal
    EXPECT_TRUE(out.isEmpty());
    // Without a protocol the state still follows the levels.
    EXPECT_TRUE(GraphThreshold::Check(-563, 50, below, t, dottedFormat(), nullptr));
    EXPECT_TRUE(below);
    GraphThreshold::LineFormat f = dottedFormat();
    f.levelUnit = 2;
    f.decimalSeparator = u',';
    f.dateSeparator = u'.';
    EXPECT_EQ(GraphThreshold::ProtocolLine(true, -563, t, f),
              QStringLiteral("01.01.2024 00:00:00 Максимальное значение (ниже порога): -56,3 dBm\r\n"));
}

TEST(GraphThreshold, WindowMaximumAddsTheAttenuation)
{
    SpectrumModel m;
    m.FSpectrum.fill(100);
    // The array starts at frequency index 40, so index 400 sits at 360. An attenuation of 20 dB
    // adds 200 tenths: 333 becomes 533.
    m.FSpectrum[400 - 40] = 333;
    m.FSpectrum[401 - 40] = 900; // outside the window below
    EXPECT_EQ(GraphThreshold::WindowMaximum(m, 300, 400, 0), 333);
    EXPECT_EQ(GraphThreshold::WindowMaximum(m, 300, 400, 20), 533);
    EXPECT_EQ(GraphThreshold::WindowMaximum(m, 0, 100, 0), 100); // cut to the array
}

TEST(GraphThreshold, AppendingWriterKeepsEarlierLines)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("TestReport.txt"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    const auto write = GraphThreshold::AppendToFile(name);
    // The file is read back while write still exists, so a call must have passed its bytes on by
    // the time it returns.
    write("one\r\n");
    write("two\r\n");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\none\r\ntwo\r\n"));
    EXPECT_THROW(GraphThreshold::AppendToFile(dir.filePath(QStringLiteral("no/such/file")))("x"),
                 std::runtime_error);
}
