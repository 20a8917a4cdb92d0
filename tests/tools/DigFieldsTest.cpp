// The window-free pieces of the digital measurement windows: the COFDM
// parameter word, the error-rate texts and gauges, the tuning-error texts
// and the symbol-rate rules.
#include "tools/DigFields.h"

#include "device/DeviceFloat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace {

using namespace DigFields;

// The expected words spell out the layout: carriers in bits 0-1, guard in 2-3, hierarchy in 4-5,
// spectrum in bit 6, LP rate in 7-9, HP rate in 10-12, width in 13-14. The defaults give 1 | 1 <<
// 2 | 1 << 10 | 2 << 13 = 0x4405. Each word is also unpacked, so moving a field on one side alone
// fails here.
TEST(DigFields, CofdmWordPacksEachListIntoItsField)
{
    struct Case {
        CofdmParams params; // carriers, guard, hierarchy, spectrum, LP, HP, width
        uint16_t word;
    };
    const Case cases[] = {
        // The defaults: 8k, 1/16, -, norm, LP 1/2, HP 2/3, 8 MHz.
        {{1, 1, 0, 0, 0, 1, 2}, 0x4405},
        // 8k, 1/4, alpha 1, inv, 3/4, 3/4, 8 MHz.
        {{1, 3, 1, 1, 2, 2, 2}, uint16_t(1 | 3 << 2 | 1 << 4 | 1 << 6 | 2 << 7 | 2 << 10 | 2 << 13)},
        {{0, 0, 0, 0, 0, 0, 0}, 0},
        {{2, 3, 3, 1, 4, 4, 2}, uint16_t(2 | 3 << 2 | 3 << 4 | 1 << 6 | 4 << 7 | 4 << 10 | 2 << 13)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackCofdm(c.params), c.word);
        EXPECT_EQ(UnpackCofdm(c.word), c.params);
    }
    EXPECT_EQ(CofdmDefaults(), (CofdmParams{1, 1, 0, 0, 0, 1, 2}));
}

TEST(DigFields, AnUnlistedIndexIsSentAsTheListsDefaultNeverAsAllOnes)
{
    // A list without a selection (-1), and values beyond the items.
    CofdmParams p = CofdmDefaults();
    // The three bad indices must fall back to 1, 0 and 2, which are the defaults, so the word
    // stays 0x4405. A plain mask would turn -1 into 3 for the carriers and let width 3 through.
    p[clCarriers] = -1;
    p[clCodeRateLP] = 7;
    p[clWidth] = 3;
    EXPECT_EQ(PackCofdm(p), 0x4405);
    EXPECT_EQ(PackCofdm(p) & 0x8000, 0);
    // The lists end at different places: the carriers stop at 2 and the HP rate at 4, while guard
    // 3 is still an item.
    EXPECT_FALSE(CofdmValueListed(clCarriers, 3));
    EXPECT_FALSE(CofdmValueListed(clCodeRateHP, 5));
    EXPECT_TRUE(CofdmValueListed(clGuard, 3));
}

