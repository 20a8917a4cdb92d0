/*
 * Turns a channel table file, or the instrument's TV-system record, into the array of channels
 * that the look-ups search. A file goes through ParseFile, which returns a kept result when the
 * bytes match and otherwise runs parseTableFile, which adds the file name to whatever parseTable
 * refuses. Both sources end in SetEntries, which replaces the contents and raises the revision;
 * they are read in full before that call, so a thrown ChannelTableError leaves the loaded table as
 * it was. Frequencies and widths are whole eighths of a MHz.
 */
#include "displays/ChannelTable.h"

#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"
#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// What was made of a table file, kept with the file's bytes: the table
// folder is listed and a table parsed each time a file is opened without an
// instrument, and a table file is a few kilobytes to read but many lines to
// parse. A file whose bytes changed in any way is parsed again.
template <class T>
class ParsedFiles {
public:
    // Nothing means either an unknown path or changed bytes; the caller parses in both cases. The
    // value is copied out under the lock, so a later put cannot disturb it.
    std::optional<T> find(const QString& path, const QByteArray& bytes)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_files.find(path);
        if (it == m_files.end() || it->second.first != bytes)
            return std::nullopt;
        return it->second.second;
    }
    void put(const QString& path, const QByteArray& bytes, T value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // At 64 paths the whole map is dropped instead of a single entry. That bounds the memory
        // and costs no more than parsing the files again.
        if (m_files.size() >= kMaxFiles)
            m_files.clear();
        m_files[path] = {bytes, std::move(value)};
    }

private:
    static constexpr std::size_t kMaxFiles = 64;
    std::mutex m_mutex;
    std::map<QString, std::pair<QByteArray, T>> m_files;
};

// The bytes of a file that can be read; nothing for a missing or unreadable
// one (those take the reader's own way, with its error).
std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// A number of a channel line: the file's separator is turned into '.', so the
// file reads the same whatever the system's decimal separator is.
double parseNumber(QString text, const QString& separator)
{
    if (separator != QLatin1String("."))
        text.replace(separator, QLatin1String("."));
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw ChannelTableError(TranslateText("'%1' is not a valid floating point value").arg(text));
    return v;
}

// trunc(x) as an integer when it lies in lo .. hi.
bool truncIn(double x, int lo, int hi, int& out)
{
    // The range is tested while the value is still a double, because casting one that does not fit
    // an int is undefined. On failure out keeps its value. NaN would pass both comparisons, so
    // callers must pass numbers that parseNumber accepted.
    const double t = std::trunc(x);
    if (t < lo || t > hi)
        return false;
    out = static_cast<int>(t);
    return true;
}

[[noreturn]] void badFormat()
{
    throw ChannelTableError(TranslateText("Bad TVIni format!"));
}

} // namespace

// The text is held as UTF-8 so that translated messages keep their non-Latin letters.
ChannelTableError::ChannelTableError(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

QString ChannelTable::ChannelPrefix()
{
    return TxtChannel.text() + QLatin1Char(' ');
}

namespace {

// The translations of "Channel" in the language files beside the program,
// read once.
const QStringList& shippedChannelWords()
{
    static const QStringList words = [] {
        QStringList out;
        const QDir dir(ProgramDataFolder() + QStringLiteral("Locale"));
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
            const MemIniFile lng(f.absoluteFilePath());
            // The section has the file's own base name: in "de.lng" the word is looked up under
            // [de].
            const QString word = lng.readString(f.completeBaseName(), QStringLiteral("Channel"), QString()).trimmed();
            if (!word.isEmpty() && word != QLatin1String("NULL") && !out.contains(word, Qt::CaseInsensitive))
                out << word;
        }
        return out;
    }();
    return words;
}

} // namespace

