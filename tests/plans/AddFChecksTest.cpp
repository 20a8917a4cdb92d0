// The frequency point dialog's rules without its window: the four checks
// with their edge values, the collision rule, the key filters, the moves of
// a point between a channel's carrier and middle, and the row made from the
// dialog's values.
#include "PlanManagerSupport.h"

#include "plans/AddFChecks.h"

using namespace pmtest;
using R = AddFreq::Check::Result;

namespace {

// The test channels and two more: 69 (854 .. 862 MHz) and X (897.75 ..
// 905.75 MHz), so that both ends of the frequency range lie in a channel.
ChannelTable WideTable()
{
    // The additions go behind the test channels, so these keep their positions; the channel index
    // 1 expected for 474 MHz depends on that.
    std::vector<TFreqAndChann> e = TestChannels();
    const auto add = [&e](int carrier, int band, const char* name) {
        TFreqAndChann c;
        c.FreqIndex = carrier;
        c.Bandwidth = std::uint8_t(band);
        c.Name = QString::fromLatin1(name);
        e.push_back(c);
    };
    // The index counts eighths of a MHz: 6842 / 8 = 855.25 is the vision carrier, and the band
    // starts 1.25 MHz below it, at 854.
    add(6842, 64, "69");
    add(7192, 64, "X");
    add(50, 64, "LOW"); // 5.0 .. 13.0 MHz
    ChannelTable t;
    t.SetEntries(e, QStringLiteral("Wide"));
    return t;
}

TPlanViewRow Row(const char* no, const char* freq, const char* type)
{
    TPlanViewRow r;
    r.Cells.fill(QStringLiteral("-"));
    r.Cells[PlanView::colNo] = QString::fromLatin1(no);
    r.Cells[PlanView::colFreq] = QString::fromLatin1(freq);
    r.Cells[PlanView::colType] = QString::fromLatin1(type);
    return r;
}

// Result and acceptance are separate because they can differ: a width out of range is reported as
// such and still accepted, with the limit in the box.
struct CheckCase {
    const char* text;
    R result;
    const char* shown;   // the box afterwards ("" unchanged)
    const char* message; // "" none
    bool raised;
    bool accepted;
};

void Expect(const AddFreq::Check& c, const CheckCase& k)
{
    SCOPED_TRACE(k.text);
    EXPECT_EQ(c.result, k.result);
    EXPECT_EQ(c.text, QString::fromUtf8(k.shown));
    EXPECT_EQ(c.message, QString::fromUtf8(k.message));
    // The raised flag is compared only when the case expects a message; elsewhere its value in the
    // table has no effect.
    if (*k.message) {
        EXPECT_EQ(c.raised, k.raised);
    }
    EXPECT_EQ(c.accepted, k.accepted);
}

} // namespace

// The text is first cut down to a multiple of 0.125 MHz and the result compared with 5 .. 900. So
// 900.1 becomes 900.000 and passes, while 900.2 becomes 900.125 and fails with 900.000 in the box.
// 100.999 becomes 100.875, which is in range but in no channel.
TEST(PointDialogChecks, FrequencyIsCutTo125kHzThenRangeCheckedAndMustLieInAChannel)
{
    Scope scope;
    const ChannelTable t = WideTable();
    const char* range = "TAddFreqForm::MSG1 5 - 900 MHz.";
    const char* none = "Sampling frequency does not belong to any of the channels!";
    // Missing text raises its message; a value out of range or outside the channels returns a
    // message without raising it, and text that is no number returns none.
    const CheckCase cases[] = {
        {"", R::Empty, "", "Frequency is not specified, specify!", true, false},
        {"  ", R::Empty, "", "Frequency is not specified, specify!", true, false},
        {"abc", R::NotANumber, "", "", false, false},
        {"100.999", R::NoChannel, "100.875", none, false, false},
        {"4.99", R::OutOfRange, "5.000", range, false, false},
        {"-3", R::OutOfRange, "5.000", range, false, false},
        {"5", R::Ok, "5.000", "", false, true},
        {"900.1", R::Ok, "900.000", "", false, true},
        {"900.2", R::OutOfRange, "900.000", range, false, false},
        {"474.0009", R::Ok, "474.000", "", false, true},
        {"471.3", R::Ok, "471.250", "", false, true},
    };
    for (const CheckCase& k : cases)
        Expect(AddFreq::CheckFrequency(QString::fromUtf8(k.text), t, u'.'), k);
    // The channel found: 474 MHz lies in channel 21, the second entry.
    EXPECT_EQ(AddFreq::CheckFrequency(QStringLiteral("474"), t, u'.').channel, 1);
    // The system's separator.
    EXPECT_EQ(AddFreq::CheckFrequency(QStringLiteral("474,5"), t, u',').text, QStringLiteral("474,500"));
}

