/*
 * Checks the 16-bit packed frequency word, the texts made from plan fields and read back from
 * them, the plan map and the list of changed plans. The word holds whole megahertz in bits 0 to 9,
 * eighths in bits 10 to 14 and the digital flag in bit 15, and the frequency checks rest on that
 * layout. Most tests run table rows through a conversion and then put unlisted, out-of-range or
 * non-finite input to it. Each test builds its own data, so they share no state and can run in any
 * order.
 */
#include "device/ChangedPlans.h"
#include "device/FreqPlanRecord.h"
#include "device/FreqPlanTexts.h"
#include "device/PackedFreq.h"
#include "platform/GlobalTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The result is the whole megahertz plus 1024 times the whole eighths of the rest, both cut and
// not rounded: 88.3 leaves 0.3, which is 2.4 eighths, so 2 * 1024 + 88 = 2136.
TEST(PackedFreq, PackFrequencyTruncatesBothSteps)
{
    struct Case {
        float mhz;
        int packed;
    };
    const Case cases[] = {
        {5.0f, 0x0005},     {474.125f, 0x05DA}, {899.875f, 0x1F83},
        {474.1f, 0x01DA},   // 0.8 of an eighth is dropped
        {474.99f, 0x1DDA},  // seven eighths, not eight
        {88.3f, 2 * 1024 + 88},
        {0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mhz);
        EXPECT_EQ(PackFrequency(c.mhz), c.packed);
        EXPECT_FALSE(PackedFreq::IsDigital(static_cast<TPackedFreq>(PackFrequency(c.mhz))));
    }
    // Nothing a float can hold makes the conversion undefined.
    EXPECT_EQ(PackFrequency(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(PackFrequency(std::numeric_limits<float>::infinity()), 0);
    // This one is finite but far beyond the range of int, where C++ leaves the cast undefined, so
    // a test for NaN and infinity alone would not cover it.
    EXPECT_EQ(PackFrequency(3.0e38f), 0);
}

TEST(PackedFreq, DecodingIgnoresTheDigitalFlag)
{
    struct Case {
        TPackedFreq word;
        double mhz;
        int index;
        bool digital;
    };
    const Case cases[] = {
        {0x85DA, 474.125, 3793, true},
        {0x05DA, 474.125, 3793, false},
        {0x8A58, 600.25, 4802, true},
        {3195, 123.375, 987, false},
        {33074, 306.0, 2448, true},
        {0x7FFF, 1023 + 31 * 0.125, 1023 * 8 + 31, false}, // eighths as stored, up to 31
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_DOUBLE_EQ(PackedFreq::MHz(c.word), c.mhz);
        EXPECT_EQ(PackedFreq::FreqIndex(c.word), c.index);
        EXPECT_EQ(PackedFreq::IsDigital(c.word), c.digital);
        // A plan point stores the same word, so its accessors must agree with the PackedFreq
        // functions.
        TNotebookFreqPlan010Point p;
        p.Freq = c.word;
        EXPECT_EQ(p.FreqIndex(), c.index);
        EXPECT_DOUBLE_EQ(p.MHz(), c.mhz);
    }
    // 600 + 2 * 1024 + 0x8000 = 0x8A58.
    EXPECT_EQ(PackedFreq::Pack(600, 2, true), 0x8A58);
    // A field that is too wide never spills into its neighbour.
    EXPECT_EQ(PackedFreq::Pack(1024 + 5, 32 + 1, false), PackedFreq::Pack(5, 1, false));
}

TEST(PlanTexts, PointFrequencyFromText)
{
    using PlanTexts::PackPointFreq;
    EXPECT_EQ(PackPointFreq(123.375, false), 3195);
    EXPECT_EQ(PackPointFreq(650.0, true), 650 | 0x8000);
    EXPECT_EQ(PackPointFreq(88.3, false), 2 * 1024 + 88);
    EXPECT_EQ(PackPointFreq(600.25, true), 0x8A58);
    // Held to what the fields carry.
    EXPECT_EQ(PackPointFreq(-3.5, false), 0);
    // The upper stop is 1023.875 MHz: the eighths end at 7 here although their field has room for
    // 31. Input above it is held at the stop, not wrapped round as Pack does with a wide field.
    EXPECT_EQ(PackPointFreq(5000.0, false), PackedFreq::Pack(1023, 7, false));
    EXPECT_EQ(PackPointFreq(std::numeric_limits<double>::quiet_NaN(), false), 0);
}

TEST(PlanTexts, ModulationTextsAndBack)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "-"},          {1, "QAM 16"},      {2, "QAM 32"},      {3, "QAM 64"},
        {4, "QAM 128"},    {5, "QAM 256"},     {6, "COFDM-QPSK"},  {7, "COFDM-QAM16"},
        {8, "COFDM-QAM64"}, {9, "-"},          {255, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PlanTexts::ModulationText(c.code), QString::fromLatin1(c.text));
        // 0, 9 and 255 share the text "-", so only codes 1 to 8 can be found again from their
        // text.
        if (c.code >= 1 && c.code <= 8) {
            EXPECT_EQ(PlanTexts::ModulationFromText(QString::fromLatin1(c.text)), c.code);
        }
    }
    EXPECT_FALSE(PlanTexts::ModulationFromText(QStringLiteral("-")));
    // The match is exact, so a difference in case alone is enough to find nothing.
    EXPECT_FALSE(PlanTexts::ModulationFromText(QStringLiteral("qam 64")));
    EXPECT_FALSE(PlanTexts::ModulationFromText(QString()));
}

