/*
 * Works out the plan numbers still free, a default name, and whether the entered name and number
 * are complete, keeping no state between calls.
 */
#include "plans/PlanQuery.h"

#include "platform/Language.h"
#include "platform/TextFormat.h"

#include <QSet>

namespace PlanQuery {

QStringList FreeNumbers(const QStringList& listedCaptions, int limit)
{
    // Captions are compared as texts: with "1" and "3" listed and limit 4, the result is "2", "4".
    const QSet<QString> used(listedCaptions.begin(), listedCaptions.end());
    QStringList out;
    for (int n = 1; n <= limit; ++n) {
        const QString text = QString::number(n);
        if (!used.contains(text))
            out << text;
    }
    return out;
}

QString ProposedName(const QString& number)
{
    return TranslateText("Plan N") + number;
}

bool RefusedNameChar(QChar c)
{
    return QStringLiteral("\"*/:<>?\\|").contains(c);
}

QString CheckOk(const QString& name, bool numberChosen)
{
    if (TextFormat::TrimControls(name).isEmpty())
        return TranslateText("Name is not specified, please specify!");
    if (!numberChosen)
        return TranslateText("Number is not specified, please specify!");
    return QString();
}

} // namespace PlanQuery
