// What every writer of a page does besides its format: a complete new file
// or none, a refusal before anything is touched, the date line of a page
// with and without date, and the texts the exports take as they stand.
#include "datalogger/ChanPageCsv.h"
#include "datalogger/ChanPageFile.h"
#include "datalogger/ChanPageText.h"
#include "datalogger/PageFileTestSupport.h"
#include "datalogger/SpecPageFile.h"
#include "displays/SpectrumExport.h"
#include "platform/MemIniFile.h"
#include "plans/PlanTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using namespace pagefiletest;

using Save = bool (*)(const QString&, const PageFiles::TShownChanPage&, const PageFiles::TPageFileContext&, QString*);

// One row for each export format, so that a test can send the same page through all three in a
// loop. The formats differ in encoding, so a row holds the function that turns the file's bytes
// back into text beside the one that writes them.
struct Writer {
    const char* what;
    Save save;
    // The text of the written file.
    QString (*text)(const QByteArray&);
};

// The page file and the CSV are decoded straight from the ANSI code page. The text export begins
// with the bytes FF FE, so its file goes through decodeFile instead.
QString Ansi(const QByteArray& b) { return AnsiCodec::decode(b); }
QString Unicode(const QByteArray& b) { return AnsiCodec::decodeFile(b); }

const Writer kWriters[] = {
    {"text", SaveChanPageText, Unicode},
    {"page file", SaveChanPageNbc, Ansi},
    {"CSV", SaveChanPageCsv, Ansi},
};

class PageWriters : public ::testing::Test {
protected:
    // The language outlives a test. Tests that change it set it back in their last line, but a
    // failed ASSERT returns before that line, so the language is set again here.
    void SetUp() override { UseLanguage(""); }
    QString Old()
    {
        const QString p = dir.filePath(QStringLiteral("old"));
        EXPECT_TRUE(testsupport::writeFile(p, "old contents"));
        return p;
    }
    // The listing must be exactly the one name "old", so a temporary file left beside the target
    // fails as surely as changed contents. A test that calls this must not put other files
    // directly into the folder.
    void ExpectOldKept(const QString& p)
    {
        EXPECT_EQ(testsupport::readFile(p), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old"}) << "no temporary file left";
    }
    QTemporaryDir dir;
};

TEST_F(PageWriters, AFailedWriteKeepsTheOldFile)
{
    Shown s(SamplePage(), 0, u'.');
    struct Case {
        const char* what;
        std::function<bool(const QString&, QString*)> write;
    };
    // The 81 levels fit the range: 480 - 470 is 10 MHz, at 8 steps for each MHz and with both ends
    // counted.
    const SpectrumModel spectrum = SpecPageModel([] {
        TNotebookSpectrum09 p;
        p.FMin = 470;
        p.FMax = 480;
        p.Day = p.Month = 1;
        p.Levels.assign(81, 500);
        return p;
    }());
    std::vector<Case> cases;
    // The lambdas hold the page and the table row by reference. Both outlive the vector: the page
    // is declared before it, and the table has static lifetime.
    for (const Writer& w : kWriters)
        cases.push_back({w.what, [&s, &w](const QString& f, QString* e) { return w.save(f, s.shown, s.context, e); }});
    cases.push_back({"spectrum page file", [&spectrum](const QString& f, QString* e) {
                         SpectrumExportContext c;
                         c.loggerVariant = true;
                         *e = SpectrumExport::WriteWholeFile(f, SpectrumExport::BuildTabText(spectrum, c));
                         // This writer returns its error as text, empty on success, so the lambda
                         // turns that into the bool and message pair the other writers give.
                         return e->isEmpty();
                     }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString p = Old();
        QString error;
        {
            // The limit holds only inside this block. The write after it goes to the same path and
            // has to succeed, so the guard must be gone by then.
            plantest::FileSizeLimit full(100); // every file is larger than that
            ASSERT_TRUE(full.ok());
            EXPECT_FALSE(c.write(p, &error));
        }
        EXPECT_EQ(error, QStringLiteral("It was not possible to write down the data"));
        ExpectOldKept(p);
        EXPECT_TRUE(c.write(p, &error)) << error.toStdString();
        // Shows that the finished file really is longer than the 100 bytes allowed above, so the
        // first write could not have fitted under the limit.
        EXPECT_GT(testsupport::readFile(p).size(), 100);
        QFile::remove(p);

        // A folder that does not exist fails at opening, and the message differs from the one for
        // a write that breaks off.
        const QString noFolder = dir.filePath(QStringLiteral("no/such/folder/page"));
        EXPECT_FALSE(c.write(noFolder, &error));
        EXPECT_EQ(error, QStringLiteral("It was not possible to open a file!"));
    }
}

// A page the writers cannot write is refused before the file is touched.
TEST_F(PageWriters, RefusalsComeBeforeTheFileIsTouched)
{
    struct Case {
        const char* what;
        std::function<void(Shown&)> spoil;
        const char* reason;
    };
    // Month 13 and minute 60 are the first values past their ranges. These two cases and the
    // missing page are set directly, while the case without plans calls Rebuild after emptying
    // them.
    const Case cases[] = {
        {"a table without rows (the page's plan is missing)",
         [](Shown& s) {
             s.pp.plans.clear();
             s.Rebuild();
         },
         "The channel table of the page has no rows"},
        {"no page", [](Shown& s) { s.shown.Page = nullptr; }, "The channel table cannot be built: no page or no channel plans."},
        {"date bytes that form no date", [](Shown& s) { s.pp.page.Month = 13; }, "The date of the page is not valid"},
        {"a minute of 60", [](Shown& s) { s.pp.page.Minute = 60; }, "The date of the page is not valid"},
    };
    UseLanguage("en");
    for (const Writer& w : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.what) + ": " + c.what);
            // Built anew for each case, because spoil changes it and the damage would otherwise
            // carry over into the next one.
            Shown s(SamplePage(), 0, u'.');
            c.spoil(s);
            const QString p = Old();
            QString error;
            EXPECT_FALSE(w.save(p, s.shown, s.context, &error));
            EXPECT_EQ(error, QString::fromUtf8(c.reason));
            ExpectOldKept(p);
        }
    }
    UseLanguage("");
}

