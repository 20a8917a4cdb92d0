#pragma once
// The device link's timing shrunk for tests against the emulator: pauses of
// a few milliseconds, and an answer allowed readConstantMs to arrive (a
// loaded machine must not lose one; a silent instrument costs that much).
// Its pause is the one every emulator checks unless told another.
#include "RqEmulator.h"
#include "device/Timing.h"

namespace emu {

inline Timing FastTiming(int readConstantMs)
{
    Timing t;
    t.pacingMs = RqEmulator::kTestPacingMs;
    t.failurePauseMs = 1;
    t.lossPauseMs = 1;
    t.readIntervalMs = 100;
    t.readMultiplierMs = 1;
    t.readConstantMs = readConstantMs;
    t.writeMultiplierMs = 1;
    t.writeConstantMs = 200;
    t.idleSleepMs = 2;
    t.portRetryMs = 5;
    t.exceptionBackoffMs = 5;
    t.channelHeaderPauseMs = 1;
    t.channelDonePauseMs = 1;
    t.tableEndPauseMs = 1;
    t.consoleIntervalMs = 20;
    t.consoleConstantMs = 60;
    t.consoleDrainMs = 3000;
    t.pageDataPauseMsPer1000Bytes = 10;
    return t;
}

} // namespace emu
