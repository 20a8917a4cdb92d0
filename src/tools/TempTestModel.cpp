/*
 * Turns typed frequencies and stored level bytes into bounded numbers and display texts, and reads
 * the grid's texts back as numbers. TextFormat does the parsing and formatting, and the caller's
 * decimal separator goes through every call, so writing and reading must use the same one.
 */
#include "tools/TempTestModel.h"

#include "platform/TextFormat.h"

#include <cmath>

namespace TempTest {

double TypedFrequency(const QString& text, QChar decimalSeparator)
{
    const std::optional<double> mhz = TextFormat::TypedNumber(text, decimalSeparator);
    if (!mhz)
        return kMinMHz;
    // Whole eighths of a MHz, the half rounded up; computed in double, so
    // that no typed value overflows an integer.
    const double index = std::trunc(*mhz * 1000 * 0.008 + 0.5);
    const double value = index * 0.125;
    // The limits apply after rounding: 100.07 gives 800.56 + 0.5, truncated to 801, so 100.125;
    // 900.2 gives 900.25 and comes back as 900.
    if (value > kMaxMHz)
        return kMaxMHz;
    if (value < kMinMHz)
        return kMinMHz;
    return value;
}

QString FrequencyText(double mhz, QChar decimalSeparator)
{
    return TextFormat::FormatFloat(QStringLiteral("0.000"), mhz, decimalSeparator);
}

Row MaximumRow(int8_t temperature, int16_t levelTenths, QChar decimalSeparator)
{
    return {QString::number(int(temperature)), TextFormat::FormatTenths(QStringLiteral("0.0"), levelTenths, decimalSeparator)};
}

std::vector<Row> TableRows(const uint8_t* table, int n, bool dynamic, QChar decimalSeparator)
{
    std::vector<Row> rows;
    // Rejecting a negative n here also keeps the cast in reserve from turning it into a huge size.
    if (!table || n <= 0)
        return rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // Row 3 is -7 in the temperature table and 92 in the dynamic one; a byte 0xF6 beside it
        // reads as -10 tenths, -1.0.
        const int first = dynamic ? kFirstDynamicLevel - i : kFirstTemperature + i;
        rows.emplace_back(QString::number(first),
                          TextFormat::FormatTenths(QStringLiteral("0.0"), int8_t(table[i]), decimalSeparator));
    }
    return rows;
}

std::optional<double> CellValue(const QString& cell, QChar decimalSeparator)
{
    return TextFormat::TypedNumber(cell, decimalSeparator);
}

std::optional<int> FirstBadRow(const TTestTableGrid& grid, QChar decimalSeparator)
{
    for (std::size_t i = 0; i < grid.rows.size(); ++i) {
        if (!CellValue(grid.rows[i].first, decimalSeparator) || !CellValue(grid.rows[i].second, decimalSeparator))
            return int(i) + 1;
    }
    return std::nullopt;
}

} // namespace TempTest
