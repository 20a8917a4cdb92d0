/*
 * Reads an INI file whole into a list of sections with their entries, answers look-ups from memory
 * and writes the whole list back when updateFile() is called. Loading goes from bytes through a
 * decoder to setText(), and saving goes from text() through the matching encoder. Names are
 * compared without regard to case, and where a section or key is repeated, look-ups use the first
 * one. Typed reads parse the stored string and give the default when it does not parse; typed
 * writes end in writeString().
 */
#include "platform/MemIniFile.h"

#include "platform/AnsiCodec.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Integer text as the VCL reads it: optional blanks and sign, then decimal,
// "$hex" or "0x" hex.
std::optional<int> parseInteger(const QString& raw)
{
    const QString s = raw.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (s[i] == u'-' || s[i] == u'+') {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    // "$1F" and "0x1F" both give 31; the sign stands before the prefix, as in "-$10" for -16.
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    const QString digits = s.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok, base);
    // toLongLong takes a sign itself, so a second one, as in "+-5", has to be refused here.
    if (!ok || digits.startsWith(u'-') || digits.startsWith(u'+'))
        return std::nullopt;
    // Hexadecimal texts may name the full 32-bit pattern ("$FFFFFFFF" is -1).
    if (base == 16 && v > 0x7FFFFFFFLL && v <= 0xFFFFFFFFLL)
        return static_cast<int>(static_cast<quint32>(v)) * (negative ? -1 : 1);
    const qint64 signedValue = negative ? -v : v;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(signedValue);
}

std::optional<double> parseFloat(const QString& raw, QChar separator)
{
    QString s = raw.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // Only the given separator is a decimal point; a '.' in a text written
    // with ',' is not a number.
    if (separator != u'.') {
        if (s.contains(u'.'))
            return std::nullopt;
        s.replace(separator, u'.');
    }
    for (const QChar c : s) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString unquote(const QString& value)
{
    // The length test keeps a lone quote from counting as both ends.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

MemIniFile::MemIniFile(const QString& fileName, Encoding writeEncoding, Flavour flavour)
    : m_fileName(fileName), m_encoding(writeEncoding), m_flavour(flavour)
{
    QFile f(fileName);
    // A missing file is no error: the object stays empty and updateFile() can create the file.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return;
    }
    setBytes(f.readAll());
}

void MemIniFile::setBytes(const QByteArray& bytes)
{
    // Only the Utf8Bom setting tries UTF-8 on a file without a BOM; otherwise such a file is taken
    // as Windows-1251.
    setText(m_encoding == Encoding::Utf8Bom ? AnsiCodec::decodeUtf8File(bytes) : AnsiCodec::decodeFile(bytes));
}

void MemIniFile::setText(const QString& text)
{
    m_sections.clear();
    Section* current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    // Runs once more at pos == n for the text after the last line break, which is empty when the
    // file ends with one; end + 1 then takes pos past n and stops the loop.
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QString line = text.mid(pos, end - pos).trimmed();
        // CR LF counts as one break; a lone CR or LF ends a line too.
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        pos = end + 1;
        // Blank lines and comments are not stored, so a later updateFile() writes the file without
        // them.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.emplace_back();
            m_sections.back().name = line.mid(1, line.size() - 2);
            // Taken afresh after each new section, as adding one may move the others.
            current = &m_sections.back();
            continue;
        }
        if (!current)
            continue; // lines before the first section are not part of any
        // Only the first '=' divides: "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            // Kept so that text() writes it back, but key look-ups pass over it.
            current->entries.push_back(Entry{line, QString(), false});
            continue;
        }
        QString value = line.mid(eq + 1).trimmed();
        if (m_flavour == Flavour::PrivateProfile)
            value = unquote(value);
        current->entries.push_back(Entry{line.left(eq).trimmed(), value, true});
    }
}

