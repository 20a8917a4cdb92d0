/*
 * Fills and reads the columns of the channel diagram and does its arithmetic between pixels,
 * FreqIndex and level, without touching a window. SetPlan or LoadData fills the first FColumnCount
 * records of FColumns, and the list lines, readout texts, hit test and exports then read them. A
 * stored Level is in tenths of the unit that was in use when the columns were filled, so the hit
 * test and the file rows add UnitOffset to reach the 0 to 1200 axis. The same levelUnit therefore
 * has to be passed from filling to reading. LoadData collects and checks the file's rows before it
 * changes a column.
 */
#include "displays/ChanlsModel.h"
#include "displays/DisplayTexts.h"

#include "device/FreqPlanRecord.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <vector>

using TextFormat::MulDiv;

namespace Chanls {

// Tenths to add to a stored Level to get its place on the axis, and to subtract on the way back.
// With unit 2 a Level of -488 lands at -488 + 1088 = 600, the middle of the axis.
int UnitOffset(int levelUnit)
{
    switch (levelUnit) {
    case 1: return 600;
    case 2: return 1088;
    default: return 0;
    }
}

} // namespace Chanls

namespace {

// Integer results of the level mapping get 0.5 added and are truncated
// toward zero again: a negative result moves one unit toward zero.
int roundAxis(int v)
{
    // For example -5 becomes -4 and -1 becomes 0, while zero and positive values stay as they are.
    return v < 0 ? v + 1 : v;
}


// The number of a row field, or 0 when the field is not a decimal integer.
int fieldNumber(const QString& s)
{
    // Text that is no number counts as 0 and does not by itself refuse the row. ParseChannelRow
    // refuses only by length, item count and level range.
    bool ok = false;
    const int v = TextFormat::ToInt(QStringView(s).trimmed(), &ok);
    return ok ? v : 0;
}

// A step of a loop: pattern is the translated text, looked up once a loop.
QString progressText(const QString& pattern, int percent)
{
    // The 0 in the pattern is the place for the number, so a translation has to keep it: with 25
    // the text ends in "25%".
    return TextFormat::FormatFloat(pattern, percent, u'.');
}

} // namespace

// ---- mappings ---------------------------------------------------------------

namespace ChanlsMap {

// Spreads the 7160 index steps over the plot width. With W = 793 the plot is 716 pixels wide, so a
// pixel is 10 steps: x = 148 gives 100 * 10 + 40 = 1040, which is 130 MHz. The clamp keeps points
// in the margins inside the range.
int XToFreqIndex(const ChanlsFrame& f, int x)
{
    const int pw = f.PW();
    // An empty plot would mean a division by zero, so it answers with the lowest frequency.
    if (pw <= 0)
        return Chanls::kFreqIndexMin;
    const int v = MulDiv(Chanls::kFreqIndexMax - Chanls::kFreqIndexMin, x - f.L, pw)
                  + Chanls::kFreqIndexMin;
    return std::clamp(v, Chanls::kFreqIndexMin, Chanls::kFreqIndexMax);
}

// Uses the full plot width, so 7200 puts the tip on W - R, the first column right of the plot.
// DrawDiagram relies on this when it ends its band one column left of the tip.
int FreqIndexToX(const ChanlsFrame& f, int freqIndex, int hotX)
{
    return MulDiv(freqIndex - Chanls::kFreqIndexMin, std::max(0, f.PW()),
                  Chanls::kFreqIndexMax - Chanls::kFreqIndexMin)
           + f.L - hotX;
}

// The axis runs downwards from 1200 at row T. With H = 288 the plot has 240 rows: level 600 gives
// 18 + 240 * 600 / 1200 = 138, and level 0 gives 258, one row below the plot. The level is not
// limited, so values outside the axis give rows outside the plot.
int LevelToY(const ChanlsFrame& f, int level)
{
    const int ph = std::max(0, f.PH());
    return roundAxis(f.T + (ph * (Chanls::kAxisMax - level)) / (Chanls::kAxisMax - Chanls::kAxisMin));
}

// The reverse of LevelToY, also without a limit. In a 240-row plot y = 138 gives 600, and y = 259
// gives 1200 - 1205 = -5, which roundAxis turns into -4.
int YToLevel(const ChanlsFrame& f, int y)
{
    const int ph = f.PH();
    if (ph <= 0)
        return Chanls::kAxisMin;
    return roundAxis(Chanls::kAxisMax - ((y - f.T) * (Chanls::kAxisMax - Chanls::kAxisMin)) / ph);
}

// Scales by PW - 1, so that index 7200 falls on the last column inside the plot. With a 716-pixel
// plot that is 48 + 715 = 763, where FreqIndexToX without a hot spot gives 764.
int ColumnX(const ChanlsFrame& f, int freqIndex)
{
    return MulDiv(std::max(0, f.PW() - 1), freqIndex - Chanls::kFreqIndexMin,
                  Chanls::kFreqIndexMax - Chanls::kFreqIndexMin)
           + f.L;
}

int BottomRow(const ChanlsFrame& f)
{
    return f.T + f.PH() - 1;
}

// Counts up from the bottom row over PH - 1 rows, so both ends of the axis lie inside the plot.
// With 240 rows level 0 gives row 257 and level 1200 row 18.
int BarY(const ChanlsFrame& f, int axisLevel)
{
    return BottomRow(f)
           - MulDiv(std::max(0, f.PH() - 1), axisLevel - Chanls::kAxisMin,
                    Chanls::kAxisMax - Chanls::kAxisMin);
}

} // namespace ChanlsMap

