// The channel plan report: the text of each field of a plan point for
// analogue, QAM and COFDM points, the title, and the laid-out plan.
#include "ReportTestSupport.h"

#include "datalogger/LoggerTestSupport.h"
#include "reports/FreqPlanReport.h"

#include <gtest/gtest.h>

namespace {

using reporttest::LanguageScope;
using reporttest::TextsNamed;

// Builds a plan point from readable values. Frequencies are stored in steps of 1/8 MHz, so mhz
// should be a multiple of 0.125, as the conversion to int cuts off the rest: 471.25 gives 3770.
// The band counts the same steps, so 64 is 8 MHz and 60 is 7.5 MHz.
TNotebookFreqPlan010Point point(double mhz, bool digital, int modulation = 0, int params = 0, int noise = 0,
                                int band = 0, const char* name = "")
{
    TNotebookFreqPlan010Point p;
    p.Freq = TNotebookFreqPlan010Point::PackFreqIndex(int(mhz * 8), digital);
    p.Tuning.Modulation = std::uint8_t(modulation);
    // One 16-bit field serves two purposes: it holds the symbol rate of a QAM point and the packed
    // parameter word of a COFDM point.
    p.Tuning.Params = std::uint16_t(params);
    p.NoiseShift = std::uint8_t(noise);
    p.Band = std::uint8_t(band);
    p.setNameText(QString::fromLatin1(name));
    return p;
}

// COFDM parameter word: carriers, guard, hierarchy, inversion, LP, HP, width.
int cofdm(int carriers, int guard, int hierarchy, bool inverted, int lp, int hp, int width)
{
    // The fields fill 16 bits without overlap: two bits each for carriers, guard and hierarchy,
    // one for inversion, three each for LP, HP and width. For cofdm(1, 2, 0, false, 3, 2, 2) that
    // is 1 + 8 + 384 + 2048 + 16384 = 18825. A value too large for its field would spill into the
    // next one.
    return carriers | guard << 2 | hierarchy << 4 | (inverted ? 1 << 6 : 0) | lp << 7 | hp << 10 | width << 13;
}

TEST(FreqPlanReport, FieldTexts)
{
    LanguageScope english(QStringLiteral("en"));
    const ChannelTable channels = loggertest::sampleChannels();
    // The parameter value 6900 is set on purpose of the check: an analogue point must not show it
    // as a symbol rate.
    const TNotebookFreqPlan010Point analogue = point(471.25, false, 0, 6900, 0x0A, 64, " Mux 1 ");
    const TNotebookFreqPlan010Point qam = point(482, true, 5, 6900, 0x8A, 64);
    // Hierarchy is 0 but the LP code is 3, so the dash expected for LP comes from the hierarchy
    // and not from an empty code.
    const TNotebookFreqPlan010Point flat = point(490, true, 8, cofdm(1, 2, 0, false, 3, 2, 2), 0, 60);
    const TNotebookFreqPlan010Point hier = point(498, true, 8, cofdm(2, 3, 2, true, 4, 1, 1), 0, 56);
    // Here hierarchy and LP code are both set, and modulation byte 6 alone has to suppress LP.
    const TNotebookFreqPlan010Point qpsk = point(506, true, 6, cofdm(0, 0, 3, false, 1, 4, 0));
    // Carriers 3, width 3 and codes 7 for LP and HP have no text and print as a dash.
    const TNotebookFreqPlan010Point odd = point(514, true, 7, cofdm(3, 1, 1, false, 7, 7, 3));
    const TNotebookFreqPlan010Point low = point(100, false);
    // The modulation text follows the byte even on an analogue point, while the COFDM fields also
    // need the digital flag.
    const TNotebookFreqPlan010Point analogueCofdm = point(522, false, 8, cofdm(1, 2, 2, true, 1, 1, 1));
    struct Case {
        const char* what;
        // A reference, so the points above have to outlive the table.
        const TNotebookFreqPlan010Point& p;
        const char* field;
        const char* text;
    };
    // A dash means that the field does not apply or its code has no text; an empty text means no
    // channel at that frequency or an unknown field name. The codes do not always follow the order
    // of the values: carriers 0, 1 and 2 are 2k, 8k and 4k, and hierarchy 3 is alpha=4.
    const Case cases[] = {
        {"analogue: channel", analogue, "CHAN", "21"},
        {"analogue: name trimmed", analogue, "COMMENT", "Mux 1"},
        {"analogue: type", analogue, "TYPE", "A"},
        {"analogue: frequency", analogue, "FREQ", "471.250"},
        {"noise offset 0x0A is plus 1.250 MHz", analogue, "FREQ2", "+1.250"},
        {"noise offset 0x8A is minus 1.250 MHz", qam, "FREQ2", "-1.250"},
        {"analogue: no bandwidth", analogue, "FREQ3", "-"},
        {"analogue: modulation byte 0", analogue, "MOD", "-"},
        {"analogue: no symbol rate", analogue, "SR", "-"},
        {"analogue: no COFDM fields", analogue, "Spek", "-"},
        {"analogue: no LP", analogue, "LP", "-"},
        {"QAM256", qam, "MOD", "QAM256"},
        {"QAM256: symbol rate", qam, "SR", "6900"},
        {"QAM256: type", qam, "TYPE", "D"},
        {"QAM256: bandwidth", qam, "FREQ3", "8.000"},
        {"QAM256: no COFDM fields", qam, "Spek", "-"},
        {"QAM256: no carriers", qam, "Carriers", "-"},
        {"QAM256: no HP", qam, "HP", "-"},
        {"QAM256: no LP", qam, "LP", "-"},
        {"QAM256: channel", qam, "CHAN", "22"},
        {"outside every channel", low, "CHAN", ""},
        {"COFDM-QAM64", flat, "MOD", "COFDM-QAM64"},
        {"COFDM: no symbol rate", flat, "SR", "-"},
        {"COFDM: normal spectrum", flat, "Spek", "norm"},
        {"COFDM: width 8", flat, "Width", "8"},
        {"COFDM: 8k carriers", flat, "Carriers", "8k"},
        {"COFDM: guard 1/8", flat, "Ginterval", "1/8"},
        {"hierarchy 0: no mode", flat, "mode", "-"},
        {"HP 3/4", flat, "HP", "3/4"},
        {"hierarchy 0: no LP", flat, "LP", "-"},
        {"COFDM: bandwidth", flat, "FREQ3", "7.500"},
        {"inverted spectrum", hier, "Spek", "inv"},
        {"width 7", hier, "Width", "7"},
        {"4k carriers", hier, "Carriers", "4k"},
        {"guard 1/4", hier, "Ginterval", "1/4"},
        {"hierarchy 2", hier, "mode", "alpha=2"},
        {"HP 2/3", hier, "HP", "2/3"},
        {"hierarchy 2: LP 7/8", hier, "LP", "7/8"},
        {"QPSK: width 6", qpsk, "Width", "6"},
        {"QPSK: 2k", qpsk, "Carriers", "2k"},
        {"QPSK: guard 1/32", qpsk, "Ginterval", "1/32"},
        {"hierarchy 3", qpsk, "mode", "alpha=4"},
        {"HP 7/8", qpsk, "HP", "7/8"},
        {"QPSK never has LP", qpsk, "LP", "-"},
        {"COFDM-QAM16", odd, "MOD", "COFDM-QAM16"},
        {"carriers 3", odd, "Carriers", "-"},
        {"width 3", odd, "Width", "-"},
        {"guard 1/16", odd, "Ginterval", "1/16"},
        {"hierarchy 1", odd, "mode", "alpha=1"},
        {"HP code 7", odd, "HP", "-"},
        {"LP code 7", odd, "LP", "-"},
        {"an analogue point with a COFDM byte", analogueCofdm, "MOD", "COFDM-QAM64"},
        {"... has no COFDM fields", analogueCofdm, "mode", "-"},
        {"another field", qam, "OTHER", ""},
    };
    // The first pass leaves the separator and the alpha word at their defaults, a point and
    // "alpha".
    TPlanFieldContext context;
    context.Channels = &channels;
    for (const Case& c : cases)
        EXPECT_EQ(FreqPlanFieldValue(c.p, QString::fromLatin1(c.field), context), QString::fromUtf8(c.text)) << c.what;
    // Without a channel display no channel; the separator of the system.
    context.Channels = nullptr;
    // The separator applies to the frequency and to the noise offset alike.
    context.DecimalSeparator = u',';
    context.AlphaText = QStringLiteral("альфа");
    EXPECT_EQ(FreqPlanFieldValue(analogue, "CHAN", context), "");
    EXPECT_EQ(FreqPlanFieldValue(analogue, "FREQ", context), "471,250");
    EXPECT_EQ(FreqPlanFieldValue(qam, "FREQ2", context), "-1,250");
    EXPECT_EQ(FreqPlanFieldValue(hier, "mode", context), "альфа=2");
}

TEST(FreqPlanReport, TitleKeepsTheWholeTrimmedName)
{
    LanguageScope english(QStringLiteral("en"));
    struct Case {
        const char* name;
        const char* title;
    };
    // Spaces are trimmed before the quotes are put around the name. Quotes inside it stay as they
    // are, neither doubled nor removed, and an empty name leaves an empty pair.
    const Case cases[] = {
        {"  Cable  ", "Frequency plan 3: 'Cable'"},
        {"Rock'n'roll", "Frequency plan 3: 'Rock'n'roll'"},
        {" 'Quoted' ", "Frequency plan 3: ''Quoted''"},
        {"", "Frequency plan 3: ''"},
    };
    for (const Case& c : cases) {
        TNotebookFreqPlan010 plan;
        plan.setNameText(QString::fromLatin1(c.name));
        EXPECT_EQ(FreqPlanTitle(plan, 3), QString::fromLatin1(c.title)) << c.name;
    }
}

TEST(FreqPlanReport, OneRowPerPointWithTheHeadingsOfEveryPage)
{
    LanguageScope russian(QStringLiteral("ru"));
    TFreqPlanReport family;
    family.FContext = reporttest::TestContext();
    TNotebookFreqPlan010 plan;
    plan.setNameText(QStringLiteral("Head end"));
    // Sixty points from 48.25 to 520.25 MHz, enough for more than one page. Every third point,
    // starting with the first, is digital QAM64; the rest are analogue but carry the same 6875.
    for (int i = 0; i < 60; ++i)
        plan.Points.push_back(point(48.25 + 8 * i, i % 3 == 0, i % 3 == 0 ? 3 : 0, 6875));
    // Set by hand to match the vector, since adding points does not change it.
    plan.PointCount = 60;
    family.SetPlan(plan, 7, nullptr, QStringLiteral("альфа"));
    EXPECT_EQ(family.FreqPlanReportGetValue("PLANNAME"), "Head end");
    EXPECT_EQ(family.FreqPlanReportGetValue("PLANINDEX"), "7");
    const rpt::PreparedReport r = rpt::Prepare(family.FreqPlanReport_88);
    // Only a lower limit, so the test does not depend on how many rows fit on a page.
    ASSERT_GE(r.pageCount(), 2);
    EXPECT_TRUE(r.pages[0].landscape());
    EXPECT_EQ(TextsNamed(r, "Memo50"), QStringList{"Частотный план 7: 'Head end'"});
    EXPECT_EQ(TextsNamed(r, "TVS"), QStringList{"ТВ система: 'B/G'"});
    // The column heading is expected once on each page, whatever their number, while the plan
    // title above appears only once.
    EXPECT_EQ(TextsNamed(r, "Memo28"), QStringList(r.pageCount(), QStringLiteral("Иерархия")));
    const QStringList numbers = TextsNamed(r, "Memo100");
    // One row number for each point: none is lost or repeated at a page break.
    ASSERT_EQ(numbers.size(), 60);
    EXPECT_EQ(numbers.last(), "60");
    EXPECT_EQ(TextsNamed(r, "Memo3").first(), "QAM64");
    EXPECT_EQ(TextsNamed(r, "Memo4").first(), "6875");
    // The second point is analogue, so its symbol rate is a dash in spite of the stored 6875.
    EXPECT_EQ(TextsNamed(r, "Memo4")[1], "-");
    EXPECT_EQ(TextsNamed(r, "Memo140")[1], "А");
}

} // namespace
