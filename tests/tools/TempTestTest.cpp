// The temperature and dynamic tests without the meter: the typed frequency,
// the rows of a maximum and of the tables, the check of the cells; the
// window's texts, its request handlers, its grid, the typed frequency with
// its keys, the timer of the technological mode, and the spreadsheet button
// with its refusals and failures.
#include "TempTestSupport.h"

#include "device/RQDeviceInterface.h"
#include "tools/TempTestModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <ostream>

// Sits in the global namespace beside QString, because gtest finds PrintTo by argument-dependent
// lookup; inside the unnamed namespace below it would be missed and failures would not print the
// text in quotes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using temptest::Hooks;
using temptest::LanguageScope;

TEST(TempTestModel, TypedFrequencyIsRoundedToEighthsAndKeptInTheBand)
{
    struct Case {
        const char* text;
        QChar sep;
        double mhz;
    };
    // Half an eighth rounds up: 100.0625 * 8 = 800.5 gives 801 eighths, 100.125, while 100.06 * 8
    // = 800.48 falls back to 800, 100.0. Text that is no finite number gives the lower end, 5;
    // 1e999 overflows a double and counts as such, but 1e300 is still a number and is held at 900.
    const Case cases[] = {
        {"433.3", u'.', 433.25},  // 3466.9 -> 3466 eighths
        {"433,3", u',', 433.25},  {"433.3", u',', 5.0},  // a point is no separator here
        {"100.0625", u'.', 100.125}, {"100.06", u'.', 100.0}, {" 152.5 ", u'.', 152.5},
        {"1000", u'.', 900.0},    {"900.06", u'.', 900.0}, {"899.99", u'.', 900.0},
        {"2", u'.', 5.0},         {"4.95", u'.', 5.0},     {"-3", u'.', 5.0},
        {"abc", u'.', 5.0},       {"", u'.', 5.0},         {"1e300", u'.', 900.0},
        {"1e999", u'.', 5.0},     {"nan", u'.', 5.0},      {"5", u'.', 5.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TempTest::TypedFrequency(QString::fromLatin1(c.text), c.sep), c.mhz) << c.text;
    // Three decimals are enough to write any eighth exactly (1/8 = 0.125), so the text shown loses
    // nothing of the value.
    EXPECT_EQ(TempTest::FrequencyText(433.25, u'.'), "433.250");
    EXPECT_EQ(TempTest::FrequencyText(5, u','), "5,000");
}

TEST(TempTestModel, RowsOfTheTablesAndOfAMaximum)
{
    std::vector<uint8_t> table(40);
    // A byte is a signed count of tenths. The last index, 39, gets 19, which must come back as
    // "1.9".
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(int8_t(int(i) - 20));
    // The sign and both ends of the range: 0xF6 is -10 tenths, 0x7F is 127 and 0x80 is -128.
    table[0] = 0xF6;
    table[1] = 0x7F;
    table[2] = 0x80;
    // The left column comes from the index, not from the data: here it rises by one from -10, so
    // entry 39 is -10 + 39 = 29.
    const auto t = TempTest::TableRows(table.data(), 40, false, u'.');
    ASSERT_EQ(t.size(), 40u);
    EXPECT_EQ(t.front().first, "-10");
    EXPECT_EQ(t.back().first, "29");
    EXPECT_EQ(t[0].second, "-1.0");
    EXPECT_EQ(t[1].second, "12.7");
    EXPECT_EQ(t[2].second, "-12.8");
    EXPECT_EQ(t[39].second, "1.9");
    // The same bytes as a dynamic table count down from 95, so entry 39 is 95 - 39 = 56.
    const auto d = TempTest::TableRows(table.data(), 40, true, u',');
    ASSERT_EQ(d.size(), 40u);
    EXPECT_EQ(d.front().first, "95");
    EXPECT_EQ(d.back().first, "56");
    EXPECT_EQ(d[0].second, "-1,0");
    // A count of zero and a null pointer with a count both give no rows.
    EXPECT_TRUE(TempTest::TableRows(table.data(), 0, true, u'.').empty());
    EXPECT_TRUE(TempTest::TableRows(nullptr, 5, true, u'.').empty());

    EXPECT_EQ(TempTest::MaximumRow(25, 653, u'.'), TempTest::Row("25", "65.3"));
    EXPECT_EQ(TempTest::MaximumRow(-5, -12, u','), TempTest::Row("-5", "-1,2"));
    // The lowest values of both types, -128 and -32768, must keep their sign and their last digit.
    EXPECT_EQ(TempTest::MaximumRow(-128, -32768, u'.'), TempTest::Row("-128", "-3276.8"));
}

TEST(TempTestModel, FirstCellThatIsNotANumberNamesItsRow)
{
    // bad is the number of the row counted from 1, or nullopt when every cell reads as a number
    // with the given separator.
    struct Case {
        std::vector<TempTest::Row> rows;
        QChar sep;
        std::optional<int> bad;
    };
    // An empty cell counts as bad, and so does "inf". With bad cells in rows 2 and 3 the answer is
    // 2, the first of them. The same "12.3" passes with a point and fails with a comma.
    const Case cases[] = {
        {{}, u'.', std::nullopt},
        {{{"-5", "12.3"}, {"25", "-1.0"}}, u'.', std::nullopt},
        {{{"-5", "12,3"}}, u',', std::nullopt},
        {{{"-5", "12.3"}, {"", ""}}, u'.', 2},
        {{{"-5", "12.3"}, {"x", "1.0"}, {"3", "?"}}, u'.', 2},
        {{{"-5", "12.3"}}, u',', 1},
        {{{"-5", "inf"}}, u'.', 1},
    };
    for (const Case& c : cases) {
        TTestTableGrid g;
        g.rows = c.rows;
        EXPECT_EQ(TempTest::FirstBadRow(g, c.sep), c.bad) << c.rows.size();
    }
}

// ---------------------------------------------------------------- the window

class TempTestWindow : public ::testing::Test {
protected:
    // The new form is built before the assignment destroys the old one, so for a moment two exist.
    // resets is not zeroed here and runs on across forms within a test.
    void make(bool temperature)
    {
        form = std::make_unique<TTemptForm>(nullptr, temperature);
        form->FOnReset = [this] { ++resets; };
    }
    // Starts at 1 because row 0 holds the headings. A blank row reads as "|", which is how the
    // tests recognise an emptied grid.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 1; r < form->RowCount(); ++r)
            out << form->Cell(0, r) + u'|' + form->Cell(1, r);
        return out;
    }
    // Packs a maximum as the raw bytes the handler takes: the temperature as a signed byte, the
    // level in tenths with the low byte first. 652 is 0x028C and goes as 8C 02; -20 is 0xFFEC and
    // goes as EC FF.
    void maximum(int8_t t, int16_t tenths)
    {
        const uint8_t temperature = uint8_t(t);
        const uint8_t level[2] = {uint8_t(uint16_t(tenths) & 0xFF), uint8_t(uint16_t(tenths) >> 8)};
        form->OnTemperatureRow(&temperature, level);
    }

    // The order of these members matters: they are destroyed in reverse, so the form goes while
    // the recorders and the language are still in place. The pointer lets a test change the
    // language midway.
    std::unique_ptr<LanguageScope> language = std::make_unique<LanguageScope>();
    Hooks hooks;
    std::unique_ptr<TTemptForm> form;
    int resets = 0;
};

