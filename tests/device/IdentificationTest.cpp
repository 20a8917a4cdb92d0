// Identification commands called directly, the identity blocks, the serial
// number rules and the table of models.
#include "DeviceTestSupport.h"
#include "RqProfiles.h"

#include "device/DeviceIdentity.h"
#include "device/DeviceTypes.h"
#include "common/TestSupport.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

namespace {

using devtest::DeviceFixture;

class Identification : public DeviceFixture {
protected:
    // The responder stays in a member so that it outlives this call and answers the requests that
    // follow. As a member of the derived class it is destroyed before the members of the base
    // fixture.
    void Use(const emu::DeviceProfile& p) { responder = std::make_unique<emu::ProfileResponder>(emulator, p); }
    std::unique_ptr<emu::ProfileResponder> responder;
};

TEST_F(Identification, TrafficLinesNumberTheRequestAndHeaderByTablePosAndTheDataByItem)
{
    Use(emu::profileFor(24));
    // The table position and the item differ on purpose: with equal numbers the test could not
    // tell which of the two a traffic line prints.
    device->FTablePos = 7;
    device->FRequest.Item = 3;
    ASSERT_TRUE(device->ReadModuleData());
    ASSERT_TRUE(device->ReadBaseModuleData());
    ASSERT_EQ(host.lines.size(), 6);
    EXPECT_EQ(host.lines[0], "<Module data request> It Is transferred:7): 55 01 02 00 0F 0C ");
    EXPECT_TRUE(host.lines[1].startsWith("Header of the answer (7): "));
    EXPECT_TRUE(host.lines[2].startsWith("Data of the answer (3): "));
    EXPECT_EQ(host.lines[3], "<Base module data request> It Is transferred (7): 55 01 02 00 10 13 ");
}

// The order on success is OnDeviceDataRead, then the request code goes to drIdle, then OnJobDone.
// A data handler can therefore still see which request was answered, while a job handler already
// finds the device idle.
TEST_F(Identification, DeviceStateFiresItsEventsWithTheCodeAlreadyIdle)
{
    Use(emu::profileFor(24));
    device->FRequest.Code = drDeviceState;
    int codeInDataRead = -1;
    int codeInJobDone = -1;
    device->OnDeviceDataRead = [&](int) { codeInDataRead = device->FRequest.Code; };
    device->OnJobDone = [&](int) { codeInJobDone = device->FRequest.Code; };
    ASSERT_TRUE(device->ReadDeviceState());
    EXPECT_EQ(codeInDataRead, drDeviceState);
    EXPECT_EQ(codeInJobDone, drIdle);
    EXPECT_EQ(device->FDevicePlan, 2);
    EXPECT_EQ(device->FDeviceTvSystem, 1);
    EXPECT_EQ(device->FDeviceState3, 3);
    EXPECT_EQ(statuses, QStringList({"Reading of device data", "Reading of device data is complete"}));
}

TEST_F(Identification, FailedDeviceStateLeavesTheMarkerAndTheRequest)
{
    Use(emu::profileFor(24));
    // A value other than 255 is set first, so the 255 found afterwards must have been written by
    // the failed read itself. The request code is kept and neither event fires, so a failure shows
    // only in the result and the marker.
    device->FDeviceState3 = 1;
    device->FRequest.Code = drDeviceState;
    int events = 0;
    device->OnDeviceDataRead = [&](int) { ++events; };
    device->OnJobDone = [&](int) { ++events; };
    emulator.setFault(dcDeviceState, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(device->ReadDeviceState());
    EXPECT_EQ(device->FDeviceState3, 255);
    EXPECT_EQ(device->FRequest.Code, drDeviceState);
    EXPECT_EQ(events, 0);
}

TEST_F(Identification, BlockOfTheOtherSeriesKeepsWhatItHeld)
{
    Use(emu::profileFor(144));
    // Type 144 fills FBaseInfo32, so FBaseInfo31 receives no data. Only its byte 0 is cleared
    // ahead of the request, and this byte must survive, which shows that the block is not wiped as
    // a whole.
    device->FBaseInfo31[5] = 0x77;
    ASSERT_TRUE(device->ReadModuleData());
    ASSERT_TRUE(device->ReadBaseModuleData());
    EXPECT_EQ(device->FDeviceType, 144);
    EXPECT_EQ(device->FLoggerPageCount, 130);
    EXPECT_EQ(device->FBaseInfo31[0], 0);   // the marker set before the request
    EXPECT_EQ(device->FBaseInfo31[5], 0x77);
    EXPECT_EQ(device->FBaseInfo32[0], 9);
    // The module code is a signed byte: 144 does not fit and reads as 144 - 256 = -112. Code that
    // compares it with a device type has to allow for that.
    EXPECT_EQ(device->FModuleCode(), int8_t(-112));
}

TEST_F(Identification, BaseBlockTooShortForItsSeriesIsAFailureAndChangesNothing)
{
    emu::DeviceProfile p = emu::profileFor(145);
    // The blocks of the 32 series have 23 bytes, so ten bytes under type 145 cannot fill one. The
    // length is checked before anything is stored: the type stays 1 and the page count 112, the
    // value that also applies to unknown types.
    p.base = p.base.left(10);   // a two-piece block under a one-piece type
    Use(p);
    EXPECT_FALSE(device->ReadBaseModuleData());
    EXPECT_EQ(device->FStatus.Text, "Device error");
    EXPECT_EQ(device->FDeviceType, 1);
    EXPECT_EQ(device->FLoggerPageCount, 112);
    EXPECT_EQ(device->FBaseInfo32[0], 0);
    EXPECT_EQ(device->FFailCount, 1);
}

TEST_F(Identification, FailedModuleReadLeavesTheSerialMarker)
{
    Use(emu::profileFor(24));
    ASSERT_TRUE(device->ReadModuleData());
    EXPECT_EQ(device->FModuleInfo[2], 0x0A);
    // The first read succeeds so that the block holds real data. The second one fails after byte 2
    // was cleared for the request, while byte 0 keeps its 1 from the first answer. A zero in byte
    // 2 thus tells a failed read from old contents.
    emulator.setFault(dcModuleData, {emu::FaultKind::BadCheck});
    EXPECT_FALSE(device->ReadModuleData());
    EXPECT_EQ(device->FModuleInfo[2], 0);
    EXPECT_EQ(device->FModuleInfo[0], 1);
}

// ---------------------------------------------------------------- serial numbers

TEST(SerialNumber, PacksEightDigitsIntoThreeBytes)
{
    // The first byte is 12 * 16 + 3 = 195 = 0xC3. The second is 4 * 16 plus the high part of 5678,
    // 64 + 22 = 0x56, and the third is the rest, 5678 - 22 * 256 = 46 = 0x2E.
    EXPECT_EQ(PackSerialNumber("12345678"), (TSerialBytes{0xC3, 0x56, 0x2E}));
    EXPECT_EQ(PackSerialNumber("00000000"), (TSerialBytes{0x00, 0x00, 0x00}));
    // 99*16+9 and 16*9 + 9999/256 wrap to a byte.
    EXPECT_EQ(PackSerialNumber("99999999"), (TSerialBytes{uint8_t((99 * 16 + 9) % 256), uint8_t((144 + 39) % 256), 9999 % 256}));
}

TEST(SerialNumber, DigitCheckLooksAtTheFirstEightCharacters)
{
    EXPECT_TRUE(IsDigitSerial("12345678"));
    // Characters after the eighth are not looked at here. SerialValid() is stricter and refuses a
    // text of nine digits, so the two checks cannot replace each other.
    EXPECT_TRUE(IsDigitSerial("12345678X"));
    EXPECT_FALSE(IsDigitSerial("1234567"));
    EXPECT_FALSE(IsDigitSerial("1234a678"));
    EXPECT_FALSE(IsDigitSerial(""));
}

// One identity block for SerialCheck: the serial number as text, the packed bytes stored beside it
// and the verdict expected from SerialValid(). The name becomes part of the test name, so it must
// be unique and made of letters, digits or underscores.
struct SerialCase {
    const char* name;
    QByteArray text;
    TSerialBytes packed;
    bool valid;
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of SerialCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SerialCase& c, std::ostream* os)
{
    *os << c.name;
}

class SerialCheck : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialCheck, OfTheIdentityBlock)
{
    TBaseInfo32 b;
    b[0] = 9;
    for (std::size_t i = 0; i < 3; ++i)
        b[TBaseInfo32::kPackedSerial + i] = GetParam().packed[i];
    const QByteArray& t = GetParam().text;
    // The copy stops at the size of the text field, so a longer text fills it completely and
    // leaves no terminating zero.
    for (qsizetype i = 0; i < t.size() && i < qsizetype(TBaseInfo32::kSerialTextSize); ++i)
        b[TBaseInfo32::kSerialText + std::size_t(i)] = uint8_t(t[i]);
    EXPECT_EQ(b.SerialValid(), GetParam().valid);
}

// A block is valid only if its text is exactly eight digits and packs to the stored bytes.
// NineDigits and Letter carry the packed bytes of 12345678, so it is the text that gets them
// refused, while OtherBytes differs just in the lowest bit of the last byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialCheck,
    ::testing::Values(SerialCase{"Matching", "12345678", {0xC3, 0x56, 0x2E}, true},
                      SerialCase{"OtherBytes", "12345678", {0xC3, 0x56, 0x2F}, false},
                      SerialCase{"SevenDigits", "1234567", {0x0C, 0x35, 0x67}, false},
                      SerialCase{"Letter", "1234567A", {0xC3, 0x56, 0x2E}, false},
                      SerialCase{"NineDigits", "123456789", {0xC3, 0x56, 0x2E}, false},
                      // Thirteen characters and no terminating zero: read no further.
                      SerialCase{"NoTerminator", "1234567890123", {0xC3, 0x56, 0x2E}, false}),
    [](const ::testing::TestParamInfo<SerialCase>& i) { return i.param.name; });

