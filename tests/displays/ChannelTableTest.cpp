#include "common/TestSupport.h"
#include "displays/ChannelTable.h"
#include "displays/ChanlsScreen.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/MemIniFile.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A folder of channel table files written by the test.
class TableFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.path() + u'/' + name;
        EXPECT_TRUE(testsupport::writeFile(path, text));
        return path;
    }
    static QByteArray tableText(const QByteArray& separator, const QByteArrayList& lines,
                                int num = kLineCount, const QByteArray& name = "Test system")
    {
        QByteArray t = "[Common]\r\nName=" + name + "\r\n";
        if (!separator.isNull())
            t += "Separator=" + separator + "\r\n";
        t += "Num=" + QByteArray::number(num == kLineCount ? lines.size() : num) + "\r\n\r\n[Channels]\r\n";
        for (int i = 0; i < lines.size(); ++i)
            t += QByteArray::number(i) + "=" + lines[i] + "\r\n";
        return t;
    }
    static constexpr int kLineCount = -1000; // "Num" = the number of lines given
    QTemporaryDir dir;
};

TEST_F(TableFiles, CommaSeparatorExampleLine)
{
    ChannelTable t;
    t.LoadFile(write("000.ini", tableText(",", {"21;470,00;478,00;471,25;477,75"})));
    ASSERT_EQ(t.FChanCount(), 1);
    EXPECT_EQ(t.Entry(0).FreqIndex, 3770);
    EXPECT_EQ(t.Entry(0).Bandwidth, 64);
    EXPECT_EQ(t.Entry(0).AudioOffset, 62);
    EXPECT_EQ(t.Entry(0).ChanIndex, 0);
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("21"));
    EXPECT_EQ(t.ChannelDisplayName(0), QStringLiteral("Channel 21"));
    EXPECT_EQ(t.SystemName(), QStringLiteral("Test system"));
}

TEST_F(TableFiles, LineSplittingAndConversion)
{
    ChannelTable t;
    t.LoadFile(write("001.ini", tableText(".", {
        "S23 ; 318.00 ; 326.00 ; 319.25 ; 325.75",       // blanks around items
        "\"A;B\";326;334;327.25;333.75;extra;items",      // quoted name, a sixth item ignored
        "48.99;48.99;56.99;48.99;55.00",                  // truncation: 48.99 MHz -> 391
    })));
    ASSERT_EQ(t.FChanCount(), 3);
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("S23"));
    EXPECT_EQ(t.Entry(0).FreqIndex, 2554);
    EXPECT_EQ(t.ChannelShortName(1), QStringLiteral("A;B"));
    EXPECT_EQ(t.Entry(1).FreqIndex, 2618);
    EXPECT_EQ(t.Entry(2).FreqIndex, 391);
    EXPECT_EQ(t.Entry(2).AudioOffset, 48);
}

TEST_F(TableFiles, SeparatorReplacesOnlyInNumbers)
{
    ChannelTable t;
    t.LoadFile(write("002.ini", tableText(",", {"S,1;110,00;118,00;111,25;117,75"})));
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("S,1"));
    EXPECT_EQ(t.Entry(0).FreqIndex, 890);
    // An empty separator means '.'.
    t.LoadFile(write("003.ini", tableText("", {"21;470.00;478.00;471.25;477.75"})));
    EXPECT_EQ(t.Entry(0).FreqIndex, 3770);
    // A missing separator means '.' too; ',' numbers then fail.
    EXPECT_THROW(t.LoadFile(write("004.ini", tableText(QByteArray(), {"21;470,00;478,00;471,25;477,75"}))),
                 ChannelTableError);
}

TEST_F(TableFiles, WideBandsAreUnsigned)
{
    ChannelTable t;
    t.LoadFile(write("000.ini", tableText(".", {"W;600.00;620.00;601.25;606.75"})));
    EXPECT_EQ(t.Entry(0).Bandwidth, 160);
    EXPECT_EQ(t.ChannelAtFreq(4800), 0);
    EXPECT_EQ(t.ChannelAtFreq(4800 + 159), 0);
    EXPECT_EQ(t.ChannelAtFreq(4800 + 160), -1);
}

