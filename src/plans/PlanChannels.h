#pragma once
// The channels of the channel table as the plan manager offers them for a
// frequency point, without a window: where a point lies on a channel, the
// channel list of the point dialog (the channels no row of the plan lies on,
// with the one after the selected row's channel proposed), and the first point
// of a new plan, made without the dialog from the first channel offered.
//
// A point lies on a channel at one frequency only: an analogue point at the
// channel's vision carrier, a digital point in the middle of the channel's
// band. The middle is the one the point dialog proposes, so a channel the
// dialog put a digital point on is never offered again.
#include "displays/ChannelTable.h"
#include "plans/PlanRows.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace PlanChannels {

// The middle of a channel's band in 1/8 MHz: the band starts 10 steps
// (1.25 MHz) below the carrier and is Bandwidth steps wide; half of it is
// truncated toward zero.
int CentreIndex(const TFreqAndChann& channel);
// Where a point of that kind lies on the channel, in 1/8 MHz: the carrier
// for an analogue point, the middle for a digital one.
int PointIndex(const TFreqAndChann& channel, bool digital);

// Whether a plan row lies on the channel: its frequency text, read with the
// decimal separator, is the channel's frequency for the row's type ("D" is
// digital, any other type analogue).
bool RowLiesOn(const TPlanViewRow& row, const TFreqAndChann& channel, QChar decimalSeparator);

// The channel list of the point dialog.
struct ChannelList {
    QStringList Names;             // the channels' short names, in table order
    std::vector<int> TableIndex;   // for each name, its entry in the channel table
    int Selected = -1;             // the proposed item; -1 when the list is empty
};
// The channels of the table that no row lies on; when a point is edited, the
// channel whose short name is the selected row's "No." stays in the list.
// The proposed item is the channel that follows the selected row's channel
// in the table, or the first item. selectedRow -1: no row selected.
ChannelList PointChannelList(const ChannelTable& table, const TPlanViewRows& rows, int selectedRow, bool editing,
                             QChar decimalSeparator);

// The name a point on a channel gets: the channel's plan-point name when it
// has one, else its short name followed by " Ch".
QString PointNameOf(const TFreqAndChann& channel);

// The first point of a new plan, as the point dialog prepares it when nothing
// is selected: an analogue point at the carrier of the proposed channel (the
// first one no row lies on), named after it, noise offset +6.000, width
// 8.000; the cells after "Modulation" empty, as a new row has them. Nothing
// when the table offers no channel.
std::optional<TPlanViewRow> FirstPointRow(const ChannelTable& table, const TPlanViewRows& rows,
                                          QChar decimalSeparator);

// Where a new point of that frequency text goes: before the first row whose
// frequency is not below it, after the last row when there is none, at the
// top when the text is no number.
int InsertPosition(const TPlanViewRows& rows, const QString& freqText, QChar decimalSeparator);

} // namespace PlanChannels
