#pragma once
// The technician mode of the firmware loader, without a window: the serial
// number field of the source image, stamping a serial number into it, and
// having the image tool build the ".bsk" file from the stamped source.
//
// The field lies at SerialOffset of the source image. It begins either with
// the six bytes ED EE EC E5 F0 3A ("номер:" in Windows-1251) followed by a
// 6-digit number, or with "----" followed by an 8-digit number.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Offset of the serial number field in the source image.
extern int SerialOffset;
inline constexpr int kDefaultSerialOffset = 0x1F700;
// The source image of the technician mode.
extern QString TechSourceFile;

enum class SerialMarker {
    SixDigits,   // "номер:" and 6 digits
    EightDigits, // "----" and 8 digits
    Unknown,
};
// The marker of a field from its first six bytes (fewer bytes: Unknown).
SerialMarker SerialMarkerOf(const QByteArray& firstBytes);
// The six bytes at offset of a file; empty when the file is shorter or cannot be read.
QByteArray ReadSerialField(const QString& path, int offset);

// "+1": the number plus one, with 8 digits when the text had 8 characters,
// else with 6 ("00000099" gives "00000100", "000099" gives "000100").
QString IncrementSerial(const QString& serial);

struct SerialStampResult {
    bool ok = false;
    QString message; // why not; shown as it is (the three refusals are Russian texts)
};
// Writes the serial number into the field of the source image: the marker
// and the digits, 12 bytes in all. The number must have the field's length.
// The file is replaced only by a complete new file; a refusal or a failed
// write leaves it as it was.
SerialStampResult StampSerialNumber(const QString& path, int offset, const QString& serial);

// ---------------------------------------------------------------- the image tool

// The tool's program and settings file, relative to the program's folder.
inline const QString kImageToolProgram = QStringLiteral("Utils/Kestrimon");
inline const QString kImageToolSettings = QStringLiteral("Utils/Kestrimon.ini");
// The source image when the tool's settings name none, and the image built
// when no image path is set, relative to the program's folder.
inline const QString kDefaultTechSource = QStringLiteral("Utils/bin/prog.bin");
inline const QString kDefaultTechImage = QStringLiteral("Utils/BSK/ResultBSK.bsk");

// The source image named by the tool's settings ([Files] SourceFile), with
// the default beside the program when they name none.
QString ImageToolSourceFile(const QString& programFolder);
// The tool's arguments: "-a", the image path, "BOOT_FILE", "9".
QStringList ImageToolArguments(const QString& imagePath);

struct ImageToolResult {
    bool ok = false;
    QString message; // translated, with the tool's reason
};
// Runs the tool (never through a shell) so that it writes a new image and
// waits for it, calling betweenSteps every second. The tool writes into a
// fresh file beside imagePath; only when it ended with exit status 0 and that
// file is a well-formed image does it replace imagePath. Otherwise the old
// image stays and the result says why.
ImageToolResult BuildImageWithTool(const QString& toolPath, const QString& imagePath,
                                   const std::function<void()>& betweenSteps = {});
