/*
 * Tests how the bytes of a logger page become dates, plan lookups, levels and digital texts, and
 * how texts are read back into numbers. Levels and parsed numbers are compared in integer tenths
 * or other fixed decimals, so -38.8 is -388 and no binary fraction can blur a result. Most
 * functions are called with plain values or local maps and share nothing between tests. The
 * exception is the MER and BER test, which changes the process-wide language table and texts and
 * has to put them back before it ends.
 */
#include "datalogger/LoggerPages.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace Logger;

TEST(LoggerPageDates, PageDateTimeFromTheFiveSignedBytes)
{
    // The bytes are unsigned so that values such as 0x91 can stand in the braces without a
    // narrowing error; the function under test reads them as signed.
    struct Case {
        std::uint8_t minute, hour, day, month, year;
        const char* expected; // "yyyy-MM-dd hh:mm", or nullptr for no valid date
    };
    const Case cases[] = {
        {5, 14, 3, 11, 24, "2024-11-03 14:05"},
        {59, 23, 31, 12, 99, "2099-12-31 23:59"},
        {0, 0, 1, 1, 0, "2000-01-01 00:00"},
        {30, 8, 15, 6, NoDateYear, "1889-06-15 08:30"}, // 0x91 reads as -111
        {0, 0, 1, 1, 0xFF, "1999-01-01 00:00"},         // a byte above 127 is negative
        {0, 0, 29, 2, 24, "2024-02-29 00:00"},
        {0, 0, 29, 2, 23, nullptr},
        {0, 0, 0, 0, 0, nullptr},      // a page that never got a date
        {0, 0, 1, 13, 24, nullptr},
        {0, 0, 32, 1, 24, nullptr},
        {0, 0, 0x81, 1, 24, nullptr}, // day -127
        {0, 24, 1, 1, 24, nullptr},
        {60, 0, 1, 1, 24, nullptr},
        {0xFF, 0, 1, 1, 24, nullptr}, // minute -1
    };
    for (const Case& c : cases) {
        // The casts print numbers; a uint8_t would be streamed as a character.
        SCOPED_TRACE(::testing::Message() << int(c.minute) << " " << int(c.hour) << " " << int(c.day) << " "
                                          << int(c.month) << " " << int(c.year));
        const auto d = PageDateTime(c.minute, c.hour, c.day, c.month, c.year);
        if (!c.expected) {
            EXPECT_FALSE(d.has_value());
            continue;
        }
        // This must be an ASSERT, since the next lines dereference the optional.
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toString(QStringLiteral("yyyy-MM-dd hh:mm")), QString::fromLatin1(c.expected));
        EXPECT_EQ(d->time().second(), 0);
    }

    // Five different values, so that two fields swapped in the page overload would show in the
    // text.
    TNotebookChan09 chan;
    chan.Minute = 1, chan.Hour = 2, chan.Day = 3, chan.Month = 4, chan.Year = 5;
    EXPECT_EQ(PageDateTime(chan)->toString(QStringLiteral("dd.MM.yy hh:mm")), QStringLiteral("03.04.05 02:01"));
    TNotebookSpectrum09 spectrum;
    EXPECT_FALSE(PageDateTime(spectrum).has_value()) << "a zero header is no date";
}

// The year byte alone decides: the dated pages here still have day and month 0, which PageDateTime
// refuses. The reverse holds too, as PageDateTime turns NoDateYear into a date in 1889, so a
// caller has to ask for the presence of a date separately.
TEST(LoggerPageDates, WhichPagesCarryADate)
{
    TNotebookChan09 dated;
    dated.Year = 24;
    TNotebookChan09 undated;
    undated.Year = NoDateYear;
    EXPECT_TRUE(ChanPageHasDate(dated, false));
    EXPECT_FALSE(ChanPageHasDate(dated, true)) << "channel pages of an RQ-32 have no date";
    EXPECT_FALSE(ChanPageHasDate(undated, false));
    EXPECT_FALSE(ChanPageHasDate(undated, true));
    TNotebookSpectrum09 spectrum;
    spectrum.Year = 24;
    EXPECT_TRUE(SpecPageHasDate(spectrum));
    spectrum.Year = NoDateYear;
    EXPECT_FALSE(SpecPageHasDate(spectrum));
}

