/*
 * Follows frequency markers from the bare list, through the file sections, to the graph and the
 * list window that show them. Frequencies are whole numbers of eighths of a MHz, 40 to 7200 for 5
 * to 900 MHz, and levels are whole tenths of a dB. The graph owns the marker list and gives each
 * marker a flag, found by the marker's id because rows move when the list is sorted; the window
 * reads its rows from that graph. Files pass through an in-memory ini object. The level unit, font
 * name and texts are global, so tests that change the unit or the language put them back.
 */
#include "common/TestSupport.h"
#include "displays/ChannelTable.h"
#include "displays/GraphNavigation.h"
#include "displays/GraphScreen.h"
#include "displays/LabelsFrm.h"
#include "displays/LableFEdit.h"
#include "displays/MarkerModel.h"
#include "displays/SpectrumFiles.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/ProgramState.h"
#include "platform/TextFormat.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using SpectrumFiles::LabelEntry;

// Gives the graph a device whose attenuation a test can change at will. The callbacks made by
// link() hold a pointer to this object, so it must stay in place and outlive the graph that
// received them.
struct FakeDevice {
    int atten = 0;
    int scanNext = 40;
    DisplayDeviceLink link()
    {
        DisplayDeviceLink l;
        l.dataAtten = [this] { return atten; };
        l.scanNext = [this] { return scanNext; };
        // An empty function rather than an unset one, so a change of the frequency window has
        // something to call.
        l.setScanRange = [](float, float) {};
        return l;
    }
};

// ---- the marker list without a window ---------------------------------------

TEST(MarkerModel, AddNumbersSelectsAndClamps)
{
    MarkerModel m;
    // Add returns an id, not a row. A number that is left out or given as 0 is replaced by the
    // first free one, which is how the first two markers get 1 and 2.
    const int a = m.Add(1000);
    const int b = m.Add(20, 0);      // below 5 MHz
    const int c = m.Add(9000, 7);    // above 900 MHz, a given number
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Find(a)->number, 1);
    EXPECT_EQ(m.Find(b)->number, 2);
    EXPECT_EQ(m.Find(c)->number, 7);
    EXPECT_EQ(m.Find(b)->freqIndex, 40);
    EXPECT_EQ(m.Find(c)->freqIndex, 7200);
    // Only the newest is selected, and it is the current row.
    EXPECT_FALSE(m.Find(a)->selected);
    EXPECT_FALSE(m.Find(b)->selected);
    EXPECT_TRUE(m.Find(c)->selected);
    EXPECT_EQ(m.CurrentRow(), 2);
    // Moving a marker clamps just as adding does, and still reports success. False is kept for an
    // id that is not in the list.
    EXPECT_TRUE(m.SetFreqIndex(a, -5));
    EXPECT_EQ(m.Find(a)->freqIndex, 40);
    EXPECT_FALSE(m.SetFreqIndex(12345, 100));
}

TEST(MarkerModel, FirstFreeNumber)
{
    MarkerModel m;
    EXPECT_EQ(m.FirstFreeLabelNumber(), 1);
    m.Add(100, 1);
    m.Add(200, 2);
    m.Add(300, 4);
    // Numbers 1, 2 and 4 are taken, so the gap at 3 is filled; counting the markers and adding one
    // would have given the taken 4.
    EXPECT_EQ(m.FirstFreeLabelNumber(), 3);
}

TEST(MarkerModel, SelectionShiftAndPlain)
{
    MarkerModel m;
    // Each Add leaves just the new marker selected, so the test starts with c selected and the
    // other two not.
    const int a = m.Add(100), b = m.Add(200), c = m.Add(300);
    m.ToggleSelected(a); // c stays selected, a joins
    EXPECT_TRUE(m.Find(a)->selected);
    EXPECT_TRUE(m.Find(c)->selected);
    m.ToggleSelected(c); // a selected one is unselected
    EXPECT_FALSE(m.Find(c)->selected);
    m.SelectOnly(b);
    EXPECT_EQ(m.SelectedCount(), 1);
    EXPECT_TRUE(m.Find(b)->selected);
}

TEST(MarkerModel, DeleteMovesTheCurrentRow)
{
    MarkerModel m;
    m.Add(100);
    m.Add(200);
    const int last = m.Add(300); // selected
    EXPECT_EQ(m.DeleteSelected(), 1);
    EXPECT_EQ(m.Find(last), nullptr);
    ASSERT_EQ(m.Count(), 2);
    // The deleted row was the last: the new last row becomes current and selected.
    EXPECT_EQ(m.CurrentRow(), 1);
    EXPECT_TRUE(m.At(1).selected);
    // Deleting from the middle keeps the row index.
    m.Add(400);
    // The list is now 100, 200, 400. Removing row 1 moves 400 up into it, so the same current
    // index then names a different marker.
    m.SelectOnly(m.At(1).id);
    m.DeleteSelected();
    EXPECT_EQ(m.CurrentRow(), 1);
    EXPECT_EQ(m.At(1).freqIndex, 400);
    // Nothing selected: nothing deleted.
    m.ClearSelection();
    EXPECT_EQ(m.DeleteSelected(), 0);
    EXPECT_EQ(m.Count(), 2);
}

TEST(MarkerModel, SortKeepsIdsAndEqualFrequenciesInOrder)
{
    MarkerModel m;
    // Markers b and d share 1000 and must keep the order in which they were added, so the sort has
    // to be stable. The last one added, d, is the current marker and lands on row 1.
    const int a = m.Add(3000, 1), b = m.Add(1000, 2), c = m.Add(2000, 3), d = m.Add(1000, 4);
    m.SortByFrequency();
    EXPECT_EQ(m.Ids(), (std::vector<int>{b, d, c, a}));
    EXPECT_EQ(m.Frequencies(), (std::vector<int>{1000, 1000, 2000, 3000}));
    EXPECT_EQ(m.CurrentRow(), m.RowOfId(d)); // the current marker follows the sort
    // Sorting changes rows but not numbers: a is now last and still carries 1.
    EXPECT_EQ(m.Find(a)->number, 1);
}

TEST(MarkerModel, GoToLabelWindow)
{
    // The window is 144 indices wide (18 MHz), 72 on each side of the marker: 4000 gives 3928 to
    // 4072. Near an end it is shifted rather than cut: 100 would give 28 to 172 and becomes 40 to
    // 184, and 7180 becomes 7056 to 7200.
    const struct {
        int f, from, to;
    } cases[] = {{100, 40, 184}, {4000, 3928, 4072}, {7180, 7056, 7200}, {40, 40, 184}};
    for (const auto& c : cases) {
        const FreqWindow w = GoToLabelWindow(c.f);
        EXPECT_EQ(w.from, c.from) << c.f;
        EXPECT_EQ(w.to, c.to) << c.f;
    }
}

// ---- the frequency dialog's rules -------------------------------------------