TEST(SerialNumber, HexDigitsInByteOrder)
{
    const uint8_t b[] = {0x0A, 0x1B, 0xC2};
    // Each byte gives two upper-case digits, and the leading zero of 0x0A is kept.
    EXPECT_EQ(HexDigits(b, 3), "0A1BC2");
}

TEST(IdentityBlock, IsNotFilledFromAShortAnswer)
{
    TModuleInfo m;
    const uint8_t data[6] = {0, 1, 2, 3, 4, 5};
    // An answer needs seven bytes: a leading one, five for the block and the check byte. One byte
    // less is refused and the block stays zero. In the full answer below, the 90 after the leading
    // byte comes back as Code().
    EXPECT_FALSE(m.FromAnswer(data, 6));   // five bytes and no check byte
    EXPECT_EQ(m[0], 0);
    const uint8_t full[7] = {0, 90, 2, 3, 4, 5, 0};
    EXPECT_TRUE(m.FromAnswer(full, 7));
    EXPECT_EQ(m.Code(), 90);
}

// ---------------------------------------------------------------- models

TEST(DeviceTypes, TableHoldsTheSixModels)
{
    std::size_t n = 0;
    const TDeviceTypeInfo* rows = DeviceTypeTable(n);
    ASSERT_EQ(n, 6u);
    for (std::size_t i = 0; i < n; ++i) {
        // The profiles of the emulator are a second list of the same models, so a change to a row
        // of the table needs the same change there.
        const emu::DeviceProfile p = emu::profileFor(rows[i].type);
        SCOPED_TRACE(int(rows[i].type));
        EXPECT_STREQ(rows[i].model, p.model);
        EXPECT_EQ(rows[i].maxPlanCount, p.maxPlanCount);
        EXPECT_EQ(rows[i].loggerPages, p.loggerPages);
        EXPECT_EQ(IsSeries32Type(rows[i].type), p.base.size() == 23);
        // The search returns the row itself, not a copy. The comparison of addresses also fails if
        // two rows share a type, since one of them could not be found.
        EXPECT_EQ(FindDeviceType(rows[i].type), &rows[i]);
    }
}

