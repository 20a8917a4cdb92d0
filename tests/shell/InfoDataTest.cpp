// What the device information window makes of the instrument's identity,
// without the window: the field texts of each group from the bytes the meter
// sends, the arrangement of the groups for each device, the request cycle
// the window drives, the serial numbers of a fresh identification, and the
// temperature test's frequency as the settings keep it.
#include "shell/InfoData.h"

#include "shell/BorrowingWindows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace DeviceInfo;

template <class Block>
Block block(std::initializer_list<int> values)
{
    Block b;
    std::size_t i = 0;
    for (int v : values)
        b[i++] = uint8_t(v);
    return b;
}

// An identity block of a one-piece meter: series 9, modification 3, the
// packed serial, software 2.0.3.2 and the serial text.
TBaseInfo32 base32(const char* text, std::initializer_list<int> packed = {0xC3, 0x56, 0x2E})
{
    TBaseInfo32 b = block<TBaseInfo32>({0x09, 0x03, 0x00});
    std::size_t i = TBaseInfo32::kPackedSerial;
    for (int v : packed)
        b[i++] = uint8_t(v);
    for (int v : {0x02, 0x00, 0x03, 0x02})
        b[i++] = uint8_t(v);
    for (std::size_t k = 0; text[k] && k < TBaseInfo32::kSerialTextSize; ++k)
        b[TBaseInfo32::kSerialText + k] = uint8_t(text[k]);
    return b;
}

TDeviceIdentity twoPiece(int moduleCode = 1)
{
    TDeviceIdentity id;
    id.deviceType = 24;
    id.module = block<TModuleInfo>({moduleCode, 0x03, 0x0A, 0x1B, 0xC2});
    id.base31 = block<TBaseInfo31>({0x02, 0x05, 0x01, 0x12, 0x34, 0x56, 0x01, 0x02, 0x0A, 0x0B});
    return id;
}

TDeviceIdentity onePiece(uint8_t type, const TBaseInfo32& b)
{
    TDeviceIdentity id;
    id.deviceType = type;
    id.module = block<TModuleInfo>({0x90 + (type - 144), 0x01, 0x00, 0x12, 0x34});
    id.base32 = b;
    return id;
}

// Fields that a decoder must leave as they are show these texts.
TInfoFields before()
{
    TInfoFields f;
    f.BaseMod = f.BaseSer = f.BaseSoft = "old";
    f.ChType = f.ChMod = f.ChSerial = "old";
    f.FPlan = f.TVSys = f.AudioEd = "old";
    return f;
}

// ---------------------------------------------------------------- module group

struct ModuleCase {
    const char* name;
    std::vector<int> module;
    const char* edit4;
    const char* chType;
    const char* chMod;
    const char* chSerial;
};

