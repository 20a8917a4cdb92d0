/*
 * Converts channel plans to and from the text of an INI file in three layers: single point lines,
 * whole plans on an INI object in memory, and files on disk. Saving runs from SavePlanFpf through
 * WritePlan to PointLine, loading from LoadPlanFpf through ReadPlan to ParsePointLine. Both
 * parsers fill a local copy and hand it over as their last step, so a refusal leaves the caller's
 * plan untouched. ImportPlanFiles builds on loading: it picks a free plan number and enters the
 * result into the plan map.
 */
#include "plans/FreqPlanFile.h"

#include "device/RecordNames.h"
#include "platform/Language.h"
#include "platform/MemIniFile.h"
#include "platform/TextFormat.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace FreqPlanFile {

namespace {

// The instrument's frequency range, in 1/8 MHz.
constexpr int kMinFreqIndex = 5 * 8;
// In eighths the range is 40 to 7200, and both ends are accepted.
constexpr int kMaxFreqIndex = 900 * 8;

// Blanks and control characters off both ends.
QString trimControls(const QString& s)
{
    // Differs from QString::trimmed: every code up to 0x20 goes, including controls such as 0x01,
    // while a no-break space stays. A text of blanks alone gives an empty string, since b runs up
    // to e.
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

// A decimal integer with an optional sign, nothing else.
std::optional<qint64> parseDecimal(const QString& raw)
{
    const QString s = raw.trimmed();
    qsizetype i = (s.startsWith(u'-') || s.startsWith(u'+')) ? 1 : 0;
    // A lone sign has no digits and is refused. Twelve digits at most keep the value far inside 64
    // bits.
    if (i >= s.size() || s.size() - i > 12)
        return std::nullopt;
    for (qsizetype k = i; k < s.size(); ++k)
        if (s.at(k) < u'0' || s.at(k) > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString notAnInteger(const QString& text)
{
    return TranslateText("'%1' is not a valid integer value").arg(text);
}

// Lets a caller read several fields in a row and test ok once at the end. The caller must make
// sure that field i exists, and may dereference the results only while ok is still true.
struct FieldReader {
    const QStringList& fields;
    QString* error;
    bool ok = true;

    // Field i (0-based) as a decimal integer.
    std::optional<qint64> integer(int i)
    {
        const std::optional<qint64> v = parseDecimal(fields.at(i));
        // Only the first bad field sets the error, so the message names the leftmost one when
        // fields are read in order.
        if (!v && ok) {
            ok = false;
            if (error)
                *error = notAnInteger(fields.at(i));
        }
        return v;
    }
};

} // namespace

QString PlanNameText(const TNotebookFreqPlan010& plan)
{
    // The name is cut before it is trimmed, so leading blanks use up part of the 16 characters.
    return trimControls(plan.nameText().left(static_cast<qsizetype>(TNotebookFreqPlan010::kNameMaxChars)));
}

QString PointLine(const TNotebookFreqPlan010Point& p)
{
    QString name = p.nameText();
    name.replace(u'"', QStringLiteral("\"\""));
    // NoiseShift passes through int8 before int, so 0xFF is written as -1. Converted straight to
    // int it would be 255, which ParsePointLine refuses as above 127.
    return QStringLiteral("%1,%2,%3,\"%4\",%5,%6")
        .arg(p.Freq)
        .arg(static_cast<int>(static_cast<std::int8_t>(p.NoiseShift)))
        .arg(p.Band)
        .arg(name)
        .arg(p.Tuning.Modulation)
        .arg(p.Tuning.Params);
}

bool ParsePointLine(const QString& line, TNotebookFreqPlan010Point& out, QString* error, const QString& key)
{
    if (line.size() > kMaxPointLineChars) {
        if (error)
            *error = TranslateText("A point line of the plan file is too long:") + u' '
                     + (key.isEmpty() ? QString() : key + u'=') + line.left(40) + QStringLiteral("...");
        return false;
    }
    const QString shown = key.isEmpty() ? line : key + u'=' + line;
    const QStringList fields = TextFormat::SplitCommaText(line);
    // Frequency, noise shift, band and name are required. A line of four fields gets modulation 0
    // and parameter word 0, and fields after the sixth are ignored.
    if (fields.size() < 4) {
        if (error)
            *error = TranslateText("A point line of the plan file is missing or incomplete:") + u' ' + shown;
        return false;
    }
    FieldReader r{fields, error};
    const std::optional<qint64> freq = r.integer(0);
    const std::optional<qint64> noise = r.integer(1);
    const std::optional<qint64> band = r.integer(2);
    const std::optional<qint64> modulation = fields.size() >= 5 ? r.integer(4) : std::optional<qint64>(0);
    if (!r.ok)
        return false;
    // The parameter word: 0 when missing or not a number.
    qint64 params = 0;
    // More lenient than the modulation field: "abc" here counts as 0 and the line is kept, but a
    // number such as 70000 still fails the range check below.
    if (fields.size() >= 6)
        params = parseDecimal(fields.at(5)).value_or(0);

    const auto inRange = [](qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; };
    // The ranges are tested on the 64-bit values, before any narrowing: 65536 cast to the 16-bit
    // frequency word would wrap to 0, and 256 as a band would too.
    bool valid = inRange(*freq, 0, 0xFFFF) && inRange(*noise, -128, 127) && inRange(*band, 0, 255)
                 && inRange(*modulation, 0, 255) && inRange(params, 0, 0xFFFF);
    // The word is unpacked only once it is known to fit 16 bits. An eighths part above 7 is
    // refused even when the resulting index lies inside the range.
    if (valid) {
        const auto word = static_cast<TPackedFreq>(*freq);
        const int index = PackedFreq::FreqIndex(word);
        valid = PackedFreq::Eighths(word) <= 7 && index >= kMinFreqIndex && index <= kMaxFreqIndex;
    }
    if (!valid) {
        if (error)
            *error = TranslateText("A point of the plan file is out of range:") + u' ' + shown;
        return false;
    }
    TNotebookFreqPlan010Point p;
    p.Freq = static_cast<std::uint16_t>(*freq);
    p.NoiseShift = static_cast<std::uint8_t>(static_cast<std::int8_t>(*noise));
    p.Band = static_cast<std::uint8_t>(*band);
    RecordNames::EncodeInto(p.Name, fields.at(3), static_cast<std::size_t>(kFileNameChars));
    p.Tuning.Modulation = static_cast<std::uint8_t>(*modulation);
    p.Tuning.Params = static_cast<std::uint16_t>(params);
    out = p;
    return true;
}

void WritePlan(MemIniFile& ini, const TNotebookFreqPlan010& plan, const QString& deviceType)
{
    ini.eraseSection(kCommonSection);
    ini.writeString(kCommonSection, kVersionKey, kVersion);
    ini.writeString(kCommonSection, kDeviceKey, deviceType);
    ini.writeString(kCommonSection, kIdKey, kCheckValue);
    ini.eraseSection(kPlanSection);
    ini.writeString(kPlanSection, kNameKey, PlanNameText(plan));
    // Counts the vector rather than trusting PointCount, so the number agrees with the lines
    // written below, as ReadPlan demands.
    ini.writeString(kPlanSection, kCountKey, QString::number(plan.Points.size()));
    // Without this, lines left from a longer plan would stay in the section, and ReadPlan would
    // refuse the surplus. For an empty plan nothing follows the erase.
    ini.eraseSection(kDataSection);
    for (std::size_t i = 0; i < plan.Points.size(); ++i)
        ini.writeString(kDataSection, QString::number(i), PointLine(plan.Points[i]));
}

bool ReadPlan(const MemIniFile& ini, TNotebookFreqPlan010& plan, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The check value alone identifies the format; the version and device type that WritePlan
    // stores are not looked at here.
    if (ini.readString(kCommonSection, kIdKey, QString()) != kCheckValue)
        return fail(TranslateText("BAD_FILE_FORMAT"));

    // A missing count reads as 0, which then passes only if there are no point lines either.
    const QString countText = ini.readString(kPlanSection, kCountKey, QStringLiteral("0"));
    const std::optional<qint64> count = parseDecimal(countText);
    if (!count)
        return fail(notAnInteger(countText));
    if (*count < 0 || *count > TNotebookFreqPlan010::kMaxPoints)
        return fail(TranslateText("The plan file holds a wrong number of points:") + u' ' + countText);
    // Together with the lookup of each key in the loop, this equality means the keys are exactly 0
    // to n-1. With a count of 2 and the keys 0 and 5, the totals agree, but the loop fails at key
    // 1.
    const qsizetype lines = ini.keys(kDataSection).size();
    if (lines != *count)
        return fail(TranslateText("The number of points does not match the point lines of the plan file:")
                    + QStringLiteral(" %1 / %2").arg(*count).arg(lines));

    // Starts from the caller's plan, not an empty one, so that members the file does not hold keep
    // their values.
    TNotebookFreqPlan010 read = plan;
    read.setNameText(trimControls(ini.readString(kPlanSection, kNameKey, kDefaultName))
                         .left(static_cast<qsizetype>(TNotebookFreqPlan010::kNameMaxChars)));
    read.Points.clear();
    read.Points.reserve(static_cast<std::size_t>(*count));
    for (qint64 i = 0; i < *count; ++i) {
        const QString key = QString::number(i);
        if (!ini.valueExists(kDataSection, key))
            return fail(TranslateText("A point line of the plan file is missing or incomplete:") + u' ' + key);
        TNotebookFreqPlan010Point p;
        QString why;
        if (!ParsePointLine(ini.readString(kDataSection, key, QString()), p, &why, key))
            return fail(why);
        read.Points.push_back(p);
    }
    // PointCount has to be kept in step with the vector by hand. The limit on the count checked
    // above makes the cast to a byte lossless.
    read.PointCount = static_cast<std::uint8_t>(read.Points.size());
    plan = std::move(read);
    return true;
}

bool SavePlanFpf(const QString& fileName, const TNotebookFreqPlan010& plan, const QString& deviceType,
                 QString* error)
{
    // Refused before anything is written, because ReadPlan would reject a file with that many
    // points.
    if (plan.Points.size() > static_cast<std::size_t>(TNotebookFreqPlan010::kMaxPoints)) {
        if (error)
            *error = TranslateText("A channel plan holds at most 112 points:")
                     + QStringLiteral(" %1").arg(plan.Points.size());
        return false;
    }
    // A new file from nothing: whatever the old file held is replaced whole,
    // and only once the new one is complete.
    MemIniFile ini;
    ini.setFileName(fileName);
    ini.setEncoding(MemIniFile::Encoding::Ansi);
    WritePlan(ini, plan, deviceType);
    // The plan was put together in memory up to here; this call brings it to the disk, and its
    // failure is the only one after the size check.
    if (!ini.updateFile()) {
        if (error)
            *error = TranslateText("It was not possible to write down the data") + QStringLiteral(":\n")
                     + QDir::toNativeSeparators(fileName) + u'\n' + ini.lastError();
        return false;
    }
    return true;
}

bool LoadPlanFpf(const QString& fileName, TNotebookFreqPlan010& plan, QString* error)
{
    const QFileInfo info(fileName);
    // A folder or a missing path ends here; trouble while reading the file shows up in lastError
    // below.
    if (!info.isFile() || !info.isReadable()) {
        if (error)
            *error = TranslateText("It was not possible to open a file!") + u'\n'
                     + QDir::toNativeSeparators(fileName);
        return false;
    }
    const MemIniFile ini(fileName);
    if (!ini.lastError().isEmpty()) {
        if (error)
            *error = TranslateText("It was not possible to open a file!") + u'\n'
                     + QDir::toNativeSeparators(fileName) + u'\n' + ini.lastError();
        return false;
    }
    return ReadPlan(ini, plan, error);
}

int LowestFreePlanNumber(const QStringList& listedCaptions, int maxPlanCount)
{
    // Captions are compared as text: "1", "2" and "4" give 3, and a caption "01" does not occupy
    // 1. The cap of 255 matters because ImportPlanFiles uses the number as an 8-bit key, where 256
    // would become 0.
    for (int n = 1; n <= maxPlanCount && n <= 255; ++n)
        if (!listedCaptions.contains(QString::number(n)))
            return n;
    return 0;
}

ImportResult ImportPlanFiles(const QString& fileName, TFreqPlanMap& plans, const QStringList& listedCaptions,
                             int maxPlanCount)
{
    ImportResult r;
    TNotebookFreqPlan010 read;
    // The file is read before a number is sought, so a damaged file reports its own error even
    // when all numbers are taken.
    if (!LoadPlanFpf(fileName, read, &r.error))
        return r;
    const int n = LowestFreePlanNumber(listedCaptions, maxPlanCount);
    if (n == 0) {
        r.error = TranslateText("No memory") + u' ' + QString::number(maxPlanCount);
        return r;
    }
    // The subscript creates a missing entry, so it must come after both refusals. If the map
    // already holds this number without a listed caption, the entry's name, count and points are
    // replaced and its other members stay.
    TNotebookFreqPlan010& entry = plans[static_cast<std::uint8_t>(n)];
    entry.PointCount = read.PointCount;
    entry.Name = read.Name;
    entry.Points = std::move(read.Points);
    r.ok = true;
    r.number = n;
    r.name = entry.nameText();
    // Taken from the entry, since read.Points has been moved from by now.
    r.pointCount = static_cast<int>(entry.Points.size());
    return r;
}

QString MultiSaveFileName(const QString& folder, const QString& caption, const QString& planName,
                          const QString& mask)
{
    // Caption and name are joined first and cleaned as one: "3" and "Cable/A" with the mask
    // "*.fpf" give "3-Cable_A.fpf". Only the mask's first character is dropped, so the extension
    // has to start at the second.
    const QString base = TextFormat::SafeFileName(caption.trimmed() + u'-' + planName.trimmed());
    return QDir(folder).filePath(base + mask.mid(1));
}

} // namespace FreqPlanFile
