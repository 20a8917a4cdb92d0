/*
 * Keeps the markers in one vector whose order is the list order, and emits its signals only after
 * the vector and the current row agree again. Rows shift when markers are sorted or deleted, so
 * single markers are addressed by id and looked up through RowOfId, while m_current is a plain row
 * that has to be repaired wherever rows move. When both signals are due, markersChanged comes
 * before selectionChanged. The free functions at the end work without the model: they compute a
 * view window and turn typed text into 1/8 MHz steps.
 */
#include "displays/MarkerModel.h"

#include <algorithm>
#include <cmath>

MarkerModel::MarkerModel(QObject* parent) : QObject(parent) {}

int MarkerModel::clampFreq(int f)
{
    return std::clamp(f, kFreqMin, kFreqMax);
}

int MarkerModel::RowOfId(int id) const
{
    for (std::size_t r = 0; r < m_markers.size(); ++r)
        if (m_markers[r].id == id)
            return static_cast<int>(r);
    return -1;
}

// The pointer leads into the vector, so it must not be kept across a call that adds, deletes,
// replaces or sorts markers.
const Marker* MarkerModel::Find(int id) const
{
    const int r = RowOfId(id);
    return r < 0 ? nullptr : &m_markers[static_cast<std::size_t>(r)];
}

Marker* MarkerModel::findMutable(int id)
{
    const int r = RowOfId(id);
    return r < 0 ? nullptr : &m_markers[static_cast<std::size_t>(r)];
}

int MarkerModel::FirstFreeLabelNumber() const
{
    for (int n = 1; n <= kMaxNumber; ++n) {
        const bool used = std::any_of(m_markers.begin(), m_markers.end(),
                                      [n](const Marker& m) { return m.number == n; });
        if (!used)
            return n;
    }
    return kMaxNumber + 1;
}

int MarkerModel::Add(int freqIndex, int number)
{
    Marker m;
    m.id = m_nextId++;
    // A number given by the caller is taken as it is, even if another marker already has it.
    m.number = number != 0 ? number : FirstFreeLabelNumber();
    m.freqIndex = clampFreq(freqIndex);
    m.selected = true;
    for (Marker& o : m_markers)
        o.selected = false;
    m_markers.push_back(m);
    m_current = Count() - 1;
    emit markersChanged();
    emit selectionChanged();
    return m.id;
}

bool MarkerModel::SetFreqIndex(int id, int freqIndex)
{
    Marker* m = findMutable(id);
    if (!m)
        return false;
    const int f = clampFreq(freqIndex);
    // The comparison uses the clamped value: moving a marker from 7200 to 7300 changes nothing,
    // keeps its level and emits no signal, yet still returns true.
    if (m->freqIndex != f) {
        m->freqIndex = f;
        m->measuredDbuV.reset();
        emit markersChanged();
    }
    return true;
}

// An unknown id deselects every marker but leaves the current row alone. A change of the current
// row by itself emits nothing.
void MarkerModel::SelectOnly(int id)
{
    bool changed = false;
    for (Marker& m : m_markers) {
        const bool on = m.id == id;
        changed |= m.selected != on;
        m.selected = on;
    }
    if (const int r = RowOfId(id); r >= 0)
        m_current = r;
    if (changed)
        emit selectionChanged();
}

void MarkerModel::ToggleSelected(int id)
{
    if (Marker* m = findMutable(id)) {
        m->selected = !m->selected;
        // The marker becomes the current row even when the toggle switches it off; SetSelected, in
        // contrast, leaves the current row as it was.
        m_current = RowOfId(id);
        emit selectionChanged();
    }
}

void MarkerModel::SetSelected(int id, bool on)
{
    if (Marker* m = findMutable(id); m && m->selected != on) {
        m->selected = on;
        emit selectionChanged();
    }
}

void MarkerModel::SetSelection(const std::vector<bool>& rows)
{
    bool changed = false;
    for (std::size_t r = 0; r < m_markers.size(); ++r) {
        const bool on = r < rows.size() && rows[r];
        changed |= m_markers[r].selected != on;
        m_markers[r].selected = on;
    }
    if (changed)
        emit selectionChanged();
}

void MarkerModel::ClearSelection()
{
    SetSelection({});
}

int MarkerModel::FirstSelectedRow() const
{
    for (std::size_t r = 0; r < m_markers.size(); ++r)
        if (m_markers[r].selected)
            return static_cast<int>(r);
    return -1;
}

int MarkerModel::SelectedCount() const
{
    return static_cast<int>(std::count_if(m_markers.begin(), m_markers.end(),
                                          [](const Marker& m) { return m.selected; }));
}

void MarkerModel::SetCurrentRow(int row)
{
    m_current = (row >= 0 && row < Count()) ? row : -1;
}

int MarkerModel::DeleteSelected()
{
    // Has to be read before the erase, which removes the selection it is taken from.
    const int remembered = FirstSelectedRow();
    const auto before = m_markers.size();
    std::erase_if(m_markers, [](const Marker& m) { return m.selected; });
    const int deleted = static_cast<int>(before - m_markers.size());
    if (deleted == 0)
        return 0;
    m_current = -1;
    if (!m_markers.empty()) {
        // With five rows and 1 and 3 selected, three rows remain and row 1, the former row 2, is
        // selected. With 3 and 4 selected, row 3 no longer exists and the last row, 2, is taken.
        const int row = remembered < Count() ? remembered : Count() - 1;
        m_markers[static_cast<std::size_t>(row)].selected = true;
        m_current = row;
    }
    emit markersChanged();
    emit selectionChanged();
    return deleted;
}