// ---- columns ------------------------------------------------------------------

ChanlsModel::ChanlsModel() = default;

// The floor is chosen so that adding UnitOffset gives exactly 0, the bottom of the axis. The loop
// covers the whole array and not just FColumnCount, so records that come into use later do not
// carry old levels.
void ChanlsModel::ResetLevels(int levelUnit)
{
    const auto floor = static_cast<std::int16_t>(-Chanls::UnitOffset(levelUnit));
    for (TFreqAndChann& c : FColumns) {
        c.Level = floor;
        c.VARatio = Chanls::kNotMeasured;
        c.CNRatio = Chanls::kNotMeasured;
    }
}

// Names and channel numbers of a plan's columns are looked up in the table now and stored, so they
// do not follow a later change of the table. The columns have to be set again for that.
int ChanlsModel::SetPlan(const TNotebookFreqPlan010* plan, const ChannelTable& table, int levelUnit)
{
    if (plan) {
        ResetLevels(levelUnit);
        // A plan of 120 points fills 113 columns and the call returns 7. The surplus points are
        // dropped from the end of the plan.
        const int points = static_cast<int>(plan->Points.size());
        const int n = std::min(points, Chanls::kMaxColumns);
        for (int i = 0; i < n; ++i) {
            const TNotebookFreqPlan010Point& p = plan->Points[static_cast<std::size_t>(i)];
            TFreqAndChann& c = FColumns[static_cast<std::size_t>(i)];
            c.IsDigital = p.IsDigital() ? 1 : 0;
            c.Bandwidth = p.Band;
            c.FreqIndex = p.FreqIndex();
            c.AudioOffset = p.NoiseShift;
            c.ChanIndex = table.ChannelAtFreq(c.FreqIndex);
            c.Name = table.ChannelShortName(c.ChanIndex);
            c.PlanName = p.nameText();
        }
        FColumnCount = n;
        return points - n;
    }
    const int n = std::min(table.FChanCount(), Chanls::kMaxColumns);
    for (int i = 0; i < n; ++i) {
        // The copy replaces the whole record including its Level and ratios. That is why the
        // levels are reset after this loop, whereas the plan branch can reset them first.
        FColumns[static_cast<std::size_t>(i)] = table.Entry(i);
        FColumns[static_cast<std::size_t>(i)].ChanIndex = i;
    }
    FColumnCount = n;
    ResetLevels(levelUnit);
    return 0;
}