TEST(MarkerFreqEdit, ParseRoundsToTheNearestEighth)
{
    using R = MarkerFreqEdit::Result;
    // The range is tested after rounding. 4.94 * 8 = 39.52 becomes 40 and passes although it lies
    // below 5 MHz, while 4.9 * 8 = 39.2 becomes 39 and fails. For -10 the index is -79, not -80:
    // that is what adding one half and cutting toward zero makes of -79.5.
    const struct {
        const char* text;
        QChar sep;
        R result;
        int freqIndex;
    } cases[] = {
        {"100.06", u'.', R::Ok, 800},   {"100.07", u'.', R::Ok, 801},
        {"4.94", u'.', R::Ok, 40},      {"4.9", u'.', R::OutOfRange, 39},
        {"900.06", u'.', R::Ok, 7200},  {"900.07", u'.', R::OutOfRange, 7201},
        {"100,5", u',', R::Ok, 804},    {"100.5", u',', R::NotANumber, 0},
        {"", u'.', R::NotANumber, 0},   {"abc", u'.', R::NotANumber, 0},
        {"1e3", u'.', R::NotANumber, 0}, {"1.2.3", u'.', R::NotANumber, 0},
        {"-10", u'.', R::OutOfRange, -79},
    };
    for (const auto& c : cases) {
        const MarkerFreqEdit::Parsed p = MarkerFreqEdit::Parse(QString::fromLatin1(c.text), c.sep);
        EXPECT_EQ(p.result, c.result) << c.text;
        // The index is also filled in for a value out of range, but for text that is no number the
        // zeros in the table are mere fillers and are not compared.
        if (c.result != R::NotANumber) {
            EXPECT_EQ(p.freqIndex, c.freqIndex) << c.text;
        }
    }
}

TEST(MarkerFreqEdit, KeyFilter)
{
    // FilterKey returns the character to insert, or kRefused, and sets the length limit through
    // its last argument. The limit depends on the text so far: 3 while there is no separator, 7
    // once one is typed, enough for 123.456.
    const QChar bell(MarkerFreqEdit::kRefused);
    int maxLength = 7;
    EXPECT_EQ(MarkerFreqEdit::FilterKey(QString(), u'1', u'.', maxLength), u'1');
    EXPECT_EQ(maxLength, 3); // three digits before the separator
    maxLength = 7;
    // Either separator key is accepted and turned into the one in use, here a comma into a point.
    // The limit must go up in the same step, or the full three-digit box would have no room for
    // it.
    EXPECT_EQ(MarkerFreqEdit::FilterKey(QStringLiteral("123"), u',', u'.', maxLength), u'.');
    EXPECT_EQ(maxLength, 7);
    EXPECT_EQ(MarkerFreqEdit::FilterKey(QStringLiteral("12.5"), u'.', u'.', maxLength), bell);
    EXPECT_EQ(MarkerFreqEdit::FilterKey(QStringLiteral("12"), u'x', u'.', maxLength), bell);
    EXPECT_EQ(MarkerFreqEdit::FilterKey(QStringLiteral("12"), u'-', u'.', maxLength), bell);
    // Backspace has to pass through the filter, otherwise typed text could not be corrected.
    EXPECT_EQ(MarkerFreqEdit::FilterKey(QStringLiteral("12"), u'\b', u'.', maxLength), u'\b');
}

// Sends one key press straight to the box and returns after it is handled, so the event can live
// on the stack. The key code is worked out for digits and the two separators; other characters
// would get a wrong code.
void typeInto(QLineEdit* edit, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, c == u'.' ? Qt::Key_Period : c == u',' ? Qt::Key_Comma
                                                                             : Qt::Key_0 + (c.unicode() - u'0'),
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(edit, &press);
}

TEST(MarkerFreqEdit, DialogBoxTakesThreeDigitsThenTheSeparator)
{
    TEditF dialog(nullptr);
    // The box uses the separator of the running locale, so the expected text is built from it
    // instead of a fixed point.
    const QString dp = QLocale().decimalPoint();
    const QChar sep = dp.isEmpty() ? QChar(u'.') : dp.at(0);
    dialog.Freq->clear();
    for (QChar c : QStringLiteral("1234"))
        typeInto(dialog.Freq, c);
    EXPECT_EQ(dialog.Freq->text(), QStringLiteral("123"));
    // A comma is typed whatever the locale uses, so this also covers the replacement by the
    // locale's own separator. Of the digits after it, the 7 is dropped because 123, the separator
    // and 456 already make seven characters.
    typeInto(dialog.Freq, u',');
    for (QChar c : QStringLiteral("4567"))
        typeInto(dialog.Freq, c);
    EXPECT_EQ(dialog.Freq->text(), QStringLiteral("123") + sep + QStringLiteral("456"));
    typeInto(dialog.Freq, u'.'); // a second separator is refused
    EXPECT_EQ(dialog.Freq->text().count(sep), 1);
    EXPECT_EQ(dialog.windowTitle(), ApplicationTitleSource);
}

// ---- file sections -------------------------------------------------------------

SpectrumFiles::Levels ramp(int base)
{
    SpectrumFiles::Levels l{};
    // The step of 7 has no common factor with 500, so neighbouring points differ and a value comes
    // back only after 500 points. A run stored at the wrong place would therefore show up. Values
    // go from base - 100 to base + 399.
    for (int i = 0; i < Spectrum::kPoints; ++i)
        l[static_cast<std::size_t>(i)] = base + (i * 7) % 500 - 100;
    return l;
}

TEST(SpectrumFiles, RunsAndUnitOffsets)
{
    MemIniFile ini;
    SpectrumFiles::Levels all{};
    all.fill(-200); // -20.0 dBmV
    // The offset of 600 tenths turns dBmV into dBµV, the unit in the file: -200 is stored as 400.
    SpectrumFiles::WriteSpectrum(ini, all, 40, 7200, 600);
    // Levels are stored in runs of 16 under the frequency index of their first point. The band has
    // 7161 points, which makes 447 full runs and a last one of 9, starting at 40 + 447 * 16 =
    // 7192.
    EXPECT_EQ(ini.keys(SpectrumFiles::kSpectrogramData).size(), 448);
    EXPECT_EQ(ini.readString(SpectrumFiles::kSpectrogramData, QStringLiteral("40"), {}),
              QStringLiteral("400,").repeated(16));
    EXPECT_EQ(ini.readString(SpectrumFiles::kSpectrogramData, QStringLiteral("7192"), {}),
              QStringLiteral("400,").repeated(9));
    EXPECT_FALSE(ini.valueExists(SpectrumFiles::kSpectrogramData, QStringLiteral("7208")));

    SpectrumFiles::SpectrumRead dbmv, dbuv;
    // Reading takes off the offset it is given: 600 brings back -200, and 0 leaves the 400 of the
    // file.
    ASSERT_TRUE(SpectrumFiles::ReadSpectrum(ini, 600, dbmv, {}));
    ASSERT_TRUE(SpectrumFiles::ReadSpectrum(ini, 0, dbuv, {}));
    EXPECT_EQ(dbmv.levels, all);
    for (int v : dbuv.levels)
        ASSERT_EQ(v, 400);
}

TEST(SpectrumFiles, BadItemsAndMissingRuns)
{
    MemIniFile ini;
    // Key 56 is the second run, so its items go to array places 16 onward (56 - 40).
    ini.writeString(SpectrumFiles::kSpectrogramData, QStringLiteral("56"), QStringLiteral("12,abc,14,"));
    SpectrumFiles::Levels start{};
    start.fill(77);
    SpectrumFiles::SpectrumRead r;
    ASSERT_TRUE(SpectrumFiles::ReadSpectrum(ini, 0, r, start)); // no [Spectrogram]: 40 .. 7200
    EXPECT_EQ(r.levels[16], 12);
    EXPECT_EQ(r.levels[17], 0);
    EXPECT_EQ(r.levels[18], 14);
    // The comma after 14 opens a fourth, empty item. Like the text abc, it reads as 0 instead of
    // keeping the old 77.
    EXPECT_EQ(r.levels[19], 0);
    EXPECT_EQ(r.levels[20], 77); // rest of the run as it was
    EXPECT_EQ(r.levels[0], 77);  // missing runs as they were
    EXPECT_EQ(r.levels[32], 77); // the trailing comma does not touch the next run
}

