#pragma once
// The channel-level diagram's data without a window: up to 113 columns (the
// points of a channel plan or the channels of the channel table) with their
// levels and ratios, the frequency and level windows, the pixel mappings of
// the plot, the hit test, the height snap, the channel-list lines, the
// readout texts, and the diagram's sections in measurement files and in the
// settings file.
#include "displays/ChannelTable.h"
#include "displays/DiagramExport.h"

#include <QChar>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class MemIniFile;
struct TNotebookFreqPlan010;

namespace Chanls {

constexpr int kMaxColumns = ChannelTable::kCapacity; // 113
constexpr int kFreqIndexMin = 40;   // 5 MHz
constexpr int kFreqIndexMax = 7200; // 900 MHz
constexpr int kAxisMin = 0;         // level axis, 0.1 dBuV
constexpr int kAxisMax = 1200;
constexpr int kRowStep = (kAxisMax - kAxisMin) / 100; // 10-dB rows of the axis: 12
constexpr int kMinHeight = 166;     // smallest window height
constexpr int kDefaultHeight = 100; // HSize when the settings have none
constexpr int kHitRange = 10;       // a click within 1.25 MHz of a bar hits it
constexpr quint16 kNotMeasured = 0xFFFF;
// A level of a measurement file's row (0.1 dBuV) is one of the instrument's
// 16-bit level words, read signed or unsigned; anything else is a damaged file.
constexpr int kFileLevelMin = -32768;
constexpr int kFileLevelMax = 65535;

// Offset of a level unit on the dBuV axis: 0, 600 (dBmV), 1088 (dBm); 0 otherwise.
int UnitOffset(int levelUnit);

} // namespace Chanls

// Client size and margins of the diagram; PW and PH are the plot's size.
struct ChanlsFrame {
    int W = 0;
    int H = 0;
    int L = 48;
    int R = 29;
    int T = 18;
    int B = 30;
    int PW() const { return W - L - R; }
    int PH() const { return H - T - B; }
    // The plot (L, T) .. (W - R, H - B), right and bottom exclusive.
    QRect plotRect() const { return QRect(L, T, std::max(0, PW()), std::max(0, PH())); }
    bool inPlot(int x, int y) const { return x >= L && x < W - R && y >= T && y < H - B; }
};

// The pixel mappings (every one safe for an empty or one-pixel plot).
namespace ChanlsMap {
// x -> FreqIndex, 40 .. 7200.
int XToFreqIndex(const ChanlsFrame& f, int x);
// Left edge that puts a frequency pointer's tip (hotX inside it) on a FreqIndex.
int FreqIndexToX(const ChanlsFrame& f, int freqIndex, int hotX);
// Level (0.1 dB on the axis) <-> y, with the axis' integer rounding.
int LevelToY(const ChanlsFrame& f, int level);
int YToLevel(const ChanlsFrame& f, int y);
// x of a column's bar (one pixel narrower than the pointer mapping).
int ColumnX(const ChanlsFrame& f, int freqIndex);
// Bottom row of the plot and the bar top of an axis level (not limited).
int BottomRow(const ChanlsFrame& f);
int BarY(const ChanlsFrame& f, int axisLevel);
} // namespace ChanlsMap

// Texts of the readout line for one column.
struct ChannelInfoTexts {
    QString Label1; // plan point name
    QString Label3; // channel name
    QString Label4; // type
    QString Label5; // frequency
    QString Label6; // level
    QString Label7; // V/A
    QString Label8; // C/N
};

// A proposed window height snapped to whole 10-dB rows.
struct HeightSnap {
    int height = 0; // the height to use
    int snap = 0;   // pixels per 10 dB, for the level pointers
};

// The "CHDSettings" values after their checks.
struct ChanlsSettings {
    int FminIndex = Chanls::kFreqIndexMin;
    int FmaxIndex = Chanls::kFreqIndexMax;
    int Umin = Chanls::kAxisMin;
    int Umax = Chanls::kAxisMax;
    int HSize = Chanls::kDefaultHeight;
};

class ChanlsModel {
public:
    using Progress = std::function<void(const QString& text, int percent)>;

    ChanlsModel();

