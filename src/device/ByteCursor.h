#pragma once
// A bounds-tested reader over the payload of one instrument answer, made for
// that answer and dropped after it. The channel plan answers carry their
// points as a stream of variable-length fields (zero-terminated names between
// fixed-width numbers); the cursor takes them apart without ever reading
// outside the buffer. It reports failure only through its -1 results.
#include "device/FreqPlanRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteCursor {
public:
    // Longest name on the wire: 16 characters and the zero byte.
    static constexpr std::size_t kWireNameSize = 17;
    using WireName = std::array<std::uint8_t, kWireNameSize>;
    // Fixed part of a wire point: frequency (2), noise offset, bandwidth.
    static constexpr std::size_t kPointFixedSize = 4;

    // The cursor reads buffer, which it neither owns nor changes; the
    // declared count is the item count the answer announces (for
    // information: reading never stops on it).
    ByteCursor(const std::vector<std::uint8_t>& buffer, std::int32_t declaredCount);

    // 0 when at least n bytes are left after the position, else -1. An
    // empty buffer fails every check.
    int Check(std::size_t n) const;
    // One byte; out is 0 and the position stays on failure (-1).
    int ReadByte(std::uint8_t& out);
    // A zero-terminated name of at most 16 characters into dest, which the
    // caller zero-fills: 0 when the zero byte was copied; -1 when the data
    // ended first or 17 non-zero bytes came, with dest[16] set to zero. The
    // position moves past every byte copied.
    int ReadName(WireName& dest);
    // One wire point: frequency (little-endian), noise offset, bandwidth,
    // then the name. The record is zero-filled first; the name is read into
    // a 17-byte temporary and stored as at most 10 characters and a zero
    // byte, so it never reaches the tuning bytes. Fewer than 4 bytes left:
    // -1 with the position unchanged. Otherwise the result of the name
    // read; a point whose name was read counts in ItemsRead.
    int ReadPlanPoint(TNotebookFreqPlan010Point& out);

    std::size_t Size() const { return Buffer.size(); }

    std::int32_t DeclaredCount = 0;
    std::int32_t ItemsRead = 0;
    std::int32_t Pos = 0;
    const std::vector<std::uint8_t>& Buffer;
};