TEST(DeviceTypes, CapabilitiesFollowTheModel)
{
    EXPECT_EQ(ExtraIdentificationRequests(24), std::vector<int>{});
    EXPECT_EQ(ExtraIdentificationRequests(120), (std::vector<int>{30, 32}));
    EXPECT_EQ(ExtraIdentificationRequests(144), std::vector<int>{30});
    EXPECT_EQ(ExtraIdentificationRequests(146), (std::vector<int>{30, 32}));
    EXPECT_EQ(FindDeviceType(136)->sampleCommand, dcQuadratures2);
    EXPECT_EQ(FindDeviceType(145)->sampleCommand, dcQuadratures);
    EXPECT_EQ(FindDeviceType(24)->sampleCommand, 0);
    for (uint8_t t : {120, 136, 145, 146})
        EXPECT_TRUE(FindDeviceType(t)->digitalPageValues) << int(t);
    for (uint8_t t : {24, 144})
        EXPECT_FALSE(FindDeviceType(t)->digitalPageValues) << int(t);
    EXPECT_FALSE(FindDeviceType(144)->extraPlanWrite);
    EXPECT_TRUE(FindDeviceType(145)->extraPlanWrite);
    EXPECT_FALSE(FindDeviceType(145)->spectrumPages);
}

TEST(DeviceTypes, ModelTextIsTheTranslatedModelOrItsProgramWideText)
{
    auto table = std::make_shared<MemIniFile>();
    // Only two models get a translation. Type 146 has none, so its text falls back to the
    // untranslated RQ32T.
    table->setText(QString::fromUtf8("[ru]\r\nRQ311=RQ-311\r\nRQ32C=RQ-32 C\r\n"));
    SetLanguageTable("ru", table);
    TranslateGlobalTexts();
    EXPECT_EQ(DeviceModelText(*FindDeviceType(24)), "RQ-311");
    EXPECT_EQ(DeviceModelText(*FindDeviceType(145)), "RQ-32 C");
    EXPECT_EQ(DeviceModelText(*FindDeviceType(146)), "RQ32T");
    // The program-wide text is the one of the table in force when it was
    // translated, as every other program-wide text.
    SetLanguageTable(QString(), nullptr);
    // Type 24 is translated at each call and loses its translation with the table. Type 145 uses a
    // program-wide text that keeps the translation until ResetGlobalTexts(), which also keeps it
    // from leaking into later tests.
    EXPECT_EQ(DeviceModelText(*FindDeviceType(24)), "RQ311");
    EXPECT_EQ(DeviceModelText(*FindDeviceType(145)), "RQ-32 C");
    ResetGlobalTexts();
    EXPECT_EQ(DeviceModelText(*FindDeviceType(145)), "RQ32C");
}

