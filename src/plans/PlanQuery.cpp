#include "plans/PlanQuery.h"

#include "platform/Language.h"

#include <QSet>

namespace PlanQuery {

namespace {

// Blanks and control characters at both ends go, as the VCL's Trim does.
QString trimmed(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

} // namespace

QStringList FreeNumbers(const QStringList& listedCaptions, int limit)
{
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
    if (trimmed(name).isEmpty())
        return TranslateText("Name is not specified, please specify!");
    if (!numberChosen)
        return TranslateText("Number is not specified, please specify!");
    return QString();
}

} // namespace PlanQuery
