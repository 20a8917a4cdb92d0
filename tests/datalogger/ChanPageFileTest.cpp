// The channel page file: the field splitter, round trips through the writer
// and the reader, what the reader makes of each field, damaged files, and
// opening files as pages under their keys.
#include "datalogger/ChanPageFile.h"
#include "datalogger/LoggerPages.h"
#include "datalogger/PageFileTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace pagefiletest;

// Uses EXPECT because the ASSERT macros need a function that returns void. When reading fails, the
// caller gets whatever the reader left in a fresh structure. The file name matters, since the page
// takes its own name from it.
TChanPageFileData Read(const QByteArray& bytes, const QString& fileName = QStringLiteral("/x/page.nbc"))
{
    TChanPageFileData data;
    QString reason;
    EXPECT_TRUE(ReadChanPageNbc(bytes, fileName, data, &reason)) << reason.toStdString();
    return data;
}

// A separator is a tab together with the tab after it, if there is one. Three tabs therefore hold
// a pair and a single one, with an empty field between them, and four tabs are two pairs, which
// gives the same result. An empty remainder at the end of the text yields no field.
TEST(ChanPageFields, SplitFields)
{
    struct Case {
        const char* text;
        QStringList fields;
    };
    const Case cases[] = {
        {"a\tb", {"a", "b"}},
        {"a\t\tb", {"a", "b"}},
        {"a\t\t\t\tb", {"a", "", "b"}},
        {"\t\tb", {"", "b"}},
        {"a\t\t\tb", {"a", "", "b"}},
        {"a\t\t", {"a"}},
        {"", {}},
        {"45\t\t\t\tA\t\t-", {"45", "", "A", "-"}},
        {" 49.750\t\t 62\t\t 11\t\t47\t\tR1\t\tA\t\t-\t\t-", {" 49.750", " 62", " 11", "47", "R1", "A", "-", "-"}},
    };
    for (const Case& c : cases) {
        // The splitter appends to the list it is given, so an entry already there must survive in
        // front of the fields.
        QStringList out{QStringLiteral("kept")};
        SplitFields(QString::fromUtf8(c.text), out, u'\t');
        EXPECT_EQ(out, QStringList{"kept"} + c.fields) << c.text;
    }
}

