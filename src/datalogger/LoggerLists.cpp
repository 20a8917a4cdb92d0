/*
 * Turns channel and spectrum pages, from the instrument or from a file, into rows of list text,
 * and does the arithmetic for column widths and for the two range pointers. Every row builder sets
 * the caption first and then asks for the date cell, because a page whose date bytes form no date
 * gives up all its other cells to the bad-date text. Sorting reads the page number back out of the
 * caption. Nothing here keeps state between calls: results depend on the arguments alone.
 */
#include "datalogger/LoggerLists.h"

#include "datalogger/LoggerPages.h"

#include <algorithm>

namespace LoggerLists {

namespace {

// The instrument's band in whole MHz.
constexpr int kLowestMHz = 5;
constexpr int kHighestMHz = 900;

QStringList badDateCells(int count)
{
    QStringList cells;
    for (int i = 0; i < count; ++i)
        cells << BadDateText;
    return cells;
}

int captionNumber(const QString& caption)
{
    return Logger::PageKeyFromCaption(caption).value_or(0);
}

// The date cell of a page: empty for a page without date; nothing when its
// date bytes form no date.
template <class Page>
std::optional<QString> dateCell(const Page& page, bool hasDate)
{
    if (!hasDate)
        return QString();
    const std::optional<QDateTime> when = Logger::PageDateTime(page);
    // Differs from the empty string above: callers test only whether the optional holds a value,
    // so a page without a date still gets a normal row.
    if (!when)
        return std::nullopt;
    return ListDateText(*when);
}

// A row whose page's date bytes form no date: every cell says so.
TListRow badDateRow(TListRow row, int cells)
{
    row.DateValid = false;
    row.SubItems = badDateCells(cells);
    return row;
}

} // namespace

QString ListDateText(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd.MM.yy hh:mm"));
}

TListRow DevChanRow(std::uint8_t key, const TNotebookChan09& page, const TFreqPlanMap& plans, bool withDate)
{
    TListRow row;
    row.Caption = QString::number(key);
    // With withDate false the date bytes are never looked at, so the bad-date row of 4 cells
    // arises only when the date column is there too.
    const std::optional<QString> date = dateCell(page, withDate && Logger::ChanPageHasDate(page, false));
    if (!date)
        return badDateRow(row, 4);
    row.SubItems << page.nameText().trimmed();
    row.PlanNumber = page.PlanKey();
    // A page whose plan is not in the map shows the plan's number in place of its name.
    const TNotebookFreqPlan010* plan = Logger::FindPagePlan(page, plans);
    row.SubItems << (plan ? plan->nameText().trimmed() : QString::number(row.PlanNumber));
    if (withDate)
        row.SubItems << *date;
    if (page.CheckState == TNotebookChan09::CheckPassed)
        row.SubItems << QStringLiteral("+");
    else if (page.CheckState == TNotebookChan09::CheckFailed)
        row.SubItems << QStringLiteral("-");
    else
        row.SubItems << QString();
    return row;
}

namespace {

// The row of a spectrum page of either origin, under the name it shows.
TListRow specRow(int key, const TNotebookSpectrum09& page, const QString& name)
{
    TListRow row;
    row.Caption = QString::number(key);
    const std::optional<QString> date = dateCell(page, Logger::SpecPageHasDate(page));
    if (!date)
        return badDateRow(row, 4);
    row.SubItems << name << *date << QString::number(page.FMin) << QString::number(page.FMax);
    return row;
}

} // namespace

TListRow DevSpecRow(std::int8_t key, const TNotebookSpectrum09& page)
{
    return specRow(key, page, page.nameText());
}

TListRow FileChanRow(int key, const TNotebookChan09Ext& page)
{
    TListRow row;
    row.Caption = QString::number(key);
    // The result cell below has two states only: whatever is not a failed check shows "+", while a
    // device row leaves it empty for a state neither passed nor failed.
    const std::optional<QString> date = dateCell(page, page.Year != NoDateYear);
    if (!date)
        return badDateRow(row, 3);
    row.SubItems << page.nameText().trimmed() << *date
                 << (page.CheckState == TNotebookChan09::CheckFailed ? QStringLiteral("-") : QStringLiteral("+"));
    return row;
}

TListRow FileSpecRow(int key, const TNotebookSpectrum09Ext& page)
{
    return specRow(key, page, page.nameText().trimmed());
}

// Orders by number, so 9 comes before 10, which a text comparison would reverse; a caption without
// a page number counts as 0.
int CompareCaptions(const QString& a, const QString& b)
{
    return captionNumber(a) - captionNumber(b);
}

// 850..1000 passes and is shown as 850..900; 1..5 fails, as clamping would leave 5..5.
bool SpecPageRangeValid(const TNotebookSpectrum09& page)
{
    // The graph shows the range clamped to the band; it must keep a width.
    return page.FMin < page.FMax && page.FMin < kHighestMHz && page.FMax > kLowestMHz;
}

std::array<int, 5> SpectrumColumnWidths(int clientWidth, int numberWidth, bool hideDate)
{
    std::array<int, 5> w{};
    w[0] = numberWidth;
    w[2] = hideDate ? 0 : int(clientWidth * 0.3);
    w[3] = int(clientWidth * 0.2);
    w[4] = int(clientWidth * 0.2);
    // The name column takes what the others leave: width 400 and number 40 give 120, 80 and 80, so
    // 80 remain, or 200 with the date hidden. A narrow window gives 0, not a negative width.
    w[1] = std::max(0, clientWidth - w[0] - w[2] - w[3] - w[4]);
    return w;
}

// ---------------------------------------------------------------- range selector

int RoundToStep(int value, int step)
{
    if (step <= 0)
        return value;
    // Rounds down also below zero, where plain division would go towards zero; ties then go up.
    // With step 10, 15 gives 20, and -15 goes down to -20 and then up to -10.
    const int down = (value >= 0 ? value / step : -((-value + step - 1) / step)) * step;
    return value - down >= step - value + down ? down + step : down;
}

// Without shift the pointer stops one LeftWidth short of the right one. With shift the pair keeps
// its distance, so a move right is limited by where the right pointer would land: from 100 and
// 200, a move to 180 with RightLimitX 250 as the tightest bound gives 150, and OtherLeft 250.
TPointerMove ClampLeftPointer(const TRangeFrame& f, int oldLeft, int newLeft, bool shift)
{
    const int d = f.Right - f.Left;
    int x = std::max(newLeft, f.LeftLimitX);
    if (x < oldLeft)
        x = std::max(x, f.MarginLeft - f.LeftHotX - 1);
    else if (shift)
        x = std::min({x + d, f.RightLimitX, f.ClientWidth - f.MarginRight - f.RightHotX - 1}) - d;
    else
        x = std::min(x, f.Right - f.LeftWidth);
    TPointerMove m;
    m.NewLeft = x;
    m.Changed = x != oldLeft;
    if (m.Changed && shift)
        m.OtherLeft = x + d;
    return m;
}

// Mirror of ClampLeftPointer: here moves to the left meet the other pointer or, with shift, push
// it until it reaches its own left bound.
TPointerMove ClampRightPointer(const TRangeFrame& f, int oldLeft, int newLeft, bool shift)
{
    const int d = f.Right - f.Left;
    int x = std::min(newLeft, f.RightLimitX);
    if (x > oldLeft)
        x = std::min(x, f.ClientWidth - f.MarginRight - f.RightHotX - 1);
    else if (shift)
        x = std::max({x - d, f.LeftLimitX, f.MarginLeft - f.LeftHotX}) + d;
    else
        x = std::max(x, f.Left + f.LeftWidth);
    TPointerMove m;
    m.NewLeft = x;
    m.Changed = x != oldLeft;
    if (m.Changed && shift)
        m.OtherLeft = x - d;
    return m;
}

} // namespace LoggerLists
