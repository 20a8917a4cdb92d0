#pragma once
// The constellation of the demodulated signal without a window: a sliding
// window of the latest I/Q samples, how often each sample position occurs in
// it, the density class of each position and the grid of the modulation in
// force. The diagram widget paints it (ConstellPaint.h); the measurement
// windows feed it through TConstellTarget.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// What the measurement windows tell the diagram.
class TConstellTarget {
public:
    virtual ~TConstellTarget() = default;
    // The modulation code (status byte 2; -1 none) and the hierarchy kind
    // (0 none, 1 alpha 1, 2 alpha 2, 3 alpha 4) the demodulator reports.
    virtual void SetModulation(int code, int hierarchy) = 0;
    // Appends count1 + count2 samples of two bytes each (I, then Q, both
    // signed), the first at samples. The caller guarantees that the bytes
    // are there; each count is taken as 0..127.
    virtual void AddSamples(int count1, int count2, const uint8_t* samples) = 0;
    // Fades every position by amount hits.
    virtual void DecayHits(unsigned amount) = 0;
    // Empties the sample window.
    virtual void ClearSamples() = 0;
    virtual void Redraw() = 0;
};

class ConstellModel : public TConstellTarget {
public:
    // The side of the plot square in pixels and the margin around it in the
    // picture: the picture is 412 x 412, the plot (14, 14) to (398, 398).
    static constexpr int kPlotSize = 384;
    static constexpr int kMargin = 14;
    static constexpr int kPictureSize = kPlotSize + 2 * kMargin;
    // The most samples one count of AddSamples stands for.
    static constexpr int kMaxCount = 127;
    // Density classes: d = hits x 1000 / divisor; d <= 180 class 0, <= 350
    // class 1, <= 590 class 2, above class 3.
    static constexpr std::array<int, 3> kDensityThresholds = {180, 350, 590};

    // range: 256 for the COFDM window (samples -128..127), 128 for the QAM
    // window (samples -64..63, others are skipped).
    explicit ConstellModel(int range = 128);

    int Range() const { return m_range; }
    int SampleOffset() const { return m_range / 2; }

    // ---- TConstellTarget
    // Sets the geometry of the code and the kind. A change of the code
    // empties the sample window and the positions (the picture must then be
    // drawn anew); the same code only takes the kind and its grid factors.
    void SetModulation(int code, int hierarchy) override;
    void AddSamples(int count1, int count2, const uint8_t* samples) override;
    // A position with more hits than amount loses amount, the others are
    // removed. The sample window stays, so the next AddSamples rebuilds the
    // whole picture.
    void DecayHits(unsigned amount) override;
    // Empties the sample window; the positions stay until the next
    // AddSamples or DecayHits.
    void ClearSamples() override;
    // Counts the requests to draw the picture anew (a widget repaints).
    void Redraw() override { ++m_redraws; }

    // ---- geometry
    int Modulation() const { return m_modulation; }
    int Hierarchy() const { return m_hierarchy; }
    int GridDivisions() const { return m_gridDivisions; }
    // Pixels per sample step: 3 for codes below 6 (and -1), 1.5 above.
    double Scale() const { return m_scale; }
    // COFDM grid: from the centre to the first line, and between lines.
    double GridOffset() const { return m_gridOffset; }
    double GridStep() const { return m_gridStep; }
    // Whether the code has points: 1..8 (QAM 16..256, COFDM QPSK..QAM64).
    static bool HasPoints(int code) { return code >= 1 && code <= 8; }
    // Samples kept for a code (0 for codes without points).
    static int WindowSize(int code);
    // Divisor of the density for a code (0 for codes without points).
    static int DensityDivisor(int code);

    // ---- samples and positions
    // The sample window, oldest first: (I, Q) as signed bytes.
    const std::vector<std::pair<int8_t, int8_t>>& Samples() const { return m_samples; }
    // The key of a position: ((I + offset) << 16) + (Q + offset).
    uint32_t KeyOf(int8_t i, int8_t q) const;
    // Hits of a position (0 when absent).
    unsigned HitCount(uint32_t key) const;
    // The positions with their hits, in key order.
    std::vector<std::pair<uint32_t, unsigned>> Hits() const;
    std::size_t PositionCount() const { return m_positions; }
    // Density class 0..3 of a hit count under the code in force; -1 when the
    // code has no points.
    int DensityClass(unsigned hits) const;
    int RedrawCount() const { return m_redraws; }

    // Calls fn(x, y, class) for every position in key order, with x and y
    // the position inside the plot (0 .. kPlotSize) as the picture places
    // it: x = (I + offset) x scale, y = (Q + offset) x scale. Nothing for a
    // code without points.
    template <class Fn>
    void ForEachPoint(Fn&& fn) const
    {
        if (!HasPoints(m_modulation) || m_positions == 0)
            return;
        const int divisor = DensityDivisor(m_modulation);
        for (std::size_t k = 0; k < m_hits.size(); ++k) {
            const unsigned hits = m_hits[k];
            if (hits == 0)
                continue;
            const unsigned d = hits * 1000u / unsigned(divisor);
            const int cls = d <= unsigned(kDensityThresholds[0])   ? 0
                            : d <= unsigned(kDensityThresholds[1]) ? 1
                            : d <= unsigned(kDensityThresholds[2]) ? 2
                                                                   : 3;
            fn(double(k >> 8) * m_scale, double(k & 0xFF) * m_scale, cls);
        }
    }

private:
    void SetGeometry(int code, int hierarchy);
    void Rebuild();
    void ClearHits();

    int m_range;
    int m_modulation = -1;
    int m_hierarchy = 0;
    int m_gridDivisions = 2;
    double m_scale = 3.0;
    double m_gridOffset = 0;
    double m_gridStep = 0;
    std::vector<std::pair<int8_t, int8_t>> m_samples;
    // Hits by position index ((I + offset) << 8 | (Q + offset)): a flat
    // table in key order, rebuilt at every read of up to 8000 samples.
    std::vector<unsigned> m_hits;
    std::size_t m_positions = 0;
    int m_redraws = 0;
};
