#include "platform/Language.h"

#include "platform/MemIniFile.h"

#include <QDir>

#include <mutex>

namespace {

struct Snapshot {
    QString name;
    std::shared_ptr<const MemIniFile> table;
};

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
        if (!s->table || key.isEmpty())
            return key;
        const QString value = s->table->readString(s->name, key, QStringLiteral("NULL"));
        return value == QLatin1String("NULL") ? key : value;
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
    auto next = std::make_shared<const Snapshot>(Snapshot{name, std::move(table)});
    std::lock_guard lock(snapshotMutex());
    currentSnapshot() = std::move(next);
}