    std::array<TFreqAndChann, Chanls::kMaxColumns> FColumns{};
    int FColumnCount = 0;
    int FFreqMin = Chanls::kFreqIndexMin;
    int FFreqMax = Chanls::kFreqIndexMax;
    int FLevelMin = Chanls::kAxisMin;
    int FLevelMax = Chanls::kAxisMax;
    bool FFromFile = false;

    bool validColumn(int i) const { return i >= 0 && i < FColumnCount; }

    // Level := the axis bottom in the unit (0, -600, -1088) and both ratios
    // not measured, for all 113 columns.
    void ResetLevels(int levelUnit);

    // Columns from a plan's points (at most 113), or from the channel table
    // when plan is null. Returns how many points of the plan did not fit.
    int SetPlan(const TNotebookFreqPlan010* plan, const ChannelTable& table, int levelUnit);

    // Name shown for a column: the translated "Channel " prefix and the
    // channel's own name, or empty for a column without a channel name.
    QString ColumnDisplayName(int i) const;
    // The plan point's name; empty for an index outside the columns.
    QString ColumnPlanName(int i) const;
    // The channel list's line of a column, and the lines of all columns.
    QString ChannelLine(int i, QChar decimalSeparator) const;
    QStringList ChannelLines(QChar decimalSeparator) const;
    // The columns as the table exports show them; the channel is the table
    // entry whose band holds the column's frequency.
    std::vector<DiagramExportColumn> ExportColumns(const ChannelTable& table) const;
    // The readout texts; all empty for an index outside the columns.
    ChannelInfoTexts ChannelInfo(int i, int levelUnit, QChar decimalSeparator) const;
    // The translated "D" or "A"; empty for an index outside the columns.
    QString ChannelTypeLetter(int i) const;

    // Columns on or below whose bar top the point lies, within 1.25 MHz of
    // its frequency: the first and the last one hit (-1 when none).
    struct Hit {
        int first = -1;
        int last = -1;
    };
    Hit HitTest(const ChanlsFrame& f, int x, int y, int levelUnit) const;

    // A proposed height snapped to whole rows of the axis.
    static HeightSnap SnapHeight(const ChanlsFrame& f, int proposedHeight);

    // Writes "Cnannels" and "Cnannels.Data" (levels in 0.1 dBuV).
    void SaveData(MemIniFile& file, int levelUnit, const Progress& progress) const;
    // Reads both sections: the columns (count from "Num", at most 113) and
    // the frequency window, levels into the unit in use. The file is read
    // whole first; on any failure nothing shown changes, the frequency window
    // becomes 5 .. 900 MHz and false is returned (the progress closure has the
    // failure text). FFromFile is set either way.
    bool LoadData(const MemIniFile& file, int levelUnit, int chanCount, const Progress& progress,
                  const std::function<void()>& pause = {});

    // "CHDSettings": read with their checks (refused pairs become the
    // defaults, HSize at least the smallest usable height) and written.
    static ChanlsSettings ReadSettings(const MemIniFile& settings);
    static void WriteSettings(MemIniFile& settings, const ChanlsSettings& values);
};

// The section and key names of the diagram.
namespace ChanlsKeys {
inline const QString Cnannels = QStringLiteral("Cnannels");
inline const QString CnannelsData = QStringLiteral("Cnannels.Data");
inline const QString From = QStringLiteral("Cnannels from");
inline const QString To = QStringLiteral("Cnannels to");
inline const QString Num = QStringLiteral("Num");
inline const QString CHDSettings = QStringLiteral("CHDSettings");
} // namespace ChanlsKeys

// One "Cnannels.Data" row: the name in double quotes (a quote doubled), then
// nine integers.
QString FormatChannelRow(const TFreqAndChann& c, int levelOffset);
// The longest row the reader takes. The writer's longest: a name of a channel
// table's line (at most ChannelTable::kMaxLineChars characters) with the
// channel word before it, every character a quote written doubled, and nine
// numbers of up to 11 characters with their commas: about 2,200 characters
// and twice the channel word.
constexpr int kMaxChannelRowChars = 8192;
// Reads a row into c; false when it is longer than kMaxChannelRowChars or
// does not hold exactly ten items.
bool ParseChannelRow(const QString& row, int levelOffset, TFreqAndChann& c);