TEST_F(TempTestWindow, ModesGiveTheirCaptionAndHeadings)
{
    struct Case {
        const char* lang;
        bool temperature;
        const char* caption;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"", true, "Temperature tests", "Temperature, 0C", "Level, dBµV"},
        {"", false, "Dynamic tests", "Level, dBµV", "Deviation, dB"},
        {"en", true, "Temperature tests", "Temperature, °C", "Level, dBµV"},
        {"ru", true, "Температурные тесты", "Температура, °C", "Уровень, дБмкВ"},
        {"ru", false, "Динамические тесты", "Уровень, дБмкВ", "Отклонение, дБ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + (c.temperature ? " temperature" : " dynamic"));
        // The old scope must end first. Its destructor clears the language table, so a plain
        // assignment would build the new scope and then wipe the texts it had just loaded.
        language.reset();
        language = std::make_unique<LanguageScope>(QString::fromLatin1(c.lang));
        make(c.temperature);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->Cell(0, 0), QString::fromUtf8(c.left));
        EXPECT_EQ(form->Cell(1, 0), QString::fromUtf8(c.right));
        // A fresh window has the headings and one blank row.
        EXPECT_EQ(form->RowCount(), 2);
        EXPECT_EQ(form->FTableArrived, 0);
        EXPECT_DOUBLE_EQ(form->FFrequency, 100.0);
        EXPECT_EQ(form->Edit1->text(), "100");
        EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
        EXPECT_EQ(form->ComboBox1->count(), 3);
        EXPECT_EQ(form->size(), QSize(316, 414));
        EXPECT_EQ(form->StringGrid1->columnWidth(0), 141);
        EXPECT_EQ(form->StringGrid1->columnWidth(1), 147);
        EXPECT_TRUE(form->Label3->isHidden());
        // From the second case on, the previous form was destroyed after this one was built; its
        // destructor must not clear the pointer that already names the new form.
        EXPECT_EQ(TemptForm, form.get());
    }
    form.reset();
    EXPECT_EQ(TemptForm, nullptr);
}

