/*
 * Takes numbers and zero-terminated names out of a byte buffer, moving Pos forward as it goes. The
 * reads test the remaining length with Check before they touch the buffer, and ReadPlanPoint
 * combines a fixed part with ReadName. The buffer is held by reference and must outlive the
 * cursor.
 */
#include "device/ByteCursor.h"

#include <algorithm>

ByteCursor::ByteCursor(const std::vector<std::uint8_t>& buffer, std::int32_t declaredCount)
    : DeclaredCount(declaredCount)
    , Buffer(buffer)
{
}

int ByteCursor::Check(std::size_t n) const
{
    const std::size_t size = Buffer.size();
    const auto pos = static_cast<std::size_t>(Pos);
    // The order matters: pos < size comes before the unsigned subtraction, which would otherwise
    // wrap. At the end of the data even n = 0 fails.
    return (Pos >= 0 && pos < size && size - pos >= n) ? 0 : -1;
}

int ByteCursor::ReadByte(std::uint8_t& out)
{
    out = 0;
    if (Check(1) != 0)
        return -1;
    out = Buffer[static_cast<std::size_t>(Pos)];
    ++Pos;
    return 0;
}

int ByteCursor::ReadName(WireName& dest)
{
    for (std::size_t i = 0; i < kWireNameSize; ++i) {
        if (Check(1) != 0)
            break;
        const std::uint8_t b = Buffer[static_cast<std::size_t>(Pos)];
        dest[i] = b;
        ++Pos;
        if (b == 0)
            return 0;
    }
    dest[kWireNameSize - 1] = 0;
    return -1;
}

int ByteCursor::ReadPlanPoint(TNotebookFreqPlan010Point& out)
{
    out = TNotebookFreqPlan010Point{};
    if (Check(kPointFixedSize) != 0)
        return -1;
    // Low byte first: 0xD6, 0x01 gives 470.
    const std::size_t p = static_cast<std::size_t>(Pos);
    out.Freq = static_cast<std::uint16_t>(Buffer[p] | (Buffer[p + 1] << 8));
    out.NoiseShift = Buffer[p + 2];
    out.Band = Buffer[p + 3];
    Pos += static_cast<std::int32_t>(kPointFixedSize);
    WireName name{};
    const int result = ReadName(name);
    // The record's name field holds 10 characters and the zero byte; a
    // longer wire name is cut there.
    const auto n = std::min(TNotebookFreqPlan010Point::kNameMaxChars,
                            static_cast<std::size_t>(std::find(name.begin(), name.end(), 0) - name.begin()));
    // The name is stored even when its read failed; the zero byte after it comes from the clearing
    // at the top.
    std::copy_n(name.begin(), n, out.Name.begin());
    if (result == 0)
        ++ItemsRead;
    return result;
}
