/*
 * Lays out one channel page as report text: the page is checked, then the export head, the table
 * and the template values are appended in turn to one string, which is encoded once at the end.
 * The row and template helpers end their lines themselves, so the blocks can simply be added one
 * after another. Saving builds all the bytes in memory first, so a page that is refused leaves the
 * file alone.
 */
#include "datalogger/ChanPageText.h"

#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

using TextFormat::PadLeft;
using TextFormat::PadRight;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A unit other than 0, 1 or 2 gives no text; the line that holds it is still written, with its
// blanks and the TxtDB text.
QString unitLineText(int levelUnit)
{
    switch (levelUnit) {
    case 0: return TranslateText("TChanalsDisplay.MSG1_2mkv");
    case 1: return TranslateText("TChanalsDisplay.MSG1_2mv");
    case 2: return TranslateText("TChanalsDisplay.MSG1_2m");
    default: return QString();
    }
}

QString rowLine(int number, const TChanTableRow& row)
{
    const auto cell = [&row](int column) { return row.TrimmedCell(column); };
    QString line = PadLeft(QString::number(number), 3) + u'\t' + PadLeft(cell(ctcChannel), 4) + u'\t'
                   + PadLeft(cell(ctcName), 7) + u'\t' + PadLeft(cell(ctcFrequency), 10) + u' '
                   + PadLeft(cell(ctcType), 3) + QStringLiteral("\t ") + PadLeft(cell(ctcLevel), 3)
                   + QString(7, u' ') + PadLeft(cell(ctcVA), 6) + QString(13, u' ') + PadLeft(cell(ctcCN), 6);
    line += PadLeft(cell(ctcMER), 26) + PadLeft(cell(ctcBER), 12) + kCrLf;
    return line;
}

QString templateLine(const QString& caption, const QString& value)
{
    return PadRight(caption, 25) + QStringLiteral("   ") + PadLeft(value, 3) + kCrLf;
}

} // namespace

bool BuildChanPageText(const PageFiles::TShownChanPage& shown, const PageFiles::TPageFileContext& c,
                       QByteArray& bytes, QString* error)
{
    if (!PageFiles::CheckShownPage(shown, error))
        return false;
    const TNotebookChan09& page = *shown.Page;
    QString text;
    // A row takes 108 code units when its cells fit their widths (68 up to C/N, 38 for MER and
    // BER, 2 for the line end), so 130 leaves room for longer cells.
    text.reserve(int(shown.Rows->size()) * 130 + 2000);
    if (!PageFiles::AppendExportHead(page, c, text, error))
        return false;
    text += TranslateText("TNBChan.MSG1_1") + PadLeft(TranslateText("MER"), 18) + u'\t'
            + PadLeft(TranslateText("BER"), 10) + kCrLf;
    text += u'\t' + QString(32, u' ') + unitLineText(c.LevelUnit) + PadLeft(TxtDB.text(), 25) + u' ' + kCrLf;
    // Counts the rows from 1 as they are written; the row's own number cell is not used.
    int number = 0;
    for (const TChanTableRow& row : *shown.Rows)
        text += rowLine(++number, row);

    text += PageFiles::ExportTemplateMarker();
    const QStringList captions = TemplateParameterCaptions(c.LevelUnit);
    const TCheckTemplate& t = page.Template;
    const auto limit = [&t](int criterion) { return QString::number(t.Limit(criterion)); };
    // These two limits come as ready texts from the shown page, while the plain ones below are
    // numbers taken from the template itself.
    text += templateLine(captions.value(ccVMin), shown.TemplateValues[ccVMin]);
    text += templateLine(captions.value(ccVMax), shown.TemplateValues[ccVMax]);
    for (const PageFiles::TPlainLimitLine& l : PageFiles::PlainLimitLines)
        text += templateLine(TranslateText(l.Caption), limit(l.Criterion));
    text += templateLine(TranslateText("dL (next Ch), dB"), limit(ccDeltaNext));
    // The value as the list shows it, in the level unit, whatever the caption says.
    text += templateLine(TranslateText("Ldig_max, dBµV"), shown.TemplateValues[ccLdigMax]);
    text += templateLine(TranslateText("L/Nmin, dB"), limit(ccLNMin));

    bytes = AnsiCodec::encodeUtf16LeBom(text);
    return true;
}

bool SaveChanPageText(const QString& fileName, const PageFiles::TShownChanPage& shown,
                      const PageFiles::TPageFileContext& context, QString* error)
{
    QByteArray bytes;
    if (!BuildChanPageText(shown, context, bytes, error))
        return false;
    return PageFiles::WriteWholeFile(fileName, bytes, error);
}