TEST_F(TableFiles, BadFilesLeaveTheTableAsItWas)
{
    ChannelTable t;
    t.LoadFile(write("000.ini", tableText(".", {"21;470;478;471.25;477.75", "22;478;486;479.25;485.75"})));
    const quint64 rev = t.Revision();

    struct Case {
        const char* what;
        QByteArray text;
        const char* message;
    };
    QByteArrayList many;
    for (int i = 0; i < 114; ++i)
        many << "X;100;108;101.25;107.75";
    const Case cases[] = {
        {"four items", tableText(".", {"21;470;478;471.25;477.75", "22;478;486;479.25"}), "Bad TVIni format!"},
        {"missing line", tableText(".", {"21;470;478;471.25;477.75", "22;478;486;479.25;485.75"}, 3),
         "Bad TVIni format!"},
        {"not a number", tableText(".", {"21;470;478;abc;477.75"}), "'abc' is not a valid floating point value"},
        {"more than 113", tableText(".", many), "more channels"},
        {"negative count", tableText(".", {}, -2), "Bad TVIni format!"},
        {"band over 255 steps", tableText(".", {"21;470;510;471.25;477.75"}), "Bad TVIni format!"},
        {"a line longer than any channel", tableText(".", {"21;470;478;471.25;477.75;" + QByteArray(1024, 'x')}),
         "too long: 0=21;470;478;471.25;477.75;xxx"},
        {"a channel at 2000 MHz", tableText(".", {"21;470;478;471.25;477.75", "99;1998.75;2006.75;2000;2006.5"}),
         "outside 5..900 MHz or is not 1.5..20 MHz wide: 1=99;1998.75"},
    };
    for (const Case& c : cases) {
        try {
            t.LoadFile(write("bad.ini", c.text));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ChannelTableError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
            // Every refusal names the file.
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("The channel table file is damaged:\n") + QDir::toNativeSeparators(dir.filePath("bad.ini"))
                + u'\n'))
                << e.what();
        }
        EXPECT_EQ(t.FChanCount(), 2) << c.what;
        EXPECT_EQ(t.ChannelShortName(1), QStringLiteral("22")) << c.what;
        EXPECT_EQ(t.Revision(), rev) << c.what;
    }
}

// A channel keeps the limits of the TV system's channel dialog: its vision
// carrier from 6.25 MHz to 901.25 MHz less its width, so that its band lies
// within 5 .. 900 MHz, and a width of 1.5 .. 20 MHz. The limits themselves
// pass.
TEST_F(TableFiles, ChannelsOutsideTheMetersRangeAreRefused)
{
    const QByteArray good[] = {
        "lo;5;13;6.25;12.75",            // the lowest band
        "hi;892;900;893.25;899.75",      // the highest
        "n;100;101.5;101.25;101.4",      // the narrowest
        "w;600;620;601.25;606.75",       // the widest
    };
    for (const QByteArray& line : good) {
        ChannelTable t;
        EXPECT_NO_THROW(t.LoadFile(write("good.ini", tableText(".", {line})))) << line.constData();
        EXPECT_EQ(t.FChanCount(), 1) << line.constData();
    }
    const QByteArray bad[] = {
        "lo;4.875;12.875;6.125;12.625",  // an eighth below 6.25 MHz
        "hi;892.125;900.125;893.375;899.875",
        "n;100;101.375;101.25;101.3",    // 1.375 MHz wide
        "w;600;620.125;601.25;606.75",   // 20.125 MHz
        "z;100;100;101.25;101.25",       // no width
        "far;2000;2008;2001.25;2007.75",
        "low;0;8;1.25;7.75",
    };
    for (const QByteArray& line : bad) {
        ChannelTable t;
        try {
            t.LoadFile(write("bad.ini", tableText(".", {line})));
            ADD_FAILURE() << line.constData() << ": no error";
        } catch (const ChannelTableError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("bad.ini"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("outside 5..900 MHz"))) << e.what();
        }
        EXPECT_EQ(t.FChanCount(), 0);
    }
}

