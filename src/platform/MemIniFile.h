#pragma once
// An INI file held in memory: read whole when created, changed in memory,
// written back whole by updateFile(). Section and key names compare without
// case (Cyrillic too); the first occurrence of a section or key wins; the
// order of sections and keys is kept; a new key goes to the end of its
// section and a new section to the end of the file. Written with CR LF and an
// empty line after each section.
#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class MemIniFile {
public:
    enum class Encoding {
        Ansi,      // Windows-1251, as the exchanged files are written
        Utf8Bom,   // UTF-8 with a BOM (the settings file); read as UTF-8 also
                   // without the BOM when the bytes are valid UTF-8
    };
    // Reading flavour: Plain keeps values as written; PrivateProfile removes one
    // pair of outer double quotes from a value, like the Windows profile reader.
    enum class Flavour { Plain, PrivateProfile };

    MemIniFile() = default;
    // Reads the whole file; a missing file gives an empty object. An unreadable
    // existing file gives an empty object too, with lastError() set.
    explicit MemIniFile(const QString& fileName, Encoding writeEncoding = Encoding::Ansi,
                        Flavour flavour = Flavour::Plain);

    // Parses text (already decoded) into sections; replaces everything held.
    void setText(const QString& text);
    // The whole content as written by updateFile() (CR LF, empty line after each section).
    QString text() const;
    // Parses raw file bytes: BOM-aware, otherwise Windows-1251; with the
    // Utf8Bom encoding valid UTF-8 without a BOM is UTF-8.
    void setBytes(const QByteArray& bytes);
    QByteArray bytes() const;

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    Encoding encoding() const { return m_encoding; }
    void setEncoding(Encoding e) { m_encoding = e; }
    QString lastError() const { return m_error; }

    // Writes the whole file through a complete new file that replaces the old
    // one only when written. Returns false (lastError() says why) on failure;
    // the old file is then left as it was.
    bool updateFile();

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // "key=value" lines of a section, in order.
    QStringList sectionValues(const QString& section) const;
    // The same entries without a copy: fn(key, value) for each line of the
    // section that has a value, in order, until fn returns false. False when
    // fn stopped it.
    bool forEachValue(const QString& section, const std::function<bool(QStringView, QStringView)>& fn) const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, "$hex" or "0x" hex; anything else gives def.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // A number with the given decimal separator; anything else gives def.
    double readFloat(const QString& section, const QString& key, double def, QChar separator) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    // Shortest round-trip text of value with the given separator.
    void writeFloat(const QString& section, const QString& key, double value, QChar separator);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    void clear();

private:
    struct Entry {
        QString key;
        QString value;
        bool hasValue = true; // false: a line without "=", kept as it stands
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
        // Case-folded key -> position of its first entry; built on the first
        // look-up after a change, so reading a large section stays linear.
        mutable QHash<QString, std::size_t> index;
        mutable bool indexed = false;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;
    static std::optional<std::size_t> entryIndex(const Section& s, const QString& key);

    QString m_fileName;
    Encoding m_encoding = Encoding::Ansi;
    Flavour m_flavour = Flavour::Plain;
    QString m_error;
    std::vector<Section> m_sections;
};