QString ChannelTable::StripChannelPrefix(const QString& name)
{
    // The current language is tried first, then English, then the shipped words, so a name stored
    // under another language still loses its prefix: "Channel 21" gives "21". The first match ends
    // the search, so one prefix at most is removed.
    QStringList words{TxtChannel.text().trimmed(), QStringLiteral("Channel")};
    words += shippedChannelWords();
    for (const QString& w : words) {
        if (w.isEmpty())
            continue;
        const QString prefix = w + QLatin1Char(' ');
        // The name must be longer than the prefix, so a name made of the prefix alone is returned
        // unchanged and not emptied.
        if (name.size() > prefix.size() && name.startsWith(prefix, Qt::CaseInsensitive))
            return name.mid(prefix.size());
    }
    return name;
}

ChannelTable ChannelTable::ParseFile(const QString& fileName)
{
    static ParsedFiles<ChannelTable> parsed;
    // The bytes are taken before parsing. If the file changes in between, the result is kept under
    // the older bytes, and the next call sees the difference and parses again.
    const std::optional<QByteArray> bytes = fileBytes(fileName);
    if (bytes) {
        if (std::optional<ChannelTable> table = parsed.find(fileName, *bytes))
            return std::move(*table);
    }
    // A refused file throws here, before put, so failures are not kept and each attempt parses the
    // file anew.
    ChannelTable table = parseTableFile(fileName);
    if (bytes)
        parsed.put(fileName, *bytes, table);
    return table;
}

namespace {

// A refusal of a table file: the lead, the file and the reason, on lines of
// their own.
[[noreturn]] void damagedFile(const QString& fileName, const QString& reason)
{
    throw ChannelTableError(TranslateText("The channel table file is damaged:") + u'\n'
                            + QDir::toNativeSeparators(fileName) + u'\n' + reason);
}

// A channel line as the messages show it: its key and the start of its text.
QString shownLine(int index, const QString& line)
{
    constexpr qsizetype kShown = 60;
    return QString::number(index) + u'=' + (line.size() > kShown ? line.left(kShown) + QStringLiteral("...") : line);
}

} // namespace

ChannelTable ChannelTable::parseTableFile(const QString& fileName)
{
    try {
        return parseTable(fileName);
    } catch (const ChannelTableError& e) {
        damagedFile(fileName, e.message());
    }
}

ChannelTable ChannelTable::parseTable(const QString& fileName)
{
    MemIniFile ini(fileName, MemIniFile::Encoding::Ansi, MemIniFile::Flavour::PrivateProfile);
    if (!ini.lastError().isEmpty())
        throw ChannelTableError(ini.lastError());

    QString separator = ini.readString(QStringLiteral("Common"), QStringLiteral("Separator"),
                                       QStringLiteral("."));
    // A key present without a value gives an empty separator, and replacing an empty string would
    // insert dots between the characters of each number.
    if (separator.isEmpty())
        separator = QStringLiteral(".");
    const int num = ini.readInteger(QStringLiteral("Common"), QStringLiteral("Num"), 0);
    if (num < 0)
        badFormat();
    // Checked before the reserve and the loop, so a huge Num costs nothing.
    if (num > kCapacity)
        throw ChannelTableError(
            TranslateText("The channel table holds more channels than the program can show:")
            + QStringLiteral(" %1 > %2").arg(num).arg(kCapacity));
    const QString systemName = ini.readString(QStringLiteral("Common"), QStringLiteral("Name"), {});

    std::vector<TFreqAndChann> entries;
    entries.reserve(static_cast<std::size_t>(num));
    for (int i = 0; i < num; ++i) {
        // A missing number reads as an empty line, which yields fewer than five fields, so a gap
        // in the numbering refuses the whole file.
        const QString line = ini.readString(QStringLiteral("Channels"), QString::number(i), {});
        if (line.size() > kMaxLineChars)
            throw ChannelTableError(TranslateText("A channel line is too long:") + u' ' + shownLine(i, line));
        const QStringList items = TextFormat::SplitDelimitedText(line, u';', u'"', false);
        if (items.size() < 5)
            badFormat();
        const double low = parseNumber(items[1], separator);
        const double high = parseNumber(items[2], separator);
        const double vision = parseNumber(items[3], separator);
        const double sound = parseNumber(items[4], separator);
        TFreqAndChann e;
        int freq = 0, band = 0, audio = 0;
        // Sound is measured from the channel's lower edge, not from vision. For low 470, high 478,
        // vision 471.25 and sound 476.75 this gives freq 3770, band 64 and audio 54. The 0xFFFF
        // and 0xFF limits keep the stored values from wrapping, and a high edge well below the low
        // one fails as negative.
        if (!truncIn(vision * 8, 0, 0xFFFF, freq) || !truncIn((high - low) * 8, 0, 0xFF, band)
            || !truncIn((sound - low) * 8, 0, 0xFF, audio))
            badFormat();
        if (!SysChannelLimits::Holds(freq, band))
            throw ChannelTableError(TranslateText("A channel lies outside 5..900 MHz or is not 1.5..20 MHz wide:")
                                    + u' ' + shownLine(i, line));
        e.FreqIndex = freq;
        e.ChanIndex = i;
        e.Bandwidth = static_cast<std::uint8_t>(band);
        e.AudioOffset = static_cast<std::uint8_t>(audio);
        e.Name = items[0];
        entries.push_back(e);
    }
    ChannelTable table;
    table.SetEntries(entries, systemName);
    return table;
}

