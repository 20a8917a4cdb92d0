#pragma once
// The TV system editor without its window: the unit conversions, the header
// and channel checks, the proposal for a new channel, the key filter of the
// audio shift, the rows of the channel list, the rules of the editor's actions
// and the course of a transfer to and from the meter. The editor window
// (TVSytemForm) shows this state and hands it its events.
#include "device/TvSystemRecord.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace TvSysEdit {

// ---------------------------------------------------------------- units

// 1/8 MHz steps as MHz: (n >> 3) + (n & 7) * 0.125.
double EighthsToMHz(int n);
// MHz as 1/8 MHz steps, truncated toward zero and never rounded: x is taken
// in single precision, then trunc(x) * 8 + trunc((x - trunc(x)) * 8). 6.55 MHz
// gives 52 (6.500 MHz).
int MHzToEighths(double x);
// A number of MHz as the editor shows it: "0.000" with the given separator.
QString MHzText(double mhz, QChar sep);

// ---------------------------------------------------------------- checks

// The result of the header check.
struct HeaderCheck {
    bool ok = true;
    QString message; // translated, when not ok
    enum class Field { None, Name, Shift };
    Field focus = Field::None;
    // The shift field's new text once the shift was taken (the typed value as
    // "0.000"); empty when the field stays as it is.
    QString shiftText;
};

// Moves the name and the audio shift from the fields into the record: the
// channel count byte first; a name that is blank after trimming fails ("Check
// TV system name!") and changes nothing else; the untrimmed name goes in as
// at most 16 bytes and a zero byte (the bytes behind that zero stay as they
// were); a shift that is no number, above 20 or below 1 MHz fails ("Check
// audio shift!") with the new name already stored.
HeaderCheck CheckTvSysHeader(TTvSysInfo& sys, const QString& nameText, const QString& shiftText, QChar sep);

// What Enter leaves in the shift field after the header check: a value above
// 20 shows "20.000", below 1 "1.000"; nothing when it stays as typed (or is
// no number).
std::optional<QString> LimitedShiftText(const QString& shiftText, QChar sep);

struct BadChannel {
    std::size_t index = 0; // into the record's channels (sorted by then)
    QString message;       // translated
};

// Sorts the channels by frequency (channels of one frequency keep their
// order), then walks them from the lowest: the lowest must start at 5 MHz or
// above, every band must end at 900 MHz or below and must not start below the
// end of the band before it (bands that touch pass), every width must lie
// within 1.5 .. 20 MHz ("Check band in TV sys"); when all bands pass,
// no two channels of different frequencies may share a name (after trimming,
// case-sensitive; two empty names count as equal). The first broken rule
// names its channel; nothing when all pass. The count byte is not touched.
std::optional<BadChannel> FindBadChannel(TTvSysInfo& sys);

// ---------------------------------------------------------------- proposals

// The name proposed after a channel of this name: the next number with as
// many digits ("021" gives "022", "999" gives "1"), or after a leading S the
// next number behind it ("S07" gives "S08", "S99" gives "S1"); nothing for an
// empty name, a name of four or more digits, or an S elsewhere ("1S").
std::optional<QString> ProposeName(const QString& name);

// The presets of the channel dialog for a new channel; an empty text is not
// proposed.
struct ChannelProposal {
    QString name;
    QString freq;
    QString width;
};
// After the selected channel: the next name, the frequency one width above
// and the same width. Without one: "1", 49.750 and 8.000.
ChannelProposal ProposeChannel(const TSysChannel* selected, QChar sep);

// The channel dialog's fields into a channel: the frequency truncated to
// 1/8 MHz (0 when it is no number), the width as trunc(width * 8), the name
// trimmed, at most 4 bytes. The spare byte is not touched.
void ReadChannelFields(TSysChannel& c, const QString& freq, const QString& width, const QString& name, QChar sep);

// ---------------------------------------------------------------- key filter