// What comes back of a page written in each unit, with each separator, with
// and without its date.
TEST(ChanPageFileRoundTrip, PageComesBackFromItsFile)
{
    struct Case {
        const char* what;
        const char* language;
        int unit;
        QChar separator;
        std::uint8_t year;
        bool series32;
        // False where the page has no date to write, and also for the RQ-32 page, which has a date
        // that the file is expected to lose.
        bool dateKept;
    };
    const Case cases[] = {
        {"dBµV '.'", "", 0, u'.', 9, false, true},
        {"dBmV ','", "", 1, u',', 9, false, true},
        {"dBm in Russian", "ru", 2, u',', 9, false, true},
        {"a page without date", "", 2, u'.', NoDateYear, false, false},
        {"a page of an RQ-32 instrument", "", 0, u'.', 9, true, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseLanguage(c.language);
        PageAndPlans pp = SamplePage();
        pp.page.Year = c.year;
        Shown s(pp, c.unit, c.separator);
        // The unit and separator affect how the page is shown and written; the points compared
        // below must come back the same for all of the combinations.
        s.context.Series32Page = c.series32;
        const QString file = dir.filePath(QStringLiteral("Крыша дом 5.nbc"));
        QString error;
        // Stops here on failure, since the rest of the loop reads the file this call writes. The
        // cases share one file name, so each save replaces the file of the case before.
        ASSERT_TRUE(SaveChanPageNbc(file, s.shown, s.context, &error)) << error.toStdString();

        // New maps for each case: with the maps of the case before, the same file name would count
        // as a page already open.
        TFileChanPageMap pages;
        TFreqPlanMap plans;
        const PageFiles::TPageFileLoad load = LoadChanPageFile(file, pages, plans);
        ASSERT_EQ(load.Result, PageFiles::TPageFileLoad::Opened) << load.Message.toStdString();
        ASSERT_EQ(load.Key, 1);
        const TNotebookChan09Ext& back = pages.at(1);
        EXPECT_EQ(back.Points, s.pp.page.Points);
        EXPECT_EQ(back.AddPoints, s.pp.page.AddPoints);
        EXPECT_EQ(back.Template, s.pp.page.Template);
        EXPECT_EQ(back.CheckState, s.pp.page.CheckState);
        // The point count is expected as 0 in the page although the points are there; the count of
        // 5 is found in the plan.
        EXPECT_EQ(back.PointCount, 0);
        EXPECT_EQ(back.PlanIndex, 0);
        EXPECT_EQ(back.nameText(), QStringLiteral("Крыша дом 5"));
        EXPECT_EQ(back.FileName, QStringLiteral("Крыша дом 5"));
        if (c.dateKept) {
            // The five header bytes are compared only where the date is to survive the file.
            EXPECT_EQ(back.headerBytes().mid(3, 5), s.pp.page.headerBytes().mid(3, 5));
        } else {
            EXPECT_EQ(back.Year, NoDateYear);
            EXPECT_FALSE(Logger::ChanPageHasDate(back, false));
        }
        // The plan is fetched by the key that the page itself gives, which also tests that page
        // and plan were stored so that they find each other.
        const TNotebookFreqPlan010& plan = plans.at(back.PlanKey());
        const TNotebookFreqPlan010& original = s.pp.plans.at(1);
        ASSERT_EQ(plan.Points.size(), original.Points.size());
        EXPECT_EQ(plan.PointCount, 5);
        EXPECT_EQ(plan.nameText(), QString());
        for (std::size_t i = 0; i < plan.Points.size(); ++i) {
            EXPECT_EQ(plan.Points[i].Freq, original.Points[i].Freq) << i;
            // Names are cut to six characters on the way through the file, so the original is cut
            // before the comparison. The band does not come back either and reads as 0.
            EXPECT_EQ(plan.Points[i].nameText(), original.Points[i].nameText().left(6)) << i;
            EXPECT_EQ(plan.Points[i].Band, 0);
        }
    }
    // The language is global and was changed for the Russian case; later tests compare English
    // texts.
    UseLanguage("");
}

// Covers values whose sign depends on the type of the field, and negative levels, C/N and V/A in
// all units with both separators.
TEST(ChanPageFileRoundTrip, SignedBytesAndLevelsInEveryUnit)
{
    PageAndPlans pp = makePage({A(49.75, 52), A(59.25, -20, -3, -7), A(77.25, 127), D(306, 109)});
    // As a signed byte 200 is 200 - 256 = -56, which is the text expected in the file.
    pp.page.Template.VAMin = static_cast<std::int8_t>(200); // the byte 200
    // This field is unsigned. It is written as -56 like the one above, but must read back as 200.
    pp.page.CheckState = 200;
    pp.page.Day = pp.page.Month = 1;
    for (int unit : {0, 1, 2}) {
        for (QChar sep : {u'.', u','}) {
            SCOPED_TRACE(unit);
            Shown s(pp, unit, sep);
            QByteArray bytes;
            QString error;
            ASSERT_TRUE(BuildChanPageNbc(s.shown, s.context, bytes, &error)) << error.toStdString();
            // The checks below look at the text of the file, so the bytes are first decoded with
            // the codec the files are written in.
            const QString text = AnsiCodec::decode(bytes);
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nV/Amin, dB\t-56\r\n")));
            EXPECT_TRUE(text.contains(QStringLiteral("\r\nChek errors\t-56\r\n")));
            // Levels are written in dBµV whatever the unit shown.
            EXPECT_TRUE(text.contains(QStringLiteral("\t\t52\t\t")) || text.contains(QStringLiteral("\t\t 52\t\t")));
            // A negative level shows that no unit offset is applied: in unit 1 the same level is
            // shown as -80.
            EXPECT_TRUE(text.contains(QStringLiteral("\t\t-20\t\t")));
            const TChanPageFileData back = Read(bytes);
            EXPECT_EQ(back.Page.Points, s.pp.page.Points);
            EXPECT_EQ(back.Page.Template.VAMin, static_cast<std::int8_t>(200));
            EXPECT_EQ(back.Page.CheckState, 200);
        }
    }
}

// How the reader takes the fields of a file, one change of the hand-written
// file at a time.
TEST(ChanPageFileReader, FieldsOfAFile)
{
    const QStringList golden = GoldenLines("page-en.nbc");
    // Line index of the first channel row, counted from 0: six header lines stand before it.
    const qsizetype firstRow = 6;
    const qsizetype tmpl = LineStarting(golden, QStringLiteral("Vmin, dB"));
    // Later blocks cut the file relative to this index, so a marker line that was not found has to
    // end the test here.
    ASSERT_GT(tmpl, 0);

    {
        SCOPED_TRACE("the hand-written file");
        const TChanPageFileData d = Read(Golden("page-en.nbc"));
        ASSERT_EQ(d.Page.Points.size(), 5u);
        // The row text gives level, V/A and C/N, in this order: 62, 11, 47. The point holds level,
        // C/N and V/A, hence 62, 47, 11.
        EXPECT_EQ(d.Page.Points[0], (TNotebookChan09Point{62, 47, 11}));
        EXPECT_EQ(d.Page.Points[4], (TNotebookChan09Point{0, 0, 0})) << "'-' reads as 0";
        EXPECT_EQ(d.Page.AddPoints[2], (TNotebookChanAddPoint{36, 0x6F, 0x92}));
        EXPECT_EQ(d.Page.AddPoints[3], TNotebookChanAddPoint::NoMeasurement);
        // The second argument counts eighths of a megahertz: 49.750 is 49 and 6 eighths, 482.250
        // is 482 and 2 eighths. The third tells a digital row from an analogue one.
        EXPECT_EQ(d.Plan.Points[0].Freq, PackedFreq::Pack(49, 6, false));
        EXPECT_EQ(d.Plan.Points[2].Freq, PackedFreq::Pack(474, 0, true));
        EXPECT_EQ(d.Plan.Points[3].Freq, PackedFreq::Pack(482, 2, true));
        EXPECT_EQ(d.Plan.Points[3].nameText(), QStringLiteral("ТНТ-Сп"));
        EXPECT_EQ(d.Plan.Points[4].nameText(), QString()) << "four tabs: an empty name";
        EXPECT_EQ(d.Page.Template.Limit(ccDeltaL1000), 15);
        EXPECT_EQ(d.Page.Template.Limit(ccDeltaL100), 7);
        EXPECT_EQ(d.Page.Template.Limit(ccLNMin), 31);
        EXPECT_EQ(d.Page.CheckState, 2);
        EXPECT_EQ(Logger::PageDateTime(d.Page)->toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                  QStringLiteral("05.03.2009 14:20"));
    }
    {
        SCOPED_TRACE("',' and '.' read alike; a '.' in a name comes back as ','");
        QStringList lines = golden;
        lines[firstRow] = QStringLiteral(" 49.750\t\t 62\t\t 11\t\t47\t\tSt.Pb\t\tA\t\t-\t\t-");
        // This file has '.' in the numbers and in the name. The reader treats the two separators
        // as one character throughout the row, which is why the name changes as well.
        const TChanPageFileData dot = Read(Bytes(lines));
        EXPECT_EQ(dot.Plan.Points[0].nameText(), QStringLiteral("St,Pb"));
        // Replaces the character in all five rows, names included, so both files must give the
        // same points and the same plan.
        QStringList commas = lines;
        for (qsizetype i = firstRow; i < firstRow + 5; ++i)
            commas[i].replace(u'.', u',');
        const TChanPageFileData comma = Read(Bytes(commas));
        EXPECT_EQ(comma.Page.Points, dot.Page.Points);
        EXPECT_EQ(comma.Page.AddPoints, dot.Page.AddPoints);
        EXPECT_EQ(comma.Plan, dot.Plan);
    }
    struct DateCase {
        const char* line2;
        std::uint8_t year;
        std::uint8_t day, month, hour, minute;
    };
    // The year is kept as its distance from 2000 in one byte: 2000 gives 0, 2127 gives 127, and
    // 1999 gives -1, which is 255. The distances of 7777 and 1889, 5777 and -111, both leave 145
    // in a byte, and both cases expect NoDateYear. A part that does not convert falls back on its
    // own: year 0, day and month 1, hour and minute 0, while the readable parts beside it are
    // kept.
    const DateCase dates[] = {
        {"Channel Data Logger data from dd.mm.7777 hh:nn:ss", NoDateYear, 1, 1, 0, 0},
        {"Channel Data Logger data from 31.12.1889 23:59:00", NoDateYear, 31, 12, 23, 59},
        {"Channel Data Logger data from 01.02.2000 03:04:00", 0, 1, 2, 3, 4},
        {"Channel Data Logger data from 01.02.20x0 03:04:00", 0, 1, 2, 3, 4},
        {"Channel Data Logger data from 01.02.2127 03:04:00", 127, 1, 2, 3, 4},
        {"Channel Data Logger data from 01.02.1999 03:04:00", 255, 1, 2, 3, 4},
        {"Channel Data Logger data from ", 0, 1, 1, 0, 0},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.line2);
        QStringList lines = golden;
        lines[1] = QString::fromUtf8(c.line2);
        const TChanPageFileData d = Read(Bytes(lines));
        EXPECT_EQ(d.Page.Year, c.year);
        EXPECT_EQ(d.Page.Day, c.day);
        EXPECT_EQ(d.Page.Month, c.month);
        EXPECT_EQ(d.Page.Hour, c.hour);
        EXPECT_EQ(d.Page.Minute, c.minute);
    }
    struct RowCase {
        const char* row;
        TNotebookChan09Point point;
        std::uint16_t freq;
        TNotebookChanAddPoint add;
    };
    // Level and V/A that are no numbers read as 0, and signed bytes are taken over their full
    // range from -128 to 127. The last two fields count only in a digital row. If the first of
    // them is no number, or the second is absent or unreadable, the whole pair becomes
    // NoMeasurement. With a readable first field, NAN or a dash in the second keeps the 40 and
    // fills the other two bytes with 255.
    const RowCase rows[] = {
        {"471.250\t\t 70\t\t 12\t\t45\t\tK21\t\tA\t\t-\t\t-", {70, 45, 12}, PackedFreq::Pack(471, 2, false),
         TNotebookChanAddPoint::NoMeasurement},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\t40\t\t1.0E+00", {70, 32, 0}, PackedFreq::Pack(474, 0, true),
         {40, 0x7F, 0x00}},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\t40\t\tNAN", {70, 32, 0}, PackedFreq::Pack(474, 0, true),
         {40, 255, 255}},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\t40\t\t-", {70, 32, 0}, PackedFreq::Pack(474, 0, true),
         {40, 255, 255}},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\tno lock\t\t3.1E-04", {70, 32, 0},
         PackedFreq::Pack(474, 0, true), TNotebookChanAddPoint::NoMeasurement},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\t-\t\t-", {70, 32, 0}, PackedFreq::Pack(474, 0, true),
         TNotebookChanAddPoint::NoMeasurement},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\t40", {70, 32, 0}, PackedFreq::Pack(474, 0, true),
         TNotebookChanAddPoint::NoMeasurement},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tD\t\t40\t\tmuch", {70, 32, 0}, PackedFreq::Pack(474, 0, true),
         TNotebookChanAddPoint::NoMeasurement},
        {"474.000\t\t 70\t\t  -\t\t32\t\tK21\t\tA\t\t40\t\t1.0E+00", {70, 32, 0}, PackedFreq::Pack(474, 0, false),
         TNotebookChanAddPoint::NoMeasurement},
        {" 49.750\t\tabc\t\tx\t\t-5\t\tK1\t\tA", {0, -5, 0}, PackedFreq::Pack(49, 6, false),
         TNotebookChanAddPoint::NoMeasurement},
        {" 49.750\t\t-128\t\t127\t\t-128\t\tK1\t\tA", {-128, -128, 127}, PackedFreq::Pack(49, 6, false),
         TNotebookChanAddPoint::NoMeasurement},
    };
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.row);
        QStringList lines = golden;
        // Replaces the first row alone, so the four rows after it keep the file valid around the
        // changed one.
        lines[firstRow] = QString::fromUtf8(c.row);
        const TChanPageFileData d = Read(Bytes(lines));
        EXPECT_EQ(d.Page.Points[0], c.point);
        EXPECT_EQ(d.Plan.Points[0].Freq, c.freq);
        EXPECT_EQ(d.Page.AddPoints[0], c.add);
    }
    {
        SCOPED_TRACE("a template of ten lines leaves the 4-bit fields behind them and the check state 0");
        QStringList lines = golden;
        // Keeps the ten limits up to the step to the next channel, the fewest lines the reader
        // accepts; the file ends there.
        lines = lines.mid(0, tmpl + 10);
        const TChanPageFileData d = Read(Bytes(lines));
        EXPECT_EQ(d.Page.Template.Limit(ccDeltaNext), 3);
        EXPECT_EQ(d.Page.Template.Limit(ccLdigMax), 70);
        // The stored field is 0 while its limit reads 70, so Limit() adds a base to the small
        // field and does not return it as it is.
        EXPECT_EQ(d.Page.Template.LdigMax, 0);
        EXPECT_EQ(d.Page.Template.Limit(ccLNMin), 26);
        EXPECT_EQ(d.Page.CheckState, 0);
    }
    {
        SCOPED_TRACE("lines after the check state need only their tab");
        QStringList lines = golden;
        // The added line has text where a number could stand, and the check state of 2 must not be
        // affected by it.
        lines << QStringLiteral("Note\tanything");
        EXPECT_EQ(Read(Bytes(lines)).Page.CheckState, 2);
    }
    {
        SCOPED_TRACE("a file of LF lines, and one with a byte order mark");
        EXPECT_EQ(Read(AnsiCodec::encode(golden.join(u'\n'))).Page.Points.size(), 5u);
        // The plan is compared because it holds Cyrillic names, which would come back wrong if the
        // byte order mark did not switch the decoding.
        EXPECT_EQ(Read(AnsiCodec::encodeUtf8Bom(golden.join(QStringLiteral("\r\n")))).Plan,
                  Read(Golden("page-en.nbc")).Plan);
    }
}