void PrintTo(const ModuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModuleData : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleData, FillsTheModuleGroupOrTheDeviceType)
{
    const ModuleCase& c = GetParam();
    TDeviceIdentity id;
    for (std::size_t i = 0; i < c.module.size(); ++i)
        id.module[i] = uint8_t(c.module[i]);
    TInfoFields f = before();
    ShowModuleData(f, id);
    EXPECT_EQ(f.Edit4, c.edit4);
    EXPECT_EQ(f.ChType, c.chType);
    EXPECT_EQ(f.ChMod, c.chMod);
    EXPECT_EQ(f.ChSerial, c.chSerial);
    // The other groups are not this decoder's.
    EXPECT_EQ(f.BaseSer, "old");
    EXPECT_EQ(f.FPlan, "old");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ModuleData,
    ::testing::Values(ModuleCase{"Dw311", {1, 3, 0x0A, 0x1B, 0xC2}, "TZ-31", "DW-311", "02.08.03", "0A1BC2"},
                      // The unsupported old module is shown as what it is.
                      ModuleCase{"OldModule", {90, 0, 0x00, 0x00, 0x07}, "TZ-31", "DW-311", "02.08.00", "000007"},
                      ModuleCase{"Dw317", {7, 12, 0xFF, 0x00, 0x10}, "TZ-31", "DW-317", "02.08.12", "FF0010"},
                      // The modification is a signed byte.
                      ModuleCase{"Dw318Signed", {8, 0x85, 1, 2, 3}, "TZ-31", "DW-318", "02.08.-123", "010203"},
                      ModuleCase{"Rq32A", {0x90, 1, 0, 0x12, 0x34}, "RQ32A", "old", "old", "old"},
                      ModuleCase{"Rq32C", {0x91, 1, 0, 0x12, 0x34}, "RQ32C", "old", "old", "old"},
                      ModuleCase{"Rq32T", {0x92, 1, 0, 0x12, 0x34}, "RQ32T", "old", "old", "old"},
                      ModuleCase{"Unknown", {5, 1, 2, 3, 4}, "TZ-31", "old", "old", "old"}),
    [](const ::testing::TestParamInfo<ModuleCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- base module group

struct BaseCase {
    const char* name;
    TDeviceIdentity id;
    const char* mod;
    const char* serial;
    const char* soft;
};

void PrintTo(const BaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class BaseModule : public ::testing::TestWithParam<BaseCase> {};

TEST_P(BaseModule, FillsTheBaseGroupBySeries)
{
    const BaseCase& c = GetParam();
    TInfoFields f = before();
    ShowBaseModule(f, c.id);
    EXPECT_EQ(f.BaseMod, c.mod);
    EXPECT_EQ(f.BaseSer, c.serial);
    EXPECT_EQ(f.BaseSoft, c.soft);
}

TDeviceIdentity noBaseData()
{
    TDeviceIdentity id = twoPiece();
    id.base31[0] = 0;
    return id;
}

TDeviceIdentity staleSeries32()
{
    // A two-piece meter after a one-piece one: its identity block stays.
    TDeviceIdentity id = twoPiece();
    id.base32 = base32("12345678");
    return id;
}

TDeviceIdentity seriesByteOfADevice()
{
    TDeviceIdentity id = onePiece(145, base32("12345678"));
    id.base32[0] = 0x91;
    return id;
}

TDeviceIdentity onePieceWithoutSeries()
{
    TDeviceIdentity id = onePiece(145, base32("12345678"));
    id.base32[0] = 0;
    id.base31[0] = 4;
    return id;
}

INSTANTIATE_TEST_SUITE_P(
    Series, BaseModule,
    ::testing::Values(
        BaseCase{"TwoPiece", twoPiece(), "02.05.01", "123456", "01.02.0A.0B"},
        BaseCase{"NoBaseData", noBaseData(), "", "", ""},
        BaseCase{"OnePiece", onePiece(145, base32("12345678")), "09.03.01", "12345678", "02.00.03.02"},
        // The serial text is shown only when it packs to the packed bytes;
        // else the module's bytes stand for it.
        BaseCase{"OtherPackedBytes", onePiece(144, base32("12345678", {0xC3, 0x56, 0x2F})), "09.03.01", "001234",
                 "02.00.03.02"},
        BaseCase{"SevenDigits", onePiece(146, base32("1234567", {0xC3, 0x56, 0x2E})), "09.03.01", "001234",
                 "02.00.03.02"},
        BaseCase{"Letter", onePiece(145, base32("1234A678")), "09.03.01", "001234", "02.00.03.02"},
        BaseCase{"StaleSeries32", staleSeries32(), "02.05.01", "123456", "01.02.0A.0B"},
        // The module code names a one-piece meter whose block carries no series.
        BaseCase{"ModuleCodeSelects", onePieceWithoutSeries(), "00.03.01", "12345678", "02.00.03.02"},
        // A series byte of 0x90..0x92 selects nothing.
        BaseCase{"SeriesByteOfADevice", seriesByteOfADevice(), "old", "old", "old"},
        BaseCase{"UnknownModule", twoPiece(5), "old", "old", "old"}),
    [](const ::testing::TestParamInfo<BaseCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- settings group

struct SettingsCase {
    const char* name;
    uint8_t type;
    uint8_t state3;
    uint8_t tvSystem;
    bool planFound;
    QChar separator;
    const char* audio;
    const char* tv;
    const char* plan;
};

void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeviceSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(DeviceSettings, FillsPlanTvSystemAndAudioCarrier)
{
    const SettingsCase& c = GetParam();
    TDeviceIdentity id;
    id.deviceType = c.type;
    id.deviceState3 = c.state3;
    id.deviceTvSystem = c.tvSystem;
    id.devicePlan = 2;
    if (c.planFound)
        id.planName = QStringLiteral("Cable 1");
    id.tvSystemName = QStringLiteral("  OIRT CATV   ");
    id.audioShift = 52;
    TInfoFields f = before();
    ShowDeviceSettings(f, id, c.separator);
    EXPECT_EQ(f.AudioEd, c.audio);
    EXPECT_EQ(f.TVSys, c.tv);
    EXPECT_EQ(f.FPlan, c.plan);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DeviceSettings,
    ::testing::Values(
        SettingsCase{"NoState", 24, 255, 0, true, u'.', "", "", ""},
        SettingsCase{"Carrier45", 24, 0, 0, true, u'.', "4.5 MHz", "D/K", "Cable 1"},
        SettingsCase{"Carrier55", 24, 1, 1, true, u'.', "5.5 MHz", "B/G", "Cable 1"},
        SettingsCase{"Carrier60", 24, 2, 2, false, u'.', "6.0 MHz", "M/N AIR", "no plan"},
        SettingsCase{"Carrier65Comma", 24, 3, 3, true, u',', "6,5 MHz", "M/N CATV", "Cable 1"},
        SettingsCase{"UnknownValues", 24, 7, 9, true, u'.', "old", "old", "Cable 1"},
        // The models with a TV system of their own: its audio shift and name.
        SettingsCase{"OwnSystem", 145, 255, 0, true, u'.', "6.5 MHz", "OIRT CATV", "Cable 1"},
        SettingsCase{"OwnSystemComma", 120, 1, 3, false, u',', "6,5 MHz", "OIRT CATV", "no plan"}),
    [](const ::testing::TestParamInfo<SettingsCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- serial numbers

TEST(InfoSerialNumbers, FreshIdentificationFillsBothSerialsBySeries)
{
    TInfoFields f = before();
    RefreshSerialNumbers(f, twoPiece());
    EXPECT_EQ(f.BaseSer, "123456");
    EXPECT_EQ(f.ChSerial, "0A1BC2");

    f = before();
    RefreshSerialNumbers(f, onePiece(145, base32("12345678")));
    EXPECT_EQ(f.BaseSer, "12345678");
    EXPECT_EQ(f.ChSerial, "old");

    f = before();
    RefreshSerialNumbers(f, onePiece(146, base32("12345679")));
    EXPECT_EQ(f.BaseSer, "001234");

    // A module the program does not know leaves both.
    f = before();
    RefreshSerialNumbers(f, twoPiece(90));
    EXPECT_EQ(f.BaseSer, "old");
    EXPECT_EQ(f.ChSerial, "old");
}

// ---------------------------------------------------------------- arrangement

TEST(InfoLayout, GroupsByDevice)
{
    for (uint8_t type : {24, 120, 136, 1, 200}) {
        const TInfoLayout l = ArrangeForDevice(type, false);
        EXPECT_TRUE(l.baseVisible && l.moduleVisible && l.settingsVisible) << int(type);
        EXPECT_EQ(l.settingsTop, 240);
        EXPECT_EQ(l.clientHeight, 344);
        EXPECT_STREQ(l.baseCaption, "Base module");
    }
    for (uint8_t type : {144, 145, 146}) {
        const TInfoLayout l = ArrangeForDevice(type, false);
        EXPECT_FALSE(l.moduleVisible) << int(type);
        EXPECT_TRUE(l.baseVisible && l.settingsVisible);
        EXPECT_EQ(l.settingsTop, 136);
        EXPECT_EQ(l.clientHeight, 242);
        EXPECT_STREQ(l.baseCaption, "Device");
    }
    // An old module: only the module group is left.
    for (uint8_t type : {24, 145}) {
        const TInfoLayout l = ArrangeForDevice(type, true);
        EXPECT_FALSE(l.baseVisible);
        EXPECT_FALSE(l.settingsVisible);
        EXPECT_TRUE(l.moduleVisible);
        EXPECT_EQ(l.moduleTop, 8);
        EXPECT_EQ(l.settingsTop, 116);
        EXPECT_EQ(l.clientHeight, 120);
    }
}

// ---------------------------------------------------------------- request cycle

struct Step {
    bool typeShown;   // the module type field is filled before the pass
    int handed;       // the code the pass gets
    bool cleared;     // the window leaves the slot
    int doneCode;     // the thread's code at the completion; -1: no completion
};

void RunCycle(const std::vector<Step>& steps, bool unsupported)
{
    TInfoCycle cycle;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        const TInfoCycle::Handout h = cycle.Next(s.typeShown);
        EXPECT_EQ(h.code, s.handed);
        EXPECT_EQ(h.clearSlot, s.cleared);
        if (s.doneCode >= 0)
            cycle.Done(s.doneCode, unsupported);
    }
}

TEST(InfoCycle, TwoPieceMeterIsAskedOnceOnePieceRoundAndRound)
{
    // The module type appears with the first answer.
    RunCycle({{false, 23, false, 23}, {true, 24, false, 24}, {true, 25, false, 0}, {true, 0, true, -1}}, false);
    // A one-piece meter never shows one: 23, 24, 25, an idle pass, 23 ...
    RunCycle({{false, 23, false, 23},
              {false, 24, false, 24},
              {false, 25, false, 0},
              {false, 0, false, -1},
              {false, 23, false, 23},
              {false, 24, false, -1},
              // A failed identification leaves its code: the pass asks again.
              {false, 23, false, 23}},
             false);
    // An old module: nothing after the module data.
    RunCycle({{false, 23, false, 23}, {true, 0, true, -1}}, true);
}

TEST(InfoCycle, CompletionsRefreshTheirGroup)
{
    TInfoCycle cycle;
    EXPECT_EQ(cycle.Done(23, false), TInfoCycle::Refresh::Module);
    EXPECT_EQ(cycle.Pending(), 24);
    EXPECT_EQ(cycle.Done(24, false), TInfoCycle::Refresh::Base);
    EXPECT_EQ(cycle.Pending(), 25);
    EXPECT_EQ(cycle.Done(0, false), TInfoCycle::Refresh::Settings);
    EXPECT_EQ(cycle.Pending(), 0);
}

// ---------------------------------------------------------------- temperature test frequency

struct FrequencyCase {
    const char* text;
    QChar separator;
    std::optional<int> kHz;
};

TEST(TestFrequency, KeptToTheKHzTheUserTyped)
{
    const FrequencyCase cases[] = {
        // A fraction of a MHz is kept, rounded to the kHz.
        {"100.7", u'.', 100700},
        {"152.500", u'.', 152500},
        {" 152,5 ", u',', 152500},
        {"100", u'.', 100000},
        {"100.0004", u'.', 100000},
        {"99.9996", u'.', 100000},
        // A point is no separator where the comma is.
        {"152.5", u',', std::nullopt},
        {"", u'.', std::nullopt},
        {"abc", u'.', std::nullopt},
        {"100.7 MHz", u'.', std::nullopt},
        {"1e12", u'.', std::nullopt},
        {"nan", u'.', std::nullopt},
    };
    for (const FrequencyCase& c : cases)
        EXPECT_EQ(TestFrequencyKHz(QString::fromUtf8(c.text), c.separator), c.kHz) << c.text;
}

} // namespace