// A NUL or another control character in a channel line ends an item as a
// blank does, and the reader goes past it: the line that once held the
// splitter on its NUL while the memory grew reads as the channel E2.
TEST_F(TableFiles, ControlCharactersSeparateItemsAndNeverHoldTheReader)
{
    const QByteArrayList lines = {QByteArray("E2@;47.00;54.00;48.25;53.75").replace('@', '\0'),
                                  QByteArray("E3;54.00@@;61.00;55.25;60.75").replace('@', '\0'),
                                  "E4\x01;61.00;68.00;\x1f""62.25;67.75"};
    ASSERT_EQ(lines[0].count('\0'), 1);
    ChannelTable t;
    testsupport::RunBounded([&] { t.LoadFile(write("000.ini", tableText(".", lines))); });
    ASSERT_EQ(t.FChanCount(), 3);
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("E2"));
    EXPECT_EQ(t.Entry(0).FreqIndex, 386);
    EXPECT_EQ(t.Entry(1).FreqIndex, 442);
    EXPECT_EQ(t.Entry(2).FreqIndex, 498);
    EXPECT_EQ(t.Entry(2).Bandwidth, 56);
}

TEST_F(TableFiles, CountAndNameComeFromTheLoadedFile)
{
    ChannelTable t;
    QByteArrayList sixty, forty;
    for (int i = 0; i < 60; ++i)
        sixty << QByteArray::number(i) + ";100;108;101.25;107.75";
    for (int i = 0; i < 40; ++i)
        forty << QByteArray::number(i) + ";200;208;201.25;207.75";
    t.LoadFile(write("000.ini", tableText(".", sixty, kLineCount, "Sixty")));
    t.LoadFile(write("001.ini", tableText(".", forty, kLineCount, "Forty")));
    EXPECT_EQ(t.FChanCount(), 40);
    EXPECT_EQ(t.SystemName(), QStringLiteral("Forty"));
    EXPECT_EQ(t.ChannelShortName(45), QString());
    EXPECT_EQ(t.ChannelAtFreq(820), -1); // an old entry's band is never found
}

TEST_F(TableFiles, MissingFileGivesAnEmptyTable)
{
    ChannelTable t;
    t.LoadFile(write("000.ini", tableText(".", {"21;470;478;471.25;477.75"})));
    t.LoadFile(dir.path() + QStringLiteral("/777.ini"));
    EXPECT_EQ(t.FChanCount(), 0);
}

TEST_F(TableFiles, TablesAreFoundByTheirNames)
{
    write("000.ini", tableText(".", {}, 0, "Zero"));
    write("002.ini", tableText(".", {}, 0, "Two"));
    write("1234.ini", "[Common]\r\nNum=0\r\n");
    write("0005.ini", tableText(".", {}, 0, "Five with a wrong name"));
    write("abc.ini", tableText(".", {}, 0, "Not a table"));
    write("007.txt", tableText(".", {}, 0, "Not a table"));
    const auto list = ListTvSystemTables(dir.path());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, 0);
    EXPECT_EQ(list[0].name, QStringLiteral("Zero"));
    EXPECT_EQ(list[1].number, 2);
    EXPECT_EQ(list[2].number, 1234);
    EXPECT_EQ(list[2].name, QStringLiteral("No name"));
    EXPECT_EQ(TvSystemFileName(QStringLiteral("/x"), 5), QStringLiteral("/x/005.ini"));
    EXPECT_EQ(TvSystemFileName(QStringLiteral("/x"), 1234), QStringLiteral("/x/1234.ini"));
}

// A table file rewritten in place, with as many bytes and within the file
// system's time stamp resolution, is read anew: the table and its name in the
// folder's list follow the file, never what an earlier read made of it.
TEST_F(TableFiles, ARewrittenFileIsReadAgain)
{
    const QString path = write("003.ini", tableText(".", {"21;470;478;471.25;477.75"}, kLineCount, "Aaaa"));
    ChannelTable t;
    t.LoadFile(path);
    ASSERT_EQ(ListTvSystemTables(dir.path()).at(0).name, QStringLiteral("Aaaa"));
    const QByteArray changed = tableText(".", {"22;478;486;479.25;485.75"}, kLineCount, "Bbbb");
    ASSERT_EQ(changed.size(), QFileInfo(path).size());
    write("003.ini", changed);
    t.LoadFile(path);
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("22"));
    EXPECT_EQ(t.SystemName(), QStringLiteral("Bbbb"));
    EXPECT_EQ(ListTvSystemTables(dir.path()).at(0).name, QStringLiteral("Bbbb"));
    // A file broken after a good read fails as broken.
    write("003.ini", tableText(".", {"22;478;486"}));
    EXPECT_THROW(t.LoadFile(path), ChannelTableError);
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("22"));
    // And a name removed is "No name" again.
    write("003.ini", "[Common]\r\nNum=0\r\n");
    EXPECT_EQ(ListTvSystemTables(dir.path()).at(0).name, QStringLiteral("No name"));
}