// Cut to 0.25 MHz first: 8.2 becomes 8.000 and is in range, while 8.25 is already a step and lies
// above the limit. A number out of range is replaced by the nearer limit and accepted, so 0.3 ends
// as 1.000; missing or unreadable text is refused.
TEST(PointDialogChecks, WidthIsCutToQuarterMHzAndOutsideTheRangeTheNearerLimitIsTaken)
{
    Scope scope;
    const char* range = "TAddFreqForm::MSG4 1.000 - 8.000 MHz.";
    const CheckCase cases[] = {
        {"", R::Empty, "", "TAddFreqForm::MSG3", true, false},
        {"x", R::NotANumber, "", "TAddFreqForm::MSG5 x'.", true, false},
        {"0.3", R::OutOfRange, "1.000", range, false, true},
        {"8.2", R::Ok, "8.000", "", false, true},
        {"8.25", R::OutOfRange, "8.000", range, false, true},
        {"9", R::OutOfRange, "8.000", range, false, true},
        {"1", R::Ok, "1.000", "", false, true},
        {"7.9", R::Ok, "7.750", "", false, true},
        {"8", R::Ok, "8.000", "", false, true},
    };
    for (const CheckCase& k : cases)
        Expect(AddFreq::CheckWidth(QString::fromUtf8(k.text), u'.'), k);
}

// The cut goes towards zero: 8.1 is 64.8 eighths and becomes 64, that is +8.000, and -1.3 becomes
// -1.250, not -1.375. Unlike the width, a value out of range is not accepted, although the limit
// is put in the box.
TEST(PointDialogChecks, NoiseOffsetIsCutToEighthsAndLimitedToEightMHzEitherWay)
{
    Scope scope;
    const char* band = "Incorrect value of dF noise! It should be in a band: -8.000 to 8.000 MHz";
    const CheckCase cases[] = {
        {"", R::Empty, "", "dF noise is not indicated, specify!", true, false},
        {"q", R::NotANumber, "", "'q' is not a valid floating point value", true, false},
        {"-1.3", R::Ok, "-1.250", "", false, true},
        {"0", R::Ok, "+0.000", "", false, true},
        {"6", R::Ok, "+6.000", "", false, true},
        {"8.1", R::Ok, "+8.000", "", false, true},
        {"-8", R::Ok, "-8.000", "", false, true},
        {"-9", R::OutOfRange, "-8.000", band, true, false},
        {"9", R::OutOfRange, "+8.000", band, true, false},
    };
    for (const CheckCase& k : cases)
        Expect(AddFreq::CheckNoiseShift(QString::fromUtf8(k.text), u'.'), k);
}