void ChannelTable::LoadFile(const QString& fileName)
{
    // The entries are copied through SetEntries instead of assigning the parsed table, which would
    // overwrite this table's revision with the parsed one's.
    ChannelTable parsed = ParseFile(fileName);
    SetEntries(std::vector<TFreqAndChann>(parsed.m_entries.begin(),
                                          parsed.m_entries.begin() + parsed.m_count),
               parsed.m_systemName);
}

void ChannelTable::LoadTvSystem(const TTvSysInfo& sys)
{
    // Refused here because SetEntries would silently cut the surplus channels.
    if (sys.Channels.size() > static_cast<std::size_t>(kCapacity))
        throw ChannelTableError(
            TranslateText("The channel table holds more channels than the program can show:")
            + QStringLiteral(" %1 > %2").arg(sys.Channels.size()).arg(kCapacity));
    std::vector<TFreqAndChann> entries;
    entries.reserve(sys.Channels.size());
    for (const TSysChannel& c : sys.Channels) {
        TFreqAndChann e;
        // The record's values are taken over unscaled, and one AudioShift serves every channel,
        // whereas a file gives sound per channel. SetEntries fills in ChanIndex.
        e.FreqIndex = c.Freq;
        e.Bandwidth = c.Band;
        e.AudioOffset = sys.AudioShift;
        e.Name = c.nameText().trimmed();
        entries.push_back(e);
    }
    SetEntries(entries, sys.nameText().trimmed());
}

void ChannelTable::SetEntries(const std::vector<TFreqAndChann>& entries, const QString& systemName)
{
    const int n = static_cast<int>(std::min<std::size_t>(entries.size(), kCapacity));
    for (int i = 0; i < n; ++i) {
        m_entries[static_cast<std::size_t>(i)] = entries[static_cast<std::size_t>(i)];
        m_entries[static_cast<std::size_t>(i)].ChanIndex = i;
    }
    // Entries beyond the count are emptied, so nothing stale can show up.
    for (int i = n; i < kCapacity; ++i)
        m_entries[static_cast<std::size_t>(i)] = TFreqAndChann{};
    m_count = n;
    m_systemName = systemName;
    // Raised on every call, even when the new contents equal the old.
    ++m_revision;
}