class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<TFreqAndChann> e(3);
        e[0].FreqIndex = 3770; // band 3760 .. 3823
        e[0].Bandwidth = 64;
        e[0].Name = QStringLiteral("21");
        e[1].FreqIndex = 3834; // band 3824 .. 3887
        e[1].Bandwidth = 64;
        e[1].Name = QStringLiteral("22");
        e[2].FreqIndex = 3840; // overlaps 22
        e[2].Bandwidth = 64;
        t.SetEntries(e, {});
    }
    ChannelTable t;
};

TEST_F(Lookups, BandRule)
{
    EXPECT_EQ(t.ChannelAtFreq(3760), 0);  // carrier - 10 belongs to the channel
    EXPECT_EQ(t.ChannelAtFreq(3823), 0);
    EXPECT_EQ(t.ChannelAtFreq(3824), 1);  // the shared edge belongs to the upper one
    EXPECT_EQ(t.ChannelAtFreq(3850), 1);  // overlap: the earlier entry wins
    EXPECT_EQ(t.ChannelAtFreq(3759), -1);
    EXPECT_EQ(t.ChannelAtFreq(3890), 2);
    EXPECT_EQ(t.ChannelByFrequency(3834), 1);
    EXPECT_EQ(t.ChannelByFrequency(3835), -1);
}

TEST_F(Lookups, Names)
{
    EXPECT_EQ(t.ChannelShortName(-1), QString());
    EXPECT_EQ(t.ChannelShortName(2), QString()); // empty name
    EXPECT_EQ(t.ChannelShortName(3), QString());
    EXPECT_EQ(t.DisplayNames(), (QStringList{"Channel 21", "Channel 22", "Channel "}));
}

TEST(ChannelTableEmpty, EveryLookupFails)
{
    ChannelTable t;
    EXPECT_EQ(t.ChannelAtFreq(3770), -1);
    EXPECT_EQ(t.ChannelByFrequency(3770), -1);
    EXPECT_EQ(t.ChannelShortName(-1), QString());
}

TEST(ChannelTableDevice, BuildsFromTheInstrumentsTvSystem)
{
    TTvSysInfo sys;
    sys.AudioShift = 52;
    sys.setNameText(QStringLiteral("  OIRT  "));
    TSysChannel a;
    a.Freq = 3770;
    a.Band = 64;
    a.setNameText(QStringLiteral(" 21"));
    TSysChannel b = a;
    b.Freq = 4890;
    b.Band = 200;
    b.setNameText(QStringLiteral("S123"));
    sys.Channels = {a, b};
    ChannelTable t;
    t.LoadTvSystem(sys);
    ASSERT_EQ(t.FChanCount(), 2);
    EXPECT_EQ(t.SystemName(), QStringLiteral("OIRT"));
    EXPECT_EQ(t.ChannelShortName(0), QStringLiteral("21"));
    EXPECT_EQ(t.ChannelShortName(1), QStringLiteral("S123"));
    EXPECT_EQ(t.Entry(1).Bandwidth, 200);
    EXPECT_EQ(t.Entry(0).AudioOffset, 52);
    EXPECT_EQ(t.ChannelAtFreq(4890 + 150), 1);

    TTvSysInfo big;
    big.Channels.resize(114, a);
    EXPECT_THROW(t.LoadTvSystem(big), ChannelTableError);
    EXPECT_EQ(t.FChanCount(), 2);
}

