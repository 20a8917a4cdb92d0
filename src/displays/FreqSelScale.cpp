/*
 * Maps linearly between FreqIndex 40 .. 7200 (5 .. 900 MHz) and pixels, and picks labels and
 * ticks. At client width 936 the span is 895, one pixel per megahertz.
 */
#include "displays/FreqSelScale.h"

#include "displays/ChanlsLayout.h"

#include "platform/TextFormat.h"

#include <algorithm>
#include <cstdint>

namespace FreqSel {

namespace {

// The divisor of the mappings: scale width - 1, at least 1.
int span(int clientWidth)
{
    return std::max(1, ScaleWidth(clientWidth) - 1);
}

// Rounds towards minus infinity, where plain division cuts towards zero: -7 / 2 gives -4, not -3.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

int MhzToX(int mhz, int clientWidth)
{
    return kMarginLeft + TextFormat::MulDiv(span(clientWidth), mhz - 5, 895);
}

int PointerLeft(int freqIndex, bool leftPointer, int clientWidth)
{
    const std::int64_t num = static_cast<std::int64_t>(span(clientWidth)) * (freqIndex - 40);
    // Negating twice turns the floor into a ceiling. At span 895, FreqIndex 44 lies at 0.5 pixels:
    // the left pointer gets 12, the right one 13.
    const std::int64_t q = leftPointer ? floorDiv(num, 7160) : -floorDiv(-num, 7160);
    return static_cast<int>(q) + kMarginLeft - kHotX;
}

int XToFreqIndex(int x, int clientWidth)
{
    return TextFormat::MulDiv(7160, x - kMarginLeft, span(clientWidth)) + 40;
}

int LabelStep(int scaleWidth, int textWidth000)
{
    // The same steps as the channel diagram's frequency scale.
    if (scaleWidth <= 0)
        return 0;
    return ChanlsMajorStep(scaleWidth, textWidth000);
}

int TickKind(int mhz, int labelStep)
{
    // Tested first, so 200 with step 50 is a label tick, not a hundreds tick; step 0 skips the
    // modulo.
    if (labelStep > 0 && mhz % labelStep == 0)
        return 3;
    if (mhz % 100 == 0)
        return 2;
    if (mhz % 10 == 0)
        return 1;
    return 0;
}

} // namespace FreqSel