// The limits 1000 and 7200 are themselves allowed. 999.5 falls short and is refused, with 1000 put
// in the box; an accepted value leaves the box as it is.
TEST(PointDialogChecks, SymbolRateIsCheckedOnlyForADigitalPointWithAModulation)
{
    Scope scope;
    const char* msg = "TAddFreqForm::MSG10";
    const CheckCase cases[] = {
        {"7201", R::OutOfRange, "7200", msg, true, false},
        {"999.5", R::OutOfRange, "1000", msg, true, false},
        {"-5", R::OutOfRange, "1000", msg, true, false},
        {"1000", R::Ok, "", "", false, true},
        {"7200", R::Ok, "", "", false, true},
        {"6875", R::Ok, "", "", false, true},
        {"abc", R::NotANumber, "", "'abc' is not a valid floating point value", true, false},
    };
    for (const CheckCase& k : cases)
        Expect(AddFreq::CheckSymbolRate(QString::fromUtf8(k.text), true, 3, u'.'), k);
    // Nothing to check for an analogue point or without a modulation.
    EXPECT_TRUE(AddFreq::CheckSymbolRate(QStringLiteral("7201"), false, 3, u'.').accepted);
    // The dash is no number, so it can be accepted here only because a missing modulation makes
    // the text irrelevant.
    EXPECT_TRUE(AddFreq::CheckSymbolRate(QStringLiteral("-"), true, 0, u'.').accepted);
}

// A row occupies its whole channel, from the lower edge up to but not including the upper one.
// Channel 21 covers 470 to 478 MHz, so 478.000 already meets row 22. 490.000 lies above 22's band,
// which ends at 486, and meets no row.
TEST(PointDialogChecks, APointCollidesWithARowOnItsFrequencyOrInItsChannelButNotWithItself)
{
    Scope scope;
    const ChannelTable& t = FreqAndChannTable();
    // Channel 21 at its carrier, channel 22 digital in its middle, S5 digital.
    const TPlanViewRows rows = {Row("S5", "226.500", "D"), Row("21", "471.250", "A"), Row("22", "482.000", "D")};
    struct Case {
        const char* freq;
        // Frequency of the row being edited, which is left out of the comparison; 0 stands for a
        // new point. With 471.25 a point may move to 474.000 within channel 21, but 485.000 still
        // meets row 22.
        double edited;
        const char* refusal;
    } cases[] = {
        {"471.250", 0, "Channel 21 is already used."},
        {"471.250", 471.25, ""},
        {"474.000", 0, "Channel 21 is already used."},
        {"474.000", 471.25, ""},
        {"477.875", 0, "Channel 21 is already used."},  // the last step of 21's band
        {"478.000", 0, "Channel 22 is already used."},  // the first one of 22's
        {"485.000", 471.25, "Channel 22 is already used."},
        {"482.000", 482.0, ""},
        {"490.000", 0, ""},
        {"224.250", 0, "Channel S5 is already used."},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        EXPECT_EQ(AddFreq::Collision(rows, QString::fromLatin1(c.freq), c.edited, t, u'.'), QString::fromUtf8(c.refusal));
    }
}

