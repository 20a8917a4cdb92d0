#pragma once
// The channel page of the page file tests: five rows (analogue and digital,
// Cyrillic point names, a digital point without lock, a point not measured),
// a Cyrillic page name, a date and a failed check, shown as the Data Logger
// window shows it.
#include "common/TestSupport.h"
#include "datalogger/ChanPageTable.h"
#include "datalogger/LoggerTestSupport.h"
#include "datalogger/PageFiles.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pagefiletest {

using namespace loggertest;

inline Point Named(Point p, const char* name)
{
    p.name = name;
    return p;
}

// Plan 1 and its page: the template of a new page (60/80/10/20/43 and the
// 4-bit bytes 0x55, 0x25, 0x01, 0x05), 05.03.2009 14:20, check failed.
inline PageAndPlans SamplePage()
{
    PageAndPlans pp = makePage({
        Named(A(49.75, 62, 47, 11), "R1"),
        Named(A(320, 75, 46, 14), "Россия"),
        Named(D(474, 70, 32), "Первый"),
        Named(D(482.25, 68, 30, TNotebookChanAddPoint::NoMeasurement), "ТНТ-Спорт"),
        Named(A(100.125, 0, 0, 0), ""),
    });
    const std::uint8_t tmpl[TCheckTemplate::kSize] = {60, 80, 10, 20, 43, 0x55, 0x25, 0x01, 0x05, 0};
    pp.page.Template = TCheckTemplate::readFrom(tmpl);
    pp.page.setNameText(QStringLiteral("Крыша дом 5"));
    pp.page.Minute = 20;
    pp.page.Hour = 14;
    pp.page.Day = 5;
    pp.page.Month = 3;
    pp.page.Year = 9;
    pp.page.CheckState = TNotebookChan09::CheckFailed;
    return pp;
}

// A page as the window shows it: the table and the template list built in a
// level unit with a decimal separator, and what the exports take of the main
// window.
struct Shown {
    PageAndPlans pp;
    ChannelTable channels = sampleChannels();
    TChanPageTable table;
    PageFiles::TShownChanPage shown;
    PageFiles::TPageFileContext context;

    Shown(PageAndPlans pageAndPlans, int levelUnit, QChar separator) : pp(std::move(pageAndPlans))
    {
        TChanTableContext tc;
        tc.Channels = &channels;
        tc.LevelUnit = levelUnit;
        tc.DecimalSeparator = separator;
        BuildChanTable(table, &pp.page, &pp.plans, tc);
        shown.Page = &pp.page;
        shown.Rows = &table.Rows;
        ShowTemplate(pp.page.Template, levelUnit, separator, shown.TemplateValues);
        context.Title = QStringLiteral("Tarvel");
        context.DeviceType = QStringLiteral("RQ311");
        context.Serial = QStringLiteral("01234");
        context.TvSystem = QStringLiteral("D/K");
        context.LevelUnit = levelUnit;
        context.DecimalSeparator = separator;
    }
    // After a change of the page: the table again.
    void Rebuild()
    {
        TChanTableContext tc;
        tc.Channels = &channels;
        tc.LevelUnit = context.LevelUnit;
        tc.DecimalSeparator = context.DecimalSeparator;
        BuildChanTable(table, &pp.page, &pp.plans, tc);
        ShowTemplate(pp.page.Template, context.LevelUnit, context.DecimalSeparator, shown.TemplateValues);
    }
};

// A language from the built language files ("" for none), with the global
// texts following it.
inline void UseLanguage(const char* lang)
{
    if (*lang)
        LoadLanguage(testsupport::binDir() + QStringLiteral("/Locale"), QString::fromLatin1(lang));
    else
        SetLanguageTable(QString(), nullptr);
    TranslateGlobalTexts();
}

inline QByteArray Golden(const char* name)
{
    return testsupport::readFile(testsupport::sourceDir() + QStringLiteral("/tests/datalogger/data/")
                                 + QString::fromLatin1(name));
}

inline QString GoldenPath(const char* name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/datalogger/data/") + QString::fromLatin1(name);
}

// Compares two files' bytes and names the first line that differs.
inline ::testing::AssertionResult SameBytes(const QByteArray& expected, const QByteArray& actual)
{
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QStringList e = AnsiCodec::decodeFile(expected).split(QStringLiteral("\r\n"));
    const QStringList a = AnsiCodec::decodeFile(actual).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QString el = e.value(i, QStringLiteral("<none>"));
        const QString al = a.value(i, QStringLiteral("<none>"));
        if (el != al)
            return ::testing::AssertionFailure() << "line " << i + 1 << "\n expected: [" << el.toStdString()
                                                 << "]\n   actual: [" << al.toStdString() << "]";
    }
    return ::testing::AssertionFailure() << "the bytes differ (" << expected.size() << " against " << actual.size()
                                         << ") though the lines agree";
}

// A file of these lines, each ended by CR LF, in the files' code page.
inline QByteArray Bytes(const QStringList& lines)
{
    return AnsiCodec::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The lines of a golden file.
inline QStringList GoldenLines(const char* name)
{
    QStringList lines = AnsiCodec::decode(Golden(name)).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    return lines;
}

// Index of the first line starting with the text; -1 when none does.
inline qsizetype LineStarting(const QStringList& lines, const QString& start)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return i;
    return -1;
}

} // namespace pagefiletest
