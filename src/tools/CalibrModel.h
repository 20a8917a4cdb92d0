#pragma once
// The calibration characteristic without a window: the meter's three tables
// of level corrections (attenuator at 0, 20 and 40 dB; one value per whole
// MHz from 5 to 900 MHz), the reading sequence of the requests 16, 17 and 18,
// the frequency range of the chart (range boxes and the range selector's
// pointers) and the level axis with its scrolling rules. The calibration
// window shows this state and hands it its events.
#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class ChannelTable;

namespace Calibr {

constexpr int kTableCount = 3;
constexpr int kFirstMHz = 5;
constexpr int kLastMHz = 900;
// Points of a complete table: 5 .. 900 MHz.
constexpr int kPointsPerTable = kLastMHz - kFirstMHz + 1;
// Requests of tables 0, 1, 2; 0 when the reading is over.
constexpr int kRequestTable0 = 16;
constexpr int kRequestTable1 = 17;
constexpr int kRequestTable2 = 18;
// The whole band and the narrowest range, as FreqIndex (1/8 MHz).
constexpr int kFreqIndexMin = 40;
constexpr int kFreqIndexMax = 7200;
constexpr int kMinRangeWidth = 120; // 15 MHz
// The level axis, dB.
constexpr double kLevelIncrement = 0.5;
constexpr double kPanLimit = 13;   // right-drag and axis clicks stay within +-13 dB
constexpr double kWheelLimit = 14; // the wheel stops short of +-14 dB

// The nearest multiple of step; ties go to the upper multiple.
int RoundToStep(int value, int step);

} // namespace Calibr

// One point of a curve: the frequency in MHz and the correction in 0.01 dB
// (the meter gives tenths; a table file may hold hundredths).
struct CalibrPoint {
    double mhz = 0;
    int centiDb = 0;
    bool operator==(const CalibrPoint&) const = default;
};
using CalibrCurve = std::vector<CalibrPoint>;

// The three curves in the order 0 dB, 20 dB, 40 dB.
struct CalibrTables {
    std::array<CalibrCurve, Calibr::kTableCount> curves;
    void clear();
    bool operator==(const CalibrTables&) const = default;
};

// What the window hands the device thread when it asks for a request.
struct CalibrNextRequest {
    int code = 0;
    // The reading is over: the window empties the device's request slot.
    bool unhook = false;
    // A new reading starts: the device's table position goes back to 5 MHz.
    bool restartTable = false;
};

struct CalibrRangeResult {
    enum class Status { Ok, LeftNotNumber, RightNotNumber, UpsideDown, TooNarrow };
    Status status = Status::Ok;
    int from = 0; // FreqIndex, after clamping
    int to = 0;
    // The message of a refused range.
    QString message;
    // The new texts of the boxes when the range came from them (fromChannels).
    std::optional<QString> leftText;
    std::optional<QString> rightText;
    bool ok() const { return status == Status::Ok; }
};

// A key typed into a range box or the level box.
struct CalibrKey {
    bool accept = true; // false: replaced by the bell character, with a beep
    QChar key;          // the character to insert
    bool apply = false; // Enter: apply the range
};

// The range selector's geometry that the pointer rules read.
struct CalibrPointerFrame {
    int clientWidth = 0;
    int marginLeft = 20;
    int marginRight = 20;
    int leftLeft = 0;   // the left pointer's left edge
    int rightLeft = 0;  // the right pointer's left edge
    int leftWidth = 17; // width of the left pointer
    int leftHotX = 8;   // tip offset of the left pointer
    int rightHotX = 8;
};

struct CalibrPointerMove {
    bool changed = false;
    int newLeft = 0;
    // With Shift the other pointer follows to this left edge.
    std::optional<int> otherLeft;
};

class CalibrModel {
public:
    CalibrModel();

    // --- Reading from the meter
    CalibrNextRequest NextRequest();
    // One block of table `table` from `start` MHz: count signed bytes in
    // 0.1 dB. A table number the chart has no curve for is ignored. True
    // when points were added.
    bool DataBlock(int start, const std::uint8_t* data, int count, int table);
    // The end of a table, with the request code the device ran.
    void JobDone(int deviceCode);
    // "Read from device": the curves are cleared and the reading starts over.
    void Refresh();
    // A table from a file replaces the curves: a reading still running ends
    // (its blocks in flight are dropped), so the curves hold the file alone.
    void StopReading();
    int RequestCode() const { return m_requestCode; }

    const CalibrTables& Tables() const { return m_tables; }
    // A table loaded from a file replaces the curves.
    void SetTables(CalibrTables tables, const QString& caption);
    QString Caption() const { return m_caption; }

    // --- Frequency range
    CalibrRangeResult ApplyRange(const QString& leftText, const QString& rightText, bool fromChannels,
                                 const ChannelTable& channels, QChar separator);
    void SetRange(int from, int to);
    int FreqFrom() const { return m_freqFrom; }
    int FreqTo() const { return m_freqTo; }
    // A FreqIndex as the boxes show it ("0.000 MHz", translated).
    static QString FormatMHz(int freqIndex, QChar separator);
    static CalibrKey FilterKey(const QString& text, QChar key, bool enter, bool backspace, QChar separator);

    // --- Range pointers (positions are the pointers' left edges)
    static CalibrPointerMove TrackLeft(const CalibrPointerFrame& f, int oldLeft, int newLeft, bool shift);
    static CalibrPointerMove TrackRight(const CalibrPointerFrame& f, int oldLeft, int newLeft, bool shift);
    // The whole-MHz FreqIndex under a pointer's tip, and its label text.
    static int PointerFreq(int left, int hotX, int clientWidth);
    static QString PointerText(int freqIndex);
    // The pointers are dropped: the range becomes their frequencies.
    void DropPointers(int leftFreq, int rightFreq);

    // --- Level axis (dB)
    double LevelMin() const { return m_levelMin; }
    double LevelMax() const { return m_levelMax; }
    // "12", "6" or "3": the axis runs from minus to plus that value. False
    // for another text.
    bool SetLevelSpan(const QString& itemText);
    // The chart panned the axis.
    void SetLevelRange(double min, double max);
    // Wheel forward scrolls up. True when the axis moved.
    bool Wheel(bool forward);
    // A left click over the level axis, in the lower or upper half.
    bool AxisClick(bool lowerHalf);
    // May the chart pan an axis (horizontal: the frequency axis) to a range?
    static bool AllowScroll(bool horizontal, double newMin, double newMax);

private:
    CalibrTables m_tables;
    int m_requestCode = Calibr::kRequestTable0;
    bool m_restartTable = false;
    // Blocks and ends of a job begun before a refresh belong to the old reading.
    bool m_staleJob = false;
    QString m_caption;
    int m_freqFrom = Calibr::kFreqIndexMin;
    int m_freqTo = Calibr::kFreqIndexMax;
    double m_levelMin = -12;
    double m_levelMax = 12;
};
