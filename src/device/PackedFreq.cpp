#include "device/PackedFreq.h"

#include <cmath>

int PackFrequency(float mhz)
{
    // The meter's range is 5 .. 900 MHz; a value no int can hold would make
    // the conversion undefined, so it packs as nothing.
    if (!std::isfinite(mhz) || std::fabs(mhz) > 1.0e6f)
        return 0;
    const int whole = static_cast<int>(std::trunc(mhz));
    const int eighths = static_cast<int>(std::trunc((mhz - static_cast<float>(whole)) * 8.0f));
    return whole + eighths * 1024;
}
