/*
 * Reads one setting from an ini-style text file and turns it into the interface language.
 * interfaceLanguage calls readLocalInterfaceName, which opens the file named by settingsPath and
 * scans it line by line. Nothing is cached: every call reads the file again, so an edited file or
 * a changed environment variable counts from the next call.
 */
#include "platform/Registry.h"

#include <QFile>
#include <QStringDecoder>

namespace Registry {

namespace {

const char* const kDefaultPath = "/etc/xdg/ZOKTEV/Tarvel.conf";
const char* const kSection = "Tarvel";
const char* const kValueName = "LocalInterfaceName";

// Takes off one outer pair of double quotes: "ru" in quotes gives ru. A lone quote mark stays, as
// the size check keeps it from serving as both ends.
QString unquote(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString settingsPath()
{
    const QString fromEnvironment = qEnvironmentVariable("TARVEL_REGISTRY");
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultPath) : fromEnvironment;
}

// The file stands for the program's registry key: the key exists when the
// file can be read and holds the section [Tarvel]. Inside it, the value is
// the first LocalInterfaceName line; names compare without case.
LanguageValue readLocalInterfaceName()
{
    LanguageValue result;
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QString text = QStringDecoder(QStringDecoder::Utf8)(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    bool inSection = false;
    bool sectionFound = false;
    const QStringList lines = text.split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String(kSection), Qt::CaseInsensitive) == 0;
            // Stays true once set, while inSection turns false at the next header, so a later
            // second [Tarvel] block is searched too.
            sectionFound = sectionFound || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
        if (name.compare(QLatin1String(kValueName), Qt::CaseInsensitive) != 0)
            continue;
        // Trimming comes before unquoting, so blanks inside the quotes are kept; a name without an
        // equals sign reads as an empty value.
        const QString value = eq < 0 ? QString() : unquote(line.mid(eq + 1).trimmed());
        result.state = value.isEmpty() ? ValueState::Empty : ValueState::Set;
        result.value = value;
        return result;
    }
    if (sectionFound)
        result.state = ValueState::Empty;
    return result;
}

QString interfaceLanguage()
{
    const LanguageValue v = readLocalInterfaceName();
    switch (v.state) {
    case ValueState::Missing:
        return QStringLiteral("ru");
    case ValueState::Empty:
        return QString();
    case ValueState::Set:
        return v.value;
    }
    return QStringLiteral("ru");
}

} // namespace Registry
