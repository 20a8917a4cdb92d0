#pragma once
// A small reader of zip archives for tests (an .xlsx file is one): the
// central directory, stored and deflated entries, their CRC checked. The
// inflater follows the deflate format (RFC 1951) bit by bit; it is slow and
// meant for the few kilobytes of a test's file.
#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace testsupport {

class Inflater {
public:
    explicit Inflater(const QByteArray& in) : m_in(in) {}

    // The whole stream; throws std::runtime_error on damaged data.
    QByteArray run()
    {
        int last = 0;
        do {
            last = bits(1);
            const int type = bits(2);
            if (type == 0)
                stored();
            else if (type == 1)
                fixed();
            else if (type == 2)
                dynamic();
            else
                throw std::runtime_error("bad block type");
        } while (!last);
        return m_out;
    }

private:
    struct Huffman {
        std::array<short, 16> count{};
        std::array<short, 320> symbol{};
    };

    int bits(int need)
    {
        uint64_t val = m_bitBuf;
        while (m_bitCount < need) {
            if (m_pos >= m_in.size())
                throw std::runtime_error("stream ends early");
            val |= uint64_t(uint8_t(m_in[m_pos++])) << m_bitCount;
            m_bitCount += 8;
        }
        m_bitBuf = val >> need;
        m_bitCount -= need;
        return int(val & ((uint64_t(1) << need) - 1));
    }

    void stored()
    {
        m_bitBuf = 0;
        m_bitCount = 0;
        if (m_pos + 4 > m_in.size())
            throw std::runtime_error("short stored block");
        const int len = uint8_t(m_in[m_pos]) | (uint8_t(m_in[m_pos + 1]) << 8);
        const int nlen = uint8_t(m_in[m_pos + 2]) | (uint8_t(m_in[m_pos + 3]) << 8);
        if (len != (~nlen & 0xFFFF))
            throw std::runtime_error("bad stored length");
        m_pos += 4;
        if (m_pos + len > m_in.size())
            throw std::runtime_error("short stored data");
        m_out += m_in.mid(m_pos, len);
        m_pos += len;
    }

    static void construct(Huffman& h, const short* lengths, int n)
    {
        h.count.fill(0);
        for (int s = 0; s < n; ++s)
            ++h.count[std::size_t(lengths[s])];
        std::array<short, 16> offs{};
        for (int len = 1; len < 15; ++len)
            offs[std::size_t(len + 1)] = short(offs[std::size_t(len)] + h.count[std::size_t(len)]);
        for (int s = 0; s < n; ++s) {
            if (lengths[s] != 0)
                h.symbol[std::size_t(offs[std::size_t(lengths[s])]++)] = short(s);
        }
    }

