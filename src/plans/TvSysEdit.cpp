/*
 * Edits a TTvSysInfo record in steps of 1/8 MHz: typed text is parsed with the caller's decimal
 * separator, truncated to those steps and stored, and the band checks and the proposals then start
 * from the stored values. Both checks change the record as they run, the header check by storing
 * fields and the channel check by sorting. List rows are derived from the channel vector on
 * demand, so a row number holds only until the channels change. Transfer is a separate state
 * machine for reads and writes; its pending request and writing state reach Rules through
 * EditorState and decide which actions are open.
 */
#include "plans/TvSysEdit.h"

#include "device/RQDeviceInterface.h"
#include "platform/AnsiCodec.h"
#include "platform/Language.h"
#include "platform/TextFormat.h"
#include "plans/PlanRebuild.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace TvSysEdit {

namespace {

constexpr int kLowestEdge = 40;    // 5 MHz in 1/8 MHz
constexpr int kHighestEdge = 7200; // 900 MHz
// In 1/8 MHz steps, as Freq and Band are. A carrier at 49.75 MHz is 398, so its band starts at
// 388, which is 48.5 MHz.
constexpr int kCarrierAboveEdge = 10; // the vision carrier lies 1.25 MHz above the band's lower edge

std::optional<double> number(const QString& text, QChar sep)
{
    return PlanRebuild::ParseNumber(text, sep);
}

} // namespace

// ---------------------------------------------------------------- units

double EighthsToMHz(int n)
{
    // The shift gives whole MHz and the low three bits the eighths: 398 gives 49 and 6, so 49.75.
    return double(n >> 3) + double(n & 7) * 0.125;
}

// NaN is replaced by 0 before the clamp, because clamp would hand it through and converting it to
// int is undefined.
int MHzToEighths(double x)
{
    // Far beyond any frequency; keeps the conversion to int defined.
    const float f = static_cast<float>(std::clamp(std::isnan(x) ? 0.0 : x, -1.0e6, 1.0e6));
    const float whole = std::trunc(f);
    return static_cast<int>(whole) * 8 + static_cast<int>(std::trunc((f - whole) * 8.0f));
}

QString MHzText(double mhz, QChar sep)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), mhz, sep);
}

// ---------------------------------------------------------------- checks

HeaderCheck CheckTvSysHeader(TTvSysInfo& sys, const QString& nameText, const QString& shiftText, QChar sep)
{
    HeaderCheck r;
    // The count is one byte and matches the vector only up to 255 channels; Rules closes the add
    // action at kMaxChannels, well below that.
    sys.ChanCount = static_cast<std::uint8_t>(sys.Channels.size());
    if (nameText.trimmed().isEmpty()) {
        r.ok = false;
        r.focus = HeaderCheck::Field::Name;
        r.message = TranslateText("Check TV system name!");
        return r;
    }
    // The cut comes after encoding because the limit counts stored bytes. Name needs one element
    // more than kNameMaxChars for the closing zero.
    const QByteArray bytes = AnsiCodec::encode(nameText).left(qsizetype(TTvSysInfo::kNameMaxChars));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        sys.Name[std::size_t(i)] = static_cast<std::uint8_t>(bytes[i]);
    sys.Name[std::size_t(bytes.size())] = 0;

    const std::optional<double> shift = number(shiftText, sep);
    if (!shift || *shift > 20 || *shift < 1) {
        r.ok = false;
        r.focus = HeaderCheck::Field::Shift;
        r.message = TranslateText("Check audio shift!");
        return r;
    }
    sys.AudioShift = static_cast<std::uint8_t>(MHzToEighths(*shift));
    // The field shows the typed value, not the stored one: 6.55 is shown with three decimals while
    // the record holds 52, which is 6.5 MHz.
    r.shiftText = MHzText(*shift, sep);
    return r;
}

std::optional<QString> LimitedShiftText(const QString& shiftText, QChar sep)
{
    // The limits must match those of CheckTvSysHeader, so that the text put in the field passes
    // the next check.
    const std::optional<double> shift = number(shiftText, sep);
    if (!shift)
        return std::nullopt;
    if (*shift > 20)
        return MHzText(20, sep);
    if (*shift < 1)
        return MHzText(1, sep);
    return std::nullopt;
}

