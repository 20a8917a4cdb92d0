#include "datalogger/ChanPageText.h"

#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

using TextFormat::PadLeft;
using TextFormat::PadRight;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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
    QStringList header;
    if (!PageFiles::ChanPageHeaderLines(page, c, header, error))
        return false;

    QString text;
    text.reserve(int(shown.Rows->size()) * 130 + 2000);
    text += c.Title + kCrLf;
    for (const QString& line : header)
        text += line + kCrLf;
    text += kCrLf;
    text += QStringLiteral("=== ") + TranslateText("Data table") + QStringLiteral(" ===") + kCrLf + kCrLf;
    text += TranslateText("TNBChan.MSG1_1") + PadLeft(TranslateText("MER"), 18) + u'\t'
            + PadLeft(TranslateText("BER"), 10) + kCrLf;
    text += u'\t' + QString(32, u' ') + unitLineText(c.LevelUnit) + PadLeft(TxtDB.text(), 25) + u' ' + kCrLf;
    int number = 0;
    for (const TChanTableRow& row : *shown.Rows)
        text += rowLine(++number, row);

    text += kCrLf + QStringLiteral("=== ") + TranslateText("Check template") + QStringLiteral(" ===") + kCrLf + kCrLf;
    const QStringList captions = TemplateParameterCaptions(c.LevelUnit);
    const TCheckTemplate& t = page.Template;
    const auto limit = [&t](int criterion) { return QString::number(t.Limit(criterion)); };
    text += templateLine(captions.value(ccVMin), shown.TemplateValues[ccVMin]);
    text += templateLine(captions.value(ccVMax), shown.TemplateValues[ccVMax]);
    text += templateLine(TranslateText("V/Amin, dB"), limit(ccVAMin));
    text += templateLine(TranslateText("V/Amax, dB"), limit(ccVAMax));
    text += templateLine(TranslateText("C/N, dB"), limit(ccCNMin));
    text += templateLine(TranslateText("dL (40-1000 MHz), dB"), limit(ccDeltaL1000));
    text += templateLine(TranslateText("dL (40-600 MHz), dB"), limit(ccDeltaL600));
    text += templateLine(TranslateText("dL (40-300 MHz), dB"), limit(ccDeltaL300));
    text += templateLine(TranslateText("dL (40-100 MHz), dB"), limit(ccDeltaL100));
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