// The channel display's side of the table: the hidden chooser list, the
// TV-system name and the table number.
class ChannelDisplay : public TableFiles {
protected:
    void SetUp() override
    {
        write("000.ini", tableText(".", {"21;470;478;471.25;477.75", "22;478;486;479.25;485.75"}, kLineCount, "Zero"));
        write("001.ini", tableText(".", {"5;92;100;93.25;99.75"}, kLineCount, "One"));
        write("002.ini", tableText(".", {"5;92;100"}, kLineCount, "Broken"));
    }
};

TEST_F(ChannelDisplay, LoadsTableZeroAndFollowsEveryLoad)
{
    TTvSysInfo sys;
    sys.setNameText(QStringLiteral("Device"));
    DisplayDeviceLink link;
    link.tvSystem = [&sys] { return sys; };
    TChanalsDisplay d(nullptr, link, dir.path());
    QString panel;
    d.Panel1 = [&panel](const QString& s) { panel = s; };
    int applied = 0;
    d.FOnApplyTVSystem = [&applied](TChanalsDisplay*) { ++applied; };
    EXPECT_EQ(d.FTVSystemNo, 0);
    EXPECT_EQ(d.ChanCombo->count(), 2);
    EXPECT_EQ(d.ChanCombo->itemText(1), QStringLiteral("Channel 22"));
    EXPECT_FALSE(d.ChanCombo->isVisible());
    EXPECT_EQ(TChanalsDisplay::ChannelAtFreq(3830), 1);

    d.LoadTVSystem(1);
    EXPECT_EQ(panel, QStringLiteral("One"));
    EXPECT_EQ(d.FTVSystemNo, 1);
    EXPECT_EQ(d.ChanCombo->count(), 1);
    EXPECT_EQ(applied, 0);

    EXPECT_THROW(d.LoadTVSystem(2), ChannelTableError);
    EXPECT_EQ(d.FTVSystemNo, 1);
    EXPECT_EQ(d.ChanCombo->count(), 1);
    EXPECT_EQ(d.FChanCount(), 1);

    // From the instrument: an empty TV system still fires the handler.
    d.LoadTVSystem(-1);
    EXPECT_EQ(d.FTVSystemNo, -1);
    EXPECT_EQ(d.FChanCount(), 0);
    EXPECT_EQ(d.ChanCombo->count(), 0);
    EXPECT_EQ(panel, QStringLiteral("Device"));
    EXPECT_EQ(applied, 1);
}

// A damaged table 0 leaves the display built, with no channels and the
// message that names the file; a good table 0 leaves no message.
TEST_F(ChannelDisplay, DamagedTableZeroLeavesTheDisplayWithoutChannels)
{
    const QByteArray damaged[] = {
        tableText(".", {"21;470;478"}),
        tableText(".", {"21;470;478;471.25;477.75", "22;1998.75;2006.75;2000;2006.5"}),
        tableText(".", {QByteArray(5000, ';')}),
    };
    for (const QByteArray& text : damaged) {
        write("000.ini", text);
        std::unique_ptr<TChanalsDisplay> d;
        ASSERT_NO_THROW(d = std::make_unique<TChanalsDisplay>(nullptr, DisplayDeviceLink{}, dir.path()));
        EXPECT_EQ(d->FChanCount(), 0);
        EXPECT_EQ(FreqAndChannTable().FChanCount(), 0);
        EXPECT_EQ(d->ChanCombo->count(), 0);
        EXPECT_EQ(d->FTVSystemNo, 0);
        EXPECT_TRUE(d->DamagedTableMessage().contains(QDir::toNativeSeparators(dir.filePath("000.ini"))))
            << d->DamagedTableMessage().toStdString();
        EXPECT_EQ(TChanalsDisplay::ChannelAtFreq(3770), -1);
    }
    write("000.ini", tableText(".", {"21;470;478;471.25;477.75"}));
    TChanalsDisplay d(nullptr, {}, dir.path());
    EXPECT_EQ(d.FChanCount(), 1);
    EXPECT_TRUE(d.DamagedTableMessage().isEmpty());
}