std::optional<BadChannel> FindBadChannel(TTvSysInfo& sys)
{
    std::vector<TSysChannel>& ch = sys.Channels;
    // This reorders the record itself, so channel indices and pointers taken earlier no longer
    // fit. Afterwards vector order equals row order, and the reported index can serve as a row.
    std::stable_sort(ch.begin(), ch.end(), CompareSysChannels);
    const auto bad = [](std::size_t i, const char* text) { return BadChannel{i, TranslateText(text)}; };
    int previousUpper = kLowestEdge;
    for (std::size_t i = 0; i < ch.size(); ++i) {
        // Signed arithmetic lets a carrier below 10 give a negative edge instead of wrapping. Freq
        // 398 with Band 64 spans 388 to 452; a following channel at 462 starts at 452 and just
        // touches it.
        const int lower = int(ch[i].Freq) - kCarrierAboveEdge;
        const int upper = lower + int(ch[i].Band);
        // Testing the first channel is enough: a later band that starts too low also starts below
        // previousUpper and fails the crossing test.
        if (i == 0 && lower < kLowestEdge)
            return bad(i, "Minimal channel frequency of channel cannot be less of 5 MHz!");
        if (upper > kHighestEdge)
            return bad(i, "Maximal frequency of channel cannot be more of 900 MHz!");
        if (lower < previousUpper)
            return bad(i, "The frequency range of the channel crosses a range previous!");
        // A width the channel dialog would not take: the TV system files
        // refuse such a channel, so it is neither saved nor sent.
        if (ch[i].Band < SysChannelLimits::kMinWidth || ch[i].Band > SysChannelLimits::kMaxWidth)
            return bad(i, "Check band in TV sys");
        previousUpper = upper;
    }
    for (std::size_t a = 0; a < ch.size(); ++a) {
        const QString name = ch[a].nameText().trimmed();
        for (std::size_t b = 0; b < ch.size(); ++b) {
            // Channels of equal frequency have already failed as overlapping, so here the
            // frequency comparison only keeps a channel from being compared with itself.
            if (ch[b].Freq != ch[a].Freq && ch[b].nameText().trimmed() == name)
                return bad(a, "The name is used in other channel!");
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- proposals

std::optional<QString> ProposeName(const QString& name)
{
    const QString t = name.trimmed();
    const qsizetype length = t.size();
    if (length == 0)
        return std::nullopt;
    // Text that is no number counts as 0, so the proposal after it is built from 1.
    const auto toInt = [](const QString& s) {
        bool ok = false;
        const int v = s.toInt(&ok);
        return ok ? v : 0;
    };
    if (!name.contains(u'S') && !name.contains(u's')) {
        const int v = toInt(t);
        if (v == 999)
            return QStringLiteral("1");
        if (length >= 4)
            return std::nullopt;
        return TextFormat::FormatInt(v + 1, int(length), true);
    }
    const QChar letter = t.front();
    if (letter != u'S' && letter != u's')
        return std::nullopt;
    const int v = toInt(t.mid(1));
    if (v == 99)
        return QString(letter) + u'1';
    // The length includes the letter, so "S07" keeps two digits. A lone "S" has none and gives
    // "S1"; longer names get the plain number, "S100" giving "S101".
    const int digits = length == 3 ? 2 : length == 2 ? 1 : 0;
    return QString(letter) + (digits > 0 ? TextFormat::FormatInt(v + 1, digits, true) : QString::number(v + 1));
}

ChannelProposal ProposeChannel(const TSysChannel* selected, QChar sep)
{
    ChannelProposal p;
    if (!selected) {
        p.name = QStringLiteral("1");
        p.freq = MHzText(49.75, sep);
        p.width = MHzText(8, sep);
        return p;
    }
    p.name = ProposeName(selected->nameText()).value_or(QString());
    // With equal widths the new band starts exactly where the selected one ends, which
    // FindBadChannel accepts: 49.75 with width 8 proposes 57.75.
    p.freq = MHzText(EighthsToMHz(selected->Freq) + selected->Band * 0.125, sep);
    p.width = MHzText(selected->Band * 0.125, sep);
    return p;
}

void ReadChannelFields(TSysChannel& c, const QString& freq, const QString& width, const QString& name, QChar sep)
{
    const std::optional<double> f = number(freq, sep);
    const int eighths = f ? MHzToEighths(*f) : 0;
    // Clamping prevents a wrap into a plausible 16-bit frequency. Both ends are later refused by
    // FindBadChannel: 0 lies below 5 MHz and 0xFFFF above 900 MHz.
    c.Freq = static_cast<std::uint16_t>(std::clamp(eighths, 0, 0xFFFF));
    const double w = number(width, sep).value_or(0.0);
    c.Band = static_cast<std::uint8_t>(std::clamp(int(std::trunc(w * 8)), 0, 0xFF));
    c.setNameText(name.trimmed());
}

// ---------------------------------------------------------------- key filter

KeyDecision ShiftEditKey(const QString& text, QChar key, QChar sep, bool enter, bool backspace)
{
    KeyDecision d;
    const bool point = !enter && !backspace && (key == u'.' || key == u',');
    // Two places are enough for whole MHz up to 20. The text is the one before this key, so after
    // Backspace removes the separator the limit shrinks only at the next key.
    if (!text.contains(sep) && !point)
        d.maxLength = 2;
    if (enter) {
        d.enter = true;
        return d;
    }
    if (backspace)
        return d;
    if (key >= u'0' && key <= u'9') {
        d.insert = key;
        return d;
    }
    if (point && !text.contains(sep)) {
        d.insert = sep;
        // Room for the separator and three decimals behind the present text: "6" gives a limit of
        // 5, enough for "6.550".
        d.maxLength = int(text.size()) + 4;
        return d;
    }
    d.accept = false;
    return d;
}

// ---------------------------------------------------------------- rows

std::vector<std::size_t> ListRows(const TTvSysInfo& sys)
{
    std::vector<std::size_t> rows(sys.Channels.size());
    std::iota(rows.begin(), rows.end(), std::size_t(0));
    // Only the index list is sorted; the record keeps its order. Stability puts a newly appended
    // channel below older ones of the same frequency.
    std::stable_sort(rows.begin(), rows.end(), [&sys](std::size_t a, std::size_t b) {
        return CompareSysChannels(sys.Channels[a], sys.Channels[b]);
    });
    return rows;
}

int RowOfChannel(const TTvSysInfo& sys, std::size_t index)
{
    const std::vector<std::size_t> rows = ListRows(sys);
    const auto it = std::find(rows.begin(), rows.end(), index);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

int AddChannel(TTvSysInfo& sys, const TSysChannel& c)
{
    sys.Channels.push_back(c);
    return RowOfChannel(sys, sys.Channels.size() - 1);
}

int DeleteRow(TTvSysInfo& sys, int row)
{
    const std::vector<std::size_t> rows = ListRows(sys);
    if (row < 0 || std::size_t(row) >= rows.size())
        return -1;
    // The row is translated to a vector index first, since the two orders can differ. Deleting the
    // last of five rows returns 3, the new last row.
    sys.Channels.erase(sys.Channels.begin() + std::ptrdiff_t(rows[std::size_t(row)]));
    if (sys.Channels.empty())
        return -1;
    return std::min(row, int(sys.Channels.size()) - 1);
}

void ClearSystem(TTvSysInfo& sys)
{
    sys.Channels.clear();
    sys.ChanCount = 0;
    sys.AudioShift = 0;
    sys.Name.fill(0);
}

// ---------------------------------------------------------------- actions

ActionRules Rules(const EditorState& s)
{
    ActionRules r;
    // A selection beyond the present rows counts as none.
    const bool selected = s.selected >= 0 && s.selected < s.rows;
    r.first = r.previous = selected && s.selected > 0;
    r.next = r.last = selected && s.selected < s.rows - 1;
    r.add = s.rows < int(TTvSysInfo::kMaxChannels) && !s.writing;
    r.del = selected && !s.writing;
    r.edit = !s.writing;
    r.newSystem = !s.writing;
    // Transfer keeps its request set from the start of a job until OnDone, a lost link or an
    // abandoned write clears it, so a second transfer cannot replace a pending one through these
    // actions.
    r.send = s.rows > 0 && !s.writing && s.linkAlive && s.request == 0;
    r.loadDevice = !s.writing && s.linkAlive && s.request == 0;
    r.loadFile = !s.writing;
    r.saveFile = s.rows > 0 && !s.writing;
    r.report = s.rows > 0 && !s.writing;
    return r;
}

// ---------------------------------------------------------------- transfer

Transfer::Transfer(bool linkAlive)
    : m_request(linkAlive ? drReadTvSystem : drIdle)
{
}

Transfer::RequestAnswer Transfer::OnRequest(bool linkAlive)
{
    RequestAnswer a;
    if (linkAlive) {
        a.setCode = true;
        a.code = m_request;
        // The idle code is still handed out in the same answer that asks for the slot to be
        // emptied.
        a.unhook = m_request == drIdle;
        return a;
    }
    // An editor opened offline gets an empty answer, so the caller neither sets a code nor closes
    // the window.
    if (m_offline)
        return a;
    a.setCode = true;
    a.code = drIdle;
    a.lost = true;
    m_request = drIdle;
    m_writing = false;
    return a;
}

Transfer::Done Transfer::OnDone(bool hasDevice, bool linkAlive, int deviceCode)
{
    if (!hasDevice || !linkAlive)
        return Done::Ignored;
    m_request = drIdle;
    // The device's code, not m_request, tells which job ended. A write reported after AbandonWrite
    // still returns WriteEnded but leaves the progress alone.
    if (deviceCode == drWriteTvSystem) {
        if (m_writing) {
            m_writing = false;
            m_progress = kProgressMax;
        }
        return Done::WriteEnded;
    }
    return Done::ReadEnded;
}

bool Transfer::StartRead(bool linkAlive)
{
    if (!linkAlive)
        return false;
    m_request = drReadTvSystem;
    return true;
}

bool Transfer::StartWrite(bool linkAlive)
{
    if (!linkAlive)
        return false;
    m_request = drWriteTvSystem;
    m_writing = true;
    m_progress = 0;
    return true;
}

bool Transfer::Tick(bool linkAlive, int failCount)
{
    // The bar stops at 99; only OnDone sets 100. A pause leaves the value as it is, so the bar
    // continues from there.
    if (!m_writing || !linkAlive || failCount != 0 || m_progress >= kProgressMax - 1)
        return false;
    ++m_progress;
    return true;
}

void Transfer::AbandonWrite()
{
    if (!m_writing)
        return;
    m_writing = false;
    // Only the write's own request is withdrawn; a different pending request stays.
    if (m_request == drWriteTvSystem)
        m_request = drIdle;
}

} // namespace TvSysEdit