// Whether a page has a date is decided by the page: its year byte, and
// whether it came from an RQ-32 instrument.
TEST_F(PageWriters, DateLineOfPagesWithAndWithoutDate)
{
    struct Case {
        const char* what;
        std::uint8_t year;
        bool series32;
        const char* nbc;   // line 2 of the page file
        const char* title; // line 2 of the text and the CSV export
    };
    // The year is one byte: 9 gives 2009, and 255 gives 1999, as -1 added to 2000 would. The
    // second row has the same year 9 as the first and differs only in the instrument series, which
    // alone takes the date away. Without a date the page file keeps a placeholder with year 7777,
    // while the title of the other two ends in the blank after the quoted name.
    const Case cases[] = {
        {"an RQ-31 page", 9, false, "Channel Data Logger data from 05.03.2009 14:20:00",
         "Page of Data Logger 'Крыша дом 5' from 05.03.2009 14:20:00"},
        {"an RQ-32 page", 9, true, "Channel Data Logger data from dd.mm.7777 hh:nn:ss",
         "Page of Data Logger 'Крыша дом 5' "},
        {"a page without date", NoDateYear, false, "Channel Data Logger data from dd.mm.7777 hh:nn:ss",
         "Page of Data Logger 'Крыша дом 5' "},
        {"a page of year 1999", 255, false, "Channel Data Logger data from 05.03.1999 14:20:00",
         "Page of Data Logger 'Крыша дом 5' from 05.03.1999 14:20:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageAndPlans pp = SamplePage();
        pp.page.Year = c.year;
        Shown s(pp, 0, u'.');
        s.context.Series32Page = c.series32;
        for (const Writer& w : kWriters) {
            SCOPED_TRACE(w.what);
            const QString p = dir.filePath(QStringLiteral("page"));
            QString error;
            ASSERT_TRUE(w.save(p, s.shown, s.context, &error)) << error.toStdString();
            // value(1) gives an empty string when the file has fewer than two lines, so a short
            // file fails the comparison instead of indexing past the end.
            const QStringList lines = w.text(testsupport::readFile(p)).split(QStringLiteral("\r\n"));
            EXPECT_EQ(lines.value(1), QString::fromUtf8(w.save == SaveChanPageNbc ? c.nbc : c.title));
        }
    }
}

TEST_F(PageWriters, TextsAsTheyStand)
{
    PageAndPlans pp = SamplePage();
    // The blanks around the name are there to be trimmed: both exports are expected to show
    // 'Roof'.
    pp.page.setNameText(QStringLiteral("  Roof  "));
    pp.page.CheckState = 0;
    TNotebookFreqPlan010& plan = pp.plans.at(1);
    plan.Points[0].setNameText(QStringLiteral("a\"b"));
    Shown s(pp, 0, u'.');
    s.context.TvSystem = QStringLiteral("D/K?");
    s.context.DeviceType = QString();
    s.context.Serial = QString();

    // A language whose unit line holds a "?" for the micro sign.
    auto table = std::make_shared<MemIniFile>();
    // The "?" between dB and V is expected as the byte B5 in the CSV, while the one in the TV
    // system above must come through unchanged. The replacement therefore may not run over the
    // whole output.
    table->setBytes(AnsiCodec::encode(QStringLiteral("[xx]\r\nTChanalsDisplay::MSG2_2mkv=;;;MHz;;dB?V;dB;dB;\r\n")));
    SetLanguageTable(QStringLiteral("xx"), table);

    QByteArray csv;
    ASSERT_TRUE(BuildChanPageCsv(s.shown, s.context, csv));
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected lines end in \r.
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines[1], QByteArray("Page of Data Logger 'Roof' from 05.03.2009 14:20:00\r"));
    EXPECT_EQ(lines[2], QByteArray("Device: \r")) << "no model text: the key, the blank and the serial";
    EXPECT_EQ(lines[3], QByteArray("Result of check Not check\r"));
    EXPECT_EQ(lines[4], QByteArray("TV System: 'D/K?'.\r")) << "a '?' elsewhere stays";
    EXPECT_EQ(lines[9], QByteArray(";;;MHz;;dB\xB5V;dB;dB;    dB\r"));
    // The name a"b is padded on the left to 11 characters first, and then its quote is doubled, so
    // the extra quote does not count towards the width.
    EXPECT_TRUE(lines[10].contains(";\"        a\"\"b\";")) << lines[10].toStdString();

    QByteArray text;
    ASSERT_TRUE(BuildChanPageText(s.shown, s.context, text));
    EXPECT_TRUE(text.startsWith("\xFF\xFE"));
    EXPECT_TRUE(AnsiCodec::decodeFile(text).contains(QStringLiteral("\r\nPage of Data Logger 'Roof' from ")));
    UseLanguage("");
}