// Every shipped channel table loads and keeps the rules the painters and the
// look-ups rely on.
TEST(ShippedTables, FollowTheRules)
{
    const QString folder = testsupport::sourceDir() + QStringLiteral("/data/TvSystems");
    const auto list = ListTvSystemTables(folder);
    ASSERT_GE(list.size(), 4u) << folder.toStdString();
    const QStringList names = {"D/K", "B/G", "M/N AIR", "M/N CATV"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[static_cast<std::size_t>(i)].number, i);
        EXPECT_EQ(list[static_cast<std::size_t>(i)].name, names[i]);
    }
    static const QRegularExpression blank(QStringLiteral("\\s"));
    for (const TvSystemTableInfo& info : list) {
        SCOPED_TRACE(info.name.toStdString());
        ChannelTable t;
        ASSERT_NO_THROW(t.LoadFile(TvSystemFileName(folder, info.number)));
        ASSERT_GT(t.FChanCount(), 0);
        EXPECT_LE(t.FChanCount(), ChannelTable::kCapacity);
        for (int c = 0; c < t.FChanCount(); ++c) {
            const TFreqAndChann& e = t.Entry(c);
            SCOPED_TRACE(e.Name.toStdString());
            EXPECT_GT(e.Bandwidth, 0);
            EXPECT_GT(e.AudioOffset, 10);
            EXPECT_LT(e.AudioOffset, e.Bandwidth);
            EXPECT_FALSE(e.Name.isEmpty());
            EXPECT_LE(e.Name.size(), 4);
            EXPECT_FALSE(e.Name.contains(blank));
            if (c > 0) {
                EXPECT_GT(e.FreqIndex, t.Entry(c - 1).FreqIndex);
            }
            EXPECT_EQ(t.ChannelAtFreq(e.FreqIndex), c);
            // Within the limits every channel table and TV system file keeps.
            EXPECT_TRUE(SysChannelLimits::Holds(e.FreqIndex, e.Bandwidth)) << e.FreqIndex << " " << int(e.Bandwidth);
        }
    }
}

// The lines of each shipped table as written: every band's own lower and
// upper edge, its vision carrier 1.25 MHz above the lower edge, its sound
// carrier at the offset of its TV system, a width the system has, inside the
// instrument's band and not starting inside the band before it.
TEST(ShippedTables, BandEdgesAndSoundCarriersOfEachSystem)
{
    const QString folder = testsupport::sourceDir() + QStringLiteral("/data/TvSystems");
    struct System {
        int number;
        double sound;                // MHz above the vision carrier
        std::vector<double> widths;  // MHz
    };
    const System systems[] = {{0, 6.5, {8}}, {1, 5.5, {7, 8}}, {2, 4.5, {6}}, {3, 4.5, {6}}};
    for (const System& sys : systems) {
        SCOPED_TRACE(sys.number);
        const MemIniFile ini(TvSystemFileName(folder, sys.number), MemIniFile::Encoding::Ansi,
                             MemIniFile::Flavour::PrivateProfile);
        ASSERT_TRUE(ini.lastError().isEmpty());
        const int num = ini.readInteger(QStringLiteral("Common"), QStringLiteral("Num"), 0);
        ASSERT_GT(num, 0);
        // Hundredths of a MHz: the files hold two decimals.
        auto hundredths = [](const QString& t) { return static_cast<int>(std::lround(t.toDouble() * 100)); };
        int previousHigh = 0;
        for (int i = 0; i < num; ++i) {
            const QString line = ini.readString(QStringLiteral("Channels"), QString::number(i), QString());
            SCOPED_TRACE(line.toStdString());
            const QStringList items = line.split(u';');
            ASSERT_GE(items.size(), 5);
            const int low = hundredths(items[1]), high = hundredths(items[2]);
            const int vision = hundredths(items[3]), sound = hundredths(items[4]);
            EXPECT_EQ(vision - low, 125);
            EXPECT_EQ(sound - vision, static_cast<int>(std::lround(sys.sound * 100)));
            EXPECT_TRUE(std::any_of(sys.widths.begin(), sys.widths.end(),
                                    [&](double w) { return high - low == static_cast<int>(std::lround(w * 100)); }))
                << high - low;
            EXPECT_GE(low, 500);
            EXPECT_LE(high, 90000);
            EXPECT_LT(sound, high);
            EXPECT_GE(low, previousHigh);
            previousHigh = high;
        }
    }
}

} // namespace
