// The TV system channel dialog: its two checks and key filters as tables, and
// the dialog itself (offscreen): OK checks the width before the frequency and
// shows no message, leaving a field shows one, and leaving for Cancel checks
// nothing.
#include "plans/ChanEdChecks.h"
#include "plans/TChanUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ChanEd;
using Outcome = FieldCheck::Outcome;

// The entered width is first cut down to a multiple of 0.25 and only then held against the range
// 1.5 to 20. So 7.9 passes as 7.750, 20.2 passes because the cut makes it 20.000, and 1.49 fails
// because the cut makes it 1.250.
TEST(ChanEdChecks, Width)
{
    // The before text is the cut value, and it is filled on Pass and on Fail. The after text is
    // the limit to put into the field, filled on Fail only: 25 gives 25.000 before and 20.000
    // after. Text that is no number leaves both empty.
    struct Case {
        const char* text;
        Outcome outcome;
        const char* before;
        const char* after;
    } const cases[] = {
        {"8", Outcome::Pass, "8.000", ""},       {"7.9", Outcome::Pass, "7.750", ""},
        {"1.5", Outcome::Pass, "1.500", ""},     {"20", Outcome::Pass, "20.000", ""},
        {"0.3", Outcome::Fail, "0.250", "1.500"}, {"25", Outcome::Fail, "25.000", "20.000"},
        {"1.49", Outcome::Fail, "1.250", "1.500"}, {"20.2", Outcome::Pass, "20.000", ""},
        {"x", Outcome::NotANumber, "", ""},      {"", Outcome::NotANumber, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldCheck r = CheckWidth(QString::fromLatin1(c.text), u'.');
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.before, QString::fromLatin1(c.before));
        EXPECT_EQ(r.after, QString::fromLatin1(c.after));
        // The band message belongs to Fail alone. NotANumber carries a different message, built
        // from the typed text, and the check below the loop covers it.
        if (r.outcome == Outcome::Fail) {
            EXPECT_EQ(r.message, "Check band in TV sys");
        }
    }
    EXPECT_EQ(CheckWidth("x", u'.').message, "'x' is not a valid floating point value");
    EXPECT_EQ(CheckWidth("7,9", u',').before, "7,750");
}

