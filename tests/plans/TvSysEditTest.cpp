// The TV system editor without its window: unit conversions, the header and
// channel checks, the proposals for a new channel, the key filter of the
// audio shift, the list rows with two channels on one frequency, the rules of
// the actions and the course of a transfer.
#include "plans/TvSysEdit.h"

#include "device/RQDeviceInterface.h"

#include <gtest/gtest.h>

#include <optional>

using namespace TvSysEdit;

namespace {

// Freq and band are in 1/8 MHz, so Channel(398, 64, "2") has its carrier at 49.750 MHz and is 8
// MHz wide. The casts narrow to 16 and 8 bits, so arguments must stay within 65535 and 255 or they
// wrap without a warning.
TSysChannel Channel(int freq, int band, const char* name, std::uint8_t reserved = 0)
{
    TSysChannel c;
    c.Freq = static_cast<std::uint16_t>(freq);
    c.Band = static_cast<std::uint8_t>(band);
    c.Reserved = reserved;
    c.setNameText(QString::fromLatin1(name));
    return c;
}

// Takes the channels in the order given, without sorting them, because several tests depend on an
// unsorted list. The parameters get a non-zero fill so that a function that clears or overwrites
// them is noticed. ChanCount is not set here; a test that needs a certain count sets it itself.
TTvSysInfo System(std::vector<TSysChannel> channels)
{
    TTvSysInfo s;
    s.Params.fill(0x5A);
    s.setNameText(QStringLiteral("Test"));
    s.Channels = std::move(channels);
    return s;
}

} // namespace

// Truncation is what separates these rows from rounding: 6.499 * 8 is 51.992 and must give 51,
// where rounding would give 52. Likewise 6.55 * 8 is 52.4 and gives 52, so a typed shift can lose
// up to just under 0.125 MHz when stored.
TEST(TvSysEditUnits, ConversionsTruncateAndNeverRound)
{
    struct Case {
        double mhz;
        int eighths;
    } const cases[] = {
        {6.55, 52},    {6.5, 52},    {49.75, 398}, {49.76, 398}, {471.25, 3770}, {5.5, 44},
        {0.124, 0},    {900, 7200},  {20, 160},    {1, 8},       {6.499, 51},    {-1.5, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mhz);
        EXPECT_EQ(MHzToEighths(c.mhz), c.eighths);
    }
    // Eighths are exact in binary floating point, so the way back to MHz loses nothing; the list
    // ends at 65535, the highest value a 16-bit Freq can hold.
    for (int n : {0, 1, 7, 8, 52, 398, 7200, 65535})
        EXPECT_DOUBLE_EQ(EighthsToMHz(n), n / 8.0) << n;
    // Three decimals are needed to show an eighth in full, since one step is 0.125 MHz. The
    // separator is passed in rather than read from the locale.
    EXPECT_EQ(MHzText(6.55, u','), "6,550");
    EXPECT_EQ(MHzText(EighthsToMHz(398), u'.'), "49.750");
}

