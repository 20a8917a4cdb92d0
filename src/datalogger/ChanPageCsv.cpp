/*
 * Turns the shown channel page into semicolon-separated text and writes it to a file. The rows
 * come from the cells of the table as displayed, while most template limits come from the page
 * itself. The text is encoded in three pieces, head, unit line and body, because the unit line
 * needs a byte replaced after encoding. Nothing is put into the caller's bytes until the page
 * check and the head have succeeded, and the file is written only from a finished buffer.
 */
#include "datalogger/ChanPageCsv.h"

#include "datalogger/LoggerPages.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A field right-aligned in its width, in quotes; a quote inside it doubled,
// so that the spreadsheet reads the text as it stands.
QString quoted(const QString& text, int width)
{
    // Padding comes before doubling, so the width counts the characters the spreadsheet shows: a"b
    // in width 11 takes 12 characters between the outer quotes.
    QString t = TextFormat::PadLeft(text, width);
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

QString unitLineKey(int levelUnit)
{
    switch (levelUnit) {
    case 1: return QStringLiteral("TChanalsDisplay::MSG2_2mv");
    case 2: return QStringLiteral("TChanalsDisplay::MSG2_2m");
    default: return QStringLiteral("TChanalsDisplay::MSG2_2mkv");
    }
}

QString levelCaption(const char* limit, int levelUnit)
{
    static const char* const kUnits[] = {"dBµV", "dBmV", "dBm"};
    // A unit outside 0 to 2 falls back to dBµV, matching the default of unitLineKey and keeping
    // the index inside the array.
    const char* unit = kUnits[levelUnit >= 0 && levelUnit <= 2 ? levelUnit : 0];
    return TranslateText(QString::fromUtf8(limit) + QStringLiteral(", ") + QString::fromUtf8(unit)
                         + QStringLiteral(" exl"));
}

} // namespace

QString ChanPageCsvRow(int number, const TChanTableRow& row)
{
    // Widths, fields and the loop bound of 10 go together by position; a new column must change
    // all three and the title line.
    static constexpr int kWidths[] = {5, 13, 11, 12, 7, 14, 18, 18, 12, 12};
    const QString fields[] = {
        QString::number(number),
        row.Cell(ctcChannel),
        row.Cell(ctcName),
        row.TrimmedCell(ctcFrequency),
        row.Cell(ctcType),
        row.TrimmedCell(ctcLevel),
        row.TrimmedCell(ctcVA),
        row.TrimmedCell(ctcCN),
        row.Cell(ctcMER),
        row.Cell(ctcBER),
    };
    QString line;
    for (int i = 0; i < 10; ++i) {
        if (i)
            line += u';';
        line += quoted(fields[i], kWidths[i]);
    }
    return line + kCrLf;
}

bool BuildChanPageCsv(const PageFiles::TShownChanPage& shown, const PageFiles::TPageFileContext& c,
                      QByteArray& bytes, QString* error)
{
    // The page and row pointers are dereferenced below without a test of their own, so this check
    // must stay first.
    if (!PageFiles::CheckShownPage(shown, error))
        return false;
    const TNotebookChan09& page = *shown.Page;
    QString head;
    if (!PageFiles::AppendExportHead(page, c, head, error))
        return false;
    head += TranslateText("TChanalsDisplay::MSG2_1") + QStringLiteral("  ") + TranslateText("MER") + u';'
            + TranslateText("BER") + kCrLf;
    // Encoded apart from the unit line, so that a question mark in the page name or the titles is
    // not replaced too.
    bytes = AnsiCodec::encode(head);
    // The unit line: a "?" there stands for the micro sign of a unit.
    QByteArray units = AnsiCodec::encode(TranslateText(unitLineKey(c.LevelUnit)) + QStringLiteral("    ")
                                         + TxtDB.text() + kCrLf);
    units.replace('?', '\xB5');
    bytes += units;

    QString body;
    // Only an estimate: a row takes 153 characters, 122 of widths, 20 quotes, 9 separators and the
    // line end.
    body.reserve(int(shown.Rows->size()) * 150 + 1000);
    int number = 0;
    for (const TChanTableRow& row : *shown.Rows)
        body += ChanPageCsvRow(++number, row);

    const TCheckTemplate& t = page.Template;
    const auto limit = [&t](int criterion) { return QString::number(t.Limit(criterion)); };
    const auto level = [&](int criterion) {
        return Logger::LevelText(t.Limit(criterion), c.LevelUnit, c.DecimalSeparator);
    };
    const auto line = [&body](const QString& caption, const QString& separator, const QString& value) {
        body += caption + separator + value + kCrLf;
    };
    // Level limits land in the third column, the other values in the fourth.
    const QString two = QStringLiteral(";;");
    const QString three = QStringLiteral(";;;");
    body += PageFiles::ExportTemplateMarker();
    line(levelCaption("Vmin", c.LevelUnit), two, level(ccVMin));
    line(levelCaption("Vmax", c.LevelUnit), two, level(ccVMax));
    for (const PageFiles::TPlainLimitLine& l : PageFiles::PlainLimitLines)
        line(TranslateText(l.Caption), three, limit(l.Criterion));
    line(TranslateText("dL(next Ch),dB exl"), three, limit(ccDeltaNext));
    const QString ldig = shown.TemplateValues[ccLdigMax];
    line(TranslateText("Ldig_max, dBµV"), three, ldig.isEmpty() ? QStringLiteral("-") : ldig);
    line(TranslateText("L/Nmin, dB"), three, limit(ccLNMin));
    bytes += AnsiCodec::encode(body);
    return true;
}

bool SaveChanPageCsv(const QString& fileName, const PageFiles::TShownChanPage& shown,
                     const PageFiles::TPageFileContext& context, QString* error)
{
    QByteArray bytes;
    if (!BuildChanPageCsv(shown, context, bytes, error))
        return false;
    return PageFiles::WriteWholeFile(fileName, bytes, error);
}