TEST_F(TempTestWindow, RequestHandlersOfTheThreeModes)
{
    make(true);
    TDeviceRequestBlock block;
    struct Case {
        int att;
        double mhz;
        int atten;
    };
    // The attenuation asked for is 20 times the index in the combo box: 0, 20, 40. The frequency
    // is set in the field directly, so the text of Edit1 plays no part.
    for (const Case& c : {Case{0, 100.0, 0}, Case{1, 433.25, 20}, Case{2, 5.0, 40}}) {
        form->ComboBox1->setCurrentIndex(c.att);
        form->FFrequency = c.mhz;
        // Cleared so that the code checked below can come from this call alone and not from the
        // previous pass.
        block.Code = 0;
        form->OnNextRequest(&block);
        EXPECT_EQ(block.Code.load(), drTemperatureTest);
        EXPECT_EQ(block.Atten, c.atten);
        EXPECT_DOUBLE_EQ(block.FreqFrom, c.mhz);
    }
    // The tables are asked for until they arrive, then the thread idles.
    const uint8_t bytes[3] = {1, 2, 3};
    // Pairs each request handler with the handler of its answer, so one body checks both tables.
    struct Table {
        void (TTemptForm::*request)(TDeviceRequestBlock*);
        void (TTemptForm::*arrived)(const uint8_t*, int);
        int code;
    };
    for (const Table& t : {Table{&TTemptForm::OnTempTableRequest, &TTemptForm::OnTempTable, drTemperatureTable},
                           Table{&TTemptForm::OnDynamicTableRequest, &TTemptForm::OnDynamicTable, drDynamicTable}}) {
        make(t.code == drTemperatureTable);
        // Asking several times shows that a request does not itself count as an arrival.
        for (int pass = 0; pass < 3; ++pass) {
            block.Code = 0;
            (form.get()->*t.request)(&block);
            EXPECT_EQ(block.Code.load(), t.code);
        }
        (form.get()->*t.arrived)(bytes, 3);
        EXPECT_EQ(form->FTableArrived, 1);
        // Starts from the table's own code, so drIdle must be written by the handler and cannot be
        // a leftover.
        block.Code = t.code;
        (form.get()->*t.request)(&block);
        EXPECT_EQ(block.Code.load(), drIdle);
    }
}

