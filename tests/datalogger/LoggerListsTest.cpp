// The rows of the Data Logger's page lists, their order, the column widths of
// the spectrum lists and the rules of the range selector's pointers.
#include "datalogger/LoggerLists.h"

#include "datalogger/LoggerPages.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

using namespace LoggerLists;

void setDate(TNotebookChan09& p, int mi, int h, int d, int mo, int y)
{
    p.Minute = uint8_t(mi);
    p.Hour = uint8_t(h);
    p.Day = uint8_t(d);
    p.Month = uint8_t(mo);
    p.Year = uint8_t(y);
}

TEST(LoggerListRows, InstrumentChannelRows)
{
    TFreqPlanMap plans;
    plans[1].PointCount = 3;
    plans[1].setNameText(QStringLiteral("  Town  "));
    struct Case {
        const char* name;
        uint8_t planIndex;
        uint8_t check;
        int mi, h, d, mo, y;
        bool withDate;
        QStringList cells;
        int planNumber;
        bool valid;
    };
    const Case cases[] = {
        {" Hall ", 0, 1, 5, 14, 3, 11, 24, true, {"Hall", "Town", "03.11.24 14:05", "+"}, 1, true},
        {"Roof", 0, 2, 5, 14, 3, 11, 24, true, {"Roof", "Town", "03.11.24 14:05", "-"}, 1, true},
        {"Roof", 0, 0, 5, 14, 3, 11, 24, true, {"Roof", "Town", "03.11.24 14:05", ""}, 1, true},
        // The instrument has no plan 4: its number stands in the cell.
        {"Cellar", 3, 0, 5, 14, 3, 11, 24, true, {"Cellar", "4", "03.11.24 14:05", ""}, 4, true},
        // Plan index 255 is plan 0.
        {"Zero", 255, 0, 5, 14, 3, 11, 24, true, {"Zero", "0", "03.11.24 14:05", ""}, 0, true},
        // A page without date has an empty date cell.
        {"Nodate", 0, 1, 0, 0, 0, 0, NoDateYear, true, {"Nodate", "Town", "", "+"}, 1, true},
        // Date bytes that form no date.
        {"Bad", 0, 1, 0, 0, 31, 2, 24, true, {"???", "???", "???", "???"}, 0, false},
        // An RQ-32 online has no date column: nothing to check.
        {"Bad", 0, 1, 0, 0, 31, 2, 24, false, {"Bad", "Town", "+"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TNotebookChan09 page;
        page.PointCount = 3;
        page.PlanIndex = c.planIndex;
        page.CheckState = c.check;
        setDate(page, c.mi, c.h, c.d, c.mo, c.y);
        page.setNameText(QString::fromLatin1(c.name));
        const TListRow row = DevChanRow(17, page, plans, c.withDate);
        EXPECT_EQ(row.Caption, "17");
        EXPECT_EQ(row.SubItems, c.cells);
        EXPECT_EQ(row.DateValid, c.valid);
        if (c.valid) {
            EXPECT_EQ(row.PlanNumber, c.planNumber);
        }
    }
}

TEST(LoggerListRows, SpectrumAndFileRows)
{
    TNotebookSpectrum09 sp;
    sp.FMin = 70;
    sp.FMax = 130;
    sp.Minute = 1;
    sp.Hour = 2;
    sp.Day = 3;
    sp.Month = 4;
    sp.Year = 25;
    sp.setNameText(QStringLiteral(" Band III"));
    // The instrument's spectrum list keeps the name as stored.
    EXPECT_EQ(DevSpecRow(1, sp).SubItems, (QStringList{" Band III", "03.04.25 02:01", "70", "130"}));
    TNotebookSpectrum09Ext fsp;
    static_cast<TNotebookSpectrum09&>(fsp) = sp;
    EXPECT_EQ(FileSpecRow(9, fsp).SubItems, (QStringList{"Band III", "03.04.25 02:01", "70", "130"}));
    sp.Year = NoDateYear;
    sp.Day = 0;
    sp.Month = 0;
    EXPECT_EQ(DevSpecRow(3, sp).SubItems, (QStringList{" Band III", "", "70", "130"}));
    sp.Year = 25;
    sp.Month = 13;
    const TListRow bad = DevSpecRow(5, sp);
    EXPECT_FALSE(bad.DateValid);
    EXPECT_EQ(bad.SubItems, (QStringList{"???", "???", "???", "???"}));

    TNotebookChan09Ext fc;
    fc.setNameText(QStringLiteral(" Hall "));
    setDate(fc, 0, 0, 0, 0, NoDateYear);
    fc.CheckState = 2;
    EXPECT_EQ(FileChanRow(4, fc).SubItems, (QStringList{"Hall", "", "-"}));
    setDate(fc, 30, 9, 1, 2, 23);
    fc.CheckState = 0;
    EXPECT_EQ(FileChanRow(4, fc).SubItems, (QStringList{"Hall", "01.02.23 09:30", "+"}));
    setDate(fc, 30, 9, 0, 2, 23);
    EXPECT_EQ(FileChanRow(4, fc).SubItems, (QStringList{"???", "???", "???"}));
}

TEST(LoggerListRows, RowsAreOrderedByTheNumberInTheirCaption)
{
    QStringList captions{"12", "3", "x", "130", "-1", "7"};
    std::sort(captions.begin(), captions.end(),
              [](const QString& a, const QString& b) { return CompareCaptions(a, b) < 0; });
    // A caption that is no number counts as 0.
    EXPECT_EQ(captions, (QStringList{"-1", "x", "3", "7", "12", "130"}));
    EXPECT_EQ(CompareCaptions("10", "9"), 1);
    EXPECT_EQ(CompareCaptions("abc", "0"), 0);
}

TEST(LoggerListRows, SpectrumPagesShownOnlyWithARange)
{
    struct Case {
        int fmin, fmax;
        bool valid;
    };
    const Case cases[] = {{70, 130, true}, {5, 900, true}, {130, 70, false}, {90, 90, false},
                          {0, 100, true},  {900, 950, false}, {0, 5, false},  {899, 65535, true}};
    for (const Case& c : cases) {
        TNotebookSpectrum09 p;
        p.FMin = uint16_t(c.fmin);
        p.FMax = uint16_t(c.fmax);
        EXPECT_EQ(SpecPageRangeValid(p), c.valid) << c.fmin << ".." << c.fmax;
    }
}

TEST(LoggerListRows, SpectrumColumnWidths)
{
    EXPECT_EQ(SpectrumColumnWidths(300, 38, false), (std::array<int, 5>{38, 52, 90, 60, 60}));
    // On an RQ-32 the date column is hidden and Name takes its width.
    EXPECT_EQ(SpectrumColumnWidths(300, 38, true), (std::array<int, 5>{38, 142, 0, 60, 60}));
    EXPECT_EQ(SpectrumColumnWidths(333, 38, false), (std::array<int, 5>{38, 64, 99, 66, 66}));
    // Never a negative Name column.
    EXPECT_EQ(SpectrumColumnWidths(40, 38, false)[1], 0);
}

TEST(LoggerRange, RoundToStep)
{
    const std::pair<int, int> cases[] = {{40, 40}, {43, 40}, {44, 48}, {47, 48}, {7199, 7200}, {0, 0}, {-3, 0}, {-5, -8}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RoundToStep(in, 8), out) << in;
}

// A selector 468 pixels wide, limits at x 11 and 400, pointers at 100 and 200.
TRangeFrame frame()
{
    TRangeFrame f;
    f.ClientWidth = 468;
    f.LeftLimitX = 11;
    f.RightLimitX = 400;
    f.Left = 100;
    f.Right = 200;
    return f;
}

TEST(LoggerRange, LeftPointer)
{
    struct Case {
        int newLeft;
        bool shift;
        int expected;
        std::optional<int> other;
    };
    const Case cases[] = {
        {90, false, 90, std::nullopt},
        // Never below the lower limit.
        {5, false, 11, std::nullopt},
        // Alone it stops one pointer width before the right pointer.
        {190, false, 183, std::nullopt},
        {120, false, 120, std::nullopt},
        // With Shift both move by the same amount ...
        {150, true, 150, 250},
        // ... and stop together when the right one meets its limit.
        {350, true, 300, 400},
        {60, true, 60, 160},
        {100, false, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.newLeft << (c.shift ? " shift" : ""));
        const TPointerMove m = ClampLeftPointer(frame(), 100, c.newLeft, c.shift);
        EXPECT_EQ(m.NewLeft, c.expected);
        EXPECT_EQ(m.Changed, c.expected != 100);
        EXPECT_EQ(m.OtherLeft, c.other);
    }
}

TEST(LoggerRange, RightPointer)
{
    struct Case {
        int newLeft;
        bool shift;
        int expected;
        std::optional<int> other;
    };
    const Case cases[] = {
        {250, false, 250, std::nullopt},
        // Never beyond the upper limit.
        {460, false, 400, std::nullopt},
        // Alone it stops one pointer width after the left pointer.
        {105, false, 117, std::nullopt},
        // With Shift both move, and stop when the left one meets its limit.
        {150, true, 150, 50},
        {20, true, 112, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.newLeft << (c.shift ? " shift" : ""));
        const TPointerMove m = ClampRightPointer(frame(), 200, c.newLeft, c.shift);
        EXPECT_EQ(m.NewLeft, c.expected);
        EXPECT_EQ(m.OtherLeft, c.other);
    }
    // The margin holds when the limit lies beyond it: 468 - 20 - 8 - 1.
    TRangeFrame wide = frame();
    wide.RightLimitX = 460;
    EXPECT_EQ(ClampRightPointer(wide, 200, 460, false).NewLeft, 439);
}

} // namespace