QString ChanlsModel::ColumnDisplayName(int i) const
{
    // A column without a name gives an empty text, so that the prefix is never shown alone.
    if (!validColumn(i) || FColumns[static_cast<std::size_t>(i)].Name.isEmpty())
        return {};
    return ChannelTable::ChannelPrefix() + FColumns[static_cast<std::size_t>(i)].Name;
}

QString ChanlsModel::ColumnPlanName(int i) const
{
    if (!validColumn(i))
        return {};
    return FColumns[static_cast<std::size_t>(i)].PlanName;
}

QString ChanlsModel::ChannelLine(int i, QChar sep) const
{
    if (!validColumn(i))
        return {};
    const TFreqAndChann& c = FColumns[static_cast<std::size_t>(i)];
    const QString name = ColumnDisplayName(i);
    const double mhz = c.FreqIndex / 8.0;
    // 800 is 100 MHz, where the number gains a third digit before the separator. Lower frequencies
    // get two leading blanks and a field one character narrower, so the two branches have to be
    // changed together.
    if (c.FreqIndex >= 800)
        return TextFormat::PadLeft(TextFormat::FormatFloat(QStringLiteral("##0.000"), mhz, sep)
                                       + u' ' + TxtMHz.text(),
                                   12)
               + QStringLiteral("  ") + name;
    return QStringLiteral("  ")
           + TextFormat::PadLeft(TextFormat::FormatFloat(QStringLiteral("#0.000"), mhz, sep)
                                     + u' ' + TxtMHz.text(),
                                 11)
           + QStringLiteral("  ") + name;
}

QStringList ChanlsModel::ChannelLines(QChar sep) const
{
    QStringList out;
    out.reserve(FColumnCount);
    for (int i = 0; i < FColumnCount; ++i)
        out << ChannelLine(i, sep);
    return out;
}

// The channel comes from a fresh lookup in the given table and can differ from the stored Name,
// for instance after a file was loaded. Levels go out in the unit in use, without UnitOffset.
std::vector<DiagramExportColumn> ChanlsModel::ExportColumns(const ChannelTable& table) const
{
    std::vector<DiagramExportColumn> out;
    out.reserve(static_cast<std::size_t>(FColumnCount));
    for (int i = 0; i < FColumnCount; ++i) {
        const TFreqAndChann& c = FColumns[static_cast<std::size_t>(i)];
        DiagramExportColumn e;
        e.freqIndex = c.FreqIndex;
        e.channel = table.ChannelShortName(table.ChannelAtFreq(c.FreqIndex));
        e.planPoint = c.PlanName;
        e.digital = c.IsDigital != 0;
        e.level = c.Level;
        e.vaRatio = c.VARatio;
        e.cnRatio = c.CNRatio;
        out.push_back(e);
    }
    return out;
}

QString ChanlsModel::ChannelTypeLetter(int i) const
{
    if (!validColumn(i))
        return {};
    return FColumns[static_cast<std::size_t>(i)].IsDigital ? TxtD.text() : TxtA.text();
}

ChannelInfoTexts ChanlsModel::ChannelInfo(int i, int levelUnit, QChar sep) const
{
    ChannelInfoTexts t;
    if (!validColumn(i))
        return t;
    const TFreqAndChann& c = FColumns[static_cast<std::size_t>(i)];
    // The fields stay empty where there is nothing to say, here for a column without a plan point
    // name. layoutReadout gives empty texts no room.
    if (!c.PlanName.isEmpty())
        t.Label1 = u'\'' + c.PlanName + QStringLiteral("' ");
    t.Label3 = ColumnDisplayName(i);
    t.Label4 = QStringLiteral(" [") + ChannelTypeLetter(i) + QStringLiteral("] ");
    t.Label5 = QStringLiteral("F=")
               + TextFormat::FormatFloat(QStringLiteral("###.000"), c.FreqIndex * 0.125, sep)
               + u' ' + TxtMHz.text() + u' ';
    t.Label6 = QStringLiteral("L=") + TextFormat::FormatTenths(QStringLiteral("0.0"), c.Level, sep)
               + u' ' + LevelUnitText(levelUnit);
    // Digital columns have no V/A, so Label7 stays empty for them.
    if (!c.IsDigital) {
        // The mark for a missing value has to be tested before formatting, since 65535 tenths
        // would otherwise appear as 6553.5 dB.
        t.Label7 = c.VARatio == Chanls::kNotMeasured
                       ? TranslateText("V/A= - ")
                       : TextFormat::FormatTenths(QStringLiteral("V/A=0.0 "), c.VARatio, sep)
                             + TxtDB.text();
    }
    t.Label8 = c.CNRatio == Chanls::kNotMeasured
                   ? TranslateText("C/N= - ")
                   : TextFormat::FormatTenths(QStringLiteral("C/N=0.0 "), c.CNRatio, sep) + TxtDB.text();
    return t;
}