// A run longer than any the writer makes is refused unsplit; the writer's
// longest (16 levels at their widest) reads. A NUL in a run with blanks (the
// run then goes through the full comma-text rules) holds nothing.
TEST(SpectrumFiles, RunsLongerThanTheWritersAreRefused)
{
    SpectrumFiles::Levels widest{};
    // This value takes 11 characters with its sign, and the comma makes 12, which gives the 16 *
    // 12 checked below.
    widest.fill(-2147483647);
    MemIniFile ini;
    SpectrumFiles::WriteSpectrum(ini, widest, 40, 7200, 0);
    const QString run = ini.readString(SpectrumFiles::kSpectrogramData, QStringLiteral("40"), {});
    EXPECT_EQ(run.size(), 16 * 12);
    EXPECT_LE(run.size(), SpectrumFiles::kMaxRunChars);

    SpectrumFiles::SpectrumRead r;
    QString error;
    // Sixteen items of 7 characters take 112, and blanks fill the rest, so this run is exactly
    // kMaxRunChars long: the limit itself is still accepted.
    MemIniFile longest;
    longest.writeString(SpectrumFiles::kSpectrogramData, QStringLiteral("40"),
                        QStringLiteral("-32768,").repeated(16) + QString(SpectrumFiles::kMaxRunChars - 16 * 7, u' '));
    EXPECT_TRUE(SpectrumFiles::ReadSpectrum(longest, 0, r, {}, &error)) << error.toStdString();
    EXPECT_EQ(r.levels[15], -32768);
    MemIniFile tooLong;
    // Two characters, the blanks and one more make the run three characters longer than the limit.
    // It holds just two items, so the refusal comes from its length and not from its item count.
    tooLong.writeString(SpectrumFiles::kSpectrogramData, QStringLiteral("56"),
                        QStringLiteral("1,") + QString(SpectrumFiles::kMaxRunChars, u' ') + QStringLiteral("2"));
    EXPECT_FALSE(SpectrumFiles::ReadSpectrum(tooLong, 0, r, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too long"))) << error.toStdString();

    MemIniFile nul;
    nul.writeString(SpectrumFiles::kSpectrogramData, QStringLiteral("40"),
                    QStringLiteral("12, 13") + QChar(0) + QStringLiteral(",14,"));
    testsupport::RunBounded([&] { EXPECT_TRUE(SpectrumFiles::ReadSpectrum(nul, 0, r, {}, &error)); });
    // The NUL stands between 13 and the next comma. It must neither end the run early nor count as
    // an item, so 14 keeps place 2.
    EXPECT_EQ(r.levels[1], 13);
    EXPECT_EQ(r.levels[2], 14);
}

TEST(SpectrumFiles, WindowIsChecked)
{
    // Both ends must lie in 40 to 7200 and the start must be below the end. A window of one point,
    // 7200 to 7200, is refused as well.
    const struct {
        int from, to;
        bool ok;
    } cases[] = {{7200, 7200, false}, {39, 800, false}, {40, 7201, false}, {800, 400, false},
                 {40, 7200, true}, {3600, 4400, true}};
    for (const auto& c : cases) {
        MemIniFile ini;
        ini.writeInteger(SpectrumFiles::kSpectrogram, QStringLiteral("Spectrogram from"), c.from);
        ini.writeInteger(SpectrumFiles::kSpectrogram, QStringLiteral("Spectrogram to"), c.to);
        SpectrumFiles::SpectrumRead r;
        EXPECT_EQ(SpectrumFiles::ReadSpectrum(ini, 0, r, {}), c.ok) << c.from << ".." << c.to;
    }
}

TEST(SpectrumFiles, LabelsAreWrittenWithoutGaps)
{
    MemIniFile ini;
    // The second marker is outside the band: the keys still run 1, 2, 3.
    EXPECT_EQ(SpectrumFiles::WriteLabels(ini, {1000, 30, 2000, 3000}), 3);
    // Num counts the markers written, not the four passed in. Key 2 holds 2000, the third of them,
    // as 30 was skipped.
    EXPECT_EQ(ini.readInteger(SpectrumFiles::kLabels, QStringLiteral("Num"), -1), 3);
    EXPECT_EQ(ini.readInteger(SpectrumFiles::kLabels, QStringLiteral("2"), -1), 2000);
    EXPECT_EQ(SpectrumFiles::ReadLabels(ini),
              (std::vector<LabelEntry>{{1, 1000}, {2, 2000}, {3, 3000}}));
}

TEST(SpectrumFiles, LabelsReader)
{
    MemIniFile ini;
    ini.writeInteger(SpectrumFiles::kLabels, QStringLiteral("Num"), 40);
    for (int i = 1; i <= 40; ++i)
        ini.writeInteger(SpectrumFiles::kLabels, QString::number(i), 100 + i);
    // A file may list more markers than the graph can hold; reading stops at 35, the limit the
    // graph keeps too.
    EXPECT_EQ(SpectrumFiles::ReadLabels(ini).size(), 35u);

    MemIniFile gaps;
    gaps.writeInteger(SpectrumFiles::kLabels, QStringLiteral("Num"), 4);
    gaps.writeInteger(SpectrumFiles::kLabels, QStringLiteral("1"), 39);
    gaps.writeInteger(SpectrumFiles::kLabels, QStringLiteral("2"), 500);
    gaps.writeInteger(SpectrumFiles::kLabels, QStringLiteral("4"), 7201);
    // Keys 1 and 4 lie just outside the band and key 3 is missing, so one marker is left. It keeps
    // its key as its number and is not renumbered to 1.
    EXPECT_EQ(SpectrumFiles::ReadLabels(gaps), (std::vector<LabelEntry>{{2, 500}}));

    MemIniFile none;
    none.writeInteger(SpectrumFiles::kLabels, QStringLiteral("1"), 500);
    // Without Num the count is taken as zero, even though a key for a marker is present.
    EXPECT_TRUE(SpectrumFiles::ReadLabels(none).empty());
    // The loop must follow the keys that exist: counting up to two thousand million would hang
    // here.
    none.writeInteger(SpectrumFiles::kLabels, QStringLiteral("Num"), 2000000000);
    EXPECT_EQ(SpectrumFiles::ReadLabels(none), (std::vector<LabelEntry>{{1, 500}}));
}

TEST(SpectrumFiles, LabelsReaderStepsOnlyThroughTheKeysThatAreThere)
{
    // The first two cases pair a huge Num with very few keys. In the third, key 3 occurs twice and
    // its first value, 300, is the one that counts.
    struct Case {
        const char* text;
        std::vector<LabelEntry> expected;
    } cases[] = {
        {"[Labels]\r\nNum=100000\r\n100000=500\r\n", {{100000, 500}}},
        {"[Labels]\r\nNum=2147483647\r\n2147483647=600\r\n1=700\r\n", {{1, 700}, {2147483647, 600}}},
        // Keys in any order come back by their numbers; a key past Num, a
        // repeated one and one that is no plain number are not markers.
        {"[Labels]\r\nNum=9\r\n9=900\r\n3=300\r\n3=301\r\n10=1000\r\n03=333\r\nx=1\r\n",
         {{3, 300}, {9, 900}}},
    };
    for (const Case& c : cases) {
        MemIniFile ini;
        ini.setText(QString::fromLatin1(c.text));
        int steps = 0;
        // Starts at -1 so that a reader that made no progress call at all would fail the check for
        // 100.
        int lastPercent = -1;
        const auto labels = SpectrumFiles::ReadLabels(ini, [&](const QString&, int percent) {
            ++steps;
            lastPercent = percent;
        });
        EXPECT_EQ(labels, c.expected) << c.text;
        // The number of progress calls stands for the work done. A walk from 1 to Num would make
        // far more than three in the first two cases.
        EXPECT_LE(steps, 3) << c.text;
        EXPECT_EQ(lastPercent, 100) << c.text;
    }
}

TEST(SpectrumFiles, ProgressTexts)
{
    // The number before the percent sign is replaced and the text around it stays, including the
    // blank before the sign in the second case.
    EXPECT_EQ(SpectrumFiles::ProgressText(QStringLiteral("Save spectrum data 0%"), 42),
              QStringLiteral("Save spectrum data 42%"));
    EXPECT_EQ(SpectrumFiles::ProgressText(QStringLiteral(" Save of markers of 0 %"), 100),
              QStringLiteral(" Save of markers of 100 %"));
    std::vector<int> percents;
    MemIniFile ini;
    SpectrumFiles::WriteSpectrum(ini, {}, 40, 7200, 0,
                                 [&](const QString&, int p) { percents.push_back(p); });
    // There are 448 runs, and the callback is called once more than that. The last percentage is
    // 99, which fits the zero-based run number cut to a whole: 447 * 100 / 448 = 99.
    ASSERT_EQ(percents.size(), 449u);
    EXPECT_EQ(percents[1], 0);
    EXPECT_EQ(percents.back(), 99);
}

// ---- markers on the graph ---------------------------------------------------------

class Markers : public ::testing::Test {
protected:
    // The unit and font are set before the graph is built, and the size is fixed so that pixel
    // positions come out the same in each test. Error messages are collected in a list instead of
    // being shown.
    void SetUp() override
    {
        UIFontName = QStringLiteral("DejaVu Sans");
        LevelUnit = 0;
        graph = std::make_unique<TGraphDisplay>(nullptr, dev.link(), false);
        graph->resize(1000, 460);
        graph->FErrorBox = [this](const QString& t) { errors << t; };
    }
    // The unit is global and some tests leave it changed, so it is put back for the tests that
    // follow.
    void TearDown() override { LevelUnit = 0; }
    // Builds the event the way Qt reports a real one: on release the button is named as the cause
    // but no longer counts as held down, while press and move report it as held.
    void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = {})
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, buttons, mods);
        QApplication::sendEvent(w, &e);
    }
    void clickGraph(QPoint pos)
    {
        mouse(graph.get(), QEvent::MouseButtonPress, pos);
        mouse(graph.get(), QEvent::MouseButtonRelease, pos);
    }
    // Goes from row to id to flag. Rows change when the list is sorted or shortened, so a flag
    // should be looked up again after such a change.
    TFLabel* flag(int row) { return graph->FlagOf(graph->FLabels.At(row).id); }

    // Declared before the graph so that it is destroyed after it, since the graph's callbacks
    // point into it.
    FakeDevice dev;
    std::unique_ptr<TGraphDisplay> graph;
    QStringList errors;
};