// The rows rely on this layout, counted from bit 0: carriers 2 bits, guard 2, hierarchy 2,
// inverted spectrum 1, LP rate 3, HP rate 3, width 2.
TEST(PlanTexts, CofdmFieldsOfAParameterWord)
{
    using namespace PlanTexts;
    struct Case {
        std::uint16_t params;
        int modulation;
        const char* carriers;
        const char* guard;
        const char* hierarchy;
        const char* spectrum;
        const char* lp;
        const char* hp;
        const char* width;
    };
    const Case cases[] = {
        {0x4000, 8, "2k", "1/32", "-", "norm", "-", "1/2", "8"},
        // 1 + 3*4 + 4*128 + 1*1024 + 2*8192: 8k, 1/4, LP 7/8 (but no hierarchy), HP 2/3, 8 MHz
        {17933, 8, "8k", "1/4", "-", "norm", "-", "2/3", "8"},
        // carriers 2 is "4k", 3 "-"; hierarchy alpha=2 shows LP on QAM16 and QAM64 only
        {2 | (2 << 4) | (1 << 6) | (3 << 7) | (4 << 10) | (1 << 13), 7, "4k", "1/32", "alpha=2", "inv", "5/6",
         "7/8", "7"},
        {2 | (2 << 4) | (3 << 7), 6, "4k", "1/32", "alpha=2", "norm", "-", "1/2", "6"},
        {3 | (3 << 2) | (3 << 4) | (7 << 7) | (5 << 10) | (3 << 13), 8, "-", "1/4", "alpha=4", "norm", "-", "-",
         "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        const TCofdmFields f = TCofdmFields::FromParams(c.params);
        EXPECT_EQ(CarriersText(f.Carriers), c.carriers);
        EXPECT_EQ(GuardText(f.Guard), c.guard);
        EXPECT_EQ(HierarchyText(f.Hierarchy), c.hierarchy);
        EXPECT_EQ(SpectrumText(f.Inverted), c.spectrum);
        // The LP rate needs the modulation as well as the word. 17933 carries LP code 4 but has
        // hierarchy 0, so it shows "-"; the fourth row has hierarchy 2 and LP code 3, but
        // modulation 6 hides it. In the last row the rate would be shown, but 7 is no listed code.
        EXPECT_EQ(LpRateText(c.modulation, f), c.lp);
        EXPECT_EQ(CodeRateText(f.HpRate), c.hp);
        EXPECT_EQ(WidthText(f.Width), c.width);
        EXPECT_EQ(f.ToParams(), c.params); // every bit comes back
    }
    // Bit 15 lies outside the fields above and must still survive the round trip.
    EXPECT_EQ(TCofdmFields::FromParams(0x8000).ToParams(), 0x8000);

    // The way back names only listed values; "-" is a value of the hierarchy only.
    EXPECT_EQ(CarriersFromText(QStringLiteral("4k")), 2);
    EXPECT_FALSE(CarriersFromText(QStringLiteral("-")));
    EXPECT_EQ(GuardFromText(QStringLiteral("1/8")), 2);
    EXPECT_EQ(HierarchyFromText(QStringLiteral("-")), 0);
    EXPECT_EQ(HierarchyFromText(QStringLiteral("alpha=4")), 3);
    EXPECT_EQ(CodeRateFromText(QStringLiteral("7/8")), 4);
    EXPECT_FALSE(CodeRateFromText(QStringLiteral("-")));
    // Code 0 is a real width, so a caller must not take it for "not found".
    EXPECT_EQ(WidthFromText(QStringLiteral("6")), 0);
    EXPECT_FALSE(WidthFromText(QStringLiteral("-")));
    EXPECT_EQ(SpectrumFromText(QStringLiteral("inv")), true);
    EXPECT_EQ(SpectrumFromText(QStringLiteral("norm")), false);
    EXPECT_FALSE(SpectrumFromText(QStringLiteral("-")));
}

// The noise shift byte is sign and magnitude, not two's complement: bit 7 is the sign and the low
// seven bits count eighths. 0x8A is minus 10 eighths, or -1.250. 0x80 is a zero that keeps its
// minus in the text but counts as 0.
TEST(PlanTexts, NoiseShiftBandAndFrequencyTexts)
{
    using namespace PlanTexts;
    struct Case {
        std::uint8_t shift;
        const char* text;
        int eighths;
    };
    const Case cases[] = {
        {0x84, "-0.500", -4}, {0x04, "+0.500", 4}, {0x80, "-0.000", 0},
        {0x00, "+0.000", 0},  {0x7F, "+15.875", 127}, {0x8A, "-1.250", -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        EXPECT_EQ(NoiseShiftText(c.shift, u'.'), c.text);
        EXPECT_EQ(NoiseShiftEighths(c.shift), c.eighths);
    }
    EXPECT_EQ(NoiseShiftText(0x84, u','), QStringLiteral("-0,500"));

    struct Back {
        double mhz;
        std::uint8_t shift;
    };
    const Back backs[] = {
        {6.0, 48}, {-1.25, 138}, {-1.0, 0x88}, {0.0, 0}, {0.1, 0}, {-0.1, 0x80}, {100.0, 127}, {-100.0, 0xFF},
    };
    for (const Back& b : backs) {
        SCOPED_TRACE(b.mhz);
        // The magnitude is cut toward zero and stops at 127, with the sign set apart from it:
        // -1.25 gives 10 + 128 = 138, and -0.1 has no whole eighth left but still gives 0x80.
        EXPECT_EQ(NoiseShiftFromMHz(b.mhz), b.shift);
    }

    EXPECT_EQ(BandText(64, u'.'), QStringLiteral("8.000"));
    EXPECT_EQ(BandText(57, u','), QStringLiteral("7,125"));
    EXPECT_EQ(BandFromMHz(8.0), 64);
    // 7.99 * 8 = 63.92 is cut to 63. The band is one unsigned byte, so 40 * 8 = 320 stops at 255
    // and a negative width at 0.
    EXPECT_EQ(BandFromMHz(7.99), 63);
    EXPECT_EQ(BandFromMHz(-1.0), 0);
    EXPECT_EQ(BandFromMHz(40.0), 255);
    EXPECT_EQ(FreqText(0x8A58, u'.'), QStringLiteral("600.250"));
    EXPECT_EQ(FreqText(2 * 1024 + 88, u','), QStringLiteral("88,250"));
    EXPECT_EQ(TypeText(0x8A58), TxtD.text());
    EXPECT_EQ(TypeText(0x0A58), TxtA.text());
}

TEST(PlanMap, FindListAndSort)
{
    TFreqPlanMap plans;
    plans[200].PointCount = 1;
    plans[32].PointCount = 2;
    plans[5]; // removed: count 0
    EXPECT_TRUE(IsListedPlan(plans, 200));
    EXPECT_TRUE(IsListedPlan(plans, 32));
    EXPECT_FALSE(IsListedPlan(plans, 5));
    // A removed plan keeps its entry, so a pointer from FindPlan does not prove that the plan is
    // listed; the count decides that.
    EXPECT_EQ(FindPlan(plans, 5), &plans[5]);
    EXPECT_EQ(FindPlan(plans, 7), nullptr);
    EXPECT_EQ(FindPlan(plans, 0), nullptr);
    EXPECT_EQ(FindPlan(plans, 456), nullptr); // not plan 200 by its low byte
    // Ascending by number, 200 after 32.
    std::vector<int> order;
    for (const auto& [n, p] : plans)
        order.push_back(n);
    EXPECT_EQ(order, (std::vector<int>{5, 32, 200}));

    TNotebookFreqPlan010 plan;
    for (int f : {890, 400, 890}) {
        TNotebookFreqPlan010Point p;
        // The index is split back into its fields: 890 is 111 * 8 + 2. Only the third point is
        // digital, because two points are already in the plan when it is made.
        p.Freq = PackedFreq::Pack(f / 8, f % 8, plan.Points.size() == 2);
        plan.Points.push_back(p);
    }
    SortPlanPoints(plan);
    ASSERT_EQ(plan.Points.size(), 3u);
    EXPECT_EQ(plan.Points[0].FreqIndex(), 400);
    EXPECT_EQ(plan.Points[1].FreqIndex(), 890);
    EXPECT_EQ(plan.Points[2].FreqIndex(), 890);
    // Both have index 890, and which of them comes first is left open.
    EXPECT_NE(plan.Points[1].IsDigital(), plan.Points[2].IsDigital()); // both stay
}

// Add tells whether the number can be a plan, not whether the list grew: the second Add(3) returns
// true but changes neither count nor order.
TEST(ChangedPlans, OrderOfFirstChangeWithoutRepetition)
{
    TChangedPlans list;
    EXPECT_TRUE(list.Add(3));
    EXPECT_TRUE(list.Add(200));
    EXPECT_TRUE(list.Add(3));
    EXPECT_TRUE(list.Add(1));
    EXPECT_FALSE(list.Add(0));
    EXPECT_FALSE(list.Add(256));
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.Numbers[0], 3);
    EXPECT_EQ(list.Numbers[1], 200);
    EXPECT_EQ(list.Numbers[2], 1);
    list.DropFront(1);
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.Numbers[0], 200);
    EXPECT_FALSE(list.Contains(3));
    // Dropping more than the list holds just empties it.
    list.DropFront(10);
    EXPECT_TRUE(list.Empty());
    // Every plan number fits.
    for (int n = 255; n >= 1; --n)
        EXPECT_TRUE(list.Add(n));
    EXPECT_EQ(list.Count, 255);
    list.Clear();
    EXPECT_EQ(list.Count, 0);
}

} // namespace