// Works on the bar's area and not just its top: the point may lie anywhere between the top and the
// plot's lower edge. The tolerance is in FreqIndex steps, so it covers more pixels in a wider
// plot.
ChanlsModel::Hit ChanlsModel::HitTest(const ChanlsFrame& f, int x, int y, int levelUnit) const
{
    Hit hit;
    if (!f.inPlot(x, y))
        return hit;
    const int fx = ChanlsMap::XToFreqIndex(f, x);
    // Stored levels are relative to the unit, while LevelToY expects axis values. Without u a dBmV
    // column would be tested 60 dB too low.
    const int u = Chanls::UnitOffset(levelUnit);
    for (int i = 0; i < FColumnCount; ++i) {
        const TFreqAndChann& c = FColumns[static_cast<std::size_t>(i)];
        if (std::abs(c.FreqIndex - fx) <= Chanls::kHitRange
            && y >= ChanlsMap::LevelToY(f, c.Level + u)) {
            // Neighbouring bars can both be within reach. The first hit is kept once and the last
            // one is overwritten as the loop goes on, so a single hit gives the same index in
            // both.
            if (hit.first < 0)
                hit.first = i;
            hit.last = i;
        }
    }
    return hit;
}

// A proposed 305 leaves p = 257, which rounds to 21 rows and a height of 21 * 12 + 48 + 2 = 302;
// 306 gives 22 rows and 314. A snapped height fed in again comes out unchanged.
HeightSnap ChanlsModel::SnapHeight(const ChanlsFrame& f, int proposedHeight)
{
    // With the standard margins this is 116, which rounds to 10 rows, so the smallest height
    // returned is 170.
    const int minPlot = Chanls::kMinHeight - f.T - f.B - 2;
    const int p = std::max(proposedHeight - f.T - f.B, minPlot);
    HeightSnap s;
    // Taken from the height before rounding. resizeEvent computes the pointers' step again from
    // the height the window really gets.
    s.snap = MulDiv(100, p, Chanls::kAxisMax - Chanls::kAxisMin);
    const int rows = (2 * p + Chanls::kRowStep) / (2 * Chanls::kRowStep); // round half up
    s.height = rows * Chanls::kRowStep + f.T + f.B + 2;
    return s;
}

// ---- data sections ----------------------------------------------------------

QString FormatChannelRow(const TFreqAndChann& c, int levelOffset)
{
    // The name is written with its prefix, which ParseChannelRow strips again. Doubling the quotes
    // keeps a quote inside the name from ending the field.
    QString name = c.Name.isEmpty() ? QString() : ChannelTable::ChannelPrefix() + c.Name;
    name.replace(u'"', QStringLiteral("\"\""));
    const int level = c.Level + levelOffset;
    return QStringLiteral("\"%1\",%2,%3,%4,%5,%6,%7,%8,%9,%10")
        .arg(name)
        .arg(c.FreqIndex)
        .arg(c.ChanIndex)
        .arg(static_cast<int>(static_cast<std::int8_t>(c.Bandwidth)))
        .arg(static_cast<int>(static_cast<std::int8_t>(c.AudioOffset)))
        .arg(static_cast<int>(static_cast<std::int8_t>(c.Spare)))
        .arg(c.IsDigital ? 1 : 0)
        .arg(level)
        .arg(static_cast<unsigned>(c.VARatio))
        .arg(static_cast<unsigned>(c.CNRatio));
}

