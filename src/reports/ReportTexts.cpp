/*
 * Builds the texts the templates have in common and puts them into memos by object name. A family
 * passes each object with its TCommonMemos to ApplyCommonMemo, which picks the text and sets it
 * together with the font. The values come from a TReportContext filled before the run, the
 * captions from the global texts.
 */
#include "reports/ReportTexts.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <QFontDatabase>
#include <QFontInfo>

QString ReportFontFamily()
{
    // The match ignores case, and the name goes back as UIFontName spells it.
    if (!UIFontName.isEmpty() && QFontDatabase::families().contains(UIFontName, Qt::CaseInsensitive))
        return UIFontName;
    return QFontInfo(QFont(QStringLiteral("Sans Serif"))).family();
}

QString ReportFooterLine(const TReportContext& c)
{
    return TxtProgName + QStringLiteral("    ") + TxtDevice + u' ' + c.deviceModel + u' ' + c.serialNumbers
           + QStringLiteral("   ") + c.now.toString(QStringLiteral("dd.MM.yy hh:mm:ss"));
}

QString ReportTvsText(const TReportContext& c, bool planLine)
{
    QString text = TxtTvSystemPrefix + c.tvSystemName + u'\'';
    // A plan name of blanks counts as none, so no second line is added.
    if (planLine && !c.planName.trimmed().isEmpty())
        text += u'\n' + TranslateText("Channel plan: '") + c.planName.trimmed() + u'\'';
    return text;
}

QString ReportPageText()
{
    return TranslateText("Page [PAGE#]");
}

QString ReportLevelHeading(int levelUnit)
{
    switch (levelUnit) {
    case 1:
        return TxtLevelDBmV;
    case 2:
        return TxtLevelDBm;
    default:
        return TxtLevelDBuV;
    }
}

void SetReportFont(rpt::Object& o, const TReportContext& c)
{
    if (!c.fontFamily.isEmpty())
        o.font.setFamily(c.fontFamily);
}

bool ApplyCommonMemo(rpt::Object& o, const TCommonMemos& memos, const TReportContext& c)
{
    QString text;
    // The first list holding the name wins. An object in none of them returns false with its font
    // and text untouched.
    if (memos.subHeading.contains(o.name))
        text = c.subHeading;
    else if (memos.footer.contains(o.name))
        text = ReportFooterLine(c);
    else if (memos.pageNumber.contains(o.name))
        text = ReportPageText();
    else if (memos.tvs && o.name == QLatin1String("TVS"))
        text = ReportTvsText(c, memos.planLine);
    else
        return false;
    SetReportFont(o, c);
    o.text = text;
    return true;
}
