/*
 * Decides whether a logger page prints its date and formats that date; the model text matters just
 * for pages read from an instrument, not for those from a file.
 */
#include "reports/LoggerReportView.h"

#include "platform/Language.h"
#include "platform/TextFormat.h"

bool IsSeries32Model(const QString& deviceModel)
{
    return deviceModel == TranslateText("RQ32C") || deviceModel == TranslateText("RQ32A")
           || deviceModel == TranslateText("RQ32T");
}

bool LoggerReportHasDate(const TNotebookChan09& page, bool fromFile, const QString& deviceModel)
{
    if (!fromFile && IsSeries32Model(deviceModel))
        return false;
    return page.Year != NoDateYear;
}

QString LoggerReportDate(const TNotebookChan09& page)
{
    const auto two = [](std::uint8_t byte) {
        // The cast reads 0xFF as -1, not as 255.
        return TextFormat::FormatFloat(QStringLiteral("00"), std::int8_t(byte), u'.');
    };
    return TranslateText("from") + u' ' + two(page.Day) + u'.' + two(page.Month) + u'.' + two(page.Year) + u' '
           + two(page.Hour) + u':' + two(page.Minute);
}
