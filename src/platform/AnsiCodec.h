#pragma once
// Conversion between the program's texts and the 8-bit "ANSI" code page of the
// files and the instrument (Windows-1251).
#include <QByteArray>
#include <QString>

namespace AnsiCodec {

// True when the Windows-1251 converter is available in this Qt build.
bool available();

// Windows-1251 bytes to text. No BOM handling: for raw names from records.
QString decode(const QByteArray& bytes);
// Text to Windows-1251; a character the code page cannot hold becomes '?'.
QByteArray encode(const QString& text);
// One character of it.
char encodeChar(char16_t ch);

// File contents to text: a UTF-8 BOM means UTF-8, FF FE means UTF-16LE,
// anything else is Windows-1251. The BOM itself is not part of the text.
QString decodeFile(const QByteArray& bytes);
// The same for a file of our own that is written as UTF-8 (the settings
// file): without a BOM it is UTF-8 when the bytes are valid UTF-8 (as most
// editors save it), else Windows-1251 (an older file).
QString decodeUtf8File(const QByteArray& bytes);
// True when bytes are valid UTF-8 throughout.
bool isValidUtf8(const QByteArray& bytes);

// Text as UTF-8 with a BOM (the settings file) and as UTF-16LE with a BOM
// (the text exports).
QByteArray encodeUtf8Bom(const QString& text);
QByteArray encodeUtf16LeBom(const QString& text);

} // namespace AnsiCodec
