/*
 * Converts list rows back into packed plan points. RebuildPlanFromView passes each row to
 * PointFromRow, which takes one of two paths: fromSource starts from the stored point and
 * overwrites what was edited, while fromTexts builds a new point from the cells. Both share the
 * small text converters at the top, which end in ParseNumber and replace unreadable input with a
 * default instead of failing. The separator must be the one the rows were filled with.
 */
#include "plans/PlanRebuild.h"

#include "device/FreqPlanTexts.h"
#include "device/RecordNames.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <QRegularExpression>

#include <cmath>

using namespace PlanView;
using namespace PlanTexts;

namespace PlanRebuild {

namespace {

// Typed-in names keep what the point dialog accepts; an edited name of a
// known point may use the record's whole field.
constexpr std::size_t kTypedNameChars = 6;
// Used for the frequency alone; the other numeric fields fall back to 0 through numberOr0.
constexpr double kNoNumberFreqMHz = 85.25;

double numberOr0(const QString& text, QChar sep)
{
    return ParseNumber(text, sep).value_or(0.0);
}

// Truncates and clamps to 16 bits before the cast, which would be undefined for a value out of
// range: "6952.8" gives 6952, "0.9" and "-5" give 0, "70000" gives 65535.
std::uint16_t symbolRate(const QString& text, QChar sep)
{
    const double v = std::trunc(numberOr0(text, sep));
    if (!(v > 0))
        return 0;
    return v >= 65535 ? 65535 : static_cast<std::uint16_t>(v);
}

std::uint8_t noiseOf(const QString& text, QChar sep)
{
    if (text.isEmpty())
        return 0;
    return NoiseShiftFromMHz(numberOr0(text, sep));
}

std::uint8_t bandOf(const QString& text, QChar sep)
{
    if (text == QLatin1String("-"))
        return 0;
    return BandFromMHz(numberOr0(text, sep));
}

TPackedFreq freqOf(const QString& text, bool digital, QChar sep)
{
    return PackPointFreq(ParseNumber(text, sep).value_or(kNoNumberFreqMHz), digital);
}

// The COFDM fields of texts alone, with the defaults for unlisted texts.
TCofdmFields cofdmFromTexts(const Cells& c)
{
    TCofdmFields f;
    f.Carriers = CarriersFromText(c[colCarriers]).value_or(2);
    f.Guard = GuardFromText(c[colGuard]).value_or(3);
    f.Hierarchy = HierarchyFromText(c[colHierarchy]).value_or(3);
    f.Inverted = c[colSpectrum] == TxtInv.text();
    f.LpRate = CodeRateFromText(c[colLpRate]).value_or(4);
    f.HpRate = CodeRateFromText(c[colHpRate]).value_or(4);
    f.Width = WidthFromText(c[colWidth]).value_or(2);
    return f;
}

TNotebookFreqPlan010Point fromTexts(const Cells& c, QChar sep)
{
    TNotebookFreqPlan010Point p;
    RecordNames::EncodeInto(p.Name, c[colName], kTypedNameChars);
    p.Freq = freqOf(c[colFreq], c[colType] == TxtD.text(), sep);
    p.NoiseShift = noiseOf(c[colNoise], sep);
    p.Band = bandOf(c[colBand], sep);
    const int m = ModulationFromText(c[colModulation]).value_or(modNone);
    p.Tuning.Modulation = static_cast<std::uint8_t>(m);
    if (IsQam(m))
        p.Tuning.Params = symbolRate(c[colSymbolRate], sep);
    else if (IsCofdm(m))
        p.Tuning.Params = cofdmFromTexts(c).ToParams();
    return p;
}

TNotebookFreqPlan010Point fromSource(const TPlanViewRow& row, QChar sep)
{
    const TNotebookFreqPlan010Point& src = *row.Source;
    const Cells& c = row.Cells;
    // Renders the source again to find the edits by comparing texts. The row's own "No." is passed
    // in, so that cell never counts as changed. With another separator than at filling, "85.250"
    // would differ from "85,250" and untouched numbers would be read anew.
    const Cells shown = PointCells(src, c[colNo], sep);
    const auto changed = [&](Column col) { return c[col] != shown[col]; };

    TNotebookFreqPlan010Point p = src;
    if (changed(colName))
        RecordNames::EncodeInto(p.Name, c[colName], TNotebookFreqPlan010Point::kNameMaxChars);
    // The digital flag shares the packed word with the frequency, so the type is settled first.
    // Changing just "A" to "D" sets that one bit and leaves the frequency bits alone.
    const bool digital = changed(colType) ? c[colType] == TxtD.text() : src.IsDigital();
    if (changed(colFreq))
        p.Freq = freqOf(c[colFreq], digital, sep);
    else
        p.Freq = static_cast<TPackedFreq>((src.Freq & ~PackedFreq::kDigitalFlag)
                                          | (digital ? PackedFreq::kDigitalFlag : 0));
    if (changed(colNoise))
        p.NoiseShift = noiseOf(c[colNoise], sep);
    if (changed(colBand))
        p.Band = bandOf(c[colBand], sep);

    // Relies on the enum keeping the modulation and its settings contiguous from colModulation to
    // colLpRate; a column added outside that range would not be noticed here.
    bool settingsChanged = false;
    for (int col = colModulation; col <= colLpRate; ++col)
        settingsChanged = settingsChanged || changed(static_cast<Column>(col));
    if (!settingsChanged)
        return p; // modulation and parameter word as they were

    const int srcMod = src.Tuning.Modulation;
    const int m = changed(colModulation) ? ModulationFromText(c[colModulation]).value_or(modNone) : srcMod;
    p.Tuning.Modulation = static_cast<std::uint8_t>(m);
    if (IsQam(m)) {
        // The source's parameter word is a symbol rate only if the source was QAM. After a change
        // from COFDM it holds bit fields, so the rate must come from the text.
        const bool keep = IsQam(srcMod) && !changed(colSymbolRate);
        p.Tuning.Params = keep ? src.Tuning.Params : symbolRate(c[colSymbolRate], sep);
    } else if (IsCofdm(m)) {
        // Each field from its text when that was changed and names a value,
        // else as the source had it (nothing when the source was no COFDM point).
        const TCofdmFields base =
            IsCofdm(srcMod) ? TCofdmFields::FromParams(src.Tuning.Params) : TCofdmFields{};
        TCofdmFields f = base;
        // Skips a changed text that names no value, so one unusable cell leaves its field at the
        // base value without disturbing the others.
        const auto take = [&](Column col, std::optional<int> v, int& field) {
            if (changed(col) && v)
                field = *v;
        };
        take(colCarriers, CarriersFromText(c[colCarriers]), f.Carriers);
        take(colGuard, GuardFromText(c[colGuard]), f.Guard);
        take(colHierarchy, HierarchyFromText(c[colHierarchy]), f.Hierarchy);
        take(colLpRate, CodeRateFromText(c[colLpRate]), f.LpRate);
        take(colHpRate, CodeRateFromText(c[colHpRate]), f.HpRate);
        take(colWidth, WidthFromText(c[colWidth]), f.Width);
        // Handled apart from take because this field is a bool, not an int.
        if (changed(colSpectrum))
            if (const std::optional<bool> inv = SpectrumFromText(c[colSpectrum]))
                f.Inverted = *inv;
        p.Tuning.Params = f.ToParams();
    } else {
        // No settings: a modulation set to "-" clears them, an unchanged one
        // (a code the list shows as "-") keeps them.
        p.Tuning.Params = changed(colModulation) ? 0 : src.Tuning.Params;
    }
    return p;
}

} // namespace

std::optional<double> ParseNumber(const QString& text, QChar sep)
{
    QString t = text.trimmed();
    if (sep != u'.') {
        if (t.contains(u'.'))
            return std::nullopt;
        t.replace(sep, u'.');
    }
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

TNotebookFreqPlan010Point PointFromRow(const TPlanViewRow& row, QChar sep)
{
    return row.Source ? fromSource(row, sep) : fromTexts(row.Cells, sep);
}

} // namespace PlanRebuild

bool RebuildPlanFromView(TNotebookFreqPlan010& plan, const QString& planName, const TPlanViewRows& rows,
                         QChar sep, QString* error)
{
    if (rows.size() > static_cast<std::size_t>(TNotebookFreqPlan010::kMaxPoints)) {
        if (error)
            *error = TranslateText("A channel plan holds at most 112 points:") + QStringLiteral(" %1")
                                                                                  .arg(rows.size());
        return false;
    }
    // The points are built aside while the plan is still untouched, and sources are copies held by
    // the rows, so the old points can be replaced afterwards.
    TNotebookFreqPlan010PointSet points;
    points.reserve(rows.size());
    for (const TPlanViewRow& r : rows)
        points.push_back(PlanRebuild::PointFromRow(r, sep));
    plan.setNameText(planName);
    plan.Points = std::move(points);
    // Counted from plan.Points because points has been moved from; the limit checked above keeps
    // the number within a byte.
    plan.PointCount = static_cast<std::uint8_t>(plan.Points.size());
    return true;
}