QString MemIniFile::text() const
{
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Entry& e : s.entries) {
            out += e.hasValue ? e.key + u'=' + e.value : e.key;
            out += QStringLiteral("\r\n");
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QByteArray MemIniFile::bytes() const
{
    const QString t = text();
    return m_encoding == Encoding::Utf8Bom ? AnsiCodec::encodeUtf8Bom(t) : AnsiCodec::encode(t);
}

bool MemIniFile::updateFile()
{
    m_error.clear();
    if (m_fileName.isEmpty()) {
        m_error = QStringLiteral("No file name");
        return false;
    }
    QSaveFile f(m_fileName);
    // Unbuffered: a write cut short (a full disk) shows in write()'s count;
    // a buffered QSaveFile would commit the cut file without a word.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = f.errorString();
        return false;
    }
    const QByteArray data = bytes();
    // QSaveFile leaves the old file in place until commit(), so a failed write loses nothing of
    // it.
    if (f.write(data) != data.size() || !f.commit()) {
        m_error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

// A repeated section is found by its first occurrence only; later ones are still written by
// text(), but their entries are not looked up.
MemIniFile::Section* MemIniFile::findSection(const QString& name)
{
    for (Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

const MemIniFile::Section* MemIniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

// Gives the position of the first entry with that key. The index is built on the first look-up and
// holds positions, not pointers, so whatever removes or moves entries must clear the indexed flag.
// A const read may thus write to the section's index.
std::optional<std::size_t> MemIniFile::entryIndex(const Section& s, const QString& key)
{
    if (!s.indexed) {
        s.index.clear();
        s.index.reserve(static_cast<qsizetype>(s.entries.size()));
        for (std::size_t i = 0; i < s.entries.size(); ++i) {
            const Entry& e = s.entries[i];
            if (!e.hasValue)
                continue;
            const QString folded = e.key.toCaseFolded();
            if (!s.index.contains(folded))
                s.index.insert(folded, i);
        }
        s.indexed = true;
    }
    const auto it = s.index.constFind(key.toCaseFolded());
    if (it == s.index.constEnd())
        return std::nullopt;
    return it.value();
}

// The pointer holds only until the sections or their entries change.
const MemIniFile::Entry* MemIniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const auto i = entryIndex(*s, key);
    return i ? &s->entries[*i] : nullptr;
}

bool MemIniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool MemIniFile::valueExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList MemIniFile::sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList MemIniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (e.hasValue)
                out << e.key;
    return out;
}

QStringList MemIniFile::sectionValues(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            out << (e.hasValue ? e.key + u'=' + e.value : e.key);
    return out;
}

// False means that fn stopped the walk; a missing section gives true, like one walked to the end.
bool MemIniFile::forEachValue(const QString& section, const std::function<bool(QStringView, QStringView)>& fn) const
{
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (e.hasValue && !fn(e.key, e.value))
                return false;
    return true;
}

QString MemIniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Entry* e = findEntry(section, key);
    return e ? e->value : def;
}

int MemIniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Entry* e = findEntry(section, key);
    if (!e)
        return def;
    return parseInteger(e->value).value_or(def);
}

bool MemIniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any number but 0 is true; a word such as "true" is no integer and gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double MemIniFile::readFloat(const QString& section, const QString& key, double def, QChar separator) const
{
    const Entry* e = findEntry(section, key);
    if (!e)
        return def;
    return parseFloat(e->value, separator).value_or(def);
}

void MemIniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.emplace_back();
        m_sections.back().name = section;
        s = &m_sections.back();
    }
    // Replaces the value of the first match, which keeps its place and the spelling of its key.
    if (const auto i = entryIndex(*s, key)) {
        s->entries[*i].value = value;
        return;
    }
    s->entries.push_back(Entry{key, value, true});
    // entryIndex() has just made sure of the index, so adding the new position keeps it complete
    // without a rebuild.
    s->index.insert(key.toCaseFolded(), s->entries.size() - 1);
}

void MemIniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void MemIniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void MemIniFile::writeFloat(const QString& section, const QString& key, double value, QChar separator)
{
    // The shortest text that reads back as the same double.
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // parseFloat() takes either letter. 1e-07 is written as 1E-07, and with ',' as separator 0.5
    // becomes 0,5.
    s.replace(u'e', u'E');
    if (separator != u'.')
        s.replace(u'.', separator);
    writeString(section, key, s);
}

void MemIniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (it->hasValue && sameName(it->key, key)) {
            s->entries.erase(it);
            // Entries after the erased one have moved down, so their stored positions no longer
            // hold. A second entry with the same key, if there is one, is found from now on.
            s->indexed = false;
            return;
        }
    }
}

void MemIniFile::eraseSection(const QString& section)
{
    // A file edited by hand may repeat a section: all of it goes.
    std::erase_if(m_sections, [&](const Section& s) { return sameName(s.name, section); });
}

void MemIniFile::clear()
{
    // Empties memory only; the file changes at the next updateFile().
    m_sections.clear();
}
