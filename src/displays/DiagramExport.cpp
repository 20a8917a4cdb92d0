/*
 * Turns finished column records and a context into the complete bytes of one export and leaves
 * writing them to the caller. Both builders start with the same header(), then add one row per
 * column in the order given, taking each value through the shared text functions, so the two
 * tables differ in layout, headings and encoding but not in how a value reads. Nothing is kept
 * between calls; unit and separators come in through the context.
 */
#include "displays/DiagramExport.h"

#include "displays/SpectrumExport.h"
#include "platform/AnsiCodec.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"

namespace DiagramExport {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

using TextFormat::PadLeft;

// Title, date line, device line and the plan line; `planBreak` goes between
// the plan part and the TV-system part.
QString header(const DiagramExportContext& c, const QString& planBreak)
{
    QString h;
    h += c.title + kCrLf;
    h += TranslateText("Data of the channel diagram from") + u' '
         + SpectrumExport::FormatDateTime(c.now, c.timeSeparator) + kCrLf;
    h += TranslateText("Device:") + u' ' + c.deviceType + u' ' + HeaderSerial(c.serial) + kCrLf + kCrLf;
    // A plan name that is present but empty still prints its line. Without one, planBreak is left
    // out too and the TV system follows the blank line directly.
    if (c.planName)
        h += TranslateText("Frequency plan: '") + c.planName->trimmed() + TranslateText("'") + planBreak;
    h += TxtTvSystemPrefix.text() + c.tvSystem.trimmed() + u'\'' + kCrLf + kCrLf;
    return h;
}

QString typeLetter(const DiagramExportColumn& c)
{
    return c.digital ? TxtD.text() : TxtA.text();
}

// Dividing by 8.0 keeps the fraction, and three decimals show an eighth of a megahertz exactly:
// 3770 is 471.25 MHz, shown as 471.250.
QString freqText(const DiagramExportColumn& c, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), c.freqIndex / 8.0, sep);
}

} // namespace

QString HeaderSerial(const QString& serial)
{
    return serial.isEmpty() ? TranslateText("ErrorSerial") : serial;
}

QString LevelText(const DiagramExportColumn& c, QChar sep)
{
    return TextFormat::FormatTenths(QStringLiteral("0.0"), c.level, sep);
}

// A digital channel gets the dash even when vaRatio holds a number. 0xFFFF has to be caught before
// formatting, or it would appear as the ratio 6553.5.
QString VAText(const DiagramExportColumn& c, QChar sep)
{
    if (c.digital || c.vaRatio == 0xFFFF)
        return QStringLiteral("-");
    return TextFormat::FormatTenths(QStringLiteral("0.0"), c.vaRatio, sep);
}

// Unlike VAText, this does not look at `digital`: a digital channel shows its ratio once it is
// measured.
QString CNText(const DiagramExportColumn& c, QChar sep)
{
    if (c.cnRatio == 0xFFFF)
        return QStringLiteral("-");
    return TextFormat::FormatTenths(QStringLiteral(" 0.0"), c.cnRatio, sep);
}

QByteArray BuildText(const std::vector<DiagramExportColumn>& columns, const DiagramExportContext& c)
{
    const QChar sep = c.decimalSeparator;
    QString text = header(c, kCrLf);
    // The unit selects only the headings; levels are printed unconverted, so levelUnit must be the
    // unit they are already in. Another value gives rows without headings.
    switch (c.levelUnit) {
    case 0:
        text += TranslateText("TChanalsDisplay.MSG1_1") + kCrLf + QString(23, u' ') + u'\t'
                + QString(20, u' ') + TranslateText("TChanalsDisplay.MSG1_2mkv") + kCrLf;
        break;
    case 1:
        text += TranslateText("TChanalsDisplay.MSG1_1") + kCrLf + u'\t' + QString(43, u' ')
                + TranslateText("TChanalsDisplay.MSG1_2mv") + kCrLf;
        break;
    case 2:
        text += TranslateText("TChanalsDisplay.MSG1_1") + kCrLf + u'\t' + QString(43, u' ')
                + TranslateText("TChanalsDisplay.MSG1_2m") + kCrLf;
        break;
    default: break;
    }
    // Rows are numbered from 1 by position, not by channel.
    int n = 0;
    for (const DiagramExportColumn& col : columns) {
        ++n;
        text += TextFormat::FormatInt(n, 3) + u'\t' + PadLeft(col.channel, 4) + u'\t'
                + PadLeft(col.planPoint, 7) + u'\t' + PadLeft(freqText(col, sep), 8) + u' '
                + PadLeft(typeLetter(col), 3) + u'\t' + PadLeft(LevelText(col, sep), 5)
                + QStringLiteral("\t    ") + PadLeft(VAText(col, sep), 5)
                + QStringLiteral("\t       ") + PadLeft(CNText(col, sep), 5) + kCrLf;
    }
    return AnsiCodec::encodeUtf16LeBom(text);
}

QByteArray BuildCsv(const std::vector<DiagramExportColumn>& columns, const DiagramExportContext& c)
{
    const QChar sep = c.decimalSeparator;
    // The plan line breaks with LF, CR and a blank here, as spreadsheets
    // reading these files have always seen it.
    QString text = header(c, QStringLiteral("\n\r "));
    // Indexed by levelUnit, so the order must match the cases in BuildText. The range test below
    // keeps other values out of the array; they lose only the unit line.
    static const char* const unitKeys[] = {"TChanalsDisplay::MSG2_2mkv", "TChanalsDisplay::MSG2_2mv",
                                           "TChanalsDisplay::MSG2_2m"};
    text += TranslateText("TChanalsDisplay::MSG2_1") + kCrLf;
    if (c.levelUnit >= 0 && c.levelUnit <= 2)
        text += TranslateText(unitKeys[c.levelUnit]) + kCrLf;
    int n = 0;
    for (const DiagramExportColumn& col : columns) {
        ++n;
        text += TextFormat::FormatInt(n, 8) + u';' + PadLeft(col.channel, 12) + u';'
                + PadLeft(col.planPoint, 12) + u';' + PadLeft(freqText(col, sep), 8) + u';'
                + PadLeft(typeLetter(col), 8) + u';' + PadLeft(LevelText(col, sep), 8) + u';'
                + PadLeft(VAText(col, sep), 8) + u';' + PadLeft(CNText(col, sep), 8) + kCrLf;
    }
    return AnsiCodec::encode(text);
}

} // namespace DiagramExport
