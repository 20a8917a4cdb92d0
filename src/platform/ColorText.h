#pragma once
// Colours as the settings files write them: the VCL colour value (red in bits
// 0..7, green 8..15, blue 16..23) and its text form, a standard colour name
// such as "clBlack", else "$" and eight hexadecimal digits of 0x00BBGGRR.
#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

using TColor = std::uint32_t;

namespace ColorText {

QColor toQColor(TColor c);
TColor fromQColor(const QColor& c);
// The VCL text of a colour: its standard name where it has one, else "$00BBGGRR".
QString toText(TColor c);
// A standard name ("clRed", case-insensitive), "$hex", "0x" hex or decimal.
std::optional<TColor> fromText(const QString& text);

} // namespace ColorText
