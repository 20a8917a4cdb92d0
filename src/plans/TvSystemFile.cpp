/*
 * Reads and writes TV system files: a magic, then blocks of a header and its channel records.
 * ReadFile and ReadBytes only supply a device; ReadStream parses and checks it into a local
 * record, so a failure hands out no partial data. LoadTvsFile turns the result into message text
 * and touches its target only on success. SaveTvsFile goes the other way: it checks the count,
 * sorts the record, writes the magic, lets WriteTvsBody add the block and commits last.
 */
#include "plans/TvSystemFile.h"

#include "platform/Language.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>

namespace TvSystemFile {

namespace {

constexpr std::size_t kMaxChannels = TTvSysInfo::kMaxChannels;

// The limit stands in the text as a literal, so it must change together with kMaxChannels.
QString tooManyChannels(std::size_t n)
{
    return TranslateText("A TV system holds at most 112 channels:") + QStringLiteral(" %1").arg(n);
}

QString readError()
{
    return TranslateText("Stream read error");
}

// The writer writes one block; a file of more headers than this (blocks of no
// channels follow one another) is no TV system file.
constexpr int kMaxBlocks = 256;

// A channel outside the limits, as the reason names it: its name, carrier
// and width in MHz.
QString badChannel(const TSysChannel& c)
{
    // Freq and Band count eighths of a megahertz: Freq 392 and Band 64 print as 49.000 / 8.000.
    return TranslateText("A channel lies outside 5..900 MHz or is not 1.5..20 MHz wide:")
           + QStringLiteral(" \"%1\" %2 / %3")
                 .arg(c.nameText())
                 .arg(c.Freq / 8.0, 0, 'f', 3)
                 .arg(c.Band / 8.0, 0, 'f', 3);
}

// Reads exactly n bytes; false when the stream ends first.
bool readExactly(QIODevice& s, std::uint8_t* out, qint64 n)
{
    qint64 got = 0;
    // A device may hand over fewer bytes than asked, so the loop asks for the rest; end of data
    // (0) and an error (-1) both count as cut short.
    while (got < n) {
        const qint64 r = s.read(reinterpret_cast<char*>(out) + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

} // namespace

ReadResult ReadStream(QIODevice& s)
{
    ReadResult r;
    const auto damaged = [&](const QString& why) {
        r.status = ReadStatus::Damaged;
        r.reason = why;
        r.system = TTvSysInfo{};
        return r;
    };
    std::array<std::uint8_t, 9> magic{};
    if (!readExactly(s, magic.data(), 9)
        || !std::equal(magic.begin(), magic.end(), reinterpret_cast<const std::uint8_t*>(kMagic.constData())))
        return damaged(kBadFormat);
    TTvSysInfo sys;
    std::array<std::uint8_t, TTvSysInfo::kHeaderSize> header{};
    std::array<std::uint8_t, TSysChannel::kSize> record{};
    // A file that ends right after the magic skips the loop and gives Ok with a default record.
    for (int blocks = 0; !s.atEnd(); ++blocks) {
        // 256 headers pass; data left after them is refused as the 257th round begins.
        if (blocks == kMaxBlocks)
            return damaged(kBadFormat);
        if (!readExactly(s, header.data(), TTvSysInfo::kHeaderSize))
            return damaged(readError());
        // Each header overwrites the one before while Channels keeps growing: after several blocks
        // ChanCount is the last block's count, Channels.size() the total.
        sys.readHeader(header.data());
        const std::size_t count = sys.ChanCount;
        // Checked before the records are read: 100 channels held and 20 announced make 120,
        // refused at once.
        if (sys.Channels.size() + count > kMaxChannels)
            return damaged(tooManyChannels(sys.Channels.size() + count));
        for (std::size_t i = 0; i < count; ++i) {
            if (!readExactly(s, record.data(), TSysChannel::kSize))
                return damaged(readError());
            const TSysChannel c = TSysChannel::readFrom(record.data());
            if (!SysChannelLimits::Holds(c.Freq, c.Band))
                return damaged(badChannel(c));
            sys.Channels.push_back(c);
        }
    }
    r.system = std::move(sys);
    return r;
}

ReadResult ReadBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    // setData has no effect on an open buffer, so it comes before open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadStream(buffer);
}

ReadResult ReadFile(const QString& fileName)
{
    QFile f(fileName);
    if (QFileInfo(fileName).isDir() || !f.open(QIODevice::ReadOnly)) {
        ReadResult r;
        r.status = ReadStatus::CannotOpen;
        r.reason = TranslateText("Cannot open file") + QStringLiteral(" \"%1\". ").arg(QDir::toNativeSeparators(fileName))
                   + f.errorString();
        return r;
    }
    return ReadStream(f);
}

QString SaveFailureText(const QString& fileName, const QString& reason)
{
    return TranslateText("It was not possible to save the file:") + u'\n' + QDir::toNativeSeparators(fileName)
           + QStringLiteral("\n\n") + TranslateText("Reason:") + u'\n' + reason;
}

QString OpenFailureText(const QString& fileName, const QString& reason)
{
    return TranslateText("It was not possible to open the file:") + u'\n' + QDir::toNativeSeparators(fileName)
           + QStringLiteral("\n\n") + TranslateText("Reason:") + u'\n' + reason;
}

} // namespace TvSystemFile

bool WriteTvsBody(TTvSysInfo& record, QIODevice& stream, QString* error)
{
    if (record.Channels.size() > TTvSysInfo::kMaxChannels) {
        if (error)
            *error = TvSystemFile::tooManyChannels(record.Channels.size());
        return false;
    }
    record.ChanCount = static_cast<std::uint8_t>(record.Channels.size());
    // Three channels give 64 + 3 * 8 = 88 bytes, sent in one write so that a single comparison
    // finds a short one.
    QByteArray body(static_cast<qsizetype>(TTvSysInfo::kHeaderSize + TSysChannel::kSize * record.Channels.size()),
                    '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(body.data());
    record.writeHeader(out);
    out += TTvSysInfo::kHeaderSize;
    for (const TSysChannel& c : record.Channels) {
        c.writeTo(out);
        out += TSysChannel::kSize;
    }
    if (stream.write(body) != body.size()) {
        if (error)
            *error = stream.errorString();
        return false;
    }
    return true;
}

bool SaveTvsFile(const QString& fileName, TTvSysInfo& record, QString* error)
{
    using namespace TvSystemFile;
    QString why;
    // Checked before the file is opened and the channels are sorted, so a refused record keeps its
    // order.
    if (record.Channels.size() > TTvSysInfo::kMaxChannels) {
        if (error)
            *error = SaveFailureText(fileName, tooManyChannels(record.Channels.size()));
        return false;
    }
    QSaveFile f(fileName);
    // Unbuffered, so that a write cut short shows in its count.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = SaveFailureText(fileName, f.errorString());
        return false;
    }
    std::stable_sort(record.Channels.begin(), record.Channels.end(), CompareSysChannels);
    // The chain stops at the first failure, so commit, which replaces the old file, runs only
    // after magic and body went out whole.
    if (f.write(kMagic) != kMagic.size() || !WriteTvsBody(record, f, &why) || !f.commit()) {
        // A failed magic or commit leaves this empty; the device's text is fetched before
        // cancelWriting can change it.
        if (why.isEmpty())
            why = f.errorString();
        f.cancelWriting();
        if (error)
            *error = SaveFailureText(fileName, why);
        return false;
    }
    return true;
}

bool LoadTvsFile(const QString& fileName, TTvSysInfo& target, QString* error, TvSystemFile::ReadStatus* status)
{
    using namespace TvSystemFile;
    ReadResult r = ReadFile(fileName);
    if (status)
        *status = r.status;
    // This reason already names the file and goes out as it is; the Damaged one below is bare and
    // needs the full message text.
    if (r.status == ReadStatus::CannotOpen) {
        if (error)
            *error = r.reason;
        return false;
    }
    if (r.status == ReadStatus::Damaged) {
        if (error)
            *error = OpenFailureText(fileName, r.reason);
        return false;
    }
    target = std::move(r.system);
    return true;
}