TEST(DigFields, BerTextAndGaugeComeFromTheValue)
{
    struct Case {
        float ber;
        const char* text;
        int qam;    // 7 decades: -2 .. -9
        int cofdm;  // 6 decades: -2 .. -8
    };
    // A gauge step is 100 per decade below 1E-2, less ten times the mantissa's excess over 1. For
    // 2.5E-5 that is 300 - 15 = 285. Results are held between 0 and 100 times the number of
    // decades, so 1E-9 fills both scales at 700 and 600. Zero, infinity and NaN give an empty text
    // and an empty gauge.
    const Case cases[] = {
        {2.5e-5f, "2,5E-5", 285, 285},
        {1.0e-2f, "1,0E-2", 0, 0},
        {1.0e-9f, "1,0E-9", 700, 600},
        {1.0e-8f, "1,0E-8", 600, 600},
        {3.0e-4f, "3,0E-4", 180, 180},
        // The mantissa's tenths are whole: 2.3 takes 13 off, not 12.
        {2.3e-6f, "2,3E-6", 387, 387},
        {9.96e-7f, "1,0E-6", 400, 400},
        {1.5f, "1,5E+0", 0, 0},
        {1e-12f, "1,0E-12", 700, 600},
        {0.0f, "", 0, 0},
        {std::numeric_limits<float>::infinity(), "", 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatBer(c.ber, u','), QString::fromLatin1(c.text)) << c.ber;
        EXPECT_EQ(BerGauge(c.ber, 7), c.qam) << c.ber;
        EXPECT_EQ(BerGauge(c.ber, 6), c.cofdm) << c.ber;
    }
    // The C library's locale plays no part (the program's takes the
    // system's at start-up).
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string behind the
    // returned pointer.
    const std::string saved = before ? before : "C";
    // Both locales write a decimal comma. A machine that has neither skips these checks instead of
    // failing them.
    if (std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(FormatBer(2.5e-5f, u'.'), "2.5E-5");
        EXPECT_EQ(BerGauge(2.5e-5f, 7), 285);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    // As the meter sends them.
    EXPECT_EQ(FormatBer(DecodeDeviceFloat(0x7E, 0x00), u'.'), "5.0E-1");
    // The value passes through the meter's two bytes and back, and must still round to the same
    // two digits and gauge step.
    const TDeviceFloatBytes b = EncodeDeviceFloat(2.5e-5f);
    EXPECT_EQ(FormatBer(DecodeDeviceFloat(b.Exponent, b.Fraction), u'.'), "2.5E-5");
    EXPECT_EQ(BerGauge(DecodeDeviceFloat(b.Exponent, b.Fraction), 7), 285);
}

TEST(DigFields, TuningErrorTexts)
{
    struct Case {
        int offset;
        const char* qam;
        const char* cofdm;
    };
    // One step of the offset is 1/8 in the QAM text and 1/6 in the COFDM text, so 2 reads 0.250 or
    // 0.333. COFDM has texts for -3 to 3 and gives an empty one outside that; QAM covers the byte
    // down to -128 / 8 = -16.
    const Case cases[] = {
        {0, "0.000", "0.000"},   {1, "0.125", "0.167"},   {2, "0.250", "0.333"},   {3, "0.375", "0.500"},
        {-1, "-0.125", "-0.167"}, {-2, "-0.250", "-0.333"}, {-3, "-0.375", "-0.500"}, {4, "0.500", ""},
        {-128, "-16.000", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QamTuneErrorText(int8_t(c.offset), u'.'), QString::fromLatin1(c.qam)) << c.offset;
        EXPECT_EQ(CofdmTuneErrorText(int8_t(c.offset), u'.'), QString::fromLatin1(c.cofdm)) << c.offset;
    }
}

TEST(DigFields, SymbolRateIsAWholeNumberOfKiloBaud)
{
    for (QChar c : QStringLiteral("0123456789\b"))
        EXPECT_EQ(SymbolRateKey(c), RateKey::Pass) << int(c.unicode());
    // The last character is a decimal digit of another script, so a test by Unicode digit class
    // would wrongly let it pass.
    for (QChar c : QStringLiteral(".,-+ eE a\x0663"))
        EXPECT_EQ(SymbolRateKey(c), RateKey::Reject) << int(c.unicode());
    EXPECT_EQ(SymbolRateKey(u'\r'), RateKey::Enter);

    struct Case {
        const char* text;
        int value;
        int clamped;
    };
    // Text that is not a whole number, or that overflows, has the value 0, which clamping then
    // lifts to 1000. Surrounding blanks are ignored. The range 1000 to 7200 includes both ends.
    const Case cases[] = {
        {"6900", 6900, 6900}, {"999", 999, 1000},   {"7201", 7201, 7200}, {"6900,5", 0, 1000},
        {"", 0, 1000},        {" 1000 ", 1000, 1000}, {"7200", 7200, 7200}, {"99999999999", 0, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolRateValue(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(ClampSymbolRate(SymbolRateValue(QString::fromLatin1(c.text))), c.clamped) << c.text;
    }
}

TEST(DigFields, PeriodTextCountsHoursBeyondADay)
{
    // The argument is in milliseconds and part seconds are dropped: 3723000 is 3600 + 120 + 3
    // seconds. A negative span shows as zero.
    EXPECT_EQ(PeriodText(0), "00:00:00");
    EXPECT_EQ(PeriodText(999), "00:00:00");
    EXPECT_EQ(PeriodText(3723000), "01:02:03");
    EXPECT_EQ(PeriodText(25LL * 3600 * 1000), "25:00:00");
    EXPECT_EQ(PeriodText(-5), "00:00:00");
}

} // namespace