TEST_F(Markers, AddModePlacesOneMarkerInsideThePlotOnly)
{
    graph->ActionAddLabelMode->Execute();
    EXPECT_TRUE(graph->AddLabelMode());
    clickGraph(QPoint(10, 200)); // on the level scale: nothing, the mode stays
    EXPECT_EQ(graph->FLabels.Count(), 0);
    EXPECT_TRUE(graph->AddLabelMode());
    const QPoint inside(graph->FreqIndexToX(2000), 200);
    clickGraph(inside);
    ASSERT_EQ(graph->FLabels.Count(), 1);
    EXPECT_FALSE(graph->AddLabelMode());
    // Compared with the index read back from the pixel, not with 2000: over 7000 indices share
    // fewer than 1000 pixels, so a click cannot hit an exact index.
    EXPECT_EQ(graph->FLabels.At(0).freqIndex, graph->XToFreqIndex(inside.x()));
    EXPECT_EQ(graph->FLabels.At(0).number, 1);
    ASSERT_NE(flag(0), nullptr);
    EXPECT_TRUE(flag(0)->FSelected());
    EXPECT_TRUE(graph->ActionDeleteLabel->isEnabled());
    clickGraph(inside); // the mode is off: no second marker
    EXPECT_EQ(graph->FLabels.Count(), 1);
    graph->ActionAddLabelMode->Execute();
    // Leaving the mode through the cancel action must switch it off without a marker being placed.
    graph->ActionESCaddLable->Execute();
    EXPECT_FALSE(graph->AddLabelMode());
}

TEST_F(Markers, LimitOf35)
{
    // Stops one short of the limit so that the last marker goes through the mouse, the way a user
    // would add it.
    for (int i = 0; i < 34; ++i)
        graph->AddLabel(100 + 10 * i, 0);
    EXPECT_TRUE(graph->ActionAddLabelMode->Update());
    graph->ActionAddLabelMode->Execute();
    clickGraph(QPoint(graph->FreqIndexToX(5000), 200));
    EXPECT_EQ(graph->FLabels.Count(), 35);
    EXPECT_FALSE(graph->ActionAddLabelMode->Update());
    EXPECT_FALSE(graph->ActionLoadLabels->Update());
    // At the limit Execute itself has to refuse, as a caller may trigger the action without
    // calling Update first.
    EXPECT_FALSE(graph->ActionAddLabelMode->Execute());
    EXPECT_FALSE(graph->AddLabelMode());
    // The newest marker is the selected one, so exactly one is deleted and the mode becomes
    // available again.
    graph->ActionDeleteLabel->Execute();
    EXPECT_EQ(graph->FLabels.Count(), 34);
    EXPECT_TRUE(graph->ActionAddLabelMode->Update());
    EXPECT_EQ(graph->Flags().size(), 34u);
}

TEST_F(Markers, FlagClicksSelect)
{
    graph->ShowLabels(true);
    graph->AddLabel(1000, 0);
    graph->AddLabel(2000, 0);
    // The third marker is now the selected one, as each new marker takes the selection. The Shift
    // click below therefore adds the first to it.
    graph->AddLabel(3000, 0);
    const int f0 = graph->FLabels.At(0).freqIndex;
    mouse(flag(0), QEvent::MouseButtonPress, QPoint(4, 4), Qt::ShiftModifier);
    mouse(flag(0), QEvent::MouseButtonRelease, QPoint(4, 4), Qt::ShiftModifier);
    EXPECT_TRUE(graph->FLabels.At(0).selected);
    EXPECT_TRUE(graph->FLabels.At(2).selected);
    EXPECT_EQ(graph->FLabels.At(0).freqIndex, f0); // a click does not move the marker
    // Ctrl, like Shift, toggles the clicked flag and leaves the others alone, so the third drops
    // out while the first stays. The plain click that follows replaces the whole selection.
    mouse(flag(2), QEvent::MouseButtonPress, QPoint(4, 4), Qt::ControlModifier);
    mouse(flag(2), QEvent::MouseButtonRelease, QPoint(4, 4), Qt::ControlModifier);
    EXPECT_FALSE(graph->FLabels.At(2).selected);
    mouse(flag(1), QEvent::MouseButtonPress, QPoint(4, 4));
    mouse(flag(1), QEvent::MouseButtonRelease, QPoint(4, 4));
    EXPECT_EQ(graph->FLabels.SelectedCount(), 1);
    EXPECT_TRUE(graph->FLabels.At(1).selected);
}