TEST(LoggerPageKeys, SmallestFreeKeyUpTo255)
{
    TFileChanPageMap chan;
    EXPECT_EQ(NextFreeChanKey(chan), 1);
    // Indexing alone creates the entries; key 3 is left out as the gap to be found.
    chan[1], chan[2], chan[4];
    EXPECT_EQ(NextFreeChanKey(chan), 3);
    chan.erase(1);
    EXPECT_EQ(NextFreeChanKey(chan), 1);
    // The counter is an int because a uint8_t wraps from 255 to 0 and the loop would never end.
    for (int k = 1; k <= 255; ++k)
        chan[k];
    EXPECT_EQ(NextFreeChanKey(chan), NoFreeFileKey) << "the 256th file page finds no key";
    EXPECT_EQ(NoFreeFileKey, 256);
    chan.erase(200);
    EXPECT_EQ(NextFreeChanKey(chan), 200);

    TFileSpecPageMap spectrum;
    for (int k = 1; k <= 255; ++k)
        spectrum[k];
    EXPECT_EQ(NextFreeSpecKey(spectrum), NoFreeFileKey);
    spectrum.erase(255);
    EXPECT_EQ(NextFreeSpecKey(spectrum), 255);
}

// A page stores its plan's key less one, and FindPagePlan adds the one back: key 129 is stored as
// 128 and must not turn negative on the way. The keys around 128 and at 255 cover that sign
// boundary.
TEST(LoggerPageKeys, FilePagesFindTheirPlanUnderTheirOwnKey)
{
    TFreqPlanMap filePlans;
    for (int key : {1, 127, 128, 129, 200, 255}) {
        filePlans[std::uint8_t(key)].PointCount = std::uint8_t(key % 100);
        TNotebookChan09 page;
        page.PlanIndex = PlanIndexForFileKey(key);
        EXPECT_EQ(page.PlanIndex, key - 1);
        const TNotebookFreqPlan010* plan = FindPagePlan(page, filePlans);
        ASSERT_NE(plan, nullptr) << key;
        // Comparing addresses shows that the map's own plan is returned, not a copy with equal
        // contents.
        EXPECT_EQ(plan, &filePlans[std::uint8_t(key)]);
    }
    // Index 9 asks for key 10, which the map lacks.
    TNotebookChan09 orphan;
    orphan.PlanIndex = 9;
    EXPECT_EQ(FindPagePlan(orphan, filePlans), nullptr);

    EXPECT_EQ(PageKeyFromCaption(QStringLiteral("17")), 17);
    EXPECT_EQ(PageKeyFromCaption(QStringLiteral(" 3 ")), 3);
    EXPECT_FALSE(PageKeyFromCaption(QStringLiteral("x1")).has_value());
    EXPECT_FALSE(PageKeyFromCaption(QString()).has_value());
}

// A level is scaled to tenths and the unit's offset added: 70 in unit 2 gives 700 - 1088 = -388,
// hence -38.8. For 108 the result is -8, where the sign must survive although the whole part is 0.
// Units 0 and 1 show no decimal.
TEST(LoggerLevels, TextsInEachUnitAreExact)
{
    struct Case {
        int dBuV;
        int unit;
        QChar separator;
        const char* text;
    };
    const Case cases[] = {
        {70, 0, u'.', "70"},   {70, 1, u'.', "10"},    {70, 2, u'.', "-38.8"}, {70, 2, u',', "-38,8"},
        {77, 2, u'.', "-31.8"}, {52, 2, u'.', "-56.8"}, {109, 2, u'.', "0.2"},  {108, 2, u'.', "-0.8"},
        {-5, 0, u'.', "-5"},    {-5, 1, u'.', "-65"},   {60, 1, u'.', "0"},     {127, 2, u'.', "18.2"},
        {70, 7, u'.', "70"}, // an unknown unit counts as dBµV
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelText(c.dBuV, c.unit, c.separator), QString::fromUtf8(c.text))
            << c.dBuV << " in unit " << c.unit;
    EXPECT_EQ(LoggerLevelOffsetFor(0), 0);
    EXPECT_EQ(LoggerLevelOffsetFor(1), -600);
    EXPECT_EQ(LoggerLevelOffsetFor(2), -1088);
}