// Overwrites c field by field, so after a refused level c already holds the new name and numbers.
// LoadData passes a copy for this reason. Fields that the row lacks, such as PlanName, keep their
// values.
bool ParseChannelRow(const QString& row, int levelOffset, TFreqAndChann& c)
{
    if (row.size() > kMaxChannelRowChars)
        return false;
    const QStringList items = TextFormat::SplitCommaText(row);
    if (items.size() != 10)
        return false;
    c.Name = ChannelTable::StripChannelPrefix(items[0]);
    c.FreqIndex = fieldNumber(items[1]);
    c.ChanIndex = fieldNumber(items[2]);
    c.Bandwidth = static_cast<std::uint8_t>(fieldNumber(items[3]) & 0xFF);
    c.AudioOffset = static_cast<std::uint8_t>(fieldNumber(items[4]) & 0xFF);
    c.Spare = static_cast<std::uint8_t>(fieldNumber(items[5]) & 0xFF);
    c.IsDigital = fieldNumber(items[6]) != 0 ? 1 : 0;
    const int level = fieldNumber(items[7]);
    if (level < Chanls::kFileLevelMin || level > Chanls::kFileLevelMax)
        return false;
    // The detour over 16 unsigned bits brings both readings of a level word to the same value:
    // with offset 0, 65436 and -100 both give -100. In dBmV the latter becomes -700.
    c.Level = static_cast<std::int16_t>(static_cast<std::uint16_t>((level - levelOffset) & 0xFFFF));
    c.VARatio = static_cast<std::uint16_t>(fieldNumber(items[8]) & 0xFFFF);
    c.CNRatio = static_cast<std::uint16_t>(fieldNumber(items[9]) & 0xFFFF);
    return true;
}

// Rows are numbered from 0 and their levels are converted to dBuV, so the file can be read again
// under another unit.
void ChanlsModel::SaveData(MemIniFile& file, int levelUnit, const Progress& progress) const
{
    using namespace ChanlsKeys;
    file.eraseSection(Cnannels);
    file.writeInteger(Cnannels, From, FFreqMin);
    file.writeInteger(Cnannels, To, FFreqMax);
    file.writeInteger(Cnannels, Num, FColumnCount);
    // Erasing first removes rows left over from an earlier save with more columns.
    file.eraseSection(CnannelsData);
    const QString saving = progress ? TranslateText("Save channels data 0%") : QString();
    if (progress)
        progress(progressText(saving, 0), 0);
    const int offset = Chanls::UnitOffset(levelUnit);
    for (int i = 0; i < FColumnCount; ++i) {
        file.writeString(CnannelsData, QString::number(i),
                         FormatChannelRow(FColumns[static_cast<std::size_t>(i)], offset));
        // Counts the finished rows: with 4 columns the steps are 25, 50, 75 and 100. The loop does
        // not run without columns, so the divisor is not zero here.
        const int percent = (i * 100 + 100) / FColumnCount;
        if (progress)
            progress(progressText(saving, percent), percent);
    }
}