TEST_F(Markers, DraggingStopsAtThePlotAndClampsToTheWindow)
{
    graph->SetFreqWindow(2000, 3000);
    graph->ShowLabels(true);
    graph->AddLabel(2500, 0);
    TFLabel* f = flag(0);
    const GraphMargins m;
    mouse(f, QEvent::MouseButtonPress, QPoint(4, 4));
    mouse(f, QEvent::MouseMove, QPoint(-900, 4)); // far left
    // The flag stops 3 pixels left of where the plot begins, however far the mouse goes, and the
    // marker is held at the start of the window, 2000.
    EXPECT_EQ(f->x(), m.L - 3);
    EXPECT_EQ(graph->FLabels.At(0).freqIndex, 2000);
    EXPECT_TRUE(graph->FLabel->isVisibleTo(graph.get()));
    mouse(f, QEvent::MouseButtonRelease, QPoint(0, 4));
    // On release the expected index comes from pixel L + 1. That pixel may stand for slightly more
    // than 2000, hence the maximum of the two.
    EXPECT_EQ(graph->FLabels.At(0).freqIndex, std::max(2000, graph->XToFreqIndex(m.L + 1)));
    // The label that accompanies the drag is visible between the first move and the release.
    EXPECT_FALSE(graph->FLabel->isVisibleTo(graph.get()));

    // Looked up again rather than reused, so the test does not depend on the first flag object
    // surviving the release.
    f = flag(0);
    mouse(f, QEvent::MouseButtonPress, QPoint(4, 4));
    mouse(f, QEvent::MouseMove, QPoint(5000, 4)); // far right, past the plot
    EXPECT_EQ(f->x(), graph->width() - m.R - 3);
    mouse(f, QEvent::MouseButtonRelease, QPoint(4, 4));
    EXPECT_EQ(graph->FLabels.At(0).freqIndex, 3000); // not past the window
}

TEST_F(Markers, FlagsFollowTheirMarkersThroughSorting)
{
    graph->AddLabel(3000, 0);
    graph->AddLabel(1000, 0);
    graph->AddLabel(2000, 0);
    // Remembers the flag of each marker by id, so that after sorting the test can tell a flag that
    // stayed with its marker from one that merely has the right position.
    std::map<int, TFLabel*> before;
    for (const Marker& m : graph->FLabels.Markers())
        before[m.id] = graph->FlagOf(m.id);
    graph->FLabels.SortByFrequency();
    for (const Marker& m : graph->FLabels.Markers()) {
        EXPECT_EQ(graph->FlagOf(m.id), before[m.id]);
        EXPECT_EQ(graph->FlagOf(m.id)->FFreqIndex(), m.freqIndex);
    }
    EXPECT_EQ(graph->FLabels.Frequencies(), (std::vector<int>{1000, 2000, 3000}));
}

// A file's markers replace the shown ones at once, more of them, then fewer:
// each marker has one flag of its own, placed at its frequency, with its
// own hint, and the markers list shows the new rows.
TEST_F(Markers, ReplacedMarkersEachGetTheirOwnFlagHintAndRow)
{
    // Declared inside the test, so it is destroyed before the graph that the fixture owns.
    TLabelsForm form(nullptr);
    form.SetGraph(graph.get());
    graph->ShowLabels(true);
    graph->AddLabel(1000, 0);
    graph->AddLabel(2000, 0);
    // Each pair is a number and a frequency index. The sets go from two markers to four, then one,
    // then three, so flags have to be both created and removed. The last set has two markers at
    // 1200, which cannot be told apart by frequency.
    const std::vector<std::vector<MarkerModel::Entry>> files = {
        {{5, 1500}, {6, 2500}, {7, 3500}, {8, 4500}},
        {{9, 6000}},
        {{1, 1200}, {2, 1200}, {3, 6800}},
    };
    for (const auto& entries : files) {
        graph->FLabels.Replace(entries);
        ASSERT_EQ(graph->FLabels.Count(), static_cast<int>(entries.size()));
        // Counts the flags that really are children of the graph, so one left over from the larger
        // set before would be noticed.
        EXPECT_EQ(graph->findChildren<TFLabel*>().size(), entries.size());
        std::set<TFLabel*> distinct;
        for (int r = 0; r < graph->FLabels.Count(); ++r) {
            const Marker& m = graph->FLabels.At(r);
            TFLabel* f = flag(r);
            ASSERT_NE(f, nullptr);
            distinct.insert(f);
            EXPECT_EQ(f->MarkerId(), m.id);
            EXPECT_EQ(f->FFreqIndex(), m.freqIndex);
            // The middle of the flag, not its left edge, must stand on the column of the
            // frequency.
            EXPECT_EQ(f->x() + f->width() / 2, graph->FreqIndexToX(m.freqIndex)) << r;
            const QString freq = TextFormat::FormatFloat(QStringLiteral("0.000"), m.freqIndex / 8.0,
                                                         TextFormat::SystemDecimalSeparator());
            // The hint begins with the row counted from 1, not with the marker's number: the first
            // marker of the first set shows <1> although its number is 5. The list row checked
            // below shows the 5.
            EXPECT_TRUE(f->toolTip().startsWith(QStringLiteral("<%1> F=%2 ").arg(r + 1).arg(freq)))
                << f->toolTip().toStdString();
            ASSERT_LT(r, form.Labels->topLevelItemCount());
            EXPECT_EQ(form.Labels->topLevelItem(r)->text(0), QString::number(entries[std::size_t(r)].number));
            EXPECT_EQ(form.Labels->topLevelItem(r)->text(1), freq);
        }
        EXPECT_EQ(distinct.size(), entries.size());
        EXPECT_EQ(form.Labels->topLevelItemCount(), static_cast<int>(entries.size()));
    }
}

TEST(FlagOrientation, UpInTheTopThirteenth)
{
    // Window 0 .. 1300: the top thirteenth starts above 1200.
    EXPECT_FALSE(TFLabel::PointsUp(1200, 0, 1300));
    // A thirteenth of 1300 is 100, and the border itself still points down. Positions past the
    // right end point up, those before the left end point down.
    EXPECT_TRUE(TFLabel::PointsUp(1201, 0, 1300));
    EXPECT_TRUE(TFLabel::PointsUp(5000, 0, 1300));
    EXPECT_FALSE(TFLabel::PointsUp(-50, 0, 1300));
}

TEST_F(Markers, EmbeddedCopyHasNoMarkers)
{
    // The last constructor argument makes an embedded graph. Adding to it is silently ignored, and
    // the actions that would bring in markers are off.
    TGraphDisplay embedded(nullptr, dev.link(), true);
    embedded.AddLabel(1000, 0);
    EXPECT_EQ(embedded.FLabels.Count(), 0);
    EXPECT_FALSE(embedded.ActionAddLabelMode->Update());
    EXPECT_FALSE(embedded.ActionLoadLabels->isEnabled());
}

