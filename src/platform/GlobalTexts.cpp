/*
 * Keeps the translations as one vector behind a shared pointer, in the order of the English array.
 * A reader copies the pointer under the mutex and indexes the table afterwards, so a swap neither
 * frees nor changes what it is reading. While there is no table, texts read English.
 */
#include "platform/GlobalTexts.h"

#include "platform/Language.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kEnglish[] = {
#define TARVEL_GLOBAL_TEXT_ENGLISH(name, english) english,
    TARVEL_GLOBAL_TEXTS(TARVEL_GLOBAL_TEXT_ENGLISH)
#undef TARVEL_GLOBAL_TEXT_ENGLISH
};
static_assert(std::size(kEnglish) == globaltexts_detail::Count);

using Table = std::vector<QString>;

std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const Table>& current()
{
    static std::shared_ptr<const Table> t;
    return t;
}

std::shared_ptr<const Table> snapshot()
{
    std::lock_guard lock(tableMutex());
    return current();
}

} // namespace

QString GlobalText::text() const
{
    const auto t = snapshot();
    if (t && m_index >= 0 && static_cast<std::size_t>(m_index) < t->size())
        return (*t)[static_cast<std::size_t>(m_index)];
    return QString::fromUtf8(m_english);
}

int GlobalTextCount()
{
    return globaltexts_detail::Count;
}

void TranslateGlobalTexts()
{
    // The table is filled before the lock is taken, so readers wait only for the pointer swap.
    auto t = std::make_shared<Table>();
    t->reserve(std::size(kEnglish));
    for (const char* e : kEnglish)
        t->push_back(TranslateText(e));
    std::lock_guard lock(tableMutex());
    current() = std::move(t);
}

void ResetGlobalTexts()
{
    std::lock_guard lock(tableMutex());
    current().reset();
}
