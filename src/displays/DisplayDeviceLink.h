#pragma once
// What the displays use of the device thread. The displays sit above the
// device library but do not own the thread object; the shell fills these
// closures from its device thread when it builds a display (tests give their
// own). A display refuses to be built without the closures it needs.
#include "device/TvSystemRecord.h"

#include <functional>

struct DisplayDeviceLink {
    // Attenuation in dB of the spectrum data last received (0, 20 or 40).
    std::function<int()> dataAtten;
    // FreqIndex just after the spectrum block last read.
    std::function<int()> scanNext;
    // The device thread's scan range in MHz; throws when the range is refused.
    std::function<void(float lower, float upper)> setScanRange;
    // A copy of the device thread's TV system (read after a completed read).
    std::function<TTvSysInfo()> tvSystem;

    bool hasSpectrumLink() const { return dataAtten && scanNext && setScanRange; }
};
