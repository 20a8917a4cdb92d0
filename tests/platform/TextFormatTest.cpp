/*
 * Checks the text and number helpers of TextFormat against fixed expected results: scaling, number
 * formatting, reading numbers, list splitting and joining, trimming and file names. Larger tests
 * walk a table of cases with EXPECT_EQ and print the input on a mismatch, so one wrong row does
 * not hide the rows after it. ToInt is instead compared with Qt's own conversion, and the list
 * functions are also tested as a pair, by splitting what was joined. The tests share no state and
 * can run in any order.
 */
#include "platform/TextFormat.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace TextFormat;

namespace {

struct MulDivCase {
    int a, b, c, expected;
};

TEST(MulDiv, RoundsHalfAwayFromZeroWithAnySigns)
{
    // Ties go away from zero by the sign of the whole quotient, not of one argument: 10 * 1 / -4
    // is -2.5 and gives -3, while -10 * 1 / -4 is 2.5 and gives 3. Plain integer division would
    // cut both to 2 in size.
    const MulDivCase cases[] = {
        {10, 3, 4, 8},    // 7.5 -> 8
        {10, 1, 4, 3},    // 2.5 -> 3
        {9, 1, 4, 2},     // 2.25 -> 2
        {-10, 1, 4, -3},  // -2.5 -> -3
        {10, -1, 4, -3},
        {10, 1, -4, -3},
        {-10, 1, -4, 3},
        {-9, 1, 4, -2},   // -2.25 -> -2
        {-11, 1, 4, -3},  // -2.75 -> -3
        {7, 0, 3, 0},
        {5, 5, 1, 25},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
    };
    for (const MulDivCase& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(MulDiv, UsesSixtyFourBitsAndReportsImpossibleResults)
{
    EXPECT_EQ(MulDiv(100000, 100000, 100000), 100000); // the product exceeds 32 bits
    EXPECT_EQ(MulDiv(INT_MAX, INT_MAX, INT_MAX), INT_MAX);
    // INT_MIN is a valid result although its magnitude has no positive int, so a range check made
    // on the magnitude must allow one more on the negative side.
    EXPECT_EQ(MulDiv(INT_MIN, 1, 1), INT_MIN);
    // A zero divisor and an overflow share the result -1, which a valid division can also give, so
    // a caller cannot tell them apart by the value alone.
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
    // The quotient would be 4294967294, about twice INT_MAX; it is refused, not wrapped or
    // clamped.
    EXPECT_EQ(MulDiv(INT_MAX, 4, 2), -1); // result does not fit
}

struct FloatCase {
    const char* pattern;
    double value;
    const char* expected;
};

// The integer reader gives what QStringView::toInt gives, value and refusal
// alike: plain digits of every length around int's limits, signs, blanks,
// other digits and letters, and random texts of those characters.
TEST(ToInt, ReadsWhatTheGeneralConversionReads)
{
    const char16_t* texts[] = {u"0", u"7", u"-7", u"-0", u"007", u"123456789", u"-123456789", u"1234567890",
                               u"2147483647", u"2147483648", u"-2147483648", u"-2147483649", u"99999999999",
                               u"", u"-", u"--5", u"+5", u" 5", u"5 ", u"5-", u"1e3", u"0x10", u"12a", u"\u0663",
                               u"\uff15", u"1.5", u"1,5", u"\u00a05"};
    for (const char16_t* t : texts) {
        const QStringView v(t);
        // The flags start out opposite, so a ToInt that leaves its flag untouched on a refused
        // text fails the comparison.
        bool want = false, got = true;
        const int wantValue = v.toInt(&want, 10);
        EXPECT_EQ(ToInt(v, &got), wantValue) << v.toString().toStdString();
        EXPECT_EQ(got, want) << v.toString().toStdString();
    }
    // The order matters: the four ASCII digits must stay first, because the index below folds its
    // surplus values onto entries 0 to 3.
    const char16_t alphabet[] = {u'0', u'1', u'5', u'9', u'-', u'+', u' ', u'a', u'.', u'\u0663'};
    // A fixed seed gives the same 20000 texts on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 20000; ++round) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, folded to lengths 0 to 12. That covers the empty text
        // and goes past the ten digits of INT_MAX.
        const int length = int(seed >> 28) % 13;
        QString text;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Mostly digits, so that long numbers come too.
            const std::uint32_t pick = (seed >> 24) % 16;
            // Values 0 to 9 pick an entry directly and 10 to 15 fold to 2, 3, 0, 1, 2, 3, so 10 of
            // the 16 values give an ASCII digit.
            text += QChar(alphabet[pick < 10 ? pick : pick % 4]);
        }
        bool want = false, got = true;
        const int wantValue = QStringView(text).toInt(&want, 10);
        // ASSERT ends the test at the first mismatch; with EXPECT one fault could print thousands
        // of failures.
        ASSERT_EQ(ToInt(text, &got), wantValue) << text.toStdString();
        ASSERT_EQ(got, want) << text.toStdString();
    }
}

TEST(FormatFloat, PatternsRoundingAndSigns)
{
    // Semicolons part the patterns for positive, negative and zero values. The section for zero is
    // chosen after rounding: 0.01 under "0.0;(0.0);zero" rounds to 0.0 and prints "zero". A
    // negative section brings its own marks, so -2.5 gives "(2.5)" without a minus; an empty one
    // falls back to the first section with a minus, as in "-1.3". A percent sign is plain text and
    // does not scale the value. Beyond fifteen significant digits the rest is rounded and filled
    // with zeros.
    const FloatCase cases[] = {
        {"0.000", 47.125, "47.125"},
        {"0.000", 0.0005, "0.001"},
        {"0.000", -0.0005, "-0.001"},
        {"0.0", 2.25, "2.3"},
        {"0.0", -2.25, "-2.3"},
        {"0.0", 0.05, "0.1"},
        {"0.0", -0.04, "0.0"}, // rounds to zero: no sign
        {"0.0", 99.96, "100.0"},
        {"0.00", 2.675, "2.68"},  // stored as 2.67499..., rounded as written
        {"0.00", 1.005, "1.01"},
        {"#0.0", 0.5, "0.5"},
        {"#0.0", 12.34, "12.3"},
        {"#.00", 0.5, ".50"},
        {"00", 5, "05"},
        {"00", -5, "-05"},
        {"00", 123, "123"},
        {"00", 4.5, "05"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", -0.4, "0"},
        {"0", 1e6, "1000000"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2.0, "2"},
        {"0.0#", 1.234, "1.23"},
        {"#,##0.0", 1234567.25, "1,234,567.3"},
        {"#,##0", 999, "999"},
        {"0.000 MHz", 47.125, "47.125 MHz"},
        {"'f='0.0' dB'", 3.14, "f=3.1 dB"},
        {"Level 0.0", 7, "Level 7.0"},
        {"0.0;(0.0)", -2.5, "(2.5)"},
        {"0.0;(0.0);zero", 0.01, "zero"},
        {"0.0;;zero", -1.25, "-1.3"},
        // Whole numbers, up to fifteen digits and beyond.
        {"Loading channels data 0%", 57, "Loading channels data 57%"},
        {"0.0", -7, "-7.0"},
        {"0.##", 100, "100"},
        {"#,##0", 999999999999999, "999,999,999,999,999"},
        {"0", 1e15, "1000000000000000"},
        {"0", 1234567890123456789.0, "1234567890123460000"},
        {"#.00", 0, ".00"},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value, u'.'), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value;
}

TEST(FormatFloat, UsesTheGivenSeparator)
{
    EXPECT_EQ(FormatFloat("0.000", 47.125, u','), "47,125");
    // With a decimal comma the groups are parted by a blank, since a comma in both roles would be
    // ambiguous. The pattern itself keeps its comma and point whatever separator is given.
    EXPECT_EQ(FormatFloat("#,##0.0", 1234.5, u','), "1 234,5");
    // An empty pattern is not an empty result: the number comes in its shortest form, still with
    // the given separator.
    EXPECT_EQ(FormatFloat("", 2.5, u','), "2,5");
}

TEST(FormatTenths, IsExactForLevels)
{
    // The value is a whole count of tenths, so a tie is exact: 25 under "0" is 2.5 and gives "3".
    // A value that rounds to zero loses its sign, as -4 does.
    const struct {
        const char* pattern;
        int tenths;
        const char* expected;
    } cases[] = {
        {"0.0", -318, "-31.8"},
        {"0.0", 5, "0.5"},
        {"0.0", -5, "-0.5"},
        {"0.0", 0, "0.0"},
        {"0", 25, "3"},
        {"0", -25, "-3"},
        {"0", -4, "0"},
        {"0.00", 1234, "123.40"},
        {"#0.0", 1200, "120.0"},
        {"00", 15, "02"},
        {"0.0 dB", 1031, "103.1 dB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTenths(QString::fromUtf8(c.pattern), c.tenths, u'.'), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.tenths;
    EXPECT_EQ(FormatTenths("0.0", -318, u','), "-31,8");
    // INT_MIN cannot be negated within int, so the digits must be taken in a wider or unsigned
    // type.
    EXPECT_EQ(FormatTenths("0.0", INT_MIN, u'.'), "-214748364.8");
}

TEST(Padding, LikePercentSAndPercentD)
{
    EXPECT_EQ(PadLeft("ab", 5), "   ab");
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadLeft("abcdef", 3), "abcdef"); // never cut
    EXPECT_EQ(FormatInt(7, 3), "  7");
    // Blanks go before the sign, but zeros go after it, as in "-007" below. The width counts the
    // sign in both cases.
    EXPECT_EQ(FormatInt(-7, 3), " -7");
    EXPECT_EQ(FormatInt(7, 3, true), "007");
    EXPECT_EQ(FormatInt(-7, 4, true), "-007");
    EXPECT_EQ(FormatInt(12345, 3, true), "12345");
    EXPECT_EQ(FormatInt(INT_MIN, 3, true), "-2147483648");
}

TEST(CommaText, SplitsLikeTheVclList)
{
    // Blanks around a comma belong to that comma, but two commas enclose an empty item. A closing
    // quote ends its item even with no separator after it, so "a"b gives two. Empty text gives no
    // items, while a pair of quotes gives one empty item.
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b  c", {"a", "b", "c"}},               // blanks separate too
        {"  a , b ", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"\"\"", {""}},
        {"", {}},
        {"\"open", {"open"}},                      // quote never closed
        {"\"a\"b", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(CommaText, JoinQuotesWhatNeedsItAndRoundTrips)
{
    EXPECT_EQ(JoinCommaText({"a", "b c", "d,e", "f\"g", ""}), "a,\"b c\",\"d,e\",\"f\"\"g\",");
    // A lone empty item must be quoted: written as nothing, it would read back as an empty list.
    // Next to other items the commas already show it.
    EXPECT_EQ(JoinCommaText({""}), "\"\"");
    EXPECT_EQ(JoinCommaText({}), "");
    // The item " lead" needs its quotes for the blank at its start, which splitting would
    // otherwise skip.
    const QList<QStringList> lists = {
        {"a", "", "b"}, {"", "x"}, {"x", ""}, {""}, {"Канал 1", "q\"", " lead"}, {"1", "2", "3"},
    };
    for (const QStringList& list : lists)
        EXPECT_EQ(SplitCommaText(JoinCommaText(list)), list) << JoinCommaText(list).toStdString();
}

TEST(DelimitedText, DelimiterQuoteAndStrictMode)
{
    EXPECT_EQ(SplitDelimitedText("a;b c;d", u';'), QStringList({"a", "b", "c", "d"}));
    // The last argument turns strict mode on: just the delimiter separates, and blanks are part of
    // the item.
    EXPECT_EQ(SplitDelimitedText("a;b c;d", u';', u'"', true), QStringList({"a", "b c", "d"}));
    EXPECT_EQ(SplitDelimitedText("'x;y';z", u';', u'\''), QStringList({"x;y", "z"}));
    EXPECT_EQ(SplitDelimitedText(" a ; ;b", u';', u'"', true), QStringList({" a ", " ", "b"}));
    EXPECT_EQ(SplitDelimitedText("a;", u';', u'"', true), QStringList({"a", ""}));
}

// A NUL, like every other control character, ends an item outside quotes
// and is skipped with the blanks around it; inside quotes it is kept. No
// character holds a splitter in place: a text of n characters never gives
// more than n + 1 items.
TEST(DelimitedText, ControlCharactersIncludingNulSeparateAndAreNeverStuckOn)
{
    // The texts are joined from pieces because a NUL inside a plain C string would end it there.
    const QChar nul(0);
    const QString line = QStringLiteral("33074") + nul + QStringLiteral(",48,64,\"21\",3,6900");
    testsupport::RunBounded([&] {
        // The NUL and the comma after it count as one separator, so no empty item appears between
        // 33074 and 48.
        EXPECT_EQ(SplitCommaText(line), QStringList({"33074", "48", "64", "21", "3", "6900"}));
        EXPECT_EQ(SplitDelimitedText(QStringLiteral("E2") + nul + QStringLiteral(";47.00;54.00"), u';'),
                  QStringList({"E2", "47.00", "54.00"}));
        EXPECT_EQ(SplitCommaText(QString(nul) + u'a' + nul + nul + u'b' + nul), QStringList({"a", "b"}));
        EXPECT_EQ(SplitCommaText(QStringLiteral("\"a") + nul + QStringLiteral("b\"") + nul + u'c'),
                  QStringList({QStringLiteral("a") + nul + u'b', QStringLiteral("c")}));
        // In strict mode the NUL is ordinary content and stays in the item, as a blank would.
        EXPECT_EQ(SplitDelimitedText(QStringLiteral("a") + nul + QStringLiteral(";b"), u';', u'"', true),
                  QStringList({QStringLiteral("a") + nul, QStringLiteral("b")}));
    });
    // Every character from 0 to 0x7F at every place of a short text.
    testsupport::RunBounded([] {
        for (char16_t ch = 0; ch < 0x80; ++ch) {
            // The text has six characters, so 0 to 6 are all its gaps, both ends included. With
            // the insertion it has seven, and at most eight items may come out.
            for (int at = 0; at <= 6; ++at) {
                QString text = QStringLiteral("a,\"b\",");
                text.insert(at, QChar(ch));
                for (bool strict : {false, true}) {
                    const QStringList items = SplitDelimitedText(text, u',', u'"', strict);
                    EXPECT_LE(items.size(), text.size() + 1) << int(ch) << " at " << at;
                }
            }
        }
    });
}

TEST(UnitTextToFloat, ReadsTheLeadingNumber)
{
    // The number ends at the first character that cannot continue it, and the rest is ignored. At
    // least one digit is needed: "-" and ". MHz" give nullopt, which a caller can tell from a real
    // zero.
    const struct {
        const char* text;
        QChar separator;
        std::optional<double> expected;
    } cases[] = {
        {"47.125 MHz", u'.', 47.125},
        {"47.125", u'.', 47.125},
        {"  862.0MHz", u'.', 862.0},
        {"-3,5dB", u',', -3.5},
        {"+12", u'.', 12.0},
        {"47.", u'.', 47.0},       // what the old four-character cut left
        {"47.125 ", u'.', 47.125},
        {".5", u'.', 0.5},
        {"47,125 MHz", u'.', 47.0}, // wrong separator: the number ends there
        {"MHz", u'.', std::nullopt},
        {"", u'.', std::nullopt},
        {"-", u'.', std::nullopt},
        {". MHz", u'.', std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnitTextToFloat(QString::fromUtf8(c.text), c.separator), c.expected) << c.text;
}

TEST(TypedNumber, ReadsANumberWithTheUsersSeparator)
{
    // Unlike UnitTextToFloat, the whole text must be a number, apart from blanks at the ends. A
    // wrong separator is therefore refused, not read as 1, and so are a unit, the words for
    // infinity and NaN, and 1e999, which is too large for a double.
    const struct {
        const char* text;
        QChar separator;
        std::optional<double> expected;
    } cases[] = {
        {"1.5", u'.', 1.5},
        {" 2,25 ", u',', 2.25},
        {"-3", u'.', -3.0},
        {"+4", u',', 4.0},
        {"1e3", u'.', 1000.0},
        {"1.5", u',', std::nullopt}, // a point where the separator is a comma
        {"1,5", u'.', std::nullopt},
        {"", u'.', std::nullopt},
        {"   ", u',', std::nullopt},
        {"12 MHz", u'.', std::nullopt},
        {"inf", u'.', std::nullopt},
        {"nan", u',', std::nullopt},
        {"1e999", u'.', std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedNumber(QString::fromUtf8(c.text), c.separator), c.expected) << c.text;
}

TEST(TrimControls, TakesBlanksAndControlCharactersOffBothEnds)
{
    // Being a QString, it makes the sums below QString concatenations that keep the NUL. The split
    // also keeps "\x01" apart from "b", which would otherwise be read as a further hex digit.
    const QString nul(QChar(0));
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"plan", "plan"},
        {"  a b  ", "a b"},                                     // blanks inside stay
        {"\t\r\nname\r\n", "name"},
        {nul + "name" + nul + nul, "name"},                     // NUL is a control character
        {"\x01\x1f\x20x\x1f", "x"},                           // every code up to the space
        {"a\x01" + nul + "b", "a\x01" + nul + "b"},             // controls inside stay
        {"\x7f x \x7f", "\x7f x \x7f"},                         // DEL is no control character here
        {"\u00a0x\u00a0", "\u00a0x\u00a0"},                     // nor a no-break space
        {QString::fromUtf8(" Канал 5\t"), QString::fromUtf8("Канал 5")},
        {nul, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimControls(c.text), c.expected) << c.text.toStdString();
}

TEST(SafeFileName, ReplacesWhatCannotBeInAName)
{
    // One underscore stands for each replaced character, so the length is kept, but different
    // names can become the same.
    EXPECT_EQ(SafeFileName("a\\b/c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(SafeFileName(".hidden"), "_hidden");
    EXPECT_EQ(SafeFileName(".."), "_.");
    // Just the dot at the very start is replaced; later dots stay, because without the slashes
    // they no longer form path steps.
    EXPECT_EQ(SafeFileName("../../etc/passwd"), "_._.._etc_passwd");
    EXPECT_EQ(SafeFileName(QString::fromUtf8("tab\there\nnl")), "tab_here_nl");
    EXPECT_EQ(SafeFileName(QString::fromUtf8("Канал 5.rq")), QString::fromUtf8("Канал 5.rq"));
    // Empty text stays empty, so a caller that needs a usable name must provide one itself.
    EXPECT_EQ(SafeFileName(""), "");
}

} // namespace