// The reader finds the rows and the template by where the marker stands in
// the lines from line 7 on, each counted as ended by CR LF: files that end
// their lines otherwise, or move the lines around the marker, read as these
// cases say.
TEST(ChanPageFileReader, LinesAroundTheTemplateMarker)
{
    const QStringList golden = GoldenLines("page-en.nbc");
    const TChanPageFileData expected = Read(Golden("page-en.nbc"));
    const qsizetype marker = LineStarting(golden, QStringLiteral("=== Check template ==="));
    ASSERT_GT(marker, 6);
    // Returns an edited copy, so each case starts from the unchanged golden lines.
    const auto with = [&golden](const std::function<void(QStringList&)>& edit) {
        QStringList lines = golden;
        edit(lines);
        return lines;
    };
    // Joins the lines with an end that depends on their place, so one file changes its line ends
    // twice: after the header and at the marker.
    const auto mixed = [&golden, marker] {
        // LF in the rows, CR in the template, CR LF in the header.
        QString text;
        for (qsizetype i = 0; i < golden.size(); ++i)
            text += golden[i] + (i < 6 ? QStringLiteral("\r\n") : i < marker ? QStringLiteral("\n") : QStringLiteral("\r"));
        return AnsiCodec::encode(text);
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        bool same; // reads the page of the golden file; else refused
    };
    // The marker's distance from the line start decides the outcome. Text put before it on its
    // line leads to a refusal, while a missing empty line on either side of it does no harm.
    const Case cases[] = {
        {"lines ended by CR alone", AnsiCodec::encode(golden.join(u'\r')), true},
        {"line ends of every kind", mixed(), true},
        {"no empty line before the marker", Bytes(with([&](QStringList& l) { l.removeAt(marker - 1); })), true},
        // The template then starts two characters into its first line,
        // whose value still stands after its tab.
        {"no empty line after the marker", Bytes(with([&](QStringList& l) { l.removeAt(marker + 1); })), true},
        // The template then starts at the end of that line: an empty line.
        {"one character after the marker", Bytes(with([&](QStringList& l) { l[marker + 1] = QStringLiteral("x"); })),
         true},
        // The empty line before it then counts as a row.
        {"a marker one character into its line",
         Bytes(with([&](QStringList& l) { l[marker] = u' ' + l[marker]; })), false},
        {"a marker three characters into its line",
         Bytes(with([&](QStringList& l) { l[marker] = QStringLiteral("abc") + l[marker]; })), false},
        {"a marker in the header only", Bytes(with([&](QStringList& l) {
             l[2] = l[marker];
             l[marker] = QStringLiteral("--- Check template ---");
         })),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChanPageFileData data;
        QString reason;
        const bool read = ReadChanPageNbc(c.bytes, QStringLiteral("/x/page.nbc"), data, &reason);
        EXPECT_EQ(read, c.same);
        // The test on c.same keeps a file that was read against expectation from adding a row of
        // further failures to the one reported above.
        if (read && c.same) {
            EXPECT_EQ(data.Page, expected.Page);
            EXPECT_EQ(data.Plan, expected.Plan);
        }
        if (!read) {
            EXPECT_EQ(reason, PageFiles::BadFormatText());
        }
    }
}

TEST(ChanPageFileReader, FileOfTheRussianVersion)
{
    // The path is used for the page name and need not exist, since the bytes are passed in.
    const TChanPageFileData d = Read(Golden("old-russian.nbc"), QStringLiteral("/old/Подвал.nbc"));
    ASSERT_EQ(d.Page.Points.size(), 2u);
    // As in the newer files, C/N and V/A change places on the way from the row to the point.
    EXPECT_EQ(d.Page.Points[1], (TNotebookChan09Point{70, 45, 12}));
    EXPECT_EQ(d.Plan.Points[1].Freq, PackedFreq::Pack(471, 2, false)) << "analogue points only";
    EXPECT_EQ(d.Plan.Points[1].nameText(), QStringLiteral("Первый"));
    // Without digital rows there is nothing to keep in the additional points, but one entry per
    // row is still expected to be marked as empty.
    for (const TNotebookChanAddPoint& a : d.Page.AddPoints)
        EXPECT_EQ(a, TNotebookChanAddPoint::NoMeasurement);
    EXPECT_EQ(d.Page.CheckState, 1);
    EXPECT_EQ(d.Page.Template.Limit(ccVMax), 80);
    EXPECT_EQ(d.Page.Template.Limit(ccLNMin), 31);
    EXPECT_EQ(Logger::PageDateTime(d.Page)->toString(QStringLiteral("dd.MM.yyyy hh:mm")),
              QStringLiteral("17.11.2008 09:05"));
    EXPECT_EQ(d.Page.nameText(), QStringLiteral("Подвал"));
}

// A damaged file is refused with " Bad format!" and leaves what the caller
// holds as it was.
TEST(ChanPageFileReader, DamagedFilesAreRefused)
{
    const QStringList g = GoldenLines("page-en.nbc");
    const qsizetype marker = LineStarting(g, QStringLiteral("=== Check"));
    // The template starts two lines below the marker, as an empty line stands between them.
    const qsizetype tmpl = marker + 2;
    // Replaces one line in a copy, so that a case has a single fault and the rest of the file
    // stays readable.
    auto with = [&g](qsizetype line, const QString& text) {
        QStringList l = g;
        l[line] = text;
        return l;
    };
    QStringList manyRows = g.mid(0, 6);
    // One row more than kMaxPoints, the smallest number that has to be refused. The header stands
    // before the rows, and the empty line, the marker and the template follow them.
    for (int i = 0; i < TNotebookFreqPlan010::kMaxPoints + 1; ++i)
        manyRows << g[6];
    manyRows += g.mid(marker - 1);
    QStringList emptyRowAmong = g;
    // Index 8 lies among the five rows, which take up the indexes 6 to 10.
    emptyRowAmong.insert(8, QString());
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Several of these cases are neighbours of accepted files. Nine template lines are refused and
    // ten are read; five fields in a row are refused and six are read. A C/N that is no number
    // refuses the file, whereas an unreadable level or V/A reads as 0. An empty line after the
    // template is refused because it has no tab.
    const Case cases[] = {
        {"four lines", Bytes(g.mid(0, 4))},
        {"five lines", Bytes(g.mid(0, 5))},
        {"an unknown header", Bytes(with(1, QStringLiteral("Spectrum data from 05.03.2009 14:20:00")))},
        {"no date mark", Bytes(with(1, QStringLiteral("Channel Data Logger data of 05.03.2009")))},
        {"no template marker", Bytes(with(marker, QStringLiteral("=== Template ===")))},
        {"no rows", Bytes(g.mid(0, 6) + g.mid(marker - 1))},
        {"more rows than a plan holds", Bytes(manyRows)},
        {"a row of five fields", Bytes(with(7, QStringLiteral("320.000\t\t 75\t\t 14\t\t46\t\tRussia")))},
        {"an unreadable frequency", Bytes(with(7, QStringLiteral("MHz\t\t 75\t\t 14\t\t46\t\tR\t\tA\t\t-\t\t-")))},
        {"an unreadable C/N", Bytes(with(7, QStringLiteral("320.000\t\t 75\t\t 14\t\t-\t\tR\t\tA\t\t-\t\t-")))},
        {"an empty line among the rows", Bytes(emptyRowAmong)},
        {"nine template lines", Bytes(g.mid(0, tmpl + 9))},
        {"a template line without a tab", Bytes(with(tmpl + 3, QStringLiteral("V/Amax, dB 20")))},
        {"an unreadable template value", Bytes(with(tmpl + 5, QStringLiteral("dL (40-1000 MHz), dB\tfifteen")))},
        {"an unreadable check state", Bytes(with(tmpl + 12, QStringLiteral("Chek errors\t")))},
        {"an empty line after the template", Bytes(g + QStringList{QString()})},
        {"cut inside the template", Golden("page-en.nbc").left(Golden("page-en.nbc").indexOf("dL (40-300"))},
        {"cut inside the rows", Golden("page-en.nbc").left(Golden("page-en.nbc").indexOf("482.250"))},
        {"an empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TChanPageFileData out;
        // These two values stand for what the caller already holds. They must still be there
        // afterwards, so the reader may hand over its result only once the whole file has been
        // accepted.
        out.Page.setNameText(QStringLiteral("kept"));
        out.Plan.PointCount = 77;
        QString reason;
        EXPECT_FALSE(ReadChanPageNbc(c.bytes, QStringLiteral("/x/page.nbc"), out, &reason));
        EXPECT_EQ(reason, QStringLiteral("Bad format!"));
        EXPECT_EQ(out.Page.nameText(), QStringLiteral("kept"));
        EXPECT_EQ(out.Plan.PointCount, 77);
    }
}

// Keeps the maps of open pages and plans across the loads of one test, so a load sees the keys and
// names that the loads before it left.
class ChanPageFileOpen : public ::testing::Test {
protected:
    // A copy of the hand-written file under another name.
    QString Copy(const QString& relative)
    {
        const QString path = dir.filePath(relative);
        // The relative path may name a folder, which gives a second file of the same name next to
        // the first.
        EXPECT_TRUE(testsupport::writeFile(path, Golden("page-en.nbc")));
        return path;
    }
    QTemporaryDir dir;
    TFileChanPageMap pages;
    TFreqPlanMap plans;
};

// A freed key is used again before a higher one, and the plan goes into the plan map under the key
// of its page.
TEST_F(ChanPageFileOpen, PagesTakeTheSmallestFreeKeyAndTheirPlanTheirKey)
{
    ASSERT_EQ(LoadChanPageFile(Copy("a.nbc"), pages, plans).Key, 1);
    ASSERT_EQ(LoadChanPageFile(Copy("b.nbc"), pages, plans).Key, 2);
    pages.erase(1); // closed; its plan stays behind
    // Shortens the plan that stayed behind to one point, so it can be told from the five points of
    // the new one.
    plans[1].Points.resize(1);
    const PageFiles::TPageFileLoad c = LoadChanPageFile(Copy("c.nbc"), pages, plans);
    ASSERT_EQ(c.Result, PageFiles::TPageFileLoad::Opened);
    EXPECT_EQ(c.Key, 1);
    EXPECT_EQ(pages.at(1).FileName, QStringLiteral("c"));
    EXPECT_EQ(pages.at(1).PlanIndex, 0);
    EXPECT_EQ(plans.at(1).Points.size(), 5u) << "the page's own plan replaces the one left behind";
    // The plan index counts from 0 and the keys from 1, so the page under key 2 has index 1.
    EXPECT_EQ(pages.at(2).PlanIndex, 1);
    // Looks the plan up through the page, and must arrive at the very entry stored under key 2.
    const TNotebookFreqPlan010* plan = Logger::FindPagePlan(pages.at(2), plans);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan, &plans.at(2));
}

// The name without its folder identifies a page. The outcome counts as success and carries the key
// of the page that is open, so the caller can show it.
TEST_F(ChanPageFileOpen, AFileOfAnOpenNameShowsThePageAlreadyOpen)
{
    ASSERT_EQ(LoadChanPageFile(Copy("roof.nbc"), pages, plans).Key, 1);
    ASSERT_EQ(LoadChanPageFile(Copy("cellar.nbc"), pages, plans).Key, 2);
    // Copies of both maps make any trace of the second load visible, such as a changed plan.
    const TFileChanPageMap pagesBefore = pages;
    const TFreqPlanMap plansBefore = plans;
    const PageFiles::TPageFileLoad again = LoadChanPageFile(Copy("other/roof.nbc"), pages, plans);
    EXPECT_EQ(again.Result, PageFiles::TPageFileLoad::AlreadyOpen);
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(again.Key, 1);
    EXPECT_EQ(again.Message, QStringLiteral("Page \"roof\" it is already open!"));
    EXPECT_EQ(pages, pagesBefore);
    EXPECT_EQ(plans, plansBefore);
    EXPECT_EQ(LoadChanPageFile(Copy("Roof.nbc"), pages, plans).Key, 3) << "names compare case-sensitive";

    // Names longer than the page name field are compared whole.
    const QString longA = QStringLiteral("Пятиэтажка_улица_Ленина_1.nbc");
    const QString longB = QStringLiteral("Пятиэтажка_улица_Ленина_2.nbc");
    // Both names begin with the same 17 characters, and that is all the page name field keeps of
    // them. FileName keeps the whole name and is what tells the two files apart.
    const PageFiles::TPageFileLoad a = LoadChanPageFile(Copy(longA), pages, plans);
    const PageFiles::TPageFileLoad b = LoadChanPageFile(Copy(longB), pages, plans);
    EXPECT_EQ(a.Result, PageFiles::TPageFileLoad::Opened);
    EXPECT_EQ(b.Result, PageFiles::TPageFileLoad::Opened);
    EXPECT_EQ(pages.at(a.Key).nameText(), QStringLiteral("Пятиэтажка_улица_"));
    EXPECT_EQ(pages.at(b.Key).FileName, QStringLiteral("Пятиэтажка_улица_Ленина_2"));
    EXPECT_EQ(LoadChanPageFile(Copy(QStringLiteral("x/") + longA), pages, plans).Key, a.Key);
}

TEST_F(ChanPageFileOpen, The256thPageIsRefused)
{
    const QString file = Copy("new.nbc");
    // Takes every key up to the last with names from 1 to 255. None of them equals the name of the
    // new file, so the load fails for want of a key and is not answered with a page already open.
    for (int key = 1; key <= Logger::LastFileKey; ++key)
        pages[key].FileName = QString::number(key);
    const TFileChanPageMap before = pages;
    const PageFiles::TPageFileLoad load = LoadChanPageFile(file, pages, plans);
    EXPECT_EQ(load.Result, PageFiles::TPageFileLoad::Failed);
    EXPECT_TRUE(load.Message.contains(QStringLiteral("All 255 places for pages from files are in use")));
    // The message shows the path with the separators of the platform, so the expected text is
    // converted in the same way.
    EXPECT_TRUE(load.Message.contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(pages, before);
    EXPECT_TRUE(plans.empty());
}

TEST_F(ChanPageFileOpen, FailuresNameTheFileAndTheReason)
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.nbc"));
    // Cut off after 300 bytes, the file exists and can be opened, but its format is refused.
    ASSERT_TRUE(testsupport::writeFile(damaged, Golden("page-en.nbc").left(300)));
    const PageFiles::TPageFileLoad load = LoadChanPageFile(damaged, pages, plans);
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.Message, QStringLiteral("It was not possible to open the file:\n") + damaged
                                + QStringLiteral("\n\nReason:\nBad format!"));
    // A file that does not exist fails with the same opening words. The reason after them is not
    // compared here.
    const PageFiles::TPageFileLoad missing = LoadChanPageFile(dir.filePath(QStringLiteral("none.nbc")), pages, plans);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.Message.startsWith(QStringLiteral("It was not possible to open the file:\n")));
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(plans.empty());

    // The same damaged file is loaded again after the language has changed, so both the frame of
    // the message and the reason have to be looked up when the load runs.
    UseLanguage("ru");
    const PageFiles::TPageFileLoad ru = LoadChanPageFile(damaged, pages, plans);
    EXPECT_EQ(ru.Message, QStringLiteral("Не удалось открыть файл:\n") + damaged
                              + QStringLiteral("\n\nПричина:\nНеверный формат!"));
    // Puts the language back for the tests that follow, as it outlives the fixture.
    UseLanguage("");
}

TEST_F(ChanPageFileOpen, ProgressReportsTheSteps)
{
    QStringList statuses;
    QList<int> percents;
    const auto progress = [&](const QString& status, int percent) {
        // Stores a report only when its status or percentage differs from the last one. The test
        // for an empty list comes first because last() must not be called on one.
        if (statuses.isEmpty() || statuses.last() != status || percents.last() != percent) {
            statuses << status;
            percents << percent;
        }
    };
    ASSERT_TRUE(LoadChanPageFile(Copy("p.nbc"), pages, plans, progress).ok());
    EXPECT_EQ(statuses.first(), QStringLiteral("Opening of a file"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Reading of the table of the data")));
    EXPECT_TRUE(percents.contains(80));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Reading of a check  template")));
    // The last report has to bring the display back to rest, with its percentage at 0 and not at
    // the end value.
    EXPECT_EQ(statuses.last(), QStringLiteral("Stop"));
    EXPECT_EQ(percents.last(), 0);
}

} // namespace