TEST(LoggerDigitalTexts, MerAndBer)
{
    SetLanguageTable(QString(), nullptr);
    struct Case {
        TNotebookChanAddPoint point;
        const char* mer;
        const char* ber;
    };
    // The last two bytes form the BER as (1 + low / 256) * 2^(high - 127), so 0x6F, 0x92 has
    // exponent 111 - 127 = -16. Two zero bytes mean exactly 0, and a high byte of 255 gives INF or
    // NAN. A first byte of 0 yields the no-lock text for both values, even where the BER bytes
    // would read as 1.0.
    const Case cases[] = {
        {TNotebookChanAddPoint::NoMeasurement, "no lock", "no lock"},
        {{0, 0x7F, 0}, "no lock", "no lock"},
        {{40, 0x7F, 0x00}, "40", "1.0E+00"},
        {{35, 0x6F, 0x92}, "35", "2.4E-05"},   // 1.5703125 * 2^-16
        {{1, 0x7C, 0x00}, "1", "1.3E-01"},     // 0.125: half away from zero
        {{254, 0x00, 0x00}, "254", "0.0E+00"},
        {{33, 255, 255}, "33", "NAN"},         // no BER value
        {{33, 255, 0}, "33", "INF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MerText(c.point), QString::fromLatin1(c.mer));
        EXPECT_EQ(BerText(c.point, u'.'), QString::fromLatin1(c.ber));
    }
    EXPECT_EQ(BerText({40, 0x7F, 0}, u','), QStringLiteral("1,0E+00"));

    // The table has to be set before TranslateGlobalTexts, which takes the new text from it. Both
    // are reset at the end, or later tests in the same process would see Russian texts.
    auto ru = std::make_shared<MemIniFile>();
    ru->setText(QStringLiteral("[ru]\r\nno lock=нет захвата\r\n"));
    SetLanguageTable(QStringLiteral("ru"), ru);
    TranslateGlobalTexts();
    EXPECT_EQ(MerText(TNotebookChanAddPoint::NoMeasurement), QStringLiteral("нет захвата"));
    SetLanguageTable(QString(), nullptr);
    ResetGlobalTexts();
}

TEST(LoggerDigitalTexts, FormatBerRounding)
{
    struct Case {
        double value;
        const char* text;
    };
    // Rounding can carry into the exponent: 9.96e-5 rounds to 10.0 and becomes 1.0E-04, while
    // 9.94e-5 stays at 9.9E-05. 1.25 is exact in binary, so it is a true tie and shows rounding
    // away from zero; ties to even would give 1.2.
    const Case cases[] = {
        {1.0, "1.0E+00"},    {0.0, "0.0E+00"},   {2.5e-5, "2.5E-05"},   {9.96e-5, "1.0E-04"},
        {9.94e-5, "9.9E-05"}, {1.25, "1.3E+00"}, {3.0e-12, "3.0E-12"}, {0.5, "5.0E-01"},
        {1.0e100, "1.0E+100"}, {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBer(c.value, u'.'), QString::fromLatin1(c.text)) << c.value;
}

TEST(LoggerNumbers, ParseFixedReadsExactly)
{
    struct Case {
        const char* text;
        QChar separator;
        int decimals;
        std::optional<std::int64_t> value;
    };
    // The result is the number times 10^decimals, rounded: 474.125 with one decimal gives 4741,
    // 0.05 gives 1. The wrong separator, an exponent, a lone minus sign and a number too large for
    // 64 bits all give no value.
    const Case cases[] = {
        {"-38.8", u'.', 1, -388}, {" 70", u'.', 1, 700},      {"  -", u'.', 1, std::nullopt},
        {"-38,8", u',', 1, -388}, {"-38.8", u',', 1, std::nullopt}, {"474.250", u'.', 3, 474250},
        {"474.125", u'.', 1, 4741}, {"0.05", u'.', 1, 1},     {"+5", u'.', 0, 5},
        {"", u'.', 1, std::nullopt}, {"1e3", u'.', 1, std::nullopt}, {"12.", u'.', 1, 120},
        {"no lock", u'.', 1, std::nullopt}, {"99999999999999999999", u'.', 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFixed(QString::fromLatin1(c.text), c.separator, c.decimals), c.value) << c.text;
}

} // namespace