// The check works in steps and leaves the earlier ones in place when a later one fails. A blank
// name stops it before anything but the count is stored, while a bad shift is found after the name
// has gone in: "New" with "25" leaves the name "New" and the old shift.
TEST(TvSysEditHeader, NameAndShiftGoIntoTheRecordOrFailWithTheirField)
{
    using F = HeaderCheck::Field;
    struct Case {
        const char* name;
        const char* shift;
        bool ok;
        F focus;
        int audio;          // AudioShift afterwards
        const char* stored; // name afterwards
        // Formatted from the number typed, not from the eighths stored: "6.55" is kept as 52,
        // which is 6.500 MHz, yet the text reads "6.550". It stays empty when the check fails.
        const char* shiftText;
    } const cases[] = {
        {"B/G", "6.55", true, F::None, 52, "B/G", "6.550"},
        {"  Padded  ", "5.5", true, F::None, 44, "  Padded  ", "5.500"},
        {"", "6.5", false, F::Name, 7, "Old", ""},
        {"   ", "6.5", false, F::Name, 7, "Old", ""},
        {"New", "25", false, F::Shift, 7, "New", ""},
        {"New", "0.5", false, F::Shift, 7, "New", ""},
        {"New", "abc", false, F::Shift, 7, "New", ""},
        {"New", "20", true, F::None, 160, "New", "20.000"},
        {"New", "1", true, F::None, 8, "New", "1.000"},
        {"0123456789ABCDEFGH", "6.5", true, F::None, 52, "0123456789ABCDEF", "6.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("/") + c.shift);
        TTvSysInfo s = System({Channel(398, 64, "2"), Channel(462, 64, "3")});
        // Deliberately stale. The rows that fail expect 2 as well, so the count is refreshed from
        // the list whatever the outcome of the check.
        s.ChanCount = 99;
        // 7 eighths is 0.875 MHz, below the lowest shift accepted, so an untouched value cannot be
        // mistaken for one the check has stored.
        s.AudioShift = 7;
        s.setNameText(QStringLiteral("Old"));
        const HeaderCheck r = CheckTvSysHeader(s, QString::fromLatin1(c.name), QString::fromLatin1(c.shift), u'.');
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(r.message.isEmpty(), c.ok);
        EXPECT_EQ(s.ChanCount, 2);
        EXPECT_EQ(s.AudioShift, c.audio);
        EXPECT_EQ(s.nameText(), QString::fromLatin1(c.stored));
        EXPECT_EQ(r.shiftText, QString::fromLatin1(c.shiftText));
    }
    // The messages.
    TTvSysInfo s;
    EXPECT_EQ(CheckTvSysHeader(s, "", "6.5", u'.').message, "Check TV system name!");
    EXPECT_EQ(CheckTvSysHeader(s, "X", "25", u'.').message, "Check audio shift!");
    // The system's separator is the one parsed.
    EXPECT_TRUE(CheckTvSysHeader(s, "X", "6,5", u',').ok);
    // A point is no substitute when the separator is a comma: the text then fails to parse instead
    // of being read as 6.5 or 65.
    EXPECT_FALSE(CheckTvSysHeader(s, "X", "6.5", u',').ok);
}

// Storing a name writes its characters and one zero and leaves the rest of the field alone. With
// "xy" over "ABCDEFGHIJKLMNOP", index 2 becomes zero while 'D' at index 3 and 'P' at index 15
// survive. Clearing the whole field first would change bytes that are later written out with the
// record.
TEST(TvSysEditHeader, ANameKeepsTheBytesBehindItsZeroAndTheParameters)
{
    TTvSysInfo s = System({});
    s.setNameText(QStringLiteral("ABCDEFGHIJKLMNOP"));
    ASSERT_TRUE(CheckTvSysHeader(s, "xy", "6.5", u'.').ok);
    EXPECT_EQ(s.nameText(), "xy");
    EXPECT_EQ(s.Name[2], 0);
    EXPECT_EQ(s.Name[3], 'D');
    EXPECT_EQ(s.Name[15], 'P');
    for (std::uint8_t b : s.Params)
        EXPECT_EQ(b, 0x5A);
    // A Cyrillic name in the 8-bit code page.
    ASSERT_TRUE(CheckTvSysHeader(s, QStringLiteral("Кабель"), "6.5", u'.').ok);
    EXPECT_EQ(s.nameText(), QStringLiteral("Кабель"));
}

// A result is returned just when the field has to change: 25 is pulled down to 20 and 0,5 up to 1.
// A value in range gives nullopt even if it is no whole number of eighths, and so does text that
// is no number, which leaves the field as typed.
TEST(TvSysEditHeader, EnterLimitsTheShiftFieldToItsRange)
{
    EXPECT_EQ(LimitedShiftText("25", u'.'), QString("20.000"));
    EXPECT_EQ(LimitedShiftText("0,5", u','), QString("1,000"));
    EXPECT_EQ(LimitedShiftText("6.55", u'.'), std::nullopt);
    EXPECT_EQ(LimitedShiftText("x", u'.'), std::nullopt);
}

// FindBadChannel sorts the list and then tests the bands of the whole list before any name. In the
// row "bands checked before names" the two empty names at 0 and 1 are passed over and the band at
// index 2 is reported.
TEST(TvSysEditChannels, TheFirstBrokenRuleNamesItsChannel)
{
    // Frequencies in 1/8 MHz: a band runs from Freq - 10 to Freq - 10 + Band.
    struct Case {
        const char* what;
        std::vector<TSysChannel> channels;
        std::optional<std::size_t> bad; // index after sorting
        const char* message;
    };
    // The edges in numbers: Freq 50 starts at 40 eighths, exactly 5 MHz, and 49 at 39. Freq 7146
    // with band 64 ends at 7200, exactly 900 MHz, and 7147 at 7201. Channel 398 with band 65 ends
    // at 453 while the next starts at 452, so they cross; with 64 they touch, which is allowed. An
    // overlap is reported at the upper channel, a shared name at the first of the two, and names
    // are compared without their outer blanks.
    const std::vector<Case> cases = {
        {"a valid system", {Channel(398, 64, "2"), Channel(462, 64, "3")}, std::nullopt, ""},
        {"an empty system", {}, std::nullopt, ""},
        {"the lowest starting at 5 MHz", {Channel(50, 64, "1")}, std::nullopt, ""},
        {"the lowest below 5 MHz", {Channel(49, 64, "1"), Channel(398, 64, "2")}, 0,
         "Minimal channel frequency of channel cannot be less of 5 MHz!"},
        {"a band ending at 900 MHz", {Channel(7146, 64, "69")}, std::nullopt, ""},
        {"a single band above 900 MHz", {Channel(7147, 64, "69")}, 0,
         "Maximal frequency of channel cannot be more of 900 MHz!"},
        {"bands that touch", {Channel(398, 64, "2"), Channel(462, 64, "3")}, std::nullopt, ""},
        {"a band 0.125 MHz into the next", {Channel(398, 65, "2"), Channel(462, 64, "3")}, 1,
         "The frequency range of the channel crosses a range previous!"},
        {"overlap found after sorting", {Channel(462, 64, "3"), Channel(400, 64, "2")}, 1,
         "The frequency range of the channel crosses a range previous!"},
        {"two empty names", {Channel(398, 64, ""), Channel(462, 64, "")}, 0, "The name is used in other channel!"},
        {"a shared name", {Channel(398, 64, "5"), Channel(462, 64, "6"), Channel(526, 64, " 6 ")}, 1,
         "The name is used in other channel!"},
        {"names differing in case", {Channel(398, 64, "s1"), Channel(462, 64, "S1")}, std::nullopt, ""},
        {"bands checked before names", {Channel(398, 64, ""), Channel(462, 64, ""), Channel(7200, 64, "x")}, 2,
         "Maximal frequency of channel cannot be more of 900 MHz!"},
        // A width the channel dialog does not take: the TV system files would
        // refuse the channel, so it is neither saved nor sent.
        {"1.375 MHz wide", {Channel(398, 64, "2"), Channel(462, 11, "3")}, 1, "Check band in TV sys"},
        {"20.125 MHz wide", {Channel(398, 161, "2")}, 0, "Check band in TV sys"},
        {"no width", {Channel(398, 0, "2")}, 0, "Check band in TV sys"},
        {"1.5 and 20 MHz wide", {Channel(398, 12, "2"), Channel(462, 160, "3")}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTvSysInfo s = System(c.channels);
        const std::optional<BadChannel> bad = FindBadChannel(s);
        // The sort happens in place and also when a rule is broken. The index returned therefore
        // refers to the new order, and indices taken before the call may point at other channels.
        EXPECT_TRUE(std::is_sorted(s.Channels.begin(), s.Channels.end(), CompareSysChannels));
        // Has to be an ASSERT: the block below dereferences c.bad on the strength of bad having a
        // value.
        ASSERT_EQ(bad.has_value(), c.bad.has_value());
        if (bad) {
            EXPECT_EQ(bad->index, *c.bad);
            EXPECT_EQ(bad->message, QString::fromLatin1(c.message));
        }
    }
}

// The number goes up by one and keeps its leading zeros, so "021" gives "022" and "09" gives "10".
// Some rows look irregular but are the behaviour held here: "999" and "S99" start again at 1,
// while "S123" goes on to "S124". Outer blanks are dropped first, as in " 7 ".
TEST(TvSysEditProposals, TheNextNameAfterASelectedOne)
{
    struct Case {
        const char* after;
        // nullopt means that no name is proposed, which differs from a proposal that starts again
        // at "1".
        std::optional<const char*> proposed;
    } const cases[] = {
        {"021", "022"}, {"999", "1"},  {"S07", "S08"}, {"S99", "S1"},   {"1S", std::nullopt},
        {"9", "10"},    {"09", "10"},  {"99", "100"},  {"S9", "S10"},   {"S", "S1"},
        {"S123", "S124"}, {"s05", "s06"}, {"1234", std::nullopt}, {"0999", "1"}, {"", std::nullopt},
        {"  ", std::nullopt}, {"K01", "001"}, {" 7 ", "8"}, {"aSb", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const std::optional<QString> p = ProposeName(QString::fromLatin1(c.after));
        if (c.proposed)
            EXPECT_EQ(p, QString::fromLatin1(*c.proposed));
        else
            EXPECT_EQ(p, std::nullopt);
    }
}

TEST(TvSysEditProposals, FrequencyOneWidthAboveAndTheSameWidth)
{
    // A null pointer stands for no selected channel and gives a fixed first proposal.
    const ChannelProposal none = ProposeChannel(nullptr, u'.');
    EXPECT_EQ(none.name, "1");
    EXPECT_EQ(none.freq, "49.750");
    EXPECT_EQ(none.width, "8.000");
    const TSysChannel c = Channel(3770, 64, "21"); // 471.250 MHz, 8 MHz
    // The carrier moves up by the selected channel's own width: 3770 + 64 is 3834 eighths, 479.250
    // MHz. The new band then touches the old one without crossing it, provided the width is kept.
    const ChannelProposal p = ProposeChannel(&c, u',');
    EXPECT_EQ(p.name, "22");
    EXPECT_EQ(p.freq, "479,250");
    EXPECT_EQ(p.width, "8,000");
    const TSysChannel seven = Channel(1794, 56, "1S"); // 224.250 MHz, 7 MHz
    const ChannelProposal q = ProposeChannel(&seven, u'.');
    // A name with no successor leaves the field empty and does not hold back the rest: 1794 + 56
    // is 1850 eighths, 231.250 MHz.
    EXPECT_EQ(q.name, "");
    EXPECT_EQ(q.freq, "231.250");
    EXPECT_EQ(q.width, "7.000");
}

// The fields are copied without any range check, so a caller has to validate the channel
// afterwards. 7.9 MHz becomes 63 eighths because 63.2 is truncated, and the blanks around the name
// are removed.
TEST(TvSysEditProposals, TheDialogsFieldsIntoAChannel)
{
    TSysChannel c = Channel(0, 0, "", 0x77);
    ReadChannelFields(c, "49.76", "7.9", " S21 ", u'.');
    EXPECT_EQ(c.Freq, 398);
    EXPECT_EQ(c.Band, 63);
    EXPECT_EQ(c.nameText(), "S21");
    EXPECT_EQ(c.Reserved, 0x77); // never touched
    // An unreadable frequency is stored as 0 instead of keeping the earlier 398, and the name is
    // still taken, cut to the four characters a channel record has room for.
    ReadChannelFields(c, "x", "8", "1234567", u'.');
    EXPECT_EQ(c.Freq, 0);
    EXPECT_EQ(c.nameText(), "1234");
}

// Either '.' or ',' is taken as the separator and replaced by the one in use; a second one is
// refused. The length limit is 2 before a separator, enough for "20", and 5 when one is being
// typed. With a separator already in the text the answer is -1.
TEST(TvSysEditKeys, TheAudioShiftFilter)
{
    struct Case {
        const char* text;
        char key; // 0 Enter, 8 Backspace
        QChar sep;
        bool accept;
        QChar insert;
        int maxLength;
    } const cases[] = {
        {"6", '5', u'.', true, u'5', 2},
        {"6.5", '5', u'.', true, u'5', -1},
        {"6", '.', u'.', true, u'.', 5},
        {"6", ',', u'.', true, u'.', 5},
        {"6", '.', u',', true, u',', 5},
        {"6.5", '.', u'.', false, QChar(), -1},
        {"6,5", ',', u',', false, QChar(), -1},
        {"6", 'a', u'.', false, QChar(), 2},
        {"6", '-', u'.', false, QChar(), 2},
        {"6", 8, u'.', true, QChar(), 2},
        {"6.5", 8, u'.', true, QChar(), -1},
        {"", '1', u'.', true, u'1', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(int(c.key)));
        // Enter and Backspace are passed as flags worked out from the key codes. No row uses code
        // 0, so Enter is tested apart, below the loop.
        const KeyDecision d = ShiftEditKey(QString::fromLatin1(c.text), QChar::fromLatin1(c.key), c.sep, c.key == 0,
                                           c.key == 8);
        EXPECT_EQ(d.accept, c.accept);
        EXPECT_EQ(d.insert, c.insert);
        EXPECT_EQ(d.maxLength, c.maxLength);
        EXPECT_FALSE(d.enter);
    }
    // The filter does not judge the value: "25" is out of range, yet Enter is accepted and
    // reported through its own flag. Bringing the text into range is the work of LimitedShiftText.
    const KeyDecision enter = ShiftEditKey("25", QChar(), u'.', true, false);
    EXPECT_TRUE(enter.accept);
    EXPECT_TRUE(enter.enter);
}

// Two channels on one frequency (a file or the meter can hold them): each
// row stays with its own channel through edit, delete and sorting.
TEST(TvSysEditRows, ChannelsOnOneFrequencyStayApart)
{
    // The list is unsorted on purpose, so a row number and an index into Channels differ. Row 0 is
    // "A" at index 1; the two channels at 462 follow in the order they are stored, indices 0 and
    // 2.
    TTvSysInfo s = System({Channel(462, 64, "B1"), Channel(398, 64, "A"), Channel(462, 64, "B2"),
                           Channel(526, 64, "C")});
    EXPECT_EQ(ListRows(s), (std::vector<std::size_t>{1, 0, 2, 3}));
    // The reverse of ListRows, from a channel's index to its row; an index beyond the list gives
    // -1.
    EXPECT_EQ(RowOfChannel(s, 2), 2);
    EXPECT_EQ(RowOfChannel(s, 9), -1);

    // Deleting the second of the two deletes that one.
    EXPECT_EQ(DeleteRow(s, 2), 2);
    // Row 2 was index 2, "B2". What remains is "B1", "A", "C", and the 2 returned by DeleteRow is
    // the row to select next, now showing "C".
    ASSERT_EQ(s.Channels.size(), 3u);
    EXPECT_EQ(s.Channels[0].nameText(), "B1");
    EXPECT_EQ(s.Channels[2].nameText(), "C");

    // A channel added on the same frequency comes after the one there.
    const int row = AddChannel(s, Channel(462, 64, "B3"));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(s.Channels[ListRows(s)[2]].nameText(), "B3");

    // The check's sort keeps the order of one frequency: rows stay put.
    const std::vector<std::size_t> before = ListRows(s);
    // Names are noted instead of indices because the sort moves the channels within the vector,
    // after which the old indices no longer identify them.
    std::vector<QString> shown;
    for (std::size_t i : before)
        shown.push_back(s.Channels[i].nameText());
    // Called for its sort; the result is ignored, as "B1" and "B3" share a frequency and are bound
    // to be reported as crossing.
    FindBadChannel(s);
    for (std::size_t r = 0; r < shown.size(); ++r)
        EXPECT_EQ(s.Channels[ListRows(s)[r]].nameText(), shown[r]) << r;

    // Deleting the last row selects the new last one; the only one, none.
    EXPECT_EQ(DeleteRow(s, 3), 2);
    TTvSysInfo one = System({Channel(398, 64, "A")});
    // -1 means that no row is left to select. The same answer comes back when the list is already
    // empty, and the call then does nothing.
    EXPECT_EQ(DeleteRow(one, 0), -1);
    EXPECT_TRUE(one.Channels.empty());
    EXPECT_EQ(DeleteRow(one, 0), -1);
}

// Starting a new system empties the name, shift, count and channels but must not reset the whole
// record, or the parameter bytes would go too.
TEST(TvSysEditRows, ANewSystemKeepsTheParameters)
{
    TTvSysInfo s = System({Channel(398, 64, "A")});
    s.AudioShift = 52;
    s.ChanCount = 1;
    ClearSystem(s);
    EXPECT_TRUE(s.Channels.empty());
    EXPECT_EQ(s.ChanCount, 0);
    EXPECT_EQ(s.AudioShift, 0);
    EXPECT_EQ(s.nameText(), "");
    for (std::uint8_t b : s.Params)
        EXPECT_EQ(b, 0x5A);
}

TEST(TvSysEditActions, RulesOfTheActions)
{
    struct Case {
        const char* what;
        // Filled by position below: number of rows, selected row or -1, whether a write is
        // running, whether the link is up, and the request still pending.
        EditorState s;
        ActionRules r;
    };
    // Groups the actions expected to switch together, to keep the table short. The loop still
    // compares them one by one, so an action that leaves its group is named in the failure.
    const auto rules = [](bool first, bool next, bool add, bool del, bool edit, bool send, bool loadDevice,
                          bool saveFile) {
        ActionRules r;
        r.first = r.previous = first;
        r.next = r.last = next;
        r.add = add;
        r.del = del;
        r.edit = r.newSystem = r.loadFile = edit;
        r.send = send;
        r.loadDevice = loadDevice;
        r.saveFile = r.report = saveFile;
        return r;
    };
    // Adding stops at 112 rows, the most a system may hold, so 111 still allows it. Sending needs
    // rows, a link and no pending request; loading from the device needs the last two. While a
    // write runs, just moving through the list stays possible.
    const Case cases[] = {
        {"an empty list", {0, -1, false, true, 0}, rules(false, false, true, false, true, false, true, false)},
        {"first of three", {3, 0, false, true, 0}, rules(false, true, true, true, true, true, true, true)},
        {"middle of three", {3, 1, false, true, 0}, rules(true, true, true, true, true, true, true, true)},
        {"last of three", {3, 2, false, true, 0}, rules(true, false, true, true, true, true, true, true)},
        {"rows without selection", {3, -1, false, true, 0}, rules(false, false, true, false, true, true, true, true)},
        {"112 rows", {112, 5, false, true, 0}, rules(true, true, false, true, true, true, true, true)},
        {"111 rows", {111, 5, false, true, 0}, rules(true, true, true, true, true, true, true, true)},
        {"no link", {3, 1, false, false, 0}, rules(true, true, true, true, true, false, false, true)},
        {"a read pending", {3, 1, false, true, drReadTvSystem}, rules(true, true, true, true, true, false, false, true)},
        {"a write running", {3, 1, true, true, drWriteTvSystem},
         rules(true, true, false, false, false, false, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionRules r = Rules(c.s);
        EXPECT_EQ(r.first, c.r.first);
        EXPECT_EQ(r.previous, c.r.previous);
        EXPECT_EQ(r.next, c.r.next);
        EXPECT_EQ(r.last, c.r.last);
        EXPECT_EQ(r.add, c.r.add);
        EXPECT_EQ(r.del, c.r.del);
        EXPECT_EQ(r.edit, c.r.edit);
        EXPECT_EQ(r.newSystem, c.r.newSystem);
        EXPECT_EQ(r.send, c.r.send);
        EXPECT_EQ(r.loadDevice, c.r.loadDevice);
        EXPECT_EQ(r.loadFile, c.r.loadFile);
        EXPECT_EQ(r.saveFile, c.r.saveFile);
        EXPECT_EQ(r.report, c.r.report);
    }
}

TEST(TvSysEditTransfer, OpenedWithALinkReadsAtOnceThenIdles)
{
    Transfer t(true);
    EXPECT_EQ(t.Request(), drReadTvSystem);
    // The answer tells the caller what to do: set the device's request code if setCode is true,
    // and take its handler off if unhook is true.
    Transfer::RequestAnswer a = t.OnRequest(true);
    EXPECT_TRUE(a.setCode);
    EXPECT_EQ(a.code, drReadTvSystem);
    EXPECT_FALSE(a.unhook);
    // The read repeats until it ends (the device thread reports it).
    EXPECT_EQ(t.OnRequest(true).code, drReadTvSystem);
    EXPECT_EQ(t.OnDone(true, true, drIdle), Transfer::Done::ReadEnded);
    // The handler is released on the request after the end of the read, not by OnDone itself, so
    // one more request has to be answered with drIdle.
    a = t.OnRequest(true);
    EXPECT_EQ(a.code, drIdle);
    EXPECT_TRUE(a.unhook);
    // Without a link nothing is asked for.
    EXPECT_EQ(Transfer(false).Request(), drIdle);
    EXPECT_FALSE(Transfer(false).StartRead(false));
}

TEST(TvSysEditTransfer, AWriteEndsWhenItIsReportedDoneAlsoAfterFailures)
{
    Transfer t(true);
    // Finishes the opening read, so that the write starts from an idle transfer.
    t.OnDone(true, true, drIdle);
    ASSERT_TRUE(t.StartWrite(true));
    EXPECT_TRUE(t.Writing());
    EXPECT_EQ(t.Progress(), 0);
    EXPECT_EQ(t.OnRequest(true).code, drWriteTvSystem);
    // The progress moves while the link answers, pauses on failures and
    // without a link, and never fills before the write has ended.
    EXPECT_TRUE(t.Tick(true, 0));
    // Tick takes the state of the link and the failure count, and returns whether the progress
    // moved. One of the three calls counts, hence the 1 below.
    EXPECT_FALSE(t.Tick(true, 1));
    EXPECT_FALSE(t.Tick(false, 0));
    EXPECT_EQ(t.Progress(), 1);
    // More ticks than the bar has steps. It stops one short of the maximum, so a full bar can be
    // reached just through OnDone.
    for (int i = 0; i < 500; ++i)
        t.Tick(true, 0);
    EXPECT_EQ(t.Progress(), Transfer::kProgressMax - 1);
    EXPECT_TRUE(t.Writing());
    // A failure retried, then the write went through: its end ends the
    // progress, whatever the failure count said before.
    EXPECT_FALSE(t.Tick(true, 2));
    EXPECT_EQ(t.OnDone(true, true, drWriteTvSystem), Transfer::Done::WriteEnded);
    EXPECT_FALSE(t.Writing());
    EXPECT_EQ(t.Progress(), Transfer::kProgressMax);
    EXPECT_EQ(t.Request(), drIdle);
    EXPECT_TRUE(t.OnRequest(true).unhook);
    // No write without a link.
    EXPECT_FALSE(t.StartWrite(false));
    EXPECT_FALSE(t.Writing());
}

TEST(TvSysEditTransfer, ALostLinkClosesAnEditorOpenedWithOneOnly)
{
    Transfer online(true);
    // The read from opening is still pending here; starting a write takes its place.
    ASSERT_TRUE(online.StartWrite(true));
    // Losing the link ends the write as well: the code goes back to drIdle so that the request is
    // not left standing, and lost tells the editor to close.
    const Transfer::RequestAnswer a = online.OnRequest(false);
    EXPECT_TRUE(a.lost);
    EXPECT_TRUE(a.setCode);
    EXPECT_EQ(a.code, drIdle);
    EXPECT_FALSE(online.Writing());

    Transfer offline(false);
    // For an editor working offline a missing link is the normal state, so it is not reported as
    // lost and no code is set.
    offline.SetOffline(true);
    const Transfer::RequestAnswer b = offline.OnRequest(false);
    EXPECT_FALSE(b.lost);
    EXPECT_FALSE(b.setCode);
    // Reports without a device or a link change nothing.
    Transfer reading(true);
    EXPECT_EQ(reading.OnDone(false, true, drIdle), Transfer::Done::Ignored);
    EXPECT_EQ(reading.OnDone(true, false, drIdle), Transfer::Done::Ignored);
    EXPECT_EQ(reading.Request(), drReadTvSystem);
    // A write whose end can no longer come stops its progress.
    ASSERT_TRUE(reading.StartWrite(true));
    // Leaves the transfer idle; the opening read that the write displaced does not come back.
    reading.AbandonWrite();
    EXPECT_FALSE(reading.Writing());
    EXPECT_EQ(reading.Request(), drIdle);
}
