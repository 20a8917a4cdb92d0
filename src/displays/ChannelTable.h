#pragma once
// The program-wide channel table: up to 113 channels of the current TV system,
// from a channel table file TvSystems/NNN.ini or from the instrument's TV
// system. Every frequency the program names after a channel is looked up here.
#include "device/TvSystemRecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

// One channel of the table, and one column of the channel diagram.
struct TFreqAndChann {
    std::int32_t FreqIndex = 0;   // vision carrier, 1/8 MHz
    std::int32_t ChanIndex = 0;   // table position; for a column the table entry, -1 if none
    std::uint8_t Bandwidth = 0;   // channel width, 1/8 MHz (unsigned: up to 31.875 MHz)
    std::uint8_t AudioOffset = 0; // sound carrier above the lower edge (file) or above vision (instrument)
    std::uint8_t Spare = 0;
    std::uint8_t IsDigital = 0;
    // The channel's own name ("21", "S23"), without the translated "Channel "
    // prefix; ChannelDisplayName() adds the prefix for showing it.
    QString Name;
    QString PlanName;
    std::uint8_t ScanIndex = 0;
    std::int16_t Level = 0;       // 0.1 dB in the unit in use
    std::uint16_t VARatio = 0;    // 0.1 dB, 0xFFFF = not measured
    std::uint16_t CNRatio = 0;    // 0.1 dB, 0xFFFF = not measured
};

// A failed load; what() is the translated message (UTF-8).
class ChannelTableError : public std::runtime_error {
public:
    explicit ChannelTableError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

class ChannelTable {
public:
    static constexpr int kCapacity = 113;
    // The longest channel line a table file may hold (the shipped tables'
    // lines are about 30 characters); a longer one is refused unsplit.
    static constexpr int kMaxLineChars = 1024;

    // Reads a channel table file (Windows-1251 INI, private-profile rules).
    // The whole file is parsed first; the table is replaced only when every
    // channel line is good. A missing file gives an empty table, as its
    // values all take their defaults. A channel line that is too long, holds
    // fewer than five items or a number that is none, or a channel whose
    // vision carrier lies below 6.25 MHz or above 901.25 MHz less its width or
    // whose width lies outside 1.5 .. 20 MHz, refuses the file. Throws
    // ChannelTableError, whose message names the file.
    void LoadFile(const QString& fileName);
    // Parses a file without touching this table.
    static ChannelTable ParseFile(const QString& fileName);
    // Builds from the instrument's TV system. More than 113 channels are
    // refused and leave the table as it was. Throws ChannelTableError.
    void LoadTvSystem(const TTvSysInfo& sys);

    // The first channel whose band (carrier - 1.25 MHz, Bandwidth wide) holds f, else -1.
    int ChannelAtFreq(int freqIndex) const;
    // The first channel whose carrier is exactly f, else -1.
    int ChannelByFrequency(int freqIndex) const;
    // The channel's own name; empty for -1 or an index outside the table.
    QString ChannelShortName(int index) const;
    // The translated "Channel " prefix and the channel's own name; empty for an
    // index outside the table.
    QString ChannelDisplayName(int index) const;
    // The prefix shown before a channel's name (the current translation of "Channel" and a blank).
    static QString ChannelPrefix();
    // A name as a measurement file stores it, without the "Channel " prefix of
    // whichever language wrote it (the current one, English, or any language
    // file the program ships): "Канал 21" and "Channel 21" both give "21".
    static QString StripChannelPrefix(const QString& storedName);

    int FChanCount() const { return m_count; }
    const TFreqAndChann& Entry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    // Name of the TV system ("Name" of the file, or the instrument's system name).
    QString SystemName() const { return m_systemName; }
    // The display names of the valid entries, in table order.
    QStringList DisplayNames() const;
    // Grows by one whenever the table is replaced (lets painters cache layouts).
    quint64 Revision() const { return m_revision; }

    // Replaces the table with given entries (at most 113; ChanIndex is set).
    void SetEntries(const std::vector<TFreqAndChann>& entries, const QString& systemName);

private:
    static ChannelTable parseTableFile(const QString& fileName);
    static ChannelTable parseTable(const QString& fileName);
    std::array<TFreqAndChann, kCapacity> m_entries{};
    int m_count = 0;
    QString m_systemName;
    quint64 m_revision = 0;
};

// The one table of the program.
ChannelTable& FreqAndChannTable();

// The folder of the channel table files: TvSystems beside the program, or in
// ../share/tarvel/ for an installed program.
QString TvSystemsFolder();
// File of channel table n in a folder: "000.ini" ... "999.ini", "1234.ini".
QString TvSystemFileName(const QString& folder, int number);

// The channel tables present in a folder, found by their names NNN.ini (at
// least three digits), in ascending number, each with its "Name".
struct TvSystemTableInfo {
    int number;
    QString name;
};
std::vector<TvSystemTableInfo> ListTvSystemTables(const QString& folder);