TEST_F(TempTestWindow, TablesFillTheGridOnce)
{
    // Zeros everywhere but the first byte: the first row must read -1.0 (0xF6 is -10 tenths) and
    // the last 0.0.
    std::vector<uint8_t> table(40, 0);
    table[0] = 0xF6;
    struct Case {
        bool dynamic;
        const char* first;
        const char* last;
    };
    for (const Case& c : {Case{false, "-10|-1.0", "29|0.0"}, Case{true, "95|-1.0", "56|0.0"}}) {
        make(!c.dynamic);
        if (c.dynamic)
            form->OnDynamicTable(table.data(), 40);
        else
            form->OnTempTable(table.data(), 40);
        const QStringList r = rows();
        ASSERT_EQ(r.size(), 40);
        EXPECT_EQ(r.first(), c.first);
        EXPECT_EQ(r.last(), c.last);
        EXPECT_EQ(form->RowCount(), 41);
    }
    // A table of no values: the headings alone, and nothing asked again.
    make(true);
    form->OnTempTable(table.data(), 0);
    // One row, not the two of a fresh window: an empty table removes the blank row as well.
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(form->FTableArrived, 1);
    EXPECT_TRUE(form->Grid().rows.empty());
}

TEST_F(TempTestWindow, MaximaFillTheFirstRowThenAddRows)
{
    make(true);
    // The first maximum takes over the blank row; the later ones each add a row.
    maximum(21, 652);
    EXPECT_EQ(rows(), QStringList{"21|65.2"});
    maximum(22, 653);
    maximum(23, -20);
    EXPECT_EQ(rows(), QStringList({"21|65.2", "22|65.3", "23|-2.0"}));
    // The last row is selected.
    EXPECT_EQ(form->StringGrid1->currentRow(), 2);
    // A change of the attenuator empties the grid and starts the watch again.
    form->ComboBox1->setCurrentIndex(1);
    // Called by hand, as setting the index from code does not run it: resets is expected to be 1,
    // not 2.
    form->ComboBox1Click();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(form->RowCount(), 2);
    EXPECT_EQ(rows(), QStringList{"|"});
    // RowCount is 2 here, yet Grid() gives no rows: the blank row is not data.
    EXPECT_TRUE(form->Grid().rows.empty());
    maximum(24, 452);
    EXPECT_EQ(rows(), QStringList{"24|45.2"});
}

