#include "datalogger/ChanPageCheck.h"

#include "datalogger/LoggerPages.h"
#include "platform/GlobalTexts.h"
#include "platform/Language.h"

#include <cstdlib>

namespace {

// Frequencies are read in thousandths of a MHz, levels and ratios in tenths
// of a dB: exact for every text the table makes.
constexpr int kFreqDecimals = 3;
constexpr std::int64_t kMHz = 1000;

// One row as the check reads it.
struct RowReader {
    const TChanTableRow& row;
    const TCheckContext& c;

    QString text(int column) const { return row.TrimmedCell(column); }
    bool analogue() const
    {
        return text(ctcType) == (c.TypeAnalogue.isEmpty() ? TxtA.text() : c.TypeAnalogue);
    }
    bool digital() const
    {
        return text(ctcType) == (c.TypeDigital.isEmpty() ? TxtD.text() : c.TypeDigital);
    }
    // A number of the row in tenths; nothing for "-" or another text that is
    // no number.
    std::optional<int> tenths(int column) const
    {
        const auto v = Logger::ParseFixed(text(column), c.DecimalSeparator, 1);
        if (!v || *v > 1000000 || *v < -1000000)
            return std::nullopt;
        return int(*v);
    }
    // The level in the shown unit, in tenths; nothing when the row has none.
    std::optional<int> level() const { return tenths(ctcLevel); }
    // The level in dBµV, in tenths (the table's unit conversion undone).
    std::optional<int> leveldBuV() const
    {
        const auto l = level();
        if (!l)
            return std::nullopt;
        return *l - c.LevelOffset;
    }
    // The frequency in thousandths of a MHz; nothing when it does not convert.
    std::optional<std::int64_t> freq() const { return Logger::ParseFixed(text(ctcFrequency), c.DecimalSeparator, kFreqDecimals); }
    // The same, 0 when it does not convert (criteria 5 to 8).
    std::int64_t freqOrZero() const { return freq().value_or(0); }
};

void clearMarks(TChanPageTable& table)
{
    for (TChanTableRow& row : table.Rows)
        row.OverlayIndex = 0;
}

int markedColumn(int criterion)
{
    switch (criterion) {
    case ccVAMin:
    case ccVAMax: return ctcVA;
    case ccCNMin:
    case ccLNMin: return ctcCN;
    default: return ctcLevel;
    }
}

void record(TChanPageTable& table, std::size_t rowIndex, int criterion, int valueTenths)
{
    const TChanTableRow& row = table.Rows[rowIndex];
    TBadChannel bad;
    bad.Channel = row.TrimmedCell(ctcChannel);
    bad.Name = row.TrimmedCell(ctcName);
    bad.Freq = row.TrimmedCell(ctcFrequency);
    bad.Value = valueTenths / 10.0;
    bad.ValueTenths = valueTenths;
    bad.Criterion = criterion;
    table.Records.BadChannels.push_back(bad);
    ++table.Records.CheckResults[static_cast<std::size_t>(criterion)];
}

void markAndRecord(TChanPageTable& table, std::size_t rowIndex, int criterion, int valueTenths)
{
    table.Rows[rowIndex].OverlayIndex = markedColumn(criterion);
    record(table, rowIndex, criterion, valueTenths);
}

// A whole number as the template list and criterion 11 read it.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// Criteria 0 to 4, 10 and 11: each row on its own.
void checkRows(TChanPageTable& table, int criterion, const TCheckContext& c)
{
    const int limit10 = table.Template.Limit(criterion) * 10;
    const auto lnMin = wholeNumber(c.TemplateValues[ccLNMin]);
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
        const RowReader r{table.Rows[i], c};
        std::optional<int> failing; // the value to record when the row fails
        switch (criterion) {
        case ccVMin:
        case ccVMax:
            if (r.analogue()) {
                const auto v = r.leveldBuV();
                if (v && (criterion == ccVMin ? limit10 > *v : *v > limit10))
                    failing = v;
            }
            break;
        case ccVAMin:
        case ccVAMax:
            if (r.analogue() && r.text(ctcVA) != u"-") {
                const auto v = r.tenths(ctcVA);
                if (v && (criterion == ccVAMin ? limit10 > *v : *v > limit10))
                    failing = v;
            }
            break;
        case ccCNMin:
            if (r.analogue() && r.text(ctcCN) != u"-") {
                const auto v = r.tenths(ctcCN);
                if (v && limit10 > *v)
                    failing = v;
            }
            break;
        case ccLdigMax:
            if (r.digital()) {
                const auto v = r.leveldBuV();
                if (v && *v > limit10)
                    failing = v;
            }
            break;
        case ccLNMin:
            if (lnMin && r.digital() && r.text(ctcCN) != u"-") {
                const int cn = wholeNumber(r.text(ctcCN)).value_or(0);
                if (cn < *lnMin)
                    failing = cn * 10;
            }
            break;
        default: break;
        }
        if (failing)
            markAndRecord(table, i, criterion, *failing);
        else
            table.Rows[i].OverlayIndex = 0;
    }
}

