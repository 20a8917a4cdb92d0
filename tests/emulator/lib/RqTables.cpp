/*
 * Answers four service requests of an emulated meter with values made by formula, which a test can
 * call for itself to get the expected bytes. The constructor registers the handlers; they check
 * the parameter length, count the request in the shared state and build the payload from a table
 * or a level. One mutex guards that state between handlers and accessors. The handlers hold it by
 * shared pointer, so it can outlive the responder.
 */
#include "RqTables.h"

#include <algorithm>
#include <cmath>

namespace emu {

namespace {

// Low byte first: 84 03 gives 0x0384 = 900. The casts to uint8_t keep a byte above 0x7F from being
// sign-extended; i + 1 must lie inside the array.
int wordAt(const QByteArray& b, qsizetype i)
{
    return uint8_t(b.at(i)) | (uint8_t(b.at(i + 1)) << 8);
}

QByteArray bytesOf(const std::vector<int8_t>& values, std::size_t from, std::size_t count)
{
    QByteArray b;
    for (std::size_t i = from; i < from + count; ++i)
        b.append(char(values[i]));
    return b;
}

} // namespace

std::vector<int8_t> TablesResponder::calibrationTable(int t)
{
    // A gently rolling correction of some dB, different for each step, with
    // the extremes of the byte at the ends of the 40 dB table.
    std::vector<int8_t> v(kCalibrationValues);
    for (int i = 0; i < kCalibrationValues; ++i) {
        const double x = (kFirstMHz + i) / 60.0 + t;
        // The offset is -10, 0 or 10 for t = 0, 1, 2, so the values stay within -55 .. 55 and fit
        // the signed byte.
        v[std::size_t(i)] = int8_t(std::lround(45.0 * std::sin(x) + 10.0 * t - 10.0));
    }
    if (t == 2) {
        v.front() = -128;
        v.back() = 127;
    }
    return v;
}

std::vector<int8_t> TablesResponder::temperatureTable(int from, int to)
{
    std::vector<int8_t> v;
    // Two units per degree from zero at 20: -10 gives -60 and 50 gives 60. If from is above to,
    // the table is empty.
    for (int d = from; d <= to; ++d)
        v.push_back(int8_t(std::clamp((d - 20) * 2, -128, 127)));
    return v;
}

std::vector<int8_t> TablesResponder::dynamicTable(int from, int to)
{
    std::vector<int8_t> v;
    // Counts down, so the first row belongs to the higher bound: 95 gives 665 % 11 - 5 = 0, 94
    // gives 4.
    for (int l = from; l >= to; --l)
        v.push_back(int8_t(((l * 7) % 11) - 5));
    return v;
}

int16_t TablesResponder::levelAt(int mhz, int khz, int attIndex)
{
    return int16_t(650 - 200 * attIndex + (mhz % 50) + khz / 100);
}

TablesResponder::TablesResponder(RqEmulator& emulator)
    : m_state(std::make_shared<State>())
{
    const auto state = m_state;
    emulator.setHandler(0x0B, [state](const Request& r) -> std::optional<Answer> {
        if (r.params.size() != 5)
            return std::nullopt;
        const int t = uint8_t(r.params.at(0));
        const int from = wordAt(r.params, 1);
        // The end is exclusive: 5 and 45 ask for 40 values, the longest block, and 901 is the
        // highest end accepted.
        const int end = wordAt(r.params, 3);
        // A block the meter has no values for is not answered.
        if (t > 2 || from < kFirstMHz || end > kLastMHz + 1 || end <= from || end - from > 40)
            return std::nullopt;
        {
            std::lock_guard lock(state->mutex);
            ++state->asked.calibrationBlocks;
        }
        Answer a;
        a.payload = bytesOf(calibrationTable(t), std::size_t(from - kFirstMHz), std::size_t(end - from));
        return a;
    });
    emulator.setHandler(0x0C, [state](const Request& r) -> std::optional<Answer> {
        if (r.params.size() != 5)
            return std::nullopt;
        const int att = uint8_t(r.params.at(0));
        const int mhz = wordAt(r.params, 1);
        const int khz = wordAt(r.params, 3);
        int temperature = 0;
        {
            std::lock_guard lock(state->mutex);
            Asked& a = state->asked;
            ++a.temperatureReadings;
            a.lastAttIndex = att;
            a.lastMHz = mhz;
            a.lastKHz = khz;
            // The reading reports the value from before the raise; both happen under one lock, so
            // no raise is lost.
            temperature = state->temperature;
            state->temperature = std::min(state->temperature + 1, 120);
        }
        const int16_t level = levelAt(mhz, khz, att);
        Answer a;
        // Low byte first, negative levels in two's complement: 476 goes out as DC 01.
        a.payload.append(char(uint8_t(level & 0xFF)));
        a.payload.append(char(uint8_t((level >> 8) & 0xFF)));
        a.payload.append(char(int8_t(temperature)));
        return a;
    });
    const auto table = [state](bool dynamic) {
        return [state, dynamic](const Request& r) -> std::optional<Answer> {
            if (r.params.size() != 2)
                return std::nullopt;
            // The bounds are signed bytes, so F6 means -10; the temperature table runs upwards
            // from first, the dynamic table downwards.
            const int first = int8_t(r.params.at(0));
            const int last = int8_t(r.params.at(1));
            {
                std::lock_guard lock(state->mutex);
                ++(dynamic ? state->asked.dynamicTables : state->asked.temperatureTables);
            }
            const std::vector<int8_t> rows = dynamic ? dynamicTable(first, last) : temperatureTable(first, last);
            Answer a;
            a.payload = bytesOf(rows, 0, rows.size());
            return a;
        };
    };
    emulator.setHandler(0x0D, table(false));
    emulator.setHandler(0x0E, table(true));
}

void TablesResponder::setTemperature(int degrees)
{
    std::lock_guard lock(m_state->mutex);
    m_state->temperature = degrees;
}

int TablesResponder::temperature() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->temperature;
}

TablesResponder::Asked TablesResponder::asked() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->asked;
}

} // namespace emu
