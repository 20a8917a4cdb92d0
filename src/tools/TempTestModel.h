#pragma once
// The temperature and dynamic tests without a window: the texts of the
// grid's rows, the test frequency typed by the user, and the grid as the
// test table report and its spreadsheet read it.
#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace TempTest {

// The test frequency's band, MHz.
inline constexpr double kMinMHz = 5.0;
inline constexpr double kMaxMHz = 900.0;
// The temperature table starts at -10 degrees; the dynamic table at 95 dB.
inline constexpr int kFirstTemperature = -10;
inline constexpr int kFirstDynamicLevel = 95;

// A frequency typed in MHz (the decimal separator given; blanks around it
// allowed): rounded to the 1/8 MHz grid (the integer part of MHz x 8 + 0.5,
// times 0.125) and kept within 5 .. 900 MHz. A text that is not a number
// gives 5 MHz.
double TypedFrequency(const QString& text, QChar decimalSeparator);

// The frequency as the window shows it: "0.000" with the separator given.
QString FrequencyText(double mhz, QChar decimalSeparator);

// One row of the grid: column 0 and column 1.
using Row = std::pair<QString, QString>;

// A new maximum of the temperature test: the temperature (degrees, "0") and
// the level (0.1 dB, "0.0").
Row MaximumRow(int8_t temperature, int16_t levelTenths, QChar decimalSeparator);

// The rows of a stored table of n bytes: row i is i - 10 (temperature table)
// or 95 - i (dynamic table), "0", and byte i as a signed value x 0.1, "0.0".
std::vector<Row> TableRows(const uint8_t* table, int n, bool dynamic, QChar decimalSeparator);

} // namespace TempTest

// The grid of the tests window as the test table report reads it: the
// window's caption, the two headings of row 0 and the data rows below it.
struct TTestTableGrid {
    QString caption;
    QString heading0;
    QString heading1;
    std::vector<TempTest::Row> rows;
};

namespace TempTest {

// A cell's number, read with the system's decimal separator as the window
// wrote it (blanks around it allowed); nothing for an empty cell or one
// that is not a number.
std::optional<double> CellValue(const QString& cell, QChar decimalSeparator);

// The grid row (1 for the first data row) of the first cell that does not
// hold a number; nothing when every cell does.
std::optional<int> FirstBadRow(const TTestTableGrid& grid, QChar decimalSeparator);

} // namespace TempTest