TEST_F(Markers, MarkerScanLevels)
{
    graph->AddLabel(123, 0);  // 15.375 MHz: position 3 of MHz 15
    graph->AddLabel(800, 0);
    graph->AddLabel(1600, 0);
    // The graph remembers what it handed out here, and the level calls below refer to places in
    // that request, not to current rows.
    const std::vector<int> request = graph->MarkerScanFrequencies();
    EXPECT_EQ(request, (std::vector<int>{123, 800, 1600}));
    // Meanwhile the third marker moves and the list is sorted the other way.
    graph->FLabels.SetFreqIndex(graph->FLabels.At(2).id, 1700);
    const std::uint16_t mhz15[8] = {500, 510, 520, 655, 540, 550, 560, 570};
    const std::uint16_t mhz100[8] = {700, 0, 0, 0, 0, 0, 0, 0};
    // A whole MHz has eight points and the last argument picks one: 123 % 8 = 3 selects 655.
    graph->StoreMarkerLevel(0, mhz15, 8, 123 % 8);
    graph->StoreMarkerLevel(1, mhz100, 8, 0);
    graph->StoreMarkerLevel(2, mhz100, 8, 0);   // moved since the copy: left alone
    graph->StoreMarkerLevel(7, mhz100, 8, 0);   // no such entry
    // A null block is ignored too; marker 1 must keep the 700 it has just been given.
    graph->StoreMarkerLevel(1, nullptr, 8, 0);
    EXPECT_EQ(graph->FLabels.At(0).measuredDbuV, 655);
    EXPECT_EQ(graph->FLabels.At(1).measuredDbuV, 700);
    EXPECT_FALSE(graph->FLabels.At(2).measuredDbuV.has_value());
    EXPECT_EQ(graph->LabelLevel(graph->FLabels.At(0)), 655);
    // Readings are kept in tenths of dBµV and converted when asked for: 655 - 600 = 55.
    LevelUnit = 1;
    EXPECT_EQ(graph->LabelLevel(graph->FLabels.At(0)), 55); // 5.5 dBmV
    LevelUnit = 0;
    // A marker that moves loses its reading.
    graph->FLabels.SetFreqIndex(graph->FLabels.At(0).id, 130);
    EXPECT_FALSE(graph->FLabels.At(0).measuredDbuV.has_value());
}

// ---- whole files -------------------------------------------------------------------

TEST_F(Markers, MarkerFileKeepsOtherSectionsAndRoundTrips)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("set.rql"));
    ASSERT_TRUE(testsupport::writeFile(
        path, "[Notes]\r\nWho=me\r\n\r\n[Labels]\r\nNum=1\r\n1=99\r\n\r\n"));
    // The numbers 5, 9 and 2 are not kept in the file, which numbers its keys from 1. After
    // loading, the markers are 1, 2 and 3.
    graph->AddLabel(1000, 5);
    graph->AddLabel(2000, 9);
    graph->AddLabel(3000, 2);
    ASSERT_TRUE(graph->SaveLabelsToFile(path));
    MemIniFile back(path);
    EXPECT_EQ(back.readString(QStringLiteral("Notes"), QStringLiteral("Who"), {}), QStringLiteral("me"));
    EXPECT_EQ(back.readInteger(QStringLiteral("Labels"), QStringLiteral("Num"), 0), 3);

    // Empties the list first, so that the three markers found afterwards must have come from the
    // file.
    graph->FLabels.Clear();
    ASSERT_TRUE(graph->LoadLabelsFromFile(path));
    ASSERT_EQ(graph->FLabels.Count(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(graph->FLabels.At(r).number, r + 1);
        EXPECT_EQ(graph->FLabels.At(r).freqIndex, 1000 * (r + 1));
    }
    EXPECT_EQ(graph->Flags().size(), 3u);
    EXPECT_TRUE(errors.isEmpty());

    // A missing file reads as empty.
    ASSERT_TRUE(graph->LoadLabelsFromFile(tmp.filePath(QStringLiteral("none.rql"))));
    EXPECT_EQ(graph->FLabels.Count(), 0);
}

TEST_F(Markers, FailedMarkerSaveIsReported)
{
    QTemporaryDir tmp;
    graph->AddLabel(1000, 0);
    // The folder does not exist, so the write fails. The failure has to come back as false and
    // also reach the user as exactly one message.
    EXPECT_FALSE(graph->SaveLabelsToFile(tmp.filePath(QStringLiteral("no/such/dir/set.rql"))));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(Markers, MeasurementFileRoundTripAtEachAttenuation)
{
    QTemporaryDir tmp;
    for (const int att : {0, 20, 40}) {
        for (const int unit : {0, 1, 2}) {
            LevelUnit = unit;
            dev.atten = att;
            const SpectrumFiles::Levels levels = ramp(Spectrum::UnitFloor(unit) + att);
            graph->FData.FSpectrum = levels;
            // The window covers part of the band, yet the whole array is compared at the end, so
            // the file must hold the full band and not just what is shown.
            graph->SetFreqWindow(800, 4000);
            graph->FLabels.Clear();
            graph->AddLabel(1000, 4);
            graph->AddLabel(2500, 1);

            const QString path = tmp.filePath(QStringLiteral("m%1_%2.RQ").arg(att).arg(unit));
            {
                MemIniFile ini(path);
                ini.writeString(QStringLiteral("Common"), QStringLiteral("Version"), ProgramVersion);
                ini.writeInteger(QStringLiteral("Common"), QStringLiteral("Unit"), unit);
                ini.writeInteger(QStringLiteral("Common"), QStringLiteral("Attenuation"), att);
                // The section name is used exactly as spelled here; the check of the section list
                // below expects the same spelling.
                ini.writeInteger(QStringLiteral("Cnannels"), QStringLiteral("Num"), 0);
                graph->SaveSpectrum(ini);
                // Must succeed before going on, since the second ini object reads the file from
                // disk.
                ASSERT_TRUE(ini.updateFile());
            }
            // Wipes the levels and markers so that a load that did nothing could not pass.
            graph->FData.ClearSpectrum(unit);
            graph->FLabels.Clear();
            dev.atten = 0; // the reader's attenuation must not matter
            const MemIniFile ini(path);
            // Lists compare item by item, so this checks the order of the sections as well as
            // their names.
            EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Common"), QStringLiteral("Cnannels"),
                                                   QStringLiteral("Spectrogram"),
                                                   QStringLiteral("Spectrogram.Data"),
                                                   QStringLiteral("Labels")}));
            ASSERT_TRUE(graph->LoadSpectrum(ini));
            EXPECT_EQ(graph->FData.FSpectrum, levels) << "att " << att << " unit " << unit;
            EXPECT_EQ(graph->FLabels.Frequencies(), (std::vector<int>{1000, 2500}));
        }
    }
}

TEST_F(Markers, BadSpectrumFileChangesNothing)
{
    graph->FData.FSpectrum = ramp(0);
    graph->AddLabel(1000, 0);
    MemIniFile ini;
    graph->SaveSpectrum(ini);
    // Starts from a good file and spoils just the window, while the run at 40 and marker 1 get
    // new, valid values. If those were applied before the window was checked, the graph would end
    // up half loaded.
    ini.writeInteger(SpectrumFiles::kSpectrogram, QStringLiteral("Spectrogram from"), 7200);
    ini.writeString(SpectrumFiles::kSpectrogramData, QStringLiteral("40"), QStringLiteral("1,2,3,"));
    ini.writeInteger(SpectrumFiles::kLabels, QStringLiteral("1"), 5000);
    QStringList texts;
    EXPECT_FALSE(graph->LoadSpectrum(ini, [&](const QString& t, int) { texts << t; }));
    EXPECT_EQ(graph->FData.FSpectrum, ramp(0));
    EXPECT_EQ(graph->FLabels.Frequencies(), (std::vector<int>{1000}));
    // The failure is also told through the progress callback, as its last text.
    EXPECT_EQ(texts.last(), QStringLiteral("Error of loading from a file!"));
}