void MarkerModel::Clear()
{
    if (m_markers.empty())
        return;
    m_markers.clear();
    m_current = -1;
    emit markersChanged();
    emit selectionChanged();
}

void MarkerModel::Replace(const std::vector<Entry>& entries)
{
    m_markers.clear();
    m_current = -1;
    for (const Entry& e : entries) {
        if (Count() >= kMaxMarkers)
            break;
        Marker m;
        // Ids continue from the old ones, so an id held from before the replacement finds no
        // marker instead of a wrong one.
        m.id = m_nextId++;
        m.number = e.number;
        m.freqIndex = clampFreq(e.freqIndex);
        m_markers.push_back(m);
    }
    emit markersChanged();
    emit selectionChanged();
}

void MarkerModel::SortByFrequency()
{
    // The id carries the current row through the sort. 0 can stand for "none" because ids start at
    // 1.
    const int currentId = m_current >= 0 ? m_markers[static_cast<std::size_t>(m_current)].id : 0;
    // A list already in order emits nothing, so a listener that sorts on every markersChanged does
    // not call itself without end.
    if (std::is_sorted(m_markers.begin(), m_markers.end(),
                       [](const Marker& a, const Marker& b) { return a.freqIndex < b.freqIndex; }))
        return;
    std::stable_sort(m_markers.begin(), m_markers.end(),
                     [](const Marker& a, const Marker& b) { return a.freqIndex < b.freqIndex; });
    m_current = currentId ? RowOfId(currentId) : -1;
    emit markersChanged();
}

std::vector<int> MarkerModel::Frequencies() const
{
    std::vector<int> out;
    out.reserve(m_markers.size());
    for (const Marker& m : m_markers)
        out.push_back(m.freqIndex);
    return out;
}

std::vector<int> MarkerModel::Ids() const
{
    std::vector<int> out;
    out.reserve(m_markers.size());
    for (const Marker& m : m_markers)
        out.push_back(m.id);
    return out;
}

bool MarkerModel::SetMeasuredLevel(int id, int levelDbuV)
{
    Marker* m = findMutable(id);
    if (!m)
        return false;
    m->measuredDbuV = levelDbuV;
    emit markersChanged();
    return true;
}

FreqWindow GoToLabelWindow(int freqIndex)
{
    // 72 steps are 9 MHz and 144 are 18 MHz. Marker 50 would start below the band and gets 40 ..
    // 184; marker 7190 would end at 7262 and gets 7056 .. 7200.
    int start = freqIndex - 72 >= MarkerModel::kFreqMin ? freqIndex - 72 : MarkerModel::kFreqMin;
    if (start + 144 > MarkerModel::kFreqMax)
        start = MarkerModel::kFreqMax - 144;
    return {start, start + 144};
}

namespace MarkerFreqEdit {

Parsed Parse(const QString& text, QChar decimalSeparator)
{
    Parsed out;
    QString t = text.trimmed();
    if (t.isEmpty())
        return out;
    // Only digits, one separator and a leading sign: no exponents, no "inf".
    int seps = 0;
    // isDigit also accepts digits of other scripts, hence the ASCII test. With a comma as
    // separator, "100.5" is refused here as not a number.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == decimalSeparator)
            ++seps;
        else if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+')))
            return out;
    }
    if (seps > 1)
        return out;
    t.replace(decimalSeparator, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The bound keeps v * 8 well inside the range of int for the cast below.
    if (!ok || !std::isfinite(v) || std::abs(v) > 1e6)
        return out;
    // 100.3 gives 802.4 + 0.5, cut to 802, which is 100.25 MHz. The range is checked after
    // rounding, so 4.95 becomes 40 and is accepted as 5 MHz.
    const int a = static_cast<int>(std::trunc(v * 8 + 0.5));
    out.freqIndex = a;
    out.result = (a >= MarkerModel::kFreqMin && a <= MarkerModel::kFreqMax) ? Result::Ok
                                                                            : Result::OutOfRange;
    return out;
}

QChar FilterKey(const QString& text, QChar key, QChar decimalSeparator, int& maxLength)
{
    const bool isPoint = key == u'.' || key == u',';
    const bool hasSep = text.contains(decimalSeparator);
    // Without a separator the box takes three digits, enough for 900. Once there is a separator,
    // digits leave the limit set when it was typed.
    if (!hasSep && !isPoint)
        maxLength = 3;
    if (key == u'\r' || key == u'\b' || (key >= u'0' && key <= u'9'))
        return key;
    if (isPoint) {
        if (hasSep)
            return QChar(kRefused);
        // Room for the separator and three decimals, counted for a separator typed at the end:
        // "97" gives 6, as in "97.125".
        maxLength = static_cast<int>(text.size()) + 4;
        return decimalSeparator;
    }
    return QChar(kRefused);
}

} // namespace MarkerFreqEdit
