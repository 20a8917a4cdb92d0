#pragma once
// The channel plan file "*.fpf" without a window: an INI text in
// Windows-1251 with Russian section and key names, one plan per file.
//
//   [Общие параметры]  Версия=2.0, Прибор=<device type>, ИД=%COMMIT%
//   [План]             Наименование=<name>, Количество точек=<n>
//   [План.Данные]      0 .. n-1 = Freq,NoiseShift,Band,"Name",Modulation,Params
//
// A point line holds the 16-bit frequency word with its digital flag, the
// noise shift byte written as a signed byte (0x88 is "-120"), the bandwidth,
// the name in double quotes (a quote inside it doubled), the modulation code
// and the parameter word. A plan without points has no data section.
//
// The reader refuses a damaged file with a clear error and fills the plan
// only when the whole file was read: a count outside 0..112, a count that
// differs from the point lines present, a missing, short or overlong line
// (more than kMaxPointLineChars characters), a field that is not a number
// where a number belongs or lies outside its range (a frequency outside
// 5..900 MHz, eighths above 7, a byte outside its byte).
#include "device/FreqPlanRecord.h"

#include <QString>
#include <QStringList>

class MemIniFile;

namespace FreqPlanFile {

inline const QString kCommonSection = QStringLiteral("Общие параметры");
inline const QString kVersionKey = QStringLiteral("Версия");
inline const QString kDeviceKey = QStringLiteral("Прибор");
inline const QString kIdKey = QStringLiteral("ИД");
inline const QString kPlanSection = QStringLiteral("План");
inline const QString kNameKey = QStringLiteral("Наименование");
inline const QString kCountKey = QStringLiteral("Количество точек");
inline const QString kDataSection = QStringLiteral("План.Данные");
inline const QString kVersion = QStringLiteral("2.0");
inline const QString kCheckValue = QStringLiteral("%COMMIT%");
inline const QString kDefaultName = QStringLiteral("New plan");
// A point name read from a file keeps at most this many characters.
constexpr int kFileNameChars = 7;
// The longest point line the reader takes: many times the writer's longest
// (five numbers, a name of ten quotes written doubled, five commas: 47
// characters). A longer line is refused before it is split.
constexpr int kMaxPointLineChars = 1024;

// The plan's name as files and exports show it: up to its zero byte, at most
// 16 characters, without blanks and control characters at either end.
QString PlanNameText(const TNotebookFreqPlan010& plan);

// One point line (without key) and its way back. ParsePointLine gives false
// with the reason in *error (naming the key when one is given) and leaves
// `out` alone.
QString PointLine(const TNotebookFreqPlan010Point& point);
bool ParsePointLine(const QString& line, TNotebookFreqPlan010Point& out, QString* error,
                    const QString& key = QString());

// Erases and writes the three sections, in this order.
void WritePlan(MemIniFile& ini, const TNotebookFreqPlan010& plan, const QString& deviceType);
// Reads a plan from the sections; on failure false, the reason in *error and
// `plan` unchanged. On success the plan's name, count and points are the
// file's (points in file order); its other header bytes stay.
bool ReadPlan(const MemIniFile& ini, TNotebookFreqPlan010& plan, QString* error);

// Writes the plan as a complete new file that replaces an existing one only
// when written; false with the translated reason in *error on failure (the
// old file is then left as it was). deviceType is the device type panel's text.
bool SavePlanFpf(const QString& fileName, const TNotebookFreqPlan010& plan, const QString& deviceType,
                 QString* error = nullptr);
// Reads a plan file into `plan`; false with the reason in *error (a file that
// cannot be read included), and `plan` unchanged.
bool LoadPlanFpf(const QString& fileName, TNotebookFreqPlan010& plan, QString* error = nullptr);

// The lowest plan number 1 .. maxPlanCount that no listed row carries as its
// caption (compared as decimal text); 0 when all are taken or maxPlanCount < 1.
int LowestFreePlanNumber(const QStringList& listedCaptions, int maxPlanCount);

struct ImportResult {
    bool ok = false;
    int number = 0;      // the plan number the file went to
    QString name;        // the plan's name as read
    int pointCount = 0;  // the points read
    QString error;       // translated, when !ok
};
// Reads one plan file and enters it into `plans` under the lowest free plan
// number (the entry is made when missing). Nothing changes when the file is
// refused or no number is free ("No memory" and maxPlanCount).
ImportResult ImportPlanFiles(const QString& fileName, TFreqPlanMap& plans, const QStringList& listedCaptions,
                             int maxPlanCount);

// The file name of one plan of a multi-plan save: folder, the row caption
// and the plan name (both trimmed) joined by "-", and the mask's extension
// ("*.fpf" gives ".fpf"). The "caption-name" part is made safe as a file name
// (\ / : * ? " < > |, control characters and a leading dot become "_"), so a
// plan name never leads out of the folder.
QString MultiSaveFileName(const QString& folder, const QString& caption, const QString& planName,
                          const QString& mask);

} // namespace FreqPlanFile
