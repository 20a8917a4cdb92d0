#pragma once
// The models of the RQ series as the program tells them apart: one row per
// device type code (header byte 1 of the base module answer) with every
// limit and capability that depends on the model. Code that needs to know
// what a model can do asks this table instead of testing type codes.
#include "device/DeviceFrame.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

enum class TDeviceSeries : uint8_t {
    RQ31,   // base module plus a channel module (DW-311, DW-317, DW-318)
    RQ32,   // one-piece instrument with its own identity block
};

class GlobalText;

struct TDeviceTypeInfo {
    uint8_t type;
    // Model name shown in the main window (English, passed through the
    // language look-up).
    const char* model;
    // The program-wide text the model is shown with instead, where it has
    // one (nullptr: the model name's translation).
    const GlobalText* modelText;
    TDeviceSeries series;
    // Channel plan slots of the instrument.
    int maxPlanCount;
    // Channel Data Logger pages.
    int loggerPages;
    // The instrument holds its own TV system (read with request 30); without
    // it the program uses the TvSystems table the device state names.
    bool tvSystem;
    // The channel plans carry additional tuning data (request 32).
    bool extraPlans;
    // A channel plan write sends the additional plan too.
    bool extraPlanWrite;
    // Digital measurements are offered.
    bool digitalMeasure;
    // Channel Data Logger pages carry digital values (request 36).
    bool digitalPageValues;
    // Spectrum Data Logger pages are offered.
    bool spectrumPages;
    // Command that reads the I/Q samples; 0 when the model has none.
    uint8_t sampleCommand;
    // Pause factor of the channel plan write job.
    double planWriteDelay;
};

// The model as the main window shows it, translated.
QString DeviceModelText(const TDeviceTypeInfo& info);
// The row of a device type; nullptr for a code that is no known model.
const TDeviceTypeInfo* FindDeviceType(uint8_t type);
// Every row, in type order.
const TDeviceTypeInfo* DeviceTypeTable(std::size_t& count);

// True for the one-piece instruments (the identity block of 23 bytes).
bool IsSeries32Type(uint8_t type);
// Channel Data Logger pages of a type: the model's count, 112 for an
// unknown code.
int LoggerPageCountOf(uint8_t type);
// Requests the main window queues after identifying the type (besides the
// plans, the device state and the channel levels every model gets).
std::vector<int> ExtraIdentificationRequests(uint8_t type);
