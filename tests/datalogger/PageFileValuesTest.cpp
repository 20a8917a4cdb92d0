// What the page file readers refuse of values the program never writes: a
// channel page's values outside their fields, impossible dates in both page
// files, lines and files longer than any the writers make; and that the
// writers' widest files read back.
#include "datalogger/ChanPageFile.h"
#include "datalogger/LoggerPages.h"
#include "datalogger/PageFileTestSupport.h"
#include "datalogger/SpecPageFile.h"
#include "displays/SpectrumExport.h"

#include <QTemporaryDir>

namespace {

using namespace pagefiletest;

bool ReadsChan(const QByteArray& bytes, TChanPageFileData* out = nullptr)
{
    TChanPageFileData data;
    const bool ok = ReadChanPageNbc(bytes, QStringLiteral("/x/page.nbc"), data);
    if (ok && out)
        *out = data;
    return ok;
}

bool ReadsSpec(const QByteArray& bytes)
{
    TNotebookSpectrum09Ext page;
    return ReadSpecPageNbf(bytes, QStringLiteral("/x/page.nbf"), page);
}

// The first data row of the hand-written file is " 49.750\t\t 62\t\t 11\t\t47\t\tR1\t\tA\t\t-\t\t-";
// its third row a digital point with MER and BER.
constexpr qsizetype kFirstRow = 6;

// ---------------------------------------------------------------- values

// A value outside what its field holds, as the writer writes it, refuses the
// whole file (it used to keep its low bits: 2000 MHz read as 976 MHz, level
// 300 as 44); the ends of each field read.
TEST(ChanPageFileValues, AValueOutsideItsFieldRefusesTheFile)
{
    const QStringList g = GoldenLines("page-en.nbc");
    const qsizetype tmpl = LineStarting(g, QStringLiteral("Vmin, dB"));
    ASSERT_GT(tmpl, 0);
    const QString digital = g[kFirstRow + 2];
    ASSERT_TRUE(digital.contains(QStringLiteral("\t\tD\t\t36\t\t"))) << digital.toStdString();
    const auto row = [](const char* freq, const char* level, const char* va, const char* cn) {
        return QStringLiteral("%1\t\t%2\t\t%3\t\t%4\t\tR1\t\tA\t\t-\t\t-")
            .arg(QLatin1String(freq), QLatin1String(level), QLatin1String(va), QLatin1String(cn));
    };
    const auto mer = [&digital](const char* value) {
        QString r = digital;
        return r.replace(QStringLiteral("\t\tD\t\t36\t\t"), QStringLiteral("\t\tD\t\t%1\t\t").arg(QLatin1String(value)));
    };
    struct Case {
        const char* what;
        qsizetype line; // relative to the first row, or to the first template line when >= 100
        QString text;
        bool reads;
    };
    const auto templateLine = [&g, tmpl](int i, const char* value) {
        return g[tmpl + i].left(g[tmpl + i].indexOf(u'\t') + 1) + QLatin1String(value);
    };
    const Case cases[] = {
        {"2000 MHz", 0, row("2000.000", "62", "11", "47"), false},
        {"-5 MHz", 0, row("-5.000", "62", "11", "47"), false},
        {"half a MHz below 0", 0, row("-0.500", "62", "11", "47"), false},
        {"above 1023 MHz and 31 eighths", 0, row("1027.000", "62", "11", "47"), false},
        {"0 MHz", 0, row("0.000", "62", "11", "47"), true},
        {"1023 MHz and 31 eighths", 0, row("1026.875", "62", "11", "47"), true},
        {"level 300", 0, row("49.750", "300", "11", "47"), false},
        {"level 128", 0, row("49.750", "128", "11", "47"), false},
        {"level -129", 0, row("49.750", "-129", "11", "47"), false},
        {"level -128 and 127", 0, row("49.750", "-128", "127", "47"), true},
        {"V/A 128", 0, row("49.750", "62", "128", "47"), false},
        {"V/A -129", 0, row("49.750", "62", "-129", "47"), false},
        {"C/N 999", 0, row("49.750", "62", "11", "999"), false},
        {"C/N -129", 0, row("49.750", "62", "11", "-129"), false},
        {"C/N 127", 0, row("49.750", "62", "11", "127"), true},
        {"MER 999", 2, mer("999"), false},
        {"MER 256", 2, mer("256"), false},
        {"MER -1", 2, mer("-1"), false},
        {"MER 255", 2, mer("255"), true},
        {"MER 0.5", 2, mer("0,5"), true},
        {"Vmin 128", 100, templateLine(0, "128"), false},
        {"Vmin -129", 100, templateLine(0, "-129"), false},
        {"Vmin 200, which the writer writes as -56", 100, templateLine(0, "200"), false},
        {"Vmin -128", 100, templateLine(0, "-128"), true},
        {"C/N min 127", 104, templateLine(4, "127"), true},
        {"dL (40-1000 MHz) 40", 105, templateLine(5, "40"), false},
        {"dL (40-1000 MHz) 9", 105, templateLine(5, "9"), false},
        {"dL (40-1000 MHz) 10 and 25", 105, templateLine(5, "25"), true},
        {"dL (next Ch) 18", 109, templateLine(9, "18"), false},
        {"dL (next Ch) 2", 109, templateLine(9, "2"), true},
        {"Ldig_max 86", 110, templateLine(10, "86"), false},
        {"L/Nmin 25", 111, templateLine(11, "25"), false},
        {"L/Nmin 41", 111, templateLine(11, "41"), true},
        {"a check state of 200", 112, templateLine(12, "200"), false},
        {"a check state of -129", 112, templateLine(12, "-129"), false},
        {"a check state of -128", 112, templateLine(12, "-128"), true},
        // The lowest int: nothing may be taken from it before it is checked.
        {"a 4-bit limit of the lowest int", 106, templateLine(6, "-2147483648"), false},
        {"a whole byte of the lowest int", 101, templateLine(1, "-2147483648"), false},
        {"a check state of the highest int", 112, templateLine(12, "2147483647"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList lines = g;
        lines[c.line >= 100 ? tmpl + c.line - 100 : kFirstRow + c.line] = c.text;
        TChanPageFileData d;
        EXPECT_EQ(ReadsChan(Bytes(lines), &d), c.reads) << c.text.toStdString();
        if (c.reads && c.line == 0 && c.text.startsWith(QStringLiteral("1026.875"))) {
            EXPECT_EQ(d.Plan.Points[0].Freq, PackedFreq::Pack(1023, 31, false));
        }
    }
    // The reason is the one text of a damaged file.
    TChanPageFileData out;
    QString reason;
    QStringList lines = g;
    lines[kFirstRow] = row("2000.000", "62", "11", "47");
    EXPECT_FALSE(ReadChanPageNbc(Bytes(lines), QStringLiteral("/x/p.nbc"), out, &reason));
    EXPECT_EQ(reason, QStringLiteral("Bad format!"));
}

// Whatever the writer writes reads back as it was: every field at both of
// its ends, a point's frequency word at its highest (1023 MHz and 31 eighths,
// as a meter may send it), in each level unit and with each separator.
TEST(ChanPageFileValues, EveryValueTheWriterWritesReadsBack)
{
    PageAndPlans pp = makePage({A(5, -128, -128, -128), A(100, 127, 127, 127), D(474, 1, -128, {1, 0, 0}),
                                D(482, -1, 127, {254, 0x7F, 0x00}), A(0, 2)});
    pp.page.Day = pp.page.Month = 1;
    TNotebookFreqPlan010& plan = pp.plans[1];
    plan.Points[4].Freq = PackedFreq::Pack(1023, 31, false);
    for (const auto& [lo, hi] : {std::pair{true, false}, std::pair{false, true}}) {
        std::uint8_t bytes[TCheckTemplate::kSize] = {};
        for (std::size_t i = 0; i < TCheckTemplate::kWholeBytes; ++i)
            bytes[i] = lo ? 0x80 : 0x7F;
        // The seven 4-bit limits; the high half of byte 16 and byte 17 hold none.
        for (std::size_t i = TCheckTemplate::kWholeBytes; i < TCheckTemplate::kWholeBytes + 3; ++i)
            bytes[i] = lo ? 0x00 : 0xFF;
        bytes[TCheckTemplate::kWholeBytes + 3] = lo ? 0x00 : 0x0F;
        pp.page.Template = TCheckTemplate::readFrom(bytes);
        pp.page.CheckState = hi ? 0x7F : 0x80;
        for (int unit : {0, 1, 2}) {
            for (QChar sep : {u'.', u','}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(lo).arg(unit).arg(sep).toStdString());
                Shown s(pp, unit, sep);
                QByteArray file;
                QString error;
                ASSERT_TRUE(BuildChanPageNbc(s.shown, s.context, file, &error)) << error.toStdString();
                TChanPageFileData back;
                ASSERT_TRUE(ReadsChan(file, &back)) << AnsiCodec::decode(file).toStdString();
                EXPECT_EQ(back.Page.Points, s.pp.page.Points);
                EXPECT_EQ(back.Page.AddPoints, s.pp.page.AddPoints);
                EXPECT_EQ(back.Page.Template, s.pp.page.Template);
                EXPECT_EQ(back.Page.CheckState, s.pp.page.CheckState);
                ASSERT_EQ(back.Plan.Points.size(), plan.Points.size());
                for (std::size_t i = 0; i < plan.Points.size(); ++i)
                    EXPECT_EQ(PackedFreq::FreqIndex(back.Plan.Points[i].Freq),
                              PackedFreq::FreqIndex(plan.Points[i].Freq)) << i;
                EXPECT_EQ(back.Plan.Points[4].Freq, plan.Points[4].Freq);
            }
        }
    }
}

// The largest channel page the writer makes: 112 rows, the widest cells, the
// longest point names; it lies well inside the reader's bounds and reads
// back. One row more than a plan holds is refused.
TEST(ChanPageFileValues, TheLargestPageReadsBackAndOneRowMoreIsRefused)
{
    std::vector<Point> points;
    for (int i = 0; i < TNotebookFreqPlan010::kMaxPoints; ++i) {
        Point p = i % 2 ? D(899.875 - i, -128, -128, {254, 255, 255}) : A(899.875 - i, -128, -128, -128);
        p.name = "ABCDEFGHIJ";
        points.push_back(p);
    }
    PageAndPlans pp = makePage(points);
    pp.page.Day = pp.page.Month = 1;
    Shown s(pp, 2, u',');
    QByteArray file;
    ASSERT_TRUE(BuildChanPageNbc(s.shown, s.context, file));
    EXPECT_LT(file.size(), PageFiles::kMaxChanPageBytes / 10);
    qsizetype longest = 0;
    for (const QString& line : AnsiCodec::decode(file).split(QStringLiteral("\r\n")))
        longest = std::max(longest, line.size());
    EXPECT_LT(longest, PageFiles::kMaxLineChars / 5);
    TChanPageFileData back;
    ASSERT_TRUE(ReadsChan(file, &back));
    EXPECT_EQ(back.Page.Points.size(), std::size_t(TNotebookFreqPlan010::kMaxPoints));
    EXPECT_EQ(back.Page.Points, s.pp.page.Points);
    EXPECT_EQ(back.Page.AddPoints, s.pp.page.AddPoints);

    // One row more.
    QStringList lines = AnsiCodec::decode(file).split(QStringLiteral("\r\n"));
    lines.removeLast();
    lines.insert(kFirstRow, lines[kFirstRow]);
    EXPECT_FALSE(ReadsChan(Bytes(lines)));
}

// ---------------------------------------------------------------- dates

// A date that names no moment refuses the file (it used to load, and the
// page could then be neither shown nor saved); the forms of a page without
// date load, and so do the ends of each field.
TEST(PageFileDates, ImpossibleDatesAreRefused)
{
    const QStringList nbc = GoldenLines("page-en.nbc");
    const QString nbcHead = QStringLiteral("Channel Data Logger data from ");
    ASSERT_TRUE(nbc[1].startsWith(nbcHead));
    const QStringList nbf = AnsiCodec::decode(Golden("spectrum-page.nbf")).split(QStringLiteral("\r\n"));
    const QString nbfHead = QStringLiteral("Data of the spectrum diagram from ");
    ASSERT_TRUE(nbf[1].startsWith(nbfHead));
    struct Case {
        const char* date;
        bool reads;
    };
    const Case cases[] = {
        {"31.02.2009 14:20:00", false},
        {"05.13.2009 25:61:00", false},
        {"99.99.2009 99:99:00", false},
        {"29.02.2009 14:20:00", false},
        {"00.03.2009 14:20:00", false},
        {"05.00.2009 14:20:00", false},
        {"31.04.2009 14:20:00", false},
        {"05.03.2009 24:00:00", false},
        {"05.03.2009 23:60:00", false},
        {"-1.03.2009 14:20:00", false},
        {"05.03.2009 -1:20:00", false},
        {"29.02.2008 14:20:00", true},
        {"31.12.2009 23:59:00", true},
        {"01.01.2009 00:00:99", true}, // the seconds are not read
        {"dd.mm.7777 hh:nn:ss", true},
        {"31.12.1889 23:59:00", true},
        {"", true}, // nothing readable: 01.01.2000 00:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        QStringList a = nbc;
        a[1] = nbcHead + QLatin1String(c.date);
        EXPECT_EQ(ReadsChan(Bytes(a)), c.reads) << ".nbc";
        QStringList b = nbf;
        b[1] = nbfHead + QLatin1String(c.date);
        EXPECT_EQ(ReadsSpec(AnsiCodec::encode(b.join(QStringLiteral("\r\n")))), c.reads) << ".nbf";
    }
    // The no-date forms come back as the no-date year byte.
    QStringList a = nbc;
    a[1] = nbcHead + QStringLiteral("dd.mm.7777 hh:nn:ss");
    TChanPageFileData d;
    ASSERT_TRUE(ReadsChan(Bytes(a), &d));
    EXPECT_EQ(d.Page.Year, NoDateYear);
    QStringList b = nbf;
    b[1] = nbfHead + QStringLiteral("01.01.1889 00:00:00");
    TNotebookSpectrum09Ext page;
    ASSERT_TRUE(ReadSpecPageNbf(AnsiCodec::encode(b.join(QStringLiteral("\r\n"))), QStringLiteral("x.nbf"), page));
    EXPECT_EQ(page.Year, NoDateYear);
}

// ---------------------------------------------------------------- bounds

// A line longer than any the writers make, or a file larger than any page,
// is refused before it is split; a NUL in a line holds neither reader.
TEST(PageFileBounds, OverlongLinesAndFilesAreRefused)
{
    const QStringList nbc = GoldenLines("page-en.nbc");
    const QStringList nbf = AnsiCodec::decode(Golden("spectrum-page.nbf")).split(QStringLiteral("\r\n"));
    const QString longText(PageFiles::kMaxLineChars + 1, u'x');
    {
        SCOPED_TRACE("a channel page");
        QStringList lines = nbc;
        lines[0] = longText;
        EXPECT_FALSE(ReadsChan(Bytes(lines)));
        lines[0] = longText.left(PageFiles::kMaxLineChars);
        EXPECT_TRUE(ReadsChan(Bytes(lines)));
        lines = nbc;
        lines[kFirstRow] += QStringLiteral("\t\t") + longText;
        EXPECT_FALSE(ReadsChan(Bytes(lines)));
        // Template lines after the check state are passed over; so many that
        // the file is larger than any page are not.
        lines = nbc;
        while (Bytes(lines).size() <= PageFiles::kMaxChanPageBytes)
            lines << QStringLiteral("Note\t%1").arg(QString(1000, u'n'));
        EXPECT_FALSE(ReadsChan(Bytes(lines)));
        lines.removeLast();
        EXPECT_TRUE(ReadsChan(Bytes(lines)));
    }
    {
        SCOPED_TRACE("a spectrum page");
        QStringList lines = nbf;
        lines[0] = longText;
        EXPECT_FALSE(ReadsSpec(AnsiCodec::encode(lines.join(QStringLiteral("\r\n")))));
        lines = nbf;
        lines[6] += QString(64, u' ');
        EXPECT_FALSE(ReadsSpec(AnsiCodec::encode(lines.join(QStringLiteral("\r\n"))))) << "a row of 64 more";
    }
    {
        SCOPED_TRACE("a NUL in a row");
        QStringList lines = nbc;
        lines[kFirstRow].insert(3, QChar(0));
        testsupport::RunBounded([&] { EXPECT_FALSE(ReadsChan(Bytes(lines))); });
        lines = nbf;
        lines[6].insert(8, QChar(0));
        testsupport::RunBounded([&] { ReadsSpec(AnsiCodec::encode(lines.join(QStringLiteral("\r\n")))); });
    }

    // Opening such a file reads no more of it than the largest page.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.nbc"));
    QStringList lines = nbc;
    while (Bytes(lines).size() <= PageFiles::kMaxChanPageBytes)
        lines << QStringLiteral("Note\t%1").arg(QString(1000, u'n'));
    ASSERT_TRUE(testsupport::writeFile(big, Bytes(lines)));
    TFileChanPageMap pages;
    TFreqPlanMap plans;
    const PageFiles::TPageFileLoad load = LoadChanPageFile(big, pages, plans);
    EXPECT_FALSE(load.ok());
    EXPECT_TRUE(load.Message.endsWith(QStringLiteral("Bad format!"))) << load.Message.toStdString();
    EXPECT_TRUE(pages.empty());
    const QString bigNbf = dir.filePath(QStringLiteral("big.nbf"));
    ASSERT_TRUE(testsupport::writeFile(bigNbf, Golden("spectrum-page.nbf") + QByteArray(1 << 20, '\n')));
    TFileSpecPageMap specPages;
    const PageFiles::TPageFileLoad spectrum = LoadSpecPageFile(bigNbf, specPages);
    EXPECT_FALSE(spectrum.ok());
    EXPECT_TRUE(spectrum.Message.endsWith(QStringLiteral("Bad format!"))) << spectrum.Message.toStdString();
}

// A page file is read no further than the largest page it may be: one byte
// more tells that it is larger, and nothing of it is kept.
TEST(PageFileBounds, AFileIsReadNoFurtherThanItsBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.nbc"));
    ASSERT_TRUE(testsupport::writeFile(path, QByteArray(4097, 'x')));
    QByteArray bytes;
    QString message;
    EXPECT_FALSE(PageFiles::ReadPageFile(path, bytes, message, 4096));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(message, PageFiles::OpenFailureMessage(path, QStringLiteral("Bad format!")));
    ASSERT_TRUE(PageFiles::ReadPageFile(path, bytes, message, 4097));
    EXPECT_EQ(bytes.size(), 4097);
}

// The widest spectrum page the writer makes (5 to 900 MHz, the highest
// levels) reads back.
TEST(PageFileBounds, TheWidestSpectrumPageReadsBack)
{
    TNotebookSpectrum09 stored;
    stored.FMin = SpecPageFMin;
    stored.FMax = SpecPageFMax;
    stored.Atten = 2;
    stored.Day = stored.Month = 1;
    stored.Year = 9;
    // The highest level the reader takes at the input: 6553.5 dB.
    stored.Levels.assign(std::size_t(SpecPageFMax - SpecPageFMin) * 8 + 1, 0xFFFF - 2 * 200);
    const SpectrumModel m = SpecPageModel(stored);
    SpectrumExportContext c;
    c.title = QStringLiteral("Tarvel");
    c.loggerVariant = true;
    const QByteArray file = SpectrumExport::BuildTabText(m, c);
    TNotebookSpectrum09Ext back;
    QString reason;
    ASSERT_TRUE(ReadSpecPageNbf(file, QStringLiteral("/x/wide.nbf"), back, &reason)) << reason.toStdString();
    EXPECT_EQ(back.FMin, SpecPageFMin);
    EXPECT_EQ(back.FMax, SpecPageFMax);
    EXPECT_EQ(back.Levels.size(), stored.Levels.size());
    EXPECT_EQ(back.Levels.back(), 0xFFFF);
}

} // namespace