// What the audio shift field does with a typed key.
struct KeyDecision {
    bool accept = true; // false: refused with the beep
    QChar insert;       // the character that goes in (null for Enter and Backspace)
    int maxLength = -1; // the field's length limit from this key on; -1 unchanged
    bool enter = false; // Enter: take the shift (header check)
};
// Without a separator in the text (and the key none) the limit becomes 2;
// digits and Backspace pass; '.' and ',' become the system's separator once
// (the limit then allows three decimals) and are refused as a second one;
// every other key is refused.
KeyDecision ShiftEditKey(const QString& text, QChar key, QChar sep, bool enter, bool backspace);

// ---------------------------------------------------------------- rows

// The rows of the channel list: one per channel, ascending by frequency,
// channels of one frequency in vector order. Each row keeps the index of its
// channel, so that edit and delete hit the selected channel also when two
// channels share a frequency.
std::vector<std::size_t> ListRows(const TTvSysInfo& sys);
// The row of a channel; -1 when there is none.
int RowOfChannel(const TTvSysInfo& sys, std::size_t index);

// Appends a channel; returns its row.
int AddChannel(TTvSysInfo& sys, const TSysChannel& c);
// Removes the channel of a row; returns the row to select afterwards (the
// one now at that place, the last one, or -1 for an empty list).
int DeleteRow(TTvSysInfo& sys, int row);
// All channels gone, count, shift and name zero; the parameters stay.
void ClearSystem(TTvSysInfo& sys);

// ---------------------------------------------------------------- actions

struct EditorState {
    int rows = 0;
    int selected = -1;      // selected row, -1 none
    bool writing = false;   // a write's progress runs
    bool linkAlive = false;
    int request = 0;        // the request the editor has pending
};

struct ActionRules {
    bool first = false, previous = false, next = false, last = false;
    bool add = false, del = false, edit = false, newSystem = false;
    bool send = false, loadDevice = false, loadFile = false, saveFile = false, report = false;
};
// Navigation by the selection; add below 112 rows; send and read only with a
// live link and no request pending (a read still running would otherwise
// overwrite what is sent, and take the write's end for its own); save and
// report with rows; nothing that changes the system while a write runs.
ActionRules Rules(const EditorState& s);

// ---------------------------------------------------------------- transfer

// The course of the editor's requests: 30 reads the meter's TV system, 31
// writes the edited one. The progress of a write moves while the link
// answers and ends when the write has been reported done; it never waits for
// a failure count that nothing resets.
class Transfer {
public:
    // The read is pending from the start when the link is alive.
    explicit Transfer(bool linkAlive);

    int Request() const { return m_request; }
    // Opened without a live link ("Offline mode"): a lost link leaves it open.
    bool Offline() const { return m_offline; }
    void SetOffline(bool offline) { m_offline = offline; }
    bool Writing() const { return m_writing; }
    int Progress() const { return m_progress; }

    // The device thread asks for its request.
    struct RequestAnswer {
        bool setCode = false; // hand out `code`
        int code = 0;
        bool unhook = false;  // nothing to do: empty the request slot
        bool lost = false;    // the link went: give the meter back and close
    };
    RequestAnswer OnRequest(bool linkAlive);

    // The device thread reports the end of a job.
    enum class Done { Ignored, ReadEnded, WriteEnded };
    Done OnDone(bool hasDevice, bool linkAlive, int deviceCode);

    // The read action; false (nothing changes) without a live link.
    bool StartRead(bool linkAlive);
    // The write action, after the checks passed and the record went to the
    // device; false (nothing starts) without a live link.
    bool StartWrite(bool linkAlive);
    // A step of the progress timer; true when the bar moved. It pauses while
    // the link is down or failing, and stays below full until the end of the
    // write is reported.
    bool Tick(bool linkAlive, int failCount);
    // The write can no longer be reported (nobody serves the editor's slots
    // any more): the progress ends without it.
    void AbandonWrite();

    static constexpr int kProgressMax = 100;

private:
    int m_request = 0;
    bool m_offline = false;
    bool m_writing = false;
    int m_progress = 0;
};

} // namespace TvSysEdit