// The lowest and the highest level of a set of rows; the first row wins a tie.
struct Extremes {
    std::optional<std::size_t> low, high;
    int lowValue = 0, highValue = 0;

    void add(std::size_t row, int value)
    {
        if (!low || value < lowValue) {
            low = row;
            lowValue = value;
        }
        if (!high || value > highValue) {
            high = row;
            highValue = value;
        }
    }
    bool any() const { return low.has_value(); }
    int spread() const { return highValue - lowValue; }
};

// Whether the records of a two-channel criterion hold this pair (the records
// of such a criterion are pairs, first and second one after the other).
bool isPairListed(const TCheckRecords& records, const QString& first, const QString& second, int criterion)
{
    const TBadChannel* previous = nullptr;
    for (const TBadChannel& bad : records.BadChannels) {
        if (bad.Criterion != criterion)
            continue;
        if (!previous) {
            previous = &bad;
            continue;
        }
        if (previous->Freq == first && bad.Freq == second)
            return true;
        previous = nullptr;
    }
    return false;
}

} // namespace

bool IsBadChannelListed(const TCheckRecords& records, const QString& freqText, int criterion)
{
    const QString freq = freqText.trimmed();
    for (const TBadChannel& bad : records.BadChannels)
        if (bad.Criterion == criterion && bad.Freq == freq)
            return true;
    return false;
}

void CheckLevelSpread(TChanPageTable& table, int limitMHz, const TCheckContext& c)
{
    const int criterion = limitMHz == 1000 ? ccDeltaL1000 : limitMHz == 600 ? ccDeltaL600 : ccDeltaL300;
    clearMarks(table);
    Extremes e;
    for (std::size_t i = 0; i < table.Rows.size(); ++i) {
        const RowReader r{table.Rows[i], c};
        const std::int64_t f = r.freqOrZero();
        if (!r.analogue() || f <= 40 * kMHz || f >= limitMHz * kMHz)
            continue;
        if (const auto l = r.level())
            e.add(i, *l);
    }
    // The spread of levels in one unit is the same in every unit: the table
    // shifts all of them by the same amount.
    if (!e.any() || e.spread() <= table.Template.Limit(criterion) * 10)
        return;
    table.Rows[*e.high].OverlayIndex = ctcLevel;
    table.Rows[*e.low].OverlayIndex = ctcLevel;
    // The two rows are one failure: they are recorded together, as a pair,
    // unless a run before already recorded this pair. (Each on its own would
    // lose the second of two rows at one frequency and shift every later
    // pair of the error report.)
    if (!isPairListed(table.Records, table.Rows[*e.high].TrimmedCell(ctcFrequency),
                      table.Rows[*e.low].TrimmedCell(ctcFrequency), criterion)) {
        record(table, *e.high, criterion, e.highValue);
        record(table, *e.low, criterion, e.lowValue);
    }
}

void CheckSpreadWindow(TChanPageTable& table, const TCheckContext& c)
{
    clearMarks(table);
    const int limit10 = table.Template.Limit(ccDeltaL100) * 10;
    auto& bad = table.Records.BadChannels;
    for (std::size_t q = 0; q < table.Rows.size(); ++q) {
        const RowReader start{table.Rows[q], c};
        if (!start.analogue())
            continue;
        const auto startFreq = start.freq();
        const std::int64_t end = startFreq ? *startFreq + 100 * kMHz : 0;
        Extremes e;
        for (std::size_t i = q; i < table.Rows.size(); ++i) {
            const RowReader r{table.Rows[i], c};
            if (!r.analogue())
                continue;
            if (i > q) {
                const auto f = r.freq();
                if (f && *f > end)
                    break;
            }
            if (const auto l = r.level())
                e.add(i, *l);
        }
        if (!e.any() || e.spread() <= limit10)
            continue;
        table.Rows[*e.high].OverlayIndex = ctcLevel;
        table.Rows[*e.low].OverlayIndex = ctcLevel;
        // Windows that overlap often find the same pair: it is written once.
        const bool samePair = table.Records.CheckResults[ccDeltaL100] > 0 && bad.size() >= 2
            && bad[bad.size() - 2].ValueTenths == e.highValue && bad[bad.size() - 1].ValueTenths == e.lowValue;
        if (samePair)
            continue;
        record(table, *e.high, ccDeltaL100, e.highValue);
        record(table, *e.low, ccDeltaL100, e.lowValue);
    }
}