TEST_F(PageWriters, HundredRowsAreNumberedRightAligned)
{
    std::vector<Point> points;
    // Frequencies run from 48 to 97.5 in steps of 0.5. The first point is made with level 60, and
    // its row is checked below as 0, since 60 dBuV is 0 dBmV.
    for (int i = 0; i < 100; ++i)
        points.push_back(A(48 + i * 0.5, 60 + i % 20));
    PageAndPlans pp = makePage(points);
    pp.page.Year = NoDateYear;
    Shown s(pp, 1, u'.');
    QByteArray text;
    QByteArray csv;
    ASSERT_TRUE(BuildChanPageText(s.shown, s.context, text));
    ASSERT_TRUE(BuildChanPageCsv(s.shown, s.context, csv));
    const QString t = AnsiCodec::decodeFile(text);
    // One, two and three digits must all fill three places. The CSV pads to five inside its
    // quotes, so 100 gets two blanks there.
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n  1\t")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n 99\t")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n100\t")));
    EXPECT_FALSE(t.contains(QStringLiteral("\r\n101\t")));
    EXPECT_TRUE(csv.contains("\r\n\"  100\";"));
    // In dBmV the text shows the table's levels as they stand.
    EXPECT_TRUE(t.contains(QStringLiteral("\t    48.000   A\t   0       ")));
}

} // namespace