int ChannelTable::ChannelAtFreq(int freqIndex) const
{
    for (int i = 0; i < m_count; ++i) {
        const TFreqAndChann& e = m_entries[static_cast<std::size_t>(i)];
        // A channel is taken to start 10 eighths, 1.25 MHz, below its vision carrier, and its
        // upper end is excluded. With FreqIndex 3770 and Bandwidth 64 it covers 3760 to 3823, so
        // 3824 falls to an adjacent channel. Where channels overlap, the earlier entry wins.
        const int start = e.FreqIndex - 10;
        if (start <= freqIndex && freqIndex < start + e.Bandwidth)
            return i;
    }
    return -1;
}

int ChannelTable::ChannelByFrequency(int freqIndex) const
{
    // Needs the exact vision frequency: 3771 does not find a channel at 3770. Of duplicates the
    // first is returned.
    for (int i = 0; i < m_count; ++i)
        if (m_entries[static_cast<std::size_t>(i)].FreqIndex == freqIndex)
            return i;
    return -1;
}

QString ChannelTable::ChannelShortName(int index) const
{
    // The -1 of a failed look-up may be passed straight in and gives an empty name.
    if (index < 0 || index >= m_count)
        return {};
    return m_entries[static_cast<std::size_t>(index)].Name;
}

QString ChannelTable::ChannelDisplayName(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    return ChannelPrefix() + m_entries[static_cast<std::size_t>(index)].Name;
}

QStringList ChannelTable::DisplayNames() const
{
    QStringList out;
    const QString prefix = ChannelPrefix();
    for (int i = 0; i < m_count; ++i)
        out << prefix + m_entries[static_cast<std::size_t>(i)].Name;
    return out;
}

ChannelTable& FreqAndChannTable()
{
    // Built at the first call and shared by all callers, so loading into it changes what every
    // holder of the reference sees.
    static ChannelTable table;
    return table;
}

QString TvSystemsFolder()
{
    return ProgramDataFolder() + QStringLiteral("TvSystems");
}

QString TvSystemFileName(const QString& folder, int number)
{
    // Pads to three digits without cutting longer numbers: 5 gives "005.ini", 1234 gives
    // "1234.ini".
    return folder + QLatin1Char('/') + QStringLiteral("%1.ini").arg(number, 3, 10, QLatin1Char('0'));
}

std::vector<TvSystemTableInfo> ListTvSystemTables(const QString& folder)
{
    // Nine digits at most keep the number within an int.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{3,9})\\.ini$"));
    std::vector<TvSystemTableInfo> out;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files);
    for (const QString& n : names) {
        const QRegularExpressionMatch m = pattern.match(n);
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        // Only the name the loader would open for this number ("005.ini", not "0005.ini").
        if (QFileInfo(TvSystemFileName(folder, number)).fileName() != n)
            continue;
        // The name as written, or nothing when the file names none.
        static ParsedFiles<std::optional<QString>> tableNames;
        const QString path = folder + QLatin1Char('/') + n;
        const std::optional<QByteArray> bytes = fileBytes(path);
        // The outer optional tells whether the file is known, the inner whether it has a name, so
        // a file without one is remembered too.
        std::optional<std::optional<QString>> name = bytes ? tableNames.find(path, *bytes) : std::nullopt;
        if (!name) {
            MemIniFile ini(path, MemIniFile::Encoding::Ansi, MemIniFile::Flavour::PrivateProfile);
            const QString section = QStringLiteral("Common"), key = QStringLiteral("Name");
            // valueExists separates an absent key from an empty one; an empty Name is listed as
            // empty.
            name = ini.valueExists(section, key) ? std::optional<QString>(ini.readString(section, key, {}))
                                                 : std::nullopt;
            if (bytes)
                tableNames.put(path, *bytes, *name);
        }
        // The substitute text is translated at each listing and not stored with the kept names.
        out.push_back({number, name->value_or(TranslateText("No name"))});
    }
    // File-name order would put "1000.ini" before "101.ini", so the sort is by number.
    std::sort(out.begin(), out.end(),
              [](const TvSystemTableInfo& a, const TvSystemTableInfo& b) { return a.number < b.number; });
    return out;
}