bool ChanlsModel::LoadData(const MemIniFile& file, int levelUnit, int chanCount,
                           const Progress& progress, const std::function<void()>& pause)
{
    using namespace ChanlsKeys;
    FFromFile = true;
    auto report = [&](const QString& text, int percent) {
        if (progress)
            progress(text, percent);
        if (pause)
            pause();
    };
    report(TranslateText("Loading channels data 0%"), 0);

    int percent = 0;
    // Captures percent by reference, so the error text is reported at the progress reached when
    // the reading stopped.
    auto fail = [&] {
        FFreqMin = Chanls::kFreqIndexMin;
        FFreqMax = Chanls::kFreqIndexMax;
        if (progress)
            progress(TranslateText("Error of loading from a file!"), percent);
        return false;
    };

    // Without a "Num" entry the caller's channel count applies. Zero is accepted and leaves the
    // diagram without columns.
    const int num = file.readInteger(Cnannels, Num, chanCount);
    if (num < 0)
        return fail();
    // The columns hold 113 records; rows beyond them are not read.
    const int rows = std::min(num, Chanls::kMaxColumns);
    std::vector<TFreqAndChann> read;
    read.reserve(static_cast<std::size_t>(rows));
    const int offset = Chanls::UnitOffset(levelUnit);
    const QString loading = progress ? TranslateText("Loading channels data 0%") : QString();
    for (int i = 0; i < rows; ++i) {
        // Fields the file does not hold (plan point name, scan index) stay.
        TFreqAndChann c = FColumns[static_cast<std::size_t>(i)];
        // A missing row yields the default text with only three items, which ParseChannelRow
        // refuses. A gap in the numbering thus fails the whole load.
        if (!ParseChannelRow(file.readString(CnannelsData, QString::number(i), QStringLiteral("0,0,0")),
                             offset, c))
            return fail();
        read.push_back(std::move(c));
        percent = (i * 100 + 100) / rows;
        if (progress)
            progress(progressText(loading, percent), percent);
        if (pause)
            pause();
    }
    const int from = file.readInteger(Cnannels, From, Chanls::kFreqIndexMin);
    const int to = file.readInteger(Cnannels, To, Chanls::kFreqIndexMax);
    if (!(from < to && from >= Chanls::kFreqIndexMin && to <= Chanls::kFreqIndexMax))
        return fail();

    // Nothing below this point can refuse the file, so columns, count and window change together.
    for (int i = 0; i < rows; ++i)
        FColumns[static_cast<std::size_t>(i)] = std::move(read[static_cast<std::size_t>(i)]);
    FColumnCount = rows;
    FFreqMin = from;
    FFreqMax = to;
    if (progress)
        progress(QString(), 0);
    return true;
}

ChanlsSettings ChanlsModel::ReadSettings(const MemIniFile& ini)
{
    using ChanlsKeys::CHDSettings;
    ChanlsSettings s;
    s.FminIndex = ini.readInteger(CHDSettings, QStringLiteral("FminIndex"), Chanls::kFreqIndexMin);
    s.FmaxIndex = ini.readInteger(CHDSettings, QStringLiteral("FmaxIndex"), Chanls::kFreqIndexMax);
    // A bad limit discards both, since one of them combined with a default might still be an empty
    // window. A pair of 800 and 800 gives 40 and 7200.
    if (s.FminIndex >= s.FmaxIndex || s.FminIndex < Chanls::kFreqIndexMin
        || s.FmaxIndex > Chanls::kFreqIndexMax) {
        s.FminIndex = Chanls::kFreqIndexMin;
        s.FmaxIndex = Chanls::kFreqIndexMax;
    }
    s.Umin = ini.readInteger(CHDSettings, QStringLiteral("Umin"), Chanls::kAxisMin);
    s.Umax = ini.readInteger(CHDSettings, QStringLiteral("Umax"), Chanls::kAxisMax);
    if (s.Umin >= s.Umax || s.Umin < Chanls::kAxisMin || s.Umax > Chanls::kAxisMax) {
        s.Umin = Chanls::kAxisMin;
        s.Umax = Chanls::kAxisMax;
    }
    // A height the window cannot take (the settings file may hold anything)
    // is brought into the usable range.
    s.HSize = std::clamp(ini.readInteger(CHDSettings, QStringLiteral("HSize"), Chanls::kDefaultHeight),
                         Chanls::kMinHeight, 2000);
    return s;
}

// Stores the values unchecked, as ReadSettings does the checking. Writing the settings out with
// updateFile is left to the caller.
void ChanlsModel::WriteSettings(MemIniFile& ini, const ChanlsSettings& v)
{
    using ChanlsKeys::CHDSettings;
    ini.writeInteger(CHDSettings, QStringLiteral("FminIndex"), v.FminIndex);
    ini.writeInteger(CHDSettings, QStringLiteral("FmaxIndex"), v.FmaxIndex);
    ini.writeInteger(CHDSettings, QStringLiteral("Umin"), v.Umin);
    ini.writeInteger(CHDSettings, QStringLiteral("Umax"), v.Umax);
    ini.writeInteger(CHDSettings, QStringLiteral("HSize"), v.HSize);
}
