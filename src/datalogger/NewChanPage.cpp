/*
 * Supplies the choices for a new channel page, builds the page from them and judges what was
 * entered. The number held in a plan entry is what MakePage takes as planNumber, counted from 1,
 * and the name passes through CleanName there once more. The functions keep no state between
 * calls, and the two checks stop at the first fault, so their order decides which field is
 * reported.
 */
#include "datalogger/NewChanPage.h"

#include "platform/Language.h"

#include <algorithm>

namespace NewChanPage {

QStringList FreeNumbers(int maxPages, const QStringList& usedCaptions)
{
    QStringList used;
    // Captions are compared as text after trimming: " 7 " takes number 7, but "07" does not.
    for (const QString& c : usedCaptions)
        used << c.trimmed();
    QStringList free;
    for (int n = 1; n <= maxPages; ++n) {
        const QString t = QString::number(n);
        if (!used.contains(t))
            free << t;
    }
    return free;
}

std::vector<TPlanEntry> PlanEntries(const TFreqPlanMap& plans)
{
    std::vector<TPlanEntry> entries;
    for (const auto& [number, plan] : plans) {
        const QString name = plan.nameText().trimmed();
        if (name.isEmpty())
            continue;
        // Plan 3 named Home is listed as "(3) Home"; the number is also kept apart so that it need
        // not be parsed back.
        entries.push_back({u'(' + QString::number(number) + QStringLiteral(") ") + name, number});
    }
    return entries;
}

bool NameCharRefused(QChar c)
{
    static const QString refused = QStringLiteral("\"*/:<>?\\|");
    return c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c);
}

QString CleanName(const QString& text)
{
    QString t;
    for (QChar c : text) {
        if (!NameCharRefused(c))
            t += c;
    }
    // The cut comes after the filtering, so refused characters do not use up the permitted length.
    return t.left(MaxNameLength);
}

TNotebookChan09 MakePage(const TNotebookFreqPlan010& plan, int planNumber, const QString& name,
                         const std::optional<QDateTime>& when)
{
    TNotebookChan09 page;
    // PointCount is a single byte, so a plan of 300 points gives a page of 255. The same capped
    // figure sizes Points at the end, which keeps the count and the list in step.
    const std::size_t points = std::min<std::size_t>(plan.Points.size(), 255);
    page.PointCount = std::uint8_t(points);
    page.PlanIndex = std::uint8_t(planNumber - 1);
    page.CheckState = 0;
    if (when) {
        const QDate d = when->date();
        const QTime t = when->time();
        page.Minute = std::uint8_t(t.minute());
        page.Hour = std::uint8_t(t.hour());
        page.Day = std::uint8_t(d.day());
        page.Month = std::uint8_t(d.month());
        page.Year = std::uint8_t(d.year() - 2000);
    }
    page.setNameText(CleanName(name));
    TCheckTemplate& t = page.Template;
    t.VMin = 60;
    t.VMax = 80;
    t.VAMin = 10;
    t.VAMax = 20;
    t.CNMin = 43;
    // Template bytes 5..8: 0x55, 0x25, 0x01 and the low half 5.
    t.DeltaL1000 = 5;
    // The low half of each byte comes first: 0x25 is 5 here for DeltaL300 and 2 for DeltaL100.
    t.DeltaL600 = 5;
    t.DeltaL300 = 5;
    t.DeltaL100 = 2;
    t.DeltaNext = 1;
    t.LdigMax = 0;
    t.LNMin = 5;
    page.Points.assign(points, TNotebookChan09Point{0, 0, 0});
    return page;
}

TCheck CheckNewPage(const QString& name, bool numberChosen, bool planChosen)
{
    if (name.trimmed().isEmpty())
        return {TField::Name, TranslateText("Name is not specified, please specify!")};
    if (!numberChosen)
        return {TField::Number, TranslateText("Number of page is not specified, please specify!")};
    if (!planChosen)
        return {TField::Plan, TranslateText("Plan is not specified, specify!")};
    return {};
}

TCheck CheckSpecPageProps(bool numberChosen, const QString& name, bool attenuatorChosen, int startMHz, int endMHz)
{
    if (!numberChosen)
        return {TField::Number, TranslateText("The number is not indicated! Inject him, please!")};
    if (name.trimmed().isEmpty())
        return {TField::Name, TranslateText("The name is not indicated! Inject him, please!")};
    if (!attenuatorChosen)
        return {TField::Attenuator, TranslateText("The attenuator is not selected! Select him, please!")};
    // Equal ends are refused too, as they would leave an empty range.
    if (startMHz >= endMHz)
        return {TField::Frequency, TranslateText("Check Frequency!")};
    return {};
}

} // namespace NewChanPage
