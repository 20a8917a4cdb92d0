#pragma once
// The main window's scan cycle without a window: which request follows which
// in each scan mode, the request queue handed to the device thread, the level
// window after an attenuator change, and the conversions of what the
// instrument sends into the displays' records. Every index that comes from
// the instrument is checked here before it is used.
#include "device/DeviceIdentity.h"
#include "device/RQDeviceInterface.h"
#include "displays/ChannelTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace ScanLogic {

// Scan modes of the options: channels and spectrum, only channels, only a
// spectrum.
enum ScanMode { ChannelsAndSpectrum = 0, OnlyChannels = 1, OnlySpectrum = 2 };

// The standing request a scan starts with: a single scan starts with the
// spectrum unless only channels are scanned; a continuous one with the
// channel levels unless only a spectrum is scanned.
int FirstStandingRequest(int scanMode, bool continuous);
// The standing request after a step has ended. Continuous: mode 0 cycles
// channel levels, marker levels, spectrum; mode 1 channel levels and marker
// levels; mode 2 spectrum and marker levels. Single: mode 0 follows the
// spectrum with the channel levels, everything else ends in idle.
int NextStandingRequest(int scanMode, int standing, bool continuous);
// The standing request once the marker levels have been handed out.
int StandingAfterMarkerLevels(int scanMode);

// The request queue of the owner: when the block is idle the first queued
// code is handed out with the item settings of its kind, else the standing
// request. When the queue is (now) empty the standing request is in force.
// Returns true when the queue is empty after the call.
struct DeviceCounts {
    int maxPlanCount = 16;
    int loggerPageCount = 112;
};
bool HandOutRequest(TDeviceRequestBlock& block, std::vector<int>& queue, int standing, const DeviceCounts& counts,
                    int& itemCount);

// The requests identification queues: plan points, the model's extra ones,
// device state, channel levels; of these only the ones the device thread
// performs.
std::vector<int> IdentificationQueue(uint8_t deviceType);

// The level window brought back into the level scale after an attenuator
// change: a remainder of 1..50 (0.1 dB) below a whole 10 dB is cut off, then
// min lies in 0..1100 and max in 100..1200.
struct LevelWindow {
    int min;
    int max;
};
LevelWindow LevelWindowForAttenuation(int min, int max);

// A raw level (0.1 dBuV) in the unit in use: raw, raw - 600, raw - 1088.
int InUnit(int raw, int levelUnit);

// The channel-level answer written into the columns: levels in the unit,
// ratios from the raw levels, 0xFFFF where not measured. Only the columns
// that exist take a record (count is bounded by columnCount). The flagged
// column keeps its values when both its ratios are not measured. Returns the
// "levels missing" flag: the noise state of the last channel handled.
bool ApplyChannelLevels(TFreqAndChann* columns, int columnCount, int flagColumn, const uint8_t* records, int count,
                        int levelUnit, bool missingBefore);
// One channel-scan result; false (nothing written) for a channel outside
// the columns. Bit 15 of the carrier level is masked off.
bool ApplyChannelScanItem(TFreqAndChann* columns, int columnCount, int channel, const TChannelLevels& levels,
                          int levelUnit);

// A spectrum block written into the 7161 levels of 40 .. 7200: level i -
// 10 x atten in the unit, only the indexes the array holds. Returns the
// FreqIndex range written (from > to when nothing was).
struct Range {
    int from;
    int to;
};
Range ApplySpectrumChunk(std::array<std::int32_t, 7161>& spectrum, int start, const uint8_t* data, int count,
                         int atten, int levelUnit);

// The eight levels of a marker's MHz, from the answer bytes.
std::array<std::uint16_t, 8> MarkerLevels(const uint8_t* data);

// The serial-number label: "Serial number:" and the base module's serial,
// followed for the two-piece instruments by "/" and the channel module's.
QString SerialLabelText(uint8_t deviceType, const TModuleInfo& module, const TBaseInfo31& base31,
                        const TBaseInfo32& base32);

} // namespace ScanLogic