void CheckNeighbourStep(TChanPageTable& table, const TCheckContext& c)
{
    clearMarks(table);
    if (table.Rows.size() < 2)
        return;
    const auto limit = Logger::ParseFixed(c.TemplateValues[ccDeltaNext], c.DecimalSeparator, 1);
    if (!limit)
        return;
    for (std::size_t i = 0; i + 1 < table.Rows.size(); ++i) {
        const RowReader a{table.Rows[i], c};
        const RowReader b{table.Rows[i + 1], c};
        const auto la = a.level();
        const auto lb = b.level();
        const auto fa = a.freq();
        const auto fb = b.freq();
        if (!la || !lb || !fa || !fb || *fb - *fa >= 16 * kMHz)
            continue;
        if (std::abs(*lb - *la) > *limit) {
            markAndRecord(table, i, ccDeltaNext, *la);
            markAndRecord(table, i + 1, ccDeltaNext, *lb);
        }
    }
}

void CheckChanTable(TChanPageTable& table, int criterion, const TCheckContext& context)
{
    if (!table.HasPage)
        return;
    if (criterion >= 0 && criterion < CheckCriterionCount)
        table.Records.CheckResults[static_cast<std::size_t>(criterion)] = 0;
    switch (criterion) {
    case -1: clearMarks(table); break;
    case ccDeltaL1000: CheckLevelSpread(table, 1000, context); break;
    case ccDeltaL600: CheckLevelSpread(table, 600, context); break;
    case ccDeltaL300: CheckLevelSpread(table, 300, context); break;
    case ccDeltaL100: CheckSpreadWindow(table, context); break;
    case ccDeltaNext: CheckNeighbourStep(table, context); break;
    case ccVMin:
    case ccVMax:
    case ccVAMin:
    case ccVAMax:
    case ccCNMin:
    case ccLdigMax:
    case ccLNMin: checkRows(table, criterion, context); break;
    default: break;
    }
}

void CheckSelectedCriterion(TChanPageTable& table, int criterion, const TCheckContext& context)
{
    CheckChanTable(table, criterion, context);
    table.Records.Clear();
}

int CheckAllCriteria(TChanPageTable& table, const TCheckContext& context)
{
    table.Records.Clear();
    for (int c = 0; c < CheckCriterionCount; ++c)
        CheckChanTable(table, c, context);
    return table.Records.BadChannelCount();
}

TErrorReportOutcome ActionShowERExecute(TChanPageTable& table, const TCheckContext& context,
                                        const TErrorReportHost& host)
{
    if (!host.ChannelsTabActive)
        return TErrorReportOutcome::Inactive;
    struct BusyCursor {
        const TErrorReportHost& host;
        explicit BusyCursor(const TErrorReportHost& h) : host(h)
        {
            if (host.SetBusyCursor)
                host.SetBusyCursor(true);
        }
        ~BusyCursor()
        {
            if (host.SetBusyCursor)
                host.SetBusyCursor(false);
        }
    } busy(host);

    if (CheckAllCriteria(table, context) == 0) {
        if (host.ShowMessage)
            host.ShowMessage(TranslateText("Page does not contain errors"));
        return TErrorReportOutcome::NoErrors;
    }
    bool shown = false;
    if (host.SelectedDevicePage) {
        const int key = Logger::PageKeyFromCaption(*host.SelectedDevicePage).value_or(0);
        if (host.DevicePages && host.DevicePlans && host.ShowErrorReport && key >= 0 && key <= 255) {
            const auto it = host.DevicePages->find(static_cast<std::uint8_t>(key));
            if (it != host.DevicePages->end()) {
                host.ShowErrorReport(it->second, key, *host.DevicePlans, false, table.Records);
                shown = true;
            }
        }
    } else if (host.SelectedFilePage) {
        const int key = Logger::PageKeyFromCaption(*host.SelectedFilePage).value_or(0);
        if (host.FilePages && host.FilePlans && host.ShowErrorReport) {
            const auto it = host.FilePages->find(key);
            if (it != host.FilePages->end()) {
                host.ShowErrorReport(it->second, key, *host.FilePlans, true, table.Records);
                shown = true;
            }
        }
    }
    return shown ? TErrorReportOutcome::ReportShown : TErrorReportOutcome::NoPage;
}