// Each case gives the text before the key, and NumberKey decides whether the key goes in, which
// character is inserted and how long the text may become. A typed '.' turns into the system's
// separator, and a second separator is refused.
TEST(PointDialogChecks, KeyFilters)
{
    using K = AddFreq::KeyDecision::Kind;
    using B = AddFreq::NumberBox;
    struct Case {
        B box;
        const char* text;
        char key;
        bool caretAtStart;
        // "+6.000" already has a sign: a minus passes with a selection and the caret at the start,
        // and is refused quietly without them.
        bool selection;
        QChar sep;
        K kind;
        QChar insert;
        // The limit depends on text and key: after "12" a digit gives 3, but a separator gives 6,
        // room for two digits, the separator and three decimals. A leading minus adds one, so "-6"
        // gives 3 where "6" gives 2. Where the text already has a separator, -1 is expected.
        int maxLength;
        // A minus typed behind "6" has to land in front of it, so the caret is expected to move
        // first.
        bool caretToStart;
    } cases[] = {
        {B::Freq, "12", '3', false, false, u'.', K::Pass, u'3', 3, false},
        {B::Freq, "12", '.', false, false, u'.', K::Pass, u'.', 6, false},
        {B::Freq, "12", '.', false, false, u',', K::Pass, u',', 6, false},
        {B::Freq, "12,5", ',', false, false, u',', K::Refuse, QChar(), -1, false},
        {B::Freq, "12.5", '7', false, false, u'.', K::Pass, u'7', -1, false},
        {B::Freq, "12", '+', false, false, u'.', K::Refuse, QChar(), 3, false},
        {B::Freq, "12", 'a', false, false, u'.', K::Refuse, QChar(), 3, false},
        {B::Width, "8", '1', false, false, u'.', K::Pass, u'1', 2, false},
        {B::Noise, "6", '1', false, false, u'.', K::Pass, u'1', 2, false},
        {B::Noise, "-6", '1', false, false, u'.', K::Pass, u'1', 3, false},
        {B::Noise, "6", '-', false, false, u'.', K::Pass, u'-', 2, true},
        {B::Noise, "+6.000", '-', true, true, u'.', K::Pass, u'-', -1, false},
        {B::Noise, "+6.000", '-', false, false, u'.', K::RefuseQuietly, QChar(), -1, false},
        {B::Noise, "+6.000", '+', false, true, u'.', K::RefuseQuietly, QChar(), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " key " + c.key);
        const AddFreq::KeyDecision d =
            AddFreq::NumberKey(c.box, QString::fromLatin1(c.text), QChar(c.key), false, false, c.caretAtStart, c.selection, c.sep);
        EXPECT_EQ(d.kind, c.kind);
        if (c.kind == K::Pass) {
            EXPECT_EQ(d.insert, c.insert);
        }
        EXPECT_EQ(d.maxLength, c.maxLength);
        EXPECT_EQ(d.caretToStart, c.caretToStart);
    }
    // The first flag marks the Enter key, and the second lets a key without a character pass.
    EXPECT_EQ(AddFreq::NumberKey(B::Freq, QStringLiteral("1"), QChar(), true, false, false, false, u'.').kind, K::Enter);
    EXPECT_EQ(AddFreq::NumberKey(B::Freq, QStringLiteral("1"), QChar(), false, true, false, false, u'.').kind, K::Pass);
    // The symbol rate: digits, '-' and one separator.
    EXPECT_EQ(AddFreq::SymbolRateKey(QStringLiteral("68"), u'-', false, false, u'.').kind, K::Pass);
    EXPECT_EQ(AddFreq::SymbolRateKey(QStringLiteral("68"), u',', false, false, u'.').insert, QChar(u'.'));
    EXPECT_EQ(AddFreq::SymbolRateKey(QStringLiteral("6.8"), u'.', false, false, u'.').kind, K::Refuse);
    EXPECT_EQ(AddFreq::SymbolRateKey(QStringLiteral("68"), u'x', false, false, u'.').kind, K::Refuse);
    EXPECT_EQ(AddFreq::SymbolRateKey(QStringLiteral("68"), QChar(), true, false, u'.').kind, K::Enter);
    // The name: no characters a file name cannot hold.
    for (QChar c : QStringLiteral(":\\/*?<>|\""))
        EXPECT_EQ(AddFreq::NameKey(c, false, false).kind, K::Refuse) << QString(c).toStdString();
    for (QChar c : QStringLiteral("aZ09 -_.\u0416"))
        EXPECT_EQ(AddFreq::NameKey(c, false, false).kind, K::Pass) << QString(c).toStdString();
    EXPECT_EQ(AddFreq::NameKey(QChar(), true, false).kind, K::Enter);
}

