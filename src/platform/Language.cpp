#include "platform/Language.h"

#include "platform/MemIniFile.h"

#include <QDir>
#include <QHash>

#include <mutex>

namespace {

struct Snapshot {
    QString name;
    std::shared_ptr<const MemIniFile> table;
    // The language's section, keyed by the case-folded English text; the
    // first occurrence of a key wins, as in the INI file itself.
    QHash<QString, QString> index;
};

std::shared_ptr<const Snapshot> makeSnapshot(const QString& name, std::shared_ptr<const MemIniFile> table)
{
    auto s = std::make_shared<Snapshot>();
    s->name = name;
    if (table) {
        for (const QString& line : table->sectionValues(name)) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            const QString key = line.left(eq).toCaseFolded();
            if (!s->index.contains(key))
                s->index.insert(key, line.mid(eq + 1));
        }
    }
    s->table = std::move(table);
    return s;
}

std::mutex& snapshotMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const Snapshot>& currentSnapshot()
{
    static std::shared_ptr<const Snapshot> s = std::make_shared<const Snapshot>();
    return s;
}

// The snapshot in force; a look-up holds its own reference, so a language
// change meanwhile frees the old table only after the look-up is done.
std::shared_ptr<const Snapshot> snapshot()
{
    std::lock_guard lock(snapshotMutex());
    return currentSnapshot();
}

} // namespace

QString TranslateText(const QString& text)
{
    const QString key = text.trimmed();
    try {
        const auto s = snapshot();
        if (key.isEmpty())
            return key;
        const auto it = s->index.constFind(key.toCaseFolded());
        if (it == s->index.constEnd() || it.value() == QLatin1String("NULL"))
            return key;
        return it.value();
    } catch (...) {
        return key;
    }
}

QString TranslateText(const char* text)
{
    return TranslateText(QString::fromUtf8(text ? text : ""));
}

QString LanguageName()
{
    return snapshot()->name;
}

void LoadLanguage(const QString& localeFolder, const QString& name)
{
    const QString file = QDir(localeFolder).filePath(name + QStringLiteral(".lng"));
    SetLanguageTable(name, std::make_shared<const MemIniFile>(file));
}

void SetLanguageTable(const QString& name, std::shared_ptr<const MemIniFile> table)
{
    auto next = makeSnapshot(name, std::move(table));
    std::lock_guard lock(snapshotMutex());
    currentSnapshot() = std::move(next);
}