TEST(DeviceTypes, UnknownCodeHasNoRowAndTheTwoPieceDefaults)
{
    // Codes next to known ones, such as 25 and 147, are included because a search for the nearest
    // row or a range check would accept them. FindDeviceType() gives null here, so a caller must
    // test the pointer before using the row.
    for (uint8_t t : {0, 1, 25, 147, 255}) {
        EXPECT_EQ(FindDeviceType(t), nullptr) << int(t);
        EXPECT_FALSE(IsSeries32Type(t));
        EXPECT_EQ(LoggerPageCountOf(t), 112);
        EXPECT_TRUE(ExtraIdentificationRequests(t).empty());
    }
}

} // namespace

namespace {

TEST(DeviceThreadTexts, StatusTextsAreTranslated)
{
    // The translations come from the Locale directory beside the test program, so that directory
    // must be in place when the test runs.
    LoadLanguage(testsupport::binDir() + "/Locale", "ru");
    EXPECT_EQ(TranslateText(": port is unavailable"), QString::fromUtf8(": порт недоступен"));
    EXPECT_EQ(TranslateText(": port is closed"), QString::fromUtf8(": порт закрыт"));
    EXPECT_EQ(TranslateText("Device is not supported"), QString::fromUtf8("Прибор не поддерживается"));
    EXPECT_EQ(TranslateText("Request is not supported"), QString::fromUtf8("Запрос не поддерживается"));
    // The language table is shared by the whole program and has to be removed again. The checks
    // above are EXPECT and not ASSERT, so this line is reached even when one of them fails.
    SetLanguageTable(QString(), nullptr);
}

} // namespace
