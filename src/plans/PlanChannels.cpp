/*
 * Matches plan rows to table channels by frequency, counted in steps of 1/8 MHz. RowLiesOn is the
 * basic test; PointChannelList uses it to leave out occupied channels, and FirstPointRow builds a
 * row from the first channel that list proposes. InsertPosition works on the frequency texts
 * alone. Nothing is stored between calls, so the result depends on the table, the rows and the
 * separator passed in.
 */
#include "plans/PlanChannels.h"

#include "platform/GlobalTexts.h"
#include "platform/TextFormat.h"

namespace PlanChannels {

namespace {

std::optional<double> numberOf(const QString& text, QChar sep)
{
    return TextFormat::UnitTextToFloat(text, sep);
}

} // namespace

int CentreIndex(const TFreqAndChann& channel)
{
    // A carrier at index 394 (49.25 MHz) with a bandwidth of 64 gives 394 - 10 + 32 = 416, which
    // is 52 MHz.
    return channel.FreqIndex - 10 + channel.Bandwidth / 2;
}

int PointIndex(const TFreqAndChann& channel, bool digital)
{
    return digital ? CentreIndex(channel) : channel.FreqIndex;
}

bool RowLiesOn(const TPlanViewRow& row, const TFreqAndChann& channel, QChar sep)
{
    // A row whose frequency cannot be read occupies no channel.
    const std::optional<double> f = numberOf(row.Cells[PlanView::colFreq], sep);
    if (!f)
        return false;
    const bool digital = row.Cells[PlanView::colType] == TxtD.text();
    // The texts show whole eighths of a MHz, which single precision holds
    // exactly; a text between two eighths lies on nothing.
    return float(*f) == float(PointIndex(channel, digital) * 0.125);
}

ChannelList PointChannelList(const ChannelTable& table, const TPlanViewRows& rows, int selectedRow, bool editing,
                             QChar sep)
{
    ChannelList list;
    const bool hasSelection = selectedRow >= 0 && selectedRow < int(rows.size());
    // An empty reference, from no selection or an empty "No." cell, switches off both name
    // comparisons below.
    const QString reference = hasSelection ? rows[std::size_t(selectedRow)].Cells[PlanView::colNo] : QString();
    int preselected = 0;
    for (int j = 0; j < table.FChanCount(); ++j) {
        const TFreqAndChann& e = table.Entry(j);
        const QString name = table.ChannelShortName(j);
        bool taken = false;
        for (const TPlanViewRow& r : rows) {
            if (RowLiesOn(r, e, sep)) {
                taken = true;
                break;
            }
        }
        // The edited point's own channel stays selectable.
        if (taken && !(editing && !reference.isEmpty() && reference == name))
            continue;
        // The size before appending is the index this entry is about to get. With K1 to K4 and the
        // selected row on K2, the list is K1, K3, K4 and K3 is proposed at index 1. If K3 is
        // occupied too, the loop never gets here for it and the proposal stays at 0.
        if (j > 0 && !reference.isEmpty() && reference == table.ChannelShortName(j - 1))
            preselected = int(list.Names.size());
        list.Names << name;
        list.TableIndex.push_back(j);
    }
    list.Selected = list.Names.isEmpty() ? -1 : preselected;
    return list;
}

QString PointNameOf(const TFreqAndChann& channel)
{
    // A plan name made of blanks counts as none.
    if (!channel.PlanName.trimmed().isEmpty())
        return channel.PlanName.trimmed();
    return channel.Name + QStringLiteral(" Ch");
}

std::optional<TPlanViewRow> FirstPointRow(const ChannelTable& table, const TPlanViewRows& rows, QChar sep)
{
    const ChannelList list = PointChannelList(table, rows, -1, false, sep);
    if (list.Selected < 0)
        return std::nullopt;
    const TFreqAndChann& e = table.Entry(list.TableIndex[std::size_t(list.Selected)]);
    TPlanViewRow row;
    // The cells a new row starts with are empty; the point dialog fills the
    // ones up to "Modulation" for an analogue point.
    row.Cells[PlanView::colNo] = table.ChannelShortName(table.ChannelAtFreq(e.FreqIndex)).trimmed();
    row.Cells[PlanView::colName] = PointNameOf(e);
    // Dividing by 8.0 keeps the fraction: index 394 gives 49.250. Three decimals hold any eighth
    // exactly, so RowLiesOn finds the row on this channel again.
    row.Cells[PlanView::colFreq] = TextFormat::FormatFloat(QStringLiteral("0.000"), e.FreqIndex / 8.0, sep);
    row.Cells[PlanView::colType] = TxtA.text();
    row.Cells[PlanView::colNoise] = TextFormat::FormatFloat(QStringLiteral("+0.000"), 6.0, sep);
    row.Cells[PlanView::colBand] = TextFormat::FormatFloat(QStringLiteral("0.000"), 8.0, sep);
    row.Cells[PlanView::colModulation] = QStringLiteral("-");
    return row;
}

int InsertPosition(const TPlanViewRows& rows, const QString& freqText, QChar sep)
{
    const std::optional<double> f = numberOf(freqText, sep);
    if (!f)
        return 0;
    // Relies on rows in ascending order. For 49.250, 59.250 and 77.250, a new 59.250 goes to index
    // 1, before its equal, and 80.000 goes to 3. Rows with unreadable frequencies are passed over.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::optional<double> v = numberOf(rows[i].Cells[PlanView::colFreq], sep);
        if (v && !(*v < *f))
            return int(i);
    }
    return int(rows.size());
}

} // namespace PlanChannels