    int decode(const Huffman& h)
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= 15; ++len) {
            code |= bits(1);
            const int count = h.count[std::size_t(len)];
            if (code - count < first)
                return h.symbol[std::size_t(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw std::runtime_error("bad code");
    }

    void codes(const Huffman& lencode, const Huffman& distcode)
    {
        static const short lbase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const short dbase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                        257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int symbol = decode(lencode);
            if (symbol < 256) {
                m_out += char(symbol);
            } else if (symbol == 256) {
                return;
            } else {
                symbol -= 257;
                if (symbol >= 29)
                    throw std::runtime_error("bad length");
                const int len = lbase[symbol] + bits(lext[symbol]);
                symbol = decode(distcode);
                if (symbol >= 30)
                    throw std::runtime_error("bad distance");
                const int dist = dbase[symbol] + bits(dext[symbol]);
                if (dist > m_out.size())
                    throw std::runtime_error("distance too far");
                for (int i = 0; i < len; ++i)
                    m_out += m_out.at(m_out.size() - dist);
            }
        }
    }

    void fixed()
    {
        Huffman lencode, distcode;
        short lengths[288];
        int s = 0;
        for (; s < 144; ++s)
            lengths[s] = 8;
        for (; s < 256; ++s)
            lengths[s] = 9;
        for (; s < 280; ++s)
            lengths[s] = 7;
        for (; s < 288; ++s)
            lengths[s] = 8;
        construct(lencode, lengths, 288);
        for (s = 0; s < 30; ++s)
            lengths[s] = 5;
        construct(distcode, lengths, 30);
        codes(lencode, distcode);
    }

    void dynamic()
    {
        static const short order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int nlen = bits(5) + 257;
        const int ndist = bits(5) + 1;
        const int ncode = bits(4) + 4;
        if (nlen > 286 || ndist > 30)
            throw std::runtime_error("bad counts");
        short lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[order[i]] = short(bits(3));
        Huffman lencode, distcode;
        construct(lencode, lengths, 19);
        int index = 0;
        while (index < nlen + ndist) {
            int symbol = decode(lencode);
            if (symbol < 16) {
                lengths[index++] = short(symbol);
                continue;
            }
            short len = 0;
            if (symbol == 16) {
                if (index == 0)
                    throw std::runtime_error("repeat without length");
                len = lengths[index - 1];
                symbol = 3 + bits(2);
            } else if (symbol == 17) {
                symbol = 3 + bits(3);
            } else {
                symbol = 11 + bits(7);
            }
            if (index + symbol > nlen + ndist)
                throw std::runtime_error("too many lengths");
            while (symbol--)
                lengths[index++] = len;
        }
        construct(lencode, lengths, nlen);
        construct(distcode, lengths + nlen, ndist);
        codes(lencode, distcode);
    }

    const QByteArray& m_in;
    qsizetype m_pos = 0;
    uint64_t m_bitBuf = 0;
    int m_bitCount = 0;
    QByteArray m_out;
};

inline uint32_t Crc32(const QByteArray& data)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (const char b : data)
        c = table[(c ^ uint8_t(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Every entry of a zip archive by name; throws std::runtime_error on a
// damaged archive or an entry whose CRC does not match.
inline QMap<QString, QByteArray> ReadZip(const QByteArray& zip)
{
    const auto u16 = [&zip](qsizetype at) {
        if (at < 0 || at + 2 > zip.size())
            throw std::runtime_error("short archive");
        return uint32_t(uint8_t(zip[at]) | (uint8_t(zip[at + 1]) << 8));
    };
    const auto u32 = [&u16](qsizetype at) { return u16(at) | (u16(at + 2) << 16); };
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(end) != 0x06054b50u)
        --end;
    if (end < 0)
        throw std::runtime_error("no end of central directory");
    const uint32_t entries = u16(end + 10);
    qsizetype at = qsizetype(u32(end + 16));
    QMap<QString, QByteArray> out;
    for (uint32_t e = 0; e < entries; ++e) {
        if (u32(at) != 0x02014b50u)
            throw std::runtime_error("bad central header");
        const uint32_t method = u16(at + 10);
        const uint32_t crc = u32(at + 16);
        const uint32_t csize = u32(at + 20);
        const uint32_t usize = u32(at + 24);
        const uint32_t nameLen = u16(at + 28);
        const uint32_t extraLen = u16(at + 30);
        const uint32_t commentLen = u16(at + 32);
        const qsizetype local = qsizetype(u32(at + 42));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        if (u32(local) != 0x04034b50u)
            throw std::runtime_error("bad local header");
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray packed = zip.mid(data, csize);
        if (packed.size() != qsizetype(csize))
            throw std::runtime_error("short entry");
        QByteArray bytes;
        if (method == 0)
            bytes = packed;
        else if (method == 8)
            bytes = Inflater(packed).run();
        else
            throw std::runtime_error("unknown method");
        if (bytes.size() != qsizetype(usize) || Crc32(bytes) != crc)
            throw std::runtime_error("bad entry " + name.toStdString());
        out.insert(name, bytes);
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

} // namespace testsupport
