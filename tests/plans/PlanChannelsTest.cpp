// The channels offered for a point (one middle of a channel for the list and
// the point dialog), the first point of a new plan, where a new point goes,
// the rules of the plan query dialog and the alignment of the list texts.
#include "PlanManagerSupport.h"

#include "plans/PlanChannels.h"
#include "plans/PlanListDrawing.h"
#include "plans/PlanQuery.h"

#include <QFont>
#include <QFontMetrics>

using namespace pmtest;

namespace {

// Fills just the number, frequency and type cells and leaves the rest as a new row has them, so
// tests built on it can rely on those three alone.
TPlanViewRow Row(const char* no, const char* freq, const char* type)
{
    TPlanViewRow r;
    r.Cells[PlanView::colNo] = QString::fromLatin1(no);
    r.Cells[PlanView::colFreq] = QString::fromLatin1(freq);
    r.Cells[PlanView::colType] = QString::fromLatin1(type);
    return r;
}

} // namespace

TEST(PlanChannels, APointLiesOnAChannelAtItsCarrierOrInItsMiddle)
{
    // Scope refills the program's channel table with S5 first and then 21 to 26, which is why
    // Entry(0) is S5 and Entry(1) is 21 below. The references point into that table, so it must
    // not be refilled while they are in use.
    Scope scope;
    const ChannelTable& t = FreqAndChannTable();
    const TFreqAndChann& ch21 = t.Entry(1); // 471.25 MHz, 8 MHz
    const TFreqAndChann& s5 = t.Entry(0);   // 224.25 MHz, 7 MHz
    struct Case {
        const char* freq;
        const char* type;
        const TFreqAndChann* channel;
        bool lies;
    };
    // Frequencies are exact matches, not nearest ones: 471.2 MHz times 8 is 3769.6, which would
    // round to 21's carrier index 3770, yet the row must not lie on the channel. Text that is no
    // number lies on no channel.
    const Case cases[] = {
        {"471.250", "A", &ch21, true},
        {"474.000", "D", &ch21, true},   // 471.25 - 1.25 + 4
        {"474.000", "A", &ch21, false},  // an analogue point only at the carrier
        {"471.250", "D", &ch21, false},
        {"226.500", "D", &s5, true},     // 224.25 - 1.25 + 3.5: the 7 MHz channel's middle
        {"226.000", "D", &s5, false},
        {"471.2", "A", &ch21, false},
        {"abc", "A", &ch21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        // The number cell is left empty on purpose: a row matches a channel by frequency and type,
        // not by what its number says.
        EXPECT_EQ(PlanChannels::RowLiesOn(Row("", c.freq, c.type), *c.channel, u'.'), c.lies);
    }
    // In 1/8 MHz: the lower edge is 10 steps (1.25 MHz) below the carrier and half of the 56-step
    // width is 28, giving 1812, or 226.5 MHz. That is the digital frequency accepted for S5 above.
    EXPECT_EQ(PlanChannels::CentreIndex(s5), 1794 - 10 + 28);
}

TEST(PlanChannels, TheListOffersFreeChannelsAndProposesTheOneAfterTheSelectedRow)
{
    Scope scope;
    const ChannelTable& t = FreqAndChannTable();
    struct Case {
        const char* name;
        TPlanViewRows rows;
        int selected;
        bool editing;
        QStringList names;
        int proposed;
    };
    // The last value is a position in the offered names, not in the channel table. With 21 taken
    // and selected, the names are S5, 22, 23 and so on, so position 1 proposes 22. When 22 is
    // taken as well, by a digital row at 479.25 - 1.25 + 4 = 482 MHz, the proposal falls back to
    // position 0.
    const std::vector<Case> cases = {
        {"empty plan", {}, -1, false, {"S5", "21", "22", "23", "24", "25", "26"}, 0},
        {"after 21", {Row("21", "471.250", "A")}, 0, false, {"S5", "22", "23", "24", "25", "26"}, 1},
        {"22 taken: the first listed is proposed",
         {Row("21", "471.250", "A"), Row("22", "482.000", "D")}, 0, false, {"S5", "23", "24", "25", "26"}, 0},
        {"a digital row in a 7 MHz channel's middle takes it", {Row("S5", "226.500", "D")}, -1, false,
         {"21", "22", "23", "24", "25", "26"}, 0},
        {"editing keeps the row's own channel", {Row("21", "471.250", "A"), Row("22", "479.250", "A")}, 0, true,
         {"S5", "21", "23", "24", "25", "26"}, 0},
        {"no row selected proposes the first", {Row("23", "487.250", "A")}, -1, false,
         {"S5", "21", "22", "24", "25", "26"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A selected row of -1 means none. With editing set, the selected row does not count as
        // taking its channel, so 21 stays on offer in the fifth case.
        const PlanChannels::ChannelList l = PlanChannels::PointChannelList(t, c.rows, c.selected, c.editing, u'.');
        EXPECT_EQ(l.Names, c.names);
        // The loop below indexes both lists with one counter, so a difference in length has to
        // stop the test here.
        ASSERT_EQ(l.TableIndex.size(), std::size_t(l.Names.size()));
        // Names and TableIndex run in parallel. Once S5 is taken, position 0 holds the name 21 and
        // table index 1, so a caller must go through TableIndex to reach the right channel.
        for (std::size_t i = 0; i < l.TableIndex.size(); ++i)
            EXPECT_EQ(t.ChannelShortName(l.TableIndex[i]), l.Names[qsizetype(i)]);
        EXPECT_EQ(l.Selected, c.proposed);
    }
}

TEST(PlanChannels, ANewPlansFirstPointIsTheFirstChannelsCarrier)
{
    Scope scope(QString(), QLocale(QLocale::German));
    const std::optional<TPlanViewRow> row = PlanChannels::FirstPointRow(FreqAndChannTable(), {}, u',');
    // The row is dereferenced from here on, so a missing one ends the test at once.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Cells[PlanView::colNo], "S5");
    EXPECT_EQ(row->Cells[PlanView::colName], "S5 Ch");
    EXPECT_EQ(row->Cells[PlanView::colFreq], "224,250");
    EXPECT_EQ(row->Cells[PlanView::colType], "A");
    EXPECT_EQ(row->Cells[PlanView::colNoise], "+6,000");
    // S5 is 7 MHz wide, yet the analogue point's band cell reads 8,000; it does not follow the
    // channel's width.
    EXPECT_EQ(row->Cells[PlanView::colBand], "8,000");
    EXPECT_EQ(row->Cells[PlanView::colModulation], "-");
    // Modulation shows a dash while the symbol rate is an empty text, so the two cells cannot be
    // checked alike.
    EXPECT_TRUE(row->Cells[PlanView::colSymbolRate].isEmpty());
    EXPECT_FALSE(row->Source);
    // Without channels there is nothing to propose.
    FreqAndChannTable().SetEntries({}, QString());
    EXPECT_FALSE(PlanChannels::FirstPointRow(FreqAndChannTable(), {}, u','));
}

// The separator is passed in and no text is translated, so this test needs no Scope.
TEST(PlanChannels, ANewPointGoesBeforeTheFirstRowNotBelowIt)
{
    const TPlanViewRows rows = {Row("", "100.000", "A"), Row("", "200.000", "A"), Row("", "300.000", "A")};
    struct Case {
        const char* freq;
        int at;
    };
    // 150 stops at the 200 row, index 1. An equal 200 also gives 1, so a new point goes ahead of
    // one at the same frequency. 400 finds no such row and is appended at 3, and text that is no
    // number goes to the front.
    for (const Case& c : {Case{"150.000", 1}, Case{"50.000", 0}, Case{"400.000", 3}, Case{"200.000", 1},
                          Case{"x", 0}}) {
        SCOPED_TRACE(c.freq);
        EXPECT_EQ(PlanChannels::InsertPosition(rows, QString::fromLatin1(c.freq), u'.'), c.at);
    }
}

TEST(PlanQuery, NumbersNamesAndTheChecksOfOk)
{
    Scope scope;
    // The second argument is the highest number allowed, itself included: with 1 to 3 used and a
    // limit of 6, the numbers 4, 5 and 6 are left.
    EXPECT_EQ(PlanQuery::FreeNumbers({"1", "2", "3"}, 6), (QStringList{"4", "5", "6"}));
    EXPECT_EQ(PlanQuery::FreeNumbers({"1", "2"}, 2), QStringList());
    EXPECT_EQ(PlanQuery::FreeNumbers({}, 255).size(), 255);
    EXPECT_EQ(PlanQuery::ProposedName("4"), "Plan N4");
    // These are the nine characters Windows does not allow in a file name.
    for (QChar c : QStringLiteral("\"*/:<>?\\|"))
        EXPECT_TRUE(PlanQuery::RefusedNameChar(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ9 -_.Ж"))
        EXPECT_FALSE(PlanQuery::RefusedNameChar(c)) << int(c.unicode());
    EXPECT_EQ(PlanQuery::CheckOk(" \t ", true), "Name is not specified, please specify!");
    // Every control character counts as a blank, NUL too; a no-break space
    // and DEL are characters of a name.
    EXPECT_EQ(PlanQuery::CheckOk(QString(QChar(0)) + QStringLiteral("\x01\x1f"), true),
              "Name is not specified, please specify!");
    EXPECT_TRUE(PlanQuery::CheckOk(QStringLiteral("\u00a0"), true).isEmpty());
    EXPECT_TRUE(PlanQuery::CheckOk(QStringLiteral("\x7f"), true).isEmpty());
    // Both the name and the number are missing here, and the name is reported first. The flag says
    // whether a number is chosen.
    EXPECT_EQ(PlanQuery::CheckOk("", false), "Name is not specified, please specify!");
    EXPECT_EQ(PlanQuery::CheckOk("A", false), "Number is not specified, please specify!");
    EXPECT_TRUE(PlanQuery::CheckOk("A", true).isEmpty());
}

TEST(PlanQuery, TheDialogOffersFreeNumbersOrTheEditedOneAndKeepsItselfOpen)
{
    Scope scope(QStringLiteral("en"));
    {
        // Plan number -1 opens the dialog for a new plan. Of 255 numbers three are used, which
        // leaves 252 in the box, and the lowest free one also gives the proposed name.
        TInQueryFrm d(nullptr, -1, {"1", "2", "3"}, 255);
        EXPECT_EQ(d.ComboBox1->count(), 252);
        EXPECT_EQ(d.ComboBox1->currentText(), "4");
        EXPECT_EQ(d.Edit1->text(), "Plan N4");
        EXPECT_EQ(d.Edit1->maxLength(), 16);
        QStringList notes;
        int beeps = 0;
        // Both callbacks are replaced before any key or button, so the dialog reports to the test
        // instead of the user.
        d.Notify = [&](QWidget*, const QString& t) { notes << t; };
        d.Beep = [&] { ++beeps; };
        // False means the key is swallowed, and each refused key beeps once; the accepted x adds
        // no beep.
        EXPECT_FALSE(d.Edit1KeyPress(u'?'));
        EXPECT_FALSE(d.Edit1KeyPress(u'|'));
        EXPECT_TRUE(d.Edit1KeyPress(u'x'));
        EXPECT_EQ(beeps, 2);
        // Setting the text directly goes round the key filter, so OK has to make its own check of
        // the name.
        d.Edit1->setText("   ");
        d.Button1Click();
        EXPECT_EQ(notes, QStringList{"Name is not specified, please specify!"});
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    {
        // Both numbers of a limit of 2 are used, so there is none to offer and no name to propose.
        // OK then reports one problem at a time: the name first, and the number once a name is
        // there.
        TInQueryFrm d(nullptr, -1, {"1", "2"}, 2);
        EXPECT_EQ(d.ComboBox1->count(), 0);
        EXPECT_TRUE(d.Edit1->text().isEmpty());
        QStringList notes;
        d.Notify = [&](QWidget*, const QString& t) { notes << t; };
        d.Beep = [] {};
        d.Button1Click();
        d.Edit1->setText("Named");
        d.Button1Click();
        EXPECT_EQ(notes, (QStringList{"Name is not specified, please specify!", "Number is not specified, please specify!"}));
    }
    {
        // When plan 7 is edited, its own number is the sole choice, although it is in the used
        // list and other numbers up to 16 are free.
        TInQueryFrm d(nullptr, 7, {"7"}, 16);
        EXPECT_EQ(d.ComboBox1->count(), 1);
        EXPECT_EQ(d.ComboBox1->currentText(), "7");
        EXPECT_EQ(d.windowTitle(), "Properties of the channel plan 7");
    }
}

TEST(PlanListDrawing, ValuesOfAColumnEndOnTheirTemplatesRightEdge)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    // The expected edges are computed from the same metrics that are passed in, so the checks hold
    // even where the font is replaced by another.
    const QFontMetrics fm(f);
    const int width = 100;
    // The edge comes from the column's template, not from the value, so numbers of different
    // lengths line up on the right. With a template 48 pixels wide in a column of 100, the edge is
    // 100 - (100 - 48) / 2 = 74.
    const int freqRight = PlanListDrawing::PointTextRight(3, width, "471.250", fm);
    EXPECT_EQ(freqRight, PlanListDrawing::PointTextRight(3, width, "5.000", fm));
    EXPECT_EQ(freqRight, width - (width - fm.horizontalAdvance("000.000")) / 2);
    // A lone dash stands in the middle.
    EXPECT_EQ(PlanListDrawing::PointTextRight(5, width, " - ", fm), width - (width - fm.horizontalAdvance("-")) / 2);
    // This column gives -1 instead of a position, so a caller has to check for it before using the
    // result as a coordinate.
    EXPECT_EQ(PlanListDrawing::PointTextRight(7, width, "QAM 64", fm), -1);
    // The box is centred on the width of two digits. If "33" takes 14 pixels, the edge in a box of
    // 40 is 13 + 14 = 27.
    EXPECT_EQ(PlanListDrawing::NumberBoxRight(40, fm), (40 - fm.horizontalAdvance("33")) / 2 + fm.horizontalAdvance("33"));
}
