#pragma once
// Every sleep, time-out and pause of the device link in one value. The
// defaults are the figures the instrument is built for; tests shrink them so
// a run over a pseudo-terminal takes milliseconds.
#include <algorithm>
#include <cmath>
#include <initializer_list>

struct Timing {
    // Paced commands wait this long after the last good answer that sets
    // the pacing time.
    int pacingMs = 50;
    // Pause after every failed command.
    int failurePauseMs = 500;
    // Further pause when a failure means a loss of contact.
    int lossPauseMs = 1000;

    // Serial port time-outs of the device thread.
    int readIntervalMs = 1000;
    int readMultiplierMs = 200;
    int readConstantMs = 1500;
    int writeMultiplierMs = 250;
    int writeConstantMs = 1000;

    // The loop: idle sleep, the wait after a port that cannot be opened and
    // after a port change.
    int idleSleepMs = 100;
    int portRetryMs = 1000;
    // Pause after an unexpected failure of a pass, so that a fault that
    // repeats does not turn the loop into a busy one.
    int exceptionBackoffMs = 1000;
    // After a loss of contact the meter is asked for its identification
    // again no sooner than this after the last time it was asked.
    int identifyRetryMs = 1000;
    // The channel-level answer: pause after its header and after a good
    // answer.
    int channelHeaderPauseMs = 150;
    int channelDonePauseMs = 50;
    // Pause at the end of a calibration table, before its progress clears.
    int tableEndPauseMs = 20;
    // The console: read time-outs while a reply is drained (the interval and
    // the total limit of one byte) and the longest drain.
    int consoleIntervalMs = 100;
    int consoleConstantMs = 150;
    int consoleDrainMs = 10000;
    // A plan deletion on the one-piece meters may take longer: a header
    // that came short within this time is read once more.
    int slowDeleteMs = 3000;
    // The write of a Data Logger page: the pause between its page data and
    // the read of their answer, in ms per 1000 bytes of the frame (1 ms a
    // byte).
    int pageDataPauseMsPer1000Bytes = 1000;

    // Every figure multiplied by factor, rounded up, at least 1 ms where the
    // original is not 0.
    Timing scaled(double factor) const
    {
        Timing t = *this;
        for (int* v : {&t.pacingMs, &t.failurePauseMs, &t.lossPauseMs, &t.readIntervalMs,
                       &t.readMultiplierMs, &t.readConstantMs, &t.writeMultiplierMs,
                       &t.writeConstantMs, &t.idleSleepMs, &t.portRetryMs,
                       &t.exceptionBackoffMs, &t.identifyRetryMs, &t.channelHeaderPauseMs, &t.channelDonePauseMs,
                       &t.tableEndPauseMs, &t.consoleIntervalMs, &t.consoleConstantMs, &t.consoleDrainMs,
                       &t.slowDeleteMs, &t.pageDataPauseMsPer1000Bytes}) {
            if (*v > 0)
                *v = std::max(1, int(std::ceil(*v * factor)));
        }
        return t;
    }
};