// An analogue point sits on the carrier, a digital one in the middle of the band, which starts
// 1.25 MHz below the carrier. For channel 22 the middle is 479.25 - 1.25 + 4 = 482.000, for S5
// 224.25 - 1.25 + 3.5 = 226.500. A point elsewhere, such as 480.000, stays where it is.
TEST(PointDialogChecks, SwitchingTheTypeMovesAPointBetweenItsChannelsCarrierAndMiddle)
{
    Scope scope;
    const ChannelTable& t = FreqAndChannTable();
    const TFreqAndChann& ch22 = t.Entry(2); // carrier 479.25, 8 MHz
    const TFreqAndChann& s5 = t.Entry(0);   // carrier 224.25, 7 MHz
    struct Case {
        const TFreqAndChann* channel;
        const char* freq;
        bool digital;
        const char* moved; // "" stays
    } cases[] = {
        {&ch22, "479.250", true, "482.000"},
        {&ch22, "482.000", false, "479.250"},
        {&ch22, "480.000", true, ""},
        {&ch22, "479.250", false, ""},
        {&s5, "224.250", true, "226.500"},
        {&s5, "226.500", false, "224.250"},
        {&ch22, "x", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        const std::optional<QString> m = AddFreq::TypeSwitchedFreq(QString::fromLatin1(c.freq), *c.channel, c.digital, u'.');
        // No value means no move; it is turned into an empty string so that it matches the "" in
        // the table.
        EXPECT_EQ(m.value_or(QString()), QString::fromLatin1(c.moved));
    }
    EXPECT_EQ(AddFreq::ChannelFreqText(ch22, false, u','), QStringLiteral("479,250"));
}

// The channel number comes from the frequency, not the name: 482.000 gives "22" although the name
// still says "21 Ch". The modulation decides which of the other values are shown and which become
// a dash.
TEST(PointDialogChecks, TheRowMadeFromTheDialogsValues)
{
    Scope scope;
    const ChannelTable& t = FreqAndChannTable();
    const auto cells = [](std::initializer_list<const char*> texts) {
        PlanView::Cells c;
        std::size_t i = 0;
        for (const char* s : texts)
            c[i++] = QString::fromUtf8(s);
        return c;
    };
    AddFreq::DialogValues analog;
    analog.ChannelSelected = true;
    analog.Freq = "471.250";
    analog.Name = "21 Ch";
    analog.Noise = "+6.000";
    analog.Width = "-";
    analog.SymbolRate = "6875"; // left from an earlier modulation: not shown
    // Each set of values is copied from an earlier one and keeps its settings. The COFDM cases
    // still carry the symbol rate 6875, so they also check that the row hides it.
    AddFreq::DialogValues qam = analog;
    qam.Type = 1;
    qam.Freq = "482.000";
    qam.Width = "8.000";
    qam.Modulation = 3;
    AddFreq::DialogValues qpsk = qam;
    qpsk.Modulation = 6;
    qpsk.Hierarchy = 2; // QPSK has no LP stream
    qpsk.Spectrum = 1;
    AddFreq::DialogValues qam64 = qpsk;
    qam64.Modulation = 8;
    // Indices, not the values themselves: width 2 is shown as "8", carriers 1 as "8k", guard 3 as
    // "1/4", and the rates 1 and 4 as "2/3" and "7/8".
    qam64.ChanWidth = 2;
    qam64.Carriers = 1;
    qam64.Guard = 3;
    qam64.HpRate = 1;
    qam64.LpRate = 4;
    AddFreq::DialogValues noChannel = analog;
    // 471.250 lies in channel 21, yet without a selected channel the first cell stays empty.
    noChannel.ChannelSelected = false;
    struct Case {
        const char* what;
        AddFreq::DialogValues v;
        PlanView::Cells row;
    } cases[] = {
        {"analogue", analog,
         cells({"21", "21 Ch", "471.250", "A", "+6.000", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"})},
        {"QAM", qam, cells({"22", "21 Ch", "482.000", "D", "+6.000", "8.000", "QAM 64", "6875", "-", "-", "-", "-", "-", "-", "-"})},
        {"QPSK", qpsk,
         cells({"22", "21 Ch", "482.000", "D", "+6.000", "8.000", "COFDM-QPSK", "-", "inv", "6", "2k", "1/32", "alpha=2",
                "1/2", "-"})},
        {"QAM64", qam64,
         cells({"22", "21 Ch", "482.000", "D", "+6.000", "8.000", "COFDM-QAM64", "-", "inv", "8", "8k", "1/4", "alpha=2",
                "2/3", "7/8"})},
        {"no channel", noChannel,
         cells({"", "21 Ch", "471.250", "A", "+6.000", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlanView::Cells got = AddFreq::FillPlanRow(c.v, t, u'.');
        for (int i = 0; i < PlanView::kCellCount; ++i)
            EXPECT_EQ(got[std::size_t(i)], c.row[std::size_t(i)]) << "cell " << i;
    }
}
