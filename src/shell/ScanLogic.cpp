/*
 * Decides the order of requests in a scan and turns the instrument's answers into display records,
 * holding no state of its own. A scan starts from FirstStandingRequest and moves on through
 * NextStandingRequest, while HandOutRequest lets queued codes go ahead of that standing request.
 * The Apply functions decode little-endian 16-bit levels, bring them into the unit in use and
 * bound each index before writing. The caller owns the queue, the request block and the arrays.
 */
#include "shell/ScanLogic.h"

#include "device/DeviceTypes.h"
#include "platform/Language.h"
#include "platform/ProgramState.h"

#include <algorithm>

namespace ScanLogic {

int FirstStandingRequest(int scanMode, bool continuous)
{
    if (continuous)
        return scanMode == OnlySpectrum ? drSpectrum : drChannelLevels;
    return scanMode == OnlyChannels ? drChannelLevels : drSpectrum;
}

int NextStandingRequest(int scanMode, int standing, bool continuous)
{
    if (!continuous) {
        if (scanMode == ChannelsAndSpectrum && standing == drSpectrum)
            return drChannelLevels;
        return drIdle;
    }
    switch (scanMode) {
    case ChannelsAndSpectrum:
        if (standing == drChannelLevels)
            return drMarkerLevels;
        if (standing == drMarkerLevels)
            return drSpectrum;
        // Also catches a standing request outside the cycle, such as drIdle, so a continuous scan
        // always enters the cycle at the channel levels.
        return drChannelLevels;
    case OnlyChannels:
        return standing == drChannelLevels ? drMarkerLevels : drChannelLevels;
    case OnlySpectrum:
        return standing == drSpectrum ? drMarkerLevels : drSpectrum;
    default:
        return drIdle;
    }
}

int StandingAfterMarkerLevels(int scanMode)
{
    // For the three scan modes this is the same successor NextStandingRequest gives to
    // drMarkerLevels in a continuous scan.
    return scanMode == OnlyChannels ? drChannelLevels : drSpectrum;
}

bool HandOutRequest(TDeviceRequestBlock& block, std::vector<int>& queue, int standing, const DeviceCounts& counts,
                    int& itemCount)
{
    // A block that still holds a code is left untouched while the queue has entries, so queued
    // codes go out one at a time and in order.
    if (block.Code == drIdle) {
        if (!queue.empty()) {
            const int code = queue.front();
            queue.erase(queue.begin());
            block.Code = code;
            switch (code) {
            case drPlanHeaders:
            case drPlanPoints:
            case drExtraPlans:
                block.Item = 1;
                itemCount = counts.maxPlanCount;
                break;
            case drChanLoggerHeaders:
                block.Item = 1;
                itemCount = counts.loggerPageCount;
                break;
            // itemCount is not set for this code and keeps the caller's value.
            case drChanLoggerPage:
                block.Item = 1;
                break;
            case drSpecLoggerHeaders:
            case drSpecLoggerPage:
                block.Item = 1;
                itemCount = 110;
                break;
            default:
                break;
            }
        } else {
            block.Code = standing;
        }
    }
    if (!queue.empty())
        return false;
    // The last queued code gives way to the standing request.
    block.Code = standing;
    return true;
}

std::vector<int> IdentificationQueue(uint8_t deviceType)
{
    // The order matters: the queue is worked off from the front, and the filter below keeps the
    // order of what remains.
    std::vector<int> queue{drPlanPoints};
    for (int code : ExtraIdentificationRequests(deviceType))
        queue.push_back(code);
    queue.push_back(drDeviceState);
    queue.push_back(drChannelLevels);
    // A request the device thread does not perform is not queued: it would
    // only show the user that it is not supported.
    std::erase_if(queue, [](int code) { return !TRQDeviceInterface::Performs(code); });
    return queue;
}

LevelWindow LevelWindowForAttenuation(int min, int max)
{
    // 730 and 750 become 700, while 751 stays. A negative value has a negative remainder, so it
    // passes unchanged and is raised by the limits below.
    const auto cut = [](int v) {
        const int r = v % 100;
        return (r >= 1 && r <= 50) ? v - r : v;
    };
    min = cut(min);
    max = cut(max);
    min = std::min(std::max(min, ::LevelScaleMin), ::LevelScaleMax - 100);
    max = std::max(std::min(max, ::LevelScaleMax), ::LevelScaleMin + 100);
    return {min, max};
}

int InUnit(int raw, int levelUnit)
{
    switch (levelUnit) {
    case 1: return raw - 600;
    case 2: return raw - 1088;
    default: return raw;
    }
}

namespace {

constexpr uint16_t kNotMeasured = TChannelLevels::kNotMeasured;

// The ratio of a carrier over another level: 0 when it is not above it.
uint16_t ratio(int carrier, uint16_t other)
{
    // Works in int and stops at 0, since a negative difference would wrap to a large ratio in 16
    // unsigned bits: 655 over 520 gives 135, 500 over 520 gives 0.
    return carrier > int(other) ? uint16_t(carrier - other) : uint16_t(0);
}

int16_t clampedLevel(int value)
{
    // Limits before the cast, so a level outside 16 bits ends at the nearest bound and does not
    // change sign.
    return int16_t(std::clamp(value, -32768, 32767));
}

} // namespace

bool ApplyChannelLevels(TFreqAndChann* columns, int columnCount, int flagColumn, const uint8_t* records, int count,
                        int levelUnit, bool missingBefore)
{
    // Returned as it came when there is no record, or when the flagged column is the only one and
    // is skipped.
    bool missing = missingBefore;
    const int n = std::min(count, columnCount);
    for (int i = 0; i < n; ++i) {
        const TChannelLevels l = TChannelLevels::FromBytes(records + TChannelLevels::kSize * std::size_t(i));
        TFreqAndChann& c = columns[i];
        c.ScanIndex = uint8_t(i);
        // The skip comes after ScanIndex is set, so even a column that keeps its old level and
        // ratios shows its place in the scan.
        if (i == flagColumn && l.AudioLevel == kNotMeasured && l.NoiseLevel == kNotMeasured)
            continue;
        // The carrier as a signed value, as the ratios compare it.
        const int carrier = int16_t(l.Level);
        c.Level = clampedLevel(InUnit(l.Level, levelUnit));
        if (l.AudioLevel == kNotMeasured) {
            missing = true;
            c.VARatio = kNotMeasured;
        } else {
            c.VARatio = ratio(carrier, l.AudioLevel);
            missing = false;
        }
        if (l.NoiseLevel == kNotMeasured) {
            missing = true;
            c.CNRatio = kNotMeasured;
        } else {
            // The ratios use the raw carrier, not c.Level, because the audio and noise levels have
            // not been converted to the unit in use.
            c.CNRatio = ratio(carrier, l.NoiseLevel);
            missing = false;
        }
    }
    return missing;
}

bool ApplyChannelScanItem(TFreqAndChann* columns, int columnCount, int channel, const TChannelLevels& levels,
                          int levelUnit)
{
    if (channel < 0 || channel >= columnCount)
        return false;
    TFreqAndChann& c = columns[channel];
    c.ScanIndex = uint8_t(channel);
    // 0x828F becomes 0x028F, which is 655; in unit 1 the column then shows 55.
    const int carrier = levels.Level & 0x7FFF;
    c.Level = clampedLevel(InUnit(carrier, levelUnit));
    c.VARatio = levels.AudioLevel == kNotMeasured ? kNotMeasured : ratio(carrier, levels.AudioLevel);
    c.CNRatio = levels.NoiseLevel == kNotMeasured ? kNotMeasured : ratio(carrier, levels.NoiseLevel);
    return true;
}

Range ApplySpectrumChunk(std::array<std::int32_t, 7161>& spectrum, int start, const uint8_t* data, int count,
                         int atten, int levelUnit)
{
    constexpr int kFirst = 40;
    const int last = kFirst + int(spectrum.size()) - 1;
    // Cuts the block to the indexes the array covers: start 30 with count 20 leaves 40 to 49. An
    // empty or wholly outside block gives from > to, and the loop does not run.
    Range r{std::max(start, kFirst), std::min(start + count - 1, last)};
    for (int k = r.from; k <= r.to; ++k) {
        // Counted from the block's own start, so samples cut off at the front are skipped: with
        // start 30, index 40 reads sample 10.
        const int i = k - start;
        const int raw = data[2 * i] | (data[2 * i + 1] << 8);
        // The attenuation is in whole dB, hence the factor 10: raw 700 with 20 dB gives 500, which
        // is -100 in unit 1.
        spectrum[std::size_t(k - kFirst)] = InUnit(raw - 10 * atten, levelUnit);
    }
    return r;
}

// Reads 16 bytes, which data must hold, low byte first. The levels stay raw; neither attenuation
// nor unit is applied.
std::array<std::uint16_t, 8> MarkerLevels(const uint8_t* data)
{
    std::array<std::uint16_t, 8> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    return out;
}

QString SerialLabelText(uint8_t deviceType, const TModuleInfo& module, const TBaseInfo31& base31,
                        const TBaseInfo32& base32)
{
    const QString channelSerial = HexDigits(module.bytes.data() + TModuleInfo::kSerial, 3);
    // The series 32 types show one number: the base's own when valid, else the channel module's.
    // The others join both with a slash.
    QString base;
    if (IsSeries32Type(deviceType))
        base = base32.SerialValid() ? base32.SerialText() : channelSerial;
    else
        base = HexDigits(base31.bytes.data() + TBaseInfo31::kSerial, 3);
    QString text = TranslateText("Serial number:") + QLatin1Char(' ') + base;
    if (!IsSeries32Type(deviceType))
        text += QLatin1Char('/') + channelSerial;
    return text;
}

} // namespace ScanLogic
