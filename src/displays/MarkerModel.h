#pragma once
// The markers of the spectrum graph without a window: numbered frequencies
// with a selection state, in list order. The graph draws them as flags, the
// markers window lists them, the files store them. Each marker carries an id
// that stays its own through sorting and deletions of other markers, so a
// flag or a pending marker scan finds its marker again by id, never by row.
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct Marker {
    int id = 0;
    int number = 0;     // the caption of its row (1 .. 999 when chosen by the list)
    int freqIndex = 0;  // 1/8 MHz
    bool selected = false;
    // Level read by the marker scan, 0.1 dBuV; cleared when the marker moves.
    std::optional<int> measuredDbuV;
};

class MarkerModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMarkers = 35;
    static constexpr int kMaxNumber = 999;
    static constexpr int kFreqMin = 40;
    static constexpr int kFreqMax = 7200;

    explicit MarkerModel(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(m_markers.size()); }
    bool CanAdd() const { return Count() < kMaxMarkers; }
    const std::vector<Marker>& Markers() const { return m_markers; }
    const Marker& At(int row) const { return m_markers.at(static_cast<std::size_t>(row)); }
    int RowOfId(int id) const;           // -1 when there is no such marker
    const Marker* Find(int id) const;    // null when there is no such marker

    // The smallest number 1 .. 999 no marker uses; 1000 when all are taken.
    int FirstFreeLabelNumber() const;

    // Appends a marker (number 0: the first free number) at a frequency
    // clamped to 40 .. 7200; it becomes the only selected marker and the
    // current row. No limit here: the callers keep the count below 35.
    // Returns the new marker's id.
    int Add(int freqIndex, int number = 0);
    // Moves a marker (clamped to 40 .. 7200); false when the id is unknown.
    bool SetFreqIndex(int id, int freqIndex);

    // Selection.
    void SelectOnly(int id);
    void ToggleSelected(int id);
    void SetSelected(int id, bool on);
    // The selection of every row at once (missing entries: unselected).
    void SetSelection(const std::vector<bool>& rows);
    void ClearSelection();
    bool HasSelection() const { return FirstSelectedRow() >= 0; }
    int FirstSelectedRow() const;
    int SelectedCount() const;
    // The list's current row (-1: none), kept inside the list.
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);

    // Deletes the selected markers. When markers remain, the row that was the
    // first selected one (or the last row, when that is gone) becomes the
    // current and selected row. Returns how many were deleted.
    int DeleteSelected();
    void Clear();
    // Replaces every marker by markers with these numbers and frequencies
    // (at most 35; nothing selected).
    struct Entry {
        int number;
        int freqIndex;
    };
    void Replace(const std::vector<Entry>& entries);

    // Ascending frequency; markers of the same frequency keep their order.
    void SortByFrequency();

    // The frequencies in list order (what a marker scan or a file takes).
    std::vector<int> Frequencies() const;
    std::vector<int> Ids() const;

    // Stores the level read at a marker (0.1 dBuV); false when the id is unknown.
    bool SetMeasuredLevel(int id, int levelDbuV);

signals:
    // Markers added, removed, moved, sorted or given a level.
    void markersChanged();
    void selectionChanged();

private:
    Marker* findMutable(int id);
    static int clampFreq(int f);

    std::vector<Marker> m_markers;
    int m_nextId = 1;
    int m_current = -1;
};

// The frequency window "Show a marker" moves to: 18 MHz with the marker
// 9 MHz above its lower edge where the band allows.
struct FreqWindow {
    int from;
    int to;
};
FreqWindow GoToLabelWindow(int freqIndex);

// The marker frequency dialog's rules, without a window.
namespace MarkerFreqEdit {

enum class Result { Ok, NotANumber, OutOfRange };
struct Parsed {
    Result result = Result::NotANumber;
    int freqIndex = 0; // nearest 1/8 MHz, halves up (valid unless NotANumber)
};
// Reads a decimal number written with the given separator, rounds it to the
// nearest 1/8 MHz and checks 5 .. 900 MHz.
Parsed Parse(const QString& text, QChar decimalSeparator);

// The bell character: a refused key.
constexpr char16_t kRefused = 7;
// The key filter of the frequency box for one typed character. Returns the
// character to insert (the separator for "." and ","), the bell character for
// a refused key, or the key itself (digits, backspace, Enter). maxLength is
// the box's maximum length, changed as the filter says.
QChar FilterKey(const QString& text, QChar key, QChar decimalSeparator, int& maxLength);

} // namespace MarkerFreqEdit
