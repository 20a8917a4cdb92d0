#pragma once
// The service tables of an emulated meter: the three calibration tables
// (0x0B, one signed value in 0.1 dB per MHz from 5 to 900 MHz, asked for in
// blocks), the temperature reading (0x0C, a temperature that rises by one
// degree at every reading) and the stored temperature and dynamic test
// tables (0x0D, 0x0E). The values are made here by formulas of their own, so
// that a test can compare what the program read with what the meter holds.
#include "RqEmulator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace emu {

class TablesResponder {
public:
    static constexpr int kFirstMHz = 5;
    static constexpr int kLastMHz = 900;
    static constexpr int kCalibrationValues = kLastMHz - kFirstMHz + 1;   // 896

    explicit TablesResponder(RqEmulator& emulator);

    // The calibration table of attenuator step t (0, 1, 2), value i for MHz 5 + i.
    static std::vector<int8_t> calibrationTable(int t);
    // The rows of the test tables for their usual bounds: the temperature
    // table for -10 .. 50 degrees, the dynamic table for 95 .. 30 dB.
    static std::vector<int8_t> temperatureTable(int from = -10, int to = 50);
    static std::vector<int8_t> dynamicTable(int from = 95, int to = 30);
    // The level the temperature reading gives at a frequency and step.
    static int16_t levelAt(int mhz, int khz, int attIndex);

    // The temperature of the next reading; each reading raises it by one
    // degree (up to 120).
    void setTemperature(int degrees);
    int temperature() const;

    struct Asked {
        int calibrationBlocks = 0;
        int temperatureReadings = 0;
        int lastAttIndex = -1;
        int lastMHz = -1;
        int lastKHz = -1;
        int temperatureTables = 0;
        int dynamicTables = 0;
    };
    Asked asked() const;

private:
    struct State {
        mutable std::mutex mutex;
        int temperature = 21;
        Asked asked;
    };
    std::shared_ptr<State> m_state;
};

} // namespace emu
