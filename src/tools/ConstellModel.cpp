/*
 * Keeps a sliding window of signed I/Q samples and counts how often each position occurs in it.
 * AddSamples appends, drops the oldest samples beyond the modulation's window and calls Rebuild,
 * which derives m_hits and m_positions from m_samples alone; DecayHits lowers the counts without
 * touching the samples. m_positions must equal the number of non-zero entries in m_hits, because
 * ClearHits and DecayHits skip their work when it is 0. SetModulation has to come before
 * AddSamples: without a code that has points the window size is 0 and no sample is kept.
 */
#include "tools/ConstellModel.h"

#include <algorithm>

namespace {

// Samples kept and density divisors by modulation code 0..8.
constexpr int kWindowSizes[9] = {0, 1800, 2000, 3000, 4000, 8000, 8000, 8000, 8000};
constexpr int kDivisors[9] = {0, 20, 18, 10, 8, 8, 8, 8, 8};

constexpr std::size_t kPositions = 256 * 256;

} // namespace

ConstellModel::ConstellModel(int range)
    : m_range(range == 256 ? 256 : 128),
      m_hits(kPositions, 0u)
{
    SetGeometry(-1, 0);
}

int ConstellModel::WindowSize(int code)
{
    return HasPoints(code) ? kWindowSizes[code] : 0;
}

int ConstellModel::DensityDivisor(int code)
{
    return HasPoints(code) ? kDivisors[code] : 0;
}

void ConstellModel::SetGeometry(int code, int hierarchy)
{
    m_scale = code < 6 ? 3.0 : 1.5;
    double offset = -1;
    double step = -1;
    switch (code) {
    case 1:
    case 7:
        m_gridDivisions = 4;
        if (hierarchy == 2) {
            offset = 38;
            step = 38;
        } else if (hierarchy == 3) {
            offset = 48;
            step = 24;
        } else {
            offset = 27;
            step = 54;
        }
        break;
    case 2:
        m_gridDivisions = 8;
        break;
    case 3:
    case 8:
        m_gridDivisions = 8;
        if (hierarchy == 2) {
            offset = 22;
            step = 22;
        } else if (hierarchy == 3) {
            offset = 34;
            step = 16;
        } else {
            offset = 13;
            step = 26;
        }
        break;
    case 4:
    case 5:
        m_gridDivisions = 16;
        break;
    default:
        m_gridDivisions = 2;
        offset = 60;
        step = 120;
        break;
    }
    // Codes 2, 4 and 5 keep the offset and step they had.
    if (offset >= 0) {
        // GridLines reads these two only for codes 6 to 8, which all set them. Code 7 without
        // hierarchy gives 1.5 x 27 = 40.5 and 1.5 x 54 = 81 pixels.
        m_gridOffset = m_scale * offset;
        m_gridStep = m_scale * step;
    }
    m_hierarchy = hierarchy;
}

void ConstellModel::SetModulation(int code, int hierarchy)
{
    SetGeometry(code, hierarchy);
    if (code == m_modulation)
        return;
    m_modulation = code;
    // Positions counted under another code have no divisor or window of
    // this one: the picture starts empty.
    m_samples.clear();
    ClearHits();
    Redraw();
}

uint32_t ConstellModel::KeyOf(int8_t i, int8_t q) const
{
    const int off = SampleOffset();
    // A sample below -offset wraps in unsigned arithmetic and leaves a half of the key above 255,
    // so HitCount answers 0 for it instead of reading outside the table.
    return (uint32_t(i + off) << 16) + uint32_t(q + off);
}

unsigned ConstellModel::HitCount(uint32_t key) const
{
    const uint32_t i = key >> 16;
    const uint32_t q = key & 0xFFFF;
    if (i > 255 || q > 255)
        return 0;
    return m_hits[(i << 8) | q];
}

std::vector<std::pair<uint32_t, unsigned>> ConstellModel::Hits() const
{
    std::vector<std::pair<uint32_t, unsigned>> out;
    out.reserve(m_positions);
    for (std::size_t k = 0; k < m_hits.size(); ++k)
        if (m_hits[k] != 0)
            out.emplace_back(uint32_t(((k >> 8) << 16) | (k & 0xFF)), m_hits[k]);
    return out;
}

int ConstellModel::DensityClass(unsigned hits) const
{
    if (!HasPoints(m_modulation))
        return -1;
    // Under code 1 (divisor 20) 7 hits give 350 and class 1, as a threshold belongs to the class
    // below it; 8 hits give 400 and class 2.
    const unsigned d = hits * 1000u / unsigned(DensityDivisor(m_modulation));
    int cls = 0;
    while (cls < 3 && d > unsigned(kDensityThresholds[std::size_t(cls)]))
        ++cls;
    return cls;
}

void ConstellModel::ClearHits()
{
    if (m_positions != 0)
        std::fill(m_hits.begin(), m_hits.end(), 0u);
    m_positions = 0;
}

void ConstellModel::AddSamples(int count1, int count2, const uint8_t* samples)
{
    const int n = std::clamp(count1, 0, kMaxCount) + std::clamp(count2, 0, kMaxCount);
    if (samples != nullptr) {
        for (int k = 0; k < n; ++k)
            m_samples.emplace_back(int8_t(samples[2 * k]), int8_t(samples[2 * k + 1]));
    }
    const std::size_t keep = std::size_t(WindowSize(m_modulation));
    // With 1700 samples held under code 1 and 254 new ones, 1954 exceed 1800 and the oldest 154
    // go.
    if (m_samples.size() > keep)
        m_samples.erase(m_samples.begin(), m_samples.end() - std::ptrdiff_t(keep));
    Rebuild();
    Redraw();
}

void ConstellModel::Rebuild()
{
    ClearHits();
    const int off = SampleOffset();
    const int limit = m_range;
    for (const auto& [i, q] : m_samples) {
        const int x = i + off;
        const int y = q + off;
        // The QAM window's plot holds -64..63; a sample beyond would land
        // outside it.
        if (x < 0 || x >= limit || y < 0 || y >= limit)
            continue;
        unsigned& h = m_hits[std::size_t((x << 8) | y)];
        if (h++ == 0)
            ++m_positions;
    }
}

void ConstellModel::DecayHits(unsigned amount)
{
    if (m_positions == 0)
        return;
    for (unsigned& h : m_hits) {
        if (h == 0)
            continue;
        // The counts are unsigned, so comparing first keeps a small one from wrapping to a huge
        // one. With amount 2, 5 hits become 3 and 2 become 0.
        if (h > amount) {
            h -= amount;
        } else {
            h = 0;
            --m_positions;
        }
    }
}

void ConstellModel::ClearSamples()
{
    m_samples.clear();
    Redraw();
}