TEST_F(TempTestWindow, TypedFrequencyIsAppliedByEnterOnly)
{
    make(true);
    // Puts a row in the grid, so that the clearing checked after the steps has something to
    // remove.
    maximum(30, 600);
    QLineEdit* e = form->Edit1;
    struct Step {
        const char* typed; // after clearing the field; null: Enter alone
        const char* shown;
        double mhz;
        int resets;
    };
    // The steps build on each other, and resets is a running total. 433.26 * 8 = 3466.08 rounds to
    // 3466 eighths, the 433.25 already set, so nothing is applied and the text is not rewritten.
    // "2" likewise ends at the 5.0 left by "abc".
    const Step steps[] = {
        {"433.3", "433.250", 433.25, 1},
        {nullptr, "433.250", 433.25, 1}, // Enter without a change does nothing
        {"433.26", "433.26", 433.25, 1}, // the same grid point: the text stays as typed
        {"1000", "900.000", 900.0, 2},
        {"abc", "5.000", 5.0, 3},
        {"2", "2", 5.0, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed ? s.typed : "Enter");
        if (s.typed) {
            e->clear();
            temptest::Type(e, QString::fromLatin1(s.typed));
        }
        temptest::Key(e, Qt::Key_Return);
        EXPECT_EQ(e->text(), QString::fromLatin1(s.shown));
        EXPECT_DOUBLE_EQ(form->FFrequency, s.mhz);
        EXPECT_EQ(resets, s.resets);
    }
    // Applying clears the grid and the change count.
    EXPECT_EQ(rows(), QStringList{"|"});
    // Typing without Enter changes nothing yet; the window stays open on
    // Enter (no button takes it).
    form->show();
    e->clear();
    temptest::Type(e, "150");
    // Still the 5.0 of the last step.
    EXPECT_DOUBLE_EQ(form->FFrequency, 5.0);
    // Key_Enter is the key of the numeric pad; the steps above used Key_Return. Both must apply
    // the text.
    temptest::Key(e, Qt::Key_Enter);
    EXPECT_DOUBLE_EQ(form->FFrequency, 150.0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(TempTestWindow, TimerOfTheTechnologicalModeStopsWhileTheTemperatureTestShows)
{
    struct Case {
        bool temperature;
        bool hidePanel;
        std::vector<bool> calls;
    };
    // The first two cases differ only in Panel2: with it hidden the same temperature form must
    // leave the timer alone.
    const Case cases[] = {
        {true, false, {false, true}}, // the temperature test
        {true, true, {}},             // the temperature table
        {false, true, {}},            // the dynamic table
    };
    for (const Case& c : cases) {
        make(c.temperature);
        if (c.hidePanel)
            form->Panel2->hide();
        // Drops the calls left by the previous case, so that only those of this exec() are
        // compared.
        hooks.timer.clear();
        std::vector<bool> during;
        // exec() blocks until the window closes, so the check is queued beforehand and runs in its
        // event loop. The copy taken before the click shows the timer's state while the window is
        // open.
        QTimer::singleShot(0, form.get(), [&] {
            during = hooks.timer;
            form->Button1->click();
        });
        EXPECT_EQ(form->exec(), 1);
        EXPECT_EQ(hooks.timer, c.calls);
        if (!c.calls.empty()) {
            EXPECT_EQ(during, std::vector<bool>{false});
        }
    }
    // Escape closes as Close does, and the timer runs again.
    make(true);
    hooks.timer.clear();
    QTimer::singleShot(0, form.get(), [&] { temptest::Key(form.get(), Qt::Key_Escape); });
    // Escape must give the same result, 1, as the click on Button1.
    EXPECT_EQ(form->exec(), 1);
    EXPECT_EQ(hooks.timer, std::vector<bool>({false, true}));
}

// ---------------------------------------------------------------- the spreadsheet button

TEST_F(TempTestWindow, SpreadsheetButtonRefusesACellThatIsNotANumber)
{
    make(true);
    int prepared = 0;
    // Hooks does not replace PrepareReport but does save it, so its destructor puts back the
    // original after the test sets its own.
    TTemptForm::PrepareReport = [&](const TTestTableGrid&) {
        ++prepared;
        return rpt::PreparedReport{};
    };
    maximum(21, 650);
    maximum(22, 651);
    // Cell rows count the headings as row 0, so this is the second maximum, and the message names
    // it row 2 as well.
    form->SetCell(1, 2, QStringLiteral("n/a"));
    form->Button3->click();
    EXPECT_EQ(hooks.errors, QStringList{"The table cannot be saved: row 2 does not hold a number."});
    EXPECT_EQ(prepared, 0);
    EXPECT_TRUE(hooks.asked.isEmpty()) << "no file is asked for";
}

TEST_F(TempTestWindow, SpreadsheetButtonOfAnEmptyTemperatureGridSavesTheHeadingsOnly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    make(true);
    TTestTableGrid seen;
    // Keeps the grid handed to the report and returns a single page with one item, enough for a
    // file to be written.
    TTemptForm::PrepareReport = [&](const TTestTableGrid& g) {
        seen = g;
        rpt::PreparedReport r;
        r.pages.emplace_back();
        r.pages.back().paper = rpt::A4Portrait;
        rpt::LaidItem item;
        item.object.text = g.heading0;
        item.object.rect = QRectF(10, 10, 40, 5);
        r.pages.back().items.push_back(item);
        return r;
    };
    const QString file = tmp.filePath("empty.xlsx");
    hooks.choice = TTemptForm::FileChoice{file, QStringLiteral("*.xlsx")};
    form->Button3->click();
    EXPECT_TRUE(hooks.errors.isEmpty()) << hooks.errors.join('\n').toStdString();
    EXPECT_EQ(seen.caption, "Temperature tests");
    EXPECT_EQ(seen.heading0, "Temperature, 0C");
    EXPECT_TRUE(seen.rows.empty());
    // The first bar is put in by the recorder between title and filter; the second belongs to the
    // filter itself.
    EXPECT_EQ(hooks.asked, QStringList{"Save|File Excel (*.xlsx)|*.xlsx"});
    // An xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_TRUE(testsupport::readFile(file).startsWith("PK"));
    EXPECT_EQ(hooks.opened, QStringList{file});
    EXPECT_EQ(hooks.messages, QStringList{"It is saved: Saving is successfully completed"});
}

TEST_F(TempTestWindow, SpreadsheetButtonFailuresAreReported)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    make(false);
    const std::vector<uint8_t> table(40, 5);
    form->OnDynamicTable(table.data(), 40);
    // Lays one item per row of the grid, 5 high and 5 apart (tops at 10, 15, 20), so they do not
    // overlap.
    const auto onePage = [](const TTestTableGrid& g) {
        rpt::PreparedReport r;
        r.pages.emplace_back();
        r.pages.back().paper = rpt::A4Portrait;
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            rpt::LaidItem item;
            item.object.text = g.rows[i].first;
            item.object.rect = QRectF(10, 10 + 5 * double(i), 40, 5);
            r.pages.back().items.push_back(item);
        }
        return r;
    };
    // setUp runs in the loop below, not when the array is built, and changes the hooks for its own
    // case and those after it.
    struct Case {
        const char* name;
        std::function<void()> setUp;
        QStringList errors;
        QStringList messages;
        int opened;
    };
    const QString file = tmp.filePath("dynamic.xlsx");
    // The folder is never created, so the file cannot be opened for writing.
    const QString blocked = tmp.filePath("no-such-folder/dynamic.xlsx");
    // The order counts: a case sets what differs and inherits the rest. "another mask" keeps the
    // onePage report of "cancelled", and the last case keeps the one set just before it.
    const Case cases[] = {
        {"cancelled",
         [&] {
             TTemptForm::PrepareReport = onePage;
             hooks.choice.reset();
         },
         {}, {}, 0},
        {"another mask",
         [&] {
             // The file name ends in .xlsx, but the chosen mask decides: with *.csv the button
             // does nothing and reports nothing.
             hooks.choice = TTemptForm::FileChoice{file, QStringLiteral("*.csv")};
         },
         {}, {}, 0},
        {"the report fails",
         [&] {
             // The text of the exception must reach the user after the fixed beginning of the
             // message.
             TTemptForm::PrepareReport = [](const TTestTableGrid&) -> rpt::PreparedReport {
                 throw std::runtime_error("broken template");
             };
             hooks.choice = TTemptForm::FileChoice{file, QStringLiteral("*.xlsx")};
         },
         {"The report could not be built: broken template"}, {}, 0},
        {"the file cannot be written",
         [&] {
             TTemptForm::PrepareReport = onePage;
             hooks.choice = TTemptForm::FileChoice{blocked, QStringLiteral("*.xlsx")};
         },
         {"It was not possible to open a file! '" + blocked + "'"}, {}, 0},
        {"no program opens it",
         [&] {
             hooks.choice = TTemptForm::FileChoice{file, QStringLiteral("*.xlsx")};
             // The file is still saved and one attempt to open it is recorded; the failure adds a
             // second line to the success message and is not an error.
             hooks.openResult = false;
         },
         {},
         {"It is saved: Saving is successfully completed\nNo program could open the file: '" + file + "'"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders are emptied for each case, while the choice, the report and openResult
        // carry over on purpose.
        hooks.errors.clear();
        hooks.messages.clear();
        hooks.opened.clear();
        c.setUp();
        form->Button3Click();
        EXPECT_EQ(hooks.errors, c.errors);
        EXPECT_EQ(hooks.messages, c.messages);
        EXPECT_EQ(hooks.opened.size(), c.opened);
    }
    // The failed save must leave nothing behind at that path.
    EXPECT_FALSE(QFileInfo::exists(blocked));
}

} // namespace
