/*
 * Checks how the settings store TOptionsData and two small display structs load from and save to
 * one ini file. A test usually writes an ini text, builds a store with make(), which loads the
 * file during construction, and then compares fields, the offered port list, or the file as
 * fileOnDisk() reads it back. A second make() plays the part of a program restart, because it
 * shares nothing with the first object except the file. Loading itself can write, since a colour
 * style with missing keys is completed on disk, so several tests look at the file before any save
 * has been asked for.
 */
#include "shell/OptionsFile.h"

#include "common/TestSupport.h"
#include "shell/Painting.h"
#include "shell/ShellTestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <map>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using shelltest::WorkFolderTest;

namespace {

// The order matters: the first entry is the default port when none is configured, and the index
// tests count positions in this list.
QStringList twoPorts() { return {"ttyUSB0", "ttyS1"}; }

class OptionsFileTest : public WorkFolderTest {
protected:
    // IniFileName is read at the moment of the call, so a test must write or redirect the file
    // before calling this. A replaced port source has to be passed in here, because loading
    // already needs it to choose a default port.
    std::unique_ptr<TOptionsData> make(std::function<QStringList()> ports = twoPorts)
    {
        return std::make_unique<TOptionsData>(IniFileName, std::move(ports));
    }
};

TEST_F(OptionsFileTest, FirstStartGivesEveryDefaultAndWritesTheStandardStyle)
{
    auto o = make();
    EXPECT_EQ(o->FPortName, "ttyUSB0"); // nothing configured: the first listed port
    EXPECT_EQ(o->FSelectedPort, "ttyUSB0");
    EXPECT_FALSE(o->FDebug);
    EXPECT_EQ(o->FTempTestAtt, 0);
    EXPECT_EQ(o->FTempTestFreqkHz, 100000);
    EXPECT_EQ(o->GetScanMode(), 0);
    EXPECT_EQ(o->FColorStyle, 0);
    EXPECT_EQ(o->StyleNames, (QStringList{"Standart", "User"}));
    for (const QString* dir : {&o->FLastCalibrDir, &o->FLastFileDir, &o->FLastNBDir, &o->FLabelsFileDir,
                               &o->FSavePlanDir})
        EXPECT_EQ(*dir, WorkFolder + "Save/");
    for (const QString& s : o->FReportStrings)
        EXPECT_TRUE(s.isEmpty());
    // Compared with ColorTable itself, so a new colour row needs no change here; the two literal
    // texts further down pin the stored format.
    for (int i = 0; i < ColorCount; ++i) {
        EXPECT_EQ(o->FColors[size_t(i)].Color, ColorTable[size_t(i)].builtIn) << i;
        EXPECT_EQ(o->FColors[size_t(i)].Name, ColorTable[size_t(i)].name);
    }

    // The style load at construction already put ColorStyles.0 on disk, as
    // UTF-8 with a BOM; the port is not written by loading.
    const QByteArray bytes = testsupport::readFile(IniFileName);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const MemIniFile disk = fileOnDisk();
    EXPECT_EQ(disk.keys("ColorStyles.0").size(), ColorCount);
    // Colours are stored as $00 followed by blue, green and red in hex, so $00D6D7CE is blue D6,
    // green D7, red CE. A colour with a standard name is stored by that name, as clBlack below.
    EXPECT_EQ(disk.readString("ColorStyles.0", "GraphBgndColor", ""), "$00D6D7CE");
    EXPECT_EQ(disk.readString("ColorStyles.0", "GraphScaleLineColor", ""), "clBlack");
    EXPECT_FALSE(disk.valueExists("Settings", "PortName"));
}

TEST_F(OptionsFileTest, EverySettingRoundTripsThroughTheFile)
{
    {
        // The inner block destroys the first store before the second is built, so the values
        // compared afterwards can only have come from the file.
        auto o = make();
        // FSelectedPort is the choice still pending and FPortName the confirmed one; they are set
        // alike here, as after a confirmed choice.
        o->FSelectedPort = "ttyS1";
        o->FPortName = "ttyS1";
        // This and the frequency below lie inside the ranges applied on loading (0 to 2 and 5000
        // to 900000), so clamping cannot alter them on the way back.
        o->FTempTestAtt = 2;
        o->FTempTestFreqkHz = 152250;
        o->FLastCalibrDir = "/data/calibr/";
        o->FLastFileDir = "/data/files/";
        o->FLastNBDir = "/data/логгер/";
        o->FLabelsFileDir = "/data/labels/";
        o->FSavePlanDir = "/data/plans/";
        o->ScanModeIndex = 2;
        // StyleIndex only records the selection; StylesComboClick makes it the style in use. It
        // comes before the colour change so that the new colour belongs to style 1.
        o->StyleIndex = 1;
        o->StylesComboClick();
        o->FColors[3].Color = 0x123456;
        o->FReportStrings[10] = "Отчёт о проверке";
        ASSERT_TRUE(o->SaveOptions());
        ASSERT_TRUE(o->SaveReportStrings());
    }
    auto o = make();
    EXPECT_EQ(o->FPortName, "ttyS1");
    EXPECT_EQ(o->FTempTestAtt, 2);
    EXPECT_EQ(o->FTempTestFreqkHz, 152250);
    EXPECT_EQ(o->FLastCalibrDir, "/data/calibr/");
    EXPECT_EQ(o->FLastFileDir, "/data/files/");
    EXPECT_EQ(o->FLastNBDir, "/data/логгер/");
    EXPECT_EQ(o->FLabelsFileDir, "/data/labels/");
    EXPECT_EQ(o->FSavePlanDir, "/data/plans/");
    EXPECT_EQ(o->GetScanMode(), 2);
    EXPECT_EQ(o->FColorStyle, 1);
    EXPECT_EQ(o->FColors[3].Color, 0x123456u);
    EXPECT_EQ(o->FReportStrings[10], "Отчёт о проверке");
    const MemIniFile disk = fileOnDisk();
    // FColors[3] is stored under GraphLineColor3. No SaveStyle call was made, so the ordinary save
    // has to carry the colours of the style in use as well.
    EXPECT_EQ(disk.readString("ColorStyles.1", "GraphLineColor3", ""), "$00123456");
    EXPECT_EQ(disk.readString("ReportStrings.ru", "10", ""), "Отчёт о проверке");
    EXPECT_FALSE(disk.valueExists("Settings", "Debug")); // never written
}

TEST_F(OptionsFileTest, WindowAndChannelDisplayKeysReadDefaultsAndRoundTrip)
{
    MemIniFile ini;
    MainWindowSettings w;
    // A value set beforehand shows that read() replaces a field with its default when the key is
    // missing, instead of leaving the old value: 1 becomes 900.
    w.Width = 1;
    w.read(ini);
    EXPECT_EQ(w.Attenuation, 0);
    EXPECT_EQ(w.Unit, 0);
    EXPECT_EQ(w.Width, 900);
    EXPECT_EQ(w.Height, 550);
    EXPECT_EQ(w.Spliter, 200);
    EXPECT_EQ(w.Top, 160);
    EXPECT_EQ(w.Left, 210);
    ChannelDisplaySettings c;
    c.read(ini);
    EXPECT_EQ(c.FminIndex, 40);
    EXPECT_EQ(c.FmaxIndex, 7200);
    EXPECT_EQ(c.Umin, 0);
    EXPECT_EQ(c.Umax, 1200);
    EXPECT_EQ(c.HSize, 100);

    // The values follow the member order Attenuation, Unit, Width, Height, Spliter, Top, Left,
    // with Top before Left. Each differs from its default, so a key that write() left out would
    // show up as the default after reading.
    w = {40, 2, 1000, 700, 250, 10, 20};
    c = {100, 2000, 100, 900, 150};
    w.write(ini);
    c.write(ini);
    MainWindowSettings w2;
    ChannelDisplaySettings c2;
    w2.read(ini);
    c2.read(ini);
    EXPECT_EQ(w2.Attenuation, 40);
    EXPECT_EQ(w2.Unit, 2);
    EXPECT_EQ(w2.Width, 1000);
    EXPECT_EQ(w2.Height, 700);
    EXPECT_EQ(w2.Spliter, 250);
    EXPECT_EQ(w2.Top, 10);
    EXPECT_EQ(w2.Left, 20);
    EXPECT_EQ(c2.FminIndex, 100);
    EXPECT_EQ(c2.FmaxIndex, 2000);
    EXPECT_EQ(c2.Umin, 100);
    EXPECT_EQ(c2.Umax, 900);
    EXPECT_EQ(c2.HSize, 150);
}

TEST_F(OptionsFileTest, OutOfRangeValuesFromTheFileFallBack)
{
    // These fields are choices, so a bad value falls back to 0 and not to the nearest valid one.
    // ScanMode 3 gives 0 although 2 is valid, attenuation 30 gives 0 while 20 and 40 are kept, and
    // ColorStyle 5 gives 0 because only two styles exist here.
    struct Case {
        const char* text;
        int scanMode, colorStyle, attenuation, unit;
    } cases[] = {
        {"[ScanSettings]\r\nScanMode=3\r\nAttenuation=30\r\nUnit=7\r\n[Settings]\r\nColorStyle=5\r\n", 0, 0, 0, 0},
        {"[ScanSettings]\r\nScanMode=-1\r\nAttenuation=20\r\nUnit=-1\r\n[Settings]\r\nColorStyle=-2\r\n", 0, 0, 20, 0},
        {"[ScanSettings]\r\nScanMode=1\r\nAttenuation=40\r\nUnit=1\r\n[Settings]\r\nColorStyle=1\r\n", 1, 1, 40, 1},
    };
    for (const Case& c : cases) {
        writeIni(QString::fromUtf8(c.text));
        auto o = make();
        MainWindowSettings w;
        // The window settings are read from the ini object the store holds, so both see the same
        // loaded text.
        w.read(*o->FIni);
        EXPECT_EQ(o->GetScanMode(), c.scanMode) << c.text;
        EXPECT_EQ(o->FColorStyle, c.colorStyle) << c.text;
        EXPECT_EQ(w.Attenuation, c.attenuation) << c.text;
        EXPECT_EQ(w.Unit, c.unit) << c.text;
    }
}

TEST_F(OptionsFileTest, NumbersOfTheFileAreClampedToTheirRanges)
{
    // Unlike the choices above, these are quantities and go to the nearest bound. A Width of 0
    // becomes 1, a Left of -2147483648 becomes -32768, and a TempTestFreqkHz of 0 becomes 5000.
    // Negative positions within range, such as a Top of -4, are kept.
    struct Case {
        const char* key;
        const char* value;
        int expected;
    } cases[] = {
        {"Spliter", "2147483647", 32767},   {"Spliter", "-5", 0},
        {"Width", "2147483647", 32767},     {"Width", "0", 1},
        {"Height", "-2147483648", 1},       {"Height", "700", 700},
        {"Left", "2147483647", 32767},      {"Left", "-2147483648", -32768},
        {"Top", "-40000", -32768},          {"Top", "-4", -4},
        {"TempTestAtt", "7", 2},            {"TempTestAtt", "-1", 0},
        {"TempTestFreqkHz", "0", 5000},     {"TempTestFreqkHz", "2147483647", 900000},
        {"TempTestFreqkHz", "152000", 152000},
    };
    for (const Case& c : cases) {
        writeIni(QString("[Settings]\r\n%1=%2\r\n").arg(c.key, c.value));
        auto o = make();
        MainWindowSettings w;
        w.read(*o->FIni);
        // Maps the key of a case to the field it ends up in. at() throws for an unknown key, so a
        // case with a new key also needs an entry here.
        const std::map<QString, int> read{{"Spliter", w.Spliter}, {"Width", w.Width},
                                          {"Height", w.Height},   {"Left", w.Left},
                                          {"Top", w.Top},         {"TempTestAtt", o->FTempTestAtt},
                                          {"TempTestFreqkHz", o->FTempTestFreqkHz}};
        EXPECT_EQ(read.at(c.key), c.expected) << c.key << '=' << c.value;
    }
}

TEST_F(OptionsFileTest, AUtf8FileWithoutBomKeepsItsPathsWhenTheSettingsAreSaved)
{
    // Written as raw UTF-8 bytes without a mark at the start, so the reader has to recognise the
    // encoding from the content. Taken for Windows-1251, each Cyrillic letter would turn into two
    // wrong characters, and the save below would make that permanent.
    ASSERT_TRUE(testsupport::writeFile(IniFileName, QString("[Dirs]\r\nLastFileDir=/home/u/Измерения/\r\n").toUtf8()));
    auto o = make();
    EXPECT_EQ(o->FLastFileDir, "/home/u/Измерения/");
    ASSERT_TRUE(o->SaveOptions());
    EXPECT_EQ(make()->FLastFileDir, "/home/u/Измерения/");
}

TEST_F(OptionsFileTest, AnUnpluggedPortStaysConfigured)
{
    writeIni("[Settings]\r\nPortName=ttyUSB9\r\n");
    auto o = make();
    // The configured name wins over the default of the first listed port even though it is not
    // listed, and it is offered in front of the listed ones.
    EXPECT_EQ(o->FPortName, "ttyUSB9");
    EXPECT_TRUE(o->PortUnavailable());
    EXPECT_EQ(o->ShownPorts(), (QStringList{"ttyUSB9", "ttyUSB0", "ttyS1"}));
    EXPECT_EQ(o->ShownPortIndex(), 0);
    EXPECT_EQ(fileOnDisk().readString("Settings", "PortName", ""), "ttyUSB9");
    // Saving other settings keeps it too.
    ASSERT_TRUE(o->SaveOptions());
    EXPECT_EQ(fileOnDisk().readString("Settings", "PortName", ""), "ttyUSB9");
    // Choosing a listed port changes it only when confirmed.
    o->PortNameComboClick(2);
    // The index counts in the shown list, not in the listed ports: 0 is ttyUSB9, 1 is ttyUSB0 and
    // 2 is ttyS1.
    EXPECT_EQ(o->FSelectedPort, "ttyS1");
    EXPECT_EQ(o->FPortName, "ttyUSB9");
}

TEST_F(OptionsFileTest, AConfiguredPortIsAvailableWhenItIsAListedDeviceOrOpens)
{
    // A configured name that is the same device as a listed port takes that port's place, so the
    // first list has two entries and not three. A name that is not listed goes in front and counts
    // as available only if it opens. A name listed as it stands changes nothing.
    struct Case {
        const char* configured;
        const char* aliasOf; // the listed port it is the same device as, "" none
        bool opens;
        QStringList shown;
        bool unavailable;
    } cases[] = {
        {"/dev/serial/by-id/usb-Meter-if00", "ttyUSB0", false, {"/dev/serial/by-id/usb-Meter-if00", "ttyS1"}, false},
        {"/dev/pts/7", "", true, {"/dev/pts/7", "ttyUSB0", "ttyS1"}, false},
        {"/dev/rfcomm0", "", true, {"/dev/rfcomm0", "ttyUSB0", "ttyS1"}, false},
        {"ttyUSB9", "", false, {"ttyUSB9", "ttyUSB0", "ttyS1"}, true},
        {"ttyS1", "", false, {"ttyUSB0", "ttyS1"}, false},
    };
    for (const Case& c : cases) {
        writeIni(QString("[Settings]\r\nPortName=%1\r\n").arg(c.configured));
        auto o = make();
        int probes = 0;
        o->SameDevice = [&](const QString& a, const QString& b) {
            ++probes;
            // The configured name is expected as the first argument and the listed one as the
            // second. With an empty aliasOf no listed port matches.
            return a == c.configured && b == c.aliasOf;
        };
        o->PortOpens = [&](const QString& p) {
            ++probes;
            return c.opens && p == c.configured;
        };
        // The two callbacks are replaced only after construction, so the list has to be filled
        // again for them to decide the result.
        o->FillPortList();
        EXPECT_EQ(o->ShownPorts(), c.shown) << c.configured;
        EXPECT_EQ(o->PortUnavailable(), c.unavailable) << c.configured;
        EXPECT_EQ(o->PortShownAvailable(c.configured), !c.unavailable) << c.configured;
        EXPECT_EQ(o->ShownPorts().at(o->ShownPortIndex()), c.configured) << c.configured;
        // The device is probed once per list, not at every look.
        const int afterFirst = probes;
        o->ShownPorts();
        o->PortUnavailable();
        EXPECT_EQ(probes, afterFirst) << c.configured;
        // Loading never rewrites the configured name.
        EXPECT_EQ(fileOnDisk().readString("Settings", "PortName", ""), c.configured);
    }
}

TEST_F(OptionsFileTest, APseudoTerminalThatIsConfiguredIsOfferedAsAvailable)
{
    // A real terminal pair is used and no callback is replaced, so the store's own device checks
    // run. The master stays open through the loop because the slave can only be opened while it
    // exists, and grantpt and unlockpt must come before that.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a static buffer that a later call may overwrite, so the name is copied at
    // once.
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    const QString alias = tmp.filePath("by-id-meter");
    ASSERT_TRUE(QFile::link(slave, alias));
    for (const QString& configured : {slave, alias}) {
        writeIni("[Settings]\r\nPortName=" + configured + "\r\n");
        // Not listed at all, then listed under the other name.
        auto o = make([] { return QStringList{"ttyUSB0"}; });
        EXPECT_FALSE(o->PortUnavailable()) << configured.toStdString();
        // The port is now listed under its other name, once as the link and once as its target.
        // The configured spelling replaces the listed one in its own position, so the device does
        // not appear twice.
        auto listed = make([&] { return QStringList{"ttyUSB0", configured == slave ? alias : slave}; });
        EXPECT_FALSE(listed->PortUnavailable()) << configured.toStdString();
        EXPECT_EQ(listed->ShownPorts(), (QStringList{"ttyUSB0", configured})) << configured.toStdString();
    }
    ::close(master);
}

TEST_F(OptionsFileTest, AFailedWriteIsReportedOncePerPassWhereverItHappens)
{
    // The settings file cannot be made: its folder is a file.
    ASSERT_TRUE(testsupport::writeFile(WorkFolder + "blocker", "x"));
    // A path below a regular file cannot be created by any user, root included, so the failure
    // does not depend on file permissions.
    IniFileName = WorkFolder + "blocker/Tarvel.ini";
    QStringList reported;
    // The callback is static and therefore shared by all stores. The old one is put back at the
    // end because the replacement refers to the local list of this test.
    const auto saved = TOptionsData::ReportWriteFailure;
    TOptionsData::ReportWriteFailure = [&](const QString& text) { reported << text; };
    // A second failure in the same pass of the event loop is not reported again. Running the loop
    // between the steps ends that pass, so the next failure counts as new.
    auto nextPass = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    auto o = make(); // the first start writes the standard style
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(o->SaveOptions()); // the same pass: told once
    EXPECT_EQ(reported.size(), 1);
    // Each step is a separate way of writing the file. The style choice gives back no result to
    // check, so its step returns false itself, and for that row the number of reports is the real
    // test.
    struct Step {
        const char* what;
        std::function<bool()> write;
    } steps[] = {
        {"options", [&] { return o->SaveOptions(); }},
        {"style", [&] { return o->SaveStyle(); }},
        {"report headings", [&] { return o->SaveReportStrings(); }},
        {"style choice", [&] { o->StyleIndex = 1; o->StylesComboClick(); return false; }},
    };
    for (const Step& s : steps) {
        nextPass();
        const qsizetype before = reported.size();
        EXPECT_FALSE(s.write()) << s.what;
        ASSERT_EQ(reported.size(), before + 1) << s.what;
        EXPECT_TRUE(reported.last().startsWith(TranslateText("Cannot save the settings:"))) << s.what;
        EXPECT_TRUE(reported.last().contains(IniFileName)) << s.what;
    }
    TOptionsData::ReportWriteFailure = saved;
}

TEST_F(OptionsFileTest, AnEmptyPortListNeverWritesAnEmptyPortName)
{
    writeIni("[Settings]\r\nPortName=ttyUSB0\r\n");
    auto o = make([] { return QStringList{}; });
    EXPECT_EQ(o->FPortName, "ttyUSB0");
    // An empty name is forced into the field to show that saving leaves the stored name alone
    // instead of blanking it.
    o->FPortName.clear();
    ASSERT_TRUE(o->SaveOptions());
    EXPECT_EQ(fileOnDisk().readString("Settings", "PortName", ""), "ttyUSB0");
}

TEST_F(OptionsFileTest, NamedStylesTakeTheirColoursAndCompleteTheirSections)
{
    // The keys of ColorStyles.ru name the extra styles, which are numbered after the two built-in
    // ones: Night is 2 and Print is 3. Their colours stand in the sections with those numbers.
    writeIni("[Settings]\r\nColorStyle=2\r\n"
             "[ColorStyles.ru]\r\nNight=\r\nPrint=\r\n"
             "[ColorStyles.2]\r\nGraphBgndColor=clNavy\r\nGraphLineColor1=$0000FF00\r\n"
             "[ColorStyles.3]\r\nGraphLineColor1=clRed\r\nGraphGridColor=clNoSuchColour\r\n");
    auto o = make();
    EXPECT_EQ(o->StyleNames, (QStringList{"Standart", "User", "Night", "Print"}));
    EXPECT_EQ(o->FColorStyle, 2);
    // clNavy has blue 80 in the top byte, hence 0x800000.
    EXPECT_EQ(o->FColors[0].Color, 0x800000u);
    EXPECT_EQ(o->FColors[1].Color, 0x00FF00u);
    EXPECT_EQ(o->FColors[2].Color, ColorTable[2].builtIn); // missing: kept
    // The section had two keys in the file; loading the style added the missing ones.
    EXPECT_EQ(fileOnDisk().keys("ColorStyles.2").size(), ColorCount);

    // Style 3 lacks most keys: they keep the colours of style 2; an
    // unreadable colour text keeps the colour in use as well.
    int applied = 0;
    o->ApplyColorStyle = [&] { ++applied; };
    o->StyleIndex = 3;
    o->StylesComboClick();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(o->FColors[0].Color, 0x800000u);
    // clRed comes from style 3 itself. Row 0 above is still the navy of style 2, and row 4 below
    // had a text that cannot be read.
    EXPECT_EQ(o->FColors[1].Color, 0x0000FFu);
    EXPECT_EQ(o->FColors[4].Color, ColorTable[4].builtIn);
    const MemIniFile disk = fileOnDisk();
    // The colours carried over are also written into section 3, so from now on it is complete and
    // no longer depends on the style used before it. The unreadable grid colour is overwritten in
    // the same way.
    EXPECT_EQ(disk.readString("ColorStyles.3", "GraphBgndColor", ""), "clNavy");
    EXPECT_EQ(disk.readString("ColorStyles.3", "GraphGridColor", ""), ColorText::toText(ColorTable[4].builtIn));
    // The chosen style becomes the setting only with SaveOptions.
    EXPECT_EQ(disk.readInteger("Settings", "ColorStyle", -1), 2);
}

TEST_F(OptionsFileTest, BackgroundPicksAreLightenedByTheirSource)
{
    // Lightness runs from 0 to 240, so a grey of 85 has 85 * 240 / 255 = 80. For the dialog, 95
    // gives only 89.4 and 96 gives 90.4, which makes 0x60 the first grey to reach 90.
    struct Case {
        TColor picked;
        ColorPickSource source;
        TColor expected;
    } cases[] = {
        {0x000000, ColorPickSource::ColorBox, 0x555555},    // first grey with lightness 80
        {0x000000, ColorPickSource::ColorDialog, 0x606060}, // lightness 90
        {0xC0C0C0, ColorPickSource::ColorBox, 0xC0C0C0},    // light enough already
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightenBackgroundColor(c.picked, c.source), c.expected) << std::hex << c.picked;

    // A dark colour keeps its hue and reaches the bound of its source.
    for (auto [source, bound] : {std::pair{ColorPickSource::ColorBox, 50}, std::pair{ColorPickSource::ColorDialog, 90}}) {
        // Dark blue with a lightness of about 30, below both bounds, so it must be lightened in
        // both rounds.
        const TColor navy = 0x400000;
        int h0 = 0, l0 = 0, s0 = 0, h = 0, l = 0, s = 0;
        RGBToHLS(navy, h0, l0, s0);
        RGBToHLS(LightenBackgroundColor(navy, source), h, l, s);
        // One unit of slack here and two for the hue below, because converting to whole RGB values
        // and back loses a little.
        EXPECT_GE(l, bound - 1);
        EXPECT_GT(l, l0);
        EXPECT_NEAR(h, h0, 2);
    }
}

TEST_F(OptionsFileTest, PickedColoursApplyAtOnceButReachTheFileOnlyWithSaveStyle)
{
    auto o = make();
    int applied = 0;
    o->ApplyColorStyle = [&] { ++applied; };
    // PickColor returns the colour actually taken, which for the background may be lighter than
    // the one passed in.
    EXPECT_EQ(o->PickColor(0, 0x000000, ColorPickSource::ColorBox), 0x555555u);
    EXPECT_EQ(o->PickColor(5, 0x000000, ColorPickSource::ColorBox), 0x000000u); // only row 0 is lightened
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(fileOnDisk().readString("ColorStyles.0", "GraphBgndColor", ""), "$00D6D7CE");
    // Reloading (the dialog's Cancel) brings the stored colours back.
    o->LoadOptions();
    EXPECT_EQ(o->FColors[0].Color, 0xD6D7CEu);
    o->PickColor(0, 0x000000, ColorPickSource::ColorBox);
    ASSERT_TRUE(o->SaveStyle());
    EXPECT_EQ(fileOnDisk().readString("ColorStyles.0", "GraphBgndColor", ""), "$00555555");
}

TEST_F(OptionsFileTest, AnOldWindows1251FileIsReadAndRewrittenAsUtf8)
{
    // The five bytes are the Windows-1251 letters of the word checked below. They are not valid
    // UTF-8, since CE must be followed by a byte from 80 to BF and F2 is not one, which is how the
    // old encoding can be told apart.
    ASSERT_TRUE(testsupport::writeFile(IniFileName, "[Dirs]\r\nLastFileDir=C:\\\xCE\xF2\xF7\xB8\xF2\\\r\n"));
    auto o = make();
    EXPECT_EQ(o->FLastFileDir, "C:\\Отчёт\\");
    ASSERT_TRUE(o->SaveOptions());
    const QByteArray bytes = testsupport::readFile(IniFileName);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(QString("Отчёт").toUtf8()));
}

} // namespace