// ---- the markers window -----------------------------------------------------------

class MarkersWindow : public Markers {
protected:
    // The base setup must run first because the window is attached to the graph it creates. From
    // then on a change of markers goes from the graph to the window, and a plain flag stands in
    // for the panel's visibility.
    void SetUp() override
    {
        Markers::SetUp();
        form = std::make_unique<TLabelsForm>(nullptr);
        form->SetGraph(graph.get());
        form->FErrorBox = [this](const QString& t) { errors << t; };
        form->FSetPanelVisible = [this](bool v) { panelVisible = v; };
        graph->FOnLabelsChange = [this](QObject* s) { form->OnLabelsListChange(s); };
        graph->FLabelsPanelVisible = [this] { return panelVisible; };
    }
    QString cell(int row, int col) { return form->Labels->topLevelItem(row)->text(col); }
    // Being a member of the derived class, the window is destroyed before the graph it refers to.
    std::unique_ptr<TLabelsForm> form;
    bool panelVisible = false;
};

TEST_F(MarkersWindow, RowsAreSortedAndShownWithThePanel)
{
    for (int i = 0; i < Spectrum::kPoints; ++i)
        graph->FData.FSpectrum[static_cast<std::size_t>(i)] = 300;
    graph->FData.FSpectrum[2000 - 40] = 725;
    graph->AddLabel(3000, 0);
    // Adding the first marker opens the panel and switches the markers on, without a separate
    // call.
    EXPECT_TRUE(panelVisible);
    EXPECT_TRUE(graph->FMarkersShown);
    graph->AddLabel(2000, 0);
    ASSERT_EQ(form->Labels->topLevelItemCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 1).remove(u','), QStringLiteral("250.000").remove(u',')); // sorted
    // 72.5 has four characters with either decimal separator, so the length is checked instead of
    // the text.
    EXPECT_EQ(cell(0, 2).size(), 4);
    EXPECT_TRUE(form->Labels->topLevelItem(0)->isSelected()); // the new one
    EXPECT_FALSE(form->Labels->topLevelItem(1)->isSelected());
    EXPECT_EQ(form->FirstFreeLabelNumber(), 3);

    // Selecting in the list selects the flags.
    form->Labels->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(graph->FLabels.SelectedCount(), 2);
    // Both markers are selected at this point, so the list becomes empty, and that closes the
    // panel again.
    graph->ActionDeleteLabel->Execute();
    EXPECT_EQ(form->Labels->topLevelItemCount(), 0);
    EXPECT_FALSE(panelVisible);
    EXPECT_FALSE(form->isVisibleTo(nullptr) && form->isVisible());
}

TEST_F(MarkersWindow, EditFrequency)
{
    graph->AddLabel(1000, 0);
    graph->AddLabel(2000, 0);
    form->Labels->clearSelection();
    form->Labels->topLevelItem(1)->setSelected(true);
    const QChar sep = QLocale().decimalPoint().isEmpty() ? QChar(u'.') : QLocale().decimalPoint().at(0);
    QString shown;
    // Takes the place of the modal dialog: it notes the text offered, types a new one and returns
    // 1 for accept. With 100.07 * 8 = 800.56 the marker goes to 801.
    form->FExecDialog = [&](TEditF& d) {
        shown = d.Freq->text();
        d.Freq->setText(QStringLiteral("100") + sep + QStringLiteral("07"));
        return 1;
    };
    form->ActionEditFreq->Execute();
    EXPECT_EQ(shown, QStringLiteral("250") + sep + QStringLiteral("000"));
    // 100.125 MHz: the edited marker now sorts first.
    EXPECT_EQ(graph->FLabels.Frequencies(), (std::vector<int>{801, 1000}));

    // The edited marker has moved to row 0 with the sort, so it is picked there for the refused
    // inputs.
    form->Labels->clearSelection();
    form->Labels->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(form->ApplyFrequencyText(QString()));
    EXPECT_FALSE(form->ApplyFrequencyText(QStringLiteral("4") + sep + QStringLiteral("9")));
    // Stops the test here if messages are missing, as the next lines read both entries by index.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QStringLiteral("Incorrect value of frequency is entered: ''!"));
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Value of frequency should be in a range: 5")));
    EXPECT_EQ(graph->FLabels.Frequencies(), (std::vector<int>{801, 1000}));
    form->FExecDialog = [](TEditF&) { return 2; }; // cancelled
    form->ActionEditFreq->Execute();
    EXPECT_EQ(graph->FLabels.Frequencies(), (std::vector<int>{801, 1000}));
}

TEST_F(MarkersWindow, ShowAMarkerMovesTheWindow)
{
    graph->AddLabel(4000, 0);
    std::pair<int, int> asked;
    // With a handler set, the window wanted is passed to it. Once it is removed, the graph's own
    // window is changed instead.
    form->FOnGoToWindow = [&](int from, int to) { asked = {from, to}; };
    EXPECT_TRUE(form->ActionGoToLabel->Execute());
    EXPECT_EQ(asked, std::make_pair(3928, 4072));
    form->FOnGoToWindow = nullptr;
    form->ActionGoToLabel->Execute();
    EXPECT_EQ(graph->FData.FFreqMin, 3928);
    EXPECT_EQ(graph->FData.FFreqMax, 4072);
    graph->FLabels.ClearSelection();
    EXPECT_FALSE(form->ActionGoToLabel->Update());
}

TEST_F(MarkersWindow, MeasuredLevelsAreListed)
{
    graph->AddLabel(800, 0);
    // Must come before the level is stored, because entry 0 refers to the latest request.
    graph->MarkerScanFrequencies();
    const std::uint16_t mhz[8] = {612, 0, 0, 0, 0, 0, 0, 0};
    graph->StoreMarkerLevel(0, mhz, 8, 0);
    const QChar sep = QLocale().decimalPoint().isEmpty() ? QChar(u'.') : QLocale().decimalPoint().at(0);
    // No refresh is called here: storing the level has to update the row through the change
    // callback.
    EXPECT_EQ(cell(0, 2), QStringLiteral("61") + sep + QStringLiteral("2"));
}