// The lower limit is 6.25 whatever the width, while the upper one moves with it: 901.25 less the
// width. A width of 8 allows 893.25, and a width of 1.5 allows 899.75. Both limits themselves
// pass, and 0.01 above the upper one already fails.
TEST(ChanEdChecks, Frequency)
{
    // Both inputs are texts because either can fail to be a number, and the message then quotes
    // the one at fault. The message for the upper limit repeats the width as it was typed, so 1.5
    // stays 1.5 while the corrected frequency gets three decimals.
    struct Case {
        const char* freq;
        const char* width;
        Outcome outcome;
        const char* after;
        const char* message;
    } const cases[] = {
        {"49.76", "8", Outcome::Pass, "", ""},
        {"6.25", "8", Outcome::Pass, "", ""},
        {"893.25", "8.000", Outcome::Pass, "", ""},
        {"6.2", "8", Outcome::Fail, "6.250", "Channel start frequency has to be above or equal 6.250 MHz."},
        {"5", "8", Outcome::Fail, "6.250", "Channel start frequency has to be above or equal 6.250 MHz."},
        {"900", "8.000", Outcome::Fail, "893.250",
         "Channel end frequency has to be less or equal 893.25 MHz, BandWidth 8.000 MHz."},
        {"893.26", "8.000", Outcome::Fail, "893.250",
         "Channel end frequency has to be less or equal 893.25 MHz, BandWidth 8.000 MHz."},
        {"899.9", "1.5", Outcome::Fail, "899.750",
         "Channel end frequency has to be less or equal 899.75 MHz, BandWidth 1.5 MHz."},
        {"abc", "8", Outcome::NotANumber, "", "'abc' is not a valid floating point value"},
        {"100", "w", Outcome::NotANumber, "", "'w' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        const FieldCheck r = CheckFrequency(QString::fromLatin1(c.freq), QString::fromLatin1(c.width), u'.');
        EXPECT_EQ(r.outcome, c.outcome);
        // Unlike the width, a frequency is not cut to a step: 49.76 passes although it is no
        // multiple of 0.25, and before stays empty in these cases.
        EXPECT_EQ(r.before, "");
        EXPECT_EQ(r.after, QString::fromLatin1(c.after));
        EXPECT_EQ(r.message, QString::fromLatin1(c.message));
    }
    // The system's separator, also in the message.
    const FieldCheck comma = CheckFrequency("900", "8,000", u',');
    EXPECT_EQ(comma.after, "893,250");
    EXPECT_EQ(comma.message, "Channel end frequency has to be less or equal 893,25 MHz, BandWidth 8,000 MHz.");
}

TEST(ChanEdChecks, NumberKeys)
{
    // Both point and comma count as the separator key, and insert holds the character that really
    // goes in, which is the one given by sep. Enter and Backspace are accepted with a null insert,
    // since there is nothing to replace.
    struct Case {
        const char* text;
        char key; // 0 Enter, 8 Backspace
        bool frequency;
        QChar sep;
        bool accept;
        QChar insert;
        // The limit follows from the text before the key. Without a separator it is 3 for a
        // frequency and 2 for a width. Typing the separator after 49 raises it to 6, and with 49.7
        // in the field it is 5. It is filled for refused keys as well.
        int maxLength;
    } const cases[] = {
        {"49", '7', true, u'.', true, u'7', 3},   {"4", '9', false, u'.', true, u'9', 2},
        {"49.7", '5', true, u'.', true, u'5', 5}, {"49", '.', true, u'.', true, u'.', 6},
        {"49", ',', true, u'.', true, u'.', 6},   {"49", '.', true, u',', true, u',', 6},
        {"49.7", '.', true, u'.', false, QChar(), 5}, {"49,7", ',', true, u',', false, QChar(), 5},
        {"49", 'e', true, u'.', false, QChar(), 3}, {"49", 0, true, u'.', true, QChar(), 3},
        {"49", 8, false, u'.', true, QChar(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + std::to_string(int(c.key)));
        // The last two arguments tell Enter and Backspace apart from characters, so the table's
        // codes 0 and 8 are turned into flags here.
        const KeyDecision d = NumberKey(QString::fromLatin1(c.text), QChar::fromLatin1(c.key), c.frequency, c.sep,
                                        c.key == 0, c.key == 8);
        EXPECT_EQ(d.accept, c.accept);
        EXPECT_EQ(d.insert, c.insert);
        EXPECT_EQ(d.maxLength, c.maxLength);
    }
}

// The letter S, in either case, is accepted only as the first character, and digits are accepted
// after it or on their own. Other letters and the minus sign are refused. The three character
// limit is not part of this function: the dialog applies it, as the last test shows.
TEST(ChanEdChecks, NameKeys)
{
    struct Case {
        const char* text;
        char key;
        bool accept;
    } const cases[] = {
        {"", 'S', true}, {"", 's', true}, {"2", 'S', false}, {"S", '2', true}, {"S2", 's', false},
        {"", 'K', false}, {"1", 'a', false}, {"12", '3', true}, {"", '-', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        EXPECT_EQ(NameKeyAccepted(QString::fromLatin1(c.text), QChar::fromLatin1(c.key), false, false), c.accept);
    }
    // With either control key flag set the key passes even when the name is full and the character
    // is null. Without that, a full field could not be corrected with Backspace.
    EXPECT_TRUE(NameKeyAccepted("123", QChar(), true, false));
    EXPECT_TRUE(NameKeyAccepted("123", QChar(), false, true));
}

namespace {

// Shows a real dialog for each test, with the message and beep services replaced by recorders, so
// no message box can block the run and a test can count what the user would have seen or heard.
// The default locale and the strict check flag are global, so TearDown puts both back for the
// tests that follow.
class ChanEdDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_locale = QLocale();
        // The C locale must be in place before the dialog is built, because the expected texts use
        // its decimal point and the machine's own locale might use a comma.
        QLocale::setDefault(QLocale::c());
        TTvWindowServices s;
        // The two lambdas write into this fixture, so the dialog holding them must go first.
        // TearDown resets it, and as the last member it would also be destroyed before errors and
        // beeps.
        s.ShowError = [this](QWidget*, const QString& text) { errors << text; };
        s.Beep = [this] { ++beeps; };
        dialog = std::make_unique<TChanEdForm>(nullptr, nullptr, nullptr, nullptr, s);
        dialog->show();
    }
    void TearDown() override
    {
        dialog.reset();
        QLocale::setDefault(m_locale);
        ChanEdStrictCheck = false;
    }
    // Setting the text from code sends no key events, so values the key filter would refuse, such
    // as abc, still reach the checks.
    void Fill(const char* freq, const char* width)
    {
        dialog->FreqEdit->setText(QString::fromLatin1(freq));
        dialog->BandwEdit->setText(QString::fromLatin1(width));
    }

    QLocale m_locale;
    QStringList errors;
    int beeps = 0;
    std::unique_ptr<TChanEdForm> dialog;
};

} // namespace

TEST_F(ChanEdDialog, StartsWithAnEightMHzWidthAndItsTexts)
{
    EXPECT_EQ(dialog->windowTitle(), "Channel propertys");
    EXPECT_EQ(dialog->BandwEdit->text(), "8.000");
    EXPECT_EQ(dialog->Label1->text(), "Frequency, MHz");
    EXPECT_EQ(dialog->Label2->text(), "Bandwidth, MHz");
    EXPECT_EQ(dialog->NameL->text(), "Name");
    EXPECT_TRUE(dialog->CheckButton->isDefault());
    // A preset name of four characters is not cut by the typing limit.
    dialog->NameEdit->setText("S123");
    EXPECT_EQ(dialog->NameEdit->text(), "S123");
}

TEST_F(ChanEdDialog, OkCorrectsSilentlyWidthFirstAndClosesWhenBothPass)
{
    struct Case {
        const char* freq;
        const char* width;
        bool closes;
        const char* freqAfter;
        const char* widthAfter;
    } const cases[] = {
        {"49.76", "8", true, "49.76", "8.000"},
        {"5", "8.000", false, "6.250", "8.000"},
        // The width is limited first, so the band cannot pass 900 MHz: with
        // 0.3 taken as 1.5 the carrier may reach 899.75 MHz, not 900.95.
        {"900.9", "0.3", false, "900.9", "1.500"},
        {"900", "25", false, "900", "20.000"},
        {"abc", "8", false, "abc", "8.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        errors.clear();
        // One dialog serves all the cases, and the first one accepts and hides it. Result and
        // visibility are set back so that a later case cannot pass on what an earlier one left.
        dialog->setResult(0);
        dialog->show();
        Fill(c.freq, c.width);
        dialog->CheckButtonClick();
        EXPECT_TRUE(ChanEdStrictCheck);
        // A corrected value still counts as a failure: 5 becomes 6.250 and the dialog stays open
        // for the user to see it. When the width fails, the frequency is not looked at, so 900.9
        // stays as typed beside the new width 1.500.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.closes);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(dialog->FreqEdit->text(), QString::fromLatin1(c.freqAfter));
        EXPECT_EQ(dialog->BandwEdit->text(), QString::fromLatin1(c.widthAfter));
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    }
    // Each OK corrects the next field; once both hold valid values it closes.
    dialog->setResult(0);
    // Three presses are needed. The first only raises the width to 1.500, the second finds 900.9
    // above 901.25 - 1.5 and sets 899.750, and the third finds nothing to correct and closes.
    Fill("900.9", "0.3");
    dialog->CheckButtonClick();
    EXPECT_EQ(dialog->BandwEdit->text(), "1.500");
    dialog->CheckButtonClick();
    EXPECT_EQ(dialog->FreqEdit->text(), "899.750");
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    dialog->CheckButtonClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChanEdDialog, LeavingAFieldShowsItsMessageButNotTowardCancel)
{
    Fill("6.2", "0.3");
    EXPECT_FALSE(dialog->FreqEditExit());
    EXPECT_EQ(dialog->FreqEdit->text(), "6.250");
    EXPECT_FALSE(dialog->BandwEditExit());
    EXPECT_EQ(dialog->BandwEdit->text(), "1.500");
    EXPECT_EQ(errors, (QStringList{"Channel start frequency has to be above or equal 6.250 MHz.",
                                   "Check band in TV sys"}));
    // A value that is no number is reported and left for the user.
    Fill("x", "8");
    EXPECT_FALSE(dialog->FreqEditExit());
    EXPECT_EQ(dialog->FreqEdit->text(), "x");
    EXPECT_TRUE(dialog->BandwEditExit());

    // Which ways out of a field check it.
    EXPECT_FALSE(dialog->ChecksLeavingFor(dialog->Button2, Qt::MouseFocusReason));
    EXPECT_FALSE(dialog->ChecksLeavingFor(dialog->Button2, Qt::TabFocusReason));
    // Switching to another window also takes the focus away, but the user has not finished with
    // the field, so that reason must not start a check.
    EXPECT_FALSE(dialog->ChecksLeavingFor(dialog->BandwEdit, Qt::ActiveWindowFocusReason));
    EXPECT_TRUE(dialog->ChecksLeavingFor(dialog->BandwEdit, Qt::TabFocusReason));
    EXPECT_TRUE(dialog->ChecksLeavingFor(dialog->CheckButton, Qt::MouseFocusReason));
}

TEST_F(ChanEdDialog, AFailedOkFollowedByCancelShowsNothing)
{
    Fill("5", "8");
    dialog->CheckButtonClick();
    // The failed OK must have left the flag set, or the rest of the test would not cover Cancel in
    // that state.
    ASSERT_TRUE(ChanEdStrictCheck);
    errors.clear();
    dialog->Button2->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChanEdDialog, KeysTypedIntoTheFields)
{
    // A comma becomes the system's separator; a second one is refused.
    QChar key = u',';
    dialog->FreqEdit->setText("49");
    // The flag is set by hand as an OK would leave it. The next key press clears it, so the strict
    // mode of an OK lasts only until the user types again.
    ChanEdStrictCheck = true;
    EXPECT_TRUE(dialog->FreqEditKeyPress(dialog->FreqEdit, key, false, false));
    EXPECT_EQ(key, u'.');
    EXPECT_FALSE(ChanEdStrictCheck);
    dialog->FreqEdit->setText("49.7");
    key = u'.';
    EXPECT_FALSE(dialog->FreqEditKeyPress(dialog->FreqEdit, key, false, false));
    EXPECT_EQ(beeps, 1);
    // Three whole digits for the frequency, two for the width, no beep.
    dialog->FreqEdit->setText("123");
    // The cursor goes to the end without a selection, so the key would add a fourth whole digit
    // and not replace one.
    dialog->FreqEdit->end(false);
    key = u'4';
    EXPECT_FALSE(dialog->FreqEditKeyPress(dialog->FreqEdit, key, false, false));
    dialog->BandwEdit->setText("12");
    dialog->BandwEdit->end(false);
    EXPECT_FALSE(dialog->FreqEditKeyPress(dialog->BandwEdit, key, false, false));
    // The count is still 1 from the second separator: a key refused for length is silent, while
    // one refused as a wrong character beeps.
    EXPECT_EQ(beeps, 1);
    // The name: S only into an empty field, three characters typed.
    dialog->NameEdit->setText("2");
    EXPECT_FALSE(dialog->NameEditKeyPress(u'S', false, false));
    EXPECT_EQ(beeps, 2);
    dialog->NameEdit->setText("S21");
    dialog->NameEdit->end(false);
    EXPECT_FALSE(dialog->NameEditKeyPress(u'1', false, false));
    dialog->NameEdit->clear();
    EXPECT_TRUE(dialog->NameEditKeyPress(u's', false, false));
}