// Draws a made-up spectrum with markers, saves the picture and checks that the list columns fit.
// It takes the graph and the window as its own children for the picture and gives them back, so
// the callers remain their owners.
void shoot(TGraphDisplay* graph, TLabelsForm* form, const QString& name)
{
    FreqAndChannTable().LoadFile(
        TvSystemFileName(testsupport::sourceDir() + QStringLiteral("/data/TvSystems"), 0));
    // A fixed seed gives the same noise in each run, from 160 to 209 tenths. The arithmetic is
    // unsigned, so its overflow wraps in a defined way.
    unsigned seed = 777;
    for (int i = 0; i < Spectrum::kPoints; ++i) {
        seed = seed * 1103515245u + 12345u;
        graph->FData.FSpectrum[static_cast<std::size_t>(i)] = 160 + static_cast<int>((seed >> 16) % 50);
    }
    // Puts a rounded hump on each channel's frequency. Two points off the middle it is 80 lower,
    // six points off 720 lower, and the larger of hump and noise is kept. Points outside the array
    // are skipped, as a channel may lie near an end of the band.
    for (int c = 0; c < FreqAndChannTable().FChanCount(); ++c) {
        const int f = FreqAndChannTable().Entry(c).FreqIndex - 40;
        for (int d = -6; d <= 6; ++d)
            if (f + d >= 0 && f + d < Spectrum::kPoints)
                graph->FData.FSpectrum[static_cast<std::size_t>(f + d)] =
                    std::max(graph->FData.FSpectrum[static_cast<std::size_t>(f + d)],
                             650 + (c * 37) % 250 - 20 * d * d);
    }
    QWidget host;
    auto* lay = new QHBoxLayout(&host);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    graph->setParent(&host);
    form->setParent(&host);
    lay->addWidget(graph, 1);
    lay->addWidget(form);
    host.resize(1100, 460);
    graph->FChanNamesOn = true;
    graph->SpectrumPlotColor = QColor(0, 0, 64);
    graph->FGradientTop = QColor(70, 90, 130);
    graph->FGradientBottom = QColor(20, 30, 50);
    form->FListColor = [] { return QColor(0xCE, 0xD7, 0xD6); };
    host.show();
    graph->SetFreqWindow(3600, 4600);
    for (const int f : {3770, 3834, 3900, 4090, 4300, 4500})
        graph->AddLabel(f, 0);
    // Adds the third marker to the selection, so the picture shows two selected markers: this one
    // and the newest.
    graph->FLabels.SetSelected(graph->FLabels.At(2).id, true);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QImage img = host.grab().toImage();
    // Both widgets must leave the host before it is destroyed, since a Qt parent deletes its
    // children and these belong to the caller. It also has to come before the check below, which
    // returns from the function on failure.
    graph->setParent(nullptr);
    form->setParent(nullptr);
    ASSERT_FALSE(img.isNull());
    // Every header caption fits its column.
    QHeaderView* head = form->Labels->header();
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(head->fontMetrics().horizontalAdvance(form->Labels->headerItem()->text(c)) + 2,
                  head->sectionSize(c))
            << c;
    // The three columns together must not be wider than the visible area, or the list would need
    // to scroll sideways.
    EXPECT_LE(head->sectionSize(0) + head->sectionSize(1) + head->sectionSize(2),
              form->Labels->viewport()->width());
    QTemporaryDir tmp;
    // With the variable set, the picture is kept in that folder; otherwise it goes to a temporary
    // one that is removed when the function ends.
    const QByteArray env = qgetenv("TARVEL_SCREENSHOT_DIR");
    const QString folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
    QDir().mkpath(folder);
    EXPECT_TRUE(img.save(folder + u'/' + name));
}

TEST_F(MarkersWindow, Screenshot)
{
    shoot(graph.get(), form.get(), QStringLiteral("markers.png"));
}

TEST(MarkersWindowRussian, Screenshot)
{
    UIFontName = QStringLiteral("DejaVu Sans");
    // The language is loaded and the global texts are translated before the graph and window are
    // built, so their captions come out in Russian. The usual fixture would not do, as it builds
    // its graph before the test body runs.
    LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QStringLiteral("ru"));
    TranslateGlobalTexts();
    FakeDevice dev;
    {
        TGraphDisplay graph(nullptr, dev.link(), false);
        TLabelsForm form(nullptr);
        form.SetGraph(&graph);
        graph.FOnLabelsChange = [&](QObject* s) { form.OnLabelsListChange(s); };
        EXPECT_EQ(form.ActionGoToLabel->text(), QStringLiteral("Показать маркер"));
        shoot(&graph, &form, QStringLiteral("markers-ru.png"));
    }
    // Language table and texts are shared by the whole program. They are reset after the inner
    // block has destroyed both widgets, so later tests see the source texts.
    SetLanguageTable(QString(), nullptr);
    ResetGlobalTexts();
}

} // namespace

TEST_F(Markers, ListedLevelIsTheLevelTheCurveShows)
{
    // Live levels are held behind the attenuator; the curve adds it back,
    // and so does the list.
    graph->FData.FSpectrum[1000 - 40] = 428; // 42.8 dBµV behind 20 dB
    graph->AddLabel(1000, 0);
    dev.atten = 20;
    // 428 + 20 * 10 = 628. Nothing tells the graph of the change, so the attenuation must be asked
    // for at each call.
    EXPECT_EQ(graph->LabelLevel(graph->FLabels.At(0)), 628);
    dev.atten = 0;
    EXPECT_EQ(graph->LabelLevel(graph->FLabels.At(0)), 428);
}

TEST_F(Markers, HintListAndReadoutShowOneLevel)
{
    // Each attenuation, each unit, a live level and one the marker scan read:
    // the flag's hint, the readout at the marker and the markers list agree.
    TLabelsForm form(nullptr);
    form.SetGraph(graph.get());
    // The readout at the marker's pixel reads the index under it.
    const int x = 300;
    // The index is derived from the pixel and not the other way round, so the readout at x falls
    // exactly on the marker despite the rounding.
    const int f = graph->XToFreqIndex(x);
    graph->FData.FSpectrum[std::size_t(f - 40)] = 428;
    graph->AddLabel(f, 0);
    graph->ShowLabels(true);
    // The live pass has to come first: once a reading is stored, it replaces the live level for
    // this marker.
    for (bool measured : {false, true}) {
        if (measured) {
            const std::uint16_t levels[8] = {0, 0, 0, 701, 0, 0, 0, 0};
            graph->MarkerScanFrequencies();
            graph->StoreMarkerLevel(0, levels, 8, 3);
        }
        for (int att : {0, 20, 40}) {
            SCOPED_TRACE(att);
            dev.atten = att;
            const int level = graph->LabelLevel(graph->FLabels.At(0));
            // A stored reading is already complete and stays 701 at any attenuation, while the
            // live level grows: at 40 dB it is 428 + 400 = 828.
            EXPECT_EQ(level, measured ? 701 : 428 + 10 * att);
            const QString text = TextFormat::FormatTenths(QStringLiteral("0.0"), level, TextFormat::SystemDecimalSeparator());
            // Changing the attenuation does not rebuild the hints by itself in this test, so they
            // are renewed here, and the list just below, before the texts are compared.
            graph->PlaceLabels();
            EXPECT_TRUE(flag(0)->toolTip().contains(QStringLiteral("L=") + text)) << flag(0)->toolTip().toStdString();
            form.OnLabelsListChange(graph.get());
            ASSERT_EQ(form.Labels->topLevelItemCount(), 1);
            EXPECT_EQ(form.Labels->topLevelItem(0)->text(2), text);
            // The readout follows the curve, not the stored reading, so it is compared in the live
            // pass alone.
            if (!measured) {
                graph->FormMouseMove(Qt::NoModifier, x, 100);
                EXPECT_TRUE(graph->Label1->text().contains(QStringLiteral("L=") + text)) << graph->Label1->text().toStdString();
            }
        }
    }
}

TEST_F(Markers, ReadoutAtTheLastColumnReadsTheTopOfTheBand)
{
    // The plot's last column is 900 MHz, with the level of the last point;
    // the frame column right of it reads nothing.
    graph->FData.FSpectrum.back() = 777;
    // The neighbour gets a very different level, so a column that read one point too low would
    // show 11.1 instead of 77.7.
    graph->FData.FSpectrum[graph->FData.FSpectrum.size() - 2] = 111;
    const int last = graph->width() - GraphMargins{}.R - 1;
    graph->FormMouseMove(Qt::NoModifier, last, 100);
    EXPECT_EQ(graph->Label1->text(),
              GraphNav::ReadoutText(7200, 777, 0, TextFormat::SystemDecimalSeparator()));
    EXPECT_TRUE(graph->Label1->text().contains(QStringLiteral("900")));
    graph->FormMouseMove(Qt::NoModifier, last + 1, 100);
    EXPECT_TRUE(graph->Label1->text().isEmpty());
}
